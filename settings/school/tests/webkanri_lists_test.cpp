// The sharing-server dialog's lists headless in the program: the local
// editors and saves, the server copies by FTP and on a shared folder, the
// imports both ways, the settings save, the earlier format and the close.
#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "platform/fs/durability.h"
#include "platform/text/codec.h"
#include "platform/text/unicode.h"
#include "settings/files/web_sharing_settings.h"
#include "settings/school/sharing_transfers.h"
#include "settings/school/tests/webkanri_fixture.h"

namespace settings::school::testing {
namespace {

// The paths are the program's own Windows paths; the fixture's drive maps them, so the same
// constant serves WriteLines before an opening and ReadBytes after it. kSettingsFile is the file
// the FTP fixture's SetUp fills, which is why the FTP tests open with a server already configured.
constexpr std::u16string_view kLocalRegions = u"D:\\BXGYO\\BXI\\sougotiiki.txt";
constexpr std::u16string_view kLocalSchools = u"D:\\BXGYO\\BXI\\sougouser.txt";
constexpr std::u16string_view kSettingsFile = u"D:\\BXGYO\\BXI\\web_kyouyuu_env.txt";

using Lines16 = std::vector<std::u16string>;

// Returns the lines by value, so a comparison checks text, order and count at once, and a later
// edit of the control does not change what was taken.
Lines16 ItemsOf(const ui::ItemsControl& c) { return c.Items().Lines(); }

// Finds the first line whose whole text equals the item, or gives -1. It serves lists whose
// positions a test cannot know beforehand, such as a school list after an edit or a folder list
// that also holds other files.
int IndexOf(const ui::ItemsControl& c, std::u16string_view item) {
  for (int i = 0; i < c.Count(); ++i)
    if (c.Item(i) == item) return i;
  return -1;
}

using WebkanriListsTest = WebkanriDialogTest;

// Only the three files of the fixture's constructor exist here, so neither list has a file and
// both region boxes fall back to the single line "0,全区域". The test then makes that line the own
// region, saves, and opens again to see what is read back.
TEST_F(WebkanriListsTest, OpeningWithNothingAndTheOwnRegionOfTheWholeArea) {
  Open([&](TWebkanriDialog& d) {
    EXPECT_TRUE(d.LuserNoFileL.Visible());
    EXPECT_TRUE(d.LtiikiNoFileL.Visible());
    // The element type is spelled out because the members are of different control classes, from
    // which a braced list could not deduce one type. The streamed name tells which control failed.
    for (ui::Control* c : std::initializer_list<ui::Control*>{
             &d.LuserNotFile, &d.LtiikiNotFile, &d.LinportUser, &d.LinportTiiki, &d.LinportUserL,
             &d.LinportTiikiL, &d.BmakeDirSV, &d.Lmakedir, &d.Pftp, &d.PconvertFile, &d.Psetumei})
      EXPECT_FALSE(c->Visible()) << text::ToUtf8(c->Name());
    for (ui::Control* c : std::initializer_list<ui::Control*>{
             &d.BaddUserL, &d.BeditUserL, &d.BdelUserL, &d.BcanUserL, &d.BaddTiikiL, &d.BeditTiikiL,
             &d.BdelTiikiL, &d.BcanTiikiL, &d.BsaveTiikiL, &d.LsetMyTiiki, &d.BaddUser, &d.BeditUser,
             &d.BdelUser, &d.BcanUser, &d.BaddTiiki, &d.BeditTiiki, &d.BdelTiiki, &d.BsaveTiiki,
             &d.BconvertUser, &d.BconvertTiiki})
      EXPECT_FALSE(c->Enabled()) << text::ToUtf8(c->Name());
    EXPECT_EQ(ItemsOf(d.CBtiikiL), Lines16{u"0,全区域"});
    EXPECT_EQ(ItemsOf(d.CBtiiki), Lines16{u"0,全区域"});
    EXPECT_EQ(d.LBuser.Count(), 0);
    EXPECT_EQ(d.LBuserL.Count(), 0);
    EXPECT_EQ(d.LwebMyTiiki.Caption(), u"未設定");
    EXPECT_TRUE(d.LwebExp.Visible() && d.LwebExp2.Visible());

    // The explanation: the link toggles it, its own link hides it.
    ASSERT_TRUE(d.LwebExp2.UserClick());
    EXPECT_TRUE(d.Psetumei.Visible());
    ASSERT_TRUE(d.LwebExp2.UserClick());
    EXPECT_FALSE(d.Psetumei.Visible());
    ASSERT_TRUE(d.LwebExp2.UserClick());
    ASSERT_TRUE(d.LclosePsetumei.UserClick());
    EXPECT_FALSE(d.Psetumei.Visible());

    // The selection has to come first: the link was among the disabled controls at the opening,
    // and choosing a region is what enables it. Using the link disables it again.
    ASSERT_TRUE(d.CBtiikiL.UserSelect(0));
    ASSERT_TRUE(d.LsetMyTiiki.UserClick());
    EXPECT_FALSE(d.LsetMyTiiki.Enabled());
    EXPECT_EQ(d.LwebMyTiiki.Caption(), u"0,全区域");
    ASSERT_TRUE(d.BsaveWEBenvL.UserClick());
    EXPECT_EQ(Last(), kWebSharingSavedMessage);
  });
  // Each line is a key and its value, written even when the value is empty. Key 5 holds the region
  // as it stands in the list, so its value has a comma of its own: "5,0,全区域". Key 2 is empty
  // because no drive was chosen.
  EXPECT_EQ(drive.ReadBytes(kSettingsFile),
            Lines({u"1,0", u"2,", u"3,1", u"4,30", u"5,0,全区域", u"6,", u"11,", u"12,", u"13,", u"14,21", u"15,"}));
  // Region 0 is written to the file but reads back as no own region, so the caption after a
  // reopening differs from the one shown just after the choice.
  Open([&](TWebkanriDialog& d) { EXPECT_EQ(d.LwebMyTiiki.Caption(), u"未設定"); });
}

// One opening goes through the whole life of the local lists: regions first, because a school line
// takes its region from the region box, then schools, both saves, the refused save of an emptied
// list and the close. The files are compared only after the dialog has ended.
TEST_F(WebkanriListsTest, TheLocalListsAreEditedAndSaved) {
  Open([&](TWebkanriDialog& d) {
    ASSERT_TRUE(d.BtiikiL.UserClick());
    EXPECT_EQ(d.PeditTiikiL.Height(), 140);
    ASSERT_TRUE(d.LaddTiikiL.UserClick());
    EXPECT_TRUE(d.BaddTiikiL.Enabled() && d.BcanTiikiL.Enabled());
    EXPECT_EQ(d.ActiveControl(), &d.EcodeTiikiL);
    Type(d.EcodeTiikiL, u"2");
    Enter(d.EcodeTiikiL);
    EXPECT_EQ(d.ActiveControl(), &d.EnameTiikiL);
    Type(d.EnameTiikiL, u"北 部");  // a blank would cut the name in the file
    ASSERT_TRUE(d.BaddTiikiL.UserClick());
    // The ASCII blank typed in the name comes back as the full-width space, so the entry is still
    // one word to a reader that splits at blanks. A successful add also empties the code field and
    // disables add and cancel until the next entry is begun.
    EXPECT_EQ(ItemsOf(d.CBtiikiL), (Lines16{u"0,全区域", u"2,北　部"}));
    EXPECT_TRUE(d.BsaveTiikiL.Enabled());
    EXPECT_FALSE(d.BaddTiikiL.Enabled() || d.BcanTiikiL.Enabled());
    EXPECT_EQ(d.EcodeTiikiL.Text(), u"");

    ASSERT_TRUE(d.CBtiikiL.UserSelect(1));
    EXPECT_EQ(d.EcodeTiikiL.Text(), u"2");
    EXPECT_EQ(d.EnameTiikiL.Text(), u"北　部");
    EXPECT_TRUE(d.BeditTiikiL.Enabled() && d.BdelTiikiL.Enabled() && d.LsetMyTiiki.Enabled());
    Type(d.EnameTiikiL, u"北部");
    ASSERT_TRUE(d.BeditTiikiL.UserClick());
    EXPECT_EQ(ItemsOf(d.CBtiikiL), (Lines16{u"0,全区域", u"2,北部"}));
    ASSERT_TRUE(d.LupL.UserClick());
    EXPECT_EQ(d.PeditTiikiL.Height(), 38);

    // Schools with the region "2,北部", in the order of their text.
    ASSERT_TRUE(d.CBtiikiL.UserSelect(1));
    // The region is chosen once before the loop and stays chosen through the three adds, so each
    // line ends in "2,北部". The lines sort as text, not as numbers: "12" comes before "5" because
    // '1' is less than '5'.
    for (auto [number, name] : {std::pair{u"12", u"東小"}, {u"5", u"南小"}, {u"6", u"中小"}}) {
      ASSERT_TRUE(d.LaddUserL.UserClick());
      EXPECT_FALSE(d.BcanUserL.Enabled());
      Type(d.EusernumL, number);
      Enter(d.EusernumL);
      EXPECT_EQ(d.ActiveControl(), &d.EusernameL);
      Type(d.EusernameL, name);
      ASSERT_TRUE(d.BaddUserL.UserClick());
    }
    EXPECT_EQ(ItemsOf(d.LBuserL), (Lines16{u"12,東小,2,北部", u"5,南小,2,北部", u"6,中小,2,北部"}));
    // The box is moved to the other region first. Without this it would still stand at index 1
    // from the adds, and the check below that the school's line sets the region would pass without
    // proving it.
    ASSERT_TRUE(d.CBtiikiL.UserSelect(0));
    ASSERT_TRUE(d.LBuserL.UserSelect(1));
    EXPECT_EQ(d.EusernumL.Text(), u"5");
    EXPECT_EQ(d.EusernameL.Text(), u"南小");
    EXPECT_EQ(d.CBtiikiL.ItemIndex(), 1);  // the line's region
    EXPECT_TRUE(d.BeditUserL.Enabled() && d.BdelUserL.Enabled() && d.BcanUserL.Enabled());
    EXPECT_FALSE(d.BaddUserL.Enabled());
    Type(d.EusernameL, u"南小学校");
    ASSERT_TRUE(d.BeditUserL.UserClick());
    // The line is looked up by its text, since the edit just before may have moved lines within
    // the sorted list.
    ASSERT_TRUE(d.LBuserL.UserSelect(IndexOf(d.LBuserL, u"6,中小,2,北部")));
    ASSERT_TRUE(d.BdelUserL.UserClick());
    EXPECT_EQ(ItemsOf(d.LBuserL), (Lines16{u"12,東小,2,北部", u"5,南小学校,2,北部"}));

    ASSERT_TRUE(d.BsaveUserL.UserClick());
    EXPECT_EQ(Last(), u"相互貸借校リストデータ（ローカル）を更新しました。");
    ASSERT_TRUE(d.BsaveTiikiL.UserClick());
    EXPECT_EQ(Last(), u"地域データ（ローカル）を更新しました。");
    EXPECT_FALSE(d.BsaveTiikiL.Enabled());
    // Both links were hidden at the first opening with no local files. The saves have now made the
    // files, so there is something to send to the server.
    EXPECT_TRUE(d.LinportUser.Visible() && d.LinportTiiki.Visible());

    // Deleting a line enables the save again; an empty list is not saved.
    ASSERT_TRUE(d.CBtiikiL.UserSelect(0));
    ASSERT_TRUE(d.BdelTiikiL.UserClick());
    EXPECT_TRUE(d.BsaveTiikiL.Enabled());
    ASSERT_TRUE(d.CBtiikiL.UserSelect(0));
    ASSERT_TRUE(d.BdelTiikiL.UserClick());
    ASSERT_TRUE(d.BsaveTiikiL.UserClick());
    EXPECT_EQ(Last(), u"地域データ（ローカル）がありません！");
    EXPECT_TRUE(d.BsaveTiikiL.Enabled());

    // The unsaved deletions: the close asks, and No keeps the dialog.
    EXPECT_FALSE(CloseAnswering(d, ui::Answer::kNo));
    EXPECT_TRUE(CloseAnswering(d, ui::Answer::kYes));
  });
  EXPECT_EQ(drive.ReadBytes(kLocalSchools), Lines({u"12,東小,2,北部", u"5,南小学校,2,北部"}));
  EXPECT_EQ(drive.ReadBytes(kLocalRegions), Lines({u"0,全区域", u"2,北部"}));
  // Reopened: the files, not the dropped edits.
  Open([&](TWebkanriDialog& d) { EXPECT_EQ(ItemsOf(d.CBtiikiL), (Lines16{u"0,全区域", u"2,北部"})); });
}

// Reaches the server's lists through the disk behind the FTP server, not through FTP. A test can
// thus set up or inspect the files while the server is stopped, and sees what was really stored.
class WebkanriFtpListsTest : public WebkanriFtpTest {
 protected:
  // Creates the env folder as well, so a test that does not call this starts with a group that has
  // no env folder at all. An existing list is replaced whole. Binary mode keeps the line ends
  // exactly as Lines made them.
  void WriteServer(const char* file, const Lines16& lines) {
    sfs::create_directories(FtpRoot() / "area7" / "env");
    std::ofstream(FtpRoot() / "area7" / "env" / file, std::ios::binary) << Lines(lines);
  }
  // A file that cannot be opened gives an empty string, the same as an empty file. A check against
  // "" therefore does not tell a missing list from an empty one.
  std::string ReadServer(const char* file) const {
    std::ifstream in(FtpRoot() / "area7" / "env" / file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

// A server list that is not there says so; one the server could not give
// (the server down, the login refused) says the server could not be read.
TEST_F(WebkanriFtpListsTest, TheMarksTellAMissingListFromAServerThatCouldNotBeRead) {
  Open([&](TWebkanriDialog& d) {
    // SetUp made the group's folder but no env folder, and the server is running: this is the case
    // of lists that are missing.
    EXPECT_TRUE(d.LuserNotFile.Visible() && d.LtiikiNotFile.Visible());
    EXPECT_EQ(d.LuserNotFile.Caption(), kNoSchoolFile);
    EXPECT_EQ(d.LtiikiNotFile.Caption(), kNoRegionFile);
  });
  WriteServer("user.txt", {u"12,北小,1,南部"});
  WriteServer("tiiki.txt", {u"1,南部"});
  // The lists exist by now, so only the stopped server can account for the other captions. The
  // links that would import from the server stay hidden too, since nothing was read.
  server->Stop();
  Open([&](TWebkanriDialog& d) {
    EXPECT_TRUE(d.LuserNotFile.Visible() && d.LtiikiNotFile.Visible());
    EXPECT_EQ(d.LuserNotFile.Caption(), kSchoolsUnreadable);
    EXPECT_EQ(d.LtiikiNotFile.Caption(), kRegionsUnreadable);
    EXPECT_FALSE(d.LinportUserL.Visible() || d.LinportTiikiL.Visible());
  });
  ASSERT_TRUE(server->Start()) << server->Error();
}

// The three-field line "5,短い,1" is in the data on purpose: it cannot be edited, yet it must
// survive the add and the upload unchanged, as the comparison with the server's file at the end
// shows.
TEST_F(WebkanriFtpListsTest, TheServerListsAreLoadedEditedAndUploaded) {
  WriteServer("user.txt", {u"12,北小,1,南部", u"3,東小,1,南部", u"5,短い,1"});
  WriteServer("tiiki.txt", {u"1,南部", u"2,北部"});
  Open([&](TWebkanriDialog& d) {
    EXPECT_EQ(ItemsOf(d.LBuser), (Lines16{u"12,北小,1,南部", u"3,東小,1,南部", u"5,短い,1"}));
    EXPECT_EQ(ItemsOf(d.CBtiiki), (Lines16{u"1,南部", u"2,北部"}));
    EXPECT_TRUE(d.LinportUserL.Visible() && d.LinportTiikiL.Visible());
    EXPECT_FALSE(d.LuserNotFile.Visible() || d.LtiikiNotFile.Visible());

    // A line of three fields is chosen but fills nothing.
    ASSERT_TRUE(d.LBuser.UserSelect(2));
    EXPECT_EQ(d.Eusernum.Text(), u"");
    EXPECT_FALSE(d.BeditUser.Enabled() || d.BdelUser.Enabled());

    ASSERT_TRUE(d.LaddUser.UserClick());
    EXPECT_TRUE(d.BaddUser.Enabled() && d.BcanUser.Enabled());
    Type(d.Eusernum, u"7");
    Type(d.Eusername, u"西小");
    ASSERT_TRUE(d.CBtiiki.UserSelect(1));
    ASSERT_TRUE(d.BaddUser.UserClick());
    EXPECT_EQ(ItemsOf(d.LBuser), (Lines16{u"12,北小,1,南部", u"3,東小,1,南部", u"5,短い,1", u"7,西小,2,北部"}));
    // The added line is not saved yet, so the close must ask. Answering No keeps the dialog open
    // for the save that follows.
    EXPECT_FALSE(CloseAnswering(d, ui::Answer::kNo));

    ASSERT_TRUE(d.BsaveUser.UserClick());
    EXPECT_EQ(Last(), kServerSaved);
    // The upload goes by way of a temporary file on this terminal, which must be gone once the
    // save has ended.
    EXPECT_FALSE(drive.Exists(u"C:\\BX41TMP\\user.txt"));

    // The server regions: a failed upload keeps the save, a good one ends it.
    ASSERT_TRUE(d.Btiiki.UserClick());
    EXPECT_EQ(d.PeditTiiki.Height(), 150);
    ASSERT_TRUE(d.LaddTiiki.UserClick());
    Type(d.EcodeTiiki, u"3");
    Type(d.EnameTiiki, u"西部");
    ASSERT_TRUE(d.BaddTiiki.UserClick());
    EXPECT_TRUE(d.BsaveTiiki.Enabled());
    const sfs::path env = FtpRoot() / "area7" / "env";
    // Moving the folder away makes the upload fail while the connection and login still work.
    // Moving it back lets the same button, still enabled, send the same edit without it being
    // typed again.
    sfs::rename(env, FtpRoot() / "area7" / "gone");
    ASSERT_TRUE(d.BsaveTiiki.UserClick());
    EXPECT_EQ(Last(), kNotSaved);
    EXPECT_TRUE(d.BsaveTiiki.Enabled());
    sfs::rename(FtpRoot() / "area7" / "gone", env);
    ASSERT_TRUE(d.BsaveTiiki.UserClick());
    EXPECT_EQ(Last(), kServerSaved);
    EXPECT_FALSE(d.BsaveTiiki.Enabled());
    EXPECT_FALSE(drive.Exists(u"C:\\BX41TMP\\tiiki.txt"));

    // Everything written: the close asks nothing.
    app->ClearMessages();
    ASSERT_TRUE(d.BBclose.UserClick());
    EXPECT_TRUE(d.CheckModalEnd());
    EXPECT_TRUE(app->Messages().empty());
  });
  EXPECT_EQ(ReadServer("user.txt"), Lines({u"12,北小,1,南部", u"3,東小,1,南部", u"5,短い,1", u"7,西小,2,北部"}));
  EXPECT_EQ(ReadServer("tiiki.txt"), Lines({u"1,南部", u"2,北部", u"3,西部"}));
}

// The starting files differ per direction: regions exist on both sides with different content,
// schools on the server only. Regions go up and replace the server's list; schools come down and
// create the local one, which makes the link for the opposite direction appear.
TEST_F(WebkanriFtpListsTest, TheImportsBothWaysByFtp) {
  WriteServer("tiiki.txt", {u"1,南部"});
  WriteServer("user.txt", {u"9,新小,1,南部"});
  WriteLines(kLocalRegions, {u"1,南部", u"5,東部"});
  Open([&](TWebkanriDialog& d) {
    ASSERT_TRUE(d.LinportTiiki.UserClick());
    EXPECT_EQ(Last(), u"ローカルの地域データをインポートしました。");
    EXPECT_EQ(ItemsOf(d.CBtiiki), (Lines16{u"1,南部", u"5,東部"}));

    ASSERT_TRUE(d.LinportUser.Visible() == false);  // no local school list
    ASSERT_TRUE(d.LinportUserL.UserClick());
    EXPECT_EQ(Last(), u"共有サーバーの利用校データをインポートしました。");
    EXPECT_EQ(ItemsOf(d.LBuserL), Lines16{u"9,新小,1,南部"});
    EXPECT_TRUE(d.LinportUser.Visible());
    EXPECT_FALSE(drive.Exists(u"C:\\BX41TMP\\down_user.txt"));

    // Without the folder the upload has no place to go and the download finds no file, so both
    // directions must report the failure. The local region file is compared at the end to show
    // that the failed download did not touch it.
    sfs::remove_all(FtpRoot() / "area7" / "env");
    ASSERT_TRUE(d.LinportTiiki.UserClick());
    EXPECT_EQ(Last(), kImportFailed);
    ASSERT_TRUE(d.LinportTiikiL.UserClick());
    EXPECT_EQ(Last(), kImportFailed);

    // No server: the save says which step failed and leaves no temporary file.
    server.reset();
    ASSERT_TRUE(d.BsaveUser.UserClick());
    EXPECT_EQ(Last(), kNoFtpConnection);
    EXPECT_FALSE(drive.Exists(u"C:\\BX41TMP\\user.txt"));
  });
  // The folder was removed above, so the empty string here means that the failed upload has not
  // brought the file back.
  EXPECT_EQ(ReadServer("tiiki.txt"), "");
  EXPECT_EQ(drive.ReadBytes(kLocalRegions), Lines({u"1,南部", u"5,東部"}));
  EXPECT_EQ(drive.ReadBytes(kLocalSchools), Lines({u"9,新小,1,南部"}));
}

// The file's bytes are taken before the dialog opens, so each refused folder can be checked to
// have changed nothing at all, not merely to have kept its own key.
TEST_F(WebkanriFtpListsTest, TheSettingsSaveKeepsThePasswordAndRefusesBadFolders) {
  const std::string stored = drive.ReadBytes(kSettingsFile);
  Open([&](TWebkanriDialog& d) {
    // Three ways out of the base folder: a leading "..", an absolute path, and one that starts
    // inside. In "a/../../b" the first ".." only undoes "a"; the second climbs above the base.
    for (std::u16string_view folder : {u"../up", u"/root", u"a/../../b"}) {
      Type(d.EftpSDadrs, folder);
      ASSERT_TRUE(d.BsaveWEBenvL.UserClick());
      EXPECT_EQ(Last(), kWebSharingNotSavedMessage) << text::ToUtf8(folder);
      EXPECT_EQ(drive.ReadBytes(kSettingsFile), stored);
    }
    Type(d.EftpSDadrs, u"area7");
    ASSERT_TRUE(d.RBmanual.UserClick());
    ASSERT_TRUE(d.BsaveWEBenvL.UserClick());
    EXPECT_EQ(Last(), kWebSharingSavedMessage);
    EXPECT_FALSE(d.SettingsEdited());
  });
  // The password field was left empty, and the stored password must stay. The file is compared as
  // CP932 bytes, and the line end is part of the searched text so that a longer value with the
  // same beginning would not match.
  const std::string key13 = text::ToCp932(u"13," + runtime::ScrambleSetting(u"Pw2024x", 1)) + "\r\n";
  EXPECT_NE(drive.ReadBytes(kSettingsFile).find(key13), std::string::npos);
  EXPECT_NE(drive.ReadBytes(kSettingsFile).find("3,3\r\n"), std::string::npos);

  // A typed password is stored scrambled, and the FTP test takes it.
  Open([&](TWebkanriDialog& d) {
    EXPECT_TRUE(d.RBmanual.Checked());
    EXPECT_EQ(d.EftpUSpass.Text(), u"");
    Type(d.EftpUSpass, u"Other9");
    ASSERT_TRUE(d.BsaveWEBenvL.UserClick());
    EXPECT_EQ(Last(), kWebSharingSavedMessage);
  });
  const std::string typed = text::ToCp932(u"13," + runtime::ScrambleSetting(u"Other9", 1)) + "\r\n";
  EXPECT_NE(drive.ReadBytes(kSettingsFile).find(typed), std::string::npos);
  // The plain text must not appear anywhere in the file, under key 13 or any other.
  EXPECT_EQ(drive.ReadBytes(kSettingsFile).find("Other9"), std::string::npos);
}

// The FTP settings from SetUp are in force at the first opening, which switches to the drive and
// saves. The FTP server's list holds a different school, "FTP小", so a load or save that still went
// to FTP would show up in the lists or in the last check.
TEST_F(WebkanriFtpListsTest, ASharedFolderSavedAndReopenedServesTheLists) {
  const sfs::path y = drive.AddDrive(u"Y:");
  WriteServer("user.txt", {u"1,FTP小,1,南部"});
  sfs::create_directories(y / "env");
  WriteLines(u"Y:\\env\\user.txt", {u"7,西小,2,北部", u"8,東小,1,南部"});
  WriteLines(u"Y:\\env\\tiiki.txt", {u"1,南部", u"2,北部"});
  WriteLines(kLocalRegions, {u"1,南部", u"2,北部"});
  Open([&](TWebkanriDialog& d) {
    ASSERT_TRUE(d.RBkyouyuu.UserClick());
    EXPECT_FALSE(d.Pftp.Visible());
    ASSERT_TRUE(ChooseDrive(d, u'y'));
    ASSERT_TRUE(d.CBtiikiL.UserSelect(1));
    ASSERT_TRUE(d.LsetMyTiiki.UserClick());
    ASSERT_TRUE(d.BsaveWEBenvL.UserClick());
    EXPECT_EQ(Last(), kWebSharingSavedMessage);
  });
  Open([&](TWebkanriDialog& d) {
    EXPECT_TRUE(d.RBkyouyuu.Checked());
    EXPECT_EQ(d.LdataDRV.Caption(), u"Y");
    EXPECT_EQ(d.LwebMyTiiki.Caption(), u"2,北部");
    EXPECT_EQ(ItemsOf(d.LBuser), (Lines16{u"7,西小,2,北部", u"8,東小,1,南部"}));
    // The fixture makes this school number 7, and "7,西小,2,北部" is the first line. The own region
    // saved in the first opening is "2,北部", the second entry of the region box.
    EXPECT_EQ(d.LBuser.ItemIndex(), 0);  // this school's line
    EXPECT_EQ(d.CBtiiki.ItemIndex(), 1);  // the own region
    EXPECT_TRUE(d.LinportUserL.Visible() && d.LinportTiikiL.Visible());

    ASSERT_TRUE(d.LBuser.UserSelect(1));
    ASSERT_TRUE(d.BdelUser.UserClick());
    ASSERT_TRUE(d.BsaveUser.UserClick());
    EXPECT_EQ(Last(), kServerSaved);
    ASSERT_TRUE(d.CBtiiki.UserSelect(0));
    ASSERT_TRUE(d.BdelTiiki.UserClick());
    ASSERT_TRUE(d.BsaveTiiki.UserClick());
    // On a shared folder the region save has a message of its own; the school save just above uses
    // the same one as an FTP upload.
    EXPECT_EQ(Last(), kServerRegionsSaved);

    ASSERT_TRUE(d.LinportUserL.UserClick());
    EXPECT_EQ(Last(), u"共有サーバーの利用校データをインポートしました。");
    EXPECT_EQ(ItemsOf(d.LBuserL), Lines16{u"7,西小,2,北部"});
    // With the server's file removed, the import tells that there is no list and the local copy
    // remains. The import the other way then creates the file again, so the later comparison of
    // the drive's user.txt reads the restored copy.
    sfs::remove(y / "env" / "user.txt");
    ASSERT_TRUE(d.LinportUserL.UserClick());
    EXPECT_EQ(Last(), u"共有サーバーに利用校データがありません！");
    // The local copy goes back to the drive.
    ASSERT_TRUE(d.LinportUser.UserClick());
    EXPECT_EQ(Last(), u"ローカルの相互貸借校データをインポートしました。");
  });
  EXPECT_EQ(drive.ReadBytes(u"Y:\\env\\user.txt"), Lines({u"7,西小,2,北部"}));
  EXPECT_EQ(drive.ReadBytes(u"Y:\\env\\tiiki.txt"), Lines({u"2,北部"}));
  EXPECT_EQ(ReadServer("user.txt"), Lines({u"1,FTP小,1,南部"}));
}

// One line added to a server list and saved, as a person does it.
struct ServerListEdit {
  const char* list;
  // The bare file name, which the tests join to the env folder or to the temporary folder as
  // needed.
  const char* file;
  // Leaves the line unsaved, so a test can start the server, move a folder or set a write fault
  // between the edit and the save.
  std::function<void(TWebkanriDialog&)> add;
  // Gives the button itself and not a click, because the tests also check whether it stays enabled
  // after a refused save.
  std::function<ui::Button&(TWebkanriDialog&)> save;
  std::function<ServerListState(const TWebkanriDialog&)> state;
};

// No region is chosen, so the new line ends in two empty fields: "7,西小,,". The ASSERT macros
// return from the enclosing function, so a lambda that uses them has to return void.
const ServerListEdit kServerSchoolsEdit{
    "schools", "user.txt",
    [](TWebkanriDialog& d) {
      ASSERT_TRUE(d.LaddUser.UserClick());
      d.Eusernum.UserSetText(u"7");
      d.Eusername.UserSetText(u"西小");
      ASSERT_TRUE(d.BaddUser.UserClick());
    },
    [](TWebkanriDialog& d) -> ui::Button& { return d.BsaveUser; },
    [](const TWebkanriDialog& d) { return d.ServerSchoolsState(); }};

// The region panel has to be opened before its add link is used, a step the school list does not
// have. The new line is "3,西部".
const ServerListEdit kServerRegionsEdit{
    "regions", "tiiki.txt",
    [](TWebkanriDialog& d) {
      ASSERT_TRUE(d.Btiiki.UserClick());
      ASSERT_TRUE(d.LaddTiiki.UserClick());
      d.EcodeTiiki.UserSetText(u"3");
      d.EnameTiiki.UserSetText(u"西部");
      ASSERT_TRUE(d.BaddTiiki.UserClick());
    },
    [](TWebkanriDialog& d) -> ui::Button& { return d.BsaveTiiki; },
    [](const TWebkanriDialog& d) { return d.ServerRegionsState(); }};

// The server unreachable at the opening, reachable again, one line added
// and saved: the group's list is not replaced by that one line. Opened
// again with the server up, the same edit keeps the list and adds to it.
TEST_F(WebkanriFtpListsTest, AListThatCouldNotBeFetchedIsNotSavedOverTheServers) {
  WriteServer("user.txt", {u"12,北小,1,南部", u"3,東小,1,南部"});
  WriteServer("tiiki.txt", {u"1,南部", u"2,北部"});
  // Each case touches only its own file, so the second may run after the first has already changed
  // the other list.
  const struct {
    const ServerListEdit& edit;
    std::string kept, added;
  } cases[] = {
      {kServerSchoolsEdit, Lines({u"12,北小,1,南部", u"3,東小,1,南部"}),
       Lines({u"12,北小,1,南部", u"3,東小,1,南部", u"7,西小,,"})},
      {kServerRegionsEdit, Lines({u"1,南部", u"2,北部"}), Lines({u"1,南部", u"2,北部", u"3,西部"})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.edit.list);
    server->Stop();
    Open([&](TWebkanriDialog& d) {
      EXPECT_EQ(c.edit.state(d), ServerListState::kUnavailable);
      // The server is back before the save, so the upload itself could work. The save must be
      // refused because of what happened at the opening: the dialog holds only the new line, and
      // sending it would wipe out the two on the server.
      ASSERT_TRUE(server->Start()) << server->Error();
      c.edit.add(d);
      ASSERT_TRUE(c.edit.save(d).UserClick());
      EXPECT_EQ(Last(), kServerListNotFetched);
      EXPECT_EQ(ReadServer(c.edit.file), c.kept);
      EXPECT_TRUE(CloseAnswering(d, ui::Answer::kYes));
    });
    Open([&](TWebkanriDialog& d) {
      EXPECT_EQ(c.edit.state(d), ServerListState::kFetched);
      c.edit.add(d);
      ASSERT_TRUE(c.edit.save(d).UserClick());
      EXPECT_EQ(Last(), kServerSaved);
    });
    EXPECT_EQ(ReadServer(c.edit.file), c.added);
    // No temporary is left beside the lists.
    EXPECT_EQ(std::distance(sfs::directory_iterator(FtpRoot() / "area7" / "env"), sfs::directory_iterator()), 2);
  }
}

// A list the server has not (its "no such file") may be made from nothing.
TEST_F(WebkanriFtpListsTest, AListAbsentOnTheServerMayBeMadeFirst) {
  struct Case {
    const char* name;
    const ServerListEdit& edit;
    std::function<void()> before;  // before the opening
    ServerListState state;
    std::string after;  // the server file after the save
  };
  // The first region list has two lines although one was added: the box starts with "0,全区域" when
  // there is no file, and the save writes the whole box. The school list starts empty, so its file
  // holds the new line alone.
  const Case cases[] = {
      {"schools absent: a first list", kServerSchoolsEdit, [&] { sfs::create_directories(FtpRoot() / "area7" / "env"); },
       ServerListState::kAbsent, Lines({u"7,西小,,"})},
      {"regions absent: a first list", kServerRegionsEdit, [&] { sfs::create_directories(FtpRoot() / "area7" / "env"); },
       ServerListState::kAbsent, Lines({u"0,全区域", u"3,西部"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from an env folder that is there but empty, so the list is absent while the
    // upload still has a folder to go to.
    sfs::remove_all(FtpRoot() / "area7" / "env");
    c.before();
    Open([&](TWebkanriDialog& d) {
      EXPECT_EQ(c.edit.state(d), c.state);
      c.edit.add(d);
      ASSERT_TRUE(c.edit.save(d).UserClick());
      EXPECT_EQ(Last(), kServerSaved);
    });
    EXPECT_EQ(ReadServer(c.edit.file), c.after);
    EXPECT_FALSE(drive.Exists(u"C:\\BX41TMP\\user.txt") || drive.Exists(u"C:\\BX41TMP\\tiiki.txt"));
  }
}

// The drive refuses the save of a server list (read-only, full, no
// permission): the list on the shared folder's drive, or by FTP the
// upload's temporary file on this terminal. The message says which failed
// and the drive's reason; the list on the server stays as it was, and the
// edit stays to be saved again (the close asks).
constexpr int kRefusals[] = {EROFS, ENOSPC, EACCES};

TEST_F(WebkanriListsTest, AListRefusedByTheSharedFoldersDriveTellsTheReason) {
  drive.AddDrive(u"Y:");
  WriteLines(u"D:\\BXGYO\\BXI\\web_kyouyuu_env.txt", {u"1,0", u"2,Y"});
  WriteLines(u"Y:\\env\\user.txt", {u"12,北小,1,南部"});
  WriteLines(u"Y:\\env\\tiiki.txt", {u"1,南部"});
  for (const ServerListEdit* edit : {&kServerSchoolsEdit, &kServerRegionsEdit}) {
    for (int err : kRefusals) {
      SCOPED_TRACE(std::string(edit->list) + " " + std::to_string(err));
      const std::u16string file = u"Y:\\env\\" + text::FromUtf8(edit->file);
      const std::string kept = drive.ReadBytes(file);
      Open([&](TWebkanriDialog& d) {
        edit->add(d);
        // The fault is set only after the edit and lifted right after the click, so it meets this
        // save and not the loading at the opening or the checks that follow.
        fs::SetWriteFault(err, std::string("env/") + edit->file);
        ASSERT_TRUE(edit->save(d).UserClick());
        fs::SetWriteFault(0, "");
        EXPECT_EQ(Last(), std::u16string(kNotSaved) + u"\n" + fs::RefusalText(err));
        EXPECT_TRUE(edit->save(d).Enabled());
        EXPECT_TRUE(CloseAnswering(d, ui::Answer::kYes));
      });
      EXPECT_EQ(drive.ReadBytes(file), kept);
    }
  }
  // The imports either way: the local copy onto the shared folder's drive,
  // and the server copy over the local one.
  WriteLines(kLocalSchools, {u"5,南小,1,南部"});
  const std::string server = drive.ReadBytes(u"Y:\\env\\user.txt");
  const std::string local = drive.ReadBytes(kLocalSchools);
  for (int err : kRefusals) {
    SCOPED_TRACE(err);
    Open([&](TWebkanriDialog& d) {
      // The two imports write different files, so the fault is moved from the drive's list to the
      // local one between them. The message of the first import is still the last one when it is
      // checked, because setting a fault shows none.
      fs::SetWriteFault(err, "env/user.txt");
      ASSERT_TRUE(d.LinportUser.UserClick());
      fs::SetWriteFault(err, "sougouser.txt");
      EXPECT_EQ(Last(), std::u16string(kImportFailed) + u"\n" + fs::RefusalText(err));
      ASSERT_TRUE(d.LinportUserL.UserClick());
      fs::SetWriteFault(0, "");
      EXPECT_EQ(Last(), std::u16string(kImportFailed) + u"\n" + fs::RefusalText(err));
      // The server's list could be read, but the local file could not be written, so the box must
      // go on showing the local school and not the imported one.
      EXPECT_EQ(ItemsOf(d.LBuserL), Lines16{u"5,南小,1,南部"});
    });
    EXPECT_EQ(drive.ReadBytes(u"Y:\\env\\user.txt"), server);
    EXPECT_EQ(drive.ReadBytes(kLocalSchools), local);
  }
}

TEST_F(WebkanriFtpListsTest, AnUploadsTemporaryFileRefusedByThisDriveTellsTheReason) {
  WriteServer("user.txt", {u"12,北小,1,南部"});
  WriteServer("tiiki.txt", {u"1,南部"});
  for (const ServerListEdit* edit : {&kServerSchoolsEdit, &kServerRegionsEdit}) {
    for (int err : kRefusals) {
      SCOPED_TRACE(std::string(edit->list) + " " + std::to_string(err));
      const std::string kept = ReadServer(edit->file);
      Open([&](TWebkanriDialog& d) {
        edit->add(d);
        // The fault names the copy in the temporary folder, not the list on the server. The save
        // therefore stops before the upload, with a message other than the one for a failed
        // upload, and must not leave a partial temporary file.
        fs::SetWriteFault(err, std::string("BX41TMP/") + edit->file);
        ASSERT_TRUE(edit->save(d).UserClick());
        fs::SetWriteFault(0, "");
        EXPECT_EQ(Last(), std::u16string(kNoTempFile) + u"\n" + fs::RefusalText(err));
        EXPECT_TRUE(edit->save(d).Enabled());
        EXPECT_TRUE(CloseAnswering(d, ui::Answer::kYes));
      });
      EXPECT_EQ(ReadServer(edit->file), kept);
      EXPECT_FALSE(drive.Exists(u"C:\\BX41TMP\\" + text::FromUtf8(edit->file)));
    }
  }
}

// The shared folder's form: a drive whose folder does not answer is no
// empty list; one whose env folder is there and holds no list is.
TEST_F(WebkanriListsTest, OnASharedFolderAnUnreachableDriveIsNoEmptyList) {
  const sfs::path y = drive.AddDrive(u"Y:");
  const sfs::path z = drive.AddDrive(u"Z:");
  WriteLines(u"D:\\BXGYO\\BXI\\web_kyouyuu_env.txt", {u"1,0", u"2,Y"});
  struct Case {
    const char* name;
    const ServerListEdit& edit;
    bool envThere;
    ServerListState state;
  };
  const Case cases[] = {
      {"schools, drive gone", kServerSchoolsEdit, false, ServerListState::kUnavailable},
      {"regions, drive gone", kServerRegionsEdit, false, ServerListState::kUnavailable},
      {"schools, no list yet", kServerSchoolsEdit, true, ServerListState::kAbsent},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sfs::remove_all(y / "env");
    WriteLines(u"Y:\\env\\user.txt", {u"12,北小,1,南部"});
    WriteLines(u"Y:\\env\\tiiki.txt", {u"1,南部"});
    // Read before the file is removed or the folder is moved, so it holds the list as the group
    // had it.
    const std::string kept = drive.ReadBytes(std::u16string(u"Y:\\env\\") + text::FromUtf8(c.edit.file));
    // Removing only the file leaves a folder that answers and has no list; renaming the whole
    // folder leaves nothing that answers. These two must lead to different states.
    if (c.envThere) sfs::remove(y / "env" / c.edit.file);
    else sfs::rename(y / "env", y / "away");
    Open([&](TWebkanriDialog& d) {
      EXPECT_EQ(c.edit.state(d), c.state);
      if (!c.envThere) sfs::rename(y / "away", y / "env");  // the drive answers again
      c.edit.add(d);
      ASSERT_TRUE(c.edit.save(d).UserClick());
      if (c.state == ServerListState::kAbsent) {
        EXPECT_EQ(Last(), kServerSaved);
        // The expected text is that of the school edit, the one case in the table with an absent
        // list. A region case with that state would need its own file and lines here.
        EXPECT_EQ(drive.ReadBytes(u"Y:\\env\\user.txt"), Lines({u"7,西小,,"}));
      } else {
        EXPECT_EQ(Last(), kServerListNotFetched);
        EXPECT_EQ(drive.ReadBytes(std::u16string(u"Y:\\env\\") + text::FromUtf8(c.edit.file)), kept);
        EXPECT_TRUE(CloseAnswering(d, ui::Answer::kYes));
      }
    });
  }
  // A drive chosen after the opening holds a list the dialog has not read.
  Open([&](TWebkanriDialog& d) {
    // The list was fetched from Y:, and that must not count for Z:. Saving after the change of
    // drive would put Y:'s schools on a drive whose own list was not looked at.
    EXPECT_EQ(d.ServerSchoolsState(), ServerListState::kFetched);
    ASSERT_TRUE(ChooseDrive(d, u'z'));
    kServerSchoolsEdit.add(d);
    ASSERT_TRUE(d.BsaveUser.UserClick());
    EXPECT_EQ(Last(), kServerListNotFetched);
    EXPECT_FALSE(sfs::exists(z / "env" / "user.txt"));
    EXPECT_TRUE(CloseAnswering(d, ui::Answer::kYes));
  });
}

TEST_F(WebkanriListsTest, TheEarlierFormatIsConvertedIntoTheLocalLists) {
  WriteLines(u"D:\\BXGYO\\BXI\\oldtiiki.txt", {u"1,北部,", u"07,南部,"});
  WriteLines(u"D:\\BXGYO\\BXI\\olduser.txt", {u"0,001,東小,7,南部,", u"short,line"});
  Open([&](TWebkanriDialog& d) {
    ASSERT_TRUE(d.LhyouziPinport.UserClick());
    ASSERT_TRUE(d.PconvertFile.Visible());
    const int tiiki = IndexOf(d.LBoldFileList, u"oldtiiki.txt");
    const int user = IndexOf(d.LBoldFileList, u"olduser.txt");
    // Checked before the index is used: a file that is not listed gives -1, and the selections
    // below would then mean nothing.
    ASSERT_GE(tiiki, 0);
    ASSERT_GE(user, 0);
    EXPECT_GE(IndexOf(d.LBoldFileList, u"school41.txt"), 0);

    // "選択" names the file; a plain click shows it, and that is converted.
    ASSERT_TRUE(d.BselTiikiFile.UserClick());
    ASSERT_TRUE(d.LBoldFileList.UserSelect(tiiki));
    EXPECT_EQ(d.LselTiikiFile.Caption(), u"oldtiiki.txt");
    EXPECT_TRUE(d.BconvertTiiki.Enabled());
    EXPECT_EQ(d.LBkaridata.Count(), 0);
    ASSERT_TRUE(d.LBoldFileList.UserSelect(tiiki));
    EXPECT_EQ(ItemsOf(d.LBkaridata), (Lines16{u"1,北部,", u"07,南部,"}));
    ASSERT_TRUE(d.BconvertTiiki.UserClick());
    // The trailing comma is dropped and the code is kept as written: "07,南部," becomes "07,南部". The
    // lines are added after the existing entry in file order, not sorted, so "07" stands after
    // "1".
    EXPECT_EQ(ItemsOf(d.CBtiikiL), (Lines16{u"0,全区域", u"1,北部", u"07,南部"}));
    EXPECT_TRUE(d.BsaveTiikiL.Enabled());
    EXPECT_EQ(d.PeditTiikiL.Height(), 140);

    ASSERT_TRUE(d.BselUserFile.UserClick());
    ASSERT_TRUE(d.LBoldFileList.UserSelect(user));
    EXPECT_TRUE(d.BconvertUser.Enabled());
    ASSERT_TRUE(d.LBoldFileList.UserSelect(user));
    ASSERT_TRUE(d.BconvertUser.UserClick());
    // "0,001,東小,7,南部," loses its first field and its trailing comma, and the region code is padded
    // to three digits, 7 to 007. The line "short,line" has too few fields and is left out.
    EXPECT_EQ(ItemsOf(d.LBuserL), Lines16{u"001,東小,007,南部"});
    EXPECT_EQ(d.PeditTiikiL.Height(), 38);
    ASSERT_TRUE(d.LclosePconvert.UserClick());
    EXPECT_FALSE(d.PconvertFile.Visible());
    EXPECT_TRUE(d.ListEdited());
  });
  // Nothing is written until a local list is saved.
  EXPECT_FALSE(drive.Exists(kLocalRegions));
  EXPECT_FALSE(drive.Exists(kLocalSchools));
}

}  // namespace
}  // namespace settings::school::testing

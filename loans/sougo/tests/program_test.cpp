// bx41sougo as a whole process on an installed drive, driven by a script,
// headless and under the Qt view: the command lines, the start without a
// partner list, the list with its loan state and colours, a registration
// and the print of the list.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/text/codec.h"
#include "platform/text/string_list.h"
#include "platform/text/unicode.h"
#include "testkit/bytes.h"
#include "testkit/installed_drive.h"

namespace {

namespace sfs = std::filesystem;
using testkit::Cp932Lines;
using testkit::ProgramRun;

// Plays scripts against the loan desk program on an installed drive and compares transcript, log
// and list file with what is expected. The fixture writes the settings, the partners, this list
// and one loan, so that entry 45 is on loan from the start. A test may then take away or replace a
// file before it calls Start. Other programs that the desk calls can be replaced by a link, which
// makes their start and arguments visible in the transcript.
const std::vector<std::string> kList = {
    "*120,20231110,1052000010,,星の王子さま,953,052:緑町中学校,20231210,20231201",
    "20,20231205,6000000020,,手作りおもちゃ,507,108:港南小学校,20240105,20231225",
    "",
    "3,20231201,1108000999,,海のいきもの,481,108:港南小学校,20240110,20231222",
    "45,20240108,1014000321,9784052012345,動物のくらし,489.5,川辺小学校,20240131,20240124"};

class LoanDeskProgramTest : public ::testing::Test {
 protected:
  // Partners, list and loan are written for every test, because each test gets its own fixture and
  // drive. A test that needs one of them missing removes it itself. The first two letters of a
  // failed setup would show up as a false installed, which the tests assert first.
  LoanDeskProgramTest() : installed(drive.Installed("bx41sougo")) {
    Write(drive.D("BXGYO/BXI/school41.txt"), {"1,27", "2,桜台小学校"});
    Write(drive.D("BXGYO/BXI/bxsysenv41.txt"), {"3,0,1,", "7,1,", "9,1,"});
    Write(drive.D("BXGYO/BXI/sougouser.txt"),
          {"014,川辺小学校,2,南地区", "052,緑町中学校,3,西地区", "108,港南小学校,2,南地区", "7,北台中学校,1,北地区"});
    Write(drive.D("BXGYO/相互41/kariuke.txt"), kList);
    Write(drive.D("BXGYO/KASIDASI/相互41/1014000321.txt"),
          {"1014000321", "45", "1", "0", "1027190077", "5年2組21席 高橋一郎", "1", "20240131", "20240110",
           "20240124"});
  }
  static void Write(const sfs::path& file, const std::vector<std::string>& lines) {
    sfs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << Cp932Lines(lines);
  }
  ProgramRun Start(const std::vector<std::string>& args, const std::vector<std::string>& script,
                   const std::vector<std::string>& env = {}) {
    return drive.Run("bx41sougo", args, script, env);
  }
  // The stand-in under the name of a program of this system.
  void PlayedByTheStandIn(const std::string& program) const {
    // bx41webkensaku is already a link to the wanted executable, so its target is read and reused.
    // The old entry must be removed first, because create_symlink fails when the name is taken.
    const sfs::path bin = drive.D("BX41/Bin");
    const sfs::path standin = sfs::read_symlink(bin / "bx41webkensaku");
    sfs::remove(bin / program);
    sfs::create_symlink(standin, bin / program);
  }
  std::string List() const { return testkit::HostBytes(drive.D("BXGYO/相互41/kariuke.txt")); }
  // A missing folder counts as empty. Otherwise no file in it may contain "35" anywhere in its
  // bytes, the number the tests start the program with.
  bool RegistryEmpty() const {
    if (!sfs::exists(drive.D("BXGYO/KIDOU41"))) return true;
    for (const auto& e : sfs::directory_iterator(drive.D("BXGYO/KIDOU41")))
      if (testkit::HostBytes(e.path()).find("35") != std::string::npos) return false;
    return true;
  }

  testkit::InstalledDrive drive;
  bool installed = false;
};

TEST_F(LoanDeskProgramTest, CommandLinesGiveTheModeOfTheStartRecord) {
  ASSERT_TRUE(installed);
  struct Case {
    std::vector<std::string> args;
    std::string detail;
  };
  // The digit after the slash is the mode: 2 for h, 1 for k and 0 for a plain start. An empty user
  // or an item of 0 still counts as a lend. An unknown letter, a semicolon, a third field, "a/b"
  // as the user or a missing pair gives 0, and the program starts without an error.
  const Case cases[] = {
      {{"35", "h", "1027190077,1014000321"}, "35/2"}, {{"35", "k", ",1014000321"}, "35/1"},
      {{"35", "k", "1027190077,0"}, "35/1"},          {{"35", "x", "1027190077,1014000321"}, "35/0"},
      {{"35", "k", "1027190077;1014000321"}, "35/0"}, {{"35", "k", "1027190077,1014000321,9"}, "35/0"},
      {{"35", "k", "a/b,0"}, "35/0"},                 {{"35", "k"}, "35/0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    // The log grows over the cases and five of them end in 35/0, so the test looks for one record
    // more than before and not just for its presence.
    const int before = drive.CountLogRecords("35,103,002,メニュー起動," + c.detail);
    const ProgramRun r = Start(c.args, {"close TMainForm"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_FALSE(r.Errors());
    EXPECT_EQ(drive.CountLogRecords("35,103,002,メニュー起動," + c.detail), before + 1);
  }
  const int records = static_cast<int>(drive.LogRecords().size());
  // Started with 350 the program only shows its message. The script is empty, and the number of
  // log records must not change.
  const ProgramRun alone = Start({"350"}, {});
  EXPECT_TRUE(alone.Shown("このメニューを単独で起動することはできません！"));
  EXPECT_EQ(static_cast<int>(drive.LogRecords().size()), records);
  EXPECT_TRUE(RegistryEmpty());
}

TEST_F(LoanDeskProgramTest, WithoutThePartnerListTheSchoolSettingsTakeOver) {
  ASSERT_TRUE(installed);
  sfs::remove(drive.D("BXGYO/BXI/sougouser.txt"));
  PlayedByTheStandIn("bx41school");
  const ProgramRun r = Start({"35"}, {});
  // The size of the transcript stands for "not found". The two checks after the loop then prove
  // both that the messages were shown and that they came in this order.
  size_t first = r.transcript.size(), second = r.transcript.size();
  for (size_t i = 0; i < r.transcript.size(); ++i) {
    if (r.transcript[i].find("「グループ校データ」が必要です") != std::string::npos) first = i;
    if (r.transcript[i].find("Bld26以降ロードできなくなった") != std::string::npos) second = i;
  }
  EXPECT_LT(first, second);
  EXPECT_LT(second, r.transcript.size());
  EXPECT_TRUE(drive.HasLogRecord("35,108,004,Bibriumメニューコール,bx41school.exe 14 so"));
  // The mode "overlay" sets this start apart from the one by the group button, which has the mode
  // "wait". The next check shows that the called program really ran with these arguments.
  EXPECT_TRUE(r.Has({"\"event\":\"spawn\"", "\"mode\":\"overlay\"", "bx41school", "\"args\":\"14 so\""}));
  EXPECT_TRUE(r.Has({"\"event\":\"standin\"", "\"program\":\"bx41school\"", "\"args\":\"14 so\""}));
  EXPECT_TRUE(RegistryEmpty());

  // Without the school settings program the window opens with no partner.
  sfs::remove(drive.D("BX41/Bin/bx41school"));
  // Earlier closes are already in the log, so only the increase is compared.
  const int closes = drive.CountLogRecords("35,106,");
  const ProgramRun alone = Start({"35"}, {"state TMainForm.CBuser", "close TMainForm"});
  EXPECT_TRUE(alone.State("CBuser", {"\"items\":[]"}));
  EXPECT_EQ(drive.CountLogRecords("35,106,"), closes + 2) << "the failed overlay's close and the window's own";
  EXPECT_TRUE(RegistryEmpty());
}

TEST_F(LoanDeskProgramTest, TheGroupButtonWaitsForTheSchoolSettings) {
  ASSERT_TRUE(installed);
  PlayedByTheStandIn("bx41school");
  // The partner box is asked after the click, so its state shows the partners once the school
  // settings have ended.
  const ProgramRun r = Start({"35"}, {"click TMainForm.Bgroup", "state TMainForm.CBuser", "close TMainForm"});
  EXPECT_FALSE(r.Errors());
  EXPECT_TRUE(r.Shown("｛学校設定｝を起動します。起動後、「相互貸借の設定」を行って下さい。"));
  EXPECT_TRUE(r.Has({"\"event\":\"spawn\"", "\"mode\":\"wait\"", "bx41school", "\"args\":\"14 so\""}));
  EXPECT_TRUE(drive.HasLogRecord("35,108,004,Bibriumメニューコール,bx41school.exe 14 so"));
  EXPECT_TRUE(r.State("CBuser", {"\"014,川辺小学校,2,南地区\"", "\"7,北台中学校,1,北地区\""}));
}

TEST_F(LoanDeskProgramTest, AFolderInTheListsPlaceGivesAnEmptyListAndARefusedRegistration) {
  ASSERT_TRUE(installed);
  sfs::remove(drive.D("BXGYO/相互41/kariuke.txt"));
  // A directory of the same name can be neither read nor written as a file, which brings out both
  // failures in one run: the count is 0 and the registration is refused.
  sfs::create_directories(drive.D("BXGYO/相互41/kariuke.txt"));
  const ProgramRun r = Start({"35"}, {"state TMainForm.Lukenum", "set TMainForm.Ekariukekou 014:川辺小学校",
                                      "click TMainForm.Btouroku", "close TMainForm"});
  EXPECT_FALSE(r.Errors());
  EXPECT_TRUE(r.State("Lukenum", {"\"text\":\"0\""}));
  EXPECT_TRUE(r.Shown("登録（更新）できませんでした！"));
  EXPECT_TRUE(sfs::is_directory(drive.D("BXGYO/相互41/kariuke.txt")));
}

TEST_F(LoanDeskProgramTest, TheVoucherOpensTheTemplateAfterTheMacroMessage) {
  ASSERT_TRUE(installed);
  Write(drive.Root() / "C/BX41LENV/bxtanmatu.txt", {"1,2", "9,1"});
  const std::vector<std::string> script = {"row TMainForm.SGdata 2", "click TMainForm.BBprint", "close TMainForm"};
  // The real template, installed read-only with the programs.
  ASSERT_TRUE(sfs::exists(drive.D("BX41/Bin/BX4fpsougo.ods"))) << "the print templates are not built";
  // The owner's write bit must be off in the installed template.
  EXPECT_EQ(sfs::status(drive.D("BX41/Bin/BX4fpsougo.ods")).permissions() & sfs::perms::owner_write, sfs::perms::none);
  const ProgramRun r = Start({"35"}, script);
  EXPECT_FALSE(r.Errors());
  // The size again means "not found". For the message the first match is kept, for the open event
  // the last, so the message must come before that opening.
  size_t message = r.transcript.size(), open = r.transcript.size();
  for (size_t i = 0; i < r.transcript.size(); ++i) {
    if (r.transcript[i].find("マクロを実行して下さい") != std::string::npos) message = std::min(message, i);
    if (r.transcript[i].find("\"event\":\"open\"") != std::string::npos &&
        r.transcript[i].find("BX4fpsougo.ods") != std::string::npos &&
        r.transcript[i].find("\"verb\":\"Open\"") != std::string::npos)
      open = i;
  }
  EXPECT_LT(message, open);
  EXPECT_LT(open, r.transcript.size());
  EXPECT_TRUE(drive.HasLogRecord("35,002,021,相互貸借・借受伝票印刷,0/C:\\BX4FPTMP\\bx4fpsougodata.$$$"));

  // The same script without the template must name the file in a message.
  sfs::remove(drive.D("BX41/Bin/BX4fpsougo.ods"));
  const ProgramRun missing = Start({"35"}, script);
  EXPECT_TRUE(missing.Shown("BX4fpsougo.ods を開けませんでした！"));
}

TEST_F(LoanDeskProgramTest, OneScriptMeansTheSameUnderBothViews) {
  ASSERT_TRUE(installed);
  // Nine of these commands ask for a state, and the checks below use their positions. The first
  // six show the window as it opens, the seventh follows the registration, and the last two follow
  // the click that shows the starred entries.
  const std::vector<std::string> script = {
      "state TMainForm.Lschool",     "state TMainForm.CBuser",       "state TMainForm.SGdata",
      "state TMainForm.Lukenum",     "state TMainForm.Ldelnum",      "state TMainForm.Lkariukenum",
      "set TMainForm.Ebookbar 1014000555", "key TMainForm.Ebookbar Enter", "set TMainForm.Etitle 星, 月と太陽",
      "set TMainForm.Ebunrui 440",   "set TMainForm.Ekarikigen 20240210", "set TMainForm.Ehenkigen 20240201",
      "check TMainForm.CBprint 0",   "click TMainForm.Btouroku",     "state TMainForm.Lkariukenum",
      "click TMainForm.CBdelhyouzi", "state TMainForm.SGdata",       "state TMainForm.Lukenum",
      "close TMainForm"};
  std::vector<std::string> files, states[2];
  int view = 0;
  for (const char* ui : {"BX41_UI=headless", "BX41_UI=qt"}) {
    SCOPED_TRACE(ui);
    // The run before has registered an item, so the list is put back to give both views the same
    // start.
    Write(drive.D("BXGYO/相互41/kariuke.txt"), kList);
    const ProgramRun r = Start({"35"}, script, {ui, "QT_QPA_PLATFORM=offscreen"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_FALSE(r.Errors());
    for (const std::string& l : r.transcript)
      if (l.find("\"event\":\"state\"") != std::string::npos) states[view].push_back(l);
    files.push_back(List());
    ++view;
  }
  // This must stop the test when it fails, since the checks below index up to s[8].
  ASSERT_EQ(states[0].size(), 9u);
  EXPECT_EQ(states[0], states[1]);
  ASSERT_EQ(files.size(), 2u);
  EXPECT_TRUE(testkit::BytesEqual(files[0], files[1]));
  const std::vector<std::string>& s = states[0];
  EXPECT_NE(s[0].find("\"text\":\"27:桜台小学校\""), std::string::npos);
  EXPECT_NE(s[1].find("\"7,北台中学校,1,北地区\""), std::string::npos);
  // Rows 20, 3 and 45; 45 on loan, in red, the others black.
  EXPECT_NE(s[2].find("[\"20\",\"20231205\""), std::string::npos);
  // The last three values are not in the list line: the loan state, the user and the name belong
  // to the loan file of item 1014000321.
  EXPECT_NE(s[2].find("[\"45\",\"20240108\",\"1014000321\",\"9784052012345\",\"動物のくらし\",\"489.5\",\"川辺小学校\","
                      "\"20240131\",\"20240124\",\"貸出中\",\"1027190077\",\"5年2組21席 高橋一郎\""),
            std::string::npos);
  EXPECT_NE(s[2].find("[\"FF0000\""), std::string::npos);
  EXPECT_NE(s[2].find("[\"000000\""), std::string::npos);
  // 808000 is the colour of the starred entry, which is hidden until CBdelhyouzi is clicked.
  EXPECT_EQ(s[2].find("808000"), std::string::npos);
  EXPECT_NE(s[3].find("\"text\":\"3\""), std::string::npos);
  EXPECT_NE(s[4].find("\"text\":\"1\""), std::string::npos);
  // The next number is one above the highest in the list. Starred entries count too: *120 gives
  // 121, and after the registration 122.
  EXPECT_NE(s[5].find("\"text\":\"121\""), std::string::npos);
  EXPECT_NE(s[6].find("\"text\":\"122\""), std::string::npos);
  EXPECT_NE(s[7].find("[\"*120\""), std::string::npos);
  EXPECT_NE(s[7].find("[\"808000\""), std::string::npos);
  // The three entries and the new one make 4. The starred entry is not counted, even while it is
  // shown.
  EXPECT_NE(s[8].find("\"text\":\"4\""), std::string::npos);
  // The lines in text order, the empty line gone, the title one field.
  text::StringList lines;
  // Text order is not number order: the star sorts before the digits, and 121 comes before 20
  // because 1 is less than 2.
  lines.LoadFromBytes(files[0]);
  ASSERT_EQ(lines.Count(), 5);
  EXPECT_EQ(text::ToUtf8(lines[0]), kList[0]);
  // Only the number and the start of the year are compared, as the date is the real clock's.
  EXPECT_EQ(text::ToUtf8(lines[1]).substr(0, 6), "121,20");
  // The comma typed in the title is stored as a full-width one and the space after it as a
  // full-width space. A plain comma would split the title into two fields.
  EXPECT_NE(text::ToUtf8(lines[1]).find(",1014000555,,星，　月と太陽,440,川辺小学校,20240210,20240201"), std::string::npos);
  EXPECT_EQ(text::ToUtf8(lines[2]), kList[1]);
  EXPECT_EQ(text::ToUtf8(lines[3]), kList[3]);
  EXPECT_EQ(text::ToUtf8(lines[4]), kList[4]);
}

}  // namespace

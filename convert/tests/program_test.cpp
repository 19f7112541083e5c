// Both converters as whole processes on a drive laid out by
// scripts/install-drive, driven by scripts; what they show, start and
// write is read from the transcript, the state lines and the files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "convert/tests/record_bytes.h"
#include "platform/text/codec.h"
#include "platform/text/unicode.h"
#include "testkit/bytes.h"
#include "testkit/installed_drive.h"
#include "testkit/wait.h"

namespace {

namespace sfs = std::filesystem;
using testkit::ProgramRun;

// A marker: the date of the run without leading zeros, CR LF.
const std::regex kDateLine("20[0-9]{2}/[1-9][0-9]?/[1-9][0-9]?\r\n");

// The order counts: Markers(n) writes the first n entries, so leaving out the last one, the
// lending statistics, is Markers(8). The index marker BXIDX/index_cvt_ok.txt is not in this list,
// and the tests that need it write it themselves.
const char* const kStepMarkers[] = {"BXGYO/kihon_cvt_ok.txt", "BXDAT/syosi_cvt_ok.txt",   "BXDAT/nbook_cvt_ok.txt",
                                    "BXDAT/saibook_cvt_ok.txt", "BXDAT/ztoukei_cvt_ok.txt", "BXGYO/user_cvt_ok.txt",
                                    "BXGYO/kasi_cvt_ok.txt",  "BXGYO/kkiroku_cvt_ok.txt", "BXGYO/ktoukei_cvt_ok.txt"};
// Folders that the deletion test fills before it answers Yes. Two of them, BXGYO/相互41 and
// BXDAT/廃棄41, must outlive the deletion, so this is not simply a list of what gets deleted.
const char* const kConvertedFolders[] = {"BXDAT/ZBDATA41",     "BXDAT/ZLDATA41",     "BXDAT/BXZFLAG41",
                                         "BXDAT/複本41",       "BXDAT/廃棄41",       "BXGYO/相互41",
                                         "BXGYO/KASIKIROKU_A", "BXGYO/KASIKIROKU_B", "BXGYO/KASIKIROKU41",
                                         "BXGYO/KASITOUKEI41", "BXGYO/KASIKOZIN41"};

// Lays out the drive, writes files onto it and runs a converter with a script. GoogleTest builds a
// new fixture object for each test, so the drive member is constructed anew each time. Within one
// test the drive keeps what earlier runs left, and several tests build on that.
class ConverterProgramTest : public ::testing::Test {
 protected:
  // A failed ASSERT in a constructor would not stop the test body, so the result is kept in a flag
  // and each test begins by asserting it. The initializer reads drive, which is why drive must
  // stay declared before installed.
  ConverterProgramTest()
      : installed(drive.Installed("bx41syosiconvert") && drive.Installed("bx41syosiconvert32")) {
    // With this marker in place the converter starts without asking to move the lending folders.
    // Without it that question would come first and take the answer a script meant for another
    // box. The test of the move removes the marker to get the question back.
    Put("BXGYO/kasi_dir_idou.txt", "2020/1/1\r\n");
  }

  // Overwrites an existing file and makes missing parent folders first. Binary mode keeps CR LF
  // and zero bytes as given. The temporary stream closes at the end of the statement, so a program
  // started next reads the complete file.
  void Put(const std::string& rel, const std::string& bytes) {
    sfs::create_directories(drive.D(rel).parent_path());
    std::ofstream(drive.D(rel), std::ios::binary) << bytes;
  }
  void Dir(const std::string& rel) { sfs::create_directories(drive.D(rel)); }
  bool Exists(const std::string& rel) const { return sfs::exists(drive.D(rel)); }
  std::string Read(const std::string& rel) const { return testkit::HostBytes(drive.D(rel)); }
  // No bounds check: count may be at most 9, the length of kStepMarkers.
  void Markers(int count) {
    for (int i = 0; i < count; ++i) Put(kStepMarkers[i], "2020/1/1\r\n");
  }
  // The hand-over on close is not followed: the program folder lacks the start menu.
  void WithoutStartMenu() { sfs::remove(drive.D("BX41/Bin/bx41start")); }
  // The program gets no arguments, only script lines and NAME=value settings for its environment.
  // The transcript in the result is what the checks read.
  ProgramRun Run(const char* program, const std::vector<std::string>& script, const std::vector<std::string>& env = {}) {
    return drive.Run(program, {}, script, env);
  }
  // Filters the raw transcript lines and keeps their order, so comparing two of these lists
  // compares content and sequence of the controls at once.
  static std::vector<std::string> States(const ProgramRun& r) {
    std::vector<std::string> lines;
    for (const std::string& l : r.transcript)
      if (l.find("\"event\":\"state\"") != std::string::npos) lines.push_back(l);
    return lines;
  }

  // Must come before installed, because members are initialized in declaration order and not in
  // the order of the initializer list.
  testkit::InstalledDrive drive;
  bool installed = false;
};

// Eight step markers and the index marker are present, one step is open. The labels must tell the
// done steps from the open one, and the headless and the Qt view must report the same state lines.
TEST_F(ConverterProgramTest, MarkersShowTheDoneStepsAlikeUnderBothViews) {
  ASSERT_TRUE(installed);
  WithoutStartMenu();
  Markers(8);  // all but the lending statistics
  // LindexOK reads 完了 below, and Markers does not write the file for it.
  Put("BXIDX/index_cvt_ok.txt", "2020/1/1\r\n");
  // The window is dumped twice, as it opens and again after the preparation. A check through State
  // is met by a matching line from either dump.
  const std::vector<std::string> script = {"state TMainForm.*", "click TMainForm.LbkupNO", "click TMainForm.Bstartkensa",
                                           "answer OK", "state TMainForm.*"};
  std::vector<std::string> states[2];
  int view = 0;
  // The offscreen platform lets Qt run without a display. Both rounds get the same environment
  // otherwise, so a difference in the state lines comes from the view.
  for (const char* ui : {"BX41_UI=headless", "BX41_UI=qt"}) {
    SCOPED_TRACE(ui);
    const ProgramRun r = Run("bx41syosiconvert", script, {ui, "QT_QPA_PLATFORM=offscreen"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_FALSE(r.Errors());
    for (const char* done : {"LkihonOK", "LsyosiOK", "LsintyakuOK", "LsaitourokuOK", "LztoukeiOK", "LuserOK",
                             "LkasidasiOK", "LkasikirokuOK", "LindexOK"})
      EXPECT_TRUE(r.State(done, {"\"text\":\"完了\""})) << done;
    // The one missing marker, BXGYO/ktoukei_cvt_ok.txt, shows as a dash, and it is enough to keep
    // the completion notice in Lkanryou hidden.
    EXPECT_TRUE(r.State("LktoukeiOK", {"\"text\":\"－\""}));
    EXPECT_TRUE(r.State("Lkanryou", {"\"visible\":false"}));
    EXPECT_TRUE(r.State("Pkobetukan", {"\"visible\":true"}));
    // The first preparation inspects.
    EXPECT_TRUE(r.State("CBlogs", {"◇V4データコンバート開始"}));
    // Markers alone do not bring up the deletion question; no converted folder was laid out here.
    // The deletion test has both and is asked.
    EXPECT_FALSE(r.Has({"変換データ削除の確認"}));
    // The attempt to start is logged although WithoutStartMenu removed the program, so the
    // hand-over can be checked without another program running.
    EXPECT_TRUE(r.Has({R"({"event":"spawn","mode":"overlay","program":"bx41start.exe","args":""})"}));
    states[view++] = States(r);
  }
  // Guards the comparison that follows: two empty or nearly empty lists would be equal too.
  EXPECT_GT(states[0].size(), 100u);
  EXPECT_EQ(states[0], states[1]);
}

// Runs the whole conversion on a drive without user data, first half and second half, then saves
// the log. The markers, the saved file and the state lines must not depend on the view.
TEST_F(ConverterProgramTest, BothHalvesAndASaveMeanTheSameUnderBothViews) {
  ASSERT_TRUE(installed);
  WithoutStartMenu();
  Dir("work");
  // The converter starts bx41ztksyuukei as a process of its own, which needs its own script. The
  // path reaches it through the variable BX41_UI_SCRIPT_ followed by the program name. Without the
  // click the collection statistics stay unfinished.
  const std::string click = drive.ScriptFile("ztoukei.txt", {"click TMainForm.Bztoukei"});
  // Bconvert runs the first half and BkeizokuOK the second. The file line gives the path ahead of
  // the Bsavelogs click that asks for it, and the answer after it closes the message about the
  // save.
  const std::vector<std::string> script = {
      "click TMainForm.LbkupNO",  "click TMainForm.Bstartkensa", "answer OK",
      "click TMainForm.Bconvert", "click TMainForm.BkeizokuOK",  "file D:\\work\\log.csv",
      "click TMainForm.Bsavelogs", "answer OK",                  "state TMainForm.*"};
  std::vector<std::string> states[2], logs;
  int view = 0;
  for (const char* ui : {"BX41_UI=headless", "BX41_UI=qt"}) {
    SCOPED_TRACE(ui);
    // The second view must start where the first did. Removing a marker that is not there is no
    // error, so the first round passes through here too.
    for (const char* m : kStepMarkers) sfs::remove(drive.D(m));
    // Otherwise the log of the first view could be taken for that of the second if the second
    // saved nothing.
    sfs::remove(drive.D("work/log.csv"));
    const ProgramRun r =
        Run("bx41syosiconvert", script, {ui, "QT_QPA_PLATFORM=offscreen", "BX41_UI_SCRIPT_bx41ztksyuukei=" + click});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_FALSE(r.Errors());
    EXPECT_TRUE(r.State("LztoukeiOK", {"\"text\":\"完了\""}));
    // Having no users counts as done: the label says there is no data, yet the marker loop below
    // expects BXGYO/user_cvt_ok.txt as well.
    EXPECT_TRUE(r.State("LuserOK", {"\"text\":\"利用者データなし\""}));
    EXPECT_TRUE(r.State("LktoukeiOK", {"\"text\":\"完了\""}));
    EXPECT_TRUE(r.State("Lmsg", {"\"text\":\"ｲﾝﾃﾞｯｸｽﾃﾞｰﾀを作成して下さい。\""}));
    // The transcript is JSON, so one backslash of the path stands there as two, and as four in
    // this literal.
    EXPECT_TRUE(r.Shown("D:\\\\work\\\\log.csv に保存しました。"));
    // regex_match must cover the whole content, so a marker with anything before or after its date
    // line fails.
    for (const char* m : kStepMarkers) EXPECT_TRUE(std::regex_match(Read(m), kDateLine)) << m;
    logs.push_back(Read("work/log.csv"));
    states[view++] = States(r);
  }
  EXPECT_EQ(states[0], states[1]);
  ASSERT_EQ(logs.size(), 2u);
  EXPECT_TRUE(testkit::BytesEqual(logs[0], logs[1]));
  // Searched as one CP932 block, so the two lines must stand next to each other and in this order.
  EXPECT_NE(logs[0].find(testkit::Cp932Lines(std::vector<std::string>{"　・貸出統計データ変換終了", "◆利用者関連データ変換終了"})),
            std::string::npos);
}

// Neither the saibook nor the ktoukei marker is written, and the older converter still reports
// completion. The newer one stays open when ktoukei alone is missing. The index marker is laid out
// besides the seven.
TEST_F(ConverterProgramTest, TheOlderConverterIsDoneWithItsSevenMarkers) {
  ASSERT_TRUE(installed);
  for (const char* m : {"BXGYO/kihon_cvt_ok.txt", "BXDAT/syosi_cvt_ok.txt", "BXDAT/nbook_cvt_ok.txt",
                        "BXDAT/ztoukei_cvt_ok.txt", "BXGYO/user_cvt_ok.txt", "BXGYO/kasi_cvt_ok.txt",
                        "BXGYO/kkiroku_cvt_ok.txt", "BXIDX/index_cvt_ok.txt"})
    Put(m, "2020/1/1\r\n");
  const ProgramRun r = Run("bx41syosiconvert32", {"state TMainForm.Lkanryou", "state TMainForm.Pkobetukan"});
  EXPECT_TRUE(r.State("Lkanryou", {"\"visible\":true",
                                   "\"text\":\"既にコンバート作業は完了しています。再度実行する場合は、＜コンバートの準備＞ボタンをクリックして下さい。\""}));
  EXPECT_TRUE(r.State("Pkobetukan", {"\"visible\":false"}));
}

// First a preparation answered Yes: the converted folders go, source data and markers stay. Then a
// second run answered No, where returning to the window reads the markers again and brings back
// the completion notice.
TEST_F(ConverterProgramTest, TheDeletionBranchRemovesTheConvertedFoldersAndTheActivationComesBackToIt) {
  ASSERT_TRUE(installed);
  // A file in each folder makes the deletion deal with folders that are not empty, and shows for
  // the two that stay that their content stays too.
  for (const char* f : kConvertedFolders) Put(std::string(f) + "/x.dat", "x");
  Put("BXGYO/KASIDASI/S19/1041190001", "u");
  Put("BXDAT/Ebase41", "e");
  // The markers of the conversion after its catalogue.
  Markers(9);
  Put("BXIDX/index_cvt_ok.txt", "2020/1/1\r\n");
  // The first Bstartkensa takes two answers, Yes to the deletion and OK to the request to check
  // the panel. The second takes only one, because with the folders gone nothing is left to offer
  // and it goes straight to the inspection.
  const ProgramRun r = Run("bx41syosiconvert",
                           {"click TMainForm.LbkupNO", "state TMainForm.Lkanryou", "click TMainForm.Bstartkensa",
                            "answer Yes", "answer OK", "state TMainForm.Pkobetukan", "click TMainForm.Bstartkensa",
                            "answer OK", "state TMainForm.CBlogs"});
  EXPECT_FALSE(r.Errors());
  EXPECT_TRUE(r.State("Lkanryou", {"\"visible\":true", "\"text\":\"既にコンバート作業は完了しています。"}));
  EXPECT_TRUE(r.Has({"\"caption\":\"変換データ削除の確認\"", "\"answer\":\"Yes\""}));
  EXPECT_TRUE(r.Shown("書誌データのコンバートには「個別館情報」が必要です。個別館パネルの情報を確認後、パネルを閉じて、もう一度＜コンバートの準備＞をクリックして下さい。"));
  EXPECT_TRUE(r.State("Pkobetukan", {"\"visible\":true"}));
  EXPECT_TRUE(r.State("CBlogs", {"◇V4データコンバート開始"}));
  // The loan desk's lists and a discard folder in use are not the conversion's.
  for (const char* f : kConvertedFolders)
    EXPECT_EQ(Exists(f), std::string(f) == "BXGYO/相互41" || std::string(f) == "BXDAT/廃棄41") << f;
  // The deletion removes data, not progress: the files of the nine steps are still on the drive.
  // The second run below relies on this.
  for (const char* m : kStepMarkers) EXPECT_TRUE(Exists(m)) << m;
  // The comma between the two quoted entries ties them together: the first deleted folder is
  // logged directly after the heading.
  EXPECT_TRUE(r.State("CBlogs", {"\"◇V4.1変換データ削除\",\"　・削除 \\\\BXDAT\\\\ZBDATA41\""}));
  for (const char* kept : {"BXGYO/KASIDASI/S19/1041190001", "BXDAT/Ebase41", "BXGYO/BXI/school41.txt",
                           "BXIDX/index_cvt_ok.txt", "BXGYO/相互41/x.dat", "BXDAT/廃棄41/x.dat"})
    EXPECT_TRUE(Exists(kept)) << kept;

  // A return from another program finds every marker again (and a
  // catalogue to offer).
  Put("BXDAT/ZBDATA41/x.dat", "x");
  // After No the panel opens and hides the completed state. The activate line stands for coming
  // back from another program: the markers are read again, so the panel closes and Lkanryou shows.
  // The last preparation then asks once more, since No deleted nothing.
  const ProgramRun again = Run("bx41syosiconvert",
                               {"click TMainForm.LbkupNO", "click TMainForm.Bstartkensa", "answer No", "answer OK",
                                "state TMainForm.Pkobetukan", "activate", "state TMainForm.Pkobetukan",
                                "state TMainForm.Lkanryou", "click TMainForm.Bstartkensa", "answer No", "answer OK"});
  EXPECT_FALSE(again.Errors());
  // Pkobetukan is dumped twice, once before and once after activate, and these two checks each
  // find one of the dumps.
  EXPECT_TRUE(again.State("Pkobetukan", {"\"visible\":true"}));
  EXPECT_TRUE(again.State("Pkobetukan", {"\"visible\":false"}));
  EXPECT_TRUE(again.State("Lkanryou", {"\"visible\":true"}));
  // One question for each of the two preparations. A count of one would mean that activation had
  // not restored the completed state.
  EXPECT_EQ(again.Count({"\"caption\":\"変換データ削除の確認\""}), 2);
}

// The start question about moving the lending folders from BXDAT to BXGYO in three outcomes:
// moved, failed on the way, and declined. Only the first may leave the marker; the other two end
// the program without starting another.
TEST_F(ConverterProgramTest, TheLendingFoldersAreMovedOnYesAndTheProgramEndsOtherwise) {
  ASSERT_TRUE(installed);
  // Restores the state before the move and is called ahead of the first two runs. It removes the
  // marker from the constructor so that the question comes, and puts the same loan file on both
  // sides with different content.
  auto fixture = [this] {
    sfs::remove_all(drive.D("BXGYO/KASIDASI"));
    sfs::remove_all(drive.D("BXGYO/SOUGO"));
    sfs::remove_all(drive.D("BXGYO/YOYAKU"));
    sfs::remove(drive.D("BXGYO/kasi_dir_idou.txt"));
    Put("BXDAT/KASIDASI/S19/1041190001", "old");
    Dir("BXDAT/KASIDASI/KIROKU-B/2019");
    Put("BXDAT/SOUGO/a.txt", "a");
    Put("BXGYO/KASIDASI/S19/1041190001", "newer");
    // Dated one hour before the other file rather than by the clock, so the copy under BXGYO is
    // the newer one however fast the two were written.
    sfs::last_write_time(drive.D("BXDAT/KASIDASI/S19/1041190001"),
                         sfs::last_write_time(drive.D("BXGYO/KASIDASI/S19/1041190001")) - std::chrono::hours(1));
  };
  fixture();
  const ProgramRun yes = Run("bx41syosiconvert", {"answer Yes", "state TMainForm.Lkasidiridou"});
  EXPECT_TRUE(yes.Has({"\"caption\":\"貸出データ移動の確認\"", "\"answer\":\"Yes\""}));
  // This folder holds no file, so the move must carry over empty folders as well.
  EXPECT_TRUE(sfs::is_directory(drive.D("BXGYO/KASIDASI/KIROKU-B/2019")));
  // The fixture puts no YOYAKU under BXDAT, yet the target folder must exist afterwards, empty.
  EXPECT_TRUE(sfs::is_directory(drive.D("BXGYO/YOYAKU")) && sfs::is_empty(drive.D("BXGYO/YOYAKU")));
  EXPECT_EQ(Read("BXGYO/SOUGO/a.txt"), "a");
  // The file on both sides keeps the newer content: the move must not overwrite it with the older
  // one.
  EXPECT_EQ(Read("BXGYO/KASIDASI/S19/1041190001"), "newer");
  EXPECT_TRUE(std::regex_match(Read("BXGYO/kasi_dir_idou.txt"), kDateLine)) << Read("BXGYO/kasi_dir_idou.txt");
  EXPECT_TRUE(yes.State("Lkasidiridou", {"\"text\":\"◆◆◆\""}));
  // The colour appears in a state line only when it differs from the default, so its absence is
  // the check.
  EXPECT_FALSE(yes.State("Lkasidiridou", {"\"font_color\""})) << "black, the default";

  fixture();
  sfs::remove_all(drive.D("BXGYO/SOUGO"));
  // A file with the name of the target folder makes the move of SOUGO fail. The folder made by the
  // first run has to go before it can be written.
  Put("BXGYO/SOUGO", "a file in the folder's place");
  const ProgramRun failed = Run("bx41syosiconvert", {"answer Yes"});
  EXPECT_EQ(failed.exitCode, 0);
  EXPECT_TRUE(failed.Shown("貸出データの移動に失敗しました！"));
  EXPECT_TRUE(failed.Has({"移動に失敗する原因は"}));
  // A failed move leaves no marker, so the next start asks again. The run answered No depends on
  // that, as the fixture is not called before it.
  EXPECT_FALSE(Exists("BXGYO/kasi_dir_idou.txt"));
  EXPECT_FALSE(failed.Has({"\"event\":\"spawn\""}));

  const ProgramRun no = Run("bx41syosiconvert", {"answer No"});
  EXPECT_EQ(no.exitCode, 0);
  EXPECT_FALSE(no.Has({"\"event\":\"spawn\""}));
  EXPECT_FALSE(Exists("BXGYO/kasi_dir_idou.txt"));
}

namespace {

using convert::testing::Le16;
using convert::testing::Le32;
using convert::testing::Slot;
using convert::testing::V32Record;

}  // namespace

// Three records with numbers 7 to 9 go through inspection and conversion. Entry table,
// bibliography and holdings must agree on the slots, so their first six places are filled with
// zeros.
TEST_F(ConverterProgramTest, TheCatalogueIsInspectedAndConvertedAlikeUnderBothViews) {
  ASSERT_TRUE(installed);
  WithoutStartMenu();
  // Eight bytes an entry, with entry i belonging to number i + 1. The six zero entries for 1 to 6
  // count as unused: Ltotalzsum is expected to be 3, not 9. The value s is the slot in the data
  // files, so number 7 lies in slot 6.
  std::string entries(6 * 8, '\0');
  // The length is given because the constructor would otherwise stop at the first zero byte of the
  // literal.
  for (int s : {6, 7, 8}) entries += Le16(0) + Le16(s) + std::string("\x01\0\0\0", 4);
  Put("BXDAT/ZENTORY/Zentory0", entries);
  const std::string bibs[] = {"00,000007,$v7,$TNew Moon,$A佐藤,$$\r\n", "00,000008,$v8,$T星,$$\r\n",
                              "00,000009,$v9,$T月,$p2015,$$\r\n"};
  // The first two records carry values as code and name, such as $M3:B書店, beside values with a
  // name alone, such as $B郷土. The third has only $B郷土, the shortest case.
  const std::string holdings[] = {
      "00,000007,$v7,$u2018/4/1,$y2:寄贈,$q9:雑誌,$M3:B書店,$Y4:図書費,$Z国語,$B郷土,$F2:A棚,$U2x,$bE,$$\r\n",
      "00,000008,$v8,$Y4:図書費,$M3:B書店,$F2:A棚,$B郷土,$b913,$$\r\n", "00,000009,$v9,$B郷土,$$\r\n"};
  // Six empty slots in front put the first record at 6 * 4096 and 6 * 1024, the places the entries
  // with slot 6 point to.
  std::string bib(6 * 4096, '\0'), holding(6 * 1024, '\0');
  for (int i = 0; i < 3; ++i) {
    bib += Slot(bibs[i], 4096);
    holding += Slot(holdings[i], 1024);
  }
  Put("BXDAT/ZBDATA/BSYOSI0", bib);
  Put("BXDAT/ZLDATA/LSYOSI0", holding);
  // One entry of 32 bytes for number 7: 4 + 5 * 2 + 18. Its presence makes LsintyakuOK read 完了,
  // where a drive without the file gets 新着データなし.
  Put("BXDAT/新着.bxi", Le32(7) + Le16(0) + Le16(6) + Le16(5) + Le16(2) + Le16(3) + std::string(18, '\0'));
  const std::vector<std::string> script = {"click TMainForm.LbkupNO", "click TMainForm.Bstartkensa", "answer OK",
                                           "click TMainForm.Bconvert", "state TMainForm.*"};
  const std::string click = drive.ScriptFile("ztoukei.txt", {"click TMainForm.Bztoukei"});
  std::vector<std::string> states[2];
  std::string records[2];
  int view = 0;
  for (const char* ui : {"BX41_UI=headless", "BX41_UI=qt"}) {
    SCOPED_TRACE(ui);
    for (const char* m : kStepMarkers) sfs::remove(drive.D(m));
    const ProgramRun r =
        Run("bx41syosiconvert", script, {ui, "QT_QPA_PLATFORM=offscreen", "BX41_UI_SCRIPT_bx41ztksyuukei=" + click});
    EXPECT_FALSE(r.Errors());
    EXPECT_TRUE(r.State("Lzentorysum", {"\"text\":\"1\""}));
    EXPECT_TRUE(r.State("Ltotalzsum", {"\"text\":\"3\""}));
    EXPECT_TRUE(r.State("Lkarizsum", {"\"text\":\"0\""}));
    EXPECT_TRUE(r.State("LsyosiOK", {"\"text\":\"完了\""}));
    EXPECT_TRUE(r.State("LsintyakuOK", {"\"text\":\"完了\""}));
    // The fragments contain the quotes and commas between log entries, so they check that these
    // lines follow one another, not just that each occurs.
    EXPECT_TRUE(r.State("CBlogs", {"\"◇書誌データコンバート開始\",\"　　・要変換書誌データ数=3\"",
                                   "\"　　・変換書誌データ数=3\",\"　　・蔵書基礎データ記録\",\"　　　成功記録\","
                                   "\"◆書誌データコンバート終了\""}));
    // Read inside the loop, because the next view writes the same files.
    records[view] = Read("BXDAT/ZLDATA41/LSYOSIn0") + Read("BXDAT/新着41.bxi");
    states[view++] = States(r);
  }
  EXPECT_EQ(states[0], states[1]);
  EXPECT_TRUE(testkit::BytesEqual(records[0], records[1]));
  // Only the first 18 bytes of the expected slot are searched for, so this pins how the record
  // begins and not how it ends.
  EXPECT_NE(records[0].find(Slot("00,000009,$v9,$B1:郷土,$$\r\n", 20).substr(0, 18)), std::string::npos);
  // Three records converted and 9 the highest number among them: the count leaves out the unused
  // numbers 1 to 6, the highest number does not.
  EXPECT_EQ(Read("BXDAT/Ebase41").substr(0, 12), Le32(3) + Le32(9) + Le32(0));
}

// The same path for the older format, which keeps its records in BIBDAT and BIBGYO. Of four
// records two are converted, and the output goes to the same files the newer converter writes.
TEST_F(ConverterProgramTest, TheOlderCatalogueIsInspectedAndConvertedAlikeUnderBothViews) {
  ASSERT_TRUE(installed);
  WithoutStartMenu();
  Put("BIBDAT/BXZBASE", Le32(3) + Le32(0) + Le32(2) + Le32(0));
  // The leading character decides. A and K are converted as numbers 1 and 2, # and * are not,
  // which gives the total of 2. The K record is also the one counted in Lkarizsum and listed by
  // its number 2 in CBkaritourokuZN.
  Put("BIBDAT/ZSYOSI/SYOSI.00", V32Record('A', ",$TNew Moon,$A佐藤,$b913") + V32Record('K', ",$T星,$q雑誌") +
                                    V32Record('#', ",$T消") + V32Record('*', ""));
  Put("BIBGYO/新着", Le32(2) + std::string("\x05\0\0\0", 4));
  const std::vector<std::string> script = {"click TMainForm.LbkupNO", "click TMainForm.Bstartkensa", "answer OK",
                                           "click TMainForm.Bconvert", "state TMainForm.*"};
  const std::string click = drive.ScriptFile("ztoukei.txt", {"click TMainForm.Bztoukei"});
  std::vector<std::string> states[2];
  std::string files[2];
  int view = 0;
  for (const char* ui : {"BX41_UI=headless", "BX41_UI=qt"}) {
    SCOPED_TRACE(ui);
    for (const char* m : kStepMarkers) sfs::remove(drive.D(m));
    const ProgramRun r =
        Run("bx41syosiconvert32", script, {ui, "QT_QPA_PLATFORM=offscreen", "BX41_UI_SCRIPT_bx41ztksyuukei=" + click});
    EXPECT_FALSE(r.Errors());
    // Llastzn is 3 while Ltotalzn is 2: the # record takes up a number but is not part of the
    // total, so the range to convert is 1 to 2.
    const std::pair<const char*, const char*> labels[] = {
        {"Llastzn", "3"}, {"Ltotalzn", "2"}, {"Lstartznum", "1"}, {"Lendznum", "2"}, {"Ltotalzsum", "2"},
        {"Lkarizsum", "1"}, {"LsyosiOK", "完了"}, {"LsintyakuOK", "完了"}};
    for (const auto& [label, text] : labels)
      EXPECT_TRUE(r.State(label, {std::string("\"text\":\"") + text + "\""})) << label;
    EXPECT_TRUE(r.State("CBkaritourokuZN", {"\"2\""}));
    EXPECT_TRUE(r.State("CBlogs", {"\"◇書誌データコンバート開始\",\"　　・要変換書誌データ数=2\"",
                                   "\"　　・変換書誌データ数=2\",\"　　・蔵書基礎データ記録\",\"　　　成功記録\","
                                   "\"◆書誌データコンバート終了\""}));
    files[view] = Read("BXDAT/ZBDATA41/BSYOSIn0") + Read("BXDAT/ZLDATA41/LSYOSIn0") + Read("BXDAT/新着41.bxi") +
                  Read("BXDAT/Ebase41");
    states[view++] = States(r);
  }
  EXPECT_EQ(states[0], states[1]);
  EXPECT_TRUE(testkit::BytesEqual(files[0], files[1]));
  // The half-width space in New Moon comes out as a full-width one, and title and author gain a 1
  // after their tags.
  EXPECT_EQ(Read("BXDAT/ZBDATA41/BSYOSIn0").substr(0, 74),
            Slot("00,000001,$v1,$T1New　Moon,$A1佐藤,$b913,$C800,$$\r\n", 74));
  // Holdings lie in slots of 1024 bytes, so this is the second record. The source for number 2 has
  // only a title and $q雑誌; $y1:購入 is supplied by the conversion.
  EXPECT_EQ(Read("BXDAT/ZLDATA41/LSYOSIn0").substr(1024, 60), Slot("00,000002,$v2,$y1:購入,$q雑誌,$X0:税", 60));
  EXPECT_EQ(Read("BXDAT/Ebase41").substr(0, 12), Le32(2) + Le32(2) + Le32(0));
  // Registration 2: both records read, neither with a class number (10).
  EXPECT_TRUE(testkit::BytesEqual(Le32(2) + std::string(4, '\0') + Le16(10) + std::string(22, '\0'),
                                  Read("BXDAT/新着41.bxi")));
}

// The statistics program is the judge of its own step: the converter waits for it and then looks
// for the marker. Three runs on one drive show it missing, written, and left over from the run
// before.
TEST_F(ConverterProgramTest, TheFirstHalfCallsTheCollectionStatisticsAndTrustsItsMarker) {
  ASSERT_TRUE(installed);
  const std::vector<std::string> script = {"click TMainForm.LbkupNO", "click TMainForm.Bstartkensa", "answer OK",
                                           "click TMainForm.Bconvert", "state TMainForm.*"};
  // No script is set for bx41ztksyuukei here, so it ends without having counted.
  const ProgramRun r = Run("bx41syosiconvert", script);
  EXPECT_FALSE(r.Errors());
  EXPECT_TRUE(r.State("LkihonOK", {"\"text\":\"完了\""}));
  EXPECT_TRUE(r.State("LsyosiOK", {"\"text\":\"完了\""}));
  EXPECT_TRUE(r.State("LsintyakuOK", {"\"text\":\"新着データなし\""}));
  EXPECT_TRUE(r.State("LsaitourokuOK", {"\"text\":\"再登録データなし\""}));
  EXPECT_TRUE(r.State("LztoukeiOK", {"\"text\":\"未完了（再実行必要）\""}));
  // Unfinished statistics do not block the second half; the button to continue is enabled all the
  // same.
  EXPECT_TRUE(r.State("BkeizokuOK", {"\"enabled\":true"}));
  EXPECT_TRUE(r.Has({R"({"event":"spawn","mode":"wait","program":"bx41ztksyuukei.exe","args":"56 cvt"})"}));
  // The closing bracket belongs to the JSON list, so these two entries must be the last in the
  // log.
  EXPECT_TRUE(r.State("CBlogs", {"\"　・蔵書統計再集計コール中断\",\"◆蔵書関連データ変換終了\"]"}));
  EXPECT_FALSE(Exists("BXDAT/ztoukei_cvt_ok.txt"));
  EXPECT_TRUE(std::regex_match(Read("BXGYO/kihon_cvt_ok.txt"), kDateLine));

  const std::string click = drive.ScriptFile("ztoukei.txt", {"click TMainForm.Bztoukei"});
  // Same script as before, but now the statistics program clicks its own button and its marker
  // appears.
  const ProgramRun counted = Run("bx41syosiconvert", script, {"BX41_UI_SCRIPT_bx41ztksyuukei=" + click});
  EXPECT_FALSE(counted.Errors());
  EXPECT_TRUE(counted.State("LztoukeiOK", {"\"text\":\"完了\""}));
  EXPECT_TRUE(counted.State("CBlogs", {"　・蔵書統計再集計コール終了"}));
  EXPECT_TRUE(Exists("BXDAT/ztoukei_cvt_ok.txt"));

  // At activation the row tells the file as it is: the count made before.
  // A later call that writes nothing is not done, whatever an earlier run
  // left: its marker went before the call.
  std::vector<std::string> rerun = {"state TMainForm.LztoukeiOK"};
  // Puts one more state line in front of the script, so LztoukeiOK is reported both at activation
  // and after the conversion.
  rerun.insert(rerun.end(), script.begin(), script.end());
  const ProgramRun again = Run("bx41syosiconvert", rerun);
  std::vector<std::string> rows;
  for (const std::string& l : States(again))
    if (l.find("\"control\":\"LztoukeiOK\"") != std::string::npos) rows.push_back(l);
  // One row from the leading state line and one from the final dump. It is an ASSERT because front
  // and back need a list that is not empty.
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_NE(rows.front().find("\"text\":\"完了\""), std::string::npos) << rows.front();
  EXPECT_NE(rows.back().find("\"text\":\"未完了（再実行必要）\""), std::string::npos) << rows.back();
  EXPECT_TRUE(again.State("CBlogs", {"　・蔵書統計再集計コール中断"}));
  // The marker from the second run is gone, so an unfinished call cannot pass for a finished one
  // at the next start.
  EXPECT_FALSE(Exists("BXDAT/ztoukei_cvt_ok.txt"));
}

// What follows the converter depends on how it was left: Bmkindex leads to the index program,
// otherwise the start menu is next. A missing start menu must not turn the end into an error.
TEST_F(ConverterProgramTest, TheCloseHandsOverByOverlay) {
  ASSERT_TRUE(installed);
  const ProgramRun index = Run("bx41syosiconvert", {"click TMainForm.LbkupNO", "click TMainForm.Bstartkensa",
                                                    "answer OK", "click TMainForm.Bmkindex", "close TMainForm"});
  EXPECT_TRUE(index.Has({R"({"event":"spawn","mode":"overlay","program":"bx41mkindex.exe","args":"28 cvt"})"}));
  EXPECT_FALSE(index.Has({"bx41start.exe"}));

  // After a save into another folder the start still finds the start menu.
  Dir("work");
  // The script has no close line. The program ends when the lines run out and still hands over.
  const ProgramRun start =
      Run("bx41syosiconvert", {"file D:\\work\\log.csv", "click TMainForm.Bsavelogs", "answer OK"});
  EXPECT_TRUE(Exists("work/log.csv"));
  EXPECT_TRUE(start.Has({R"({"event":"spawn","mode":"overlay","program":"bx41start.exe","args":""})"}));
  EXPECT_TRUE(start.Has({"\"event\":\"standin\""})) << "the start menu ran and handed over in turn";

  WithoutStartMenu();
  const ProgramRun missing = Run("bx41syosiconvert", {});
  EXPECT_EQ(missing.exitCode, 0);
  // The attempt is logged and the exit code stays 0 although the program is not there.
  EXPECT_TRUE(missing.Has({"\"program\":\"bx41start.exe\""}));
}

// Five cases on one drive: onto the source itself, onto an empty drive, then declined and accepted
// on a drive that already holds the copy. The drives are picked by index, 0 for C:, 1 for D: and 2
// for E:.
TEST_F(ConverterProgramTest, TheBackupGoesOnlyToAnOfferedDriveAndNeverOntoItself) {
  ASSERT_TRUE(installed);
  WithoutStartMenu();
  const sfs::path e = drive.Root() / "E";
  sfs::create_directories(e);
  // Appended so that the existing drive lines stay. The folder for G: is never made, and the list
  // below is expected to stop at E:.
  std::ofstream(drive.Root() / "drives", std::ios::app) << "E: " << e.string() << "\nG: "
                                                        << (drive.Root() / "G").string() << "\n";
  Put("BXDAT/a/x.bin", "x");
  Dir("BXDAT/empty");
  Put("BXGYO/b.txt", "b");
  // The button is reported before and after the selection, first disabled and then enabled. D:
  // already holds the data, so the overwrite question comes and has to be answered before the
  // refusal.
  const ProgramRun self = Run("bx41syosiconvert", {"state TMainForm.CBbkdrive", "state TMainForm.Bbkupexe",
                                                   "select TMainForm.CBbkdrive 1", "state TMainForm.Bbkupexe",
                                                   "click TMainForm.Bbkupexe", "answer Yes", "state TMainForm.Lbkup"});
  EXPECT_FALSE(self.Errors());
  EXPECT_TRUE(self.State("CBbkdrive", {"\"items\":[\"C:\",\"D:\",\"E:\"]"}));
  EXPECT_TRUE(self.State("Bbkupexe", {"\"enabled\":false"}));
  EXPECT_TRUE(self.State("Bbkupexe", {"\"enabled\":true"}));
  // Onto its own source the backup is refused before anything is copied.
  EXPECT_TRUE(self.State("Lbkup", {"\"text\":\"バックアップ失敗！\""}));
  EXPECT_TRUE(self.Shown("次のファイルをバックアップできませんでした：\\n\\\\BXDAT（コピー先がコピー元の中にあります）"));
  EXPECT_EQ(Read("BXDAT/a/x.bin"), "x");

  const ProgramRun good = Run("bx41syosiconvert", {"select TMainForm.CBbkdrive 2", "click TMainForm.Bbkupexe",
                                                   "state TMainForm.Lbkup", "state TMainForm.Pbkup",
                                                   "state TMainForm.CBlogs"});
  EXPECT_FALSE(good.Errors());
  // E: is still empty, so there is nothing to overwrite and no question.
  EXPECT_FALSE(good.Has({"上書きバックアップの確認"}));
  EXPECT_EQ(testkit::HostBytes(e / "BXDAT/a/x.bin"), "x");
  EXPECT_EQ(testkit::HostBytes(e / "BXGYO/b.txt"), "b");
  // Unlike the move of the lending folders, the backup leaves out folders without files.
  EXPECT_FALSE(sfs::exists(e / "BXDAT/empty"));
  EXPECT_TRUE(good.State("Lbkup", {"\"visible\":true", "\"text\":\"バックアップ完了\""}));
  EXPECT_TRUE(good.State("Pbkup", {"\"visible\":false"}));
  EXPECT_TRUE(good.State("CBlogs", {"\"◆バックアップ実行\",\"　・BXDATコピー完了\",\"　・BXGYOコピー完了\""}));

  // The copy from the run before now lies on E:, which is what brings up the overwrite question.
  const ProgramRun no = Run("bx41syosiconvert", {"select TMainForm.CBbkdrive 2", "click TMainForm.Bbkupexe",
                                                 "answer No", "state TMainForm.Lbkup"});
  EXPECT_TRUE(no.Has({"\"caption\":\"上書きバックアップの確認\"",
                      "指定したドライブには、既にBibriumV4データが存在します。\\n上書きバックアップを行いますがよろしいか？"}));
  EXPECT_TRUE(no.State("Lbkup", {"\"text\":\"バックアップ中止\""}));

  // Ticking CBbkupOK adds the program folder to the backup. With no \BX4 on the drive that part
  // fails while the data is copied, hence 一部失敗 instead of 失敗.
  const ProgramRun program = Run("bx41syosiconvert", {"click TMainForm.CBbkupOK", "select TMainForm.CBbkdrive 2",
                                                      "click TMainForm.Bbkupexe", "answer Yes",
                                                      "state TMainForm.Lbkup"});
  EXPECT_TRUE(program.State("Lbkup", {"\"text\":\"バックアップ一部失敗！\""})) << "no \\BX4 to copy";
}

// A link to a folder inside the data is not followed, and a backup drive
// mapped through a link below the data folder lies inside what it would
// copy: refused, nothing copied, the person told.
TEST_F(ConverterProgramTest, TheBackupFollowsNoLinkAndNeverCopiesIntoItsOwnSource) {
  ASSERT_TRUE(installed);
  WithoutStartMenu();
  Put("BXDAT/a/x.bin", "x");
  Put("BXGYO/b.txt", "b");
  // The link points to the folder it lies in, so a copy that followed it would go down through
  // loop/loop without an end of its own.
  sfs::create_directory_symlink(".", drive.D("BXDAT/loop"));
  const sfs::path e = drive.Root() / "E";
  sfs::create_directories(e);
  std::ofstream(drive.Root() / "drives", std::ios::app) << "E: " << e.string() << "\n";
  const ProgramRun looped = Run("bx41syosiconvert", {"select TMainForm.CBbkdrive 2", "click TMainForm.Bbkupexe",
                                                     "state TMainForm.Lbkup"});
  EXPECT_FALSE(looped.Errors());
  EXPECT_TRUE(looped.State("Lbkup", {"\"text\":\"バックアップ完了\""}));
  EXPECT_EQ(testkit::HostBytes(e / "BXDAT/a/x.bin"), "x");
  EXPECT_FALSE(sfs::exists(e / "BXDAT/loop")) << "the link is not followed";

  // E: is now a folder below \BXDAT reached through a link.
  sfs::remove_all(e);
  Dir("BXDAT/backup");
  // The path of E: does not look as if it lay below BXDAT. Only once the link is resolved does the
  // target turn out to be inside the source.
  sfs::create_directory_symlink(drive.D("BXDAT/backup"), e);
  const ProgramRun inside = Run("bx41syosiconvert", {"select TMainForm.CBbkdrive 2", "click TMainForm.Bbkupexe",
                                                     "state TMainForm.Lbkup"});
  EXPECT_FALSE(inside.Errors());
  EXPECT_TRUE(inside.State("Lbkup", {"\"text\":\"バックアップ失敗！\""}));
  EXPECT_TRUE(inside.Shown("次のファイルをバックアップできませんでした：\\n\\\\BXDAT（コピー先がコピー元の中にあります）"));
  // \BXGYO does not contain the target, but it is not copied either: the refusal comes before the
  // first file.
  EXPECT_TRUE(sfs::is_empty(drive.D("BXDAT/backup"))) << "nothing copied";
}

// Each converter shows its own build text and opens the manual from its own folder, Manual41 or
// Manual32. After that a second start of the V4 converter must be turned away while the first is
// running.
TEST_F(ConverterProgramTest, VersionManualAndOneV4ConverterPerMachine) {
  ASSERT_TRUE(installed);
  WithoutStartMenu();
  const ProgramRun v4 = Run("bx41syosiconvert", {"click TMainForm.Lversion", "click TMainForm.Lwebmanu"});
  EXPECT_TRUE(v4.Shown("Bld.044 2019/08/08 \\nBibriumV4.1 bx41syosiconvert.exe"));
  EXPECT_TRUE(v4.Has({"\"event\":\"open\"", "\"target\":\"" + drive.WebHost() + "/Manual41/bx41dataupdateinfo.pdf\""}));
  const ProgramRun v32 = Run("bx41syosiconvert32", {"click TMainForm.Lversion", "click TMainForm.Lwebmanu"});
  EXPECT_TRUE(v32.Shown("Bld.026 2017/10/26 \\nBibriumV4.1 bx41syosiconvert32.exe"));
  EXPECT_TRUE(v32.Has({"\"target\":\"" + drive.WebHost() + "/Manual32/bx41dataupdateinfo.pdf\""}));

  const sfs::path go = drive.Root() / "go";
  // Launch returns while the program runs on. The waitfor line holds it there until the file go
  // exists, so the second start is sure to meet it.
  testkit::InstalledDrive::Running first = drive.Launch("bx41syosiconvert", {}, {"waitfor " + go.string()});
  // Past its guard once its window is there: its first log line is in the transcript only later, so wait
  // for the guard by starting the second after the first has shown itself.
  ASSERT_TRUE(testkit::WaitUntil([&] { return sfs::exists(first.transcript); }));
  ProgramRun second;
  // The transcript file can exist before the first program has reached its guard, so a single try
  // could come too early. The second start is repeated up to 50 times and the loop ends at the
  // first refusal, exit code -1.
  for (int i = 0; i < 50; ++i) {
    second = Run("bx41syosiconvert", {});
    if (second.exitCode == -1) break;
  }
  // Must come before Finish, which would otherwise wait for a program that is itself waiting for
  // this file.
  std::ofstream(go) << "go";
  const ProgramRun one = drive.Finish(first);
  EXPECT_EQ(one.exitCode, 0);
  EXPECT_EQ(second.exitCode, -1);
  EXPECT_TRUE(second.Has({R"("caption":"確認","text":"既に起動しています！","buttons":"OK","icon":"stop")"}));
}

// The school values of the older version reach the edit boxes; years kept
// that are no number of 1 to 12 leave the start value.
TEST_F(ConverterProgramTest, OlderSchoolValuesShowInTheEditBoxesAlikeUnderBothViews) {
  ASSERT_TRUE(installed);
  WithoutStartMenu();
  const std::vector<std::string> script = {"state TMainForm.Eschnum", "state TMainForm.Eschname", "state TMainForm.Egr",
                                           "state TMainForm.Ecl",     "state TMainForm.Ecn",      "state TMainForm.CBlogs",
                                           "close TMainForm"};
  // Each pair is the line in the file and the value shown. A line that is no number falls back to
  // 3, and so do 0 and 13, just outside the range. Only the 7 proves that the file is read at all,
  // since 3 is also the start value.
  const std::pair<const char*, const char*> years[] = {{"3", "3"}, {"\xe4\xb8\x89", "3"}, {"0", "3"}, {"13", "3"}, {"7", "7"}};
  for (const auto& [line, shown] : years) {
    // The year is added outside Cp932Lines so that its bytes reach the file unchanged, including
    // those that are no digit.
    Put("BIBGYO/BXI/school.bxi", testkit::Cp932Lines({u"12", u"南中学校", u"x"}) + line + "\r\n5\r\n40\r\n");
    std::vector<std::string> states[2];
    int view = 0;
    for (const char* ui : {"BX41_UI=headless", "BX41_UI=qt"}) {
      SCOPED_TRACE(std::string(ui) + " " + line);
      const ProgramRun r = Run("bx41syosiconvert32", script, {ui, "QT_QPA_PLATFORM=offscreen"});
      // The school number 12 is filled up to three digits.
      EXPECT_TRUE(r.State("Eschnum", {"\"text\":\"012\""}));
      EXPECT_TRUE(r.State("Eschname", {"\"text\":\"南中学校\""}));
      EXPECT_TRUE(r.State("Egr", {std::string("\"text\":\"") + shown + "\""}));
      EXPECT_TRUE(r.State("Ecl", {"\"text\":\"5\""}));
      EXPECT_TRUE(r.State("Ecn", {"\"text\":\"40\""}));
      // 0 reports a successful read; a drive without the settings gives -1 in the same line.
      EXPECT_TRUE(r.State("CBlogs", {"・学校設定リード／0"}));
      states[view++] = States(r);
    }
    EXPECT_EQ(states[0], states[1]);
  }
}

// A V4 drive without settings: every reader logs -1 in order, the
// affiliations hold the built-ins; on the panel a person adds, deletes and
// saves, and searches the old holdings.
TEST_F(ConverterProgramTest, V4PanelEditsSearchesAndSavesAlikeUnderBothViews) {
  ASSERT_TRUE(installed);
  WithoutStartMenu();
  std::string record(1024, '\0');
  const std::u16string text = u"00,000101,$v101,$M7:F書店,$Y_図 書 費,$Z図書館・閉架,$B未設定,$$";
  // Writes UTF-16 with the low byte first: the character 0, U+0030, becomes 30 00. The rest of the
  // 1024 bytes stays zero.
  for (size_t i = 0; i < text.size(); ++i) {
    record[i * 2] = static_cast<char>(text[i] & 0xff);
    record[i * 2 + 1] = static_cast<char>(text[i] >> 8);
  }
  // Baddtana is clicked twice after a single set. The second click adds an empty entry, which the
  // checks expect in the list and in the saved file.
  const std::vector<std::string> script = {
      "state TMainForm.CBlogs", "state TMainForm.LBsyozoku", "click TMainForm.LbkupNO",
      "set TMainForm.Ehimoku 3,図書費", "click TMainForm.Baddhimoku", "set TMainForm.Etana 1,文庫",
      "click TMainForm.Baddtana", "click TMainForm.Baddtana", "state TMainForm.LBtana",
      "click TMainForm.BlistupKobetu", "answer OK", "state TMainForm.LBmise", "state TMainForm.LBhimoku",
      "state TMainForm.CBkobetukanMiss", "state TMainForm.PaddListexp", "click TMainForm.BsaveNewKobetu",
      "answer OK", "click TMainForm.LkobetukanMiss", "answer OK", "close TMainForm"};
  std::vector<std::string> states[2];
  std::string saved[2];
  int view = 0;
  for (const char* ui : {"BX41_UI=headless", "BX41_UI=qt"}) {
    SCOPED_TRACE(ui);
    // The first view has saved its tables here. Left in place they would be read by the second,
    // and the expected -1 results would not come.
    sfs::remove_all(drive.D("BXGYO/BXI"));
    Dir("BXGYO/BXI");
    Put("BXDAT/ZBDATA/BSYOSI0", "");
    Put("BXDAT/ZLDATA/LSYOSI0", record);
    const ProgramRun r = Run("bx41syosiconvert", script, {ui, "QT_QPA_PLATFORM=offscreen"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.State("CBlogs", {"\"・学校設定リード／-1\",\"・蔵書基礎データリード／-1\",\"・費目設定リード／-1\","
                                   "\"・書店設定リード／-1\",\"・受入種別設定リード／-1\",\"・資料種別設定リード／-1\","
                                   "\"・所属設定リード／-1\",\"・別置設定リード／-1\",\"・書棚設定リード／-1\""}));
    EXPECT_TRUE(r.State("LBsyozoku", {"[\"0a,開架\",\"0b,閉架\"]"}));
    EXPECT_TRUE(r.State("LBtana", {"[\"1,文庫\",\"\"]"}));
    // The holding says $M7:F書店, but its 7 is not taken over: the shop is listed as number 2. The
    // change is recorded with the holding's number in CBkobetukanMiss.
    EXPECT_TRUE(r.State("LBmise", {"[\"2,F書店\"]"}));
    // The _図 書 費 of the holding leads to no second entry beside the 3,図書費 typed in by hand.
    EXPECT_TRUE(r.State("LBhimoku", {"[\"3,図書費\"]"}));
    EXPECT_TRUE(r.State("CBkobetukanMiss", {"101/書店/2,F書店"}));
    EXPECT_TRUE(r.State("PaddListexp", {"\"visible\":true"}));
    std::vector<std::string> boxes;
    for (const std::string& l : r.transcript)
      if (l.find("\"event\":\"message\"") != std::string::npos) boxes.push_back(l);
    // The boxes are told apart by position: end of the inspection, panel saved, needs-edit save.
    // An ASSERT, since the indexes below need all three.
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_NE(boxes[0].find("検査が終了しました。"), std::string::npos);
    EXPECT_NE(boxes[1].find("個別館データを保存しました。"), std::string::npos);
    // No C:\BX4TMP: the needs-edit save fails and makes nothing.
    EXPECT_EQ(boxes[2].find("に保存しました。"), std::string::npos);
    EXPECT_FALSE(sfs::exists(drive.Root() / "C" / "BX4TMP"));
    saved[view] = Read("BXGYO/BXI/MISE.csv") + Read("BXGYO/BXI/HIMOKU.csv") + Read("BXGYO/BXI/TANA.csv");
    EXPECT_FALSE(Exists("BXGYO/BXI/KYOUKA.csv"));
    states[view++] = States(r);
  }
  // The three tables joined in the order they were read. The shop line gains default columns for
  // tax and rounding, and the empty last line is the second Baddtana click.
  EXPECT_EQ(saved[0], testkit::Cp932Lines({u"2,F書店,0,0:税と一括計算,1:四捨五入", u"3,図書費", u"1,文庫", u""}));
  EXPECT_EQ(saved[0], saved[1]);
  EXPECT_EQ(states[0], states[1]);
}

// Targets standing as folders: the basic-data step fails without its
// marker and writes the others; the panel's save ends in the exception
// display naming the file.
TEST_F(ConverterProgramTest, SettingsAndCodeTablesThatCannotBeWrittenFailTheirStep) {
  ASSERT_TRUE(installed);
  WithoutStartMenu();
  // The file has to go first, because a folder cannot be made under a name that a file holds.
  sfs::remove(drive.Root() / "C" / "BX41LENV" / "bxtanmatu.txt");
  sfs::create_directories(drive.Root() / "C" / "BX41LENV" / "bxtanmatu.txt");
  Dir("BXGYO/BXI/HIMOKU.csv");
  // Two separate failures in one run. BsaveNewKobetu meets the folder HIMOKU.csv, and the second
  // OK closes the box for that. Bconvert later meets the folder bxtanmatu.txt in the terminal
  // settings.
  const ProgramRun r = Run("bx41syosiconvert",
                           {"click TMainForm.LbkupNO", "set TMainForm.Ehimoku 1,図書費", "click TMainForm.Baddhimoku",
                            "set TMainForm.Emise 1,A書店", "click TMainForm.Baddmise", "click TMainForm.BlistupKobetu",
                            "answer OK", "click TMainForm.BsaveNewKobetu",
                            "answer OK", "click TMainForm.LclosePkobetu", "click TMainForm.Bstartkensa", "answer OK",
                            "click TMainForm.Bconvert", "state TMainForm.LkihonOK", "state TMainForm.CBlogs"});
  EXPECT_TRUE(r.State("LkihonOK", {"\"text\":\"未完了（再実行必要）\""}));
  EXPECT_TRUE(r.State("CBlogs", {"　　・端末設定変換開始\",\"　　　　変換失敗：-2\""}));
  EXPECT_FALSE(Exists("BXGYO/kihon_cvt_ok.txt"));
  // The failed terminal settings do not stop the rest of the step: the school file is written and
  // only the marker is withheld.
  EXPECT_TRUE(Exists("BXGYO/BXI/school41.txt"));
  EXPECT_TRUE(sfs::is_directory(drive.D("BXGYO/BXI/HIMOKU.csv")));
  // The shop table was saved although the panel's save did not finish.
  EXPECT_EQ(Read("BXGYO/BXI/MISE.csv"), testkit::Cp932Lines({u"1,A書店,0,0:税と一括計算,1:四捨五入"}));
  EXPECT_TRUE(r.Has({"\\\\BXGYO\\\\BXI\\\\HIMOKU.csv"}));
  EXPECT_FALSE(r.Has({"個別館データを保存しました。"}));

  // The older source: a MISE.csv folder fails the step, the other tables
  // and the school from the boxes are written.
  sfs::remove_all(drive.D("BXGYO/BXI"));
  Dir("BXGYO/BXI/MISE.csv");
  // One shop record of 44 bytes with the name at offset 26. Three full-width characters take six
  // bytes in CP932, so replace keeps the length.
  std::string shops(44, '\0');
  shops.replace(26, 6, testkit::Cp932(u"Ｂ書店"));
  Put("BIBGYO/BXI/SYOTEN.bxi", shops);
  // One record of 24 bytes: 12 zeros, four bytes of name and 8 zeros.
  Put("BIBGYO/BXI/TANA.BXI", std::string(12, '\0') + testkit::Cp932(u"文庫") + std::string(8, '\0'));
  const ProgramRun old = Run("bx41syosiconvert32",
                             {"click TMainForm.LbkupNO", "click TMainForm.Bstartkensa", "answer OK",
                              "set TMainForm.Eschname 南 中", "click TMainForm.Bconvert", "state TMainForm.LkihonOK"});
  EXPECT_TRUE(old.State("LkihonOK", {"\"text\":\"未完了（再実行必要）\""}));
  EXPECT_FALSE(Exists("BXGYO/kihon_cvt_ok.txt"));
  EXPECT_EQ(Read("BXGYO/BXI/TANA.csv"), testkit::Cp932Lines({u"1,文庫"}));
  // This test lays out no source for these two tables, and no empty files are made for them.
  EXPECT_FALSE(Exists("BXGYO/BXI/KYOUKA.csv"));
  EXPECT_FALSE(Exists("BXGYO/BXI/SYUBETU.csv"));
  // The school comes from the edit boxes. The name typed with a half-width space is written with a
  // full-width one, the number stays empty because none was set, and the 3 is the start value of
  // the year.
  EXPECT_EQ(Read("BXGYO/BXI/school41.txt"),
            testkit::Cp932Lines({u"1,", u"2,南　中", u"3,3", u"4,0", u"5,0", u"8,0"}));
}

}  // namespace

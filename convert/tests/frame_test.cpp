// The converters' core without a window: dates, new-arrival choices,
// target folders, markers, the lending-folder move, duplicate copies, the
// deletion, the drive list and the backup, on a temporary drive.
#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "convert/core/backup.h"
#include "convert/core/frame.h"
#include "convert/core/new_arrivals.h"
#include "convert/core/run_state.h"
#include "convert/core/work_files.h"
#include "platform/text/unicode.h"
#include "convert/v32/nothing_found_steps.h"
#include "testkit/bytes.h"
#include "testkit/installed_drive.h"
#include "testkit/temp_drive.h"

namespace convert {
namespace {

namespace sfs = std::filesystem;

// The sink copies each view into an owned string, because the viewed text need not outlive the
// call. It captures this, so the Lines object has to stay in place for as long as a sink made from
// it is in use.
struct Lines {
  std::vector<std::u16string> lines;
  LogSink Sink() {
    return [this](std::u16string_view l) { lines.emplace_back(l); };
  }
};

TEST(ConversionDates, DateTextSchoolYearAndKeptYears) {
  struct Case {
    text::DateTime day;
    const char16_t* date;
    int32_t schoolYear;
  };
  // The school year turns on 1 April: 2020/3/31 still belongs to 2019 and 2020/4/1 to 2020, so a
  // January date carries the previous calendar year. The date text has no zero padding.
  const Case cases[] = {{{2021, 1, 1}, u"2021/1/1", 2020},     {{2019, 12, 31}, u"2019/12/31", 2019},
                        {{2022, 4, 30}, u"2022/4/30", 2022},   {{2020, 3, 31}, u"2020/3/31", 2019},
                        {{2020, 4, 1}, u"2020/4/1", 2020}};
  for (const Case& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.date));
    RunState s(Source::kV4);
    InitConversionDates(s, c.day);
    EXPECT_EQ(s.ConversionDate, c.date);
    EXPECT_EQ(s.SchoolYear, c.schoolYear);
    EXPECT_EQ(s.SchoolYearText, text::FromUtf8(std::to_string(c.schoolYear)));
  }
  RunState v4(Source::kV4);
  EXPECT_EQ(v4.YearsKept, 6);
  // YearsKept has to be set before the dates are initialised, since the range is worked out there.
  // The current school year counts as one of the kept years: 2021 with four kept gives 2021 - 4 +
  // 1 = 2018 as the first.
  v4.YearsKept = 4;
  InitConversionDates(v4, {2021, 6, 15});
  EXPECT_EQ(v4.FirstKeptYear, 2018);
  EXPECT_EQ(v4.LastKeptYear, 2021);
}

TEST(ConversionDates, TheOlderSourcesYearTableAndSuffixes) {
  RunState s(Source::kV32);
  EXPECT_EQ(s.YearsKept, 3);
  s.YearsKept = 5;
  InitConversionDates(s, {2021, 2, 10});
  // 10 February 2021 lies in school year 2020, so the table counts down from 2020. Slots beyond
  // YearsKept hold -1.
  const std::array<int16_t, 12> five{2020, 2019, 2018, 2017, 2016, -1, -1, -1, -1, -1, -1, -1};
  EXPECT_EQ(s.KeptYearTable, five);
  s.YearsKept = 12;
  // The same state is initialised again on purpose: the -1 entries left by the five-year run must
  // all be overwritten.
  InitConversionDates(s, {2021, 2, 10});
  for (int i = 0; i < 12; ++i) EXPECT_EQ(s.KeptYearTable[static_cast<size_t>(i)], 2020 - i);
  // More years than the table holds fill only its twelve entries.
  s.YearsKept = 20;
  InitConversionDates(s, {2021, 2, 10});
  // The last slot is 2020 - 11 = 2009, whether 12 or 20 years are asked for.
  EXPECT_EQ(s.KeptYearTable[11], 2009);
  EXPECT_EQ(s.TwoDigitSuffixes[0], u"00");
  EXPECT_EQ(s.TwoDigitSuffixes[9], u"09");
  EXPECT_EQ(s.TwoDigitSuffixes[42], u"42");
  EXPECT_EQ(s.TwoDigitSuffixes[99], u"99");
}

TEST(NewArrivals, ChoicesFollowTheCountOfEachConverter) {
  struct Case {
    Source source;
    int32_t count;
    std::vector<std::u16string> items;
    std::u16string text;
  };
  // The two converters differ at the limits. V4 offers a round number only when the count is above
  // it (100 gives no items, 101 gives 100), while V3.2 also offers it when the count equals it
  // (500 gives 100 and 500). Once 1000 is offered the full count follows as the last item, which
  // is why V3.2 lists 1000 twice for exactly 1000. The preset text is the count itself while it is
  // small and stays at 500 for the larger counts.
  const Case cases[] = {
      {Source::kV4, 42, {u"42"}, u"42"},
      {Source::kV4, 0, {u"0"}, u"0"},
      {Source::kV4, 100, {}, u"100"},
      {Source::kV4, 101, {u"100"}, u"101"},
      {Source::kV4, 501, {u"100", u"500"}, u"500"},
      {Source::kV4, 1000, {u"100", u"500"}, u"500"},
      {Source::kV4, 1001, {u"100", u"500", u"1000", u"1001"}, u"500"},
      {Source::kV4, 1500, {u"100", u"500", u"1000", u"1500"}, u"500"},
      {Source::kV32, 99, {u"99"}, u"99"},
      {Source::kV32, 499, {u"100"}, u"499"},
      {Source::kV32, 500, {u"100", u"500"}, u"500"},
      {Source::kV32, 1000, {u"100", u"500", u"1000", u"1000"}, u"500"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.count) + (c.source == Source::kV4 ? " V4" : " V3.2"));
    const NewArrivalChoices got = NewArrivalChoicesOf(c.source, c.count);
    EXPECT_EQ(got.items, c.items);
    EXPECT_EQ(got.text, c.text);
  }
}

TEST(NewArrivals, OnlyDecimalDigitsAreACount) {
  // Blanks around the digits are dropped, but a text of blanks alone is no count.
  EXPECT_EQ(ParseNewArrivalCount(u" 500 "), 500);
  EXPECT_EQ(ParseNewArrivalCount(u"0"), 0);
  // Full-width digits are refused like letters, and so are a sign and a decimal point. 9999999999
  // consists of digits only but exceeds the largest int32_t, 2147483647, so it must give no value
  // instead of a wrapped one.
  for (const char16_t* bad : {u"abc", u"-3", u"", u"  ", u"12a", u"５００", u"1.5", u"9999999999"}) {
    SCOPED_TRACE(text::ToUtf8(bad));
    EXPECT_FALSE(ParseNewArrivalCount(bad).has_value());
  }
}

// GoogleTest builds a new fixture for each test, so every test starts with its own drive and an
// empty log. The members are public because the case table of the lending test calls them through
// a plain DriveTest reference.
class DriveTest : public ::testing::Test {
 public:
  void Dir(std::u16string_view p) { sfs::create_directories(drive.Host(p)); }
  // Tests pass deep paths without calling Dir first and rely on the parent folders being made
  // along with the file.
  void File(std::u16string_view p, std::string_view bytes) { drive.WriteBytes(p, bytes); }
  bool Exists(std::u16string_view p) { return drive.Exists(p); }
  testkit::TempDrive drive;
  Lines log;
};

TEST_F(DriveTest, TargetFoldersOfTheOlderSourceOnItsOwnDrive) {
  Dir(u"D:\\BIBDAT");
  Dir(u"D:\\BIBGYO");
  // Taken away first, so that finding it below proves the call made it and not the setup of the
  // drive.
  sfs::remove_all(drive.Host(u"C:\\BX41LENV"));
  CreateTargetFolders(Source::kV32, log.Sink());
  for (const char16_t* f :
       {u"C:\\BX41LENV", u"C:\\BX41TMP", u"C:\\BX4FPTMP", u"C:\\BX41LENV\\BXZ", u"D:\\BXDAT", u"D:\\BXDAT\\ZBDATA41",
        u"D:\\BXDAT\\ZLDATA41", u"D:\\BXDAT\\BXZFLAG41", u"D:\\BXDAT\\複本41", u"D:\\BXDAT\\廃棄41", u"D:\\BXGYO",
        u"D:\\BXGYO\\BXI", u"D:\\BXGYO\\KIDOU41", u"D:\\BXGYO\\HAITA41", u"D:\\BXGYO\\BXLGS41", u"D:\\BXGYO\\相互41",
        u"D:\\BXGYO\\KASIDASI", u"D:\\BXGYO\\KASIKIROKU_A", u"D:\\BXGYO\\KASIKIROKU_B", u"D:\\BXGYO\\KASIKIROKU41",
        u"D:\\BXGYO\\KASITOUKEI41", u"D:\\BXGYO\\KASIKOZIN41", u"D:\\BXGYO\\YOYAKU", u"D:\\BXGYO\\KAIKEI"}) {
    SCOPED_TRACE(text::ToUtf8(f));
    EXPECT_TRUE(sfs::is_directory(drive.Host(f)));
  }
  EXPECT_EQ(log.lines, std::vector<std::u16string>{u"◇V41フォルダー作成"});
  EXPECT_TRUE(TargetFoldersPresent());
  // A second run finds everything there.
  const auto before = sfs::last_write_time(drive.Host(u"D:\\BXGYO"));
  // An entry added to or removed from a folder changes that folder's write time, so an unchanged
  // time on BXGYO shows that the second run made nothing directly in it. The heading is still
  // logged each time, hence two lines in the end.
  CreateTargetFolders(Source::kV32, log.Sink());
  EXPECT_EQ(sfs::last_write_time(drive.Host(u"D:\\BXGYO")), before);
  EXPECT_EQ(log.lines.size(), 2u);
}

TEST_F(DriveTest, TheNewerSourceMakesNoTopFolderAndOneLevelOnly) {
  // Without BXDAT and BXGYO the folders below them cannot be made, since the parents are not
  // created on the way. BX41TMP sits directly under the drive root and needs no parent.
  CreateTargetFolders(Source::kV4, log.Sink());
  EXPECT_FALSE(Exists(u"D:\\BXDAT\\ZBDATA41")) << "no \\BXDAT on this drive, and one level each";
  EXPECT_FALSE(Exists(u"D:\\BXGYO"));
  EXPECT_TRUE(Exists(u"C:\\BX41TMP"));
  Dir(u"D:\\BXDAT");
  Dir(u"D:\\BXGYO");
  // A file of this name blocks one target folder. The run still has to go on to the others, such
  // as KAIKEI, and the presence check must ask for a folder and not just for the name.
  File(u"D:\\BXGYO\\KASIKIROKU41", "x");
  CreateTargetFolders(Source::kV4, log.Sink());
  EXPECT_TRUE(Exists(u"D:\\BXGYO\\BXI"));
  EXPECT_TRUE(Exists(u"D:\\BXGYO\\KAIKEI"));
  EXPECT_FALSE(TargetFoldersPresent()) << "a file stands in a folder's place";
}

TEST_F(DriveTest, AMarkerIsTheDateLineReplacingTheFile) {
  Dir(u"D:\\BXGYO");
  // The old contents are longer than the new line, so any bytes left over from an overwrite
  // without truncation would show in the comparison below.
  File(u"D:\\BXGYO\\kihon_cvt_ok.txt", "old contents that are longer\r\n");
  // Each marker has a file of its own: the one just written belongs to kKihon and must not count
  // for kUser.
  EXPECT_FALSE(MarkerExists(Marker::kUser));
  ASSERT_EQ(WriteMarker(MarkerPath(Marker::kKihon), u"2020/11/25"), 0);
  // Ten characters of date plus CR LF make exactly twelve bytes.
  EXPECT_EQ(testkit::Hex(drive.ReadBytes(u"D:\\BXGYO\\kihon_cvt_ok.txt")), "32 30 32 30 2f 31 31 2f 32 35 0d 0a");
  EXPECT_TRUE(MarkerExists(Marker::kKihon));
  EXPECT_EQ(StepMarkers(Source::kV4).size(), 9u);
  EXPECT_EQ(StepMarkers(Source::kV32).size(), 7u);
  // Marker paths carry no drive letter. The marker written above landed on D:, the drive these
  // tests work on.
  EXPECT_EQ(MarkerPath(Marker::kIndex), u"\\BXIDX\\index_cvt_ok.txt");
}

TEST_F(DriveTest, TheLendingFoldersAreCopiedNewerOnlyWithEmptyFolders) {
  File(u"D:\\BXDAT\\KASIDASI\\S19\\1041190001", "old");
  // This folder holds no file. The lending move has to carry it over all the same, whereas the
  // backup leaves empty folders out.
  Dir(u"D:\\BXDAT\\KASIDASI\\KIROKU-B\\2019");
  File(u"D:\\BXDAT\\SOUGO\\a.txt", "a");
  File(u"D:\\BXGYO\\KASIDASI\\S19\\1041190001", "newer bytes");
  // The source is set one hour older than the target, so a copy that takes only newer files must
  // leave the target's bytes alone. Setting the time explicitly avoids depending on how fast the
  // two files were written.
  sfs::last_write_time(drive.Host(u"D:\\BXDAT\\KASIDASI\\S19\\1041190001"),
                       sfs::last_write_time(drive.Host(u"D:\\BXGYO\\KASIDASI\\S19\\1041190001")) - std::chrono::hours(1));
  // The check reports -1 until the move has been done and 0 afterwards.
  EXPECT_EQ(CheckLendingFoldersMoved(), -1);
  EXPECT_EQ(MoveLendingFolders(u"2020/11/25", log.Sink()), 0);
  EXPECT_TRUE(sfs::is_directory(drive.Host(u"D:\\BXGYO\\KASIDASI\\KIROKU-B\\2019")));
  // The source has no YOYAKU at all, yet the move leaves an empty one in the target.
  EXPECT_TRUE(sfs::is_empty(drive.Host(u"D:\\BXGYO\\YOYAKU")));
  EXPECT_EQ(drive.ReadBytes(u"D:\\BXGYO\\SOUGO\\a.txt"), "a");
  EXPECT_EQ(drive.ReadBytes(u"D:\\BXGYO\\KASIDASI\\S19\\1041190001"), "newer bytes");
  EXPECT_EQ(drive.ReadBytes(u"D:\\BXGYO\\kasi_dir_idou.txt"), "2020/11/25\r\n");
  EXPECT_EQ(CheckLendingFoldersMoved(), 0);
  EXPECT_EQ(log.lines, (std::vector<std::u16string>{u"◇V4貸出関係フォルダーを<BXGYO>に移動", u"　　移動完了"}));
}

TEST_F(DriveTest, AFailedLendingCopyWritesNoMoveFile) {
  struct Case {
    const char* name;
    std::function<void(DriveTest&)> make;
  };
  const Case cases[] = {
      {"no KASIDASI", [](DriveTest& t) { t.Dir(u"D:\\BXGYO"); }},
      {"a file in the place of SOUGO",
       [](DriveTest& t) {
         // KASIDASI has to exist here, because its absence is already a failure of its own (the
         // first case) and would hide the one meant to be tested.
         t.Dir(u"D:\\BXDAT\\KASIDASI");
         t.File(u"D:\\BXDAT\\SOUGO\\a.txt", "a");
         t.File(u"D:\\BXGYO\\SOUGO", "file");
       }},
      {"a file in the place of an empty YOYAKU",
       [](DriveTest& t) {
         t.Dir(u"D:\\BXDAT\\KASIDASI");
         t.File(u"D:\\BXGYO\\YOYAKU", "file");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases share one drive, so both trees are removed before each case is laid out. Otherwise
    // a folder from the case before could change the result.
    sfs::remove_all(drive.Host(u"D:\\BXDAT"));
    sfs::remove_all(drive.Host(u"D:\\BXGYO"));
    c.make(*this);
    log.lines.clear();
    EXPECT_EQ(MoveLendingFolders(u"2020/11/25", log.Sink()), -1);
    // The move file is what marks the move as done, so it must not appear after a failed copy.
    EXPECT_FALSE(Exists(u"D:\\BXGYO\\kasi_dir_idou.txt"));
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_EQ(log.lines[1], u"　　移動失敗");
  }
}

TEST_F(DriveTest, DuplicateCopiesTakeWholePairsAndTellAFailedOne) {
  File(u"D:\\BXDAT\\hukuhon\\HUKUBASE3.txt", "b3");
  File(u"D:\\BXDAT\\hukuhon\\HUKU3.txt", "h3");
  // HUKUBASE12 has no HUKU12 beside it. Half a pair is passed over without a log line and without
  // turning the result into a failure.
  File(u"D:\\BXDAT\\hukuhon\\HUKUBASE12.txt", "b12");
  Dir(u"D:\\BXDAT\\複本41");
  EXPECT_EQ(CopyDuplicateFiles(log.Sink()), 0);
  EXPECT_EQ(log.lines, std::vector<std::u16string>{u"　 /複本データ移動 3"});
  EXPECT_EQ(drive.ReadBytes(u"D:\\BXDAT\\複本41\\HUKU3.txt"), "h3");
  EXPECT_FALSE(Exists(u"D:\\BXDAT\\複本41\\HUKUBASE12.txt"));

  sfs::remove(drive.Host(u"D:\\BXDAT\\複本41\\HUKU3.txt"));
  // A folder with the name of the target file makes the copy fail on every run, without any change
  // of access rights.
  Dir(u"D:\\BXDAT\\複本41\\HUKU3.txt");
  log.lines.clear();
  // The code is kept in a variable because the log line must end with the same number, whatever
  // negative value it is.
  const int rc = CopyDuplicateFiles(log.Sink());
  EXPECT_LT(rc, 0);
  ASSERT_EQ(log.lines.size(), 2u);
  EXPECT_EQ(log.lines[1], u"　　　　変換失敗：" + text::FromUtf8(std::to_string(rc)));
  // The failed copy must not clear away what stood in its place.
  EXPECT_TRUE(sfs::is_directory(drive.Host(u"D:\\BXDAT\\複本41\\HUKU3.txt")));
}

TEST_F(DriveTest, DeletionRemovesTheConvertedFoldersAndKeepsTheRest) {
  for (const char16_t* f : {u"D:\\BXDAT\\ZBDATA41\\BSYOSI0", u"D:\\BXDAT\\複本41\\HUKU1.txt",
                            u"D:\\BXGYO\\KASIKIROKU41\\Kbook_0", u"D:\\BXGYO\\KASIDASI\\S19\\1", u"D:\\BXDAT\\Ebase41",
                            u"D:\\BXGYO\\BXI\\school41.txt", u"D:\\BXGYO\\kihon_cvt_ok.txt", u"D:\\BXDAT\\新着41.bxi"})
    File(f, "x");
  // This folder holds a file and must survive the deletion, as the list of kept paths checks
  // further down.
  File(u"D:\\BXGYO\\相互41\\list.txt", "x");
  EXPECT_EQ(DeleteConvertedData(PlanDeletion(Source::kV4), log.Sink()), 0);
  for (const char16_t* gone : {u"D:\\BXDAT\\ZBDATA41", u"D:\\BXDAT\\複本41", u"D:\\BXGYO\\KASIKIROKU41"})
    EXPECT_FALSE(Exists(gone)) << text::ToUtf8(gone);
  // Comparing the whole log shows that exactly these three folders were reported as removed, and
  // in this order.
  EXPECT_EQ(log.lines, (std::vector<std::u16string>{u"◇V4.1変換データ削除", u"　・削除 \\BXDAT\\ZBDATA41",
                                                     u"　・削除 \\BXDAT\\複本41", u"　・削除 \\BXGYO\\KASIKIROKU41"}));
  for (const char16_t* kept : {u"D:\\BXGYO\\KASIDASI\\S19\\1", u"D:\\BXDAT\\Ebase41", u"D:\\BXGYO\\BXI\\school41.txt",
                               u"D:\\BXGYO\\kihon_cvt_ok.txt", u"D:\\BXDAT\\新着41.bxi", u"D:\\BXGYO\\相互41\\list.txt"})
    EXPECT_TRUE(Exists(kept)) << text::ToUtf8(kept);
}

// The drive added with false and the network share must both stay out of the list. Only letters
// can be chosen as a backup target.
TEST_F(DriveTest, TheDriveListHoldsThePresentLettersInOrder) {
  drive.AddDrive(u"G:", false);
  drive.AddDrive(u"E:");
  drive.AddDrive(u"\\\\server\\share");
  EXPECT_EQ(ListBackupDrives(), (std::vector<std::u16string>{u"C:", u"D:", u"E:"}));
}

TEST_F(DriveTest, TheBackupCopiesNewerFilesWithoutEmptyFolders) {
  const sfs::path e = drive.AddDrive(u"E:");
  File(u"D:\\BXDAT\\a\\x.bin", "x");
  Dir(u"D:\\BXDAT\\empty");
  File(u"D:\\BXGYO\\b.txt", "b");
  // Taken after E: was added, because RunBackup accepts a target only if it is in the list it is
  // given.
  const std::vector<std::u16string> offered = ListBackupDrives();
  int asked = 0;
  // Counts the questions and answers No. The first run finds no folders on E:, so it must finish
  // without asking.
  auto ask = [&] { ++asked; return false; };
  EXPECT_EQ(RunBackup(kV4Texts, u"E:", offered, false, log.Sink(), ask), u"バックアップ完了");
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(testkit::HostBytes(e / "BXDAT/a/x.bin"), "x");
  EXPECT_EQ(testkit::HostBytes(e / "BXGYO/b.txt"), "b");
  EXPECT_FALSE(sfs::exists(e / "BXDAT/empty"));
  EXPECT_EQ(log.lines, (std::vector<std::u16string>{u"◆バックアップ実行", u"　・BXDATコピー完了", u"　・BXGYOコピー完了"}));

  // Now the folders are there: asked, and No copies nothing.
  File(u"D:\\BXGYO\\c.txt", "c");
  log.lines.clear();
  EXPECT_EQ(RunBackup(kV4Texts, u"E:", offered, false, log.Sink(), ask), u"バックアップ中止");
  // One question covers the whole backup, although both BXDAT and BXGYO are there by now.
  EXPECT_EQ(asked, 1);
  EXPECT_FALSE(sfs::exists(e / "BXGYO/c.txt"));
  EXPECT_EQ(log.lines.back(), u"　バックアップ中止");

  // The program folder missing is a partial failure; a drive not offered does nothing.
  log.lines.clear();
  // The fourth argument adds the program folder BX4 to the copy, and the answer Yes puts the
  // overwrite line directly after the heading.
  EXPECT_EQ(RunBackup(kV4Texts, u"E:", offered, true, log.Sink(), [] { return true; }), u"バックアップ一部失敗！");
  EXPECT_EQ(log.lines[1], u"　・上書きバックアップ指定");
  ASSERT_GE(log.lines.size(), 2u);
  // Failures are listed after the completion lines, so the line for BX4 is the last but one.
  EXPECT_EQ(log.lines[log.lines.size() - 2], u"　・BX4コピー完了");
  EXPECT_EQ(log.lines.back(), u"　　コピー失敗：\\BX4（見つかりません）");
  // Both calls return an empty text: G: was never offered, and a path below E: is not the same as
  // the offered entry E:.
  EXPECT_EQ(RunBackup(kV4Texts, u"G:", offered, false, log.Sink(), ask), u"");
  EXPECT_EQ(RunBackup(kV4Texts, u"E:\\x", offered, false, log.Sink(), ask), u"");
}

TEST_F(DriveTest, TheBackupCopiesFilesBelowFoldersThatHoldOnlyFoldersAndNamesAFileNotCopied) {
  const sfs::path e = drive.AddDrive(u"E:");
  // BXGYO and Message hold no files directly, only folders. A copy that skips folders without
  // files must still go down into them, or everything below would be lost from the backup.
  const char16_t* files[] = {u"D:\\BXDAT\\x.bin", u"D:\\BXGYO\\Message\\RECVbox\\002.txt",
                             u"D:\\BXGYO\\Message\\SENDbox\\003.txt", u"D:\\BXGYO\\KASITOUKEI\\2020\\ttk0",
                             u"D:\\BXGYO\\KASIKIROKU_A\\2020\\kasikirokuA.4", u"D:\\BXGYO\\KASIDASI\\KIROKU-B\\2019\\4.txt"};
  for (const char16_t* f : files) File(f, "x");
  std::vector<BackupFailure> failed;
  EXPECT_EQ(RunBackup(kV4Texts, u"E:", ListBackupDrives(), false, log.Sink(), [] { return true; }, &failed),
            u"バックアップ完了");
  EXPECT_TRUE(failed.empty());
  // Cutting off the two characters of the drive turns D:\BXDAT\x.bin into \BXDAT\x.bin, which is
  // then looked up on E:.
  for (const char16_t* f : files) EXPECT_TRUE(Exists(u"E:" + std::u16string(f).substr(2))) << text::ToUtf8(f);

  // A copy that cannot be written is named with its reason; the rest is copied.
  File(u"D:\\BXGYO\\Message\\RECVbox\\004.txt", "y");
  File(u"D:\\BXGYO\\KASITOUKEI\\2020\\ttk1", "y");
  // A folder stands where 004.txt should go, so this one copy fails while ttk1, in another branch
  // of the same tree, must still arrive.
  sfs::create_directories(e / "BXGYO/Message/RECVbox/004.txt");
  log.lines.clear();
  EXPECT_EQ(RunBackup(kV4Texts, u"E:", ListBackupDrives(), false, log.Sink(), [] { return true; }, &failed),
            u"バックアップ一部失敗！");
  ASSERT_EQ(failed.size(), 1u);
  EXPECT_EQ(failed[0].file, u"\\BXGYO\\Message\\RECVbox\\004.txt");
  // The wording of the reason is not fixed here. The test only asks that there is one, and that
  // the log repeats it.
  EXPECT_FALSE(failed[0].reason.empty());
  EXPECT_TRUE(Exists(u"E:\\BXGYO\\KASITOUKEI\\2020\\ttk1"));
  const std::vector<std::u16string> expected = {
      u"◆バックアップ実行", u"　・上書きバックアップ指定", u"　・BXDATコピー完了", u"　・BXGYOコピー完了",
      u"　　コピー失敗：\\BXGYO\\Message\\RECVbox\\004.txt（" + failed[0].reason + u"）"};
  EXPECT_EQ(log.lines, expected);
}

TEST_F(DriveTest, ABackupOntoItsOwnDriveChangesNothing) {
  File(u"D:\\BXDAT\\a\\x.bin", "x");
  File(u"D:\\BXGYO\\b.txt", "b");
  // Refused before anything is copied: every folder would go into itself.
  EXPECT_EQ(RunBackup(kV4Texts, u"D:", ListBackupDrives(), false, log.Sink(), [] { return true; }),
            u"バックアップ失敗！");
  // The same refusal has to hold when the program folder is included.
  EXPECT_EQ(RunBackup(kV4Texts, u"D:", ListBackupDrives(), true, log.Sink(), [] { return true; }),
            u"バックアップ失敗！");
  EXPECT_EQ(drive.ReadBytes(u"D:\\BXDAT\\a\\x.bin"), "x");
  // The older source's folders and words.
  const sfs::path e = drive.AddDrive(u"E:");
  File(u"D:\\BIBDAT\\s.txt", "s");
  File(u"D:\\BIBGYO\\g.txt", "g");
  log.lines.clear();
  // The text set chooses the folders as well as the words: the older one copies BIBDAT and BIBGYO.
  EXPECT_EQ(RunBackup(kV32Texts, u"E:", ListBackupDrives(), false, log.Sink(), [] { return true; }), u"バックアップ完了");
  EXPECT_EQ(testkit::HostBytes(e / "BIBDAT/s.txt"), "s");
  EXPECT_EQ(log.lines[1], u"　・BIBDATコピー完了");
}

// What the frame shows, kept without a window.
class RecordingView : public FrameView {
 public:
  std::vector<std::u16string> log;
  std::map<Row, std::u16string> status;
  std::u16string message;
  int statistics = 0;
  // Stands in for the external statistics program. Tests replace it to look at the drive at the
  // moment of the call or to write the marker.
  std::function<int()> runStatistics = [] { return 0; };
  void Log(std::u16string_view line) override { log.emplace_back(line); }
  // A row never set reads as not run. Tests that must tell an untouched row from a set one look
  // into the map with count instead, since indexing the map would insert the row.
  std::u16string Status(Row row) const override {
    auto it = status.find(row);
    return it == status.end() ? std::u16string(kNotRun) : it->second;
  }
  void SetStatus(Row row, std::u16string_view text) override { status[row] = std::u16string(text); }
  void SetMessage(std::u16string_view text) override { message = text; }
  void SetHourglass(bool) override {}
  void ShowRange(int32_t maximum) override { max = maximum; }
  // The maximum is remembered because ProgressMax has to give back what was set last, by either
  // call.
  void SetProgress(int32_t, int32_t maximum) override { max = maximum; }
  int32_t ProgressMax() const override { return max; }
  void HideProgress() override {}
  void RepaintWindow() override {}
  void ProcessMessages() override {}
  void AddNewArrivalChoices(const NewArrivalChoices&) override {}
  void ShowNotice(std::u16string_view text) override { notices.emplace_back(text); }
  std::vector<std::u16string> notices;
  int RunCollectionStatistics() override {
    ++statistics;
    return runStatistics();
  }
  int32_t max = 0;
};

// Inherits the remaining steps and overrides only those the tests watch: the two that record their
// order and the one that raises a notice.
class V32Tables : public v32::NothingFoundSteps {
 public:
  // The result SaveCodeTables gives back. A test changes it between runs to let that step fail and
  // then succeed.
  StepResult tables{0};
  std::vector<std::string> calls;
  StepResult ConvertBasicData(StepContext&) override {
    calls.push_back("ConvertBasicData");
    return {0};
  }
  StepResult SaveCodeTables(StepContext&) override {
    calls.push_back("SaveCodeTables");
    return tables;
  }
  // A step's message box reaches the window.
  StepResult ConvertBibliographicData(StepContext& c) override {
    c.notify(u"データがオーバーフローしました。");
    return {0};
  }
};

// The older source's frame on a drive holding its two folders, started on
// 2020/11/25.
class OlderSourceFrame : public DriveTest {
 protected:
  // The two source folders have to be there before Start. SetUp runs once the whole fixture is
  // built, so the drive and the frame both exist by then.
  void SetUp() override {
    Dir(u"D:\\BIBDAT");
    Dir(u"D:\\BIBGYO");
    frame.Start({2020, 11, 25});
  }
  RunState state{Source::kV32};
  V32Tables steps;
  RecordingView view;
  // Declared last because it is built from state, steps and view: members are constructed in order
  // and destroyed in reverse, so those three outlive the frame.
  Frame frame{state, nullptr, &steps, view};
};

TEST_F(OlderSourceFrame, TheFirstHalfSavesItsCodeTablesBeforeTheBasicMarker) {
  EXPECT_EQ(view.log.size(), 7u) << "school, base record and five code tables";
  steps.tables = {-2, true};
  frame.FirstHalf(0);
  // Both steps run, in this order. The failure of the second alone must keep the basic row
  // unfinished and its marker unwritten, so that a rerun does the work again.
  EXPECT_EQ(steps.calls, (std::vector<std::string>{"ConvertBasicData", "SaveCodeTables"}));
  EXPECT_EQ(view.status[Row::kKihon], u"未完了（再実行必要）");
  EXPECT_FALSE(Exists(u"D:\\BXGYO\\kihon_cvt_ok.txt"));
  EXPECT_EQ(view.status[Row::kFolders], u"完了");
  EXPECT_EQ(view.status[Row::kSintyaku], u"新着データなし");
  EXPECT_EQ(view.status.count(Row::kSaitouroku), 0u) << "no re-registration step";
  // The failed code tables do not stop the first half: the statistics are still started and the
  // closing line is still logged.
  EXPECT_EQ(view.statistics, 1);
  EXPECT_EQ(view.log.back(), u"◆蔵書関連データ変換終了");
  EXPECT_EQ(view.notices, std::vector<std::u16string>{u"データがオーバーフローしました。"});

  steps.tables = {0};
  frame.FirstHalf(0);
  EXPECT_EQ(view.status[Row::kKihon], u"完了");
  EXPECT_EQ(drive.ReadBytes(u"D:\\BXGYO\\kihon_cvt_ok.txt"), "2020/11/25\r\n");
  // Starts as true so that the false below can only come from ScanMarkers writing it.
  bool index = true;
  EXPECT_FALSE(frame.ScanMarkers(index)) << "no statistics or lending markers yet";
  EXPECT_FALSE(index);
}

// The collection statistics' marker read after the call is this call's:
// one of an earlier run goes before the program is started, and one that
// cannot go leaves the count to a rerun without starting it.
TEST_F(OlderSourceFrame, TheStatisticsMarkerOfAnEarlierRunGoesBeforeTheCall) {
  File(u"D:\\BXDAT\\ztoukei_cvt_ok.txt", "2019/4/1\r\n");
  bool markerAtCall = true;
  view.runStatistics = [&] {
    markerAtCall = Exists(u"D:\\BXDAT\\ztoukei_cvt_ok.txt");
    return 1;  // interrupted: writes nothing
  };
  frame.FirstHalf(0);
  EXPECT_FALSE(markerAtCall);
  EXPECT_EQ(view.statistics, 1);
  // The old marker must not make an interrupted run look finished: had it stayed, the row would
  // read as done.
  EXPECT_EQ(view.status[Row::kZtoukei], u"未完了（再実行必要）");
  EXPECT_NE(std::find(view.log.begin(), view.log.end(), u"　・蔵書統計再集計コール中断"), view.log.end());

  // A call that writes the marker is done.
  view.runStatistics = [&] {
    // Does what the real program does on success. A return of 0 is accompanied by the marker here,
    // and the row becomes done.
    File(u"D:\\BXDAT\\ztoukei_cvt_ok.txt", "2020/11/25\r\n");
    return 0;
  };
  frame.FirstHalf(0);
  EXPECT_EQ(view.statistics, 2);
  EXPECT_EQ(view.status[Row::kZtoukei], u"完了");

  // A marker that cannot be removed (a folder of its name): not started.
  sfs::remove(drive.Host(u"D:\\BXDAT\\ztoukei_cvt_ok.txt"));
  // The folder needs something inside it, because an empty folder could be removed just like a
  // file.
  Dir(u"D:\\BXDAT\\ztoukei_cvt_ok.txt\\x");
  view.log.clear();
  frame.FirstHalf(0);
  // Still 2: the program was not started a third time. The log was cleared before this run, so the
  // missing start line below speaks for this run alone.
  EXPECT_EQ(view.statistics, 2);
  EXPECT_EQ(view.status[Row::kZtoukei], u"未完了（再実行必要）");
  EXPECT_NE(std::find(view.log.begin(), view.log.end(),
                      u"　・蔵書統計の完了ファイルを削除できません \\BXDAT\\ztoukei_cvt_ok.txt／-2"),
            view.log.end());
  EXPECT_EQ(std::find(view.log.begin(), view.log.end(), u"　・蔵書統計再集計コール開始"), view.log.end());
}

// The discard folder was empty when the deletion was planned; the discard
// program wrote a record there while the person answered. It stays.
TEST_F(DriveTest, TheDiscardFolderGoesOnlyWhenEmptyAtItsRemoval) {
  Dir(u"D:\\BXDAT\\廃棄41");
  File(u"D:\\BXDAT\\ZBDATA41\\BSYOSI0", "x");
  const DeletionPlan plan = PlanDeletion(Source::kV4);
  // Without this the test would prove nothing: a folder that was never planned for removal would
  // stay anyway.
  ASSERT_NE(std::find(plan.folders.begin(), plan.folders.end(), u"\\BXDAT\\廃棄41"), plan.folders.end());
  File(u"D:\\BXDAT\\廃棄41\\HAIKI41.txt", "a discard record");
  // Keeping the folder is reported in the log but is no failure, so the result remains 0 and the
  // other planned folder is removed as usual.
  EXPECT_EQ(DeleteConvertedData(plan, log.Sink()), 0);
  EXPECT_FALSE(Exists(u"D:\\BXDAT\\ZBDATA41"));
  EXPECT_EQ(drive.ReadBytes(u"D:\\BXDAT\\廃棄41\\HAIKI41.txt"), "a discard record");
  EXPECT_EQ(log.lines.back(), u"　・削除失敗 \\BXDAT\\廃棄41（廃棄データがあるため残しました）");
  // Empty, it goes.
  sfs::remove(drive.Host(u"D:\\BXDAT\\廃棄41\\HAIKI41.txt"));
  log.lines.clear();
  // A fresh plan is made after the record is gone. The folder is empty both at planning and at
  // removal, so this time it is deleted.
  EXPECT_EQ(DeleteConvertedData(PlanDeletion(Source::kV4), log.Sink()), 0);
  EXPECT_FALSE(Exists(u"D:\\BXDAT\\廃棄41"));
  EXPECT_EQ(log.lines.back(), u"　・削除 \\BXDAT\\廃棄41");
}

}  // namespace
}  // namespace convert

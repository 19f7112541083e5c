// The circulation files on a drive: the paths of a school year, the two
// histories byte for byte, the school's and the user's counters, two
// terminals creating one user file, and files made to fail by folders
// standing in their place.
#include "loans/circulation/circulation_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "loans/circulation/school_year.h"
#include "loans/circulation/tests/circulation_fixture.h"
#include "platform/text/search.h"
#include "runtime/services/lock_file.h"
#include "runtime/files/result.h"
#include "runtime/services/service_profiles.h"
#include "platform/text/unicode.h"
#include "testkit/bytes.h"
#include "testkit/two_processes.h"

namespace loans {
namespace {

using test::CirculationDrive;

// Paths for 10 January 2024: the folder carries the school year, 2023, while the suffix is the
// calendar month, 1, not the school month, 10.
constexpr std::u16string_view kTextA = u"\\BXGYO\\KASIKIROKU_A\\2023\\kasikirokuA.1";
constexpr std::u16string_view kBinaryB = u"\\BXGYO\\KASIKIROKU_B\\2023\\kasikirokuB.1";
constexpr std::u16string_view kCounters = u"\\BXGYO\\KASITOUKEI41\\2023\\kasi_info";
// The "19" is the fifth and sixth digits of the user id 1027190077, and S is the folder of kind 1.
constexpr std::u16string_view kUserFile = u"\\BXGYO\\KASITOUKEI41\\2023\\S\\userkasi.19\\userkasi.bxi";

// The barcode 3000000000 is chosen above the signed 32-bit range, so the binary record has to keep
// its low 32 bits. Class text "489.5" gives class group 4.
LoanEvent Lend() { return {kLendEvent, u"3000000000", 20240110, u"1027190077", 4, 3, u"489.5"}; }
LoanEvent Return() { return {kReturnEvent, u"3000000000", 20240117, u"1027190077", 0, 0, u"489.5"}; }

std::string Utf16Line(std::u16string_view line) { return text::ToUtf16Le(std::u16string(line) + u"\r\n"); }

class CirculationFiles : public CirculationDrive {};

// Building the paths also makes the year folders, so the checks on them need no setup of their
// own. The dates on both sides of the new year, 20230415 and 20240331, share the 2023 folder and
// differ only in the month suffix.
TEST_F(CirculationFiles, PathsOfTheSchoolYearAndTheirFolders) {
  const CirculationPaths paths = BuildCirculationPaths(20240110);
  EXPECT_EQ(paths.textHistory, kTextA);
  EXPECT_EQ(paths.binaryHistory, kBinaryB);
  EXPECT_EQ(paths.counters, kCounters);
  EXPECT_EQ(paths.userCountersRoot, u"\\BXGYO\\KASITOUKEI41\\2023");
  for (std::u16string_view folder :
       {u"\\BXGYO\\KASIKIROKU_A\\2023", u"\\BXGYO\\KASIKIROKU_B\\2023", u"\\BXGYO\\KASIKIROKU41\\2023",
        u"\\BXGYO\\KASITOUKEI41\\2023\\S", u"\\BXGYO\\KASITOUKEI41\\2023\\T", u"\\BXGYO\\KASITOUKEI41\\2023\\E"}) {
    EXPECT_TRUE(std::filesystem::is_directory(drive.Host(folder))) << text::ToUtf8(folder);
  }
  // Nothing but folders: the counters file is the converter's to make.
  EXPECT_FALSE(drive.Exists(kCounters));
  EXPECT_EQ(BuildCirculationPaths(20230415).textHistory, u"\\BXGYO\\KASIKIROKU_A\\2023\\kasikirokuA.4");
  EXPECT_EQ(BuildCirculationPaths(20240331).binaryHistory, u"\\BXGYO\\KASIKIROKU_B\\2023\\kasikirokuB.3");
  EXPECT_EQ(ConvertedCountersPath(2023), u"\\BXGYO\\KASITOUKEI41\\kasi_info.2023");
}

// A plain file standing where a folder is needed makes that folder impossible. Only the paths
// below it become empty, the others stay usable, and the calls given an empty path answer with
// their own codes instead of writing elsewhere.
TEST_F(CirculationFiles, AYearFolderThatCannotBeMadeEmptiesThePathsOnIt) {
  drive.WriteBytes(u"\\BXGYO\\KASITOUKEI41", "a file");
  drive.WriteBytes(u"\\BXGYO\\KASIKIROKU41", "a file");  // carries no path of the desk
  const CirculationPaths paths = BuildCirculationPaths(20240110);
  EXPECT_EQ(paths.textHistory, kTextA);
  EXPECT_EQ(paths.binaryHistory, kBinaryB);
  EXPECT_EQ(paths.counters, u"");
  EXPECT_EQ(paths.userCountersRoot, u"");
  EXPECT_EQ(UpdateLoanCounters(paths, 1, 20240110), kCountersMissing);
  EXPECT_EQ(WriteUserLoanFile(paths, 1, u"1027190077", 1, 10), kUserFileRefused);
  EXPECT_EQ(drive.ReadBytes(u"\\BXGYO\\KASITOUKEI41"), "a file");

  // The second half blocks one history folder only, to show that the two histories fail
  // independently of each other.
  std::filesystem::remove_all(drive.Host(u"\\BXGYO\\KASIKIROKU_A"));
  drive.WriteBytes(u"\\BXGYO\\KASIKIROKU_A", "a file");
  EXPECT_EQ(BuildCirculationPaths(20240110).textHistory, u"");
  EXPECT_EQ(BuildCirculationPaths(20240110).binaryHistory, kBinaryB);
}

// Month 13, month 0 and a zero date. The check must come before any folder is made, which the
// missing KASIKIROKU_A folder proves.
TEST_F(CirculationFiles, ADateWithoutAMonthGivesNoPathsAndMakesNothing) {
  for (int32_t date : {20231310, 20230010, 0}) {
    const CirculationPaths paths = BuildCirculationPaths(date);
    EXPECT_EQ(paths.textHistory + paths.binaryHistory + paths.counters + paths.userCountersRoot, u"") << date;
  }
  EXPECT_FALSE(drive.Exists(u"\\BXGYO\\KASIKIROKU_A"));
}

TEST_F(CirculationFiles, ALendAndAReturnAppendTheirLinesAndRecords) {
  const CirculationPaths paths = BuildCirculationPaths(20240110);
  ASSERT_EQ(WriteLoanHistory(paths, Lend()), 0);
  const std::string lendLine = Utf16Line(u"3,3000000000,20240110,288,1027190077,4,3,4");
  // The line has 42 characters and CR LF, so 44 UTF-16 units or 88 bytes.
  ASSERT_EQ(lendLine.size(), 88u);
  EXPECT_EQ(testkit::Hex(drive.ReadBytes(kTextA)), testkit::Hex(lendLine));  // no byte-order mark
  // Little-endian fields: barcode 3000000000 (00 5e d0 b2), date, user id, four zero bytes, then
  // 16-bit event 3, day 288 (20 01), grade 4, class 3 and class group 4, with zeros up to 32
  // bytes. Day 288 is 1 x 31 + 10 + 372 - 125.
  const std::string lendRecord =
      "00 5e d0 b2 ee d6 34 01 3d ad 39 3d 00 00 00 00 03 00 20 01 04 00 03 00 04 00 00 00 00 00 00 00";
  EXPECT_EQ(testkit::Hex(drive.ReadBytes(kBinaryB)), lendRecord);

  ASSERT_EQ(WriteLoanHistory(paths, Return()), 0);
  EXPECT_EQ(testkit::Hex(drive.ReadBytes(kTextA)),
            testkit::Hex(lendLine + Utf16Line(u"4,3000000000,20240117,295,1027190077,0,0,4")));
  const std::string both = drive.ReadBytes(kBinaryB);
  ASSERT_EQ(both.size(), 64u);
  EXPECT_EQ(testkit::Hex(both.substr(0, 32)), lendRecord);
  // Records have a fixed 32 bytes and no separator, so the second one starts at byte 32.
  const LoanHistoryRecord back = LoanHistoryRecord::Decode(std::span<const char, 32>(both.data() + 32, 32));
  // The barcode comes back as a negative number; comparing it needs the same cast to 32 bits.
  EXPECT_EQ(back.item, static_cast<int32_t>(3000000000u));
  EXPECT_EQ(back.date, 20240117);
  EXPECT_EQ(back.userId, 1027190077);
  EXPECT_EQ(back.kind, 4);
  EXPECT_EQ(back.day, 295);
  EXPECT_EQ(back.grade, 0);
  EXPECT_EQ(back.classNumber, 0);
  EXPECT_EQ(back.classGroup, 4);
}

// The text line and the record treat bad values differently: day 32 leaves the day field empty in
// the text but 0 in the record, and barcode "A-12" stays as text but becomes 0 as a number. An
// empty class text gives group 10 in both. The October date still lands in the January files,
// since the paths and not the event choose the file.
TEST_F(CirculationFiles, ABadDateOrClassStillGivesALineAndItsRecord) {
  const CirculationPaths paths = BuildCirculationPaths(20240110);
  LoanEvent event = Lend();
  event.date = 20231032;
  event.classText = u"";
  event.barcode = u"A-12";
  ASSERT_EQ(WriteLoanHistory(paths, event), 0);
  EXPECT_EQ(drive.ReadUtf16Le(kTextA), u"3,A-12,20231032,,1027190077,4,3,10\r\n");
  const std::string record = drive.ReadBytes(kBinaryB);
  ASSERT_EQ(record.size(), 32u);
  const LoanHistoryRecord r = LoanHistoryRecord::Decode(std::span<const char, 32>(record.data(), 32));
  EXPECT_EQ(r.item, 0);  // not numeric
  EXPECT_EQ(r.day, 0);
  EXPECT_EQ(r.classGroup, 10);
}

// Separators, blanks, full-width digits, an empty barcode and one of 33 characters are refused, as
// are user ids holding a comma or a line break. The refusal has to come before the first append,
// or one history would hold a loan the other lacks.
TEST_F(CirculationFiles, ABarcodeOrUserIdThatCouldCutTheLineWritesNothing) {
  const CirculationPaths paths = BuildCirculationPaths(20240110);
  const struct {
    std::u16string barcode, userId;
  } cases[] = {
      {u"", u"1027190077"},       {u"30/00", u"1027190077"},     {u"..\\1014", u"1027190077"},
      {u"30,00", u"1027190077"},  {u"３０００", u"1027190077"},  {u"30 00", u"1027190077"},
      {std::u16string(33, u'1'), u"1027190077"}, {u"3000000000", u"10271,0077"}, {u"3000000000", u"1027\r\n1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.barcode + u" " + c.userId));
    LoanEvent event = Lend();
    event.barcode = c.barcode;
    event.userId = c.userId;
    EXPECT_EQ(WriteLoanHistory(paths, event), -1);
  }
  EXPECT_FALSE(drive.Exists(kTextA));
  EXPECT_FALSE(drive.Exists(kBinaryB));
  // The longest barcode and a line without a user id are written.
  LoanEvent longest = Lend();
  // The limits from the accepted side: 32 characters pass, and an empty user id is allowed
  // although an empty barcode is not.
  longest.barcode = std::u16string(32, u'9');
  longest.userId.clear();
  EXPECT_EQ(WriteLoanHistory(paths, longest), 0);
  EXPECT_EQ(drive.ReadBytes(kBinaryB).size(), 32u);
}

// The histories are written independently: one that cannot be opened is skipped, the other still
// gets its entry, and the result stays 0. A caller therefore cannot read 0 as proof that both
// files grew.
TEST_F(CirculationFiles, AHistoryFileThatCannotBeOpenedIsPassedOver) {
  const CirculationPaths paths = BuildCirculationPaths(20240110);
  MakeFolder(kTextA);
  EXPECT_EQ(WriteLoanHistory(paths, Lend()), 0);
  EXPECT_TRUE(std::filesystem::is_directory(drive.Host(kTextA)));
  EXPECT_EQ(drive.ReadBytes(kBinaryB).size(), 32u);

  CirculationPaths noText = paths;
  // An empty path is passed over in the same way as an unopenable one; 64 bytes means the binary
  // history received its second record.
  noText.textHistory.clear();
  EXPECT_EQ(WriteLoanHistory(noText, Lend()), 0);
  EXPECT_EQ(drive.ReadBytes(kBinaryB).size(), 64u);
}

TEST_F(CirculationFiles, SchoolCountersOfALendAndAReturn) {
  const CirculationPaths paths = BuildCirculationPaths(20240110);
  // Four 16-bit numbers come before the table: the loans at byte 0, the items out at byte 4, and
  // at bytes 2 and 6 the values 77 and 88, which no update may touch. Entry n of the table lies at
  // byte 8 + 2n, so entry 288 is at 584.
  std::string counters(LoanCounters::kSize, '\0');
  counters[0] = 10;
  counters[2] = 77;
  counters[4] = 3;
  counters[6] = 88;
  drive.WriteBytes(kCounters, counters);

  ASSERT_EQ(UpdateLoanCounters(paths, 1, 20240110), 0);
  EXPECT_EQ(Int16At(kCounters, 0), 11);
  EXPECT_EQ(Int16At(kCounters, 4), 4);
  EXPECT_EQ(Int16At(kCounters, 584), 1);  // table entry 288
  // A return lowers only the number at byte 4; the loan total and the table keep counting what was
  // lent.
  ASSERT_EQ(UpdateLoanCounters(paths, 0, 20240117), 0);
  EXPECT_EQ(Int16At(kCounters, 0), 11);
  EXPECT_EQ(Int16At(kCounters, 4), 3);
  // A lend on a bad date counts the loan but no table entry.
  ASSERT_EQ(UpdateLoanCounters(paths, 1, 20231032), 0);
  EXPECT_EQ(Int16At(kCounters, 0), 12);
  // Entry 0 belongs to 1 April, and DayOfSchoolYear also gives 0 for a bad date. Without a
  // separate check the bad lend would be counted on that day.
  EXPECT_EQ(Int16At(kCounters, 8), 0);
  // Six returns are more than the items still out, so the number has to stop at 0 instead of going
  // negative.
  for (int i = 0; i < 6; ++i) ASSERT_EQ(UpdateLoanCounters(paths, 0, 20240117), 0);
  EXPECT_EQ(Int16At(kCounters, 4), 0);  // never below 0
  EXPECT_EQ(Int16At(kCounters, 2), 77);
  EXPECT_EQ(Int16At(kCounters, 6), 88);
  EXPECT_EQ(drive.ReadBytes(kCounters).size(), 808u);
  int sum = 0;
  for (int i = 0; i < LoanCounters::kTableEntries; ++i) sum += Int16At(kCounters, 8 + 2 * i);
  // Of the lends made here only the one of 10 January reached the table.
  EXPECT_EQ(sum, 1);
}

// Each failure leaves the drive as it was: a missing file is not created, a file of 500 bytes
// instead of 808 is neither padded nor rewritten, and a lend flag other than 0 or 1 changes no
// byte. A folder in the file's place is reported with the same code as a missing file.
TEST_F(CirculationFiles, SchoolCountersThatCannotBeChanged) {
  const CirculationPaths paths = BuildCirculationPaths(20240110);
  EXPECT_EQ(UpdateLoanCounters(paths, 1, 20240110), kCountersMissing);
  EXPECT_FALSE(drive.Exists(kCounters));  // never created here

  const std::string shortFile(500, '\x05');
  drive.WriteBytes(kCounters, shortFile);
  EXPECT_EQ(UpdateLoanCounters(paths, 1, 20240110), kCountersCannotRead);
  EXPECT_EQ(drive.ReadBytes(kCounters), shortFile);

  drive.WriteBytes(kCounters, std::string(808, '\0'));
  EXPECT_EQ(UpdateLoanCounters(paths, 2, 20240110), kCountersBadLend);
  EXPECT_EQ(UpdateLoanCounters(paths, -1, 20240110), kCountersBadLend);
  EXPECT_EQ(drive.ReadBytes(kCounters), std::string(808, '\0'));

  std::filesystem::remove(drive.Host(kCounters));
  MakeFolder(kCounters);
  EXPECT_EQ(UpdateLoanCounters(paths, 1, 20240110), kCountersMissing);
  EXPECT_TRUE(std::filesystem::is_directory(drive.Host(kCounters)));
}

TEST_F(CirculationFiles, TheFirstLendOfAYearGroupMakesTheUserFile) {
  const CirculationPaths paths = BuildCirculationPaths(20240110);
  ASSERT_EQ(WriteUserLoanFile(paths, 1, u"1027190077", 1, SchoolMonthOf(20240110)), 0);
  std::string expected(UserLoanCounters::kFileSize, '\0');
  // Records are 32 bytes and indexed by the last four digits of the id: 77 x 32 = 2464. Counter n
  // follows at 2n bytes into the record, so counter 10, the school month of January, is at 2464 +
  // 20 = 2484.
  expected[2464] = 1;  // record 77: items on loan
  expected[2484] = 1;  // counter 10, January
  EXPECT_TRUE(testkit::BytesEqual(expected, drive.ReadBytes(kUserFile)));

  ASSERT_EQ(WriteUserLoanFile(paths, 1, u"1027190077", 0, 0), 0);
  EXPECT_EQ(Int16At(kUserFile, 2464), 0);
  EXPECT_EQ(Int16At(kUserFile, 2484), 1);
  // This second return finds nothing on loan: the number stays at 0, and the counter 99, which a
  // lend would be refused for, is not looked at.
  ASSERT_EQ(WriteUserLoanFile(paths, 1, u"1027190077", 0, 99), 0);  // a return ignores the counter
  EXPECT_EQ(Int16At(kUserFile, 2464), 0);

  // Another kind goes to another folder, here T, with the same layout: serial 0005 starts at 5 x
  // 32 = 160 and its counter 1 is at 162.
  ASSERT_EQ(WriteUserLoanFile(paths, 2, u"2027000005", 1, 1), 0);
  EXPECT_EQ(Int16At(u"\\BXGYO\\KASITOUKEI41\\2023\\T\\userkasi.00\\userkasi.bxi", 160), 1);
  EXPECT_EQ(Int16At(u"\\BXGYO\\KASITOUKEI41\\2023\\T\\userkasi.00\\userkasi.bxi", 162), 1);
}

// Two kinds of refusal. A well-formed id whose serial lies past the last record, 2000, gives
// kUserFileCannotRead, on a return as well as on a lend. A wrong length, a non-digit, serial 0000,
// a first digit that does not fit the kind, or a flag, kind or counter out of range gives
// kUserFileRefused. The file is compared with its earlier bytes after all the cases.
TEST_F(CirculationFiles, AUserRecordThatIsRefusedChangesNothing) {
  const CirculationPaths paths = BuildCirculationPaths(20240110);
  ASSERT_EQ(WriteUserLoanFile(paths, 1, u"1027190077", 1, 10), 0);
  const std::string before = drive.ReadBytes(kUserFile);
  const struct {
    int32_t kind;
    std::u16string id;
    int32_t lend, counter;
    int code;
  } cases[] = {
      {1, u"1027192001", 1, 10, kUserFileCannotRead},  // beyond the 2001 records
      {1, u"1027199999", 0, 0, kUserFileCannotRead},
      {1, u"1027190000", 1, 10, kUserFileRefused},
      {1, u"102719007", 1, 10, kUserFileRefused},
      {1, u"4027190077", 1, 10, kUserFileRefused},
      {1, u"10271900a7", 1, 10, kUserFileRefused},
      {1, u"10..\\00077", 1, 10, kUserFileRefused},
      {1, u"", 1, 10, kUserFileRefused},
      {1, u"1027190077", 1, 0, kUserFileRefused},  // counter 0 is the items on loan
      {1, u"1027190077", 1, 13, kUserFileRefused},
      {1, u"1027190077", 2, 10, kUserFileRefused},
      {0, u"1027190077", 1, 10, kUserFileRefused},
      {4, u"1027190077", 1, 10, kUserFileRefused},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.id) + " kind " + std::to_string(c.kind) + " counter " + std::to_string(c.counter));
    EXPECT_EQ(WriteUserLoanFile(paths, c.kind, c.id, c.lend, c.counter), c.code);
  }
  EXPECT_TRUE(testkit::BytesEqual(before, drive.ReadBytes(kUserFile)));
  EXPECT_FALSE(drive.Exists(u"\\BXGYO\\KASITOUKEI41\\2023\\S\\userkasi.27"));
}

// Besides the negative code, the folder must still be empty, so the failed attempt leaves no file
// inside it.
TEST_F(CirculationFiles, AFolderInPlaceOfTheUserFileIsLeftAlone) {
  const CirculationPaths paths = BuildCirculationPaths(20240110);
  MakeFolder(kUserFile);
  EXPECT_LT(WriteUserLoanFile(paths, 1, u"1027190077", 1, 10), 0);
  EXPECT_TRUE(std::filesystem::is_directory(drive.Host(kUserFile)));
  EXPECT_TRUE(std::filesystem::is_empty(drive.Host(kUserFile)));
}

// Two terminals lending at once for users of new year groups: each new file
// is made by one of them, and the other's count lands in it too.
TEST_F(CirculationFiles, TwoProcessesMakingOneUserFileKeepBothCounts) {
  const CirculationPaths paths = BuildCirculationPaths(20240110);
  constexpr int kGroups = 100;
  testkit::RunTwoAtOnce([&](int child) {
    int failures = 0;
    for (int group = 0; group < kGroups; ++group) {
      // Each process has its own serial in every group, 0001 or 0002, so neither overwrites the
      // other's record. A missing count can then only mean that one process made the file anew
      // over the other's. For group 7 the second process uses id 1027070002.
      const std::u16string id = u"1027" + text::ZeroPad(group, 2) + text::ZeroPad(child + 1, 4);
      failures += WriteUserLoanFile(paths, 1, id, 1, 10) != 0;
    }
    return failures == 0 ? 0 : 1;
  });
  for (int group = 0; group < kGroups; ++group) {
    const std::u16string file =
        u"\\BXGYO\\KASITOUKEI41\\2023\\S\\userkasi." + text::ZeroPad(group, 2) + u"\\userkasi.bxi";
    SCOPED_TRACE(text::ToUtf8(file));
    EXPECT_EQ(drive.ReadBytes(file).size(), static_cast<size_t>(UserLoanCounters::kFileSize));
    // Serial 0001 is at byte 32 and serial 0002 at byte 64.
    EXPECT_EQ(Int16At(file, 32), 1);
    EXPECT_EQ(Int16At(file, 64), 1);
  }
}

// `count` lends as terminal `terminal`, each again while the lock is busy;
// the number of results other than 0 and the lock's.
int LendMany(int terminal, int count) {
  runtime::ProgramServices program(runtime::ServiceProfileOf(u"bx41sougo"));
  program.values.ExclusiveMode = 1;
  program.values.LockWaitSeconds = 30;
  program.values.TerminalNumber = terminal;
  CirculationPaths paths = BuildCirculationPaths(20240110);
  // The paths keep only a pointer, so the program object must live as long as they are used; both
  // are locals of this function.
  paths.program = &program;
  int failures = 0;
  for (int done = 0; done < count && failures < 100;) {
    const int school = UpdateLoanCounters(paths, 1, 20240110);
    // A busy lock means nothing was counted, so the whole lend starts again without raising
    // `done`. Once the school's count is in, only the user's update is repeated, since going back
    // to the start would count the lend twice for the school.
    if (school == runtime::kLockNotObtained) continue;
    failures += school != 0;
    int user = runtime::kLockNotObtained;
    while (user == runtime::kLockNotObtained) user = WriteUserLoanFile(paths, 1, u"1027190077", 1, 10);
    failures += user != 0;
    ++done;
  }
  return failures;
}

// Two terminals lending at the same moment: the school's and the user's
// counters hold every lend of both.
TEST_F(CirculationFiles, TwoTerminalsCountingAtOnceLoseNoCount) {
  MakeFolder(u"\\BXGYO\\HAITA41");
  (void)BuildCirculationPaths(20240110);
  // The counters file has to exist beforehand, because UpdateLoanCounters does not create it; the
  // user's file is left for the first lend to make.
  drive.WriteBytes(kCounters, std::string(LoanCounters::kSize, '\0'));
  proc::SetClock(std::make_shared<testkit::ShortSleepClock>(test::At(2024, 1, 10)));
  constexpr int kEach = 60;
  // One lend can add two failures, so LendMany may return 101 when it stops; the cap brings that
  // back to 100.
  testkit::RunTwoAtOnce([&](int child) { return std::min(LendMany(child + 1, kEach), 100); });
  EXPECT_EQ(Int16At(kCounters, 0), 2 * kEach);
  EXPECT_EQ(Int16At(kCounters, 4), 2 * kEach);
  EXPECT_EQ(Int16At(kCounters, 584), 2 * kEach);
  // Both terminals lend to the same user, so they compete for one record, and an unprotected read
  // and write-back would lose counts. All 120 lends must show.
  EXPECT_EQ(Int16At(kUserFile, UserLoanCounters::kSize * 77), 2 * kEach);  // serial 0077: items on loan
  EXPECT_EQ(Int16At(kUserFile, UserLoanCounters::kSize * 77 + 20), 2 * kEach);  // counter 10
  // Neither lock file may remain after the last lend.
  EXPECT_FALSE(drive.Exists(u"\\BXGYO\\HAITA41\\kasi_info_H.txt"));
  EXPECT_FALSE(drive.Exists(u"\\BXGYO\\HAITA41\\userkasi_H.txt"));
}

// Decoding and encoding must give back the same bytes, including negative numbers, the last table
// entry (399) and bytes that belong to no field. In the user record counters[11] is counter 12, at
// byte 24, as the array starts with counter 1.
TEST(CirculationLayouts, RecordsKeepTheirBytes) {
  LoanCounters counters;
  counters.loans = -2;
  counters.carried2 = 300;
  counters.table[399] = 7;
  const std::string bytes = counters.Encode();
  ASSERT_EQ(bytes.size(), 808u);
  const LoanCounters back = LoanCounters::Decode(std::span<const char, 808>(bytes.data(), 808));
  EXPECT_EQ(back.loans, -2);
  EXPECT_EQ(back.carried2, 300);
  EXPECT_EQ(back.table[399], 7);
  EXPECT_EQ(back.Encode(), bytes);

  std::string user(32, '\0');
  user[26] = 'x';  // bytes no field covers survive a change
  user[24] = 2;    // counter 12
  UserLoanCounters u = UserLoanCounters::Decode(std::span<const char, 32>(user.data(), 32));
  EXPECT_EQ(u.counters[11], 2);
  EXPECT_EQ(u.Encode(), user);

  LoanHistoryLine line;
  ASSERT_TRUE(LoanHistoryLine::Parse(u"3,123,20190115,293,1027190077,0,0,9\r\n", line));
  EXPECT_EQ(line.day, u"293");
  EXPECT_EQ(line.Text(), u"3,123,20190115,293,1027190077,0,0,9\r\n");
  EXPECT_EQ(LoanHistoryRecord::FromLine(line).item, 123);
  // A line has exactly eight fields: seven and nine are both refused.
  EXPECT_FALSE(LoanHistoryLine::Parse(u"3,123,20190115,293,1027190077,0,0", line));
  EXPECT_FALSE(LoanHistoryLine::Parse(u"3,123,20190115,293,1027190077,0,0,9,1", line));
}

TEST(CirculationLayouts, HistoryLinesEncodedStraightIntoOneBuffer) {
  // The buffer writers' bytes against the line's own, line after line.
  const std::vector<LoanHistoryLine> lines = {
      {u"4", u"2001", u"20200203", u"312", u"1041190003", u"1", u"2", u"6"},
      {u"3", u"20x1", u"20191315", u"", u"1041190003", u"0", u"0", u"10"},  // a bad date, no number
      {u"", u"", u"", u"", u"", u"", u"", u""},
      {u"0", u"3000000000", u"-20200101", u"0", u"-1", u"12", u"99", u"-128"},  // wider and negative
      {u"2", u"本\U0001F4DA", u"20200401", u"0", u"3012000001", u"0", u"0", u"10"},  // beyond ASCII, a pair
  };
  // The buffers start with "kept" to prove that the writers append. This is why four bytes are
  // added to the expected size and skipped before the first record is compared.
  std::string text = "kept", records = "kept", expectedText = "kept", expectedRecords = "kept";
  for (const LoanHistoryLine& line : lines) {
    AppendLoanHistoryLineBytes(line.Fields(), text);
    expectedText += line.Bytes();
    LoanHistoryRecord::FromFields(line.Fields()).AppendTo(records);
    expectedRecords += LoanHistoryRecord::FromLine(line).Encode();
  }
  EXPECT_TRUE(testkit::BytesEqual(expectedText, text));
  EXPECT_TRUE(testkit::BytesEqual(expectedRecords, records));
  ASSERT_EQ(records.size(), 4 + lines.size() * LoanHistoryRecord::kSize);
  EXPECT_EQ(testkit::Hex(records.substr(4, 32)),
            "d1 07 00 00 0b 3b 34 01 73 4c 0f 3e 00 00 00 00 04 00 38 01 01 00 02 00 06 00 00 00 00 00 00 00");
  // Only the low 32 bits of a wide barcode; a negative text is its value.
  const LoanHistoryRecord wide = LoanHistoryRecord::FromFields(lines[3].Fields());
  // These checks use the fourth row by its index, so a new row belongs after it.
  EXPECT_EQ(static_cast<uint32_t>(wide.item), 3000000000u);
  EXPECT_EQ(wide.userId, -1);
  EXPECT_EQ(wide.classGroup, -128);
}

}  // namespace
}  // namespace loans

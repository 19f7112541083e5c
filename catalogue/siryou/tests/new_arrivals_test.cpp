// The new-arrivals list, its save and import, and the index lookup of the
// selection panels, with no window, over small catalogues written here.
#include <gtest/gtest.h>

#include <filesystem>
#include <latch>
#include <memory>
#include <thread>

#include "catalogue/siryou/index_lookup.h"
#include "catalogue/siryou/new_arrivals.h"
#include "catalogue/siryou/tests/catalogue_fixture.h"
#include "platform/fs/files.h"
#include "platform/text/comma_text.h"
#include "platform/text/search.h"
#include "runtime/index/index_tree.h"
#include "runtime/services/lock_file.h"
#include "runtime/services/service_profiles.h"
#include "testkit/bytes.h"
#include "testkit/temp_drive.h"

namespace catalogue::siryou {
namespace {

using testing::CatalogueFixture;

constexpr std::u16string_view kFile = u"D:\\BXDAT\\新着41.bxi";
// The holding's class wins: "E" is shown and gives class group 7, although the bibliographic
// record below has 480. "12:郷土" and "3:雑誌" count by the number before the colon, and the date
// becomes 2021/04/05 with the year 2021.
constexpr std::u16string_view kHolding2003 = u"00,002003,$bE,$u2021/4/5,$B12:郷土,$q3:雑誌,$$";
constexpr std::u16string_view kBib2003 = u"00,002003,$T1海辺の図鑑,$A1川口,$Pみなと社,$p2019.3,$b480,$$";

// Builds an entry in the order in which the fields are stored: number, publication year,
// acceptance year, class group, separate shelving, material type. What is left out is 0.
runtime::NewArrivalEntry Entry(int32_t n, int16_t pub = 0, int16_t acc = 0, int16_t cls = 0, int16_t shelf = 0,
                               int16_t mat = 0) {
  runtime::NewArrivalEntry e;
  e.registrationNumber = n;
  e.publicationYear = pub;
  e.acceptanceYear = acc;
  e.classGroup = cls;
  e.separateShelvingCode = shelf;
  e.materialTypeCode = mat;
  return e;
}

// The numbers in file order, so that carried-over and appended entries are checked for their place
// as well.
std::vector<int32_t> FileNumbers(const testkit::TempDrive& drive) {
  std::vector<int32_t> out;
  for (const runtime::NewArrivalEntry& e : runtime::DecodeNewArrivals(drive.ReadBytes(kFile)))
    out.push_back(e.registrationNumber);
  return out;
}

// Leaves out blank rows, since deletions blank rows within the grid: the result is what remains,
// from top to bottom.
std::vector<std::u16string> GridColumn(const NewArrivalGrid& grid, size_t col) {
  std::vector<std::u16string> out;
  for (const NewArrivalRow& r : grid)
    if (RowFilled(r)) out.push_back(r[col]);
  return out;
}

// Works on the list functions directly, with a drive, a catalogue and an operation log of its own
// for each test.
class NewArrivals : public ::testing::Test {
 protected:
  NewArrivals() {
    // The log's folder has to exist before the first record; the failed save below is checked by
    // reading that log.
    EXPECT_EQ(fs::CreateDirectories(runtime::kLogFolder), 0);
    runtime::LogEnvironment env;
    env.logDate = u"20260406";
    env.LogFieldMask = u"111111111";
    log.SetEnvironment(env);
  }
  // 2001 the catalogue tests' pair; 2002 titled; 2003 the pair above.
  void ThreePairs() {
    data.States({{2001}, {2002}, {2003}});
    data.Holding(2001, testing::kHolding2001);
    data.Bib(2001, testing::kBib2001);
    data.TitledPair(2002, u"二の本");
    data.Holding(2003, kHolding2003);
    data.Bib(2003, kBib2003);
  }
  // Takes the two steps from loaded lines to grid: sorting by the mode, then filling, from the far
  // end for the modes that are shown reversed. A mode must go to both calls, or the order would
  // come out upside down.
  ShownNewArrivals Shown(const LoadedNewArrivals& loaded, int mode) {
    return ShowNewArrivals(SortNewArrivals(loaded.lines, mode), ShownReversed(mode));
  }
  std::vector<std::u16string> LogLines() const {
    text::StringList lines;
    // The result of the load is not looked at, as a save that succeeds writes no record and the
    // tests then expect no lines.
    fs::LoadStringList(log.LogFilePath(), lines);
    return lines.Lines();
  }

  testkit::TempDrive drive;
  // Built on the drive, so it has to be declared after it.
  CatalogueFixture data{drive.Host(u"D:\\")};
  runtime::OperationLog log;
};

TEST(NewArrivalRules, ClassGroupsCodesAndRanges) {
  struct Case {
    std::u16string_view c;
    int addPanel, import, saving;
  };
  // Three rules that differ on the same text. "K489" is group 4 for the panel and the import but 0
  // for the save; "K4" and "45" are 4 for the import only. C and E give 7 except for the save, and
  // an empty class is 10 for all three.
  for (const Case& k : {Case{u"913.6", 9, 9, 9}, Case{u"C12", 7, 7, 0}, Case{u"K489", 4, 4, 0},
                        Case{u"K4", 0, 4, 0}, Case{u"K2", 0, 2, 0}, Case{u"K", 0, 0, 0}, Case{u"45", 0, 4, 0},
                        Case{u"E", 7, 7, 0}, Case{u"", 10, 10, 10}}) {
    SCOPED_TRACE(std::string(k.c.begin(), k.c.end()));
    EXPECT_EQ(AddPanelClassGroup(k.c), k.addPanel);
    EXPECT_EQ(ImportClassGroup(k.c), k.import);
    // Kind 0 is the import's class rule. Kinds 1 and 2 below take the number before the colon, and
    // 0 when there is none.
    EXPECT_EQ(EntryCodeFromText(0, k.c), k.import);
    EXPECT_EQ(SavingClassGroup(k.c), k.saving);
  }
  EXPECT_EQ(EntryCodeFromText(1, u"12:郷土"), 12);
  EXPECT_EQ(EntryCodeFromText(2, u"3:雑誌"), 3);
  EXPECT_EQ(EntryCodeFromText(1, u"郷土"), 0);
  EXPECT_EQ(EntryCodeFromText(2, u""), 0);

  struct Range {
    int64_t pub, acc, cls, shelf, mat;
    runtime::NewArrivalEntry want;
  };
  // Years count from 1900 to 2050 with both ends included, else they become 0. A class group of 12
  // or -1 becomes 10, while 0 stays. Shelving goes up to 99, and the material type must fit 16
  // bits: -32768 stays and 32768 becomes 0.
  for (const Range& r : {Range{2019, 2021, 7, 12, 3, Entry(5, 2019, 2021, 7, 12, 3)},
                         Range{1850, 2051, 12, 100, 40000, Entry(5, 0, 0, 10, 0, 0)},
                         Range{1900, 2050, 0, 99, -32768, Entry(5, 1900, 2050, 0, 99, -32768)},
                         Range{99999999999, -1, -1, -1, 32768, Entry(5, 0, 0, 10, 0, 0)}}) {
    const runtime::NewArrivalEntry e = EntryWithinRanges(5, r.pub, r.acc, r.cls, r.shelf, r.mat);
    // Comparing the encoded bytes covers each stored field at once.
    EXPECT_EQ(testkit::Hex(runtime::EncodeNewArrivals({e})), testkit::Hex(runtime::EncodeNewArrivals({r.want})))
        << r.pub << " " << r.cls;
  }
}

TEST_F(NewArrivals, LoadShowsTheTitledEntriesAndTheSaveKeepsTheUnreadableOnes) {
  ThreePairs();
  data.States({{2005}, {7001}, {8001}});
  data.Holding(2005, u"00,002005,$G5,$$");
  data.Bib(2005, u"00,002005,$A1誰か,$$");
  // The folder makes 7001 unreadable. It is kept apart from the shown lines so that the save can
  // put it back, while 2005 without a title and 8001 without a record are in neither list.
  std::filesystem::create_directories(drive.Host(u"D:\\BXDAT\\ZLDATA41\\LSYOSIn7"));
  drive.WriteBytes(kFile, runtime::EncodeNewArrivals({Entry(2001, 2020, 2020, 4, 0, 1), Entry(2002), Entry(2005),
                                                      Entry(7001), Entry(8001)}));
  const LoadedNewArrivals loaded = LoadNewArrivals();
  ASSERT_EQ(loaded.lines.size(), 2u);
  // The six numbers in the middle are the registration number and the values stored in the entry;
  // the texts around them come from the catalogue.
  EXPECT_EQ(loaded.lines[0],
            u"002001,星の地図／上,なかまBooks,489.5,2020.6,2020/07/04,2001,2020,2020,4,0,1,ホシノチズ,北村みどり,みなと社");
  ASSERT_EQ(loaded.unreadable.size(), 1u);
  EXPECT_EQ(loaded.unreadable[0].registrationNumber, 7001);

  ShownNewArrivals shown = Shown(loaded, 0);
  EXPECT_EQ(shown.count, 2);
  EXPECT_FALSE(shown.overflow);
  const std::vector<std::u16string> f = text::SplitCommaText(loaded.lines[0]);
  EXPECT_EQ(shown.grid[0][0], u"1");
  // Column 0 is the row number, so column c takes field c - 1. Column 15 stays empty for loaded
  // rows and is filled for added candidates only.
  for (size_t c = 1; c <= 14; ++c) EXPECT_EQ(shown.grid[0][c], f[c - 1]) << c;
  EXPECT_EQ(shown.grid[0][15], u"");

  ToggleMark(shown.grid, 1);
  EXPECT_EQ(shown.grid[1][0], u"*2");
  ToggleMark(shown.grid, 5);  // a blank row
  EXPECT_EQ(shown.grid[5][0], u"");
  EXPECT_EQ(BlankMarked(shown.grid), 1);
  ASSERT_EQ(SaveNewArrivals(shown.grid, loaded, log), kSaved);
  // The remaining row comes first, then the entry that could not be read.
  EXPECT_EQ(FileNumbers(drive), (std::vector<int32_t>{2001, 7001}));
  EXPECT_TRUE(LogLines().empty());
}

// With no file the load gives an empty list and no error, and sorting and filling must cope with
// no lines.
TEST_F(NewArrivals, AMissingFileIsAnEmptyList) {
  const LoadedNewArrivals loaded = LoadNewArrivals();
  EXPECT_TRUE(loaded.lines.empty());
  EXPECT_EQ(Shown(loaded, 3).count, 0);
}

TEST_F(NewArrivals, ARowAddedByNumberIsSavedWithItsValues) {
  ThreePairs();
  // The second value 0 makes the number unusable: the lookup returns 0 and adds no line.
  data.States({{4000, 0}});
  std::vector<std::u16string> candidates;
  EXPECT_EQ(CandidateByNumber(4000, candidates), 0);
  EXPECT_EQ(CandidateByNumber(2003, candidates), 1);
  ASSERT_EQ(candidates.size(), 1u);
  EXPECT_EQ(candidates[0], u"2003,海辺の図鑑,,E,2019.3,2021/04/05,2003,2019,2021,7,12,3,,川口,みなと社");

  const LoadedNewArrivals loaded = LoadNewArrivals();
  NewArrivalGrid grid = Shown(loaded, 3).grid;
  // The last argument lists the positions to take. A candidate that went in is removed from the
  // list, and nextRow is the row after the last one filled.
  const AddedCandidates added = AddCandidates(grid, candidates, {0});
  EXPECT_EQ(added.added, 1);
  EXPECT_EQ(added.nextRow, 1);
  EXPECT_TRUE(candidates.empty());
  EXPECT_EQ(grid[0][1], u"2003");
  EXPECT_EQ(grid[0][15], u"みなと社");
  ASSERT_EQ(SaveNewArrivals(grid, loaded, log), kSaved);
  // One entry of 32 bytes, low byte first: d3 07 00 00 is 2003, e3 07 is 2019, e5 07 is 2021, then
  // 7, 12 and 3 in two bytes each. That makes 14, and 18 zero bytes fill the rest.
  std::string want = "d3 07 00 00 e3 07 e5 07 07 00 0c 00 03 00";
  for (int i = 0; i < 18; ++i) want += " 00";
  EXPECT_EQ(testkit::Hex(drive.ReadBytes(kFile)), want);
}

TEST_F(NewArrivals, TheSaveMergesWhatOthersAppendedAndRefusesARewrite) {
  ThreePairs();
  data.States({{310}});
  data.TitledPair(310, u"海辺");
  const std::string two = runtime::EncodeNewArrivals({Entry(2001, 2020, 2020, 4), Entry(2002)});
  {
    drive.WriteBytes(kFile, two);
    const LoadedNewArrivals loaded = LoadNewArrivals();
    // Others append after this list was loaded. The file still begins with what was loaded, so the
    // save writes the grid and then the two new entries; 2002, deleted in the grid, does not come
    // back.
    ASSERT_EQ(runtime::AppendNewArrival(Entry(2003)), 0);
    ASSERT_EQ(runtime::AppendNewArrival(Entry(310)), 0);
    NewArrivalGrid grid = Shown(loaded, 0).grid;
    ToggleMark(grid, 1);
    BlankMarked(grid);
    ASSERT_EQ(SaveNewArrivals(grid, loaded, log), kSaved);
    EXPECT_EQ(FileNumbers(drive), (std::vector<int32_t>{2001, 2003, 310}));
  }
  {
    // Loaded while a peer's entry was half written: it is carried over
    // whole once finished, with what came after it.
    const std::string third = runtime::EncodeNewArrivals({Entry(2003)});
    // Ten of the entry's 32 bytes. The load counts whole entries only, so the carried-over part
    // has to start at byte 64 and not at 74, or the entry would lose its beginning and all behind
    // it would be shifted.
    drive.WriteBytes(kFile, two + third.substr(0, 10));
    const LoadedNewArrivals loaded = LoadNewArrivals();
    EXPECT_EQ(loaded.lines.size(), 2u);
    ASSERT_EQ(fs::AppendFile(kFile, third.substr(10)), 0);
    ASSERT_EQ(runtime::AppendNewArrival(Entry(310)), 0);
    ASSERT_EQ(SaveNewArrivals(Shown(loaded, 0).grid, loaded, log), kSaved);
    // Four whole entries and no stray bytes from the half that was there at loading.
    EXPECT_EQ(drive.ReadBytes(kFile).size(), 4u * 32u);
    EXPECT_EQ(FileNumbers(drive), (std::vector<int32_t>{2001, 2002, 2003, 310}));
  }
  {
    drive.WriteBytes(kFile, two);
    const LoadedNewArrivals loaded = LoadNewArrivals();
    const std::string rewritten = runtime::EncodeNewArrivals({Entry(2002)});
    // Now the loaded entries are no longer at the start of the file: the save is refused and the
    // other content stays byte for byte.
    drive.WriteBytes(kFile, rewritten);
    EXPECT_EQ(SaveNewArrivals(Shown(loaded, 0).grid, loaded, log), kSaveStale);
    EXPECT_TRUE(testkit::BytesEqual(rewritten, drive.ReadBytes(kFile)));
  }
  {
    drive.WriteBytes(kFile, two);
    const LoadedNewArrivals loaded = LoadNewArrivals();
    std::filesystem::remove(drive.Host(kFile));
    // A folder that is not empty can be neither replaced nor simply deleted, so the write has to
    // fail.
    std::filesystem::create_directories(drive.Host(kFile) / "inside");
    EXPECT_EQ(SaveNewArrivals(Shown(loaded, 0).grid, loaded, log), kSaveFailed);
    EXPECT_TRUE(std::filesystem::is_directory(drive.Host(kFile) / "inside"));
    const std::vector<std::u16string> lines = LogLines();
    ASSERT_EQ(lines.size(), 1u);
    const std::vector<std::u16string> f = text::SplitCommaText(lines[0]);
    ASSERT_GE(f.size(), 4u);
    EXPECT_NE(lines[0].find(u"新着記録失敗"), std::u16string::npos);
    // The record gives the result -1, then number and class group of the first entry.
    EXPECT_NE(lines[0].find(u"-1，2001/4"), std::u16string::npos) << std::string(lines[0].begin(), lines[0].end());
  }
}

// Two terminals that loaded the same list and save at the same moment:
// under the file's lock the second re-reads the first one's file and is
// refused as stale, so neither loses the other's save unnoticed. A lock
// another terminal holds leaves the file as it is.
TEST_F(NewArrivals, TwoSaversAtOnceUnderTheFilesLock) {
  ThreePairs();
  // The lock file is created in this folder, which therefore has to exist first.
  ASSERT_EQ(fs::CreateDirectories(runtime::kLockFolder), 0);
  const std::u16string lock = runtime::LockFilePath(kNewArrivalLock);
  // Stands for one terminal with exclusive control on. The wait decides what a held lock means:
  // with 0 seconds the save gives up at once.
  const auto terminal = [](int32_t number, int32_t wait) {
    auto s = std::make_unique<runtime::ProgramServices>(runtime::ServiceProfileOf(u"bx41siryou"));
    s->values.ExclusiveMode = 1;
    s->values.TerminalNumber = number;
    s->values.LockWaitSeconds = wait;
    return s;
  };
  const std::string three = runtime::EncodeNewArrivals({Entry(2001), Entry(2002), Entry(2003)});
  {
    drive.WriteBytes(kFile, three);
    const LoadedNewArrivals loaded = LoadNewArrivals();
    // A lock in the name of terminal 7, which nobody releases during the test.
    drive.WriteBytes(lock, "7\r\n");
    auto one = terminal(1, 0);
    EXPECT_EQ(SaveNewArrivals(Shown(loaded, 0).grid, loaded, *one), kSaveFailed);
    EXPECT_TRUE(testkit::BytesEqual(three, drive.ReadBytes(kFile)));
    EXPECT_EQ(drive.ReadBytes(lock), "7\r\n") << "another terminal's lock stays";
    // Removed by hand, so that the two savers below find the lock free.
    ASSERT_EQ(fs::DeleteFile(lock), 0);
  }
  {
    drive.WriteBytes(kFile, three);
    const LoadedNewArrivals loaded = LoadNewArrivals();
    // Terminal 1 drops the first row, terminal 2 the second.
    NewArrivalGrid grids[2] = {Shown(loaded, 0).grid, Shown(loaded, 0).grid};
    for (int t = 0; t < 2; ++t) {
      // Terminal index t marks row t, so the file tells afterwards whose save went through.
      ToggleMark(grids[t], t);
      BlankMarked(grids[t]);
    }
    // With five seconds to wait, the slower one gets the lock after the first is done and is
    // refused for the changed file, not for the held lock.
    std::unique_ptr<runtime::ProgramServices> services[2] = {terminal(1, 5), terminal(2, 5)};
    int results[2] = {1, 1};
    // Holds both threads until the second has arrived, so that the saves really meet.
    std::latch go(2);
    std::thread savers[2];
    for (int t = 0; t < 2; ++t) {
      // Each thread has its own grid, services and result slot; the loaded list is shared but
      // constant.
      savers[t] = std::thread([&, t] {
        go.arrive_and_wait();
        results[t] = SaveNewArrivals(grids[t], loaded, *services[t]);
      });
    }
    // The results may be read only after both threads have ended.
    for (std::thread& s : savers) s.join();
    // Which terminal wins is open, so the counts are checked: one saved and one stale.
    ASSERT_EQ(std::count(results, results + 2, kSaved), 1) << results[0] << " " << results[1];
    ASSERT_EQ(std::count(results, results + 2, kSaveStale), 1);
    const int won = results[0] == kSaved ? 0 : 1;
    // If the first won, 2001 is gone; if the second won, 2002 is gone.
    EXPECT_EQ(FileNumbers(drive), won == 0 ? (std::vector<int32_t>{2002, 2003}) : (std::vector<int32_t>{2001, 2003}));
    EXPECT_FALSE(fs::FileExists(lock)) << "released after the save";
  }
}

TEST_F(NewArrivals, TheStoredClassGroupIsKeptAndForeignValuesAreBroughtInRange) {
  data.States({{2001}, {2002}});
  data.Holding(2001, u"00,002001,$bE,$$");
  data.Bib(2001, u"00,002001,$T1絵本,$$");
  data.TitledPair(2002, u"古い本");
  // The stored group 7 stays, although the save's own rule would make 0 of the class "E". For
  // 2002, 1850 becomes 0 and 12 becomes 10, and the acceptance year 2020 is lost because the row
  // shows no date; 5 and 2 are in range.
  drive.WriteBytes(kFile, runtime::EncodeNewArrivals({Entry(2001, 0, 0, 7), Entry(2002, 1850, 2020, 12, 5, 2)}));
  const LoadedNewArrivals loaded = LoadNewArrivals();
  ASSERT_EQ(SaveNewArrivals(Shown(loaded, 0).grid, loaded, log), kSaved);
  EXPECT_EQ(testkit::Hex(drive.ReadBytes(kFile)),
            testkit::Hex(runtime::EncodeNewArrivals({Entry(2001, 0, 0, 7), Entry(2002, 0, 0, 10, 5, 2)})));
  // The acceptance year comes from the row's date text, as shown.
  // A row without a class group number falls back on its class text.
  NewArrivalRow row;
  row[1] = u"12";
  row[4] = u"913.6";
  EXPECT_EQ(EntryOfRow(row).classGroup, 9);
}

TEST_F(NewArrivals, DuplicatesNewestAndSortOrders) {
  data.States({{2001, 1}, {2002, 1}, {2003, 1}, {2004, 1}});
  data.TitledPair(2001, u"一");
  data.TitledPair(2002, u"二");
  data.Holding(2003, u"00,002003,$u2021/4/5,$$");
  data.Bib(2003, u"00,002003,$T1三,$$");
  data.Holding(2004, u"00,002004,$u2021/4/5,$$");
  data.Bib(2004, u"00,002004,$T1四,$$");
  drive.WriteBytes(kFile, runtime::EncodeNewArrivals({Entry(2001), Entry(2002), Entry(2001), Entry(2001), Entry(2002)}));
  {
    const LoadedNewArrivals loaded = LoadNewArrivals();
    NewArrivalGrid grid = Shown(loaded, 0).grid;
    // Returns the rows that are left, 2, and not the three that were blanked.
    EXPECT_EQ(BlankDuplicates(grid), 2);
    EXPECT_EQ(GridColumn(grid, 1), (std::vector<std::u16string>{u"002001", u"002002"}));
  }
  // 2003 and 2004 share an acceptance date and 2001 has none. Order 3 puts the undated row last
  // and 2004 before 2003; order 2 gives exactly the reverse.
  drive.WriteBytes(kFile, runtime::EncodeNewArrivals({Entry(2004), Entry(2001), Entry(2003)}));
  const LoadedNewArrivals loaded = LoadNewArrivals();
  EXPECT_EQ(GridColumn(Shown(loaded, 2).grid, 1), (std::vector<std::u16string>{u"002001", u"002003", u"002004"}));
  EXPECT_EQ(GridColumn(Shown(loaded, 3).grid, 1), (std::vector<std::u16string>{u"002004", u"002003", u"002001"}));
  EXPECT_EQ(GridColumn(Shown(loaded, 1).grid, 1), (std::vector<std::u16string>{u"002004", u"002003", u"002001"}));
}

TEST_F(NewArrivals, KeepNewestAndTheFiveThousandRows) {
  // 260 records of block 0 with acceptance dates on different days.
  std::vector<runtime::NewArrivalEntry> entries;
  for (int32_t n = 1; n <= 260; ++n) {
    data.State({n});
    const std::u16string head = u"00," + text::ZeroPad(n, 6);
    // One month for each number, so that dates rise with it: 1 gets 2000/1/1 and 260 gets
    // 2021/8/1, from 259 / 12 = 21 and 259 % 12 + 1 = 8.
    const int day = n - 1;
    data.Holding(n, head + u",$u" + text::IntToText(2000 + day / 12) + u"/" + text::IntToText(day % 12 + 1) +
                        u"/1,$$");
    data.Bib(n, head + u",$T1本,$$");
    entries.push_back(Entry(n));
  }
  drive.WriteBytes(kFile, runtime::EncodeNewArrivals(entries));
  {
    const LoadedNewArrivals loaded = LoadNewArrivals();
    NewArrivalGrid grid = Shown(loaded, 3).grid;
    // The newest rows are on top, so keeping 200 of 260 leaves 260 down to 61.
    EXPECT_EQ(BlankBeyond(grid, 200), 200);
    const std::vector<std::u16string> kept = GridColumn(grid, 1);
    EXPECT_EQ(kept.front(), u"000260");
    EXPECT_EQ(kept.back(), u"000061");
  }
  // 5003 usable entries: the same records over again.
  entries.clear();
  for (int i = 0; i < 5003; ++i) entries.push_back(Entry(i % 260 + 1));
  drive.WriteBytes(kFile, runtime::EncodeNewArrivals(entries));
  const LoadedNewArrivals loaded = LoadNewArrivals();
  ASSERT_EQ(loaded.lines.size(), 5003u);
  ShownNewArrivals shown = Shown(loaded, 0);
  // The grid stops at 5000 and reports the overflow, while the loaded list still has all 5003
  // lines. The save goes by the grid, so it writes 5000 entries.
  EXPECT_EQ(shown.count, 5000);
  EXPECT_TRUE(shown.overflow);
  ASSERT_EQ(SaveNewArrivals(shown.grid, loaded, log), kSaved);
  EXPECT_EQ(FileNumbers(drive).size(), 5000u);

  // Candidates go in only while fewer than 5000 rows are filled.
  shown.grid[4999] = NewArrivalRow{};
  std::vector<std::u16string> candidates = {u"1,a,,,,,1,0,0,10,0,0,,,", u"2,b,,,,,2,0,0,10,0,0,,,",
                                            u"3,c,,,,,3,0,0,10,0,0,,,"};
  // The positions are taken in the order given, so "3" gets the free row. The two that do not fit
  // stay in their old order.
  const AddedCandidates added = AddCandidates(shown.grid, candidates, {2, 1, 0});
  EXPECT_EQ(added.added, 1);
  EXPECT_TRUE(added.left);
  EXPECT_EQ(shown.grid[4999][1], u"3");
  EXPECT_EQ(candidates, (std::vector<std::u16string>{u"1,a,,,,,1,0,0,10,0,0,,,", u"2,b,,,,,2,0,0,10,0,0,,,"}));
}

TEST_F(NewArrivals, IndexLookupForBothTargets) {
  ThreePairs();
  data.States({{310}, {45}, {77}});
  data.Holding(310, u"00,000310,$G1,$$");
  data.Bib(310, u"00,000310,$T1海辺,$b468,$$");
  // Numbers and words repeat here on purpose: 2003 and 310 must come out once each, in the order
  // of their first line. 77 is listed under another word, and 45 has no pair in this catalogue.
  drive.WriteBytes(u"D:" + runtime::BucketPath(u"海辺"),
                   testkit::Cp932Lines({u"2003,海辺の図鑑,1", u"310,海辺,1", u"2003,海辺図鑑,1", u"45,海辺の家,1,x",
                                        u"77,うみべ,1", u"310,海辺の本,1", u"2003,海辺,1", u"310,海辺,1"}));
  EXPECT_EQ(runtime::BucketPath(u"海辺"), u"\\BXIDX\\119\\31\\58");
  std::vector<std::u16string> list;
  EXPECT_EQ(SearchIndexTree(u"海辺", LookupTarget::kHoldingsList, list), 2);
  // A line for the holdings list has class and title joined by a slash. The class of 310 is from
  // the bibliographic record, as its holding has none.
  EXPECT_EQ(list, (std::vector<std::u16string>{u"2003,E/海辺の図鑑,0,0", u"310,468/海辺,0,0"}));

  std::vector<std::u16string> candidates = {u"x"};
  // The hyphen in the search word does not count. For this target the hits go in behind what is in
  // the list, and the result is the new length: "x" and two hits make 3.
  EXPECT_EQ(SearchIndexTree(u"海-辺", LookupTarget::kNewArrivals, candidates), 3);
  ASSERT_EQ(candidates.size(), 3u);
  EXPECT_EQ(candidates[1], u"2003,海辺の図鑑,,E,2019.3,2021/04/05,2003,2019,2021,7,12,3,,川口,みなと社");
  EXPECT_EQ(text::SplitCommaText(candidates[2])[0], u"310");
  EXPECT_EQ(text::SplitCommaText(candidates[2])[3], u"468");

  EXPECT_EQ(runtime::BucketPath(u"9784"), u"\\BXIDX\\57\\0\\55");
  // No index file was written for this word: the result is -1, and the list keeps its two lines
  // from the earlier search.
  EXPECT_EQ(SearchIndexTree(u"978-4", LookupTarget::kHoldingsList, list), -1);
  EXPECT_EQ(list.size(), 2u);
  // One character alone is too short to look up, and "--" has nothing left without its hyphens;
  // both give 0, not the -1 of a missing index file.
  EXPECT_EQ(SearchIndexTree(u"海", LookupTarget::kHoldingsList, list), 0);
  EXPECT_EQ(SearchIndexTree(u"--", LookupTarget::kHoldingsList, list), 0);
  EXPECT_EQ(SearchIndexTree(u"海辺x", LookupTarget::kHoldingsList, list), 2);
}

TEST_F(NewArrivals, ImportOfTheEarlierVersion) {
  ThreePairs();
  // Two entries the import must pass over: 2006 for the $U1 in its holding, 4000 for its state 0.
  data.States({{2006}, {4000, 0}});
  data.Holding(2006, u"00,002006,$U1,$$");
  data.Bib(2006, u"00,002006,$T1除いた本,$$");
  auto old = [](std::initializer_list<int32_t> numbers) {
    std::string b;
    for (int32_t n : numbers) {
      for (int i = 0; i < 4; ++i) b += char((uint32_t(n) >> (8 * i)) & 0xff);
      // Four bytes other than zero follow each number, to show that they are not taken over.
      b += std::string("\x01\x02\x03\x04", 4);
    }
    return b;
  };
  const std::u16string chosen = u"D:\\USB\\新着";
  drive.WriteBytes(chosen, old({2003, 2006, 4000}));
  drive.WriteBytes(kFile, "");
  // Starts as true, so the check below proves that the import sets it to false when it finds the
  // file.
  bool missing = true;
  const int n = ImportOldNewArrivals(chosen, log, missing);
  EXPECT_EQ(n, 1);
  EXPECT_FALSE(missing);
  EXPECT_EQ(ImportMessage(n, missing), u"新着データを 1件 追加しました。\n新着データを再読み込みします。");
  // Years, group, shelving and material type come from the catalogue's record of 2003.
  EXPECT_EQ(testkit::Hex(drive.ReadBytes(kFile)),
            testkit::Hex(runtime::EncodeNewArrivals({Entry(2003, 2019, 2021, 7, 12, 3)})));

  const std::string before = drive.ReadBytes(kFile);
  // A count of 0 alone could also mean that no entry was usable; the flag tells that the chosen
  // file is not there.
  EXPECT_EQ(ImportOldNewArrivals(u"D:\\USB\\gone", log, missing), 0);
  EXPECT_TRUE(missing);
  EXPECT_EQ(ImportMessage(0, true), kImportFileMissing);
  EXPECT_TRUE(testkit::BytesEqual(before, drive.ReadBytes(kFile)));

  std::filesystem::remove(drive.Host(kFile));
  // The old file can be read but the list cannot be extended, which gives -1 and the message for a
  // failed write.
  std::filesystem::create_directories(drive.Host(kFile));
  EXPECT_EQ(ImportOldNewArrivals(chosen, log, missing), -1);
  EXPECT_EQ(ImportMessage(-1, false), kImportNotWritten);
  EXPECT_TRUE(std::filesystem::is_directory(drive.Host(kFile)));
}

}  // namespace
}  // namespace catalogue::siryou

#include "runtime/records/catalogue_records.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "platform/fs/files.h"
#include "platform/fs/host_file.h"
#include "platform/text/search.h"
#include "platform/text/unicode.h"
#include "runtime/records/record_state.h"
#include "runtime/files/tagged_fields.h"
#include "testkit/bytes.h"
#include "testkit/temp_drive.h"

namespace runtime {
namespace {

constexpr std::u16string_view kBibFolder = u"\\BXDAT\\ZBDATA41";
constexpr std::u16string_view kHoldingFolder = u"\\BXDAT\\ZLDATA41";

// The units of one slot of a block file's bytes.
std::u16string SlotUnits(const std::string& block, int slot, int units) {
  return text::FromUtf16Le(std::string_view(block).substr(static_cast<size_t>(slot) * units * 2, units * 2));
}

std::u16string BlankUnits(std::u16string_view head, int units) {
  std::u16string r(head);
  r.resize(units - 2, u' ');
  return r + u"\r\n";
}

TEST(RecordPlace, SlotAndBlockOfTheEdgeNumbers) {
  struct Case {
    int32_t n;
    int block, slot;
  };
  const Case kCases[] = {{1, 0, 0}, {1000, 0, 999}, {1001, 1, 0}, {999999, 999, 998}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.n);
    EXPECT_EQ(PlaceOf(c.n).block, c.block);
    EXPECT_EQ(PlaceOf(c.n).slot, c.slot);
  }
  EXPECT_EQ(BlockFilePath(RecordKind::kBib, 12), u"\\BXDAT\\ZBDATA41\\BSYOSIn12");
  EXPECT_EQ(BlockFilePath(RecordKind::kHolding, 0), u"\\BXDAT\\ZLDATA41\\LSYOSIn0");
}

class CatalogueRecordFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(fs::CreateDirectories(kBibFolder), 0);
    ASSERT_EQ(fs::CreateDirectories(kHoldingFolder), 0);
  }
  testkit::TempDrive drive_;
};

TEST_F(CatalogueRecordFiles, FirstWriteCreatesTheWholeBlockOfBlankRecords) {
  const std::u16string text = RecordTextBuilder(5).Add(u"T1", u"吾輩は猫である").Text();
  ASSERT_EQ(WriteBibRecord(5, text), 0);

  const std::string block = drive_.ReadBytes(u"\\BXDAT\\ZBDATA41\\BSYOSIn0");
  ASSERT_EQ(block.size(), 4096000u);
  EXPECT_FALSE(drive_.Exists(u"\\BXDAT\\ZBDATA41\\BSYOSIn1"));
  EXPECT_EQ(SlotUnits(block, 0, 2048), BlankUnits(u"00,000001", 2048));
  EXPECT_EQ(SlotUnits(block, 3, 2048), BlankUnits(u"00,000004", 2048));
  EXPECT_EQ(SlotUnits(block, 5, 2048), BlankUnits(u"00,000006", 2048));
  EXPECT_EQ(SlotUnits(block, 999, 2048), BlankUnits(u"00,001000", 2048));

  std::u16string expected = u"00,000005" + text + u"\r\n";
  expected.resize(2046, u'\0');
  expected += u"\r\n";
  EXPECT_EQ(SlotUnits(block, 4, 2048), expected);
}

TEST_F(CatalogueRecordFiles, HoldingWriteOfTheFirstNumberOfBlockOne) {
  ASSERT_EQ(WriteHoldingRecord(1001, RecordTextBuilder(1001).Add(u"q", u"1:図書").Text()), 0);
  const std::string block = drive_.ReadBytes(u"\\BXDAT\\ZLDATA41\\LSYOSIn1");
  ASSERT_EQ(block.size(), 1024000u);
  EXPECT_FALSE(drive_.Exists(u"\\BXDAT\\ZLDATA41\\LSYOSIn0"));
  EXPECT_EQ(SlotUnits(block, 0, 512).substr(0, 29), std::u16string(u"00,001001,$v1001,$q1:図書,$$\r\n") + u'\0');
  EXPECT_EQ(SlotUnits(block, 999, 512), BlankUnits(u"00,002000", 512));
}

TEST_F(CatalogueRecordFiles, TextOfFullCapacityFitsAndOneUnitMoreIsRefused) {
  struct Case {
    RecordKind kind;
    int32_t n;
    int units;
    int capacity;
  };
  const Case kCases[] = {{RecordKind::kBib, 7, 2048, 2035}, {RecordKind::kHolding, 7, 512, 499}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.units);
    auto write = [&](std::u16string_view t) {
      return c.kind == RecordKind::kBib ? WriteBibRecord(c.n, t) : WriteHoldingRecord(c.n, t);
    };
    const std::u16string path = BlockFilePath(c.kind, 0);
    EXPECT_EQ(write(std::u16string(c.capacity + 1, u'x')), kRecordTextTooLong);
    EXPECT_FALSE(fs::FileExists(path));  // refused before the block is made

    const std::u16string full(c.capacity, u'x');
    ASSERT_EQ(write(full), 0);
    const std::u16string slot = SlotUnits(drive_.ReadBytes(path), 6, c.units);
    EXPECT_EQ(slot, u"00,000007" + full + u"\r\n\r\n");
    EXPECT_EQ(slot.find(u'\0'), std::u16string::npos);

    EXPECT_EQ(write(full + u"y"), kRecordTextTooLong);
    EXPECT_EQ(SlotUnits(drive_.ReadBytes(path), 6, c.units), slot);  // the stored record stays
  }
}

TEST_F(CatalogueRecordFiles, NumbersOutsideTheRangeTouchNoFile) {
  for (int32_t n : {0, -1, 1000000, INT32_MIN}) {
    SCOPED_TRACE(n);
    EXPECT_EQ(WriteBibRecord(n, u",$v1,$$"), kRecordNumberOutOfRange);
    EXPECT_EQ(WriteHoldingRecord(n, u",$v1,$$"), kRecordNumberOutOfRange);
    RecordMemo memo{u"before", u"before", u"", false};
    EXPECT_EQ(ReadBibRecord(n, memo), kRecordNumberOutOfRange);
    EXPECT_EQ(memo.memo, u"before");
  }
  EXPECT_TRUE(fs::List(kBibFolder, u"*").empty());
  EXPECT_TRUE(fs::List(kHoldingFolder, u"*").empty());
}

TEST_F(CatalogueRecordFiles, HalfWidthBlanksNeverReachTheFile) {
  const std::u16string text = RecordTextBuilder(3).Add(u"T1", u"A B").Add(u"A1", u"x,y").Text();
  EXPECT_EQ(text, u",$v3,$T1A　B,$A1x，y,$$");
  ASSERT_EQ(WriteBibRecord(3, u",$v3,$T1C D,$$"), 0);
  RecordMemo memo;
  ASSERT_EQ(ReadBibRecord(3, memo), 1);
  EXPECT_EQ(memo.memo, u"00,000003,$v3,$T1C　D,$$\r\n");
}

TEST_F(CatalogueRecordFiles, AnExistingBlockKeepsItsOtherRecords) {
  ASSERT_EQ(WriteBibRecord(1, u",$v1,$T1一,$$"), 0);
  ASSERT_EQ(WriteBibRecord(2, u",$v2,$T1二,$$"), 0);
  RecordMemo memo;
  ASSERT_EQ(ReadBibRecord(1, memo), 1);
  EXPECT_EQ(memo.memo, u"00,000001,$v1,$T1一,$$\r\n");
  EXPECT_EQ(drive_.ReadBytes(u"\\BXDAT\\ZBDATA41\\BSYOSIn0").size(), 4096000u);
}

TEST_F(CatalogueRecordFiles, NewBlocksWithoutHardLinksAreNeverSeenPartAndLoseNoRecord) {
  // Two terminals write the first records of the same new blocks at once,
  // while a reader polls the block's name: the block appears whole, and
  // the record written into it by the one that did not create it stays.
  struct Case {
    const char* name;
    int link, noReplace;  // errno of link(2) and of the no-replace rename
    int result;
  };
  const Case kCases[] = {
      {"hard links", 0, 0, 0},
      {"no hard links", EPERM, 0, 0},
      {"neither", EPERM, EINVAL, kBlockNotCreated},
  };
  constexpr int kBlocks = 4;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(fs::RemoveTree(kBibFolder), 0);
    ASSERT_EQ(fs::CreateDirectories(kBibFolder), 0);
    fs::host::SetLinkFault(c.link);
    fs::host::SetNoReplaceRenameFault(c.noReplace);
    const pid_t other = ::fork();
    ASSERT_GE(other, 0);
    if (other == 0) {
      int failed = 0;
      for (int b = 0; b < kBlocks; ++b) {
        const int32_t n = b * 1000 + 2;
        failed += WriteBibRecord(n, u",$v" + text::IntToText(n) + u",$T1二,$$") != c.result;
      }
      ::_exit(failed);
    }
    std::atomic<bool> stop{false}, partial{false};
    std::thread reader([&] {
      while (!stop) {
        for (int b = 0; b < kBlocks; ++b) {
          struct stat st;
          const auto host = drive_.Host(BlockFilePath(RecordKind::kBib, b));
          if (::stat(host.c_str(), &st) == 0 && st.st_size != 4096000) partial = true;
        }
      }
    });
    int failed = 0;
    for (int b = 0; b < kBlocks; ++b) {
      const int32_t n = b * 1000 + 1;
      failed += WriteBibRecord(n, u",$v" + text::IntToText(n) + u",$T1一,$$") != c.result;
    }
    int status = 0;
    ASSERT_EQ(::waitpid(other, &status, 0), other);
    stop = true;
    reader.join();
    fs::host::SetLinkFault(0);
    fs::host::SetNoReplaceRenameFault(0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(failed, 0);
    EXPECT_FALSE(partial);
    if (c.result != 0) {
      EXPECT_TRUE(fs::List(kBibFolder, u"*").empty());
      continue;
    }
    for (int b = 0; b < kBlocks; ++b) {
      for (int32_t n : {b * 1000 + 1, b * 1000 + 2}) {
        RecordMemo memo;
        ASSERT_EQ(ReadBibRecord(n, memo), 1);
        EXPECT_TRUE(IsRegisteredText(memo.memo)) << n;
      }
    }
  }
}

TEST_F(CatalogueRecordFiles, ReadsFollowABlockReplacedMeanwhile) {
  // A reader keeps its block open between reads; a restore that puts
  // another block file under the name is read from the next call on.
  ASSERT_EQ(WriteBibRecord(1, u",$v1,$T1古,$$"), 0);
  RecordMemo memo;
  ASSERT_EQ(ReadBibRecord(1, memo), 1);
  EXPECT_EQ(memo.memo, u"00,000001,$v1,$T1古,$$\r\n");
  const std::string old = drive_.ReadBytes(u"\\BXDAT\\ZBDATA41\\BSYOSIn0");
  ASSERT_EQ(WriteBibRecord(1, u",$v1,$T1新,$$"), 0);
  const std::string fresh = drive_.ReadBytes(u"\\BXDAT\\ZBDATA41\\BSYOSIn0");
  for (const std::string* bytes : {&old, &fresh}) {
    ASSERT_EQ(fs::WriteFile(u"\\BXDAT\\ZBDATA41\\BSYOSIn0", *bytes), 0);
    ASSERT_EQ(ReadBibRecord(1, memo), 1);
    EXPECT_EQ(memo.memo, bytes == &old ? u"00,000001,$v1,$T1古,$$\r\n" : u"00,000001,$v1,$T1新,$$\r\n");
  }
  ASSERT_EQ(fs::DeleteFile(u"\\BXDAT\\ZBDATA41\\BSYOSIn0"), 0);
  memo.memo = u"kept";
  EXPECT_EQ(ReadBibRecord(1, memo), 0);  // no block file: the memo stays
  EXPECT_EQ(memo.memo, u"kept");
}

// The one-record readers keep their block open: a change of drive, by any
// call, is seen at the next read, and so is a block put over the one kept,
// or its removal.
TEST_F(CatalogueRecordFiles, OneRecordReadsFollowTheCurrentDrive) {
  const std::filesystem::path bin = drive_.Root() / "D" / "BX41" / "Bin", c = drive_.Root() / "C";
  ASSERT_EQ(WriteBibRecord(1, u",$v1,$T1D,$$"), 0);
  const std::string onD = drive_.ReadBytes(u"D:\\BXDAT\\ZBDATA41\\BSYOSIn0");
  ASSERT_EQ(fs::SetCurrentDirectory(u"C:\\"), 0);
  ASSERT_EQ(fs::CreateDirectories(kBibFolder), 0);
  ASSERT_EQ(WriteBibRecord(1, u",$v1,$T1C,$$"), 0);
  struct Step {
    const char* name;
    std::function<void()> change;
    int read;
    const char16_t* title;  // null: the memo as it was
  };
  const Step kSteps[] = {
      {"on C:", [] {}, 1, u"C"},
      {"chdir(2) to D:", [&] { EXPECT_EQ(::chdir(bin.c_str()), 0); }, 1, u"D"},
      {"std::filesystem to C:", [&] { std::filesystem::current_path(c); }, 1, u"C"},
      {"D:'s block put over C:'s",
       [&] { EXPECT_EQ(fs::WriteFile(u"C:\\BXDAT\\ZBDATA41\\BSYOSIn0", onD), 0); }, 1, u"D"},
      {"C:'s block removed", [] { EXPECT_EQ(fs::DeleteFile(u"C:\\BXDAT\\ZBDATA41\\BSYOSIn0"), 0); }, 0, nullptr},
      {"back on D:", [] { EXPECT_EQ(fs::SetCurrentDirectory(u"D:\\BX41"), 0); }, 1, u"D"},
  };
  RecordMemo memo;
  for (const Step& step : kSteps) {
    SCOPED_TRACE(step.name);
    step.change();
    memo.memo = u"kept";
    EXPECT_EQ(ReadBibRecord(1, memo), step.read);
    EXPECT_EQ(memo.memo, step.title == nullptr ? std::u16string(u"kept")
                                               : u"00,000001,$v1,$T1" + std::u16string(step.title) + u",$$\r\n");
  }
}

TEST_F(CatalogueRecordFiles, MissingFolderIsReportedAsBlockNotCreated) {
  ASSERT_EQ(fs::RemoveTree(kHoldingFolder), 0);
  EXPECT_EQ(WriteHoldingRecord(1, u",$v1,$$"), kBlockNotCreated);
}

TEST_F(CatalogueRecordFiles, ReadsOfWrittenAndBlankRecords) {
  ASSERT_EQ(WriteBibRecord(10, u",$v10,$T1題,$$"), 0);
  RecordMemo memo;
  ASSERT_EQ(ReadBibRecord(10, memo), 1);
  EXPECT_EQ(memo.memo, u"00,000010,$v10,$T1題,$$\r\n");
  EXPECT_EQ(memo.current, memo.memo);
  EXPECT_TRUE(IsRegisteredText(memo.memo));

  ASSERT_EQ(ReadBibRecord(11, memo), 1);
  EXPECT_EQ(memo.memo, BlankUnits(u"00,000011", 2048));  // all 2048 units, no NUL
  EXPECT_FALSE(IsRegisteredText(memo.memo));
}

// Each program's form of the readers, in the situations that tell them apart.
TEST_F(CatalogueRecordFiles, ReaderFormsGiveTheirProgramsResults) {
  ASSERT_EQ(WriteHoldingRecord(1, u",$v1,$T本 題,$$"), 0);  // block 0 written
  // Block 1 is a short file: its slot 0 cannot be read whole.
  drive_.WriteBytes(u"\\BXDAT\\ZLDATA41\\LSYOSIn1", std::string(100, 'x'));
  // Block 2 does not exist.
  struct Case {
    const char* name;
    const RecordReadForm* form;
    int read, missing, shortRead;
  };
  const Case kCases[] = {
      {"standard", &kStandardRead, 1, 0, -2},
      {"catalogue", &kCatalogueHoldingRead, 0, -1, -2},
      {"loan desk", &kLoanDeskRead, 0, -1, -3},
      {"converter32", &kConverter32Read, 0, -1, -3},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    RecordMemo memo{u"old", u"old", u"old", false};
    EXPECT_EQ(ReadHoldingRecord(2001, memo, *c.form), c.missing);
    EXPECT_EQ(memo.memo, u"old");
    EXPECT_EQ(memo.current, u"old");
    EXPECT_EQ(ReadHoldingRecord(1001, memo, *c.form), c.shortRead);
    EXPECT_EQ(memo.memo, u"old");
    EXPECT_EQ(ReadHoldingRecord(1, memo, *c.form), c.read);
    EXPECT_EQ(memo.memo, u"00,000001,$v1,$T本　題,$$\r\n");
    EXPECT_EQ(memo.buffer.size(), 512u);
  }
  RecordMemo memo{u"old", u"old", u"old", false};
  EXPECT_EQ(ReadHoldingRecord(0, memo, kLoanDeskRead), -1);
  EXPECT_EQ(memo.buffer, std::u16string(512, u'\0'));  // cleared before the tests
}

TEST_F(CatalogueRecordFiles, CatalogueBibFormShowsBlanksAsUnderscores) {
  ASSERT_EQ(WriteBibRecord(1, u",$v1,$$"), 0);
  RecordMemo memo;
  ASSERT_EQ(ReadBibRecord(2, memo, kCatalogueBibRead), 0);
  EXPECT_EQ(memo.memo, u"00,000002" + std::u16string(2037, u'_') + u"\r\n");
}

TEST_F(CatalogueRecordFiles, StandardFormNormalisesOnlyWhenTheSwitchIsOn) {
  ASSERT_EQ(WriteBibRecord(1, u",$v1,$A1髙橋,$$"), 0);
  VariantPairs pairs;
  pairs.variants.Add(u"髙");
  pairs.standards.Add(u"高");
  RecordMemo memo;
  ASSERT_EQ(ReadBibRecord(1, memo, kStandardRead, &pairs), 1);
  EXPECT_EQ(memo.current, u"00,000001,$v1,$A1髙橋,$$\r\n");
  memo.normalise = true;
  ASSERT_EQ(ReadBibRecord(1, memo, kStandardRead, &pairs), 1);
  EXPECT_EQ(memo.memo, u"00,000001,$v1,$A1髙橋,$$\r\n");
  EXPECT_EQ(memo.current, u"00,000001,$v1,$A1高橋,$$\r\n");
  ASSERT_EQ(ReadBibRecord(1, memo, kConverter32Read, &pairs), 0);
  EXPECT_EQ(memo.current, memo.memo);
}

TEST_F(CatalogueRecordFiles, PreparedBuffersOfTheFirstConverter) {
  BibRecord::Units bib;
  bib.fill(u'\0');
  const std::u16string text = u"99,999999,$v12,$$\r\n";
  std::copy(text.begin(), text.end(), bib.begin());
  ASSERT_EQ(WritePreparedBibRecord(12, bib), 0);
  std::u16string slot = SlotUnits(drive_.ReadBytes(u"\\BXDAT\\ZBDATA41\\BSYOSIn0"), 11, 2048);
  EXPECT_EQ(slot.substr(0, 19), u"00,000012,$v12,$$\r\n");
  EXPECT_EQ(slot.substr(2046), u"\r\n");

  HoldingRecord::Units holding;
  holding.fill(u'h');
  ASSERT_EQ(WritePreparedHoldingRecord(12, holding), 0);
  slot = SlotUnits(drive_.ReadBytes(u"\\BXDAT\\ZLDATA41\\LSYOSIn0"), 11, 512);
  EXPECT_EQ(slot, std::u16string(512, u'h'));  // as it stands
}

TEST_F(CatalogueRecordFiles, WholeBlockReadGivesEverySlotInOrder) {
  std::vector<std::u16string> texts{u"stale"};
  EXPECT_EQ(ReadRecordBlock(RecordKind::kHolding, 0, texts), 0);  // no block file yet
  EXPECT_TRUE(texts.empty());
  ASSERT_EQ(WriteHoldingRecord(2, u",$v2,$$"), 0);
  ASSERT_EQ(ReadRecordBlock(RecordKind::kHolding, 0, texts), 1000);
  EXPECT_EQ(texts[1], u"00,000002,$v2,$$\r\n");
  EXPECT_EQ(texts[999], BlankUnits(u"00,001000", 512));
  // A torn block gives its whole records only.
  drive_.WriteBytes(u"\\BXDAT\\ZLDATA41\\LSYOSIn3", std::string(1024 * 2 + 10, ' '));
  EXPECT_EQ(ReadRecordBlock(RecordKind::kHolding, 3, texts), 2);
}

// One record read by its slot gives the text of the whole block's read: the
// first, a middle and the last slot, a short block (its whole slots, then a
// short read), and a missing block. Blocks of two kinds read one after the
// other share nothing.
TEST_F(CatalogueRecordFiles, OneRecordReadsWhatTheBlockReadGives) {
  for (const int32_t n : {1001, 1500, 2000}) {
    ASSERT_EQ(WriteBibRecord(n, u",$v" + text::IntToText(n) + u",$T1題" + text::IntToText(n) + u",$$"), 0);
  }
  ASSERT_EQ(WriteHoldingRecord(1500, u",$v1500,$Gx,$$"), 0);
  drive_.WriteBytes(u"\\BXDAT\\ZBDATA41\\BSYOSIn4", std::string(4096 * 3 + 100, 'a'));
  struct Case {
    int32_t n;
    int result;  // of ReadBibRecord
  };
  const Case kCases[] = {{1001, 1}, {1500, 1}, {2000, 1}, {1777, 1},
                         {4001, 1}, {4003, 1}, {4004, -2}, {3001, 0}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.n);
    std::vector<std::u16string> block, holdings;
    const int slots = ReadRecordBlock(RecordKind::kBib, PlaceOf(c.n).block, block);
    (void)ReadRecordBlock(RecordKind::kHolding, PlaceOf(c.n).block, holdings);
    RecordMemo memo;
    EXPECT_EQ(ReadBibRecord(c.n, memo), c.result);
    if (c.result == 1) {
      ASSERT_LT(PlaceOf(c.n).slot, slots);
      EXPECT_EQ(memo.memo, block[static_cast<size_t>(PlaceOf(c.n).slot)]);
    } else {
      EXPECT_LE(slots, std::max(0, PlaceOf(c.n).slot));
    }
  }
}

// A walk reader gives what the one-record readers give, record by record
// over three blocks newest first (written, blank, short and missing blocks),
// for both kinds and the forms of its callers.
TEST_F(CatalogueRecordFiles, WalkReaderReadsWhatTheOneRecordReadersRead) {
  ASSERT_EQ(WriteBibRecord(1, u",$v1,$T1本 題,$$"), 0);
  ASSERT_EQ(WriteHoldingRecord(1, u",$v1,$u2021/5/20,$$"), 0);
  ASSERT_EQ(WriteBibRecord(2002, u",$v2002,$T1星,$$"), 0);
  ASSERT_EQ(WriteHoldingRecord(1000, u",$v1000,$b913,$$"), 0);
  drive_.WriteBytes(u"\\BXDAT\\ZLDATA41\\LSYOSIn2", std::string(512 * 2 * 3 + 7, 'x'));  // 3 whole slots
  // Block 3 (bibliographic and holdings) and holdings block 2's slot 4 on do not exist or are short.
  // Block 4 is an empty file of both kinds, block 5 a folder.
  drive_.WriteBytes(u"\\BXDAT\\ZLDATA41\\LSYOSIn4", "");
  drive_.WriteBytes(u"\\BXDAT\\ZBDATA41\\BSYOSIn4", "");
  ASSERT_EQ(fs::CreateDirectories(u"\\BXDAT\\ZLDATA41\\LSYOSIn5"), 0);
  ASSERT_EQ(fs::CreateDirectories(u"\\BXDAT\\ZBDATA41\\BSYOSIn5"), 0);
  const std::vector<int32_t> walk{5001, 4002, 4001, 3002, 3001, 2005, 2004, 2003, 2002, 2001, 1000, 999, 2, 1, 0};
  struct Case {
    const char* name;
    RecordKind kind;
    const RecordReadForm* form;
  };
  const Case kCases[] = {
      {"holdings, catalogue", RecordKind::kHolding, &kCatalogueHoldingRead},
      {"bibliographic, catalogue", RecordKind::kBib, &kCatalogueBibRead},
      {"bibliographic, standard", RecordKind::kBib, &kStandardRead},
      {"holdings, loan desk", RecordKind::kHolding, &kLoanDeskRead},
  };
  for (const Case& c : kCases) {
    for (const auto reads : {RecordWalkReader::Reads::kWholeBlocks, RecordWalkReader::Reads::kOneRecordEach}) {
      SCOPED_TRACE(c.name);
      SCOPED_TRACE(reads == RecordWalkReader::Reads::kWholeBlocks ? "whole blocks" : "one record each");
      RecordWalkReader reader(c.kind, reads);
      RecordMemo walked{u"old", u"old", u"old", false}, one = walked;
      for (const int32_t n : walk) {
        SCOPED_TRACE(n);
        EXPECT_EQ(reader.Read(n, walked, *c.form), ReadRecord(c.kind, n, one, *c.form));
        EXPECT_EQ(walked.memo, one.memo);
        EXPECT_EQ(walked.current, one.current);
        EXPECT_EQ(walked.buffer, one.buffer);
      }
    }
  }
  RecordWalkReader reader(RecordKind::kBib);
  RecordMemo memo;
  ASSERT_EQ(reader.Read(1, memo, kCatalogueBibRead), 0);
  EXPECT_EQ(memo.memo, u"00,000001,$v1,$T1本　題,$$\r\n");
  EXPECT_EQ(reader.Read(3001, memo, kCatalogueBibRead), -1);
  EXPECT_EQ(memo.memo, u"00,000001,$v1,$T1本　題,$$\r\n") << "a missing block leaves the memo";
}

// The walk opens a block's file once: a block put under the name while the
// walk is in it is read from the next walk on, or after a restart.
TEST_F(CatalogueRecordFiles, WalkReaderReadsABlockReplacedBetweenTwoWalksAfresh) {
  ASSERT_EQ(WriteBibRecord(1, u",$v1,$T1古,$$"), 0);
  const std::string old = drive_.ReadBytes(u"\\BXDAT\\ZBDATA41\\BSYOSIn0");
  ASSERT_EQ(WriteBibRecord(1, u",$v1,$T1新,$$"), 0);
  const std::string fresh = drive_.ReadBytes(u"\\BXDAT\\ZBDATA41\\BSYOSIn0");
  ASSERT_EQ(fs::WriteFile(u"\\BXDAT\\ZBDATA41\\BSYOSIn0", old), 0);

  RecordWalkReader first(RecordKind::kBib);
  RecordMemo memo;
  ASSERT_EQ(first.Read(2, memo), 1);
  ASSERT_EQ(fs::WriteFile(u"\\BXDAT\\ZBDATA41\\BSYOSIn0", fresh), 0);
  ASSERT_EQ(first.Read(1, memo), 1);
  EXPECT_EQ(memo.memo, u"00,000001,$v1,$T1古,$$\r\n") << "still the block the walk opened";

  RecordWalkReader second(RecordKind::kBib);
  ASSERT_EQ(second.Read(1, memo), 1);
  EXPECT_EQ(memo.memo, u"00,000001,$v1,$T1新,$$\r\n");
  first.Restart();
  ASSERT_EQ(first.Read(1, memo), 1);
  EXPECT_EQ(memo.memo, u"00,000001,$v1,$T1新,$$\r\n");

  // A block gone and then come back, and a folder in its place.
  ASSERT_EQ(fs::DeleteFile(u"\\BXDAT\\ZBDATA41\\BSYOSIn0"), 0);
  RecordWalkReader third(RecordKind::kBib);
  EXPECT_EQ(third.Read(1, memo), 0);
  ASSERT_EQ(fs::CreateDirectories(u"\\BXDAT\\ZBDATA41\\BSYOSIn0"), 0);
  third.Restart();
  EXPECT_EQ(third.Read(1, memo), -1);
  EXPECT_EQ(memo.buffer, std::u16string(2048, u'\0'));
}

// The block reader's views give ReadRecordBlock's texts for written, blank,
// short, empty and missing blocks and a folder under a block's name, both
// kinds read in turn through one reader each; a block replaced on the drive
// is read afresh by the next read.
TEST_F(CatalogueRecordFiles, BlockReaderViewsGiveTheTextsOfTheBlockRead) {
  ASSERT_EQ(WriteBibRecord(2, u",$v2,$T1本 題,$$"), 0);
  ASSERT_EQ(WriteHoldingRecord(1001, u",$v1001,$b913,$$"), 0);
  drive_.WriteBytes(u"\\BXDAT\\ZBDATA41\\BSYOSIn2", std::string(4096 * 2 + 9, 'b'));  // 2 whole slots
  drive_.WriteBytes(u"\\BXDAT\\ZLDATA41\\LSYOSIn3", "");
  ASSERT_EQ(fs::CreateDirectories(u"\\BXDAT\\ZBDATA41\\BSYOSIn4"), 0);
  RecordBlockReader bibs(RecordKind::kBib), holdings(RecordKind::kHolding);
  for (const int block : {0, 1, 2, 3, 4, 5, 1000, -1, 0}) {
    for (const RecordKind kind : {RecordKind::kBib, RecordKind::kHolding}) {
      SCOPED_TRACE(block);
      SCOPED_TRACE(kind == RecordKind::kBib ? "bibliographic" : "holdings");
      RecordBlockReader& reader = kind == RecordKind::kBib ? bibs : holdings;
      std::vector<std::u16string> texts;
      const int count = ReadRecordBlock(kind, block, texts);
      EXPECT_EQ(reader.Read(block), count);
      ASSERT_EQ(reader.Count(), std::max(0, count));
      ASSERT_EQ(texts.size(), static_cast<size_t>(reader.Count()));
      for (int slot = 0; slot < reader.Count(); ++slot) ASSERT_EQ(reader.Text(slot), texts[size_t(slot)]) << slot;
      EXPECT_TRUE(reader.Text(reader.Count()).empty());
    }
  }
  ASSERT_EQ(bibs.Read(0), 1000);
  EXPECT_EQ(bibs.Text(1), u"00,000002,$v2,$T1本　題,$$\r\n");
  ASSERT_EQ(WriteBibRecord(1, u",$v1,$T1新,$$"), 0);
  const std::string fresh = drive_.ReadBytes(u"\\BXDAT\\ZBDATA41\\BSYOSIn0");
  ASSERT_EQ(fs::WriteFile(u"\\BXDAT\\ZBDATA41\\BSYOSIn0", fresh), 0);
  ASSERT_EQ(bibs.Read(0), 1000);
  EXPECT_EQ(bibs.Text(0), u"00,000001,$v1,$T1新,$$\r\n");
}

// The state walk reader gives GetRecordState's result and entry for entries
// in use, blank, deleted and of another number, a short state file, a
// missing one and a folder under a state file's name, in an order that
// leaves and comes back to blocks.
TEST_F(CatalogueRecordFiles, StateWalkReaderGivesTheResultsOfTheStateReader) {
  ASSERT_EQ(fs::CreateDirectories(kRecordStateFolder), 0);
  std::string block0(RecordStateEntry::kSize * 1000, '\0');
  const auto put = [&](int slot, int32_t number, int8_t status) {
    RecordStateEntry e;
    e.registrationNumber = number;
    e.status = status;
    e.acceptanceDate = 20210520;
    e.Encode(std::span<char, RecordStateEntry::kSize>(block0.data() + slot * RecordStateEntry::kSize,
                                                      RecordStateEntry::kSize));
  };
  put(0, 1, 1);      // in use
  put(1, 2, 4);      // deleted
  put(2, 99, 1);     // another number
  put(3, 4, 0);      // blank
  drive_.WriteBytes(RecordStateFilePath(0), block0);
  drive_.WriteBytes(RecordStateFilePath(1), std::string(RecordStateEntry::kSize * 2 + 5, '\1'));  // 2 whole entries
  ASSERT_EQ(fs::CreateDirectories(RecordStateFilePath(3)), 0);
  RecordStateWalkReader reader;
  for (const int32_t n : {1, 2, 3, 4, 5, 1001, 1002, 1003, 2001, 3001, 1, 0, 1000000, 3, 1002}) {
    SCOPED_TRACE(n);
    RecordStateEntry walked, one;
    EXPECT_EQ(reader.Get(n, &walked), GetRecordState(n, &one));
    EXPECT_EQ(walked.registrationNumber, one.registrationNumber);
    EXPECT_EQ(walked.status, one.status);
    EXPECT_EQ(walked.acceptanceDate, one.acceptanceDate);
  }
  EXPECT_EQ(reader.Get(1), 1);
  EXPECT_EQ(reader.Get(2), kStateDeleted);
  EXPECT_EQ(reader.Get(1003), kStateShort);
}

}  // namespace
}  // namespace runtime

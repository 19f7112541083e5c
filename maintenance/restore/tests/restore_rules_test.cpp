// The data restore's rules without a window: free space, command texts,
// the saved drive, the barcode rule and the record slots on a temporary drive.
#include "maintenance/restore/restore_rules.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/fs/files.h"
#include "platform/text/unicode.h"
#include "testkit/bytes.h"
#include "testkit/temp_drive.h"

namespace maintenance::restore {
namespace {

// The unit is chosen by the number of clusters, not by the size in bytes, and fractions are
// dropped. 2999 clusters of 4096 bytes are 11.7 MB and give "11MB"; one cluster more gives "0GB",
// as 12288000 bytes are far below one gigabyte. In the last case 2^80 bytes divided by 2^30 leave
// 2^50, so the product cannot be formed in an int64_t first.
TEST(FreeSpaceText, MegabytesBelow3000ClustersElseGigabytesWithoutOverflow) {
  struct Case {
    int64_t clusters, bytes;
    std::u16string_view text;
  };
  const Case cases[] = {
      {2500, 4096, u"9MB"},        {2999, 4096, u"11MB"},         {3000, 4096, u"0GB"},
      {1048576, 4096, u"4GB"},     {250000000, 4096, u"953GB"},   {0, 4096, u"0MB"},
      // 2^60 clusters of 2^20 bytes: the product passes 64 bits.
      {int64_t(1) << 60, int64_t(1) << 20, u"1125899906842624GB"},
  };
  for (const Case& c : cases) EXPECT_EQ(FreeSpaceText(c.clusters, c.bytes), c.text) << c.clusters;
}

// The last argument adds /D in front of the other switches. The copies of kAll are held in a fixed
// order, BXDAT before BXGYO, each with its own event number. The terminal copy names C: as its
// target, while the others start at the root of the current drive.
TEST(ImageCommandText, SwitchesFollowTheModeAndTheTableKeepsItsRecords) {
  const ImageRestore& all = ImageRestoreOf(ImageTarget::kAll);
  ASSERT_EQ(all.copies.size(), 2u);
  EXPECT_EQ(ImageCommandText(u'g', all.copies[0], false), u"xcopy g:\\BXDAT \\BXDAT /S /E /C /I /Y");
  EXPECT_EQ(ImageCommandText(u'g', all.copies[1], false), u"xcopy g:\\BXGYO \\BXGYO /S /E /C /I /Y");
  EXPECT_EQ(all.copies[0].event, u"107");
  EXPECT_EQ(all.copies[1].event, u"108");
  const ImageRestore& data = ImageRestoreOf(ImageTarget::kData);
  EXPECT_EQ(ImageCommandText(u'f', data.copies[0], true), u"xcopy f:\\BXDAT \\BXDAT /D /S /E /C /I /Y");
  const ImageRestore& work = ImageRestoreOf(ImageTarget::kWork);
  EXPECT_EQ(work.preEvent, u"110");
  EXPECT_EQ(work.copies[0].event, u"111");
  const ImageRestore& terminal = ImageRestoreOf(ImageTarget::kTerminal);
  EXPECT_EQ(terminal.preDetail, u"BX41LENV");
  EXPECT_EQ(ImageCommandText(u'e', terminal.copies[0], true), u"xcopy e:\\BX41LENV C:\\BX41LENV /D /S /E /C /I /Y");
}

// The results are -1 for a missing file, -2 for an empty one and -3 for text without a usable
// number. Leading digits are enough, so "125x" gives 125, and the line end may be absent. 125 is
// accepted although it is no letter's code, so a result of 0 does not prove that the code names a
// drive.
TEST(SavedDrive, ResultsForMissingEmptyAndOutOfRangeFiles) {
  testkit::TempDrive drive;
  int32_t code = 0;
  EXPECT_EQ(ReadSavedDrive(code), -1);
  struct Case {
    std::string bytes;
    int rc;
    int32_t code;
  };
  const Case cases[] = {{"", -2, 0},     {"abc\r\n", -3, 0}, {"1\r\n", -3, 0}, {"200\r\n", -3, 0},
                        {"70\r\n", 0, 70}, {"102", 0, 102},    {"125x\r\n", 0, 125}};
  for (const Case& c : cases) {
    drive.WriteBytes(kSavedDriveFile, c.bytes);
    // Reset for each case, so that a failing read cannot pass with the number of the case before.
    code = 0;
    EXPECT_EQ(ReadSavedDrive(code), c.rc) << c.bytes;
    EXPECT_EQ(code, c.code) << c.bytes;
  }
  // The folder goes along with the file, so SaveDrive has to create both.
  std::filesystem::remove_all(drive.Host(u"C:\\BX41LENV"));
  ASSERT_EQ(SaveDrive(u"102"), 0);
  EXPECT_EQ(testkit::Hex(drive.ReadBytes(kSavedDriveFile)), testkit::Hex("102\r\n"));

  // A file that is not the suite's text stays as it is.
  for (const std::string& damaged : {std::string("70\0\r\n", 5), std::string("\x81\xff\xfe\x80\x9f")}) {
    // The first damaged text is built with an explicit length of 5, because its embedded NUL would
    // otherwise end it after "70".
    drive.WriteBytes(kSavedDriveFile, damaged);
    // Just the sign is fixed here; the comparison below matters more, as it shows that the refusal
    // came before any write.
    EXPECT_LT(SaveDrive(u"102"), 0);
    EXPECT_EQ(testkit::Hex(drive.ReadBytes(kSavedDriveFile)), testkit::Hex(damaged));
  }
}

TEST(BarcodeToRegno, KindsPatternsAndTheOwnLayout) {
  struct Case {
    BarcodeFormat format;
    std::u16string_view code;
    int32_t number;
  };
  // Where the code is as long as the second value, the seventh is the start counted from 1 and the
  // eighth the count of characters: "SC001234" with 3 and 4 gives "0012", so 12. "SC0012345" is
  // one too long, so the four characters before the last are taken, 1234. Codes shorter than the
  // count, such as "77", are used whole. At most six digits remain, so "1234567" becomes 234567,
  // and text without digits gives 0.
  const Case cases[] = {
      {{1, 7, 0, 0, 0, 0, 2, 6}, u"0004567", 4567},
      {{3, 6, 0, 0, 0, 0, 2, 5}, u"012345", 12345},
      {{2, 10, 0, 0, 0, 0, 6, 5}, u"12345678", 34567},  // no fit: the five before the last
      {{4, 8, 0, 0, 0, 0, 3, 4}, u"SC001234", 12},
      {{4, 8, 0, 0, 0, 0, 3, 4}, u"SC0012345", 1234},
      {{4, 8, 0, 0, 0, 0, 1, 7}, u"12345678", 234567},
      {{4, 8, 0, 0, 0, 0, 1, 7}, u"77", 77},
      {{0, 10, 0, 0, 0, 0, 5, 6}, u"0123000456", 456},
      {{0, 10, 0, 0, 0, 0, 5, 6}, u"2500", 2500},
      {{2, 10, 0, 0, 0, 0, 6, 5}, u"1234000045", 45},
      {{4, 9, 0, 0, 0, 0, 5, 5}, u"AB0012345", 12345},
      {{4, 9, 0, 0, 0, 0, 5, 5}, u"AB00123456", 12345},
      {{1, 7, 0, 0, 0, 0, 2, 6}, u"", 0},
      {{4, 8, 0, 0, 0, 0, 3, 4}, u"abcdefgh", 0},
      {{4, 0, 0, 0, 0, 0, 0, 30}, u"12345678901234567890", 567890},  // long runs: the last six digits
  };
  for (const Case& c : cases) EXPECT_EQ(BarcodeToRegno(c.code, c.format), c.number) << text::ToUtf8(c.code);
}

// Two files of three empty slots each, 4096 bytes per slot for BSYOSI and 1024 for LSYOSI. As all
// bytes start as zero, a write that strays outside its slot shows up.
class RecordSlots : public ::testing::Test {
 protected:
  static constexpr std::u16string_view kBib = u"D:\\BXDAT\\ZBDATA41\\BSYOSIn0";
  static constexpr std::u16string_view kHolding = u"D:\\BXDAT\\ZLDATA41\\LSYOSIn0";
  RecordSlots() {
    drive.WriteBytes(kBib, std::string(4096 * 3, '\0'));
    drive.WriteBytes(kHolding, std::string(1024 * 3, '\0'));
  }
  std::string Slot(std::u16string_view path, int size, int slot) const {
    // The offset must not lie beyond the end of the file, or substr throws.
    return drive.ReadBytes(path).substr(size_t(slot) * size, size);
  }
  testkit::TempDrive drive;
};

TEST_F(RecordSlots, UneditedRecordWritesBackWithOneCrLfThenZeros) {
  const std::u16string record = u"00,000777,$v777,$T1本,$$\r\n";
  std::string bytes = text::ToUtf16Le(record);
  bytes.resize(4096, '\0');
  std::string file = drive.ReadBytes(kBib);
  // Replaces exactly one slot with the same number of bytes, so the slots behind it keep their
  // offsets.
  file.replace(4096, 4096, bytes);
  drive.WriteBytes(kBib, file);

  std::u16string read;
  ASSERT_EQ(ReadRecordSlot(kBib, 1, read), 0);
  EXPECT_EQ(read, record);
  // A view that hands back LF line ends, with the trailing one it shows.
  ASSERT_EQ(WriteRecordSlot(kBib, 1, u"00,000777,$v777,$T1本,$$\n"), 0);
  // The LF handed in must come back as one CR LF, not be kept beside a second line end, so the
  // slot equals the bytes it started with. The neighbours are checked to be still zero.
  EXPECT_EQ(testkit::Hex(Slot(kBib, 4096, 1)), testkit::Hex(bytes));
  EXPECT_EQ(Slot(kBib, 4096, 0), std::string(4096, '\0'));
  EXPECT_EQ(Slot(kBib, 4096, 2), std::string(4096, '\0'));
}

TEST_F(RecordSlots, LengthsAreCutToTheRecordWithItsCrLf) {
  struct Case {
    std::u16string_view path;
    size_t units, kept;
  };
  // A holding slot has 1024 / 2 = 512 units; less two for CR LF that leaves 510, and a full record
  // has no zero behind it. For the larger slot the limit is 2045 although 2048 - 2 would be 2046,
  // so one zero unit remains at the end. Each limit is tried exactly and exceeded.
  const Case cases[] = {{kHolding, 510, 510}, {kHolding, 600, 510}, {kBib, 2045, 2045}, {kBib, 3000, 2045}};
  for (const Case& c : cases) {
    const int size = RecordBytes(RecordKindOf(c.path));
    ASSERT_EQ(WriteRecordSlot(c.path, 0, std::u16string(c.units, u'あ')), 0);
    std::string expected = text::ToUtf16Le(std::u16string(c.kept, u'あ') + u"\r\n");
    expected.resize(size_t(size), '\0');
    EXPECT_EQ(testkit::Hex(Slot(c.path, size, 0)), testkit::Hex(expected)) << c.units;
  }
}

// A wrong file name, a missing file and a slot outside the file have separate results. Slots run
// from 0 to 2 here, so 3 is the first one refused.
TEST_F(RecordSlots, ReadResultsAndTheSlotGuard) {
  std::u16string t;
  EXPECT_EQ(ReadRecordSlot(u"D:\\BXDAT\\ZBDATA41\\other.txt", 0, t), kNotRecordFile);
  EXPECT_EQ(ReadRecordSlot(u"D:\\BXDAT\\ZBDATA41\\BSYOSIn7", 0, t), kFileMissing);
  EXPECT_EQ(ReadRecordSlot(kBib, 3, t), kNoRecord);  // past the end
  const std::string before = drive.ReadBytes(kBib);
  for (int slot : {-1, 1000}) {
    EXPECT_EQ(ReadRecordSlot(kBib, slot, t), kNoRecord) << slot;
    EXPECT_EQ(WriteRecordSlot(kBib, slot, u"x"), kNoRecord) << slot;
  }
  EXPECT_EQ(WriteRecordSlot(kBib, 3, u"x"), kNoRecord);  // the file never grows
  // Compares size as well as content, so a refused write may neither extend the file nor change a
  // byte in it.
  EXPECT_EQ(drive.ReadBytes(kBib), before);
  EXPECT_EQ(WriteRecordSlot(u"D:\\BXDAT\\ZBDATA41\\BSYOSIn7", 0, u"x"), kFileMissing);
  // The kind comes from the last part of the path, without regard to case; a folder called BSYOSI
  // does not make "x" a record file.
  EXPECT_EQ(RecordKindOf(u"E:\\BK\\lsyosin12"), RecordKind::kHolding);
  EXPECT_EQ(RecordKindOf(u"E:\\BSYOSI\\x"), RecordKind::kNone);
}

TEST_F(RecordSlots, CurrentFilesLieInTheDataDrivesRecordFolders) {
  drive.AddDrive(u"F:");
  // The file on F: really exists, so the answer for it below turns on the drive and not on a
  // missing file.
  drive.WriteBytes(u"F:\\BXDAT\\ZBDATA41\\BSYOSIn0", std::string(4096, '\0'));
  EXPECT_TRUE(IsCurrentBlockFile(kBib, u"D:"));
  EXPECT_TRUE(IsCurrentBlockFile(u"d:\\bxdat\\zbdata41\\bsyosin0", u"D:"));
  EXPECT_FALSE(IsCurrentBlockFile(u"F:\\BXDAT\\ZBDATA41\\BSYOSIn0", u"D:"));
  // Drive and name fit here, but a BSYOSI file does not belong in ZLDATA41: folder and kind must
  // match.
  EXPECT_FALSE(IsCurrentBlockFile(u"D:\\BXDAT\\ZLDATA41\\BSYOSIn0", u"D:"));
  EXPECT_EQ(RecordHead(u"00,000123,$v123"), u"00,000123");
  // One character that is no digit in the number makes the whole head empty; no partial number is
  // returned.
  EXPECT_EQ(RecordHead(u"00,12a456,$v"), u"");
}

}  // namespace
}  // namespace maintenance::restore

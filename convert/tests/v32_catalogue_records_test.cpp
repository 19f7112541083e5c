// The older version's record files: the record's fields, the values the
// reader takes in each mode, its results for missing, unreadable and torn
// files, and what out-of-range bytes give.
#include <gtest/gtest.h>

#include <filesystem>

#include "convert/tests/record_bytes.h"
#include "convert/v32/catalogue_records.h"
#include "testkit/bytes.h"
#include "testkit/temp_drive.h"

namespace convert::v32 {
namespace {

using convert::testing::Le16;
using convert::testing::Le32;

// Field bytes at their offsets, the rest NUL.
struct Fields {
  int32_t listPrice = 0, purchase = 0, withTax = 0;
  int copyGroup = 0;
  char state = ' ';
  std::string bytes34to39 = std::string(6, '\0');  // withdrawal .. tax calculation
  // The default "0000" reads as copy number 0; an empty acceptance date leaves its bytes NUL.
  std::string copyNumber = "0000", acceptance;
  std::u16string volume;
  std::u16string text;
};
// Starts from 2048 NULs and overwrites in place with pieces as long as what they replace, so later
// offsets do not move. The text starts at 80 and has 1968 bytes before the record would grow.
std::string RecordOfFields(const Fields& f) {
  std::string b(2048, '\0');
  b.replace(12, 4, Le32(f.listPrice));
  b.replace(16, 4, Le32(f.purchase));
  b.replace(20, 4, Le32(f.withTax));
  b.replace(24, 2, Le16(f.copyGroup));
  b[32] = f.state;
  b.replace(34, 6, f.bytes34to39);
  std::string copy = f.copyNumber;
  // The field is four bytes wide. "12" becomes "12" and two NULs; without the padding the replace
  // would shorten the record and shift the date, volume and text.
  copy.resize(4, '\0');
  b.replace(52, 4, copy);
  b.replace(64, f.acceptance.size(), f.acceptance);
  // The volume has the six bytes from 74 to 79, room for three double-byte characters. The text is
  // written after it and would cover anything longer.
  const std::string volume = testkit::Cp932(f.volume);
  b.replace(74, volume.size(), volume);
  const std::string text = testkit::Cp932(f.text);
  b.replace(80, text.size(), text);
  return b;
}

// Withdrawal 2, for loan, tax 5, (shop 0), discount 15, tax calculation 3.
Fields Record2005() {
  Fields f;
  f.listPrice = 1500;
  f.purchase = 1350;
  f.withTax = 1485;
  f.copyGroup = 3;
  f.state = 'K';
  // The length is given because the literal holds NULs, and a plain conversion would stop at the
  // second byte.
  f.bytes34to39 = std::string("\x02\x00\x05\x00\x0f\x03", 6);
  f.copyNumber = "0002";
  f.acceptance = "2016/10/05";
  f.text = u",$TSky,$TBlue Sky,$tスカイ,$A鈴木,$A田中,$a スズキ,$P光,社,$p2015,$bK91,$b913,$q雑誌,$MB書店,$Y消耗品,"
           u"$Z国語,$F棚1,$B郷土,$G12,$i978-4-00,$g200p,$z21cm,$H初版,$N 注,$OX";
  return f;
}

class V32Records : public ::testing::Test {
 protected:
  // A block holds 1000 records, counted from 1: record r is in block (r-1)/1000 at slot
  // (r-1)%1000. So 2005 is slot 4 of block 2, and four blank records go before it.
  void Put(int block, const std::string& bytes) { drive.WriteBytes(V32SyosiPath(block), bytes); }
  testkit::TempDrive drive;
};

TEST_F(V32Records, EveryModeTakesItsValues) {
  Fields f = Record2005();
  f.volume = u"上";
  Put(2, std::string(4 * 2048, '\0') + RecordOfFields(f));
  V32SyosiValues v;
  ASSERT_EQ(ReadV32SyosiRecord(2005, kV32ReadAll, v), 0);
  EXPECT_EQ(v.Msdata, f.text);
  // The pairs show the conversions: "0002" reads as 2, withdrawal 2 becomes ",$U2", and tax
  // calculation 3 gives the rounding text. With a single "$t" in the text the second reading is
  // empty, and the comma inside the publisher's value does not end it.
  const std::pair<std::u16string, std::u16string_view> values[] = {
      {v.CopyGroupNumber, u"3"}, {v.CopyNumber, u"2"}, {v.ClassNumber, u"K91"}, {v.LocalClassNumber, u"913"},
      {v.Title, u"Sky"}, {v.Title2, u"Blue Sky"}, {v.TitleReading1, u"スカイ"}, {v.TitleReading2, u""},
      {v.Author1, u"鈴木"}, {v.Author2, u"田中"}, {v.AuthorReading1, u" スズキ"}, {v.Publisher, u"光,社"},
      {v.PublicationYear, u"2015"}, {v.MaterialType, u"雑誌"}, {v.Bookshop, u"B書店"}, {v.ExpenseItem, u"消耗品"},
      {v.Affiliation, u"国語"}, {v.Shelf, u"棚1"}, {v.SeparateShelvingName, u"郷土"}, {v.LedgerNumber, u"12"},
      {v.Isbn, u"978-4-00"}, {v.Pages, u"200p"}, {v.Size, u"21cm"}, {v.Edition, u"初版"}, {v.ContentNote, u" 注"},
      {v.ExtraData, u"X"}, {v.ListPrice, u"1500"}, {v.PurchasePrice, u"1350"}, {v.PriceWithTax, u"1485"},
      {v.AcceptanceDate, u"2016/10/05"}, {v.Volume, u"上"}, {v.WithdrawalText, u",$U2"},
      {v.AcquisitionText, u",$y1:購入"}, {v.NotForLoanText, u""}, {v.TaxCalculationText, u",$X0:税と一括計算,$e1:四捨五入"},
      {v.DiscountText, u",$w15"}, {v.TaxText, u",$E5"}};
  for (size_t i = 0; i < std::size(values); ++i) EXPECT_EQ(values[i].first, values[i].second) << i;

  // Mode 1 stops after the copy numbers, mode 2 after the class number.
  ASSERT_EQ(ReadV32SyosiRecord(2005, kV32ReadCopy, v), 0);
  // The same v still holds the full read's values, so the empty fields below also prove that a
  // shorter mode clears what it does not take.
  EXPECT_EQ(v.CopyGroupNumber, u"3");
  EXPECT_EQ(v.CopyNumber, u"2");
  EXPECT_EQ(v.ClassNumber, u"");
  ASSERT_EQ(ReadV32SyosiRecord(2005, kV32ReadClass, v), 0);
  EXPECT_EQ(v.ClassNumber, u"K91");
  EXPECT_EQ(v.Title, u"");
  EXPECT_EQ(v.AcquisitionText, u"");
}

TEST_F(V32Records, TagsAndBytesAsTheOldReaderTookThem) {
  // In the second case the bytes are withdrawal 7, not for loan 1, tax 9, discount 0x65 = 101 and
  // tax calculation 9. Just the loan flag is in range, and "1x34" gives 1 because reading stops at
  // the first non-digit.
  const struct {
    std::u16string text;
    std::string bytes34to39, copyNumber;
    std::u16string title, title2, classNumber, localClass, copy, withdrawal, tax, notForLoan;
  } cases[] = {
      // A third title is not carried; one class number serves both texts.
      {u",$TA,$TB,$TC,$b913", std::string(6, '\0'), "0000", u"A", u"B", u"913", u"913", u"0", u"", u",$X0:税と一括計算,$e0:切り捨て", u""},
      // Byte fields outside their ranges count as 0; the digits' value.
      {u",$ta", std::string("\x07\x01\x09\x00\x65\x09", 6), "1x34", u"", u"", u"", u"", u"1", u"", u",$X0:税と一括計算,$e0:切り捨て", u",$o1:禁帯"},
      // Case matters: "$t" is no title; tax calculation 1 rounds.
      {u",$tx,$Tt", std::string("\x01\x00\x00\x00\x00\x01", 6), "12", u"t", u"", u"", u"", u"12", u",$U1", u",$X0:税と一括計算,$e1:四捨五入", u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testkit::Cp932(c.text));
    Fields f;
    f.text = c.text;
    f.bytes34to39 = c.bytes34to39;
    f.copyNumber = c.copyNumber;
    Put(0, RecordOfFields(f));
    V32SyosiValues v;
    ASSERT_EQ(ReadV32SyosiRecord(1, kV32ReadAll, v), 0);
    EXPECT_EQ(v.Title, c.title);
    EXPECT_EQ(v.Title2, c.title2);
    EXPECT_EQ(v.ClassNumber, c.classNumber);
    EXPECT_EQ(v.LocalClassNumber, c.localClass);
    EXPECT_EQ(v.CopyNumber, c.copy);
    EXPECT_EQ(v.WithdrawalText, c.withdrawal);
    EXPECT_EQ(v.TaxCalculationText, c.tax);
    EXPECT_EQ(v.NotForLoanText, c.notForLoan);
    // Discount 101 and tax 9 are out of range.
    EXPECT_EQ(v.DiscountText, u"");
    EXPECT_EQ(v.TaxText, u"");
  }
}

// The marker is a comma and a dollar sign together, so the "$x" straight after ",$A" is the
// author's value. The ten characters past the title's 300 are dropped and reading goes on at the
// next marker. A tag followed at once by another marker, or by the end of the text, gives an empty
// value.
TEST_F(V32Records, ValuesEndAtTheNextMarkerOrAfter300Units) {
  Fields f;
  f.text = u",$T" + std::u16string(310, u'本') + u",$A$x,$b,$q";
  Put(0, RecordOfFields(f));
  V32SyosiValues v;
  ASSERT_EQ(ReadV32SyosiRecord(1, kV32ReadAll, v), 0);
  EXPECT_EQ(v.Title, std::u16string(300, u'本'));
  EXPECT_EQ(v.Author1, u"$x");
  EXPECT_EQ(v.ClassNumber, u"");
  EXPECT_EQ(v.LocalClassNumber, u"");
  EXPECT_EQ(v.MaterialType, u"");
}

TEST_F(V32Records, MissingUnreadableAndTornFiles) {
  Fields f;
  f.state = 'A';
  f.text = u",$TA";
  Put(1, RecordOfFields(f) + RecordOfFields(f).substr(0, 700));
  // A folder under the name of block 3's file makes that file present but unreadable, the -1 case.
  std::filesystem::create_directories(drive.Host(u"D:\\BIBDAT\\ZSYOSI\\SYOSI.03"));
  // Block 1 holds one whole record and 700 bytes of a second: 1001 is read, while the torn 1002
  // and 1003 past the end both give -2. Record 1 has no file, and 0 and 100001 give the same -9.
  const struct {
    int32_t r;
    int result;
  } cases[] = {{1001, 0}, {1002, -2}, {1003, -2}, {1, -9}, {0, -9}, {100001, -9}, {3001, -1}};
  // One V32SyosiFiles serves the second read of all seven cases, so a failure on one record must
  // not change the result for the next.
  V32SyosiFiles files;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.r);
    V32SyosiValues v;
    // The stale title shows that a failed read leaves v cleared, not holding the record before.
    v.Title = u"old";
    EXPECT_EQ(ReadV32SyosiRecord(c.r, kV32ReadAll, v), c.result);
    EXPECT_EQ(v.Title, c.result == 0 ? u"A" : u"");
    EXPECT_EQ(ReadV32SyosiRecord(c.r, kV32ReadCopy, v, &files), c.result);
  }
}

TEST(V32RecordLayout, EncodeGivesWhatDecodeReads) {
  Fields f = Record2005();
  f.volume = u"上";
  const std::string bytes = RecordOfFields(f);
  const V32SyosiRecord r = V32SyosiRecord::Decode(std::span<const char, 2048>(bytes.data(), 2048));
  EXPECT_EQ(r.copyNumber, 2);
  EXPECT_EQ(r.state, 'K');
  EXPECT_EQ(r.discount, 15);
  // The target starts as NULs, so the comparison also covers the bytes between the fields. The
  // copy number is the integer 2 by then and has to come back as "0002".
  std::string again(2048, '\0');
  r.Encode(std::span<char, 2048>(again.data(), 2048));
  EXPECT_TRUE(testkit::BytesEqual(bytes, again));
}

}  // namespace
}  // namespace convert::v32

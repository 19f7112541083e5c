// The older version's catalogue record files: the 2048-byte record of one
// registration number, its block files \BIBDAT\ZSYOSI\SYOSI.00 .. .99, and
// the reader that takes the record's values out of its fields and its
// tagged text. Knows nothing of this version's records or of the lists.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/fs/files.h"

namespace convert::v32 {

// One record, little-endian; texts are CP932 up to their first NUL or the
// end of their field. Byte fields are signed; one outside its range is 0.
struct V32SyosiRecord {
  static constexpr size_t kBytes = 2048;
  static constexpr size_t kListPrice = 12;       // int32
  static constexpr size_t kPurchasePrice = 16;   // int32
  static constexpr size_t kPriceWithTax = 20;    // int32
  static constexpr size_t kCopyGroup = 24;       // int16
  static constexpr size_t kState = 32;           // "*", "#" no item; "K" provisional
  static constexpr size_t kWithdrawal = 34;      // 0..2: 1 withdrawn, 2 missing
  static constexpr size_t kNotForLoan = 35;      // 0..1
  static constexpr size_t kTax = 36;             // 0..8
  static constexpr size_t kDiscount = 38;        // 0..100
  static constexpr size_t kTaxCalculation = 39;  // 0..3: 1 and 3 round
  static constexpr size_t kCopyNumber = 52;      // 4 digits
  static constexpr size_t kAcceptanceDate = 64;  // 10 bytes
  static constexpr size_t kVolume = 74;          // 4 bytes
  static constexpr size_t kText = 80;            // the tagged text
  static constexpr size_t kTextBytes = 1952;

  int32_t listPrice = 0;
  int32_t purchasePrice = 0;
  int32_t priceWithTax = 0;
  int16_t copyGroup = 0;
  char state = 0;
  int8_t withdrawal = 0;
  int8_t notForLoan = 0;
  int8_t tax = 0;
  int8_t discount = 0;
  int8_t taxCalculation = 0;
  int32_t copyNumber = 0;  // the value of the leading digits
  std::u16string acceptanceDate;
  std::u16string volume;
  std::u16string text;

  static V32SyosiRecord Decode(std::span<const char, kBytes> bytes);
  // The bytes the fields give (texts as CP932, cut to their fields; the
  // copy number as four digits); the unused bytes stay as they are.
  void Encode(std::span<char, kBytes> bytes) const;
  // Whether a record's state byte names an item.
  static bool IsItem(char state) { return state != '*' && state != '#'; }
};

inline constexpr int32_t kV32HighestNumber = 100000;

// \BIBDAT\ZSYOSI\SYOSI. and the two digits of block (r - 1) div 1000.
std::u16string V32SyosiPath(int32_t block);

// The block files a run reads, the last one kept open: records are read in
// ascending order, so each file is opened once.
class V32SyosiFiles {
 public:
  // -9 the block file of r is missing (or r outside 1..100000), -1 it
  // cannot be opened, -2 the record was not read whole, 0 read.
  int Read(int32_t r, std::span<char, V32SyosiRecord::kBytes> into);

 private:
  fs::RecordFile file_;
  int32_t block_ = -1;
  int openResult_ = 0;
};

// The values of the record in work, as the two text builders read them.
struct V32SyosiValues {
  std::u16string Msdata;  // the record's tagged text as read
  std::u16string CopyGroupNumber;
  std::u16string CopyNumber;
  std::u16string ClassNumber;
  std::u16string Title, Title2, TitleReading1, TitleReading2, Series, SeriesReading;
  std::u16string Author1, Author2, AuthorReading1, AuthorReading2, Publisher, Edition;
  std::u16string Subject, SubjectReading, ExtraData, ContainedWorks, ContentNote, AuthorDetails;
  std::u16string SeparateShelvingName, Bookshop, ExpenseItem, Shelf, MaterialType, Affiliation;
  std::u16string LedgerNumber, PublicationYear, Pages, Size, Isbn, LocalClassNumber;
  std::u16string ListPrice, PurchasePrice, PriceWithTax, AcceptanceDate, Volume;
  // The fixed texts, each with its own ",$" and tag, or empty.
  std::u16string WithdrawalText, AcquisitionText, NotForLoanText, TaxCalculationText, DiscountText, TaxText;
};

// What the reader takes: mode 1 the text, the copy group and the copy
// number; mode 2 the class number as well; mode 0 every value.
enum V32ReadMode { kV32ReadAll = 0, kV32ReadCopy = 1, kV32ReadClass = 2 };

// Reads the record of r into `values`, all emptied first: the results of
// V32SyosiFiles::Read. The names of mode 0 are not recoded yet; the
// conversion recodes them. `files` keeps the block open over many calls.
int ReadV32SyosiRecord(int32_t r, int mode, V32SyosiValues& values, V32SyosiFiles* files = nullptr);

// The values of a record already read (the work of the reader after its
// read).
void TakeV32Values(const V32SyosiRecord& record, int mode, V32SyosiValues& values);

}  // namespace convert::v32

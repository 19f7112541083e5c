/*
 * Reads the older fixed-width records and splits each into named values. ReadV32SyosiRecord joins
 * the steps: V32SyosiFiles::Read fetches the bytes from the block file of the number, Decode turns
 * them into typed fields, and TakeV32Values picks the tagged items out of the text field as far as
 * the mode asks. V32SyosiFiles remembers the block it opened last, so numbers read in order share
 * one open file. Encode writes the same layout back.
 */
#include "convert/v32/catalogue_records.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <vector>

#include "platform/text/codec.h"
#include "platform/text/search.h"
#include "runtime/files/little_endian.h"

namespace convert::v32 {

namespace {

using R = V32SyosiRecord;

// The width counts CP932 bytes, not characters: a field of 4 holds two double-byte characters. A
// value that fills its field has no NUL, and then the whole width is taken. The caller has to keep
// at + width inside the bytes.
std::u16string TextField(std::span<const char> bytes, size_t at, size_t width) {
  std::string_view field(bytes.data() + at, width);
  field = field.substr(0, field.find('\0'));
  return text::FromCp932(field);
}

void PutText(std::span<char> bytes, size_t at, size_t width, std::u16string_view value) {
  std::string encoded = text::ToCp932(value);
  encoded.resize(std::min(encoded.size(), width));
  // The whole field is cleared first, so a shorter value leaves no old bytes behind it and
  // TextField finds its end: "abc" in a field of 4 becomes "abc" and one NUL.
  std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), width, '\0');
  std::copy(encoded.begin(), encoded.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
}

// A value out of range becomes 0 and is not clamped: with a highest of 8, both 9 and -1 give 0.
int8_t Ranged(std::span<const char> bytes, size_t at, int8_t highest) {
  const int8_t v = runtime::le::I8(bytes, at);
  return v >= 0 && v <= highest ? v : 0;
}

// The old reader searched the text for ",$" + letter and overwrote the
// letter it found with "*", so that the next search for it found the next
// item. The same from one walk over the text: each item is taken once.
class TagWalk {
 public:
  // Keeps only a view, so the text has to outlive the walk unchanged. The bound i + 2 means that
  // each item has its letter; a ",$" at the very end is no item.
  explicit TagWalk(std::u16string_view text) : text_(text) {
    for (size_t i = 0; i + 2 < text.size(); ++i)
      if (text[i] == u',' && text[i + 1] == u'$') items_.push_back({text[i + 2], i, false});
  }
  // The value of the first item of the letter not taken yet: at most 300
  // units, cut before the next ",$"; empty when there is none.
  std::u16string Take(char16_t letter) {
    // Items of a letter are taken in order: the walk for an ASCII letter
    // starts behind the last one taken.
    size_t anyOther = 0;
    // A reference, so that moving `from` on is remembered for the next search of this letter.
    // Other letters start at 0 each time and rely on `taken` alone.
    size_t& from = letter < std::size(next_) ? next_[letter] : anyOther;
    for (size_t i = from; i < items_.size(); ++i) {
      Item& item = items_[i];
      if (item.taken || item.letter != letter) continue;
      item.taken = true;
      from = i + 1;
      // Skips the comma, the dollar sign and the letter. In ",$T猫,$b913" the value of T starts at
      // 3 and is cut to "猫". The start is at most the length of the text, so substr cannot throw,
      // and an item at the end gives an empty value.
      std::u16string_view value = text_.substr(item.at + 3, 300);
      return std::u16string(value.substr(0, value.find(u",$")));
    }
    // Nothing is left for this letter, so later searches for it end at once.
    from = items_.size();
    return {};
  }

 private:
  struct Item {
    char16_t letter;
    size_t at;
    bool taken;
  };
  std::u16string_view text_;
  std::vector<Item> items_;
  size_t next_[128] = {};
};

}  // namespace

// The small numbers pass through Ranged, so the code behind can rely on their ranges; the prices
// and the copy group are taken as stored.
V32SyosiRecord V32SyosiRecord::Decode(std::span<const char, kBytes> b) {
  V32SyosiRecord r;
  r.listPrice = runtime::le::I32(b, kListPrice);
  r.purchasePrice = runtime::le::I32(b, kPurchasePrice);
  r.priceWithTax = runtime::le::I32(b, kPriceWithTax);
  r.copyGroup = runtime::le::I16(b, kCopyGroup);
  r.state = b[kState];
  r.withdrawal = Ranged(b, kWithdrawal, 2);
  r.notForLoan = Ranged(b, kNotForLoan, 1);
  r.tax = Ranged(b, kTax, 8);
  r.discount = Ranged(b, kDiscount, 100);
  r.taxCalculation = Ranged(b, kTaxCalculation, 3);
  int32_t copy = 0;
  // Reads up to four digits and stops at the first other byte: "0007" gives 7, "12" followed by a
  // blank gives 12, and a field without a leading digit gives 0.
  for (size_t i = kCopyNumber; i < kCopyNumber + 4 && b[i] >= '0' && b[i] <= '9'; ++i) copy = copy * 10 + (b[i] - '0');
  r.copyNumber = copy;
  r.acceptanceDate = TextField(b, kAcceptanceDate, 10);
  r.volume = TextField(b, kVolume, 4);
  r.text = TextField(b, kText, kTextBytes);
  return r;
}

// Flags are written without a range check, but Decode reads one out of range as 0. Bytes outside
// the written fields stay as they were in the buffer.
void V32SyosiRecord::Encode(std::span<char, kBytes> b) const {
  runtime::le::PutI32(b, kListPrice, listPrice);
  runtime::le::PutI32(b, kPurchasePrice, purchasePrice);
  runtime::le::PutI32(b, kPriceWithTax, priceWithTax);
  runtime::le::PutI16(b, kCopyGroup, copyGroup);
  b[kState] = state;
  runtime::le::PutI8(b, kWithdrawal, withdrawal);
  runtime::le::PutI8(b, kNotForLoan, notForLoan);
  runtime::le::PutI8(b, kTax, tax);
  runtime::le::PutI8(b, kDiscount, discount);
  runtime::le::PutI8(b, kTaxCalculation, taxCalculation);
  // The field has room for four digits, so higher ones are dropped: 7 is stored as "0007" and
  // 12345 as "2345".
  const std::u16string copy = text::ZeroPad(copyNumber % 10000, 4);
  for (size_t i = 0; i < 4; ++i) b[kCopyNumber + i] = static_cast<char>(copy[i]);
  PutText(b, kAcceptanceDate, 10, acceptanceDate);
  PutText(b, kVolume, 4, volume);
  PutText(b, kText, kTextBytes, text);
}

// Block 3, for example, is the file ending in "SYOSI.03".
std::u16string V32SyosiPath(int32_t block) { return u"\\BIBDAT\\ZSYOSI\\SYOSI." + text::ZeroPad(block, 2); }

int V32SyosiFiles::Read(int32_t r, std::span<char, V32SyosiRecord::kBytes> into) {
  if (r < 1 || r > kV32HighestNumber) return -9;
  // Numbers start at 1, so 1000 is still in block 0 and 1001 is the first of block 1.
  const int32_t block = (r - 1) / 1000;
  if (block != block_) {
    // Set before the open, so a failure is remembered too: further numbers of the block get the
    // same result without another try until a different block is asked for.
    block_ = block;
    const int rc = file_.Open(V32SyosiPath(block));
    openResult_ = rc == fs::kOk ? 0 : rc == fs::kNotFound ? -9 : -1;
  }
  if (openResult_ != 0) return openResult_;
  // The place within the block starts at 0: number 1001 is read from offset 0, number 1000 from
  // 999 records in.
  const int got = file_.ReadInto(int64_t{(r - 1) % 1000} * static_cast<int64_t>(R::kBytes), into);
  if (got < 0) return -1;
  // A short read, as behind the end of the file, is no usable record and gives -2.
  return got == static_cast<int>(R::kBytes) ? 0 : -2;
}

void TakeV32Values(const V32SyosiRecord& record, int mode, V32SyosiValues& v) {
  v = V32SyosiValues{};
  v.Msdata = record.text;
  v.CopyGroupNumber = text::IntToText(record.copyGroup);
  v.CopyNumber = text::IntToText(record.copyNumber);
  if (mode == kV32ReadCopy) return;
  // The walk looks into v.Msdata itself, so that string must not change until the last Take.
  TagWalk work(v.Msdata);
  v.ClassNumber = work.Take(u'b');
  if (mode == kV32ReadClass) return;
  // The search order of the old reader: later searches for a letter find
  // the items after the ones taken.
  v.Title = work.Take(u'T');
  // Repeated letters are told apart by order alone: ",$T吾輩,$T猫" gives "吾輩" as Title and "猫" as
  // Title2. Swapping two searches for the same letter would swap their values.
  v.Title2 = work.Take(u'T');
  v.TitleReading1 = work.Take(u't');
  v.TitleReading2 = work.Take(u't');
  v.Series = work.Take(u'S');
  v.SeriesReading = work.Take(u's');
  v.Author1 = work.Take(u'A');
  v.Author2 = work.Take(u'A');
  v.AuthorReading1 = work.Take(u'a');
  v.AuthorReading2 = work.Take(u'a');
  v.Publisher = work.Take(u'P');
  v.Edition = work.Take(u'H');
  v.Subject = work.Take(u'K');
  v.SubjectReading = work.Take(u'k');
  v.ExtraData = work.Take(u'O');
  v.ContainedWorks = work.Take(u'I');
  v.ContentNote = work.Take(u'N');
  v.AuthorDetails = work.Take(u'W');
  v.SeparateShelvingName = work.Take(u'B');
  v.Bookshop = work.Take(u'M');
  v.ExpenseItem = work.Take(u'Y');
  v.Shelf = work.Take(u'F');
  v.MaterialType = work.Take(u'q');
  v.Affiliation = work.Take(u'Z');
  v.LedgerNumber = work.Take(u'G');
  v.PublicationYear = work.Take(u'p');
  v.Pages = work.Take(u'g');
  v.Size = work.Take(u'z');
  v.Isbn = work.Take(u'i');
  // The second b item; the first was taken as ClassNumber above, which also serves here when there
  // is no second.
  v.LocalClassNumber = work.Take(u'b');
  if (v.LocalClassNumber.empty()) v.LocalClassNumber = v.ClassNumber;
  v.ListPrice = text::IntToText(record.listPrice);
  v.PurchasePrice = text::IntToText(record.purchasePrice);
  v.PriceWithTax = text::IntToText(record.priceWithTax);
  v.AcceptanceDate = record.acceptanceDate;
  v.Volume = record.volume;
  // From here on the ...Text values are whole items with their tag, which the text builders append
  // unchanged. One left empty adds no item.
  if (record.withdrawal == 1) v.WithdrawalText = u",$U1";
  if (record.withdrawal == 2) v.WithdrawalText = u",$U2";
  v.AcquisitionText = u",$y1:購入";
  if (record.notForLoan == 1) v.NotForLoanText = u",$o1:禁帯";
  v.TaxCalculationText = record.taxCalculation == 1 || record.taxCalculation == 3
                             ? u",$X0:税と一括計算,$e1:四捨五入"
                             : u",$X0:税と一括計算,$e0:切り捨て";
  // A discount of 10 gives ",$w10", while 0, which is also what an out-of-range byte decodes to,
  // gives none.
  if (record.discount > 0) v.DiscountText = u",$w" + text::IntToText(record.discount);
  if (record.tax > 0) v.TaxText = u",$E" + text::IntToText(record.tax);
}

int ReadV32SyosiRecord(int32_t r, int mode, V32SyosiValues& values, V32SyosiFiles* files) {
  // Cleared before the read, so a failure leaves empty values and not those of the record before.
  values = V32SyosiValues{};
  V32SyosiFiles own;
  std::array<char, V32SyosiRecord::kBytes> bytes{};
  // Without `files` the block file is opened anew for this one call; a caller that passes the same
  // object for many numbers keeps it open between them.
  const int rc = (files ? *files : own).Read(r, bytes);
  if (rc != 0) return rc;
  TakeV32Values(V32SyosiRecord::Decode(bytes), mode, values);
  return 0;
}

}  // namespace convert::v32

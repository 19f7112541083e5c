/*
 * Turns one older record into a bibliographic text and a holdings text and writes both under the
 * same number. ConvertV32SyosiRecord drives the work: it reads the values, has the per-library
 * names recoded, builds the two texts, shortens them where needed and hands them to the writers.
 * All steps share one V32SyosiValues that changes on the way, so the order counts: recoding comes
 * before either text, and the bibliographic text before the holdings text. V32CodeIndex gives the
 * answers of LookupV32Code without walking a list for each name.
 */
#include "convert/v32/catalogue.h"

#include <algorithm>

#include "convert/v4/catalogue.h"
#include "platform/text/comma_text.h"
#include "platform/text/search.h"
#include "runtime/records/catalogue_record.h"
#include "runtime/records/catalogue_records.h"
#include "runtime/files/tagged_fields.h"

namespace convert::v32 {

namespace {

// The entries a table's lookups walk: shops by their shown text.
std::vector<std::u16string> Entries(const LibraryLists& lists, CodeTable table) {
  return table == CodeTable::kShop ? lists.Shown(table) : lists.List(table).Lines();
}

// Blanks as the older records store them once converted.
std::u16string Wide(std::u16string_view name) { return ReplaceText(name, u" ", u"\u3000"); }

// "code:name" of an entry of at least two fields.
bool CodeOf(std::u16string_view entry, std::u16string& name, std::u16string& code) {
  // Fields after the second are ignored: the entry "12,東京,x" gives the name "東京" and the code
  // "12:東京".
  const std::vector<std::u16string> f = text::SplitCommaText(entry);
  if (f.size() < 2) return false;
  name = f[1];
  code = f[0] + u":" + f[1];
  return true;
}

// An empty value adds nothing, so a text carries no tag without content.
void Add(std::u16string& text, std::u16string_view tag, std::u16string_view value) {
  if (!value.empty()) runtime::AppendFieldItem(text, tag, value);
}

}  // namespace

std::u16string ReplaceText(std::u16string_view text, std::u16string_view old, std::u16string_view with) {
  // An empty `old` would match at `from` again and again without moving it on, and the loop would
  // never end.
  if (old.empty()) return std::u16string(text);
  std::u16string out;
  out.reserve(text.size());
  size_t from = 0;
  for (size_t at = text.find(old); at != std::u16string_view::npos; at = text.find(old, from)) {
    out.append(text, from, at - from);
    out += with;
    // The search goes on behind the match in the source text, so a replacement that itself
    // contains `old` is not replaced again.
    from = at + old.size();
  }
  out.append(text, from);
  return out;
}

// Walks the whole list on each call. Both spellings are tested on each entry, so the place in the
// list decides, not the spelling.
std::u16string LookupV32Code(const LibraryLists& lists, CodeTable table, std::u16string_view name) {
  const std::u16string wide = Wide(name);
  std::u16string entryName, code;
  for (const std::u16string& e : Entries(lists, table)) {
    if (e.empty() || !CodeOf(e, entryName, code)) continue;
    if (entryName == name || entryName == wide) return code;
  }
  return {};
}

V32CodeIndex::V32CodeIndex(const LibraryLists& lists) {
  for (CodeTable table : kAllTables) {
    // The value of the table is the slot in codes_, so it has to stay below the size of that
    // array.
    auto& codes = codes_[static_cast<size_t>(table)];
    const std::vector<std::u16string> entries = Entries(lists, table);
    std::u16string name, code;
    // try_emplace keeps the first entry of a repeated name, as the walk in LookupV32Code does. The
    // position is stored too, because Lookup may have to choose between two spellings.
    for (size_t i = 0; i < entries.size(); ++i)
      if (!entries[i].empty() && CodeOf(entries[i], name, code)) codes.try_emplace(name, Code{i, code});
  }
}

std::u16string V32CodeIndex::Lookup(CodeTable table, std::u16string_view name) const {
  const auto& codes = codes_[static_cast<size_t>(table)];
  const Code* found = nullptr;
  // The name as given and its U+3000 form are two keys, and the one standing earlier in the list
  // wins: with "A B" at position 5 and its wide form at 2, the entry at 2 is returned. A name
  // without blanks gives the same key twice, which changes nothing.
  for (const std::u16string& key : {std::u16string(name), Wide(name)}) {
    const auto it = codes.find(key);
    if (it != codes.end() && (!found || it->second.position < found->position)) found = &it->second;
  }
  return found ? found->text : std::u16string();
}

void RecodeV32Values(const V32CodeIndex& codes, V32SyosiValues& v) {
  // A name no entry carries keeps its text, without a code.
  auto recode = [&](std::u16string& value, CodeTable table) {
    // An absent value is not looked up, since an entry with an empty name field could otherwise
    // match it.
    if (value.empty()) return;
    std::u16string code = codes.Lookup(table, value);
    if (!code.empty()) value = std::move(code);
  };
  recode(v.Bookshop, CodeTable::kShop);
  recode(v.ExpenseItem, CodeTable::kHimoku);
  recode(v.Shelf, CodeTable::kTana);
  recode(v.SeparateShelvingName, CodeTable::kBetu);
  recode(v.Affiliation, CodeTable::kSyozoku);
  // The default already has its code in front, so it skips the lookup.
  if (v.MaterialType.empty()) v.MaterialType = u"1:図書";
  else recode(v.MaterialType, CodeTable::kSiryou);
}

std::u16string BuildBibRecordText(int32_t r, V32SyosiValues& v) {
  if (v.Title.empty()) v.Title = u"タイトル不在";
  std::u16string t = runtime::FieldItem(u"v", text::IntToText(r));
  // This value is a complete item with its own tag, such as ",$U1", or empty; it is appended as it
  // is, not through Add.
  t += v.WithdrawalText;
  // The order also ranks the items: a text too long for its record loses items from its end, so W
  // goes before I, and the titles last of these.
  const std::pair<std::u16string_view, const std::u16string*> items[] = {
      {u"T1", &v.Title},          {u"T2", &v.Title2},         {u"t1", &v.TitleReading1},
      {u"t2", &v.TitleReading2},  {u"S", &v.Series},          {u"s", &v.SeriesReading},
      {u"h", &v.Volume},          {u"A1", &v.Author1},        {u"A2", &v.Author2},
      {u"a1", &v.AuthorReading1}, {u"a2", &v.AuthorReading2}, {u"K", &v.Subject},
      {u"k", &v.SubjectReading},  {u"H", &v.Edition},         {u"P", &v.Publisher},
      {u"p", &v.PublicationYear}, {u"g", &v.Pages},           {u"z", &v.Size},
      {u"i", &v.Isbn},            {u"b", &v.ClassNumber},     {u"C", &v.ListPrice},
      {u"N", &v.ContentNote},     {u"I", &v.ContainedWorks},  {u"W", &v.AuthorDetails}};
  for (const auto& [tag, value] : items) Add(t, tag, *value);
  t += u",$$";
  // ReplaceText of the blank by U+3000, in place: both are one unit.
  std::replace(t.begin(), t.end(), u' ', u'\u3000');
  return t;
}

// Reads the title that BuildBibRecordText may have filled in, so it has to run after it on the
// same values.
std::u16string BuildHoldingRecordText(int32_t r, const V32SyosiValues& v) {
  std::u16string t = runtime::FieldItem(u"v", text::IntToText(r));
  t += v.WithdrawalText;
  t += v.AcquisitionText;
  Add(t, u"q", v.MaterialType);
  Add(t, u"b", v.LocalClassNumber);
  Add(t, u"M", v.Bookshop);
  t += v.DiscountText;
  t += v.TaxText;
  t += v.TaxCalculationText;
  // The prices come as number texts, so a price of 0 is "0", not empty, and its item is still
  // written.
  const std::pair<std::u16string_view, const std::u16string*> middle[] = {
      {u"c", &v.PurchasePrice}, {u"d", &v.PriceWithTax}, {u"Y", &v.ExpenseItem}, {u"u", &v.AcceptanceDate},
      {u"B", &v.SeparateShelvingName}, {u"Z", &v.Affiliation}, {u"F", &v.Shelf}, {u"G", &v.LedgerNumber}};
  for (const auto& [tag, value] : middle) Add(t, tag, *value);
  t += v.NotForLoanText;
  Add(t, u"O", v.ExtraData);
  // Here "0" stands for no number, and Add alone would let it through because it is not empty.
  if (v.CopyGroupNumber != u"0") Add(t, u"R", v.CopyGroupNumber);
  if (v.CopyNumber != u"0") Add(t, u"r", v.CopyNumber);
  // These values are in the bibliographic text as well. Standing last, they are the first to go
  // when the holdings text is shortened.
  const std::pair<std::u16string_view, const std::u16string*> tail[] = {
      {u"i", &v.Isbn}, {u"C", &v.ListPrice}, {u"p", &v.PublicationYear},
      {u"T", &v.Title}, {u"z", &v.Size},     {u"g", &v.Pages}};
  for (const auto& [tag, value] : tail) Add(t, tag, *value);
  t += u",$$";
  // ReplaceText of the blank by U+3000, in place: both are one unit.
  std::replace(t.begin(), t.end(), u' ', u'\u3000');
  return t;
}

int ConvertV32SyosiRecord(const V32CodeIndex& codes, int32_t r, V32SyosiValues& v, const V32RecordSinks& sinks,
                          V32SyosiFiles* files) {
  // A failed read returns before anything is built or written. Its -1 is the same value as that of
  // two failed writes below.
  if (const int rc = ReadV32SyosiRecord(r, kV32ReadAll, v, files); rc != 0) return rc;
  RecodeV32Values(codes, v);
  std::u16string bib = BuildBibRecordText(r, v);
  // Measured before the shortening, which could hide the overflow. It only warns, and the
  // conversion goes on; exactly 4000 units do not warn yet.
  if (bib.size() > kBibOverflow && sinks.notify) sinks.notify(kOverflowMessage);
  std::u16string holding = BuildHoldingRecordText(r, v);
  if (holding.size() > kHoldingOverflow && sinks.notify) sinks.notify(kOverflowMessage);
  // The writers refuse a text too long for its record: whole items go
  // from its end instead, so the record keeps its end marker.
  const bool bibCut = v4::ShortenToFit(bib, runtime::BibRecord::kCapacity);
  // A statement of its own, so that the holdings text is shortened even when the bibliographic
  // text already was; the log still gets one line for both.
  const bool holdingCut = v4::ShortenToFit(holding, runtime::HoldingRecord::kCapacity);
  if ((bibCut || holdingCut) && sinks.log) sinks.log(u"　　　　切り詰め：" + text::IntToText(r));
  // Both writes are tried whatever the first one returns, and a negative result means failure: b =
  // -1 with h = 0 ends in 2.
  const int b = sinks.bibBlocks ? sinks.bibBlocks->WriteBibText(r, bib) : runtime::WriteBibRecord(r, bib);
  const int h =
      sinks.holdingBlocks ? sinks.holdingBlocks->WriteHoldingText(r, holding) : runtime::WriteHoldingRecord(r, holding);
  if (b < 0 && h < 0) return -1;
  if (b < 0) return 2;
  return h < 0 ? 1 : 0;
}

}  // namespace convert::v32

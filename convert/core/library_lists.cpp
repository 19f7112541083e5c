/*
 * Keeps the code tables as "code,name" entries, loads them from V4 or V32 files, adds names found
 * in the bibliographic records and writes the tables out as CSV. Detection finds tagged values in
 * a record's text, looks each name up in a hash index of its table and appends an unknown one
 * under the code after the last. The index is built on first use and extended by Add; the
 * non-const List and Delete mark it stale. Shops are kept apart as records holding both a shown
 * text and the full file line.
 */
#include "convert/core/library_lists.h"

#include "convert/core/run_state.h"
#include "platform/fs/files.h"
#include "platform/text/codec.h"
#include "platform/text/comma_text.h"
#include "platform/text/search.h"

namespace convert {
namespace {

// Indexed by the numeric value of CodeTable, so the order here must follow that enum.
constexpr std::u16string_view kFiles[] = {u"HIMOKU.csv", u"MISE.csv",  u"SYUBETU.csv", u"SIRYOU.csv",
                                          u"KYOUKA.csv", u"BETU.csv", u"TANA.csv"};
// The two built-in entries head the V4 syozoku list in this order. EntryCode reads 0 from both,
// since it stops at the letter.
constexpr std::u16string_view kBuiltinOpen = u"0a,開架";
constexpr std::u16string_view kBuiltinClosed = u"0b,閉架";

size_t Index(CodeTable t) { return static_cast<size_t>(t); }

// Only a comma closing the entry (blanks after it allowed) is cut, with the
// two characters after it, so "3,  図書" keeps its code.
std::u16string CutTrailingComma(const std::u16string& entry) {
  // Two blanks are added before three characters are cut, so as many blanks remain as followed the
  // comma: "3,図書," becomes "3,図書". An entry that is blank or does not close with a comma comes
  // back unchanged.
  const size_t last = entry.find_last_not_of(u' ');
  if (last == std::u16string::npos || entry[last] != u',') return entry;
  std::u16string padded = entry + u"  ";
  padded.erase(last, 3);
  return padded;
}

// "code,name" from a line of at least two comma-text fields.
bool TwoFields(std::u16string_view line, std::u16string& out) {
  // Fields after the second are dropped, so "1,A,80" gives "1,A". On false `out` keeps its old
  // value.
  const std::vector<std::u16string> f = text::SplitCommaText(line);
  if (f.size() < 2) return false;
  out = f[0] + u"," + f[1];
  return true;
}

int Save(std::u16string_view path, const text::StringList& list, SaveResult& r) {
  const int rc = fs::SaveStringList(path, list);
  // Only the first failure is kept in `r`, while the return value is this file's own code. One `r`
  // can therefore be passed through a whole series of saves.
  if (rc != fs::kOk && r.code == 0) r = {rc, std::u16string(path)};
  return rc;
}

// An empty path means the table has no V32 file; the loader answers that with -1.
std::u16string V32Path(CodeTable t) {
  switch (t) {
    case CodeTable::kHimoku: return u"\\BIBGYO\\BXI\\HIMOKU.BXI";
    case CodeTable::kShop: return u"\\BIBGYO\\BXI\\SYOTEN.bxi";
    case CodeTable::kSyozoku: return u"\\BIBGYO\\BXI\\KYOUKA.BXI";
    case CodeTable::kBetu: return u"\\BIBGYO\\BXI\\betti.BXI";
    case CodeTable::kTana: return u"\\BIBGYO\\BXI\\TANA.BXI";
    default: return {};
  }
}

// Bytes up to the first NUL, at most `n`, from CP932.
std::u16string NameAt(std::string_view bytes, size_t at, size_t n) {
  // `at` must not lie past the end of the buffer, or substr throws; a field cut off by the end
  // gives what is there.
  std::string_view name = bytes.substr(at, n);
  const size_t nul = name.find('\0');
  if (nul != std::string_view::npos) name = name.substr(0, nul);
  return text::FromCp932(name);
}

// How one table's values are recognised in a record. The tag must be three characters long:
// ValueAt skips three, and DetectRecord tells tags apart by the third alone. `word` goes between
// the record number and the entry in a needsEdit line.
struct Detector {
  CodeTable table;
  std::u16string_view tag;
  std::u16string_view word;
  std::u16string_view skipped;  // V4: names never added besides the empty one
  std::u16string_view skipped2;
};
// Tag letters are case-sensitive (",$Y" and ",$y" are different tables), must differ from one
// another and from 'v', and must be below 128. The row order is the order in which DetectRecord
// adds entries.
constexpr Detector kDetectors[] = {
    {CodeTable::kShop, u",$M", u"/書店/", u"書店未設定", u"未設定"},
    {CodeTable::kHimoku, u",$Y", u"/費目/", u"未設定", {}},
    {CodeTable::kUkeire, u",$y", u"/受入種別/", u"未設定", {}},
    {CodeTable::kSiryou, u",$q", u"/資料種別/", u"未設定", {}},
    {CodeTable::kSyozoku, u",$Z", u"/教科所属/", u"開架", u"未設定"},
    {CodeTable::kBetu, u",$B", u"/別置/", u"未設定", {}},
    {CodeTable::kTana, u",$F", u"/書棚/", u"未設定", {}},
};

}  // namespace

// V32 has no siryou file, so its three entries are set here; LoadV32CodeTable would clear them if
// called for that table. The V4 built-ins are there before any load, and a load clears the list
// before inserting them again, so they are not doubled.
LibraryLists::LibraryLists(Source source) : source_(source) {
  if (source == Source::kV32)
    for (std::u16string_view e : {u"1,図書資料", u"2,AV資料", u"3,その他"})
      lists_[Index(CodeTable::kSiryou)].Add(std::u16string(e));
  else {
    lists_[Index(CodeTable::kSyozoku)].Add(std::u16string(kBuiltinOpen));
    lists_[Index(CodeTable::kSyozoku)].Add(std::u16string(kBuiltinClosed));
  }
}

// The caller may change the list, so the index is dropped in advance. A reference kept across a
// later Names call and changed then would leave the index out of step.
text::StringList& LibraryLists::List(CodeTable t) {
  index_[Index(t)].valid = false;
  return lists_[Index(t)];
}
const text::StringList& LibraryLists::List(CodeTable t) const { return lists_[Index(t)]; }

// For shops, hidden records are left out; positions in this result are the ones that Delete takes.
std::vector<std::u16string> LibraryLists::Shown(CodeTable t) const {
  if (t != CodeTable::kShop) return List(t).Lines();
  std::vector<std::u16string> out;
  for (const ShopRecord& s : shops_)
    if (s.shown) out.push_back(s.text);
  return out;
}

// Takes hidden records too, so lines that could not be split are still written back as they were
// read.
text::StringList LibraryLists::ShopLines() const {
  text::StringList out;
  for (const ShopRecord& s : shops_) out.Add(s.line);
  return out;
}

void LibraryLists::NameSet::Clear() {
  names_.clear();
  slots_.clear();
}

// The slot holding `name`, or the free slot where it would go.
size_t LibraryLists::NameSet::Slot(std::u16string_view name) const {
  uint64_t h = 1469598103934665603ull;
  for (char16_t ch : name) h = (h ^ ch) * 1099511628211ull;
  // The slot count is 16 or a doubling of it, so the mask keeps every index in range. It must not
  // be zero: the callers test for an empty table first or have just filled it.
  const size_t mask = slots_.size() - 1;
  // A slot holds the name's position plus one, with 0 for free. The probe wraps round and stops at
  // the name itself or at a free slot.
  for (size_t i = static_cast<size_t>(h ^ (h >> 29)) & mask;; i = (i + 1) & mask)
    if (slots_[i] == 0 || names_[slots_[i] - 1] == name) return i;
}

bool LibraryLists::NameSet::Contains(std::u16string_view name) const {
  return !slots_.empty() && slots_[Slot(name)] != 0;
}

int LibraryLists::NameSet::Find(std::u16string_view name) const {
  // A free slot holds 0 and so gives -1. Otherwise the result is the position in insertion order,
  // which is also the name's position in NameIndex::codes.
  return slots_.empty() ? -1 : static_cast<int>(slots_[Slot(name)]) - 1;
}

bool LibraryLists::NameSet::Insert(std::u16string name) {
  if (Contains(name)) return false;
  names_.push_back(std::move(name));
  // At most half full, so every probe ends at a free slot.
  if (names_.size() * 2 > slots_.size()) {
    // The first name makes 16 slots and the ninth makes 32. All names are placed afresh, the new
    // one included, because the mask has changed.
    slots_.assign(std::max<size_t>(16, slots_.size() * 2), 0);
    for (uint32_t i = 0; i < names_.size(); ++i) slots_[Slot(names_[i])] = i + 1;
    return true;
  }
  slots_[Slot(names_.back())] = static_cast<uint32_t>(names_.size());
  return true;
}

void LibraryLists::Indexed(CodeTable t, std::u16string_view entry) const {
  NameIndex& x = index_[Index(t)];
  if (entry.empty()) return;
  // Taken from every entry that is not empty, even one without a name or with a known name. After
  // "3,A" and "5,A" the last code is 5, while the code kept for A is 3.
  x.lastCode = EntryCode(entry);
  std::u16string name;
  if (EntryName(entry, name) && x.names.Insert(std::move(name))) x.codes.push_back(x.lastCode);
}

const LibraryLists::NameIndex& LibraryLists::Names(CodeTable t) const {
  NameIndex& x = index_[Index(t)];
  if (!x.valid) {
    x.names.Clear();
    x.codes.clear();
    // With no entries this stays at 1, so the first name detected for an empty table gets code 2.
    x.lastCode = 1;
    for (const std::u16string& e : Shown(t)) Indexed(t, e);
    x.valid = true;
  }
  return x;
}

void LibraryLists::Add(CodeTable t, std::u16string entry) {
  const bool keep = index_[Index(t)].valid;
  // Done before `entry` is moved away. Extending a valid index here, and going to lists_ rather
  // than through List, spares a rebuild after each detected name.
  if (keep) Indexed(t, entry);
  if (t != CodeTable::kShop) {
    lists_[Index(t)].Add(std::move(entry));
    return;
  }
  // The file line carries the tail for a new shop, while the shown text is the bare entry.
  std::u16string line = entry + std::u16string(kNewShopTail);
  shops_.push_back({true, std::move(entry), std::move(line)});
}

bool LibraryLists::Delete(CodeTable t, int shownIndex) {
  if (shownIndex < 0) return false;
  index_[Index(t)].valid = false;
  if (t != CodeTable::kShop) {
    if (shownIndex >= List(t).Count()) return false;
    List(t).Delete(shownIndex);
    return true;
  }
  int seen = -1;
  // Only shown records are counted: with shown, hidden, shown, index 1 removes the third record.
  for (size_t i = 0; i < shops_.size(); ++i)
    if (shops_[i].shown && ++seen == shownIndex) {
      shops_.erase(shops_.begin() + static_cast<ptrdiff_t>(i));
      return true;
    }
  return false;
}

std::u16string_view CodeTableFile(CodeTable t) { return kFiles[Index(t)]; }
std::u16string CodeTablePath(CodeTable t) { return u"\\BXGYO\\BXI\\" + std::u16string(CodeTableFile(t)); }

int LoadCodeTable(LibraryLists& lists, CodeTable t) {
  const std::u16string path = CodeTablePath(t);
  if (t == CodeTable::kShop) {
    // A missing file leaves the shops as they were; the other tables are cleared before their file
    // is looked for.
    if (!fs::FileExists(path)) return -1;
    text::StringList lines;
    (void)fs::LoadStringList(path, lines);
    lists.Shops().clear();
    for (const std::u16string& line : lines.Lines()) {
      // Starts hidden with the whole line kept; it is shown only when the line has a code and a
      // name, and an empty line stays hidden.
      ShopRecord r{false, {}, line};
      if (!line.empty()) r.shown = TwoFields(line, r.text);
      lists.Shops().push_back(std::move(r));
    }
    return 0;
  }
  text::StringList& list = lists.List(t);
  list.Clear();
  int rc = 0;
  if (!fs::FileExists(path)) {
    rc = -1;
  } else {
    text::StringList lines;
    (void)fs::LoadStringList(path, lines);
    for (const std::u16string& line : lines.Lines()) list.Add(CutTrailingComma(line));
  }
  if (t == CodeTable::kSyozoku) {
    // Inserted in reverse, so the open-shelf entry ends up first. This happens without a file too,
    // as SaveV4PanelTables skips the first two by position.
    list.Insert(0, std::u16string(kBuiltinClosed));
    list.Insert(0, std::u16string(kBuiltinOpen));
  }
  return rc;
}

int LoadV32CodeTable(LibraryLists& lists, CodeTable t) {
  const std::u16string path = V32Path(t);
  const bool shop = t == CodeTable::kShop;
  if (shop) lists.Shops().clear();
  else lists.List(t).Clear();
  if (path.empty() || !fs::FileExists(path)) return -1;
  std::string bytes;
  if (fs::ReadFile(path, bytes) != fs::kOk) return 0;
  // Fixed-length records, with a partial one at the end ignored. The limits include record 0,
  // which the loop skips: a 100-byte file of 12-byte records holds 8, giving codes 1 to 7.
  const size_t size = shop || t == CodeTable::kBetu ? 22 : 12;
  const size_t most = shop ? 21 : 31;
  const size_t records = std::min(most, bytes.size() / size);
  for (size_t i = 1; i < records; ++i) {
    const size_t at = i * size;
    if (!shop) {
      const std::u16string name = NameAt(bytes, at, size);
      // The code is the record's position, so an empty record leaves a gap: names in records 1 and
      // 3 keep codes 1 and 3.
      if (!name.empty()) lists.List(t).Add(text::IntToText(static_cast<int64_t>(i)) + u"," + name);
      continue;
    }
    // A signed 16-bit value, low byte first: bytes 5A 00 give 90, while F6 FF give -10, which
    // becomes 0 below.
    int rate = static_cast<int16_t>(static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8);
    if (rate < 0 || rate > 100) rate = 0;
    const std::u16string_view rounding = bytes[at + 3] != 0 ? u"1:四捨五入" : u"0:切り捨て";
    const std::u16string name = NameAt(bytes, at + 4, 16);
    if (name.empty()) continue;
    std::u16string line = text::IntToText(static_cast<int64_t>(i)) + u"," + name + u"," + text::IntToText(rate) +
                          u",0:税と一括計算," + std::u16string(rounding);
    // Shown text and file line are the same here, unlike a shop loaded from CSV, which shows only
    // code and name.
    lists.Shops().push_back({true, line, line});
  }
  return 0;
}

// Stops at the first failed save and returns its code and path. An empty table is not saved, so
// its existing file stays as it is.
SaveResult SaveV4PanelTables(const LibraryLists& lists) {
  SaveResult r;
  const text::StringList& syozoku = lists.List(CodeTable::kSyozoku);
  if (syozoku.Count() > 2) {
    text::StringList out;
    std::u16string line;
    // Starts after the two built-ins, which must therefore still stand first; LoadCodeTable adds
    // them again. Entries without a second field are not written.
    for (int i = 2; i < syozoku.Count(); ++i)
      if (TwoFields(syozoku[i], line)) out.Add(line);
    if (Save(CodeTablePath(CodeTable::kSyozoku), out, r) != fs::kOk) return r;
  }
  if (!lists.Shops().empty() && Save(CodeTablePath(CodeTable::kShop), lists.ShopLines(), r) != fs::kOk) return r;
  for (CodeTable t : {CodeTable::kHimoku, CodeTable::kUkeire, CodeTable::kSiryou, CodeTable::kBetu, CodeTable::kTana})
    if (lists.List(t).Count() > 0 && Save(CodeTablePath(t), lists.List(t), r) != fs::kOk) return r;
  return r;
}

SaveResult SaveV32PanelTables(const LibraryLists& lists) {
  SaveResult r;
  // The parent comes first. A failure here is not reported by itself, but shows up when a save
  // below fails.
  for (std::u16string_view folder : {u"\\BXGYO", u"\\BXGYO\\BXI"})
    if (!fs::DirectoryExists(folder)) (void)fs::CreateDirectoriesDurable(folder);
  if (!lists.Shops().empty() && Save(CodeTablePath(CodeTable::kShop), lists.ShopLines(), r) != fs::kOk) return r;
  const text::StringList& syozoku = lists.List(CodeTable::kSyozoku);
  if (syozoku.Count() > 0) {
    text::StringList out;
    std::u16string line;
    // A V32 list has no built-ins, so every entry from the first is considered.
    for (const std::u16string& e : syozoku.Lines())
      if (TwoFields(e, line)) out.Add(line);
    if (Save(CodeTablePath(CodeTable::kSyozoku), out, r) != fs::kOk) return r;
  }
  for (CodeTable t : {CodeTable::kHimoku, CodeTable::kUkeire, CodeTable::kSiryou, CodeTable::kBetu, CodeTable::kTana})
    if (lists.List(t).Count() > 0 && Save(CodeTablePath(t), lists.List(t), r) != fs::kOk) return r;
  return r;
}

// Goes on after a failed save, so one bad file does not keep the others from being written; the
// result names the first failure. Syozoku is written whole here, with no built-ins skipped.
SaveResult SaveCodeTables(const LibraryLists& lists) {
  SaveResult r;
  if (!lists.Shops().empty()) (void)Save(CodeTablePath(CodeTable::kShop), lists.ShopLines(), r);
  for (CodeTable t : {CodeTable::kHimoku, CodeTable::kSiryou, CodeTable::kSyozoku, CodeTable::kBetu, CodeTable::kTana})
    if (lists.List(t).Count() > 0) (void)Save(CodeTablePath(t), lists.List(t), r);
  return r;
}

// Reads only the leading digits: "12,A" gives 12, and text that starts with no digit gives 0.
int32_t EntryCode(std::u16string_view entry) {
  int64_t v = 0;
  size_t i = 0;
  for (; i < entry.size() && entry[i] >= u'0' && entry[i] <= u'9' && v < 1'000'000'000; ++i) v = v * 10 + (entry[i] - u'0');
  return static_cast<int32_t>(v);
}

bool EntryName(std::u16string_view entry, std::u16string& name) {
  std::vector<std::u16string> f = text::SplitCommaText(entry);
  if (f.size() < 2) return false;
  name = std::move(f[1]);
  return true;
}

// Gives -1 when there is no ",$v" and -2 when no ",$" closes it within the next 20 characters;
// ",$v123,$w" gives 123. DetectRecord computes the same results from its own scan, so the two must
// be changed together.
int32_t PickRecordNumber(std::u16string_view t) {
  const size_t at = t.find(u",$v");
  if (at == std::u16string_view::npos) return -1;
  const std::u16string_view after = t.substr(at + 3, 20);
  const size_t end = after.find(u",$");
  if (end == std::u16string_view::npos) return -2;
  return EntryCode(after.substr(0, end));
}

std::u16string NormaliseLibraryText(std::u16string_view value, CodeTable table) {
  std::u16string out;
  for (char16_t ch : value)
    if (ch != u'_' && ch != u' ' && ch != u'\u3000') out.push_back(ch);
  if (table == CodeTable::kSyozoku) {
    for (std::u16string_view from : {std::u16string_view(u"図書館・開架"), std::u16string_view(u"図書館・閉架")}) {
      const size_t at = out.find(from);
      // Drops the four characters "図書館・", leaving the name used by the built-in entry, so the
      // longer spelling does not become a new code.
      if (at != std::u16string::npos) out.replace(at, from.size(), from.substr(4));
    }
  }
  return out;
}

namespace {

// A quick test that saves building a string for values already in plain form. It may say yes to a
// value that then stays the same, but must not say no to one that would change.
bool NeedsNormalising(std::u16string_view v, CodeTable table) {
  if (table == CodeTable::kSyozoku && v.find(u"図書館・") != std::u16string_view::npos) return true;
  for (char16_t ch : v)
    if (ch == u'_' || ch == u' ' || ch == u'\u3000') return true;
  return false;
}

// A detector whose tag stands at `at` of the text.
// The up to `most` characters after the tag at `at`, cut before the next
// ",$" when that lies wholly among them (`next`, npos when none follows).
std::u16string_view ValueAt(std::u16string_view t, size_t at, size_t next, size_t most) {
  std::u16string_view value = t.substr(std::min(t.size(), at + 3), most);
  // With the tag at 10 and 20 characters taken, the value covers 13 to 32. A next tag at 20 cuts
  // it to 7 characters; one at 32 does not, because its second character falls outside.
  if (next != std::u16string_view::npos && next + 2 <= at + 3 + value.size()) value = value.substr(0, next - at - 3);
  return value;
}

void DetectAt(LibraryLists& lists, Source source, const Detector& d, std::u16string_view t, size_t at, size_t next,
              int32_t number) {
  std::u16string_view value = ValueAt(t, at, next, 300);
  const bool v4 = source == Source::kV4;
  // Owns the text that `value` and `name` point into after normalising, so it has to live until
  // the end of the function; `wide` below does the same.
  std::u16string cleaned;
  if (v4 && NeedsNormalising(value, d.table)) {
    cleaned = NormaliseLibraryText(value, d.table);
    value = cleaned;
  }
  const size_t colon = value.find(u':');
  // The part before the colon is not used: "3:文学" looks for "文学", and the table gives its own
  // code.
  std::u16string_view name = colon == std::u16string_view::npos ? value : value.substr(colon + 1, 100);
  // The older records store a blank as U+3000; its lookups compare so.
  std::u16string wide;
  if (!v4 && name.find(u' ') != std::u16string_view::npos) {
    wide = name;
    for (char16_t& ch : wide)
      if (ch == u' ') ch = u'\u3000';
    name = wide;
  }
  if (name.empty()) return;
  if (v4 && (name == d.skipped || (!d.skipped2.empty() && name == d.skipped2))) return;
  const LibraryLists::NameIndex& known = lists.Names(d.table);
  if (known.names.Contains(name)) return;
  // Built before Add, which moves lastCode on through the same index. After code 7 the new entry
  // is "8,文学".
  const std::u16string entry = text::IntToText(static_cast<int64_t>(known.lastCode) + 1) + u"," + std::u16string(name);
  lists.Add(d.table, entry);
  if (v4) lists.needsEdit.Add(text::IntToText(number) + std::u16string(d.word) + entry);
}

}  // namespace

// The one-table form of DetectRecord: it takes the first place of the tag, and the caller supplies
// the record number.
void DetectCodeEntry(LibraryLists& lists, Source source, CodeTable table, std::u16string_view t, int32_t number) {
  for (const Detector& d : kDetectors) {
    if (d.table != table) continue;
    const size_t at = t.find(d.tag);
    if (at != std::u16string_view::npos) DetectAt(lists, source, d, t, at, t.find(u",$", at + 3), number);
  }
}

void DetectRecord(LibraryLists& lists, Source source, std::u16string_view t) {
  // One pass finds every ",$" and the first place of each tag; the next
  // ",$" after a tag ends its value.
  constexpr size_t kNone = std::u16string_view::npos;
  constexpr size_t kCount = std::size(kDetectors);
  // Leads from a tag's letter to its row in kDetectors, or -1 for other letters. It is filled from
  // that table, so a new detector needs only its row there.
  static constexpr auto kByLetter = [] {
    std::array<int8_t, 128> table{};
    table.fill(-1);
    for (size_t k = 0; k < kCount; ++k) table[static_cast<size_t>(kDetectors[k].tag[2])] = static_cast<int8_t>(k);
    table[u'v'] = static_cast<int8_t>(kCount);  // the registration number
    return table;
  }();
  size_t first[kCount + 1];
  size_t next[kCount + 1];
  std::fill(std::begin(first), std::end(first), kNone);
  std::fill(std::begin(next), std::end(next), kNone);
  size_t open[kCount + 1];  // tags still waiting for their next ",$"
  size_t waiting = 0;
  const size_t n = t.size();
  for (size_t i = 0; i + 1 < n; ++i) {
    if (t[i] != u',' || t[i + 1] != u'$') continue;
    // Closes the waiting tag before the new one is opened, so a tag cannot end its own value.
    // Unknown letters close it as well.
    for (size_t w = 0; w < waiting; ++w) next[open[w]] = i;
    waiting = 0;
    // Keeps the table index below 128 and stops at a ",$" with nothing after it.
    if (i + 2 >= n || t[i + 2] >= 128) continue;
    const int k = kByLetter[t[i + 2]];
    // A repeated tag is ignored, which matches the plain find in DetectCodeEntry.
    if (k >= 0 && first[k] == kNone) {
      first[k] = i;
      open[waiting++] = static_cast<size_t>(k);
    }
  }
  int32_t number = 0;
  if (source == Source::kV4) {
    const size_t v = first[kCount];
    if (v == kNone) number = -1;
    else if (next[kCount] == kNone || next[kCount] + 2 > v + 3 + 20) number = -2;
    else number = EntryCode(ValueAt(t, v, next[kCount], 20));
  }
  // Follows the table's order, not the order in the text, so codes and needsEdit lines come out
  // the same way for each record.
  for (size_t k = 0; k < kCount; ++k)
    if (first[k] != kNone) DetectAt(lists, source, kDetectors[k], t, first[k], next[k], number);
}

bool DetectV4File(LibraryLists& lists, std::u16string_view path, std::string& bytes) {
  if (fs::ReadFile(path, bytes) != fs::kOk) return false;
  // At most 1000 whole records are read; a shorter piece at the end is ignored. `bytes` belongs to
  // the caller, who can reuse its storage for the next file.
  const size_t records = std::min<size_t>(1000, bytes.size() / 1024);
  std::u16string t;
  t.reserve(512);
  for (size_t r = 0; r < records; ++r) {
    const unsigned char* rec = reinterpret_cast<const unsigned char*>(bytes.data()) + r * 1024;
    // Back to full length each time, because the resize below shortened it for the last record;
    // the reserved storage is kept.
    t.resize(512);
    size_t units = 0;
    for (; units < 512; ++units) {
      // UTF-16 put together low byte first, whatever the machine's own order; a zero unit ends the
      // text early.
      const char16_t ch = static_cast<char16_t>(rec[units * 2] | rec[units * 2 + 1] << 8);
      if (ch == 0) break;
      t[units] = ch;
    }
    t.resize(units);
    DetectRecord(lists, Source::kV4, t);
  }
  return true;
}

bool DetectV32File(LibraryLists& lists, std::u16string_view path, std::string& bytes) {
  if (fs::ReadFile(path, bytes) != fs::kOk) return false;
  const size_t records = std::min<size_t>(1000, bytes.size() / 2048);
  // The text lies in bytes 80 to 2031 of each record, in CP932 up to the first NUL; for record 2
  // it begins at byte 4176.
  for (size_t r = 0; r < records; ++r)
    DetectRecord(lists, Source::kV32, NameAt(bytes, r * 2048 + 80, 2032 - 80));
  return true;
}

}  // namespace convert

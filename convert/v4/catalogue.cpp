/*
 * Rebuilds V4 catalogue texts, which are runs of items opened by ",$" and a one-character tag and
 * closed by ",$$". Both rebuilds split the text with MarkerItems, strip underscores and join the
 * items again through AppendFieldItem. Holding texts also pass through Treated, which checks
 * dates, recodes names against the LibraryLists and notes which required items were seen, so that
 * defaults can fill the gaps. ShortenToFit works on a text that already has its end marker.
 */
#include "convert/v4/catalogue.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "platform/text/comma_text.h"
#include "platform/text/search.h"
#include "runtime/files/tagged_fields.h"

namespace convert::v4 {

namespace {

constexpr std::u16string_view kMarker = u",$";

// The items between the markers, each without its marker; the end marker
// ends the walk, and a last item without one loses its line end.
std::vector<std::u16string_view> MarkerItems(std::u16string_view text) {
  // ",$aX,$bY,$$" gives "aX" and "bY"; text before the first marker is ignored. The items are
  // views into the argument, which must outlive them.
  std::vector<std::u16string_view> items;
  size_t at = text.find(kMarker);
  while (at != std::u16string_view::npos) {
    const size_t itemAt = at + kMarker.size();
    if (itemAt >= text.size() || text[itemAt] == u'$') break;
    const size_t next = text.find(kMarker, itemAt);
    std::u16string_view item = text.substr(itemAt, (next == std::u16string_view::npos ? text.size() : next) - itemAt);
    if (next == std::u16string_view::npos)
      while (!item.empty() && (item.back() == u'\r' || item.back() == u'\n')) item.remove_suffix(1);
    items.push_back(item);
    at = next;
  }
  return items;
}

// An item without "_" and "＿", as "$" + tag + value; empty when nothing
// is left.
std::u16string Cleaned(std::u16string_view item) {
  std::u16string out;
  out.reserve(item.size() + 1);
  // The "$" goes back in front because Treated searches for tags such as "$u".
  out.push_back(u'$');
  for (char16_t ch : item)
    if (ch != u'_' && ch != u'\uFF3F') out.push_back(ch);
  return out.size() == 1 ? std::u16string() : out;
}

// ",$" + the item's tag + its value made safe for the record.
void Assemble(std::u16string& text, std::u16string_view item) {
  // The item needs at least "$" and a tag, or the second substr throws; Cleaned returns nothing
  // shorter except an empty text, which callers skip.
  runtime::AppendFieldItem(text, item.substr(1, 1), item.substr(2));
}

// Cleaned without its "$", in `scratch` only when a unit goes.
std::u16string_view CleanedValue(std::u16string_view item, std::u16string& scratch) {
  // The result points into the item or into scratch, so it must be used before the next call
  // overwrites scratch.
  if (item.find_first_of(u"_\uFF3F") == std::u16string_view::npos) return item;
  scratch.clear();
  for (char16_t ch : item)
    if (ch != u'_' && ch != u'\uFF3F') scratch.push_back(ch);
  return scratch;
}

// The name a lookup compares: behind the first ":", else the first ";",
// at most 100 units, as the detection added it.
std::u16string LookupName(std::u16string_view text, CodeTable table) {
  // A ":" wins even behind a ";": "a;b:c" compares as "c".
  size_t cut = text.find(u':');
  if (cut == std::u16string_view::npos) cut = text.find(u';');
  const std::u16string_view name = cut == std::u16string_view::npos ? text : text.substr(cut + 1, 100);
  return NormaliseLibraryText(name, table);
}

// The index is the kind given to LookupLibraryCode. Treated passes these numbers literally, so
// order and length must stay in step with it and with the range check.
constexpr CodeTable kKindTables[] = {CodeTable::kHimoku, CodeTable::kShop, CodeTable::kUkeire,
                                     CodeTable::kSiryou, CodeTable::kTana, CodeTable::kBetu};

struct Location {
  int position = -1;  // -1 when no entry matched
  int32_t code = 0;
  std::u16string name;
};

// Position 0 and 1 are the built-ins 0a and 0b.
Location Locate(const LibraryLists& lists, std::u16string_view text) {
  const std::vector<std::u16string>& entries = lists.List(CodeTable::kSyozoku).Lines();
  Location found;
  // The first pass wants an equal name, the second takes the first entry whose name contains the
  // text. An empty text would match anything there, so both callers rule it out.
  for (bool contains : {false, true}) {
    for (size_t i = 0; i < entries.size(); ++i) {
      std::u16string name;
      if (!EntryName(entries[i], name)) continue;
      if (contains ? name.find(text) == std::u16string::npos : name != text) continue;
      found.position = static_cast<int>(i);
      // The two built-ins take their position as code, whatever their entry says.
      found.code = i < 2 ? static_cast<int32_t>(i) : EntryCode(entries[i]);
      found.name = std::move(name);
      break;
    }
    // Only a code of 1 to 199 ends the search early; after any other exact match the second pass
    // runs and may replace it. Position 0 has code 0 but is found again, being the first entry
    // tried.
    if (found.position >= 0 && found.code >= 1 && found.code <= 199) break;
  }
  return found;
}

std::u16string AffiliationItem(const LibraryLists& lists, std::u16string_view value) {
  const std::u16string name = LookupName(value, CodeTable::kSyozoku);
  if (name.empty()) return u"$Z0a:図書館・開架";
  const Location at = Locate(lists, name);
  if (at.position == 0) return u"$Z0a:図書館・開架";
  // Tested before the code range, because position 1 also has code 1 and would come out as "$Z1:".
  if (at.position == 1) return u"$Z0b:図書館・閉架";
  if (at.position > 1 && at.code >= 1 && at.code <= 199) return u"$Z" + text::IntToText(at.code) + u":" + at.name;
  // An unknown name is kept without a code.
  return u"$Z" + name;
}

// The holdings treatment of one cleaned item; nullopt drops it.
struct Flags {
  // Shared by all items of one holding; a flag is cleared when its tag turns up.
  bool qMissing = true, yMissing = true, zMissing = true;
};
std::optional<std::u16string> Treated(const LibraryLists& lists, const std::u16string& item, Flags& flags) {
  auto recoded = [&](std::u16string_view tag, int kind) -> std::optional<std::u16string> {
    std::u16string out;
    const size_t at = item.find(tag);
    if (LookupLibraryCode(lists, kind, std::u16string_view(item).substr(at + 2), out) != 0 || out.empty())
      return std::nullopt;
    return std::u16string(tag) + out;
  };
  if (const size_t at = item.find(u"$u"); at != std::u16string::npos) {
    const int32_t date = ParseDateNumber(std::u16string_view(item).substr(at + 2, 20));
    // "2017/4/1" parses to 20170401 and stays, in its original spelling; an unreadable date parses
    // to 0 and drops the item.
    if (date < 19500000 || date > 20500000) return std::nullopt;
    return item;
  }
  if (item.find(u"$Y") != std::u16string::npos) return recoded(u"$Y", 0);
  if (item.find(u"$M") != std::u16string::npos) return recoded(u"$M", 1);
  if (item.find(u"$y") != std::u16string::npos) {
    flags.yMissing = false;
    // A failed lookup gives the default at once, since the cleared flag stops RebuildHoldingText
    // from adding one.
    return recoded(u"$y", 2).value_or(u"$y1:購入");
  }
  if (item.find(u"$q") != std::u16string::npos) {
    flags.qMissing = false;
    return recoded(u"$q", 3).value_or(u"$q1:図書");
  }
  if (const size_t at = item.find(u"$Z"); at != std::u16string::npos) {
    flags.zMissing = false;
    return AffiliationItem(lists, std::u16string_view(item).substr(at + 2));
  }
  if (item.find(u"$F") != std::u16string::npos) return recoded(u"$F", 4);
  if (item.find(u"$B") != std::u16string::npos) return recoded(u"$B", 5);
  if (item.find(u"$b") != std::u16string::npos) return item;
  // State 0 drops the item, 1 and 2 get fixed wording whatever followed the digit, and other
  // values pass unchanged.
  if (item.find(u"$U0") != std::u16string::npos) return std::nullopt;
  if (item.find(u"$U1") != std::u16string::npos) return u"$U1:除籍";
  if (item.find(u"$U2") != std::u16string::npos) return u"$U2:不明";
  return item;
}

}  // namespace

int32_t LeadingNumber(std::u16string_view text) {
  int64_t v = 0;
  for (size_t i = 0; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    v = v * 10 + (text[i] - u'0');
    // Stops at the cap, so a long run of digits cannot overflow. Text without a leading digit
    // gives 0.
    if (v > 999'999'999) return 999'999'999;
  }
  return static_cast<int32_t>(v);
}

std::u16string PickV4RecordNumber(std::u16string_view text) {
  const size_t at = text.find(u",$v");
  if (at == std::u16string_view::npos) return {};
  // Takes at most 15 characters and ends at the next comma: ",$v123,$a" gives "123".
  std::u16string_view number = text.substr(at + 3, 15);
  return std::u16string(number.substr(0, number.find(u',')));
}

int32_t ParseDateNumber(std::u16string_view text) {
  std::u16string t(text);
  std::replace_if(t.begin(), t.end(), [](char16_t ch) { return ch == u'.' || ch == u'/'; }, u',');
  const std::vector<std::u16string> parts = text::SplitCommaText(t);
  if (parts.size() < 2) return LeadingNumber(t);
  // "2017.4.1" becomes 20170000 + 400 + 1 = 20170401, and "2017/4" gives 20170400. The sum is
  // 64-bit because each part can reach 999,999,999.
  int64_t v = int64_t{LeadingNumber(parts[0])} * 10000 + int64_t{LeadingNumber(parts[1])} * 100;
  if (parts.size() >= 3) v += LeadingNumber(parts[2]);
  return static_cast<int32_t>(std::min<int64_t>(v, 999'999'999));
}

int LookupLibraryCode(const LibraryLists& lists, int kind, std::u16string_view text, std::u16string& recoded) {
  recoded.clear();
  if (text.empty()) return -1;
  if (kind < 0 || kind > 5) return -3;
  const CodeTable table = kKindTables[kind];
  const std::u16string name = LookupName(text, table);
  if (name.empty()) return -2;
  // The first shown entry of the name, from the lists' own index.
  const LibraryLists::NameIndex& index = lists.Names(table);
  std::optional<int32_t> code;
  if (const int at = index.names.Find(name); at >= 0) code = index.codes[static_cast<size_t>(at)];
  // A name not listed, or with a code outside 1 to 199, is returned bare and still counts as
  // success; code 12 would give "12:" and the name.
  recoded = code && *code >= 1 && *code <= 199 ? text::IntToText(*code) + u":" + name : name;
  return 0;
}

int LookupLocationCode(const LibraryLists& lists, std::u16string_view text, std::u16string& prefix) {
  prefix.clear();
  if (text.empty()) return -1;
  // Text that already holds a separator is answered before any search.
  if (text.find_first_of(u":;") != std::u16string_view::npos) return 1;
  const Location at = Locate(lists, text);
  if (at.position < 0) return -2;
  prefix = at.position == 0 ? u"0a:" : at.position == 1 ? u"0b:" : text::IntToText(at.code) + u":";
  return at.code >= 1 && at.code <= 199 ? 0 : -2;
}

std::u16string RebuildBibText(std::u16string_view old) {
  std::u16string text, scratch;
  text.reserve(old.size() + 3);
  for (std::u16string_view item : MarkerItems(old)) {
    const std::u16string_view cleaned = CleanedValue(item, scratch);
    // Appended within the same turn, while the view into scratch is still valid.
    if (!cleaned.empty()) runtime::AppendFieldItem(text, cleaned.substr(0, 1), cleaned.substr(1));
  }
  if (text.empty()) return text;
  text += u",$$";
  return text;
}

std::u16string RebuildHoldingText(const LibraryLists& lists, std::u16string_view old) {
  Flags flags;
  std::vector<std::optional<std::u16string>> items;
  for (std::u16string_view item : MarkerItems(old)) {
    const std::u16string cleaned = Cleaned(item);
    // Dropped items stay as empty entries, so they count towards the three items below and hold
    // their place until the join.
    if (!cleaned.empty()) items.push_back(Treated(lists, cleaned, flags));
  }
  if (items.empty()) return {};
  if (items.size() >= 3) {
    std::vector<std::optional<std::u16string>> defaults;
    if (flags.zMissing) defaults.emplace_back(u"$Z0a:図書館・開架");
    if (flags.yMissing) defaults.emplace_back(u"$y1:購入");
    if (flags.qMissing) defaults.emplace_back(u"$q1:図書");
    // Defaults go behind the first two entries in the order Z, y, q. A holding with fewer than
    // three entries gets none.
    items.insert(items.begin() + 2, defaults.begin(), defaults.end());
  }
  std::u16string text;
  text.reserve(old.size() + 64);
  for (const std::optional<std::u16string>& item : items)
    if (item) Assemble(text, *item);
  if (text.empty()) return text;
  text += u",$$";
  return text;
}

// Expects a text ending in ",$$". True means the text was rebuilt, not that it now fits, because
// the ",$v" items are never dropped.
bool ShortenToFit(std::u16string& text, size_t capacity) {
  if (text.size() <= capacity) return false;
  std::vector<size_t> starts;
  for (size_t at = text.find(kMarker); at != std::u16string::npos; at = text.find(kMarker, at + 2)) {
    if (at + 2 < text.size() && text[at + 2] == u'$') break;
    starts.push_back(at);
  }
  std::u16string kept;
  std::vector<bool> keep(starts.size(), true);
  // The last item ends three characters before the end, where the end marker starts.
  auto itemEnd = [&](size_t i) { return i + 1 < starts.size() ? starts[i + 1] : text.size() - 3; };
  size_t size = text.size();
  // Drops items from the back until the size fits: ",$v12,$aAB,$$" has 13 characters, and a
  // capacity of 10 removes the second item, leaving 8. The size includes the end marker
  // throughout.
  for (size_t i = starts.size(); i-- > 0 && size > capacity;) {
    if (text.compare(starts[i], 3, u",$v") == 0) continue;
    keep[i] = false;
    size -= itemEnd(i) - starts[i];
  }
  for (size_t i = 0; i < starts.size(); ++i)
    if (keep[i]) kept.append(text, starts[i], itemEnd(i) - starts[i]);
  text = kept + u",$$";
  return true;
}

}  // namespace convert::v4

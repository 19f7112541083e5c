/*
 * Decides which pairs of holding and bibliographic record texts belong in a holdings list and
 * turns each accepted pair into one comma-separated line of numbered slots. LoadHoldingBlock walks
 * a block of a thousand pairs and passes each to FilterHoldingRecord, which splits both texts with
 * RecordItems, sends each item to a slot by its tag and checks the run's conditions on the way.
 * The holding text is handled first, so a pair rejected there never has its bibliographic text
 * split. Slots and items are mostly views, so the texts and buffers behind them must stay
 * unchanged until the line is joined.
 */
#include "catalogue/siryou/holdings_filter.h"

#include <algorithm>
#include <vector>

#include "catalogue/siryou/catalogue_fields.h"
#include "platform/text/comma_text.h"
#include "runtime/records/catalogue_record.h"
#include "runtime/records/catalogue_records.h"
#include "runtime/services/settings_readers.h"

namespace catalogue::siryou {
namespace {

// The slot of a bibliographic tag; 0 when it has none.
int BibSlot(char16_t tag) {
  // Case matters: P goes to slot 5 and p to slot 6. Slots 8 to 11 and 32 to 50 come from the
  // holding record, and slot 1 is the record number.
  switch (tag) {
    case u'T': return 2;
    case u'S': return 3;
    case u'A': return 4;
    case u'P': return 5;
    case u'p': return 6;
    case u'b': return 7;
    case u't': return 12;
    case u's': return 13;
    case u'J': return 14;
    case u'a': return 15;
    case u'V': return 16;
    case u'H': return 17;
    case u'K': return 18;
    case u'k': return 19;
    case u'I': return 20;
    case u'N': return 21;
    case u'W': return 22;
    case u'D': return 23;
    case u'C': return 24;
    case u'g': return 25;
    case u'z': return 26;
    case u'i': return 27;
    case u'j': return 28;
    case u'L': return 29;
    case u'Q': return 30;
    case u'h': return 31;
    default: return 0;
  }
}

// Kept apart from BibSlot because the same letter can differ between the records: b is slot 32
// here and slot 7 there. Tag U has no entry, as FilterHoldingRecord fills slot 11 itself.
int HoldingSlot(char16_t tag) {
  switch (tag) {
    case u'Y': return 8;
    case u'u': return 9;
    case u'q': return 10;
    case u'b': return 32;
    case u'B': return 33;
    case u'M': return 34;
    case u'y': return 35;
    case u'Z': return 36;
    case u'G': return 37;
    case u'f': return 38;
    case u'c': return 39;
    case u'd': return 40;
    case u'w': return 41;
    case u'X': return 42;
    case u'E': return 43;
    case u'e': return 44;
    case u'F': return 45;
    case u'o': return 46;
    case u'R': return 47;
    case u'r': return 48;
    case u'O': return 49;
    case u'x': return 50;
    default: return 0;
  }
}

// Index of a tag whose value has a code and a name, shared by `coded` and the conditions' `codes`.
// None is -1, not 0, because 0 counts as an index. Such a tag also has a slot, so one item feeds
// both.
int CodedIndex(char16_t tag) {
  switch (tag) {
    case u'y': return kAcquisitionTag;
    case u'B': return kShelvingTag;
    case u'M': return kBookshopTag;
    case u'Z': return kAffiliationTag;
    case u'F': return kShelfTag;
    case u'o': return kLoanClassTag;
    case u'Y': return kExpenseTag;
    default: return -1;
  }
}

// Both parts are views into the item's value and last only as long as the record text behind it.
struct CodedValue {
  bool present = false;
  std::u16string_view code, name;
};

// Splits at the first colon: "3:abc" gives code "3" and name "abc", while "abc" gives a name
// alone. An empty value counts as not present.
CodedValue SplitCoded(std::u16string_view value) {
  CodedValue v;
  v.present = !value.empty();
  const size_t colon = value.find(u':');
  if (colon == std::u16string_view::npos) {
    v.name = value;
  } else {
    v.code = value.substr(0, colon);
    v.name = value.substr(colon + 1);
  }
  return v;
}

// The items of a record text as the comma reader gives them after spaces
// became underscores, as views into `text` or into `owned`. A text without
// quotes and with control units only at its end (nearly every record) is
// split in place, in one pass.
void RecordItems(std::u16string_view text, std::u16string& replaced, std::vector<std::u16string>& owned,
                 std::vector<std::u16string_view>& items) {
  // The reader passes over blanks after the last item (a record's CR LF).
  size_t end = text.size();
  while (end > 0 && text[end - 1] < u' ') --end;
  // Returns 0 when the items are final, 1 when they still contain spaces, and -1 at a quote or an
  // inner control unit, with `items` then half filled. A trailing comma yields an empty last item;
  // an empty text yields no items.
  const auto split = [&](std::u16string_view t) {
    items.clear();
    bool spaces = false;
    size_t from = 0;
    for (size_t i = 0; i < end; ++i) {
      const char16_t c = t[i];
      if (c == u',') {
        items.push_back(t.substr(from, i - from));
        from = i + 1;
      } else if (c == u' ') {
        spaces = true;
      } else if (c < u' ' || c == u'"') {
        return -1;
      }
    }
    if (end > 0) items.push_back(t.substr(from, end - from));
    return spaces ? 1 : 0;
  };
  int plain = split(text);
  if (plain == 0) return;
  // Swapping a space for an underscore keeps the length, so `end` still holds for the copy. The
  // items now point into `replaced`, which the caller must keep alive as long as they are used.
  if (text.find(u' ') != std::u16string_view::npos) {
    replaced.assign(text);
    std::replace(replaced.begin(), replaced.end(), u' ', u'_');
    text = replaced;
    if (plain == 1) plain = split(text);
    if (plain == 0) return;
  }
  // Reached for quotes or inner control units; the part split so far is dropped and the comma
  // reader does the whole text. The items are then views into `owned`.
  items.clear();
  owned = text::SplitCommaText(text);
  for (const std::u16string& item : owned) items.push_back(item);
}

// A condition code of -1 means no condition. Mode 0 compares codes, 1 names and 2 both, but a part
// the record lacks is not held against it: in mode 0 a value without a colon passes. A value
// missing altogether fails only when includeUnknown is 0.
bool CodedFails(const CodeCondition& c, const CodedValue& v, int matchMode, int includeUnknown) {
  if (c.code == -1) return false;
  if ((matchMode == 0 || matchMode == 2) && !v.code.empty() && LeadingNumber(v.code) != c.code) return true;
  if ((matchMode == 1 || matchMode == 2) && !v.name.empty() && v.name != c.text) return true;
  return includeUnknown == 0 && !v.present;
}

// Both ends belong to the range: for 1990 to 2000, 2000 is inside and 2001 outside.
bool Outside(const NumberRange& r, int64_t v) { return v < r.start || v > r.end; }

// Classes 0 to 7 cover the sizes without gap or overlap, so 21 falls in class 4 alone. 99 is the
// value SizeClassOf gives to sizes written with a multiplication sign, hence its exclusion from
// class 6. Other class numbers let any size pass.
bool SizePasses(int sizeClass, int size) {
  switch (sizeClass) {
    case 0: return size <= 0;
    case 1: return size > 0 && size <= 14;
    case 2: return size >= 15 && size <= 16;
    case 3: return size >= 17 && size <= 18;
    case 4: return size >= 19 && size <= 22;
    case 5: return size >= 23 && size <= 25;
    case 6: return size >= 26 && size != 99;
    case 7: return size == 99;
    default: return true;
  }
}

// Adds a million and drops the leading 1: 42 becomes 1000042, then "000042". This holds for 0 to
// 999999.
std::u16string SixDigits(int32_t n) {
  const std::string s = std::to_string(int64_t(n) + 1000000);
  return std::u16string(s.begin() + 1, s.end());
}

bool AllDigits(std::u16string_view s) {
  // True for an empty text as well, which is why PadPlainDate tests the day for emptiness itself.
  return std::all_of(s.begin(), s.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

// PadDateText of an acceptance date "yyyy/m/d" of digits (a month and a day
// of one or two) into `out`, with no string made; false for other texts.
bool PadPlainDate(std::u16string_view s, std::array<char16_t, 10>& out) {
  if (s.size() < 8 || s.size() > 10 || s[4] != u'/') return false;
  const size_t second = s.find(u'/', 5);
  // A second slash at 6 or 7 means a month of one or two digits. "2001/4/5" has it at 6 and
  // becomes "2001/04/05". The form is checked, not the calendar.
  if (second == std::u16string_view::npos || second < 6 || second > 7 || s.size() - second - 1 > 2) return false;
  const std::u16string_view month = s.substr(5, second - 5), day = s.substr(second + 1);
  if (day.empty() || !AllDigits(s.substr(0, 4)) || !AllDigits(month) || !AllDigits(day)) return false;
  std::copy_n(s.begin(), 5, out.begin());
  out[5] = month.size() == 2 ? month[0] : u'0';
  out[6] = month.back();
  out[7] = u'/';
  out[8] = day.size() == 2 ? day[0] : u'0';
  out[9] = day.back();
  return true;
}

}  // namespace

// A size with * or × counts as 99 and gets class 7, whatever its numbers; "19×26" is not read as
// 19.
int SizeClassOf(std::u16string_view size) {
  for (int c = 0; c <= 7; ++c) {
    const int v = size.find(u'*') != std::u16string_view::npos || size.find(u'×') != std::u16string_view::npos
                      ? 99
                      : static_cast<int>(LeadingNumber(size));
    if (SizePasses(c, v)) return c;
  }
  return 0;
}

// Returns 0 for a pair that is kept and a negative code for the first rule it fails; -1 is shared
// by several rules. `line` may be null when just the verdict is wanted, and it is left alone on a
// rejection.
int FilterHoldingRecord(int32_t n, std::u16string_view holdingText, std::u16string_view bibText,
                        const HoldingConditions& cond, int selection, int excludeWithdrawn,
                        const MaterialBoxes& boxes, std::u16string* line) {
  // Slots are views into the record texts, or into `made` for the values a
  // rule rewrites, so a record costs no string of its own but its line.
  std::array<std::u16string_view, kProvisionalSlots + 1> slot{};
  std::array<std::u16string, 4> made;  // the date, the author, the year, the number
  std::array<char16_t, 10> date;       // a plain date padded in place
  std::array<CodedValue, kCodedTags> coded{};
  // Separates a record without a kind item from one whose kind is 0.
  bool hasKind = false;
  int64_t kind = 0;
  std::u16string holdingReplaced, bibReplaced;
  std::vector<std::u16string> holdingOwned, bibOwned;
  // Kept between calls: a range run filters a hundred thousand pairs.
  thread_local std::vector<std::u16string_view> items;

  RecordItems(holdingText, holdingReplaced, holdingOwned, items);
  for (const std::u16string_view item : items) {
    // The second character of an item is its tag and the value starts at the third. Shorter items
    // have no value, and skipping them lets the code below read the value's first character
    // unchecked.
    if (item.size() < 3) continue;
    const char16_t tag = item[1];
    const std::u16string_view value = item.substr(2);
    // The first character decides: 1 and 2 each put a word in slot 11, others are ignored. With
    // excludeWithdrawn at 1, both reject the record.
    if (tag == u'U') {
      if (item[2] == u'1') slot[11] = u"除籍";
      else if (item[2] == u'2') slot[11] = u"不明";
      else continue;
      if (excludeWithdrawn == 1) return -99;
      continue;
    }
    if (tag == u'q') {
      const CodedValue v = SplitCoded(value);
      hasKind = true;
      kind = v.code.empty() ? 0 : LeadingNumber(v.code);
      // Kinds other than 1, 2 and 3, including a value without a code, get through only with the
      // `all` box.
      const bool boxed = (kind == 1 && boxes.book) || (kind == 2 && boxes.av) || (kind == 3 && boxes.magazine);
      if (!boxes.all && !boxed) return -1;
    }
    if (const int c = CodedIndex(tag); c >= 0) coded[size_t(c)] = SplitCoded(value);
    if (const int s = HoldingSlot(tag); s > 0) {
      if (tag == u'u') {
        // The padded text is held in `date` or made[0], outside the loop, because slot 9 is a view
        // that is read until the line is joined.
        if (PadPlainDate(value, date)) {
          slot[size_t(s)] = std::u16string_view(date.data(), date.size());
        } else {
          made[0] = PadDateText(value);
          slot[size_t(s)] = made[0];
        }
      } else {
        slot[size_t(s)] = value;
      }
    }
  }

  // A record without an acceptance date passes, whatever the range.
  if (cond.AcceptanceYearRange.set() && !slot[9].empty() && Outside(cond.AcceptanceYearRange, LeadingNumber(slot[9])))
    return -1;
  // The code tells which tag failed: index 3 gives -5. Tags the record did not have are tested
  // too, so IncludeUnknown decides about them.
  for (int c = 0; c < kCodedTags; ++c)
    if (CodedFails(cond.codes[size_t(c)], coded[size_t(c)], cond.MatchMode, cond.IncludeUnknown)) return -2 - c;
  // The decimal digits of `selection` switch the kinds: units for 1, tens for 2, hundreds for 3.
  // So 101 keeps kinds 1 and 3 and rejects kind 2 with -11. Kinds from 4 up are rejected; records
  // without a kind pass.
  if (selection != kEveryMaterial && hasKind) {
    if (kind == 1 && selection % 10 == 0) return -10;
    if (kind == 2 && selection / 10 % 10 == 0) return -11;
    if (kind == 3 && selection / 100 % 10 == 0) return -12;
    if (kind >= 4) return -13;
  }

  std::array<bool, kProvisionalSlots + 1> taken{};
  // `items` is refilled, but the slots view the holding text or its own two buffers, not the
  // vector. That is why the bibliographic text needs a separate pair of buffers.
  RecordItems(bibText, bibReplaced, bibOwned, items);
  for (const std::u16string_view item : items) {
    if (item.size() < 3) continue;
    const char16_t tag = item[1];
    const std::u16string_view value = item.substr(2);
    if (tag == u'b' && cond.ClassRange.set()) {
      std::u16string v(value);
      // A leading E, C or K is replaced by 0 so that the number after it can be compared: "E913"
      // is tested as 913.
      if (v[0] == u'E' || v[0] == u'C' || v[0] == u'K') v[0] = u'0';
      if (Outside(cond.ClassRange, LeadingNumber(v))) return -17;
    }
    if (tag == u'p' && cond.PublicationYearRange.set() && Outside(cond.PublicationYearRange, LeadingNumber(value)))
      return -18;
    // A SizeClass outside 0 to 7 sets no condition; a mismatch with class 4 returns -23. Like the
    // class and year tests above, this one runs on items present, so a record without the item
    // passes.
    if (tag == u'z' && cond.SizeClass >= 0 && cond.SizeClass <= 7 && SizeClassOf(value) != cond.SizeClass)
      return -19 - cond.SizeClass;
    const int s = BibSlot(tag);
    if (s == 0) continue;
    // For these four tags the first item wins, while for the others a later item replaces an
    // earlier one.
    const bool firstOnly = tag == u'T' || tag == u'A' || tag == u'a' || tag == u't';
    if (firstOnly) {
      if (taken[size_t(s)]) continue;
      taken[size_t(s)] = true;
      // A leading 1 is a marker and is cut off: "1abc" is stored as "abc". A value of "1" alone
      // leaves the slot empty, yet it still counts as taken.
      const std::u16string_view v = item[2] == u'1' ? value.substr(1) : value;
      if (tag == u'A') {
        made[1] = ReplaceFirstFullWidthSlash(v);
        slot[size_t(s)] = made[1];
      } else {
        slot[size_t(s)] = v;
      }
    } else if (tag == u'p') {
      // The range test above used the raw value; the slot gets the formatted one. The view is set
      // again after each assignment, as a repeated item may move the string's storage.
      made[2] = FormatYearMonth(value);
      slot[size_t(s)] = made[2];
    } else {
      slot[size_t(s)] = value;
    }
  }
  // A pair needs a value in slot 2 or slot 3, from tag T or S, to be listed.
  if (slot[2].empty() && slot[3].empty()) return -1;

  made[3] = SixDigits(n);
  slot[1] = made[3];
  if (line) {
    // Starts at one comma per slot and adds the slot lengths, so the line is allocated once.
    size_t size = kProvisionalSlots;
    for (int s = 1; s <= kProvisionalSlots; ++s) size += slot[size_t(s)].size();
    line->clear();
    line->reserve(size);
    for (int s = 1; s <= kProvisionalSlots; ++s) {
      *line += slot[size_t(s)];
      *line += u',';
    }
  }
  return 0;
}

// Appends the block's accepted lines to `lines` and returns the total now in it, not the number
// added. If either file of the block cannot be read, nothing is added.
int LoadHoldingBlock(int block, int32_t first, int32_t last, const HoldingRun& run,
                     std::vector<std::u16string>& lines) {
  // The block's two files by one read each into buffers the thread keeps
  // from block to block; the texts are taken where they lie.
  thread_local runtime::RecordBlockReader holdings(runtime::RecordKind::kHolding), bibs(runtime::RecordKind::kBib);
  if (holdings.Read(block) <= 0 || bibs.Read(block) <= 0) return static_cast<int>(lines.size());
  std::u16string line;
  constexpr int kAhead = 4;  // records asked for ahead of their filter
  for (int s = 0; s < 1000; ++s) {
    // Blocks start at a number ending in 001: record 1000 is the last of block 0 and 1001 the
    // first of block 1.
    const int32_t n = block * 1000 + s + 1;
    if (n < first) continue;
    if (n > last) break;
    // A pair needs both texts, so the shorter of the two files ends the block.
    if (s >= holdings.Count() || s >= bibs.Count()) break;
    holdings.Prefetch(s + kAhead);
    bibs.Prefetch(s + kAhead);
    // `line` is moved away after a hit and can still be reused, because the filter clears it
    // before writing.
    if (FilterHoldingRecord(n, holdings.Text(s), bibs.Text(s), run.conditions, run.selection,
                            run.excludeWithdrawn, run.boxes, &line) == 0)
      lines.push_back(std::move(line));
  }
  return static_cast<int>(lines.size());
}

}  // namespace catalogue::siryou

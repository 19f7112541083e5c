/*
 * Turns the texts of holdings and bibliographic records into fixed-size state entries, one output
 * file per block, and writes a separate date marker. WriteRecordStateFiles loads both texts of a
 * block and passes them slot by slot to StateEntryOf, which merges the two; the small parsers
 * below it reduce tagged values to numbers. Nothing is kept between calls, and the marker does not
 * check that a count ran, so the caller keeps that order.
 */
#include "tools/standin/collection_statistics.h"

#include <algorithm>
#include <array>
#include <span>
#include <vector>

#include "platform/fs/files.h"
#include "platform/proc/clock.h"
#include "platform/text/codec.h"
#include "platform/text/search.h"
#include "runtime/records/catalogue_record.h"
#include "runtime/records/catalogue_records.h"
#include "runtime/files/tagged_fields.h"

namespace standin {
namespace {

// Block k covers the numbers k * 1000 + 1 to k * 1000 + 1000, so these limits span 1 to 1000000.
constexpr int kBlocks = 1000;
constexpr int kSlots = 1000;

// The leading decimal digits of a text, -1 when it starts with none.
int64_t Leading(std::u16string_view t) {
  int64_t v = -1;
  for (char16_t ch : t) {
    if (ch < u'0' || ch > u'9') break;
    v = (v < 0 ? 0 : v) * 10 + (ch - u'0');
    // Stops once the value passes eight digits, which keeps it below 1000000000; a longer number
    // is cut short, not rejected.
    if (v > 99999999) break;
  }
  return v;
}

// The code of a "code:name" value, 0 when it has none.
int64_t CodeOf(std::u16string_view value) {
  const int64_t v = Leading(value);
  return v < 0 ? 0 : v;
}

struct Items {
  bool numbered = false;  // ",$v" holds n
  std::u16string date, expense, acquisition, material, withdrawal, classNumber;
};

Items ItemsOf(int32_t n, std::u16string_view text) {
  Items items;
  // Without a number field the text counts as an unused slot and its items stay empty.
  if (text.find(u",$v") == std::u16string_view::npos) return items;
  for (const runtime::TaggedField& f : runtime::SplitByMarker(text)) {
    switch (f.tag) {
      // One matching number field is enough, and a later one with another number does not undo it.
      // For the other tags the last value wins.
      case u'v': items.numbered = items.numbered || Leading(f.value) == n; break;
      case u'u': items.date = f.value; break;
      case u'Y': items.expense = f.value; break;
      case u'y': items.acquisition = f.value; break;
      case u'q': items.material = f.value; break;
      case u'U': items.withdrawal = f.value; break;
      case u'b': items.classNumber = f.value; break;
      default: break;
    }
  }
  return items;
}

}  // namespace

int8_t ClassGroupOf(std::u16string_view classNumber) {
  while (!classNumber.empty() && (classNumber.front() == u' ' || classNumber.front() == u'\u3000'))
    classNumber.remove_prefix(1);
  if (classNumber.empty()) return 10;
  if (classNumber.front() == u'E' || classNumber.front() == u'C') return 7;
  // Needs three plain digits: 913 gives 9, while 0.1 gives 10 because of its point.
  std::u16string digits(classNumber.substr(0, 3));
  if (digits.size() < 3) return 10;
  for (char16_t ch : digits)
    if (ch < u'0' || ch > u'9') return 10;
  return static_cast<int8_t>(digits[0] - u'0');
}

int32_t DateNumberOf(std::u16string_view date) {
  int32_t parts[3] = {0, 0, 0};
  int at = 0;
  bool digit = false;
  for (char16_t ch : date) {
    if (ch >= u'0' && ch <= u'9') {
      // Checked before multiplying, so a part never exceeds 99999 and the combined number fits 32
      // bits.
      if (parts[at] > 9999) return 0;
      parts[at] = parts[at] * 10 + (ch - u'0');
      digit = true;
    } else if ((ch == u'/' || ch == u'-') && digit && at < 2) {
      ++at;
      digit = false;
    } else {
      break;
    }
  }
  // All three parts need digits, but text after them is ignored: 2018/4/1 gives 20180000 + 400 + 1
  // = 20180401.
  if (at != 2 || !digit || !text::IsValidDate(parts[0], parts[1], parts[2])) return 0;
  return parts[0] * 10000 + parts[1] * 100 + parts[2];
}

runtime::RecordStateEntry StateEntryOf(int32_t n, std::u16string_view holding, std::u16string_view bib) {
  runtime::RecordStateEntry e;
  e.registrationNumber = n;
  const Items h = ItemsOf(n, holding), b = ItemsOf(n, bib);
  if (!h.numbered && !b.numbered) return e;  // status 0: no record here
  e.acceptanceDate = DateNumberOf(h.date);
  // Capped before the narrowing cast, so a code such as 70000 becomes 50 instead of wrapping round
  // in 16 bits.
  e.expenseItemCode = static_cast<int16_t>(std::min<int64_t>(CodeOf(h.expense), 50));
  e.acquisitionTypeCode = static_cast<int16_t>(std::min<int64_t>(CodeOf(h.acquisition), 101));
  e.materialTypeCode = static_cast<int8_t>(std::min<int64_t>(CodeOf(h.material), 101));
  // Withdrawn ("1:除籍") and missing ("2:不明") items are state 2.
  const int64_t w = CodeOf(h.withdrawal);
  e.status = static_cast<int8_t>(w == 1 || w == 2 ? 2 : 1);
  e.classGroup = ClassGroupOf(h.classNumber);
  // The holding's class takes precedence; the bibliographic record only fills in when that gives
  // no group.
  if (e.classGroup == 10) e.classGroup = ClassGroupOf(b.classNumber);
  return e;
}

int WriteRecordStateFiles() {
  if (fs::CreateDirectories(runtime::kRecordStateFolder) != fs::kOk) return fs::kCannotOpen;
  int written = 0, failure = 0;
  std::vector<std::u16string> holdings, bibs;
  std::string bytes;
  for (int k = 0; k < kBlocks; ++k) {
    const bool h = fs::FileExists(runtime::BlockFilePath(runtime::RecordKind::kHolding, k));
    const bool b = fs::FileExists(runtime::BlockFilePath(runtime::RecordKind::kBib, k));
    if (!h && !b) continue;
    // A block read in part would mark its other items as gone.
    if (runtime::ReadRecordBlock(runtime::RecordKind::kHolding, k, holdings) < 0 ||
        runtime::ReadRecordBlock(runtime::RecordKind::kBib, k, bibs) < 0) {
      if (failure == 0) failure = fs::kCannotOpen;
      continue;
    }
    bytes.assign(static_cast<size_t>(kSlots) * runtime::RecordStateEntry::kSize, '\0');
    for (int s = 0; s < kSlots; ++s) {
      const size_t at = static_cast<size_t>(s);
      const runtime::RecordStateEntry e =
          StateEntryOf(k * kSlots + s + 1, at < holdings.size() ? std::u16string_view(holdings[at]) : u"",
                       at < bibs.size() ? std::u16string_view(bibs[at]) : u"");
      e.Encode(std::span<char, runtime::RecordStateEntry::kSize>(bytes.data() + at * runtime::RecordStateEntry::kSize,
                                                                 runtime::RecordStateEntry::kSize));
    }
    const int rc = fs::WriteFile(runtime::RecordStateFilePath(k), bytes);
    if (rc != fs::kOk) {
      if (failure == 0) failure = rc;
      continue;
    }
    ++written;
  }
  // One failed block hides the count of those written, so a caller can test the sign alone.
  return failure != 0 ? failure : written;
}

int WriteStatisticsMarker() {
  const text::DateTime d = proc::TheClock().Now();
  const std::u16string day = text::IntToText(d.year) + u"/" + text::IntToText(d.month) + u"/" + text::IntToText(d.day);
  return fs::WriteFile(u"\\BXDAT\\ztoukei_cvt_ok.txt", text::ToCp932(day) + "\r\n");
}

}  // namespace standin

/*
 * Looks up the keys of a search in the index, scores each number by how many keys found it, and
 * fills three parallel lists with number, score and title. Each key's numbers are sorted, made
 * unique, passed through the publication filter if one is set, and merged into one ascending list.
 * That list is cut to the maximum before states and titles are read, so records are read only for
 * rows that stay. Ascending order must hold from step to step, because both the merge and the
 * record reader depend on it.
 */
#include "search/skensaku/index_search.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "platform/fs/files.h"
#include "platform/text/c_number.h"
#include "runtime/records/catalogue_record.h"
#include "runtime/records/catalogue_records.h"
#include "runtime/records/record_address.h"
#include "runtime/index/index_tree.h"
#include "runtime/records/record_state.h"
#include "search/skensaku/hit_records.h"
#include "search/skensaku/search_keys.h"
#include "platform/text/search.h"

namespace search::skensaku {
namespace {

// The value of the first item of `tag`: up to `limit` units after ",$<tag>",
// cut before the next ",$".
bool ItemValue(std::u16string_view text, char16_t tag, size_t limit, std::u16string& value) {
  const std::u16string marker = std::u16string(u",$") + tag;
  const size_t p = text.find(marker);
  if (p == std::u16string_view::npos) return false;
  // The 3 skips ",$" and the tag. For tag P, ",$PIwanami,$p1999" gives "Iwanami". The limit
  // applies before the cut, so a longer value is shortened.
  std::u16string_view v = text.substr(p + 3, limit);
  const size_t end = v.find(u",$");
  value = std::u16string(v.substr(0, end));
  return true;
}

// A number and its merged score.
struct Scored {
  int32_t number;
  int32_t score;
};

// The publication filter of one record from what its read gave.
int FilterRead(int readCode, std::u16string_view text, const PublicationFilter& filter) {
  // A record that could not be read passes, so a read failure does not drop a hit. A filter part
  // that is off keeps its initial 1, and both parts must be 1.
  if (readCode != 1) return 9;
  const PublicationValues v = ExtractPublication(text);
  int publisher = 1, year = 1;
  if (!filter.publisher.empty()) publisher = MatchPublisher(v.publisher, filter.publisher);
  if (filter.yearMode != 0) year = MatchPublicationYear(v.year, filter.year, filter.yearMode);
  return publisher == 1 && year == 1 ? 9 : -2;
}

// The filter's answer for each number, asked once per search: the answer
// of a number does not depend on the key that found it.
class FilterMemo {
 public:
  explicit FilterMemo(const PublicationFilter& filter)
      : filter_(filter), bib_(runtime::BibRecord::kFolder, runtime::BibRecord::kFilePrefix, runtime::BibRecord::kBytes) {}
  // Keeps the numbers (ascending) that pass.
  void Keep(std::vector<int32_t>& numbers) {
    std::vector<int32_t> unknown;
    for (int32_t n : numbers)
      if (!known_.contains(n)) unknown.push_back(n);
    std::vector<int32_t> read;  // in range: their bibliographic record decides
    for (int32_t n : unknown) {
      // Numbers out of range are refused without a read. The rest stay ascending, as the reader
      // needs.
      if (n < 0 || n > filter_.lastRegistrationNumber) known_[n] = false;
      else read.push_back(n);
    }
    using Bib = runtime::BibRecord;
    bib_.Read(read, [&](size_t i, int code, std::string_view bytes) {
      std::u16string text;
      if (code == kRunRead) text = Bib::TextOf(Bib::Decode(std::span<const char, Bib::kBytes>(bytes.data(), Bib::kBytes)));
      known_[read[i]] = FilterRead(code, text, filter_) == 9;
    });
    std::erase_if(numbers, [&](int32_t n) { return !known_[n]; });
  }

 private:
  const PublicationFilter& filter_;
  RecordRunReader bib_;
  std::unordered_map<int32_t, bool> known_;
};

// Adds the share to every number found, keeping the list in number order;
// a sum above 990 is 1000.
void MergeFound(const std::vector<int32_t>& found, int32_t share, std::vector<Scored>& merged) {
  std::vector<Scored> out;
  out.reserve(merged.size() + found.size());
  auto capped = [](int32_t s) { return s > 990 ? 1000 : s; };
  size_t a = 0, b = 0;
  while (a < merged.size() || b < found.size()) {
    // Walks both lists at once; both must be ascending without duplicates. With a share of 333,
    // {5:333, 9:333} and found {5, 7} give {5:666, 7:333, 9:333}.
    if (b == found.size() || (a < merged.size() && merged[a].number < found[b])) {
      out.push_back(merged[a++]);
    } else if (a == merged.size() || found[b] < merged[a].number) {
      out.push_back({found[b++], capped(share)});
    } else {
      out.push_back({found[b++], capped(merged[a++].score + share)});
    }
  }
  merged.swap(out);
}

}  // namespace

PublicationValues ExtractPublication(std::u16string_view bibText) {
  PublicationValues v;
  ItemValue(bibText, u'P', 50, v.publisher);
  ItemValue(bibText, u'p', 50, v.year);
  return v;
}

bool ExtractHoldingTitle(std::u16string_view holdingText, std::u16string& title) {
  title.clear();
  if (!ItemValue(holdingText, u'T', 500, title)) return false;
  // One leading field digit is dropped and no more: "12 Stories" becomes "2 Stories".
  if (!title.empty() && (title[0] == u'1' || title[0] == u'2')) title.erase(0, 1);
  return true;
}

int MatchPublisher(std::u16string_view LpubN, std::u16string_view filter) {
  // A match in either direction counts: the filter "ABC" finds "ABC Press", and "ABC Press" finds
  // "ABC". The checks for empty are needed because an empty text is found in any other.
  if (!filter.empty() && LpubN.find(filter) != std::u16string_view::npos) return 1;
  if (!LpubN.empty() && filter.find(LpubN) != std::u16string_view::npos) return 1;
  return -1;
}

int MatchPublicationYear(std::u16string_view LpubY, int32_t year, int mode) {
  const int32_t y = text::ToIntC(LpubY);
  if (y == 0) return -1;
  // With the year 2000, a record of 1998 passes mode 1 and fails modes 2 and 3. Both ranges
  // include the year itself, and an unknown mode matches nothing.
  const bool ok = (mode == 1 && year >= y) || (mode == 2 && year == y) || (mode == 3 && y >= year);
  return ok ? 1 : -1;
}

int MatchPublicationFilter(int32_t number, const PublicationFilter& filter) {
  if (number < 0 || number > filter.lastRegistrationNumber) return -1;
  runtime::RecordMemo memo;
  const int read = runtime::ReadBibRecord(number, memo);
  return FilterRead(read, memo.current, filter);
}

std::u16string TitleForList(std::u16string_view title) {
  std::u16string t(title);
  for (char16_t& c : t) {
    if (c == u',' || c == u' ') c = u'/';
    else if (c == u'"') c = u'\uFF02';
  }
  return t;
}

int IndexSearch(const text::StringList& keyList, int n, const SearchOptions& options, int32_t maxHits,
                const PublicationFilter& filter, HitLists& hits) {
  hits.Clear();
  if (n <= 0) return 0;
  // Whole division: for n = 3 each key adds 333, and three keys make 999, which the merge lifts to
  // 1000. The caller's n is used as it is, even when keys are skipped below.
  const int32_t share = 1000 / n;
  std::vector<Scored> merged;  // ascending number
  FilterMemo passes(filter);
  std::vector<std::u16string> keys;
  for (const std::u16string& listed : keyList.Lines()) {
    // One-character keys count only when the option is on, and are looked up with a mark added.
    // Longer keys are cut to the length the index can hold.
    if (listed.empty() || (listed.size() == 1 && !options.OneCharKeys)) continue;
    keys.push_back(listed.size() == 1 ? listed + kOneCharMark : listed.substr(0, runtime::kMaxIndexKeyUnits));
  }
  // Keys that share a bucket share its one read.
  std::vector<std::vector<runtime::IndexHit>> foundByKey;
  std::vector<int> codes;
  runtime::LookUpIndexKeys(keys, foundByKey, codes);
  std::vector<int32_t> numbers;
  for (size_t k = 0; k < keys.size(); ++k) {
    if (codes[k] < 0) continue;
    const std::vector<runtime::IndexHit>& found = foundByKey[k];
    numbers.clear();
    // A number counts once per key, however many lines hold it; an entry
    // keeps the last six digits of its number.
    for (const runtime::IndexHit& h : found) numbers.push_back(h.number >= 0 ? h.number % 1000000 : h.number);
    // Taking the last six digits can upset the order and make two numbers equal, so sorting and
    // removing duplicates must come after it and before the filter and the merge.
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    if (filter.On()) passes.Keep(numbers);
    MergeFound(numbers, share, merged);
  }
  // The cut takes the lowest numbers; the ordering comes afterwards.
  if (maxHits != 0 && merged.size() > size_t(maxHits)) merged.resize(size_t(maxHits));
  std::vector<int32_t> kept;
  kept.reserve(merged.size());
  for (const Scored& s : merged) kept.push_back(s.number);
  std::vector<int> states;
  ReadRecordStates(kept, states);
  std::vector<int32_t> inUse;  // their holdings record gives the title
  for (size_t i = 0; i < kept.size(); ++i)
    if (states[i] == 1) inUse.push_back(kept[i]);
  std::vector<std::u16string> titles(inUse.size());
  using Holding = runtime::HoldingRecord;
  RecordRunReader holdings(Holding::kFolder, Holding::kFilePrefix, Holding::kBytes);
  holdings.Read(inUse, [&](size_t i, int code, std::string_view bytes) {
    // A failed read leaves the title empty, and the row then gets the unknown-title text.
    if (code != kRunRead) return;
    const std::u16string text =
        Holding::TextOf(Holding::Decode(std::span<const char, Holding::kBytes>(bytes.data(), Holding::kBytes)));
    ExtractHoldingTitle(text, titles[i]);
  });
  size_t next = 0;
  for (size_t i = 0; i < kept.size(); ++i) {
    hits.LBzn.Add(text::ZeroPad(kept[i], 6));
    hits.LBper.Add(text::ZeroPad(merged[i].score, 4));
    std::u16string title;
    // titles has entries only for records in state 1, so next moves on only for those. With states
    // 1, 0, 1 the third row takes titles[1]. This test must stay the same as the one that filled
    // inUse.
    if (states[i] == 1) title = std::move(titles[next++]);
    if (states[i] == runtime::kStateDeleted) hits.LBtitle.Add(std::u16string(kDiscardedTitle));
    else if (title.empty()) hits.LBtitle.Add(std::u16string(kUnknownTitle));
    else hits.LBtitle.Add(TitleForList(title));
  }
  return hits.Count();
}

}  // namespace search::skensaku

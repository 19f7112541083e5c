#include "search/skensaku/index_search.h"

#include <map>
#include <set>

#include "platform/fs/files.h"
#include "platform/text/c_number.h"
#include "runtime/catalogue_record.h"
#include "runtime/catalogue_records.h"
#include "runtime/record_address.h"
#include "runtime/index_tree.h"
#include "runtime/record_state.h"
#include "search/skensaku/search_keys.h"

namespace search::skensaku {
namespace {

std::u16string Padded(int32_t v, size_t width) {
  std::string s = std::to_string(v);
  if (s.size() < width) s.insert(0, width - s.size(), '0');
  return std::u16string(s.begin(), s.end());
}

// The value of the first item of `tag`: up to `limit` units after ",$<tag>",
// cut before the next ",$".
bool ItemValue(std::u16string_view text, char16_t tag, size_t limit, std::u16string& value) {
  const std::u16string marker = std::u16string(u",$") + tag;
  const size_t p = text.find(marker);
  if (p == std::u16string_view::npos) return false;
  std::u16string_view v = text.substr(p + 3, limit);
  const size_t end = v.find(u",$");
  value = std::u16string(v.substr(0, end));
  return true;
}

// The state and holdings record of each hit, walked in number order with
// each block's two files opened once: the results of GetRecordState and
// ReadHoldingRecord, without a name look-up per number.
class HitRecordReader {
 public:
  // GetRecordState's result.
  int State(int32_t n) {
    OpenBlock(n);
    if (!stateThere_) return 0;
    if (stateOpened_ < 0) return runtime::kStateNotOpened;
    std::string bytes;
    const int got = state_.ReadAt(runtime::OffsetOf(n, runtime::RecordStateEntry::kSize),
                                  runtime::RecordStateEntry::kSize, bytes);
    if (got < 0 && got != fs::kIoError) return runtime::kStateNotOpened;
    if (got < runtime::RecordStateEntry::kSize || bytes.size() < size_t(runtime::RecordStateEntry::kSize))
      return runtime::kStateShort;
    const runtime::RecordStateEntry e = runtime::RecordStateEntry::Decode(
        std::span<const char, runtime::RecordStateEntry::kSize>(bytes.data(), runtime::RecordStateEntry::kSize));
    if (e.registrationNumber != n) return runtime::kStateOtherNumber;
    if (e.status == 4) return runtime::kStateDeleted;
    return e.status != 0 ? 1 : 0;
  }
  // ReadHoldingRecord's result (kStandardRead), the text in `text`.
  int Holding(int32_t n, std::u16string& text) {
    using Record = runtime::HoldingRecord;
    OpenBlock(n);
    if (holdingOpened_ == fs::kNotFound) return 0;
    if (holdingOpened_ < 0) return -1;
    std::string bytes;
    const int got = holding_.ReadAt(runtime::OffsetOf(n, Record::kBytes), Record::kBytes, bytes);
    if (got < 0 && got != fs::kIoError) return -1;
    if (got < Record::kBytes || bytes.size() < size_t(Record::kBytes)) return -2;
    text = Record::TextOf(Record::Decode(std::span<const char, Record::kBytes>(bytes.data(), Record::kBytes)));
    return 1;
  }

 private:
  void OpenBlock(int32_t n) {
    const int block = runtime::PlaceOf(n).block;
    if (block == block_) return;
    block_ = block;
    const std::u16string statePath = runtime::RecordStateFilePath(block);
    stateThere_ = fs::FileExists(statePath);
    stateOpened_ = stateThere_ ? state_.Open(statePath) : fs::kNotFound;
    holdingOpened_ = holding_.Open(
        runtime::BlockPath(runtime::HoldingRecord::kFolder, runtime::HoldingRecord::kFilePrefix, block));
  }

  int block_ = -1;
  bool stateThere_ = false;
  int stateOpened_ = fs::kNotFound, holdingOpened_ = fs::kNotFound;
  fs::RecordFile state_, holding_;
};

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
  if (!title.empty() && (title[0] == u'1' || title[0] == u'2')) title.erase(0, 1);
  return true;
}

int MatchPublisher(std::u16string_view LpubN, std::u16string_view filter) {
  if (!filter.empty() && LpubN.find(filter) != std::u16string_view::npos) return 1;
  if (!LpubN.empty() && filter.find(LpubN) != std::u16string_view::npos) return 1;
  return -1;
}

int MatchPublicationYear(std::u16string_view LpubY, int32_t year, int mode) {
  const int32_t y = text::ToIntC(LpubY);
  if (y == 0) return -1;
  const bool ok = (mode == 1 && year >= y) || (mode == 2 && year == y) || (mode == 3 && y >= year);
  return ok ? 1 : -1;
}

int MatchPublicationFilter(int32_t number, const PublicationFilter& filter) {
  if (number < 0 || number > filter.lastRegistrationNumber) return -1;
  runtime::RecordMemo memo;
  if (runtime::ReadBibRecord(number, memo) != 1) return 9;
  const PublicationValues v = ExtractPublication(memo.current);
  int publisher = 1, year = 1;
  if (!filter.publisher.empty()) publisher = MatchPublisher(v.publisher, filter.publisher);
  if (filter.yearMode != 0) year = MatchPublicationYear(v.year, filter.year, filter.yearMode);
  return publisher == 1 && year == 1 ? 9 : -2;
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
  const int32_t share = 1000 / n;
  std::map<int32_t, int32_t> scores;  // number -> merged score
  for (const std::u16string& listed : keyList.Lines()) {
    if (listed.empty() || (listed.size() == 1 && !options.OneCharKeys)) continue;
    std::u16string key = listed.size() == 1 ? listed + kOneCharMark : listed.substr(0, runtime::kMaxIndexKeyUnits);
    std::vector<runtime::IndexHit> found;
    if (runtime::LookUpIndex(key, found) < 0) continue;
    std::set<int32_t> numbers;  // once per key, however many lines hold it
    for (const runtime::IndexHit& h : found) numbers.insert(h.number);
    for (int32_t number : numbers) {
      if (filter.On() && MatchPublicationFilter(number, filter) != 9) continue;
      int32_t& s = scores[number];
      s += share;
      if (s > 990) s = 1000;
    }
  }
  // The cut takes the lowest numbers; the ordering comes afterwards.
  HitRecordReader records;
  for (auto [number, score] : scores) {
    if (maxHits != 0 && hits.Count() >= maxHits) break;
    hits.LBzn.Add(Padded(number, 6));
    hits.LBper.Add(Padded(score, 4));
    std::u16string title;
    const int state = runtime::IsRegistrationNumber(number) ? records.State(number) : runtime::kRecordNumberOutOfRange;
    std::u16string holding;
    if (state == 1 && records.Holding(number, holding) == 1) ExtractHoldingTitle(holding, title);
    if (state == runtime::kStateDeleted) hits.LBtitle.Add(std::u16string(kDiscardedTitle));
    else if (title.empty()) hits.LBtitle.Add(std::u16string(kUnknownTitle));
    else hits.LBtitle.Add(TitleForList(title));
  }
  return hits.Count();
}

}  // namespace search::skensaku

/*
 * Walks the catalogue's record blocks from 0 to highestBlock and collects matching records, either
 * by keys found anywhere in the text or by one key within the classification value. FullTextScan
 * folds keys and texts through one shared table, so the same word matches in full or half width
 * and in either case; ClassScan uses a lighter fold for class numbers. Both fill the three
 * parallel lists of HitLists, where one index stands for one record. Because blocks and slots are
 * visited in ascending order, a cut at maxHits keeps the lowest registration numbers.
 */
#include "search/skensaku/full_text_search.h"

#include <array>
#include <memory>

#include "platform/text/width.h"
#include "runtime/records/catalogue_record.h"
#include "runtime/records/catalogue_records.h"
#include "runtime/records/record_address.h"
#include "search/skensaku/search_keys.h"
#include "platform/text/search.h"

namespace search::skensaku {
namespace {

constexpr char16_t kHalfKanaFirst = 0xFF61, kHalfKanaLast = 0xFF9F;
constexpr char16_t kHalfVoiced = 0xFF9E, kHalfSemiVoiced = 0xFF9F;

// The fold of every unit alone, and of a half-width kana with a following
// voiced or semi-voiced mark (0: the pair does not combine). Built from the
// platform's own width fold, so the two cannot drift apart.
struct FoldTable {
  // One entry for each possible 16-bit unit, so a lookup by character needs no range check.
  std::array<char16_t, 0x10000> single{};
  // Row is the kana's offset from kHalfKanaFirst; column 0 holds the pair with the voiced mark,
  // column 1 the pair with the semi-voiced one.
  std::array<std::array<char16_t, 2>, kHalfKanaLast - kHalfKanaFirst + 1> marked{};

  static char16_t Down(char16_t c) {
    // The shift to ASCII has to come before the lowering: U+FF21 becomes 0x41 'A', which the next
    // line then turns into 'a'.
    if (c >= 0xFF10 && c <= 0xFF5A) c = static_cast<char16_t>(c - 0xFEE0);
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    return c;
  }

  FoldTable() {
    // The counter is wider than char16_t on purpose: a 16-bit counter would wrap to 0 after 0xFFFF
    // and the loop would not end.
    for (uint32_t c = 0; c < 0x10000; ++c) {
      const char16_t u = static_cast<char16_t>(c);
      const std::u16string full = (u >= 0x20 && u <= 0x7E) || (u >= kHalfKanaFirst && u <= kHalfKanaLast)
                                      ? text::ToFullWidth(std::u16string_view(&u, 1))
                                      : std::u16string(1, u);
      // A fold that does not give exactly one unit leaves the character as it was, since the table
      // can hold just one unit per entry.
      single[c] = Down(full.size() == 1 ? full[0] : u);
    }
    for (char16_t c = kHalfKanaFirst; c <= kHalfKanaLast; ++c) {
      for (int m = 0; m < 2; ++m) {
        const char16_t pair[2] = {c, m == 0 ? kHalfVoiced : kHalfSemiVoiced};
        const std::u16string full = text::ToFullWidth(std::u16string_view(pair, 2));
        marked[c - kHalfKanaFirst][m] = full.size() == 1 ? Down(full[0]) : char16_t{0};
      }
    }
  }
};

const FoldTable& Table() {
  // Built on the first call and kept for the rest of the run. The allocation puts the large table
  // on the heap instead of the stack.
  static const std::unique_ptr<FoldTable> table = std::make_unique<FoldTable>();
  return *table;
}

// Part of a full-text or classification scan's filter: the record's own P and p.
bool TextPassesFilter(std::u16string_view bibText, const PublicationFilter& filter) {
  const PublicationValues v = ExtractPublication(bibText);
  // An empty publisher or a yearMode of 0 switches that test off; a test that is on must return
  // exactly 1.
  if (!filter.publisher.empty() && MatchPublisher(v.publisher, filter.publisher) != 1) return false;
  if (filter.yearMode != 0 && MatchPublicationYear(v.year, filter.year, filter.yearMode) != 1) return false;
  return true;
}

// Makes up for the remainder lost in 1000 / n. With 7 keys the share is 142 and a record holding
// all of them sums to 994, which is raised to the full 1000.
int32_t Capped(int32_t sum) { return sum > 990 ? 1000 : sum; }

}  // namespace

void FoldText(std::u16string_view text, std::u16string& out) {
  const FoldTable& t = Table();
  // Folding never lengthens a text, so its size is enough room; the final resize drops what
  // combined pairs saved. `text` must not be a view of `out`, which is overwritten here.
  out.resize(text.size());
  size_t o = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c >= kHalfKanaFirst && c <= kHalfKanaLast && i + 1 < text.size() &&
        (text[i + 1] == kHalfVoiced || text[i + 1] == kHalfSemiVoiced)) {
      // A half-width カ (U+FF76) followed by U+FF9E becomes one unit, and the mark is skipped. If
      // the pair does not combine, the kana is folded alone and the mark gets its own turn in the
      // loop.
      const char16_t combined = t.marked[c - kHalfKanaFirst][text[i + 1] == kHalfVoiced ? 0 : 1];
      if (combined != 0) {
        out[o++] = combined;
        ++i;
        continue;
      }
    }
    out[o++] = t.single[c];
  }
  out.resize(o);
}

// Replaces unit for unit, so the length stays the same: "Ｋ９１．５" becomes "k91.5". Kana and other
// signs are left as they are, unlike in FoldText.
std::u16string NormaliseClassSearchKey(std::u16string_view text) {
  std::u16string key(text);
  for (char16_t& c : key) {
    if (c >= 0xFF10 && c <= 0xFF19) c = static_cast<char16_t>(c - 0xFF10 + u'0');
    else if (c == 0xFF0E) c = u'.';
    else if ((c >= 0xFF21 && c <= 0xFF3A) || (c >= 0xFF41 && c <= 0xFF5A)) c = static_cast<char16_t>(c - 0xFEE0);
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  }
  return key;
}

int ExtractShortTitle(std::u16string_view bibText, std::u16string& shortTitle) {
  const size_t p = bibText.find(u",$T");
  if (p == std::u16string_view::npos) return -1;
  // The window starts at the 'T' itself, so a ",$" can't be found at position 0 and the "- 1"
  // below can't wrap. From ",$T1ABC,$A" the value is "1ABC" and the title "ABC". On -1 the
  // caller's shortTitle keeps its old content.
  const std::u16string_view w = bibText.substr(p + 2, 300);
  std::u16string_view v = w.substr(1, w.find(u",$") == std::u16string_view::npos ? std::u16string_view::npos
                                                                                : w.find(u",$") - 1);
  if (!v.empty() && (v[0] == u'1' || v[0] == u'2')) v.remove_prefix(1);
  shortTitle = std::u16string(v.substr(0, 10));
  return 0;
}

bool ClassificationValue(std::u16string_view text, std::u16string& value) {
  const size_t p = text.find(u",$b");
  if (p == std::u16string_view::npos) return false;
  // From ",$b913.6,$c" the value is "913.6". When the item is absent, `value` is left untouched,
  // so callers must check the result first.
  std::u16string_view v = text.substr(p + 3, 10);
  value = std::u16string(v.substr(0, v.find(u",$")));
  return true;
}

int FullTextScan(const CatalogueScan& scan, const text::StringList& keyList, int n, HitLists& hits) {
  hits.Clear();
  if (n <= 0) return 0;
  // Integer division, reached after n <= 0 has been turned away. `n` comes from the caller and is
  // not checked against the number of lines in keyList.
  const int32_t share = 1000 / n;
  // The keys meet the texts folded alike; a one-unit key is compared
  // without its mark, which no record text carries.
  std::vector<std::u16string> keys;
  for (const std::u16string& listed : keyList.Lines()) {
    std::u16string key = FoldText(listed);
    if (key.size() == 2 && key[1] == kOneCharMark) key.resize(1);
    keys.push_back(std::move(key));
  }
  std::vector<std::u16string> bib, holding;
  std::u16string normalised, folded, holdingFolded, title;
  for (int block = 0; block <= scan.highestBlock; ++block) {
    // Once the limit is reached no more blocks are read, but the loop runs on so that blockDone is
    // still called for the remaining indexes.
    const bool full = scan.maxHits != 0 && hits.Count() >= scan.maxHits;
    if (!full && runtime::ReadRecordBlock(runtime::RecordKind::kBib, block, bib) > 0) {
      // Emptied for each block; otherwise holdings of an earlier block could be paired with this
      // block's slots.
      holding.clear();
      if (scan.holdings && runtime::ReadRecordBlock(runtime::RecordKind::kHolding, block, holding) < 0) holding.clear();
      for (size_t slot = 0; slot < bib.size(); ++slot) {
        if (scan.maxHits != 0 && hits.Count() >= scan.maxHits) break;
        std::u16string_view text = bib[slot];
        // `normalised` owns the result, because a view of the returned temporary would dangle
        // after this statement.
        if (scan.variants) text = normalised = scan.variants->NormaliseVariants(text);
        if (text.find(u"$v") == std::u16string_view::npos) continue;
        if (scan.filter.On() && !TextPassesFilter(text, scan.filter)) continue;
        FoldText(text, folded);
        // The holdings block may have fewer slots than the bibliographic one.
        const bool holdingRead = slot < holding.size();
        // The holdings text is folded at most once per record, and not before some key is missing
        // from the bibliographic text.
        bool holdingFoldedYet = false;
        int32_t score = 0;
        bool titled = false, any = false;
        for (const std::u16string& key : keys) {
          if (key.empty()) continue;
          bool found = folded.find(key) != std::u16string::npos;
          if (!found && holdingRead) {
            if (!holdingFoldedYet) {
              FoldText(scan.variants ? scan.variants->NormaliseVariants(holding[slot]) : holding[slot], holdingFolded);
              holdingFoldedYet = true;
            }
            found = holdingFolded.find(key) != std::u16string::npos;
          }
          if (!found) continue;
          if (!any) {
            any = true;
            // Taken once, at the first key found, and from the unfolded text so that the list
            // shows the title as written there.
            titled = ExtractShortTitle(text, title) == 0;
          }
          if (!titled) break;  // a record without a title item gives no entry
          // With three keys the score runs 333, 666, then 999 capped to 1000.
          score = score == 0 ? share : Capped(score + share);
        }
        if (!any || !titled) continue;
        // Registration numbers start at 1: block 0, slot 0 is record 1.
        const int32_t r = block * runtime::kRecordsPerBlock + int32_t(slot) + 1;
        // The widths of six and four digits matter to OrderHits, whose numeric sort requires them.
        hits.LBzn.Add(text::ZeroPad(r, 6));
        hits.LBper.Add(text::ZeroPad(score, 4));
        hits.LBtitle.Add(TitleForList(title));
      }
    }
    if (scan.blockDone) scan.blockDone();
  }
  return hits.Count();
}

int ClassScan(const CatalogueScan& scan, std::u16string_view key, HitLists& hits, std::vector<std::u16string>& rows) {
  hits.Clear();
  rows.clear();
  // An empty key would be found in any classification value, so it is refused here.
  if (key.empty()) return 0;
  std::vector<std::u16string> bib, holding;
  std::u16string value, title;
  for (int block = 0; block <= scan.highestBlock; ++block) {
    // The cut keeps the lowest numbers: a full list needs no further block.
    if (scan.maxHits != 0 && rows.size() >= size_t(scan.maxHits)) break;
    if (runtime::ReadRecordBlock(runtime::RecordKind::kBib, block, bib) <= 0) continue;
    holding.clear();
    if (scan.holdings && runtime::ReadRecordBlock(runtime::RecordKind::kHolding, block, holding) < 0) holding.clear();
    for (size_t slot = 0; slot < bib.size(); ++slot) {
      const std::u16string_view text = bib[slot];
      // The holdings record is consulted when the bibliographic value is missing or doesn't
      // contain the key.
      bool match = ClassificationValue(text, value) && NormaliseClassSearchKey(value).find(key) != std::u16string::npos;
      if (!match && slot < holding.size())
        match = ClassificationValue(holding[slot], value) &&
                NormaliseClassSearchKey(value).find(key) != std::u16string::npos;
      if (!match) continue;
      const int32_t r = block * runtime::kRecordsPerBlock + int32_t(slot) + 1;
      // Publisher and year are tested on the bibliographic text even if the match came from the
      // holdings record.
      if (scan.filter.On() &&
          (r > scan.filter.lastRegistrationNumber || !TextPassesFilter(text, scan.filter)))
        continue;
      // Unlike the full-text scan, a record without a title stays in the list under a fixed
      // placeholder.
      if (ExtractShortTitle(text, title) != 0) title = std::u16string(kClassUnknownTitle);
      const std::u16string listed = TitleForList(title);
      hits.LBzn.Add(text::ZeroPad(r, 6));
      // A class match has no degrees, so the score is constant: 1000 here, and 100 in the row.
      hits.LBper.Add(u"1000");
      hits.LBtitle.Add(listed);
      rows.push_back(u"100," + text::ZeroPad(r, 6) + u"," + listed);
    }
    if (scan.blockDone) scan.blockDone();
  }
  // The limit is tested between blocks, so the last block can overshoot: 48 rows plus 10 more with
  // a limit of 50 leaves 8 to drop. Rows and hit lists are cut alike to keep their indexes in
  // step.
  if (scan.maxHits != 0 && rows.size() > size_t(scan.maxHits)) {
    rows.resize(size_t(scan.maxHits));
    while (hits.Count() > scan.maxHits) {
      hits.LBzn.Delete(hits.Count() - 1);
      hits.LBper.Delete(hits.LBper.Count() - 1);
      hits.LBtitle.Delete(hits.LBtitle.Count() - 1);
    }
  }
  return int(rows.size());
}

}  // namespace search::skensaku

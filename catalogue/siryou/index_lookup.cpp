/*
 * Turns a typed text into candidate lines for a selection panel. The index tree gives the hits for
 * the text, the hits are cut down to a list of single record numbers, and each number is read back
 * from the record files to make its line. One pair of record buffers and one field set serve the
 * whole loop, so they are emptied before each record.
 */
#include "catalogue/siryou/index_lookup.h"

#include <algorithm>

#include "catalogue/siryou/catalogue_fields.h"
#include "catalogue/siryou/new_arrivals.h"
#include "platform/text/search.h"
#include "platform/text/string_list.h"
#include "runtime/records/catalogue_records.h"
#include "runtime/index/index_tree.h"
#include "runtime/records/record_state.h"

namespace catalogue::siryou {

int SearchIndexTree(std::u16string_view typed, LookupTarget target, std::vector<std::u16string>& list) {
  std::u16string key(typed);
  // Hyphens go before the length test: "4-" is one unit and returns 0.
  std::erase(key, u'-');
  if (key.size() < 2) return 0;
  std::vector<runtime::IndexHit> hits;
  if (runtime::LookUpIndex(key, hits) < 0) return -1;
  // Each number once, then in the list's text order: a record holds many
  // keys with the text, so the hits repeat numbers by the thousand.
  std::vector<int32_t> found;
  found.reserve(hits.size());
  for (const runtime::IndexHit& hit : hits) found.push_back(hit.number);
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());
  std::vector<std::u16string> texts;
  texts.reserve(found.size());
  for (const int32_t number : found) texts.push_back(text::IntToText(number));
  text::StringList numbers;
  // The list's order is that of text, 10 before 9; the numeric sort above only brings equal
  // numbers together for unique.
  numbers.SetSorted(true);
  numbers.AddLines(std::move(texts));

  CatalogueRecordPair pair;
  CatalogueFields f;
  for (const std::u16string& number : numbers.Lines()) {
    const int64_t n = LeadingNumber(number);
    if (n < 0 || n > 999999) continue;
    pair.holding.memo.clear();
    pair.bib.memo.clear();
    ClearCatalogueFields(f);
    if (runtime::GetRecordState(int32_t(n)) != 1) continue;
    std::u16string holdingClass;
    if (runtime::ReadHoldingRecord(int32_t(n), pair.holding, runtime::kCatalogueHoldingRead) == 0) {
      ParseHoldingFields(pair.holding.memo, f);
      // Taken out before the bib parse works on the same f.
      holdingClass = f.ClassNumber;
    }
    // A holding that can't be read still gives a line; a bib that can't be read drops the record.
    if (runtime::ReadBibRecord(int32_t(n), pair.bib, runtime::kCatalogueBibRead) != 0) continue;
    ParseBibFields(pair.bib.memo, f, 0);
    if (target == LookupTarget::kNewArrivals) {
      list.push_back(CandidateLine(int32_t(n), f, holdingClass));
    } else {
      const std::u16string cls = ReplaceCommas(holdingClass.empty() ? f.ClassNumber : holdingClass, 1);
      list.push_back(text::IntToText(n) + u"," + cls + u"/" + ReplaceCommas(f.Title, 0) + u",0,0");
    }
  }
  return int(list.size());
}

}  // namespace catalogue::siryou

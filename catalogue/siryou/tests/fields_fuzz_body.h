// One input through the catalogue's field parses and lists: the record
// texts, dates, numbers and class texts, the list lines of the extraction,
// the holdings list, the new arrivals and the web data, and the settings,
// notices and page lines of the publication. Shared by the libFuzzer entry
// (fields_fuzz.cpp) and the test that replays its findings. Reads and
// writes no file.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/siryou/catalogue_fields.h"
#include "catalogue/siryou/catalogue_list.h"
#include "catalogue/siryou/catalogue_mode.h"
#include "catalogue/siryou/holdings_filter.h"
#include "catalogue/siryou/holdings_list.h"
#include "catalogue/siryou/holdings_modes.h"
#include "catalogue/siryou/holdings_output.h"
#include "catalogue/siryou/new_arrivals.h"
#include "catalogue/siryou/web_data.h"
#include "catalogue/siryou/web_publication.h"
#include "platform/text/comma_text.h"
#include "platform/text/string_list.h"

namespace catalogue::siryou::fuzzing {

// The bytes as UTF-16 units when the first byte is odd (every unit,
// surrogates alone included), else one unit a byte (digits, signs and
// separators come up often).
inline std::u16string UnitsOf(const uint8_t* data, size_t size) {
  std::u16string t;
  if (size > 0 && (data[0] & 1)) {
    for (size_t i = 1; i + 1 < size; i += 2) t += char16_t(data[i] | (data[i + 1] << 8));
  } else {
    for (size_t i = size > 0 ? 1 : 0; i < size; ++i) t += char16_t(data[i]);
  }
  return t;
}

inline std::vector<std::u16string> LinesOf(std::u16string_view t) {
  std::vector<std::u16string> lines;
  size_t from = 0;
  for (size_t at; (at = t.find(u'\n', from)) != std::u16string_view::npos; from = at + 1)
    lines.emplace_back(t.substr(from, at - from));
  lines.emplace_back(t.substr(from));
  return lines;
}

// `part` 0..3 runs one part (the single texts and records, the holdings
// lists, the new arrivals, the publication's lines), -1 all of them.
inline void FuzzCatalogueInput(std::u16string_view t, int part = -1) {
  const auto runs = [part](int p) { return part < 0 || part == p; };
  if (runs(0)) {
    // The single texts.
    (void)LeadingNumber(t);
    (void)ParseDateText(t);
    (void)ParseCodeValue(t);
    (void)PadDateText(t);
    (void)NormaliseDateText(t);
    (void)FormatYearMonth(t);
    (void)NormaliseNumberText(t);
    (void)ReplaceCommas(t, 0);
    (void)ReplaceFullWidthSlashes(t);
    (void)FormatClassNumber(t);
    (void)DateSortKey(t);
    (void)DigitValue(t);
    for (int field : {kSortNumber, kSortYear, kSortClass, kSortDate, kSortLedger})
      (void)SortKeyOf(t, field, field % 2);
    (void)AddPanelClassGroup(t);
    (void)SavingClassGroup(t);
    (void)ImportClassGroup(t);
    for (int kind = 0; kind < 3; ++kind) (void)EntryCodeFromText(kind, t);
    (void)SizeClassOf(t);
    (void)EscapeNoticeText(t);
    (void)UnescapeNoticeText(t);
    (void)HtmlEscapePageText(t);
    (void)IsColourCode(t);
    (void)IsPageLink(t);
    (void)IsStorableAddress(t);
    (void)IsOutputItemLine(t);
    std::u16string_view message;
    for (const PageItem& item : kViewerPageItems) (void)PageItemLine(item.marker, t, &message);

    // The record texts.
    CatalogueFields fields;
    for (int mode = 0; mode < 4; ++mode) {
      ClearCatalogueFields(fields);
      ParseHoldingFields(t, fields);
      ParseBibFields(t, fields, mode);
      (void)PriceForMode(fields.ListPrice, fields, mode);
    }
    (void)CandidateLine(1, fields, t);
    (void)GridRowOf(1, 1, fields);
    std::u16string line;
    (void)FilterHoldingRecord(1, t, t, HoldingConditions{}, kEveryMaterial, 1, MaterialBoxes{}, &line);
  }

  // The lists, a line per input line.
  const std::vector<std::u16string> lines = LinesOf(t);
  text::StringList list;
  list.AddLines(lines);
  if (runs(1)) {
    (void)HoldingConditionsOf(lines, 1, 1);
    for (int mode = 0; mode < 10; ++mode) {
      const std::vector<std::u16string> sorted = SortProvisionalList(lines, mode);
      (void)ShowProvisionalRange(sorted, int32_t(LeadingNumber(t)), 0, 0);
      (void)ShowProvisionalAll(sorted);
    }
    for (int field : {kSortNumber, kSortYear, kSortClass, kSortDate, kSortLedger})
      (void)SortCatalogueList(lines, field, true);
    OutputColumns columns;
    (void)SetupOutputColumns(lines, columns);
    for (const std::u16string& l : lines) (void)OutputLineOf(l, columns, true);
  }
  if (runs(2)) {
    const int mode = int(t.size() % 8);
    ShownNewArrivals shown = ShowNewArrivals(SortNewArrivals(lines, mode), ShownReversed(mode));
    (void)BlankDuplicates(shown.grid);
    (void)BlankBeyond(shown.grid, LeadingNumber(t));
    for (const NewArrivalRow& r : shown.grid)
      if (RowFilled(r)) (void)EntryOfRow(r);
    NewArrivalRow row;
    const std::vector<std::u16string> fieldsOfText = text::SplitCommaText(t);
    for (size_t i = 0; i < row.size() && i < fieldsOfText.size(); ++i) row[i] = fieldsOfText[i];
    (void)EntryOfRow(row);
  }
  if (runs(3)) {
    text::StringList out;
    (void)BuildWebNewArrivals(lines, 0, out);
    WebPublicationSettings settings;
    ApplyWebPublicationSettingsLines(list, settings);
    Notices notices;
    (void)ApplyNoticesLines(list, notices);
    CatalogueMode catalogueMode;
    ApplyCatalogueModeLines(list, catalogueMode);
    HoldingMode holdingMode;
    ApplyExtractionModeLines(list, holdingMode);
    text::StringList page = list;
    (void)ApplyPageMarker(page, t.substr(0, t.find(u'\n')), t);
  }
}

}  // namespace catalogue::siryou::fuzzing

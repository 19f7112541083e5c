// The values of one catalogue record that the index keys are made from:
// the basic and the local record's tagged texts read into one field set,
// with the texts searched word by word gathered into one free text.
#pragma once
#include <string>
#include <string_view>

#include "maintenance/index/index_settings.h"

namespace maintenance::index {

struct IndexRecordFields {
  std::u16string title1, title2;                // T1, T2
  std::u16string titleReading1, titleReading2;  // t1, t2
  std::u16string series, seriesReading;         // S, s (the last item wins)
  std::u16string author[4];                     // A1..A4
  std::u16string authorReading[4];              // a1..a4
  std::u16string class1, class2;                // b (basic: first, later ones), b (local)
  std::u16string originalTitle;                 // J
  std::u16string nationalNumber;                // L
  std::u16string isbn;                          // i
  std::u16string janCode;                       // j, never a key
  std::u16string classKeywordNote;              // m
  std::u16string ledgerNumber;                  // local G
  std::u16string acceptanceDate;                // local u
  std::u16string freeText;                      // "/" and a value per contribution
};

void ClearRecordFields(IndexRecordFields& fields);

// 0, or -1 (nothing changed) when the text is no record: its first ",$v"
// does not begin at one of positions 1 to 50.
int ParseIndexBasicRecord(std::u16string_view text, const IndexItems& items, IndexRecordFields& fields);
int ParseIndexLocalRecord(std::u16string_view text, const IndexItems& items, IndexRecordFields& fields);

// What follows "分類キーワード:" (at most 500 units) up to its first "//";
// empty when either mark is missing.
std::u16string ExtractClassKeywords(std::u16string_view text);

}  // namespace maintenance::index

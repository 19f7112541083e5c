// One catalogue item's record texts cut into the fields of the detail
// dialog and of the hit grid: the item grammar of the tagged text, the
// bibliographic and holdings parsers, the short title, the hit grid's row
// cells and its sort, and the loan state's display. Knows no window.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/records/book_loan_state.h"

namespace search::skensaku {

// One item of a record text: ",$" tag value.
struct RecordItem {
  char16_t tag = 0;
  std::u16string value;
  bool operator==(const RecordItem&) const = default;
};

// The items of a text in order: the value runs to the next ",$", the last
// item's to the next "," or the end; each value cut to `maxValue` units
// (0: no cut). The end marker ",$$" is an item of the tag "$".
std::vector<RecordItem> RecordItems(std::u16string_view text, size_t maxValue = 0);

// The bibliographic fields of the detail dialog (ParseBasicRecord, mode 0).
struct BasicRecordFields {
  std::u16string EbookN, Ebook2N, EbookY, Ebook2Y, EwriterN, Ewriter2N, EwriterY, Ewriter2Y;
  std::u16string EsrN, EsrY, EpubN, EpubY, Eteika, Epage, Esize, Ehanb, Eisbn, Ebunrui, Ezenkoku, EsyosiID;
  std::u16string EkenmeiN, EkenmeiY, Mtyuuki, Mnaiyou, Msyuuroku, Mtyosya;
  bool operator==(const BasicRecordFields&) const = default;
};

// The text's first 2047 units: 0 and the fields filled; -1 when it holds no
// ",$" (nothing filled). T, t, A and a take "1"/"2" as their first or
// second field, else the first empty one; the authors are then split at
// ";" and their readings at "/".
int ParseBasicRecord(std::u16string_view bibText, BasicRecordFields& fields);

// What ParseLocalRecord found: the holdings items in order (each applied
// to its field of the detail dialog), and the values the search keeps.
struct LocalRecordFields {
  std::vector<RecordItem> items;
  std::u16string AcceptanceDateText;  // the last u item
  std::u16string LsyosiID;            // the last Q item
  std::u16string LtitleN;             // the last T item, its "1" or "2" dropped
};
// Modes: 0 every item (1 when a Q item was there, else 0); 1 up to the first
// T item, 2 up to the first u item (1 when it was there, else 0). -1 when
// the text holds no ",$". Values are cut at 500 units.
int ParseLocalRecord(std::u16string_view holdingText, int mode, LocalRecordFields& fields);

// The first 10 units of the title item `tag` (",$T") of the text, its "1"
// or "2" dropped: 0, or -1 when the tag is not there (title unchanged).
int ExtractShortTitle(std::u16string_view bibText, std::u16string_view tag, std::u16string& shortTitle);

// The record-kind text of Lzyoseki and of grid cell 12.
std::u16string RecordKindText(int recordKind);

// The loan panel's display of a loan state: the item index of CBkasidasi
// (0 利用可, 1 貸出中, 2 予約有り, 3 予約引当中) and Lhenkigen, empty unless lent.
struct LoanDisplay {
  int itemIndex = 0;
  std::u16string dueText;
};
LoanDisplay LoanDisplayOf(const runtime::BookLoanState& state);
inline constexpr std::array<std::u16string_view, 6> kLoanStateItems = {u"利用可",   u"貸出中",   u"予約有り",
                                                                       u"予約引当中", u"除籍資料", u"廃棄資料"};

// The hit grid: 15 cells a row, 1010 rows, of which the first 1000 are filled.
inline constexpr int kHitColumns = 15, kHitGridRows = 1010, kHitRowsFilled = 1000;
using HitRow = std::array<std::u16string, kHitColumns>;

// Columns 2 to 6, 10 and 11 of a row from the bibliographic text (its first
// 2047 units, U+0020 as "_"); the other cells as they were.
void FillHitRowCells(std::u16string_view bibText, HitRow& row);
// The registration-number text of a HitListRow for the order (CBsort's item).
std::u16string HitRowNumberText(std::u16string_view row, int order);

// Sorts the filled rows (up to the first with an empty cell 0, at most 1000)
// by column k: the line of cell k and cells 0 to 11 in the suite's
// collation, ascending or its reverse; whole rows move.
void SortHitRows(std::vector<HitRow>& rows, int k, bool ascending);

// Date texts.
std::u16string CommaToSlash(std::u16string_view text);
std::u16string FormatPublicationYear(std::u16string_view v);
std::u16string FormatAcceptanceDate(std::u16string_view v);

// The typed number of the number panel, read as a 64-bit decimal: optional
// blanks and sign, then its leading digits (0 without any).
int64_t ReadTypedNumber(std::u16string_view text);

}  // namespace search::skensaku

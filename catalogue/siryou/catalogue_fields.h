// The named values of one holdings and bibliographic record pair of the
// holdings catalogue (CatalogueFields), their two parsers and the small text
// helpers the lists and outputs share: dates, the price column, commas and
// full-width slashes, the number edits. Plain functions over texts; the
// record pair reader is the only one that touches a file.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/records/catalogue_records.h"

namespace catalogue::siryou {

struct CatalogueFields {
  // From the holdings record.
  std::u16string SeparateShelvingName, LedgerNumber, Bookshop, WithdrawalText, ExpenseItem, PurchasePrice,
      PriceWithTax, BookSymbol, MaterialType, AcceptanceDate, AcquisitionType;
  // Holdings b, overwritten by the bibliographic b when there is one.
  std::u16string ClassNumber;
  // From the bibliographic record.
  std::u16string Author, ListPrice, Price, ContentNote, Publisher, Series, Title, AuthorReading, Pages, Volume, Isbn,
      Jan, PublicationYear, SeriesReading, TitleReading, Size;
};

// PriceMode: 0 list price, 1 tax-excluded purchase price, 2 tax-included,
// 3 blank.
enum PriceModeValue : int { kListPrice = 0, kPurchasePrice = 1, kPriceWithTax = 2, kBlankPrice = 3 };

void ClearCatalogueFields(CatalogueFields& fields);
// The holdings text split by the comma-text rule; the last item of a tag wins.
void ParseHoldingFields(std::u16string_view text, CatalogueFields& fields);
// The bibliographic text (blanks already "_"); A, T, a and t take their
// first item, the others their last. Needs the holdings values for Price.
void ParseBibFields(std::u16string_view text, CatalogueFields& fields, int priceMode);
// The price column for the mode: the list price, a purchase price or "".
std::u16string PriceForMode(std::u16string_view listPrice, const CatalogueFields& fields, int priceMode);

// The leading number of a text: optional blanks and sign, then the digits,
// read in 64 bits (a longer run stops at the largest value); 0 without digits.
int64_t LeadingNumber(std::u16string_view text);

// yyyymmdd of "2021/3/9", "2021.11.3" or "20211130"; 0 for "", -1 when unread.
int ParseDateText(std::u16string_view text);
// -1 empty; the leading number when 1 or more; 0 for a text beginning "0",
// else -9.
int ParseCodeValue(std::u16string_view text);
// "2020/7/4", "2020.7.4", "20200704" as "2020/07/04"; other texts unchanged.
std::u16string PadDateText(std::u16string_view text);
// Y/M/D (any year width) as YYYY/MM/DD; other texts unchanged.
std::u16string NormaliseDateText(std::u16string_view text);
// A date or year-month as "YYYY.MM"; other texts unchanged.
std::u16string FormatYearMonth(std::u16string_view text);
// Every "," as "，" (mode 0) or ";" (mode 1).
std::u16string ReplaceCommas(std::u16string_view text, int mode);
// Every "／", or only the first, as U+3000.
std::u16string ReplaceFullWidthSlashes(std::u16string_view text);
std::u16string ReplaceFirstFullWidthSlash(std::u16string_view text);
// A number edit's text: "" stays ""; else its leading number modulo 1000000
// in decimal ("x12" gives "0", "9000002001" gives "2001").
std::u16string NormaliseNumberText(std::u16string_view text);
// TodayText of the program clock: year/month/day without zero padding.
std::u16string SetTodayText();

// The one pair of record texts the program keeps: every read of a pair
// empties both texts and the fields first.
struct CatalogueRecordPair {
  runtime::RecordMemo holding;  // Mlsyosi
  runtime::RecordMemo bib;      // Mbsyosi, blanks as "_"
};
// Reads and parses the pair of n: holdings first, then the bibliographic
// record. 0 when both were read; the holdings reader's code when it failed
// (fields empty); the bibliographic reader's code when that one failed
// (the holdings values parsed, the bibliographic ones empty).
int ReadCataloguePair(int32_t n, CatalogueRecordPair& pair, CatalogueFields& fields, int priceMode);

}  // namespace catalogue::siryou

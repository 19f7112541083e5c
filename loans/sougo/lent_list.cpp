/*
 * Turns an own item's barcode into its record state, title and class. The barcode's tail becomes
 * the record number, the state of that number decides whether anything is read, and the holdings
 * record comes before the bibliographic one, which is needed only while the class is empty. The
 * partner line helper stands apart and only splits text.
 */
#include "loans/sougo/lent_list.h"

#include "loans/circulation/holdings_text.h"
#include "platform/text/comma_text.h"
#include "runtime/records/catalogue_records.h"
#include "runtime/records/record_state.h"

namespace loans::sougo {

int32_t ItemNumberFromBarcode(std::u16string_view barcode) {
  // A barcode 4120001234 leaves the tail 001234 and gives 1234. Six digits reach 999999 at most,
  // so the sum below cannot overflow.
  const std::u16string_view tail = barcode.size() > 6 ? barcode.substr(barcode.size() - 6) : barcode;
  if (tail.empty()) return 0;
  int32_t value = 0;
  for (char16_t c : tail) {
    if (c < u'0' || c > u'9') return 0;
    value = value * 10 + (c - u'0');
  }
  return value;
}

std::u16string BibClassOf(std::u16string_view bibText) {
  for (const std::u16string& field : text::SplitCommaText(bibText)) {
    if (field.size() < 2 || field[0] != u'$' || field[1] != u'b') continue;
    const std::u16string candidate = field.substr(2, 6);
    // The first $b field decides alone: when it is empty or refused, later $b fields are not
    // tried.
    if (candidate.empty()) return {};
    const char16_t c = candidate[0];
    const bool digit = c >= u'0' && c <= u'9';
    const bool k = c == u'K' && candidate.size() > 1 && candidate[1] >= u'0' && candidate[1] <= u'9';
    return digit || c == u'E' || c == u'C' || k ? candidate : std::u16string();
  }
  return {};
}

OwnItem LookUpOwnItem(std::u16string_view barcode) {
  OwnItem item;
  const int32_t n = ItemNumberFromBarcode(barcode);
  if (n == 0) return item;
  item.state = runtime::GetRecordState(n);
  // The state goes back with the empty title and class, so the caller can tell no record (0) from
  // a fault (below 0).
  if (item.state <= 0) return item;
  runtime::RecordMemo holding;
  if (runtime::ReadHoldingRecord(n, holding, runtime::kLoanDeskRead) == 0) {
    const TitleAndClass found = ExtractTitleAndClass(holding.memo);
    item.title = found.title;
    item.classNumber = found.classNumber;
  }
  if (item.classNumber.empty()) {
    runtime::RecordMemo bib;
    if (runtime::ReadBibRecord(n, bib, runtime::kLoanDeskRead) == 0) item.classNumber = BibClassOf(bib.memo);
  }
  return item;
}

std::u16string PartnerOfLine(std::u16string_view line) {
  const std::vector<std::u16string> fields = text::SplitCommaText(line);
  if (fields.size() < 3) return {};
  return fields[0] + u':' + fields[1];
}

}  // namespace loans::sougo

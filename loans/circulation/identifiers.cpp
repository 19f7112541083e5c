#include "loans/circulation/identifiers.h"

namespace loans {

namespace {

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

}  // namespace

bool IsUserId(std::u16string_view id) {
  if (id.size() != 10 || id[0] < u'1' || id[0] > u'3') return false;
  for (char16_t c : id) {
    if (!IsDigit(c)) return false;
  }
  return true;
}

bool IsItemBarcode(std::u16string_view barcode) {
  if (barcode.empty() || barcode.size() > 32) return false;
  for (char16_t c : barcode) {
    const bool letter = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
    if (!letter && !IsDigit(c) && c != u'-') return false;
  }
  return true;
}

bool IsDigitsOrEmpty(std::u16string_view text) {
  for (char16_t c : text) {
    if (!IsDigit(c)) return false;
  }
  return true;
}

}  // namespace loans

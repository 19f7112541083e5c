/*
 * Turns what is typed or scanned for a borrowed item into checked values and finally into the
 * fields of one list line. A barcode or a typed school is resolved to a number and name, the
 * required fields are tested, and the line is built from the same EntryFields. No function keeps
 * state, so results depend on the arguments alone, and failures come back as codes, kinds or empty
 * strings.
 */
#include "loans/sougo/entry_panel.h"

#include <string>

#include "loans/circulation/identifiers.h"
#include "platform/text/comma_text.h"
#include "settings/files/free_text.h"

namespace loans::sougo {

int FindPartnerSchool(const std::vector<std::u16string>& lines, std::u16string_view number) {
  // The comma makes the whole number match: "12" finds "12,..." but not "123,...".
  const std::u16string head = std::u16string(number) + u",";
  for (size_t i = 0; i < lines.size(); ++i)
    if (std::u16string_view(lines[i]).substr(0, head.size()) == head) return static_cast<int>(i);
  return -1;
}

// One other character empties the whole result, so callers read empty as "not a number".
std::u16string HalfWidthDigits(std::u16string_view text) {
  std::u16string out;
  for (char16_t c : text) {
    if (c >= u'０' && c <= u'９') out += static_cast<char16_t>(u'0' + (c - u'０'));
    else if (c >= u'0' && c <= u'9') out += c;
    else return {};
  }
  return out;
}

std::u16string ProvisionalBarcode(int64_t acceptNumber) {
  // The base alone exceeds 32 bits; accept number 12 gives "6000000012".
  const std::string s = std::to_string(int64_t{6000000000} + acceptNumber);
  return std::u16string(s.begin(), s.end());
}

BarcodeSchool SchoolOfBarcode(std::u16string_view barcode, int32_t ownSchoolNumber,
                              const std::vector<std::u16string>& partners) {
  BarcodeSchool r;
  if (barcode.empty()) return r;
  if (!IsItemBarcode(barcode)) {
    r.kind = BarcodeSchool::Kind::kBadForm;
    return r;
  }
  r.kind = BarcodeSchool::Kind::kNotFound;
  if (barcode.size() != 10) return r;
  // Characters 1 to 3 hold the school: "6012000345" gives "012", compared with the own school as
  // the value 12.
  const std::u16string_view number = barcode.substr(1, 3);
  int32_t value = 0;
  bool digits = true;
  for (char16_t c : number) {
    if (c < u'0' || c > u'9') digits = false;
    else value = value * 10 + (c - u'0');
  }
  if (digits && value == ownSchoolNumber) {
    r.kind = BarcodeSchool::Kind::kOwnSchool;
    return r;
  }
  // Partners are matched on the text, leading zeros included. The index can be set while the kind
  // stays kNotFound, so callers should go by the kind.
  r.index = FindPartnerSchool(partners, number);
  if (r.index < 0) return r;
  const std::vector<std::u16string> fields = text::SplitCommaText(partners[r.index]);
  if (fields.size() >= 2) {
    r.kind = BarcodeSchool::Kind::kFound;
    r.name = fields[1];
  }
  return r;
}

std::u16string ChosenSchool(std::u16string_view line) {
  const std::vector<std::u16string> fields = text::SplitCommaText(line);
  if (fields.size() < 4) return {};
  return fields[0] + u":" + fields[1];
}

int NormaliseLendingSchool(std::u16string_view typed, std::u16string& out) {
  size_t colon = typed.find(u'：');
  if (colon == std::u16string_view::npos) colon = typed.find(u':');
  if (colon == std::u16string_view::npos) return -1;
  // "１２：北高" becomes "12:北高"; with nothing before the colon the result is -2, and `out` is
  // untouched on failure.
  const std::u16string digits = HalfWidthDigits(typed.substr(0, colon));
  if (digits.empty()) return -2;
  out = digits + u":" + std::u16string(typed.substr(colon + 1));
  return 0;
}

std::u16string IsbnQueryOf(std::u16string_view code) {
  std::u16string out;
  bool upper = false;
  for (char16_t c : code) {
    if (c == u'-') continue;
    if (c == u'x' && !upper) {
      c = u'X';
      upper = true;
    }
    out += c;
  }
  return out;
}

// The order decides which gap is reported first; the JAN is optional and has no code.
int CheckEntryComplete(const EntryFields& f) {
  if (f.acceptNumber.empty()) return -1;
  if (f.acceptDate.empty()) return -2;
  if (f.barcode.empty()) return -3;
  if (f.title.empty()) return -5;
  if (f.classNumber.empty()) return -6;
  if (f.lendingSchool.empty()) return -7;
  if (f.dueBack.empty()) return -8;
  if (f.userDue.empty()) return -9;
  return 0;
}

std::vector<std::u16string> LineFieldsOf(const EntryFields& f) {
  std::vector<std::u16string> fields;
  // This order is the order of the fields in the line.
  for (const std::u16string* v : {&f.acceptNumber, &f.acceptDate, &f.barcode, &f.jan, &f.title, &f.classNumber,
                                  &f.lendingSchool, &f.dueBack, &f.userDue})
    fields.push_back(settings::StoreFreeText(*v));
  return fields;
}

}  // namespace loans::sougo

// The two outside texts the loan desk builds paths and history lines from:
// the user id and the item barcode. Both come from scanners, keyboards and
// the lending counter's command line, so only these forms are taken.
#pragma once
#include <string_view>

namespace loans {

// 10 ASCII digits beginning with 1, 2 or 3 (kind, school, year group,
// serial), the rule of runtime::BorrowerRecordPath.
bool IsUserId(std::u16string_view id);
// 1 to 32 ASCII letters, digits and "-": a name that stays in its folder
// and a history field that holds no comma.
bool IsItemBarcode(std::u16string_view barcode);
// ASCII digits only; the empty text too.
bool IsDigitsOrEmpty(std::u16string_view text);

}  // namespace loans

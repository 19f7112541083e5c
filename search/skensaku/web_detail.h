// What the detail dialog shows of a web lookup: the fields of a
// BookLookupResult put into the dialog's controls by name, the fields the
// lookup leaves empty, and the book service's page of the dialog's ISBN
// field (Bnii). Works on any form that holds controls of those names.
#pragma once
#include <string_view>

#include "platform/ui/form.h"
#include "search/skensaku/isbn_lookup.h"

namespace search::skensaku {

// Empties every field a lookup fills or leaves empty.
void ClearBookLookupFields(ui::Form& dialog);
// Fills the fields from the result; Lkeyword shows the ISBN as typed.
void ShowBookLookupResult(ui::Form& dialog, const BookLookupResult& result, std::u16string_view typed);
// BniiClick: opens the book page of the ISBN field in the browser; nothing
// for a field holding anything but digits, "-" and "X". The opener's result,
// or 1 when nothing was opened.
int OpenBookPageOfField(std::u16string_view isbnField);

}  // namespace search::skensaku

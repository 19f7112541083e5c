// The comma-text rule of the class library's string lists: commas separate;
// outside quotes, blanks and control characters also end a field and are
// skipped around separators; a field that starts with a double quote runs to
// the next lone double quote ("" stands for one); a comma at the end of a line
// adds an empty last field; an empty or all-blank line gives no field.
//
// The cases the rule leaves open, decided as the class library did:
// - text right after a closing quote starts a new field ("ab"cd gives ab, cd);
// - an unclosed quote runs to the end of the line ("abc gives abc);
// - a quote inside an unquoted field is plain text (ab"c gives ab"c);
// - a comma followed only by blanks adds no empty field ("a , " gives a);
// - U+3000 is not a blank; U+0000 counts as a control character, and one
//   inside quotes is left out of the field, so no field holds a NUL.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace text {

std::vector<std::u16string> SplitCommaText(std::u16string_view line);

// The inverse: fields joined by commas, a field quoted when it is empty or
// holds a blank, a control character, a comma or a double quote.
std::u16string JoinCommaText(const std::vector<std::u16string>& fields);

}  // namespace text

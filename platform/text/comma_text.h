// The comma-text rule of the class library's string lists: commas separate;
// outside quotes, blanks and control characters also end a field and are
// skipped around separators; a field that starts with a double quote runs to
// the next lone double quote ("" stands for one); a comma at the end of a line
// adds an empty last field; an empty or all-blank line gives no field.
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

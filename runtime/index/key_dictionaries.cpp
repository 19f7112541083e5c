/*
 * Picks the slash-bearing items out of a comma-text line, and screens a list of lines for NUL
 * units.
 */
#include "runtime/index/key_dictionaries.h"

#include <algorithm>

#include "platform/text/comma_text.h"

namespace runtime {

std::vector<std::u16string> CompoundEntries(std::u16string_view line) {
  std::vector<std::u16string> entries;
  for (std::u16string& item : text::SplitCommaText(line)) {
    // Of the items a/b/c and d, only the first is kept, as a,b,c.
    if (item.find(u'/') == std::u16string::npos) continue;
    std::replace(item.begin(), item.end(), u'/', u',');
    entries.push_back(std::move(item));
  }
  return entries;
}

// A list with no lines passes.
bool IsDictionaryText(const text::StringList& lines) {
  for (const std::u16string& line : lines.Lines()) {
    if (line.find(u'\0') != std::u16string::npos) return false;
  }
  return true;
}

}  // namespace runtime

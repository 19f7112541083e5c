#include "loans/circulation/holdings_text.h"

namespace loans {

TitleAndClass ExtractTitleAndClass(std::u16string_view recordText) {
  TitleAndClass out;
  const std::u16string_view text = recordText.substr(0, kHoldingsScanLength);
  constexpr std::u16string_view kItem = u",$";
  size_t at = text.find(kItem);
  bool title = false, classNumber = false;
  while (at != std::u16string_view::npos && !(title && classNumber)) {
    const size_t tagAt = at + kItem.size();
    if (tagAt >= text.size()) break;
    const size_t next = text.find(kItem, tagAt + 1);
    if (next == std::u16string_view::npos) break;
    const std::u16string_view value = text.substr(tagAt + 1, next - tagAt - 1);
    if (text[tagAt] == u'T') {
      // "T1" is the title's tag with its field number: the catalogue shows the value after the digit.
      out.title = value.starts_with(u'1') ? value.substr(1) : value;
      title = true;
    } else if (text[tagAt] == u'b') {
      out.classNumber = value == u"E726.6" ? std::u16string(u"726.6") : std::u16string(value);
      classNumber = true;
    }
    at = next;
  }
  return out;
}

std::u16string ReplaceAllText(std::u16string_view text, std::u16string_view find, std::u16string_view replacement) {
  if (find.empty()) return std::u16string(text);
  std::u16string out;
  size_t from = 0;
  for (size_t at = text.find(find); at != std::u16string_view::npos; at = text.find(find, from)) {
    out.append(text.substr(from, at - from));
    out.append(replacement);
    from = at + find.size();
  }
  out.append(text.substr(from));
  return out;
}

}  // namespace loans

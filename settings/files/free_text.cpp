#include "settings/files/free_text.h"

#include "runtime/files/tagged_fields.h"

namespace settings {

std::u16string StoreFreeText(std::u16string_view value) {
  std::u16string out;
  out.reserve(value.size());
  for (char16_t c : runtime::WithoutControls(value)) {
    switch (c) {
      case u' ': out += u'\u3000'; break;
      case u',': out += u'\uFF0C'; break;
      case u'"': out += u'\uFF02'; break;
      default: out += c; break;
    }
  }
  return out;
}

}  // namespace settings

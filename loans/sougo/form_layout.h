// How the desk's forms lay their controls out.
#pragma once

#include <string_view>

#include "platform/ui/control.h"

namespace loans::sougo {

// A control's bounds, one row (22 px) high unless told, and its caption when
// one is given: edits and combos are placed without touching their text.
inline void PlaceAt(ui::Control& c, std::u16string_view caption, int x, int y, int w, int h = 22) {
  if (!caption.empty()) c.SetCaption(caption);
  c.SetBounds(x, y, w, h);
}

}  // namespace loans::sougo

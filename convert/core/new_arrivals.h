// The choices of how many new arrivals to migrate (CBsintyaku), from the
// count the inspection found, and the reading of the chosen text.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "convert/core/run_state.h"

namespace convert {

struct NewArrivalChoices {
  std::vector<std::u16string> items;  // added to what the box holds
  std::u16string text;
};
NewArrivalChoices NewArrivalChoicesOf(Source source, int32_t count);

// The box's text trimmed of blanks as a decimal number of 0 or more;
// nullopt for any other text.
std::optional<int32_t> ParseNewArrivalCount(std::u16string_view text);

}  // namespace convert

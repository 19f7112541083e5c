// The substitution in which the suite stores the FTP passwords of its
// sharing settings: digits, lower-case and upper-case letters each mapped
// through a code alphabet of its own. Values stored by another
// installation's alphabets do not come back and must be entered again.
#pragma once
#include <array>
#include <string>
#include <string_view>

namespace runtime {

struct ScramblePair {
  std::u16string_view plain;
  std::u16string_view code;  // a permutation of `plain`
};

// The one table of every program that scrambles or unscrambles a setting;
// looked up in this order.
inline constexpr std::array<ScramblePair, 3> kSettingScramble{{
    {u"0123456789", u"7392046851"},
    {u"abcdefghijklmnopqrstuvwxyz", u"qwertyuiopasdfghjklzxcvbnm"},
    {u"ABCDEFGHIJKLMNOPQRSTUVWXYZ", u"MNBVCXZLKJHGFDSAPOIUYTREWQ"},
}};

// direction non-zero scrambles, 0 unscrambles; other characters pass
// unchanged and the length is kept.
std::u16string ScrambleSetting(std::u16string_view text, int direction);
// mode 0 unscrambles; any other mode returns the text unchanged.
std::u16string UnscrambleSetting(std::u16string_view text, int mode);

}  // namespace runtime

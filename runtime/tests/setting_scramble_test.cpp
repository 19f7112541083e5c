/*
 * Checks the character substitution used for settings in both directions: mode 1 of
 * ScrambleSetting encodes, and mode 0 of either function decodes. Characters outside the code
 * table must come through as they are, and the text keeps its length.
 */
#include "runtime/files/setting_scramble.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace runtime {
namespace {

TEST(SettingScramble, CodeAlphabetsArePermutationsOfDisjointAlphabets) {
  std::set<char16_t> seen;
  for (const ScramblePair& pair : kSettingScramble) {
    std::u16string plain(pair.plain), code(pair.code);
    std::sort(plain.begin(), plain.end());
    std::sort(code.begin(), code.end());
    EXPECT_EQ(plain, code);
    // insert gives false for a character already seen, so overlapping alphabets fail here. Without
    // overlap, lower case, upper case and digits add up to 26 + 26 + 10 = 62.
    for (char16_t c : plain) EXPECT_TRUE(seen.insert(c).second);
  }
  EXPECT_EQ(seen.size(), 62u);
}

TEST(SettingScramble, RoundTripAndUnchangedCharacters) {
  struct Case {
    std::u16string plain;
  };
  const Case kCases[] = {{u""}, {u"Passw0rd"}, {u"abcdefghijklmnopqrstuvwxyz"},
                         {u"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"}, {u"a-b_c.d@e!"}, {u"パスワードx9"}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.plain.size());
    const std::u16string stored = ScrambleSetting(c.plain, 1);
    EXPECT_EQ(stored.size(), c.plain.size());
    EXPECT_EQ(UnscrambleSetting(stored, 0), c.plain);
    EXPECT_EQ(ScrambleSetting(stored, 0), c.plain);
  }
  EXPECT_NE(ScrambleSetting(u"Passw0rd", 1), u"Passw0rd");
  EXPECT_EQ(UnscrambleSetting(u"-_.@ー漢", 0), u"-_.@ー漢");
  EXPECT_EQ(ScrambleSetting(u"-_.@ー漢", 1), u"-_.@ー漢");
}

TEST(SettingScramble, OtherModesReturnTheTextUnchanged) {
  for (int mode : {1, -1, 2}) EXPECT_EQ(UnscrambleSetting(u"qwe123", mode), u"qwe123");
  EXPECT_EQ(UnscrambleSetting(u"qwe", 0), u"abc");  // the code of a, b, c
}

}  // namespace
}  // namespace runtime

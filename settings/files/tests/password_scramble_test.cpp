/*
 * Pins the password scrambling as a reversible shift of UTF-16 units, one offset per position,
 * taken from kPasswordOffsets for the first twenty characters. The first test sends scrambled text
 * through the CP932 encoding and comma split, and the others check length, wraparound and which
 * passwords count as storable.
 */
#include "settings/files/password_scramble.h"

#include <gtest/gtest.h>

#include "platform/text/codec.h"
#include "platform/text/comma_text.h"

namespace settings {
namespace {

// Every printable ASCII character at every scrambled position must come out
// as a character the ANSI user file keeps and its comma split leaves whole.
TEST(PasswordScramble, EveryPrintableCharacterAtEveryPositionSurvivesTheFile) {
  for (size_t position = 0; position < kScrambledLength; ++position) {
    for (char16_t c = u'\u0021'; c <= u'\u007E'; ++c) {
      // The filler of `position` letters puts c at exactly that index, so each offset meets each
      // of the 94 characters from 0x21 to 0x7E.
      std::u16string password(position, u'a');
      password += c;
      const std::u16string scrambled = ScramblePassword(password);
      const char16_t s = scrambled[position];
      SCOPED_TRACE(::testing::Message() << "position " << position + 1 << " char " << int(c));
      ASSERT_NE(s, c);
      ASSERT_NE(s, u',');
      ASSERT_NE(s, u' ');
      ASSERT_NE(s, u'"');
      ASSERT_GT(s, u'\u0020');
      ASSERT_EQ(text::FromCp932(text::ToCp932(scrambled)), scrambled);
      // The scrambled text is the third field, so a comma inside it would give a fourth field and
      // cut the password short.
      const auto fields = text::SplitCommaText(u"2,name," + scrambled);
      ASSERT_EQ(fields.size(), 3u);
      ASSERT_EQ(fields[2], scrambled);
      ASSERT_EQ(UnscramblePassword(scrambled), password);
    }
  }
}

TEST(PasswordScramble, LengthIsKeptAndPositionsAfterTwentyPassUnchanged) {
  const std::u16string password = u"abcdefghijklmnopqrstuvwxyz";
  const std::u16string scrambled = ScramblePassword(password);
  ASSERT_EQ(scrambled.size(), password.size());
  EXPECT_EQ(scrambled.substr(20), u"uvwxyz");
  // The subtraction is done in int; the cast takes it back to 16 bits, so offsets compare modulo
  // 65536.
  for (size_t i = 0; i < 20; ++i) {
    EXPECT_EQ(static_cast<uint16_t>(scrambled[i] - password[i]), kPasswordOffsets[i]);
  }
  EXPECT_EQ(UnscramblePassword(scrambled), password);
  EXPECT_EQ(ScramblePassword(u""), u"");
  EXPECT_EQ(UnscramblePassword(u""), u"");
}

TEST(PasswordScramble, ArithmeticWrapsModulo65536BothWays) {
  const std::u16string high = {u'\uFFFF', u'\uFFFE'};
  EXPECT_EQ(UnscramblePassword(ScramblePassword(high)), high);
  // Low values are unscrambled first, because subtracting an offset larger than the value goes
  // below zero and scrambling must then bring it back.
  const std::u16string low = {u'\u0000', u'\u0001'};
  EXPECT_EQ(ScramblePassword(UnscramblePassword(low)), low);
}

TEST(PasswordScramble, OnlyPrintableAsciiIsStorable) {
  EXPECT_TRUE(IsStorablePassword(u""));
  EXPECT_TRUE(IsStorablePassword(u"!Az~09\"',"));
  // The blank (0x20) and DEL (0x7F) sit just outside the accepted range on either side.
  for (std::u16string_view bad : {u"a b", u"パス", u"ａ", u"a\tb", u"\u007F"}) {
    EXPECT_FALSE(IsStorablePassword(bad));
  }
}

}  // namespace
}  // namespace settings

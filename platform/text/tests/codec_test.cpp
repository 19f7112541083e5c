#include "platform/text/codec.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/text/tests/hex.h"
#include "platform/text/unicode.h"

namespace text {
namespace {

using text_test::Hex;

struct RoundTrip {
  std::u16string text;
  std::string bytes;
};

// The characters where CP932 and plain Shift-JIS part ways, and the NEC and
// IBM extensions that school data is full of.
const RoundTrip kCp932[] = {
    {u"－", "\x81\x7C"},   // U+FF0D, in every end-of-program log record
    {u"～", "\x81\x60"},   // U+FF5E
    {u"ー", "\x81\x5B"},
    {u"∥", "\x81\x61"},
    {u"￢", "\x81\xCA"},
    {u"①", "\x87\x40"},
    {u"㈱", "\x87\x8A"},
    {u"髙", "\xFB\xFC"},
    {u"\\~", "\x5C\x7E"},  // the yen/backslash byte stays a backslash
    {u"ｱｶﾞ", "\xB1\xB6\xDE"},
    {u"あ,1\r\n", "\x82\xA0,1\r\n"},
    {u"\uE000\uE757", "\xF0\x40\xF9\xFC"},  // user-defined characters survive
    {u"", ""},
};

TEST(Cp932, RoundTripsToExactBytes) {
  for (const RoundTrip& c : kCp932) {
    SCOPED_TRACE(ToUtf8(c.text));
    EXPECT_EQ(Hex(ToCp932(c.text)), Hex(c.bytes));
    EXPECT_EQ(FromCp932(c.bytes), c.text);
  }
}

TEST(Cp932, NecSelectedRowsReadAsTheIbmCharacters) {
  // Rows ED/EE hold the IBM extensions a second time; they read as the same
  // characters, which are written back in the IBM rows FA..FC.
  EXPECT_EQ(FromCp932("\xED\x40"), u"纊");
  EXPECT_EQ(Hex(ToCp932(u"纊")), Hex("\xFA\x5C"));
}

TEST(Cp932, LookalikesWriteTheCodePagesForm) {
  // Text typed on this desktop often holds the Unicode forms; the code page
  // writes them as its own look-alike instead of "?".
  const struct {
    std::u16string text;
    std::string bytes;
  } cases[] = {
      {u"\u301C", "\x81\x60"},  // WAVE DASH as ～
      {u"\u2212", "\x81\x7C"},  // MINUS SIGN as －
      {u"\u2016", "\x81\x61"},  // DOUBLE VERTICAL LINE as ∥
      {u"\u2014", "\x81\x5C"},  // EM DASH as ―
      {u"\u00AC", "\x81\xCA"},  // NOT SIGN as ￢
      {u"\u00A5", "\x5C"},      // YEN SIGN as the yen/backslash byte
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Hex(ToUtf16Le(c.text)));
    EXPECT_EQ(Hex(ToCp932(c.text)), Hex(c.bytes));
  }
}

TEST(Cp932, UnmappableCharacterBecomesQuestionMarkAndTheRestSurvives) {
  const struct {
    std::u16string text;
    std::string bytes;
  } cases[] = {
      {u"a\u00E9b", "a?b"},                  // é
      {u"한글", "??"},                       // Hangul
      {u"x\U0001F600y", "x?y"},              // one mark for a surrogate pair
      {u"x\xD800y", "x?y"},                  // unpaired high surrogate
      {u"x\xDC00", "x?"},                    // unpaired low surrogate at the end
      {u"\xD800", "?"},                      // cut-off pair
      {u"表\u00E9示", "\x95\x5C?\x8E\xA6"},  // 表 has a 0x5C trail byte
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Hex(ToUtf16Le(c.text)));
    EXPECT_EQ(Hex(ToCp932(c.text)), Hex(c.bytes));
  }
}

TEST(Cp932, BadBytesBecomeReplacementAndDecodingResyncs) {
  const struct {
    std::string bytes;
    std::u16string text;
  } cases[] = {
      {"a\x82", u"a\uFFFD"},                 // lead byte cut off at the end
      {"\x82,b", u"\uFFFD,b"},               // lead byte then no trail: the comma survives
      {"\x82\r\n", u"\uFFFD\r\n"},
      {"\x85\x40z", u"\uFFFDz"},             // unassigned pair: one mark for both bytes
      {"\xA0x", u"\uFFFDx"},
      {"\xFF\x82\xA0", u"\uFFFDあ"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Hex(c.bytes));
    EXPECT_EQ(Hex(ToUtf16Le(FromCp932(c.bytes))), Hex(ToUtf16Le(c.text)));
  }
}

// The table FromCp932 decodes by must give the codec's own units for any
// bytes: random ones (every kind of bad sequence at every place), every
// pair, and each lead byte at the end or before a byte that is no trail.
TEST(Cp932, TheTableGivesTheCodecsUnitsForAnyBytes) {
  std::vector<std::string> inputs;
  std::mt19937 random(20190811);
  for (size_t size : {1u, 2u, 3u, 17u, 4096u, 1u << 20}) {
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
    inputs.push_back(std::move(bytes));
  }
  std::string pairs;
  for (int l = 0; l < 256; ++l)
    for (int t = 0; t < 256; ++t) pairs += {char(l), char(t), '\n'};
  inputs.push_back(pairs);
  for (int b = 0x80; b < 256; ++b) {
    inputs.push_back(std::string(1, char(b)));
    inputs.push_back(std::string{'x', char(b), ','});
  }
  for (const std::string& bytes : inputs) {
    SCOPED_TRACE(Hex(bytes.substr(0, 8)) + " size " + std::to_string(bytes.size()));
    const std::u16string expected = FromCp932ByCodec(bytes);
    ASSERT_EQ(FromCp932(bytes), expected);
    std::u16string out(bytes.size(), u'\0');
    bool clean = true;
    const size_t n = DecodeCp932Units(bytes, out.data(), clean);
    ASSERT_NE(n, kNoCp932Table);
    out.resize(n);
    EXPECT_EQ(out, expected);
    EXPECT_EQ(clean, expected.find_first_of(std::u16string_view(u"\0\uFFFD", 2)) == std::u16string::npos);
  }
}

TEST(EucJpMs, RoundTripsAndResyncs) {
  const RoundTrip round[] = {
      {u"日本語", "\xC6\xFC\xCB\xDC\xB8\xEC"},
      {u"ｱ", "\x8E\xB1"},
      {u"①", "\xAD\xA1"},
      {u"abc", "abc"},
  };
  for (const RoundTrip& c : round) {
    SCOPED_TRACE(ToUtf8(c.text));
    EXPECT_EQ(Hex(ToEucJpMs(c.text)), Hex(c.bytes));
    EXPECT_EQ(FromEucJpMs(c.bytes), c.text);
  }
  EXPECT_EQ(ToEucJpMs(u"a한b"), "a?b");
  EXPECT_EQ(FromEucJpMs("\xC6<b>"), u"\uFFFD<b>");
  EXPECT_EQ(FromEucJpMs("x\xC6"), u"x\uFFFD");
}

}  // namespace
}  // namespace text

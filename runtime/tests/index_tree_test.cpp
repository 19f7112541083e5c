#include "runtime/index_tree.h"

#include <gtest/gtest.h>

#include <random>

#include "platform/text/codec.h"
#include "platform/text/comma_text.h"
#include "platform/text/c_number.h"
#include "platform/text/search.h"
#include "platform/text/unicode.h"
#include "testkit/temp_drive.h"

namespace runtime {
namespace {

std::string Hex(std::string_view bytes) {
  static const char* kDigits = "0123456789ABCDEF";
  std::string out;
  for (const char c : bytes) {
    out += kDigits[static_cast<uint8_t>(c) >> 4];
    out += kDigits[static_cast<uint8_t>(c) & 15];
    out += ' ';
  }
  return out;
}

std::string Table(std::u16string_view key) {
  std::string out;
  AppendCp932(key, out);
  return out;
}

TEST(IndexTreeCodec, TheTableGivesTheConvertersBytesForEveryUnit) {
  for (unsigned u = 0; u < 0x10000; ++u) {
    const std::u16string unit(1, static_cast<char16_t>(u));
    const std::string expected = text::ToCp932(unit);
    if (Table(unit) != expected) {
      ADD_FAILURE() << "U+" << std::hex << u << ": " << Hex(Table(unit)) << "against " << Hex(expected);
    }
  }
  // Surrogates whole, alone and at the ends; units in a row.
  const std::u16string kTexts[] = {
      u"a\xD83D\xDE00z", u"\xD83D", u"\xDE00", u"a\xD83D", u"\xD83D" u"a", u"\xDE00\xD83D", u"\xD83D\xD83D\xDE00",
      u"本棚〜－ｱ㐀¥\\~", u"", u"1,本,1\r\n",
  };
  for (const std::u16string& t : kTexts) EXPECT_EQ(Hex(Table(t)), Hex(text::ToCp932(t))) << text::ToUtf8(t);
  std::mt19937 random(932);
  for (int n = 0; n < 200; ++n) {
    std::u16string t;
    for (int k = std::uniform_int_distribution<int>(0, 12)(random); k > 0; --k) {
      t += static_cast<char16_t>(std::uniform_int_distribution<int>(0, 0xFFFF)(random));
    }
    EXPECT_EQ(Hex(Table(t)), Hex(text::ToCp932(t)));
  }
}

// The look-up as it was first written: the whole bucket decoded, then each
// line that holds the key split.
std::vector<IndexHit> DecodedFirst(const std::string& bytes, std::u16string_view key) {
  std::vector<IndexHit> hits;
  const std::u16string all = text::FromCp932(bytes);
  size_t from = 0;
  while (from <= all.size()) {
    size_t end = all.find_first_of(u"\r\n", from);
    if (end == std::u16string::npos) end = all.size();
    const std::u16string_view line = std::u16string_view(all).substr(from, end - from);
    if (line.find(key) != std::u16string_view::npos) {
      std::vector<std::u16string> fields = text::SplitCommaText(line);
      if (fields.size() == 3 && text::Contains(fields[1], key)) hits.push_back({text::ToIntC(fields[0]), fields[1]});
    }
    from = end + 1;
  }
  return hits;
}

std::string Shown(const std::vector<IndexHit>& hits) {
  std::string out;
  for (const IndexHit& h : hits) out += std::to_string(h.number) + ":" + Hex(text::ToCp932(h.key)) + "| ";
  return out;
}

// Matching in the bytes finds what decoding first finds: a key's bytes that
// begin on a trail byte, a lead byte cut by a line end, bytes that do not
// decode, two byte forms of one kanji, quotes and blanks of comma text.
TEST(IndexTreeLookUp, MatchingInTheBytesEqualsDecodingFirst) {
  testkit::TempDrive drive;
  struct Case {
    const char* name;
    std::u16string key;
    std::string bytes;
  };
  const std::string bucket = text::ToCp932(u"1,ab,1\r\n");
  const Case kCases[] = {
      {"trail byte 0x40", u"@A", "1,\x81@A,1\r\n2,@A,1\r\n3,x\x81@@A,1\r\n"},
      {"trail byte of a kanji", u"\\a", "1,\x95\\a,1\r\n2,\\a,1\r\n3,\x95\\\\a,1\r\n"},
      {"trail byte 0x7E", u"~~", "1,\x81~~,1\r\n2,~~~,1\r\n"},
      {"kana trail", u"\uFF71\uFF72", "1,\x83\xB1\xB2,1\r\n2,\xB1\xB2,1\r\n"},
      {"lead before a line end", u"ab", "1,ab\x81\r\n2,ab,1\x81\r\n3,\x81" "ab,1\r\n4,ab,1\x81"},
      {"undecodable pairs", u"ab", "1,\x85\x40" "ab,1\r\n2,\xFD" "ab,1\r\n3,\xA0" "ab,1\r\n"},
      {"kanji", u"本棚", text::ToCp932(u"1,本棚,1\r\n2,大本棚,1\r\n3,本,1\r\n4,本棚本棚,1\r\n")},
      {"two byte forms", u"纊a", "1,\xED\x40" "a,1\r\n2,\xFA\x5C" "a,1\r\n"},
      {"quoted", u"a\"b", "1,\"a\"\"b\",1\r\n2,a\"b,1\r\n"},
      {"quoted comma", u"ab", "1,\"x,ab\",1\r\n2,\"ab\" ,1\r\n3,ab x,1\r\n"},
      {"question mark", u"a?", "1,a?,1\r\n2,a\x81,1\r\n"},
      {"replacement", u"a\uFFFD", "1,a\x85\x40,1\r\n2,a?,1\r\n"},
      {"key in the number", u"12", "12,99,1\r\n5,123,1\r\n12,x12,1,\r\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::u16string path = BucketPath(c.key);
    ASSERT_FALSE(path.empty());
    drive.WriteBytes(path, c.bytes);
    std::vector<IndexHit> hits;
    ASSERT_EQ(LookUpIndex(c.key, hits), 0);
    EXPECT_EQ(Shown(hits), Shown(DecodedFirst(c.bytes, c.key)));
  }
  // Every lead byte before every second byte, then the key's own bytes.
  for (unsigned lead = 0x80; lead <= 0xFF; ++lead) {
    std::string bytes;
    for (unsigned second = 0x20; second <= 0xFF; ++second) {
      bytes += "1," + std::string(1, static_cast<char>(lead)) + static_cast<char>(second) + "ab,1\r\n";
    }
    for (const std::u16string key : {u"ab", u"@a", u"\uFF71a"}) {
      drive.WriteBytes(BucketPath(key), bytes);
      std::vector<IndexHit> hits;
      ASSERT_EQ(LookUpIndex(key, hits), 0);
      EXPECT_EQ(Shown(hits), Shown(DecodedFirst(bytes, key))) << lead;
    }
  }
}

}  // namespace
}  // namespace runtime

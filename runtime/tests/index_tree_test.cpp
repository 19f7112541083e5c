#include "runtime/index/index_tree.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "platform/fs/files.h"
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

// Every single byte and every lead and second byte: the bytes round-trip
// exactly when decoding and encoding give them back, and bytes below 0x80
// stand for themselves alone.
TEST(IndexTreeCodec, RoundTripsAndAsciiAsTheConverterSays) {
  ASSERT_TRUE(Cp932KeepsAscii());
  std::vector<std::string> codes;
  for (unsigned b = 0; b < 0x100; ++b) codes.emplace_back(1, static_cast<char>(b));
  for (unsigned lead = 0x80; lead <= 0xFF; ++lead) {
    for (unsigned second = 0; second <= 0xFF; ++second) {
      codes.push_back(std::string{static_cast<char>(lead), static_cast<char>(second)});
    }
  }
  for (const std::string& code : codes) {
    const std::u16string text = text::FromCp932(code);
    EXPECT_EQ(Cp932RoundTrips(code), text::ToCp932(text) == code) << Hex(code);
    for (size_t i = 0; i < text.size(); ++i) {
      // A unit below 0x80 comes only from its own byte.
      if (text[i] >= 0x80) continue;
      const bool own = code.size() == 1 ? static_cast<uint8_t>(code[0]) == text[i]
                                        : i + 1 == text.size() && static_cast<uint8_t>(code[1]) == text[i] &&
                                              text.size() == 2;
      EXPECT_TRUE(own) << Hex(code);
    }
  }
  std::mt19937 random(932);
  const std::string kPieces[] = {"a",    ",",        "\x96\x7B", "\xED\x40", "\xFA\x5C", "\x81",
                                 "\x85\x40", "\xB1", "\xFD",     "\x80",     "\xA0"};
  for (int n = 0; n < 500; ++n) {
    std::string bytes;
    for (int k = std::uniform_int_distribution<int>(0, 8)(random); k > 0; --k) {
      bytes += kPieces[std::uniform_int_distribution<size_t>(0, std::size(kPieces) - 1)(random)];
    }
    EXPECT_EQ(Cp932RoundTrips(bytes), text::ToCp932(text::FromCp932(bytes)) == bytes) << Hex(bytes);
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
      // Found by a run of the key, then the line's text.
      {"two byte forms and a run", u"纊ab",
       "1,\xED\x40" "ab,1\r\n2,\xFA\x5C" "ab,1\r\n3,ab,1\r\n4,\xED\x40" "a b,1\r\n"},
      {"run between two forms", u"纊ab纊", "1,\xED\x40" "ab\xFA\x5C,1\r\n2,ab\xED\x40,1\r\n3,\xFA\x5C" "ab,1\r\n"},
      {"one-byte run", u"纊a", "1,\xFA\x5C" "a,1\r\n2,a,1\r\n3,\x95\x5C" "a,1\r\n"},
      {"no unit of its own", u"纊纊", "1,\xED\x40\xFA\x5C,1\r\n2,\xED\x40,1\r\n"},
      {"quote after two forms", u"纊\"b", "1,\"\xED\x40\"\"b\",1\r\n2,\xFA\x5C\"b,1\r\n3,\"\xFA\x5C\"b\",1\r\n"},
      {"quote in a run", u"\"ab\"", "1,\"\"\"ab\"\"\",1\r\n2,\"ab\",1\r\n3,x\"ab\"y,1\r\n"},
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

// Random buckets of ASCII, kana, kanji with one and with two byte forms,
// quotes, commas, stray lead bytes and both line ends, large enough to be
// read in several pieces, with keys cut from their own text.
TEST(IndexTreeLookUp, RandomBucketsEqualDecodingFirst) {
  testkit::TempDrive drive;
  const std::string kPieces[] = {"a", "b", "1", ",", ",", "\"", " ", "\r\n", "\n", "\r", "\xB1",
                                 "\x96\x7B", "\x92\x49", "\xED\x40", "\xFA\x5C", "\x87\x90", "\x81\xE0",
                                 "\x81", "\x85\x40", "?"};
  std::mt19937 random(4101);
  auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
  for (int round = 0; round < 60; ++round) {
    std::string bytes;
    const int lines = round % 10 == 0 ? 12000 : 40;
    for (int n = 0; n < lines; ++n) {
      bytes += std::to_string(pick(1000)) + ",ab";
      for (int k = pick(12); k > 0; --k) bytes += kPieces[pick(std::size(kPieces))];
      bytes += ",1\r\n";
    }
    const std::u16string text = text::FromCp932(bytes);
    for (int q = 0; q < 8; ++q) {
      const size_t at = static_cast<size_t>(pick(static_cast<int>(text.size() - 4)));
      std::u16string key = text.substr(at, 2 + static_cast<size_t>(pick(5)));
      if (key.find_first_of(u"\r\n") != std::u16string::npos || key.size() < 2) continue;
      const std::u16string path = BucketPath(key);
      drive.WriteBytes(path, bytes);
      std::vector<IndexHit> hits;
      ASSERT_EQ(LookUpIndex(key, hits), 0);
      EXPECT_EQ(Shown(hits), Shown(DecodedFirst(bytes, key))) << round << " " << text::ToUtf8(key);
    }
  }
}

// A line longer than a piece, a hit cut by a piece's end, a CR LF split
// between pieces, and a bucket with a byte-order mark.
TEST(IndexTreeLookUp, LinesAcrossPiecesAndMarkedBuckets) {
  testkit::TempDrive drive;
  const std::u16string key = u"本棚";
  const std::string kanji = text::ToCp932(key);
  for (const size_t filler : {size_t{61435}, size_t{61436}, size_t{61437}, size_t{61438}, size_t{200000},
                              size_t{262140}, size_t{262141}}) {
    std::string bytes = "1," + std::string(filler, 'x') + kanji + ",1\r\n";
    size_t expected = 2;
    for (int n = 2; n < 6000; ++n) {
      expected += n % 7 == 0 ? 1 : 0;
      bytes += std::to_string(n) + (n % 7 == 0 ? "," + kanji + ",1\r\n" : ",ab,1\r\n");
    }
    bytes += "9," + std::string(filler, 'y') + kanji + ",1";
    drive.WriteBytes(BucketPath(key), bytes);
    std::vector<IndexHit> hits;
    ASSERT_EQ(LookUpIndex(key, hits), 0);
    EXPECT_EQ(Shown(hits), Shown(DecodedFirst(bytes, key))) << filler;
    EXPECT_EQ(hits.size(), expected);
  }
  std::vector<size_t> pads;
  for (size_t pad = 61430; pad < 61446; ++pad) pads.push_back(pad);
  for (size_t pad = 262136; pad < 262141; ++pad) pads.push_back(pad);
  for (const size_t pad : pads) {
    const std::string bytes = "1," + std::string(pad, 'z') + ",1\r\n2," + kanji + ",1\r\n";
    drive.WriteBytes(BucketPath(key), bytes);
    std::vector<IndexHit> hits;
    ASSERT_EQ(LookUpIndex(key, hits), 0);
    EXPECT_EQ(Shown(hits), Shown(DecodedFirst(bytes, key))) << pad;
  }
  drive.WriteBytes(BucketPath(key), "\xEF\xBB\xBF" "3," + text::ToUtf8(key) + ",1\r\n");
  std::vector<IndexHit> hits;
  ASSERT_EQ(LookUpIndex(key, hits), 0);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].number, 3);
  EXPECT_EQ(hits[0].key, key);
  EXPECT_EQ(LookUpIndex(u"本x", hits), -1);
  EXPECT_TRUE(hits.empty());
}

// A file past any bucket's length under a bucket's name is no bucket: the
// look-up finds nothing there and reads none of it, by either way.
TEST(IndexTreeLookUp, AFilePastABucketsLengthIsNoBucket) {
  testkit::TempDrive drive;
  const std::u16string key = u"本棚";
  drive.WriteBytes(BucketPath(key), "");
  {
    std::ofstream big(drive.Host(BucketPath(key)), std::ios::binary);
    big << "1," << text::ToCp932(key) << ",1\r\n";
    big.seekp(fs::kIndexBucketLimit);
    big << "\r\n";
  }
  for (const std::u16string& asked : {key, key + u"\r"}) {  // in pieces; decoded whole
    std::vector<IndexHit> hits;
    EXPECT_EQ(LookUpIndex(asked, hits), -1) << text::ToUtf8(asked);
    EXPECT_TRUE(hits.empty());
  }
  std::string bytes = "kept";
  EXPECT_EQ(ReadIndexBucket(BucketPath(key), bytes), fs::kTooLarge);
  EXPECT_TRUE(bytes.empty());
}

// Several keys at once give what each gives alone: keys sharing a bucket
// (one needing the decoded bucket), a marked bucket, a missing one and a
// key too short for any.
TEST(IndexTreeLookUp, ManyKeysGiveWhatEachGivesAlone) {
  testkit::TempDrive drive;
  drive.WriteBytes(BucketPath(u"本棚"),
                   text::ToCp932(u"1,本棚,1\r\n2,大本棚,1\r\n3,本棚x,1\r\n") + "4,\xED\x40\xFA\x5C,1\r\n5,\x96\x7B\x92\x49\xED\x40,1\r\n");
  drive.WriteBytes(BucketPath(u"ab"), "\xEF\xBB\xBF" "7,abc,1\r\n8,xab,1\r\n");
  const std::vector<std::u16string> keys = {u"本棚", u"ab", u"本棚x", u"a", u"本棚纊", u"zz", u"本棚", u"abc",
                                            u"本\u7E8A"};
  std::vector<std::vector<IndexHit>> hits;
  std::vector<int> codes;
  LookUpIndexKeys(keys, hits, codes);
  ASSERT_EQ(hits.size(), keys.size());
  ASSERT_EQ(codes.size(), keys.size());
  for (size_t i = 0; i < keys.size(); ++i) {
    SCOPED_TRACE(text::ToUtf8(keys[i]));
    std::vector<IndexHit> alone = {{9, u"left over"}};
    EXPECT_EQ(codes[i], LookUpIndex(keys[i], alone));
    EXPECT_EQ(Shown(hits[i]), Shown(alone));
  }
  EXPECT_EQ(hits[0].size(), 4u);
  EXPECT_EQ(hits[1].size(), 2u);
  EXPECT_EQ(codes[3], -1);
  EXPECT_EQ(codes[5], -1);
}

}  // namespace
}  // namespace runtime

/*
 * Checks file-name rules on strings alone, with no drive or file touched: wildcard matching,
 * comparison of two names, and which strings may stand as one plain name in a folder. The
 * exhaustive test ties CaseFreeName to FoldName, so that a name it accepts can have no second
 * spelling.
 */
#include "platform/fs/name_match.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fs {
namespace {

struct WildCase {
  const char16_t* pattern;
  const char16_t* name;
  bool matches;
};

// "*a*b*c" needs its letters in order: in "xxaxxcxxb" no c follows the b, so it fails. "a.*" fails
// on "ab" with or without its extension part, as "ab" has no dot and is longer than "a".
const WildCase kWildCases[] = {
    {u"*.txt", u"school41.txt", true},
    {u"*.txt", u"SCHOOL41.TXT", true},           // case ignored
    {u"*.txt", u"school41.txt.bak", false},
    {u"*.TXT", u"a.txt", true},
    {u"ntc_*.tx", u"ntc_0123.tx", true},
    {u"ntc_*.tx", u"ntc_0123.txt", false},
    {u"ntc_*.tx", u"NTC_.TX", true},            // "*" may be empty
    {u"*", u"anything", true},
    {u"*.*", u"noextension", true},             // DIR's reading of "*.*"
    {u"*.*", u"a.b", true},
    {u"kidou*.*", u"kidou41", true},            // ".*" may match no extension
    {u"a.*", u"ab", false},
    {u"?.txt", u"a.txt", true},
    {u"?.txt", u"ab.txt", false},
    {u"*_H.txt", u"kidoumenu_H.txt", true},
    {u"*a*b*c", u"xxaxxbxxc", true},
    {u"*a*b*c", u"xxaxxcxxb", false},
    {u"", u"a", false},
    {u"新着*.bxi", u"新着41.bxi", true},
    {u"ＡＢ*", u"ａｂｃ", true},              // full-width letters fold too
};

TEST(MatchWildcard, CasesFromTable) {
  for (const WildCase& c : kWildCases) {
    SCOPED_TRACE(std::string(c.pattern, c.pattern + std::char_traits<char16_t>::length(c.pattern)));
    EXPECT_EQ(MatchWildcard(c.pattern, c.name), c.matches);
  }
}

// The name holds no b, so no way of sharing 4000 letters among 2000 stars can match. A matcher
// that tried them all would not finish.
TEST(MatchWildcard, ManyStarsStayFast) {
  std::u16string pattern(2000, u'*');
  pattern += u'b';
  EXPECT_FALSE(MatchWildcard(pattern, std::u16string(4000, u'a')));
}

TEST(SameName, CaseFoldsButNothingElse) {
  EXPECT_TRUE(SameName(u"BX41", u"bx41"));
  EXPECT_TRUE(SameName(u"Ärger", u"äRGER"));
  EXPECT_FALSE(SameName(u"ｂｘ", u"bx"));       // width is not case
  EXPECT_FALSE(SameName(u"ア", u"あ"));
  EXPECT_FALSE(SameName(u"a", u"ab"));
}

TEST(CaseFreeName, NoOtherUnitIsTheSameName) {
  // Every unit it accepts is the only one of its folded form.
  std::vector<int> spellings(0x10000, 0);
  // The counter is wider than the units it counts: a char16_t would wrap from 0xFFFF to 0 and the
  // loop would never end.
  for (char32_t c = 0; c < 0x10000; ++c) {
    ++spellings[FoldName(std::u16string(1, static_cast<char16_t>(c)))[0]];
  }
  for (char32_t c = 0; c < 0x10000; ++c) {
    const std::u16string one(1, static_cast<char16_t>(c));
    if (CaseFreeName(one)) {
      EXPECT_EQ(spellings[FoldName(one)[0]], 1) << static_cast<unsigned>(c);
    }
  }
  EXPECT_TRUE(CaseFreeName(u"97"));
  EXPECT_TRUE(CaseFreeName(u"インデックス_41"));
  EXPECT_FALSE(CaseFreeName(u"インデックス_41.txt"));
  EXPECT_FALSE(CaseFreeName(u"a1"));
  EXPECT_FALSE(CaseFreeName(u"A1"));
  EXPECT_FALSE(CaseFreeName(u"Ж"));
  EXPECT_FALSE(CaseFreeName(u"𠮷"));  // surrogates are left to the search
}

TEST(IsPlainName, RefusesWhatWouldLeaveTheFolder) {
  struct Case {
    std::u16string name;
    bool plain;
  };
  // The explicit length 3 keeps the NUL and the b behind it; built from the bare literal, the name
  // would be a plain "a".
  const Case cases[] = {
      {u"kariuke.txt", true}, {u"相互41", true},   {u"..x", true},
      {u"", false},           {u".", false},       {u"..", false},
      {u"a\\b", false},       {u"../b", false},    {u"C:x", false},
      {std::u16string(u"a\0b", 3), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name.size());
    EXPECT_EQ(IsPlainName(c.name), c.plain);
  }
}

}  // namespace
}  // namespace fs

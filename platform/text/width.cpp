/*
 * Folds text between half-width and full-width forms one UTF-16 unit at a time, by a fixed offset
 * for ASCII and by two tables for katakana. kKanaFull is indexed by the distance from U+FF61 and
 * searched for the way back; kMarked joins a kana with its mark or splits them again. Units that
 * none of this covers are copied, so surrogate pairs pass through. Widening can shorten a string
 * and narrowing can lengthen it.
 */
#include "platform/text/width.h"

#include <array>

namespace text {
namespace {

// Full-width forms of U+FF61..U+FF9F in order.
constexpr char16_t kKanaFull[] = {
    u'。', u'「', u'」', u'、', u'・', u'ヲ', u'ァ', u'ィ', u'ゥ', u'ェ', u'ォ', u'ャ', u'ュ',
    u'ョ', u'ッ', u'ー', u'ア', u'イ', u'ウ', u'エ', u'オ', u'カ', u'キ', u'ク', u'ケ', u'コ',
    u'サ', u'シ', u'ス', u'セ', u'ソ', u'タ', u'チ', u'ツ', u'テ', u'ト', u'ナ', u'ニ', u'ヌ',
    u'ネ', u'ノ', u'ハ', u'ヒ', u'フ', u'ヘ', u'ホ', u'マ', u'ミ', u'ム', u'メ', u'モ', u'ヤ',
    u'ユ', u'ヨ', u'ラ', u'リ', u'ル', u'レ', u'ロ', u'ワ', u'ン', u'゛', u'゜'};
constexpr char16_t kHalfKanaFirst = 0xFF61;
constexpr char16_t kHalfKanaLast = 0xFF9F;
constexpr char16_t kHalfVoiced = 0xFF9E;      // ﾞ
constexpr char16_t kHalfSemiVoiced = 0xFF9F;  // ﾟ
// An entry's position is its mapping, so a missing or extra one would shift all that follow. This
// checks the count of 63, not the order.
static_assert(std::size(kKanaFull) == kHalfKanaLast - kHalfKanaFirst + 1);

// Voiced and semi-voiced full-width katakana and the plain kana they are
// written with.
struct Marked {
  char16_t marked;
  char16_t base;
  // Held in half-width form, unlike the other two fields, so it can be compared with the input and
  // written out directly.
  char16_t mark;
};
constexpr Marked kMarked[] = {
    {u'ガ', u'カ', kHalfVoiced}, {u'ギ', u'キ', kHalfVoiced}, {u'グ', u'ク', kHalfVoiced},
    {u'ゲ', u'ケ', kHalfVoiced}, {u'ゴ', u'コ', kHalfVoiced}, {u'ザ', u'サ', kHalfVoiced},
    {u'ジ', u'シ', kHalfVoiced}, {u'ズ', u'ス', kHalfVoiced}, {u'ゼ', u'セ', kHalfVoiced},
    {u'ゾ', u'ソ', kHalfVoiced}, {u'ダ', u'タ', kHalfVoiced}, {u'ヂ', u'チ', kHalfVoiced},
    {u'ヅ', u'ツ', kHalfVoiced}, {u'デ', u'テ', kHalfVoiced}, {u'ド', u'ト', kHalfVoiced},
    {u'バ', u'ハ', kHalfVoiced}, {u'ビ', u'ヒ', kHalfVoiced}, {u'ブ', u'フ', kHalfVoiced},
    {u'ベ', u'ヘ', kHalfVoiced}, {u'ボ', u'ホ', kHalfVoiced}, {u'パ', u'ハ', kHalfSemiVoiced},
    {u'ピ', u'ヒ', kHalfSemiVoiced}, {u'プ', u'フ', kHalfSemiVoiced},
    {u'ペ', u'ヘ', kHalfSemiVoiced}, {u'ポ', u'ホ', kHalfSemiVoiced},
    {u'ヴ', u'ウ', kHalfVoiced}, {u'ヷ', u'ワ', kHalfVoiced}, {u'ヺ', u'ヲ', kHalfVoiced}};

// Takes a full-width base but a half-width mark. Any following character may be passed as the
// mark; 0 means the two do not combine. ハ is listed with both marks, so both fields must match.
char16_t MarkedForm(char16_t base, char16_t mark) {
  for (const Marked& m : kMarked) {
    if (m.base == base && m.mark == mark) return m.marked;
  }
  return 0;
}

// The index gives the code: ア is entry 16, hence U+FF71. Marked kana such as ガ are not in this
// table and give 0.
char16_t HalfKanaOf(char16_t full) {
  for (size_t i = 0; i < std::size(kKanaFull); ++i) {
    if (kKanaFull[i] == full) return static_cast<char16_t>(kHalfKanaFirst + i);
  }
  return 0;
}

}  // namespace

std::u16string ToFullWidth(std::u16string_view s) {
  std::u16string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    const char16_t c = s[i];
    if (c == u' ') {
      out.push_back(u'\u3000');
    } else if (c >= 0x21 && c <= 0x7E) {
      out.push_back(static_cast<char16_t>(c - 0x21 + 0xFF01));
    } else if (c >= kHalfKanaFirst && c <= kHalfKanaLast) {
      const char16_t full = kKanaFull[c - kHalfKanaFirst];
      // Looks one unit ahead and takes at most one mark: in "ｶﾞﾞ" the first joins to ガ and the
      // second is widened alone to ゛.
      const char16_t combined =
          i + 1 < s.size() ? MarkedForm(full, s[i + 1]) : char16_t{0};
      if (combined != 0) {
        out.push_back(combined);
        ++i;  // the mark is part of the character now
      } else {
        out.push_back(full);
      }
    } else {
      out.push_back(c);
    }
  }
  return out;
}

std::u16string ToHalfWidth(std::u16string_view s) {
  std::u16string out;
  // A first guess only, since a marked kana takes two units.
  out.reserve(s.size());
  for (char16_t c : s) {
    if (c == u'\u3000') {
      out.push_back(u' ');
      continue;
    }
    if (c >= 0xFF01 && c <= 0xFF5E) {
      out.push_back(static_cast<char16_t>(c - 0xFF01 + 0x21));
      continue;
    }
    if (const char16_t half = HalfKanaOf(c); half != 0) {
      out.push_back(half);
      continue;
    }
    bool split = false;
    for (const Marked& m : kMarked) {
      if (m.marked == c) {
        // Each base in kMarked also stands in kKanaFull, so this does not yield 0; a new entry
        // must keep to that. パ becomes ﾊ and then ﾟ.
        out.push_back(HalfKanaOf(m.base));
        out.push_back(m.mark);
        split = true;
        break;
      }
    }
    if (!split) out.push_back(c);
  }
  return out;
}

}  // namespace text

/*
 * Turns a typed purpose into search words and ranks menu numbers by how well the index lines match
 * them. NormaliseWidth folds the text, ExtractKeywords cuts it by character class, and RankMenus
 * splits the words and scores the lines. RankMenus does not fold its keywords itself: unfolded,
 * "Excel" would miss a line holding "excel". No state is kept between calls.
 */
#include "launcher/menuindex/menu_search.h"

#include <algorithm>
#include <array>

#include "platform/text/c_number.h"
#include "platform/text/comma_text.h"
#include "platform/text/search.h"

namespace launcher::menuindex {
namespace {

bool In(char16_t u, char16_t low, char16_t high) { return u >= low && u <= high; }

// The first matching test wins, so the order counts: the Latin letters lie inside 0x005C to 0x00F7
// and 仝 inside the kanji range. The mark ー lies past 0x30FA and has its own test, which keeps
// words like データ whole.
char16_t ClassOf(char16_t u) {
  if (In(u, u'a', u'z') || In(u, u'A', u'Z')) return u'2';
  if (u == u'ー') return u'3';
  if (u == u'・' || u == u'仝' || In(u, 0x005C, 0x00F7)) return u'0';
  if (In(u, 0x3041, 0x309F) || u == 0x30A0 || u == 0x1B00) return u'4';
  if (In(u, 0x4E00, 0x9FCF) || In(u, 0xF900, 0xFAFF) || In(u, 0x3400, 0x4DBF)) return u'5';
  if (In(u, 0x2000, 0x2A6D) || In(u, 0x2A70, 0x2B81) || In(u, 0x2F80, 0x2FA1)) return u'5';
  if (In(u, 0x30A1, 0x30FA) || In(u, 0x31F0, 0x31FF) || In(u, 0xFF66, 0xFF9F)) return u'3';
  if (In(u, u'0', u'9') || In(u, 0xFF10, 0xFF19)) return u'1';
  if (In(u, 0xFF21, 0xFF3A) || In(u, 0xFF41, 0xFF5A)) return u'2';
  return u'0';
}

// Digits and hiragana are left out, so they end a word and are dropped.
bool IsWordClass(char16_t c) { return c == u'2' || c == u'3' || c == u'5'; }

}  // namespace

std::u16string NormaliseWidth(std::u16string_view text) {
  std::u16string out(text);
  for (char16_t& u : out) {
    if (In(u, u'A', u'Z')) u = char16_t(u - u'A' + u'a');
    else if (In(u, 0xFF10, 0xFF19)) u = char16_t(u - 0xFF10 + u'0');
    else if (In(u, 0xFF21, 0xFF3A)) u = char16_t(u - 0xFF21 + u'a');
    else if (In(u, 0xFF41, 0xFF5A)) u = char16_t(u - 0xFF41 + u'a');
  }
  return out;
}

std::u16string ClassifyCharacters(std::u16string_view text) {
  std::u16string classes(text.size(), u'0');
  for (size_t i = 0; i < text.size(); ++i) classes[i] = ClassOf(text[i]);
  return classes;
}

// For "excel表のデータ" the class change before 表 separates, then の separates once and is dropped,
// giving "excel 表 データ". `previous` at 0 stops the next word from separating again; `separated`
// starts true so that leading dropped characters add no blank.
std::u16string ExtractKeywords(std::u16string_view text, std::u16string& display) {
  const std::u16string classes = ClassifyCharacters(text);
  std::u16string keywords;
  char16_t previous = 0;  // none
  bool separated = true;
  auto separate = [&] {
    keywords += u' ';
    display += u'/';
  };
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = classes[i];
    if (IsWordClass(c)) {
      if (i > 0 && previous != 0 && previous != c) separate();
      keywords += text[i];
      display += text[i];
      previous = c;
      separated = false;
    } else {
      previous = 0;
      if (!separated) separate();
      separated = true;
    }
  }
  return keywords;
}

// Text made only of separators gives 0; an empty text returns before `words` is cleared.
int SplitSearchWords(std::u16string_view keywords, std::vector<std::u16string>& words) {
  if (keywords.empty()) return -1;
  words.clear();
  std::u16string commas(keywords);
  for (char16_t& u : commas)
    if (u == u'/' || u == u' ' || u == u'，' || u == u'／' || u == u'　') u = u',';
  for (std::u16string& piece : text::SplitCommaText(commas)) {
    if (piece.empty()) continue;
    if (int(words.size()) >= kMaxKeywords) break;
    words.push_back(std::move(piece));
  }
  return int(words.size());
}

Ranking RankMenus(const std::vector<std::u16string>& index, std::u16string_view keywords, MatchMode mode) {
  Ranking ranking;
  std::vector<std::u16string> words;
  ranking.keywordCount = SplitSearchWords(keywords, words);
  const int g = ranking.keywordCount;
  if (g < 1) return ranking;

  struct Kept {
    size_t line;
    int hits;
  };
  std::vector<Kept> kept;
  // Once kMaxKeptLines lines are kept, matches further down the index add nothing to the scores.
  for (size_t n = 1; n < index.size() && int(kept.size()) < kMaxKeptLines; ++n) {
    const std::u16string& line = index[n];
    if (line.empty()) continue;
    int hits = 0;
    for (const std::u16string& w : words) {
      if (w.empty()) break;
      if (line.find(w) != std::u16string::npos) ++hits;
    }
    if (hits == 0) continue;
    // Whole-number division: 2 of 3 words rate 66 and miss kHigh, 3 of 4 rate 75 and pass.
    const int rate = hits * 100 / g;
    const bool keep = mode == MatchMode::kAll ? rate >= 100 : mode == MatchMode::kHigh ? rate >= 75 : true;
    if (keep) kept.push_back({n, hits});
  }

  std::array<int32_t, kHighestScoredMenu + 1> scores{};
  for (const Kept& k : kept) {
    const std::vector<std::u16string> fields = text::SplitCommaText(index[k.line]);
    if (fields.size() < 2 || fields[0].empty()) continue;
    for (size_t f = 1; f < fields.size(); ++f) {
      const int32_t menu = text::ToIntC(fields[f]);
      // The range test also keeps the array index valid.
      if (menu >= 1 && menu <= kHighestScoredMenu) scores[size_t(menu)] += k.hits;
    }
  }

  // "9999 - score,menu" texts in code-unit order: "," sorts before the
  // digits, so higher scores come first and ties go by the number's text.
  std::vector<std::u16string> sorted;
  for (int32_t menu = 1; menu <= kHighestScoredMenu; ++menu)
    sorted.push_back(text::IntToText(9999 - scores[size_t(menu)]) + u"," + text::IntToText(menu));
  // With 5 hits each, menus 12 and 3 become "9994,12" and "9994,3", so 12 comes first.
  std::sort(sorted.begin(), sorted.end());
  for (const std::u16string& entry : sorted) {
    if (int(ranking.menus.size()) >= kMaxResults) break;
    const size_t comma = entry.find(u',');
    // 9999 means a score of zero and sorts last, so menus without a hit end the list.
    if (entry.compare(0, comma, u"9999") == 0) break;
    ranking.menus.push_back(text::ToIntC(std::u16string_view(entry).substr(comma + 1)));
  }
  return ranking;
}

}  // namespace launcher::menuindex

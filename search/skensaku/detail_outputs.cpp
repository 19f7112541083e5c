/*
 * Formats search results as comma-separated lines, either for a list file (mode 0) or as print
 * data (any other mode). Print data opens with "0" for a hit list and "1" for a detail, which
 * keeps the two kinds apart. For a detail, record texts go through PrepareOutputText first, since
 * DetailFileLines passes what it is given straight to AddItemLines.
 */
#include "search/skensaku/detail_outputs.h"

#include <algorithm>

#include "platform/text/comma_text.h"
#include "platform/text/search.h"

namespace search::skensaku {
namespace {

std::u16string Two(int v) {
  std::u16string s = text::IntToText(v % 100);
  return s.size() < 2 ? u"0" + s : s;
}

}  // namespace

// Every part has two digits, so the stamp is 12 units before the optional letter: 5 March 2024,
// 07:08:09 gives "240305070809".
std::u16string DateTimeStampOf(const text::DateTime& t, bool withQ) {
  std::u16string s = Two(t.year) + Two(t.month) + Two(t.day) + Two(t.hour) + Two(t.minute) + Two(t.second);
  if (withQ) s += u'Q';
  return s;
}

// The replacements are full-width forms, so a key such as "a,b" stays a single field of the line.
std::u16string OutputKey(std::u16string_view key) {
  std::u16string out;
  for (char16_t c : key) {
    if (c == u',') out += u'，';
    else if (c == u'"') out += u'＂';
    else out += c;
  }
  return out;
}

text::StringList HitListFileLines(int mode, std::u16string_view key, std::u16string_view today, bool preview,
                                  const std::vector<HitRow>& rows) {
  text::StringList lines;
  const std::u16string k = OutputKey(key);
  if (mode == 0) {
    lines.Add(u"書誌検索結果一覧：," + k + u"," + std::u16string(today));
    lines.Add(u"番号,登録番号,タイトル,シリーズ,著者,分類番号,出版年,受入年月日");
  } else {
    lines.Add(u"0," + std::u16string(preview ? u"1" : u"0") + u"," + k + u"," + std::u16string(today));
  }
  // The emptiness test is last in the condition because it may only read a row that exists. Each
  // row must hold at least eight cells.
  for (size_t r = 0; r < rows.size() && r < 3000 && !rows[r][0].empty(); ++r) {
    std::u16string line;
    for (int c = 0; c < 8; ++c) line += (c ? u"," : u"") + rows[r][c];
    lines.Add(std::move(line));
  }
  return lines;
}

std::u16string PrepareOutputText(std::u16string_view text, size_t maxUnits) {
  std::u16string t(text.substr(0, std::min(text.size(), maxUnits)));
  for (char16_t& c : t) {
    if (c == u' ') c = u'_';
    else if (c == u'\u3000') c = u'＿';
  }
  return t;
}

// "01ABCD" becomes "01,ABCD", while the five-unit "01ABC" is left out.
void AddItemLines(std::u16string_view prepared, text::StringList& lines) {
  for (const std::u16string& f : text::SplitCommaText(prepared))
    if (f.size() >= 6) lines.Add(f.substr(0, 2) + u"," + f.substr(2));
}

text::StringList DetailFileLines(int mode, const DetailHead& head, std::u16string_view bibText,
                                 std::u16string_view holdingText) {
  text::StringList lines;
  if (mode == 0) {
    lines.Add(u"書誌検索結果詳細：," + head.today);
    lines.Add(u"検索情報：," + OutputKey(head.key) + u"," + head.number + u"," + head.entry);
  } else {
    lines.Add(u"1," + std::u16string(head.preview ? u"1" : u"0") + u"," + head.number + u"," + head.entry + u"," +
              head.today);
  }
  AddItemLines(bibText, lines);
  AddItemLines(holdingText, lines);
  return lines;
}

}  // namespace search::skensaku

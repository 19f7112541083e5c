/*
 * Turns the extraction panel's choices into short "key,value" lines and back, supplies the items a
 * condition can be picked from, and keeps the chosen output items in a file.
 * ApplyExtractionModeLines and ExtractionModeLines share their keys, so a key changed in one must
 * change in the other. The category number ties the condition functions together: it indexes the
 * names and the code tables and leads the condition lines that HoldingConditionsOf reads. Both
 * saves ask CheckRewritable before writing, and a failed load of the mode or the output items
 * leaves the caller's value as it was.
 */
#include "catalogue/siryou/holdings_modes.h"

#include "catalogue/siryou/catalogue_fields.h"
#include "platform/fs/files.h"
#include "platform/text/comma_text.h"
#include "platform/text/search.h"
#include "runtime/files/file_rewrite.h"

namespace catalogue::siryou {

void SetHoldingMaterial(HoldingMode& m, int box, bool checked) {
  if (box == 0) {
    m.all = checked;
    if (checked) m.book = m.av = m.magazine = false;
    return;
  }
  (box == 1 ? m.book : box == 2 ? m.av : m.magazine) = checked;
  // Unticking the last kind does not bring 全資料 back, so all four boxes can be clear;
  // MaterialSelectionOf then gives 0.
  if (checked) m.all = false;
}

// One decimal digit per kind: books and magazines give 101. All three kinds give 111, the same as
// kEveryMaterial, so they come back from the file as 全資料 alone.
int MaterialSelectionOf(const HoldingMode& m) {
  if (m.all) return kEveryMaterial;
  return (m.book ? 1 : 0) + (m.av ? 10 : 0) + (m.magazine ? 100 : 0);
}

MaterialBoxes BoxesOf(const HoldingMode& m) { return MaterialBoxes{m.all, m.book, m.av, m.magazine}; }

void ApplyExtractionModeLines(const text::StringList& lines, HoldingMode& m) {
  for (int i = 0; i < lines.Count(); ++i) {
    const std::vector<std::u16string> f = text::SplitCommaText(lines[i]);
    if (f.size() < 2) continue;
    const int key = static_cast<int>(LeadingNumber(f[0]));
    const std::u16string& v = f[1];
    if (key == 1) {
      if (v == u"111") {
        SetHoldingMaterial(m, 0, true);
      } else {
        const int64_t n = LeadingNumber(v);
        // Takes the digits apart again: 101 is at least 100 (magazines), 101 % 100 = 1 is below 10
        // (no AV) and 101 % 10 = 1 (books). A sum naming no kind clears the three boxes but leaves
        // 全資料 as it stood.
        m.magazine = n >= 100;
        m.av = n % 100 >= 10;
        m.book = n % 10 == 1;
        if (m.book || m.av || m.magazine) m.all = false;
      }
    } else if (key == 3) {
      m.price = v == u"1" ? 1 : v == u"2" ? 2 : v == u"3" ? 3 : 0;
    } else if (key == 4) {
      m.extractWithdrawn = v == u"1";
    } else if (key == 8) {
      m.reextract = v == u"1";
    } else if (key == 9) {
      m.includeUnknown = v == u"1";
    }
  }
}

// The match mode has no line here, so the file does not keep it.
text::StringList ExtractionModeLines(const HoldingMode& m) {
  text::StringList lines;
  lines.Add(u"0,0,");
  // A sum of 0 or a price of -1 writes no line; reading the file back then leaves that setting as
  // the caller had it.
  if (const int n = MaterialSelectionOf(m); n != 0) lines.Add(u"1," + text::IntToText(n));
  if (m.price >= 0 && m.price <= 3) lines.Add(u"3," + text::IntToText(m.price));
  lines.Add(m.extractWithdrawn ? u"4,1" : u"4,0");
  lines.Add(m.reextract ? u"8,1" : u"8,0");
  lines.Add(m.includeUnknown ? u"9,1" : u"9,0");
  return lines;
}

int ApplyExtractionMode(HoldingMode& m) {
  if (!fs::FileExists(kExtractionModeFile)) return 0;
  text::StringList lines;
  if (const int rc = fs::LoadStringList(kExtractionModeFile, lines); rc < 0) return rc;
  ApplyExtractionModeLines(lines, m);
  return 0;
}

int SaveExtractionMode(const HoldingMode& m) {
  if (runtime::CheckRewritable(kExtractionModeFile) < 0) return -2;
  return fs::SaveStringList(kExtractionModeFile, ExtractionModeLines(m)) == 0 ? 0 : -2;
}

const std::vector<std::u16string>& ConditionCategories() {
  static const std::vector<std::u16string> c = {u"分類番号", u"受入年度", u"受入区分", u"別置", u"購入書店", u"所属・教科",
                                                u"書棚", u"版サイズ", u"禁帯・可貸", u"出版年", u"受入費目"};
  return c;
}

bool IsRangeCategory(int category) { return category == 0 || category == 1 || category == 9; }

int ConditionItemsOf(int category, std::vector<std::u16string>& items) {
  items.clear();
  if (category == 8) {
    items = {u"0,可貸", u"1,禁帯"};
    return 0;
  }
  // Indexed by category. An empty name means no table: the ranges 0, 1 and 9, and the loan classes
  // already answered above.
  static constexpr std::u16string_view kTables[] = {u"", u"", u"SYUBETU.csv", u"BETU.csv", u"MISE.csv", u"KYOUKA.csv",
                                                    u"TANA.csv", u"HANSIZE.csv", u"", u"", u"HIMOKU.csv"};
  if (category < 0 || category > 10 || kTables[category].empty()) return -1;
  const std::u16string path = u"\\BXGYO\\BXI\\" + std::u16string(kTables[category]);
  text::StringList lines;
  if (!fs::FileExists(path) || fs::LoadStringList(path, lines) < 0) return -1;
  // Added only once the table has loaded, so a result of -1 leaves `items` empty.
  if (category == 5) items = {u"0a,開架", u"0b,閉架"};
  for (int i = 0; i < lines.Count(); ++i) {
    std::u16string line = lines[i];
    if (category == 4) {
      const std::vector<std::u16string> f = text::SplitCommaText(line);
      if (f.size() > 2) line = f[0] + u"," + f[1];
    }
    items.push_back(std::move(line));
  }
  return 0;
}

// Item "1,禁帯" of category 8 gives "8,1,禁帯". HoldingConditionsOf skips lines of fewer than three
// fields, so the item must bring both code and text.
std::u16string ConditionLineOf(int category, std::u16string_view item) {
  return text::IntToText(category) + u"," + std::u16string(item);
}

std::u16string RangeLineOf(int category, std::u16string_view start, std::u16string_view end) {
  return text::IntToText(category) + u"," + std::u16string(start) + u"," + std::u16string(end);
}

// The number before the comma is the 1-based place of the value in a list line, which OutputLineOf
// looks up; renumbering an item would make it show another value.
const std::vector<std::u16string>& OutputItemList() {
  static const std::vector<std::u16string> items = {
      u"01,登録番号", u"02,タイトル", u"03,シリーズ", u"04,著者", u"05,出版者", u"06,出版年", u"07,分類番号",
      u"08,受入費目", u"09,受入年月日", u"10,資料種別", u"-----基本書誌-----", u"12,タイトルヨミ",
      u"13,シリーズヨミ", u"14,原書名", u"15,著者ヨミ", u"16,出版者ヨミ", u"17,版別", u"18,件名", u"19,件名ヨミ",
      u"20,収録作品", u"21,内容詳細", u"22,著者詳細", u"23,注記", u"24,定価", u"25,ページ", u"26,サイズ",
      u"27,ISBN", u"28,JAN", u"29,全国書誌番号", u"30,書誌番号(NDL)", u"31,巻次", u"-----個別館書誌-----",
      u"32,分類番号（個別館）", u"33,別置名", u"34,購入書店名", u"35,受入種別", u"36,教科名", u"37,原簿番号",
      u"38,図書記号", u"39,購入価格", u"40,税込価格", u"41,割引率", u"42,割引計算式", u"43,消費税",
      u"44,税研鑽式", u"45,書棚名", u"46,禁帯・可貸", u"47,複本グループ番号", u"48,複本番号", u"49,追加データ",
      u"50,Web所蔵"};
  return items;
}

std::vector<std::u16string> DefaultOutputItems() { return {u"01,登録番号", u"02,タイトル"}; }

bool IsOutputItemLine(std::u16string_view line) {
  if (!line.empty() && (line[0] == u'A' || line[0] == u'D')) line.remove_prefix(1);
  return line.size() >= 3 && line[0] >= u'0' && line[0] <= u'9' && line[1] >= u'0' && line[1] <= u'9' &&
         line[2] == u',';
}

int LoadOutputItems(std::vector<std::u16string>& items) {
  if (!fs::FileExists(kOutputItemsFile)) return -1;
  text::StringList lines;
  if (fs::LoadStringList(kOutputItemsFile, lines) < 0) return -1;
  std::vector<std::u16string> loaded;
  // Lines that are not items do not count towards the limit. A readable file without any item
  // empties `items` and still returns 0.
  for (int i = 0; i < lines.Count() && int(loaded.size()) < kMaxOutputItems; ++i)
    if (IsOutputItemLine(lines[i])) loaded.push_back(lines[i]);
  items = std::move(loaded);
  return 0;
}

// An "A" or "D" prefix is written with its item, so the sort choice survives a reload.
int SaveOutputItems(const std::vector<std::u16string>& items) {
  if (runtime::CheckRewritable(kOutputItemsFile) < 0) return -2;
  text::StringList lines;
  for (const std::u16string& item : items) lines.Add(item);
  return fs::SaveStringList(kOutputItemsFile, lines) == 0 ? 0 : -2;
}

}  // namespace catalogue::siryou

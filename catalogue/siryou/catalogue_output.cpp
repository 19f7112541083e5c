#include "catalogue/siryou/catalogue_output.h"

#include <algorithm>

#include "platform/text/search.h"
#include "runtime/print_output.h"

namespace catalogue::siryou {
namespace {

constexpr std::u16string_view kSimpleHeading =
    u"番号,登録番号,原簿番号,タイトル,著者,出版者,出版年,分類番号,図書記号,サイズ,価格,費目,受入年月日,受入書店";
constexpr std::u16string_view kDetailHeading1 =
    u"番号,登録番号,タイトル,巻次,著者,分類番号,ページ,定価,資料種別,費目,受入書店";
constexpr std::u16string_view kDetailHeading2 =
    u",原簿番号,シリーズ,出版年,出版者,図書記号,サイズ,価格,受入種別,受入年月日,ISBN";
constexpr int kSimpleCells[] = {1, 19, 2, 5, 6, 7, 8, 9, 11, 13, 14, 15, 16};
constexpr int kDetailCells1[] = {1, 2, 4, 5, 8, 10, 12, 18, 14, 16};
constexpr int kDetailCells2[] = {19, 3, 7, 6, 9, 11, 13, 17, 15, 20};

// One line of cells, joined in a string sized once; the full-width slashes
// become blanks in place.
template <size_t N>
std::u16string Join(std::u16string_view prefix, const GridRow& row, const int (&cells)[N]) {
  size_t size = prefix.size() + N;
  for (int c : cells) size += row[size_t(c)].size();
  std::u16string line;
  line.reserve(size);
  line += prefix;
  for (size_t i = 0; i < N; ++i) {
    if (i) line += u',';
    line += row[size_t(cells[i])];
  }
  for (char16_t& c : line)
    if (c == u'／') c = u'\u3000';
  return line;
}

std::u16string_view PriceLabel(int price) {
  switch (price) {
    case 0: return u"価格は定価,";
    case 1: return u"税抜き価格,";
    case 2: return u"税込価格,";
    case 3: return u",";
    default: return u"";
  }
}

}  // namespace

text::StringList CatalogueListLines(int target, bool simple, const OutputHead& head, const std::vector<GridRow>& rows) {
  text::StringList lines;
  if (target == kPrintData) {
    lines.Add(ReplaceFullWidthSlashes(std::u16string(simple ? u"1," : u"2,") + (head.preview ? u"1," : u"0,") +
                                      head.expenseText + u"," + std::u16string(PriceLabel(head.price)) + head.today));
    lines.Add(head.schoolName);
  } else {
    lines.Add(ReplaceFullWidthSlashes(u"蔵書目録　" + head.expenseText));
  }
  if (simple) {
    lines.Add(std::u16string(kSimpleHeading));
  } else {
    lines.Add(std::u16string(kDetailHeading1));
    lines.Add(std::u16string(kDetailHeading2));
  }
  std::vector<std::u16string> body;
  body.reserve(std::min(rows.size(), size_t(kGridRows)) * (simple ? 1 : 2));
  std::u16string number;
  for (size_t i = 0; i < rows.size() && i < size_t(kGridRows) && !rows[i][1].empty(); ++i) {
    if (target == kFileOutput) number = text::IntToText(int64_t(i + 1)) + u",";
    if (simple) {
      body.push_back(Join(number, rows[i], kSimpleCells));
    } else {
      body.push_back(Join(number, rows[i], kDetailCells1));
      body.push_back(Join(target == kFileOutput ? u"  ," : u"", rows[i], kDetailCells2));
    }
  }
  lines.AddLines(std::move(body));
  return lines;
}

int WriteCatalogueList(int target, bool simple, std::u16string_view path, const OutputHead& head,
                       const std::vector<GridRow>& rows, const runtime::OperationLog& log) {
  log.WriteLog({0, u"002", u"060", u"目録出力",
                text::IntToText(target) + u"/" + (simple ? u"1" : u"0") + u"/" + std::u16string(path)});
  return runtime::WriteOutputFile(path, CatalogueListLines(target, simple, head, rows));
}

}  // namespace catalogue::siryou

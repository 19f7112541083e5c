/*
 * Turns the sorted grid rows into the text lines of the catalogue, for an output file or for the
 * print data, in a simple or a detailed layout. ForEachListLine alone decides the lines and their
 * order and hands them one by one to a callback; CatalogueListLines collects them into a list,
 * while WriteCatalogueList appends them to one byte buffer and writes it out. Rows end at the
 * first one whose column 1 is empty.
 */
#include "catalogue/siryou/catalogue_output.h"

#include <algorithm>
#include <charconv>

#include "platform/text/search.h"
#include "runtime/prints/print_output.h"

namespace catalogue::siryou {
namespace {

constexpr std::u16string_view kSimpleHeading =
    u"番号,登録番号,原簿番号,タイトル,著者,出版者,出版年,分類番号,図書記号,サイズ,価格,費目,受入年月日,受入書店";
constexpr std::u16string_view kDetailHeading1 =
    u"番号,登録番号,タイトル,巻次,著者,分類番号,ページ,定価,資料種別,費目,受入書店";
constexpr std::u16string_view kDetailHeading2 =
    u",原簿番号,シリーズ,出版年,出版者,図書記号,サイズ,価格,受入種別,受入年月日,ISBN";
// Grid columns in heading order: column 1 is the registration number, 19 the ledger number, 2 the
// title. A change here needs the same change in the heading, whose first name is the row number
// and has no entry.
constexpr int kSimpleCells[] = {1, 19, 2, 5, 6, 7, 8, 9, 11, 13, 14, 15, 16};
constexpr int kDetailCells1[] = {1, 2, 4, 5, 8, 10, 12, 18, 14, 16};
constexpr int kDetailCells2[] = {19, 3, 7, 6, 9, 11, 13, 17, 15, 20};

// One line of cells into a reused buffer; the full-width slashes become
// blanks in place.
template <size_t N>
void JoinCells(std::u16string& line, std::u16string_view prefix, const GridRow& row, const int (&cells)[N]) {
  line.assign(prefix);
  for (size_t i = 0; i < N; ++i) {
    if (i) line += u',';
    line += row[size_t(cells[i])];
  }
  for (char16_t& c : line)
    if (c == u'／') c = u'\u3000';
}

std::u16string_view PriceLabel(int price) {
  switch (price) {
    case 0: return u"価格は定価,";
    case 1: return u"税抜き価格,";
    case 2: return u"税込価格,";
    // The label brings its own comma, so a blank price still leaves an empty field before the
    // date.
    case 3: return u",";
    default: return u"";
  }
}

// Hands every line to `add`, in order, as a view valid for the call.
template <typename Add>
void ForEachListLine(int target, bool simple, const OutputHead& head, const std::vector<GridRow>& rows, Add&& add) {
  if (target == kPrintData) {
    // Simple without preview at price 1 gives 1,0, then the expense text, 税抜き価格 and the date.
    add(ReplaceFullWidthSlashes(std::u16string(simple ? u"1," : u"2,") + (head.preview ? u"1," : u"0,") +
                                head.expenseText + u"," + std::u16string(PriceLabel(head.price)) + head.today));
    add(head.schoolName);
  } else {
    add(ReplaceFullWidthSlashes(u"蔵書目録　" + head.expenseText));
  }
  if (simple) {
    add(kSimpleHeading);
  } else {
    add(kDetailHeading1);
    add(kDetailHeading2);
  }
  std::u16string number, line;
  for (size_t i = 0; i < rows.size() && i < size_t(kGridRows) && !rows[i][1].empty(); ++i) {
    // Print data carries no row number; a row's first line starts with column 1.
    if (target == kFileOutput) {
      // The row's number and its comma, without a text conversion per row.
      char digits[24];
      const char* end = std::to_chars(digits, digits + sizeof digits, i + 1).ptr;
      number.clear();
      for (const char* d = digits; d != end; ++d) number += char16_t(*d);
      number += u',';
    }
    if (simple) {
      JoinCells(line, number, rows[i], kSimpleCells);
      add(line);
    } else {
      JoinCells(line, number, rows[i], kDetailCells1);
      add(line);
      // The blank cell holds the number's place, so the cells stay under the second heading, which
      // opens with an empty name.
      JoinCells(line, target == kFileOutput ? u"  ," : u"", rows[i], kDetailCells2);
      add(line);
    }
  }
}

}  // namespace

text::StringList CatalogueListLines(int target, bool simple, const OutputHead& head, const std::vector<GridRow>& rows) {
  std::vector<std::u16string> lines;
  // Four covers the longest head: two print lines and two detailed headings.
  lines.reserve(std::min(rows.size(), size_t(kGridRows)) * (simple ? 1 : 2) + 4);
  ForEachListLine(target, simple, head, rows, [&](std::u16string_view line) { lines.emplace_back(line); });
  text::StringList list;
  list.AddLines(std::move(lines));
  return list;
}

int WriteCatalogueList(int target, bool simple, std::u16string_view path, const OutputHead& head,
                       const std::vector<GridRow>& rows, const runtime::OperationLog& log) {
  // Logged before writing, so an output that then fails is recorded too.
  log.WriteLog({0, u"002", u"060", u"目録出力",
                text::IntToText(target) + u"/" + (simple ? u"1" : u"0") + u"/" + std::u16string(path)});
  // The bytes go straight into one buffer sized once: at most two bytes a
  // character, and the number, commas and CR LF of a row within 64.
  size_t size = 256 + (head.expenseText.size() + head.schoolName.size()) * 2;
  for (size_t i = 0; i < rows.size() && i < size_t(kGridRows); ++i) {
    // A detailed row takes at most 30 of these: 5 for 9999 and its comma, 18 commas between cells,
    // 3 for the blank cell and 4 for two line ends.
    size += 64;
    for (const std::u16string& cell : rows[i]) size += cell.size() * 2;
  }
  std::string bytes;
  bytes.reserve(size);
  ForEachListLine(target, simple, head, rows, [&](std::u16string_view line) { runtime::AppendOutputLine(line, bytes); });
  return runtime::WriteOutputBytes(path, bytes);
}

}  // namespace catalogue::siryou

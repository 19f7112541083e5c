/*
 * Cuts list lines down to the chosen output items, sorts them and writes them as a numbered list.
 * SetupOutputColumns comes first: it turns the choice into value numbers, a heading and a sort
 * column for the other steps. Lines given to BuildOutputList must have been cut with the same
 * columns, because the sort column is a place in the cut line, not among the fifty values.
 */
#include "catalogue/siryou/holdings_output.h"

#include <algorithm>

#include "catalogue/siryou/catalogue_fields.h"
#include "catalogue/siryou/holdings_list.h"
#include "platform/text/comma_text.h"
#include "platform/text/compare.h"
#include "platform/text/search.h"
#include "runtime/prints/print_output.h"

namespace catalogue::siryou {
namespace {

// A start past the end gives an empty text, where substr would throw.
std::u16string PartOf(std::u16string_view s, size_t from, size_t count) {
  return from >= s.size() ? std::u16string() : std::u16string(s.substr(from, count));
}

// The number of values the comma reader finds in a line; counted in place
// when it holds no blank, control unit or quote.
size_t CommaTextFields(std::u16string_view line) {
  size_t commas = 0;
  for (const char16_t c : line) {
    if (c <= u' ' || c == u'"') return text::SplitCommaText(line).size();
    if (c == u',') ++commas;
  }
  return line.empty() ? 0 : commas + 1;
}

}  // namespace

int SetupOutputColumns(const std::vector<std::u16string>& chosen, OutputColumns& out) {
  if (chosen.empty()) return -1;
  OutputColumns c;
  // The direction carries over from the previous setup unless a chosen item has an "A" or "D"
  // prefix.
  c.descending = out.descending;
  for (size_t j = 0; j < chosen.size() && j < c.table.size(); ++j) {
    const std::u16string& item = chosen[j];
    // "D07,分類番号" gives heading 分類番号, value number 7, descending order and sort text "07,分類番号/降順".
    // With several prefixed items the last one decides the sort.
    if (!item.empty() && (item[0] == u'A' || item[0] == u'D')) {
      c.heading += PartOf(item, 4, 30) + u",";
      c.table[j] = static_cast<int>(LeadingNumber(PartOf(item, 1, 2)));
      c.sortColumn = static_cast<int>(j);
      c.descending = item[0] == u'D';
      c.sortText = PartOf(item, 1, std::u16string::npos) + (c.descending ? u"/降順" : u"/昇順");
    } else {
      c.heading += PartOf(item, 3, 30) + u",";
      c.table[j] = static_cast<int>(LeadingNumber(item));
    }
  }
  c.count = static_cast<int>(std::min(chosen.size(), c.table.size()));
  out = std::move(c);
  return 0;
}

std::u16string OutputLineOf(std::u16string_view listLine, const OutputColumns& columns, bool fillEmpty) {
  // The line's first 50 values, found once.
  std::array<std::u16string_view, 50> values{};
  size_t e = 0, from = 0;
  for (size_t i = 0; i < listLine.size() && e < values.size(); ++i) {
    if (listLine[i] != u',') continue;
    values[e++] = listLine.substr(from, i - from);
    from = i + 1;
  }
  // A line with fewer than fifty commas leaves its tail as the last value: "a,b" gives a and b.
  // After fifty commas there is no slot left, and the rest is ignored.
  if (e < values.size()) values[e] = listLine.substr(from);
  std::u16string line;
  line.reserve(listLine.size() + 2 * size_t(columns.count));
  for (int j = 0; j < columns.count; ++j) {
    const int e = columns.table[size_t(j)];
    if (e < 1 || e > 50) continue;
    const std::u16string_view v = values[size_t(e - 1)];
    line += v.empty() && fillEmpty ? std::u16string_view(u"　") : v;
    line += u',';
  }
  return line;
}

// `output` is cleared before `taken` is read, so the two must be different vectors. With no
// columns it stays empty and the result is -1.
int BuildOutputList(const std::vector<std::u16string>& taken, const OutputColumns& columns,
                    std::vector<std::u16string>& output) {
  output.clear();
  if (columns.count == 0) return -1;
  // A sort column beyond the current columns falls back to the first.
  const int sortColumn = columns.sortColumn < columns.count ? columns.sortColumn : 0;
  std::vector<std::u16string_view> keys, kept;
  for (const std::u16string& line : taken) {
    if (CommaTextFields(line) < size_t(columns.count)) continue;
    keys.push_back(FieldOf(line, sortColumn));
    kept.push_back(line);
  }
  // The whole line follows the key in the comparison, so equal keys are ordered by their lines.
  // The indexes point into `kept`, not `taken`, as short lines were dropped.
  std::vector<uint32_t> order = KeyedTextOrder(keys, kept);
  if (columns.descending) std::reverse(order.begin(), order.end());
  output.reserve(order.size());
  for (const uint32_t i : order) output.emplace_back(kept[i]);
  return 0;
}

// Removes only the first equal line. An output list already built holds copies and keeps the line
// until BuildOutputList runs again.
bool DeleteOutputLine(std::vector<std::u16string>& taken, std::u16string_view line) {
  const auto it = std::find(taken.begin(), taken.end(), line);
  if (it == taken.end()) return false;
  taken.erase(it);
  return true;
}

text::StringList HoldingsListLines(int mode, const OutputColumns& columns, const std::vector<std::u16string>& output,
                                   const HoldingsListHead& head) {
  text::StringList lines;
  if (mode == kHoldingsPrintData) {
    lines.Add((head.preview ? u"0,1," : u"0,0,") + head.today);
    lines.Add(head.schoolName);
  }
  // The heading starts with 番号 because each line below gets a running number from 1 in front of
  // its values.
  lines.Add(u"番号," + columns.heading);
  for (size_t i = 0; i < output.size(); ++i)
    lines.Add(ReplaceFullWidthSlashes(text::IntToText(int64_t(i) + 1) + u"," + output[i]));
  return lines;
}

int WriteHoldingsList(int mode, std::u16string_view path, const OutputColumns& columns,
                      const std::vector<std::u16string>& output, const HoldingsListHead& head,
                      const runtime::OperationLog& log) {
  if (output.empty()) return -1;
  // Logged before the write, so a failed write leaves an entry too; an empty list returns earlier
  // and leaves none.
  log.WriteLog({0, u"001", u"059", u"資料出力", text::IntToText(mode) + u"/" + std::u16string(path)});
  return runtime::WriteOutputFile(path, HoldingsListLines(mode, columns, output, head)) == 0 ? 0 : -2;
}

}  // namespace catalogue::siryou

// The file output and the print data of the holdings catalogue's list: the
// title, heading and data lines of the simple and detailed layouts, written
// whole through the runtime's output file.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/siryou/catalogue_extraction.h"
#include "platform/text/string_list.h"
#include "runtime/services/operation_log.h"

namespace catalogue::siryou {

inline constexpr std::u16string_view kCataloguePrintData = u"C:\\BX4FPTMP\\bx4fpmokudata.$$$";
inline constexpr std::u16string_view kCatalogueTemplateBase = u"BX4fpmoku";
inline constexpr std::u16string_view kCataloguePrintMessage =
    u"Excel/LibreOfficeが開いたら、マクロを実行して下さい。\n印刷マクロが実行できない場合は、Excel/LibreOfficeの\n"
    u"設定を変更しなければならない場合があります。\n（ヘルプを参照して下さい。）";
inline constexpr std::u16string_view kSaveFilter = u"テキストファイル|*.txt|CSVファイル|*.csv|HTMLファイル|*.html";

enum OutputTarget : int { kFileOutput = 0, kPrintData = 1 };

struct OutputHead {
  std::u16string expenseText;  // CBhimoku's text
  bool preview = false;        // CBpreview
  int price = 0;               // the chosen price button, -1 none
  std::u16string today;        // TodayText
  std::u16string schoolName;   // Lschoolname
};

// The lines for the target and layout over the grid rows (up to the first
// row whose column 1 is empty, at most 9999).
text::StringList CatalogueListLines(int target, bool simpleLayout, const OutputHead& head,
                                    const std::vector<GridRow>& rows);
// Logs {0,"002","060","目録出力", target/layout/path} and writes the lines
// whole. 0, or -1 when the file was not written.
int WriteCatalogueList(int target, bool simpleLayout, std::u16string_view path, const OutputHead& head,
                       const std::vector<GridRow>& rows, const runtime::OperationLog& log);

}  // namespace catalogue::siryou

// The files of the hit list and the detail dialog: the CSV list and detail
// files, the print data for the spreadsheet template and its opening, and
// the date texts they carry. Plain lines in, whole files out; no window.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/date_time.h"
#include "platform/text/string_list.h"
#include "runtime/prints/print_output.h"
#include "search/skensaku/record_detail.h"

namespace search::skensaku {

// The outputs shared with the other programs' lists (runtime/prints/print_output.h).
using runtime::kNoPrintDataMessage;
using runtime::kNotOpenedSuffix;
using runtime::kNotSavedSuffix;
using runtime::kPrintDataFolder;
using runtime::kSavedSuffix;
using runtime::OpenPrintTemplate;
using runtime::PrintTemplateName;
using runtime::TodayTextOf;
using runtime::WriteOutputFile;

inline constexpr std::u16string_view kPrintDataPath = u"C:\\BX4FPTMP\\syosikensakudata.$$$";
// The search's print template: BX4fpsyosiken.ods or .xls.
inline constexpr std::u16string_view kTemplateBase = u"BX4fpsyosiken";
inline constexpr std::u16string_view kHitListPrintMessage =
    u"Excelが開いたら、マクロを実行して下さい。\n印刷マクロが実行できない場合は、Excelの\n"
    u"設定を変更しなければならない場合があります。\n（ヘルプを参照して下さい。）";
inline constexpr std::u16string_view kDetailPrintMessage =
    u"Excel/LibreOfficeが開いたら、マクロを実行して下さい。\n印刷マクロが実行できない場合は、Excel/LibreOfficeの\n"
    u"設定を変更しなければならない場合があります。";
inline constexpr std::u16string_view kSaveFilter = u"CSVファイル|*.csv|テキストファイル|*.txt";

// DateTimeStamp: yymmddhhmmss, "Q" appended when asked.
std::u16string DateTimeStampOf(const text::DateTime& t, bool withQ);

// The search key as the first line carries it: "," as "，", '"' as "＂",
// so the template's macro finds the date and number fields in their places.
std::u16string OutputKey(std::u16string_view key);

// The lines of the hit list: mode 0 the list file (title line and header),
// mode 1 the print data; the rows up to the first with an empty cell 0, at
// most 3000, cells 0 to 7.
text::StringList HitListFileLines(int mode, std::u16string_view key, std::u16string_view today, bool preview,
                                  const std::vector<HitRow>& rows);

// A record text for the output: U+0020 as "_" and U+3000 as "＿", cut to
// `maxUnits`.
std::u16string PrepareOutputText(std::u16string_view text, size_t maxUnits);
// The item lines of a prepared text: every comma-text field of 6 units or
// more as its first two units, ",", and the rest.
void AddItemLines(std::u16string_view prepared, text::StringList& lines);

struct DetailHead {
  std::u16string key, number, entry, today;
  bool preview = false;
};
// The lines of the detail: mode 0 the detail file, mode 1 the print data.
text::StringList DetailFileLines(int mode, const DetailHead& head, std::u16string_view bibText,
                                 std::u16string_view holdingText);

}  // namespace search::skensaku

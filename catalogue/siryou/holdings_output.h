// The output list of the holdings list: the chosen items as output
// columns, the lines taken from the list rows, their order by one column,
// and the file output and print data written whole.
#pragma once
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/string_list.h"
#include "runtime/services/operation_log.h"

namespace catalogue::siryou {

inline constexpr std::u16string_view kNoSortText = u"ソートしない";
inline constexpr std::u16string_view kNoOutputItems = u"出力項目が指定されていません！";
inline constexpr std::u16string_view kNoOutputItemsChosen = u"出力項目が選択されていません！";
inline constexpr std::u16string_view kOutputResetQuestion =
    u"項目を変更すると、現在の出力資料一覧は初期化されます。よろしいか?";

struct OutputColumns {
  std::array<int, 51> table{};  // OutputColumnTable: item number of output column j
  int count = 0;                // chosen items
  std::u16string heading;       // LsortOkoumoku
  int sortColumn = 0;
  bool descending = false;      // RBsortOd
  std::u16string sortText{kNoSortText};  // LsortO, LsortO2
};

// The columns of the chosen items; -1 when none is chosen (`out` as it was).
int SetupOutputColumns(const std::vector<std::u16string>& chosen, OutputColumns& out);

// The output line of one list line (slot values, each ending in ","): the
// value of each output column, with an empty one as "　" when `fillEmpty`.
std::u16string OutputLineOf(std::u16string_view listLine, const OutputColumns& columns, bool fillEmpty);

// The ordered output lines of the taken lines (one value per column each,
// empty values included); -1 with no chosen item.
int BuildOutputList(const std::vector<std::u16string>& taken, const OutputColumns& columns,
                    std::vector<std::u16string>& output);

// Deletes the first taken line equal to the output line; false when none.
bool DeleteOutputLine(std::vector<std::u16string>& taken, std::u16string_view line);

struct HoldingsListHead {
  bool preview = false;      // CBpreview
  std::u16string today;      // TodayText
  std::u16string schoolName;
};
enum HoldingsListTarget : int { kHoldingsFile = 0, kHoldingsPrintData = 1 };

text::StringList HoldingsListLines(int mode, const OutputColumns& columns, const std::vector<std::u16string>& output,
                                   const HoldingsListHead& head);
// -1 nothing to write; else logs {0,"001","059","資料出力", mode/path} and
// writes whole: 0, or -2 when not written.
int WriteHoldingsList(int mode, std::u16string_view path, const OutputColumns& columns,
                      const std::vector<std::u16string>& output, const HoldingsListHead& head,
                      const runtime::OperationLog& log);

}  // namespace catalogue::siryou

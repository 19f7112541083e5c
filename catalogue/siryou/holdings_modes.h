// The holdings list's extraction mode panel as a value and its file, kept
// for the whole school; the output items chosen for the list and their
// file. The condition list's lines stay with the dialog (never saved).
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/siryou/holdings_filter.h"
#include "platform/text/string_list.h"

namespace catalogue::siryou {

inline constexpr std::u16string_view kExtractionModeFile = u"\\BXGYO\\BXI\\資料抽出41.csv";
inline constexpr std::u16string_view kOutputItemsFile = u"\\BXGYO\\BXI\\資料出力41.csv";

struct HoldingMode {
  bool all = true, book = false, av = false, magazine = false;  // CBasiryou .. CBzsiryou
  int price = 0;               // RBtprice .. RBspace; -1 none
  bool extractWithdrawn = true;  // RBzyosekiok (else RBzyosekino)
  bool reextract = true;         // CBload
  bool includeUnknown = false;   // CBhumei
  int matchMode = 0;             // RBcode, RBname, RBboth
  bool operator==(const HoldingMode&) const = default;
};

// 全資料 is exclusive of the three kinds.
void SetHoldingMaterial(HoldingMode& m, int box, bool checked);  // 0 all, 1 book, 2 AV, 3 magazine
int MaterialSelectionOf(const HoldingMode& m);
MaterialBoxes BoxesOf(const HoldingMode& m);

void ApplyExtractionModeLines(const text::StringList& lines, HoldingMode& m);
text::StringList ExtractionModeLines(const HoldingMode& m);
// A missing file leaves `m`; 0 or the read's failure code.
int ApplyExtractionMode(HoldingMode& m);
// Whole; a file there that cannot be read is never written over. 0 or -2.
int SaveExtractionMode(const HoldingMode& m);

// The categories of the condition list (CBkmother), by index.
const std::vector<std::u16string>& ConditionCategories();
inline constexpr std::u16string_view kMissingCodeTable = u"指定の設定ファイルが見つかりません！";
// Whether a category takes a start and an end (0, 1, 9) rather than an item.
bool IsRangeCategory(int category);
// The value items of a category: its code table's lines (MISE.csv cut to
// two fields; "0a,開架" and "0b,閉架" before KYOUKA.csv), or the two fixed
// loan classes. -1 when the table is missing or unreadable (`items` empty).
int ConditionItemsOf(int category, std::vector<std::u16string>& items);
// The condition list's line of a chosen item or of a range.
std::u16string ConditionLineOf(int category, std::u16string_view item);
std::u16string RangeLineOf(int category, std::u16string_view start, std::u16string_view end);

// The fixed output items (LBkoumoku), separators included.
const std::vector<std::u16string>& OutputItemList();
inline constexpr int kMaxOutputItems = 50;
inline constexpr std::u16string_view kTooManyOutputItems = u"出力項目は50項目まで選択できます。";
std::vector<std::u16string> DefaultOutputItems();
// Whether a chosen-items line is an item: "NN," or "A"/"D" and "NN,".
bool IsOutputItemLine(std::u16string_view line);
// The first 50 item lines of the file; -1 when missing or unreadable
// (`items` unchanged), else 0.
int LoadOutputItems(std::vector<std::u16string>& items);
int SaveOutputItems(const std::vector<std::u16string>& items);

}  // namespace catalogue::siryou

// The terminal's search options file C:\BX41LENV\bxtanmatu_skensaku.txt
// (SearchTerminalSettings), the index-build flags the search reads, the
// save, and SearchOptions collected from the box states. Knows no window:
// the form passes the states of its controls in.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/services/program_services.h"
#include "search/skensaku/option_controls.h"
#include "search/skensaku/search_state.h"

namespace search::skensaku {

inline constexpr std::u16string_view kSearchOptionsFile = u"C:\\BX41LENV\\bxtanmatu_skensaku.txt";
inline constexpr std::u16string_view kIndexBuildFlagsFile = u"\\BXGYO\\BXI\\index_zisyo.txt";
inline constexpr std::u16string_view kSearchOptionsLock = u"bxtanmatu";

inline constexpr int kSaveReadOnly = -1;  // read-only terminal: nothing written, nothing shown
inline constexpr int kSaveFailed = -2;    // the write failed: nothing changed
inline constexpr int kSaveLocked = -3;    // another terminal holds the lock
inline constexpr int kSaveLockRefused = -4;  // the drive refused the lock file: nothing changed

inline constexpr std::u16string_view kSavedMessage = u"更新しました。";
inline constexpr std::u16string_view kLockedMessage = u"他の端末により排他抑制されました！";
inline constexpr std::u16string_view kSaveFailedMessage = u"書誌検索端末設定を保存できませんでした！";

struct IndexBuildFlags {
  int32_t singleKanji = 0;  // IndexBuiltWithSingleKanji
  int32_t variants = 0;     // IndexBuiltWithVariants
};
// index_zisyo.txt: a first line longer than 2 characters gives its 1st and
// 3rd character; missing or short, both 0.
IndexBuildFlags ReadIndexBuildFlagsForSearch();

// Rows 1..14 with their keys and the defaults.
SearchTerminalSettings DefaultSearchTerminalSettings();
// One line of the file into the rows (keys 1..3 need two fields, 4..14
// three; other lines change nothing).
void TakeSearchOptionLine(SearchTerminalSettings& rows, std::u16string_view line);
// The defaults, then the file's lines when it exists.
SearchTerminalSettings ReadSearchTerminalSettings();

// What the save reads from the controls.
struct OptionControlValues {
  std::u16string maxHitText;  // the text of CBmaxhitnum
  int matchRateItem = 4;      // CBittido's item
  int startModeItem = 0;      // CBkidoumode's item
  BoxStates boxes;
};
// Rows 1..14 rebuilt from the controls (rows 0 and 15..19 empty).
SearchTerminalSettings StagingFromControls(const OptionControlValues& controls);
// "key,v1,v2" for each row whose value 1 is not empty.
std::vector<std::u16string> SearchOptionLines(const SearchTerminalSettings& rows);

// Rebuilds the staging rows and rewrites the file whole (CP932, CR LF)
// under the lock "bxtanmatu" when exclusive control is on; logs
// {0,"001","006","端末環境設定保存","書誌検索端末設定"} after a good write.
// 0, kSaveReadOnly, kSaveLocked (nothing written), kSaveFailed (no record).
int SaveSearchOptions(runtime::ProgramServices& program, const OptionControlValues& controls,
                      SearchTerminalSettings& staging);

// The flags of the current mode's boxes.
SearchOptions CollectSearchOptions(const BoxStates& boxes, bool fullTextMode);

}  // namespace search::skensaku

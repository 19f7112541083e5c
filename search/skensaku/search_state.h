// The program state of bx41skensaku, owned by its TMainForm: what start-up
// fills, the staging table of the options file, the two search limits and
// the options the searches read. Knows no window.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "platform/text/string_list.h"
#include "runtime/records/control_record.h"

namespace search::skensaku {

// The option flags the search engine reads, collected from the boxes of the
// current mode at every search start and when the settings panel closes.
struct SearchOptions {
  int32_t FullTextMode = 0;
  int32_t AutoSplit = 0;
  int32_t WordSplit = 0;
  int32_t UseSynonyms = 0;
  int32_t UseKanaWordDictionary = 0;
  int32_t UseCompoundDictionary = 0;
  int32_t OneCharKeys = 0;
  int32_t UseSingleKanjiDictionary = 0;
  int32_t UseVariantDictionary = 0;
  bool operator==(const SearchOptions&) const = default;
};

// The rows of bxtanmatu_skensaku.txt between reading and the controls:
// row k is key k; column 0 the key text, columns 1 and 2 the two values.
struct SearchTerminalSettings {
  static constexpr int kRows = 20;
  std::array<std::array<std::u16string, 3>, kRows> rows{};
  std::u16string& Value(int key, int column) { return rows[key][column]; }
  const std::u16string& Value(int key, int column) const { return rows[key][column]; }
};

// The index warnings' two flags of one dictionary box; they only ever rise.
struct WarningFlags {
  bool firstChangeSeen = false;
  bool warningsOn = false;
};

struct SearchState {
  // The desktop's right and bottom edge, and each less 50.
  int32_t ScreenRight = 0, ScreenBottom = 0, ScreenRight50 = 0, ScreenBottom50 = 0;
  int32_t StartWidth = 0, StartHeight = 0;
  // "*:\BXGYO\BXI\" with the program folder's drive letter put in.
  std::u16string SettingsFolderOnDrive = u"*:\\BXGYO\\BXI\\";
  int32_t FormActivated = 0;
  // Set once the stored start-up mode was applied (first activation).
  bool startModeApplied = false;
  runtime::ControlState control;
  int32_t LastRegistrationNumber = 0;
  int32_t HighestBlockIndex = 0;
  text::StringList LBzflaglist;
  int32_t KanaWordDictionaryChanged = 0;
  int32_t DropWordDictionaryChanged = 0;

  // Options (bxtanmatu_skensaku.txt and index_zisyo.txt).
  int32_t IndexBuiltWithSingleKanji = 0;
  int32_t IndexBuiltWithVariants = 0;
  SearchTerminalSettings staging;  // SGtanmatu
  int32_t MaxHits = 1000;
  int32_t MatchRateLimit = 30;
  SearchOptions options;
  WarningFlags singleKanjiWarnings;  // CBtankanji_zisyo
  WarningFlags variantWarnings;      // CBizitai_zisyo
};

}  // namespace search::skensaku

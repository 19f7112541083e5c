// The converters' run state: what one run of either converter holds in
// memory (flags, the inspection's counts, the work lists, the dates of the
// run and the school values), rebuilt at every start. Knows no window.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "convert/core/library_lists.h"
#include "platform/text/date_time.h"
#include "platform/text/string_list.h"

namespace convert {

enum class Source { kV4, kV32 };

struct RunState {
  explicit RunState(Source s);

  Source source;
  int32_t AllStepsDone = 0;
  int32_t IndexBuildReserved = 0;

  // The inspection's counts, kept for the progress ranges.
  int32_t UserCount = 0;
  int32_t LendingRecordCount = 0;
  int32_t StatisticsCount = 0;
  int32_t NewArrivalCount = 0;

  // Work lists the inspection fills and the steps read.
  text::StringList LBzentoryList;
  // V4: the numbers of the catalogue's block files, listed at start.
  text::StringList LBentoryList;
  text::StringList LBzfzd;  // sorted as text
  // The keys of the entry scans, put into LBzfzd in one sort when the
  // duplicates go (a sort per entry file would grow with the catalogue).
  std::vector<std::u16string> scannedKeys;
  text::StringList LBkasizfzd;
  text::StringList LBznum;
  text::StringList CBkaritourokuZN;

  // V4 catalogue inspection: Lzentorysum, the scan's Lstartznum, Lendznum,
  // Ltotalzsum and Lkarizsum (kept over scans within a run), and the base
  // record's Llastzn and Ltotalzn. The last number bounds the class-group
  // lookups; it stays 999999 when the base record cannot be read.
  struct CatalogueCounts {
    int32_t entryFiles = 0;
    int32_t lowest = 999999;
    int32_t highest = 0;
    int32_t taken = 0;
    int32_t provisional = 0;
    int32_t keys = 0;
    int32_t lastRegistration = 999999;
    int32_t totalItems = 0;
    bool baseRead = false;
  } catalogue;

  // The lending inspection: Lkasizsum and Lyoyakuzsum.
  struct LendingCounts {
    int32_t onLoan = 0;
    int32_t reserved = 0;
  } lending;

  // Fixed once per run by InitConversionDates.
  std::u16string ConversionDate;  // "2019/8/8"
  int32_t SchoolYear = 0;
  std::u16string SchoolYearText;
  int16_t LastKeptYear = 0;
  int16_t FirstKeptYear = 0;
  std::array<int16_t, 12> KeptYearTable{};         // the older source only
  std::array<std::u16string, 100> TwoDigitSuffixes;  // the older source only

  // School values the school-settings reader sets.
  int32_t SchoolNumber = 0;
  std::u16string SchoolNumberText;
  int32_t YearsKept;  // 6 for V4, 3 for V3.2 until read
  // V3.2: the school values read at start, and what the inspection
  // panel's edit boxes hold when the conversion starts.
  std::u16string SchoolName;
  int32_t Classes = 0;
  int32_t Students = 0;
  struct SchoolBoxes {
    std::u16string number, name, grades, classes, students;
  } schoolBoxes;

  // The seven per-library code tables, read where they are used.
  LibraryLists lists;
};

// The dates of the run from `today` (the process clock at start).
void InitConversionDates(RunState& state, const text::DateTime& today);

// "2020/11/25" without leading zeros.
std::u16string ConversionDateOf(const text::DateTime& day);

// A work-log sink: one line per call.
using LogSink = std::function<void(std::u16string_view line)>;

}  // namespace convert

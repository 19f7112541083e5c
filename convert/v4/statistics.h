// The V4 lending statistics into this version's four statistics files
// (runtime/records/loan_statistics.h): the books' monthly loans, the daily loans by
// class group and room, each user's monthly loans and loans outstanding,
// every value kept only within its kind's limit. Also the inspection's
// count of the work and the resets of the check panel. Knows no window:
// the maxima land here and the form shows them.
#pragma once
#include <array>
#include <cstdint>

#include "convert/core/run_state.h"
#include "convert/core/steps.h"

namespace convert::v4 {

// The ten per-kind limits: a value v is kept when 1 <= v < limit.
struct LoanThresholds {
  int32_t book = 10;
  int32_t dailyGeneral = 10, dailyStaff = 20, dailyStudents = 50;
  int32_t yearlyGeneral = 30, yearlyStaff = 30, yearlyStudents = 30;
  int32_t outstandingGeneral = 5, outstandingStaff = 20, outstandingStudents = 10;
};
// What a recount takes for a limit given as 0 (no number).
inline constexpr LoanThresholds kRecountDefaults{10, 30, 50, 100, 30, 30, 30, 30, 30, 30};

// The ten kinds, in the order of the check panel's rows.
enum class StatisticsKind {
  kBook, kDailyGeneral, kDailyStaff, kDailyStudents, kYearlyGeneral, kYearlyStaff, kYearlyStudents,
  kOutstandingGeneral, kOutstandingStaff, kOutstandingStudents
};
inline constexpr int kStatisticsKinds = 10;
using LoanMaxima = std::array<int32_t, kStatisticsKinds>;

// The limit of a kind.
int32_t& LimitFor(LoanThresholds& t, StatisticsKind k);
int32_t LimitFor(const LoanThresholds& t, StatisticsKind k);

// The four parts of the conversion; 0 runs them all in this order.
enum StatisticsPart : int32_t { kAllParts = 0, kBookPart = 1, kDailyPart = 2, kYearlyPart = 3, kOutstandingPart = 4 };

class LendingStatistics {
 public:
  LoanThresholds thresholds;
  // The largest kept value of each kind in the last run of its part.
  LoanMaxima maxima{};

  // Logs its lines, advances the progress one per source entry, day record
  // or user handled, and fails when a file could not be written or a source
  // that is there could not be read (the other files are still written).
  StepResult Convert(StepContext& c, int32_t part);
};

// The progress steps of Convert(0) over the sources there, including the
// old years' book files and the student days before an entrance, which
// the conversion skips.
int32_t CountStatisticsWork(const RunState& state);

// The check panel's resets over the years converted (2001 to the school
// year); 0, or the first removal that failed (the others still made).
int ResetBookLoanStats(const RunState& state);
int ResetDailyLoanStats(const RunState& state);
int ResetUserYearLoanStats(const RunState& state);
int ResetUserOutstandingLoans(const RunState& state);

}  // namespace convert::v4

// The V4 steps before their conversions exist: every reader finds no file,
// every count is 0, new arrivals and re-registration find no input.
#pragma once
#include "convert/core/steps.h"

namespace convert::v4 {

// Answers each V4 step with a fixed code, without looking at its context or other arguments.
// Nothing is stored between calls, so the steps may be asked for in any order and as often as
// wished. Three codes carry the outcome: -1 from the readers, 0 from the counts and from the
// conversions that simply have no work, and -2 from the two conversions that need an input of
// their own. A caller that goes by the value alone therefore cannot tell a 0 here from a
// conversion that ran over empty data.
class NothingFoundSteps : public V4Steps {
 public:
  StepResult ReadV4SchoolSettings(StepContext&) override { return {-1}; }
  StepResult ReadV4BaseRecord(StepContext&) override { return {-1}; }
  StepResult LoadCodeTable(StepContext&, CodeTable) override { return {-1}; }
  StepResult ListV4BibFiles(StepContext&) override { return {0}; }
  StepResult CountEntryFiles(StepContext&) override { return {0}; }
  StepResult ScanEntryFile(StepContext&, int32_t) override { return {0}; }
  StepResult DropDuplicateKeys(StepContext&) override { return {0}; }
  StepResult CountNewArrivals(StepContext&) override { return {0}; }
  StepResult ReadV4LendingState(StepContext&, int32_t, int32_t, int32_t) override { return {-1}; }
  StepResult CountStudentUsers(StepContext&) override { return {0}; }
  StepResult CountLendingRecordLines(StepContext&) override { return {0}; }
  StepResult CountStatisticsWork(StepContext&) override { return {0}; }
  StepResult ConvertBasicData(StepContext&) override { return {0}; }
  StepResult ConvertBibliographicData(StepContext&) override { return {0}; }
  StepResult ConvertNewArrivals(StepContext&, int32_t) override { return {-2}; }
  StepResult ConvertReregistration(StepContext&) override { return {-2}; }
  StepResult ConvertUsers(StepContext&) override { return {0}; }
  StepResult ConvertLendingData(StepContext&) override { return {0}; }
  StepResult ConvertLendingRecords(StepContext&) override { return {0}; }
  StepResult ConvertLendingStatistics(StepContext&, int32_t) override { return {0}; }
};

}  // namespace convert::v4

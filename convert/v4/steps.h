// The V4 steps built so far: the school settings, the base record and the
// code tables at start, the catalogue and lending inspection, the
// catalogue, new arrival and re-registration conversions, the lending
// conversions and the lending statistics; the rest still find nothing.
#pragma once
#include "convert/core/steps.h"
#include "convert/v4/catalogue_steps.h"
#include "convert/v4/lending.h"
#include "convert/v4/nothing_found_steps.h"
#include "convert/v4/statistics.h"

namespace convert::v4 {

// \BXGYO\BXI\school.txt: key 0 the school number, key 2 the years kept
// (1 to 12, else the start value stays); -1 when the file is missing.
int ReadV4SchoolSettings(RunState& state);

// The four conversions of the basic-data step: 0, -1 for a source there
// without a line, -2 for a target not written (the others still are).
int ConvertSchoolSettings();
int ConvertSystemSettings();
int ConvertLendingSettings();
int ConvertTerminalSettings();

class Steps : public NothingFoundSteps {
 public:
  StepResult ReadV4SchoolSettings(StepContext& c) override { return {v4::ReadV4SchoolSettings(c.state)}; }
  StepResult LoadCodeTable(StepContext& c, CodeTable table) override {
    return {convert::LoadCodeTable(c.state.lists, table)};
  }
  StepResult ReadV4BaseRecord(StepContext& c) override { return {v4::ReadV4BaseRecord(c.state)}; }
  StepResult ListV4BibFiles(StepContext& c) override {
    v4::ListV4BibFiles(c.state);
    return {0};
  }
  StepResult CountEntryFiles(StepContext& c) override { return {v4::CountEntryFiles(c.state)}; }
  StepResult ScanEntryFile(StepContext& c, int32_t index) override {
    return {v4::ScanEntryFile(c.state, c.state.LBzentoryList[index])};
  }
  StepResult DropDuplicateKeys(StepContext& c) override {
    v4::DropDuplicateKeys(c.state);
    return {0};
  }
  StepResult CountNewArrivals(StepContext&) override { return {v4::CountNewArrivals()}; }
  StepResult ConvertBasicData(StepContext& c) override;
  StepResult ConvertBibliographicData(StepContext& c) override { return v4::ConvertBibliographicData(c); }
  StepResult ConvertNewArrivals(StepContext& c, int32_t count) override { return v4::ConvertNewArrivals(c, count); }
  StepResult ConvertReregistration(StepContext& c) override { return v4::ConvertReregistration(c); }
  StepResult ReadV4LendingState(StepContext& c, int32_t file, int32_t slot, int32_t loadOnly) override {
    V4LendingState record;
    return {v4::ReadV4LendingState(c.state, lendingStates_, file, slot, loadOnly, record)};
  }
  StepResult CountStudentUsers(StepContext& c) override { return {v4::CountStudentUsers(c.state)}; }
  StepResult CountLendingRecordLines(StepContext& c) override { return {v4::CountLendingRecordLines(c.state)}; }
  StepResult ConvertUsers(StepContext& c) override { return v4::ConvertUsers(c); }
  StepResult ConvertLendingData(StepContext& c) override { return v4::ConvertLendingData(c); }
  StepResult ConvertLendingRecords(StepContext& c) override { return v4::ConvertLendingRecords(c); }
  StepResult CountStatisticsWork(StepContext& c) override { return {v4::CountStatisticsWork(c.state)}; }
  StepResult ConvertLendingStatistics(StepContext& c, int32_t part) override { return statistics_.Convert(c, part); }

  // The limits and maxima of the lending statistics, for the check panel.
  LendingStatistics& Statistics() { return statistics_; }

 private:
  V4LendingStateReader lendingStates_;
  LendingStatistics statistics_;
};

}  // namespace convert::v4

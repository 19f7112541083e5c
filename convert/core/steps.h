// The conversion steps the frame calls, one interface per source version.
// Each operation gets the run state, a work-log sink, a progress sink and a
// pump for pending events, and returns its result with a failure flag: a
// step fails when a target could not be written or a source that is there
// could not be opened; finding nothing is no failure.
#pragma once
#include <cstdint>
#include <functional>
#include <string_view>

#include "convert/core/library_lists.h"
#include "convert/core/run_state.h"

namespace convert {

struct StepResult {
  int32_t value = 0;
  bool failed = false;
};

struct StepContext {
  RunState& state;
  LogSink log;
  std::function<void(int32_t position, int32_t maximum)> progress;
  std::function<void()> pump;  // lets pending window events through
  // A message the user closes before the step goes on (none when empty).
  std::function<void(std::u16string_view message)> notify = {};
};

class V4Steps {
 public:
  virtual ~V4Steps() = default;
  // Start.
  virtual StepResult ReadV4SchoolSettings(StepContext& c) = 0;
  virtual StepResult ReadV4BaseRecord(StepContext& c) = 0;
  virtual StepResult LoadCodeTable(StepContext& c, CodeTable table) = 0;
  virtual StepResult ListV4BibFiles(StepContext& c) = 0;
  // Preparation.
  virtual StepResult CountEntryFiles(StepContext& c) = 0;
  virtual StepResult ScanEntryFile(StepContext& c, int32_t index) = 0;
  virtual StepResult DropDuplicateKeys(StepContext& c) = 0;
  virtual StepResult CountNewArrivals(StepContext& c) = 0;
  virtual StepResult ReadV4LendingState(StepContext& c, int32_t file, int32_t slot, int32_t loadOnly) = 0;
  virtual StepResult CountStudentUsers(StepContext& c) = 0;
  virtual StepResult CountLendingRecordLines(StepContext& c) = 0;
  virtual StepResult CountStatisticsWork(StepContext& c) = 0;
  // First half.
  virtual StepResult ConvertBasicData(StepContext& c) = 0;
  virtual StepResult ConvertBibliographicData(StepContext& c) = 0;
  virtual StepResult ConvertNewArrivals(StepContext& c, int32_t count) = 0;
  virtual StepResult ConvertReregistration(StepContext& c) = 0;
  // Second half.
  virtual StepResult ConvertUsers(StepContext& c) = 0;
  virtual StepResult ConvertLendingData(StepContext& c) = 0;
  virtual StepResult ConvertLendingRecords(StepContext& c) = 0;
  virtual StepResult ConvertLendingStatistics(StepContext& c, int32_t part) = 0;
};

class V32Steps {
 public:
  virtual ~V32Steps() = default;
  // Start (five code tables: no acquisition or material kinds).
  virtual StepResult ReadV32SchoolSettings(StepContext& c) = 0;
  virtual StepResult ReadV32BaseRecord(StepContext& c) = 0;
  virtual StepResult LoadV32CodeTable(StepContext& c, CodeTable table) = 0;
  // Preparation.
  virtual StepResult ScanV32SyosiFiles(StepContext& c) = 0;
  virtual StepResult CountV32NewArrivals(StepContext& c) = 0;
  virtual StepResult ReadV32LendingFlags(StepContext& c, int32_t mode) = 0;
  virtual StepResult CountV32Users(StepContext& c) = 0;
  virtual StepResult CountV32LendingRecords(StepContext& c) = 0;
  // First half.
  virtual StepResult ConvertBasicData(StepContext& c) = 0;
  virtual StepResult SaveCodeTables(StepContext& c) = 0;
  virtual StepResult ConvertBibliographicData(StepContext& c) = 0;
  virtual StepResult ConvertNewArrivals(StepContext& c, int32_t count) = 0;
  // Second half.
  virtual StepResult ConvertUsers(StepContext& c) = 0;
  virtual StepResult ConvertLendingData(StepContext& c) = 0;
  virtual StepResult ConvertLendingRecords(StepContext& c) = 0;
};

}  // namespace convert

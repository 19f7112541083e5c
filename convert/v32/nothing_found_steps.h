// The V3.2 steps before their conversions exist: every reader finds no
// file, every count is 0, new arrivals find no input.
#pragma once
#include "convert/core/steps.h"

namespace convert::v32 {

// Answers each step with a fixed value and touches neither the context nor a file. Steps derives
// from this class and overrides a method where a real conversion stands, so a step without an
// override still returns a plain code.
class NothingFoundSteps : public V32Steps {
 public:
  // The same -1 the real reader returns when school.bxi is missing.
  StepResult ReadV32SchoolSettings(StepContext&) override { return {-1}; }
  StepResult ReadV32BaseRecord(StepContext&) override { return {-1}; }
  StepResult LoadV32CodeTable(StepContext&, CodeTable) override { return {-1}; }
  StepResult ScanV32SyosiFiles(StepContext&) override { return {0}; }
  StepResult CountV32NewArrivals(StepContext&) override { return {0}; }
  StepResult ReadV32LendingFlags(StepContext&, int32_t) override { return {0}; }
  StepResult CountV32Users(StepContext&) override { return {0}; }
  StepResult CountV32LendingRecords(StepContext&) override { return {0}; }
  StepResult ConvertBasicData(StepContext&) override { return {0}; }
  StepResult SaveCodeTables(StepContext&) override { return {0}; }
  StepResult ConvertBibliographicData(StepContext&) override { return {0}; }
  // A negative code, since 0 would read as a finished conversion of no records.
  StepResult ConvertNewArrivals(StepContext&, int32_t) override { return {-2}; }
  StepResult ConvertUsers(StepContext&) override { return {0}; }
  StepResult ConvertLendingData(StepContext&) override { return {0}; }
  StepResult ConvertLendingRecords(StepContext&) override { return {0}; }
};

}  // namespace convert::v32

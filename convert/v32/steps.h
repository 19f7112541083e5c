// The V3.2 steps: the school settings, the base record and the code tables
// at start, their save in the basic-data step, the catalogue inspection and
// the catalogue and new-arrival conversions, the lending inspection and the
// second half's users, loan states and loan histories.
#pragma once
#include "convert/core/steps.h"
#include "convert/v32/catalogue_steps.h"
#include "convert/v32/lending.h"
#include "convert/v32/nothing_found_steps.h"
#include "convert/v32/users.h"

namespace convert::v32 {

// \BIBGYO\BXI\school.bxi, lines 0, 1, 3, 4 and 5: the school number (as
// three digits too), name, years kept (1 to 12, else the start value
// stays), classes and students; -1 when the file is missing.
int ReadV32SchoolSettings(RunState& state);

// The four conversions of the basic-data step: 0, -1 for a source there
// without a line, -2 for a target not written (the others still are). The
// school settings come from school.txt or else from the edit boxes.
int ConvertSchoolSettings(const RunState& state);
int ConvertSystemSettings();
int ConvertLendingSettings();
int ConvertTerminalSettings();

class Steps : public NothingFoundSteps {
 public:
  StepResult ReadV32SchoolSettings(StepContext& c) override { return {v32::ReadV32SchoolSettings(c.state)}; }
  StepResult LoadV32CodeTable(StepContext& c, CodeTable table) override {
    return {convert::LoadV32CodeTable(c.state.lists, table)};
  }
  StepResult ReadV32BaseRecord(StepContext& c) override { return {v32::ReadV32BaseRecord(c.state)}; }
  StepResult ScanV32SyosiFiles(StepContext& c) override { return {v32::ScanV32SyosiFiles(c.state)}; }
  StepResult CountV32NewArrivals(StepContext&) override { return {v32::CountV32NewArrivals()}; }
  StepResult ConvertBasicData(StepContext& c) override;
  StepResult ConvertBibliographicData(StepContext& c) override { return v32::ConvertBibliographicData(c); }
  StepResult ConvertNewArrivals(StepContext& c, int32_t count) override { return v32::ConvertNewArrivals(c, count); }
  // A table not written fails the step without a display.
  StepResult SaveCodeTables(StepContext& c) override {
    const SaveResult r = convert::SaveCodeTables(c.state.lists);
    return {r.code == 0 ? 0 : -2, r.code != 0};
  }
  StepResult ReadV32LendingFlags(StepContext& c, int32_t mode) override;
  StepResult CountV32Users(StepContext& c) override { return {v32::CountV32Users(c.state)}; }
  StepResult CountV32LendingRecords(StepContext& c) override { return {v32::CountV32LendingRecords(c.state)}; }
  StepResult ConvertUsers(StepContext& c) override { return v32::ConvertUsers(c); }
  StepResult ConvertLendingData(StepContext& c) override { return v32::ConvertLendingData(c); }
  StepResult ConvertLendingRecords(StepContext& c) override { return v32::ConvertLendingRecords(c); }
};

}  // namespace convert::v32

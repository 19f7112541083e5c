// The V4 steps built so far: the school settings and the code tables at
// start; the rest still find nothing.
#pragma once
#include "convert/core/steps.h"
#include "convert/v4/nothing_found_steps.h"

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
  // LBentoryList: n of every \BXDAT\ZBDATA\BSYOSI<n> there, 0 to 999.
  StepResult ListV4BibFiles(StepContext& c) override;
  StepResult ConvertBasicData(StepContext& c) override;
};

}  // namespace convert::v4

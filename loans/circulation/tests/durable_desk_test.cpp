// What the desk tells done is on the disk first: a lend and a return, each
// file they write in place, append or create synced (and the folder of a
// file made) before the call returns.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "loans/circulation/circulation_files.h"
#include "loans/circulation/on_loan_file.h"
#include "loans/circulation/tests/circulation_fixture.h"
#include "testkit/durable_watch.h"

namespace loans {
namespace {

class DurableDesk : public test::CirculationDrive {
 protected:
  DurableDesk() {
    MakeFolder(kOnLoanFolder);
    drive.WriteBytes(u"\\BXGYO\\KASITOUKEI41\\2023\\kasi_info", std::string(LoanCounters::kSize, '\0'));
  }
  testkit::DurableWatch watch;
};

TEST_F(DurableDesk, ALendAndItsReturnAreOnTheDiskWhenTheyReturn) {
  const CirculationPaths paths = BuildCirculationPaths(20240110);
  const OnLoanRecord loan{u"1014000321", u"45", u"1027190077", u"高橋一郎", 1, u"20240131", u"20240110", u"20240124"};
  using Vs = std::vector<std::string>;
  // Each step of a lend as the desk takes them; a user file made anew and
  // the histories made by their first line included.
  ASSERT_EQ(CreateOnLoanFile(loan), 0);
  EXPECT_EQ(watch.Unsynced(), Vs{}) << "the on-loan file";
  ASSERT_EQ(UpdateLoanCounters(paths, 1, 20240110), 0);
  EXPECT_EQ(watch.Unsynced(), Vs{}) << "the school's counters";
  ASSERT_EQ(WriteUserLoanFile(paths, 1, u"1027190077", 1, 10), 0);
  EXPECT_EQ(watch.Unsynced(), Vs{}) << "the user's counters, made now";
  ASSERT_EQ(WriteUserLoanFile(paths, 1, u"1027190077", 0, 10), 0);
  EXPECT_EQ(watch.Unsynced(), Vs{}) << "the user's counters again";
  ASSERT_EQ(WriteLoanHistory(paths, {kLendEvent, u"1014000321", 20240110, u"1027190077", 5, 2, u"489.5"}), 0);
  EXPECT_EQ(watch.Unsynced(), Vs{}) << "the two histories";
  std::u16string dated;
  ASSERT_EQ(MarkReturned(u"1014000321", test::At(2024, 1, 17), &dated), 0);
  EXPECT_EQ(watch.Unsynced(), Vs{}) << "the return's dated copy";
  EXPECT_FALSE(dated.empty());
}

}  // namespace
}  // namespace loans

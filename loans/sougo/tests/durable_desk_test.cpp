// What the desk tells done is on the disk first: a lend and its return,
// with every file they write in place, append or create (a user's counters
// made anew, the month's histories) synced before the call returns.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "loans/circulation/circulation_files.h"
#include "loans/circulation/on_loan_file.h"
#include "loans/circulation/tests/circulation_fixture.h"
#include "loans/sougo/lending.h"
#include "testkit/durable_watch.h"

namespace loans::sougo {
namespace {

class DurableDesk : public ::loans::test::CirculationDrive {
 protected:
  DurableDesk() {
    MakeFolder(kOnLoanFolder);
    drive.WriteBytes(u"\\BXGYO\\KASITOUKEI41\\2023\\kasi_info", std::string(LoanCounters::kSize, '\0'));
  }
  testkit::DurableWatch watch;
};

TEST_F(DurableDesk, ALendAndItsReturnAreOnTheDiskWhenTheyReturn) {
  const CirculationPaths paths = BuildCirculationPaths(20240110);
  const LendRequest request{u"1014000321", u"45", u"1027190077", u"高橋一郎", u"20240131",
                            u"20240124", u"489.5", 5, 2};
  using Vs = std::vector<std::string>;
  ASSERT_EQ(LendItem(paths, request, 20240110), 0);
  EXPECT_EQ(watch.Unsynced(), Vs{}) << "the lend";
  EXPECT_TRUE(drive.Exists(paths.textHistory));
  std::u16string dated;
  ASSERT_EQ(ReturnItem(paths, u"1014000321", u"489.5", u"", ::loans::test::At(2024, 1, 17), &dated), 0);
  EXPECT_EQ(watch.Unsynced(), Vs{}) << "the return";
  EXPECT_FALSE(dated.empty());
}

}  // namespace
}  // namespace loans::sougo

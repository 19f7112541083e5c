// What the desk tells done is on the disk first: a lend and its return,
// with every file they write in place, append or create (a user's counters
// made anew, the month's histories) synced before the call returns.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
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

// A school year's first lend on a drive that holds none of its folders:
// every folder it makes (each year folder, its root when missing, S, T, E
// and the user's counters' folder) is synced into its parent after it is
// made and before the desk says done.
TEST(DurableYear, AYearsFirstLendLeavesEveryNewFolderOnTheDisk) {
  testkit::TempDrive drive;
  proc::SetClock(std::make_shared<proc::FakeClock>(::loans::test::At(2026, 4, 10)));
  std::filesystem::create_directories(drive.Host(kOnLoanFolder));
  const std::filesystem::path top = drive.Host(u"\\BXGYO").parent_path();
  const std::string root = top.string() + "/";
  struct Event {
    bool create;
    std::string path;
  };
  std::vector<Event> trace;
  fs::SetDurableRecorder([&](fs::DurableEvent e, const std::string& path) {
    if (e == fs::DurableEvent::kCreate || e == fs::DurableEvent::kSyncFolder)
      trace.push_back({e == fs::DurableEvent::kCreate, path.substr(path.rfind(root) == 0 ? root.size() : 0)});
  });
  const CirculationPaths paths = BuildCirculationPaths(20260410);
  const LendRequest request{u"1014000321", u"45", u"1027190077", u"高橋一郎", u"20260430",
                            u"20260424", u"489.5", 5, 2};
  const int rc = LendItem(paths, request, 20260410);
  fs::SetDurableRecorder(nullptr);
  proc::SetClock(nullptr);
  ASSERT_EQ(rc, 0);
  std::vector<std::string> made;
  for (size_t i = 0; i < trace.size(); ++i) {
    if (!trace[i].create) continue;
    const std::string& path = trace[i].path;
    const std::string parent = path.substr(0, path.rfind('/'));
    bool synced = false;
    for (size_t j = i + 1; j < trace.size() && !synced; ++j) synced = !trace[j].create && trace[j].path == parent;
    EXPECT_TRUE(synced) << path << " made, its folder never synced after";
    if (std::filesystem::is_directory(top / path)) made.push_back(path);
  }
  for (const char* folder : {"BXGYO/KASIKIROKU_A", "BXGYO/KASIKIROKU_A/2026", "BXGYO/KASIKIROKU_B",
                             "BXGYO/KASIKIROKU_B/2026", "BXGYO/KASITOUKEI41", "BXGYO/KASITOUKEI41/2026",
                             "BXGYO/KASITOUKEI41/2026/S", "BXGYO/KASITOUKEI41/2026/T", "BXGYO/KASITOUKEI41/2026/E"})
    EXPECT_NE(std::find(made.begin(), made.end(), folder), made.end()) << folder << " not seen made";
}

}  // namespace
}  // namespace loans::sougo

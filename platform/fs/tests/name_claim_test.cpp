// New files on a drive without hard links whose rename that never replaces
// replaces all the same (GVfs's SMB through its FUSE bridge): the name's
// claim keeps one creator per name, and a claim left behind is waited for
// or broken.
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/fs/durability.h"
#include "platform/fs/files.h"
#include "platform/fs/host_file.h"
#include "platform/text/unicode.h"
#include "testkit/temp_drive.h"
#include "testkit/two_processes.h"
#include "testkit/wait.h"

namespace fs {
namespace {

namespace stdfs = std::filesystem;

constexpr std::u16string_view kFolder = u"\\Message\\S41";

// The drive as GVfs's SMB gives it, for the life of one case (the processes
// it forks inherit it).
class GvfsLike {
 public:
  GvfsLike() {
    host::SetLinkFault(EPERM);
    host::SetNoReplaceRenameReplaces(true);
  }
  ~GvfsLike() {
    host::SetLinkFault(0);
    host::SetNoReplaceRenameReplaces(false);
    host::SetClaimWait(5000);
  }
};

// How a name is given: a new file, or a file renamed onto it.
enum class Way { kCreate, kRename };

const char* NameOf(Way way) { return way == Way::kCreate ? "CreateExclusive" : "RenameNoReplace"; }

class NameClaim : public ::testing::TestWithParam<Way> {
 protected:
  void SetUp() override { drive_.WriteBytes(std::u16string(kFolder) + u"\\keep.txt", "k"); }

  static std::u16string Win(const std::string& name) { return std::u16string(kFolder) + u"\\" + text::FromUtf8(name); }
  stdfs::path Host(const std::string& name) const { return drive_.Host(Win(name)); }

  // Gives `name` the bytes the chosen way; a rename's source is `from`.
  static int Give(Way way, const std::string& name, const std::string& bytes, const std::string& from) {
    if (way == Way::kCreate) return CreateExclusive(Win(name), bytes);
    const std::u16string source = Win(from);
    if (WriteFile(source, bytes) != kOk) return kIoError;
    return RenameNoReplace(source, Win(name));
  }

  // Every name in the host folder, hidden ones included.
  std::vector<std::string> HostNames() const {
    std::vector<std::string> names;
    for (const auto& e : stdfs::directory_iterator(drive_.Host(kFolder))) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  // A claim of `name` left by a writer, its last write `ageSeconds` back.
  void LeaveClaim(const std::string& name, int ageSeconds) const {
    const stdfs::path claim = Host("." + name + ".claim.bx41tmp");
    std::ofstream(claim, std::ios::binary) << "terminal9 4242 0 1\r\n";
    struct timespec back[2];
    ::clock_gettime(CLOCK_REALTIME, &back[0]);
    back[0].tv_sec -= ageSeconds;
    back[1] = back[0];
    ASSERT_EQ(::utimensat(AT_FDCWD, claim.c_str(), back, 0), 0);
  }

  testkit::TempDrive drive_;
};

// Two terminals giving the same names at once: each name has one winner,
// holds the winner's bytes whole, and no claim or temporary stays. On a
// drive whose no-replace rename replaces, both won every name before.
TEST_P(NameClaim, TwoProcessesAtOnceHaveOneWinnerPerName) {
  constexpr int kNames = 60;
  GvfsLike gvfs;
  const stdfs::path wins = drive_.Root() / "wins";
  // Each name is tried by both at the same moment: one that ran ahead
  // would find it taken and test nothing.
  int toOther[2][2];
  ASSERT_EQ(::pipe(toOther[0]), 0);
  ASSERT_EQ(::pipe(toOther[1]), 0);
  testkit::RunTwoAtOnce([&](int terminal) {
    std::ofstream out(wins.string() + std::to_string(terminal));
    const std::u16string source = Win("src" + std::to_string(terminal) + ".tx");
    for (int i = 0; i < kNames; ++i) {
      const std::string name = "m" + std::to_string(i) + ".txt";
      const std::string bytes(20000 + i, static_cast<char>('a' + terminal));
      // A rename's source is written first, so that both renames meet.
      if (GetParam() == Way::kRename && WriteFile(source, bytes) != kOk) return 3;
      char byte = 'r';
      pollfd other{toOther[1 - terminal][0], POLLIN, 0};
      if (::write(toOther[terminal][1], &byte, 1) != 1 || ::poll(&other, 1, 30000) != 1 ||
          ::read(other.fd, &byte, 1) != 1)
        return 2;  // the other process stopped
      // The host call itself for a rename: the look for the name in front
      // of it (fs::RenameNoReplace) is no exclusion, and would mostly hide
      // the race the bridge has inside its rename.
      const int rc = GetParam() == Way::kCreate ? CreateExclusive(Win(name), bytes)
                                                : host::RenameNoReplace(drive_.Host(source), Host(name));
      if (rc == kOk) out << name << "\n";
      else if (rc != kExists) return 10 + (-rc);
      if (GetParam() == Way::kRename && rc == kExists && !FileExists(source))
        return 20;  // the loser's file must stay
    }
    return 0;
  });
  for (auto& p : toOther) {
    ::close(p[0]);
    ::close(p[1]);
  }
  std::vector<int> winners(kNames, 0);
  std::vector<int> by(kNames, -1);
  for (int terminal = 0; terminal < 2; ++terminal) {
    std::ifstream in(wins.string() + std::to_string(terminal));
    for (std::string name; in >> name;) {
      const int i = std::stoi(name.substr(1));
      ++winners[i];
      by[i] = terminal;
    }
  }
  int doubled = 0;
  for (int i = 0; i < kNames; ++i) {
    SCOPED_TRACE(i);
    doubled += winners[i] > 1;
    EXPECT_EQ(winners[i], 1) << "winners of one name";
    if (winners[i] != 1) continue;
    EXPECT_EQ(drive_.ReadBytes(Win("m" + std::to_string(i) + ".txt")),
              std::string(20000 + i, static_cast<char>('a' + by[i])))
        << "the name holds the winner's file";
  }
  EXPECT_EQ(doubled, 0) << "names both terminals were told they made";
  for (const std::string& name : HostNames()) {
    EXPECT_EQ(name.find(".bx41tmp"), std::string::npos) << name << " left behind";
  }
}

// A claim whose writer was killed (its last write past the abandoned time
// by the drive's clock) is broken, and the name is given; a young one is not.
TEST_P(NameClaim, AClaimOfAKilledWriterIsBrokenOnceAbandoned) {
  GvfsLike gvfs;
  LeaveClaim("old.txt", 10 * 60 + 30);
  EXPECT_EQ(Give(GetParam(), "old.txt", "mine", "src.tx"), kOk);
  EXPECT_EQ(drive_.ReadBytes(Win("old.txt")), "mine");
  EXPECT_FALSE(stdfs::exists(Host(".old.txt.claim.bx41tmp")));

  // Young: held by a live creator, so the name is given to nobody (busy,
  // nothing made, the claim kept for its holder).
  host::SetClaimWait(300);
  LeaveClaim("young.txt", 9 * 60);
  EXPECT_EQ(Give(GetParam(), "young.txt", "mine", "src.tx"), kCannotOpen);
  if (GetParam() == Way::kCreate) {
    EXPECT_EQ(LastWriteError(), EBUSY) << "the reason told with the save's message";
  }
  EXPECT_FALSE(stdfs::exists(Host("young.txt")));
  EXPECT_TRUE(stdfs::exists(Host(".young.txt.claim.bx41tmp")));
  EXPECT_EQ(stdfs::exists(Host("src.tx")), GetParam() == Way::kRename) << "a rename's source stays";
  std::vector<std::string> expected = {".young.txt.claim.bx41tmp", "keep.txt", "old.txt"};
  if (GetParam() == Way::kRename) expected.push_back("src.tx");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(HostNames(), expected) << "no temporary left";
  std::vector<std::u16string> listed = {u"keep.txt", u"old.txt"};
  if (GetParam() == Way::kRename) listed.push_back(u"src.tx");
  EXPECT_EQ(List(kFolder, u"*"), listed) << "listings show no claim";
}

// A creator that finds the claim taken waits while the name stays free,
// and answers kExists once the claim holder's file appears, its file kept.
TEST_P(NameClaim, ATakenClaimIsWaitedForUntilThePeersFileAppears) {
  GvfsLike gvfs;
  host::SetClaimWait(testkit::kPatience.count());
  LeaveClaim("peer.txt", 1);
  if (GetParam() == Way::kRename) drive_.WriteBytes(Win("src.tx"), "mine");
  std::atomic<int> rc{1};
  std::thread creator([&] {
    rc = GetParam() == Way::kCreate ? CreateExclusive(Win("peer.txt"), "mine")
                                    : RenameNoReplace(Win("src.tx"), Win("peer.txt"));
  });
  // A creation has written its temporary before it looks for the claim.
  if (GetParam() == Way::kCreate) {
    EXPECT_TRUE(testkit::WaitFor("the creator's temporary", [&] {
      for (const std::string& name : HostNames())
        if (name.starts_with(".peer.txt.") && name != ".peer.txt.claim.bx41tmp") return true;
      return false;
    }));
  }
  EXPECT_EQ(rc.load(), 1) << "answered while the claim was held and the name free";
  drive_.WriteBytes(Win("peer.txt"), "the peer's");
  creator.join();
  EXPECT_EQ(rc.load(), kExists);
  EXPECT_EQ(drive_.ReadBytes(Win("peer.txt")), "the peer's");
  EXPECT_TRUE(stdfs::exists(Host(".peer.txt.claim.bx41tmp"))) << "the holder's claim is its own to remove";
  if (GetParam() == Way::kRename) {
    EXPECT_EQ(drive_.ReadBytes(Win("src.tx")), "mine");
  }
}

INSTANTIATE_TEST_SUITE_P(Ways, NameClaim, ::testing::Values(Way::kCreate, Way::kRename),
                         [](const auto& info) { return std::string(NameOf(info.param)); });

}  // namespace
}  // namespace fs

// A save, a lend (and its return) and an index build of N records on an
// sshfs share of a loopback sshd (testkit/share_drive.h) against the local
// disk, in one run: the share's cost as a ratio to the local one.
//
//   bench_share [records, default 2000] [--index-only local|share]
//
// --index-only builds the index on one drive and adds as many records again,
// printing the bucket count, for a count of the system calls per bucket of
// each build (tools/bench/count_calls.sh parts them at the marker lines):
//   strace -f -o trace -e trace=%file,%desc,%stat bench_share 2000 --index-only local
//   tools/bench/count_calls.sh trace 412
// Exits 0 without figures (saying why) where sshfs cannot be mounted.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "loans/circulation/circulation_files.h"
#include "loans/sougo/lending.h"
#include "maintenance/index/index_writer.h"
#include "platform/fs/drive_map.h"
#include "platform/fs/files.h"
#include "platform/text/unicode.h"
#include "runtime/services/program_services.h"
#include "settings/files/system_settings.h"
#include "settings/system/system_edit.h"
#include "testkit/share_drive.h"

namespace {

namespace sfs = std::filesystem;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

// D: at `folder` with the shared folders and \BX41\Bin current.
void UseDrive(const sfs::path& folder) {
  for (const char* sub : {"BX41/Bin", "BXGYO/HAITA41", "BXGYO/BXLGS41", "BXGYO/BXI", "BXGYO/KASIDASI/相互41", "BXIDX"})
    sfs::create_directories(folder / sub);
  fs::DriveMap map;
  map.Add(u"C:", folder / "C");
  map.Add(u"D:", folder);
  fs::SetDrives(map);
  (void)fs::SetCurrentDirectory(u"D:\\BX41\\Bin");
}

runtime::ProgramServices& Program() {
  static runtime::ProgramServices program(runtime::ServiceProfileOf(u"bx41system"));
  program.values.ExclusiveMode = 1;
  program.values.TerminalNumber = 1;
  program.values.LockWaitSeconds = 10;
  return program;
}

std::vector<std::u16string> KeysOf(int32_t n) {
  std::vector<std::u16string> keys;
  for (int k = 0; k < 8; ++k)
    keys.push_back(std::u16string{static_cast<char16_t>(u'ア' + (n * (7 + k)) % 80),
                                  static_cast<char16_t>(u'ア' + (n + k) % 40)});
  return keys;
}

struct Figures {
  double save = 0, lend = 0, index = 0, add = 0;
  int64_t buckets = 0;
};

int64_t BuildIndex(int records, int32_t first = 1) {
  maintenance::index::IndexWriter writer;
  writer.terminal = 1;
  for (int32_t n = first; n < first + records; ++n) writer.WriteRecordKeys(n, KeysOf(n));
  if (writer.Flush() != 0) std::fprintf(stderr, "index build failed\n");
  return writer.BucketsSaved();
}

Figures Measure(const sfs::path& folder, int records) {
  UseDrive(folder);
  Figures f;
  constexpr int kSaves = 20, kLends = 20;
  auto t = Clock::now();
  for (int i = 0; i < kSaves; ++i) {
    settings::SystemSettings s;
    s.ExclusiveMode = 1;
    s.LockWaitText = std::u16string(u"5") + static_cast<char16_t>(u'0' + i % 10);
    if (settings::system::SaveSystemEdits(Program(), s, u"105").rc != 0) std::fprintf(stderr, "save failed\n");
  }
  f.save = Seconds(t) / kSaves;
  loans::CirculationPaths paths = loans::BuildCirculationPaths(20240117);
  paths.program = &Program();
  t = Clock::now();
  for (int i = 0; i < kLends; ++i) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "10140%05d", i);
    const std::u16string barcode = text::FromUtf8(digits);
    const loans::sougo::LendRequest request{barcode, u"45", u"1027190077", u"x", u"20240131", u"20240131", u"", 5, 2};
    if (loans::sougo::LendItem(paths, request, 20240117) != 0) std::fprintf(stderr, "lend failed\n");
  }
  f.lend = Seconds(t) / kLends;
  t = Clock::now();
  f.buckets = BuildIndex(records);
  f.index = Seconds(t);
  t = Clock::now();
  (void)BuildIndex(records, records + 1);
  f.add = Seconds(t);
  fs::SetDrives({});
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  const int records = argc > 1 ? std::atoi(argv[1]) : 2000;
  const bool indexOnly = argc > 3 && std::strcmp(argv[2], "--index-only") == 0;
  const bool onShare = indexOnly && std::strcmp(argv[3], "share") == 0;
  char pattern[] = "/tmp/bx41-share-bench-XXXXXX";
  if (::mkdtemp(pattern) == nullptr) return 1;
  const sfs::path local = sfs::path(pattern) / "D";
  std::unique_ptr<testkit::ShareDrive> share;
  if (!indexOnly || onShare) {
    share = std::make_unique<testkit::ShareDrive>(testkit::ShareKind::kSftp);
    if (!share->Ready()) {
      std::printf("share bench skipped: %s\n", share->Why().c_str());
      sfs::remove_all(pattern);
      return 0;
    }
  }
  if (indexOnly) {
    UseDrive(onShare ? share->Terminal(0) : local);
    // Marker lines on stderr part the two builds in a system call trace.
    std::fprintf(stderr, "-- building the tree --\n");
    const auto t = Clock::now();
    const int64_t buckets = BuildIndex(records);
    std::printf("index build of %d records on %s: %.3f s, %lld buckets\n", records, onShare ? "sftp" : "local",
                Seconds(t), static_cast<long long>(buckets));
    // The same number of records more, into the buckets the first made.
    std::fprintf(stderr, "-- adding to the tree --\n");
    const auto t2 = Clock::now();
    const int64_t again = BuildIndex(records, records + 1);
    std::fprintf(stderr, "-- added --\n");
    std::printf("index build adding %d records on %s: %.3f s, %lld buckets\n", records, onShare ? "sftp" : "local",
                Seconds(t2), static_cast<long long>(again));
    fs::SetDrives({});
    share.reset();
    sfs::remove_all(pattern);
    return 0;
  }
  const Figures l = Measure(local, records);
  const Figures s = Measure(share->Terminal(0), records);
  std::printf("%-28s %10s %10s %8s\n", "", "local", "sftp", "ratio");
  std::printf("%-28s %8.2fms %8.2fms %7.1fx\n", "save (exclusive control)", l.save * 1e3, s.save * 1e3, s.save / l.save);
  std::printf("%-28s %8.2fms %8.2fms %7.1fx\n", "lend", l.lend * 1e3, s.lend * 1e3, s.lend / l.lend);
  std::printf("%-28s %9.3fs %9.3fs %7.1fx\n", ("index build, " + std::to_string(records)).c_str(), l.index, s.index,
              s.index / l.index);
  std::printf("%-28s %9.3fs %9.3fs %7.1fx\n", ("index add, " + std::to_string(records)).c_str(), l.add, s.add,
              s.add / l.add);
  std::printf("buckets: %lld\n", static_cast<long long>(l.buckets));
  share.reset();
  sfs::remove_all(pattern);
  return 0;
}

// The converters' per-library detection over a V4 catalogue of 100,000
// holdings records (100 files of 1,000 records of 1,024 bytes) against the
// plain read of the same files, one read per file, which the detection
// cannot beat. The files lie on a temporary drive in the V4 layout.
//
//   bench_convert [rounds, default 5]
//   bench_convert --lending ...   (the lending steps, convert_bench_lending.cpp)
//   bench_convert --statistics [scale]   (convert_bench_statistics.cpp)
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "convert/core/library_lists.h"
#include "convert/core/run_state.h"
#include "platform/fs/drive_map.h"
#include "platform/fs/files.h"
#include "platform/text/search.h"

namespace {

namespace stdfs = std::filesystem;

constexpr int kFiles = 100;
constexpr int kPerFile = 1000;

template <typename F>
double Seconds(F&& f) {
  const auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::u16string Path(int n) { return u"\\BXDAT\\ZLDATA\\LSYOSI" + text::IntToText(n); }

}  // namespace

int RunLendingBench(int argc, char** argv);
int RunStatisticsBench(double scale);

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "--lending") return RunLendingBench(argc - 1, argv + 1);
  if (argc > 1 && std::string(argv[1]) == "--statistics")
    return RunStatisticsBench(argc > 2 ? std::atof(argv[2]) : 1.0);
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  char pattern[] = "/tmp/bx41-bench-XXXXXX";
  if (::mkdtemp(pattern) == nullptr) return 2;
  const stdfs::path root = pattern;
  stdfs::create_directories(root / "D" / "BX41" / "Bin");
  fs::DriveMap map;
  map.Add(u"D:", root / "D");
  fs::SetDrives(map);
  if (fs::SetCurrentDirectory(u"D:\\BX41\\Bin") != 0 || fs::CreateDirectories(u"\\BXDAT\\ZLDATA") != 0) return 2;
  // Forty shops, twelve expense items, twenty shelves and so on over the
  // records, as a school's catalogue holds them.
  for (int f = 0; f < kFiles; ++f) {
    std::string bytes;
    for (int r = 0; r < kPerFile; ++r) {
      const int n = f * kPerFile + r + 1;
      const std::u16string t = u"00," + text::ZeroPad(n, 6) + u",$v" + text::IntToText(n) + u",$M" +
                               text::IntToText(n % 40) + u":書店" + text::IntToText(n % 40) + u",$Y費目" +
                               text::IntToText(n % 12) + u",$y受入" + text::IntToText(n % 3) + u",$q資料" +
                               text::IntToText(n % 4) + u",$Z教科" + text::IntToText(n % 15) + u",$B別置" +
                               text::IntToText(n % 5) + u",$F書棚" + text::IntToText(n % 20) + u",$$";
      std::string rec(1024, '\0');
      for (size_t i = 0; i < t.size(); ++i) {
        rec[i * 2] = static_cast<char>(t[i] & 0xff);
        rec[i * 2 + 1] = static_cast<char>(t[i] >> 8);
      }
      bytes += rec;
    }
    if (fs::WriteFile(Path(f), bytes) != 0) return 2;
  }

  double raw = 1e9, detect = 1e9;
  size_t bytesRead = 0, added = 0;
  for (int round = 0; round < rounds; ++round) {
    raw = std::min(raw, Seconds([&] {
      bytesRead = 0;
      std::string bytes;  // one buffer, as the detection keeps
      for (int f = 0; f < kFiles; ++f)
        if (fs::ReadFile(Path(f), bytes) == 0) bytesRead += bytes.size();
    }));
    detect = std::min(detect, Seconds([&] {
      convert::RunState state(convert::Source::kV4);
      std::string buffer;
      for (int f = 0; f < kFiles; ++f) (void)convert::DetectV4File(state.lists, Path(f), buffer);
      added = state.lists.needsEdit.Count();
    }));
  }
  stdfs::remove_all(root);
  std::printf("records %d, bytes %zu, entries added %zu\n", kFiles * kPerFile, bytesRead, added);
  std::printf("raw read      %8.1f ms\n", raw * 1e3);
  std::printf("detection     %8.1f ms  (%.2f x the raw read)\n", detect * 1e3, detect / raw);
  return 0;
}

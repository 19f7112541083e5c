// The V4 lending statistics step over generated V4 sources (fixed seed):
// two statistics years of book loan files for 100,000 books with their
// stock lists, ten years of daily statistics, and the per-user files of
// 3,000 users with their borrower records. Its peer reads the same sources
// once and writes the same target bytes once with the plain system calls
// (read; a temporary written and renamed over each target; one syncfs at
// the end), the floor the step cannot beat.
//
//   bench_convert --statistics [scale, default 1; 0.1 for a tenth]
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "convert/core/run_state.h"
#include "convert/v4/statistics.h"
#include "platform/fs/drive_map.h"
#include "platform/fs/files.h"
#include "platform/text/search.h"
#include "platform/text/unicode.h"
#include "tools/bench/bench_bytes.h"
#include "tools/bench/bench_clock.h"
#include "tools/bench/bench_drive.h"

namespace {

namespace stdfs = std::filesystem;

using bench::Seconds;

using bench::PeakKb;

using bench::Le16;
using bench::Le32;

constexpr int kSchool = 41;
constexpr int kSchoolYear = 2019;
// Size of one day's block: two runs of 11 two-byte counters (44 bytes), then 11 areas of 1,188
// bytes, so 44 + 11 * 1188 = 13112. The offsets written in GenerateStatistics depend on this sum.
constexpr size_t kDay = 13112;

struct Volume {
  int books, dailyYears, general, staff, studentsPerYear;
};

// Creates the folder before the file. The path must hold a backslash, as without one the whole
// name would be taken for the folder. Any result but 0 means failure to the callers.
int Put(std::u16string_view path, const std::string& bytes) {
  std::u16string folder(path.substr(0, path.rfind(u'\\')));
  if (fs::CreateDirectories(folder) != 0) return -1;
  return fs::WriteFile(path, bytes);
}

// All values come from one generator with a fixed seed, so adding, dropping or reordering a draw
// changes every value drawn after it. Stops with -1 at the first file that cannot be written.
int GenerateStatistics(const Volume& v, std::vector<std::u16string>& sources) {
  std::mt19937 rng(4141);
  // The bound is inclusive: small(12) gives 0 to 12.
  auto small = [&](int most) { return static_cast<int>(rng() % static_cast<unsigned>(most + 1)); };
  // Also records the path in sources, which the peer later reads; plain Put does not.
  auto put = [&](std::u16string_view path, const std::string& bytes) {
    sources.emplace_back(path);
    return Put(path, bytes);
  };
  // Rounds up to whole files of 1,000 books: 1,500 books need 2 files.
  const int files = (v.books + 999) / 1000;
  for (int n = 0; n < files; ++n) {
    std::string stock;
    // Book numbers start at 1 and unused slots hold 0. With 1,500 books, file 1 holds 1001 to 1500
    // and then 500 zeros.
    for (int i = 0; i < 1000; ++i) stock += Le32(n * 1000 + i < v.books ? n * 1000 + i + 1 : 0);
    if (put(u"\\BXDAT\\SENTORY\\Sentory" + text::IntToText(n), stock) != 0) return -1;
    for (int y = kSchoolYear - 1; y <= kSchoolYear; ++y) {
      std::string ttk(12000, '\0');
      // The second draw happens only when the first hits, one time in four. As small(12) may
      // itself give 0, about 3 bytes in 13 end up nonzero.
      for (char& b : ttk) b = static_cast<char>(rng() % 4 == 0 ? small(12) : 0);
      if (put(u"\\BXGYO\\KASITOUKEI\\" + text::IntToText(y) + u"\\ttk" + text::IntToText(n), ttk) != 0) return -1;
    }
  }
  for (int y = kSchoolYear - v.dailyYears + 1; y <= kSchoolYear; ++y) {
    // One block more than the loop fills: 372 is 12 groups of 31, and the last block stays zero.
    std::string k(kDay * 373, '\0');
    for (size_t i = 0; i < 372; ++i) {
      // The first test skips the last 3 blocks of each group of 31 without drawing. The second
      // drops two in seven of the others, which leaves about 240 filled blocks a year.
      if (i % 31 >= 28 || rng() % 7 < 2) continue;  // weekends and the missing days
      const size_t at = kDay * i;
      for (int c = 0; c < 11; ++c) k.replace(at + 2 * c, 2, Le16(small(8)));
      for (int c = 0; c < 11; ++c) k.replace(at + 22 + 2 * c, 2, Le16(small(6)));
      // Each 1,188-byte area has room for 12 groups of 99 bytes; only the first 6 are filled, 4
      // bytes in each. The last byte written is at 44 + 11880 + 495 + 3 = 12422, inside the block.
      for (int g = 1; g <= 6; ++g)
        for (int c = 0; c < 11; ++c)
          for (int r = 0; r < 4; ++r) k[at + 44 + 1188 * c + 99 * (g - 1) + r] = static_cast<char>(small(3));
    }
    if (put(u"\\BXGYO\\KASITOUKEI\\" + text::IntToText(y) + u"\\Ktoukei", k) != 0) return -1;
  }
  auto users = [&](std::u16string_view folder, const std::u16string& prefix, int digits, int count) {
    // Record 0 stays zero, so user j sits at 512 * j, the same j that ends the name of the user's
    // own file.
    std::string bytes(512 * static_cast<size_t>(count + 1), '\0');
    for (int j = 1; j <= count; ++j) {
      const size_t at = 512 * static_cast<size_t>(j);
      bytes.replace(at + 2, 2, Le16(small(4)));
      // Six rows of 12 two-byte values, back to back from byte 26 to byte 169 of the record.
      for (int s = 1; s <= 6; ++s)
        for (int m = 0; m < 12; ++m) bytes.replace(at + 2 + 24 * s + 2 * m, 2, Le16(small(5)));
      // The first user in E00 gets the name 3041000001, and the first in S19 gets 1041190001.
      const std::u16string record = u"\\BXGYO\\KASIDASI\\" + std::u16string(folder) + u"\\" + prefix +
                                    text::ZeroPad(j, digits);
      if (Put(record, "0,1\r\n") != 0) return -1;
    }
    return put(u"\\BXGYO\\KASIDASI\\" + std::u16string(folder) + u"\\userkasi.bxi", bytes);
  };
  if (users(u"E00", text::IntToText(kSchool + 3000), 6, v.general) != 0) return -1;
  if (users(u"T00", text::IntToText(kSchool + 2000), 6, v.staff) != 0) return -1;
  // Six years, 2014 to 2019, in folders S14 to S19; the user total printed at the end multiplies
  // by the same 6.
  for (int e = kSchoolYear - 5; e <= kSchoolYear; ++e) {
    const std::u16string yy = text::ZeroPad(e % 100, 2);
    if (users(u"S" + yy, text::IntToText(kSchool + 1000) + yy, 4, v.studentsPerYear) != 0) return -1;
  }
  return 0;
}

// Every file below a host folder, as drive paths.
void Targets(const stdfs::path& driveRoot, const stdfs::path& folder, std::vector<std::u16string>& out) {
  std::error_code ec;
  // A folder that does not exist adds no targets, where the iterator below would throw.
  if (!stdfs::exists(folder, ec)) return;
  for (const auto& e : stdfs::recursive_directory_iterator(folder)) {
    if (!e.is_regular_file()) continue;
    std::u16string p = u"\\";
    for (const char16_t ch : text::FromUtf8(stdfs::relative(e.path(), driveRoot).string()))
      p += ch == u'/' ? u'\\' : ch;
    out.push_back(p);
  }
}

}  // namespace

// Returns 2 when the drive or the sources cannot be set up, 3 when the first run of the step
// fails, and 0 otherwise.
int RunStatisticsBench(double scale) {
  // The lower bounds keep a small scale from emptying a part. A scale of 0.1 gives 10,000 books, 1
  // daily year and 50 + 10 + 6 * 40 = 300 users.
  const Volume v{std::max(1000, static_cast<int>(100000 * scale)), std::max(1, static_cast<int>(10 * scale + 0.5)),
                 std::max(10, static_cast<int>(500 * scale)), std::max(10, static_cast<int>(100 * scale)),
                 std::max(10, static_cast<int>(400 * scale))};
  stdfs::path root;
  if (!bench::MakeBenchDrive(root)) return 2;
  std::vector<std::u16string> sources;
  if (GenerateStatistics(v, sources) != 0) return 2;
  const long before = PeakKb();

  convert::RunState state(convert::Source::kV4);
  state.SchoolNumber = kSchool;
  // A fixed date instead of today's, so the input does not depend on the day of the run.
  convert::InitConversionDates(state, text::DateTime{kSchoolYear, 10, 1, 9, 0, 0, 0});
  std::vector<std::u16string> log;
  int32_t position = 0;
  convert::StepContext c{state, [&](std::u16string_view l) { log.emplace_back(l); },
                         [&](int32_t p, int32_t) { position = p; }, [] {}};
  double count = Seconds([&] { state.StatisticsCount = convert::v4::CountStatisticsWork(state); });
  convert::v4::LendingStatistics stats;
  convert::StepResult r;
  double step = Seconds([&] { r = stats.Convert(c, convert::v4::kAllParts); });
  if (r.failed) return 3;
  // Read before the target files are loaded below, so that their bytes do not count towards the
  // step.
  const long afterStep = PeakKb();

  std::vector<std::u16string> targets;
  Targets(root / "D", root / "D" / "BXGYO" / "KASITOUKEI41", targets);
  Targets(root / "D", root / "D" / "BXGYO" / "KASIKOZIN41", targets);
  for (const auto& e : stdfs::directory_iterator(root / "D" / "BX41" / "Bin"))
    targets.push_back(u"\\BX41\\Bin\\" + text::FromUtf8(e.path().filename().string()));
  std::sort(targets.begin(), targets.end());
  // The target bytes and the host paths are prepared outside the timed peer, which then pays only
  // for its system calls.
  std::vector<std::string> targetBytes(targets.size());
  size_t written = 0;
  for (size_t i = 0; i < targets.size(); ++i) {
    (void)fs::ReadFile(targets[i], targetBytes[i]);
    written += targetBytes[i].size();
  }
  std::vector<std::string> sourceHosts, targetHosts;
  for (const std::u16string& s : sources) sourceHosts.push_back(fs::ToHost(s)->string());
  for (const std::u16string& t : targets) targetHosts.push_back(fs::ToHost(t)->string());
  size_t read = 0;
  auto plain = [&] {
    std::string buffer(1 << 20, '\0');
    // The peer runs twice, so the total starts again and the printed size is that of one pass.
    read = 0;
    for (const std::string& s : sourceHosts) {
      const int fd = ::open(s.c_str(), O_RDONLY);
      if (fd < 0) continue;
      for (ssize_t n; (n = ::read(fd, buffer.data(), buffer.size())) > 0;) read += static_cast<size_t>(n);
      ::close(fd);
    }
    // Index of the last target written, used to reach the file system for syncfs; -1 means there
    // is nothing to settle.
    int last = -1;
    for (size_t i = 0; i < targetHosts.size(); ++i) {
      // The temporary lies beside its target, so the rename stays within one file system and
      // replaces the target in one step.
      const std::string tmp = targetHosts[i] + ".tmp";
      const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd < 0) continue;
      const ssize_t wrote = ::write(fd, targetBytes[i].data(), targetBytes[i].size());
      ::close(fd);
      // After a short or failed write the target keeps its old content.
      if (wrote != static_cast<ssize_t>(targetBytes[i].size())) continue;
      (void)::rename(tmp.c_str(), targetHosts[i].c_str());
      last = static_cast<int>(i);
    }
    if (last >= 0) {
      // syncfs settles the whole file system that holds the descriptor, so one file opened for
      // reading is enough.
      const int fd = ::open(targetHosts[static_cast<size_t>(last)].c_str(), O_RDONLY);
      if (fd >= 0) {
        (void)::syncfs(fd);
        ::close(fd);
      }
    }
  };
  // Each timed twice in turn over the same files, the better kept.
  double peer = Seconds(plain);
  // The order is step, peer, step, peer. This second run finds the targets already in place,
  // unlike the first.
  step = std::min(step, Seconds([&] { r = stats.Convert(c, convert::v4::kAllParts); }));
  peer = std::min(peer, Seconds(plain));
  // Both sides work on files below this root, so it goes only after the last timed pass.
  stdfs::remove_all(root);
  std::printf("statistics: books %d, daily years %d, users %d; work %d, steps %d\n", v.books, v.dailyYears,
              v.general + v.staff + 6 * v.studentsPerYear, state.StatisticsCount, position);
  std::printf("sources %zu files %zu bytes, targets %zu files %zu bytes\n", sources.size(), read, targets.size(),
              written);
  std::printf("work count    %8.1f ms\n", count * 1e3);
  std::printf("read + write  %8.1f ms\n", peer * 1e3);
  // With 300 ms for the step and 100 ms for the peer, the ratio prints as 3.00.
  std::printf("statistics    %8.1f ms  (%.2f x the read and write)\n", step * 1e3, step / peer);
  std::printf("peak memory   %8ld kB after the step (%ld kB before it)\n", afterStep, before);
  return 0;
}

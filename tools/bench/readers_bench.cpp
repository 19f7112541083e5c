// The readers of the shared drive over large damaged files: each reader of a
// settings file or dictionary the programs read at start, given 10 MB of
// random bytes, one 10 MB line, and 100,000 short lines, against the plain
// read(2) loop over the same file (the floor). A reader whose cost grows
// faster than its file shows as a ratio far above the others.
//
//   bench_readers [rounds, default 1] [file name part: only those files]
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "maintenance/index/index_dictionaries.h"
#include "platform/fs/drive_map.h"
#include "platform/fs/files.h"
#include "platform/text/comma_text.h"
#include "platform/text/string_list.h"
#include "runtime/index/key_dictionaries.h"
#include "runtime/services/program_services.h"
#include "runtime/index/search_key.h"
#include "runtime/services/service_profiles.h"
#include "runtime/services/settings_readers.h"
#include "search/skensaku/search_dictionaries.h"
#include "settings/files/web_sharing_settings.h"
#include "tools/bench/bench_clock.h"

namespace {

namespace stdfs = std::filesystem;

using bench::Seconds;

// The floor: the file's bytes through read(2), nothing more.
size_t ReadLoop(const stdfs::path& file) {
  const int fd = ::open(file.c_str(), O_RDONLY);
  if (fd < 0) return 0;
  std::vector<char> buf(1 << 16);
  size_t total = 0;
  for (ssize_t n; (n = ::read(fd, buf.data(), buf.size())) > 0;) total += size_t(n);
  ::close(fd);
  return total;
}

// Processor time of this process (user and system): on a busy machine the
// wall time of a reader grows with the others' load, this does not.
double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

// The peak resident size is counted again from now (Linux clear_refs).
void ResetPeakMemory() {
  if (std::FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
    std::fputs("5", f);
    std::fclose(f);
  }
}

// A field of /proc/self/status (VmHWM, VmRSS), in MB.
double StatusMb(const char* field) {
  std::FILE* f = std::fopen("/proc/self/status", "r");
  if (f == nullptr) return 0;
  char line[256];
  double kb = 0;
  const std::string format = std::string(field) + ": %lf kB";
  while (std::fgets(line, sizeof line, f) != nullptr) {
    if (std::sscanf(line, format.c_str(), &kb) == 1) break;
  }
  std::fclose(f);
  return kb / 1024.0;
}

struct Run {
  double seconds = 0, processor = 0, peakMb = 0;
};

// One run of the reader in a child process, so that its peak is its own
// and not the heap the readers before it left to this process: the peak
// resident size above the child's size at its start.
Run RunApart(const std::function<void()>& read) {
  int channel[2];
  if (::pipe(channel) != 0) return {};
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(channel[0]);
    ResetPeakMemory();
    const double base = StatusMb("VmRSS");
    Run run;
    const double cpuFrom = CpuSeconds();
    run.seconds = Seconds(read);
    run.processor = CpuSeconds() - cpuFrom;
    run.peakMb = StatusMb("VmHWM") - base;
    if (::write(channel[1], &run, sizeof run) != sizeof run) ::_exit(1);
    ::_exit(0);
  }
  ::close(channel[1]);
  Run run;
  if (child < 0 || ::read(channel[0], &run, sizeof run) != sizeof run) run = {};
  ::close(channel[0]);
  if (child > 0) ::waitpid(child, nullptr, 0);
  return run;
}

struct Input {
  const char* name;
  std::string bytes;
};

std::vector<Input> Inputs() {
  constexpr size_t kSize = 10 << 20;
  std::mt19937 random(20190811);
  std::string noise(kSize, '\0');
  for (char& c : noise) c = static_cast<char>(random() & 0xFF);
  std::string longLine = "1," + std::string(kSize, 'a') + "\r\n";
  std::string shortLines;
  for (int i = 0; i < 100000; ++i) shortLines += std::to_string(i % 20) + ",1\r\n";
  return {{"10 MB random bytes", std::move(noise)}, {"one 10 MB line", std::move(longLine)},
          {"100,000 short lines", std::move(shortLines)}};
}

struct Reader {
  const char* name;
  std::u16string file;  // on the drive; the other files stay absent
  std::function<void()> read;
};

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1;
  const std::string only = argc > 2 ? argv[2] : "";
  char pattern[] = "/tmp/bx41-bench-XXXXXX";
  if (::mkdtemp(pattern) == nullptr) return 2;
  const stdfs::path root = pattern;
  for (const char* folder : {"D/BX41/Bin", "D/BXGYO/BXI", "D/BXGYO/BXLGS41", "C/BX41LENV"})
    stdfs::create_directories(root / folder);
  fs::DriveMap map;
  map.Add(u"C:", root / "C");
  map.Add(u"D:", root / "D");
  fs::SetDrives(map);
  if (fs::SetCurrentDirectory(u"D:\\BX41\\Bin") != 0) return 2;

  runtime::ProgramServices program(runtime::ServiceProfileOf(u"bx41skensaku"));
  const std::vector<Reader> readers = {
      {"string list", u"D:\\BXGYO\\BXI\\school41.txt",
       [] {
         text::StringList lines;
         fs::LoadStringList(u"\\BXGYO\\BXI\\school41.txt", lines);
       }},
      {"comma text of every line", u"D:\\BXGYO\\BXI\\school41.txt",
       [] {
         text::StringList lines;
         fs::LoadStringList(u"\\BXGYO\\BXI\\school41.txt", lines);
         size_t fields = 0;
         for (const std::u16string& line : lines.Lines()) fields += text::SplitCommaText(line).size();
         if (fields == size_t(-1)) std::puts("");
       }},
      {"system settings", u"D:\\BXGYO\\BXI\\bxsysenv41.txt", [&] { runtime::ReadSystemSettings(program); }},
      {"school settings", u"D:\\BXGYO\\BXI\\school41.txt", [&] { runtime::ReadSchoolSettings(program); }},
      {"terminal settings", u"C:\\BX41LENV\\bxtanmatu.txt", [&] { runtime::ReadTerminalSettings(program); }},
      {"web sharing settings", u"D:\\BXGYO\\BXI\\web_kyouyuu_env.txt",
       [] {
         settings::WebSharingRead read;
         settings::LoadWebShareSettings(read);
       }},
  };
  std::vector<Reader> all = readers;
  // The dictionaries, each alone, through the search's and the index builder's loaders.
  for (std::u16string_view file : {runtime::kKanaWordFile, runtime::kSearchDropWordFile, runtime::kSingleKanjiFile,
                                   runtime::kCompoundWordFile, runtime::kVariantFile}) {
    all.push_back({"search dictionaries", u"D:" + std::u16string(file), [] {
                     search::skensaku::SearchDictionaries d;
                     search::skensaku::LoadSearchDictionaries(d);
                   }});
  }
  for (std::u16string_view file : {runtime::kKanaWordFile, runtime::kIndexDropWordFile, runtime::kSingleKanjiFile,
                                   runtime::kCompoundWordFile, runtime::kVariantFile}) {
    all.push_back({"index dictionaries", u"D:" + std::u16string(file), [] {
                     maintenance::index::IndexDictionaries d;
                     d.Load();
                   }});
  }

  std::printf("%-26s %-36s %-22s %9s %9s %9s %8s %9s\n", "reader", "file", "input", "seconds", "processor", "floor",
              "ratio", "peak MB");
  double worst = 0, worstCpu = 0, worstMb = 0;
  for (const Input& input : Inputs()) {
    for (const Reader& r : all) {
      const std::optional<stdfs::path> host = fs::ToHost(r.file);
      if (!host) return 2;
      if (!only.empty() && host->filename().string().find(only) == std::string::npos) continue;
      std::ofstream(*host, std::ios::binary).write(input.bytes.data(), std::streamsize(input.bytes.size()));
      double best = 1e9, bestCpu = 1e9, floor = 1e9, peak = 0;
      for (int k = 0; k < rounds; ++k) {
        floor = std::min(floor, Seconds([&] { ReadLoop(*host); }));
        const Run run = RunApart(r.read);
        best = std::min(best, run.seconds);
        bestCpu = std::min(bestCpu, run.processor);
        peak = std::max(peak, run.peakMb);
      }
      stdfs::remove(*host);
      worst = std::max(worst, best);
      worstCpu = std::max(worstCpu, bestCpu);
      worstMb = std::max(worstMb, peak);
      std::printf("%-26s %-36s %-22s %9.3f %9.3f %9.4f %8.0f %9.1f\n", r.name, host->filename().c_str(), input.name,
                  best, bestCpu, floor, best / std::max(floor, 1e-6), peak);
    }
  }
  std::printf("slowest reader: %.3f s, most processor time %.3f s, largest peak %.1f MB (above the resident "
              "size at the reader's start; each reader runs in a process of its own)\n",
              worst, worstCpu, worstMb);
  stdfs::remove_all(root);
  return 0;
}

// The loan desk's borrowed-items list on a drive laid out for the run:
// kariuke.txt of N lines (1,000 active, the rest deleted; half of them for
// a small N) and an on-loan folder of 300 live files and 20,000 dated
// copies of returns (scaled down with N below 10,000). Times the load with
// deleted lines hidden and shown, one registration's save, NextAcceptNumber
// and FindRowByBarcode, in milliseconds and per line, against the floor of
// reading and writing the same bytes with the plain file calls. The load
// (best of three) has its own floor beside it, read(2) of the list and
// readdir(3) of the on-loan folder (best of three, interleaved), and the
// ratio of the two. The last line compares the per-line cost at the
// largest N with the smallest.
//
// Then the same load and save over kasidasi.txt of N lines (eleven fields,
// no loan state, its lock not taken at exclusive mode 0) and the next lend
// number, against the same floor and the floor of any save of that text
// (decoded and encoded again); and
// one lend and its return (an exclusive creation, two appends and two
// positioned updates each way). Both files are in text order, as the desk
// writes them.
//
//   bench_loan_lists [N ...]   (default 10000 100000; the smoke run: 1000)
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "loans/circulation/circulation_files.h"
#include "loans/sougo/borrowed_list.h"
#include "loans/sougo/lending.h"
#include "platform/fs/files.h"
#include "platform/text/string_list.h"
#include "platform/text/compare.h"
#include "runtime/services/program_services.h"
#include "runtime/services/service_profiles.h"
#include "testkit/temp_drive.h"

namespace {

using loans::sougo::BorrowedList;
using loans::sougo::ListChange;

std::u16string U(const std::string& s) { return std::u16string(s.begin(), s.end()); }

double CpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

// Wall-clock milliseconds of `f`; its CPU milliseconds (a loaded machine
// stretches the first, not the second) go to `cpu` when given.
template <typename F>
double Ms(F&& f, double* cpu = nullptr) {
  const double cpuStart = CpuMs();
  const auto start = std::chrono::steady_clock::now();
  f();
  if (cpu) *cpu = CpuMs() - cpuStart;
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

struct Figures {
  int lines = 0;
  double floorMs = 0, hiddenMs = 0, shownMs = 0, saveMs = 0, nextMs = 0, findMs = 0;
  double hiddenCpuMs = 0, saveCpuMs = 0;
  double loadFloorMs = 0;  // plain read(2) of the list and readdir(3) of the on-loan folder
};

// The load's floor with the plain system calls: the whole list file read
// in one buffer, and every name of the on-loan folder listed once.
double LoadFloorMs(const std::filesystem::path& list, const std::filesystem::path& folder, size_t& names) {
  return Ms([&] {
    std::string bytes;
    const int fd = ::open(list.c_str(), O_RDONLY);
    if (fd >= 0) {
      struct stat st {};
      ::fstat(fd, &st);
      bytes.resize(static_cast<size_t>(st.st_size));
      size_t got = 0;
      while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n <= 0) break;
        got += static_cast<size_t>(n);
      }
      ::close(fd);
    }
    names = 0;
    if (DIR* dir = ::opendir(folder.c_str())) {
      while (::readdir(dir) != nullptr) ++names;
      ::closedir(dir);
    }
  });
}

// One drive and one list size; false when the list read back is not the one written.
bool Run(int lines, Figures& f) {
  testkit::TempDrive drive;
  const int active = lines >= 2000 ? 1000 : lines / 2;
  const int live = lines >= 10000 ? 300 : 30;
  const int dated = lines >= 10000 ? 20000 : 200;
  fs::CreateDirectories(u"D:\\BXGYO\\相互41");
  fs::CreateDirectories(u"D:\\BXGYO\\KASIDASI\\相互41");
  fs::CreateDirectories(u"D:\\BXGYO\\HAITA41");
  std::vector<std::u16string> texts;
  for (int i = 1; i <= lines; ++i) {
    const std::string n = std::to_string(i);
    const bool deleted = i <= lines - active;
    texts.push_back(U((deleted ? "*" : "") + n + ",20240110,10140" + std::to_string(100000 + i) +
               ",9784052012345,") +
             u"動物のくらし第" + U(n) + u"巻,489.5,014:川辺小学校,20240131,20240124");
  }
  // In text order, as the desk writes it.
  text::SortTexts(texts);
  text::StringList file;
  for (std::u16string& t : texts) file.Add(std::move(t));
  const std::string bytes = file.SaveToBytes();
  fs::WriteFile(loans::sougo::kBorrowedListFile, bytes);
  // The on-loan files are laid out with plain host writes: the set-up is not timed.
  const std::string onLoan = "1014000321\r\n45\r\n1\r\n0\r\n1027190077\r\nuser\r\n1\r\n20240131\r\n20240110\r\n20240124\r\n";
  const std::filesystem::path folder = drive.Host(u"D:\\BXGYO\\KASIDASI\\相互41");
  for (int i = 0; i < live; ++i)
    std::ofstream(folder / ("10140" + std::to_string(100000 + lines - i) + ".txt"), std::ios::binary) << onLoan;
  for (int i = 0; i < dated; ++i)
    std::ofstream(folder / ("10140" + std::to_string(100000 + i % lines + 1) + "-2023" +
                            std::to_string(1000000000 + i).substr(1) + ".txt"),
                  std::ios::binary)
        << onLoan;

  f.lines = lines;
  std::string read;
  f.floorMs = Ms([&] {
    fs::ReadFile(loans::sougo::kBorrowedListFile, read);
    fs::WriteFile(u"D:\\BXGYO\\相互41\\floor.txt", read);
  });
  BorrowedList list;
  size_t names = 0;
  const std::filesystem::path listHost = drive.Host(u"D:\\BXGYO\\相互41\\kariuke.txt");
  // The best of three of each, interleaved, so a busy moment of the machine
  // stretches neither alone.
  f.loadFloorMs = f.hiddenMs = 1e300;
  for (int pass = 0; pass < 3; ++pass) {
    f.loadFloorMs = std::min(f.loadFloorMs, LoadFloorMs(listHost, folder, names));
    double cpu = 0;
    const double ms = Ms([&] { loans::sougo::LoadNumberedList(loans::sougo::kBorrowedListFile, false, list); }, &cpu);
    if (ms < f.hiddenMs) f.hiddenMs = ms, f.hiddenCpuMs = cpu;
  }
  bool ok = static_cast<int>(list.rows.size()) == std::min(active, 1000) && list.deletedCount == lines - active;
  int onLoanRows = 0;
  for (const auto& row : list.rows) onLoanRows += row[9] == loans::sougo::kOnLoanMark;
  ok = ok && onLoanRows == std::min(live, active);
  f.shownMs = Ms([&] { loans::sougo::LoadNumberedList(loans::sougo::kBorrowedListFile, true, list); });
  ok = ok && static_cast<int>(list.rows.size()) == std::min(lines, 1000);
  loans::sougo::LoadNumberedList(loans::sougo::kBorrowedListFile, false, list);
  int64_t next = 0;
  f.nextMs = Ms([&] { next = loans::sougo::NextAcceptNumber(list); });
  ok = ok && next == lines + 1;
  int row = 0;
  const std::u16string last = list.rows.empty() ? u"" : list.rows.back()[2];
  f.findMs = Ms([&] { row = loans::sougo::FindRowByBarcode(list, last); });
  ok = ok && row == static_cast<int>(list.rows.size());

  runtime::ProgramServices services(runtime::ServiceProfileOf(u"bx41sougo"));
  const std::u16string number = U(std::to_string(next));
  const ListChange add{ListChange::Kind::kAdd, number,
                       {number, u"20240110", u"6000000001", u"", u"星", u"440", u"014:川辺小学校", u"20240210",
                        u"20240201"}};
  int rc = -1;
  f.saveMs = Ms([&] {
    rc = loans::sougo::SaveNumberedList(services, loans::sougo::kBorrowedListFile, loans::sougo::kBorrowedLockName,
                                        add, false, list);
  }, &f.saveCpuMs);
  ok = ok && rc == 0 && loans::sougo::NextAcceptNumber(list) == next + 1;
  return ok;
}

struct LentFigures {
  int lines = 0;
  double floorMs = 0, textMs = 0, nextMs = 0, loadMs = 0, loadCpuMs = 0, saveMs = 0, saveCpuMs = 0;
};

bool RunLent(int lines, LentFigures& f) {
  testkit::TempDrive drive;
  fs::CreateDirectories(u"D:\\BXGYO\\相互41");
  std::vector<std::u16string> texts;
  for (int i = 1; i <= lines; ++i) {
    const std::string n = std::to_string(i);
    texts.push_back(U((i <= lines - 1000 ? "*" : "") + n + ",1000010" + std::to_string(100000 + i % 900000) + ",") +
             u"雪の結晶第" + U(n) + u"巻,451.6,052:緑町中学校,20240201,20240301,貸出中,,,");
  }
  text::SortTexts(texts);
  text::StringList file;
  for (std::u16string& t : texts) file.Add(std::move(t));
  fs::WriteFile(loans::sougo::kLentListFile, file.SaveToBytes());
  f.lines = lines;
  std::string read;
  f.floorMs = Ms([&] {
    fs::ReadFile(loans::sougo::kLentListFile, read);
    fs::WriteFile(u"D:\\BXGYO\\相互41\\floor.txt", read);
  });
  // The floor of any save of this text: read, decode, encode and write it.
  f.textMs = Ms([&] {
    text::StringList text;
    text.LoadFromBytes(read);
    fs::WriteFile(u"D:\\BXGYO\\相互41\\floor.txt", text.SaveToBytes());
  });
  BorrowedList list;
  f.loadMs = Ms([&] { loans::sougo::LoadNumberedList(loans::sougo::kLentListFile, false, list, false); }, &f.loadCpuMs);
  int64_t next = 0;
  f.nextMs = Ms([&] { next = loans::sougo::NextAcceptNumber(list); });
  bool ok = next == lines + 1 && static_cast<int>(list.rows.size()) == std::min(lines, 1000);
  runtime::ProgramServices services(runtime::ServiceProfileOf(u"bx41sougo"));
  const std::u16string number = U(std::to_string(next));
  const ListChange add{ListChange::Kind::kAdd, number,
                       {number, u"100001001234", u"雪の結晶", u"451.6", u"052:緑町中学校", u"20240201", u"20240301",
                        u"貸出中", u"", u"", u""}};
  int rc = -1;
  f.saveMs = Ms([&] { rc = loans::sougo::SaveNumberedList(services, loans::sougo::kLentListFile,
                                                          loans::sougo::kLentLockName, add, false, list, false); },
                &f.saveCpuMs);
  return ok && rc == 0 && loans::sougo::NextAcceptNumber(list) == next + 1;
}

// One lend and its return on a fresh drive; false when either fails.
bool RunLendAndReturn(double& lendMs, double& returnMs) {
  testkit::TempDrive drive;
  fs::CreateDirectories(u"D:\\BXGYO\\KASIDASI\\相互41");
  const loans::CirculationPaths paths = loans::BuildCirculationPaths(20240110);
  fs::WriteFile(paths.counters, std::string(808, '\0'));
  loans::sougo::LendRequest request{u"1014000321", u"45", u"1027190077", u"5年2組21席 高橋一郎", u"20240131",
                                    u"20240124", u"489.5", 5, 2};
  int lend = -1, back = -1;
  lendMs = Ms([&] { lend = loans::sougo::LendItem(paths, request, 20240110); });
  text::DateTime at;
  at.year = 2024, at.month = 1, at.day = 17, at.hour = 15, at.minute = 20, at.second = 7;
  returnMs = Ms([&] { back = loans::sougo::ReturnItem(paths, u"1014000321", u"489.5", u"", at); });
  return lend == 0 && back == 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
  if (sizes.empty()) sizes = {10000, 100000};
  std::printf("%-8s %9s %9s %9s %9s %9s %9s %9s %9s %13s %13s %11s %11s\n", "lines", "floor ms", "hidden ms",
              "(cpu)", "shown ms", "save ms", "(cpu)", "next ms", "find ms", "load us/line", "save us/line",
              "load floor", "load ratio");
  std::vector<Figures> all;
  for (int n : sizes) {
    Figures f;
    if (!Run(n, f)) {
      std::printf("%d lines: the list read back is not the one written\n", n);
      return 1;
    }
    std::printf("%-8d %9.2f %9.2f %9.2f %9.2f %9.2f %9.2f %9.3f %9.3f %13.3f %13.3f %11.2f %10.2fx\n", f.lines,
                f.floorMs, f.hiddenMs, f.hiddenCpuMs, f.shownMs, f.saveMs, f.saveCpuMs, f.nextMs, f.findMs,
                1000 * f.hiddenMs / n, 1000 * f.saveMs / n, f.loadFloorMs, f.hiddenMs / f.loadFloorMs);
    all.push_back(f);
  }
  if (all.size() > 1) {
    const Figures& a = all.front();
    const Figures& b = all.back();
    std::printf("per line at %d against %d: load x%.2f, save x%.2f\n", b.lines, a.lines,
                (b.hiddenMs / b.lines) / (a.hiddenMs / a.lines), (b.saveMs / b.lines) / (a.saveMs / a.lines));
  }
  std::printf("\nkasidasi.txt\n%-8s %9s %9s %9s %9s %9s %9s %9s %13s %13s\n", "lines", "floor ms", "text ms",
              "load ms", "(cpu)", "save ms", "(cpu)", "next ms", "load us/line", "save us/line");
  std::vector<LentFigures> lent;
  for (int n : sizes) {
    LentFigures f;
    if (!RunLent(n, f)) {
      std::printf("%d lines: the lent list read back is not the one written\n", n);
      return 1;
    }
    std::printf("%-8d %9.2f %9.2f %9.2f %9.2f %9.2f %9.2f %9.3f %13.3f %13.3f\n", f.lines, f.floorMs, f.textMs,
                f.loadMs, f.loadCpuMs, f.saveMs, f.saveCpuMs, f.nextMs, 1000 * f.loadMs / n, 1000 * f.saveMs / n);
    lent.push_back(f);
  }
  if (lent.size() > 1) {
    const LentFigures& a = lent.front();
    const LentFigures& b = lent.back();
    std::printf("per line at %d against %d: load x%.2f, save x%.2f\n", b.lines, a.lines,
                (b.loadMs / b.lines) / (a.loadMs / a.lines), (b.saveMs / b.lines) / (a.saveMs / a.lines));
  }
  double lendMs = 0, returnMs = 0;
  if (!RunLendAndReturn(lendMs, returnMs)) {
    std::printf("the lend or the return failed\n");
    return 1;
  }
  std::printf("\none lend %.3f ms, its return %.3f ms\n", lendMs, returnMs);
  return 0;
}

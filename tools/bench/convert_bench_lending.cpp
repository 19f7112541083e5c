// bench_convert --lending [scale, default 1] [rounds, default 3]: the V4
// lending steps over a school generated with a fixed seed in the V4 layout
// (at scale 1: 100,000 books of which 20,000 are on loan or reserved,
// 3,000 students over six year groups, 200,000 lending-record lines over
// twelve months), each step's best time against its peer: reading the
// same sources and writing the same bytes once with the plain calls. The
// peak resident size is printed last, to compare scales.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "convert/core/run_state.h"
#include "convert/v4/catalogue_steps.h"
#include "convert/v4/lending.h"
#include "platform/fs/drive_map.h"
#include "platform/fs/files.h"
#include "platform/text/c_number.h"
#include "platform/text/search.h"
#include "platform/text/unicode.h"

namespace {

namespace stdfs = std::filesystem;

template <typename F>
double Seconds(F&& f) {
  const auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::string Le16(int v) { return {static_cast<char>(v & 0xff), static_cast<char>((v >> 8) & 0xff)}; }
std::string Le32(int32_t v) { return Le16(v & 0xffff) + Le16((v >> 16) & 0xffff); }
std::u16string D(int64_t v) { return text::IntToText(v); }

constexpr int kYear = 2019;  // the school year of the histories
constexpr int kMonths[] = {4, 5, 6, 7, 8, 9, 10, 11, 12, 1, 2, 3};

struct School {
  int books = 0, files = 0, users = 0, lines = 0;
  std::vector<std::u16string> keys;        // every entry, for the inspection
  std::vector<std::u16string> userIds;     // the students
  std::vector<std::u16string> userPaths;
  std::vector<std::u16string> monthPaths;
};

std::u16string UserPath(const std::u16string& id) { return u"\\BXGYO\\KASIDASI\\S" + id.substr(4, 2) + u"\\" + id; }

bool Generate(School& s, const stdfs::path& root) {
  std::mt19937 rng(41);
  for (std::u16string_view f : {u"\\BXGYO\\KASIDASI", u"\\BXDAT\\ZBDATA", u"\\BXDAT\\BXZFLAG41", u"\\BXGYO\\KASIKIROKU41",
                                u"\\BXGYO\\KASITOUKEI41", u"\\BXGYO\\KASIKIROKU_A", u"\\BXGYO\\KASIKIROKU_B"})
    if (fs::CreateDirectories(f) != 0) return false;
  if (fs::WriteFile(u"\\BXDAT\\Ebase", Le32(s.books) + std::string(124, '\0')) != 0) return false;
  // The lending states: one in five on loan (a tenth of those also
  // reserved); the bibliographic slots of the listed books only, in
  // sparse files of the full length.
  for (int f = 0; f < s.files; ++f) {
    std::string kasi(32000, '\0'), flags(40000, '\0');
    const stdfs::path bsyosi = root / "D" / "BXDAT" / "ZBDATA" / ("BSYOSI" + std::to_string(f));
    std::ofstream bib(bsyosi, std::ios::binary);
    for (int b = 0; b < 1000; ++b) {
      const int n = f * 1000 + b + 1;
      s.keys.push_back(D(int64_t{f} * 1000 + b));
      flags[static_cast<size_t>(b) * 40 + 30] = static_cast<char>(n / 7 % 10);
      if (rng() % 5 != 0) continue;
      std::string& r = kasi;
      const size_t at = static_cast<size_t>(b) * 32;
      r[at] = 1;
      r[at + 1] = rng() % 10 == 0 ? 1 : 0;
      r[at + 3] = 1;
      r.replace(at + 8, 20, Le32(1041190001 + static_cast<int32_t>(rng() % 500)) + Le32(0) + Le32(20200510) +
                               Le32(20200524) + Le32(0));
      r.replace(at + 28, 2, Le16(1));
      const std::string text = text::ToUtf16Le(u"00," + text::ZeroPad(n, 6) + u",$v" + D(n) + u",$T本" + D(n) + u",$$\r\n");
      bib.seekp(static_cast<std::streamoff>(b) * 4096);
      bib.write(text.data(), static_cast<std::streamsize>(text.size()));
    }
    bib.close();
    stdfs::resize_file(bsyosi, 1000 * 4096);
    if (fs::WriteFile(u"\\BXGYO\\KASIDASI\\KASI_" + D(f), kasi) != 0) return false;
    if (fs::WriteFile(u"\\BXDAT\\BXZFLAG41\\BXZFLAGn" + D(f), flags) != 0) return false;
  }
  for (int y = 2015; y < 2020; ++y) {
    std::string info(2416, '\0');
    info.replace(4, 8, Le16(300) + Le16(20) + Le16(15000) + Le16(40));
    if (fs::WriteFile(u"\\BXGYO\\KASIDASI\\kasiinfo." + D(y), info) != 0) return false;
  }
  // The students: six year groups of equal size.
  for (int i = 0; i < s.users; ++i) {
    const int yy = 14 + i % 6, serial = i / 6 + 1;
    const std::u16string id = u"1041" + text::ZeroPad(yy, 2) + text::ZeroPad(serial, 4);
    const int grade = 20 - yy, cls = 1 + i % 4;
    text::StringList lines;
    for (std::u16string l : std::initializer_list<std::u16string>{u"0,1", u"1," + id, u"2,0", u"3,1", u"4," + D(grade), u"5," + D(cls),
                             u"6," + D(serial % 40 + 1), u"7,生徒　" + D(i), u"8,", u"11,1,1,5", u"12,2,1,5"})
      lines.Add(std::move(l));
    if (fs::CreateDirectories(u"\\BXGYO\\KASIDASI\\S" + text::ZeroPad(yy, 2)) < 0) return false;
    if (fs::SaveStringList(UserPath(id), lines) != 0) return false;
    s.userIds.push_back(id);
    s.userPaths.push_back(UserPath(id));
  }
  // The lending records of one school year.
  if (fs::CreateDirectories(u"\\BXGYO\\KASIDASI\\KIROKU-B\\" + D(kYear)) < 0) return false;
  const int perMonth = s.lines / 12;
  for (int m : kMonths) {
    std::u16string t = u"\uFEFF";
    const int year = m >= 4 ? kYear : kYear + 1;
    for (int i = 0; i < perMonth; ++i) {
      const int n = static_cast<int>(rng() % static_cast<unsigned>(s.books)) + 1;
      const int day = static_cast<int>(rng() % 28) + 1;
      t += D(rng() % 2 == 0 ? 3 : 4) + u"," + D(n) + u"," + D(year * 10000 + m * 100 + day) + u"," +
           s.userIds[rng() % s.userIds.size()] + u"\r\n";
    }
    const std::u16string path = u"\\BXGYO\\KASIDASI\\KIROKU-B\\" + D(kYear) + u"\\" + D(m) + u".txt";
    if (fs::WriteFile(path, text::ToUtf16Le(t)) != 0) return false;
    s.monthPaths.push_back(path);
  }
  return true;
}

int64_t PeakKb() {
  rusage u{};
  ::getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

void Row(const char* name, double step, double peer) {
  std::printf("%-26s %9.1f ms   peer %9.1f ms   %5.2f x\n", name, step * 1e3, peer * 1e3, peer > 0 ? step / peer : 0.0);
}

}  // namespace

int RunLendingBench(int argc, char** argv) {
  const double scale = argc > 1 ? std::max(0.01, std::atof(argv[1])) : 1.0;
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
  char pattern[] = "/tmp/bx41-bench-XXXXXX";
  if (::mkdtemp(pattern) == nullptr) return 2;
  const stdfs::path root = pattern;
  stdfs::create_directories(root / "D" / "BX41" / "Bin");
  fs::DriveMap map;
  map.Add(u"D:", root / "D");
  fs::SetDrives(map);
  if (fs::SetCurrentDirectory(u"D:\\BX41\\Bin") != 0) return 2;
  School s;
  s.files = std::max(1, static_cast<int>(100 * scale));
  s.books = s.files * 1000;
  s.users = std::max(6, static_cast<int>(3000 * scale));
  s.lines = std::max(12, static_cast<int>(200000 * scale));
  if (!Generate(s, root)) {
    std::fprintf(stderr, "cannot generate the school\n");
    stdfs::remove_all(root);
    return 2;
  }

  convert::RunState state(convert::Source::kV4);
  state.SchoolNumber = 41;
  state.SchoolNumberText = u"41";
  state.YearsKept = 6;
  convert::InitConversionDates(state, text::DateTime{.year = 2020, .month = 6, .day = 1});
  (void)convert::v4::ReadV4BaseRecord(state);
  int failures = 0;
  convert::StepContext c{state, [](std::u16string_view) {}, [](int32_t, int32_t) {}, [] {}};

  double inspect = 1e9, inspectPeer = 1e9, users = 1e9, usersPeer = 1e9, lending = 1e9, lendingPeer = 1e9,
         records = 1e9, recordsPeer = 1e9, counts = 1e9, countsPeer = 1e9;
  std::string buffer;
  for (int round = 0; round < rounds; ++round) {
    // The inspection of the lending states over every entry key.
    inspect = std::min(inspect, Seconds([&] {
      state.LBkasizfzd.Clear();
      state.lending = {};
      convert::v4::V4LendingStateReader reader;
      convert::v4::V4LendingState record;
      for (const std::u16string& k : s.keys) {
        const int32_t key = text::ToIntC(k);
        (void)convert::v4::ReadV4LendingState(state, reader, key / 1000, key % 1000, 0, record);
      }
    }));
    inspectPeer = std::min(inspectPeer, Seconds([&] {
      for (int f = 0; f < s.files; ++f) (void)fs::ReadFile(u"\\BXGYO\\KASIDASI\\KASI_" + D(f), buffer);
    }));
    counts = std::min(counts, Seconds([&] {
      state.UserCount = convert::v4::CountStudentUsers(state);
      state.LendingRecordCount = convert::v4::CountLendingRecordLines(state);
    }));
    countsPeer = std::min(countsPeer, Seconds([&] {
      for (const std::u16string& p : s.userPaths) (void)fs::FileExists(p);
      for (const std::u16string& p : s.monthPaths) (void)fs::ReadFile(p, buffer);
    }));

    // The peers of the steps: the same sources read, the same bytes
    // written once. The users' peer writes into copies beside them.
    users = std::min(users, Seconds([&] { failures += convert::v4::ConvertUsers(c).failed; }));
    usersPeer = std::min(usersPeer, Seconds([&] {
      for (const std::u16string& p : s.userPaths) {
        (void)fs::ReadFile(p, buffer);
        (void)fs::WriteFile(p + u"_", buffer);
      }
    }));
    lending = std::min(lending, Seconds([&] { failures += convert::v4::ConvertLendingData(c).failed; }));
    lendingPeer = std::min(lendingPeer, Seconds([&] {
      for (int f = 0; f < s.files; ++f) (void)fs::ReadFile(u"\\BXGYO\\KASIDASI\\KASI_" + D(f), buffer);
      for (int y = 2015; y < 2020; ++y) {
        (void)fs::ReadFile(u"\\BXGYO\\KASIDASI\\kasiinfo." + D(y), buffer);
        (void)fs::WriteFile(u"\\BXGYO\\KASITOUKEI41\\peer." + D(y), std::string(808, '\0'));
      }
      for (int i = 0; i < state.LBkasizfzd.Count(); ++i) {
        const int32_t key = text::ToIntC(state.LBkasizfzd[i]);
        (void)fs::ReadAt(u"\\BXDAT\\ZBDATA\\BSYOSI" + D(key / 1000), int64_t{key % 1000} * 4096, 4096, buffer);
      }
      for (int f = 0; f < s.files; ++f) (void)fs::WriteFile(u"\\BXGYO\\KASIKIROKU41\\peer_" + D(f), std::string(32000, '\0'));
    }));
    records = std::min(records, Seconds([&] { failures += convert::v4::ConvertLendingRecords(c).failed; }));
    recordsPeer = std::min(recordsPeer, Seconds([&] {
      for (const std::u16string& p : s.userPaths) (void)fs::ReadFile(p, buffer);
      for (int f = 0; f < s.files; ++f) (void)fs::ReadFile(u"\\BXDAT\\BXZFLAG41\\BXZFLAGn" + D(f), buffer);
      for (int m : kMonths) {
        (void)fs::ReadFile(u"\\BXGYO\\KASIDASI\\KIROKU-B\\" + D(kYear) + u"\\" + D(m) + u".txt", buffer);
        std::string a, b;
        (void)fs::ReadFile(u"\\BXGYO\\KASIKIROKU_A\\" + D(kYear) + u"\\kasikirokuA." + D(m), a);
        (void)fs::ReadFile(u"\\BXGYO\\KASIKIROKU_B\\" + D(kYear) + u"\\kasikirokuB." + D(m), b);
        (void)fs::AppendFile(u"\\BXGYO\\KASIKIROKU_A\\" + D(kYear) + u"\\peerA." + D(m), a);
        (void)fs::AppendFile(u"\\BXGYO\\KASIKIROKU_B\\" + D(kYear) + u"\\peerB." + D(m), b);
        (void)fs::DeleteFile(u"\\BXGYO\\KASIKIROKU_A\\" + D(kYear) + u"\\peerA." + D(m));
        (void)fs::DeleteFile(u"\\BXGYO\\KASIKIROKU_B\\" + D(kYear) + u"\\peerB." + D(m));
      }
    }));
  }
  const int64_t historyBytes =
      fs::FileSize(u"\\BXGYO\\KASIKIROKU_A\\" + D(kYear) + u"\\kasikirokuA.4") * 12;
  stdfs::remove_all(root);
  std::printf("scale %.2f: books %d, listed %d (on loan %d, reserved %d), students %d (counted %d), lines %d (reads %d)\n",
              scale, s.books, state.LBkasizfzd.Count(), state.lending.onLoan, state.lending.reserved, s.users,
              state.UserCount, s.lines, state.LendingRecordCount);
  std::printf("text history about %lld bytes; failed steps %d\n", static_cast<long long>(historyBytes), failures);
  Row("inspection (states)", inspect, inspectPeer);
  Row("counts (users, lines)", counts, countsPeer);
  Row("ConvertUsers", users, usersPeer);
  Row("ConvertLendingData", lending, lendingPeer);
  Row("ConvertLendingRecords", records, recordsPeer);
  std::printf("peak resident %lld KB\n", static_cast<long long>(PeakKb()));
  return failures == 0 ? 0 : 1;
}

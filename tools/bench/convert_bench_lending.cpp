// bench_convert --lending [scale, default 1] [rounds, default 3]: the V4
// lending steps over a school generated with a fixed seed in the V4 layout
// (at scale 1: 100,000 books of which 20,000 are on loan or reserved,
// 3,000 students over six year groups, 200,000 lending-record lines over
// twelve months), then the V3.2 steps over the same volume in the V3.2
// layout, each step's best time against its peer: reading the same
// sources and writing the same bytes once with the plain calls. The peak
// resident size is printed last, to compare scales.
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "convert/core/run_state.h"
#include "convert/v4/catalogue_steps.h"
#include "convert/v4/lending.h"
#include "convert/v32/lending.h"
#include "convert/v32/users.h"
#include "platform/fs/drive_map.h"
#include "platform/fs/files.h"
#include "platform/text/c_number.h"
#include "platform/text/codec.h"
#include "platform/text/search.h"
#include "platform/text/unicode.h"
#include "tools/bench/bench_bytes.h"
#include "tools/bench/bench_clock.h"
#include "tools/bench/bench_drive.h"

namespace {

namespace stdfs = std::filesystem;

using bench::Le16;
using bench::Le32;
using bench::Seconds;
// Gives a number as plain decimal text without padding, for file names and keys. Names of fixed
// width go through text::ZeroPad instead.
std::u16string D(int64_t v) { return text::IntToText(v); }

constexpr int kYear = 2019;  // the school year of the histories
// A school year runs from April to March, so months 4 to 12 belong to kYear and months 1 to 3 to
// the year after it. The generators pick the calendar year with m >= 4.
constexpr int kMonths[] = {4, 5, 6, 7, 8, 9, 10, 11, 12, 1, 2, 3};

// The caller sets the four counts before GenerateV4 runs, and GenerateV4 fills the lists. userIds
// and userPaths run in parallel, one entry per student.
struct School {
  int books = 0, files = 0, users = 0, lines = 0;
  // Keys count from zero, file * 1000 + slot, and cover the entries that are not on loan too.
  std::vector<std::u16string> keys;        // every entry, for the inspection
  std::vector<std::u16string> userIds;     // the students
  std::vector<std::u16string> userPaths;
  std::vector<std::u16string> monthPaths;
};

// The folder comes from characters 4 and 5 of the id, the year group: 1041150003 gives
// \BXGYO\KASIDASI\S15\1041150003. An id shorter than four characters would make substr throw.
std::u16string UserPath(const std::u16string& id) { return u"\\BXGYO\\KASIDASI\\S" + id.substr(4, 2) + u"\\" + id; }

// Returns false at the first failed write and leaves what it has made so far, which the caller
// removes with the root. Books and users must be above zero, because both serve as divisors of
// random draws below.
bool GenerateV4(School& s, const stdfs::path& root) {
  // One generator feeds all the draws below in turn, so adding or removing a draw changes all data
  // generated after it.
  std::mt19937 rng(41);
  for (std::u16string_view f : {u"\\BXGYO\\KASIDASI", u"\\BXDAT\\ZBDATA", u"\\BXDAT\\BXZFLAG41", u"\\BXGYO\\KASIKIROKU41",
                                u"\\BXGYO\\KASITOUKEI41", u"\\BXGYO\\KASIKIROKU_A", u"\\BXGYO\\KASIKIROKU_B"})
    if (fs::CreateDirectories(f) != 0) return false;
  if (fs::WriteFile(u"\\BXDAT\\Ebase", Le32(s.books) + std::string(124, '\0')) != 0) return false;
  // The lending states: one in five on loan (a tenth of those also
  // reserved); the bibliographic slots of the listed books only, in
  // sparse files of the full length.
  for (int f = 0; f < s.files; ++f) {
    // One file covers 1,000 books, with 32 bytes per book in the lending state and 40 bytes per
    // book in the flags.
    std::string kasi(32000, '\0'), flags(40000, '\0');
    // Built as a host path because the stream has to seek over gaps. It is the same file that the
    // peers read as \BXDAT\ZBDATA\BSYOSI followed by the file number.
    const stdfs::path bsyosi = root / "D" / "BXDAT" / "ZBDATA" / ("BSYOSI" + std::to_string(f));
    std::ofstream bib(bsyosi, std::ios::binary);
    for (int b = 0; b < 1000; ++b) {
      // The book number counts from one while the key counts from zero: file 2, slot 5 is book
      // 2006 with key 2005.
      const int n = f * 1000 + b + 1;
      s.keys.push_back(D(int64_t{f} * 1000 + b));
      flags[static_cast<size_t>(b) * 40 + 30] = static_cast<char>(n / 7 % 10);
      // Four books in five stop here. Their key and flag byte are already set above, but their
      // lending record stays zero and their catalogue slot stays a hole.
      if (rng() % 5 != 0) continue;
      std::string& r = kasi;
      const size_t at = static_cast<size_t>(b) * 32;
      r[at] = 1;
      r[at + 1] = rng() % 10 == 0 ? 1 : 0;
      r[at + 3] = 1;
      // Five 32-bit values fill bytes 8 to 27. Each replacement must be as long as the range it
      // replaces, or all later records in the string would shift. The borrower ids run from
      // 1041190001 to 1041190500, which at scale 1 are exactly the 500 students of year group 19,
      // and they fit a signed 32-bit value.
      r.replace(at + 8, 20, Le32(1041190001 + static_cast<int32_t>(rng() % 500)) + Le32(0) + Le32(20200510) +
                               Le32(20200524) + Le32(0));
      r.replace(at + 28, 2, Le16(1));
      const std::string text = text::ToUtf16Le(u"00," + text::ZeroPad(n, 6) + u",$v" + D(n) + u",$T本" + D(n) + u",$$\r\n");
      // Each book owns a slot of 4,096 bytes. Seeking past the end leaves a gap that reads as
      // zeros, so only the listed books cost real writing.
      bib.seekp(static_cast<std::streamoff>(b) * 4096);
      bib.write(text.data(), static_cast<std::streamsize>(text.size()));
    }
    // Closing first flushes the buffered text. The resize then extends the file to all 1,000
    // slots, since the last slot written is usually not the last one of the file.
    bib.close();
    stdfs::resize_file(bsyosi, 1000 * 4096);
    if (fs::WriteFile(u"\\BXGYO\\KASIDASI\\KASI_" + D(f), kasi) != 0) return false;
    if (fs::WriteFile(u"\\BXDAT\\BXZFLAG41\\BXZFLAGn" + D(f), flags) != 0) return false;
  }
  for (int y = 2015; y < 2020; ++y) {
    std::string info(2416, '\0');
    // Four 16-bit values replace exactly the eight bytes from offset 4, so the file keeps its
    // 2,416 bytes.
    info.replace(4, 8, Le16(300) + Le16(20) + Le16(15000) + Le16(40));
    if (fs::WriteFile(u"\\BXGYO\\KASIDASI\\kasiinfo." + D(y), info) != 0) return false;
  }
  // The students: six year groups of equal size.
  for (int i = 0; i < s.users; ++i) {
    // Students are dealt to the year groups in turn. For i = 13, yy is 14 + 1 = 15 and serial is 2
    // + 1 = 3, so the id is 1041150003, the grade 20 - 15 = 5 and the class 1 + 1 = 2.
    const int yy = 14 + i % 6, serial = i / 6 + 1;
    const std::u16string id = u"1041" + text::ZeroPad(yy, 2) + text::ZeroPad(serial, 4);
    const int grade = 20 - yy, cls = 1 + i % 4;
    text::StringList lines;
    for (std::u16string l : std::initializer_list<std::u16string>{u"0,1", u"1," + id, u"2,0", u"3,1", u"4," + D(grade), u"5," + D(cls),
                             u"6," + D(serial % 40 + 1), u"7,生徒　" + D(i), u"8,", u"11,1,1,5", u"12,2,1,5"})
      lines.Add(std::move(l));
    // The folder is asked for once per student, so from the seventh student on it exists already.
    // Only a negative result counts as a failure here.
    if (fs::CreateDirectories(u"\\BXGYO\\KASIDASI\\S" + text::ZeroPad(yy, 2)) < 0) return false;
    if (fs::SaveStringList(UserPath(id), lines) != 0) return false;
    s.userIds.push_back(id);
    s.userPaths.push_back(UserPath(id));
  }
  // The lending records of one school year.
  if (fs::CreateDirectories(u"\\BXGYO\\KASIDASI\\KIROKU-B\\" + D(kYear)) < 0) return false;
  // The division drops the remainder: 200,000 lines give 16,666 a month and 199,992 in all. The
  // caller asks for at least 12 lines, so no month is empty.
  const int perMonth = s.lines / 12;
  for (int m : kMonths) {
    // The byte order mark comes first and is encoded with the rest of the text, as the bytes FF
    // FE.
    std::u16string t = u"\uFEFF";
    const int year = m >= 4 ? kYear : kYear + 1;
    for (int i = 0; i < perMonth; ++i) {
      const int n = static_cast<int>(rng() % static_cast<unsigned>(s.books)) + 1;
      // Days stop at 28 so that the date exists in every month, February included.
      const int day = static_cast<int>(rng() % 28) + 1;
      // Each line holds a code of 3 or 4, the book number from one, the date as year, month and
      // day digits, and a student id. Day 9 of month 2 gives 20200209, because year is already
      // 2020 there.
      t += D(rng() % 2 == 0 ? 3 : 4) + u"," + D(n) + u"," + D(year * 10000 + m * 100 + day) + u"," +
           s.userIds[rng() % s.userIds.size()] + u"\r\n";
    }
    const std::u16string path = u"\\BXGYO\\KASIDASI\\KIROKU-B\\" + D(kYear) + u"\\" + D(m) + u".txt";
    if (fs::WriteFile(path, text::ToUtf16Le(t)) != 0) return false;
    s.monthPaths.push_back(path);
  }
  return true;
}

// The floor of a step that rewrites many small files durably: for each, a
// plain read and a write of the same bytes to a temporary renamed over a
// copy beside it (made before, so each rename replaces a file, as the
// step's do), then one sync of the drive (the synced floor).
double PlainRewritesThenOneSync(const std::vector<std::u16string>& paths) {
  for (const std::u16string& p : paths) {
    std::string bytes;
    // Makes the copy only where none is left from an earlier round, and does so before the clock
    // starts.
    if (!fs::FileExists(p + u"_") && fs::ReadFile(p, bytes) >= 0) (void)fs::WriteFile(p + u"_", bytes);
  }
  return Seconds([&] {
    std::string bytes;
    // Stays -1 until a first file has been rewritten, so with no usable path there is nothing to
    // sync.
    int drive = -1;
    for (const std::u16string& p : paths) {
      const std::optional<stdfs::path> host = fs::ToHost(p);
      if (!host) continue;
      const int in = ::open(host->c_str(), O_RDONLY);
      if (in < 0) continue;
      // One read takes at most 64 KB and there is no loop, so this suits small record files only;
      // a longer file would be copied in part.
      bytes.resize(64 * 1024);
      const ssize_t n = ::read(in, bytes.data(), bytes.size());
      ::close(in);
      // The temporary lies in the same folder as its target, which keeps the rename within one
      // file system, where it replaces the old file in one step.
      const std::string tmp = host->native() + "_.tmp", to = host->native() + "_";
      const int out = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
      if (out < 0) continue;
      if (n > 0 && ::write(out, bytes.data(), static_cast<size_t>(n)) != n) std::fprintf(stderr, "short write\n");
      ::close(out);
      (void)::rename(tmp.c_str(), to.c_str());
      // syncfs works on the whole file system behind a descriptor, so one open folder is enough
      // however many folders were written to.
      if (drive < 0) drive = ::open(host->parent_path().c_str(), O_RDONLY);
    }
    if (drive >= 0) {
      (void)::syncfs(drive);
      ::close(drive);
    }
  });
}

// The reader's whole-file reads, where it counts them.
template <typename Reader>
int64_t FileReadsOf(const Reader& reader) {
  // Decided at compile time, and the branch not taken is never instantiated. A reader without
  // FileReads therefore still compiles, and the report shows -1 for it.
  if constexpr (requires { reader.FileReads(); }) {
    return reader.FileReads();
  } else {
    return -1;
  }
}

using bench::PeakKb;

void Row(const char* name, double step, double peer) {
  std::printf("%-26s %9.1f ms   peer %9.1f ms   %5.2f x\n", name, step * 1e3, peer * 1e3, peer > 0 ? step / peer : 0.0);
}

// Declared here because RunLendingBench calls it before its definition, which stands in the later
// unnamed namespace of the same translation unit.
int RunV32LendingBench(double scale, int rounds);

}  // namespace

// The inspection alone over `files` KASI_ files (1,000 by default) and
// every key of their entries, fed in the program's order (sorted text, which
// goes from file to file and back), against one plain read of each file.
static int RunInspectionBench(int files, int rounds) {
  stdfs::path root;
  if (!bench::MakeBenchDrive(root)) return 2;
  if (fs::CreateDirectories(u"\\BXGYO\\KASIDASI") != 0) return 2;
  std::mt19937 rng(7);
  text::StringList keys;
  // Text order puts 1000 (file 1) before 10000 (file 10) and 100000 (file 100), and comes back to
  // file 1 with 1001. A reader holding just the last file would thus load the same files again and
  // again.
  keys.SetSorted(true);
  std::vector<std::u16string> all;
  for (int f = 0; f < files; ++f) {
    std::string kasi(32000, '\0');
    for (int b = 0; b < 1000; ++b) {
      all.push_back(D(int64_t{f} * 1000 + b));
      if (rng() % 5 == 0) kasi[static_cast<size_t>(b) * 32] = 1;
    }
    if (fs::WriteFile(u"\\BXGYO\\KASIDASI\\KASI_" + D(f), kasi) != 0) return 2;
  }
  keys.AddLines(std::move(all));
  convert::RunState state(convert::Source::kV4);
  // Starts above any time a round could take, so the first round always replaces it. The callers
  // pass at least one round.
  double best = 1e9, floor = 1e9;
  int64_t reads = 0;
  for (int round = 0; round < rounds; ++round) {
    best = std::min(best, Seconds([&] {
      // Emptying the list and the totals makes each round start alike, and the totals printed at
      // the end come from the last round alone. The reader is also new in each round, so nothing
      // it holds carries over.
      state.LBkasizfzd.Clear();
      state.lending = {};
      convert::v4::V4LendingStateReader reader;
      convert::v4::V4LendingState record;
      for (int i = 0; i < keys.Count(); ++i) {
        // Undoes file * 1000 + slot: key 12345 is slot 345 of file 12.
        const int32_t key = text::ToIntC(keys[i]);
        (void)convert::v4::ReadV4LendingState(state, reader, key / 1000, key % 1000, 0, record);
      }
      reads = FileReadsOf(reader);
    }));
    floor = std::min(floor, Seconds([&] {
      // The buffer has the exact size of a KASI_ file, so a single read can take it whole.
      std::string bytes(32000, '\0');
      for (int f = 0; f < files; ++f) {
        const std::optional<stdfs::path> host = fs::ToHost(u"\\BXGYO\\KASIDASI\\KASI_" + D(f));
        const int fd = host ? ::open(host->c_str(), O_RDONLY) : -1;
        if (fd < 0) continue;
        if (::read(fd, bytes.data(), bytes.size()) < 0) std::fprintf(stderr, "read failed\n");
        ::close(fd);
      }
    }));
  }
  stdfs::remove_all(root);
  std::printf("inspection over %d KASI_ files, %d keys in text order: %lld whole-file reads, on loan %d\n", files,
              keys.Count(), static_cast<long long>(reads), state.lending.onLoan);
  std::printf("floor: one plain open, read and close of each file\n");
  Row("inspection (1 read a file)", best, floor);
  return 0;
}

// Returns 0 when all steps succeeded, 1 when a step failed in either layout or the V3.2 set-up
// did, and 2 when the V4 school could not be set up.
int RunLendingBench(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "--inspection")
    return RunInspectionBench(argc > 2 ? std::max(1, std::atoi(argv[2])) : 1000, 3);
  // Text that is not a number reads as 0 and is raised to the minimum of 0.01, which gives one
  // file of 1,000 books, 30 students and 2,000 lines.
  const double scale = argc > 1 ? std::max(0.01, std::atof(argv[1])) : 1.0;
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
  stdfs::path root;
  if (!bench::MakeBenchDrive(root)) return 2;
  School s;
  s.files = std::max(1, static_cast<int>(100 * scale));
  s.books = s.files * 1000;
  // At least six students, so that each year group has one.
  s.users = std::max(6, static_cast<int>(3000 * scale));
  s.lines = std::max(12, static_cast<int>(200000 * scale));
  if (!GenerateV4(s, root)) {
    std::fprintf(stderr, "cannot generate the school\n");
    stdfs::remove_all(root);
    return 2;
  }

  convert::RunState state(convert::Source::kV4);
  state.SchoolNumber = 41;
  state.SchoolNumberText = u"41";
  state.YearsKept = 6;
  // The date is fixed so that results do not depend on the day of the run. It lies after the
  // generated loans of May 2020 and in the school year following that of the histories.
  convert::InitConversionDates(state, text::DateTime{.year = 2020, .month = 6, .day = 1});
  (void)convert::v4::ReadV4BaseRecord(state);
  // Adds up over the rounds, so a step that fails in each of three rounds counts three times.
  int failures = 0;
  // The callbacks do nothing, so the timings hold no cost of showing progress or messages.
  convert::StepContext c{state, [](std::u16string_view) {}, [](int32_t, int32_t) {}, [] {}};

  text::StringList textKeys;
  textKeys.SetSorted(true);
  textKeys.AddLines(s.keys);
  int64_t inspectReads = 0;
  double inspect = 1e9, inspectPeer = 1e9, users = 1e9, usersPeer = 1e9, lending = 1e9, lendingPeer = 1e9,
         records = 1e9, recordsPeer = 1e9, counts = 1e9, countsPeer = 1e9;
  std::string buffer;
  // The order within a round matters. The lending peer walks the entries listed in LBkasizfzd, and
  // the records peer reads the text files under KASIKIROKU_A and KASIKIROKU_B, so each step has to
  // run before its peer.
  for (int round = 0; round < rounds; ++round) {
    // The inspection of the lending states over every entry key.
    inspect = std::min(inspect, Seconds([&] {
      state.LBkasizfzd.Clear();
      state.lending = {};
      convert::v4::V4LendingStateReader reader;
      convert::v4::V4LendingState record;
      // In the program's order: the entry keys as sorted text.
      for (int i = 0; i < textKeys.Count(); ++i) {
        const int32_t key = text::ToIntC(textKeys[i]);
        (void)convert::v4::ReadV4LendingState(state, reader, key / 1000, key % 1000, 0, record);
      }
      inspectReads = FileReadsOf(reader);
    }));
    // The peer goes through the files one after another, whereas the inspection above moves
    // between them in key order.
    inspectPeer = std::min(inspectPeer, Seconds([&] {
      for (int f = 0; f < s.files; ++f) (void)fs::ReadFile(u"\\BXGYO\\KASIDASI\\KASI_" + D(f), buffer);
    }));
    counts = std::min(counts, Seconds([&] {
      state.UserCount = convert::v4::CountStudentUsers(state);
      state.LendingRecordCount = convert::v4::CountLendingRecordLines(state);
    }));
    // The peer only asks whether each student's file exists, but reads each month's text in full,
    // because its lines vary in length.
    countsPeer = std::min(countsPeer, Seconds([&] {
      for (const std::u16string& p : s.userPaths) (void)fs::FileExists(p);
      for (const std::u16string& p : s.monthPaths) (void)fs::ReadFile(p, buffer);
    }));

    // The peers of the steps: the same sources read, the same bytes
    // written once. The users' peer writes into copies beside them.
    users = std::min(users, Seconds([&] { failures += convert::v4::ConvertUsers(c).failed; }));
    usersPeer = std::min(usersPeer, PlainRewritesThenOneSync(s.userPaths));
    lending = std::min(lending, Seconds([&] { failures += convert::v4::ConvertLendingData(c).failed; }));
    lendingPeer = std::min(lendingPeer, Seconds([&] {
      for (int f = 0; f < s.files; ++f) (void)fs::ReadFile(u"\\BXGYO\\KASIDASI\\KASI_" + D(f), buffer);
      for (int y = 2015; y < 2020; ++y) {
        (void)fs::ReadFile(u"\\BXGYO\\KASIDASI\\kasiinfo." + D(y), buffer);
        (void)fs::WriteFile(u"\\BXGYO\\KASITOUKEI41\\peer." + D(y), std::string(808, '\0'));
      }
      // Reads just the slot of each listed book. Key 12345 is in BSYOSI12 at 345 * 4096 =
      // 1,413,120.
      for (int i = 0; i < state.LBkasizfzd.Count(); ++i) {
        const int32_t key = text::ToIntC(state.LBkasizfzd[i]);
        (void)fs::ReadAt(u"\\BXDAT\\ZBDATA\\BSYOSI" + D(key / 1000), int64_t{key % 1000} * 4096, 4096, buffer);
      }
      // The peer writes under names of its own, so the files under the converted names stay
      // untouched.
      for (int f = 0; f < s.files; ++f) (void)fs::WriteFile(u"\\BXGYO\\KASIKIROKU41\\peer_" + D(f), std::string(32000, '\0'));
    }));
    records = std::min(records, Seconds([&] { failures += convert::v4::ConvertLendingRecords(c).failed; }));
    recordsPeer = std::min(recordsPeer, Seconds([&] {
      for (const std::u16string& p : s.userPaths) (void)fs::ReadFile(p, buffer);
      for (int f = 0; f < s.files; ++f) (void)fs::ReadFile(u"\\BXDAT\\BXZFLAG41\\BXZFLAGn" + D(f), buffer);
      for (int m : kMonths) {
        (void)fs::ReadFile(u"\\BXGYO\\KASIDASI\\KIROKU-B\\" + D(kYear) + u"\\" + D(m) + u".txt", buffer);
        // Takes the month's two text files as the step left them and appends the same bytes to
        // peer files. Deleting those afterwards keeps the append from growing a file left by an
        // earlier round.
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
  // An estimate: the size of the April file times twelve. It has to be taken before the root is
  // removed.
  const int64_t historyBytes =
      fs::FileSize(u"\\BXGYO\\KASIKIROKU_A\\" + D(kYear) + u"\\kasikirokuA.4") * 12;
  stdfs::remove_all(root);
  std::printf("scale %.2f: books %d, listed %d (on loan %d, reserved %d), students %d (counted %d), lines %d (reads %d)\n",
              scale, s.books, state.LBkasizfzd.Count(), state.lending.onLoan, state.lending.reserved, s.users,
              state.UserCount, s.lines, state.LendingRecordCount);
  std::printf("text history about %lld bytes; failed steps %d\n", static_cast<long long>(historyBytes), failures);
  std::printf("inspection: %d keys in text order, %lld whole-file reads of %d files\n", textKeys.Count(),
              static_cast<long long>(inspectReads), s.files);
  Row("inspection (states)", inspect, inspectPeer);
  Row("counts (users, lines)", counts, countsPeer);
  std::printf("ConvertUsers floor: plain read, write and rename of each record, then one sync\n");
  Row("ConvertUsers", users, usersPeer);
  Row("ConvertLendingData", lending, lendingPeer);
  Row("ConvertLendingRecords", records, recordsPeer);
  // Runs after the V4 root is gone, since it points the drive map at a root of its own. The peak
  // size printed next therefore covers both layouts.
  failures += RunV32LendingBench(scale, rounds);
  std::printf("peak resident %lld KB\n", static_cast<long long>(PeakKb()));
  return failures == 0 ? 0 : 1;
}

namespace {

// The V3.2 school: the flags of every book (one in five on loan, a tenth of
// those also reserved), the catalogue records of the listed books in sparse
// files of the full length, six year groups of pupils and the lending
// records of one school year, on a drive of its own.
struct V32School {
  int books = 0, files = 0, users = 0, lines = 0;
  // userFiles and monthFiles come from the generator. records stays empty until the first
  // ConvertUsers has run, because that step creates those files.
  std::vector<std::u16string> userFiles, monthFiles, records;  // records: the borrower records written
};

bool GenerateV32(V32School& s, const stdfs::path& root) {
  std::mt19937 rng(32);
  for (std::u16string_view f : {u"\\BIBGYO\\貸出", u"\\BIBDAT\\ZSYOSI", u"\\BXGYO\\KASIDASI", u"\\BXGYO\\KASIKIROKU41",
                                u"\\BXGYO\\KASIKIROKU_A", u"\\BXGYO\\KASIKIROKU_B"})
    if (fs::CreateDirectories(f) != 0) return false;
  // Pupils per year group, rounded down: 3,000 give 500, and 100 give 16 with four left out.
  const int perGroup = std::max(1, s.users / 6);
  // One catalogue record serves all listed books. Each replacement keeps its length, so the record
  // stays at 2,048 bytes.
  std::string record(2048, '\0');
  record.replace(24, 2, Le16(1));
  record[32] = ' ';
  record.replace(52, 4, "0001");
  record.replace(80, 14, ",$TBook,$b913.");
  // Unlike the V4 states, the flags of all books sit in one file, 24 bytes per book, with book n
  // at (n - 1) * 24.
  std::string flags(static_cast<size_t>(s.books) * 24, '\0');
  for (int f = 0; f < s.files; ++f) {
    // Adding 100 and dropping the first digit pads to two digits: file 7 gives 107 and then 07.
    const stdfs::path syosi = root / "D" / "BIBDAT" / "ZSYOSI" / ("SYOSI." + std::to_string(f % 100 + 100).substr(1));
    std::ofstream out(syosi, std::ios::binary);
    for (int b = 0; b < 1000; ++b) {
      const int n = f * 1000 + b + 1;
      if (rng() % 5 != 0) continue;
      // The group times 1,000 plus a serial from 1: group 17 with serial 42 is 17042. This keeps
      // the groups apart while a group has fewer than 1,000 pupils.
      const int32_t borrower = (15 + static_cast<int>(rng() % 6)) * 1000 + 1 + static_cast<int>(rng() % perGroup);
      const int reserved = rng() % 10 == 0 ? 1 : 0;
      // The pieces are 4 + 4 + 2 + 2 = 12 bytes, the length they replace. The reservation goes
      // into bit 1 of the last byte, so that byte is 0 or 2.
      flags.replace(static_cast<size_t>(n - 1) * 24, 12,
                    Le32(borrower) + Le32(20200510) + std::string(2, '\0') + std::string{'\x10', static_cast<char>(reserved << 1)});
      out.seekp(static_cast<std::streamoff>(b) * 2048);
      out.write(record.data(), static_cast<std::streamsize>(record.size()));
    }
    out.close();
    stdfs::resize_file(syosi, 1000 * 2048);
  }
  if (fs::WriteFile(convert::v32::kV32FlagsFile, flags) != 0) return false;
  for (int g = 0; g < 6; ++g) {
    // An empty record fills position 0, so that the pupil with serial i lies at i * 24, in step
    // with serials that count from 1.
    std::string users(24, '\0');
    for (int i = 1; i <= perGroup; ++i) {
      std::string name = text::ToCp932(u"生徒 " + D(i));
      // Pads the name to its 16 bytes. With the 4-byte number, the 2 bytes before it and the 2
      // after it, a record comes to 24 bytes.
      name.resize(16, ' ');
      // Packs grade, class and number into one value. For g = 2 and i = 42 that is 40000 + 300 + 3
      // = 40303.
      users += Le32((6 - g) * 10000 + (1 + i % 4) * 100 + i % 40 + 1) + std::string{'a', '\0'} + name + std::string(2, '\0');
    }
    const std::u16string path = convert::v32::V32UserFilePath(15 + g);
    if (fs::WriteFile(path, users) != 0) return false;
    s.userFiles.push_back(path);
  }
  if (fs::CreateDirectories(u"\\BIBGYO\\貸出\\2019") != 0) return false;
  const int perMonth = s.lines / 12;
  for (int m : kMonths) {
    std::string t;
    const int year = m >= 4 ? 2019 : 2020;
    for (int i = 0; i < perMonth; ++i) {
      const int n = static_cast<int>(rng() % static_cast<unsigned>(s.books)) + 1;
      const int32_t borrower = (15 + static_cast<int>(rng() % 6)) * 1000 + 1 + static_cast<int>(rng() % perGroup);
      // A binary record of 16 bytes: book, borrower, date, then a code from 0 to 2 followed by
      // three zero bytes.
      t += Le32(n) + Le32(borrower) + Le32(year * 10000 + m * 100 + static_cast<int>(rng() % 28) + 1) +
           std::string{static_cast<char>(rng() % 3), '\0', '\0', '\0'};
    }
    const std::u16string path = convert::v32::V32LendingRecordPath(2019, m);
    if (fs::WriteFile(path, t) != 0) return false;
    s.monthFiles.push_back(path);
  }
  return true;
}

// Returns the number of failed steps over all rounds, or 1 when the set-up fails; the caller adds
// it to its own count.
int RunV32LendingBench(double scale, int rounds) {
  // mkdtemp writes the final name into this array, so it cannot be a pointer to a literal.
  char pattern[] = "/tmp/bx41-bench32-XXXXXX";
  if (::mkdtemp(pattern) == nullptr) return 1;
  const stdfs::path root = pattern;
  // The folder must exist before it is made current below. Paths without a drive letter then
  // resolve on D:, that is under root / "D", where GenerateV32 also writes the catalogue files
  // directly.
  stdfs::create_directories(root / "D" / "BX41" / "Bin");
  fs::DriveMap map;
  map.Add(u"D:", root / "D");
  fs::SetDrives(map);
  if (fs::SetCurrentDirectory(u"D:\\BX41\\Bin") != 0) return 1;
  V32School s;
  s.files = std::max(1, static_cast<int>(100 * scale));
  s.books = s.files * 1000;
  s.users = std::max(6, static_cast<int>(3000 * scale));
  s.lines = std::max(12, static_cast<int>(200000 * scale));
  if (!GenerateV32(s, root)) {
    std::fprintf(stderr, "cannot generate the V3.2 school\n");
    stdfs::remove_all(root);
    return 1;
  }
  convert::RunState state(convert::Source::kV32);
  state.SchoolNumber = 12;
  state.SchoolNumberText = u"012";
  state.YearsKept = 6;
  convert::InitConversionDates(state, text::DateTime{.year = 2020, .month = 6, .day = 1});
  convert::StepContext c{state, [](std::u16string_view) {}, [](int32_t, int32_t) {}, [] {}};
  int failures = 0;
  double inspect = 1e9, inspectPeer = 1e9, users = 1e9, usersPeer = 1e9, lending = 1e9, lendingPeer = 1e9,
         records = 1e9, recordsPeer = 1e9;
  std::string buffer;
  for (int round = 0; round < rounds; ++round) {
    // The flags scan and both counts share one measurement here, while the V4 bench times the
    // counts apart.
    inspect = std::min(inspect, Seconds([&] {
      convert::v32::V32FlagsScan scan;
      convert::v32::V32LendingFlags flags;
      (void)convert::v32::ReadV32LendingFlags(state, 0, scan, flags);
      state.UserCount = convert::v32::CountV32Users(state);
      state.LendingRecordCount = convert::v32::CountV32LendingRecords(state);
    }));
    inspectPeer = std::min(inspectPeer, Seconds([&] {
      (void)fs::ReadFile(convert::v32::kV32FlagsFile, buffer);
      for (const std::u16string& p : s.userFiles) (void)fs::ReadFile(p, buffer);
      // The size alone is enough here, because the records have a fixed length of 16 bytes and
      // their number follows from it.
      for (const std::u16string& p : s.monthFiles) (void)fs::FileSize(p);
    }));
    users = std::min(users, Seconds([&] { failures += convert::v32::ConvertUsers(c).failed; }));
    // Taken once, after the first ConvertUsers and before the peer puts its copies into the same
    // folders, so the list holds no copy.
    if (s.records.empty())
      for (int g = 0; g < 6; ++g)
        for (const std::u16string& name : fs::List(u"\\BXGYO\\KASIDASI\\S" + D(15 + g), u"*"))
          s.records.push_back(u"\\BXGYO\\KASIDASI\\S" + D(15 + g) + u"\\" + name);
    // The floor is the sum of two times: reading the pupil files, and rewriting the borrower
    // records that came out of them.
    usersPeer = std::min(usersPeer, Seconds([&] {
      for (const std::u16string& p : s.userFiles) (void)fs::ReadFile(p, buffer);
    }) + PlainRewritesThenOneSync(s.records));
    // Removes the peer's copies from the S folders, so that the steps that follow, and
    // ConvertUsers in the next round, do not meet them among the records. The next round makes
    // them afresh, outside its timing.
    for (const std::u16string& p : s.records) (void)fs::DeleteFile(p + u"_");
    lending = std::min(lending, Seconds([&] { failures += convert::v32::ConvertLendingData(c).failed; }));
    lendingPeer = std::min(lendingPeer, Seconds([&] {
      (void)fs::ReadFile(convert::v32::kV32FlagsFile, buffer);
      for (int i = 0; i < state.LBkasizfzd.Count(); ++i) {
        // The listed numbers count from one here, unlike the V4 keys. Book 12345 is in SYOSI.12 at
        // slot 344, offset 344 * 2048 = 704,512.
        const int32_t n = text::ToIntC(state.LBkasizfzd[i]);
        (void)fs::ReadAt(u"\\BIBDAT\\ZSYOSI\\SYOSI." + text::ZeroPad((n - 1) / 1000, 2), int64_t{(n - 1) % 1000} * 2048, 2048,
                         buffer);
      }
      for (int f = 0; f < s.files; ++f) (void)fs::WriteFile(u"\\BXGYO\\KASIKIROKU41\\peer_" + D(f), std::string(32000, '\0'));
    }));
    records = std::min(records, Seconds([&] { failures += convert::v32::ConvertLendingRecords(c).failed; }));
    recordsPeer = std::min(recordsPeer, Seconds([&] {
      for (const std::u16string& p : s.userFiles) (void)fs::ReadFile(p, buffer);
      // Reads each catalogue file whole, 2,048,000 bytes with the holes, and not only the slots of
      // the listed books.
      for (int f = 0; f < s.files; ++f) (void)fs::ReadFile(u"\\BIBDAT\\ZSYOSI\\SYOSI." + text::ZeroPad(f, 2), buffer);
      for (int m : kMonths) {
        (void)fs::ReadFile(convert::v32::V32LendingRecordPath(2019, m), buffer);
        std::string a, b;
        (void)fs::ReadFile(u"\\BXGYO\\KASIKIROKU_A\\2019\\kasikirokuA." + D(m), a);
        (void)fs::ReadFile(u"\\BXGYO\\KASIKIROKU_B\\2019\\kasikirokuB." + D(m), b);
        (void)fs::AppendFile(u"\\BXGYO\\KASIKIROKU_A\\2019\\peerA." + D(m), a);
        (void)fs::AppendFile(u"\\BXGYO\\KASIKIROKU_B\\2019\\peerB." + D(m), b);
        (void)fs::DeleteFile(u"\\BXGYO\\KASIKIROKU_A\\2019\\peerA." + D(m));
        (void)fs::DeleteFile(u"\\BXGYO\\KASIKIROKU_B\\2019\\peerB." + D(m));
      }
    }));
  }
  // April's size times twelve again, taken while the files still exist.
  const int64_t historyBytes = fs::FileSize(u"\\BXGYO\\KASIKIROKU_A\\2019\\kasikirokuA.4") * 12;
  stdfs::remove_all(root);
  std::printf("V3.2 scale %.2f: books %d, listed %d (on loan %d, reserved %d), users %d (counted %d, written %zu), "
              "records %d (counted %d)\n",
              scale, s.books, state.LBkasizfzd.Count(), state.lending.onLoan, state.lending.reserved, s.users,
              state.UserCount, s.records.size(), s.lines, state.LendingRecordCount);
  std::printf("V3.2 text history about %lld bytes; failed steps %d\n", static_cast<long long>(historyBytes), failures);
  Row("V3.2 inspection", inspect, inspectPeer);
  Row("V3.2 ConvertUsers", users, usersPeer);
  Row("V3.2 ConvertLendingData", lending, lendingPeer);
  Row("V3.2 ConvertLendingRecords", records, recordsPeer);
  return failures;
}

}  // namespace

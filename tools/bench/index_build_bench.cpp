// The index build on a synthetic catalogue, against SQLite FTS5 (trigram
// tokenizer) over the same key texts (one row per record holding its keys),
// the raw read of the record files and the bare cost of creating the tree's
// folders and files (mkdir, open, write, close on plain string paths).
// Times are printed as ratios to those peers; the exit code is 1 when a
// query word finds no record in either index (the smoke run of the tests
// relies on it).
//
//   bench_index_build [records, default 100000] [--no-fts]
//
// Above kLargeRun records (or with --no-fts) FTS5 and the deletion are left
// out, as each would take minutes; the build and its memory are measured.
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "maintenance/index/index_build_run.h"
#include "maintenance/index/index_dictionaries.h"
#include "maintenance/index/index_writer.h"
#include "maintenance/index/key_makers.h"
#include "maintenance/index/record_fields.h"
#include "platform/fs/files.h"
#include "platform/text/codec.h"
#include "platform/text/search.h"
#include "platform/text/unicode.h"
#include "platform/text/width.h"
#include "runtime/records/catalogue_record.h"
#include "runtime/records/catalogue_records.h"
#include "runtime/index/index_tree.h"
#include "runtime/index/key_dictionaries.h"
#include "runtime/index/key_text.h"
#include "testkit/temp_drive.h"

namespace {

namespace mi = maintenance::index;
using Clock = std::chrono::steady_clock;
using Texts = std::vector<std::u16string>;

double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

// Processor time of this process (user and system), in seconds.
double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

// Processor time of this thread, in seconds.
double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The peak resident size is counted again from now (Linux clear_refs).
void ResetPeakMemory() {
  if (std::FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
    std::fputs("5", f);
    std::fclose(f);
  }
}

// The peak resident size since the last reset (VmHWM), in MB.
double PeakMemoryMb() {
  std::FILE* f = std::fopen("/proc/self/status", "r");
  if (f == nullptr) return 0;
  char line[256];
  double kb = 0;
  while (std::fgets(line, sizeof line, f) != nullptr) {
    if (std::sscanf(line, "VmHWM: %lf kB", &kb) == 1) break;
  }
  std::fclose(f);
  return kb / 1024.0;
}

struct Word {
  std::u16string text, reading;
};

class Catalogue {
 public:
  explicit Catalogue(int records) : records_(records), random_(20191105) { MakeVocabulary(); }

  int Pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random_); }
  const Word& AnyWord() { return words_[static_cast<size_t>(Pick(0, static_cast<int>(words_.size()) - 1))]; }

  // Kanji that CP932 holds (its first level), so every key can be stored.
  void MakeKanjiPool() {
    for (int lead = 0x89; lead <= 0x97; ++lead) {
      for (int trail = 0x40; trail <= 0xFC; ++trail) {
        if (trail == 0x7F) continue;
        const std::string bytes{static_cast<char>(lead), static_cast<char>(trail)};
        const std::u16string unit = text::FromCp932(bytes);
        if (unit.size() == 1 && unit[0] >= 0x4E00 && unit[0] <= 0x9FFF) kanji_.push_back(unit[0]);
      }
    }
  }
  char16_t AnyKanji() { return kanji_[static_cast<size_t>(Pick(0, static_cast<int>(kanji_.size()) - 1))]; }

  void MakeVocabulary() {
    MakeKanjiPool();
    // Kanji words of two or three units and katakana words, each with a reading.
    for (int i = 0; words_.size() < 1500; ++i) {
      Word w;
      if (i % 3 != 2) {
        for (int n = Pick(2, 3); n > 0; --n) w.text += AnyKanji();
        for (int n = Pick(3, 5); n > 0; --n) w.reading += static_cast<char16_t>(0x30A2 + Pick(0, 80));
      } else {
        for (int n = Pick(3, 5); n > 0; --n) w.text += static_cast<char16_t>(0x30A2 + Pick(0, 80));
        w.reading = w.text;
      }
      words_.push_back(w);
    }
    for (int i = 0; i < 300; ++i) {
      Word f, g;
      for (int n = Pick(1, 2); n > 0; --n) f.text += AnyKanji();
      for (int n = Pick(1, 2); n > 0; --n) g.text += AnyKanji();
      for (int n = Pick(2, 4); n > 0; --n) f.reading += static_cast<char16_t>(0x30A2 + Pick(0, 80));
      for (int n = Pick(2, 4); n > 0; --n) g.reading += static_cast<char16_t>(0x30A2 + Pick(0, 80));
      families_.push_back(f);
      givens_.push_back(g);
    }
  }

  // Writes the block files and the dictionaries; keeps each record's values
  // for the FTS rows and the query words.
  void Write() {
    const std::u16string particles = u"のとをにはがで";
    for (int n = 1; n <= records_; ++n) {
      if (n % 97 == 0) continue;  // a blank slot
      std::u16string title, reading;
      for (int k = Pick(2, 3); k > 0; --k) {
        const Word& w = AnyWord();
        title += w.text;
        reading += w.reading;
      }
      if (n % 500 == 0) title = u"未登録資料";
      const std::u16string shownReading = n % 10 == 0 ? text::ToHalfWidth(reading) : reading;
      const Word& family = families_[static_cast<size_t>(Pick(0, 299))];
      const Word& given = givens_[static_cast<size_t>(Pick(0, 299))];
      const Word& subject = AnyWord();
      std::u16string record = u",$v" + text::IntToText(n) + u",$T1" + title + u",$t1" + shownReading + u",$A1" +
                              family.text + u"／" + given.text + u",$a1" + family.reading + u"　" + given.reading;
      if (n % 5 == 0) {
        const Word& series = AnyWord();
        record += u",$S" + series.text + u",$s" + series.reading;
      }
      record += u",$K" + subject.text + u",$k" + subject.reading;
      std::u16string cls = text::IntToText(Pick(0, 9)) + text::IntToText(Pick(0, 9)) + text::IntToText(Pick(0, 9));
      if (n % 10 == 0) cls = u"K" + cls;
      const std::u16string isbnDigits = u"9784" + text::ZeroPad(Pick(0, 99999999), 8) + text::IntToText(Pick(0, 9));
      const std::u16string isbn = isbnDigits.substr(0, 3) + u"-" + isbnDigits.substr(3, 1) + u"-" +
                                  isbnDigits.substr(4, 4) + u"-" + isbnDigits.substr(8, 4) + u"-" + isbnDigits.substr(12);
      std::u16string note;
      while (note.size() < 80) note += AnyWord().text + particles[static_cast<size_t>(Pick(0, 6))];
      record += u",$b" + cls + u",$i" + isbn + u",$N" + note + u",$$";
      runtime::WriteBibRecord(n, record);
      std::u16string local = u",$v" + text::IntToText(n) + u",$G" + text::ZeroPad(n, 7) + u",$u" +
                             text::IntToText(Pick(2000, 2020)) + u"/" + text::IntToText(Pick(1, 12)) + u"/" +
                             text::IntToText(Pick(1, 28));
      if (n % 10 == 3) local += u",$b" + cls;
      runtime::WriteHoldingRecord(n, local + u",$$");
      // Query words spread over the catalogue: titles, and ISBNs as digits.
      // Every third an ISBN, whatever the record count.
      if (n % 500 != 0 && title.size() >= 3 && queries_.size() < 200 && n % std::max(1, records_ / 220) == 0) {
        queries_.push_back(queries_.size() % 3 == 0 ? isbnDigits : title);
      }
    }
    WriteDictionaries();
  }

  void WriteDictionaries() const {
    auto save = [](std::u16string_view path, const Texts& lines) {
      std::u16string all;
      for (const std::u16string& l : lines) all += l + u"\r\n";
      fs::WriteFile(path, text::ToCp932(all));
    };
    Texts kana, drop, compounds, variants, kanji;
    for (size_t i = 2; kana.size() < 1000; i += 3) kana.push_back(words_[i % words_.size()].reading);
    for (char16_t p : std::u16string(u"のとをにはがで")) drop.push_back(std::u16string(1, p));
    for (size_t i = 0; drop.size() < 200; ++i) drop.push_back(words_[(i * 7) % words_.size()].text);
    for (size_t i = 0; compounds.size() < 300; ++i) {
      const Word& a = words_[(i * 5) % words_.size()];
      const Word& b = words_[(i * 5 + 1) % words_.size()];
      compounds.push_back(a.text + b.text + u"/" + a.text + u"/" + b.text);
    }
    for (int i = 0; i < 200; ++i) {
      variants.push_back(std::u16string(1, static_cast<char16_t>(0x4E00 + i * 3)) + u"," +
                         std::u16string(1, static_cast<char16_t>(0x8C00 + i)));
    }
    for (size_t i = 0; i < 500; ++i) kanji.push_back(std::u16string(1, kanji_[(i * 5) % kanji_.size()]));
    save(runtime::kKanaWordFile, kana);
    save(runtime::kIndexDropWordFile, drop);
    save(runtime::kCompoundWordFile, compounds);
    save(runtime::kVariantFile, variants);
    save(runtime::kSingleKanjiFile, kanji);
  }

  int records_;
  std::mt19937 random_;
  std::u16string kanji_;
  std::vector<Word> words_, families_, givens_;
  Texts queries_;
};

struct TreeShape {
  int64_t files = 0, folders = 0, lines = 0, bytes = 0, largest = 0;
  uint64_t digest = 0;
  // Each bucket file by its path below the root, in name order; its bytes
  // are kept only when `keepBytes` (else the floor writes as many of its own).
  struct File {
    std::filesystem::path relative;
    int64_t size = 0;
    std::string bytes;
  };
  std::vector<File> files_;
};

// Reads every bucket once: the counts, and the FNV-1a digest over the names
// and bytes in name order (two builds that print the same digest wrote the
// same tree).
TreeShape ReadTree(const std::filesystem::path& root, bool keepBytes) {
  TreeShape shape;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (entry.is_directory()) {
      ++shape.folders;
      continue;
    }
    if (entry.path().filename().string().find('.') != std::string::npos) continue;
    shape.files_.push_back({std::filesystem::relative(entry.path(), root), 0, {}});
  }
  std::sort(shape.files_.begin(), shape.files_.end(),
            [](const TreeShape::File& a, const TreeShape::File& b) { return a.relative < b.relative; });
  uint64_t h = 14695981039346656037ULL;
  auto mix = [&h](std::string_view s) {
    for (const char c : s) h = (h ^ static_cast<uint8_t>(c)) * 1099511628211ULL;
    h = (h ^ 0xFF) * 1099511628211ULL;
  };
  std::string bytes;
  for (TreeShape::File& file : shape.files_) {
    bytes.clear();
    const int fd = ::open((root / file.relative).c_str(), O_RDONLY);
    if (fd < 0) continue;
    char buffer[65536];
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;) bytes.append(buffer, static_cast<size_t>(got));
    ::close(fd);
    ++shape.files;
    file.size = static_cast<int64_t>(bytes.size());
    shape.bytes += file.size;
    shape.lines += std::count(bytes.begin(), bytes.end(), '\n');
    shape.largest = std::max(shape.largest, file.size);
    mix(file.relative.string());
    mix(bytes);
    if (keepBytes) file.bytes = bytes;
  }
  shape.digest = h;
  return shape;
}

// Creating the same folders and files with their bytes: a plain loop of
// mkdir, open, write and close on paths built as strings. Then the floor's
// own data settled by one syncfs, beside the build's settling.
struct Floor {
  double seconds = 0, settle = 0;
};
Floor FileFloor(const TreeShape& shape, const std::filesystem::path& to) {
  const std::string filler(static_cast<size_t>(shape.largest), 'x');
  std::vector<std::string> paths;
  paths.reserve(shape.files_.size());
  for (const TreeShape::File& file : shape.files_) paths.push_back(file.relative.string());
  const std::string root = to.string() + "/";
  Floor out;
  const auto start = Clock::now();
  ::mkdir(root.c_str(), 0777);
  std::string path, lastA, lastB;
  for (size_t i = 0; i < paths.size(); ++i) {
    const std::string& relative = paths[i];
    const size_t a = relative.find('/');
    const size_t b = relative.find('/', a + 1);
    path = root;
    path.append(relative, 0, a);
    if (lastA != path) {
      ::mkdir(path.c_str(), 0777);
      lastA = path;
    }
    path.append(relative, a, b - a);
    if (lastB != path) {
      ::mkdir(path.c_str(), 0777);
      lastB = path;
    }
    path.append(relative, b, std::string::npos);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) continue;
    const TreeShape::File& file = shape.files_[i];
    const char* data = file.bytes.empty() ? filler.data() : file.bytes.data();
    if (::write(fd, data, static_cast<size_t>(file.size)) < 0) std::perror("write");
    ::close(fd);
  }
  out.seconds = Seconds(start);
  const auto settleFrom = Clock::now();
  const int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd >= 0) {
    ::syncfs(fd);
    ::close(fd);
  }
  out.settle = Seconds(settleFrom);
  return out;
}

constexpr int kLargeRun = 200000;

// The resident size now (VmRSS), in MB.
double ResidentMb() {
  std::FILE* f = std::fopen("/proc/self/status", "r");
  if (f == nullptr) return 0;
  char line[256];
  double kb = 0;
  while (std::fgets(line, sizeof line, f) != nullptr) {
    if (std::sscanf(line, "VmRSS: %lf kB", &kb) == 1) break;
  }
  std::fclose(f);
  return kb / 1024.0;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  int records = 100000;
  bool noFts = false;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--no-fts") {
      noFts = true;
    } else {
      records = std::max(1, std::atoi(argv[i]));
    }
  }
  const bool peers = !noFts && records <= kLargeRun;
  testkit::TempDrive drive;
  for (const char16_t* folder : {u"\\BXDAT\\ZBDATA41", u"\\BXDAT\\ZLDATA41", u"\\BXGYO\\BXI", u"\\BXGYO\\BXLGS41"}) {
    fs::CreateDirectories(folder);
  }
  Catalogue catalogue(records);
  catalogue.Write();
  mi::EnsureIndexRoot();
  const int lastBlock = (records - 1) / 1000;

  // 1. The raw read.
  auto start = Clock::now();
  Texts basic, local;
  for (int k = 0; k <= lastBlock; ++k) {
    runtime::ReadRecordBlock(runtime::RecordKind::kBib, k, basic);
    runtime::ReadRecordBlock(runtime::RecordKind::kHolding, k, local);
  }
  const double rawRead = Seconds(start);

  // 2. Our build: the block loop, keys and writer, defaults, no window.
  mi::IndexDictionaries dictionaries;
  dictionaries.Load();
  runtime::OperationLog log;
  mi::IndexRunSink sink;
  mi::IndexBuildRun run(dictionaries, log, sink);
  const double beforeBuild = ResidentMb();
  ResetPeakMemory();
  start = Clock::now();
  const double buildCpuFrom = CpuSeconds();
  run.BuildKeywordIndex(1, records, true);
  const double build = Seconds(start);
  const double buildCpu = CpuSeconds() - buildCpuFrom;
  const double buildPeak = PeakMemoryMb();

  // The key-making share: the same records parsed and keyed, nothing
  // written. A second pass keeps the keys as FTS5 rows (one per record
  // holding its keys), out of memory.
  mi::IndexItems items;
  mi::IndexRecordFields fields;
  mi::RecordKeyViews keys;  // as the build keeps them
  std::FILE* rows = peers ? std::tmpfile() : nullptr;
  double keying = 0, keyingCpu = 0;
  for (int pass = 0; pass < (peers ? 2 : 1); ++pass) {
    start = Clock::now();
    const double keyingCpuFrom = CpuSeconds();
    for (int k = 0; k <= lastBlock; ++k) {
      runtime::ReadRecordBlock(runtime::RecordKind::kBib, k, basic);
      runtime::ReadRecordBlock(runtime::RecordKind::kHolding, k, local);
      for (size_t s = 0; s < basic.size(); ++s) {
        mi::ClearRecordFields(fields);
        if (mi::ParseIndexBasicRecord(basic[s], items, fields) < 0) continue;
        if (s < local.size()) mi::ParseIndexLocalRecord(local[s], items, fields);
        if (fields.title1.empty()) continue;
        if (pass == 0) {
          mi::MakeRecordKeys(fields, items, {}, dictionaries, keys);
          continue;
        }
        if (text::Contains(fields.title1, u"未登録資料")) continue;  // the run skips it
        std::u16string row;
        mi::MakeRecordKeys(fields, items, {}, dictionaries, keys);
        for (std::u16string_view key : keys.keys) {
          if (key.size() < 2) continue;
          row += runtime::StoredKey(std::u16string_view(key).substr(0, runtime::kMaxIndexKeyUnits));
          row += u' ';
        }
        const std::string line = text::ToUtf8(row) + '\n';
        std::fwrite(line.data(), 1, line.size(), rows);
      }
    }
    if (pass == 0) {
      keying = Seconds(start);
      keyingCpu = CpuSeconds() - keyingCpuFrom;
    }
  }

  // 3. The file floor.
  // Above kLargeRun the floor writes as many bytes of its own: the tree's
  // would not fit beside the build's bound.
  const TreeShape shape = ReadTree(drive.Host(runtime::kIndexRoot), records <= kLargeRun);
  const Floor floorRun = FileFloor(shape, drive.Root() / "floor");
  const double floor = floorRun.seconds;

  // 4. FTS5 over the same values.
  double fts = 0;
  sqlite3* db = nullptr;
  if (peers) {
    const std::string dbPath = (drive.Root() / "fts.db").string();
    if (sqlite3_open(dbPath.c_str(), &db) != SQLITE_OK) {
      std::fprintf(stderr, "cannot open %s\n", dbPath.c_str());
      return 2;
    }
    sqlite3_exec(db, "PRAGMA synchronous=OFF; PRAGMA journal_mode=MEMORY", nullptr, nullptr, nullptr);
    start = Clock::now();
    sqlite3_exec(db, "CREATE VIRTUAL TABLE books USING fts5(body, tokenize='trigram')", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO books(body) VALUES(?)", -1, &insert, nullptr);
    std::rewind(rows);
    char* line = nullptr;
    size_t capacity = 0;
    for (ssize_t got; (got = ::getline(&line, &capacity, rows)) > 0;) {
      sqlite3_bind_text(insert, 1, line, static_cast<int>(got - 1), SQLITE_TRANSIENT);
      sqlite3_step(insert);
      sqlite3_reset(insert);
    }
    std::free(line);
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    fts = Seconds(start);
    std::fclose(rows);
  }

  // 5. Lookups.
  std::vector<double> ours, theirs;
  // Each look-up with its bucket's size and its hits, for where the time goes.
  struct LookedUp {
    double seconds;
    double processor;  // this thread's processor time: what a busy machine does not stretch
    int64_t bucketBytes;
    size_t hits;
    std::u16string key;
  };
  std::vector<LookedUp> lookedUp;
  int missingOurs = 0, missingTheirs = 0;
  sqlite3_stmt* match = nullptr;
  if (db != nullptr) sqlite3_prepare_v2(db, "SELECT rowid FROM books WHERE books MATCH ?", -1, &match, nullptr);
  for (const std::u16string& word : catalogue.queries_) {
    // The same key text on both sides.
    const std::u16string query = runtime::NormaliseKeyText(word);
    start = Clock::now();
    const double cpuFrom = ThreadCpuSeconds();
    std::vector<runtime::IndexHit> hits;
    runtime::LookUpIndex(query, hits);
    ours.push_back(Seconds(start));
    lookedUp.push_back(
        {ours.back(), ThreadCpuSeconds() - cpuFrom, fs::FileSize(runtime::BucketPath(query)), hits.size(), query});
    if (hits.empty()) ++missingOurs;
    if (match == nullptr) continue;
    std::string phrase(1, '"');
    phrase += text::ToUtf8(query);
    phrase += '"';
    start = Clock::now();
    sqlite3_bind_text(match, 1, phrase.data(), static_cast<int>(phrase.size()), SQLITE_TRANSIENT);
    int rows = 0;
    while (sqlite3_step(match) == SQLITE_ROW) ++rows;
    sqlite3_reset(match);
    theirs.push_back(Seconds(start));
    if (rows == 0) ++missingTheirs;
  }
  if (match != nullptr) sqlite3_finalize(match);
  if (db != nullptr) sqlite3_close(db);

  // Deleting 100 numbers in one walk.
  double deletion = 0, deletionCpu = 0;
  if (peers) {
    std::vector<int32_t> numbers;
    for (int i = 0; i < 100; ++i) numbers.push_back(1 + (i * 7919) % records);
    start = Clock::now();
    const double cpuFrom = CpuSeconds();
    mi::DeleteRegnosFromIndex(numbers, log, {});
    deletion = Seconds(start);
    deletionCpu = CpuSeconds() - cpuFrom;
  }

  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const double oursMax = ours.empty() ? 0 : *std::max_element(ours.begin(), ours.end());
  const double theirsMax = theirs.empty() ? 0 : *std::max_element(theirs.begin(), theirs.end());
  // The writing: the build without its key making. The settling of the
  // written data is shown apart, beside the floor's own.
  const double settle = run.SettleSeconds();
  const double unsettled = build - settle;
  std::printf("records %d: %d indexed, %lld keys\n", records, run.RecordCount(),
              static_cast<long long>(run.KeyCount()));
  std::printf("build %.3f s, build without settling %.3f s, processor time %.3f s, %d flush(es)\n", build, unsettled,
              buildCpu, run.Flushes());
  std::printf("raw read %.3f s, key making %.3f s (%.0f%%; processor %.3f s), writing without settling %.3f s, "
              "file floor %.3f s\n",
              rawRead, keying, 100.0 * keying / build, keyingCpu, unsettled - keying, floor);
  std::printf("build without settling / (raw read + floor) %.2f\n", unsettled / (rawRead + floor));
  std::printf("settling: the run's syncfs %.3f s, the floor's own syncfs of the same data %.3f s\n", settle,
              floorRun.settle);
  if (peers) {
    std::printf("FTS5 (trigram) over the same key texts: build %.3f s; build / FTS5 %.2f\n", fts, build / fts);
  } else {
    std::printf("FTS5 and the deletion left out %s\n",
                noFts ? "as asked" : "above 200,000 records: each would take minutes");
  }
  std::printf("tree: %lld bucket files, %lld folders, %lld lines, %lld bytes, largest bucket %lld bytes\n",
              static_cast<long long>(shape.files), static_cast<long long>(shape.folders),
              static_cast<long long>(shape.lines), static_cast<long long>(shape.bytes),
              static_cast<long long>(shape.largest));
  std::printf("tree digest %016llx\n", static_cast<unsigned long long>(shape.digest));
  if (peers) {
    std::printf(
        "lookups (%zu): ours max %.2f ms, median %.3f ms; FTS5 max %.2f ms, median %.3f ms; slowest ours/FTS5 %.2f\n",
        catalogue.queries_.size(), oursMax * 1e3, Median(ours) * 1e3, theirsMax * 1e3, Median(theirs) * 1e3,
        oursMax / theirsMax);
    std::printf("deleting 100 numbers: %.3f s, processor time %.3f s\n", deletion, deletionCpu);
  } else {
    std::printf("lookups (%zu): ours max %.2f ms, median %.3f ms\n", catalogue.queries_.size(), oursMax * 1e3,
                Median(ours) * 1e3);
  }
  std::sort(lookedUp.begin(), lookedUp.end(), [](const LookedUp& a, const LookedUp& b) { return a.seconds > b.seconds; });
  // A look-up's floor: its bucket's bytes through read(2) into one reused
  // buffer, the best of three.
  auto bucketFloor = [&](std::u16string_view key) {
    const std::string host = drive.Host(runtime::BucketPath(key)).string();
    std::vector<char> buffer(1 << 18);
    double best = 1e9;
    for (int k = 0; k < 3; ++k) {
      const auto from = Clock::now();
      const int fd = ::open(host.c_str(), O_RDONLY);
      if (fd < 0) return 0.0;
      while (::read(fd, buffer.data(), buffer.size()) > 0) {
      }
      ::close(fd);
      best = std::min(best, Seconds(from));
    }
    return best;
  };
  if (!lookedUp.empty()) {
    const LookedUp& most = *std::max_element(lookedUp.begin(), lookedUp.end(), [](const LookedUp& a, const LookedUp& b) {
      return a.processor < b.processor;
    });
    std::printf("  most processor time of a look-up: %.2f ms, bucket %lld bytes (%.2f GB/s), %zu hits; its wall time %.2f ms\n",
                most.processor * 1e3, static_cast<long long>(most.bucketBytes),
                static_cast<double>(most.bucketBytes) / std::max(most.processor, 1e-9) / 1e9, most.hits,
                most.seconds * 1e3);
  }
  for (size_t i = 0; i < lookedUp.size(); ++i) {
    if (i >= 3 && i != lookedUp.size() / 2) continue;
    const LookedUp& l = lookedUp[i];
    const double bucketRead = bucketFloor(l.key);
    std::printf("  %s look-up: %.2f ms (processor %.2f ms), bucket %lld bytes (%.2f GB/s), %zu hits, key of %zu units; "
                "the bucket's plain read %.2f ms, ratio %.2f\n",
                i < 3 ? "a slowest" : "the median", l.seconds * 1e3, l.processor * 1e3,
                static_cast<long long>(l.bucketBytes),
                static_cast<double>(l.bucketBytes) / l.seconds / 1e9, l.hits, l.key.size(), bucketRead * 1e3,
                l.seconds / std::max(bucketRead, 1e-9));
  }
  std::printf("peak memory %.1f MB; during the build %.1f MB (%.1f MB before it)\n",
              static_cast<double>(usage.ru_maxrss) / 1024.0, buildPeak, beforeBuild);
  if (missingOurs > 0 || missingTheirs > 0) {
    std::printf("query words without a record: ours %d, FTS5 %d\n", missingOurs, missingTheirs);
    return 1;
  }
  return 0;
}

// The holdings catalogue on a synthetic catalogue (fixed seed; the walks and
// their floors each the best of three runs): the raw read
// of every state, holdings and bibliographic block file by plain system
// calls (the floor), the
// extraction of every record in the default mode, the fill of 9,999 grid
// rows in one batched update (headless model and a shown Qt grid offscreen;
// the first, split into the update and the events that show it, then the
// same fill again with the view's glyphs loaded), the five sorts in both
// orders, the file output and print data of 9,999 rows against fs::WriteFile
// of the same bytes (with the lines and their bytes timed alone, and each
// once more), the longest gap between two
// progress calls, the new-arrivals list of 5,000 entries (load, the eight
// sorts and the show) against the raw positioned reads of the same
// entries' states and records (and the runtime's one-record readers alone),
// the holdings list's range run over
// every record (filter, sorts 0 and 3, the first page) against the raw
// system-call read of the same blocks and its output of 1,000 rows with 50 items
// against fs::WriteFile of the same bytes over the same file (medians of
// five in turn, with where the output's time goes), the web publication's walks
// (BuildWebIndex over the newest half of the records, at most 50,000, and
// BuildWebSearchData from 2001 with the limit 20,000) against the plain
// system-call read of the state and record files of the blocks they
// touched, with the longest interval between their yields and where their
// time goes (the record reads alone through the walk readers and one record
// at a time, then with the field parses), and peak memory.
//
//   bench_catalogue [records, default 100000]
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "catalogue/siryou/catalogue_extraction.h"
#include "catalogue/siryou/catalogue_fields.h"
#include "catalogue/siryou/catalogue_list.h"
#include "catalogue/siryou/catalogue_output.h"
#include "catalogue/siryou/holdings_list.h"
#include "catalogue/siryou/holdings_modes.h"
#include "catalogue/siryou/holdings_output.h"
#include "catalogue/siryou/new_arrivals.h"
#include "catalogue/siryou/web_data.h"
#include "platform/fs/drive_map.h"
#include "platform/fs/files.h"
#include "platform/text/compare.h"
#include "platform/text/unicode.h"
#include "platform/text/search.h"
#include "platform/ui/application.h"
#include "platform/ui/grid.h"
#include "platform/ui/headless.h"
#include "platform/ui_qt/run_program.h"
#include "runtime/records/arrival_lists.h"
#include "runtime/records/catalogue_records.h"
#include "runtime/index/index_tree.h"
#include "runtime/services/operation_log.h"
#include "runtime/records/record_address.h"
#include "runtime/records/record_state.h"
#include "testkit/synthetic_catalogue.h"
#include "testkit/temp_drive.h"

namespace {

namespace cs = catalogue::siryou;
using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point since) { return std::chrono::duration<double, std::milli>(Clock::now() - since).count(); }

template <typename F>
double Time(F&& f) {
  const auto start = Clock::now();
  f();
  return Ms(start);
}

// The best of three runs: the machine's other work falls on the floor and
// on the figure it is compared with alike.
template <typename F>
double Best(F&& f) {
  double best = 1e300;
  for (int run = 0; run < 3; ++run) best = std::min(best, Time(f));
  return best;
}

// The list grid as the main form lays it out: 21 columns, 10,000 rows, even
// rows filled.
class TGridForm : public ui::Form {
 public:
  explicit TGridForm(ui::Application& app) : ui::Form(app, u"TGridForm") {
    SetBounds(0, 0, 900, 500);
    SGdata.SetBounds(8, 8, 832, 391);
    SGdata.SetColCount(cs::kGridColumns);
    SGdata.SetRowCount(cs::kGridRows + 1);
    SGdata.SetFixedCols(0);
    SGdata.OnCellStyle = [](int, int row) {
      ui::CellStyle s;
      if (row % 2 == 0) s.fill = 0xEDFEFD;
      return s;
    };
  }
  void Fill(const std::vector<cs::GridRow>& rows) {
    SGdata.BeginUpdate();
    for (size_t i = 0; i < rows.size(); ++i)
      SGdata.SetRowCells(int(i) + 1, std::vector<std::u16string>(rows[i].begin(), rows[i].end()));
    SGdata.EndUpdate();
  }
  ui::StringGrid SGdata{this, u"SGdata"};
};

struct FillTimes {
  double fill = 0, shown = 0;  // the batched update, then the events that show it
  double again = 0;            // the same fill once more, the view's fonts and glyphs loaded
  double Total() const { return fill + shown; }
};

FillTimes FillIn(ui::Application& app, const std::vector<cs::GridRow>& rows) {
  auto& form = app.CreateForm<TGridForm>();
  form.Show();
  app.ProcessMessages();
  FillTimes t;
  t.fill = Time([&] { form.Fill(rows); });
  t.shown = Time([&] { app.ProcessMessages(); });
  constexpr int kAgain = 5;
  for (int i = 0; i < kAgain; ++i) {
    t.again += Time([&] {
      form.Fill(rows);
      app.ProcessMessages();
    }) / kAgain;
  }
  return t;
}

void WriteLines(std::u16string_view path, std::initializer_list<std::u16string_view> lines) {
  text::StringList list;
  for (std::u16string_view l : lines) list.Add(std::u16string(l));
  fs::SaveStringList(path, list);
}

// The floor of a walk: the state, holdings and bibliographic files of the
// newest blocks that hold `entries` state entries, read by open and read.
struct RawRead {
  double ms = 0;
  size_t bytes = 0;
  int blocks = 0;
};
// The plain system-call loop over files: open, read in 64 KB pieces into
// one buffer, close.
RawRead RawReadFiles(const std::vector<std::string>& files) {
  RawRead r;
  std::vector<char> buffer(1 << 16);
  r.ms = Best([&] {
    r.bytes = 0;
    for (const std::string& file : files) {
      const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
      if (fd < 0) continue;
      for (ssize_t got; (got = ::read(fd, buffer.data(), buffer.size())) > 0;) r.bytes += size_t(got);
      ::close(fd);
    }
  });
  return r;
}

void AddHost(std::u16string_view path, std::vector<std::string>& files) {
  if (auto host = fs::ToHost(path)) files.push_back(host->string());
}

RawRead RawReadNewest(const text::StringList& blocks, int entries) {
  std::vector<std::string> files;
  int covered = 0, count = 0;
  for (auto b = blocks.Lines().rbegin(); b != blocks.Lines().rend() && covered < entries; ++b) {
    const int k = int(cs::LeadingNumber(*b));
    std::string state;
    fs::ReadFile(runtime::RecordStateFilePath(k), state);
    covered += int(std::min<size_t>(state.size() / runtime::RecordStateEntry::kSize, 1000));
    ++count;
    for (const std::u16string& path : {runtime::RecordStateFilePath(k), runtime::BlockFilePath(runtime::RecordKind::kHolding, k),
                                       runtime::BlockFilePath(runtime::RecordKind::kBib, k)})
      AddHost(path, files);
  }
  RawRead r = RawReadFiles(files);
  r.blocks = count;
  return r;
}

// The floor of the new-arrivals lookups: each entry's state entry, holdings
// record and bibliographic record by one positioned read each, the three
// files of a block opened when the lookups reach it.
double RawPositionedReads(const std::vector<runtime::NewArrivalEntry>& entries, size_t& bytes) {
  struct Open {
    int block = -1;
    int fd[3] = {-1, -1, -1};
  } open;
  const auto closeAll = [&] {
    for (int& fd : open.fd) {
      if (fd >= 0) ::close(fd);
      fd = -1;
    }
  };
  std::vector<char> buffer(size_t(runtime::BibRecord::kBytes));
  const int sizes[3] = {runtime::RecordStateEntry::kSize, runtime::HoldingRecord::kBytes, runtime::BibRecord::kBytes};
  return Best([&] {
    bytes = 0;
    open.block = -1;
    for (const runtime::NewArrivalEntry& e : entries) {
      if (!runtime::IsRegistrationNumber(e.registrationNumber)) continue;
      const runtime::RecordPlace at = runtime::PlaceOf(e.registrationNumber);
      if (at.block != open.block) {
        closeAll();
        open.block = at.block;
        const std::u16string paths[3] = {runtime::RecordStateFilePath(at.block),
                                         runtime::BlockFilePath(runtime::RecordKind::kHolding, at.block),
                                         runtime::BlockFilePath(runtime::RecordKind::kBib, at.block)};
        for (int i = 0; i < 3; ++i)
          if (auto host = fs::ToHost(paths[i])) open.fd[i] = ::open(host->c_str(), O_RDONLY | O_CLOEXEC);
      }
      for (int i = 0; i < 3; ++i) {
        if (open.fd[i] < 0) continue;
        const ssize_t got = ::pread(open.fd[i], buffer.data(), size_t(sizes[i]), off_t(at.slot) * sizes[i]);
        if (got > 0) bytes += size_t(got);
      }
    }
    closeAll();
  });
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  const int records = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;
  testkit::TempDrive drive;
  testkit::CreateCatalogueFolders();
  WriteLines(u"\\BXGYO\\BXI\\HIMOKU.csv", {u"1,図書費", u"2,学級費", u"3,特別予算", u"4,寄付金"});
  WriteLines(u"\\BXGYO\\BXI\\SIRYOU.csv", {u"1,図書", u"2,AV資料", u"3,雑誌", u"4,その他"});
  WriteLines(u"\\BXGYO\\BXI\\SYUBETU.csv", {u"1,購入", u"2,寄贈"});
  double written = Time([&] { testkit::WriteSyntheticCatalogue({.records = records, .holdings = true}); });
  // The new-arrivals file the later dialogs read.
  std::vector<runtime::NewArrivalEntry> arrivals;
  for (int i = 0; i < 5000; ++i)
    arrivals.push_back({.registrationNumber = records - i % records, .publicationYear = int16_t(1980 + i % 40),
                        .acceptanceYear = int16_t(1981 + i % 40), .classGroup = int16_t(i % 10)});
  fs::WriteFile(runtime::kNewArrivalFile, runtime::EncodeNewArrivals(arrivals));
  std::printf("catalogue: %d records written in %.0f ms\n", records, written);

  const cs::CatalogueCodeLists lists = cs::LoadCatalogueCodeLists();
  text::StringList blocks;
  runtime::ListRecordStateFiles((records - 1) / 1000, blocks);

  // 1. The floor: every block file read once by plain system calls.
  std::vector<std::string> allFiles;
  for (const std::u16string& k : blocks.Lines()) {
    const int block = int(cs::LeadingNumber(k));
    for (const std::u16string& path : {runtime::RecordStateFilePath(block), runtime::BlockFilePath(runtime::RecordKind::kHolding, block),
                                       runtime::BlockFilePath(runtime::RecordKind::kBib, block)})
      AddHost(path, allFiles);
  }
  const RawRead rawAll = RawReadFiles(allFiles);
  const double raw = rawAll.ms;
  const size_t rawBytes = rawAll.bytes;

  // 2. The extraction in the default mode.
  cs::ExtractionInput in;
  cs::ApplyCatalogueModeLines(cs::DefaultCatalogueModeLines(), in.mode);
  in.lists = &lists;
  in.stateBlocks = blocks.Lines();
  in.lastRegistrationNumber = records;
  Clock::time_point last = Clock::now();
  double longestGap = 0;
  int calls = 0;
  cs::ExtractionResult result;
  const double extraction = Best([&] {
    last = Clock::now();
    result = cs::ExtractCatalogue(in, [&](int, int, int) {
      const Clock::time_point now = Clock::now();
      longestGap = std::max(longestGap, std::chrono::duration<double, std::milli>(now - last).count());
      last = now;
      ++calls;
    });
  });
  std::printf("raw read       %9.1f ms  (%zu MB, open and read by system calls)\n", raw, rawBytes >> 20);
  std::printf("extraction     %9.1f ms, raw read %.1f ms: %.2f x (aim 2)  %d hits, %zu list lines, %zu rows\n", extraction,
              raw, extraction / raw, result.count, result.load.size(), result.rows.size());
  std::printf("progress       %d calls, longest gap %.1f ms (aim 100)\n", calls, longestGap);

  // 3. The grid fill, headless and shown under Qt.
  FillTimes headless, shown;
  {
    ui::Application app(std::make_unique<ui::HeadlessBackend>());
    headless = FillIn(app, result.rows);
  }
  {
    int qtArgc = 1;
    ui::Application app(ui_qt::MakeQtBackend(qtArgc, argv));
    shown = FillIn(app, result.rows);
  }
  std::printf("grid fill      headless %.1f ms, Qt %.1f ms (update %.1f, events %.1f): %.2f x (aim 2)\n", headless.Total(),
              shown.Total(), shown.fill, shown.shown, shown.Total() / headless.Total());
  std::printf("               again: headless %.1f ms, Qt %.1f ms: %.2f x\n", headless.again, shown.again,
              shown.again / headless.again);

  // 4. The sorts.
  for (const cs::SortMenuItem& item : cs::SortMenuItems()) {
    size_t rows = 0;
    const double ms = Time([&] { rows = cs::SortCatalogueList(result.load, item.field, item.descending).size(); });
    std::printf("sort %-24s %8.1f ms  %zu rows (aim 300 ms)\n", text::ToUtf8(item.mode).c_str(), ms, rows);
  }

  // 5. The outputs of the detailed layout against a plain write of the same bytes.
  runtime::OperationLog log;
  // The code page's tables are made once per process, before the first output.
  std::string warm;
  runtime::AppendCp932(u"目録", warm);
  const cs::OutputHead head{u"通算目録（全費目）", false, 0, u"2021/4/15", u"北町小学校"};
  struct Output {
    const char* name;
    int target;
    std::u16string path;
  };
  for (const Output& o : {Output{"file output", cs::kFileOutput, u"D:\\list.csv"},
                          Output{"print data", cs::kPrintData, std::u16string(cs::kCataloguePrintData)}}) {
    const double ms = Time([&] { cs::WriteCatalogueList(o.target, false, o.path, head, result.rows, log); });
    std::string bytes;
    fs::ReadFile(o.path, bytes);
    const double plain = Time([&] { fs::WriteFile(u"D:\\plain.bin", bytes); });
    // Where the time goes: the lines alone, then their bytes alone.
    text::StringList lines;
    const double built = Time([&] { lines = cs::CatalogueListLines(o.target, false, head, result.rows); });
    std::string encoded;
    const double encoding = Time([&] {
      for (const std::u16string& line : lines.Lines()) {
        runtime::AppendCp932(line, encoded);
        encoded += "\r\n";
      }
    });
    // Once more, the files, the log and the heap warm.
    const double again = Time([&] { cs::WriteCatalogueList(o.target, false, o.path, head, result.rows, log); });
    const double plainAgain = Time([&] { fs::WriteFile(u"D:\\plain.bin", bytes); });
    std::printf("%-14s %9.1f ms, fs::WriteFile %.1f ms: %.2f x (aim 2)  %zu KB  (lines %.1f ms, bytes %.1f ms)\n", o.name,
                ms, plain, ms / plain, bytes.size() >> 10, built, encoding);
    std::printf("               again %.1f ms, fs::WriteFile %.1f ms: %.2f x\n", again, plainAgain, again / plainAgain);
  }

  // 6. The new-arrivals list against the raw positioned reads of the same
  // entries' states and records (and, for where the time goes, the same
  // reads through the runtime's one-record readers, without parsing or lines).
  {
    std::string bytes;
    fs::ReadFile(runtime::kNewArrivalFile, bytes);
    const std::vector<runtime::NewArrivalEntry> entries = runtime::DecodeNewArrivals(bytes);
    size_t rawBytes = 0;
    const double floor = RawPositionedReads(entries, rawBytes);
    size_t read = 0;
    const double peer = Time([&] {
      runtime::RecordMemo holding, bib;
      for (const runtime::NewArrivalEntry& e : entries) {
        if (runtime::GetRecordState(e.registrationNumber) != 1) continue;
        if (runtime::ReadHoldingRecord(e.registrationNumber, holding, runtime::kCatalogueHoldingRead) == 0) ++read;
        if (runtime::ReadBibRecord(e.registrationNumber, bib, runtime::kCatalogueBibRead) == 0) ++read;
      }
    });
    double gap = 0;
    int progressCalls = 0;
    Clock::time_point at = Clock::now();
    cs::LoadedNewArrivals loaded;
    const double load = Best([&] {
      at = Clock::now();
      loaded = cs::LoadNewArrivals([&](int, int) {
        const Clock::time_point now = Clock::now();
        gap = std::max(gap, std::chrono::duration<double, std::milli>(now - at).count());
        at = now;
        ++progressCalls;
      });
    });
    std::printf("new arrivals   load %.1f ms, raw positioned reads %.1f ms (%zu KB): %.2f x (aim 3)  %zu lines of %zu "
                "entries\n",
                load, floor, rawBytes >> 10, load / floor, loaded.lines.size(), entries.size());
    std::printf("               the runtime's one-record readers alone %.1f ms (%.2f x raw), %zu reads\n", peer,
                peer / floor, read);
    std::printf("               progress %d calls, longest gap %.1f ms (aim 100)\n", progressCalls, gap);
    double sorts = 0, shows = 0;
    int shownRows = 0;
    for (int mode = 0; mode < 8; ++mode) {
      text::StringList sorted;
      sorts += Time([&] { sorted = cs::SortNewArrivals(loaded.lines, mode); });
      shows += Time([&] { shownRows = cs::ShowNewArrivals(sorted, cs::ShownReversed(mode)).count; });
    }
    std::printf("               eight sorts %.1f ms, eight shows %.1f ms  %d rows\n", sorts, shows, shownRows);
  }

  // 7. The holdings list: the range run over every block, then its output.
  {
    const std::vector<int> holdingBlocks = cs::HoldingBlocksOf(1, records);
    std::vector<std::string> files;
    for (const int b : holdingBlocks)
      for (const runtime::RecordKind kind : {runtime::RecordKind::kHolding, runtime::RecordKind::kBib})
        AddHost(runtime::BlockFilePath(kind, b), files);
    const RawRead rawRun = RawReadFiles(files);
    const double peer = rawRun.ms;
    const size_t bytesRead = rawRun.bytes;
    double gap = 0;
    Clock::time_point at = Clock::now();
    std::vector<std::u16string> lines;
    const double run = Best([&] {
      at = Clock::now();
      lines = cs::ExtractHoldingRange(1, records, cs::HoldingRun{}, [&](int, int) {
        const Clock::time_point now = Clock::now();
        gap = std::max(gap, std::chrono::duration<double, std::milli>(now - at).count());
        at = now;
      });
    });
    // The collation's rank tables, made once per process by the first sort
    // (here the catalogue's sorts above have not needed them), timed apart.
    const double tables = Time([] { (void)text::LeadingRank(u"a"); });
    // The sorts as the dialog keeps them: the run's lines in their order.
    std::vector<uint32_t> sorted;
    const double sort0 = Time([&] { sorted = cs::SortProvisionalOrder(lines, 0); });
    const double sort3 = Time([&] { (void)cs::SortProvisionalOrder(lines, 3); });
    cs::ProvisionalPage page;
    const double display = Time([&] { page = cs::ShowProvisionalRange(lines, sorted, 1, 1, records); });
    // A run is the extraction, one sort and the first page: with sort 0 and
    // with sort 3.
    std::printf("holdings list  range run %.1f ms, sort 0 %.1f ms, sort 3 %.1f ms, page %.1f ms; raw read %.1f ms "
                "(%zu MB): sort 0 %.2f x, sort 3 %.2f x (aim 3)  %zu lines, %zu rows\n",
                run, sort0, sort3, display, peer, bytesRead >> 20, (run + sort0 + display) / peer,
                (run + sort3 + display) / peer, lines.size(), page.rows.size());
    std::printf("               progress longest gap %.1f ms (aim 100); the rank tables, once per process, %.1f ms\n",
                gap, tables);
    {
      // Where sort 3 goes: its keys (slot 9) found, then their order alone.
      std::vector<std::u16string_view> keys, kept;
      const double keysMs = Time([&] {
        for (const std::u16string& line : lines) {
          size_t from = 0;
          for (int i = 0; i < 8; ++i) from = line.find(u',', from) + 1;
          keys.push_back(std::u16string_view(line).substr(from, line.find(u',', from) - from));
          kept.push_back(line);
        }
      });
      const double orderMs = Time([&] { (void)cs::KeyedTextOrder(keys, kept); });
      std::printf("               sort 3: keys found %.1f ms, their order %.1f ms\n", keysMs, orderMs);
    }

    std::vector<std::u16string> items;
    for (const std::u16string& item : cs::OutputItemList())
      if (cs::IsOutputItemLine(item)) items.push_back(item);
    items.push_back(u"07,分類番号");  // 49 items of the list and one more: 50 columns
    items[6] = u"A07,分類番号";
    cs::OutputColumns columns;
    cs::SetupOutputColumns(items, columns);
    std::vector<std::u16string> output;
    const cs::HoldingsListHead listHead{false, u"2021/4/15", u"北町小学校"};
    const std::u16string path = u"D:\\holdings.csv";
    const auto writeOut = [&] {
      std::vector<std::u16string> taken;
      for (const std::u16string& row : page.rows) taken.push_back(cs::OutputLineOf(row, columns, true));
      cs::BuildOutputList(taken, columns, output);
      cs::WriteHoldingsList(cs::kHoldingsFile, path, columns, output, listHead, log);
    };
    const double first = Time(writeOut);
    std::string bytes;
    fs::ReadFile(path, bytes);
    // The peer writes the same bytes over the same file through the same
    // call; both are timed five times in turn and their medians compared.
    std::vector<double> outs, plains;
    for (int k = 0; k < 5; ++k) {
      outs.push_back(Time(writeOut));
      plains.push_back(Time([&] { fs::WriteFile(path, bytes); }));
    }
    const auto median = [](std::vector<double> v) {
      std::sort(v.begin(), v.end());
      return v[v.size() / 2];
    };
    const double out = median(outs), plain = median(plains);
    // Where the time goes: the taken lines, the output list, the file's lines
    // and their bytes.
    std::vector<std::u16string> taken;
    const double takenMs = Time([&] {
      for (const std::u16string& row : page.rows) taken.push_back(cs::OutputLineOf(row, columns, true));
    });
    const double listMs = Time([&] { cs::BuildOutputList(taken, columns, output); });
    text::StringList fileLines;
    const double linesMs = Time([&] { fileLines = cs::HoldingsListLines(cs::kHoldingsFile, columns, output, listHead); });
    std::string encoded;
    const double bytesMs = Time([&] {
      for (const std::u16string& line : fileLines.Lines()) {
        runtime::AppendCp932(line, encoded);
        encoded += "\r\n";
      }
    });
    std::printf("               output %.1f ms, fs::WriteFile %.1f ms: %.2f x (aim 2)  %zu lines, %zu KB  (first %.1f ms; "
                "taken %.1f, list %.1f, lines %.1f, bytes %.1f ms)\n",
                out, plain, out / plain, output.size(), bytes.size() >> 10, first, takenMs, listMs, linesMs, bytesMs);
  }

  // 8. The web publication's walks, newest first, against the plain read of
  // the blocks they touched.
  {
    struct Walk {
      const char* name;
      int limit;
      bool index;  // webindex.txt, else index.txt from 2001
    };
    for (const Walk& w : {Walk{"web index", std::min(50000, std::max(1, records / 2)), true},
                          Walk{"web search", 20000, false}}) {
      double gap = 0;
      int seen = 0;
      Clock::time_point at = Clock::now();
      cs::WebWalk walk;
      walk.stateBlocks = blocks.Lines();
      walk.yield = [&](int entries, int) {
        const Clock::time_point now = Clock::now();
        gap = std::max(gap, std::chrono::duration<double, std::milli>(now - at).count());
        at = now;
        seen = entries;
      };
      text::StringList out;
      int rc = 0;
      const double ms = Best([&] {
        at = Clock::now();
        rc = w.index ? cs::BuildWebIndex(walk, w.limit, out) : cs::BuildWebSearchData(walk, 2001, w.limit, out);
      });
      const RawRead raw = RawReadNewest(blocks, seen);
      // Where the time goes: the same entries' two reads through the walk
      // readers alone (and through the one-record readers, which look each
      // block up again for every record), then with the field parses.
      const auto newest = [&](auto&& each) {
        int left = seen;
        for (auto b = blocks.Lines().rbegin(); b != blocks.Lines().rend() && left > 0; ++b) {
          const int k = int(cs::LeadingNumber(*b));
          for (int s = 999; s >= 0 && left > 0; --s, --left) each(k * 1000 + s + 1);
        }
      };
      runtime::RecordMemo holding, bib;
      cs::CatalogueFields fields;
      const double reads = Time([&] {
        runtime::RecordWalkReader holdings(runtime::RecordKind::kHolding), bibs(runtime::RecordKind::kBib);
        newest([&](int32_t n) {
          holdings.Read(n, holding, runtime::kCatalogueHoldingRead);
          bibs.Read(n, bib, runtime::kCatalogueBibRead);
        });
      });
      const double oneByOne = Time([&] {
        newest([&](int32_t n) {
          runtime::ReadHoldingRecord(n, holding, runtime::kCatalogueHoldingRead);
          runtime::ReadBibRecord(n, bib, runtime::kCatalogueBibRead);
        });
      });
      const double parsed = Time([&] {
        runtime::RecordWalkReader holdings(runtime::RecordKind::kHolding), bibs(runtime::RecordKind::kBib);
        newest([&](int32_t n) {
          cs::ClearCatalogueFields(fields);
          if (holdings.Read(n, holding, runtime::kCatalogueHoldingRead) == 0) cs::ParseHoldingFields(holding.memo, fields);
          if (bibs.Read(n, bib, runtime::kCatalogueBibRead) == 0) cs::ParseBibFields(bib.memo, fields, cs::kListPrice);
        });
      });
      std::printf("%-14s %9.1f ms, raw read %.1f ms (%d blocks, %zu MB): %.2f x (aim 3)  limit %d, %d entries, %d lines%s\n",
                  w.name, ms, raw.ms, raw.blocks, raw.bytes >> 20, ms / raw.ms, w.limit, seen,
                  out.Count() - (w.index ? 2 : 0), rc == 0 ? "" : " (none)");
      std::printf("               the reads alone %.1f ms (%.2f x raw read; one record at a time %.1f ms), with the field "
                  "parses %.1f ms\n",
                  reads, reads / raw.ms, oneByOne, parsed);
      std::printf("               yields longest interval %.1f ms (aim 100)\n", gap);
    }
  }

  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("peak memory    %ld MB\n", usage.ru_maxrss / 1024);
  return result.count == records && result.load.size() == size_t(records) ? 0 : 1;
}

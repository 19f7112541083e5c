// The keyword search on a synthetic catalogue against SQLite FTS5 (trigram
// tokenizer, in memory) over the same records' texts: a fixed set of
// phrases through the key extraction, the index search and the ordering,
// each timed, and one phrase of many hits with no limits, its titles, its
// ordering and the fill of a list box in the form model, beside FTS5
// returning as many rows with their texts. The index tree is made by the
// index builder from the written records. Then the full-text and the
// classification scans over the same block files, as ratios to a plain
// sequential read of those files in the same run.
//
//   bench_search [records, default 100000] [rounds, default 1]
// More rounds repeat the timed searches (for a profiler); every round's
// times count.
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "maintenance/index/index_build_run.h"
#include "maintenance/index/index_dictionaries.h"
#include "maintenance/index/index_writer.h"
#include "platform/fs/files.h"
#include "platform/text/codec.h"
#include "platform/text/search.h"
#include "platform/text/unicode.h"
#include "platform/ui/application.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/headless.h"
#include "runtime/records/catalogue_records.h"
#include "runtime/records/control_record.h"
#include "runtime/index/index_tree.h"
#include "runtime/records/record_state.h"
#include "search/skensaku/full_text_search.h"
#include "search/skensaku/hit_order.h"
#include "search/skensaku/index_search.h"
#include "search/skensaku/search_keys.h"
#include "testkit/synthetic_catalogue.h"
#include "testkit/temp_drive.h"

namespace {

using Clock = std::chrono::steady_clock;
using Texts = std::vector<std::u16string>;
namespace sk = search::skensaku;

double Ms(Clock::time_point from) { return std::chrono::duration<double, std::milli>(Clock::now() - from).count(); }
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

class ListForm : public ui::Form {
 public:
  explicit ListForm(ui::Application& app) : ui::Form(app, u"ListForm") {}
  ui::ListBox LBitiran{this, u"LBitiran"};
};

}  // namespace

int main(int argc, char** argv) {
  const int records = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1;
  testkit::TempDrive drive;
  testkit::CreateCatalogueFolders();
  auto start = Clock::now();
  const std::vector<testkit::SyntheticRecord> catalogue = testkit::WriteSyntheticCatalogue({.records = records});
  const double written = Ms(start);

  maintenance::index::EnsureIndexRoot();
  maintenance::index::IndexDictionaries indexDictionaries;
  indexDictionaries.Load();
  runtime::OperationLog log;
  maintenance::index::IndexRunSink sink;
  maintenance::index::IndexBuildRun run(indexDictionaries, log, sink);
  start = Clock::now();
  run.BuildKeywordIndex(1, records, true);
  const double built = Ms(start);

  sqlite3* db = nullptr;
  sqlite3_open(":memory:", &db);
  sqlite3_exec(db, "CREATE VIRTUAL TABLE books USING fts5(body, tokenize='trigram')", nullptr, nullptr, nullptr);
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO books(rowid, body) VALUES(?, ?)", -1, &insert, nullptr);
  for (size_t i = 0; i < catalogue.size(); ++i) {
    const testkit::SyntheticRecord& r = catalogue[i];
    const std::string body = text::ToUtf8(r.title + u" " + r.author + u" " + r.publisher + u" " + r.subject);
    sqlite3_bind_int64(insert, 1, static_cast<sqlite3_int64>(i + 1));
    sqlite3_bind_text(insert, 2, body.data(), static_cast<int>(body.size()), SQLITE_TRANSIENT);
    sqlite3_step(insert);
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_stmt* match = nullptr;
  sqlite3_prepare_v2(db, "SELECT rowid, body FROM books WHERE books MATCH ?", -1, &match, nullptr);
  // A phrase of fewer than three characters has no trigram of its own, and
  // this SQLite's trigram LIKE finds nothing for it (before 3.42): the index
  // answers it through its own terms, every trigram that holds the phrase
  // (from its vocabulary table), matched as one OR query.
  sqlite3_exec(db, "CREATE VIRTUAL TABLE terms USING fts5vocab(books, 'row')", nullptr, nullptr, nullptr);
  sqlite3_stmt* holding = nullptr;
  sqlite3_prepare_v2(db, "SELECT term FROM terms WHERE instr(term, ?) > 0", -1, &holding, nullptr);
  // Rows of FTS5 for a phrase, texts read.
  auto fts = [&](const std::u16string& phrase, size_t& bytes) {
    std::string arg = "\"" + text::ToUtf8(phrase) + "\"";
    if (phrase.size() < 3) {
      const std::string part = text::ToUtf8(phrase);
      sqlite3_bind_text(holding, 1, part.data(), static_cast<int>(part.size()), SQLITE_TRANSIENT);
      arg.clear();
      while (sqlite3_step(holding) == SQLITE_ROW) {
        std::string term(reinterpret_cast<const char*>(sqlite3_column_text(holding, 0)));
        for (size_t at = 0; (at = term.find('"', at)) != std::string::npos; at += 2) term.insert(at, 1, '"');
        if (!arg.empty()) arg += " OR ";
        arg += "\"" + term + "\"";
      }
      sqlite3_reset(holding);
      if (arg.empty()) return 0;
    }
    sqlite3_bind_text(match, 1, arg.data(), static_cast<int>(arg.size()), SQLITE_TRANSIENT);
    int rows = 0;
    while (sqlite3_step(match) == SQLITE_ROW) {
      ++rows;
      bytes += static_cast<size_t>(sqlite3_column_bytes(match, 1));
    }
    sqlite3_reset(match);
    return rows;
  };

  sk::SearchDictionaries dictionaries;
  dictionaries.keys.LoadDropWordDictionary();
  const sk::SearchOptions options{.AutoSplit = 1, .UseKanaWordDictionary = 1, .UseCompoundDictionary = 1};
  const Texts phrases = {u"日本",       u"宇宙",       u"歴史",   u"科学",     u"図書館",     u"物語",
                         u"動物",       u"地球",       u"音楽",   u"恐竜",     u"佐藤",       u"鈴木",
                         u"高橋",       u"宇宙の",     u"日本の", u"講談社",   u"ロボット",   u"ものがたり",
                         u"星座",       u"宇宙/科学", u"日本/歴史", u"動物の冒険", u"佐藤/音楽", u"海洋/探検"};
  std::vector<double> ours, theirs, lookUps;
  std::vector<double> oursShort, oursLong, theirsShort, theirsLong;  // phrases of two units, and longer
  size_t bytes = 0;
  // The index tree's own look-ups of a phrase's keys, timed apart, so that
  // the search's share of its time shows.
  auto timeLookUps = [&](const text::StringList& keys) {
    const auto from = Clock::now();
    Texts cut;
    for (const std::u16string& k : keys.Lines())
      if (k.size() >= 2) cut.push_back(k.substr(0, runtime::kMaxIndexKeyUnits));
    // As the search looks them up: keys sharing a bucket share its read.
    std::vector<std::vector<runtime::IndexHit>> found;
    std::vector<int> codes;
    runtime::LookUpIndexKeys(cut, found, codes);
    return Ms(from);
  };
  // One search of a phrase outside the set first, on both sides, so that
  // neither pays for its libraries' first use (code pages, collation).
  {
    text::StringList keys;
    const int n = sk::ExtractKeys(dictionaries, options, sk::NormaliseSearchText(u"絵本"), keys);
    sk::HitLists hits;
    sk::IndexSearch(keys, n, options, 1000, {}, hits);
    sk::OrderHits(hits, sk::kOrderByTitle, 30, 1000);
    fts(u"絵本", bytes);
    fts(u"ものがたり", bytes);
  }
  for (int round = 0; round < rounds; ++round) {
    for (const std::u16string& phrase : phrases) {
      start = Clock::now();
      text::StringList keys;
      const int n = sk::ExtractKeys(dictionaries, options, sk::NormaliseSearchText(phrase), keys);
      sk::HitLists hits;
      sk::IndexSearch(keys, n, options, 1000, {}, hits);
      const std::vector<std::u16string> rows = sk::OrderHits(hits, sk::kOrderByRate, 30, 1000);
      ours.push_back(Ms(start));
      lookUps.push_back(timeLookUps(keys));
      start = Clock::now();
      fts(phrase, bytes);
      theirs.push_back(Ms(start));
      (phrase.size() < 3 ? theirsShort : theirsLong).push_back(theirs.back());
      (phrase.size() < 3 ? oursShort : oursLong).push_back(ours.back());
    }
  }

  // One phrase of many hits, no limits, into a list box of the form model.
  ui::Application app(std::make_unique<ui::HeadlessBackend>());
  ListForm& form = app.CreateForm<ListForm>();
  const std::u16string many = u"日本";
  start = Clock::now();
  text::StringList keys;
  const int n = sk::ExtractKeys(dictionaries, options, sk::NormaliseSearchText(many), keys);
  const double extracted = Ms(start);
  sk::HitLists hits;
  const int found = sk::IndexSearch(keys, n, options, 0, {}, hits);
  const double searched = Ms(start);
  const std::vector<std::u16string> ordered = sk::OrderHits(hits, sk::kOrderByRate, 0, 0);
  const double orderedAt = Ms(start);
  form.LBitiran.SetItems(ordered);
  const double manyOurs = Ms(start);
  const double manyLookUps = timeLookUps(keys);
  // The other two orders of the same hits.
  start = Clock::now();
  const size_t byNumber = sk::OrderHits(hits, sk::kOrderByNumber, 0, 0).size();
  const double numberOrder = Ms(start);
  start = Clock::now();
  const size_t byTitle = sk::OrderHits(hits, sk::kOrderByTitle, 0, 0).size();
  const double titleOrder = Ms(start);
  start = Clock::now();
  const int manyRows = fts(many, bytes);
  const double manyTheirs = Ms(start);
  sqlite3_finalize(match);
  sqlite3_finalize(holding);
  sqlite3_close(db);

  std::vector<double> rest;  // ours less the look-ups
  for (size_t i = 0; i < ours.size(); ++i) rest.push_back(std::max(0.0, ours[i] - lookUps[i]));
  const double oursMax = *std::max_element(ours.begin(), ours.end());
  const double theirsMax = *std::max_element(theirs.begin(), theirs.end());
  std::printf("records %d: written %.0f ms, index built %.0f ms (%d indexed)\n", records, written, built,
              run.RecordCount());
  std::printf("phrases (%zu): ours median %.3f ms, max %.3f ms; FTS5 median %.3f ms, max %.3f ms; max ours/FTS5 %.2f\n",
              phrases.size(), Median(ours), oursMax, Median(theirs), theirsMax, oursMax / theirsMax);
  auto most = [](const std::vector<double>& v) { return v.empty() ? 0.0 : *std::max_element(v.begin(), v.end()); };
  std::printf("  two-unit phrases (%zu, FTS5 through every trigram holding them): ours median %.3f ms, max %.3f ms; "
              "FTS5 median %.3f ms, max %.3f ms\n",
              oursShort.size() / static_cast<size_t>(rounds), Median(oursShort), most(oursShort), Median(theirsShort),
              most(theirsShort));
  std::printf("  longer phrases (%zu, FTS5 MATCH of the phrase): ours median %.3f ms, max %.3f ms; "
              "FTS5 median %.3f ms, max %.3f ms\n",
              oursLong.size() / static_cast<size_t>(rounds), Median(oursLong), most(oursLong), Median(theirsLong),
              most(theirsLong));
  const size_t slowest = size_t(std::max_element(ours.begin(), ours.end()) - ours.begin());
  std::printf("  slowest \"%s\": %.3f ms, its look-ups %.3f ms\n", text::ToUtf8(phrases[slowest % phrases.size()]).c_str(),
              ours[slowest], lookUps[slowest]);
  std::printf("  of which the index tree's look-ups: median %.3f ms, max %.3f ms; the rest: median %.3f ms, max %.3f ms\n",
              Median(lookUps), *std::max_element(lookUps.begin(), lookUps.end()), Median(rest),
              *std::max_element(rest.begin(), rest.end()));
  std::printf("\"%s\" without limits: %d hits, %d rows listed in %.1f ms; FTS5 %d rows with texts in %.1f ms; "
              "ours/FTS5 %.2f\n",
              text::ToUtf8(many).c_str(), found, form.LBitiran.Count(), manyOurs, manyRows, manyTheirs,
              manyOurs / manyTheirs);
  std::printf("  of which: keys %.1f ms, index search with titles %.1f ms (its look-ups %.1f ms), ordering %.1f ms, "
              "list fill %.1f ms\n",
              extracted, searched - extracted, manyLookUps, orderedAt - searched, manyOurs - orderedAt);
  std::printf("  in number order %zu rows in %.1f ms, in title order %zu rows in %.1f ms\n", byNumber, numberOrder,
              byTitle, titleOrder);

  // The scans of the block files against reading them whole, best of three.
  const int highest = (records - 1) / 1000;
  auto best = [](const auto& run) {
    double ms = 1e300;
    for (int i = 0; i < 3; ++i) {
      const auto from = Clock::now();
      run();
      ms = std::min(ms, Ms(from));
    }
    return ms;
  };
  size_t readBytes = 0;
  const double plainRead = best([&] {
    std::string block;
    for (int b = 0; b <= highest; ++b)
      if (fs::ReadFile(runtime::BlockFilePath(runtime::RecordKind::kBib, b), block) == fs::kOk) readBytes += block.size();
  });
  const double plainBoth = best([&] {
    std::string block;
    for (int b = 0; b <= highest; ++b)
      for (runtime::RecordKind kind : {runtime::RecordKind::kBib, runtime::RecordKind::kHolding})
        if (fs::ReadFile(runtime::BlockFilePath(kind, b), block) == fs::kOk) readBytes += block.size();
  });
  int fullHits = 0, holdingHits = 0, classRows = 0;
  sk::CatalogueScan scan;
  scan.highestBlock = highest;
  text::StringList fullKeys;
  const int fullN = sk::ExtractKeys(dictionaries, options, sk::NormaliseSearchText(u"宇宙の科学"), fullKeys);
  const double fullText = best([&] { fullHits = sk::FullTextScan(scan, fullKeys, fullN, hits); });
  scan.holdings = true;
  const double withHoldings = best([&] { holdingHits = sk::FullTextScan(scan, fullKeys, fullN, hits); });
  scan.holdings = false;
  std::vector<std::u16string> classRowTexts;
  const double classScan =
      best([&] { classRows = sk::ClassScan(scan, sk::NormaliseClassSearchKey(u"４８"), hits, classRowTexts); });
  std::printf("plain read of %d block files: %.1f ms (with the holdings blocks %.1f ms)\n", highest + 1, plainRead,
              plainBoth);
  std::printf("full text \"宇宙の科学\" (%d keys): %d hits in %.1f ms, read x%.2f; with the holdings %d hits in %.1f ms, "
              "read x%.2f\n",
              fullKeys.Count(), fullHits, fullText, fullText / plainRead, holdingHits, withHoldings,
              withHoldings / plainBoth);
  std::printf("classification \"４８\": %d rows in %.1f ms, read x%.2f\n", classRows, classScan, classScan / plainRead);
  return found > 0 && readBytes > 0 ? 0 : 1;
}

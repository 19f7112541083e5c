/*
 * Carries out one index build from the inputs of the form. Start checks the number range, records
 * the chosen options, clears the index if asked, has BuildKeywordIndex do the work and then writes
 * the totals to the operation log, the run log and a summary file. BuildKeywordIndex reads
 * bibliographic and holding records in blocks of 1000, turns each pair into keys and passes them
 * to an IndexWriter, whose Flush ends the writing. The two share the item choice, options,
 * counters, log lines and rejected kanji, which Start resets before the build. Progress and
 * messages go out through the sink.
 */
#include "maintenance/index/index_build_run.h"

#include <algorithm>

#include "maintenance/index/record_fields.h"
#include "platform/fs/files.h"
#include "platform/proc/clock.h"
#include "platform/proc/shutdown.h"
#include "platform/text/codec.h"
#include "platform/text/compare.h"
#include "platform/text/search.h"
#include "runtime/records/catalogue_record.h"
#include "runtime/records/catalogue_records.h"
#include "runtime/index/index_tree.h"
#include "runtime/files/result.h"

namespace maintenance::index {
namespace {

// The least time between two unforced event pumps, so that a fast record loop does not spend its
// time on the window.
constexpr int64_t kEventsEveryMs = 50;
constexpr std::u16string_view kUnregistered = u"未登録資料";

// The run log's line per checked item, in item order.
constexpr std::u16string_view kItemLines[kIndexItemCount] = {
    u"　タイトル", u"　タイトルヨミ", u"　シリーズ", u"　シリーズヨミ", u"　著者",
    u"　著者ヨミ", u"　件名",         u"　件名ヨミ", u"　分類番号",     u"　ISBN(JAN)",
    u"　全国書誌番号", u"　内容",     u"　出版者",   u"　原書名",       u"　収録作品",
    u"　著者詳細", u"　一般注記",     u"　原簿番号", u"　受入年月日",   u"　追加データ"};

// Leading decimal digits, 0 when there are none (and never past 32 bits).
int64_t NumberOf(std::u16string_view s) {
  // Reading stops at the first character that is no digit: "12a3" gives 12 and "-5" gives 0, which
  // Start refuses. The cap is applied after each digit, so the 64-bit product cannot overflow
  // however long the text is.
  int64_t value = 0;
  for (char16_t c : s) {
    if (c < u'0' || c > u'9') break;
    value = std::min<int64_t>(value * 10 + (c - u'0'), INT32_MAX);
  }
  return value;
}

// The last line gets its line end too, and an empty list gives an empty text.
std::u16string Joined(const std::vector<std::u16string>& lines) {
  std::u16string out;
  for (const std::u16string& line : lines) {
    out += line;
    out += u"\r\n";
  }
  return out;
}

int SaveLines(std::u16string_view path, const std::vector<std::u16string>& lines) {
  return fs::WriteFile(path, text::ToCp932(Joined(lines)));
}

std::u16string OnOff(bool on) { return on ? u"有効" : u"無効"; }

}  // namespace

std::u16string WaitingForTreeText(std::u16string_view holder) {
  // The terminal is the part before the first comma: "3,x" gives 3. Without a comma find returns
  // npos and the whole text is taken.
  const std::u16string_view terminal = holder.substr(0, holder.find(u','));
  return u"端末" + std::u16string(terminal) + u"がインデックスを更新中です。終わるのを待っています・・・";
}

IndexBuildRun::IndexBuildRun(IndexDictionaries& dictionaries, const runtime::OperationLog& log, IndexRunSink& sink)
    : dictionaries_(dictionaries), log_(log), sink_(sink) {
  // The date is taken once, at construction. A run that passes midnight therefore keeps one log
  // file name, which Start needs when it reads its own log back.
  MakeDateTexts();
}

void IndexBuildRun::MakeDateTexts() {
  const text::DateTime now = proc::TheClock().Now();
  dateText_ = text::IntToText(now.year) + u"/" + text::IntToText(now.month) + u"/" + text::IntToText(now.day);
  compactDate_ = text::IntToText(now.year) + text::IntToText(now.month) + text::IntToText(now.day);
}

std::u16string IndexBuildRun::StampRunTime(bool end) {
  std::u16string time = text::FormatHms(proc::TheClock().Now());
  (end ? endTime_ : startTime_) = time;
  return time;
}

std::u16string IndexBuildRun::RunLogPath() const {
  return std::u16string(runtime::kIndexRoot) + u"\\mkindexlog_" + compactDate_ + u".txt";
}

// Rewrites the whole file from runLog_; nothing is appended on disk.
int IndexBuildRun::SaveRunLog() const { return SaveLines(RunLogPath(), runLog_); }

void IndexBuildRun::Pending(bool force) {
  const int64_t now = proc::TheClock().MonotonicMs();
  // A negative lastEventsMs_ means that no pump has happened yet, so the first call goes through.
  // A forced call also restarts the interval.
  if (!force && lastEventsMs_ >= 0 && now - lastEventsMs_ < kEventsEveryMs) return;
  lastEventsMs_ = now;
  sink_.HandlePendingEvents();
}

// Returns -1 for a refused number, the negative code of a failed clearing, and otherwise 0.
// Trouble during the build itself is reported through the log and the sink, not by this result.
// The texts in the inputs may be changed: a refused one is emptied, and reversed ones are
// exchanged.
int IndexBuildRun::Start(IndexRunInputs& in) {
  // Items of an earlier run must not stay on, since the loop below sets the chosen ones and clears
  // none.
  items_.on.fill(false);
  StampRunTime(false);
  const int64_t first = NumberOf(in.startText);
  if (first <= 0) {
    in.startText.clear();
    sink_.RefuseEdit(RunEdit::kStart);
    return -1;
  }
  const int64_t last = NumberOf(in.endText);
  if (last <= 0) {
    in.endText.clear();
    sink_.RefuseEdit(RunEdit::kEnd);
    return -1;
  }
  // The casts lose nothing because NumberOf stops at INT32_MAX. A start of 9 with an end of 3
  // becomes 3 to 9, in the edits and in the log as well; equal numbers make a run of one record.
  int32_t a = static_cast<int32_t>(first), b = static_cast<int32_t>(last);
  if (b < a) {
    std::swap(a, b);
    in.startText = text::IntToText(a);
    in.endText = text::IntToText(b);
    sink_.ShowEdits(in.startText, in.endText);
  }
  // Only the options' memory for the next start: a damaged file stays and
  // the run goes on.
  if (WriteIndexBuildFlags(in.tankanzi, in.izitai, in.minimum) < 0) {
    log_.WriteLog({6, u"131", u"008", u"設定ファイル更新・失敗", std::u16string(kIndexBuildFlagsFile)});
  }

  // Assignment, not appending: a second run on the same object begins its log afresh.
  runLog_ = {dateText_, u"開始番号：" + in.startText, u"終了番号：" + in.endText};
  if (in.initial) runLog_.push_back(u"作成前に初期化を実行");
  runLog_.push_back(in.select ? u"項目を指定してインデックスを作成" : u"標準項目でインデックスを作成");
  for (int n = 0; n < kIndexItemCount; ++n) {
    if (!in.items[n]) continue;
    items_.Set(n, true);
    runLog_.emplace_back(kItemLines[n]);
  }
  if (in.tankanzi) runLog_.push_back(u"単漢字のインデックスを作成する");
  if (in.izitai) runLog_.push_back(u"異字体辞書を使用して作成する");
  if (in.shutdown) runLog_.push_back(u"終了後シャットダウンする");
  runLog_.push_back(u"開始時刻：" + startTime_);
  SaveRunLog();

  // BuildKeywordIndex adds to these counters and lists and reads these options, so they are set
  // before it is called.
  keyCount_ = 0;
  recordCount_ = 0;
  cblog_.clear();
  rejected_.clear();
  options_.minimum = in.minimum;
  options_.tankanzi = in.tankanzi;
  izitai_ = in.izitai;
  sink_.SetBusy(true);
  if (in.initial) {
    log_.WriteLog({1, u"112", u"005", u"", u""});
    sink_.ShowLabel(RunLabel::kTaskMessage, u"インデックスを初期化中です・・・");
    const int rc = ClearIndexTree(log_, removeTree);
    // A failed clearing ends the run before any key is written, and the busy state has to be
    // lifted on this way out too.
    if (rc < 0) {
      sink_.ShowMessage(u"インデックスを初期化できませんでした！");
      sink_.SetBusy(false);
      return rc;
    }
    // The log file lies under the index root that was just cleared, so it is written again from
    // memory.
    SaveRunLog();
  }
  if (in.nationalInitial) {
    log_.WriteLog({1, u"113", u"005", u"", u""});
    sink_.ShowLabel(RunLabel::kTaskMessage, u"インデックスを初期化中です・・・");
    ClearNationalIndex(log_, [this](std::u16string_view folder) {
      // Forced, so the window is served at each folder reported, whatever the time since the last
      // pump.
      Pending(true);
      sink_.ShowLabel(RunLabel::kTitle, folder);
    });
  }
  sink_.ShowLabel(RunLabel::kTaskMessage, u"インデックスを作成中です・・・");
  BuildKeywordIndex(a, b, in.noMessages);
  if (in.converterMode) {
    log_.WriteLog({1, u"111", u"005", u"", u""});
    fs::WriteFile(kConverterMarkerFile, text::ToCp932(dateText_ + u"\r\n"));
  }
  sink_.ShowLabel(RunLabel::kTaskMessage, u"インデックス再構築を終了しました。");
  sink_.SetBusy(false);
  StampRunTime(true);

  // What is on disk takes the place of the lines in memory, so lines added to the file meanwhile
  // are kept. When it is gone or cannot be read, runLog_ stands as it was and the totals still get
  // written.
  if (fs::FileExists(RunLogPath())) {
    text::StringList saved;
    if (fs::LoadStringList(RunLogPath(), saved) >= 0) runLog_ = saved.Lines();
  }
  runLog_.push_back(u"終了時刻：" + endTime_);
  runLog_.push_back(u"処理資料数：" + text::IntToText(recordCount_));
  runLog_.push_back(u"作成インデックス数：" + text::IntToText(keyCount_));
  SaveRunLog();

  // Each row serves twice: as a record of the operation log and as a line "name//value" of the
  // summary file.
  struct Row {
    const char16_t* event;
    const char16_t* code;
    const char16_t* name;
    std::u16string value;
  };
  // Built after the end time is stamped and the counters are final, because the values are copied
  // here.
  const Row rows[] = {
      {u"114", u"008", u"インデックス構築・開始時刻", startTime_},
      {u"115", u"009", u"インデックス構築・終了時刻", endTime_},
      {u"116", u"008", u"インデックス構築・開始番号", in.startText},
      {u"117", u"008", u"インデックス構築・終了番号", in.endText},
      {u"118", u"008", u"インデックス構築・初期化実行", OnOff(in.initial)},
      {u"119", u"008", u"インデックス構築・範囲指定", OnOff(in.select)},
      {u"120", u"008", u"インデックス構築・シャットダウン", OnOff(in.shutdown)},
      {u"121", u"008", u"インデックス構築・全国初期化実行", OnOff(in.nationalInitial)},
      {u"122", u"008", u"インデックス構築・作成インデックス", text::IntToText(keyCount_)},
      {u"123", u"008", u"インデックス構築・処理資料", text::IntToText(recordCount_)},
      {u"124", u"009", u"インデックス構築・ログ数", text::IntToText(static_cast<int64_t>(cblog_.size()))},
  };
  std::vector<std::u16string> summary;
  for (const Row& row : rows) {
    log_.WriteLog({0, row.event, row.code, row.name, row.value});
    summary.push_back(std::u16string(row.name) + u"//" + row.value);
  }
  log_.WriteLog({0, u"125", u"009", u"インデックス構築・終了", u""});
  SaveLines(kSummaryFile, summary);

  // Comes last so that the logs and the summary are written before the machine may go down. The
  // rejected kanji get a file of their own here, even when there are none.
  if (in.shutdown) {
    SaveLines(kShutdownRejectedKanjiFile, rejected_);
    log_.WriteLog({0, u"126", u"009", u"インデックス構築・強制シャットダウン", u""});
    // Nothing to enable on this platform; the request is the configured command.
    const int rc = requestShutdown ? requestShutdown() : proc::RequestShutdown();
    if (rc != 0) sink_.ShowMessage(u"Error ExitWindowEx");
  }
  return 0;
}

// Expects 1 <= a <= b, as Start provides. The result is that of the writer's Flush. With quiet
// set, titles are not shown and the counts appear once, at the end.
int IndexBuildRun::BuildKeywordIndex(int32_t a, int32_t b, bool quiet) {
  log_.WriteLog({0, u"004", u"008", u"インデックス再構築", text::IntToText(a) + u"/" + text::IntToText(b)});
  IndexWriter writer;
  writer.terminal = terminal;
  writer.guardWaitMs = guardWaitMs;
  // An empty holder puts the normal progress text back; any other names the terminal being waited
  // for. The forced pump keeps the window alive during the wait.
  writer.guardWaiting = [this](std::u16string_view holder) {
    sink_.ShowLabel(RunLabel::kTaskMessage,
                    holder.empty() ? std::u16string(u"インデックスを作成中です・・・") : WaitingForTreeText(holder));
    Pending(true);
  };
  std::vector<std::u16string> basic, local;
  IndexRecordFields fields;
  RecordKeyViews keys;  // kept from record to record
  std::u16string varied;
  const runtime::SearchKey& rules = dictionaries_.Keys();
  auto showCounts = [&] {
    sink_.ShowLabel(RunLabel::kKeyCount, text::IntToText(keyCount_));
    sink_.ShowLabel(RunLabel::kRecordCount, text::IntToText(recordCount_));
  };
  auto failed = [&] { return !writer.Failures().empty(); };
  bool done = false;
  // Block k holds the numbers k*1000+1 to k*1000+1000, hence the -1: 1000 is in block 0 and 1001
  // in block 1. A range of 1500 to 2001 reads blocks 1 and 2. A failure of the writer stops both
  // loops.
  for (int k = (a - 1) / 1000; k <= (b - 1) / 1000 && !done && !failed(); ++k) {
    Pending(true);
    const std::u16string basicPath = runtime::BlockFilePath(runtime::RecordKind::kBib, k);
    // A block without a bibliographic file is passed over without a log line. One that cannot be
    // read, or whose holding file is absent or unreadable, is logged and skipped whole.
    if (!fs::FileExists(basicPath)) continue;
    if (runtime::ReadRecordBlock(runtime::RecordKind::kBib, k, basic) < 0) {
      log_.WriteLog({0, u"004", u"008", u"ファイルオープンエラー", basicPath});
      continue;
    }
    const std::u16string localPath = runtime::BlockFilePath(runtime::RecordKind::kHolding, k);
    if (!fs::FileExists(localPath) || runtime::ReadRecordBlock(runtime::RecordKind::kHolding, k, local) < 0) {
      log_.WriteLog({0, u"004", u"008", u"ファイルオープンエラー", localPath});
      continue;
    }
    for (int s = 0; s < 1000 && !failed(); ++s) {
      const int32_t n = k * 1000 + s + 1;
      if (n > b) {
        done = true;
        break;
      }
      // Fields are reused from record to record, so they are emptied first; otherwise a record
      // past the end of a block would show the title of the one before.
      ClearRecordFields(fields);
      const bool basicRead = static_cast<size_t>(s) < basic.size();
      // The record's own text unless the variants are to be replaced.
      auto textOf = [&](const std::u16string& record) -> std::u16string_view {
        if (!izitai_) return record;
        // Both records of a number share this buffer, so a returned view is good only until the
        // next call.
        varied = rules.NormaliseVariants(record);
        return varied;
      };
      if (basicRead && n >= a) {
        if (ParseIndexBasicRecord(textOf(basic[s]), items_, fields) < 0) continue;
      }
      if (n < a) continue;
      // A holding block may be shorter than the bibliographic one; the record is then indexed
      // without holding fields.
      if (static_cast<size_t>(s) < local.size()) ParseIndexLocalRecord(textOf(local[s]), items_, fields);
      if (fields.title1.empty()) continue;
      // Such a record leaves a line in the run's log lines and is not counted as processed.
      if (text::Contains(fields.title1, kUnregistered)) {
        cblog_.push_back(u"未登録資料（中止）：" + text::IntToText(n));
        sink_.AddLogLine(cblog_.back());
        continue;
      }
      Pending(false);
      sink_.ShowLabel(RunLabel::kCurrentNumber, text::IntToText(n));
      ++recordCount_;
      if (!quiet) sink_.ShowLabel(RunLabel::kTitle, fields.title1);
      MakeRecordKeys(fields, items_, options_, dictionaries_, keys);
      writer.WriteRecordKeyViews(n, keys.keys);
      keyCount_ += static_cast<int64_t>(keys.keys.size());
      for (std::u16string& kanji : keys.rejected) {
        // Each kanji is listed once however many records hold it.
        if (std::find(rejected_.begin(), rejected_.end(), kanji) == rejected_.end()) {
          rejected_.push_back(std::move(kanji));
        }
      }
      if (!quiet) showCounts();
    }
  }
  // Flush also runs after a loop that stopped early, and the figures, damaged buckets and failures
  // are read after it so that they include what it met.
  const int rc = writer.Flush();
  flushes_ = writer.Flushes();
  settleSeconds_ = writer.SettleSeconds();
  // Buckets that do not read as a bucket's text keep their bytes; each is
  // named in the log and counted among the run's log lines.
  damaged_ = static_cast<int>(writer.DamagedBuckets().size());
  for (const std::u16string& bucket : writer.DamagedBuckets()) {
    log_.WriteLog({7, u"005", u"008", u"インデックスファイル破損", bucket});
    cblog_.push_back(u"インデックスファイル破損：" + bucket);
    sink_.AddLogLine(cblog_.back());
  }
  // Asked over all failures at once, so that many locked buckets lead to one message.
  const bool busy = std::any_of(writer.Failures().begin(), writer.Failures().end(),
                                [](const IndexWriter::BucketFailure& f) { return f.code == runtime::kLockNotObtained; });
  if (busy) {
    log_.WriteLog({8, u"005", u"803", u"排他制御タイムオーバー", u"インデックス"});
    sink_.ShowMessage(u"他の端末がインデックスを更新中のため、処理を中止しました。");
  }
  // The guard was broken while this run stalled: nothing it held back was
  // written, and only a new run adds those lines.
  const bool lostGuard = std::any_of(writer.Failures().begin(), writer.Failures().end(),
                                     [](const IndexWriter::BucketFailure& f) { return f.code == runtime::kLockLost; });
  if (lostGuard) sink_.ShowMessage(kTreeLostMessage);
  if (failed()) {
    // The lowest record number among the failed buckets is reported: failures at 1200 and 845 give
    // 845. This covers the lock failures above as well.
    int32_t lost = INT32_MAX;
    for (const IndexWriter::BucketFailure& f : writer.Failures()) lost = std::min(lost, f.smallestRegno);
    log_.WriteLog({9, u"005", u"816", u"インデックス作成失敗！", text::IntToText(lost)});
    cblog_.push_back(u"インデックス作成失敗！ Num=" + text::IntToText(lost));
    sink_.AddLogLine(cblog_.back());
  }
  if (quiet) showCounts();

  text::SortTexts(rejected_);
  rejected_.erase(std::unique(rejected_.begin(), rejected_.end()), rejected_.end());
  sink_.ShowRejectedKanji(rejected_);
  // With nothing rejected, the file of an earlier run is left as it is.
  if (!rejected_.empty()) SaveLines(kRejectedKanjiFile, rejected_);
  return rc;
}

}  // namespace maintenance::index

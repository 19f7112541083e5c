// The build run of the index builder without its window: the start button's
// steps (numbers, options file, run log, clearing, build, summary, shutdown)
// and the build over a range of block files. What the window shows goes to
// an IndexRunSink; time comes from proc::TheClock().
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "maintenance/index/index_dictionaries.h"
#include "maintenance/index/index_settings.h"
#include "maintenance/index/index_writer.h"
#include "maintenance/index/key_makers.h"
#include "runtime/services/operation_log.h"

namespace maintenance::index {

inline constexpr std::u16string_view kSummaryFile = u"\\BXGYO\\BXLGS41\\make_indexs.txt";
inline constexpr std::u16string_view kConverterMarkerFile = u"\\BXIDX\\index_cvt_ok.txt";
inline constexpr std::u16string_view kRejectedKanjiFile = u"out_tankanzi.txt";  // program folder
inline constexpr std::u16string_view kShutdownRejectedKanjiFile = u"\\bxgyo\\bxi\\OUTtankanzi.txt";

// What a writer shows while it waits for the tree's guard, from the
// holder's line ("terminal,process").
std::u16string WaitingForTreeText(std::u16string_view holder);

// What the window reads when the start button is pressed.
struct IndexRunInputs {
  std::u16string startText;  // Estnum
  std::u16string endText;    // Eednum
  IndexItems items;          // the checked item boxes
  bool initial = false;      // CBinitial
  bool select = false;       // CBselect
  bool tankanzi = false;     // CBtankanzi
  bool izitai = false;       // CBizitai
  bool minimum = false;      // CBminimum
  bool shutdown = false;     // CBshutdown
  bool noMessages = false;   // CBnoMSG
  bool nationalInitial = false;  // CBzeninitial
  bool converterMode = false;    // started with "28 cvt"
};

enum class RunLabel { kTaskMessage, kCurrentNumber, kKeyCount, kRecordCount, kTitle };  // Ltaskmsg Lcznum Lindexnum Lsyoricount Lerrmsg
enum class RunEdit { kStart, kEnd };

// The window's side of a run; every call may be ignored.
class IndexRunSink {
 public:
  virtual ~IndexRunSink() = default;
  virtual void ShowEdits(std::u16string_view /*start*/, std::u16string_view /*end*/) {}
  virtual void RefuseEdit(RunEdit /*edit*/) {}  // emptied and focused
  virtual void ShowLabel(RunLabel /*label*/, std::u16string_view /*text*/) {}
  virtual void AddLogLine(std::u16string_view /*line*/) {}  // CBlog
  virtual void ShowRejectedKanji(const std::vector<std::u16string>& /*kanji*/) {}  // CBoutTAN, Ptankanzi
  virtual void ShowMessage(std::u16string_view /*text*/) {}  // Lmsg
  virtual void SetBusy(bool /*busy*/) {}
  virtual void HandlePendingEvents() {}
};

class IndexBuildRun {
 public:
  IndexBuildRun(IndexDictionaries& dictionaries, const runtime::OperationLog& log, IndexRunSink& sink);

  // The date texts of the program's start ("2020/2/29", "2020229").
  void MakeDateTexts();
  const std::u16string& DateText() const { return dateText_; }
  const std::u16string& CompactDateText() const { return compactDate_; }
  // "hh:mm:ss" now, kept as the start or the end time.
  std::u16string StampRunTime(bool end);

  // The start button. 0 after a run; -1 when a number was refused; the code
  // of a clearing that failed (the run then stops before building).
  int Start(IndexRunInputs& inputs);
  // The keys of every record from a to b into the tree. 0, or the code of
  // the first bucket that could not be saved.
  int BuildKeywordIndex(int32_t a, int32_t b, bool quiet);

  // This terminal, for the tree's guard, and how long a build waits for it.
  int32_t terminal = 0;
  int64_t guardWaitMs = runtime::kIndexGuardWaitMs;
  // Seams for tests: the tree removal of the clearing and the shutdown.
  RemoveTreeFunction removeTree;
  std::function<int()> requestShutdown;

  int64_t KeyCount() const { return keyCount_; }
  int RecordCount() const { return recordCount_; }
  // Of the last build: its writer's flushes and the time they spent
  // settling the written data on the drive.
  int Flushes() const { return flushes_; }
  // Buckets left as they were because their bytes were not a bucket's text.
  int DamagedBuckets() const { return damaged_; }
  double SettleSeconds() const { return settleSeconds_; }
  const std::vector<std::u16string>& LogLines() const { return cblog_; }
  const std::vector<std::u16string>& RejectedKanji() const { return rejected_; }
  std::u16string RunLogPath() const;

 private:
  void Pending(bool force);
  int SaveRunLog() const;

  IndexDictionaries& dictionaries_;
  const runtime::OperationLog& log_;
  IndexRunSink& sink_;
  IndexItems items_;
  KeyOptions options_;
  bool izitai_ = false;
  std::u16string dateText_, compactDate_, startTime_, endTime_;
  std::vector<std::u16string> runLog_;
  std::vector<std::u16string> cblog_;
  std::vector<std::u16string> rejected_;
  int64_t keyCount_ = 0;
  int recordCount_ = 0;
  int flushes_ = 0;
  int damaged_ = 0;
  double settleSeconds_ = 0;
  int64_t lastEventsMs_ = -1;
};

}  // namespace maintenance::index

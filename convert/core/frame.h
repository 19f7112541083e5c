// The converters' frame without a window: the start's reads, the markers
// the activation reads, the inspection and both halves of the conversion in
// their order, each step with its log lines, progress range, status text
// and marker. What it shows goes through FrameView, which the form
// implements; the steps come through the source version's interface.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "convert/core/log_texts.h"
#include "convert/core/new_arrivals.h"
#include "convert/core/run_state.h"
#include "convert/core/steps.h"
#include "convert/core/work_files.h"

namespace convert {

// The step rows, top to bottom, and the index row.
enum class Row { kFolders, kKihon, kSyosi, kSintyaku, kSaitouroku, kZtoukei, kUser, kKasidasi, kKasikiroku, kKtoukei,
                 kIndex };

class FrameView {
 public:
  virtual ~FrameView() = default;
  virtual void Log(std::u16string_view line) = 0;
  virtual std::u16string Status(Row row) const = 0;
  // Shown at once.
  virtual void SetStatus(Row row, std::u16string_view text) = 0;
  virtual void SetMessage(std::u16string_view text) = 0;
  virtual void SetHourglass(bool on) = 0;
  // The progress bar: shown at position 0 of `maximum`; a position; hidden.
  virtual void ShowRange(int32_t maximum) = 0;
  virtual void SetProgress(int32_t position, int32_t maximum) = 0;
  virtual int32_t ProgressMax() const = 0;
  virtual void HideProgress() = 0;
  virtual void RepaintWindow() = 0;
  virtual void ProcessMessages() = 0;
  virtual void AddNewArrivalChoices(const NewArrivalChoices& choices) = 0;
  // A step's message box; the step goes on when it is closed.
  virtual void ShowNotice(std::u16string_view) {}
  // Starts the collection statistics and waits: its code, -1 not started.
  virtual int RunCollectionStatistics() = 0;
};

class Frame {
 public:
  // One of the two step interfaces, by the state's source.
  Frame(RunState& state, V4Steps* v4, V32Steps* v32, FrameView& view);

  // The start's reads in their order, each logged, and the dates of the run
  // from `today` (after the school settings, whose years kept they use).
  void Start(const text::DateTime& today);

  // The markers the activation tests: "完了" on each row still at "－"
  // whose marker is there (what this run set stays). True when every step
  // marker is there; `index` tells the index marker.
  bool ScanMarkers(bool& index);

  // The inspection branch's steps and log lines; the counts and lists land
  // in the state.
  void Inspect();
  // The first half with the chosen new-arrival count, up to the
  // collection statistics and the closing lines.
  void FirstHalf(int32_t count);
  // The second half; the V4 statistics step unless `skipStatistics`.
  void SecondHalf(bool skipStatistics);

  // The step context: the state, the log, and the progress and pump that
  // reach the window at most every 50 ms (the last position always).
  StepContext Context();

 private:
  bool V4() const { return state_.source == Source::kV4; }
  void StepStart(const StepTexts& texts);
  void Fail(Row row, int32_t code);
  void Mark(Row row, Marker marker);
  void FinishStep(const StepResult& r, Row row, std::u16string_view doneText, Marker marker,
                  std::u16string_view endLine, bool writeMarker = true);
  void CountCollectionStatistics();

  RunState& state_;
  V4Steps* v4_;
  V32Steps* v32_;
  FrameView& view_;
  int64_t lastProgress_ = -1000, lastPump_ = -1000;
};

}  // namespace convert

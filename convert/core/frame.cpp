/*
 * Runs a conversion in a fixed order: settings and code tables at the start, an inspection of the
 * source, then two halves of conversion steps, all sharing one RunState. Inspect leaves counts and
 * lists in that state, and the two halves take their progress ranges from them, so it goes first.
 * A typical step begins with StepStart and ends with FinishStep, which shows the result and writes
 * a marker file on success. ScanMarkers later turns those markers back into finished rows. V4()
 * picks the step interface at each call.
 */
#include "convert/core/frame.h"

#include <utility>

#include "platform/fs/files.h"
#include "platform/proc/clock.h"
#include "platform/text/c_number.h"
#include "platform/text/search.h"

namespace convert {
namespace {

constexpr int kPatienceMs = 50;  // the window hears of a step at most this often

// The row that each step marker stands for. The index marker is not here because ScanMarkers
// treats it apart; a step marker without a pair would still be counted but would change no row.
constexpr std::pair<Marker, Row> kMarkerRows[] = {
    {Marker::kKihon, Row::kKihon},     {Marker::kSyosi, Row::kSyosi},     {Marker::kNbook, Row::kSintyaku},
    {Marker::kSaibook, Row::kSaitouroku}, {Marker::kZtoukei, Row::kZtoukei}, {Marker::kUser, Row::kUser},
    {Marker::kKasi, Row::kKasidasi},   {Marker::kKtoukei, Row::kKtoukei}, {Marker::kKkiroku, Row::kKasikiroku}};

}  // namespace

// The state and the view are held by reference and must outlive the frame. Every use of a step
// pointer is guarded by V4(), so the pointer for the other source is never followed.
Frame::Frame(RunState& state, V4Steps* v4, V32Steps* v32, FrameView& view)
    : state_(state), v4_(v4), v32_(v32), view_(view) {}

// The callbacks capture this frame, so a context must not outlive it. The two time stamps are
// members, so a fresh context does not restart the throttling.
StepContext Frame::Context() {
  return StepContext{
      .state = state_,
      .log = [this](std::u16string_view line) { view_.Log(line); },
      .progress =
          [this](int32_t position, int32_t maximum) {
            const int64_t now = proc::TheClock().MonotonicMs();
            // With the last update at 1000 ms, position 5 of 10 at 1030 ms is dropped, but 10 of
            // 10 at 1030 ms gets through, so the bar can reach its end.
            if (position < maximum && now - lastProgress_ < kPatienceMs) return;
            lastProgress_ = now;
            view_.SetProgress(position, maximum);
          },
      .pump =
          [this] {
            const int64_t now = proc::TheClock().MonotonicMs();
            // The pump has its own time stamp; a progress update just before does not hold back
            // the window's messages.
            if (now - lastPump_ < kPatienceMs) return;
            lastPump_ = now;
            view_.ProcessMessages();
          },
      .notify = [this](std::u16string_view message) { view_.ShowNotice(message); },
  };
}

void Frame::Start(const text::DateTime& today) {
  StepContext c = Context();
  auto logged = [this](std::u16string_view text, const StepResult& r) {
    view_.Log(std::u16string(text) + text::IntToText(r.value));
  };
  if (V4()) {
    logged(kLogSchoolRead, v4_->ReadV4SchoolSettings(c));
    InitConversionDates(state_, today);
    logged(kLogBaseRead, v4_->ReadV4BaseRecord(c));
    const std::pair<CodeTable, std::u16string_view> tables[] = {
        {CodeTable::kHimoku, kLogHimokuRead},   {CodeTable::kShop, kLogShopRead},
        {CodeTable::kUkeire, kLogUkeireRead},   {CodeTable::kSiryou, kLogSiryouRead},
        {CodeTable::kSyozoku, kLogSyozokuRead}, {CodeTable::kBetu, kLogBetuRead},
        {CodeTable::kTana, kLogTanaRead}};
    // A table's result only goes into its log line; the start goes on with the next table whatever
    // the value is.
    for (const auto& [table, text] : tables) logged(text, v4_->LoadCodeTable(c, table));
    (void)v4_->ListV4BibFiles(c);
  } else {
    logged(kLogSchoolRead, v32_->ReadV32SchoolSettings(c));
    InitConversionDates(state_, today);
    logged(kLogBaseRead, v32_->ReadV32BaseRecord(c));
    // Ukeire and siryou are left out: the V32 loader has no file path for these two tables.
    const std::pair<CodeTable, std::u16string_view> tables[] = {
        {CodeTable::kHimoku, kLogHimokuRead}, {CodeTable::kShop, kLogShopRead},
        {CodeTable::kSyozoku, kLogSyozokuRead}, {CodeTable::kBetu, kLogBetuRead},
        {CodeTable::kTana, kLogTanaRead}};
    for (const auto& [table, text] : tables) logged(text, v32_->LoadV32CodeTable(c, table));
  }
}

bool Frame::ScanMarkers(bool& index) {
  const std::span<const Marker> markers = StepMarkers(state_.source);
  size_t found = 0;
  for (Marker m : markers) {
    if (!MarkerExists(m)) continue;
    // A row this run has set keeps what it says ("新着データなし", a
    // failure, statistics not counted now) over a marker.
    for (const auto& [marker, row] : kMarkerRows)
      if (marker == m && view_.Status(row) == kNotRun) view_.SetStatus(row, kDone);
    // Counted whatever the row says, so a row marked for a rerun can still have its marker counted
    // here.
    ++found;
  }
  // The index marker goes to the caller through `index` and has no part in the return value.
  index = MarkerExists(Marker::kIndex);
  if (index && view_.Status(Row::kIndex) == kNotRun) view_.SetStatus(Row::kIndex, kDone);
  return found == markers.size();
}

// Turns the hourglass on, and FinishStep leaves it on; Inspect, CountCollectionStatistics and
// SecondHalf turn it off.
void Frame::StepStart(const StepTexts& t) {
  view_.Log(t.start);
  view_.SetMessage(t.running);
  view_.SetHourglass(true);
}

// Once the row holds the rerun text it is no longer at kNotRun, so ScanMarkers will not show it as
// done.
void Frame::Fail(Row row, int32_t code) {
  view_.Log(std::u16string(kLogStepFailed) + text::IntToText(code));
  view_.SetStatus(row, kRerunNeeded);
}

// A marker that cannot be written is a step not done: the next start would
// not find it.
void Frame::Mark(Row row, Marker marker) {
  const int rc = WriteMarker(MarkerPath(marker), state_.ConversionDate);
  if (rc != fs::kOk) Fail(row, rc);
}

// Fills the bar through the view directly, past the throttle. With `writeMarker` false the caller
// has to write the marker itself once the rest of the step's work has succeeded.
void Frame::FinishStep(const StepResult& r, Row row, std::u16string_view doneText, Marker marker,
                       std::u16string_view endLine, bool writeMarker) {
  view_.SetProgress(view_.ProgressMax(), view_.ProgressMax());
  if (r.failed) {
    // A step that could not write its targets is never shown done.
    Fail(row, r.value);
  } else {
    // The text is set before the marker is written, so that a failed write in Mark can replace it
    // with the rerun text.
    view_.SetStatus(row, doneText);
    if (writeMarker) Mark(row, marker);
  }
  view_.HideProgress();
  view_.Log(endLine);
}

void Frame::Inspect() {
  view_.Log(V4() ? kV4Texts.conversionStart : kV32Texts.conversionStart);
  view_.Log(kLogInspectionStart);
  view_.SetHourglass(true);
  // Rows go back to kNotRun, the one state that ScanMarkers may overwrite. The folder row is not
  // reset.
  for (Row row : {Row::kKihon, Row::kSyosi, Row::kSintyaku, Row::kSaitouroku, Row::kZtoukei, Row::kUser,
                  Row::kKasidasi, Row::kKasikiroku, Row::kKtoukei, Row::kIndex}) {
    if (!V4() && (row == Row::kSaitouroku || row == Row::kKtoukei)) continue;
    view_.SetStatus(row, kNotRun);
  }
  StepContext c = Context();
  // Stores the count and offers the choices made from it; FirstHalf takes a count as its argument.
  auto newArrivals = [&](int32_t m) {
    state_.NewArrivalCount = m;
    view_.AddNewArrivalChoices(NewArrivalChoicesOf(state_.source, m));
    view_.Log(std::u16string(kLogInspectionResult) + text::IntToText(m));
  };
  if (V4()) {
    StepStart(kInspectEntries);
    const int32_t n = v4_->CountEntryFiles(c).value;
    StepStart(kInspectBib);
    // Bounded by the reported count and by the list: with a count of 5 and 3 list entries, only 0
    // to 2 are scanned.
    for (int32_t i = 0; i < n && i < state_.LBzentoryList.Count(); ++i) {
      (void)v4_->ScanEntryFile(c, i);
      view_.RepaintWindow();
    }
    (void)v4_->DropDuplicateKeys(c);
    StepStart(kInspectNewArrivals);
    newArrivals(v4_->CountNewArrivals(c).value);
    StepStart(kInspectLending);
    // A second inspection counts afresh.
    state_.LBkasizfzd.Clear();
    state_.lending = {};
    for (int i = 0; i < state_.LBzfzd.Count(); ++i) {
      const std::u16string key = state_.LBzfzd[i];
      if (key.empty()) continue;
      // The key is one number split into two parts: "12345" is read as 12 and 345.
      const int32_t k = text::ToIntC(key);
      (void)v4_->ReadV4LendingState(c, k / 1000, k % 1000, 0);
    }
    StepStart(kInspectUsers);
    state_.UserCount = v4_->CountStudentUsers(c).value;
    StepStart(kInspectLendingRecords);
    state_.LendingRecordCount = v4_->CountLendingRecordLines(c).value;
    StepStart(kInspectStatistics);
    state_.StatisticsCount = v4_->CountStatisticsWork(c).value;
  } else {
    auto result = [this](int32_t value) { view_.Log(std::u16string(kLogInspectionResult) + text::IntToText(value)); };
    StepStart(kInspectV32Bib);
    result(v32_->ScanV32SyosiFiles(c).value);
    StepStart(kInspectNewArrivals);
    newArrivals(v32_->CountV32NewArrivals(c).value);
    StepStart(kInspectLending);
    result(v32_->ReadV32LendingFlags(c, 0).value);
    StepStart(kInspectUsers);
    state_.UserCount = v32_->CountV32Users(c).value;
    result(state_.UserCount);
    StepStart(kInspectLendingRecords);
    state_.LendingRecordCount = v32_->CountV32LendingRecords(c).value;
    result(state_.LendingRecordCount);
  }
  view_.SetHourglass(false);
  view_.SetMessage(kMsgInspected);
  if (!V4()) view_.Log(kLogInspectionEnd);
}

// A failed step does not stop the ones after it. Each step reports on its own row and a failed one
// writes no marker, so a rerun is asked for only where it is needed.
void Frame::FirstHalf(int32_t count) {
  StepContext c = Context();
  view_.Log(kLogConversionStart);
  StepStart(kStepFolders);
  CreateTargetFolders(state_.source, c.log);
  // Judged by whether the folders are there now, not by what the creation reported.
  view_.SetStatus(Row::kFolders, TargetFoldersPresent() ? kDone : kFoldersMissing);
  view_.Log(kStepFolders.end);

  StepStart(kStepBasic);
  view_.ShowRange(10);
  StepResult r;
  if (V4()) {
    r = v4_->ConvertBasicData(c);
  } else {
    r = v32_->ConvertBasicData(c);
    const StepResult tables = v32_->SaveCodeTables(c);
    // The tables are saved even after a failed conversion, but their result replaces `r` only when
    // the conversion itself succeeded, so the first failure is the one shown.
    if (!r.failed && tables.failed) r = tables;
  }
  FinishStep(r, Row::kKihon, kDone, Marker::kKihon, kStepBasic.end);

  StepStart(kStepBib);
  view_.ShowRange(V4() ? state_.LBzfzd.Count() : state_.LBznum.Count());
  r = V4() ? v4_->ConvertBibliographicData(c) : v32_->ConvertBibliographicData(c);
  if (V4()) {
    // The duplicate-copy files belong to the catalogue: its marker waits
    // for them.
    FinishStep(r, Row::kSyosi, kDone, Marker::kSyosi, kStepBib.end, false);
    const int copied = CopyDuplicateFiles(c.log);
    // Both parts must succeed: a good conversion with -1 copied asks for a rerun and writes no
    // marker, while 0 copied is a success and writes it.
    if (!r.failed && copied < 0) view_.SetStatus(Row::kSyosi, kRerunNeeded);
    if (!r.failed && copied >= 0) Mark(Row::kSyosi, Marker::kSyosi);
  } else {
    FinishStep(r, Row::kSyosi, kDone, Marker::kSyosi, kStepBib.end);
  }

  StepStart(kStepNewArrivals);
  view_.ShowRange(count);
  r = V4() ? v4_->ConvertNewArrivals(c, count) : v32_->ConvertNewArrivals(c, count);
  // Here 0 means done and another value shows the "none" text; the marker is written for both
  // unless the step failed.
  FinishStep(r, Row::kSintyaku, r.value == 0 ? kDone : kNoNewArrivals, Marker::kNbook, kStepNewArrivals.end);

  if (V4()) {
    StepStart(kStepReregistration);
    r = v4_->ConvertReregistration(c);
    FinishStep(r, Row::kSaitouroku, r.value == 0 ? kDone : kNoReregistration, Marker::kSaibook,
               kStepReregistration.end);
  }

  CountCollectionStatistics();
  view_.Log(kLogFirstHalfEnd);
  view_.SetMessage(kMsgContinue);
}

void Frame::CountCollectionStatistics() {
  // The marker read after the call must be this call's: an earlier run's
  // goes first, and one that cannot go leaves the count to a rerun.
  const std::u16string_view marker = MarkerPath(Marker::kZtoukei);
  // A marker that was not there is as good as deleted. The second test catches one that still
  // stands after the delete.
  if (const int rc = fs::DeleteFile(marker); (rc != fs::kOk && rc != fs::kNotFound) || MarkerExists(Marker::kZtoukei)) {
    view_.SetStatus(Row::kZtoukei, kRerunNeeded);
    view_.Log(std::u16string(kLogStatisticsMarkerKept) + std::u16string(marker) + u"／" + text::IntToText(rc));
    view_.Log(kLogStatisticsBroken);
    return;
  }
  view_.Log(kLogStatisticsCall);
  view_.SetMessage(kMsgCountStatistics);
  // The code returned by the call below is ignored; the marker alone decides the row.
  view_.SetHourglass(false);
  (void)view_.RunCollectionStatistics();
  // The marker says a count is complete, whoever wrote it when.
  if (MarkerExists(Marker::kZtoukei)) {
    view_.SetStatus(Row::kZtoukei, kDone);
    view_.Log(kLogStatisticsCalled);
  } else {
    view_.SetStatus(Row::kZtoukei, kRerunNeeded);
    view_.Log(kLogStatisticsBroken);
  }
}

void Frame::SecondHalf(bool skipStatistics) {
  StepContext c = Context();
  view_.Log(kLogSecondHalfStart);
  StepStart(kStepUsers);
  view_.ShowRange(state_.UserCount);
  StepResult r = V4() ? v4_->ConvertUsers(c) : v32_->ConvertUsers(c);
  // Unlike the new arrivals, a value above 0 means done here; without a failure, 0 still writes
  // the marker, with the kNoUsers text.
  FinishStep(r, Row::kUser, r.value > 0 ? kDone : kNoUsers, Marker::kUser, kStepUsers.end);

  StepStart(kStepLending);
  view_.ShowRange(state_.LBkasizfzd.Count());
  r = V4() ? v4_->ConvertLendingData(c) : v32_->ConvertLendingData(c);
  FinishStep(r, Row::kKasidasi, kDone, Marker::kKasi, kStepLending.end);

  StepStart(kStepLendingRecords);
  view_.ShowRange(state_.LendingRecordCount);
  r = V4() ? v4_->ConvertLendingRecords(c) : v32_->ConvertLendingRecords(c);
  FinishStep(r, Row::kKasikiroku, kDone, Marker::kKkiroku, kStepLendingRecords.end);

  if (V4()) {
    // Skipping leaves the row and its marker as they are; the bar is still hidden and the end line
    // still logged below.
    if (!skipStatistics) {
      StepStart(kStepLendingStatistics);
      view_.ShowRange(state_.StatisticsCount);
      r = v4_->ConvertLendingStatistics(c, 0);
      view_.SetProgress(view_.ProgressMax(), view_.ProgressMax());
      if (r.failed) {
        Fail(Row::kKtoukei, r.value);
      } else {
        view_.SetStatus(Row::kKtoukei, kDone);
        Mark(Row::kKtoukei, Marker::kKtoukei);
      }
    }
    view_.HideProgress();
    view_.Log(kLogLendingStatisticsEnd);
  }
  view_.SetHourglass(false);
  view_.Log(kLogSecondHalfEnd);
  view_.SetMessage(kMsgMakeIndex);
}

}  // namespace convert

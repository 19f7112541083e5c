/*
 * Looks after the files and folders around the conversion steps: it makes the target folders,
 * copies lending folders and numbered file pairs to their new places, writes and finds step
 * markers, and removes converted data. Removal goes in stages: PlanDeletion reads the drive into a
 * DeletionPlan, two functions put that plan into questions, and DeleteConvertedData works through
 * its folders. The marker times also serve PlanDeletion, which takes a catalogue file later than
 * the latest of them as a sign of use since the conversion.
 */
#include "convert/core/work_files.h"

#include <array>
#include <tuple>

#include "convert/core/log_texts.h"
#include "platform/fs/files.h"
#include "platform/text/codec.h"
#include "platform/text/c_number.h"
#include "platform/text/comma_text.h"
#include "platform/text/search.h"
#include "runtime/records/control_record.h"
#include "runtime/services/settings_readers.h"

namespace convert {
namespace {

// Indexed by a Marker's value in MarkerPath, so the order must follow the enum.
constexpr std::u16string_view kMarkerPaths[] = {
    u"\\BXGYO\\kihon_cvt_ok.txt", u"\\BXDAT\\syosi_cvt_ok.txt",  u"\\BXDAT\\nbook_cvt_ok.txt",
    u"\\BXDAT\\saibook_cvt_ok.txt", u"\\BXDAT\\ztoukei_cvt_ok.txt", u"\\BXGYO\\user_cvt_ok.txt",
    u"\\BXGYO\\kasi_cvt_ok.txt",  u"\\BXGYO\\ktoukei_cvt_ok.txt", u"\\BXGYO\\kkiroku_cvt_ok.txt",
    u"\\BXIDX\\index_cvt_ok.txt"};

constexpr Marker kV4Markers[] = {Marker::kKihon, Marker::kSyosi, Marker::kNbook, Marker::kSaibook, Marker::kZtoukei,
                                 Marker::kUser,  Marker::kKasi,  Marker::kKtoukei, Marker::kKkiroku};
// The older source has neither kSaibook nor kKtoukei. PlanDeletion looks only at the list of its
// source, so a marker left out here does not count towards the time of the last conversion.
constexpr Marker kV32Markers[] = {Marker::kKihon, Marker::kSyosi, Marker::kNbook, Marker::kZtoukei,
                                  Marker::kUser,  Marker::kKasi,  Marker::kKkiroku};

// The folders the V4.1 programs expect, parents first. The two top folders
// are made only for the older source, whose drive has neither; \BXGYO\BXI
// is where the basic-data step writes settings and code tables.
struct TargetFolder {
  std::u16string_view path;
  bool olderSourceOnly;
};
constexpr TargetFolder kTargetFolders[] = {
    {u"C:\\BX41LENV", false},        {u"C:\\BX41TMP", false},         {u"C:\\BX4FPTMP", false},
    {u"C:\\BX41LENV\\BXZ", false},   {u"\\BXDAT", true},              {u"\\BXDAT\\ZBDATA41", false},
    {u"\\BXDAT\\ZLDATA41", false},   {u"\\BXDAT\\BXZFLAG41", false},  {u"\\BXDAT\\複本41", false},
    {u"\\BXDAT\\廃棄41", false},     {u"\\BXGYO", true},              {u"\\BXGYO\\BXI", false},
    {u"\\BXGYO\\KIDOU41", false},    {u"\\BXGYO\\HAITA41", false},    {u"\\BXGYO\\BXLGS41", false},
    {u"\\BXGYO\\相互41", false},     {u"\\BXGYO\\KASIDASI", false},   {u"\\BXGYO\\KASIKIROKU_A", false},
    {u"\\BXGYO\\KASIKIROKU_B", false}, {u"\\BXGYO\\KASIKIROKU41", false}, {u"\\BXGYO\\KASITOUKEI41", false},
    {u"\\BXGYO\\KASIKOZIN41", false}, {u"\\BXGYO\\YOYAKU", false},    {u"\\BXGYO\\KAIKEI", false},
};

// TargetFoldersPresent wants all of these. They are fewer than the folders made, so its true says
// nothing about the rest, such as \BXGYO\YOYAKU.
constexpr std::u16string_view kActivationFolders[] = {
    u"\\BXDAT\\ZBDATA41",     u"\\BXDAT\\ZLDATA41",     u"\\BXDAT\\BXZFLAG41",    u"\\BXGYO\\KASIKIROKU_A",
    u"\\BXGYO\\KASIKIROKU_B", u"\\BXGYO\\KASIKIROKU41", u"\\BXGYO\\KASITOUKEI41", u"\\BXGYO\\KASIKOZIN41"};

// What a conversion writes, in the order of removal. \BXGYO\相互41 is not
// among them: it holds only the loan desk's own lists.
constexpr std::u16string_view kConvertedFolders[] = {
    u"\\BXDAT\\ZBDATA41",     u"\\BXDAT\\ZLDATA41",     u"\\BXDAT\\BXZFLAG41",    u"\\BXDAT\\複本41",
    u"\\BXDAT\\廃棄41",       u"\\BXGYO\\KASIKIROKU_A", u"\\BXGYO\\KASIKIROKU_B", u"\\BXGYO\\KASIKIROKU41",
    u"\\BXGYO\\KASITOUKEI41", u"\\BXGYO\\KASIKOZIN41"};
// Made empty by the conversion and filled by the discard program.
constexpr std::u16string_view kDiscardFolder = u"\\BXDAT\\廃棄41";
// The catalogue the conversion writes; a later write there is the school's.
constexpr std::u16string_view kCatalogueFolders[] = {u"\\BXDAT\\ZBDATA41", u"\\BXDAT\\ZLDATA41",
                                                     u"\\BXDAT\\BXZFLAG41"};

auto TimeKey(const text::DateTime& t) {
  return std::make_tuple(t.year, t.month, t.day, t.hour, t.minute, t.second, t.millisecond);
}

bool FolderEmpty(std::u16string_view folder) { return fs::List(folder, u"*", fs::ListKind::kBoth).empty(); }

// One level only: the parent must be there (a drive's root always is).
void MakeOneLevel(std::u16string_view path) {
  if (fs::DirectoryExists(path)) return;
  const size_t cut = path.find_last_of(u'\\');
  if (cut == std::u16string_view::npos) return;
  const std::u16string_view parent = path.substr(0, cut);
  // Three forms of path arrive here: \BXDAT leaves an empty parent, the root of the current drive;
  // C:\BX41LENV leaves C:, which must be present; \BXDAT\ZBDATA41 leaves \BXDAT, which must exist
  // as a folder.
  const bool root = parent.empty() || (parent.size() == 2 && parent[1] == u':');
  if (root ? (!parent.empty() && !fs::DrivePresent(parent)) : !fs::DirectoryExists(parent)) return;
  (void)fs::CreateDirectoriesDurable(path);
}

// xcopy /D /E /C /I /Y of one lending folder, or its empty target folder
// when the source has none (not for KASIDASI, whose absence is a failure).
bool MoveOne(std::u16string_view name, bool mayBeMissing) {
  const std::u16string from = u"\\BXDAT\\" + std::u16string(name);
  const std::u16string to = u"\\BXGYO\\" + std::u16string(name);
  if (mayBeMissing && !fs::DirectoryExists(from)) return fs::CreateDirectoriesDurable(to) == fs::kOk;
  // With newerOnly a second run leaves alone the target files that are already as new as their
  // source; a negative result means failure.
  return fs::CopyTree(from, to, fs::TreeCopy{.newerOnly = true, .emptyFolders = true}) >= 0;
}

}  // namespace

std::u16string_view MarkerPath(Marker marker) { return kMarkerPaths[static_cast<size_t>(marker)]; }

std::span<const Marker> StepMarkers(Source source) {
  if (source == Source::kV4) return kV4Markers;
  return kV32Markers;
}

bool MarkerExists(Marker marker) { return fs::FileExists(MarkerPath(marker)); }

int WriteMarker(std::u16string_view path, std::u16string_view conversionDate) {
  return fs::WriteFile(path, text::ToCp932(conversionDate) + "\r\n");
}

void CreateTargetFolders(Source source, const LogSink& log) {
  log(kLogFolders);
  for (const TargetFolder& f : kTargetFolders) {
    if (f.olderSourceOnly && source != Source::kV32) continue;
    // A folder that cannot be made stops nothing here; TargetFoldersPresent shows it later for the
    // folders it checks.
    MakeOneLevel(f.path);
  }
}

bool TargetFoldersPresent() {
  for (std::u16string_view f : kActivationFolders)
    if (!fs::DirectoryExists(f)) return false;
  return true;
}

int CheckLendingFoldersMoved() { return fs::FileExists(kLendingMovedFile) ? 0 : -1; }

int MoveLendingFolders(std::u16string_view conversionDate, const LogSink& log) {
  log(kLogMoveStart);
  bool ok = MoveOne(u"KASIDASI", false);
  // The call stands before the && so that this folder is copied even after an earlier one failed.
  ok = MoveOne(u"YOYAKU", true) && ok;
  ok = MoveOne(u"SOUGO", true) && ok;
  // Written only when all three copies succeeded, since CheckLendingFoldersMoved takes the mere
  // presence of the file as done.
  if (ok) ok = WriteMarker(kLendingMovedFile, conversionDate) == fs::kOk;
  if (!ok) {
    log(kLogMoveFailed);
    return -1;
  }
  log(kLogMoveDone);
  return 0;
}

int CopyDuplicateFiles(const LogSink& log) {
  int failure = 0;
  for (int i = 1; i <= 99; ++i) {
    const std::u16string n = text::IntToText(i) + u".txt";
    const std::u16string base = u"\\BXDAT\\hukuhon\\HUKUBASE" + n, huku = u"\\BXDAT\\hukuhon\\HUKU" + n;
    // Only a whole pair is copied; a number with one of its files missing is passed over without a
    // log line.
    if (!fs::FileExists(base) || !fs::FileExists(huku)) continue;
    int rc = fs::CopyFile(base, u"\\BXDAT\\複本41\\HUKUBASE" + n, false);
    const int rc2 = fs::CopyFile(huku, u"\\BXDAT\\複本41\\HUKU" + n, false);
    // A failed first copy keeps its code, yet the second is tried all the same. Across the
    // numbers, the code of the last failing pair is returned.
    if (rc >= 0) rc = rc2;
    log(std::u16string(kLogDuplicateCopy) + text::IntToText(i));
    if (rc < 0) {
      log(std::u16string(kLogStepFailed) + text::IntToText(rc));
      failure = rc;
    }
  }
  return failure;
}

// Gives the second field of the first line whose key is 1, so 1,3 gives 3. No file and no such
// line both give 0, which PlanDeletion takes as the main terminal; a file that cannot be read
// gives -1, which it does not.
int32_t TerminalNumberHere() {
  text::StringList lines;
  const int rc = fs::LoadStringList(runtime::kTerminalSettingsFile, lines);
  if (rc == fs::kNotFound) return 0;
  if (rc != fs::kOk) return -1;
  for (const std::u16string& line : lines.Lines()) {
    const std::vector<std::u16string> f = text::SplitCommaText(line);
    if (f.size() >= 2 && text::ToIntC(f[0]) == 1) return text::ToIntC(f[1]);
  }
  return 0;
}

DeletionPlan PlanDeletion(Source source) {
  DeletionPlan plan;
  plan.mainTerminal = TerminalNumberHere() == 0;
  for (std::u16string_view f : kConvertedFolders) {
    if (!fs::DirectoryExists(f)) continue;
    // The discard folder enters the plan only while it is empty, so its contents are not offered
    // for deletion.
    if (f == kDiscardFolder && !FolderEmpty(f)) continue;
    plan.folders.emplace_back(f);
  }
  // The catalogue's own reading: a missing record is not made here.
  runtime::ControlState control;
  if (runtime::ReadControlRecord(control, runtime::kCatalogueControlRead) == 0 && control.recordCount > 0)
    plan.records = control.recordCount;
  bool anyMarker = false;
  text::DateTime last{};
  for (Marker m : StepMarkers(source)) {
    text::DateTime t;
    if (fs::FileTime(MarkerPath(m), t) != fs::kOk) continue;
    // The latest marker counts: with markers at 10:00 and 11:30 of one day, a catalogue file of
    // 11:45 means later use and one of 11:00 does not.
    if (!anyMarker || TimeKey(t) > TimeKey(last)) last = t;
    anyMarker = true;
  }
  if (!anyMarker) return plan;
  auto check = [&](const std::u16string& path) {
    text::DateTime t;
    // The first later file settles the matter: further calls return at once and newestFile keeps
    // that path. A file whose time cannot be read is passed over.
    if (plan.usedSince || fs::FileTime(path, t) != fs::kOk) return;
    if (TimeKey(t) > TimeKey(last)) {
      plan.usedSince = true;
      plan.newestFile = path;
    }
  };
  check(u"\\BXDAT\\Ebase41");
  for (std::u16string_view folder : kCatalogueFolders)
    for (const std::u16string& name : fs::List(folder, u"*")) check(std::u16string(folder) + u"\\" + name);
  return plan;
}

std::u16string DeletionQuestion(const DeletionPlan& plan) {
  std::u16string q(kDeleteQuestion);
  q += u"\n\n";
  q += kDeleteFoldersHead;
  for (const std::u16string& f : plan.folders) q += u"\n　" + f;
  if (plan.records > 0) q += u"\n\n" + std::u16string(kDeleteRecordsHead) + text::IntToText(plan.records) + u" 件";
  return q;
}

// Meant for a plan with usedSince set; PlanDeletion fills in newestFile only together with that
// flag.
std::u16string DeletionSecondQuestion(const DeletionPlan& plan) {
  return std::u16string(kDeleteUsedSince) + u"\n（" + plan.newestFile + u"）";
}

// Goes on past a folder that could not be removed and returns the code of the first failure.
int DeleteConvertedData(const DeletionPlan& plan, const LogSink& log) {
  log(kLogDeleteStart);
  int failure = 0;
  for (const std::u16string& f : plan.folders) {
    // The discard program may have written there since the plan (other
    // terminals, while the person answered): only an empty folder goes.
    if (f == kDiscardFolder) {
      const int rc = fs::RemoveEmptyFolder(f);
      // Here kExists says that the folder holds something again: it is kept and logged, but counts
      // as no failure.
      if (rc == fs::kExists) {
        log(std::u16string(kLogNotDeleted) + f + std::u16string(kLogDiscardKept));
        continue;
      }
      if (rc == fs::kOk && !fs::DirectoryExists(f)) {
        log(std::u16string(kLogDeleted) + f);
        continue;
      }
      log(std::u16string(kLogNotDeleted) + f + u"／" + text::IntToText(rc));
      if (failure == 0) failure = rc != fs::kOk ? rc : fs::kCannotOpen;
      continue;
    }
    const int rc = fs::RemoveTree(f);
    if (rc == fs::kOk && !fs::DirectoryExists(f)) {
      log(std::u16string(kLogDeleted) + f);
    } else {
      log(std::u16string(kLogNotDeleted) + f + u"／" + text::IntToText(rc));
      // The removal may report kOk while the folder is still there; returning that would read as
      // success, so kCannotOpen is given instead.
      if (failure == 0) failure = rc != fs::kOk ? rc : fs::kCannotOpen;
    }
  }
  return failure;
}

int SaveList(std::u16string_view path, const text::StringList& list) { return fs::SaveStringList(path, list); }

}  // namespace convert

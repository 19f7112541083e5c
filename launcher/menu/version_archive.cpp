/*
 * Copies the program folder into an archive folder per release and brings back a whole release or
 * a single program. CopyWhole does the tree copies in small steps, reports progress through the
 * callback, and on failure compares the two trees to count what is missing. Beside each release
 * folder SaveRelease writes a note with the list date; KeptReleases builds its entries from these
 * notes and ReleaseOfEntry takes the release name back out. ReleaseFolder joins names unchecked,
 * so callers test them with IsReleaseName first.
 */
#include "launcher/menu/version_archive.h"

#include <tuple>

#include "platform/fs/files.h"
#include "platform/text/search.h"

namespace launcher::menu {
namespace {

std::u16string Join(std::u16string_view folder, std::u16string_view name) {
  return std::u16string(folder) + u"\\" + std::u16string(name);
}

auto TimeKey(const text::DateTime& t) {
  return std::make_tuple(t.year, t.month, t.day, t.hour, t.minute, t.second, t.millisecond);
}

// Files of `from` (with its sub-folders) whose counterpart in `to` is not
// what the copy should have left there. A copy keeps the source's time, so
// a good copy has the same size and time; with `newerOnly` a newer target
// was rightly passed over.
int CountMissed(const std::u16string& from, const std::u16string& to, bool newerOnly) {
  int missed = 0;
  for (const std::u16string& name : fs::List(from, u"*", fs::ListKind::kFiles)) {
    const std::u16string a = Join(from, name), b = Join(to, name);
    text::DateTime ta, tb;
    const int64_t size = fs::FileSize(b);
    if (size < 0 || fs::FileTime(a, ta) != fs::kOk || fs::FileTime(b, tb) != fs::kOk) {
      ++missed;
      continue;
    }
    const bool sameTime = TimeKey(ta) == TimeKey(tb);
    // The tuples compare from year down to millisecond. With newerOnly a target from 10:05 against
    // a source from 10:00 is not a miss, even if the sizes differ.
    const bool passedOver = newerOnly && TimeKey(tb) > TimeKey(ta);
    if (!passedOver && (!sameTime || size != fs::FileSize(a))) ++missed;
  }
  for (const std::u16string& folder : fs::List(from, u"*", fs::ListKind::kFolders))
    missed += CountMissed(Join(from, folder), Join(to, folder), newerOnly);
  return missed;
}

// Files per step: a program file can be large, so a step is a few of them.
constexpr int kStepFiles = 4;
constexpr int64_t kStepBytes = 4 << 20;

CopyReport CopyWhole(const std::u16string& from, const std::u16string& to, bool newerOnly, const CopyStep& step) {
  CopyReport report;
  fs::TreeCopy how;
  how.newerOnly = newerOnly;
  fs::TreeCopyRun run;
  int rc = run.Open(from, to, how);
  if (rc >= 0) {
    for (bool more = true; more;) {
      more = run.Step(kStepFiles, kStepBytes);
      // The callback also runs after the last step, so the display can reach the full count. A
      // refusal at that point is ignored, because nothing is left to stop.
      if (step && !step({run.FilesDone(), run.FilesTotal(), run.BytesDone(), run.BytesTotal()}) && more) {
        report.stopped = true;
        report.copied = int(run.FilesDone());
        return report;
      }
    }
    rc = run.Result();
  }
  if (rc >= 0) {
    report.copied = rc;
    return report;
  }
  // A missing folder means the copy failed as a whole and its code is returned. With both folders
  // present the code is dropped and the failure shows only in the count of missed files, so
  // callers must look at failed as well as rc.
  if (!fs::DirectoryExists(from) || !fs::DirectoryExists(to)) {
    report.rc = rc;
    return report;
  }
  report.failed = CountMissed(from, to, newerOnly);
  // A failure the look afterwards cannot place still counts as one.
  if (report.failed == 0) report.failed = 1;
  return report;
}

// The name the launcher would find in `folder` for "x.exe": "x", else
// "x.exe"; empty when neither is there.
std::u16string ProgramFileIn(std::u16string_view folder, std::u16string_view file) {
  std::u16string bare(file);
  if (bare.size() > 4 && text::LowerAscii(bare.substr(bare.size() - 4)) == u".exe") bare.resize(bare.size() - 4);
  if (fs::FileExists(Join(folder, bare))) return bare;
  if (fs::FileExists(Join(folder, file))) return std::u16string(file);
  return {};
}

}  // namespace

// Allows no separator, colon or space, so a name stays one folder below the archive and cannot
// contain the " : " that KeptReleases puts before the date. R4 alone passes.
bool IsReleaseName(std::u16string_view release) {
  if (release.size() < 2 || release.substr(0, 2) != u"R4") return false;
  for (char16_t c : release.substr(2)) {
    const bool ok = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'.' ||
                    c == u'-';
    if (!ok) return false;
  }
  return true;
}

std::u16string ReleaseFolder(std::u16string_view release) { return Join(kArchiveFolder, release); }

bool ReleaseFolderExists(std::u16string_view release) {
  return IsReleaseName(release) && fs::DirectoryExists(ReleaseFolder(release));
}

CopyReport SaveRelease(std::u16string_view release, std::u16string_view listDate, const CopyStep& step) {
  CopyReport report;
  if (!IsReleaseName(release)) {
    report.rc = fs::kCannotOpen;
    return report;
  }
  const std::u16string folder = ReleaseFolder(release);
  if (int rc = fs::CreateDirectories(folder); rc != fs::kOk) {
    report.rc = rc;
    return report;
  }
  report = CopyWhole(std::u16string(kProgramFolder), folder, true, step);
  // A stopped copy gets neither RelNum.txt nor a note, so a release stopped during its first save
  // does not appear in KeptReleases. Single missed files do not end the save here; they stay in
  // failed.
  if (report.rc < 0 || report.stopped) return report;
  text::StringList line;
  line.Add(std::u16string(release));
  if (fs::SaveStringList(Join(folder, u"RelNum.txt"), line) != fs::kOk) ++report.failed;
  text::StringList note;
  note.Add(std::u16string(listDate));
  if (fs::SaveStringList(folder + u".txt", note) != fs::kOk) ++report.failed;
  return report;
}

CopyReport RestoreRelease(std::u16string_view release, const CopyStep& step) {
  if (!IsReleaseName(release)) return {0, 0, fs::kCannotOpen};
  // Not limited to newer files, since going back to an older release has to replace newer
  // programs.
  return CopyWhole(ReleaseFolder(release), std::u16string(kProgramFolder), false, step);
}

std::vector<std::u16string> KeptReleases() {
  std::vector<std::u16string> entries;
  for (const std::u16string& name : fs::List(kArchiveFolder, u"R4*.txt", fs::ListKind::kFiles)) {
    const std::u16string release = name.substr(0, name.find(u".t"));
    std::u16string date;
    // When the note cannot be read the bare file name is listed instead; it has no " : ", so
    // ReleaseOfEntry gives an empty release for it.
    if (fs::ReadFirstLine(Join(kArchiveFolder, name), date) == 1) entries.push_back(release + u" : " + date);
    else entries.push_back(name);
  }
  return entries;
}

std::u16string ReleaseOfEntry(std::u16string_view entry) {
  const size_t at = entry.find(u" : ");
  if (at == std::u16string_view::npos) return {};
  const std::u16string release(entry.substr(0, at));
  return IsReleaseName(release) ? release : std::u16string();
}

std::vector<RestorableMenu> ListRestorableMenus(const Cells& cells) {
  std::vector<RestorableMenu> menus;
  for (int row = 0; row < kGridRows; ++row) {
    const std::vector<std::u16string>& r = cells[size_t(row)];
    // Only the installed state passes, so withheld menus are left out, and so is menu 39.
    if (r[kState] != kInstalled || r[kMenu] == u"39") continue;
    menus.push_back({r[kMenu] + u":" + r[kName], r[kFile]});
  }
  return menus;
}

int32_t ReadReleaseStamp(std::u16string_view release, std::u16string_view file, runtime::BuildStampTexts& texts) {
  texts = {};
  if (!IsReleaseName(release) || !IsPlainFileName(file)) return -1;
  return runtime::ReadBuildStamp(1, file, texts, release);
}

int32_t RestoreProgram(std::u16string_view release, std::u16string_view file) {
  if (!IsReleaseName(release) || !IsPlainFileName(file)) return fs::kCannotOpen;
  const std::u16string folder = ReleaseFolder(release);
  const std::u16string source = ProgramFileIn(folder, file);
  if (source.empty()) return fs::kNotFound;
  // The name already in use in the program folder wins. If the archive holds x.exe and the program
  // folder holds x, the copy goes over x; a new x.exe beside it would be passed over, as x is
  // looked for first.
  std::u16string target = ProgramFileIn(kProgramFolder, file);
  if (target.empty()) target = source;
  return fs::CopyFile(Join(folder, source), Join(kProgramFolder, target), false);
}

}  // namespace launcher::menu

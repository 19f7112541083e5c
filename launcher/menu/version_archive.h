// The version archive \BX41\oldBin: copies of the program folder under the
// installed release's name, their notes, and the restore of a whole release
// or one program file. Folder copies are library calls through platform/fs;
// no command processor runs. No window.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "launcher/menu/menu_grid.h"

namespace launcher::menu {

inline constexpr std::u16string_view kArchiveFolder = u"\\BX41\\oldBin";
inline constexpr std::u16string_view kProgramFolder = u"\\BX41\\Bin";
inline constexpr std::u16string_view kBadReleaseMessage = u"不正なリリース名です！";

// "R4" followed by ASCII letters, digits, "." or "-" only: a plain folder
// name that cannot leave the archive.
bool IsReleaseName(std::u16string_view release);

std::u16string ReleaseFolder(std::u16string_view release);
bool ReleaseFolderExists(std::u16string_view release);

// A whole copy: files copied, and files that did not reach the target
// (counted by looking at the target after the copy); rc below 0 when the
// copy could not start (no source, no target folder).
struct CopyReport {
  int copied = 0;
  int failed = 0;
  int rc = 0;
  bool stopped = false;  // ended between files at the caller's word
  bool Ok() const { return rc >= 0 && failed == 0 && !stopped; }
};

// Between the steps of a copy: how far it is; the hook shows it (and lets
// the window answer) and returns false to stop between files.
struct CopyProgress {
  int64_t filesDone = 0, filesTotal = 0, bytesDone = 0, bytesTotal = 0;
};
using CopyStep = std::function<bool(const CopyProgress&)>;

// BsaveCueVerClick's work for a valid release name: the archive and the
// release folder made, \BX41\Bin copied with its sub-folders (newer files
// only), RelNum.txt written into the copy and the note with `listDate`.
// A stopped save writes neither RelNum.txt nor the note.
CopyReport SaveRelease(std::u16string_view release, std::u16string_view listDate, const CopyStep& step = {});
// The whole release over \BX41\Bin, whatever the dates there.
CopyReport RestoreRelease(std::u16string_view release, const CopyStep& step = {});

// N17Click's list: one entry per note R4*.txt, "<release> : <date>" or the
// bare note name when it holds no line.
std::vector<std::u16string> KeptReleases();
// LBoldverClick: the release of an entry, or empty when it names none.
std::u16string ReleaseOfEntry(std::u16string_view entry);

// ListRestorableMenus: the "実装" rows other than menu 39.
struct RestorableMenu {
  std::u16string entry;  // "23:書誌検索"
  std::u16string file;   // "bx41skensaku.exe"
};
std::vector<RestorableMenu> ListRestorableMenus(const Cells& cells);
// The stamp of a program file inside a kept release (place 1).
int32_t ReadReleaseStamp(std::u16string_view release, std::u16string_view file, runtime::BuildStampTexts& texts);
// The program file of the release copied over the one the launcher starts;
// 0, or a negative code (nothing in the release, a bad name, a failed copy).
int32_t RestoreProgram(std::u16string_view release, std::u16string_view file);

}  // namespace launcher::menu

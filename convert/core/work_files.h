// The converters' own files and folders: the target folders, the step
// markers, the lending-folder move, the duplicate-copy files, the deletion
// of converted data and the saving of a list. Paths are root-relative on
// the data drive; "C:" paths lie on the terminal. Knows no window.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "convert/core/run_state.h"
#include "platform/text/string_list.h"

namespace convert {

enum class Marker { kKihon, kSyosi, kNbook, kSaibook, kZtoukei, kUser, kKasi, kKtoukei, kKkiroku, kIndex };

// "\BXGYO\kihon_cvt_ok.txt" and so on.
std::u16string_view MarkerPath(Marker marker);
// The step markers the activation tests, in its order (nine or seven).
std::span<const Marker> StepMarkers(Source source);
bool MarkerExists(Marker marker);
// One ANSI line, the date and CR LF, replacing the file: 0 or an fs code.
int WriteMarker(std::u16string_view path, std::u16string_view conversionDate);

inline constexpr std::u16string_view kLendingMovedFile = u"\\BXGYO\\kasi_dir_idou.txt";

// Logs the folder line and creates, one level each, the folders that are
// missing (21 for V4, 23 for V3.2, and \BXGYO\BXI); failures are not told.
void CreateTargetFolders(Source source, const LogSink& log);
// The eight folders the activation tests are all there.
bool TargetFoldersPresent();

// 0 when the lending folders were moved before (kasi_dir_idou.txt), else -1.
int CheckLendingFoldersMoved();
// Copies \BXDAT\KASIDASI, YOYAKU and SOUGO below \BXGYO (a missing YOYAKU or
// SOUGO gives an empty folder) and writes kasi_dir_idou.txt: 0, or -1 when a
// copy or a folder failed (the file is then not written).
int MoveLendingFolders(std::u16string_view conversionDate, const LogSink& log);

// The pairs HUKUBASE<i>.txt and HUKU<i>.txt (i = 1..99) of \BXDAT\hukuhon
// copied into \BXDAT\複本41, each pair logged; a failed copy adds the
// failure line. 0, or the code of the last failed copy.
int CopyDuplicateFiles(const LogSink& log);

// What the deletion of converted data would remove and what the person
// must hear first. Only the conversion's own folders go: the loan desk's
// lists (\BXGYO\相互41) stay, and the discard folder, which the
// conversion only makes, goes only while it is empty.
struct DeletionPlan {
  bool mainTerminal = false;              // TerminalNumber 0 here
  std::vector<std::u16string> folders;    // those there, in removal order
  int32_t records = 0;                    // RecordCount of Ebase41, 0 unread
  // A catalogue file written after the conversion's last marker: the
  // catalogue has been used since.
  bool usedSince = false;
  std::u16string newestFile;
};
DeletionPlan PlanDeletion(Source source);
// This terminal's number from C:\BX41LENV\bxtanmatu.txt (key 1): 0 when
// the file is missing, as every program reads it; -1 when it cannot be read.
int32_t TerminalNumberHere();
// The questions of the plan: the first names the folders (and the records,
// when there are any); the second is asked only when usedSince.
std::u16string DeletionQuestion(const DeletionPlan& plan);
std::u16string DeletionSecondQuestion(const DeletionPlan& plan);

// Removes the plan's folders, each logged with its result; markers,
// settings, borrower records and lists stay. The discard folder goes only
// when it is empty at that moment (a record written after the question
// keeps it, which the log says, and is no failure). 0, or the first failure.
int DeleteConvertedData(const DeletionPlan& plan, const LogSink& log);

// A list written whole as CP932 lines with CR LF: 0 or an fs code.
int SaveList(std::u16string_view path, const text::StringList& list);

}  // namespace convert

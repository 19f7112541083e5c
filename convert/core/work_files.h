// The converters' own files and folders: the target folders, the step
// markers, the lending-folder move, the duplicate-copy files, the deletion
// of converted data and the saving of a list. Paths are root-relative on
// the data drive; "C:" paths lie on the terminal. Knows no window.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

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

// Removes the eleven converted-data folders that exist; markers, settings,
// borrower records and lists stay.
void DeleteConvertedData();

// A list written whole as CP932 lines with CR LF: 0 or an fs code.
int SaveList(std::u16string_view path, const text::StringList& list);

}  // namespace convert

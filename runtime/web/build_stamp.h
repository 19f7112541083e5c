// The build stamps inside the program files: "BBLD1054,2019/08/11$",
// "BBLD2054,2019/08/11$" or the version text "Bld.054 2019/08/11". The menu
// manager reads them to tell which installed program needs an update.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace runtime {

// The build text shown when no stamp was found (with a full-width blank).
inline constexpr std::u16string_view kNoStampText = u"　不在";

struct BuildStampTexts {
  std::u16string build;  // three characters, kNoStampText, or empty for a missing file
  std::u16string date;   // "2019/08/11", empty when none
};

// Scans a host file in blocks of 1024 bytes that overlap by the longest
// stamp, so a stamp across a block edge is still seen; inside a block the
// order is "BBLD1", "BBLD2", "Bld.", and the first block with a stamp ends
// the scan. The build found, 0 when there is none (texts kNoStampText and
// empty), -1 when the file cannot be opened (both texts empty). `texts` is
// cleared first.
int32_t ScanBuildStamp(const std::filesystem::path& file, BuildStampTexts& texts);

// Place 0: the program folder "\BX41\Bin\" + file; place 1: the archived
// release "\BX41\oldBin\" + releaseFolder + "\" + file. "x.exe" names the
// program file "x", or "x.exe" when that is what exists, as the launcher
// finds it. Results as ScanBuildStamp; another place gives -1.
int32_t ReadBuildStamp(int32_t place, std::u16string_view file, BuildStampTexts& texts,
                       std::u16string_view releaseFolder = {});

}  // namespace runtime

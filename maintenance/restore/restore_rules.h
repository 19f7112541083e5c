// What the data restore decides without a window: the free-space text, the
// image restore's copies and their command texts, the saved source drive,
// the barcode rule and the single-record reads and writes.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace maintenance::restore {

inline constexpr std::u16string_view kSavedDriveFile = u"C:\\BX41LENV\\moveDGdrive.txt";

// The free space as the drive panel shows it: below 3000 free clusters in
// whole MB, else in whole GB; exact for any drive size.
std::u16string FreeSpaceText(int64_t freeClusters, int64_t bytesPerCluster);

// One folder copy of an image restore, with the records written before it.
struct ImageCopy {
  std::u16string_view event, code, message;  // the record before the copy
  std::u16string_view source;                // behind the source letter
  std::u16string_view destination;
};
struct ImageRestore {
  std::u16string_view preEvent, preDetail;   // "110"/"114" before the copy; empty: none
  std::span<const ImageCopy> copies;
};
enum class ImageTarget { kAll, kData, kWork, kTerminal };
const ImageRestore& ImageRestoreOf(ImageTarget target);
// "xcopy f:\BXDAT \BXDAT /D /S /E /C /I /Y": the text the records keep.
std::u16string ImageCommandText(char16_t letter, const ImageCopy& copy, bool updateOnly);

// The saved source drive: 0 with the character code, -1 no file, -2 no
// line, -3 a value outside 2..125.
int ReadSavedDrive(int32_t& code);
// Writes the code and CR LF whole; 0 or the file layer's code, kCannotOpen
// (nothing written) when a file there is not text the suite writes.
int SaveDrive(std::u16string_view code);

// The last part of a path, after its last separator.
std::u16string NameOf(std::u16string_view path);

// True when two Windows paths name the same host folder (links followed).
bool SameFolder(std::u16string_view a, std::u16string_view b);

// Key 4 of the system settings: fields 1..8 at [0]..[7].
using BarcodeFormat = std::array<int32_t, 8>;
// The registration number a typed or scanned code stands for (0..999999).
int32_t BarcodeToRegno(std::u16string_view code, const BarcodeFormat& format);
// The integer of the leading decimal digits, 0 when none; a longer run
// than fits stays at 10^15.
int64_t LeadingValue(std::u16string_view text);

// Record kinds by the block file's name: "BSYOSIn…" / "LSYOSIn…".
enum class RecordKind { kNone, kBib, kHolding };
RecordKind RecordKindOf(std::u16string_view path);
int RecordBytes(RecordKind kind);   // 4096 / 1024
int RecordTextLimit(RecordKind kind);  // 2045 / 510 units before CR LF

inline constexpr int kNotRecordFile = -1, kFileMissing = -2, kCannotOpen = -3, kNoRecord = -4;
// Reads the slot: 0 with the text up to the first NUL, or -1..-4. A slot
// outside 0..999 is -4 and no file is touched.
int ReadRecordSlot(std::u16string_view path, int slot, std::u16string& text);
// The bytes of a restored record: the text (line ends made CR LF, trailing
// ones dropped) cut to its limit, CR LF, zeros to the record's end.
std::string RestoredRecordBytes(RecordKind kind, std::u16string_view text);
// Writes the restored record over the slot in place: 0 or -1..-4.
int WriteRecordSlot(std::u16string_view path, int slot, std::u16string_view text);
// Every line end as CR LF.
std::u16string WithCrLf(std::u16string_view text);
// "00," and six digits, or empty when the text does not begin so.
std::u16string RecordHead(std::u16string_view text);
// True when `path` is the block file of its name in the data drive's own
// record folder (`dataRoot` "D:").
bool IsCurrentBlockFile(std::u16string_view path, std::u16string_view dataRoot);

}  // namespace maintenance::restore

/*
 * Turns choices made on the restore screens into xcopy lines, a saved drive file, numbers out of
 * bar codes, and reads and writes of fixed-size records. For a record, the file name gives the
 * kind, the kind gives the slot size, and slot times size gives the offset. Reading decodes UTF-16
 * up to the first zero and writing pads with zeros, so the two must change together. Nothing is
 * kept between calls; failures come back as codes, false or empty text.
 */
#include "maintenance/restore/restore_rules.h"

#include <filesystem>
#include <system_error>

#include "platform/fs/drive_map.h"
#include "platform/fs/files.h"
#include "platform/text/c_number.h"
#include "platform/text/search.h"
#include "platform/text/string_list.h"
#include "platform/text/unicode.h"
#include "runtime/files/file_rewrite.h"

namespace maintenance::restore {
namespace {

// A source starts at the colon because ImageCommandText puts the drive letter in front of it. A
// destination without a letter falls on the drive that is current when the command runs.
constexpr ImageCopy kAllCopies[] = {
    {u"107", u"229", u"イメージデータ復帰実行", u":\\BXDAT", u"\\BXDAT"},
    {u"108", u"229", u"イメージデータ復帰実行", u":\\BXGYO", u"\\BXGYO"},
};
constexpr ImageCopy kDataCopy[] = {{u"109", u"230", u"データ復帰実行", u":\\BXDAT", u"\\BXDAT"}};
constexpr ImageCopy kWorkCopy[] = {{u"111", u"230", u"データ復帰実行", u":\\BXGYO", u"\\BXGYO"}};
constexpr ImageCopy kTerminalCopy[] = {{u"115", u"230", u"データ復帰実行", u":\\BX41LENV", u"C:\\BX41LENV"}};

// ImageRestoreOf indexes this table with the target's integer value, so the rows must stay in the
// order of ImageTarget's values.
const ImageRestore kRestores[] = {
    {{}, {}, kAllCopies},
    {{}, {}, kDataCopy},
    {u"110", u"BXGYO", kWorkCopy},
    {u"114", u"BX41LENV", kTerminalCopy},
};

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// The leading digits' value mod 10^6: the last six digits of the run.
int32_t LeadingMod(std::u16string_view t) {
  int64_t v = 0;
  for (char16_t c : t) {
    if (!IsDigit(c)) break;
    // Taking the remainder at each digit keeps v below 1000000, so a run of any length cannot
    // overflow: 12345678 ends as 345678. Text that starts with no digit gives 0.
    v = (v * 10 + (c - u'0')) % 1000000;
  }
  return static_cast<int32_t>(v);
}

std::u16string_view Units(std::u16string_view code, int from, int count) {
  // Positions from 1; out-of-range parts are cut as Copy does.
  if (from < 1) {
    // Positions before 1 use up part of the count: from -1 with count 5 becomes from 1 with count
    // 3.
    count += from - 1;
    from = 1;
  }
  if (count <= 0 || from > static_cast<int>(code.size())) return {};
  return code.substr(from - 1, count);
}

std::u16string FolderOf(std::u16string_view path) {
  const size_t at = path.find_last_of(u"\\/");
  return std::u16string(at == std::u16string_view::npos ? std::u16string_view() : path.substr(0, at));
}

}  // namespace

std::u16string NameOf(std::u16string_view path) {
  const size_t at = path.find_last_of(u"\\/");
  return std::u16string(at == std::u16string_view::npos ? path : path.substr(at + 1));
}

std::u16string FreeSpaceText(int64_t freeClusters, int64_t bytesPerCluster) {
  if (freeClusters < 0) freeClusters = 0;
  if (bytesPerCluster < 0) bytesPerCluster = 0;
  using Wide = unsigned __int128;
  if (freeClusters < 3000) {
    // Two 64-bit factors can overflow 64 bits, hence the 128-bit product; the division rounds
    // down.
    const Wide mb = Wide(freeClusters) * Wide(bytesPerCluster) / 1048576u;
    return text::IntToText(static_cast<int64_t>(mb)) + u"MB";
  }
  const Wide gb = Wide(freeClusters / 1024) * Wide(bytesPerCluster) / 1048576u;
  return text::IntToText(static_cast<int64_t>(gb)) + u"GB";
}

const ImageRestore& ImageRestoreOf(ImageTarget target) { return kRestores[static_cast<int>(target)]; }

// Drive E with the first row of kAllCopies gives "xcopy E:\BXDAT \BXDAT /S /E /C /I /Y". With
// updateOnly, /D without a date makes xcopy skip files that are not newer than those at the
// destination.
std::u16string ImageCommandText(char16_t letter, const ImageCopy& copy, bool updateOnly) {
  std::u16string line = u"xcopy ";
  line += letter;
  line += copy.source;
  line += u" ";
  line += copy.destination;
  line += updateOnly ? u" /D /S /E /C /I /Y" : u" /S /E /C /I /Y";
  return line;
}

// code is assigned only on success, so the caller's value survives a negative result: -1 for no
// readable file, -2 for an empty one, -3 for a number outside 2 to 125.
int ReadSavedDrive(int32_t& code) {
  if (!fs::FileExists(kSavedDriveFile)) return -1;
  text::StringList lines;
  // A file there that cannot be read is no saved drive either.
  if (fs::LoadStringList(kSavedDriveFile, lines) != fs::kOk) return -1;
  if (lines.Count() == 0) return -2;
  const int32_t v = text::ToIntC(lines[0]);
  if (v < 2 || v > 125) return -3;
  code = v;
  return 0;
}

int SaveDrive(std::u16string_view code) {
  // A file there that is not ours (a folder, binary bytes) is never replaced.
  if (const int rc = runtime::CheckRewritable(kSavedDriveFile); rc < 0) return rc;
  fs::CreateDirectories(u"C:\\BX41LENV");
  return fs::WriteFile(kSavedDriveFile, text::ToUtf8(code) + "\r\n");
}

// Compares identity in the file system and not spelling, so two different paths to one folder
// match. A folder that does not exist counts as different.
bool SameFolder(std::u16string_view a, std::u16string_view b) {
  std::optional<std::filesystem::path> ha = fs::ToHost(a), hb = fs::ToHost(b);
  if (!ha || !hb) return false;
  std::error_code ec;
  const bool same = std::filesystem::equivalent(*ha, *hb, ec);
  return !ec && same;
}

int64_t LeadingValue(std::u16string_view t) {
  constexpr int64_t kCap = 1000000000000000;
  int64_t v = 0;
  for (char16_t c : t) {
    if (!IsDigit(c)) break;
    v = v * 10 + (c - u'0');
    if (v >= kCap) return kCap;
  }
  return v;
}

int32_t BarcodeToRegno(std::u16string_view code, const BarcodeFormat& format) {
  const int len = static_cast<int>(code.size());
  auto unit = [&](int at) { return at >= 1 && at <= len ? code[at - 1] : u'\0'; };
  struct Pattern {
    int length, zeroAt, from;
  };
  // Each row holds the exact length, the position that must be 0 and the first position taken,
  // counted from 1. Kind 0 turns 0123456789 into 456789; a code that does not fit its row falls
  // through to the lengths below.
  static constexpr Pattern kPatterns[] = {{10, 1, 5}, {7, 1, 2}, {10, 5, 6}, {6, 1, 2}};
  const int kind = format[0];
  if (kind >= 0 && kind <= 3) {
    const Pattern& p = kPatterns[kind];
    if (len == p.length && unit(p.zeroAt) == u'0') return LeadingMod(Units(code, p.from, len - p.from + 1));
  }
  const int total = format[1], start = format[6], length = format[7];
  if (len <= length) return LeadingMod(code);
  if (len == total) return LeadingMod(Units(code, start, length));
  return LeadingMod(Units(code, len - length, length));
}

RecordKind RecordKindOf(std::u16string_view path) {
  const std::u16string name = text::UpperAscii(NameOf(path));
  if (name.starts_with(u"BSYOSIN")) return RecordKind::kBib;
  if (name.starts_with(u"LSYOSIN")) return RecordKind::kHolding;
  return RecordKind::kNone;
}

int RecordBytes(RecordKind kind) { return kind == RecordKind::kBib ? 4096 : kind == RecordKind::kHolding ? 1024 : 0; }

// Two units are kept for the closing CR LF and, for kBib, one more for a zero: 2048 - 3 = 2045,
// against 512 - 2 = 510 for kHolding. kNone would give -2, so callers have to rule it out first.
int RecordTextLimit(RecordKind kind) { return RecordBytes(kind) / 2 - 2 - (kind == RecordKind::kBib ? 1 : 0); }

int ReadRecordSlot(std::u16string_view path, int slot, std::u16string& text) {
  text.clear();
  const RecordKind kind = RecordKindOf(path);
  if (kind == RecordKind::kNone) return kNotRecordFile;
  if (!fs::FileExists(path)) return kFileMissing;
  if (slot < 0 || slot > 999) return kNoRecord;
  const int size = RecordBytes(kind);
  std::string bytes;
  const int rc = fs::ReadAt(path, int64_t(slot) * size, size, bytes);
  if (rc == fs::kNotFound) return kFileMissing;
  // A read error goes on to the length test and ends as kNoRecord, like a slot past the end of the
  // file.
  if (rc < 0 && rc != fs::kIoError) return kCannotOpen;
  if (rc != size || static_cast<int>(bytes.size()) != size) return kNoRecord;
  for (int i = 0; i + 1 < size; i += 2) {
    const char16_t u = char16_t(uint8_t(bytes[i]) | (uint8_t(bytes[i + 1]) << 8));
    if (u == 0) break;
    text += u;
  }
  return 0;
}

std::u16string WithCrLf(std::u16string_view t) {
  std::u16string out;
  out.reserve(t.size());
  for (size_t i = 0; i < t.size(); ++i) {
    if (t[i] == u'\r') {
      out += u"\r\n";
      if (i + 1 < t.size() && t[i + 1] == u'\n') ++i;
    } else if (t[i] == u'\n') {
      out += u"\r\n";
    } else {
      out += t[i];
    }
  }
  return out;
}

std::string RestoredRecordBytes(RecordKind kind, std::u16string_view input) {
  // Line ends are unified first so that the strip below sees one form and the limit counts the
  // added units. The cut comes before the final CR LF, which therefore still fits.
  std::u16string t = WithCrLf(input);
  while (t.ends_with(u"\r\n")) t.resize(t.size() - 2);
  const size_t limit = static_cast<size_t>(RecordTextLimit(kind));
  if (t.size() > limit) t.resize(limit);
  t += u"\r\n";
  std::string bytes(static_cast<size_t>(RecordBytes(kind)), '\0');
  for (size_t i = 0; i < t.size(); ++i) {
    bytes[2 * i] = static_cast<char>(t[i] & 0xff);
    bytes[2 * i + 1] = static_cast<char>(t[i] >> 8);
  }
  return bytes;
}

int WriteRecordSlot(std::u16string_view path, int slot, std::u16string_view t) {
  const RecordKind kind = RecordKindOf(path);
  if (kind == RecordKind::kNone) return kNotRecordFile;
  if (!fs::FileExists(path)) return kFileMissing;
  if (slot < 0 || slot > 999) return kNoRecord;
  const int size = RecordBytes(kind);
  // Only a slot that is there is written over; the file never grows here.
  if (fs::FileSize(path) < int64_t(slot + 1) * size) return kNoRecord;
  const int rc = fs::WriteAt(path, int64_t(slot) * size, RestoredRecordBytes(kind, t));
  if (rc == fs::kNotFound) return kFileMissing;
  if (rc == fs::kCannotOpen) return kCannotOpen;
  return rc < 0 ? kNoRecord : 0;
}

// Text starting "00,012345," gives "00,012345"; an empty result means there is no valid head.
std::u16string RecordHead(std::u16string_view t) {
  if (t.size() < 9 || !t.starts_with(u"00,")) return {};
  for (size_t i = 3; i < 9; ++i)
    if (!IsDigit(t[i])) return {};
  return std::u16string(t.substr(0, 9));
}

// The parent must be the folder of the file's own kind under dataRoot, so a kBib name inside
// ZLDATA41 is refused. A bare file name has no parent and is refused too.
bool IsCurrentBlockFile(std::u16string_view path, std::u16string_view dataRoot) {
  const RecordKind kind = RecordKindOf(path);
  if (kind == RecordKind::kNone) return false;
  const std::u16string folder = std::u16string(dataRoot) +
                                (kind == RecordKind::kBib ? u"\\BXDAT\\ZBDATA41" : u"\\BXDAT\\ZLDATA41");
  const std::u16string parent = FolderOf(path);
  return !parent.empty() && SameFolder(parent, folder);
}

}  // namespace maintenance::restore

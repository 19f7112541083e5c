// A temporary data drive for tests: C: and D: mapped to fresh folders, the
// current directory at D:\BX41\Bin, all undone when it goes out of scope.
// Fixture files are written and read here on host paths, so a test of the
// file layer does not check that layer with itself.
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/fs/drive_map.h"

namespace testkit {

class TempDrive {
 public:
  // Sets BX41_DRIVES and fs::SetDrives for this process and changes the
  // current directory; aborts the test binary when the folders cannot be made.
  TempDrive();
  ~TempDrive();
  TempDrive(const TempDrive&) = delete;
  TempDrive& operator=(const TempDrive&) = delete;

  // The temporary folder holding C/, D/ and the map file.
  std::filesystem::path Root() const { return root_; }
  std::filesystem::path MapFile() const { return root_ / "drives"; }
  // The host path of a Windows path on this drive map (empty when none).
  std::filesystem::path Host(std::u16string_view winPath) const;

  // Maps one more drive ("E:", "\\server\share") to a new folder below
  // Root(), in the map file too so that programs started by the test see it.
  // With `present` false the folder is not made: a drive not plugged in.
  std::filesystem::path AddDrive(std::u16string_view name, bool present = true);

  // Writers create the parent folders.
  void WriteBytes(std::u16string_view winPath, std::string_view bytes) const;
  void WriteCp932(std::u16string_view winPath, std::u16string_view text) const;
  void WriteUtf16Le(std::u16string_view winPath, std::u16string_view text, bool bom) const;
  // "" when the file is missing.
  std::string ReadBytes(std::u16string_view winPath) const;
  std::u16string ReadCp932(std::u16string_view winPath) const;
  // UTF-16LE text, a leading byte-order mark dropped.
  std::u16string ReadUtf16Le(std::u16string_view winPath) const;
  // A file or a folder.
  bool Exists(std::u16string_view winPath) const;

 private:
  std::filesystem::path root_;
  std::filesystem::path previousCwd_;
  std::optional<std::string> previousEnv_;
  fs::DriveMap previousMap_;
};

}  // namespace testkit

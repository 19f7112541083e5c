// The file operations of files.h on host paths, with POSIX calls: whole
// reads, rewrites through a temporary file and rename, one-write appends,
// records at offsets, and creation that is exclusive and complete at once.
// Results are the codes of files.h.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace fs::host {

int Read(const std::filesystem::path& file, std::string& bytes);
// Temporary file beside the target (flushed to disk), then rename(2) over it;
// the target's permission bits are kept. The temporary never outlives a
// failure.
int WriteAtomic(const std::filesystem::path& file, std::string_view bytes);
int Append(const std::filesystem::path& file, std::string_view bytes);
// Count read (short at the end), or a negative code.
int ReadAt(const std::filesystem::path& file, int64_t offset, int64_t size,
           std::string& bytes);
int WriteAt(const std::filesystem::path& file, int64_t offset, std::string_view bytes);
// kExists when the name is taken. The contents are written to a temporary
// file first and link(2)ed to the name, so nobody sees a partial file; where
// the file system has no hard links, O_EXCL creation stands in.
int CreateExclusive(const std::filesystem::path& file, std::string_view bytes);
// Copies contents and last write time; the target is replaced atomically,
// or created exclusively when failIfExists.
int Copy(const std::filesystem::path& from, const std::filesystem::path& to,
         bool failIfExists);

// The code of a failed call's errno: kNotFound for a missing file or
// folder, kCannotOpen for the rest.
int CodeOf(int err);

// Names of temporaries made here end so; listings leave them out.
inline constexpr std::string_view kTempSuffix = ".bx41tmp";
bool IsTempName(std::string_view name);

}  // namespace fs::host

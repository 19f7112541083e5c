/*
 * Gives a test its own drives by replacing three pieces of process-wide state: the BX41_DRIVES
 * variable, the active drive map and the current directory. The constructor saves the old values,
 * builds the folders and writes a map file, from which the active map is then loaded; AddDrive
 * extends that file and loads it again. The read and write helpers turn Windows paths into host
 * paths through Host and then use standard streams. As the state is shared, nested objects must
 * end in reverse order of their creation.
 */
#include "testkit/temp_drive.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/text/codec.h"
#include "platform/text/unicode.h"

namespace testkit {
namespace {

namespace stdfs = std::filesystem;

// abort runs no destructors, so a failure after the folder was made leaves it on disk for
// inspection.
[[noreturn]] void Fail(const char* what, const stdfs::path& p) {
  std::fprintf(stderr, "TempDrive: %s: %s\n", what, p.c_str());
  std::abort();
}

}  // namespace

TempDrive::TempDrive() : previousMap_(fs::Drives()) {
  std::error_code ec;
  previousCwd_ = stdfs::current_path(ec);
  // Copied, because the setenv below may invalidate the pointer. The optional keeps an unset
  // variable apart from an empty one, and the destructor restores each as it was.
  if (const char* env = std::getenv("BX41_DRIVES")) previousEnv_ = env;

  stdfs::path base = stdfs::temp_directory_path(ec);
  if (ec) base = "/tmp";
  // mkdtemp replaces the X's in place, so the string must be writable and holds the real folder
  // name afterwards.
  std::string pattern = (base / "bx41-drive-XXXXXX").native();
  if (::mkdtemp(pattern.data()) == nullptr) Fail("cannot make", pattern);
  // Canonical, so that the host current directory lies visibly below it.
  root_ = stdfs::canonical(pattern, ec);
  if (ec) Fail("cannot resolve", pattern);

  stdfs::create_directories(root_ / "C", ec);
  stdfs::create_directories(root_ / "D" / "BX41" / "Bin", ec);
  if (ec) Fail("cannot make folders in", root_);
  {
    // The inner scope closes the stream, so the lines have reached the file before FromEnvironment
    // loads the map.
    std::ofstream map(MapFile(), std::ios::binary);
    map << "# temporary drives of a test\n"
        << "C: " << (root_ / "C").native() << "\n"
        << "D: " << (root_ / "D").native() << "\n";
    if (!map) Fail("cannot write", MapFile());
  }
  ::setenv("BX41_DRIVES", MapFile().c_str(), 1);
  fs::SetDrives(fs::DriveMap::FromEnvironment());
  stdfs::current_path(root_ / "D" / "BX41" / "Bin", ec);
  if (ec) Fail("cannot change to", root_ / "D" / "BX41" / "Bin");
}

TempDrive::~TempDrive() {
  std::error_code ec;
  // Leaves the temporary folder before it is deleted, so that the process does not stand in a
  // folder that no longer exists.
  if (!previousCwd_.empty()) stdfs::current_path(previousCwd_, ec);
  if (previousEnv_) {
    ::setenv("BX41_DRIVES", previousEnv_->c_str(), 1);
  } else {
    ::unsetenv("BX41_DRIVES");
  }
  fs::SetDrives(previousMap_);
  // Tests may leave read-only folders behind; make them removable first.
  for (stdfs::recursive_directory_iterator it(root_, ec), end; !ec && it != end;
       it.increment(ec)) {
    std::error_code ignored;
    // The permissions are added before increment opens the folder to go down into it. Links are
    // left out because changing permissions follows them, which could alter a folder outside the
    // temporary one.
    if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
      stdfs::permissions(it->path(), stdfs::perms::owner_all, stdfs::perm_options::add,
                         ignored);
    }
  }
  stdfs::remove_all(root_, ec);
}

stdfs::path TempDrive::AddDrive(std::u16string_view name, bool present) {
  // Letters and digits are kept and each run of other characters becomes one underscore, with none
  // at either end: "E:" gives drive_E and "\\server\share" gives drive_server_share. Names that
  // differ only in such characters would share a folder.
  std::string folder;
  for (char16_t c : name) {
    if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')) {
      folder += static_cast<char>(c);
    } else if (!folder.empty() && folder.back() != '_') {
      folder += '_';
    }
  }
  while (!folder.empty() && folder.back() == '_') folder.pop_back();
  const stdfs::path host = root_ / ("drive_" + folder);
  std::error_code ec;
  if (present) stdfs::create_directories(host, ec);
  {
    // Appending keeps the drives mapped so far, and the stream must close before the whole map is
    // loaded again below.
    std::ofstream map(MapFile(), std::ios::binary | std::ios::app);
    map << text::ToUtf8(name) << ' ' << host.native() << "\n";
    if (!map) Fail("cannot write", MapFile());
  }
  fs::SetDrives(fs::DriveMap::FromEnvironment());
  return host;
}

// The empty path stands for an unmapped drive: WriteBytes aborts on it, while ReadBytes and Exists
// treat it as a missing file.
stdfs::path TempDrive::Host(std::u16string_view winPath) const {
  std::optional<stdfs::path> host = fs::ToHost(winPath);
  return host ? *host : stdfs::path();
}

void TempDrive::WriteBytes(std::u16string_view winPath, std::string_view bytes) const {
  const stdfs::path p = Host(winPath);
  if (p.empty()) Fail("no host path for", text::ToUtf8(winPath));
  std::error_code ec;
  // An error here is not checked by itself; it shows when the file below cannot be opened.
  stdfs::create_directories(p.parent_path(), ec);
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) Fail("cannot write", p);
}

void TempDrive::WriteCp932(std::u16string_view winPath, std::u16string_view text) const {
  WriteBytes(winPath, text::ToCp932(text));
}

void TempDrive::WriteUtf16Le(std::u16string_view winPath, std::u16string_view text,
                             bool bom) const {
  std::string bytes = bom ? std::string("\xFF\xFE", 2) : std::string();
  bytes += text::ToUtf16Le(text);
  WriteBytes(winPath, bytes);
}

std::string TempDrive::ReadBytes(std::u16string_view winPath) const {
  const stdfs::path p = Host(winPath);
  if (p.empty()) return {};
  std::ifstream in(p, std::ios::binary);
  if (!in) return {};
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::u16string TempDrive::ReadCp932(std::u16string_view winPath) const {
  return text::FromCp932(ReadBytes(winPath));
}

std::u16string TempDrive::ReadUtf16Le(std::u16string_view winPath) const {
  std::string bytes = ReadBytes(winPath);
  // Comparing with char literals works whether char is signed or not. A file holding just the mark
  // gives an empty text.
  if (bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE') bytes.erase(0, 2);
  return text::FromUtf16Le(bytes);
}

bool TempDrive::Exists(std::u16string_view winPath) const {
  const stdfs::path p = Host(winPath);
  std::error_code ec;
  return !p.empty() && stdfs::exists(p, ec);
}

}  // namespace testkit

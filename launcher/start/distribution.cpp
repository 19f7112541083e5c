/*
 * Fetches program files from the sharing server's drop folder, by shared drive or FTP, and
 * installs them in \BX41\Bin. ListPendingUpdates gives the names and ApplyProgramUpdates installs
 * them one by one through InstallProgramFile, whichever way they arrive. The two are tied by a
 * marker file named after the school in the drop folder: while it exists nothing is pending, and
 * it is written only after a run without failures. Each install goes through a temporary file and
 * a rename, and RemoveAbandonedInstalls clears temporaries left by an install that was cut short.
 */
#include "launcher/start/distribution.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <optional>

#include "platform/fs/drive_map.h"
#include "platform/fs/files.h"
#include "platform/fs/host_file.h"
#include "platform/fs/name_match.h"
#include "platform/proc/clock.h"
#include "platform/text/date_time.h"
#include "platform/text/string_list.h"
#include "platform/text/unicode.h"

namespace launcher::start {
namespace {

namespace sfs = std::filesystem;

constexpr std::u16string_view kDownloads = u"C:\\BX41TMP\\";
// An install writes its temporary in one go; one older than the lock
// guard's stale age (by the drive's clock) has no writer left.
constexpr int64_t kAbandonedInstallMs = 3000;

// The least length of 5 asks for at least one character before ".exe", in either letter case.
bool IsProgramName(std::u16string_view name) {
  if (!fs::IsPlainName(name) || name.size() < 5) return false;
  std::u16string ext(name.substr(name.size() - 4));
  for (char16_t& c : ext)
    if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
  return ext == u".exe";
}

std::u16string SharedDrop(const settings::SharingServerValues& v) { return v.dataDrive + u":\\KousinBin\\"; }
std::u16string MarkerSource(std::u16string_view school) { return u"\\BXGYO\\" + std::u16string(school) + u".txt"; }

// Folds the result to 0, -1 for no session and -2 for every other failure; both callers pass a
// negative value on.
int Connect(const settings::SharingServerValues& v, net::FtpSession& session) {
  const int rc = settings::ConnectSharingServer(v, session);
  if (rc == 0) return 0;
  return rc == net::kNoSession ? -1 : -2;
}

// The whole file, executable, flushed to disk.
bool WriteSynced(const sfs::path& file, std::string_view bytes) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0755);
  if (fd < 0) return false;
  // The mode given to open is cut by the umask and ignored for an existing file, so it is set
  // again here.
  bool ok = ::fchmod(fd, 0755) == 0;
  for (size_t done = 0; ok && done < bytes.size();) {
    // A write may take only part of the bytes, so the loop goes on from `done`; an interrupted
    // call is simply repeated.
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ok = false;
    else done += size_t(n);
  }
  ok = ok && ::fsync(fd) == 0;
  // The close comes first in the test so that the descriptor is released after a failure too.
  return ::close(fd) == 0 && ok;
}

// ".x.new1234": an install's temporary beside the program file x.
bool IsInstallTemp(std::string_view name) {
  // Searching from the end lets the program's own name contain ".new". The rest must be digits, as
  // InstallProgramFile appends its process id there.
  const size_t at = name.rfind(".new");
  if (name.size() < 2 || name[0] != '.' || at == std::string_view::npos || at == 0 ||
      at + 4 == name.size())
    return false;
  for (char c : name.substr(at + 4))
    if (c < '0' || c > '9') return false;
  return true;
}

// True for a regular file or a link leading to one; an error gives false instead of an exception.
bool IsRegular(const sfs::path& p) {
  std::error_code ec;
  return sfs::is_regular_file(sfs::symlink_status(p, ec)) || sfs::is_regular_file(p, ec);
}

}  // namespace

// On failure the values are reset to defaults, so nothing from an earlier read stays in them.
int ReadSharingSettings(settings::SharingServerValues& values) {
  settings::WebSharingRead read;
  const int rc = settings::LoadWebShareSettings(read, settings::WebSharingReader::kStartMenu);
  values = rc == 0 ? read.server : settings::SharingServerValues{};
  return rc == 0 ? 0 : -1;
}

std::u16string FtpDropFolder(const settings::SharingServerValues& values) {
  return settings::SharingServerPath(values, u"KousinBin/");
}

// A negative result means the FTP connection failed. 0 covers a marker already present, no data
// drive set, and an empty drop folder.
int32_t ListPendingUpdates(const settings::SharingServerValues& v, std::u16string_view school,
                           std::vector<std::u16string>& names) {
  names.clear();
  if (!v.ftp) {
    if (v.dataDrive.empty()) return 0;
    if (fs::FileExists(SharedDrop(v) + std::u16string(school) + u".txt")) return 0;
    for (const std::u16string& name : fs::List(v.dataDrive + u":\\KousinBin", u"*.exe", fs::ListKind::kFiles))
      if (IsProgramName(name)) names.push_back(name);
    return int32_t(names.size());
  }
  net::FtpSession session;
  if (const int rc = Connect(v, session); rc < 0) return rc;
  const std::u16string drop = FtpDropFolder(v);
  (void)fs::CreateDirectories(kDownloads);
  // The marker is looked for by fetching it; any failure to get it counts as not yet updated.
  if (session.Get(drop + std::u16string(school) + u".txt", std::u16string(kDownloads) + std::u16string(school) + u".txt") ==
      0) {
    session.Close();
    return 0;
  }
  std::vector<net::FtpEntry> entries;
  // A listing that fails leaves `names` empty, so the result is 0 and not an error.
  if (session.List(drop, entries) == 0) {
    for (const net::FtpEntry& e : entries)
      if (!e.folder && IsProgramName(e.name)) names.push_back(e.name);
  }
  session.Close();
  return int32_t(names.size());
}

int InstallProgramFile(const sfs::path& source, std::u16string_view name) {
  if (!IsProgramName(name)) return -1;
  const std::u16string win = u"\\BX41\\Bin\\" + std::u16string(name);
  const std::optional<sfs::path> own = fs::ToHost(win);
  if (!own) return -1;
  // For "x.exe" this is "x" in the same folder.
  const sfs::path bare = own->parent_path() / own->stem();
  std::error_code ec;
  // The file the launcher starts; something else in the way fails the install.
  sfs::path target;
  // A file without the extension wins over one with it, and the new bytes take the name already in
  // use. With neither present the ".exe" name is created. The link itself is examined, so even a
  // dangling one counts as in the way.
  if (IsRegular(bare)) target = bare;
  else if (IsRegular(*own)) target = *own;
  else if (!sfs::exists(sfs::symlink_status(bare, ec)) && !sfs::exists(sfs::symlink_status(*own, ec))) target = *own;
  else return -1;

  std::ifstream in(source, std::ios::binary);
  if (!in) return -1;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return -1;
  // The temporary sits beside the target because a rename cannot cross file systems, and the
  // process id keeps two installs running at once apart. The name must keep the form IsInstallTemp
  // recognises, or leftovers would stay for good.
  std::string tempName = ".";
  tempName += target.filename().string();
  tempName += ".new";
  tempName += std::to_string(::getpid());
  const sfs::path temp = target.parent_path() / tempName;
  // On the disk before the rename: a crash never leaves an empty program
  // file under the name the launcher starts.
  if (!WriteSynced(temp, bytes)) {
    sfs::remove(temp, ec);
    return -1;
  }
  // The rename replaces the old file in one step; a program already running keeps the old
  // contents. If the target is a link, the link itself is replaced.
  if (::rename(temp.c_str(), target.c_str()) != 0) {
    sfs::remove(temp, ec);
    return -1;
  }
  return 0;
}

int RemoveAbandonedInstalls() {
  const std::optional<sfs::path> bin = fs::ToHost(u"\\BX41\\Bin");
  if (!bin) return 0;
  int removed = 0;
  std::error_code ec;
  for (sfs::directory_iterator it(*bin, ec), end; !ec && it != end; it.increment(ec)) {
    if (!IsInstallTemp(it->path().filename().string())) continue;
    // The age limit spares the temporary of an install another process is still writing.
    if (fs::host::RemoveIfStale(it->path(), kAbandonedInstallMs) == 1) ++removed;
  }
  return removed;
}

// Returns 0 once the run has taken place, even if programs failed; the counts in `run` tell that.
// When the connection fails they stay at zero.
int32_t ApplyProgramUpdates(const settings::SharingServerValues& v, std::u16string_view school,
                            const std::vector<std::u16string>& names, UpdateRun& run) {
  run = {};
  net::FtpSession session;
  const std::u16string drop = v.ftp ? FtpDropFolder(v) : SharedDrop(v);
  if (v.ftp) {
    if (const int rc = Connect(v, session); rc < 0) return rc;
    (void)fs::CreateDirectories(kDownloads);
  }
  for (const std::u16string& name : names) {
    bool ok = false;
    if (v.ftp) {
      const std::u16string local = std::u16string(kDownloads) + name;
      const std::optional<sfs::path> host = fs::ToHost(local);
      // The install is tried only after a complete download, and the local copy is deleted either
      // way.
      ok = host && session.Get(drop + name, local) == 0 && InstallProgramFile(*host, name) == 0;
      (void)fs::DeleteFile(local);
    } else {
      const std::optional<sfs::path> host = fs::ToHost(drop + name);
      ok = host && InstallProgramFile(*host, name) == 0;
    }
    ++(ok ? run.succeeded : run.failed);
    proc::TheClock().SleepMs(500);
  }
  // One failure withholds the marker, so the next listing offers all the programs again. An empty
  // `names` also passes this test.
  if (run.failed == 0) {
    const std::u16string source = MarkerSource(school);
    // An existing marker source is sent as it is, so its date stays that of the day it was first
    // made.
    if (!fs::FileExists(source)) {
      text::StringList day;
      day.Add(text::FormatYmdSlash(proc::TheClock().Now()));
      (void)fs::SaveStringList(source, day);
    }
    const std::u16string marker = drop + std::u16string(school) + u".txt";
    if (v.ftp) (void)session.Put(source, marker);
    else (void)fs::CopyFile(source, marker, false);
  }
  if (v.ftp) session.Close();
  return 0;
}

}  // namespace launcher::start

/*
 * Tries file operations on a mapped drive's folder and turns the first refusal into a message.
 * CheckDrive looks the folder up in the drive map, uses statfs to tell a share from a local disk,
 * lets RunSteps work on two probe files and then removes them. The DriveCheck it returns goes to
 * DriveCheckText, which is silent for a drive that was not tried. The fault set by
 * SetDriveCheckFault is shared by the whole process and stays until it is set again.
 */
#include "platform/fs/drive_check.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/fs/drive_map.h"
#include "platform/text/unicode.h"

namespace fs {
namespace {

namespace stdfs = std::filesystem;

std::atomic<int> faultStep{0};
std::atomic<int> faultErr{0};

constexpr long kFuse = 0x65735546;
constexpr long kCifs = static_cast<long>(0xFF534D42u);
constexpr long kSmb2 = static_cast<long>(0xFE534D42u);
constexpr long kSmb = 0x517B;
constexpr long kNfs = 0x6969;
constexpr long kAfs = 0x5346414F;
constexpr long k9p = 0x01021997;
constexpr long kCeph = 0x00C36400;

// The mount table's name of the file system holding `folder` (the longest
// mount point above it): "fuse.sshfs", "fuse.gvfsd-fuse", "cifs".
std::string MountType(const stdfs::path& folder) {
  std::ifstream in("/proc/self/mountinfo");
  std::string best, type;
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    std::string id, parent, dev, root, at;
    // The fifth field is the mount point. A varying number of optional fields follows, so the type
    // is found behind the " - " separator and not by counting.
    fields >> id >> parent >> dev >> root >> at;
    const size_t dash = line.find(" - ");
    if (dash == std::string::npos) continue;
    const std::string rel = folder.string();
    // A plain prefix is not enough: "/mnt/a" must not count as above "/mnt/ab", so the next
    // character has to be a slash. The root "/" already ends in one.
    const bool above = rel == at || (rel.rfind(at, 0) == 0 && (at == "/" || rel[at.size()] == '/'));
    // With >=, the later line wins when two mounts share one mount point.
    if (above && at.size() >= best.size()) {
      best = at;
      std::istringstream rest(line.substr(dash + 3));
      rest >> type;
    }
  }
  return type;
}

int Fault(DriveStep step) {
  return faultStep.load() == static_cast<int>(step) ? faultErr.load() : 0;
}

// Falls back to EIO so that a failed step never carries 0 as its reason. Callers clear errno
// beforehand, or an older error would be reported.
int Errno(DriveStep step) {
  if (const int err = Fault(step); err != 0) return err;
  return errno != 0 ? errno : EIO;
}

bool WriteWhole(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    // A write of 0 bytes counts as failure too, since retrying it could loop forever.
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

std::string ReadProbe(const stdfs::path& file) {
  // A file that cannot be opened reads as empty, which the callers' comparisons then treat as a
  // mismatch.
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The steps, in the order the suite's writers lean on them; the first
// refusal ends the check. Its files are removed whatever happened.
void RunSteps(const stdfs::path& dir, DriveCheck& check) {
  // CheckDrive builds the same names again to delete the files, so the two places must change
  // together.
  const std::string stem = ".bx41check-" + std::to_string(::getpid());
  const stdfs::path lock = dir / (stem + ".lck"), temp = dir / (stem + ".tmp");
  auto fail = [&](DriveStep step, int err) {
    check.failed = step;
    check.err = err;
  };
  errno = 0;
  int fd = Fault(DriveStep::kCreateExclusive) != 0
               ? -1
               : ::open(lock.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return fail(DriveStep::kCreateExclusive, Errno(DriveStep::kCreateExclusive));
  bool ok = WriteWhole(fd, "1\r\n");
  errno = 0;
  // The sync of what was just written is the one a lend stands on.
  const bool synced = Fault(DriveStep::kSync) == 0 && ::fsync(fd) == 0;
  // Taken before close, which may change errno. The sync result is reported only after the second
  // create was tried, so a broken exclusive create is named first.
  const int syncErr = synced ? 0 : Errno(DriveStep::kSync);
  ::close(fd);
  if (!ok) return fail(DriveStep::kCreateExclusive, errno != 0 ? errno : EIO);
  // A second exclusive create of the name must be refused as "there".
  errno = 0;
  fd = ::open(lock.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd >= 0) {
    ::close(fd);
    // The system gave no error here, as the create wrongly succeeded; EEXIST stands for the answer
    // that should have come.
    return fail(DriveStep::kCreateExclusive, EEXIST);
  }
  if (errno != EEXIST) return fail(DriveStep::kCreateExclusive, errno);
  if (!synced) return fail(DriveStep::kSync, syncErr);
  fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return fail(DriveStep::kRenameOver, errno);
  ok = WriteWhole(fd, "2\r\n");
  ::close(fd);
  errno = 0;
  if (!ok || Fault(DriveStep::kRenameOver) != 0 || ::rename(temp.c_str(), lock.c_str()) != 0)
    return fail(DriveStep::kRenameOver, Errno(DriveStep::kRenameOver));
  // The file held "1" before, so reading it back catches a rename that reports success but leaves
  // the old content.
  if (ReadProbe(lock) != "2\r\n") return fail(DriveStep::kRenameOver, EIO);
  errno = 0;
  // Opened without O_CREAT: the file left by the rename must still be there.
  fd = Fault(DriveStep::kAppend) != 0 ? -1 : ::open(lock.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  if (fd < 0) return fail(DriveStep::kAppend, Errno(DriveStep::kAppend));
  ok = WriteWhole(fd, "3\r\n");
  const int appendErr = ok ? 0 : (errno != 0 ? errno : EIO);
  // close runs whatever the write gave, and its result counts, because a network file system may
  // report a failed write only then.
  ok = ::close(fd) == 0 && ok;
  if (!ok) return fail(DriveStep::kAppend, appendErr != 0 ? appendErr : (errno != 0 ? errno : EIO));
  if (ReadProbe(lock) != "2\r\n3\r\n") return fail(DriveStep::kAppend, EIO);
}

}  // namespace

void SetDriveCheckFault(DriveStep step, int err) {
  // The reason is stored before the step, so a check on another thread that sees the new step
  // finds its reason already set.
  faultErr = err;
  faultStep = static_cast<int>(step);
}

DriveCheck CheckDrive(std::u16string_view drive, bool evenLocal) {
  DriveCheck check;
  const DriveRoot* root = Drives().Find(drive);
  // An unknown drive, like a failed statfs or a local disk, leaves `tried` false, so the caller
  // cannot take it for a passed check.
  if (root == nullptr) return check;
  struct statfs st;
  if (::statfs(root->folder.c_str(), &st) != 0) return check;
  const long type = static_cast<long>(st.f_type);
  const bool shared = type == kFuse || type == kCifs || type == kSmb2 || type == kSmb || type == kNfs ||
                      type == kAfs || type == k9p || type == kCeph;
  if (!shared && !evenLocal) return check;
  check.tried = true;
  check.fileSystem = MountType(root->folder);
  RunSteps(root->folder, check);
  const std::string stem = ".bx41check-" + std::to_string(::getpid());
  ::unlink((root->folder / (stem + ".lck")).c_str());
  ::unlink((root->folder / (stem + ".tmp")).c_str());
  return check;
}

std::u16string DriveCheckText(std::u16string_view drive, const DriveCheck& check) {
  if (!check.tried || check.failed == DriveStep::kNone) return {};
  std::u16string step;
  switch (check.failed) {
    case DriveStep::kCreateExclusive: step = u"排他制御ファイルの作成"; break;
    case DriveStep::kRenameOver: step = u"ファイルの置き換え（名前の変更で上書き）"; break;
    case DriveStep::kSync: step = u"ディスクへの書き出し（同期）"; break;
    case DriveStep::kAppend: step = u"ファイルへの追記"; break;
    case DriveStep::kNone: break;
  }
  std::u16string text = u"ドライブ " + std::u16string(drive) + u" は共有ドライブとして使えません。\n" + step +
                        u"ができません：" + text::FromUtf8(std::strerror(check.err));
  if (!check.fileSystem.empty()) text += u"（" + text::FromUtf8(check.fileSystem) + u"）";
  text += u"\n共有フォルダーは OS のクライアントでマウントして下さい"
          u"（Windows の共有は mount -t cifs、または sshfs）。"
          u"GVfs（gio mount）や smbnetfs のマウントでは保存できないことがあります。";
  return text;
}

}  // namespace fs

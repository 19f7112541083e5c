// A school's file server for tests: a real server on 127.0.0.1 with its own
// configuration, its share mounted twice through FUSE, as two terminals
// with their own client caches would mount it. SFTP: Debian's sshd (own
// host key, key login to the test's user) and two sshfs mounts. SMB:
// Debian's smbd (own smb.conf, private folders, guest share) and two GVfs
// mounts (`gio mount`), each with a private D-Bus session bus and its own
// gvfsd and gvfsd-fuse. Every process is the test's own child and is
// ended, and every mount undone, with the object. Test support only.
#pragma once
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fs/drive_map.h"

namespace testkit {

enum class ShareKind { kSftp, kSmb };

class ShareDrive {
 public:
  // Starts the server and mounts the share twice; bounded (about half a
  // minute at most). When a tool is not installed, /dev/fuse is missing or
  // a start fails, Ready() is false and Why() says what (the test skips).
  explicit ShareDrive(ShareKind kind);
  ~ShareDrive();
  ShareDrive(const ShareDrive&) = delete;
  ShareDrive& operator=(const ShareDrive&) = delete;

  bool Ready() const { return ready_; }
  const std::string& Why() const { return why_; }
  ShareKind Kind() const { return kind_; }
  // "sftp" or "smb", for test names and messages.
  const char* Name() const { return kind_ == ShareKind::kSftp ? "sftp" : "smb"; }

  // The server's own folder of the share (what both terminals see, with no
  // client cache in between), for fixtures and checks.
  std::filesystem::path Server() const { return root_ / "share"; }
  // The share as terminal 0 or 1 mounts it.
  std::filesystem::path Terminal(int terminal) const { return mounts_[static_cast<size_t>(terminal)]; }
  // A local folder of the terminal's own (its C:), made on first use.
  std::filesystem::path Local(int terminal) const;

  // The drive map of one terminal: D: the share as it mounts it, C: its
  // local folder. Installs it (fs::SetDrives) and changes the current
  // directory to D:\BX41\Bin (made on the server), for a child process
  // that plays the terminal.
  void BecomeTerminal(int terminal) const;
  fs::DriveMap MapOf(int terminal) const;

  // The tools a kind needs that are not installed ("" when all are).
  static std::string MissingTools(ShareKind kind);

 private:
  bool StartSftp();
  bool StartSmb();
  bool Fail(std::string why);
  pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
              const std::filesystem::path& log);
  // Runs a command to its end, bounded; its exit code, or -1.
  int RunToEnd(const std::vector<std::string>& argv, const std::vector<std::string>& env,
               const std::filesystem::path& log, int limitMs);

  ShareKind kind_;
  bool ready_ = false;
  std::string why_;
  std::filesystem::path root_;
  std::vector<std::filesystem::path> mounts_;
  std::vector<std::vector<std::string>> unmounts_;  // commands, in order
  std::vector<pid_t> children_;                     // ended last first
};

}  // namespace testkit

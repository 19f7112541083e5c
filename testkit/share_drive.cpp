/*
 * Runs a real SFTP or SMB server on the loopback address and mounts its share twice, so that a
 * test sees one folder through two separate clients. The constructor checks the tools, makes a
 * temporary folder, calls StartSftp or StartSmb and then probes both mounts; a failure leaves its
 * reason in why_. Children, mount points and unmount commands are recorded as they come up, so the
 * destructor can also undo a start that stopped halfway. Processes are started through Spawn,
 * which gives each a group of its own for EndGroup to signal. Starts are awaited by polling with
 * AwaitTrue.
 */
#include "testkit/share_drive.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <system_error>
#include <thread>

#include "platform/text/unicode.h"

// POSIX leaves this declaration to the program; Spawn appends these variables to what a child
// gets.
extern char** environ;

namespace testkit {
namespace {

namespace sfs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Limits each single wait, not the whole start: StartSftp alone can wait this long three times,
// once for the server and once for each mount.
constexpr int kShareStartMs = 30'000;

bool Executable(const sfs::path& p) { return ::access(p.c_str(), X_OK) == 0; }

// A program on PATH, as posix_spawnp would find it.
bool OnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "/usr/bin:/bin");
  // Empty entries of PATH are skipped, so the current directory is not searched for them.
  for (std::string dir; std::getline(dirs, dir, ':');)
    if (!dir.empty() && Executable(sfs::path(dir) / name)) return true;
  return false;
}

// A port free on 127.0.0.1 a moment ago (the server binds it itself).
int FreePort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  // The port stays 0 from the zeroed struct, which has the kernel pick a free one; getsockname
  // then tells which.
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  int port = -1;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
    port = ntohs(addr.sin_port);
  ::close(fd);
  return port;
}

// A completed connect shows that the server is listening, which its process merely running does
// not; the connection is closed again at once.
bool PortAnswers(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<uint16_t>(port));
  const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  ::close(fd);
  return ok;
}

// A FUSE file system is mounted at `point` (by the mount table, which a
// stat of a hung mount could not tell without waiting).
bool Mounted(const sfs::path& point) {
  std::ifstream in("/proc/self/mountinfo");
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    std::string id, parent, dev, root, at;
    // The fifth field of a mountinfo line is the mount point: "61 29 0:52 / /tmp/a/mount0 rw"
    // gives at = "/tmp/a/mount0". It is compared as text, so `point` must be spelled as the kernel
    // lists it.
    fields >> id >> parent >> dev >> root >> at;
    if (at == point.string()) return true;
  }
  return false;
}

// Polls every 20 ms and returns as soon as `ok` holds. `ok` is asked before the clock, so it runs
// at least once, and a success during the last sleep still counts. It is not asked again after it
// was true, which the waitpid callers need, as a child can be reaped only once.
bool AwaitTrue(const std::function<bool()>& ok, int limitMs) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(limitMs);
  while (!ok()) {
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// Gives the end of a log for a failure message: of 2500 bytes it returns "..." and the last 2000.
// A file that cannot be opened gives "".
std::string ReadLogTail(const sfs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  std::string text = s.str();
  if (text.size() > 2000) text = "..." + text.substr(text.size() - 2000);
  return text;
}

// The temporary stream is closed at the end of the statement, so the text is written out before
// the next step starts a server on it or looks for the probe file.
void WriteConfig(const sfs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

std::string UserName() {
  const passwd* pw = ::getpwuid(::getuid());
  return pw != nullptr && pw->pw_name != nullptr ? pw->pw_name : "root";
}

// Prefers the FUSE 3 name; MissingTools has already made sure that one of the two is on PATH.
std::string FuseUnmounter() { return OnPath("fusermount3") ? "fusermount3" : "fusermount"; }

// Each child leads a process group of its own: a server's workers and the
// services its bus starts are ended with it, and nothing else.
void EndGroup(pid_t pid) {
  ::kill(-pid, SIGTERM);
  int status = 0;
  // waitpid gives 0 only while the leader still runs, so both its end and an error stop the wait.
  // After five seconds the group is killed.
  if (!AwaitTrue([&] { return ::waitpid(pid, &status, WNOHANG) != 0; }, 5000)) {
    ::kill(-pid, SIGKILL);
    // Reaps the killed leader; a signal that interrupts the wait only repeats it.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  // Workers that outlived their leader.
  ::kill(-pid, SIGKILL);
}

}  // namespace

std::string ShareDrive::MissingTools(ShareKind kind) {
  std::string missing;
  // Collects what is absent with commas between: without sshd and sshfs the result is "sshd
  // (openssh-server), sshfs".
  auto need = [&](bool there, const char* what) {
    if (!there) missing += std::string(missing.empty() ? "" : ", ") + what;
  };
  need(::access("/dev/fuse", R_OK | W_OK) == 0, "/dev/fuse");
  need(OnPath("fusermount3") || OnPath("fusermount"), "fusermount (fuse3)");
  if (kind == ShareKind::kSftp) {
    need(Executable("/usr/sbin/sshd"), "sshd (openssh-server)");
    need(OnPath("ssh-keygen"), "ssh-keygen");
    need(OnPath("sshfs"), "sshfs");
  } else {
    need(Executable("/usr/sbin/smbd"), "smbd (samba)");
    need(OnPath("dbus-daemon"), "dbus-daemon (dbus)");
    need(OnPath("gio"), "gio (libglib2.0-bin)");
    need(Executable("/usr/libexec/gvfsd-fuse"), "gvfsd-fuse (gvfs-fuse)");
    need(Executable("/usr/libexec/gvfsd-smb"), "gvfsd-smb (gvfs-backends)");
  }
  return missing;
}

ShareDrive::ShareDrive(ShareKind kind) : kind_(kind) {
  // Returning here leaves root_ empty and nothing recorded, so the destructor has nothing to
  // unmount, end or remove.
  if (const std::string missing = MissingTools(kind); !missing.empty()) {
    why_ = "not installed or not usable here: " + missing;
    return;
  }
  char pattern[] = "/tmp/bx41share-XXXXXX";
  if (::mkdtemp(pattern) == nullptr) {
    why_ = "cannot make a temporary folder";
    return;
  }
  root_ = pattern;
  std::error_code ec;
  // The share's folder must exist before the start, since the server's configuration or the mount
  // commands name it.
  sfs::create_directories(Server(), ec);
  sfs::create_directories(root_ / "log", ec);
  // A failed start comes back as false and not as an exception, so the object is complete and its
  // destructor still runs.
  ready_ = kind == ShareKind::kSftp ? StartSftp() : StartSmb();
  // A share that is up must also be writable through both mounts.
  if (ready_) {
    for (int t = 0; t < 2 && ready_; ++t) {
      const sfs::path probe = Terminal(t) / ("probe" + std::to_string(t));
      WriteConfig(probe, "x");
      // Looks in the server's own folder, past the client caches: for t = 1 the file written as
      // probe1 through the second mount must show up as share/probe1.
      if (!sfs::exists(Server() / probe.filename(), ec)) ready_ = Fail("a file written through mount " + std::to_string(t) + " does not reach the server");
      sfs::remove(probe, ec);
    }
  }
}

ShareDrive::~ShareDrive() {
  const sfs::path log = root_ / "log" / "unmount.log";
  // Unmounting comes before the children end, because `gio mount -u` needs its session bus and a
  // mount its server still running.
  for (const auto& command : unmounts_) RunToEnd(command, {}, log, 10'000);
  // Last started, first ended: the mounting processes and buses go before the server they use.
  for (auto it = children_.rbegin(); it != children_.rend(); ++it) EndGroup(*it);
  bool mounted = false;
  // For SMB the recorded path is a folder inside the FUSE mount, and the mount table lists only
  // its parent, so both are looked up.
  for (const sfs::path& m : mounts_) mounted = mounted || Mounted(m) || Mounted(m.parent_path());
  // Never a removal through a mount that is still there.
  std::error_code ec;
  if (!root_.empty() && !mounted) sfs::remove_all(root_, ec);
}

// Returns false so that a start can record its reason and give up in one statement.
bool ShareDrive::Fail(std::string why) {
  why_ = std::move(why);
  return false;
}

sfs::path ShareDrive::Local(int terminal) const {
  const sfs::path c = root_ / ("local" + std::to_string(terminal));
  std::error_code ec;
  sfs::create_directories(c, ec);
  return c;
}

// Terminal() indexes mounts_ without a check, so this needs an object that is Ready() and a
// terminal of 0 or 1.
fs::DriveMap ShareDrive::MapOf(int terminal) const {
  fs::DriveMap map;
  map.Add(u"C:", Local(terminal));
  map.Add(u"D:", Terminal(terminal));
  return map;
}

void ShareDrive::BecomeTerminal(int terminal) const {
  std::error_code ec;
  sfs::create_directories(Server() / "BX41" / "Bin", ec);
  const sfs::path bin = Terminal(terminal) / "BX41" / "Bin";
  // The mount may not list the folder the server just got at once.
  AwaitTrue([&] { return sfs::is_directory(bin, ec); }, 10'000);
  // The current directory belongs to the whole process, so a process can play only one terminal at
  // a time.
  fs::SetDrives(MapOf(terminal));
  sfs::current_path(bin, ec);
}

pid_t ShareDrive::Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                        const sfs::path& log) {
  // posix_spawnp takes pointers to writable strings, hence the copy. Pointers are collected only
  // once a vector is complete, as growing it would move the strings.
  std::vector<std::string> args = argv;
  std::vector<char*> argp;
  for (auto& a : args) argp.push_back(a.data());
  argp.push_back(nullptr);
  // The caller's variables come first, so a lookup that takes the first match finds the terminal's
  // HOME and not the inherited one.
  std::vector<std::string> all = env;
  for (char** e = environ; *e; ++e) all.emplace_back(*e);
  std::vector<char*> envp;
  for (auto& e : all) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  // Appending lets several programs share one log, as ssh-keygen and sshd do; standard error
  // follows standard output into it.
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
  // Group 0 means a new group numbered as the child's own pid, which is what EndGroup's kill(-pid)
  // relies on.
  posix_spawnattr_setpgroup(&attr, 0);
  pid_t pid = -1;
  const int rc = ::posix_spawnp(&pid, argp[0], &actions, &attr, argp.data(), envp.data());
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  // Callers must test for -1 before they store the pid: EndGroup negates it, and would then signal
  // process 1.
  return rc == 0 ? pid : -1;
}

// The child is reaped here or by EndGroup, so it never enters children_. An end by a signal or by
// the time limit gives -1, as a failed start does.
int ShareDrive::RunToEnd(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                         const sfs::path& log, int limitMs) {
  const pid_t pid = Spawn(argv, env, log);
  if (pid < 0) return -1;
  int status = 0;
  if (!AwaitTrue([&] { return ::waitpid(pid, &status, WNOHANG) != 0; }, limitMs)) {
    EndGroup(pid);
    return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool ShareDrive::StartSftp() {
  const sfs::path dir = root_ / "ssh";
  const sfs::path log = root_ / "log" / "sshd.log";
  std::error_code ec;
  sfs::create_directories(dir, ec);
  for (const char* key : {"host_key", "user_key"}) {
    if (RunToEnd({"ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-f", (dir / key).string()}, {}, log, 20'000) != 0)
      return Fail("ssh-keygen failed: " + ReadLogTail(log));
  }
  // The one key made for the user is thereby the one key the server accepts.
  sfs::copy_file(dir / "user_key.pub", dir / "authorized_keys", ec);
  // sshd insists on its privilege separation folder, which only the
  // system's service start would make.
  if (!sfs::is_directory("/run/sshd", ec) && ::mkdir("/run/sshd", 0755) != 0)
    return Fail("sshd needs /run/sshd and it cannot be made: " + std::string(std::strerror(errno)));
  const int port = FreePort();
  // Everything the server reads or writes by this configuration lies in the test's folder.
  // StrictModes is off because sshd would otherwise refuse authorized_keys for the modes of the
  // folders above it, which include /tmp.
  WriteConfig(dir / "sshd_config", "Port " + std::to_string(port) +
                                     "\nListenAddress 127.0.0.1\nHostKey " + (dir / "host_key").string() +
                                     "\nAuthorizedKeysFile " + (dir / "authorized_keys").string() +
                                     "\nPermitRootLogin prohibit-password\nPasswordAuthentication no\n"
                                     "KbdInteractiveAuthentication no\nUsePAM no\nStrictModes no\n"
                                     "PidFile " + (dir / "sshd.pid").string() +
                                     "\nSubsystem sftp internal-sftp\n");
  // With -D sshd stays in the foreground, so the pid is the server itself; -e sends its messages
  // to the log that the failure texts quote.
  const pid_t sshd = Spawn({"/usr/sbin/sshd", "-D", "-e", "-f", (dir / "sshd_config").string()}, {}, log);
  if (sshd < 0) return Fail("cannot start sshd");
  // Recorded before the wait, so that a server that never answers is ended too.
  children_.push_back(sshd);
  if (!AwaitTrue([&] { return PortAnswers(port); }, kShareStartMs)) return Fail("sshd did not answer: " + ReadLogTail(log));
  for (int t = 0; t < 2; ++t) {
    const sfs::path point = root_ / ("mount" + std::to_string(t));
    sfs::create_directories(point, ec);
    const sfs::path mlog = root_ / "log" / ("sshfs" + std::to_string(t) + ".log");
    // sshfs's own defaults (its attribute and folder caches), as a school
    // would mount; in the foreground, so it stays the test's child.
    const pid_t fuse = Spawn({"sshfs", "-f", "-p", std::to_string(port), "-o",
                              "IdentityFile=" + (dir / "user_key").string() +
                                  ",StrictHostKeyChecking=no,UserKnownHostsFile=/dev/null,BatchMode=yes,LogLevel=ERROR",
                              UserName() + "@127.0.0.1:" + Server().string(), point.string()},
                             {}, mlog);
    if (fuse < 0) return Fail("cannot start sshfs");
    children_.push_back(fuse);
    // The mount and its undoing are noted before it is seen in the table, as it may still appear
    // after the wait gave up. With -z the unmount detaches even a mount in use.
    mounts_.push_back(point);
    unmounts_.push_back({FuseUnmounter(), "-u", "-z", point.string()});
    if (!AwaitTrue([&] { return Mounted(point); }, kShareStartMs))
      return Fail("sshfs did not mount: " + ReadLogTail(mlog) + ReadLogTail(log));
  }
  return true;
}

bool ShareDrive::StartSmb() {
  const sfs::path dir = root_ / "smb";
  const sfs::path log = root_ / "log" / "smbd.log";
  std::error_code ec;
  for (const char* sub : {"private", "lock", "state", "cache", "pid", "ncalrpc"})
    sfs::create_directories(dir / sub, ec);
  // Checked before anything is started, so this refusal leaves only folders to remove.
  if (::getuid() != 0) return Fail("smbd of the test runs as root only");
  const int port = FreePort();
  const std::string user = UserName();
  // The private, lock, state, cache and pid folders keep this server apart from a Samba installed
  // on the machine. Unknown users become guests, and `force user` has their files made as the
  // test's user.
  WriteConfig(dir / "smb.conf",
            "[global]\n"
            "server role = standalone server\n"
            "smb ports = " + std::to_string(port) + "\n"
            "interfaces = 127.0.0.1\nbind interfaces only = yes\n"
            "private dir = " + (dir / "private").string() + "\n"
            "lock directory = " + (dir / "lock").string() + "\n"
            "state directory = " + (dir / "state").string() + "\n"
            "cache directory = " + (dir / "cache").string() + "\n"
            "pid directory = " + (dir / "pid").string() + "\n"
            "ncalrpc dir = " + (dir / "ncalrpc").string() + "\n"
            "log file = " + (root_ / "log" / "smbd.detail").string() + "\n"
            "passdb backend = tdbsam:" + (dir / "private" / "passdb.tdb").string() + "\n"
            "map to guest = Bad User\nguest account = " + user + "\n"
            "load printers = no\nprinting = bsd\nprintcap name = /dev/null\ndisable spoolss = yes\n"
            "disable netbios = yes\nserver services = -nbt\n"
            "[d]\npath = " + Server().string() + "\nguest ok = yes\nread only = no\nforce user = " + user + "\n");
  // Without a process group of its own smbd stays in the one Spawn made, so EndGroup reaches its
  // workers as well.
  const pid_t smbd = Spawn({"/usr/sbin/smbd", "--foreground", "--no-process-group", "--debug-stdout", "-s",
                            (dir / "smb.conf").string()},
                           {}, log);
  if (smbd < 0) return Fail("cannot start smbd");
  children_.push_back(smbd);
  if (!AwaitTrue([&] { return PortAnswers(port); }, kShareStartMs)) return Fail("smbd did not answer: " + ReadLogTail(log));
  const std::string url = "smb://127.0.0.1:" + std::to_string(port) + "/d/";
  for (int t = 0; t < 2; ++t) {
    // A session bus of the terminal's own, which starts its gvfsd, and
    // gvfsd its FUSE bridge below the terminal's runtime folder.
    const sfs::path rt = root_ / ("run" + std::to_string(t));
    const sfs::path home = root_ / ("home" + std::to_string(t));
    sfs::create_directories(rt, ec);
    sfs::create_directories(home, ec);
    ::chmod(rt.c_str(), 0700);
    // Separate runtime folders and bus addresses give each terminal its own gvfsd, and so its own
    // client state; with a shared bus both would use one mount.
    const std::vector<std::string> env = {
        "XDG_RUNTIME_DIR=" + rt.string(),
        "HOME=" + home.string(),
        "XDG_CONFIG_HOME=" + (home / ".config").string(),
        "XDG_DATA_HOME=" + (home / ".local/share").string(),
        "XDG_CACHE_HOME=" + (home / ".cache").string(),
        "DBUS_SESSION_BUS_ADDRESS=unix:path=" + (rt / "bus").string(),
        // No disk, camera or phone monitors: only the share.
        "GVFS_REMOTE_VOLUME_MONITOR_IGNORE=1",
    };
    const sfs::path blog = root_ / "log" / ("gvfs" + std::to_string(t) + ".log");
    const pid_t bus = Spawn({"dbus-daemon", "--session", "--nofork", "--nopidfile",
                             "--address=unix:path=" + (rt / "bus").string()},
                            env, blog);
    if (bus < 0) return Fail("cannot start dbus-daemon");
    children_.push_back(bus);
    // The socket must exist before gio runs, since gio reaches its bus by this address.
    if (!AwaitTrue([&] { return sfs::exists(rt / "bus", ec); }, kShareStartMs))
      return Fail("the session bus did not start: " + ReadLogTail(blog));
    // The -a mounts anonymously, which fits the guest share and asks for no password.
    if (RunToEnd({"gio", "mount", "-a", url}, env, blog, kShareStartMs) != 0)
      return Fail("gio mount " + url + " failed: " + ReadLogTail(blog));
    const sfs::path point = rt / "gvfs" / ("smb-share:port=" + std::to_string(port) + ",server=127.0.0.1,share=d");
    mounts_.push_back(point);
    unmounts_.push_back({"gio", "mount", "-u", url});
    // The destructor runs these commands without extra variables, so the terminal's are put into
    // the command itself: env, the assignments, then gio mount -u and the address. Each goes in at
    // index 1, which reverses their order; that is harmless, as the names differ.
    unmounts_.back().insert(unmounts_.back().begin(), "env");
    for (const std::string& e : env) unmounts_.back().insert(unmounts_.back().begin() + 1, e);
    // Runs after the gio command and takes away the FUSE bridge itself, which holds the share's
    // folder.
    unmounts_.push_back({FuseUnmounter(), "-u", "-z", (rt / "gvfs").string()});
    // Asks for the folder and not the mount table, because the share is only a directory within
    // the bridge's mount.
    if (!AwaitTrue([&] { return sfs::is_directory(point, ec); }, kShareStartMs))
      return Fail("the GVfs FUSE bridge shows no " + point.string() + ": " + ReadLogTail(blog));
  }
  return true;
}

}  // namespace testkit

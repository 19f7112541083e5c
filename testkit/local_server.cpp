#include "testkit/local_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

// POSIX leaves the declaration of this variable to the program; Spawn copies the child's
// environment from it.
extern char** environ;

namespace testkit {

namespace {

// Debian's interpreter: it is the one that sees python3-pyftpdlib, whatever
// python3 comes first on the PATH.
constexpr const char* kPython = "/usr/bin/python3";
// Bounds the wait for the port line in ReadPort; AwaitPort has its own limit after that.
constexpr int kStartLimitMs = 20000;

// Finds a helper script or certificate: first in the source tree named by BX41_SOURCE, then in the
// folder fixed at build time. A file missing from the source tree falls through to the second
// place, which is returned without a check that it exists.
std::filesystem::path ScriptPath(const char* name) {
  if (const char* source = std::getenv("BX41_SOURCE")) {
    std::filesystem::path p = std::filesystem::path(source) / "testkit" / "servers" / name;
    std::error_code ec;
    if (std::filesystem::exists(p, ec)) return p;
  }
  return std::filesystem::path(BX41_TESTKIT_SERVERS) / name;
}

// Makes a new private folder, such as /tmp/bx41-http- and six characters that mkdtemp writes over
// the X's in place. An unset and an empty TMPDIR both mean /tmp. Failure gives an empty path,
// which callers must test before they join names to it: the result would be relative to the
// current folder.
std::filesystem::path MakeScratch(const char* kind) {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/bx41-" + kind + "-XXXXXX";
  if (!::mkdtemp(pattern.data())) return {};
  return pattern;
}

// A file that is missing or can't be opened reads as empty, with no error. SetResponse and the log
// readers rely on this before the file first exists.
std::string ReadWhole(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Tests a port by a full connect that is closed again with nothing sent, so the server sees a
// short, empty connection for each probe.
bool Answers(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  ::close(fd);
  return ok;
}

// A socket bound to 127.0.0.1 on a port of the system's choice.
int BindLoopback(int& port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  // The port in addr is still 0 here, which asks the system to choose one; getsockname then writes
  // the chosen port back into addr. On failure the caller's port is left as it was.
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    ::close(fd);
    return -1;
  }
  port = ntohs(addr.sin_port);
  return fd;
}

}  // namespace

// Owns one child process and the parent's ends of its stdin and stdout pipes. The two factories
// hand out an object only when its port has answered; destroying it kills the child and waits for
// its end.
class ServerProcess {
 public:
  // Starts the script and waits for its "PORT <n>" line and for the port to
  // answer. Null with `error` set when it does not come up.
  static std::unique_ptr<ServerProcess> Start(const char* script, const std::vector<std::string>& args,
                                              const std::vector<std::string>& extraEnv,
                                              const std::filesystem::path& errFile, int& port,
                                              std::string& error) {
    // -I: the PYTHON* variables of the test's environment (a PYTHONPATH of
    // another interpreter, say) must not change what Debian's one loads.
    std::vector<std::string> argv = {kPython, "-I", ScriptPath(script).string()};
    argv.insert(argv.end(), args.begin(), args.end());
    // The constructor is private, so make_unique can't reach it. From here the pointer owns the
    // child, and each early return below kills and reaps it through the destructor.
    auto p = std::unique_ptr<ServerProcess>(new ServerProcess());
    if (!p->Spawn(argv, extraEnv, errFile, error)) return nullptr;
    // Nothing reads the child's stdout after this call, so a script that went on printing would in
    // time fill the pipe and block.
    port = p->ReadPort();
    // Covers a time-out, an early end of the output and a port text that atoi turns into 0. What
    // the child wrote to stderr becomes the error text, so errFile must still exist at this point.
    if (port <= 0) {
      error = std::string("server did not start: ") + ReadWhole(errFile);
      return nullptr;
    }
    if (!p->AwaitPort(port)) {
      error = "server port does not answer";
      return nullptr;
    }
    return p;
  }

  // A server program that takes its port from its configuration: started
  // and waited for until `port` answers.
  static std::unique_ptr<ServerProcess> StartProgram(const std::vector<std::string>& argv,
                                                     const std::filesystem::path& errFile, int port,
                                                     std::string& error) {
    auto p = std::unique_ptr<ServerProcess>(new ServerProcess());
    if (!p->Spawn(argv, {}, errFile, error)) return nullptr;
    if (!p->AwaitPort(port)) {
      error = "server did not start: " + ReadWhole(errFile);
      return nullptr;
    }
    return p;
  }

  ~ServerProcess() {
    if (stdinWrite_ >= 0) ::close(stdinWrite_);  // the script also ends on this
    if (stdoutRead_ >= 0) ::close(stdoutRead_);
    // A child already reaped by Alive is skipped. Otherwise the wait after the kill leaves no
    // zombie, and makes sure the process is gone before a successor is started on the same port.
    if (pid_ > 0 && !reaped_) {
      ::kill(pid_, SIGKILL);
      int status = 0;
      while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
      }
    }
  }

  // A server found ended is reaped here; its pid is then never signalled
  // again, as it may already belong to another process.
  bool Alive() const {
    if (pid_ <= 0 || reaped_) return false;
    int status = 0;
    const pid_t rc = ::waitpid(pid_, &status, WNOHANG);
    // WNOHANG gives 0 while the child runs and its pid once it has ended. ECHILD means there is no
    // such child left to wait for, which counts as ended too.
    if (rc == pid_ || (rc < 0 && errno == ECHILD)) reaped_ = true;
    return rc == 0;
  }

 private:
  ServerProcess() = default;

  // Waits at most 250 pauses of 20 ms, about 5 seconds, and gives up early when the child has
  // ended. The loop doesn't tell an answer from a used-up count, so the port is asked once more
  // for the result.
  bool AwaitPort(int port) const {
    for (int i = 0; i < 250 && !Answers(port); ++i) {
      if (!Alive()) return false;
      timespec pause{0, 20'000'000};
      ::nanosleep(&pause, nullptr);
    }
    return Answers(port);
  }

  // Starts argv[0] with stdin and stdout on pipes and stderr in errFile. argv is taken by value
  // because posix_spawn wants pointers to writable characters; neither it nor env may change once
  // the pointers are collected.
  bool Spawn(std::vector<std::string> argv, const std::vector<std::string>& extraEnv,
             const std::filesystem::path& errFile, std::string& error) {
    int in[2], out[2];
    // Close-on-exec keeps these ends out of other children. A server started later would otherwise
    // hold a copy of this one's stdin pipe, and closing ours would no longer give the script an
    // end of input. The dup2 actions below clear the flag on the child's own copies.
    if (::pipe2(in, O_CLOEXEC) != 0) return Fail(error, "pipe");
    if (::pipe2(out, O_CLOEXEC) != 0) {
      ::close(in[0]);
      ::close(in[1]);
      return Fail(error, "pipe");
    }
    std::vector<char*> argp;
    for (auto& a : argv) argp.push_back(a.data());
    argp.push_back(nullptr);
    // The extra variables come first: a child that sees a name twice takes
    // the first, as getenv does.
    std::vector<std::string> env = extraEnv;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The path is used as given, with no search of the PATH. The call returns the error number
    // itself, hence strerror(rc) below and not errno.
    const int rc = ::posix_spawn(&pid_, argv[0].c_str(), &actions, nullptr, argp.data(), envp.data());
    // The parent now drops the child's ends. With out[1] still open here, ReadPort would see no
    // end of file when the child dies and would wait out its whole limit.
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    // Stored before rc is looked at, so that the destructor closes both ends after a failed spawn
    // as well.
    stdinWrite_ = in[1];
    stdoutRead_ = out[0];
    if (rc != 0) {
      // After a failed spawn the value of pid_ is unspecified; -1 keeps the destructor from
      // signalling some other process.
      pid_ = -1;
      return Fail(error, "cannot start " + argv[0] + ": " + std::strerror(rc));
    }
    return true;
  }

  static bool Fail(std::string& error, std::string what) {
    error = std::move(what);
    return false;
  }

  // Reads stdout until a line such as "PORT 40213", which gives 40213; other lines are dropped.
  // Returns -1 at the deadline, on a read error or when the output ends.
  int ReadPort() {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(kStartLimitMs);
    std::string line;
    while (Clock::now() < deadline) {
      pollfd pfd{stdoutRead_, POLLIN, 0};
      // The short time-out brings the loop back to the deadline check at least every 100 ms. An
      // interrupted poll is simply tried again.
      if (::poll(&pfd, 1, 100) <= 0) continue;
      char c;
      // One byte at a time, so that read can't block for more once poll has reported data.
      ssize_t n = ::read(stdoutRead_, &c, 1);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return -1;
      if (c != '\n') {
        line += c;
        continue;
      }
      if (line.rfind("PORT ", 0) == 0) return std::atoi(line.c_str() + 5);
      line.clear();
    }
    return -1;
  }

  pid_t pid_ = -1;
  // Mutable because Alive is const yet must remember that it has collected the child.
  mutable bool reaped_ = false;
  int stdinWrite_ = -1;
  int stdoutRead_ = -1;
};

// The first header that matches wins when a name is repeated. An absent header and one with an
// empty value both give an empty string.
std::string LocalHttpServer::Request::Header(std::string_view name) const {
  auto same = [](std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
      // tolower is undefined for negative values, which a plain char above 127 may have, hence the
      // casts.
      if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
        return false;
      }
    }
    return true;
  };
  for (const auto& [key, value] : headers) {
    if (same(key, name)) return value;
  }
  return {};
}

std::filesystem::path LocalHttpServer::CertificateFile() { return ScriptPath("loopback_cert.pem"); }

std::filesystem::path LocalHttpServer::AuthorityFile() { return ScriptPath("test_ca.pem"); }

// Hands the script the folder to serve, the routes table and the request log. The scratch folder
// stays for the object's whole life, as SetResponse and Requests use it after the start.
LocalHttpServer::LocalHttpServer(std::filesystem::path root, Options options) : tls_(options.tls) {
  scratch_ = MakeScratch("http");
  if (scratch_.empty()) {
    error_ = "cannot make a scratch folder";
    return;
  }
  std::vector<std::string> args = {root.string(), (scratch_ / "routes.tsv").string(),
                                   (scratch_ / "requests.log").string()};
  // The authority option counts only together with tls; on its own it leaves the server on plain
  // http.
  if (tls_ && options.authority) {
    args.insert(args.end(), {"--tls", ScriptPath("sharing_cert.pem").string(), ScriptPath("sharing_key.pem").string()});
  } else if (tls_) {
    args.insert(args.end(), {"--tls", CertificateFile().string(), ScriptPath("loopback_key.pem").string()});
  }
  process_ = ServerProcess::Start("http_server.py", args, {}, scratch_ / "server.err", port_, error_);
}

// The child goes first, so that it can't write into the folder while it is being removed. The
// error code form keeps remove_all from throwing out of a destructor.
LocalHttpServer::~LocalHttpServer() {
  process_.reset();
  if (!scratch_.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(scratch_, ec);
  }
}

bool LocalHttpServer::Running() const { return process_ && process_->Alive(); }

std::u16string LocalHttpServer::Url(std::u16string_view path) const {
  std::string base = (tls_ ? "https://127.0.0.1:" : "http://127.0.0.1:") + std::to_string(port_);
  // The base is plain ASCII, so widening char by char is a correct conversion. The path is
  // appended as it stands, without escaping.
  std::u16string url(base.begin(), base.end());
  url += path;
  return url;
}

// Appends one tab-separated line to the routes table. For "/a.txt" with status 503 and stallMs 200
// it is "/a.txt", "503", the body file and "stall_ms=200". The path and location must hold no tab
// or newline, since these part the fields and lines. Setting a path again adds a line after the
// older one.
void LocalHttpServer::SetResponse(const std::string& path, const Response& response) {
  if (scratch_.empty()) return;  // never started: nothing may land in the current folder
  // A new number per call, so the body file of an earlier answer is never overwritten.
  const std::filesystem::path body = scratch_ / ("body" + std::to_string(++responses_));
  {
    std::ofstream out(body, std::ios::binary);
    out << response.body;
  }
  std::string line = path + "\t" + std::to_string(response.status) + "\t" + body.string();
  if (!response.location.empty()) line += "\tlocation=" + response.location;
  if (response.stallMs > 0) line += "\tstall_ms=" + std::to_string(response.stallMs);
  if (response.noLength) line += "\tno_length=1";
  // Here and for truncateAt, 0 is a real value, and the default of -1 means not set.
  if (response.stallAfter >= 0) line += "\tstall_after=" + std::to_string(response.stallAfter);
  if (response.truncateAt >= 0) line += "\ttruncate=" + std::to_string(response.truncateAt);
  if (response.trickleBytes > 0) {
    line += "\ttrickle_bytes=" + std::to_string(response.trickleBytes) +
            "\ttrickle_ms=" + std::to_string(response.trickleMs);
  }
  // The server re-reads the whole file per request; write it whole and
  // rename, so a request never sees half a line.
  const std::filesystem::path routes = scratch_ / "routes.tsv";
  std::string all = ReadWhole(routes) + line + "\n";
  // In the same folder as the table, because rename replaces a file in one step only within a file
  // system.
  const std::filesystem::path temp = scratch_ / "routes.tmp";
  {
    std::ofstream out(temp, std::ios::binary);
    out << all;
  }
  std::error_code ec;
  std::filesystem::rename(temp, routes, ec);
}

// Parses the log anew on each call. A request is a block of lines: "GET /a.txt", then its headers,
// ended by an empty line.
std::vector<LocalHttpServer::Request> LocalHttpServer::Requests() const {
  std::vector<Request> requests;
  if (scratch_.empty()) return requests;
  std::istringstream in(ReadWhole(scratch_ / "requests.log"));
  std::string line;
  Request current;
  bool open = false;
  while (std::getline(in, line)) {
    if (line.empty()) {
      if (open) requests.push_back(std::move(current));
      current = Request{};
      open = false;
      continue;
    }
    if (!open) {
      const size_t blank = line.find(' ');
      current.method = line.substr(0, blank);
      current.path = blank == std::string::npos ? "" : line.substr(blank + 1);
      open = true;
      continue;
    }
    const size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::string value = line.substr(colon + 1);
    if (!value.empty() && value.front() == ' ') value.erase(0, 1);
    current.headers.emplace_back(line.substr(0, colon), value);
  }
  // The last block counts even when no empty line follows it yet.
  if (open) requests.push_back(std::move(current));
  return requests;
}

LocalFtpServer::LocalFtpServer(std::filesystem::path root, std::string user, std::string password,
                               Options options)
    : root_(std::move(root)), user_(std::move(user)), password_(std::move(password)), options_(std::move(options)) {
  Start();
}

// Leaves port_ alone, which is how a later Start comes back on the same port.
void LocalFtpServer::Stop() { process_.reset(); }

// Serves both the constructor and a restart. The old child is ended first, since the new one may
// need its port.
bool LocalFtpServer::Start() {
  process_.reset();
  error_.clear();
  std::vector<std::string> args = {root_.string(), user_};
  if (!options_.mlsd) args.push_back("--no-mlsd");
  if (!options_.active) args.push_back("--no-active");
  if (!options_.passive) args.push_back("--no-passive");
  // On the first start port_ is 0 and the script gets no port argument; a restart passes the
  // earlier port.
  if (port_ > 0) args.push_back("--port=" + std::to_string(port_));
  if (!options_.refuse.empty()) {
    std::string list;
    // Joins the commands with commas: RNTO and SIZE give "RNTO,SIZE".
    for (const std::string& c : options_.refuse) list += (list.empty() ? "" : ",") + c;
    args.push_back("--refuse=" + list);
  }
  if (options_.cutUploadsAfter >= 0) args.push_back("--cut-uploads=" + std::to_string(options_.cutUploadsAfter));
  if (!options_.replaceOnRename) args.push_back("--no-replace");
  if (options_.sizeRefused) args.push_back("--size-550");
  const std::filesystem::path scratch = MakeScratch("ftp");
  if (scratch.empty()) {
    error_ = "cannot make a scratch folder";
    return false;
  }
  // The password goes by environment, not on a command line others can read.
  int port = 0;
  // The port goes to a local variable, so a failed restart doesn't overwrite port_ and a further
  // Start can still ask for the old one.
  process_ = ServerProcess::Start("ftp_server.py", args, {"BX41_FTP_PASSWORD=" + password_},
                                  scratch / "server.err", port, error_);
  if (process_) port_ = port;
  std::error_code ec;
  // This folder held just the stderr file. A failed start has already copied its text into error_,
  // and a running child can go on writing to the file it has open after the name is gone.
  std::filesystem::remove_all(scratch, ec);
  return process_ != nullptr;
}

// Defined here because destroying the unique_ptr needs the full ServerProcess type, which the
// header only declares.
LocalFtpServer::~LocalFtpServer() = default;

bool LocalFtpServer::Running() const { return process_ && process_->Alive(); }

std::u16string LocalFtpServer::HostPort() const {
  std::string text = "127.0.0.1:" + std::to_string(port_);
  return std::u16string(text.begin(), text.end());
}

// The replies travel as separate arguments with no shell between, so spaces and "|" in them need
// no quoting.
StubFtpServer::StubFtpServer(std::string userReply, std::string passReply) {
  scratch_ = MakeScratch("ftpstub");
  if (scratch_.empty()) {
    error_ = "cannot make a scratch folder";
    return;
  }
  process_ = ServerProcess::Start("ftp_stub.py", {userReply, passReply, (scratch_ / "commands.log").string()}, {},
                                  scratch_ / "server.err", port_, error_);
}

StubFtpServer::~StubFtpServer() {
  process_.reset();
  if (!scratch_.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(scratch_, ec);
  }
}

bool StubFtpServer::Running() const { return process_ && process_->Alive(); }

std::u16string StubFtpServer::HostPort() const {
  std::string text = "127.0.0.1:" + std::to_string(port_);
  return std::u16string(text.begin(), text.end());
}

std::vector<std::string> StubFtpServer::Commands() const {
  std::vector<std::string> commands;
  if (scratch_.empty()) return commands;
  std::istringstream in(ReadWhole(scratch_ / "commands.log"));
  for (std::string line; std::getline(in, line);) commands.push_back(line);
  return commands;
}

namespace {
constexpr const char* kVsftpd = "/usr/sbin/vsftpd";
}

bool LocalVsftpd::Installed() { return ::access(kVsftpd, X_OK) == 0; }

std::filesystem::path LocalVsftpd::AuthorityFile() { return ScriptPath("test_ca.pem"); }

LocalVsftpd::LocalVsftpd(std::filesystem::path root, Options options) {
  // Asked first, so that the error names the missing program and how to get it, not a failed
  // spawn.
  if (!Installed()) {
    error_ = std::string(kVsftpd) + " is not installed (scripts/install-deps)";
    return;
  }
  scratch_ = MakeScratch("vsftpd");
  if (scratch_.empty()) {
    error_ = "cannot make a scratch folder";
    return;
  }
  // A free port of the system's choice, handed to the server's configuration.
  const int probe = BindLoopback(port_);
  if (probe < 0) {
    error_ = "no free port";
    return;
  }
  ::close(probe);
  std::ostringstream conf;
  // background=NO keeps the server in the process that was spawned; if it detached, pid_ would
  // name a process that had ended and the start would be taken as failed.
  conf << "listen=YES\nlisten_ipv6=NO\nlisten_address=127.0.0.1\nlisten_port=" << port_ << "\n"
       << "background=NO\nrun_as_launching_user=YES\nseccomp_sandbox=NO\n"
       << "anonymous_enable=YES\nlocal_enable=NO\nno_anon_password=YES\n"
       << "anon_root=" << root.string() << "\n"
       << "write_enable=YES\nanon_upload_enable=YES\nanon_mkdir_write_enable=YES\n"
       << "anon_other_write_enable=YES\nanon_world_readable_only=NO\nanon_umask=022\n"
       << "xferlog_enable=NO\nvsftpd_log_file=" << (scratch_ / "vsftpd.log").string() << "\n"
       << "port_enable=" << (options.active ? "YES" : "NO") << "\n"
       << "pasv_enable=" << (options.passive ? "YES" : "NO") << "\n"
       << "pasv_address=127.0.0.1\n";
  // requireTls is written only in this branch, so it has no effect with kNone.
  if (options.certificate != Certificate::kNone) {
    const bool trusted = options.certificate == Certificate::kTrusted;
    conf << "ssl_enable=YES\nallow_anon_ssl=YES\nforce_anon_logins_ssl=" << (options.requireTls ? "YES" : "NO")
         << "\nforce_anon_data_ssl=NO\n"
         << "rsa_cert_file=" << ScriptPath(trusted ? "sharing_cert.pem" : "loopback_cert.pem").string() << "\n"
         << "rsa_private_key_file=" << ScriptPath(trusted ? "sharing_key.pem" : "loopback_key.pem").string()
         << "\n";
  }
  const std::filesystem::path file = scratch_ / "vsftpd.conf";
  {
    // The inner block closes the stream and so writes out its buffer before the server is started
    // on the file.
    std::ofstream out(file, std::ios::binary);
    out << conf.str();
  }
  process_ = ServerProcess::StartProgram({kVsftpd, file.string()}, scratch_ / "server.err", port_, error_);
}

LocalVsftpd::~LocalVsftpd() {
  process_.reset();
  if (!scratch_.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(scratch_, ec);
  }
}

bool LocalVsftpd::Running() const { return process_ && process_->Alive(); }

std::u16string LocalVsftpd::HostPort() const {
  std::string text = "127.0.0.1:" + std::to_string(port_);
  return std::u16string(text.begin(), text.end());
}

RefusingPort::RefusingPort() { fd_ = BindLoopback(port_); }
RefusingPort::~RefusingPort() {
  if (fd_ >= 0) ::close(fd_);
}

// The system completes connections up to the backlog without an accept, so clients get through
// even before a test calls Connections. If any step fails, port_ is 0.
SilentPort::SilentPort() {
  fd_ = BindLoopback(port_);
  if (fd_ >= 0 && ::listen(fd_, 16) != 0) {
    ::close(fd_);
    fd_ = -1;
    port_ = 0;
  }
}
SilentPort::~SilentPort() {
  // Each client's read ends at once (a reset where it had sent a request).
  for (int c : clients_) ::close(c);
  if (fd_ >= 0) ::close(fd_);
}

// Accepts what is queued and returns without waiting. Polling first matters because the listening
// socket itself is blocking.
void SilentPort::Take() {
  if (fd_ < 0) return;
  for (;;) {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, 0) <= 0 || !(p.revents & POLLIN)) return;
    const int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (c < 0) return;
    clients_.push_back(c);
  }
}

// Clients that have since hung up stay in the list, so this counts connections taken so far, not
// those still open.
int SilentPort::Connections() {
  Take();
  return static_cast<int>(clients_.size());
}

bool SilentPort::ClientWaiting() {
  Take();
  for (int c : clients_) {
    // POLLRDHUP must be asked for, while hang-ups and errors are reported anyway. A client that
    // has shut down just its sending side counts as gone too.
    pollfd p{c, POLLIN | POLLRDHUP, 0};
    // A result of 0 isn't skipped: a connection with nothing to report is still open, and the
    // method returns true for it.
    if (::poll(&p, 1, 0) < 0) continue;
    if (p.revents & (POLLHUP | POLLERR | POLLRDHUP)) continue;
    // Readable with no hang-up: a request the client sent and waits on.
    return true;
  }
  return false;
}

}  // namespace testkit

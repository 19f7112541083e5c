// Real servers on 127.0.0.1 for tests: an HTTP server over a folder, able
// to give fixed answers and to log request headers, an FTP server with one
// user over a folder, and an FTP stub that refuses logins in set words. Each runs as a child of Debian's /usr/bin/python3
// on a port the system picked, and is killed when the object goes away.
#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace testkit {

// A running helper script; internal to both servers.
class ServerProcess;

class LocalHttpServer {
 public:
  struct Response {
    int status = 200;
    std::string body;
    std::string location;   // sent as Location when not empty
    int stallMs = 0;        // wait this long before answering (or, with stallAfter, mid-body)
    int stallAfter = -1;    // send this many body bytes before the wait
    bool noLength = false;  // no Content-Length; the body ends with the connection
    int truncateAt = -1;    // announce the whole body, send this many bytes, hang up
    int trickleBytes = 0;   // send the body this many bytes at a time ...
    int trickleMs = 0;      // ... with this pause between them

    // A plain answer: a status and its body.
    static Response Of(int status, std::string body) {
      Response r;
      r.status = status;
      r.body = std::move(body);
      return r;
    }
  };
  struct Options {
    bool tls = false;  // https with a self-signed certificate for 127.0.0.1 and localhost
    // With tls: instead a certificate of the test authority (AuthorityFile)
    // issued to 127.0.0.1 alone, so localhost is another name.
    bool authority = false;
  };
  struct Request {
    std::string method;
    std::string path;
    std::vector<std::pair<std::string, std::string>> headers;
    // The value of a header (name without regard to case), empty when absent.
    std::string Header(std::string_view name) const;
  };

  // Serves the files below `root` (a missing file answers 404).
  LocalHttpServer(std::filesystem::path root, Options options);
  explicit LocalHttpServer(std::filesystem::path root) : LocalHttpServer(std::move(root), Options{}) {}
  ~LocalHttpServer();
  LocalHttpServer(const LocalHttpServer&) = delete;
  LocalHttpServer& operator=(const LocalHttpServer&) = delete;

  bool Running() const;
  const std::string& Error() const { return error_; }  // why it is not running
  int Port() const { return port_; }
  // "http://127.0.0.1:<port>" (https with tls) followed by `path` ("/a.txt").
  std::u16string Url(std::u16string_view path) const;
  // The certificate a client must trust to talk to the tls server.
  static std::filesystem::path CertificateFile();
  // The test authority's certificate, which the `authority` server's is signed by.
  static std::filesystem::path AuthorityFile();

  // From now on `path` gets this answer instead of a file.
  void SetResponse(const std::string& path, const Response& response);
  // Every request so far, oldest first.
  std::vector<Request> Requests() const;

 private:
  std::filesystem::path scratch_;
  std::unique_ptr<ServerProcess> process_;
  std::string error_;
  int port_ = 0;
  int responses_ = 0;
  bool tls_ = false;
};

class LocalFtpServer {
 public:
  struct Options {
    bool mlsd = true;     // false: the server knows only LIST, as older ones
    bool active = true;   // false: PORT and EPRT are refused
    bool passive = true;  // false: PASV and EPSV are refused
    std::vector<std::string> refuse;  // commands answered as unknown ("RNTO", "SIZE")
    int64_t cutUploadsAfter = -1;     // keep this many bytes of an upload, drop the data
                                      // connection and report the transfer complete
    bool replaceOnRename = true;      // false: a rename onto an existing file is refused
    bool sizeRefused = false;         // true: every SIZE answered "550 Could not get file size."
  };
  LocalFtpServer(std::filesystem::path root, std::string user, std::string password,
                 Options options);
  LocalFtpServer(std::filesystem::path root, std::string user, std::string password)
      : LocalFtpServer(std::move(root), std::move(user), std::move(password), Options{}) {}
  ~LocalFtpServer();
  LocalFtpServer(const LocalFtpServer&) = delete;
  LocalFtpServer& operator=(const LocalFtpServer&) = delete;

  bool Running() const;
  const std::string& Error() const { return error_; }
  int Port() const { return port_; }
  // "127.0.0.1:<port>", the host form an FTP connection takes.
  std::u16string HostPort() const;

  // The server gone (connections are refused) and back on the same port.
  void Stop();
  bool Start();

 private:
  std::filesystem::path root_;
  std::string user_, password_;
  Options options_;
  std::unique_ptr<ServerProcess> process_;
  std::string error_;
  int port_ = 0;
};

// An FTP server that answers USER and PASS with fixed lines, for the ways
// servers refuse a login ("530 Permission denied." to USER, "421 Too many
// users" ...). The lines of a multi-line reply are separated by "|"; after
// a 421 the server hangs up. It takes no TLS and serves no files.
class StubFtpServer {
 public:
  StubFtpServer(std::string userReply, std::string passReply);
  ~StubFtpServer();
  StubFtpServer(const StubFtpServer&) = delete;
  StubFtpServer& operator=(const StubFtpServer&) = delete;

  bool Running() const;
  const std::string& Error() const { return error_; }
  std::u16string HostPort() const;
  // The command lines received so far, oldest first ("USER lib", "PASS ***":
  // the password is never kept).
  std::vector<std::string> Commands() const;

 private:
  std::filesystem::path scratch_;
  std::unique_ptr<ServerProcess> process_;
  std::string error_;
  int port_ = 0;
};

// Debian's vsftpd on 127.0.0.1 over a folder, started with a configuration
// of the test's own (never the system's service): anonymous login with
// every write allowed, explicit TLS with a certificate chosen per test.
// It runs as the user who starts it (no chroot), so it needs no root.
class LocalVsftpd {
 public:
  enum class Certificate {
    kNone,       // no TLS offered
    kTrusted,    // signed by the test authority (AuthorityFile)
    kUntrusted,  // self-signed, trusted by nobody
  };
  struct Options {
    Certificate certificate = Certificate::kTrusted;
    bool active = true;   // false: PORT and EPRT answered 5xx (port_enable=NO)
    bool passive = true;  // false: PASV and EPSV answered 5xx (pasv_enable=NO)
    bool requireTls = false;  // logins only over TLS (force_anon_logins_ssl=YES)
  };
  LocalVsftpd(std::filesystem::path root, Options options);
  ~LocalVsftpd();
  LocalVsftpd(const LocalVsftpd&) = delete;
  LocalVsftpd& operator=(const LocalVsftpd&) = delete;

  // The program is installed (scripts/install-deps).
  static bool Installed();
  // The test authority's certificate: the only one that trusts kTrusted.
  static std::filesystem::path AuthorityFile();
  // The anonymous login vsftpd takes.
  static constexpr const char* kUser = "anonymous";
  static constexpr const char* kPassword = "bx41@example.invalid";

  bool Running() const;
  const std::string& Error() const { return error_; }
  int Port() const { return port_; }
  std::u16string HostPort() const;

 private:
  std::filesystem::path scratch_;
  std::unique_ptr<ServerProcess> process_;
  std::string error_;
  int port_ = 0;
};

// A 127.0.0.1 port on which nothing listens: connections to it are refused
// for as long as the object lives (the port stays bound, never listened on).
class RefusingPort {
 public:
  RefusingPort();
  ~RefusingPort();
  RefusingPort(const RefusingPort&) = delete;
  RefusingPort& operator=(const RefusingPort&) = delete;
  int Port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

// A 127.0.0.1 port that accepts connections and never answers, for time-outs.
class SilentPort {
 public:
  SilentPort();
  ~SilentPort();
  SilentPort(const SilentPort&) = delete;
  SilentPort& operator=(const SilentPort&) = delete;
  int Port() const { return port_; }
  // The connections made to the port so far (each taken from the queue
  // when asked, and held, still unanswered, until the object goes).
  int Connections();
  // Whether a client still holds one of them open: a program waits for
  // this server now.
  bool ClientWaiting();

 private:
  void Take();
  int fd_ = -1;
  int port_ = 0;
  std::vector<int> clients_;
};

}  // namespace testkit

// An FTP session on libcurl: log in once, then get, put, list, create a
// folder and delete a file, over the one control connection. Active mode by
// default (the data connection comes back to us), passive as an option, and
// passive whenever TLS is in force or the server refuses active mode;
// never through a proxy. The password is kept only in the session and is
// never written to any log or result. Knows nothing of the system's files.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/net/net_result.h"

namespace net {

enum class FtpMode { kActive, kPassive };

// Explicit TLS (AUTH TLS): off, or tried (TLS when the server offers it,
// plain otherwise). A server that offers TLS with a certificate that does
// not check out is refused (kSecurity), never talked to in the clear.
// With TLS in force the data connections are passive: a TLS handshake on a
// data connection the server opened towards us does not complete with
// Debian's libcurl, where the same server transfers in passive mode.
enum class FtpTls { kOff, kTry };

// Size bounds of a download, by what the file is; each far above any real
// one, so only a runaway or hostile server reaches it (kTooLarge, and the
// local file is left as it was).
inline constexpr int64_t kMaxFtpMessageBytes = 4LL << 20;   // one message or request
inline constexpr int64_t kMaxFtpListBytes = 32LL << 20;     // a school, region or holdings list
inline constexpr int64_t kMaxFtpFileBytes = 512LL << 20;    // any other file (a program)

// Every wait on the server is bounded: the connection, the greeting and each
// reply by a few seconds (a server that accepts and says nothing holds a
// window no longer), a transfer's data by its own longer silence.
struct FtpOptions {
  FtpMode mode = FtpMode::kActive;
  long connectTimeoutMs = 5000;    // also how long an active data connection may take to come
  long replyTimeoutMs = 5000;      // the greeting and each reply (whole seconds on the wire)
  long receiveTimeoutMs = 30000;   // longest silence of the server once connected
  FtpTls tls = FtpTls::kOff;
  // Certificates (PEM) to trust for TLS instead of the system's store; empty: the system's.
  std::filesystem::path caFile;
};

struct FtpEntry {
  std::u16string name;
  bool folder = false;
};

// "host", "host:port" or "[v6]:port"; the port is 21 when not given.
// False for an empty host, a bad port or a character that has no place in
// a host name (blank, "/", "@", ...).
bool SplitFtpHost(std::u16string_view text, std::string& host, int& port);

class FtpSession {
 public:
  FtpSession();
  ~FtpSession();
  FtpSession(FtpSession&&) noexcept;
  FtpSession& operator=(FtpSession&&) noexcept;

  // Connects and logs in. Errors: kBadAddress, kHostNotFound, kNoConnection
  // (also a server that answers 421, closing: busy, too many users),
  // kTimeOut, kLoginFailed (the user name or the password refused; a
  // refused user name is sent no password), kNoSession, kSecurity (a
  // certificate of an authority not trusted), kCertificateName (issued to
  // another name), and kTlsRequired: TLS off and the server refused the
  // login in words that name encryption, TLS or SSL. The server's line of
  // each refusal is in ServerReply.
  int Connect(std::u16string_view host, std::u16string_view user, std::u16string_view password,
              const FtpOptions& options = {});
  void Close();
  bool Connected() const;
  // The session's data connections are passive now: asked for, TLS in
  // force, or the server refused an active one (a 5xx to PORT and EPRT),
  // after which the transfer was made again passive and the session stays so.
  bool Passive() const;
  // The control connection went over TLS (the server took AUTH TLS).
  bool Secure() const;
  // The server's own words of its last refusal (a 4xx or 5xx line, such
  // as "530 Login incorrect."), of the last call or of a failed Connect;
  // empty when it refused nothing.
  std::u16string ServerReply() const;

  // Server paths are relative to the login folder ("group1/env/tiiki.txt"),
  // sent as UTF-8; one holding CR, LF or NUL is refused with kBadAddress.
  // Transfers are binary. Errors beside the connection ones: kRefused (the
  // server would not), kNoSuchFile (a get of a file the server has not:
  // its 550), kTransfer, kLocalFile, kNotConnected.

  // Downloads into a host file, written beside it and renamed into place
  // only when the whole file came, so a failed get leaves the old one. A
  // file of more than maxBytes stops the transfer with kTooLarge.
  int GetToHost(std::u16string_view remote, const std::filesystem::path& local,
                int64_t maxBytes = kMaxFtpFileBytes);
  // The same for a Windows path of the system ("C:\BX41TMP\tiiki.txt").
  int Get(std::u16string_view remote, std::u16string_view localPath, int64_t maxBytes = kMaxFtpFileBytes);
  // Uploads to a temporary name in the target's folder, checks the
  // server's size of it against the bytes sent, then renames it onto the
  // target (by way of a spare name on a server that will not rename onto a
  // file). A failed transfer, check or rename leaves the old target and
  // deletes the temporary; a size the server tells wrong is kTransfer.
  int PutFromHost(const std::filesystem::path& local, std::u16string_view remote);
  int Put(std::u16string_view localPath, std::u16string_view remote);
  // Uploads a new file into `folder`, never over another: the temporary is
  // placed and checked as above, then the folder is listed and `chooseName`
  // picks a name from what is there (empty: give up, kRefused); the
  // temporary is renamed to it and `placed` gets the name.
  using NameChooser = std::function<std::u16string(const std::vector<FtpEntry>& entries)>;
  int PutNewFromHost(const std::filesystem::path& local, std::u16string_view folder,
                     const NameChooser& chooseName, std::u16string& placed);
  int PutNew(std::u16string_view localPath, std::u16string_view folder, const NameChooser& chooseName,
             std::u16string& placed);
  // The entries of a folder ("" for the login folder), without "." and "..".
  int List(std::u16string_view folder, std::vector<FtpEntry>& entries);
  // The server's SIZE of a file: kOk with `size`, or -1 in it when the
  // server does not tell.
  int FileSize(std::u16string_view path, int64_t& size);
  // A folder that exists already is refused (kRefused), as servers answer.
  int CreateFolder(std::u16string_view path);
  int DeleteFile(std::u16string_view path);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::string failedReply_;  // of a Connect that failed
};

}  // namespace net

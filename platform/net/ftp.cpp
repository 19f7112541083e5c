#include "platform/net/ftp.h"

#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <initializer_list>
#include <random>

#include "platform/net/curl_transfer.h"
#include "platform/net/ftp_listing.h"
#include "platform/text/unicode.h"

namespace net {

using detail::Sink;

namespace {

constexpr int64_t kMaxListingBytes = 16LL << 20;

bool HostChar(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
         c == u'.' || c == u'-' || c == u'_';
}

bool ParsePort(std::u16string_view digits, int& port) {
  if (digits.empty() || digits.size() > 5) return false;
  int value = 0;
  for (char16_t c : digits) {
    if (c < u'0' || c > u'9') return false;
    value = value * 10 + (c - u'0');
  }
  if (value < 1 || value > 65535) return false;
  port = value;
  return true;
}

// A server path goes into a URL (percent-encoded) and into MKD and DELE
// lines; a line break in it would let a name smuggle in a command.
bool SafeRemote(std::string_view path) {
  return path.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

std::string EscapePath(std::string_view path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : path) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' ||
        c == '-' || c == '.' || c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

// A refusal for want of TLS says so in its words; a bare "530 Permission
// denied." to USER (vsftpd's user list) or a busy server's 421 does not.
bool NamesEncryption(std::string_view line) {
  return detail::Mentions(line, "encrypt") || detail::Mentions(line, "tls") || detail::Mentions(line, "ssl");
}

// The server's replies as they come: every one is a sign of life, a 234
// (the answer to AUTH TLS, and to nothing else) says TLS is in force, and
// the last 4xx or 5xx line is the server's own reason for a refusal; any
// line of the command's refusals (one reply may take several) may name
// encryption.
struct Replies {
  int64_t* activity = nullptr;
  bool tlsTaken = false;
  bool encryptionNamed = false;
  std::string refusal;

  void Clear() {
    encryptionNamed = false;
    refusal.clear();
  }
  // 421: the server closes the connection ("Service not available", "Too
  // many users", its idle time-out); curl reports it as a time-out.
  bool Closing() const { return refusal.size() >= 4 && refusal.compare(0, 4, "421 ") == 0; }
};

size_t CountReply(char* data, size_t size, size_t count, void* user) {
  auto& replies = *static_cast<Replies*>(user);
  ++*replies.activity;
  const size_t n = size * count;
  if (n >= 4 && data[0] == '2' && data[1] == '3' && data[2] == '4' && data[3] == ' ') replies.tlsTaken = true;
  if (n >= 4 && (data[0] == '4' || data[0] == '5') && data[1] >= '0' && data[1] <= '9') {
    // One line, without its line end or any control character, and short.
    std::string line;
    for (size_t i = 0; i < n && line.size() < 200; ++i) {
      const unsigned char c = static_cast<unsigned char>(data[i]);
      if (c == '\r' || c == '\n') break;
      line += c < 0x20 || c == 0x7F ? ' ' : static_cast<char>(c);
    }
    if (NamesEncryption(line)) replies.encryptionNamed = true;
    replies.refusal = std::move(line);
  }
  return n;
}

struct Upload {
  int fd = -1;
  bool readFailed = false;
  int64_t sent = 0;
  int64_t* activity = nullptr;
};

size_t ReadUpload(char* buffer, size_t size, size_t count, void* user) {
  auto& up = *static_cast<Upload*>(user);
  ++*up.activity;
  for (;;) {
    ssize_t n = ::read(up.fd, buffer, size * count);
    if (n >= 0) {
      up.sent += n;
      return static_cast<size_t>(n);
    }
    if (errno == EINTR) continue;
    up.readFailed = true;
    return CURL_READFUNC_ABORT;
  }
}

}  // namespace

bool SplitFtpHost(std::u16string_view text, std::string& host, int& port) {
  port = 21;
  std::u16string_view name = text;
  std::u16string_view portText;
  bool v6 = false;
  if (!text.empty() && text.front() == u'[') {
    const size_t close = text.find(u']');
    if (close == std::u16string_view::npos) return false;
    name = text.substr(1, close - 1);
    std::u16string_view rest = text.substr(close + 1);
    if (!rest.empty()) {
      if (rest.front() != u':') return false;
      portText = rest.substr(1);
      if (portText.empty()) return false;
    }
    v6 = true;
  } else if (const size_t colon = text.find(u':'); colon != std::u16string_view::npos) {
    name = text.substr(0, colon);
    portText = text.substr(colon + 1);
    if (portText.empty()) return false;
  }
  if (name.empty()) return false;
  for (char16_t c : name) {
    if (!HostChar(c) && !(v6 && c == u':')) return false;
  }
  if (!portText.empty() && !ParsePort(portText, port)) return false;
  host = text::ToUtf8(name);
  if (v6) host = "[" + host + "]";
  return true;
}

struct FtpSession::Impl {
  detail::EasyHandle easy;
  detail::MultiHandle multi;
  std::string host;  // as it goes into a URL
  int port = 21;
  std::string user;
  std::string password;
  FtpOptions options;
  bool connected = false;
  bool secure = false;
  int64_t activity = 0;
  Replies replies{&activity, false, false, {}};
  char error[CURL_ERROR_SIZE] = {};

  ~Impl() { Forget(); }

  void Forget() {
    if (!password.empty()) explicit_bzero(password.data(), password.size());
    password.clear();
    connected = false;
  }

  std::string Url(std::string_view path, bool folder) const {
    std::string url = "ftp://" + host + ":" + std::to_string(port) + "/" + EscapePath(path);
    if (folder && !path.empty() && path.back() != '/') url += '/';
    return url;
  }

  // Fresh options for one command; the handle keeps its login connection.
  CURL* Prepare(const std::string& url) {
    CURL* h = easy.get();
    detail::Curl().easy_reset(h);
    detail::SetOpt(h, CURLOPT_URL, url.c_str());
    detail::SetOpt(h, CURLOPT_PROTOCOLS_STR, "ftp");
    detail::SetOpt(h, CURLOPT_USERNAME, user.c_str());
    detail::SetOpt(h, CURLOPT_PASSWORD, password.c_str());
    detail::SetOpt(h, CURLOPT_PROXY, "");  // direct access, as the sharing server is reached
    detail::SetOpt(h, CURLOPT_NOSIGNAL, 1L);
    detail::SetOpt(h, CURLOPT_PATH_AS_IS, 1L);
    detail::SetOpt(h, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_NOCWD));
    detail::SetOpt(h, CURLOPT_CONNECTTIMEOUT_MS, options.connectTimeoutMs);
    detail::SetOpt(h, CURLOPT_ACCEPTTIMEOUT_MS, options.connectTimeoutMs);
    // The greeting and every reply: a server that accepts and says nothing
    // is given up after this, whatever a transfer's own silence may be.
    detail::SetOpt(h, CURLOPT_SERVER_RESPONSE_TIMEOUT,
                   (std::min(options.replyTimeoutMs, options.receiveTimeoutMs) + 999) / 1000);
    if (options.mode == FtpMode::kActive) detail::SetOpt(h, CURLOPT_FTPPORT, "-");
    if (options.tls == FtpTls::kTry) {
      detail::SetOpt(h, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_TRY));
      if (!options.caFile.empty()) detail::SetOpt(h, CURLOPT_CAINFO, options.caFile.c_str());
      // Servers want each data connection to resume the control connection's
      // TLS session (vsftpd's require_ssl_reuse, on by default). TLS 1.3's
      // tickets are single-use and the new one is lost when an upload's data
      // connection closes unread, so the next one is refused ("522 session
      // reuse required"); a TLS 1.2 session resumes every time.
      detail::SetOpt(h, CURLOPT_SSLVERSION,
                     static_cast<long>(CURL_SSLVERSION_TLSv1_2) | static_cast<long>(CURL_SSLVERSION_MAX_TLSv1_2));
    }
    detail::SetOpt(h, CURLOPT_HEADERFUNCTION, CountReply);
    detail::SetOpt(h, CURLOPT_HEADERDATA, &replies);
    error[0] = 0;
    detail::SetOpt(h, CURLOPT_ERRORBUFFER, error);
    replies.Clear();
    return h;
  }

  // One transfer as prepared. A server that answers PORT and EPRT with a
  // 5xx (one behind a router that cannot connect back, a hosted one) gets
  // the same transfer once more in passive mode, and the session stays
  // passive; `rewind` puts an upload back at its start first.
  CURLcode Run(const std::function<void()>& rewind = {}) {
    CURLcode rc = detail::Perform(multi.get(), easy.get(), activity, options.connectTimeoutMs,
                                  options.receiveTimeoutMs);
    if (rc == CURLE_FTP_PORT_FAILED && options.mode == FtpMode::kActive) {
      options.mode = FtpMode::kPassive;
      detail::SetOpt(easy.get(), CURLOPT_FTPPORT, nullptr);
      if (rewind) rewind();
      rc = detail::Perform(multi.get(), easy.get(), activity, options.connectTimeoutMs, options.receiveTimeoutMs);
    }
    return rc;
  }

  // Our code for a finished command, with what only the session knows.
  int Code(CURLcode rc, const Sink* sink) const {
    if (rc != CURLE_OK && replies.Closing()) return kNoConnection;
    return detail::MapCurlCode(rc, sink, error);
  }

  // MKD, DELE, RNFR and RNTO and the like: commands after the login, no
  // transfer; the first refused stops the rest.
  int Command(std::initializer_list<std::string> lines) {
    CURL* h = Prepare(Url("", true));
    curl_slist* quote = nullptr;
    for (const std::string& line : lines) {
      curl_slist* more = detail::Curl().slist_append(quote, line.c_str());
      if (!more) {
        detail::Curl().slist_free_all(quote);
        return kNoSession;
      }
      quote = more;
    }
    detail::SetOpt(h, CURLOPT_QUOTE, quote);
    detail::SetOpt(h, CURLOPT_NOBODY, 1L);
    CURLcode rc = Run();
    detail::SetOpt(h, CURLOPT_QUOTE, nullptr);
    detail::Curl().slist_free_all(quote);
    return Code(rc, nullptr);
  }

  int Rename(const std::string& from, const std::string& to) { return Command({"RNFR " + from, "RNTO " + to}); }

  // A temporary of a failed upload: gone if the server lets it go.
  void Discard(const std::string& path) { (void)Command({"DELE " + path}); }

  // STOR of an open file; `up` counts what was sent.
  int Store(Upload& up, int64_t size, const std::string& path) {
    up.activity = &activity;
    CURL* h = Prepare(Url(path, false));
    detail::SetOpt(h, CURLOPT_UPLOAD, 1L);
    detail::SetOpt(h, CURLOPT_READFUNCTION, ReadUpload);
    detail::SetOpt(h, CURLOPT_READDATA, &up);
    detail::SetOpt(h, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(size));
    const CURLcode code = Run([&up] {
      up.sent = 0;
      up.readFailed = ::lseek(up.fd, 0, SEEK_SET) != 0;
    });
    if (up.readFailed) return kLocalFile;
    return Code(code, nullptr);
  }

  // The server's SIZE of a file; -1 when it does not tell.
  int Size(const std::string& path, int64_t& size) {
    size = -1;
    CURL* h = Prepare(Url(path, false));
    detail::SetOpt(h, CURLOPT_NOBODY, 1L);
    // curl hands on the size as header-like lines; they go nowhere.
    std::string lines;
    Sink sink;
    sink.memory = &lines;
    sink.cap = 1 << 16;
    sink.activity = &activity;
    detail::AttachSink(h, sink);
    const int rc = Code(Run(), &sink);
    if (rc != kOk) return rc;
    curl_off_t length = -1;
    if (detail::GetInfo(h, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK) size = length;
    return kOk;
  }

  // A fresh name beside `path` that no reader takes for a file of the
  // suite: a leading dot and a tail after the name's own extension.
  static std::string SpareName(const std::string& path, std::string_view tail) {
    static thread_local std::mt19937_64 random{std::random_device{}()};
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    return folder + "." + base + std::string(tail) + std::to_string(random() % 1000000000);
  }

  // The local file up to a temporary beside `target`, checked; the
  // temporary's name in `temp`, deleted again on any failure.
  int PlaceTemporary(const std::filesystem::path& local, const std::string& target, std::string& temp) {
    Upload up;
    up.fd = ::open(local.c_str(), O_RDONLY | O_CLOEXEC);
    if (up.fd < 0) return kLocalFile;
    struct stat st {};
    if (::fstat(up.fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      ::close(up.fd);
      return kLocalFile;
    }
    temp = SpareName(target, ".up");
    int rc = Store(up, st.st_size, temp);
    ::close(up.fd);
    // A file that changed while it went is not the file that was asked for.
    if (rc == kOk && up.sent != st.st_size) rc = kLocalFile;
    int64_t size = -1;
    if (rc == kOk) rc = Size(temp, size);
    // A server that answers no SIZE leaves the transfer's own result.
    if (rc == kOk && size >= 0 && size != up.sent) rc = kTransfer;
    if (rc != kOk) Discard(temp);
    return rc;
  }

  int Listing(const std::string& folder, const char* command, std::string& reply) {
    CURL* h = Prepare(Url(folder, true));
    if (command) detail::SetOpt(h, CURLOPT_CUSTOMREQUEST, command);
    Sink sink;
    sink.memory = &reply;
    sink.cap = kMaxListingBytes;
    sink.activity = &activity;
    detail::AttachSink(h, sink);
    return Code(Run(), &sink);
  }
};

FtpSession::FtpSession() = default;
FtpSession::~FtpSession() = default;
FtpSession::FtpSession(FtpSession&&) noexcept = default;
FtpSession& FtpSession::operator=(FtpSession&&) noexcept = default;

bool FtpSession::Connected() const { return impl_ && impl_->connected; }

bool FtpSession::Passive() const { return impl_ && impl_->options.mode == FtpMode::kPassive; }

bool FtpSession::Secure() const { return impl_ && impl_->secure; }

void FtpSession::Close() {
  impl_.reset();
  failedReply_.clear();
}

std::u16string FtpSession::ServerReply() const {
  return text::FromUtf8(impl_ ? impl_->replies.refusal : failedReply_);
}

int FtpSession::Connect(std::u16string_view host, std::u16string_view user,
                        std::u16string_view password, const FtpOptions& options) {
  Close();
  auto impl = std::make_unique<Impl>();
  if (!SplitFtpHost(host, impl->host, impl->port)) return kBadAddress;
  impl->user = text::ToUtf8(user);
  impl->password = text::ToUtf8(password);
  if (!SafeRemote(impl->user) || !SafeRemote(impl->password)) return kBadAddress;
  impl->options = options;
  if (!detail::CurlReady()) return kNoSession;
  impl->easy.reset(detail::Curl().easy_init());
  impl->multi.reset(detail::Curl().multi_init());
  if (!impl->easy || !impl->multi) return kNoSession;

  CURL* h = impl->Prepare(impl->Url("", true));
  detail::SetOpt(h, CURLOPT_NOBODY, 1L);
  int rc = impl->Code(impl->Run(), nullptr);
  // Only a refusal in words of encryption means the server wants TLS; any
  // other refusal of the user name or password is told as it stands.
  if ((rc == kLoginFailed || rc == kNoConnection) && options.tls == FtpTls::kOff && impl->replies.encryptionNamed)
    rc = kTlsRequired;
  if (rc != kOk) {
    failedReply_ = std::move(impl->replies.refusal);
    return rc;
  }
  impl->connected = true;
  impl->secure = impl->replies.tlsTaken;
  // An AUTH refused on the way (a server without TLS, tried) is no refusal of the login.
  impl->replies.Clear();
  if (impl->secure) impl->options.mode = FtpMode::kPassive;
  impl_ = std::move(impl);
  return kOk;
}

int FtpSession::GetToHost(std::u16string_view remote, const std::filesystem::path& local, int64_t maxBytes) {
  if (!Connected()) return kNotConnected;
  const std::string path = text::ToUtf8(remote);
  if (path.empty() || !SafeRemote(path)) return kBadAddress;
  detail::TempFile temp(local);
  if (!temp.Open()) return kLocalFile;
  CURL* h = impl_->Prepare(impl_->Url(path, false));
  Sink sink;
  sink.fd = temp.fd();
  sink.cap = maxBytes;
  sink.activity = &impl_->activity;
  detail::AttachSink(h, sink);
  const auto rewind = [&sink, &temp] {
    sink.received = 0;
    sink.writeFailed = ::ftruncate(temp.fd(), 0) != 0 || ::lseek(temp.fd(), 0, SEEK_SET) != 0;
  };
  int rc = impl_->Code(impl_->Run(rewind), &sink);
  if (rc == kNoSuchFile) {
    // curl asks SIZE before RETR and takes a 550 to it for a missing file.
    // RETR's own answer is the reason to tell ("550 Failed to open file."),
    // and a server whose SIZE refuses a file it has serves it so, as a
    // server without SIZE does (the size bound holds all the same).
    rewind();
    impl_->replies.Clear();
    detail::SetOpt(h, CURLOPT_IGNORE_CONTENT_LENGTH, 1L);
    rc = impl_->Code(impl_->Run(rewind), &sink);
  }
  if (rc != kOk) return rc;
  return temp.Commit() ? kOk : kLocalFile;
}

int FtpSession::PutFromHost(const std::filesystem::path& local, std::u16string_view remote) {
  if (!Connected()) return kNotConnected;
  const std::string path = text::ToUtf8(remote);
  if (path.empty() || path.back() == '/' || !SafeRemote(path)) return kBadAddress;
  std::string temp;
  if (const int rc = impl_->PlaceTemporary(local, path, temp); rc != kOk) return rc;
  const int renamed = impl_->Rename(temp, path);
  if (renamed == kOk) return kOk;
  // A server that renames onto no file: the old one steps aside first and
  // comes back when the new one cannot take its place.
  const std::string spare = Impl::SpareName(path, ".old");
  if (impl_->Rename(path, spare) != kOk) {
    impl_->Discard(temp);
    return renamed;
  }
  if (const int rc = impl_->Rename(temp, path); rc != kOk) {
    (void)impl_->Rename(spare, path);
    impl_->Discard(temp);
    return rc;
  }
  impl_->Discard(spare);
  return kOk;
}

int FtpSession::PutNewFromHost(const std::filesystem::path& local, std::u16string_view folder,
                               const NameChooser& chooseName, std::u16string& placed) {
  placed.clear();
  if (!Connected()) return kNotConnected;
  std::string dir = text::ToUtf8(folder);
  if (!SafeRemote(dir)) return kBadAddress;
  if (!dir.empty() && dir.back() != '/') dir += '/';
  std::string temp;
  if (const int rc = impl_->PlaceTemporary(local, dir + "upload", temp); rc != kOk) return rc;
  // The listing just before the rename: a name taken meanwhile is seen.
  std::vector<FtpEntry> entries;
  int rc = List(folder, entries);
  std::u16string name;
  if (rc == kOk) {
    name = chooseName(entries);
    const std::string utf8 = text::ToUtf8(name);
    if (name.empty()) rc = kRefused;
    else if (utf8.find('/') != std::string::npos || !SafeRemote(utf8)) rc = kBadAddress;
    else rc = impl_->Rename(temp, dir + utf8);
  }
  if (rc != kOk) {
    impl_->Discard(temp);
    return rc;
  }
  placed = std::move(name);
  return kOk;
}

int FtpSession::List(std::u16string_view folder, std::vector<FtpEntry>& entries) {
  entries.clear();
  if (!Connected()) return kNotConnected;
  const std::string path = text::ToUtf8(folder);
  if (!SafeRemote(path)) return kBadAddress;
  std::string reply;
  int rc = impl_->Listing(path, "MLSD", reply);
  if (rc == kOk) {
    entries = ParseMlsd(reply);
    return kOk;
  }
  if (rc != kRefused && rc != kTransfer) return rc;
  // A server without MLSD: its LIST lines are read in the common forms.
  reply.clear();
  rc = impl_->Listing(path, nullptr, reply);
  if (rc == kOk) entries = ParseList(reply);
  return rc;
}

int FtpSession::FileSize(std::u16string_view path, int64_t& size) {
  size = -1;
  if (!Connected()) return kNotConnected;
  const std::string utf8 = text::ToUtf8(path);
  if (utf8.empty() || !SafeRemote(utf8)) return kBadAddress;
  return impl_->Size(utf8, size);
}

int FtpSession::CreateFolder(std::u16string_view path) {
  if (!Connected()) return kNotConnected;
  const std::string utf8 = text::ToUtf8(path);
  if (utf8.empty() || !SafeRemote(utf8)) return kBadAddress;
  return impl_->Command({"MKD " + utf8});
}

int FtpSession::DeleteFile(std::u16string_view path) {
  if (!Connected()) return kNotConnected;
  const std::string utf8 = text::ToUtf8(path);
  if (utf8.empty() || !SafeRemote(utf8)) return kBadAddress;
  return impl_->Command({"DELE " + utf8});
}

}  // namespace net

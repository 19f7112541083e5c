/*
 * Runs one curl transfer to its end and turns the outcome into a net code. AttachSink ties a Sink
 * to the easy handle, Perform drives the handle while WriteToSink stores the blocks, and
 * MapCurlCode reads the sink's flags beside curl's code. TempFile keeps a file under a temporary
 * name until Commit renames it to its target.
 */
#include "platform/net/curl_transfer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <random>
#include <string_view>
#include <system_error>

#include "platform/net/net_result.h"

namespace net::detail {

bool CurlReady() { return CurlLoadResult() == kCurlLoaded; }

namespace {

size_t WriteToSink(char* data, size_t size, size_t count, void* user) {
  auto& sink = *static_cast<Sink*>(user);
  const size_t n = size * count;
  if (sink.activity) ++*sink.activity;
  // A block is taken whole or not at all: with a cap of 100 and 90 received, 10 more bytes fit and
  // 20 are refused. A negative cap means no limit.
  if (sink.cap >= 0 && sink.received + static_cast<int64_t>(n) > sink.cap) {
    sink.overCap = true;
    return CURL_WRITEFUNC_ERROR;
  }
  if (sink.memory) {
    sink.memory->append(data, n);
  } else if (sink.fd >= 0) {
    size_t done = 0;
    // write may take only part of the block, so the rest is offered again; an interrupted call is
    // repeated.
    while (done < n) {
      ssize_t w = ::write(sink.fd, data + done, n - done);
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) {
        sink.writeFailed = true;
        return CURL_WRITEFUNC_ERROR;
      }
      done += static_cast<size_t>(w);
    }
  }
  // With neither memory nor a descriptor the block is dropped but still counted against the cap.
  sink.received += static_cast<int64_t>(n);
  return n;
}

// OpenSSL's and GnuTLS's words for a name check that failed: "no alternative
// certificate subject name matches target host name", "certificate subject
// name ... does not match target host name".
bool NameMismatch(const char* error) {
  if (!error) return false;
  const std::string_view e(error);
  return Mentions(e, "host name") || Mentions(e, "hostname") || Mentions(e, "subject name");
}

}  // namespace

// Only the text is lowered, so `word` must be given in lower case. An empty word is found in any
// text.
bool Mentions(std::string_view text, std::string_view word) {
  for (size_t i = 0; i + word.size() <= text.size(); ++i) {
    size_t k = 0;
    while (k < word.size() && std::tolower(static_cast<unsigned char>(text[i + k])) == word[k]) ++k;
    if (k == word.size()) return true;
  }
  return false;
}

// curl keeps the sink's address, so the sink must outlive the transfer. The size option lets curl
// refuse a file whose length is announced; WriteToSink catches one that is not.
void AttachSink(CURL* easy, Sink& sink) {
  SetOpt(easy, CURLOPT_WRITEFUNCTION, WriteToSink);
  SetOpt(easy, CURLOPT_WRITEDATA, &sink);
  if (sink.cap >= 0) SetOpt(easy, CURLOPT_MAXFILESIZE_LARGE, curl_off_t{sink.cap});
}

// Blocks until the transfer ends or falls silent too long. `activity` is a reference so that
// counts raised by callbacks inside multi_perform show here.
CURLcode Perform(CURLM* multi, CURL* easy, const int64_t& activity, long connectMs, long idleMs) {
  using Clock = std::chrono::steady_clock;
  if (Curl().multi_add_handle(multi, easy) != CURLM_OK) return CURLE_FAILED_INIT;
  CURLcode result = CURLE_OK;
  int64_t seen = activity;
  auto lastSign = Clock::now();
  bool alive = false;  // connected, or some data or reply has come or gone
  for (;;) {
    int running = 0;
    if (Curl().multi_perform(multi, &running) != CURLM_OK) {
      result = CURLE_FAILED_INIT;
      break;
    }
    if (running == 0) {
      int left = 0;
      // Stands if curl reports no finished message for this handle.
      result = CURLE_GOT_NOTHING;
      while (CURLMsg* msg = Curl().multi_info_read(multi, &left)) {
        if (msg->msg == CURLMSG_DONE && msg->easy_handle == easy) result = msg->data.result;
      }
      break;
    }
    if (!alive) {
      // Once connected, silence is measured against the receive time-out
      // alone; before that curl's connect time-out rules.
      curl_off_t connected = 0;
      if (GetInfo(easy, CURLINFO_CONNECT_TIME_T, &connected) == CURLE_OK && connected > 0) {
        alive = true;
        lastSign = Clock::now();
      }
    }
    if (activity != seen) {
      seen = activity;
      alive = true;
      lastSign = Clock::now();
    }
    // With connectMs 10000 and idleMs 30000, an unconnected transfer gets 40 s from the start, a
    // live one 30 s from its last sign.
    const long limit = alive ? idleMs : connectMs + idleMs;
    if (Clock::now() - lastSign > std::chrono::milliseconds(limit)) {
      result = CURLE_OPERATION_TIMEDOUT;
      break;
    }
    // Waits 50 ms at most, so the silence check above still runs when no data comes.
    Curl().multi_poll(multi, nullptr, 0, 50, nullptr);
  }
  // Reached by every way out of the loop, so the handle does not stay in the multi handle after a
  // time-out.
  Curl().multi_remove_handle(multi, easy);
  return result;
}

int MapCurlCode(CURLcode code, const Sink* sink, const char* error) {
  // Tested before the code, because a refused block comes back as CURLE_WRITE_ERROR, which would
  // otherwise map to kTransfer.
  if (sink && sink->overCap) return kTooLarge;
  // Must precede the switch, which gives kSecurity for the same code.
  if (code == CURLE_PEER_FAILED_VERIFICATION && NameMismatch(error)) return kCertificateName;
  switch (code) {
    case CURLE_OK:
      return kOk;
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
      return kBadAddress;
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
      return kHostNotFound;
    case CURLE_COULDNT_CONNECT:
    case CURLE_FTP_ACCEPT_FAILED:
      return kNoConnection;
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_FTP_ACCEPT_TIMEOUT:
      return kTimeOut;
    case CURLE_FILESIZE_EXCEEDED:
      return kTooLarge;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
      return kSecurity;
    case CURLE_TOO_MANY_REDIRECTS:
      return kTooManyRedirects;
    case CURLE_LOGIN_DENIED:
      return kLoginFailed;
    case CURLE_REMOTE_FILE_NOT_FOUND:
      return kNoSuchFile;
    case CURLE_REMOTE_ACCESS_DENIED:
    case CURLE_QUOTE_ERROR:
    case CURLE_FTP_COULDNT_RETR_FILE:
    case CURLE_UPLOAD_FAILED:
    case CURLE_REMOTE_DISK_FULL:
    case CURLE_REMOTE_FILE_EXISTS:
      return kRefused;
    case CURLE_WRITE_ERROR:
      return (sink && sink->writeFailed) ? kLocalFile : kTransfer;
    case CURLE_READ_ERROR:
      return kLocalFile;
    case CURLE_FAILED_INIT:
    case CURLE_OUT_OF_MEMORY:
      return kNoSession;
    default:
      return kTransfer;
  }
}

TempFile::TempFile(std::filesystem::path target) : target_(std::move(target)) {}

TempFile::~TempFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!committed_ && !temp_.empty()) {
    // The error_code form keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove(temp_, ec);
  }
}

bool TempFile::Open() {
  std::random_device seed;
  std::mt19937_64 random(seed());
  for (int attempt = 0; attempt < 16; ++attempt) {
    std::filesystem::path candidate = target_;
    // The suffix goes on the target's own path, so the temporary lies in the same folder and the
    // rename in Commit replaces the target in one step.
    candidate += ".part" + std::to_string(random() % 1000000000);
    // 0666 so the final file gets the permissions the umask gives any new file.
    int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      fd_ = fd;
      temp_ = candidate;
      return true;
    }
    // O_EXCL refuses a name already taken, and another is drawn, up to 16 times. Other errors
    // would not change with the name.
    if (errno != EEXIST) return false;
  }
  return false;
}

bool TempFile::Commit() {
  if (fd_ < 0) return false;
  // Flushed before the rename, so the target's name does not pass to data still unwritten. The
  // close runs even after a failed flush, and on failure the destructor removes the temporary.
  const bool flushed = ::fsync(fd_) == 0;
  const bool closed = ::close(fd_) == 0;
  fd_ = -1;
  if (!flushed || !closed) return false;
  if (::rename(temp_.c_str(), target_.c_str()) != 0) return false;
  committed_ = true;
  return true;
}

}  // namespace net::detail

// Internal to platform/net: libcurl set-up shared by HTTP and FTP, the
// transfer loop with an idle time-out, the mapping of curl's codes to ours,
// and the local file a download is written into before it takes its name.
#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/net/curl_library.h"

namespace net::detail {

// libcurl loaded and initialised once per process (at the first call, not
// at start); false when it cannot be loaded or cannot start.
bool CurlReady();

struct EasyDeleter {
  void operator()(CURL* h) const { Curl().easy_cleanup(h); }
};
struct MultiDeleter {
  void operator()(CURLM* m) const { Curl().multi_cleanup(m); }
};
using EasyHandle = std::unique_ptr<CURL, EasyDeleter>;
using MultiHandle = std::unique_ptr<CURLM, MultiDeleter>;

// Where received bytes go: memory (with a cap) or an open file.
struct Sink {
  std::string* memory = nullptr;
  int fd = -1;
  int64_t cap = -1;          // -1: no cap
  int64_t received = 0;
  bool overCap = false;
  bool writeFailed = false;
  int64_t* activity = nullptr;  // bumped on every callback, for the idle clock
};
// `text` holds `word` (lower case), whatever the case of its letters:
// the words of a server's reply or of curl's error buffer.
bool Mentions(std::string_view text, std::string_view word);

// Installs the write callback for `sink` on the handle.
void AttachSink(CURL* easy, Sink& sink);

// Runs one transfer of `easy` on `multi` (whose connection cache outlives
// the call, so an FTP login is reused). Fails with CURLE_OPERATION_TIMEDOUT
// when, once connected, `activity` stays unchanged for idleMs (before the
// connection the connect time-out is added).
CURLcode Perform(CURLM* multi, CURL* easy, const int64_t& activity, long connectMs, long idleMs);

// Our code for a finished transfer. `error` is the handle's error buffer
// (CURLOPT_ERRORBUFFER), when one was set: curl gives one code for every
// refused certificate, and only its words tell a certificate issued to
// another name (kCertificateName) from an authority not trusted (kSecurity).
int MapCurlCode(CURLcode code, const Sink* sink, const char* error = nullptr);

// A file written beside `target` and renamed over it only on Commit, so a
// failed download never leaves a torn or half-replaced file.
class TempFile {
 public:
  explicit TempFile(std::filesystem::path target);
  ~TempFile();  // removes the temporary file unless committed
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  bool Open();          // false when the folder is missing or not writable
  int fd() const { return fd_; }
  bool Commit();        // flush, close, rename over the target

 private:
  std::filesystem::path target_;
  std::filesystem::path temp_;
  int fd_ = -1;
  bool committed_ = false;
};

}  // namespace net::detail

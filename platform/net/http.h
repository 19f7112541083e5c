// HTTP GET of a whole body, into memory or into a file, on libcurl. The
// proxy comes from the environment, certificates are checked for https,
// redirects are followed up to a limit. Knows nothing of the system's files.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/net/net_result.h"

namespace net {

struct HttpOptions {
  bool reload = false;                   // ask caches for a fresh copy (no-cache headers)
  long connectTimeoutMs = 15000;
  long receiveTimeoutMs = 30000;         // longest silence once connected
  // The whole fetch (connect, redirects, the body) ends within this, whatever
  // the server does (silent, trickling, redirecting): kTimeOut. 0: no limit.
  long totalTimeoutMs = 60000;
  int64_t maxBodyBytes = 64LL << 20;     // a longer body fails with kTooLarge; -1: no cap
  long maxRedirects = 10;
  std::string userAgent = "MyApp";
  // Certificates (PEM) to trust instead of the system's store; empty: the system's.
  std::filesystem::path caFile;
};

struct HttpResponse {
  int error = kOk;       // kOk when an answer came, whatever its status
  long status = 0;       // the final answer's status, 0 when none came
  std::string body;      // bytes as sent; an error page is a body like any other
};

// GET of an http or https address (a character outside ASCII or a blank is
// sent percent-encoded as UTF-8). Errors: kBadAddress, kHostNotFound,
// kNoConnection, kTimeOut, kTooLarge (body left empty), kSecurity (a
// certificate of an authority not trusted, or a TLS handshake refused),
// kCertificateName (a certificate issued to another name than the
// address's host), kTooManyRedirects, kTransfer (body holds what came
// before the break).
HttpResponse HttpGet(std::u16string_view url, const HttpOptions& options = {});

struct HttpDownloadResult {
  int error = kOk;
  long status = 0;
  int64_t bytes = 0;
};

// GET into a host file, written beside it and renamed into place, so the
// old file stays whole unless a 2xx body arrived complete. Errors as
// HttpGet, plus kHttpStatus (another status; nothing written) and
// kLocalFile (folder missing or not writable).
HttpDownloadResult HttpDownloadToHost(std::u16string_view url, const std::filesystem::path& file,
                                      const HttpOptions& options = {});
// The same for a Windows path of the system ("C:\BX41TMP\x.txt"), resolved
// by the drive map; an unmapped drive gives kLocalFile.
HttpDownloadResult HttpDownload(std::u16string_view url, std::u16string_view path,
                                const HttpOptions& options = {});

// The address as it goes on the wire: blanks and non-ASCII percent-encoded
// (as UTF-8); empty when it is no http(s) address with a host or holds a
// control character.
std::string NormaliseHttpUrl(std::u16string_view url);

}  // namespace net

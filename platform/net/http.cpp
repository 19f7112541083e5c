/*
 * Runs HTTP GETs through libcurl, collecting the body in memory or in a temporary file that
 * replaces the target after a complete 2xx answer. HttpGet and HttpDownloadToHost each prepare a
 * Sink that says where the bytes go and how many are allowed, then call Fetch, which checks the
 * address with NormaliseHttpUrl, sets up the handle and drives it with Perform. The library must
 * be ready before the address is judged, because NormaliseHttpUrl returns an empty string in both
 * cases.
 */
#include "platform/net/http.h"

#include <memory>

#include "platform/net/curl_transfer.h"
#include "platform/text/unicode.h"

namespace net {

using detail::EasyHandle;
using detail::MultiHandle;
using detail::Sink;

namespace {

struct SlistDeleter {
  void operator()(curl_slist* list) const { detail::Curl().slist_free_all(list); }
};
using Slist = std::unique_ptr<curl_slist, SlistDeleter>;

// The header text is not looked at; each call just bumps the counter that Perform gets with the
// receive timeout, so an answer still sending headers shows as active. Returning less than size *
// count would make libcurl abort the transfer.
size_t CountHeader(char*, size_t size, size_t count, void* user) {
  ++*static_cast<int64_t*>(user);
  return size * count;
}

struct UrlDeleter {
  void operator()(CURLU* u) const { detail::Curl().url_cleanup(u); }
};

int Fetch(std::u16string_view url, const HttpOptions& options, Sink& sink, long& status) {
  status = 0;
  // Before the address check, which needs the library too: a library that
  // cannot be loaded is no bad address.
  if (!detail::CurlReady()) return kNoSession;
  const std::string wire = NormaliseHttpUrl(url);
  if (wire.empty()) return kBadAddress;
  // Before the handle, which may write into it until it is cleaned up.
  char error[CURL_ERROR_SIZE] = {};
  EasyHandle easy(detail::Curl().easy_init());
  MultiHandle multi(detail::Curl().multi_init());
  if (!easy || !multi) return kNoSession;

  int64_t activity = 0;
  // The sink shares the header counter, which lives in this frame, so sink.activity must not be
  // followed once Fetch has returned.
  sink.activity = &activity;
  CURL* h = easy.get();
  detail::SetOpt(h, CURLOPT_URL, wire.c_str());
  // Neither the address nor a redirect may lead to file://, ftp:// or the like.
  detail::SetOpt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  detail::SetOpt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  detail::SetOpt(h, CURLOPT_FOLLOWLOCATION, 1L);
  detail::SetOpt(h, CURLOPT_MAXREDIRS, options.maxRedirects);
  detail::SetOpt(h, CURLOPT_USERAGENT, options.userAgent.c_str());
  detail::SetOpt(h, CURLOPT_NOSIGNAL, 1L);
  detail::SetOpt(h, CURLOPT_CONNECTTIMEOUT_MS, options.connectTimeoutMs);
  if (options.totalTimeoutMs > 0) detail::SetOpt(h, CURLOPT_TIMEOUT_MS, options.totalTimeoutMs);
  if (!options.caFile.empty()) detail::SetOpt(h, CURLOPT_CAINFO, options.caFile.c_str());
  detail::SetOpt(h, CURLOPT_HEADERFUNCTION, CountHeader);
  detail::SetOpt(h, CURLOPT_HEADERDATA, &activity);
  // libcurl keeps the pointer to the header list without copying it, so the list has to live until
  // Perform is done.
  Slist headers;
  if (options.reload) {
    // A failed append returns null and leaves the list to its owner.
    headers.reset(detail::Curl().slist_append(nullptr, "Cache-Control: no-cache"));
    if (!headers || !detail::Curl().slist_append(headers.get(), "Pragma: no-cache")) return kNoSession;
    detail::SetOpt(h, CURLOPT_HTTPHEADER, headers.get());
  }
  detail::AttachSink(h, sink);
  detail::SetOpt(h, CURLOPT_ERRORBUFFER, error);

  CURLcode rc = detail::Perform(multi.get(), h, activity, options.connectTimeoutMs,
                                options.receiveTimeoutMs);
  detail::GetInfo(h, CURLINFO_RESPONSE_CODE, &status);
  return detail::MapCurlCode(rc, &sink, error);
}

}  // namespace

std::string NormaliseHttpUrl(std::u16string_view url) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  const std::string utf8 = text::ToUtf8(url);
  std::string wire;
  for (unsigned char c : utf8) {
    if (c < 0x20 || c == 0x7F) return {};
    // A "%" is left as it is, so an address already encoded is not encoded twice; U+00E9 is the
    // bytes C3 A9 and becomes %C3%A9.
    if (c == ' ' || c >= 0x80) {
      wire += '%';
      wire += kHex[c >> 4];
      wire += kHex[c & 15];
    } else {
      wire += static_cast<char>(c);
    }
  }
  if (!detail::CurlReady()) return {};
  std::unique_ptr<CURLU, UrlDeleter> parsed(detail::Curl().url());
  if (!parsed || detail::Curl().url_set(parsed.get(), CURLUPART_URL, wire.c_str(), 0) != CURLUE_OK) return {};
  char* scheme = nullptr;
  char* host = nullptr;
  bool ok = detail::Curl().url_get(parsed.get(), CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
            detail::Curl().url_get(parsed.get(), CURLUPART_HOST, &host, 0) == CURLUE_OK && host[0] != 0 &&
            (std::string_view(scheme) == "http" || std::string_view(scheme) == "https");
  // Either pointer is still null when its lookup failed or was not reached; curl_free accepts
  // null.
  detail::Curl().free(scheme);
  detail::Curl().free(host);
  return ok ? wire : std::string();
}

HttpResponse HttpGet(std::u16string_view url, const HttpOptions& options) {
  HttpResponse response;
  Sink sink;
  sink.memory = &response.body;
  sink.cap = options.maxBodyBytes;
  response.error = Fetch(url, options, sink, response.status);
  if (response.error == kTooLarge) response.body.clear();
  return response;
}

HttpDownloadResult HttpDownloadToHost(std::u16string_view url, const std::filesystem::path& file,
                                      const HttpOptions& options) {
  HttpDownloadResult result;
  // Checked before the temporary is opened, so a bad address or a library that cannot be loaded
  // creates no file.
  if (!detail::CurlReady() || NormaliseHttpUrl(url).empty()) {
    result.error = detail::CurlReady() ? kBadAddress : kNoSession;
    return result;
  }
  detail::TempFile temp(file);
  if (!temp.Open()) {
    result.error = kLocalFile;
    return result;
  }
  Sink sink;
  sink.fd = temp.fd();
  sink.cap = options.maxBodyBytes;
  result.error = Fetch(url, options, sink, result.status);
  result.bytes = sink.received;
  if (result.error != kOk) return result;
  // A 404 with an error page is a successful transfer to Fetch, so the status has to be tested
  // before Commit; bytes still tells how much came.
  if (result.status < 200 || result.status > 299) {
    result.error = kHttpStatus;
  } else if (!temp.Commit()) {
    result.error = kLocalFile;
  }
  return result;
}

}  // namespace net

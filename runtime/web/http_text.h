// The whole body of one HTTP(S) GET as text, for the small files of the
// maker's web server and the public book pages. HttpGetText has no status
// handling: an error page comes back like any body and the caller judges it.
#pragma once
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace runtime {

// How the callers differ.
enum class HttpTextVariant {
  kLists,              // menu manager lists, start menu: fresh from the server
  kMemoryList,         // menu manager's menu list in memory: cache allowed
  kCommunicationTest,  // system settings' test: "-1" when no session can be had
};

// The whole time one fetch may take (connect, redirects, the body), per
// caller, so a silent or trickling server never holds a window longer: a
// fetch past it gives what a failed fetch gives (the empty text).
inline constexpr int32_t kBuildListFetchMs = 10000;
inline constexpr int32_t kNoticeFetchMs = 10000;
inline constexpr int32_t kMenuListFetchMs = 20000;
inline constexpr int32_t kCommunicationTestFetchMs = 10000;
inline constexpr int32_t kBookPageFetchMs = 20000;
// An installation setting that shortens every fetch's limit (milliseconds;
// a slow line's school, or the tests); unset or not a positive number: none.
inline constexpr const char* kWebTimeLimitVariable = "BX41_WEB_TIME_LIMIT_MS";
// The limit a fetch gets: `callerMs`, shortened by the setting, at least 1.
int32_t FetchTimeLimitMs(int32_t callerMs);

// The time that several fetches of one step of a window may take together
// (the start menu's network steps): each fetch gets its own limit or what is
// left, whichever is shorter, and none starts once the time is spent.
class FetchBudget {
 public:
  explicit FetchBudget(int32_t totalMs) : end_(std::chrono::steady_clock::now() + std::chrono::milliseconds(totalMs)) {}
  // The limit of the next fetch; 0 when the time is spent (no fetch).
  int32_t Next(int32_t callerMs) const;

 private:
  std::chrono::steady_clock::time_point end_;
};

// The body decoded as CP932 in one piece (so a character across any block
// boundary stays whole); empty when the address does not open. A transfer
// that breaks returns what came before the break.
// `limitMs` 0: the variant's own (kMenuListFetchMs, kCommunicationTestFetchMs).
std::u16string HttpGetText(std::u16string_view url, HttpTextVariant variant = HttpTextVariant::kLists,
                           int32_t limitMs = 0);

// The body with the answer's status (0 when no answer came) and the
// transfer's error (net::kOk, net::kNoConnection, ...), for the callers
// that must not take an error page or a broken transfer for the file.
struct HttpTextResult {
  std::u16string text;
  int32_t status = 0;
  int32_t error = 0;
};
HttpTextResult HttpGetTextWithStatus(std::u16string_view url, HttpTextVariant variant = HttpTextVariant::kLists,
                                     int32_t limitMs = 0);

// The search's book pages: the body taken as UTF-8 into `page`; 0 when the
// page is not empty, -1 when it is (or nothing came).
// Within kBookPageFetchMs.
int32_t HttpGetPage(std::u16string_view url, std::u16string& page);
// The same page (UTF-8) with the answer's status and the transfer's error.
HttpTextResult HttpGetPageWithStatus(std::u16string_view url);

}  // namespace runtime

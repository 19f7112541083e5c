// Internal to platform/net: libcurl loaded at the first transfer (dlopen of
// its soname) instead of at every program's start, and called through the
// functions found in it. Nothing outside platform/net sees these.
#pragma once
#include <curl/curl.h>

#include <cstddef>
#include <string>
#include <type_traits>

namespace net::detail {

// The libcurl functions platform/net calls, typed as curl.h declares them.
struct CurlApi {
  decltype(&::curl_global_init) global_init = nullptr;
  decltype(&::curl_easy_init) easy_init = nullptr;
  decltype(&::curl_easy_cleanup) easy_cleanup = nullptr;
  decltype(&::curl_easy_reset) easy_reset = nullptr;
  decltype(&::curl_easy_setopt) easy_setopt = nullptr;
  decltype(&::curl_easy_getinfo) easy_getinfo = nullptr;
  decltype(&::curl_multi_init) multi_init = nullptr;
  decltype(&::curl_multi_cleanup) multi_cleanup = nullptr;
  decltype(&::curl_multi_add_handle) multi_add_handle = nullptr;
  decltype(&::curl_multi_remove_handle) multi_remove_handle = nullptr;
  decltype(&::curl_multi_perform) multi_perform = nullptr;
  decltype(&::curl_multi_poll) multi_poll = nullptr;
  decltype(&::curl_multi_info_read) multi_info_read = nullptr;
  decltype(&::curl_slist_append) slist_append = nullptr;
  decltype(&::curl_slist_free_all) slist_free_all = nullptr;
  decltype(&::curl_url) url = nullptr;
  decltype(&::curl_url_cleanup) url_cleanup = nullptr;
  decltype(&::curl_url_set) url_set = nullptr;
  decltype(&::curl_url_get) url_get = nullptr;
  decltype(&::curl_free) free = nullptr;
};

// The library the programs load: the soname of the libcurl they are built
// against (Debian's libcurl4).
inline constexpr const char* kCurlSoname = "libcurl.so.4";

// Why a load failed.
inline constexpr int kCurlLoaded = 0;
inline constexpr int kCurlMissing = -1;      // the library cannot be opened
inline constexpr int kCurlTooOld = -2;       // it lacks one of the functions
inline constexpr int kCurlInitFailed = -3;   // curl_global_init refused

// Opens `soname` and finds every function of CurlApi in it: kCurlLoaded,
// kCurlMissing or kCurlTooOld, with the loader's own words in `problem`.
// The library stays loaded for the life of the process.
int LoadCurlLibrary(const char* soname, CurlApi& api, std::string& problem);

// Tests stand in for a machine without libcurl: the soname the process
// loads, taken only when it has not loaded yet.
void SetCurlSoname(const char* soname);

// The process's libcurl, loaded and initialised once (thread-safe):
// kCurlLoaded, or the code of the first and only attempt.
int CurlLoadResult();
// Its problem in words, empty once loaded.
const std::string& CurlLoadProblem();
// The functions; only after CurlReady() (curl_transfer.h) returned true.
const CurlApi& Curl();

// curl_easy_setopt takes a long, a curl_off_t or a pointer after the
// option; anything else (an int) is read wrongly through the variadic call.
template <typename T>
CURLcode SetOpt(CURL* easy, CURLoption option, T value) {
  static_assert(std::is_same_v<T, long> || std::is_same_v<T, curl_off_t> || std::is_pointer_v<T> ||
                    std::is_same_v<T, std::nullptr_t>,
                "libcurl options take a long, a curl_off_t or a pointer");
  return Curl().easy_setopt(easy, option, value);
}

template <typename T>
CURLcode GetInfo(CURL* easy, CURLINFO info, T* value) {
  return Curl().easy_getinfo(easy, info, value);
}

}  // namespace net::detail

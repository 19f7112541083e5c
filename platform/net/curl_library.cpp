/*
 * Opens libcurl with dlopen and fills a table of its functions by name. The first call of
 * CurlLoadResult, CurlLoadProblem or Curl runs the load and curl_global_init; all three then read
 * the same kept outcome. A soname set after that first call changes nothing.
 */
#include "platform/net/curl_library.h"

#include <dlfcn.h>

namespace net::detail {

namespace {

template <typename Function>
bool Find(void* library, const char* name, Function& function, std::string& problem) {
  void* found = ::dlsym(library, name);
  if (found == nullptr) {
    problem = std::string("libcurl lacks ") + name;
    return false;
  }
  // Function is deduced from the table's field, so the untyped address takes the type curl.h
  // declares for it.
  function = reinterpret_cast<Function>(found);
  return true;
}

struct Loaded {
  CurlApi api;
  int result = kCurlMissing;
  std::string problem;
};

const char* soname = kCurlSoname;

const Loaded& Library() {
  // A static local is initialised once even when threads race here, the others waiting for it. A
  // failure is kept as well: there is no second attempt.
  static const Loaded loaded = [] {
    Loaded l;
    l.result = LoadCurlLibrary(soname, l.api, l.problem);
    // The result is tested first because global_init is null after a failed load. When the init
    // itself fails the table stays filled, so callers must go by the result, not by the pointers.
    if (l.result == kCurlLoaded && l.api.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
      l.result = kCurlInitFailed;
      l.problem = "curl_global_init failed";
    }
    return l;
  }();
  return loaded;
}

}  // namespace

int LoadCurlLibrary(const char* soname, CurlApi& api, std::string& problem) {
  problem.clear();
  // Never closed: curl's global state and its TLS library live as long as
  // the process, as they did when linked.
  void* library = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    const char* why = ::dlerror();
    // dlerror may return null, which must not be made into a string.
    problem = why != nullptr ? why : std::string("cannot load ") + soname;
    return kCurlMissing;
  }
  // Filled aside, so the caller's table stays untouched when a function is missing. The chain
  // stops at the first one not found, and `problem` names it.
  CurlApi found;
  const bool all = Find(library, "curl_global_init", found.global_init, problem) &&
                   Find(library, "curl_easy_init", found.easy_init, problem) &&
                   Find(library, "curl_easy_cleanup", found.easy_cleanup, problem) &&
                   Find(library, "curl_easy_reset", found.easy_reset, problem) &&
                   Find(library, "curl_easy_setopt", found.easy_setopt, problem) &&
                   Find(library, "curl_easy_getinfo", found.easy_getinfo, problem) &&
                   Find(library, "curl_multi_init", found.multi_init, problem) &&
                   Find(library, "curl_multi_cleanup", found.multi_cleanup, problem) &&
                   Find(library, "curl_multi_add_handle", found.multi_add_handle, problem) &&
                   Find(library, "curl_multi_remove_handle", found.multi_remove_handle, problem) &&
                   Find(library, "curl_multi_perform", found.multi_perform, problem) &&
                   Find(library, "curl_multi_poll", found.multi_poll, problem) &&
                   Find(library, "curl_multi_info_read", found.multi_info_read, problem) &&
                   Find(library, "curl_slist_append", found.slist_append, problem) &&
                   Find(library, "curl_slist_free_all", found.slist_free_all, problem) &&
                   Find(library, "curl_url", found.url, problem) &&
                   Find(library, "curl_url_cleanup", found.url_cleanup, problem) &&
                   Find(library, "curl_url_set", found.url_set, problem) &&
                   Find(library, "curl_url_get", found.url_get, problem) &&
                   Find(library, "curl_free", found.free, problem);
  if (!all) {
    ::dlclose(library);
    return kCurlTooOld;
  }
  api = found;
  return kCurlLoaded;
}

void SetCurlSoname(const char* name) { soname = name; }

int CurlLoadResult() { return Library().result; }

const std::string& CurlLoadProblem() { return Library().problem; }

const CurlApi& Curl() { return Library().api; }

}  // namespace net::detail

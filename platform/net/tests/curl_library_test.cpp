#include "platform/net/curl_library.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/net/ftp.h"
#include "platform/net/http.h"

namespace net::detail {
namespace {

TEST(CurlLibrary, LoadsTheLibraryOrSaysWhyNot) {
  struct Case {
    const char* soname;
    int result;
    const char* problem;  // a part of the words, "" when loaded
  };
  const Case kCases[] = {
      {kCurlSoname, kCurlLoaded, ""},
      {"libbx41-no-such-curl.so.4", kCurlMissing, "libbx41-no-such-curl.so.4"},
      // A library there, but no libcurl.
      {"libc.so.6", kCurlTooOld, "libcurl lacks curl_global_init"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.soname);
    CurlApi api;
    std::string problem;
    EXPECT_EQ(LoadCurlLibrary(c.soname, api, problem), c.result);
    EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
    if (c.result == kCurlLoaded) {
      EXPECT_TRUE(problem.empty());
      EXPECT_NE(api.free, nullptr);  // the last one looked for
    } else {
      EXPECT_EQ(api.easy_init, nullptr);  // nothing half-found is handed out
    }
  }
}

// Each case runs in a process of its own, started afresh, so the load it
// looks at is its first one.
class CurlLoad : public ::testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
  static bool Loaded() { return ::dlopen(kCurlSoname, RTLD_NOW | RTLD_NOLOAD) != nullptr; }
};

TEST_F(CurlLoad, ALibraryIsLoadedAtTheFirstTransferNotAtStart) {
  EXPECT_EXIT(
      {
        const bool atStart = Loaded();
        const bool parsed = !NormaliseHttpUrl(u"http://127.0.0.1/a").empty();
        std::_Exit(!atStart && parsed && Loaded() && CurlLoadResult() == kCurlLoaded ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(CurlLoad, WithoutTheLibraryEveryCallSaysTheLibraryCannotStart) {
  EXPECT_EXIT(
      {
        SetCurlSoname("libbx41-no-such-curl.so.4");
        bool told = HttpGet(u"http://127.0.0.1:9/a").error == kNoSession &&
                    HttpDownloadToHost(u"http://127.0.0.1:9/a", "/nonexistent/a").error == kNoSession;
        FtpSession session;
        told = told && session.Connect(u"127.0.0.1:9", u"user", u"password") == kNoSession;
        told = told && CurlLoadResult() == kCurlMissing &&
               CurlLoadProblem().find("libbx41-no-such-curl.so.4") != std::string::npos;
        std::_Exit(told ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace net::detail

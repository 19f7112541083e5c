// The whole body of one HTTP(S) GET as text, for the small files of the
// maker's web server and the public book pages. HttpGetText has no status
// handling: an error page comes back like any body and the caller judges it.
#pragma once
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

// The body decoded as CP932 in one piece (so a character across any block
// boundary stays whole); empty when the address does not open. A transfer
// that breaks returns what came before the break.
std::u16string HttpGetText(std::u16string_view url, HttpTextVariant variant = HttpTextVariant::kLists);

// The body with the answer's status (0 when no answer came) and the
// transfer's error (net::kOk, net::kNoConnection, ...), for the callers
// that must not take an error page or a broken transfer for the file.
struct HttpTextResult {
  std::u16string text;
  int32_t status = 0;
  int32_t error = 0;
};
HttpTextResult HttpGetTextWithStatus(std::u16string_view url, HttpTextVariant variant = HttpTextVariant::kLists);

// The search's book pages: the body taken as UTF-8 into `page`; 0 when the
// page is not empty, -1 when it is (or nothing came).
int32_t HttpGetPage(std::u16string_view url, std::u16string& page);
// The same page (UTF-8) with the answer's status and the transfer's error.
HttpTextResult HttpGetPageWithStatus(std::u16string_view url);

}  // namespace runtime

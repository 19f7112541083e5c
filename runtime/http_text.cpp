/*
 * Fetches an address with one GET and decodes the body, as CP932 for the small files and as UTF-8
 * for pages. The variants differ in the reload option and in how a missing session is reported.
 */
#include "runtime/http_text.h"

#include "platform/net/http.h"
#include "platform/text/codec.h"
#include "platform/text/unicode.h"

namespace runtime {

std::u16string HttpGetText(std::u16string_view url, HttpTextVariant variant) {
  net::HttpOptions options;
  options.reload = variant == HttpTextVariant::kLists;
  net::HttpResponse r = net::HttpGet(url, options);
  // The other variants return the decoded body here too, so only the test can tell this case from
  // the text.
  if (r.error == net::kNoSession && variant == HttpTextVariant::kCommunicationTest) return u"-1";
  return text::FromCp932(r.body);
}

HttpTextResult HttpGetTextWithStatus(std::u16string_view url, HttpTextVariant variant) {
  net::HttpOptions options;
  options.reload = variant == HttpTextVariant::kLists;
  net::HttpResponse r = net::HttpGet(url, options);
  HttpTextResult out;
  out.status = static_cast<int32_t>(r.status);
  out.error = r.error;
  out.text = text::FromCp932(r.body);
  return out;
}

HttpTextResult HttpGetPageWithStatus(std::u16string_view url) {
  net::HttpResponse r = net::HttpGet(url, net::HttpOptions{});
  HttpTextResult out;
  out.status = static_cast<int32_t>(r.status);
  out.error = r.error;
  out.text = text::FromUtf8(r.body);
  return out;
}

int32_t HttpGetPage(std::u16string_view url, std::u16string& page) {
  net::HttpResponse r = net::HttpGet(url, net::HttpOptions{});
  // Leaves `page` as it was; past this point it is overwritten, even by an empty body that also
  // returns -1.
  if (r.error == net::kNoSession) return -1;
  page = text::FromUtf8(r.body);
  return page.empty() ? -1 : 0;
}

}  // namespace runtime

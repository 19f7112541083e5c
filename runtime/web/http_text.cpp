/*
 * Fetches small texts and pages by HTTP GET under a time limit and decodes them, as CP932 for the
 * lists and UTF-8 for the book pages. Each fetch takes its limits from OptionsFor, which asks
 * FetchTimeLimitMs, and then passes through DropIfLate before decoding. The functions differ in
 * how much of a failure they show: the text alone, a return code, or status and error beside the
 * text.
 */
#include "runtime/web/http_text.h"

#include <algorithm>
#include <cstdlib>

#include "platform/net/http.h"
#include "platform/text/codec.h"
#include "platform/text/unicode.h"

namespace runtime {

namespace {

net::HttpOptions OptionsFor(HttpTextVariant variant, int32_t limitMs) {
  if (limitMs <= 0) limitMs = variant == HttpTextVariant::kCommunicationTest ? kCommunicationTestFetchMs : kMenuListFetchMs;
  net::HttpOptions options;
  options.reload = variant == HttpTextVariant::kLists;
  // Set before the two waits below, which are capped by it.
  options.totalTimeoutMs = FetchTimeLimitMs(limitMs);
  // A limit shorter than the usual waits bounds them too.
  options.connectTimeoutMs = std::min<long>(options.connectTimeoutMs, options.totalTimeoutMs);
  options.receiveTimeoutMs = std::min<long>(options.receiveTimeoutMs, options.totalTimeoutMs);
  return options;
}

// A fetch past its time is a failure: the empty text, never the part that came.
void DropIfLate(net::HttpResponse& r) {
  if (r.error == net::kTimeOut) r.body.clear();
}

}  // namespace

int32_t FetchTimeLimitMs(int32_t callerMs) {
  int32_t limit = std::max<int32_t>(callerMs, 1);
  if (const char* value = std::getenv(kWebTimeLimitVariable)) {
    char* end = nullptr;
    const long set = std::strtol(value, &end, 10);
    // The whole value must be a number, so "500ms" is ignored. It can only shorten: 5000 against a
    // limit of 10000 gives 5000, 30000 changes nothing. Being below the limit, it also fits the
    // cast.
    if (end != value && *end == 0 && set > 0 && set < limit) limit = static_cast<int32_t>(set);
  }
  return limit;
}

int32_t FetchBudget::Next(int32_t callerMs) const {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(end_ - std::chrono::steady_clock::now()).count();
  // Tested first, because FetchTimeLimitMs never returns less than 1. A caller must not pass this
  // 0 on as limitMs, where it would select the variant's full limit.
  if (left <= 0) return 0;
  return std::min<int32_t>(FetchTimeLimitMs(callerMs), static_cast<int32_t>(left));
}

std::u16string HttpGetText(std::u16string_view url, HttpTextVariant variant, int32_t limitMs) {
  net::HttpResponse r = net::HttpGet(url, OptionsFor(variant, limitMs));
  DropIfLate(r);
  if (r.error == net::kNoSession && variant == HttpTextVariant::kCommunicationTest) return u"-1";
  return text::FromCp932(r.body);
}

HttpTextResult HttpGetTextWithStatus(std::u16string_view url, HttpTextVariant variant, int32_t limitMs) {
  net::HttpResponse r = net::HttpGet(url, OptionsFor(variant, limitMs));
  DropIfLate(r);
  HttpTextResult out;
  out.status = static_cast<int32_t>(r.status);
  out.error = r.error;
  out.text = text::FromCp932(r.body);
  return out;
}

HttpTextResult HttpGetPageWithStatus(std::u16string_view url) {
  net::HttpResponse r = net::HttpGet(url, OptionsFor(HttpTextVariant::kMemoryList, kBookPageFetchMs));
  DropIfLate(r);
  HttpTextResult out;
  out.status = static_cast<int32_t>(r.status);
  out.error = r.error;
  out.text = text::FromUtf8(r.body);
  return out;
}

int32_t HttpGetPage(std::u16string_view url, std::u16string& page) {
  net::HttpResponse r = net::HttpGet(url, OptionsFor(HttpTextVariant::kMemoryList, kBookPageFetchMs));
  DropIfLate(r);
  // Without a session `page` keeps its old content; after any other failure it is overwritten,
  // possibly with the empty text.
  if (r.error == net::kNoSession) return -1;
  page = text::FromUtf8(r.body);
  return page.empty() ? -1 : 0;
}

}  // namespace runtime

#include "loans/circulation/ndl_lookup.h"

#include <cstdio>

#include "loans/circulation/holdings_text.h"
#include "platform/net/net_result.h"
#include "platform/text/unicode.h"
#include "runtime/web/build_check.h"
#include "runtime/web/http_text.h"
#include "settings/files/free_text.h"

namespace loans {

namespace {

constexpr std::u16string_view kStartMarker = u"<recordData>";
constexpr std::u16string_view kEndMarker = u"</recordData>";
constexpr size_t kRecordSkip = 20;  // the start marker and the 8 characters after it

constexpr std::u16string_view kExcludedLabels[] = {
    u"rdfs:label=DAISY", u"rdfs:label=点字", u"rdfs:label=録音", u"rdfs:label=電子"};

bool IsAsciiAlnum(char16_t c) {
  return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

// Up to `count` characters after `at`, clamped to the text.
std::u16string_view After(std::u16string_view text, size_t at, size_t count) {
  return at >= text.size() ? std::u16string_view() : text.substr(at, count);
}

// The text before the first `marker`, or its first `fallback` characters
// when it holds none (npos: nothing).
std::u16string_view Before(std::u16string_view text, std::u16string_view marker, size_t fallback) {
  const size_t at = text.find(marker);
  if (at != std::u16string_view::npos) return text.substr(0, at);
  return fallback == std::u16string_view::npos ? std::u16string_view() : text.substr(0, fallback);
}

// One entity at the start of `text` ("&amp;", "&#38;", "&#x26;"): the
// characters it stands for and its length; 0 when there is none.
size_t EntityAt(std::u16string_view text, std::u16string& decoded) {
  static constexpr struct {
    std::u16string_view name;
    char16_t c;
  } kNamed[] = {{u"&amp;", u'&'}, {u"&lt;", u'<'}, {u"&gt;", u'>'}, {u"&quot;", u'"'}, {u"&apos;", u'\''}};
  for (const auto& e : kNamed) {
    if (text.starts_with(e.name)) {
      decoded = std::u16string(1, e.c);
      return e.name.size();
    }
  }
  if (!text.starts_with(u"&#")) return 0;
  const bool hex = text.size() > 2 && (text[2] == u'x' || text[2] == u'X');
  size_t i = hex ? 3 : 2;
  uint32_t value = 0;
  const size_t digitsFrom = i;
  for (; i < text.size() && i - digitsFrom < 8; ++i) {
    const char16_t c = text[i];
    int digit = -1;
    if (c >= u'0' && c <= u'9') digit = c - u'0';
    if (hex && c >= u'a' && c <= u'f') digit = c - u'a' + 10;
    if (hex && c >= u'A' && c <= u'F') digit = c - u'A' + 10;
    if (digit < 0) break;
    value = value * (hex ? 16 : 10) + static_cast<uint32_t>(digit);
  }
  if (i == digitsFrom || i >= text.size() || text[i] != u';') return 0;
  if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  decoded.clear();
  if (value >= 0x10000) {
    decoded += static_cast<char16_t>(0xD800 + ((value - 0x10000) >> 10));
    decoded += static_cast<char16_t>(0xDC00 + ((value - 0x10000) & 0x3FF));
  } else {
    decoded += static_cast<char16_t>(value);
  }
  return i + 1;
}

// Every entity decoded, again and again until none is left (the answer
// escapes its record data twice). Each pass that decodes one shortens the
// text, so this ends.
std::u16string DecodeEntities(std::u16string_view text) {
  std::u16string current(text);
  for (bool changed = true; changed;) {
    changed = false;
    std::u16string out;
    std::u16string decoded;
    for (size_t i = 0; i < current.size();) {
      const size_t length = current[i] == u'&' ? EntityAt(std::u16string_view(current).substr(i), decoded) : 0;
      if (length > 0) {
        out += decoded;
        i += length;
        changed = true;
      } else {
        out += current[i++];
      }
    }
    current = std::move(out);
  }
  return current;
}

std::u16string PercentEncoded(std::u16string_view value) {
  std::u16string out;
  for (char16_t c : value) {
    if (IsAsciiAlnum(c)) {
      out += c;
      continue;
    }
    for (unsigned char byte : text::ToUtf8(std::u16string_view(&c, 1))) {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", byte);
      for (const char* p = hex; *p != '\0'; ++p) out += static_cast<char16_t>(*p);
    }
  }
  return out;
}

// Failures that come before any answer: the address could not be opened.
bool NeverOpened(int error) {
  return error == net::kNoConnection || error == net::kHostNotFound || error == net::kBadAddress ||
         error == net::kNoSession || error == net::kSecurity;
}

}  // namespace

std::u16string NdlSearchAddress(std::u16string_view isbn) {
  return runtime::NdlHostBase() +
         u"/api/sru?operation=searchRetrieve&query=isbn=" + PercentEncoded(isbn) +
         u"&recordSchema=dcndl&onlyBib=true";
}

std::u16string UnescapeXmlText(std::u16string_view text) {
  std::u16string out = ReplaceAllText(text, u"&quot;", u"");
  out = ReplaceAllText(out, u"&gt;", u">");
  out = ReplaceAllText(out, u"&lt;", u"<");
  out = ReplaceAllText(out, u"\r", u"");
  return ReplaceAllText(out, u"\n", u"");
}

int SplitSruRecords(std::u16string_view text, NdlLookup& lookup) {
  lookup.records = {};
  lookup.recordCount = 0;
  if (text.empty()) return -1;
  size_t startFrom = 0, endFrom = 0;
  while (lookup.recordCount < kNdlMaxRecords) {
    const size_t start = text.find(kStartMarker, startFrom);
    const size_t end = text.find(kEndMarker, endFrom);
    const bool hasStart = start != std::u16string_view::npos, hasEnd = end != std::u16string_view::npos;
    std::u16string_view record;
    if (hasStart && hasEnd) {
      const size_t from = start + kRecordSkip;
      record = end > from ? text.substr(from, end - from) : std::u16string_view();
      startFrom = start + kStartMarker.size();
      endFrom = end + kEndMarker.size();
    } else if (hasStart) {
      record = After(text, start + kRecordSkip, std::u16string_view::npos);
      startFrom = start + kStartMarker.size();
    } else if (hasEnd) {
      record = text.substr(0, end);
      endFrom = end + kEndMarker.size();
    } else {
      break;
    }
    bool excluded = false;
    for (std::u16string_view label : kExcludedLabels) excluded = excluded || record.find(label) != std::u16string_view::npos;
    if (!excluded) lookup.records[lookup.recordCount++] = std::u16string(record);
  }
  return lookup.recordCount;
}

int ParseDcndlRecord(std::u16string_view record, NdlLookup& lookup) {
  lookup.title.clear();
  lookup.classNumber.clear();
  if (record.empty()) return kNdlEmptyRecord;
  std::u16string_view title;
  constexpr std::u16string_view kTermsTitle = u"<dcterms:title>";
  if (const size_t at = record.find(kTermsTitle); at != std::u16string_view::npos) {
    title = Before(After(record, at + kTermsTitle.size(), 2000), u"</dcterms", std::u16string_view::npos);
  }
  constexpr std::u16string_view kDcTitle = u"<dc:title>", kValue = u"<rdf:value>";
  if (title.empty()) {
    if (const size_t at = record.find(kDcTitle); at != std::u16string_view::npos) {
      const std::u16string_view window = After(record, at + kDcTitle.size(), 2000);
      const std::u16string_view element = Before(window, u"</dc:title", 500);
      const size_t value = window.find(kValue);
      if (!element.empty() && value != std::u16string_view::npos) {
        title = Before(After(window, value + kValue.size(), 500), u"</", 100);
      }
    }
  }
  // Entities first, so a decoded blank or comma meets the rules after it.
  lookup.title = settings::StoreFreeText(ReplaceAllText(DecodeEntities(title), u" ", u"\u3000"));
  constexpr std::u16string_view kClass = u".jp/class/ndc";
  if (const size_t at = record.find(kClass); at != std::u16string_view::npos) {
    const std::u16string_view window = After(record, at + kClass.size(), 50);
    if (const size_t slash = window.find(u'/'); slash != std::u16string_view::npos) {
      lookup.classNumber = settings::StoreFreeText(Before(After(window, slash + 1, 20), u"/>", 3));
    }
  }
  return kNdlFound;
}

NdlLookup LookupIsbnNdl(std::u16string_view isbn, const runtime::OperationLog& log) {
  NdlLookup lookup;
  const std::u16string address = NdlSearchAddress(isbn);
  const runtime::HttpTextResult answer = runtime::HttpGetPageWithStatus(address);
  if (answer.error != net::kOk) {
    // A transfer that broke once the connection was made is the service's
    // fault worth a record; no connection at all is only "not found".
    if (!NeverOpened(answer.error)) log.WriteLog({8, u"001", u"808", u"Web検索エラー", address});
    lookup.result = kNdlNoAnswer;
    return lookup;
  }
  if (answer.text.empty()) {
    lookup.result = kNdlNoAnswer;
    return lookup;
  }
  // The body is read whatever the status: an error page has no record.
  if (SplitSruRecords(UnescapeXmlText(answer.text), lookup) < 1) {
    lookup.result = kNdlNoRecord;
    return lookup;
  }
  lookup.result = ParseDcndlRecord(lookup.records[lookup.recordCount - 1], lookup);
  return lookup;
}

}  // namespace loans

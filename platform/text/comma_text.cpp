#include "platform/text/comma_text.h"

namespace text {
namespace {

// Blanks and control characters; U+0000 is one too, so text after a stray
// NUL is still read.
bool IsBlank(char16_t c) { return c <= u' '; }

// A field opened by a double quote: up to the next lone quote, "" giving one
// quote. Returns the field and leaves `i` after the closing quote (or at the
// end when the quote is never closed).
std::u16string QuotedField(std::u16string_view line, size_t& i) {
  std::u16string field;
  ++i;  // opening quote
  while (i < line.size()) {
    const char16_t c = line[i];
    if (c == u'"') {
      if (i + 1 < line.size() && line[i + 1] == u'"') {
        field.push_back(u'"');
        i += 2;
        continue;
      }
      ++i;
      return field;
    }
    // A NUL is never handed on: a writer would store it and a later reader
    // would end the text there.
    if (c != u'\0') field.push_back(c);
    ++i;
  }
  return field;
}

bool NeedsQuotes(std::u16string_view field) {
  if (field.empty()) return true;
  for (char16_t c : field) {
    if (IsBlank(c) || c == u',' || c == u'"') return true;
  }
  return false;
}

}  // namespace

std::vector<std::u16string> SplitCommaText(std::u16string_view line) {
  std::vector<std::u16string> fields;
  size_t i = 0;
  const size_t n = line.size();
  while (i < n && IsBlank(line[i])) ++i;
  while (i < n) {
    if (line[i] == u'"') {
      fields.push_back(QuotedField(line, i));
    } else {
      const size_t start = i;
      while (i < n && !IsBlank(line[i]) && line[i] != u',') ++i;
      fields.emplace_back(line.substr(start, i - start));
    }
    while (i < n && IsBlank(line[i])) ++i;
    if (i < n && line[i] == u',') {
      if (i + 1 == n) fields.emplace_back();  // "a," has an empty last field
      ++i;
      while (i < n && IsBlank(line[i])) ++i;
    }
  }
  return fields;
}

std::u16string JoinCommaText(const std::vector<std::u16string>& fields) {
  std::u16string out;
  for (size_t k = 0; k < fields.size(); ++k) {
    if (k > 0) out.push_back(u',');
    const std::u16string& f = fields[k];
    if (!NeedsQuotes(f)) {
      out += f;
      continue;
    }
    out.push_back(u'"');
    for (char16_t c : f) {
      if (c == u'"') out.push_back(u'"');
      out.push_back(c);
    }
    out.push_back(u'"');
  }
  return out;
}

}  // namespace text

/*
 * Builds web addresses for a name or an open book, and reads the user and borrower files for the
 * loan panel. Both services get their base from HostBase on each call, and nothing is kept here
 * between calls. An open book takes two steps: FindOpenBookLines narrows the list to candidate
 * lines, then OpenBookAddress turns one chosen line into its card page. A lookup that yields
 * nothing gives empty text or an empty list, while BorrowerLabel reports by code.
 */
#include "search/skensaku/detail_lookups.h"

#include <cstdlib>

#include "platform/fs/files.h"
#include "platform/text/codec.h"
#include "platform/text/comma_text.h"
#include "platform/text/unicode.h"
#include "runtime/records/borrower_record.h"
#include "settings/files/password_scramble.h"
#include "settings/files/user_files.h"
#include "platform/text/search.h"

namespace search::skensaku {
namespace {

std::u16string HostBase(const char* variable, std::u16string_view fallback) {
  const char* env = std::getenv(variable);
  std::u16string base = env && *env ? text::FromUtf8(env) : std::u16string(fallback);
  while (!base.empty() && base.back() == u'/') base.pop_back();
  if (base.find(u"://") == std::u16string::npos) base = u"http://" + base;
  return base;
}

}  // namespace

std::u16string AuthorityServiceBase() { return HostBase("BX41_AUTHORITY_HOST", kDefaultAuthorityHost); }
std::u16string OpenBookServiceBase() { return HostBase("BX41_OPENBOOK_HOST", kDefaultOpenBookHost); }

std::u16string AuthorityAddress(std::u16string_view name) {
  if (name.empty()) return {};
  // The system's ANSI code page first: what it cannot hold arrives as "?".
  const std::u16string ansi = text::FromCp932(text::ToCp932(name));
  std::string bytes;
  for (size_t i = 0; i < ansi.size();) {
    // A surrogate pair is taken as one unit of two, so it is never encoded by halves.
    const size_t n = i + 1 < ansi.size() && ansi[i] >= 0xD800 && ansi[i] < 0xDC00 ? 2 : 1;
    const std::string one = text::ToEucJpMs(std::u16string_view(ansi).substr(i, n));
    // Tested before appending, so a character goes in whole or not at all: of 51 two-byte
    // characters the first 50 fill the 100 bytes and the last is dropped.
    if (bytes.size() + one.size() > 100) break;
    bytes += one;
    i += n;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::u16string encoded;
  for (unsigned char b : bytes) {
    encoded += u'%';
    encoded += static_cast<char16_t>(kHex[b >> 4]);
    encoded += static_cast<char16_t>(kHex[b & 15]);
  }
  return AuthorityServiceBase() + u"/auth/ndla/?qw=" + encoded + u"&g=all";
}

// The slash wins even when it comes after a double hyphen: "a--b/c" gives "a--b". With neither
// mark, p stays npos and substr keeps the whole heading.
std::u16string SubjectLookupName(std::u16string_view subject) {
  size_t p = subject.find(u'/');
  if (p == std::u16string_view::npos) p = subject.find(u"--");
  return std::u16string(subject.substr(0, p));
}

std::vector<std::u16string> FindOpenBookLines(const std::vector<std::u16string>& list, std::u16string_view title) {
  std::vector<std::u16string> found;
  if (title.empty()) return found;
  // The loose key is at most the title's first five units, cut at a space or underscore: "ab cdef"
  // gives "ab cd", then "ab".
  std::u16string_view key = title.substr(0, 5);
  if (const size_t b = key.find(u' '); b != std::u16string_view::npos) key = key.substr(0, b);
  if (const size_t u = key.find(u'_'); u != std::u16string_view::npos) key = key.substr(0, u);
  auto contains = [](std::u16string_view in, std::u16string_view what) {
    // find reports an empty text at position 0, so without this test a title starting with a
    // space, whose key is empty, would match every line.
    return !what.empty() && in.find(what) != std::u16string_view::npos;
  };
  for (const std::u16string& line : list) {
    const std::vector<std::u16string> f = text::SplitCommaText(line);
    if (f.size() <= 3) continue;
    if (contains(line, title) || contains(line, key) || contains(title, std::u16string_view(f[0]).substr(0, 5)))
      found.push_back(line);
  }
  return found;
}

std::u16string OpenBookAddress(std::u16string_view line) {
  const std::vector<std::u16string> f = text::SplitCommaText(line);
  if (f.size() != 4 || !text::AllDigits(f[2]) || !text::AllDigits(f[3])) return {};
  // Pads the person number to six digits, "879" to "000879". The size test keeps the unsigned
  // subtraction from wrapping on longer numbers. The work number is used unpadded.
  const std::u16string person = std::u16string(f[2].size() < 6 ? 6 - f[2].size() : 0, u'0') + f[2];
  return OpenBookServiceBase() + u"/cards/" + person + u"/card" + f[3] + u".html";
}

std::u16string LoadMasterPassword() {
  text::StringList lines;
  if (fs::LoadStringList(settings::kUserAccountsPath, lines) < 0) return {};
  for (const std::u16string& line : lines.Lines()) {
    const std::vector<std::u16string> f = text::SplitCommaText(line);
    if (f.size() == 3 && f[0] == u"3") return settings::UnscramblePassword(f[2]);
  }
  return {};
}

// The length test comes first, so reading the first unit is always valid. The label is assigned
// only on success; on any other code the caller's text stays untouched.
int BorrowerLabel(std::u16string_view userId, std::u16string& label) {
  if (userId.size() != 10) return -1;
  const char16_t kind = userId[0];
  if (kind != u'1' && kind != u'2' && kind != u'3') return -2;
  runtime::BorrowerRecord record;
  const std::u16string path = runtime::BorrowerRecordPath(userId);
  if (path.empty() || runtime::LoadBorrowerRecord(path, record) != 0) return 9;
  std::u16string grade, note, klass, seat, name;
  for (int i = 0; i < record.lines.Count(); ++i) {
    const std::vector<std::u16string> f = text::SplitCommaText(record.lines[i]);
    if (f.size() < 2) continue;
    // Each line's first field tells what it holds, so line order is free, and a repeated tag
    // overwrites the earlier value. A missing tag leaves its part of the label empty.
    if (f[0] == u"4") grade = f[1], note = f.size() > 2 ? f[2] : std::u16string();
    else if (f[0] == u"5") klass = f[1];
    else if (f[0] == u"6") seat = f[1];
    else if (f[0] == u"7") name = f[1];
  }
  const std::u16string id(userId);
  if (kind == u'1') label = id + u"/" + grade + u"年" + klass + u"組" + seat + u"席・" + name;
  else if (kind == u'2') label = id + u"/職員 " + note + u"・" + name;
  else label = id + u"/一般・" + name;
  return 0;
}

}  // namespace search::skensaku

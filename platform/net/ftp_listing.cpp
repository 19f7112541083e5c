/*
 * Turns the text of an FTP folder reply into entries of name and folder flag. Both parsers let
 * ForEachLine cut the reply into lines and hand names to AddEntry, which drops the dot folders and
 * converts from UTF-8. For MLSD the facts before the first blank tell the type; a LIST line is
 * tried as Unix first and then as DOS, and one that fits neither is passed over without an error.
 * Lines and tokens are views into the caller's reply, which must stay alive during the call.
 */
#include "platform/net/ftp_listing.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

#include "platform/text/unicode.h"

namespace net {

namespace {

// A final line without a line feed is still passed on, while a closing line feed adds no extra
// empty line: "a\r\nb" and "a\r\nb\n" both give "a" and "b". Blank lines in between reach fn as
// empty views, so the callbacks must cope with them.
template <typename Fn>
void ForEachLine(std::string_view reply, Fn fn) {
  while (!reply.empty()) {
    size_t end = reply.find('\n');
    std::string_view line = reply.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    fn(line);
    if (end == std::string_view::npos) break;
    reply.remove_prefix(end + 1);
  }
}

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

void AddEntry(std::vector<FtpEntry>& entries, std::string_view name, bool folder) {
  if (name.empty() || name == "." || name == "..") return;
  entries.push_back({text::FromUtf8(name), folder});
}

struct Token {
  std::string_view text;
  size_t end;  // offset just past the token in the line
};

std::vector<Token> Tokens(std::string_view line, size_t most) {
  std::vector<Token> tokens;
  size_t i = 0;
  while (i < line.size() && tokens.size() < most) {
    while (i < line.size() && line[i] == ' ') ++i;
    size_t start = i;
    while (i < line.size() && line[i] != ' ') ++i;
    if (i > start) tokens.push_back({line.substr(start, i - start), i});
  }
  return tokens;
}

bool AllDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool IsMonth(std::string_view s) {
  static constexpr std::array<std::string_view, 12> kMonths = {
      "jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec"};
  const std::string lower = Lower(s);
  return std::find(kMonths.begin(), kMonths.end(), lower) != kMonths.end();
}

// "drwxr-xr-x 2 user group 4096 Jan  1 12:00 a name": the name follows the
// single blank after the time or year that comes after the month and day.
bool ParseUnixLine(std::string_view line, std::vector<FtpEntry>& entries) {
  if (line.empty() || std::string_view("-dlbcps").find(line[0]) == std::string_view::npos) {
    return false;
  }
  const std::vector<Token> tokens = Tokens(line, 9);
  // The search starts at index 3 because a listing may lack the group column: the month is token 5
  // in "drwxr-xr-x 2 u g 4096 Jan 1 12:00 x" and token 4 without the "g". The first match wins, so
  // a name that itself looks like a date stays whole.
  for (size_t i = 3; i + 2 < tokens.size(); ++i) {
    const std::string_view when = tokens[i + 2].text;
    const bool timeOrYear = when.find(':') != std::string_view::npos || (AllDigits(when) && when.size() == 4);
    if (!IsMonth(tokens[i].text) || !AllDigits(tokens[i + 1].text) || !timeOrYear) continue;
    size_t start = tokens[i + 2].end + 1;
    // A line that ends right after the time has end equal to its size, so start is one past it and
    // substr would throw.
    if (start > line.size()) return false;
    std::string_view name = line.substr(start);
    if (line[0] == 'l') name = name.substr(0, name.find(" -> "));
    AddEntry(entries, name, line[0] == 'd');
    return true;
  }
  return false;
}

// "01-02-24  10:15AM       <DIR>          a name"
bool ParseDosLine(std::string_view line, std::vector<FtpEntry>& entries) {
  const std::vector<Token> tokens = Tokens(line, 3);
  if (tokens.size() < 3) return false;
  const std::string_view date = tokens[0].text;
  if (date.size() < 8 || date[2] != '-' || date[5] != '-') return false;
  const std::string_view kind = tokens[2].text;
  const bool folder = Lower(kind) == "<dir>";
  if (!folder && !AllDigits(kind)) return false;
  size_t start = tokens[2].end;
  while (start < line.size() && line[start] == ' ') ++start;
  AddEntry(entries, line.substr(start), folder);
  return true;
}

}  // namespace

std::vector<FtpEntry> ParseMlsd(std::string_view reply) {
  std::vector<FtpEntry> entries;
  ForEachLine(reply, [&](std::string_view line) {
    const size_t blank = line.find(' ');
    if (blank == std::string_view::npos) return;
    std::string_view facts = line.substr(0, blank);
    std::string type;
    while (!facts.empty()) {
      const size_t semi = facts.find(';');
      std::string_view fact = facts.substr(0, semi);
      const size_t eq = fact.find('=');
      if (eq != std::string_view::npos && Lower(fact.substr(0, eq)) == "type") {
        type = Lower(fact.substr(eq + 1));
      }
      if (semi == std::string_view::npos) break;
      facts.remove_prefix(semi + 1);
    }
    // These two types stand for the listed folder and its parent, which are no entries of it
    // whatever name the server gives them.
    if (type == "cdir" || type == "pdir") return;
    AddEntry(entries, line.substr(blank + 1), type == "dir");
  });
  return entries;
}

std::vector<FtpEntry> ParseList(std::string_view reply) {
  std::vector<FtpEntry> entries;
  ForEachLine(reply, [&](std::string_view line) {
    if (!ParseUnixLine(line, entries)) ParseDosLine(line, entries);
  });
  return entries;
}

}  // namespace net

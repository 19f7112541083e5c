#include "platform/fs/name_match.h"

#include <vector>

namespace fs {
namespace {

char16_t FoldUnit(char16_t c) {
  if (c >= u'a' && c <= u'z') return c - 0x20;
  if (c >= 0x00E0 && c <= 0x00FE && c != 0x00F7) return c - 0x20;  // Latin-1
  if (c >= 0x03B1 && c <= 0x03C9 && c != 0x03C2) return c - 0x20;  // Greek
  if (c >= 0x0430 && c <= 0x044F) return c - 0x20;                  // Cyrillic
  if (c >= 0x0450 && c <= 0x045F) return c - 0x50;
  if (c >= 0xFF41 && c <= 0xFF5A) return c - 0x20;                  // full-width
  return c;
}

// Classic greedy match with one back-track point; linear in practice and
// never recursive, so a hostile pattern cannot blow the stack.
bool Match(std::u16string_view p, std::u16string_view n) {
  size_t pi = 0, ni = 0;
  size_t star = std::u16string_view::npos, mark = 0;
  while (ni < n.size()) {
    if (pi < p.size() && (p[pi] == u'?' || p[pi] == n[ni])) {
      ++pi;
      ++ni;
    } else if (pi < p.size() && p[pi] == u'*') {
      star = pi++;
      mark = ni;
    } else if (star != std::u16string_view::npos) {
      pi = star + 1;
      ni = ++mark;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == u'*') ++pi;
  return pi == p.size();
}

}  // namespace

std::u16string FoldName(std::u16string_view name) {
  std::u16string out(name);
  for (char16_t& c : out) c = FoldUnit(c);
  return out;
}

bool SameName(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (FoldUnit(a[i]) != FoldUnit(b[i])) return false;
  }
  return true;
}

bool CaseFreeName(std::u16string_view name) {
  for (char16_t c : name) {
    if (FoldUnit(c) != c) return false;
    // A folded form: some unit 0x20 or 0x50 above it folds onto it.
    if (c <= 0xFFFF - 0x50 && (FoldUnit(static_cast<char16_t>(c + 0x20)) == c ||
                               FoldUnit(static_cast<char16_t>(c + 0x50)) == c)) {
      return false;
    }
    // A host name that is not UTF-8 reads back with U+FFFD in it.
    if (c == 0xFFFD || (c >= 0xD800 && c <= 0xDFFF)) return false;
  }
  return true;
}

bool MatchWildcard(std::u16string_view pattern, std::u16string_view name) {
  if (pattern.empty()) return false;
  const std::u16string p = FoldName(pattern);
  const std::u16string n = FoldName(name);
  if (p == u"*.*") return true;
  if (Match(p, n)) return true;
  if (p.size() >= 2 && p.compare(p.size() - 2, 2, u".*") == 0 &&
      n.find(u'.') == std::u16string::npos) {
    return Match(std::u16string_view(p).substr(0, p.size() - 2), n);
  }
  return false;
}

bool IsPlainName(std::u16string_view name) {
  if (name.empty() || name == u"." || name == u"..") return false;
  for (char16_t c : name) {
    if (c == u'\\' || c == u'/' || c == u':' || c == u'\0') return false;
  }
  return true;
}

}  // namespace fs

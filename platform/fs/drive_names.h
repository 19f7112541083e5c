// Names a listing finds on the host that no Windows path can name again:
// a path holding one would resolve to another file or to none. A reader of
// a shared folder (notices, messages) takes such a name for no file of its.
#pragma once
#include <string_view>

namespace fs {

// One name of a folder that a path "<folder>\<name>" names back: not empty,
// "." or "..", no separator ("\", "/"), drive colon or NUL, and no host
// bytes that could not be read as text (U+FFFD).
inline bool MapsToDrive(std::u16string_view name) {
  if (name.empty() || name == u"." || name == u"..") return false;
  for (char16_t c : name)
    if (c == u'\\' || c == u'/' || c == u':' || c == u'\0' || c == u'\uFFFD') return false;
  return true;
}

}  // namespace fs

// File-name comparison as Windows does it: without regard to case, and
// wildcards ("*", "?") over whole names. Pure text; touches no file.
#pragma once
#include <string>
#include <string_view>

namespace fs {

// The upper-case form used to compare names: ASCII, Latin-1, Greek,
// Cyrillic and full-width Latin letters fold; everything else stays.
std::u16string FoldName(std::u16string_view name);
bool SameName(std::u16string_view a, std::u16string_view b);
// No other spelling is the same name: no unit folds, and none is a folded
// form (digits, kana, kanji, punctuation). Such a name needs no folder
// search when it is not there as spelled.
bool CaseFreeName(std::u16string_view name);

// "*" matches any run (also none), "?" one character, case ignored. A
// pattern ending in ".*" also matches the name without an extension, and
// "*.*" matches every name, as DIR and DEL read them.
bool MatchWildcard(std::u16string_view pattern, std::u16string_view name);

// A single name that stays in its folder when joined to it: not empty, no
// "\" or "/", no drive colon, not "." or "..", no NUL. For names that come
// from files or users before they become part of a path.
bool IsPlainName(std::u16string_view name);

}  // namespace fs

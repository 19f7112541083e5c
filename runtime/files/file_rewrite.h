// The one rule for a read that a rewrite follows: a file that is there but
// cannot be read, or is not text this system writes, is never written over.
// Every saver of a whole file asks it before its write, under its lock.
#pragma once
#include <string>
#include <string_view>

#include "platform/text/string_list.h"

namespace runtime {

// kOk with the file's lines (none when nothing is there); kCannotOpen when
// something is there that cannot be read (a folder, a pipe, a dangling
// link, no permission, a read that failed) or whose bytes are not text (a
// NUL, bytes that decode to no character): `lines` is left empty and the
// caller writes nothing.
int LoadForRewrite(std::u16string_view path, text::StringList& lines);

// The same check when the caller rewrites from values it holds.
int CheckRewritable(std::u16string_view path);

// How a file's text was stored, told by its byte-order mark (none: CP932),
// so that a rewrite stores it the same way and loses no character.
enum class TextForm { kCp932, kUtf8, kUtf16Le, kUtf16Be };

// LoadForRewrite that also gives the form of the bytes read (kCp932 when
// nothing is there).
int LoadForRewrite(std::u16string_view path, text::StringList& lines, TextForm& form);

// The lines in `form`: its byte-order mark, then each line with CR LF (no
// byte at all for no line in CP932, the mark alone in the others).
std::string RewriteBytes(const text::StringList& lines, TextForm form);

}  // namespace runtime

/*
 * Converts between UTF-16 strings and UTF-8 or UTF-16LE bytes. A conversion walks its input from
 * front to back, keeps no state between calls and returns a new string. The UTF-8 directions go
 * through whole code points, joining or splitting surrogate pairs on the way, and put U+FFFD where
 * the input is malformed. The UTF-16LE directions move code units without looking at surrogates.
 */
#include "platform/text/unicode.h"

#include <cstdint>

namespace text {
namespace {

constexpr char16_t kReplacement = 0xFFFD;

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Above U+FFFF the value is split into ten high and ten low bits. U+1F600 less 0x10000 is 0xF600,
// which gives 0xD83D and 0xDE00.
void AppendCodePoint(std::u16string& out, char32_t cp) {
  if (cp < 0x10000) {
    out.push_back(static_cast<char16_t>(cp));
  } else {
    cp -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
  }
}

// Does not check for surrogates; ToUtf8 has paired or replaced them before it calls. U+30AB
// becomes E3 82 AB.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

}  // namespace

// Invalid sequences are replaced one maximal bad prefix at a time, so a
// stray byte costs one U+FFFD and the text after it survives.
std::u16string FromUtf8(std::string_view utf8) {
  std::u16string out;
  // Enough for the whole result: no sequence yields more code units than it has bytes, four bytes
  // giving two at most.
  out.reserve(utf8.size());
  const size_t n = utf8.size();
  size_t i = 0;
  while (i < n) {
    const auto b0 = static_cast<uint8_t>(utf8[i]);
    if (b0 < 0x80) {
      out.push_back(b0);
      ++i;
      continue;
    }
    int need = 0;
    char32_t cp = 0;
    uint8_t lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    // C0 and C1 could only start overlong forms, so they fall to the last branch with stray
    // continuation bytes and F5 upwards.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
      need = 1;
      cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
      need = 2;
      cp = b0 & 0x0F;
      if (b0 == 0xE0) lo = 0xA0;  // no overlong forms
      if (b0 == 0xED) hi = 0x9F;  // no encoded surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
      need = 3;
      cp = b0 & 0x07;
      if (b0 == 0xF0) lo = 0x90;
      if (b0 == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
    } else {
      out.push_back(kReplacement);
      ++i;
      continue;
    }
    size_t j = i + 1;
    bool ok = true;
    for (int k = 0; k < need; ++k, ++j) {
      // Input that ends inside a sequence gives one U+FFFD for the whole remainder, since j is
      // then n.
      if (j >= n) {
        ok = false;
        break;
      }
      const auto b = static_cast<uint8_t>(utf8[j]);
      const uint8_t min = k == 0 ? lo : 0x80;
      const uint8_t max = k == 0 ? hi : 0xBF;
      if (b < min || b > max) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (b & 0x3F);
    }
    // E3 82 41 gives one U+FFFD and then "A". As j is at least i + 1, the loop moves on even when
    // the second byte is already wrong.
    if (!ok) {
      out.push_back(kReplacement);
      i = j;  // resume at the byte that broke the sequence
      continue;
    }
    AppendCodePoint(out, cp);
    i = j;
  }
  return out;
}

std::string ToUtf8(std::u16string_view utf16) {
  std::string out;
  // Three bytes a unit is the upper bound; a surrogate pair needs four for its two units.
  out.reserve(utf16.size() * 3);
  for (size_t i = 0; i < utf16.size(); ++i) {
    const char16_t c = utf16[i];
    if (IsHighSurrogate(c) && i + 1 < utf16.size() && IsLowSurrogate(utf16[i + 1])) {
      const char32_t cp = 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) +
                          (static_cast<char32_t>(utf16[i + 1]) - 0xDC00);
      AppendUtf8(out, cp);
      ++i;
    } else if (IsHighSurrogate(c) || IsLowSurrogate(c)) {
      AppendUtf8(out, kReplacement);
    } else {
      AppendUtf8(out, c);
    }
  }
  return out;
}

// Code units are taken as they stand, unpaired surrogates included, so a
// record read and written back keeps its bytes.
std::u16string FromUtf16Le(std::string_view bytes) {
  const size_t units = bytes.size() / 2;
  // Filled with U+FFFD beforehand: the loop overwrites the whole units, so just the slot of an odd
  // last byte keeps it. Three bytes give one unit and one U+FFFD.
  std::u16string out(units + bytes.size() % 2, kReplacement);
  // Read as unsigned, or bytes from 0x80 up could be sign-extended and spoil the other half of the
  // unit.
  const auto* b = reinterpret_cast<const uint8_t*>(bytes.data());
  for (size_t k = 0; k < units; ++k) {
    out[k] = static_cast<char16_t>(b[2 * k] | (b[2 * k + 1] << 8));
  }
  return out;
}

// Low byte first on any host, as the bytes are taken by shifting: U+30AB is written AB 30.
std::string ToUtf16Le(std::u16string_view utf16) {
  std::string out(utf16.size() * 2, '\0');
  for (size_t k = 0; k < utf16.size(); ++k) {
    out[2 * k] = static_cast<char>(utf16[k] & 0xFF);
    out[2 * k + 1] = static_cast<char>(utf16[k] >> 8);
  }
  return out;
}

}  // namespace text

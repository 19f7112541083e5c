#include "platform/text/codec.h"

#include <errno.h>
#include <iconv.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/text/unicode.h"

namespace text {
namespace {

// How many bytes a bad sequence at `p` spans, so decoding resumes at the
// next character rather than inside a double-byte one; a lead byte whose
// follower is no trail byte costs only itself, so a comma or CR after it
// survives.
using BadLength = size_t (*)(const uint8_t* p, size_t left);

size_t Cp932BadLength(const uint8_t* p, size_t left) {
  const uint8_t b = p[0];
  const bool lead = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
  if (lead && left >= 2) {
    const uint8_t t = p[1];
    if ((t >= 0x40 && t <= 0x7E) || (t >= 0x80 && t <= 0xFC)) return 2;
  }
  return 1;
}

size_t EucJpBadLength(const uint8_t* p, size_t left) {
  auto high = [](uint8_t c) { return c >= 0xA1 && c <= 0xFE; };
  const uint8_t b = p[0];
  if (b == 0x8E) return left >= 2 && p[1] >= 0xA1 && p[1] <= 0xDF ? 2 : 1;
  if (b == 0x8F) return left >= 3 && high(p[1]) && high(p[2]) ? 3 : 1;
  if (high(b)) return left >= 2 && high(p[1]) ? 2 : 1;
  return 1;
}

class Iconv {
 public:
  Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Iconv() {
    if (ok()) iconv_close(cd_);
  }
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t get() const { return cd_; }

 private:
  iconv_t cd_;
};

// One descriptor per direction and thread: opening one costs more than
// converting a line, and a descriptor must not be shared between threads.
Iconv& Converter(int which) {
  struct Set {
    Iconv to_cp932{"CP932", "UTF-16LE"};
    Iconv from_cp932{"UTF-16LE", "CP932"};
    Iconv to_eucjpms{"EUC-JP-MS", "UTF-16LE"};
    Iconv from_eucjpms{"UTF-16LE", "EUC-JP-MS"};
  };
  thread_local Set set;
  switch (which) {
    case 0: return set.to_cp932;
    case 1: return set.from_cp932;
    case 2: return set.to_eucjpms;
    default: return set.from_eucjpms;
  }
}

// Runs `in` through `cd`; at each sequence it cannot convert it appends
// `bad` to the output and skips `skip(...)` input bytes.
template <typename Skip>
std::string Run(Iconv& conv, std::string_view in, std::string_view bad, Skip skip) {
  std::string out;
  iconv(conv.get(), nullptr, nullptr, nullptr, nullptr);
  std::vector<char> buf(in.size() * 2 + 64);
  char* src = const_cast<char*>(in.data());
  size_t left = in.size();
  while (left > 0) {
    char* dst = buf.data();
    size_t room = buf.size();
    const size_t r = iconv(conv.get(), &src, &left, &dst, &room);
    out.append(buf.data(), dst - buf.data());
    if (r != static_cast<size_t>(-1)) break;
    if (errno == E2BIG) continue;
    // EILSEQ, or EINVAL for a sequence cut off at the end.
    const size_t n = errno == EINVAL ? left : skip(reinterpret_cast<uint8_t*>(src), left);
    out.append(bad);
    src += n;
    left -= n;
    iconv(conv.get(), nullptr, nullptr, nullptr, nullptr);
  }
  char* dst = buf.data();
  size_t room = buf.size();
  iconv(conv.get(), nullptr, nullptr, &dst, &room);
  out.append(buf.data(), dst - buf.data());
  return out;
}

// UTF-16LE input: a character is one unit, or two for a surrogate pair.
size_t Utf16LeCharLength(const uint8_t* p, size_t left) {
  if (left >= 4) {
    const unsigned u0 = p[0] | (p[1] << 8);
    const unsigned u1 = p[2] | (p[3] << 8);
    if (u0 >= 0xD800 && u0 <= 0xDBFF && u1 >= 0xDC00 && u1 <= 0xDFFF) return 4;
  }
  return left >= 2 ? 2 : left;
}

std::string Encode(int which, std::u16string_view utf16) {
  Iconv& conv = Converter(which);
  // Without the converter (a broken system) the result still has one mark
  // per unit rather than nothing.
  if (!conv.ok()) return std::string(utf16.size(), '?');
  return Run(conv, ToUtf16Le(utf16), "?", Utf16LeCharLength);
}

std::u16string Decode(int which, std::string_view bytes, BadLength bad_length) {
  Iconv& conv = Converter(which);
  if (!conv.ok()) return std::u16string(bytes.size(), u'\uFFFD');
  static constexpr char kFffdLe[] = {'\xFD', '\xFF'};
  return FromUtf16Le(Run(conv, bytes, std::string_view(kFffdLe, 2), bad_length));
}

bool IsCp932Lead(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
bool IsCp932Trail(uint8_t t) { return (t >= 0x40 && t <= 0x7E) || (t >= 0x80 && t <= 0xFC); }

// CP932 by a table taken once from the codec itself: the code page keeps
// no state, so each code decodes alone as it does in a text, and a damaged
// text no longer costs the codec a restart at every bad byte.
class Cp932Table {
 public:
  Cp932Table() {
    // Every single byte and every lead-trail pair, each followed by LF, in
    // one pass of the codec: the answer is one unit and an LF per code.
    std::string codes;
    for (int b = 0; b < 256; ++b) {
      if (IsCp932Lead(uint8_t(b))) continue;
      codes += char(b);
      codes += '\n';
    }
    for (int l = 0; l < 256; ++l) {
      if (!IsCp932Lead(uint8_t(l))) continue;
      for (int t = 0; t < 256; ++t) {
        if (!IsCp932Trail(uint8_t(t))) continue;
        codes += char(l);
        codes += char(t);
        codes += '\n';
      }
    }
    const std::u16string units = Decode(1, codes, Cp932BadLength);
    size_t at = 0;
    const auto take = [&](char16_t& unit) {
      if (at + 1 >= units.size() || units[at + 1] != u'\n') return false;
      unit = units[at];
      at += 2;
      return true;
    };
    single_.fill(u'\uFFFD');
    double_.assign(size_t{256} * 256, u'\uFFFD');
    for (int b = 0; b < 256 && ok_; ++b)
      if (!IsCp932Lead(uint8_t(b))) ok_ = take(single_[size_t(b)]);
    for (int l = 0; l < 256 && ok_; ++l) {
      if (!IsCp932Lead(uint8_t(l))) continue;
      for (int t = 0; t < 256 && ok_; ++t)
        if (IsCp932Trail(uint8_t(t))) ok_ = take(double_[size_t(l) * 256 + size_t(t)]);
    }
    ok_ = ok_ && at == units.size();
  }
  bool ok() const { return ok_; }

  size_t Units(std::string_view bytes, char16_t* out, bool& clean) const {
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
    const size_t n = bytes.size();
    size_t o = 0;
    bool bad = false;
    for (size_t i = 0; i < n;) {
      const uint8_t b = p[i];
      char16_t u;
      if (!IsCp932Lead(b)) {
        u = single_[b];
        ++i;
      } else if (i + 1 < n && IsCp932Trail(p[i + 1])) {
        u = double_[size_t(b) * 256 + p[i + 1]];
        i += 2;
      } else {
        u = u'\uFFFD';  // a lead byte alone costs only itself
        ++i;
      }
      bad |= u == 0 || u == u'\uFFFD';
      out[o++] = u;
    }
    clean = !bad;
    return o;
  }

 private:
  std::array<char16_t, 256> single_{};
  std::vector<char16_t> double_;
  bool ok_ = true;
};

const Cp932Table& TheCp932Table() {
  static const Cp932Table table;
  return table;
}

}  // namespace

std::string ToCp932(std::u16string_view utf16) { return Encode(0, utf16); }

std::u16string FromCp932(std::string_view bytes) {
  const Cp932Table& table = TheCp932Table();
  if (!table.ok()) return Decode(1, bytes, Cp932BadLength);
  std::u16string out(bytes.size(), u'\0');
  bool clean = true;
  out.resize(table.Units(bytes, out.data(), clean));
  return out;
}

size_t DecodeCp932Units(std::string_view bytes, char16_t* out, bool& clean) {
  const Cp932Table& table = TheCp932Table();
  if (!table.ok()) return kNoCp932Table;
  return table.Units(bytes, out, clean);
}

std::u16string FromCp932ByCodec(std::string_view bytes) { return Decode(1, bytes, Cp932BadLength); }

std::string ToEucJpMs(std::u16string_view utf16) { return Encode(2, utf16); }

std::u16string FromEucJpMs(std::string_view bytes) {
  return Decode(3, bytes, EucJpBadLength);
}

}  // namespace text

#include "runtime/index_tree.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <iterator>

#include "platform/fs/files.h"
#include "platform/text/c_number.h"
#include "platform/text/codec.h"
#include "platform/text/comma_text.h"
#include "platform/text/search.h"
#include "platform/text/string_list.h"

namespace runtime {

std::u16string BucketPath(std::u16string_view key) {
  if (key.size() < 2) return {};
  const unsigned u1 = key[0], u2 = key[1];
  std::u16string path(kIndexRoot);
  path += u'\\';
  path += text::IntToText(u1 % 128);
  path += u'\\';
  path += text::IntToText((u2 / 128) % 128);
  path += u'\\';
  path += text::IntToText(u2 % 128);
  return path;
}

std::u16string IndexLine(int32_t regno, std::u16string_view key) {
  std::u16string line = text::IntToText(regno % 1000000);
  line += u',';
  line += key;
  line += u",1";
  return line;
}

std::u16string StoredKey(std::u16string_view key) { return text::FromCp932(text::ToCp932(key)); }

namespace {

bool IsLeadByte(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
bool IsTrailByte(uint8_t b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC); }

// What the converter does with each unit, asked once in two calls: the
// bytes of every unit, and whether those bytes are the only ones that
// decode to it (then a text holds the unit where its bytes hold them on a
// character boundary).
struct Cp932Tables {
  static constexpr uint16_t kIrregular = 0xFFFF;  // asked of the converter one by one
  bool encodes = false;
  bool decodes = false;
  std::vector<uint16_t> bytes;  // a single byte b, or lead << 8 | trail
  std::vector<uint8_t> unique;

  Cp932Tables() : bytes(0x10000, kIrregular), unique(0x10000, 0) {
    MakeEncoding();
    if (encodes) MakeDecoding();
  }

  static bool IsSurrogate(unsigned u) { return u >= 0xD800 && u <= 0xDFFF; }

  // Every unit but the surrogates, each followed by a line end: no unit's
  // bytes hold 0x0A but its own, so the pieces fall apart at it.
  void MakeEncoding() {
    std::u16string all;
    all.reserve(2 * 0x10000);
    for (unsigned u = 0; u < 0x10000; ++u) {
      if (IsSurrogate(u) || u == 0x0A) continue;
      all += static_cast<char16_t>(u);
      all += u'\n';
    }
    // In pieces: at each unit it cannot hold, the converter goes back over
    // what it had taken in, so one call over all of them takes 20 times longer.
    std::string out;
    for (size_t i = 0; i < all.size(); i += 512) out += text::ToCp932(std::u16string_view(all).substr(i, 512));
    if (text::ToCp932(u"\n") != "\n") return;
    size_t from = 0;
    for (unsigned u = 0; u < 0x10000; ++u) {
      if (IsSurrogate(u) || u == 0x0A) continue;
      const size_t end = out.find('\n', from);
      if (end == std::string::npos) return;
      const std::string_view piece(out.data() + from, end - from);
      from = end + 1;
      if (piece.size() == 1) {
        bytes[u] = static_cast<uint8_t>(piece[0]);
      } else if (piece.size() == 2 && IsLeadByte(static_cast<uint8_t>(piece[0]))) {
        bytes[u] = static_cast<uint16_t>(static_cast<uint8_t>(piece[0]) << 8 | static_cast<uint8_t>(piece[1]));
      }
    }
    if (from != out.size()) return;
    bytes[0x0A] = 0x0A;
    encodes = true;
  }

  // Every single byte and every lead and trail pair, decoded in one call.
  void MakeDecoding() {
    std::string all;
    std::vector<uint16_t> codes;
    for (unsigned b = 0; b < 0x100; ++b) {
      if (b == 0x0A) continue;
      all += static_cast<char>(b);
      all += '\n';
      codes.push_back(static_cast<uint16_t>(b));
    }
    for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
      if (!IsLeadByte(static_cast<uint8_t>(lead))) continue;
      for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
        if (!IsTrailByte(static_cast<uint8_t>(trail))) continue;
        all += static_cast<char>(lead);
        all += static_cast<char>(trail);
        all += '\n';
        codes.push_back(static_cast<uint16_t>(lead << 8 | trail));
      }
    }
    const std::u16string out = text::FromCp932(all);
    std::vector<uint8_t> count(0x10000, 0);
    std::vector<uint16_t> from(0x10000, 0);
    size_t at = 0;
    for (const uint16_t code : codes) {
      const size_t end = out.find(u'\n', at);
      if (end == std::u16string::npos) return;
      if (end == at + 1 && out[at] != u'\uFFFD') {
        const char16_t u = out[at];
        if (count[u] < 2) ++count[u];
        from[u] = code;
      }
      at = end + 1;
    }
    if (at != out.size()) return;
    for (unsigned u = 0; u < 0x10000; ++u) {
      unique[u] = count[u] == 1 && bytes[u] == from[u] && bytes[u] != kIrregular ? 1 : 0;
    }
    // A line end decodes from its own byte alone.
    unique[0x0A] = 0;
    decodes = true;
  }
};

const Cp932Tables& Tables() {
  static const Cp932Tables tables;
  return tables;
}

// The key's bytes when a decoded bucket holds the key exactly where its
// bytes hold these on a character boundary: each unit has bytes of its own,
// and no quote, which comma text could have doubled.
bool MatchableBytes(std::u16string_view key, std::string& bytes) {
  const Cp932Tables& t = Tables();
  if (!t.decodes) return false;
  for (const char16_t u : key) {
    if (u == u'"' || !t.unique[u]) return false;
  }
  AppendCp932(key, bytes);
  return true;
}

// Whether `at` starts a character of the line beginning at `start`: the
// converter takes a lead byte with a trail byte after it as one character,
// and every other byte alone.
bool OnBoundary(std::string_view bytes, size_t start, size_t at) {
  size_t i = start;
  while (i < at) {
    i += IsLeadByte(static_cast<uint8_t>(bytes[i])) && i + 1 < bytes.size() &&
                 IsTrailByte(static_cast<uint8_t>(bytes[i + 1]))
             ? 2
             : 1;
  }
  return i == at;
}

}  // namespace

void AppendCp932(std::u16string_view key, std::string& out) {
  const Cp932Tables& t = Tables();
  if (!t.encodes) {
    out += text::ToCp932(key);
    return;
  }
  for (size_t i = 0; i < key.size(); ++i) {
    const char16_t u = key[i];
    if (Cp932Tables::IsSurrogate(u)) {
      // A pair is one character the code page cannot hold; so is a lone half.
      if (u <= 0xDBFF && i + 1 < key.size() && key[i + 1] >= 0xDC00 && key[i + 1] <= 0xDFFF) ++i;
      out += '?';
      continue;
    }
    const uint16_t v = t.bytes[u];
    if (v == Cp932Tables::kIrregular) {
      out += text::ToCp932(key.substr(i, 1));
    } else if (v < 0x100) {
      out += static_cast<char>(v);
    } else {
      out += static_cast<char>(v >> 8);
      out += static_cast<char>(v & 0xFF);
    }
  }
}

namespace {

// A line of the bucket that holds the key: one hit when it has three fields
// and its key field holds the key.
void TakeLine(std::u16string_view line, std::u16string_view key, std::vector<IndexHit>& hits) {
  std::vector<std::u16string> fields = text::SplitCommaText(line);
  if (fields.size() != 3 || !text::Contains(fields[1], key)) return;
  hits.push_back(IndexHit{text::ToIntC(fields[0]), std::move(fields[1])});
}

bool IsLineEnd(char16_t c) { return c == u'\r' || c == u'\n'; }
bool IsLineEndByte(char c) { return c == '\r' || c == '\n'; }

}  // namespace

int LookUpIndex(std::u16string_view key, std::vector<IndexHit>& hits) {
  hits.clear();
  const std::u16string path = BucketPath(key);
  if (path.empty()) return -1;
  std::string bytes;
  if (fs::ReadFile(path, bytes) < 0) return -1;
  const bool marked = bytes.starts_with("\xEF\xBB\xBF") || bytes.starts_with("\xFF\xFE") ||
                      bytes.starts_with("\xFE\xFF");
  if (marked || std::any_of(key.begin(), key.end(), IsLineEnd)) {
    text::StringList lines;
    lines.LoadFromBytes(bytes);
    for (const std::u16string& line : lines.Lines()) {
      if (line.find(key) != std::u16string::npos) TakeLine(line, key, hits);
    }
    return 0;
  }
  // The key holds no line end, so it is found only inside lines: look for it
  // in the whole text and split just the lines that hold it.
  std::string needle;
  if (MatchableBytes(key, needle)) {
    // In the bytes themselves; only the lines that hold them are decoded.
    const std::string_view all = bytes;
    for (size_t from = 0; from + needle.size() <= all.size();) {
      const void* found = ::memmem(all.data() + from, all.size() - from, needle.data(), needle.size());
      if (found == nullptr) break;
      const size_t hit = static_cast<size_t>(static_cast<const char*>(found) - all.data());
      size_t start = hit;
      while (start > 0 && !IsLineEndByte(all[start - 1])) --start;
      if (!OnBoundary(all, start, hit)) {
        from = hit + 1;
        continue;
      }
      size_t end = hit;
      while (end < all.size() && !IsLineEndByte(all[end])) ++end;
      TakeLine(text::FromCp932(all.substr(start, end - start)), key, hits);
      from = end;
    }
    return 0;
  }
  const std::u16string whole = text::FromCp932(bytes);
  const std::u16string_view all = whole;
  const std::boyer_moore_horspool_searcher searcher(key.begin(), key.end());
  for (auto from = all.begin();;) {
    const auto hit = std::search(from, all.end(), searcher);
    if (hit == all.end()) break;
    const auto start = std::find_if(std::make_reverse_iterator(hit), all.rend(), IsLineEnd).base();
    const auto end = std::find_if(hit, all.end(), IsLineEnd);
    TakeLine(all.substr(static_cast<size_t>(start - all.begin()), static_cast<size_t>(end - start)), key, hits);
    from = end;
  }
  return 0;
}

}  // namespace runtime

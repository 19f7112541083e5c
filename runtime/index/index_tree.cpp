#include "runtime/index/index_tree.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <span>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include <unistd.h>

#include "platform/fs/files.h"
#include "platform/proc/clock.h"
#include "platform/text/c_number.h"
#include "platform/text/codec.h"
#include "platform/text/comma_text.h"
#include "platform/text/search.h"
#include "platform/text/string_list.h"
#include "runtime/files/result.h"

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
  // Per character code (a single byte b, or lead << 8 | trail): it decodes
  // to one unit whose bytes are that code again.
  std::vector<uint8_t> stable;
  bool singles = true;      // every code decodes to one unit
  bool keepsAscii = false;  // each byte below 0x80 is its own unit, and no other bytes are

  Cp932Tables() : bytes(0x10000, kIrregular), unique(0x10000, 0), stable(0x10000, 0) {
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
      if (end != at + 1) singles = false;
      if (end == at + 1 && out[at] != u'\uFFFD') {
        const char16_t u = out[at];
        if (count[u] < 2) ++count[u];
        from[u] = code;
        if (bytes[u] == code) stable[code] = 1;
      }
      at = end + 1;
    }
    if (at != out.size()) return;
    for (unsigned u = 0; u < 0x10000; ++u) {
      unique[u] = count[u] == 1 && bytes[u] == from[u] && bytes[u] != kIrregular ? 1 : 0;
    }
    keepsAscii = singles;
    for (unsigned u = 0; u < 0x80; ++u) {
      if (u != 0x0A && !(unique[u] && bytes[u] == u)) keepsAscii = false;
    }
    // A line end decodes from its own byte alone.
    unique[0x0A] = 0;
    stable[0x0A] = 1;
    decodes = true;
  }
};

const Cp932Tables& Tables() {
  static const Cp932Tables tables;
  return tables;
}

// The longest run of the key's units that each have bytes of their own
// (then a decoded text holds the run exactly where its bytes hold these on
// a character boundary), as those bytes. Every line whose text holds the
// key holds the run's bytes on a boundary, so only those lines need
// decoding. False when no unit of the key has bytes of its own.
struct KeyBytes {
  std::string bytes;
  bool whole = false;  // the run is the whole key
};
bool MatchableBytes(std::u16string_view key, KeyBytes& run) {
  const Cp932Tables& t = Tables();
  if (!t.decodes) return false;
  size_t best = 0, bestLength = 0;
  for (size_t i = 0; i < key.size();) {
    if (!t.unique[key[i]]) {
      ++i;
      continue;
    }
    size_t j = i;
    while (j < key.size() && t.unique[key[j]]) ++j;
    if (j - i > bestLength) best = i, bestLength = j - i;
    i = j;
  }
  if (bestLength == 0) return false;
  AppendCp932(key.substr(best, bestLength), run.bytes);
  run.whole = bestLength == key.size();
  return true;
}

#if defined(__x86_64__) && defined(__GNUC__)
// The same search 32 places at a time where the processor has AVX2 (the
// largest buckets, of several MB, are read at the speed of this loop).
__attribute__((target("avx2"))) size_t FindBytesWide(std::string_view all, size_t from, std::string_view needle) {
  const size_t m = needle.size();
  const size_t last = all.size() - m;
  const char* p = all.data();
  const char* rest = needle.data() + 1;
  const size_t mid = m / 2;
  const __m256i first = _mm256_set1_epi8(needle[0]);
  const __m256i middle = _mm256_set1_epi8(needle[mid]);
  const __m256i end = _mm256_set1_epi8(needle[m - 1]);
  size_t i = from;
  for (; i + 31 <= last; i += 32) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i + mid));
    const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i + m - 1));
    auto mask = static_cast<uint32_t>(_mm256_movemask_epi8(
        _mm256_and_si256(_mm256_and_si256(_mm256_cmpeq_epi8(a, first), _mm256_cmpeq_epi8(b, middle)),
                         _mm256_cmpeq_epi8(c, end))));
    while (mask != 0) {
      const size_t at = i + static_cast<size_t>(__builtin_ctz(mask));
      if (std::memcmp(p + at + 1, rest, m - 2) == 0) return at;
      mask &= mask - 1;
    }
  }
  for (; i <= last; ++i) {
    if (p[i] == needle[0] && p[i + m - 1] == needle[m - 1] && std::memcmp(p + i + 1, rest, m - 2) == 0) return i;
  }
  return std::string_view::npos;
}

bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}
#define BX41_WIDE_FIND 1
#endif

// The first place at or after `from` where `all` holds `needle`, or npos:
// the places whose first, middle and last bytes are the needle's are found
// 16 (or 32) at a time, then compared whole. The C library's memmem slowed
// down badly on the digits of the ISBN bucket.
size_t FindBytes(std::string_view all, size_t from, std::string_view needle) {
  const size_t m = needle.size();
  if (m == 0 || all.size() < m || from > all.size() - m) return std::string_view::npos;
#if defined(BX41_WIDE_FIND)
  if (m >= 2 && HasAvx2()) return FindBytesWide(all, from, needle);
#endif
  if (m == 1) {
    const void* at = std::memchr(all.data() + from, needle[0], all.size() - from);
    return at == nullptr ? std::string_view::npos : static_cast<size_t>(static_cast<const char*>(at) - all.data());
  }
  const size_t last = all.size() - m;  // the last place the needle fits
  const char* p = all.data();
  const char* rest = needle.data() + 1;
  size_t i = from;
#if defined(__SSE2__)
  // A middle byte too: in a bucket of digits (the ISBNs) the first and
  // last bytes alone let one place in a hundred through to the compare.
  const size_t mid = m / 2;
  const __m128i first = _mm_set1_epi8(needle[0]);
  const __m128i middle = _mm_set1_epi8(needle[mid]);
  const __m128i end = _mm_set1_epi8(needle[m - 1]);
  auto places = [&](size_t at) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at + mid));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at + m - 1));
    return static_cast<unsigned>(_mm_movemask_epi8(
        _mm_and_si128(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, middle)), _mm_cmpeq_epi8(c, end))));
  };
  for (; i + 31 <= last; i += 32) {
    uint32_t mask = places(i) | places(i + 16) << 16;
    while (mask != 0) {
      const size_t at = i + static_cast<size_t>(__builtin_ctz(mask));
      if (std::memcmp(p + at + 1, rest, m - 2) == 0) return at;
      mask &= mask - 1;
    }
  }
  for (; i + 15 <= last; i += 16) {
    unsigned mask = places(i);
    while (mask != 0) {
      const size_t at = i + static_cast<size_t>(__builtin_ctz(mask));
      if (std::memcmp(p + at + 1, rest, m - 2) == 0) return at;
      mask &= mask - 1;
    }
  }
#endif
  for (; i <= last; ++i) {
    if (p[i] == needle[0] && p[i + m - 1] == needle[m - 1] && std::memcmp(p + i + 1, rest, m - 2) == 0) return i;
  }
  return std::string_view::npos;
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

bool Cp932RoundTrips(std::string_view bytes) {
  const Cp932Tables& t = Tables();
  if (!t.decodes) return false;
  const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
  const size_t n = bytes.size();
  for (size_t i = 0; i < n;) {
    if (p[i] < 0x80) {
      if (!t.stable[p[i]]) return false;
      ++i;
    } else if (IsLeadByte(p[i]) && i + 1 < n && IsTrailByte(p[i + 1])) {
      if (!t.stable[p[i] << 8 | p[i + 1]]) return false;
      i += 2;
    } else {
      if (!t.stable[p[i]]) return false;
      ++i;
    }
  }
  return true;
}

bool Cp932KeepsAscii() {
  const Cp932Tables& t = Tables();
  return t.decodes && t.keepsAscii;
}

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

namespace {

bool Marked(std::string_view bytes) {
  return bytes.starts_with("\xEF\xBB\xBF") || bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF");
}

// The look-up over the whole bucket's bytes, decoded: for a bucket with a
// byte-order mark, a key with a line end, or a key of which no unit has
// bytes of its own.
void LookUpDecoded(std::string_view bytes, std::u16string_view key, std::vector<IndexHit>& hits) {
  if (Marked(bytes) || std::any_of(key.begin(), key.end(), IsLineEnd)) {
    text::StringList lines;
    lines.LoadFromBytes(bytes);
    for (const std::u16string& line : lines.Lines()) {
      if (line.find(key) != std::u16string::npos) TakeLine(line, key, hits);
    }
    return;
  }
  // The key holds no line end, so it is found only inside lines: look for it
  // in the whole text and split just the lines that hold it.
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
}

// The lines in `all` that hold the run's bytes on a character boundary,
// decoded and taken when their text holds the key. `all` begins a line.
void TakeMatchingLines(std::string_view all, std::u16string_view key, const KeyBytes& run,
                       std::vector<IndexHit>& hits) {
  for (size_t from = 0;;) {
    const size_t hit = FindBytes(all, from, run.bytes);
    if (hit == std::string_view::npos) break;
    size_t start = hit;
    while (start > 0 && !IsLineEndByte(all[start - 1])) --start;
    if (!OnBoundary(all, start, hit)) {
      from = hit + 1;
      continue;
    }
    size_t end = hit;
    while (end < all.size() && !IsLineEndByte(all[end])) ++end;
    const std::u16string line = text::FromCp932(all.substr(start, end - start));
    if (run.whole || line.find(key) != std::u16string::npos) TakeLine(line, key, hits);
    from = end;
  }
}

// Read in pieces of whole lines, so a look-up touches the same small
// buffer however large the bucket: fresh memory costs a page fault per
// page, which on a large bucket took longer than the search itself.
constexpr int64_t kPiece = 256 * 1024;

// The keys of one bucket, by their place in the caller's list.
struct BucketKeys {
  std::u16string path;
  std::vector<size_t> keys;
};

// One read of the bucket for all its keys: those with a run of bytes are
// searched in each piece as it comes, the others in the whole bucket
// decoded (then read whole, once).
int LookUpBucket(const BucketKeys& bucket, std::span<const std::u16string> keys,
                 std::vector<std::vector<IndexHit>>& hits) {
  std::vector<KeyBytes> runs(bucket.keys.size());
  bool decoded = false;  // some key needs the decoded bucket
  for (size_t i = 0; i < bucket.keys.size(); ++i) {
    const std::u16string& key = keys[bucket.keys[i]];
    if (std::any_of(key.begin(), key.end(), IsLineEnd) || !MatchableBytes(key, runs[i])) {
      runs[i].bytes.clear();
      decoded = true;
    }
  }
  auto whole = [&]() {
    std::string bytes;
    if (ReadIndexBucket(bucket.path, bytes) < 0) return -1;
    for (size_t i = 0; i < bucket.keys.size(); ++i) {
      std::vector<IndexHit>& out = hits[bucket.keys[i]];
      out.clear();
      const std::u16string& key = keys[bucket.keys[i]];
      if (runs[i].bytes.empty() || Marked(bytes)) {
        LookUpDecoded(bytes, key, out);
      } else {
        TakeMatchingLines(bytes, key, runs[i], out);
      }
    }
    return 0;
  };
  if (decoded) return whole();
  // Only the lines that hold a key's run of bytes are decoded; a file past
  // any bucket's length is no bucket, as for ReadIndexBucket.
  if (fs::FileSize(bucket.path) > fs::kIndexBucketLimit) return -1;
  fs::RecordFile file;
  if (file.Open(bucket.path) < 0) return -1;
  // One buffer for the whole look-up, read into without clearing; the line
  // cut off at a piece's end moves to its front and the next read follows it.
  size_t capacity = static_cast<size_t>(kPiece);
  auto buffer = std::make_unique_for_overwrite<char[]>(capacity);
  size_t kept = 0;
  int64_t offset = 0;
  for (;;) {
    if (kept == capacity) {  // one line longer than the buffer
      auto wider = std::make_unique_for_overwrite<char[]>(capacity * 2);
      std::memcpy(wider.get(), buffer.get(), kept);
      buffer = std::move(wider);
      capacity *= 2;
    }
    const std::span<char> room(buffer.get() + kept, capacity - kept);
    const int got = file.ReadInto(offset, room);
    if (got < 0 || offset + got > fs::kIndexBucketLimit) return -1;  // grown meanwhile
    std::string_view lines(buffer.get(), kept + static_cast<size_t>(got));
    if (offset == 0 && Marked(lines)) {
      file.Close();
      return whole();
    }
    offset += got;
    const bool last = static_cast<size_t>(got) < room.size();
    if (!last) {
      // Up to the last line end; the line cut off waits for the next read.
      const size_t cut = lines.find_last_of("\r\n");
      if (cut == std::string_view::npos) {
        kept = lines.size();
        continue;
      }
      lines = lines.substr(0, cut + 1);
    }
    for (size_t i = 0; i < bucket.keys.size(); ++i) {
      TakeMatchingLines(lines, keys[bucket.keys[i]], runs[i], hits[bucket.keys[i]]);
    }
    if (last) return 0;
    kept = kept + static_cast<size_t>(got) - lines.size();
    std::memmove(buffer.get(), buffer.get() + lines.size(), kept);
  }
}

}  // namespace

void LookUpIndexKeys(std::span<const std::u16string> keys, std::vector<std::vector<IndexHit>>& hits,
                     std::vector<int>& codes) {
  hits.assign(keys.size(), {});
  codes.assign(keys.size(), -1);
  std::vector<BucketKeys> buckets;
  for (size_t i = 0; i < keys.size(); ++i) {
    std::u16string path = BucketPath(keys[i]);
    if (path.empty()) continue;
    auto same = std::find_if(buckets.begin(), buckets.end(), [&](const BucketKeys& b) { return b.path == path; });
    if (same == buckets.end()) {
      buckets.push_back({std::move(path), {}});
      same = buckets.end() - 1;
    }
    same->keys.push_back(i);
  }
  for (const BucketKeys& bucket : buckets) {
    const int rc = LookUpBucket(bucket, keys, hits);
    for (const size_t i : bucket.keys) {
      codes[i] = rc < 0 ? -1 : 0;
      if (rc < 0) hits[i].clear();
    }
  }
}

int LookUpIndex(std::u16string_view key, std::vector<IndexHit>& hits) {
  const std::u16string one[] = {std::u16string(key)};
  std::vector<std::vector<IndexHit>> found;
  std::vector<int> codes;
  LookUpIndexKeys(one, found, codes);
  hits = std::move(found[0]);
  return codes[0];
}

int ReadIndexBucket(std::u16string_view path, std::string& bytes) {
  return fs::ReadFile(path, bytes, fs::kIndexBucketLimit);
}

int ReadIndexBucket(const fs::FolderRun& tree, std::u16string_view relative, std::string& bytes, fs::FileSeen& seen) {
  return tree.Read(relative, bytes, fs::kIndexBucketLimit, &seen);
}

bool IsIndexBucketText(std::string_view bytes) {
  if (bytes.find('\0') != std::string_view::npos) return false;
  if (!bytes.starts_with("\xEF\xBB\xBF") && !bytes.starts_with("\xFF\xFE") && !bytes.starts_with("\xFE\xFF") &&
      Cp932RoundTrips(bytes)) {
    return true;  // every character is one the code page gives back
  }
  text::StringList lines;
  lines.LoadFromBytes(bytes);
  for (const std::u16string& line : lines.Lines()) {
    if (line.find_first_of(std::u16string_view(u"\u0000\uFFFD", 2)) != std::u16string::npos) return false;
  }
  return true;
}

namespace {

constexpr std::u16string_view kGuardFolder = u"\\BXGYO\\HAITA41";
// Made by a waiting writer: the holder lets it in after its stretch.
constexpr std::u16string_view kWaiterFile = u"\\BXGYO\\HAITA41\\bxidx_H.wait";
constexpr int64_t kPollMs = 10;
constexpr int64_t kStretchMs = 1000;   // held this long, a holder lets a waiter in
constexpr int64_t kYieldMs = 40;       // a few polls of the waiter
std::atomic<int64_t> staleMs{kIndexGuardStaleMs};
constexpr int64_t kWaiterLeftMs = 10000;  // a waiter's mark this old was left by a killed one

std::string HolderLine(int32_t terminal) {
  return std::to_string(terminal) + "," + std::to_string(static_cast<long long>(::getpid()));
}

}  // namespace

void SetIndexGuardStaleMs(int64_t ms) { staleMs = ms > 0 ? ms : kIndexGuardStaleMs; }

IndexTreeGuard::IndexTreeGuard(int32_t terminal, fs::WriteBatch* batch)
    : batch_(batch),
      file_(std::u16string(kIndexGuardFile), HolderLine(terminal), staleMs.load()),
      waiter_(std::make_unique<fs::FileWatch>(std::u16string(kWaiterFile))) {}

IndexTreeGuard::~IndexTreeGuard() { (void)Release(); }

int IndexTreeGuard::Take() {
  // Lost once: what this writer read before is not to be written again.
  if (lost_) return fs::kLockLost;
  if (held_) return fs::kOk;
  proc::Clock& clock = proc::TheClock();
  const int64_t start = clock.MonotonicMs();
  bool told = false;
  int result = fs::kOk;
  for (;;) {
    int rc = file_.TryTake();
    if (rc == fs::kNotFound && fs::CreateDirectories(kGuardFolder) == 0) rc = file_.TryTake();
    if (rc == fs::kOk) break;
    if (rc != fs::kExists) {
      result = rc;
      break;
    }
    (void)fs::CreateExclusive(kWaiterFile, file_.Holder() + "\r\n");
    if (waiting) {
      waiting(text::FromCp932(file_.HolderNow()));
      told = true;
    }
    if (clock.MonotonicMs() - start >= waitMs) {
      result = kLockNotObtained;
      break;
    }
    clock.SleepMs(kPollMs);
  }
  if (told && waiting) waiting(u"");
  if (result != fs::kOk) return result;
  held_ = true;
  takenMs_ = clock.MonotonicMs();
  // The batch's renames land only while the guard is still this writer's.
  if (batch_ != nullptr) batch_->Under([this] { return file_.Still(); });
  // Whoever waited has it now; others mark again at their next poll.
  if (waiter_->Exists()) (void)fs::DeleteFile(kWaiterFile);
  return fs::kOk;
}

bool IndexTreeGuard::FoundLost() {
  if (lost_) return true;
  if (!held_ || !file_.Lost()) return false;
  // Broken by another writer after a stall: what waits is dropped.
  lost_ = true;
  if (batch_ != nullptr) batch_->Drop();
  return true;
}

int IndexTreeGuard::KeepAlive() {
  if (FoundLost()) return fs::kLockLost;
  if (!held_) return Take();
  proc::Clock& clock = proc::TheClock();
  const int64_t now = clock.MonotonicMs();
  // A waiter is looked for a few times a stretch, not at every bucket.
  const bool look = now - takenMs_ >= kStretchMs && now - lookedMs_ >= kPollMs;
  if (look) lookedMs_ = now;
  if (look && waiter_->Exists() && fs::RemoveIfStale(kWaiterFile, kWaiterLeftMs) != 1) {
    // Its writes land before the waiter reads; only then is it let go.
    if (const int rc = Release(); rc < 0) return rc;
    clock.SleepMs(kYieldMs);
    return Take();
  }
  return fs::kOk;
}

int IndexTreeGuard::Write(std::u16string_view path, std::string_view bytes) {
  if (FoundLost()) return fs::kLockLost;
  if (!held_) return kLockNotObtained;
  const int rc = batch_ != nullptr ? batch_->Write(path, bytes) : fs::WriteFile(path, bytes);
  if (rc == fs::kLockLost) lost_ = true;
  return rc;
}

int IndexTreeGuard::Write(fs::FolderRun& tree, std::u16string_view relative, std::string_view bytes,
                          const fs::FileSeen& seen) {
  if (FoundLost()) return fs::kLockLost;
  if (!held_) return kLockNotObtained;
  const int rc = tree.Rewrite(relative, bytes, &seen);
  if (rc == fs::kLockLost) lost_ = true;
  return rc;
}

int IndexTreeGuard::Release() {
  if (!held_) return lost_ ? fs::kLockLost : fs::kOk;
  // The buckets rewritten under the guard are in place before the next
  // writer reads them, the guard kept fresh by its keeper till the last has
  // landed; a guard found lost renames nothing.
  int rc = fs::kOk;
  if (!FoundLost() && batch_ != nullptr) rc = batch_->Commit();
  if (batch_ != nullptr) batch_->Under({});
  if (rc == fs::kLockLost) lost_ = true;
  if (lost_) rc = fs::kLockLost;
  held_ = false;
  file_.Release();
  return rc;
}

}  // namespace runtime

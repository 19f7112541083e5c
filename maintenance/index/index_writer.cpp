#include "maintenance/index/index_writer.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_set>

#include "platform/fs/files.h"
#include "platform/text/codec.h"
#include "platform/text/comma_text.h"
#include "platform/text/search.h"
#include "platform/text/string_list.h"
#include "maintenance/index/tree_names.h"
#include "runtime/index/index_tree.h"
#include "runtime/files/result.h"

namespace maintenance::index {
namespace {

bool Storable(std::u16string_view key) {
  if (key.size() < 2) return false;
  return std::none_of(key.begin(), key.end(), [](char16_t c) { return c == u',' || c <= u' '; });
}

// The number of a key's bucket, a << 14 | b << 7 | c as BucketPath names it.
uint32_t BucketNumber(std::u16string_view key) {
  const unsigned u1 = key[0], u2 = key[1];
  return (u1 % 128) << 14 | ((u2 / 128) % 128) << 7 | (u2 % 128);
}

void AppendNumber(std::u16string& out, uint32_t n) {
  char16_t digits[10];
  int k = 0;
  do {
    digits[k++] = static_cast<char16_t>(u'0' + n % 10);
    n /= 10;
  } while (n > 0);
  while (k > 0) out += digits[--k];
}

std::u16string FolderPathOf(uint32_t folder) {
  std::u16string path(runtime::kIndexRoot);
  path += u'\\';
  AppendNumber(path, folder >> 7);
  path += u'\\';
  AppendNumber(path, folder & 127);
  return path;
}

std::u16string BucketPathOf(uint32_t bucket) {
  std::u16string path = FolderPathOf(bucket >> 7);
  path += u'\\';
  AppendNumber(path, bucket & 127);
  return path;
}

// "a\b\c" below \BXIDX.
std::u16string RelativeBucketOf(uint32_t bucket) {
  std::u16string relative;
  AppendNumber(relative, bucket >> 14);
  relative += u'\\';
  AppendNumber(relative, (bucket >> 7) & 127);
  relative += u'\\';
  AppendNumber(relative, bucket & 127);
  return relative;
}

constexpr size_t kChunkBytes = size_t{1} << 20;  // at most; a small budget takes smaller ones
constexpr size_t kSortedFlushLines = size_t{1} << 16;  // fewer lines are sorted, not counted
constexpr size_t kMaxChunks = 3072;  // a line's place (chunk << 20 | offset) stays below 2^32
constexpr uint32_t kLengthBits = 11;
constexpr uint32_t kOversize = (1u << kLengthBits) - 1;
constexpr size_t kLineOverhead = 4;  // a line's place at the flush, beside its chunk bytes
// What a flush needs per line of its largest bucket: its view and probe.
constexpr size_t kMergeLineBytes = 64;

// A line made only of code page characters that decode to one unit which
// encodes back to the same bytes (runtime::Cp932RoundTrips) is what loading
// and saving it as a list gives, and two such lines have equal text exactly
// when they have equal bytes: lines built of them are merged on their bytes.
// Any other line goes through the converter. Commas, CR and LF are never
// part of another character, so the converter is in step at each of them.
struct StableBytes {
  bool encodesStable = false;  // every unit encodes to such characters only

  StableBytes() {
    std::string back;
    encodesStable = true;
    for (unsigned u = 0; u < 0x10000 && encodesStable; ++u) {
      if ((u >= 0xD800 && u <= 0xDFFF) || u == 0x0A || u == 0x0D) continue;
      back.clear();
      const char16_t unit = static_cast<char16_t>(u);
      runtime::AppendCp932(std::u16string_view(&unit, 1), back);
      encodesStable = Stable(back);
    }
  }

  static bool Stable(std::string_view line) { return runtime::Cp932RoundTrips(line); }
};

const StableBytes& Stability() {
  static const StableBytes table;
  return table;
}

// The part of a line that a probe "n,key," can equal: up to its second
// comma (empty when it has fewer). The same on bytes and on text.
template <typename View>
View ProbeOf(View line) {
  const size_t first = line.find(',');
  if (first == View::npos) return {};
  const size_t second = line.find(',', first + 1);
  if (second == View::npos) return {};
  return line.substr(0, second + 1);
}

// Calls `line` for each line of a bucket's bytes as a string list splits its
// text: CR LF, LF and CR end a line, and text after the last end is a line.
template <typename Line>
void ForEachLine(std::string_view bytes, Line line) {
  size_t start = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c != '\r' && c != '\n') continue;
    line(bytes.substr(start, i - start));
    if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < bytes.size()) line(bytes.substr(start));
}

bool HasByteOrderMark(std::string_view bytes) {
  return bytes.substr(0, 3) == "\xEF\xBB\xBF" || bytes.substr(0, 2) == "\xFF\xFE" || bytes.substr(0, 2) == "\xFE\xFF";
}

// The old way, on decoded lines: for a bucket with a byte-order mark or for
// lines that the code page would not give back as they are.
std::string MergeDecoded(std::string_view old, const std::vector<std::string_view>& gathered) {
  text::StringList existing;
  existing.LoadFromBytes(old);
  const std::vector<std::u16string> lines = existing.Lines();
  std::vector<std::u16string> added;
  added.reserve(gathered.size());
  for (const std::string_view line : gathered) added.push_back(text::FromCp932(line.substr(0, line.size() - 2)));
  std::unordered_map<std::u16string_view, size_t> firstOf;
  std::vector<std::u16string_view> order;
  order.reserve(lines.size() + added.size());
  for (const std::u16string& line : lines) order.push_back(line);
  for (size_t i = 0; i < order.size(); ++i) {
    const std::u16string_view probe = ProbeOf(order[i]);
    if (!probe.empty()) firstOf.emplace(probe, i);
  }
  for (const std::u16string& line : added) {
    auto [it, fresh] = firstOf.emplace(ProbeOf(std::u16string_view(line)), order.size());
    if (fresh) {
      order.push_back(line);
    } else {
      order[it->second] = line;
    }
  }
  std::u16string whole;
  for (const std::u16string_view line : order) {
    whole += line;
    whole += u"\r\n";
  }
  return text::ToCp932(whole);
}

// Merges the gathered lines (each ended by CR LF) into a bucket's bytes on
// the bytes: the first line that begins with a line's probe takes the line,
// and a line no old line begins like is added at the end, once. False when
// the decoded way must be taken.
bool MergeBytes(std::string_view old, const std::vector<std::string_view>& gathered, std::string& out) {
  const StableBytes& stable = Stability();
  if (HasByteOrderMark(old)) return false;
  // Each probe's first gathered line; a later one is the same line.
  struct Probe {
    size_t line;
    bool placed = false;
  };
  std::unordered_map<std::string_view, Probe> probes;
  probes.reserve(gathered.size());
  for (size_t i = 0; i < gathered.size(); ++i) {
    const std::string_view line = gathered[i].substr(0, gathered[i].size() - 2);
    if (!stable.encodesStable && !stable.Stable(line)) return false;
    probes.emplace(ProbeOf(line), Probe{i});
  }
  // The probes as text, for old lines that must be decoded (made when met).
  std::unordered_map<std::u16string, Probe*> decodedProbes;
  bool decodedMade = false;
  out.clear();
  out.reserve(old.size() + old.size() / 16 + gathered.size() * 24 + 64);
  ForEachLine(old, [&](std::string_view line) {
    Probe* hit = nullptr;
    if (stable.Stable(line)) {
      const std::string_view probe = ProbeOf(line);
      if (!probe.empty()) {
        const auto it = probes.find(probe);
        if (it != probes.end()) hit = &it->second;
      }
      if (hit == nullptr || hit->placed) {
        out += line;
        out += "\r\n";
        return;
      }
    } else {
      const std::u16string text = text::FromCp932(line);
      const std::u16string_view probe = ProbeOf(std::u16string_view(text));
      if (!probe.empty()) {
        if (!decodedMade) {
          for (auto& [bytes, p] : probes) decodedProbes.emplace(text::FromCp932(bytes), &p);
          decodedMade = true;
        }
        const auto it = decodedProbes.find(std::u16string(probe));
        if (it != decodedProbes.end()) hit = it->second;
      }
      if (hit == nullptr || hit->placed) {
        out += text::ToCp932(text);
        out += "\r\n";
        return;
      }
    }
    out += gathered[hit->line];
    hit->placed = true;
  });
  for (size_t i = 0; i < gathered.size(); ++i) {
    const std::string_view line = gathered[i];
    Probe& p = probes.find(ProbeOf(line.substr(0, line.size() - 2)))->second;
    if (p.placed || p.line != i) continue;
    out += line;
    p.placed = true;
  }
  return true;
}

// The number field of a gathered line with its comma as one word, or 0
// when that is longer than a word (never for a number below 10^7).
uint64_t NumberWord(std::string_view line) {
  if (line.size() < 8) return 0;
  uint64_t word;
  std::memcpy(&word, line.data(), 8);
  for (size_t i = 0; i < 7; ++i) {
    if (line[i] == ',') return word & ((uint64_t{1} << (8 * (i + 1))) - 1);
  }
  return line[7] == ',' ? word : 0;
}

// The gathered lines of a new bucket as one text, a repeated number and key
// kept once (its later line is the same line). With ascending numbers a
// repeat lies in a run of one number, so only runs are compared.
void JoinNew(const std::vector<std::string_view>& gathered, bool ascending, std::string& out) {
  out.clear();
  size_t total = 0;
  for (const std::string_view line : gathered) total += line.size();
  out.reserve(total);
  size_t runStart = 0;
  uint64_t runWord = 0;
  for (size_t i = 0; ascending && i < gathered.size(); ++i) {
    const std::string_view line = gathered[i];
    const uint64_t word = NumberWord(line);
    if (word == 0) {
      ascending = false;  // compared the long way below
      break;
    }
    if (word != runWord) {
      runWord = word;
      runStart = i;
    } else if (std::find(gathered.begin() + static_cast<ptrdiff_t>(runStart),
                         gathered.begin() + static_cast<ptrdiff_t>(i), line) != gathered.begin() + static_cast<ptrdiff_t>(i)) {
      continue;
    }
    out.append(line.data(), line.size());
  }
  if (ascending) return;
  out.clear();
  std::unordered_set<std::string_view> seen;
  seen.reserve(gathered.size());
  for (const std::string_view line : gathered) {
    if (seen.insert(line).second) out += line;
  }
}

}  // namespace

int EnsureIndexRoot() { return fs::CreateDirectories(runtime::kIndexRoot); }

// A run of lines put aside: per bucket in tree order a header (bucket, the
// bytes' length, the smallest number) and the lines' bytes.
struct IndexWriter::SpillRun {
  struct Header {
    uint32_t bucket;
    uint32_t length;
    int32_t smallest;
  };
  std::FILE* file = nullptr;
  Header next{};
  bool done = false;
  std::string segment;

  ~SpillRun() {
    if (file != nullptr) std::fclose(file);
  }
  // The next bucket's header; done at the end (or a failed read, told by ok).
  bool Advance() {
    if (std::fread(&next, sizeof next, 1, file) == 1) return true;
    done = true;
    return std::ferror(file) == 0;
  }
  bool ReadSegment() {
    segment.resize(next.length);
    return next.length == 0 || std::fread(segment.data(), next.length, 1, file) == 1;
  }
};

IndexWriter::IndexWriter(size_t budgetBytes)
    : budget_(budgetBytes), chunkBytes_(std::clamp<size_t>(budgetBytes / 4, 512, kChunkBytes)) {}

IndexWriter::~IndexWriter() = default;

void IndexWriter::WriteRecordKeys(int32_t regno, const std::vector<std::u16string>& keys) {
  for (const std::u16string& key : keys) {
    if (key.size() < 2) continue;
    AddIndexLine(regno, std::u16string_view(key).substr(0, runtime::kMaxIndexKeyUnits));
  }
}

void IndexWriter::WriteRecordKeyViews(int32_t regno, const std::vector<std::u16string_view>& keys) {
  for (std::u16string_view key : keys) {
    if (key.size() < 2) continue;
    AddIndexLine(regno, key.substr(0, runtime::kMaxIndexKeyUnits));
  }
}

int IndexWriter::AddIndexLine(int32_t regno, std::u16string_view key) {
  if (!Storable(key)) return -1;
  // The bucket comes from the key's own units, the line from its stored form.
  const uint32_t bucket = BucketNumber(key);
  const int32_t n = regno % 1000000;
  if (n < lastNumber_) ascending_ = false;
  lastNumber_ = n;
  // Room for the header, the number, the key's bytes and the line end; a
  // line starts below kChunkBytes in its chunk, so its place fits 32 bits.
  const size_t most = 8 + 12 + key.size() * 4 + 4;
  if (chunks_.empty() || chunks_.back().size() + most > chunkBytes_) {
    if (chunks_.size() >= kMaxChunks && !Spill()) Publish();
    chunks_.emplace_back();
    chunks_.back().reserve(std::max(chunkBytes_, most));
    bytes_ += chunks_.back().capacity();
  }
  std::string& chunk = chunks_.back();
  const size_t headerAt = chunk.size();
  const uint32_t place = static_cast<uint32_t>((chunks_.size() - 1) << 20 | headerAt);
  lowestRegno_ = std::min(lowestRegno_, regno);
  if (regno != lastRegno_ || runs_.empty()) {
    runs_.push_back({place, regno});
    lastRegno_ = regno;
  }
  chunk.append(4, '\0');
  const size_t from = chunk.size();
  char digits[12];
  int k = 0;
  for (uint32_t v = static_cast<uint32_t>(n < 0 ? -int64_t{n} : n); k == 0 || v > 0; v /= 10) {
    digits[k++] = static_cast<char>('0' + v % 10);
  }
  if (n < 0) chunk += '-';
  while (k > 0) chunk += digits[--k];
  chunk += ',';
  // The code page turns what it cannot hold into "?", as StoredKey does.
  runtime::AppendCp932(key, chunk);
  chunk += ",1\r\n";
  uint32_t length = static_cast<uint32_t>(chunk.size() - from);
  if (length >= kOversize) {
    // The header cannot hold the length: it follows in four bytes more.
    chunk.insert(from, reinterpret_cast<const char*>(&length), 4);
    length = kOversize;
  }
  const uint32_t header = bucket << kLengthBits | length;
  std::memcpy(&chunk[headerAt], &header, 4);
  bytes_ += kLineOverhead;
  ++lineCount_;
  // The lines keep a third of the budget however large the buckets met,
  // so a huge bucket costs a few more flushes, never one per line.
  if (bytes_ > std::max(budget_ - std::min(budget_, reserve_), budget_ / 3) && !Spill()) Publish();
  return 0;
}

std::string_view IndexWriter::LineAt(uint32_t place, uint32_t* bucket) const {
  const std::string& chunk = chunks_[place >> 20];
  const size_t at = place & (kChunkBytes - 1);
  uint32_t header;
  std::memcpy(&header, chunk.data() + at, 4);
  uint32_t length = header & kOversize;
  size_t from = at + 4;
  if (length == kOversize) {
    std::memcpy(&length, chunk.data() + from, 4);
    from += 4;
  }
  if (bucket != nullptr) *bucket = header >> kLengthBits;
  return std::string_view(chunk.data() + from, length);
}

int32_t IndexWriter::RegnoAt(uint32_t place) const {
  const auto after = std::upper_bound(runs_.begin(), runs_.end(), place,
                                      [](uint32_t p, const Run& run) { return p < run.place; });
  return after == runs_.begin() ? INT32_MAX : std::prev(after)->regno;
}

void IndexWriter::Reset() {
  chunks_.clear();
  chunks_.shrink_to_fit();
  runs_.clear();
  runs_.shrink_to_fit();
  lastRegno_ = INT32_MIN;
  lineCount_ = 0;
  bytes_ = 0;
}

void IndexWriter::Group(std::unique_ptr<uint32_t[]>& places,
                        std::vector<std::pair<uint32_t, uint32_t>>& buckets) const {
  const size_t placeCount = static_cast<size_t>(lineCount_);
  places.reset(new uint32_t[placeCount]);  // each set below
  buckets.clear();
  auto forEach = [this](auto visit) {
    for (size_t c = 0; c < chunks_.size(); ++c) {
      const std::string& chunk = chunks_[c];
      for (size_t at = 0; at < chunk.size();) {
        uint32_t header;
        std::memcpy(&header, chunk.data() + at, 4);
        uint32_t length = header & kOversize;
        size_t skip = 4;
        if (length == kOversize) {
          std::memcpy(&length, chunk.data() + at + 4, 4);
          skip += 4;
        }
        visit(header >> kLengthBits, static_cast<uint32_t>(c << 20 | at));
        at += skip + length;
      }
    }
  };
  if (lineCount_ < kSortedFlushLines) {
    // A small flush sorts (bucket, place) pairs rather than count over
    // every bucket number.
    std::vector<std::pair<uint32_t, uint32_t>> pairs;
    pairs.reserve(placeCount);
    forEach([&](uint32_t bucket, uint32_t place) { pairs.emplace_back(bucket, place); });
    std::sort(pairs.begin(), pairs.end());
    for (size_t i = 0; i < pairs.size(); ++i) {
      if (i == 0 || pairs[i].first != pairs[i - 1].first) buckets.emplace_back(pairs[i].first, static_cast<uint32_t>(i));
      places[i] = pairs[i].second;
    }
  } else {
    std::vector<uint32_t> cursor(size_t{1} << 21, 0);
    forEach([&](uint32_t bucket, uint32_t) { ++cursor[bucket]; });
    uint32_t total = 0;
    for (uint32_t b = 0; b < cursor.size(); ++b) {
      if (cursor[b] == 0) continue;
      buckets.emplace_back(b, total);
      total += cursor[b];
      cursor[b] = buckets.back().second;
    }
    forEach([&](uint32_t bucket, uint32_t place) { places[cursor[bucket]++] = place; });
  }
}

bool IndexWriter::Spill() {
  if (lineCount_ == 0) return true;
  auto run = std::make_unique<SpillRun>();
  run->file = std::tmpfile();
  if (run->file == nullptr) return false;
  std::unique_ptr<uint32_t[]> places;
  std::vector<std::pair<uint32_t, uint32_t>> buckets;
  Group(places, buckets);
  const uint32_t placeCount = static_cast<uint32_t>(lineCount_);
  std::string& staging = scratch_;
  bool ok = true;
  for (size_t i = 0; i < buckets.size() && ok; ++i) {
    const uint32_t from = buckets[i].second;
    const uint32_t to = i + 1 < buckets.size() ? buckets[i + 1].second : placeCount;
    staging.clear();
    int32_t smallest = INT32_MAX;
    for (uint32_t k = from; k < to; ++k) {
      if (k + 48 < to) {
        const uint32_t ahead = places[k + 48];
        __builtin_prefetch(chunks_[ahead >> 20].data() + (ahead & (kChunkBytes - 1)));
      }
      const std::string_view line = LineAt(places[k], nullptr);
      staging.append(line.data(), line.size());
      // While the numbers ascend the first line's is the smallest.
      if (k == from || !ascending_) smallest = std::min(smallest, RegnoAt(places[k]));
    }
    const SpillRun::Header header{buckets[i].first, static_cast<uint32_t>(staging.size()), smallest};
    ok = std::fwrite(&header, sizeof header, 1, run->file) == 1 &&
         std::fwrite(staging.data(), staging.size(), 1, run->file) == 1;
  }
  scratch_ = std::string();
  if (!ok || std::fflush(run->file) != 0 || std::fseek(run->file, 0, SEEK_SET) != 0) return false;
  if (!run->Advance()) return false;
  ++flushes_;
  spills_.push_back(std::move(run));
  Reset();
  return true;
}

int IndexWriter::Flush() { return Publish(); }

int IndexWriter::Publish() {
  int first = 0;
  ++flushes_;
  const bool anything = lineCount_ > 0 || !spills_.empty();
  // Each bucket is whole for every reader as it is saved; what reaches the
  // disk is settled once for the flush.
  fs::WriteBatch batch;
  fs::FolderRun tree;
  // A missing root fails every bucket of the flush; it is never made here.
  rootPresent_ = anything && tree.Open(runtime::kIndexRoot, &batch) == 0;
  rootListed_ = false;
  // The lines grouped per bucket in tree order (so each folder is met in
  // one stretch), after those put aside in the order they came.
  std::unique_ptr<uint32_t[]> places;
  std::vector<std::pair<uint32_t, uint32_t>> buckets;
  Group(places, buckets);
  const uint32_t placeCount = static_cast<uint32_t>(lineCount_);
  const bool ascendingAll = ascending_;
  // Between reading a bucket and publishing it no other writer may replace
  // it: the flush holds the tree's guard, letting others in between buckets.
  runtime::IndexTreeGuard guard(terminal, &batch);
  guard.waitMs = guardWaitMs;
  guard.waiting = guardWaiting;
  int guardRc = anything && rootPresent_ ? guard.Take() : 0;
  auto fail = [&](uint32_t bucket, int32_t smallest, int rc) {
    failures_.push_back(BucketFailure{BucketPathOf(bucket), smallest, rc});
    if (first == 0) first = rc;
  };
  size_t most = 0;
  size_t next = 0;  // the next bucket of the gathered lines
  for (;;) {
    uint32_t bucket = UINT32_MAX;
    if (next < buckets.size()) bucket = buckets[next].first;
    for (const auto& run : spills_) {
      if (!run->done) bucket = std::min(bucket, run->next.bucket);
    }
    if (bucket == UINT32_MAX) break;
    lines_.clear();
    int32_t smallest = INT32_MAX;
    for (const auto& run : spills_) {
      if (run->done || run->next.bucket != bucket) continue;
      smallest = std::min(smallest, run->next.smallest);
      const bool read = run->ReadSegment();
      if (read) {
        ForEachLine(run->segment, [&](std::string_view line) {
          lines_.emplace_back(line.data(), line.size() + 2);  // with its CR LF
        });
      }
      if (!read || !run->Advance()) {
        run->done = true;
        failures_.push_back(BucketFailure{std::u16string(runtime::kIndexRoot), run->next.smallest, fs::kIoError});
        if (first == 0) first = fs::kIoError;
      }
    }
    if (next < buckets.size() && buckets[next].first == bucket) {
      const uint32_t from = buckets[next].second;
      const uint32_t to = next + 1 < buckets.size() ? buckets[next + 1].second : placeCount;
      for (uint32_t k = from; k < to; ++k) {
        if (k + 48 < to) {
          const uint32_t ahead = places[k + 48];
          __builtin_prefetch(chunks_[ahead >> 20].data() + (ahead & (kChunkBytes - 1)));
        }
        lines_.push_back(LineAt(places[k], nullptr));
        if (k == from || !ascending_) smallest = std::min(smallest, RegnoAt(places[k]));
      }
      ++next;
    }
    most = std::max(most, lines_.size());
    if (guardRc == 0) guardRc = guard.KeepAlive();
    const int rc = guardRc < 0 ? guardRc : SaveBucket(guard, tree, bucket, ascendingAll);
    if (rc == fs::kLockLost) guardRc = rc;
    if (rc == kDamaged) {
      damaged_.push_back(BucketPathOf(bucket));
    } else if (rc < 0) {
      fail(bucket, smallest, rc);
    }
  }
  // The rewrites land here, while the guard is still this writer's; a guard
  // broken meanwhile lands none of them, and the flush fails whole (the
  // update must be run again: it never goes on under a guard taken anew).
  if (const int released = guard.Release(); released < 0 && anything) {
    if (guardRc >= 0) failures_.push_back(BucketFailure{std::u16string(runtime::kIndexRoot), lowestRegno_, released});
    if (first == 0) first = released;
  }
  spills_.clear();
  lines_ = {};
  scratch_ = std::string();
  const auto settleFrom = std::chrono::steady_clock::now();
  const int rc = batch.Close();
  settleSeconds_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - settleFrom).count();
  if (rc < 0 && anything) {
    failures_.push_back(BucketFailure{std::u16string(runtime::kIndexRoot), lowestRegno_, rc});
    if (first == 0) first = rc;
  }
  // The next flushes keep room for merging a bucket as large as any met.
  reserve_ = std::max(reserve_, largestOld_ * 2 + most * kMergeLineBytes);
  Reset();
  ascending_ = true;
  lastNumber_ = INT32_MIN;
  lowestRegno_ = INT32_MAX;
  return first;
}

IndexWriter::Folder* IndexWriter::FolderOf(fs::FolderRun& tree, uint32_t number) {
  Folder& folder = folders_[number];
  if (folder.ready) return &folder;
  // \BXIDX\a and \BXIDX\a\b, never the root itself.
  if (!rootPresent_) return nullptr;
  const uint32_t a = number >> 7;
  std::u16string relative;
  AppendNumber(relative, a);
  std::vector<std::u16string> names;
  auto take = [&] {
    folder.buckets.reset();
    for (const std::u16string& name : names) {
      if (IsTreeName(name, 128, false)) folder.buckets.set(static_cast<size_t>(LeadingNumber(name)));
    }
    folder.ready = true;
    return &folder;
  };
  // The folders \BXIDX\a that are there, listed once a flush when first
  // needed: below one of them \a\b is listed straight away (one call),
  // and is made only when that finds none.
  if (!rootListed_) {
    rootListed_ = true;
    presentA_.reset();
    if (tree.List({}, fs::ListKind::kFolders, names) == 0) {
      for (const std::u16string& name : names) {
        if (IsTreeName(name, 128, false)) presentA_.set(static_cast<size_t>(LeadingNumber(name)));
      }
    }
  }
  if (presentA_.test(a)) {
    std::u16string below = relative + u'\\';
    AppendNumber(below, number & 127);
    if (tree.List(below, fs::ListKind::kFiles, names) == 0) {
      madeA_.set(a);
      return take();
    }
  }
  if (!madeA_.test(a)) {
    if (tree.MakeFolder(relative) < 0) return nullptr;
    madeA_.set(a);
  }
  relative += u'\\';
  AppendNumber(relative, number & 127);
  const int made = tree.MakeFolder(relative);
  if (made < 0) {
    madeA_.reset(a);  // both tried again at the next flush
    return nullptr;
  }
  names.clear();
  if (made == 0) (void)tree.List(relative, fs::ListKind::kFiles, names);
  return take();
}

int IndexWriter::SaveBucket(runtime::IndexTreeGuard& guard, fs::FolderRun& tree, uint32_t bucket, bool ascending) {
  Folder* folder = FolderOf(tree, bucket >> 7);
  if (folder == nullptr) return fs::kNotFound;
  const size_t c = bucket & 127;
  std::string old;
  bool exists = false;
  const std::u16string relative = RelativeBucketOf(bucket);
  fs::FileSeen seen;  // the bucket read, for its rewrite under the guard
  if (folder->buckets.test(c)) {
    const int read = runtime::ReadIndexBucket(tree, relative, old, seen);
    // A bucket that cannot be read is never written over, nor one whose
    // bytes are not a bucket's text (or too long for one).
    if (read == fs::kTooLarge) return kDamaged;
    if (read < 0 && read != fs::kNotFound) return read;
    exists = read == 0;
    if (exists && !runtime::IsIndexBucketText(old)) return kDamaged;
  }
  std::string& bytes = scratch_;
  bytes.clear();
  const StableBytes& stable = Stability();
  if (!exists && ascending && stable.encodesStable) {
    // The common case, joined straight from the gathered lines: a repeat
    // can only lie in the run of lines of its number.
    size_t runFrom = 0;
    uint64_t runWord = 0;
    bool plain = true;
    for (size_t k = 0; k < lines_.size() && plain; ++k) {
      const std::string_view line = lines_[k];
      const uint64_t word = NumberWord(line);
      plain = word != 0;
      if (word != runWord) {
        runWord = word;
        runFrom = bytes.size();
      } else {
        bool repeat = false;
        for (size_t at = runFrom; at < bytes.size() && !repeat;) {
          const size_t end = bytes.find('\n', at) + 1;
          repeat = std::string_view(bytes).substr(at, end - at) == line;
          at = end;
        }
        if (repeat) continue;
      }
      bytes.append(line.data(), line.size());
    }
    if (plain) return PublishAndRelease(guard, tree, bucket, relative, seen, false, *folder);
    bytes.clear();
  }
  if (!exists) {
    // Lines built of stable characters are saved as they were gathered.
    const bool plain = stable.encodesStable || std::all_of(lines_.begin(), lines_.end(), [&](std::string_view line) {
      return stable.Stable(line.substr(0, line.size() - 2));
    });
    if (plain) {
      JoinNew(lines_, ascending, bytes);
    } else {
      bytes = MergeDecoded({}, lines_);
    }
  } else {
    largestOld_ = std::max(largestOld_, old.size());
    if (!MergeBytes(old, lines_, bytes)) bytes = MergeDecoded(old, lines_);
    old = std::string();
  }
  return PublishAndRelease(guard, tree, bucket, relative, seen, exists, *folder);
}

// Saves the bucket's bytes in scratch_; room kept for the next bucket only
// while small, as a large block kept would sit beside the next large merge.
int IndexWriter::PublishAndRelease(runtime::IndexTreeGuard& guard, fs::FolderRun& tree, uint32_t bucket,
                                   const std::u16string& relative, const fs::FileSeen& seen, bool exists,
                                   Folder& folder) {
  const int rc = Publish(guard, tree, bucket, relative, seen, exists, scratch_, folder);
  if (scratch_.capacity() > kChunkBytes) scratch_ = std::string();
  return rc;
}

// A new bucket is made at once (one write, or exclusive creation for more
// than a page, so a killed writer never leaves part of one for the next
// appender to join onto); an old one is replaced whole. A bucket another
// terminal made since the listing is appended to, which keeps both
// terminals' lines.
int IndexWriter::Publish(runtime::IndexTreeGuard& guard, fs::FolderRun& tree, uint32_t bucket,
                         const std::u16string& relative, const fs::FileSeen& seen, bool exists,
                         std::string_view bytes, Folder& folder) {
  const int rc = exists ? guard.Write(tree, relative, bytes, seen) : tree.CreateOrAppend(relative, bytes);
  if (rc < 0) return rc;
  folder.buckets.set(bucket & 127);
  ++bucketsSaved_;
  return 0;
}

int ClearIndexTree(const runtime::OperationLog& log, const RemoveTreeFunction& removeTree) {
  if (!fs::DirectoryExists(runtime::kIndexRoot)) return 0;
  // Not while another writer has buckets between their read and their save.
  runtime::IndexTreeGuard guard;
  if (const int held = guard.Take(); held < 0) {
    if (held == runtime::kLockNotObtained) log.WriteLog({8, u"002", u"803", u"排他制御タイムオーバー", u"インデックス"});
    return held;
  }
  int rc = removeTree ? removeTree(runtime::kIndexRoot) : fs::RemoveTree(runtime::kIndexRoot);
  // An old tree half removed must not be built on without notice.
  if (rc >= 0 && fs::DirectoryExists(runtime::kIndexRoot)) rc = fs::kCannotOpen;
  if (rc >= 0) rc = fs::CreateDirectories(runtime::kIndexRoot);
  if (rc < 0) {
    log.WriteLog({7, u"002", u"008", u"インデックス初期化失敗", text::IntToText(rc)});
    return rc;
  }
  log.WriteLog({0, u"002", u"008", u"インデックス初期化", u"-"});
  return 0;
}

int ClearNationalIndex(const runtime::OperationLog& log, const std::function<void(std::u16string_view)>& folder) {
  log.WriteLog({0, u"003", u"008", u"全国書誌インデックス初期化", u"-"});
  const std::u16string root(kNationalIndexRoot);
  int first = fs::CreateDirectories(root);
  for (int i = 0; i < 100; ++i) {
    const std::u16string ii = Join(root, text::ZeroPad(i, 2));
    if (folder) folder(ii);
    if (!fs::DirectoryExists(ii)) {
      const int rc = fs::CreateDirectories(ii);
      if (rc < 0 && first == 0) first = rc;
      continue;
    }
    for (const std::u16string& jj : fs::List(ii, u"*", fs::ListKind::kFolders)) {
      if (!IsTreeName(jj, 100, true)) continue;
      const std::u16string jjPath = Join(ii, jj);
      for (const std::u16string& k : fs::List(jjPath, u"*", fs::ListKind::kFiles)) {
        if (!IsTreeName(k, 100, false)) continue;
        const int rc = fs::DeleteFile(Join(jjPath, k));
        if (rc < 0 && first == 0) first = rc;
      }
    }
  }
  return first;
}

}  // namespace maintenance::index

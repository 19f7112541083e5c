#include "maintenance/index/index_deletion.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>

#include "platform/fs/files.h"
#include "platform/text/search.h"
#include "platform/text/codec.h"
#include "platform/text/comma_text.h"
#include "platform/text/compare.h"
#include "platform/text/string_list.h"
#include "maintenance/index/tree_names.h"
#include "runtime/index/index_tree.h"
#include "runtime/files/result.h"

namespace maintenance::index {
namespace {

// The numbers to delete, each with the place of its first mention.
class NumberSet {
 public:
  explicit NumberSet(const std::vector<int32_t>& numbers) {
    for (size_t k = 0; k < numbers.size(); ++k) sorted_.emplace_back(numbers[k], k);
    std::stable_sort(sorted_.begin(), sorted_.end(),
                     [](const auto& x, const auto& y) { return x.first < y.first; });
  }
  // The place of n in the list, or npos.
  size_t Find(int64_t n) const {
    const auto it = std::lower_bound(sorted_.begin(), sorted_.end(), n,
                                     [](const auto& x, int64_t v) { return x.first < v; });
    return it != sorted_.end() && it->first == n ? it->second : std::string::npos;
  }

 private:
  std::vector<std::pair<int64_t, size_t>> sorted_;
};

// What a bucket's cleaning removed: the number's place per line, in the
// order the lines are told to the sink.
using Removals = std::vector<size_t>;

// A bucket with a byte-order mark, read as the mark says and saved in CP932.
std::string CleanMarkedBucket(std::string_view before, const NumberSet& numbers, Removals& removals) {
  text::StringList lines;
  lines.SetSorted(true);
  lines.LoadFromBytes(before);
  for (int i = lines.Count() - 1; i >= 0; --i) {
    const std::vector<std::u16string> fields = text::SplitCommaText(lines[i]);
    if (fields.size() < 2 || fields.size() > 3) {
      lines.Delete(i);
      continue;
    }
    const size_t k = numbers.Find(LeadingNumber(fields[0]));
    if (k == std::string::npos) continue;
    lines.Delete(i);
    removals.push_back(k);
  }
  return lines.SaveToBytes();
}

// The lines of a CP932 bucket, kept as bytes: a line is decoded only when
// its fields or its order cannot be told from the bytes, or when its text
// would not be written back as the same bytes.
class Bucket {
 public:
  explicit Bucket(std::string_view bytes) : keepsAscii_(runtime::Cp932KeepsAscii()) {
    // A line ends at CR LF, LF or CR; empty lines hold no field and go
    // anyway. One pass finds the ends, the commas and whether a quote,
    // blank or control byte is there (all of them bytes up to the comma).
    const char* p = bytes.data();
    const size_t n = bytes.size();
    for (size_t i = 0; i < n; ++i) {
      const size_t start = i;
      size_t commas = 0;
      bool plain = true;
      for (; i < n; ++i) {
        const auto b = static_cast<uint8_t>(p[i]);
        if (b > ',') continue;
        if (b == '\r' || b == '\n') break;
        if (b == ',') {
          ++commas;
        } else if (b <= 0x20 || b == '"') {
          plain = false;
        }
      }
      if (i > start) Add(bytes.substr(start, i - start), commas, plain);
    }
    texts_.resize(lines_.size());
    decoded_.assign(lines_.size(), 0);
  }

  size_t Count() const { return lines_.size(); }
  uint64_t Key(size_t i) const { return lines_[i].key; }

  // The number of comma-text fields and the number the first field begins with.
  void Fields(size_t i, size_t& count, int64_t& number) {
    const Line& line = lines_[i];
    if (line.plain) {
      count = line.commas + 1;
      number = line.number;
      return;
    }
    const std::vector<std::u16string> fields = text::SplitCommaText(Text(i));
    count = fields.size();
    number = fields.empty() ? 0 : LeadingNumber(fields[0]);
  }

  // text::CompareText order of the lines' texts. Two lines that begin with
  // different digits and a comma are in the order of those bytes, the comma
  // first: the collation weighs each digit and the comma at the first level,
  // where they differ, before anything after them.
  bool Less(size_t a, size_t b) {
    const Line& x = lines_[a];
    const Line& y = lines_[b];
    if (x.prefix != 0 && y.prefix != 0) {
      const std::string_view px = x.bytes.substr(0, x.prefix), py = y.bytes.substr(0, y.prefix);
      if (px != py) return px < py;
    }
    return text::CompareText(Text(a), Text(b)) < 0;
  }

  // The line as the bucket's CP932 text is written.
  void AppendSaved(size_t i, std::string& out) {
    if (runtime::Cp932RoundTrips(lines_[i].bytes)) {
      out += lines_[i].bytes;
    } else {
      out += text::ToCp932(Text(i));
    }
    out += "\r\n";
  }

 private:
  struct Line {
    std::string_view bytes;
    bool plain = false;  // no quote, blank or control byte: its fields end at its commas
    size_t commas = 0;
    int64_t number = 0;   // the leading digits' value
    size_t prefix = 0;    // the leading digits and the comma after them, or 0
    uint64_t key = 0;     // a prefix of up to 8 bytes as one number, or 0
  };

  void Add(std::string_view bytes, size_t commas, bool plain) {
    Line line;
    line.bytes = bytes;
    if (keepsAscii_) {
      line.plain = plain;
      line.commas = commas;
      size_t digits = 0;
      int64_t value = 0;
      while (digits < bytes.size() && bytes[digits] >= '0' && bytes[digits] <= '9') {
        value = std::min<int64_t>(value * 10 + (bytes[digits] - '0'), INT64_C(1) << 40);
        ++digits;
      }
      line.number = value;
      if (digits > 0 && digits < bytes.size() && bytes[digits] == ',') {
        line.prefix = digits + 1;
        // Up to eight bytes in one number, first byte highest: no byte of
        // them is 0, so the numbers are in the order of the bytes.
        if (line.prefix <= 8) {
          for (size_t k = 0; k < 8; ++k) {
            line.key = line.key << 8 | (k < line.prefix ? static_cast<uint8_t>(bytes[k]) : 0);
          }
        }
      }
    }
    lines_.push_back(line);
  }

  const std::u16string& Text(size_t i) {
    if (!decoded_[i]) {
      texts_[i] = text::FromCp932(lines_[i].bytes);
      decoded_[i] = 1;
    }
    return texts_[i];
  }

  bool keepsAscii_;
  std::vector<Line> lines_;
  std::vector<std::u16string> texts_;
  std::vector<uint8_t> decoded_;
};

bool Marked(std::string_view bytes) {
  return bytes.starts_with("\xEF\xBB\xBF") || bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF");
}

// The bucket's bytes after the deletion: its lines of 2 or 3 fields whose
// first field is none of the numbers, in text::CompareText order, each with
// CR LF. `removals` receives the removed lines' numbers from the last line
// in that order to the first.
std::string CleanBucket(std::string_view before, const NumberSet& numbers, Removals& removals) {
  if (Marked(before)) return CleanMarkedBucket(before, numbers, removals);
  Bucket bucket(before);
  // Lines told apart by their prefix keys need no other look.
  struct Entry {
    uint64_t key;
    size_t line;
    size_t number;  // a removed line's place in the list
  };
  const auto less = [&bucket](const Entry& a, const Entry& b) {
    if (a.key != 0 && b.key != 0 && a.key != b.key) return a.key < b.key;
    return bucket.Less(a.line, b.line);
  };
  std::vector<Entry> kept, gone;
  kept.reserve(bucket.Count());
  for (size_t i = 0; i < bucket.Count(); ++i) {
    size_t count = 0;
    int64_t number = 0;
    bucket.Fields(i, count, number);
    if (count < 2 || count > 3) continue;
    const size_t k = numbers.Find(number);
    (k == std::string::npos ? kept : gone).push_back({bucket.Key(i), i, k});
  }
  // A bucket saved by an earlier deletion is in order already.
  if (!std::is_sorted(kept.begin(), kept.end(), less)) std::sort(kept.begin(), kept.end(), less);
  std::sort(gone.begin(), gone.end(), less);
  for (auto it = gone.rbegin(); it != gone.rend(); ++it) removals.push_back(it->number);
  std::string after;
  after.reserve(before.size() + 2 * kept.size());
  for (const Entry& e : kept) bucket.AppendSaved(e.line, after);
  return after;
}

}  // namespace

int DeleteRegnosFromIndex(const std::vector<int32_t>& numbers, const runtime::OperationLog& log,
                          const DeletionSink& sink, std::vector<int>* counts) {
  for (int32_t r : numbers) log.WriteLog({2, u"301", u"008", u"インデックス個別削除", text::IntToText(r)});
  const NumberSet set(numbers);
  std::vector<int> removed(numbers.size(), 0);
  int first = 0;
  fs::WriteBatch batch;  // settled once, after the walk
  const std::u16string root(runtime::kIndexRoot);
  // No other writer may replace a bucket between its read and its rewrite.
  runtime::IndexTreeGuard guard(sink.terminal, &batch);
  guard.waitMs = sink.guardWaitMs;
  guard.waiting = sink.waiting;
  bool stopped = false;
  Removals removals;
  for (const std::u16string& a : fs::List(root, u"*", fs::ListKind::kFolders)) {
    if (stopped) break;
    if (!IsTreeName(a)) continue;
    const std::u16string aPath = Join(root, a);
    for (const std::u16string& b : fs::List(aPath, u"*", fs::ListKind::kFolders)) {
      if (stopped) break;
      if (!IsTreeName(b)) continue;
      const std::u16string bPath = Join(aPath, b);
      if (sink.folder) sink.folder(bPath);
      // Every entry: one that is no bucket file (a pipe, a device, a link
      // to nothing) is told, not waited on.
      for (const std::u16string& c : fs::List(bPath, u"*", fs::ListKind::kBoth)) {
        if (!IsTreeName(c)) continue;
        const std::u16string path = Join(bPath, c);
        if (const int held = guard.KeepAlive(); held < 0) {
          if (held == runtime::kLockNotObtained) {
            log.WriteLog({8, u"301", u"803", u"排他制御タイムオーバー", u"インデックス"});
          }
          if (first == 0) first = held;
          stopped = true;
          break;
        }
        std::string before;
        int rc = runtime::ReadIndexBucket(path, before);
        if (rc < 0) {
          // A folder of a bucket's name is passed over, as it always was.
          if (rc == fs::kCannotOpen && fs::DirectoryExists(path)) continue;
          // A bucket that cannot be read is left as it is; one that is no
          // regular file or too long for a bucket is told as damaged.
          if (rc == fs::kCannotOpen || rc == fs::kTooLarge) {
            log.WriteLog({7, u"301", u"008", u"インデックスファイル破損", path});
            if (sink.damaged) sink.damaged(path);
          }
          if (first == 0) first = rc;
          continue;
        }
        if (!runtime::IsIndexBucketText(before)) {
          log.WriteLog({7, u"301", u"008", u"インデックスファイル破損", path});
          if (sink.damaged) sink.damaged(path);
          if (first == 0) first = fs::kCannotOpen;
          continue;
        }
        removals.clear();
        const std::string after = CleanBucket(before, set, removals);
        for (const size_t k : removals) {
          ++removed[k];
          if (sink.removed) sink.removed(numbers[k], removed[k]);
        }
        if (after == before) continue;
        // Held back by the batch until the guard's commit.
        rc = guard.Write(path, after);
        if (rc < 0 && first == 0) first = rc;
        if (rc == fs::kLockLost) stopped = true;
      }
    }
  }
  // The rewrites land here, while the guard is still this writer's; once
  // it was broken meanwhile none does, and the deletion must be run again.
  if (const int rc = guard.Release(); rc < 0 && first == 0) first = rc;
  if (const int rc = batch.Close(); rc < 0 && first == 0) first = rc;
  if (counts != nullptr) *counts = removed;
  return first;
}

void DeleteRegnoFromIndex(int32_t number, const runtime::OperationLog& log, const DeletionSink& sink) {
  DeleteRegnosFromIndex({number}, log, sink);
}

}  // namespace maintenance::index

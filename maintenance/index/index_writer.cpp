#include "maintenance/index/index_writer.h"

#include <algorithm>
#include <string>
#include <unordered_set>

#include "platform/fs/files.h"
#include "platform/text/codec.h"
#include "platform/text/comma_text.h"
#include "platform/text/search.h"
#include "platform/text/string_list.h"
#include "runtime/index_tree.h"

namespace maintenance::index {
namespace {

constexpr size_t kBucketOverhead = 160;  // what a bucket costs beside its lines

bool Storable(std::u16string_view key) {
  if (key.size() < 2) return false;
  return std::none_of(key.begin(), key.end(), [](char16_t c) { return c == u',' || c <= u' '; });
}

// The part of a line that a probe "n,key," can equal: up to its second comma.
std::u16string_view ProbeOf(std::u16string_view line) {
  const size_t first = line.find(u',');
  if (first == std::u16string_view::npos) return {};
  const size_t second = line.find(u',', first + 1);
  if (second == std::u16string_view::npos) return {};
  return line.substr(0, second + 1);
}

// The leading decimal digits of a text, 0 when there are none.
int64_t LeadingNumber(std::u16string_view s) {
  int64_t value = 0;
  for (char16_t c : s) {
    if (c < u'0' || c > u'9') break;
    value = std::min<int64_t>(value * 10 + (c - u'0'), INT64_C(1) << 40);
  }
  return value;
}

// Folder and file names of the tree: unpadded decimals below `limit`.
bool IsTreeName(std::u16string_view name, int limit, bool padded) {
  if (name.empty() || name.size() > 3) return false;
  if (!std::all_of(name.begin(), name.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; })) return false;
  if (padded) return name.size() == 2;
  if (name.size() > 1 && name[0] == u'0') return false;
  return LeadingNumber(name) < limit;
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

std::u16string Join(std::u16string_view a, std::u16string_view b) {
  std::u16string out(a);
  out += u'\\';
  out += b;
  return out;
}

}  // namespace

int EnsureIndexRoot() { return fs::CreateDirectories(runtime::kIndexRoot); }

void IndexWriter::WriteRecordKeys(int32_t regno, const std::vector<std::u16string>& keys) {
  for (const std::u16string& key : keys) {
    if (key.size() < 2) continue;
    AddIndexLine(regno, std::u16string_view(key).substr(0, runtime::kMaxIndexKeyUnits));
  }
}

int IndexWriter::AddIndexLine(int32_t regno, std::u16string_view key) {
  if (!Storable(key)) return -1;
  // The bucket comes from the key's own units, the line from its stored form.
  const uint32_t bucket = BucketNumber(key);
  if (slots_.empty()) slots_.assign(size_t{1} << 21, -1);
  int32_t& slot = slots_[bucket];
  const bool added = slot < 0;
  if (added) {
    slot = static_cast<int32_t>(pending_.size());
    pending_.push_back(Pending{bucket, INT32_MAX, {}});
  }
  Pending& pending = pending_[static_cast<size_t>(slot)];
  std::string& lines = pending.lines;
  const size_t before = lines.capacity();
  const int32_t n = regno % 1000000;
  char digits[12];
  int k = 0;
  for (uint32_t v = static_cast<uint32_t>(n < 0 ? -int64_t{n} : n); k == 0 || v > 0; v /= 10) {
    digits[k++] = static_cast<char>('0' + v % 10);
  }
  if (n < 0) lines += '-';
  while (k > 0) lines += digits[--k];
  lines += ',';
  const size_t keyFrom = lines.size();
  // The code page turns what it cannot hold into "?", as StoredKey does.
  runtime::AppendCp932(key, lines);
  NoteLine(n, std::string_view(lines).substr(keyFrom));
  lines += ",1\r\n";
  bytes_ += (lines.capacity() - before) + (added ? kBucketOverhead : 0);
  pending.smallestRegno = std::min(pending.smallestRegno, regno);
  if (bytes_ > budget_) Flush();
  return 0;
}

void IndexWriter::NoteLine(int32_t n, std::string_view key) {
  if (mayRepeat_) return;
  if (n < 0) {
    mayRepeat_ = true;
    return;
  }
  if (n != currentNumber_) {
    if (seenNumbers_.empty()) seenNumbers_.assign(1000000, false);
    if (currentNumber_ >= 0) seenNumbers_[static_cast<size_t>(currentNumber_)] = true;
    currentNumber_ = n;
    currentKeys_.clear();
    if (seenNumbers_[static_cast<size_t>(n)]) {
      mayRepeat_ = true;
      return;
    }
  }
  const size_t hash = std::hash<std::string_view>()(key);
  if (std::find(currentKeys_.begin(), currentKeys_.end(), hash) != currentKeys_.end()) {
    mayRepeat_ = true;
    return;
  }
  currentKeys_.push_back(hash);
}

void IndexWriter::Reset() {
  for (const Pending& pending : pending_) slots_[pending.bucket] = -1;
  pending_.clear();
  bytes_ = 0;
  mayRepeat_ = false;
  currentNumber_ = -1;
  currentKeys_.clear();
  if (!seenNumbers_.empty()) seenNumbers_.assign(seenNumbers_.size(), false);
}

int IndexWriter::Flush() {
  int first = 0;
  // Each bucket is whole for every reader as it is saved; what reaches the
  // disk is settled once for the flush.
  fs::WriteBatch batch;
  fs::FolderRun tree;
  // A missing root fails every bucket of the flush; it is never made here.
  rootPresent_ = !pending_.empty() && tree.Open(runtime::kIndexRoot) == 0;
  int32_t smallest = INT32_MAX;
  // In tree order, so each folder is met in one stretch.
  std::sort(pending_.begin(), pending_.end(),
            [](const Pending& a, const Pending& b) { return a.bucket < b.bucket; });
  for (const Pending& pending : pending_) {
    smallest = std::min(smallest, pending.smallestRegno);
    const int rc = SaveBucket(tree, pending);
    if (rc < 0) {
      failures_.push_back(BucketFailure{BucketPathOf(pending.bucket), pending.smallestRegno, rc});
      if (first == 0) first = rc;
    }
  }
  if (const int rc = batch.Close(); rc < 0 && !pending_.empty()) {
    failures_.push_back(BucketFailure{std::u16string(runtime::kIndexRoot), smallest, rc});
    if (first == 0) first = rc;
  }
  Reset();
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
  folder.buckets.reset();
  if (made == 0) {
    for (const std::u16string& name : fs::List(FolderPathOf(number), u"*", fs::ListKind::kFiles)) {
      if (IsTreeName(name, 128, false)) folder.buckets.set(static_cast<size_t>(LeadingNumber(name)));
    }
  }
  folder.ready = true;
  return &folder;
}

int IndexWriter::SaveBucket(fs::FolderRun& tree, const Pending& pending) {
  const uint32_t bucket = pending.bucket;
  Folder* folder = FolderOf(tree, bucket >> 7);
  if (folder == nullptr) return fs::kNotFound;
  const std::u16string path = BucketPathOf(bucket);
  const size_t c = bucket & 127;
  std::string old;
  bool exists = false;
  if (folder->buckets.test(c)) {
    const int read = fs::ReadFile(path, old);
    // A bucket that cannot be read is never written over.
    if (read < 0 && read != fs::kNotFound) return read;
    exists = read == 0;
  }
  if (!exists) {
    // A new bucket holds the gathered lines as they are, unless one number
    // and key came twice, when the later line takes the place of the first.
    if (!mayRepeat_) return Publish(tree, bucket, path, false, pending.lines, *folder);
    std::unordered_set<std::string_view> probes;
    bool repeated = false;
    const std::string_view gathered = pending.lines;
    for (size_t from = 0; from < gathered.size() && !repeated;) {
      const size_t end = gathered.find('\r', from);
      const std::string_view line = gathered.substr(from, end - from);
      from = end + 2;
      repeated = !probes.insert(line.substr(0, line.rfind(','))).second;
    }
    if (!repeated) return Publish(tree, bucket, path, false, pending.lines, *folder);
  }
  std::vector<std::u16string> lines;
  if (exists) {
    text::StringList existing;
    existing.LoadFromBytes(old);
    lines = existing.Lines();
  }
  std::unordered_map<std::u16string_view, size_t> firstOf;
  std::vector<std::u16string_view> order;  // the bucket's lines, old and new
  order.reserve(lines.size());
  for (const std::u16string& line : lines) order.push_back(line);
  for (size_t i = 0; i < order.size(); ++i) {
    const std::u16string_view probe = ProbeOf(order[i]);
    if (!probe.empty()) firstOf.emplace(probe, i);
  }
  const std::u16string decoded = text::FromCp932(pending.lines);
  const std::u16string_view gathered = decoded;
  for (size_t from = 0; from < gathered.size();) {
    const size_t end = gathered.find(u'\r', from);
    const std::u16string_view line = gathered.substr(from, end - from);
    from = end + 2;
    auto [it, added] = firstOf.emplace(ProbeOf(line), order.size());
    if (added) {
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
  return Publish(tree, bucket, path, exists, text::ToCp932(whole), *folder);
}

// A new bucket is made by one write; an old one is replaced whole. A bucket
// another terminal made since the listing is appended to, which keeps both
// terminals' lines.
int IndexWriter::Publish(fs::FolderRun& tree, uint32_t bucket, const std::u16string& path, bool exists,
                         std::string_view bytes, Folder& folder) {
  int rc = 0;
  if (exists) {
    rc = fs::WriteFile(path, bytes);
  } else {
    std::u16string relative;
    AppendNumber(relative, bucket >> 14);
    relative += u'\\';
    AppendNumber(relative, (bucket >> 7) & 127);
    relative += u'\\';
    AppendNumber(relative, bucket & 127);
    rc = tree.AppendFile(relative, bytes);
  }
  if (rc < 0) return rc;
  folder.buckets.set(bucket & 127);
  ++bucketsSaved_;
  return 0;
}

int ClearIndexTree(const runtime::OperationLog& log, const RemoveTreeFunction& removeTree) {
  if (!fs::DirectoryExists(runtime::kIndexRoot)) return 0;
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

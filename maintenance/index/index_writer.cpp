#include "maintenance/index/index_writer.h"

#include <algorithm>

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

std::u16string Parent(std::u16string_view path) {
  return std::u16string(path.substr(0, path.rfind(u'\\')));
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
  auto [it, added] = buckets_.try_emplace(runtime::BucketPath(key));
  Pending& pending = it->second;
  const size_t before = pending.lines.capacity();
  pending.lines += runtime::IndexLine(regno, runtime::StoredKey(key));
  pending.lines += u'\n';
  bytes_ += (pending.lines.capacity() - before) * sizeof(char16_t) + (added ? kBucketOverhead : 0);
  pending.smallestRegno = std::min(pending.smallestRegno, regno);
  if (bytes_ > budget_) Flush();
  return 0;
}

int IndexWriter::Flush() {
  int first = 0;
  for (const auto& [path, pending] : buckets_) {
    const int rc = SaveBucket(path, pending);
    if (rc < 0) {
      failures_.push_back(BucketFailure{path, pending.smallestRegno, rc});
      if (first == 0) first = rc;
    }
  }
  buckets_.clear();
  bytes_ = 0;
  return first;
}

int IndexWriter::SaveBucket(const std::u16string& path, const Pending& pending) {
  const bool exists = fs::FileExists(path);
  std::vector<std::u16string> lines;
  if (exists) {
    // A bucket that cannot be read is never written over.
    text::StringList existing;
    const int rc = fs::LoadStringList(path, existing);
    if (rc < 0) return rc;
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
  const std::u16string_view gathered = pending.lines;
  for (size_t from = 0; from < gathered.size();) {
    const size_t end = gathered.find(u'\n', from);
    const std::u16string_view line = gathered.substr(from, end - from);
    from = end + 1;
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
  // \BXIDX\a and \BXIDX\a\b, never the root itself.
  const std::u16string folder = Parent(path);
  auto known = folders_.find(folder);
  if (known == folders_.end()) {
    const bool ok = fs::DirectoryExists(runtime::kIndexRoot) && fs::CreateDirectories(folder) == 0;
    known = folders_.emplace(folder, ok).first;
  }
  if (!known->second) {
    folders_.erase(known);  // tried again at the next flush
    return fs::kNotFound;
  }
  // A new bucket is made by one write; an old one is replaced whole.
  const std::string bytes = text::ToCp932(whole);
  const int rc = exists ? fs::WriteFile(path, bytes) : fs::AppendFile(path, bytes);
  if (rc < 0) return rc;
  ++bucketsSaved_;
  return 0;
}

int DeleteRegnosFromIndex(const std::vector<int32_t>& numbers, const runtime::OperationLog& log,
                          const DeletionSink& sink, std::vector<int>* counts) {
  for (int32_t r : numbers) log.WriteLog({2, u"301", u"008", u"インデックス個別削除", text::IntToText(r)});
  std::vector<int> removed(numbers.size(), 0);
  int first = 0;
  const std::u16string root(runtime::kIndexRoot);
  for (const std::u16string& a : fs::List(root, u"*", fs::ListKind::kFolders)) {
    if (!IsTreeName(a, 128, false)) continue;
    const std::u16string aPath = Join(root, a);
    for (const std::u16string& b : fs::List(aPath, u"*", fs::ListKind::kFolders)) {
      if (!IsTreeName(b, 128, false)) continue;
      const std::u16string bPath = Join(aPath, b);
      if (sink.folder) sink.folder(bPath);
      for (const std::u16string& c : fs::List(bPath, u"*", fs::ListKind::kFiles)) {
        if (!IsTreeName(c, 128, false)) continue;
        const std::u16string path = Join(bPath, c);
        std::string before;
        int rc = fs::ReadFile(path, before);
        if (rc < 0) {
          if (first == 0) first = rc;
          continue;
        }
        text::StringList lines;
        lines.SetSorted(true);
        lines.LoadFromBytes(before);
        for (int i = lines.Count() - 1; i >= 0; --i) {
          const std::vector<std::u16string> fields = text::SplitCommaText(lines[i]);
          if (fields.size() < 2 || fields.size() > 3) {
            lines.Delete(i);
            continue;
          }
          const int64_t n = LeadingNumber(fields[0]);
          const auto hit = std::find(numbers.begin(), numbers.end(), n);
          if (hit == numbers.end()) continue;
          lines.Delete(i);
          const size_t k = static_cast<size_t>(hit - numbers.begin());
          ++removed[k];
          if (sink.removed) sink.removed(numbers[k], removed[k]);
        }
        const std::string after = lines.SaveToBytes();
        if (after == before) continue;
        rc = fs::WriteFile(path, after);
        if (rc < 0 && first == 0) first = rc;
      }
    }
  }
  if (counts != nullptr) *counts = removed;
  return first;
}

void DeleteRegnoFromIndex(int32_t number, const runtime::OperationLog& log, const DeletionSink& sink) {
  DeleteRegnosFromIndex({number}, log, sink);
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

#include "maintenance/index/index_deletion.h"

#include <algorithm>
#include <string>

#include "platform/fs/files.h"
#include "platform/text/search.h"
#include "platform/text/comma_text.h"
#include "platform/text/string_list.h"
#include "runtime/index_tree.h"

namespace maintenance::index {
namespace {

// The leading decimal digits of a text, 0 when there are none.
int64_t LeadingNumber(std::u16string_view s) {
  int64_t value = 0;
  for (char16_t c : s) {
    if (c < u'0' || c > u'9') break;
    value = std::min<int64_t>(value * 10 + (c - u'0'), INT64_C(1) << 40);
  }
  return value;
}

// Folder and file names of the tree: unpadded decimals below 128.
bool IsTreeName(std::u16string_view name) {
  if (name.empty() || name.size() > 3) return false;
  if (!std::all_of(name.begin(), name.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; })) return false;
  if (name.size() > 1 && name[0] == u'0') return false;
  return LeadingNumber(name) < 128;
}

std::u16string Join(std::u16string_view a, std::u16string_view b) {
  std::u16string out(a);
  out += u'\\';
  out += b;
  return out;
}

}  // namespace

int DeleteRegnosFromIndex(const std::vector<int32_t>& numbers, const runtime::OperationLog& log,
                          const DeletionSink& sink, std::vector<int>* counts) {
  for (int32_t r : numbers) log.WriteLog({2, u"301", u"008", u"インデックス個別削除", text::IntToText(r)});
  std::vector<int> removed(numbers.size(), 0);
  int first = 0;
  fs::WriteBatch batch;  // settled once, after the walk
  const std::u16string root(runtime::kIndexRoot);
  for (const std::u16string& a : fs::List(root, u"*", fs::ListKind::kFolders)) {
    if (!IsTreeName(a)) continue;
    const std::u16string aPath = Join(root, a);
    for (const std::u16string& b : fs::List(aPath, u"*", fs::ListKind::kFolders)) {
      if (!IsTreeName(b)) continue;
      const std::u16string bPath = Join(aPath, b);
      if (sink.folder) sink.folder(bPath);
      for (const std::u16string& c : fs::List(bPath, u"*", fs::ListKind::kFiles)) {
        if (!IsTreeName(c)) continue;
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
  if (const int rc = batch.Close(); rc < 0 && first == 0) first = rc;
  if (counts != nullptr) *counts = removed;
  return first;
}

void DeleteRegnoFromIndex(int32_t number, const runtime::OperationLog& log, const DeletionSink& sink) {
  DeleteRegnosFromIndex({number}, log, sink);
}

}  // namespace maintenance::index

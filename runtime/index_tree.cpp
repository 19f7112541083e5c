#include "runtime/index_tree.h"

#include <algorithm>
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

// A line of the bucket that holds the key: one hit when it has three fields
// and its key field holds the key.
void TakeLine(std::u16string_view line, std::u16string_view key, std::vector<IndexHit>& hits) {
  std::vector<std::u16string> fields = text::SplitCommaText(line);
  if (fields.size() != 3 || !text::Contains(fields[1], key)) return;
  hits.push_back(IndexHit{text::ToIntC(fields[0]), std::move(fields[1])});
}

bool IsLineEnd(char16_t c) { return c == u'\r' || c == u'\n'; }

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

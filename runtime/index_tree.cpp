#include "runtime/index_tree.h"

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

int LookUpIndex(std::u16string_view key, std::vector<IndexHit>& hits) {
  hits.clear();
  const std::u16string path = BucketPath(key);
  if (path.empty() || !fs::FileExists(path)) return -1;
  text::StringList lines;
  if (fs::LoadStringList(path, lines) < 0) return -1;
  for (const std::u16string& line : lines.Lines()) {
    // A line holds the key only where it holds the key's units.
    if (line.find(key) == std::u16string::npos) continue;
    std::vector<std::u16string> fields = text::SplitCommaText(line);
    if (fields.size() != 3 || !text::Contains(fields[1], key)) continue;
    hits.push_back(IndexHit{text::ToIntC(fields[0]), std::move(fields[1])});
  }
  return 0;
}

}  // namespace runtime

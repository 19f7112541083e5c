/*
 * Merges a comma-separated synonym source into many small files, grouped by the first UTF-16 unit
 * of the word. Everything is gathered in memory first: a target file is loaded when an entry first
 * needs it, later entries change that copy, and writing starts after the last source line. Store
 * does the merge for one word, and BuildSynonymTree decides which words an entry is stored under.
 */
#include "search/skensaku/synonym_tree.h"

#include <algorithm>
#include <map>
#include <vector>

#include "platform/fs/files.h"
#include "platform/text/comma_text.h"
#include "platform/text/string_list.h"
#include "platform/text/search.h"

namespace search::skensaku {
namespace {

// One tree file while the build runs: its lines as read, then as merged.
struct TreeFile {
  bool readable = true;
  std::vector<std::u16string> lines;
};

std::u16string EntryLine(std::u16string_view word, const std::vector<std::u16string>& synonyms) {
  std::u16string line = std::u16string(word) + u"/";
  for (const std::u16string& s : synonyms) line += u"," + s;
  return line;
}

// The rule of one entry: the word's first line takes the new synonyms it
// lacks (each kept once, first occurrence first), or the entry is appended.
void Store(TreeFile& file, std::u16string_view word, const std::vector<std::u16string>& synonyms) {
  // The "/," closes the word, so "cat" does not match a line that begins "cats/,".
  const std::u16string head = std::u16string(word) + u"/,";
  for (std::u16string& line : file.lines) {
    if (line.compare(0, head.size(), head) != 0) continue;
    std::vector<std::u16string> fields = text::SplitCommaText(line);
    std::vector<std::u16string> merged;
    // Field 0 is the word with its slash and is left out. Merging b and d into "a/,b,c" gives
    // "a/,b,c,d".
    for (size_t i = 1; i < fields.size(); ++i) merged.push_back(std::move(fields[i]));
    merged.insert(merged.end(), synonyms.begin(), synonyms.end());
    std::vector<std::u16string> once;
    for (std::u16string& s : merged)
      if (std::find(once.begin(), once.end(), s) == once.end()) once.push_back(std::move(s));
    line = EntryLine(word, once);
    return;
  }
  file.lines.push_back(EntryLine(word, synonyms));
}

}  // namespace

std::u16string SynonymTreeFile(std::u16string_view word) {
  if (word.empty()) return {};
  const unsigned c = word[0];
  return std::u16string(kSynonymFolder) + u"\\" + text::IntToText(int(c / 512)) + u"\\" + text::IntToText(int(c % 512));
}

int BuildSynonymTree(bool readOnlyTerminal, int& processed) {
  processed = 0;
  text::StringList source;
  if (!fs::FileExists(kSynonymSource) || fs::LoadStringList(kSynonymSource, source) != fs::kOk)
    return kSynonymSourceMissing;
  if (source.Count() == 0) return kSynonymSourceEmpty;
  if (readOnlyTerminal) return kSynonymSourceMissing;
  fs::CreateDirectories(kSynonymFolder);

  std::map<std::u16string, TreeFile> files;
  auto fileOf = [&](std::u16string_view word) -> TreeFile& {
    const std::u16string path = SynonymTreeFile(word);
    // Only the first request for a path loads it. A std::map keeps its elements in place, so
    // returned references stay valid as more files are added.
    auto [it, added] = files.try_emplace(path);
    if (added && fs::FileExists(path)) {
      text::StringList lines;
      if (fs::LoadStringList(path, lines) == fs::kOk) it->second.lines = lines.Lines();
      else it->second.readable = false;  // never written over
    }
    return it->second;
  };
  for (const std::u16string& line : source.Lines()) {
    const std::vector<std::u16string> f = text::SplitCommaText(line);
    if (f.size() < 3 || f[1].empty()) continue;
    const std::vector<std::u16string> synonyms(f.begin() + 2, f.end());
    Store(fileOf(f[1]), f[1], synonyms);
    ++processed;
    // A leading 1 makes the entry mutual: "1,a,b,c" also stores b with a,c and c with a,b, and
    // counts three; with another mark only a is stored and counted.
    if (f[0] != u"1") continue;
    for (const std::u16string& s : synonyms) {
      if (s.empty()) continue;
      std::vector<std::u16string> others;
      for (size_t i = 1; i < f.size(); ++i)
        if (f[i] != s) others.push_back(f[i]);
      Store(fileOf(s), s, others);
      ++processed;
    }
  }
  int result = 0;
  // One failing file does not stop the others, so kSynonymTreeNotWritten can come back with part
  // of the tree already updated, and processed still counts the entries of the failed file.
  for (auto& [path, file] : files) {
    if (!file.readable) {
      result = kSynonymTreeNotWritten;
      continue;
    }
    text::StringList out;
    for (std::u16string& l : file.lines) out.Add(std::move(l));
    const size_t cut = path.rfind(u'\\');
    if (fs::CreateDirectories(path.substr(0, cut)) != fs::kOk || fs::SaveStringList(path, out) != fs::kOk)
      result = kSynonymTreeNotWritten;
  }
  return result;
}

}  // namespace search::skensaku

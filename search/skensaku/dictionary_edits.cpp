/*
 * Merges the words added during a run into the dictionary files. SaveEditedDictionaries takes each
 * changed file's lock and runs MergeDictionaryFile inside it, which reads the file, appends the
 * new words and has DictionaryLines lay out the whole again. AddDropWord works apart from this, on
 * the list in memory.
 */
#include "search/skensaku/dictionary_edits.h"

#include "platform/fs/files.h"
#include "platform/text/comma_text.h"
#include "platform/text/compare.h"
#include "runtime/files/file_rewrite.h"
#include "runtime/index/key_dictionaries.h"
#include "runtime/services/lock_file.h"
#include "runtime/files/result.h"
#include "runtime/index/search_key.h"

namespace search::skensaku {

// The words ab, b, ac, ab give two lines, "ab,ac" and "b". Empty words must be dropped before the
// loop, which reads the first unit of each word.
std::vector<std::u16string> DictionaryLines(const std::vector<std::u16string>& words) {
  text::StringList sorted;
  sorted.SetSorted(true);
  for (const std::u16string& w : words)
    if (!w.empty()) sorted.Add(w);
  std::vector<std::u16string> lines;
  const std::u16string* previous = nullptr;
  for (const std::u16string& w : sorted.Lines()) {
    // Only the word just before is compared, so dropping repeats relies on the sort having put
    // equal words side by side.
    if (previous && *previous == w) continue;
    if (previous && (*previous)[0] == w[0]) lines.back() += u"," + w;
    else lines.push_back(w);
    previous = &w;
  }
  return lines;
}

// Reads, changes and rewrites the file, so it must run under the dictionary's lock; otherwise
// words another program saves in between would be overwritten.
int MergeDictionaryFile(std::u16string_view path, const std::vector<std::u16string>& added) {
  text::StringList lines;
  // A file that is not our text (another encoding, a NUL, broken bytes)
  // would lose words to the rewrite: it stays as it is.
  if (runtime::LoadForRewrite(path, lines) != runtime::kOk) return kDictionaryNotWritten;
  // Every word as the file holds it ("*" words and prefixes included).
  std::vector<std::u16string> words;
  for (const std::u16string& line : lines.Lines())
    for (std::u16string& w : text::SplitCommaText(line)) words.push_back(std::move(w));
  // Words the file already holds may be appended again here, as DictionaryLines removes the
  // repeats.
  words.insert(words.end(), added.begin(), added.end());
  text::StringList out;
  for (std::u16string& l : DictionaryLines(words)) out.Add(std::move(l));
  return fs::SaveStringList(path, out) == fs::kOk ? 0 : kDictionaryNotWritten;
}

int SaveEditedDictionaries(runtime::ProgramServices& program, const DictionaryEdits& edits, bool kanaChanged,
                           bool dropChanged) {
  int result = 0;
  auto save = [&](std::u16string_view lock, std::u16string_view path, const std::vector<std::u16string>& added) {
    const int rc = runtime::RunLocked(program, lock, 1, [&] { return MergeDictionaryFile(path, added); });
    // Keeps the first failure but does not stop, so a failed kana-word file still lets the drop
    // words be saved.
    if (rc < 0 && result == 0) result = rc;
  };
  if (kanaChanged) save(kKanaWordLock, runtime::kKanaWordFile, edits.kanaWords);
  if (dropChanged) save(kDropWordLock, runtime::kSearchDropWordFile, edits.dropWords);
  return result;
}

bool AddDropWord(text::StringList& descending, const std::u16string& word) {
  if (word.empty()) return false;
  int at = 0;
  while (at < descending.Count() && text::CompareText(descending[at], word) > 0) ++at;
  if (at < descending.Count() && descending[at] == word) return false;
  descending.Insert(at, word);
  return true;
}

}  // namespace search::skensaku

/*
 * Finds a word's synonyms in the file chosen by its first UTF-16 unit and widens a key list with
 * them.
 */
#include "search/skensaku/synonyms.h"

#include "platform/fs/files.h"
#include "platform/text/search.h"
#include "platform/text/comma_text.h"

namespace search::skensaku {

std::u16string SynonymFileOf(std::u16string_view word) {
  if (word.empty()) return {};
  const unsigned c = word[0];
  std::u16string path(kSynonymRoot);
  path += u'\\';
  // For U+3042, which is 12354, this gives folder 24 and file 66.
  path += text::IntToText(int(c / 512));
  path += u'\\';
  path += text::IntToText(int(c % 512));
  return path;
}

int LookupSynonyms(std::u16string_view word, std::vector<std::u16string>& found) {
  const std::u16string path = SynonymFileOf(word);
  if (path.empty()) return 0;
  text::StringList lines;
  if (fs::LoadStringList(path, lines) < 0) return 0;
  std::u16string head(word);
  head += u"/,";
  int appended = 0;
  for (const std::u16string& line : lines.Lines()) {
    if (!line.starts_with(head)) continue;
    std::vector<std::u16string> fields = text::SplitCommaText(line);
    for (size_t i = 1; i < fields.size(); ++i, ++appended) found.push_back(std::move(fields[i]));
  }
  return appended > 0 ? 1 : 0;
}

void ExpandSynonyms(text::StringList& keyList) {
  std::vector<std::u16string> synonyms;
  // Synonyms are gathered apart and added after the loop: the list must not grow while it is being
  // walked, and added words are not themselves expanded.
  for (const std::u16string& key : keyList.Lines()) LookupSynonyms(key, synonyms);
  for (std::u16string& s : synonyms) keyList.Add(std::move(s));
}

}  // namespace search::skensaku

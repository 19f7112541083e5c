// The words the key editing adds to the kana-word and drop-word dictionaries
// during one run, and their writers at the close: each changed file is read
// again under its lock, the run's words it lacks are added, and it is
// written whole, ascending, one line per first unit. Knows no window.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/string_list.h"
#include "runtime/services/program_services.h"

namespace search::skensaku {

inline constexpr std::u16string_view kKanaWordLock = u"kanatango_zisyo";
inline constexpr std::u16string_view kDropWordLock = u"delkotoba_zisyo";

inline constexpr int kDictionaryNotWritten = -3;  // could not be read again, or not written

struct DictionaryEdits {
  std::vector<std::u16string> kanaWords;  // added to LBkanatango this run
  std::vector<std::u16string> dropWords;  // added to LBdelkotoba this run
  void Clear() { kanaWords.clear(), dropWords.clear(); }
};

// The lines of a dictionary file in its layout: the words ascending, each
// once, empty words left out, one line per first UTF-16 unit.
std::vector<std::u16string> DictionaryLines(const std::vector<std::u16string>& words);

// Reads the file again (a missing file holds no word), adds the words it
// lacks and writes it whole in the layout above. 0, kDictionaryNotWritten
// (a file that could not be read is never written over).
int MergeDictionaryFile(std::u16string_view path, const std::vector<std::u16string>& added);

// Both writers for the dictionaries whose flag is set, each under its lock
// from ExclusiveMode 1. 0 when every changed file was written, else the
// first failure (kDictionaryNotWritten, kLockNotObtained).
int SaveEditedDictionaries(runtime::ProgramServices& program, const DictionaryEdits& edits, bool kanaChanged,
                           bool dropChanged);

// The word in the drop-word list, which is kept descending; false when it
// is empty or there already.
bool AddDropWord(text::StringList& descending, const std::u16string& word);

}  // namespace search::skensaku

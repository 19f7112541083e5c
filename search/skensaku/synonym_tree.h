// The synonym tree \BXRUIGO\d\f built from the source list
// \BX41\ruigo_zisyo.txt: one file per first UTF-16 unit c (d = c div 512,
// f = c mod 512), one line "word/,syn,syn..." per word, CP932 and CR LF.
// Knows no window: the caller shows the completion and writes the log.
#pragma once
#include <string>
#include <string_view>

namespace search::skensaku {

inline constexpr std::u16string_view kSynonymFolder = u"\\BXRUIGO";
inline constexpr std::u16string_view kSynonymSource = u"\\BX41\\ruigo_zisyo.txt";

inline constexpr int kSynonymSourceMissing = -1;  // also a read-only terminal
inline constexpr int kSynonymSourceEmpty = -2;
inline constexpr int kSynonymTreeNotWritten = -3;  // a tree file unreadable or not written

// "\BXRUIGO\d\f" of the word's first unit; empty for an empty word.
std::u16string SynonymTreeFile(std::u16string_view word);

// Stores every entry of the source, merged into the files already there:
// an existing line of the word takes the new synonyms it lacks, a new word
// is appended. Each file is read and written once. 0 with the count of
// entries stored in `processed`, or a code above (nothing written on a
// read-only terminal).
int BuildSynonymTree(bool readOnlyTerminal, int& processed);

}  // namespace search::skensaku

// Where the word dictionaries of the index builder and the search lie, and
// the one layout of the compound-word dictionary that both of them read.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/string_list.h"

namespace runtime {

inline constexpr std::u16string_view kKanaWordFile = u"\\BXGYO\\BXI\\kanatango_zisyo.txt";
inline constexpr std::u16string_view kCompoundWordFile = u"\\BXGYO\\BXI\\hukugougo_zisyo.txt";
inline constexpr std::u16string_view kVariantFile = u"\\BXGYO\\BXI\\izitai_zisyo.txt";

// The entries of one line of hukugougo_zisyo.txt. Each comma-text item of
// the line is one entry, the compound and its parts separated by "/"
// ("日本語/日本/語"); an entry comes back comma-separated ("日本語,日本,語").
// An item without "/" (no part) gives no entry. A line written with commas
// between compound and parts ("日本語,日本,語") is three items without "/"
// and so gives no entry to either reader.
std::vector<std::u16string> CompoundEntries(std::u16string_view line);

// Whether a dictionary's lines can be a text file's: none holds a NUL, which
// no text file written as one holds (a UTF-16 file decodes without them). A
// dictionary that fails is damaged and loaded as a missing one, instead of
// sorting and indexing millions of "words" of its bytes.
bool IsDictionaryText(const text::StringList& lines);

}  // namespace runtime

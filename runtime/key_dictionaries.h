// Where the word dictionaries of the index builder and the search lie, and
// the one layout of the compound-word dictionary that both of them read.
#pragma once
#include <string>
#include <string_view>
#include <vector>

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

}  // namespace runtime

// Other schools' holdings of the book on view: the three keys of a book,
// the holdings files they choose in the group's tree (shared drive or the
// FTP servers of the region server rows), and the rows of the page
// "他館所蔵状況". Knows no window: the dialog shows the rows.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/string_list.h"
#include "search/skensaku/sharing_lists.h"

namespace search::skensaku {

inline constexpr std::u16string_view kNeedKeysMessage =
    u"他校の資料を検索するには「全国書誌」または「ＩＳＢＮ」の情報が必要です。";
inline constexpr std::u16string_view kHoldingsDownload = u"C:\\BX41TMP\\ftpdown";

enum class HoldingKeyType { kBookId = 1, kIsbnCore = 2, kNationalBibliography = 3 };

// The keys of a book; a key that is not all ASCII digits is empty.
struct HoldingKeys {
  std::u16string bookId;    // ten digits
  std::u16string isbnCore;  // eight digits
  std::u16string nbn;       // eight digits
  bool Empty() const { return bookId.empty() && isbnCore.empty() && nbn.empty(); }
};

std::u16string BookIdKey(std::u16string_view bookId);
std::u16string IsbnCoreKey(std::u16string_view isbn);
std::u16string NationalBibliographyKey(std::u16string_view nbn);
HoldingKeys HoldingKeysOf(std::u16string_view bookId, std::u16string_view isbn, std::u16string_view nbn);

// "data" + the folder, sub folder and file a key chooses, joined by
// `separator` ("data\05\92\00"); empty for an empty key.
std::u16string HoldingsFilePath(HoldingKeyType type, std::u16string_view key, char16_t separator);

// Appends the lines of every key's holdings file to `lines`: on the shared
// drive, or from every filled server row in number order (one FTP session
// per row; a file's lines only after its download came). Returns the
// number of lines.
int FetchSharedHoldings(const SharingState& state, const HoldingKeys& keys, text::StringList& lines);

// A row of SGdata's visible columns: school number (own: "*" in front),
// school name, registration number, public level, region name, server.
using HoldingRow = std::array<std::u16string, 6>;
inline constexpr std::u16string_view kLendableText = u"貸出可能";

// "表示のみ", "閲覧のみ", "貸出可能" for the level codes 10..39, else
// empty (not listed).
std::u16string PublicLevelText(int32_t code);

// The rows from the collected lines: lines of five fields holding one of
// the keys, without the key, sorted and once each; the own school's first
// copy in row 0, then the others of the region filter (0: all).
std::vector<HoldingRow> BuildHoldingRows(const text::StringList& lines, const HoldingKeys& keys,
                                         const SharingState& state, int32_t ownSchoolNumber,
                                         int32_t regionFilter);

}  // namespace search::skensaku

// The code lists of the holdings catalogue's selectors, read once at start
// from the code tables of \BXGYO\BXI: expense items, material kinds,
// acquisition kinds and shops, and the expense names by code.
#pragma once
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace catalogue::siryou {

inline constexpr std::u16string_view kAllExpenses = u"通算目録（全費目）";
inline constexpr std::u16string_view kAllMaterials = u"全資料";
inline constexpr std::u16string_view kAllAcquisitions = u"全種別";
inline constexpr std::u16string_view kDashes = u"------------------";

struct CatalogueCodeLists {
  std::vector<std::u16string> himoku;        // LBhimoku: HIMOKU.csv as read
  std::vector<std::u16string> expenses;      // CBhimoku
  std::vector<std::u16string> materials;     // CBsiryou
  std::vector<std::u16string> acquisitions;  // CBukesyubetu (LBukesyubetu)
  std::vector<std::u16string> shops;         // LBmise
  std::map<int, std::u16string> expenseNames;  // HIMOKU.csv: code -> name
};

// The lists with their fixed items only (no code table read).
CatalogueCodeLists FixedCodeLists();
// Reads the four tables; a missing one leaves its list with its fixed items
// (the acquisition list empty). Never fails.
CatalogueCodeLists LoadCatalogueCodeLists();

// The text of item i, or "" out of range.
std::u16string ItemText(const std::vector<std::u16string>& items, int i);

}  // namespace catalogue::siryou

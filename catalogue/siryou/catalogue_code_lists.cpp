/*
 * Builds the item lists behind the selectors from the code tables on disk. Loading starts from the
 * fixed items and appends the table lines after them, so an item's index carries meaning: the
 * extraction finds the chosen item by index and reads the code back from its text.
 */
#include "catalogue/siryou/catalogue_code_lists.h"

#include "catalogue/siryou/catalogue_fields.h"
#include "platform/fs/files.h"
#include "platform/text/comma_text.h"
#include "settings/files/code_tables.h"

namespace catalogue::siryou {
namespace {

// The table's lines as they stand; none when it is missing or unreadable.
std::vector<std::u16string> TableLines(settings::CodeTable table) {
  text::StringList lines;
  if (fs::LoadStringList(settings::CodeTablePath(table), lines) < 0) return {};
  return lines.Lines();
}

}  // namespace

CatalogueCodeLists FixedCodeLists() {
  CatalogueCodeLists lists;
  lists.expenses = {std::u16string(kAllExpenses)};
  lists.materials = {std::u16string(kAllMaterials), std::u16string(kDashes)};
  return lists;
}

CatalogueCodeLists LoadCatalogueCodeLists() {
  CatalogueCodeLists lists = FixedCodeLists();
  lists.himoku = TableLines(settings::CodeTable::kExpenseItems);
  // A line with fewer than two fields stays in himoku but enters neither expenses nor
  // expenseNames, so an index into one list does not carry over to the other.
  for (const std::u16string& line : lists.himoku) {
    const std::vector<std::u16string> f = text::SplitCommaText(line);
    if (f.size() < 2) continue;
    lists.expenses.push_back(f[0] + u"," + f[1]);
    // emplace keeps the first name when a code comes twice.
    lists.expenseNames.emplace(static_cast<int>(LeadingNumber(f[0])), f[1]);
  }
  for (std::u16string& line : TableLines(settings::CodeTable::kMaterialTypes)) lists.materials.push_back(std::move(line));
  std::vector<std::u16string> kinds = TableLines(settings::CodeTable::kAcquisitionTypes);
  if (!kinds.empty()) {
    lists.acquisitions = {std::u16string(kAllAcquisitions), std::u16string(kDashes)};
    for (std::u16string& line : kinds) lists.acquisitions.push_back(std::move(line));
  }
  lists.shops = TableLines(settings::CodeTable::kBookshops);
  return lists;
}

// LeadingNumber reads the empty text of a bad index as code 0.
std::u16string ItemText(const std::vector<std::u16string>& items, int i) {
  return i >= 0 && size_t(i) < items.size() ? items[size_t(i)] : std::u16string();
}

}  // namespace catalogue::siryou

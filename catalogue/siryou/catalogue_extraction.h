// The extraction of the holdings catalogue: the flags and filter read from
// a snapshot of the mode panel and the selection area, the scan of the
// record state files (pass 1) and the reading of the hits' record pairs
// (pass 2) into the list lines and grid rows. Reads only; writes nothing.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "catalogue/siryou/catalogue_code_lists.h"
#include "catalogue/siryou/catalogue_fields.h"
#include "catalogue/siryou/catalogue_mode.h"

namespace catalogue::siryou {

inline constexpr int kGridColumns = 21;
inline constexpr int kGridRows = 9999;  // data rows 1..9999 below the headings
using GridRow = std::array<std::u16string, kGridColumns>;

// The selection area of the main form.
struct SelectionArea {
  int expenseIndex = 0;  // CBhimoku
  bool numberRange = false;  // CBnum
  std::u16string startNumber{}, endNumber{};  // Estnum, Eednum
  bool dateRange = false;  // CBdate
  std::u16string startDate{}, endDate{};  // Estdate, Eeddate
};

struct CatalogueFlags {
  int16_t MaterialKinds = 0, MaterialCode = 0, PurchaseOnly = 0, AcquisitionCode = 0, ExpenseCode = 0,
          ExpenseMatch = 0, PriceKind = 0, ExcludeWithdrawn = 0, SimpleLayout = 0, IncludeUnknown = 0,
          UnsetAsBook = 0, UnsetAsPurchase = 0;
};
CatalogueFlags CollectCatalogueFlags(const CatalogueMode& m, const CatalogueCodeLists& lists, int expenseIndex);

// -9: every kind.
struct CatalogueFilter {
  int ExpenseFilter = 0;   // the chosen expense item's code; 0 every item
  bool AllExpenses = true;  // the first item, "通算目録（全費目）"
  std::u16string ExpenseName;  // the chosen item's name, for the match by name
  int MaterialFilter = -9;
  bool BookWanted = false, AvWanted = false, MagazineWanted = false;
  int AcquisitionFilter = -9;
  bool PurchaseWanted = false;
};
CatalogueFilter CatalogueFilterOf(const CatalogueMode& m, const CatalogueCodeLists& lists, int expenseIndex);

// Whether a state entry's values pass the mode's tests (steps 3 to 8 of
// the scan, the number range aside). `date` is the entry's date or 0.
struct EntryCodes {
  int status = 0, date = 0, expense = 0, acquisition = 0, material = 0;
};
bool EntryPasses(const EntryCodes& e, const CatalogueFlags& flags, const CatalogueFilter& filter,
                 const CatalogueCodeLists& lists, bool dateRange, int from, int to);

struct ExtractionInput {
  CatalogueMode mode;
  SelectionArea area;
  const CatalogueCodeLists* lists = nullptr;
  std::vector<std::u16string> stateBlocks;  // LBsyosiDnum
  int32_t lastRegistrationNumber = 0;
  int priceMode = 0;
};

struct ExtractionResult {
  int count = 0;                       // hits listed, or -1
  std::vector<std::u16string> hits;    // LBseldata: "nnnnnn,block index,entry"
  std::vector<std::u16string> load;    // LBload: grid columns 1-20 joined by ","
  std::vector<GridRow> rows;           // grid rows 1.. (at most 9999)
};

// Progress: the pass (1 or 2), its position and maximum. Called at each
// pass's start and end and at most every 50 ms between.
using ExtractionProgress = std::function<void(int pass, int position, int max)>;

// -1 when the number range is on and a number is missing (`numberMissing`
// tells the caller that nothing else may change) or zero, or when the range
// cannot start (no last registration number).
ExtractionResult ExtractCatalogue(const ExtractionInput& in, const ExtractionProgress& progress = {},
                                  bool* numberMissing = nullptr);

// The grid row and list line of one record pair's fields; `row` is the
// row number of column 0.
GridRow GridRowOf(int row, int32_t number, const CatalogueFields& f);
std::u16string ListLineOf(const GridRow& row);
// The same list line made from the fields, without the row.
std::u16string ListLineOf(int32_t number, const CatalogueFields& f);

}  // namespace catalogue::siryou

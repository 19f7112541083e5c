/*
 * Selects catalogue records by the mode panel's choices and turns them into list lines and grid
 * rows. The mode is first reduced to flags and a filter; the state entries are then tested against
 * both, which needs no record text, and the surviving numbers are sorted. The second pass fetches
 * the record texts behind those numbers, parses them into one reused set of fields and writes the
 * output from it. The hits are fixed before the texts are read, so they can outnumber the listed
 * lines.
 */
#include "catalogue/siryou/catalogue_extraction.h"

#include <algorithm>

#include "platform/fs/files.h"
#include "platform/proc/clock.h"
#include "platform/text/search.h"
#include "runtime/records/record_address.h"
#include "runtime/records/record_state.h"
#include "runtime/services/settings_readers.h"

namespace catalogue::siryou {
namespace {

// A registration number is block * 1000 + entry + 1, so an entry past the thousandth would take a
// number of the next block.
constexpr int kEntriesPerBlock = 1000;
constexpr int64_t kProgressIntervalMs = 50;
constexpr int kWholeBlockHits = 100;
constexpr int kAhead = 4;  // records asked for ahead of their parse

// Clamps before narrowing, so "70000" gives 32767 instead of wrapping to 4464.
int16_t LeadingCode(std::u16string_view text) {
  const int64_t v = LeadingNumber(text);
  return static_cast<int16_t>(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX));
}

// Calls the callback at a pass's ends and at most every 50 ms between.
class Throttle {
 public:
  explicit Throttle(const ExtractionProgress& p) : progress_(p) {}
  void Report(int pass, int position, int max, bool force) {
    if (!progress_) return;
    const int64_t now = proc::TheClock().MonotonicMs();
    if (!force && now - last_ < kProgressIntervalMs) return;
    last_ = now;
    progress_(pass, position, max);
  }

 private:
  const ExtractionProgress& progress_;
  // Far enough back that the first report passes, yet halved so that now - last_ cannot overflow.
  int64_t last_ = INT64_MIN / 2;
};

// Appends the decimal text of v, zero-filled to `width` digits, as
// text::ZeroPad gives it.
void AppendPadded(std::u16string& out, int64_t v, int width) {
  if (v < 0) {
    out += text::ZeroPad(v, width);
    return;
  }
  char16_t digits[20];
  int n = 0;
  // Digits come out last first and are written back in reverse: 42 at width 6 gives four zeros,
  // then "42". The loop runs once even for 0, so width 0 still yields "0".
  do {
    digits[n++] = static_cast<char16_t>(u'0' + v % 10);
    v /= 10;
  } while (v > 0);
  for (int i = n; i < width; ++i) out += u'0';
  while (n > 0) out += digits[--n];
}

// The fields of grid columns 2..20, in column order.
std::array<const std::u16string*, kGridColumns - 2> ListedFields(const CatalogueFields& f) {
  // This order is the column layout of both the grid and the list lines, so a change here moves
  // both. The pointers lead into f and hold only while it lives.
  return {&f.Title, &f.Series, &f.Volume, &f.Author, &f.Publisher, &f.PublicationYear, &f.ClassNumber,
          &f.BookSymbol, &f.Pages, &f.Size, &f.ListPrice, &f.Price, &f.ExpenseItem, &f.AcceptanceDate,
          &f.Bookshop, &f.AcquisitionType, &f.MaterialType, &f.LedgerNumber, &f.Isbn};
}

void FillGridRow(GridRow& r, int row, int32_t number, const CatalogueFields& f) {
  r[0] = text::IntToText(row);
  r[1].clear();
  AppendPadded(r[1], number, 6);
  size_t c = 2;
  for (const std::u16string* field : ListedFields(f)) r[c++] = *field;
}

}  // namespace

CatalogueFlags CollectCatalogueFlags(const CatalogueMode& m, const CatalogueCodeLists& lists, int expenseIndex) {
  CatalogueFlags f;
  f.MaterialKinds = m.allMaterials ? 0 : static_cast<int16_t>((m.book ? 1 : 0) + (m.av ? 10 : 0) + (m.magazine ? 100 : 0));
  // Items 0 and 1 are the fixed ones and 2 to 4 the table's first three lines, so a code is taken
  // from the fourth line on.
  if (!m.allMaterials && m.materialIndex >= 5) f.MaterialCode = LeadingCode(ItemText(lists.materials, m.materialIndex));
  f.PurchaseOnly = !m.allAcquisitions && m.purchase ? 1 : 0;
  if (!m.allAcquisitions && m.acquisitionIndex >= 3)
    f.AcquisitionCode = LeadingCode(ItemText(lists.acquisitions, m.acquisitionIndex));
  if (expenseIndex != 0) f.ExpenseCode = LeadingCode(ItemText(lists.expenses, expenseIndex));
  f.ExpenseMatch = static_cast<int16_t>(m.expenseMatch == 1 || m.expenseMatch == 2 ? m.expenseMatch : 0);
  f.PriceKind = static_cast<int16_t>(m.price >= 1 && m.price <= 3 ? m.price : 0);
  f.ExcludeWithdrawn = m.excludeWithdrawn ? 1 : 0;
  f.SimpleLayout = m.simpleLayout ? 1 : 0;
  f.IncludeUnknown = m.includeUnknown ? 1 : 0;
  f.UnsetAsBook = m.unsetAsBook ? 1 : 0;
  f.UnsetAsPurchase = m.unsetAsPurchase ? 1 : 0;
  return f;
}

CatalogueFilter CatalogueFilterOf(const CatalogueMode& m, const CatalogueCodeLists& lists, int expenseIndex) {
  CatalogueFilter f;
  if (expenseIndex != 0) {
    // The item's leading number is its code also when its name holds a
    // blank ("3,特別 予算"), which the comma-text split would cut apart.
    const std::u16string item = ItemText(lists.expenses, expenseIndex);
    f.ExpenseFilter = static_cast<int>(LeadingNumber(item));
    f.AllExpenses = false;
    const size_t comma = item.find(u',');
    f.ExpenseName = comma == std::u16string::npos ? std::u16string() : item.substr(comma + 1);
  }
  if (m.allMaterials) {
    f.MaterialFilter = -9;
  } else {
    f.MaterialFilter = m.materialIndex >= 5 ? static_cast<int>(LeadingNumber(ItemText(lists.materials, m.materialIndex))) : 0;
    f.BookWanted = m.book, f.AvWanted = m.av, f.MagazineWanted = m.magazine;
    // With no code and no kind chosen nothing could match, so the filter falls back to every kind.
    if (f.MaterialFilter == 0 && !m.book && !m.av && !m.magazine) f.MaterialFilter = -9;
  }
  if (m.allAcquisitions) {
    f.AcquisitionFilter = -9;
  } else {
    f.AcquisitionFilter =
        m.acquisitionIndex >= 3 ? static_cast<int>(LeadingNumber(ItemText(lists.acquisitions, m.acquisitionIndex))) : 0;
    f.PurchaseWanted = m.purchase;
    if (f.AcquisitionFilter == 0 && !m.purchase) f.AcquisitionFilter = -9;
  }
  return f;
}

// Runs the tests in turn and leaves at the first that fails. With IncludeUnknown set, a code of 0
// passes its own test whatever is chosen, but the other tests still apply. Without it a code of 0
// fails, since each branch asks for a positive or a matching code.
bool EntryPasses(const EntryCodes& e, const CatalogueFlags& flags, const CatalogueFilter& filter,
                 const CatalogueCodeLists& lists, bool dateRange, int from, int to) {
  if (flags.ExcludeWithdrawn && e.status == 2) return false;
  if (dateRange && (e.date < from || e.date > to)) return false;
  const bool unknown = flags.IncludeUnknown != 0;
  // Expense: by code (and by both, which keeps the code test), or by the
  // name that HIMOKU.csv gives the entry's code.
  bool expense = unknown && e.expense == 0;
  if (!expense) {
    // The comparison is by name, so when codes 3 and 7 share one, choosing either item lets both
    // through. Values 0 and 2 take the code test below.
    if (flags.ExpenseMatch == 1) {
      if (filter.AllExpenses) {
        expense = e.expense > 0;
      } else {
        const auto it = lists.expenseNames.find(e.expense);
        expense = e.expense > 0 && it != lists.expenseNames.end() && it->second == filter.ExpenseName;
      }
    } else {
      expense = filter.ExpenseFilter != 0 ? e.expense > 0 && e.expense == filter.ExpenseFilter : e.expense > 0;
    }
  }
  if (!expense) return false;
  bool material = unknown && e.material == 0;
  if (!material) {
    // A chosen code and the wanted kinds add up: filter 7 with BookWanted admits codes 7 and 1.
    if (filter.MaterialFilter != -9)
      material = (filter.MaterialFilter > 0 && filter.MaterialFilter == e.material) ||
                 (filter.BookWanted && e.material == 1) || (filter.AvWanted && e.material == 2) ||
                 (filter.MagazineWanted && e.material == 3);
    else
      material = e.material > 0;
  }
  if (!material) return false;
  bool acquisition = unknown && e.acquisition == 0;
  if (!acquisition) {
    if (filter.AcquisitionFilter != -9)
      acquisition = (filter.AcquisitionFilter > 0 && filter.AcquisitionFilter == e.acquisition) ||
                    (filter.PurchaseWanted && e.acquisition == 1);
    else
      acquisition = e.acquisition > 0;
  }
  return acquisition;
}

GridRow GridRowOf(int row, int32_t number, const CatalogueFields& f) {
  GridRow r;
  FillGridRow(r, row, number, f);
  return r;
}

std::u16string ListLineOf(int32_t number, const CatalogueFields& f) {
  const auto fields = ListedFields(f);
  size_t size = 6 + fields.size();
  for (const std::u16string* field : fields) size += field->size();
  std::u16string line;
  line.reserve(size);
  AppendPadded(line, number, 6);
  for (const std::u16string* field : fields) {
    line += u',';
    line += *field;
  }
  return line;
}

std::u16string ListLineOf(const GridRow& row) {
  std::u16string line;
  for (int c = 1; c < kGridColumns; ++c) {
    if (c > 1) line += u',';
    line += row[size_t(c)];
  }
  return line;
}

ExtractionResult ExtractCatalogue(const ExtractionInput& in, const ExtractionProgress& progress, bool* numberMissing) {
  ExtractionResult out;
  const SelectionArea& a = in.area;
  if (numberMissing) *numberMissing = false;
  // Leaves before any file is read or progress reported; this is the one exit that sets
  // numberMissing.
  if (a.numberRange && (a.startNumber.empty() || a.endNumber.empty())) {
    if (numberMissing) *numberMissing = true;
    out.count = -1;
    return out;
  }
  const CatalogueCodeLists& lists = *in.lists;
  const CatalogueFlags flags = CollectCatalogueFlags(in.mode, lists, a.expenseIndex);
  const CatalogueFilter filter = CatalogueFilterOf(in.mode, lists, a.expenseIndex);
  int from = 0, to = 0;
  if (a.dateRange) from = ParseDateText(a.startDate), to = ParseDateText(a.endDate);
  int64_t first = 1, last = in.lastRegistrationNumber;
  if (a.numberRange) first = LeadingNumber(a.startNumber), last = LeadingNumber(a.endNumber);
  if (last < first) std::swap(first, last);
  // Without a number range, a last registration number of 0 also ends here, swapped into first. In
  // that case the two values serve this test alone and do not limit the scan.
  if (first == 0 || last == 0) {
    out.count = -1;
    return out;
  }

  // Pass 1: each state file once, its entries in one read.
  Throttle throttle(progress);
  const int blocks = static_cast<int>(in.stateBlocks.size());
  throttle.Report(1, 0, blocks, true);
  std::vector<int32_t> numbers;
  std::vector<std::pair<int, int>> places;
  std::string bytes;
  for (int b = 0; b < blocks; ++b) {
    throttle.Report(1, b, blocks, false);
    // k is the block's number read from its text and b its index in stateBlocks; the file path and
    // record number use k, while the hit keeps b.
    const int64_t k = LeadingNumber(in.stateBlocks[size_t(b)]);
    if (fs::ReadFile(runtime::RecordStateFilePath(static_cast<int>(k)), bytes) < 0) continue;
    // The division drops an incomplete entry at the end of the file: 4090 bytes of 40-byte entries
    // count as 102.
    const int entries = std::min<int>(static_cast<int>(bytes.size() / runtime::RecordStateEntry::kSize), kEntriesPerBlock);
    for (int n = 0; n < entries; ++n) {
      const runtime::RecordStateEntry entry = runtime::RecordStateEntry::Decode(
          std::span<const char, runtime::RecordStateEntry::kSize>(bytes.data() + size_t(n) * 40, 40));
      if (entry.status < 1 || entry.status > 3) continue;
      // Block 12, entry 344 is number 12345.
      const int64_t r = k * 1000 + n + 1;
      if (a.numberRange && (r < first || r > last)) continue;
      const runtime::RecordStateValues v = runtime::ClampedValues(entry);
      EntryCodes e;
      e.status = v.status;
      // Builds yyyymmdd as ParseDateText does, so both compare as plain integers. A day of 0
      // stays, giving 20210300, while a year or month of 0 makes the entry undated.
      e.date = v.acceptanceYear && v.acceptanceMonth
                   ? v.acceptanceYear * 10000 + v.acceptanceMonth * 100 + v.acceptanceDay
                   : 0;
      e.expense = v.expenseItemCode;
      // An unset code turns into 1 before the tests, so such an entry counts as purchase or book
      // and not as unknown.
      e.acquisition = v.acquisitionTypeCode == 0 && flags.UnsetAsPurchase ? 1 : v.acquisitionTypeCode;
      e.material = v.materialTypeCode == 0 && flags.UnsetAsBook ? 1 : v.materialTypeCode;
      if (!EntryPasses(e, flags, filter, lists, a.dateRange, from, to)) continue;
      numbers.push_back(static_cast<int32_t>(r));
      places.emplace_back(b, n);
    }
  }
  throttle.Report(1, blocks, blocks, true);
  // LBseldata is sorted by its text: the six-digit numbers in order.
  std::vector<size_t> order(numbers.size());
  // Sorts indexes, not values, because numbers and places run in parallel and must stay matched.
  // Stability keeps the scan order if a block is listed twice.
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](size_t x, size_t y) { return numbers[x] < numbers[y]; });
  out.hits.reserve(order.size());
  for (size_t i : order) {
    // Number 12345, found in the block at index 3 as entry 344, gives "012345,3,344".
    std::u16string& hit = out.hits.emplace_back();
    hit.reserve(16);
    AppendPadded(hit, numbers[i], 6);
    hit += u',';
    AppendPadded(hit, places[i].first, 0);
    hit += u',';
    AppendPadded(hit, places[i].second, 0);
  }

  // Pass 2: the record pair of each hit; a pair that cannot be read drops it.
  // A block with many hits is read whole, which gives each record the text
  // the single read gives (a missing, unreadable or short block none).
  const int hits = static_cast<int>(order.size());
  throttle.Report(2, 0, hits, true);
  CatalogueRecordPair pair;
  CatalogueFields fields;
  std::u16string underscored;  // a bibliographic text with blanks, as "_"
  out.load.reserve(order.size());
  out.rows.reserve(std::min<size_t>(order.size(), kGridRows));
  int wholeBlock = -1;
  // Each whole block by one read of each of its two files, its texts taken
  // where they lie.
  runtime::RecordBlockReader holdingBlock(runtime::RecordKind::kHolding), bibBlock(runtime::RecordKind::kBib);
  for (int i = 0; i < hits; ++i) {
    throttle.Report(2, i, hits, false);
    const int32_t r = numbers[order[size_t(i)]];
    const runtime::RecordPlace at = runtime::PlaceOf(r);
    // The sorted numbers put a block's hits side by side, so counting ahead from i finds those
    // still to come.
    if (at.block != wholeBlock && runtime::IsRegistrationNumber(r)) {
      int inBlock = 0;
      for (int k = i; k < hits && runtime::PlaceOf(numbers[order[size_t(k)]]).block == at.block; ++k) ++inBlock;
      if (inBlock >= kWholeBlockHits) {
        wholeBlock = at.block;
        (void)holdingBlock.Read(at.block);
        (void)bibBlock.Read(at.block);
      }
    }
    if (at.block == wholeBlock) {
      // The records a few hits on, fetched while this one is parsed.
      if (i + kAhead < hits) {
        const runtime::RecordPlace ahead = runtime::PlaceOf(numbers[order[size_t(i + kAhead)]]);
        if (ahead.block == wholeBlock) holdingBlock.Prefetch(ahead.slot), bibBlock.Prefetch(ahead.slot);
      }
      // The parsers write just the tags they meet, so values of the previous record would
      // otherwise show through.
      ClearCatalogueFields(fields);
      if (at.slot >= holdingBlock.Count() || at.slot >= bibBlock.Count()) continue;
      ParseHoldingFields(holdingBlock.Text(at.slot), fields);
      std::u16string_view bib = bibBlock.Text(at.slot);
      // ForEachItem cuts at blanks, so a title with a blank would lose its tail without the
      // underscores. The copy is made just when needed, and bib then points into underscored,
      // which must stay untouched until the parse is done.
      if (bib.find(u' ') != std::u16string_view::npos) {
        underscored.assign(bib);
        std::replace(underscored.begin(), underscored.end(), u' ', u'_');
        bib = underscored;
      }
      ParseBibFields(bib, fields, in.priceMode);
    } else if (ReadCataloguePair(r, pair, fields, in.priceMode) != 0) {
      continue;
    }
    // The grid keeps the first rows; the list line is made straight from
    // the fields.
    out.load.push_back(ListLineOf(r, fields));
    // Row numbers follow count, not i, so a dropped pair leaves no gap. Past row 9999 the list
    // lines and the count still grow.
    if (out.count < kGridRows) FillGridRow(out.rows.emplace_back(), out.count + 1, r, fields);
    ++out.count;
  }
  throttle.Report(2, hits, hits, true);
  return out;
}

}  // namespace catalogue::siryou

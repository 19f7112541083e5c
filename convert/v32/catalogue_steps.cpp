/*
 * Brings the older catalogue into the run and converts it, in stages that hand over through
 * RunState. The base record gives the totals, and the scan of the block files leaves the item
 * numbers in LBznum. The bibliographic step walks that list, so without the scan it has nothing to
 * convert. The new-arrival step goes through its own input list and fills the entries from the
 * holding and bibliographic records, which is why those must be written first.
 */
#include "convert/v32/catalogue_steps.h"

#include <algorithm>
#include <vector>

#include "convert/v32/catalogue.h"
#include "convert/v4/catalogue_steps.h"
#include "convert/core/settled_step.h"
#include "platform/fs/files.h"
#include "platform/text/c_number.h"
#include "platform/text/search.h"
#include "runtime/records/arrival_lists.h"
#include "runtime/records/catalogue_records.h"
#include "runtime/records/control_record.h"
#include "runtime/files/little_endian.h"

namespace convert::v32 {

namespace {

constexpr std::u16string_view kNewArrivalInput = u"\\BIBGYO\\新着";
constexpr size_t kNewArrivalBytes = 8;

// A folder in the input's place is an input that cannot be opened.
bool InputThere(std::u16string_view path) { return fs::FileExists(path) || fs::DirectoryExists(path); }

// The blocks 0..99 whose SYOSI file the folder holds, ascending.
std::vector<int32_t> SyosiBlocks() {
  std::vector<int32_t> blocks;
  for (const std::u16string& name : fs::List(u"\\BIBDAT\\ZSYOSI", u"SYOSI.*")) {
    // SYOSI.07 is eight characters and gives block 7; SYOSI.7 and SYOSI.100 are passed over.
    if (name.size() != 8 || name[6] < u'0' || name[6] > u'9' || name[7] < u'0' || name[7] > u'9') continue;
    blocks.push_back((name[6] - u'0') * 10 + (name[7] - u'0'));
  }
  // The order of the listing is not relied on: ascending blocks let the scan take its first item
  // as the lowest and fill LBznum in order.
  std::sort(blocks.begin(), blocks.end());
  blocks.erase(std::unique(blocks.begin(), blocks.end()), blocks.end());
  return blocks;
}

}  // namespace

int ReadV32BaseRecord(RunState& state) {
  constexpr std::u16string_view kPath = u"\\BIBDAT\\BXZBASE";
  if (!fs::FileExists(kPath)) return -1;
  std::string bytes;
  const int got = fs::ReadAt(kPath, 0, 16, bytes);
  if (got < 0) return -2;
  // The state changes only once all 16 bytes are there, so a short file leaves the earlier values
  // and baseRead alone.
  if (got < 16) return -3;
  state.catalogue.lastRegistration = runtime::le::I32(bytes, 0);
  state.catalogue.totalItems = runtime::le::I32(bytes, 8);
  state.catalogue.baseRead = true;
  return 0;
}

int32_t ScanV32SyosiFiles(RunState& state) {
  RunState::CatalogueCounts& k = state.catalogue;
  k.lowest = 0;
  k.highest = 1;
  k.taken = 0;
  k.provisional = 0;
  std::vector<std::u16string> numbers;
  std::string bytes;
  for (int32_t block : SyosiBlocks()) {
    if (fs::ReadFile(V32SyosiPath(block), bytes) != fs::kOk) continue;
    // The division drops a record cut off at the end; the cap of 1000 keeps a longer file from
    // giving numbers that belong to the next block.
    const size_t whole = std::min<size_t>(bytes.size() / V32SyosiRecord::kBytes, 1000);
    for (size_t j = 0; j < whole; ++j) {
      const char st = bytes[j * V32SyosiRecord::kBytes + V32SyosiRecord::kState];
      if (!V32SyosiRecord::IsItem(st)) continue;
      // The reverse of the path rule: block 3, record 0 is number 3001, and (3001 - 1) / 1000 is 3
      // again.
      const int32_t r = block * 1000 + static_cast<int32_t>(j) + 1;
      if (k.taken == 0) k.lowest = r;
      k.highest = std::max(k.highest, r);
      ++k.taken;
      numbers.push_back(text::IntToText(r));
      if (st == 'K') {
        state.CBkaritourokuZN.Add(text::IntToText(r));
        ++k.provisional;
      }
    }
  }
  state.LBznum.AssignInOrder(std::move(numbers));
  k.keys = state.LBznum.Count();
  return k.keys;
}

// Sorting puts equal numbers side by side so that unique can drop them: 5, 0, 9, 5 counts as 2. A
// missing or unreadable list counts as 0.
int32_t CountV32NewArrivals() {
  std::string bytes;
  if (!fs::FileExists(kNewArrivalInput) || fs::ReadFile(kNewArrivalInput, bytes) != fs::kOk) return 0;
  std::vector<int32_t> numbers;
  for (size_t at = 0; at + kNewArrivalBytes <= bytes.size(); at += kNewArrivalBytes)
    if (const int32_t r = runtime::le::I32(bytes, at); r != 0) numbers.push_back(r);
  std::sort(numbers.begin(), numbers.end());
  return static_cast<int32_t>(std::unique(numbers.begin(), numbers.end()) - numbers.begin());
}

StepResult ConvertBibliographicData(StepContext& c) {
  RunState& state = c.state;
  const int32_t items = state.LBznum.Count();
  c.log(u"◇書誌データコンバート開始");
  c.log(u"　　・要変換書誌データ数=" + text::IntToText(items));
  const V32CodeIndex codes(state.lists);
  // New blocks are made whole in memory, each created at once.
  RecordBlocks bibBlocks(runtime::RecordKind::kBib), holdingBlocks(runtime::RecordKind::kHolding);
  const V32RecordSinks sinks{c.log, c.notify, &bibBlocks, &holdingBlocks};
  V32SyosiFiles files;
  V32SyosiValues values;
  runtime::ControlRecord control;
  bool failed = false;
  for (int32_t i = 0; i < items; ++i) {
    c.pump();
    c.progress(i + 1, items);
    const int32_t r = text::ToIntC(state.LBznum[i]);
    // Taken before the conversion, so a record that fails still raises the highest block, while
    // the count and the last number come from converted records only.
    control.highestBlockIndex = std::max(control.highestBlockIndex, (r - 1) / 1000);
    const int res = ConvertV32SyosiRecord(codes, r, values, sinks, &files);
    if (res == 0) {
      ++control.recordCount;
      control.lastRegistrationNumber = std::max(control.lastRegistrationNumber, r);
      continue;
    }
    c.log(u"　　　　書誌変換エラー：" + text::IntToText(r) + u"//" + text::IntToText(res));
    // A record file that vanished or ends inside the record is passed over.
    if (res != -9 && res != -2) failed = true;
  }
  return FinishBibliographicStep(c, bibBlocks, holdingBlocks, control, failed);
}

static StepResult ConvertNewArrivalsUnsettled(StepContext& c, int32_t keep) {
  const int32_t total = c.state.NewArrivalCount;
  // Entries at the front are passed over only from a total of 100 on: 250 with 120 to keep starts
  // at index 130, while a total of 80, or a keep above the total, starts at 0.
  const int32_t passed = total < 100 || total - keep < 0 ? 0 : total - keep;
  c.log(u"◇新着データコンバート開始");
  c.log(u"　　新着データ数=" + text::IntToText(total));
  c.log(u"　　変換データ数=" + text::IntToText(keep));
  // Checked before the delete, so that a missing input leaves an existing list in place.
  if (!InputThere(kNewArrivalInput)) return {-2};
  // The entries are appended one at a time below; an old list left here would stay in front of
  // them.
  if (fs::FileExists(runtime::kNewArrivalFile) && fs::DeleteFile(runtime::kNewArrivalFile) != fs::kOk)
    return {-1, true};
  std::string bytes;
  if (fs::ReadFile(kNewArrivalInput, bytes) != fs::kOk) return {-1, true};
  bool failed = false;
  const int32_t records = static_cast<int32_t>(bytes.size() / kNewArrivalBytes);
  runtime::RecordMemo bib, holding;
  for (int32_t i = passed; i < records; ++i) {
    const size_t at = static_cast<size_t>(i) * kNewArrivalBytes;
    runtime::NewArrivalEntry e;
    e.registrationNumber = runtime::le::I32(bytes, at);
    // An entry that names no record would point nowhere in the new list.
    if (e.registrationNumber < 1 || e.registrationNumber > 999999) continue;
    c.progress(i - passed + 1, records - passed);
    e.classGroup = runtime::le::I8(bytes, at + 4);
    const int32_t r = e.registrationNumber;
    if (runtime::ReadHoldingRecord(r, holding, runtime::kConverter32Read) == 0) {
      e.acceptanceYear = v4::ExtractAcceptanceYear(holding.memo);
      e.separateShelvingCode = v4::ExtractSeparateShelvingCode(holding.memo);
      e.materialTypeCode = v4::ExtractMaterialTypeCode(holding.memo);
      e.classGroup = v4::ExtractClassGroup(holding.memo);
    }
    if (runtime::ReadBibRecord(r, bib, runtime::kConverter32Read) == 0) {
      e.publicationYear = v4::ExtractPublicationYear(bib.memo);
      // The input's own group gives way to that of a holding record that could be read. If the
      // outcome is 10, the bibliographic memo decides; any other value stands.
      if (e.classGroup == 10) e.classGroup = v4::ExtractClassGroup(bib.memo);
    }
    if (runtime::AppendNewArrival(e) != 0) failed = true;
  }
  c.log(u"◇新着データコンバート終了");
  return {failed ? -1 : 0, failed};
}

// Its list and the folder entry durable before the marker.
StepResult ConvertNewArrivals(StepContext& c, int32_t keep) {
  return ListSettled(runtime::kNewArrivalFile, [&] { return ConvertNewArrivalsUnsettled(c, keep); });
}

}  // namespace convert::v32

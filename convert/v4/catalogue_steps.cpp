/*
 * Reads the V4 catalogue's fixed-size binary files and turns them into the runtime's record blocks
 * and lists. The entry scan comes first: ScanEntryFile gathers keys in RunState, DropDuplicateKeys
 * moves them into LBzfzd, and ConvertBibliographicData walks that list. A key is file number *
 * 1000 + slot, and it addresses the bibliographic text and the holding text alike. The number
 * found inside those texts, not the key, decides where the new record goes. The two list steps do
 * without the keys: each reads its own input of 32-byte records, removes the old output and
 * appends entry by entry.
 */
#include "convert/v4/catalogue_steps.h"

#include <algorithm>
#include <list>
#include <span>
#include <vector>

#include "convert/core/record_blocks.h"
#include "convert/v4/catalogue.h"
#include "convert/core/settled_step.h"
#include "platform/fs/files.h"
#include "platform/text/search.h"
#include "runtime/records/arrival_lists.h"
#include "runtime/records/catalogue_record.h"
#include "runtime/records/catalogue_records.h"
#include "runtime/records/control_record.h"

namespace convert::v4 {

namespace {

// Little-endian. Each byte passes through uint8_t, because a negative char would sign-extend and
// overwrite the higher bytes. The caller makes sure that four bytes follow `at`.
int32_t Int32At(std::string_view b, size_t at) {
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint8_t>(b[at])) |
                              static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 8 |
                              static_cast<uint32_t>(static_cast<uint8_t>(b[at + 2])) << 16 |
                              static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24);
}
int16_t Int16At(std::string_view b, size_t at) {
  return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8));
}

// The numbers n of the files named prefix + n (0..999, no leading zeros)
// in one folder listing, ascending.
std::vector<int> NumberedFiles(std::u16string_view folder, std::u16string_view prefix) {
  std::vector<int> numbers;
  for (const std::u16string& name : fs::List(folder, std::u16string(prefix) + u"*")) {
    const std::u16string_view tail = std::u16string_view(name).substr(prefix.size());
    // The listing accepts anything behind the prefix, so the tail is checked here: "Zentory7"
    // gives 7, while "Zentory07", "Zentory1000" and "Zentory7.bak" are passed over.
    if (tail.empty() || tail.size() > 3 || (tail.size() > 1 && tail[0] == u'0')) continue;
    if (!std::all_of(tail.begin(), tail.end(), [](char16_t ch) { return ch >= u'0' && ch <= u'9'; })) continue;
    numbers.push_back(LeadingNumber(tail));
  }
  // Sorted as numbers, so that 2 stands before 10 whatever order the listing gave.
  std::sort(numbers.begin(), numbers.end());
  numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
  return numbers;
}

// A record's UTF-16LE text up to its first NUL unit, into `text`.
void TextOf(std::string_view bytes, std::u16string& text) {
  // Sized for the longest possible text first and cut afterwards; the halving drops an odd last
  // byte. Without a NUL unit, n reaches the full size and nothing is cut.
  text.resize(bytes.size() / 2);
  size_t n = 0;
  for (; n < text.size(); ++n) {
    const char16_t ch =
        static_cast<char16_t>(static_cast<uint8_t>(bytes[2 * n]) | static_cast<uint8_t>(bytes[2 * n + 1]) << 8);
    if (ch == 0) break;
    text[n] = ch;
  }
  text.resize(n);
}

int ReadV4Record(std::u16string_view path, int32_t s, int64_t size, std::u16string& text) {
  text.clear();
  std::string bytes;
  // Slot 3 of a 4096-byte file starts at 12288. A file that ends inside the slot gives a shorter
  // count, hence -4, and the text stays empty.
  const int got = fs::ReadAt(path, int64_t{s} * size, size, bytes);
  if (got == fs::kNotFound) return -1;
  if (got < 0) return -3;
  if (got != size) return -4;
  TextOf(bytes, text);
  return 0;
}

// The pair files a step reads, a few kept open: the keys in text order
// visit a handful of files at a time. Reads give ReadV4Record's results.
class PairFiles {
 public:
  PairFiles(std::u16string_view prefix, int64_t size) : prefix_(prefix), size_(size) {}
  int Read(int32_t f, int32_t s, std::u16string& text) {
    text.clear();
    auto it = std::find_if(open_.begin(), open_.end(), [f](const File& o) { return o.f == f; });
    if (it == open_.end()) {
      // The front is the file used last, so the back is the one unused for longest and makes room
      // for the ninth.
      if (open_.size() >= 8) open_.pop_back();
      open_.emplace_front(f);
      // The result of a failed open stays with the entry, so further reads of that file number get
      // the same code without another attempt while the entry is in the list.
      open_.front().opened = open_.front().file.Open(prefix_ + text::IntToText(f));
      it = open_.begin();
    } else {
      // Splicing relinks the node without moving the File inside it, so `it` stays valid for the
      // read below.
      open_.splice(open_.begin(), open_, it);
    }
    if (it->opened == fs::kNotFound) return -1;
    if (it->opened != fs::kOk) return -3;
    bytes_.resize(static_cast<size_t>(size_));
    const int got = it->file.ReadInto(int64_t{s} * size_, bytes_);
    if (got < 0) return -3;
    if (got != size_) return -4;
    TextOf(bytes_, text);
    return 0;
  }

 private:
  struct File {
    explicit File(int32_t number) : f(number) {}
    int32_t f;
    int opened = 0;
    fs::RecordFile file;
  };
  std::u16string prefix_;
  int64_t size_;
  std::list<File> open_;
  std::string bytes_;
};

// The four units behind the first ",$" + tag, as digits.
int32_t ValueBehind(std::u16string_view text, std::u16string_view tag) {
  // The tag is three units long, hence at + 3. ",$p2015" gives 2015; ",$B12,$q" gives 12, since
  // the digits end at the comma. A missing tag and a tag without digits both give 0.
  const size_t at = text.find(tag);
  return at == std::u16string_view::npos ? 0 : LeadingNumber(text.substr(at + 3, 4));
}

constexpr std::u16string_view kNewArrivalInput = u"\\BXDAT\\新着.bxi";
constexpr std::u16string_view kReregistrationInput = u"\\BXDAT\\再登録.bxi";

// A folder in the input's place is an input that cannot be opened.
bool InputThere(std::u16string_view path) { return fs::FileExists(path) || fs::DirectoryExists(path); }

// 0 read, -2 missing, -1 there but not read.
int ReadInput(std::u16string_view path, std::string& bytes) {
  if (!InputThere(path)) return -2;
  return fs::ReadFile(path, bytes) < 0 ? -1 : 0;
}

// The old output goes before the new list is appended; false when it stays.
bool Removed(std::u16string_view path) {
  return !fs::FileExists(path) || fs::DeleteFile(path) == fs::kOk;
}

}  // namespace

int32_t CountEntryFiles(RunState& state) {
  // Cleared first, so a repeated call replaces the list instead of adding to it.
  state.LBzentoryList.Clear();
  for (int n : NumberedFiles(u"\\BXDAT\\ZENTORY", u"Zentory")) state.LBzentoryList.Add(text::IntToText(n));
  state.catalogue.entryFiles = state.LBzentoryList.Count();
  return state.catalogue.entryFiles;
}

void ListV4BibFiles(RunState& state) {
  state.LBentoryList.Clear();
  for (int n : NumberedFiles(u"\\BXDAT\\ZBDATA", u"BSYOSI")) state.LBentoryList.Add(text::IntToText(n));
}

// The counters, the provisional list and the keys are touched only after a successful read, so a
// failing file leaves the state as it was. Results add up over the files, and DropDuplicateKeys
// has to follow the last one.
int ScanEntryFile(RunState& state, std::u16string_view n) {
  const std::u16string path = u"\\BXDAT\\ZENTORY\\Zentory" + std::u16string(n);
  if (!fs::FileExists(path)) return -1;
  std::string bytes;
  // 8000 bytes are 1000 entries of 8; a shorter file gives the whole entries it has.
  const int got = fs::ReadAt(path, 0, 8000, bytes);
  if (got < 0) return -2;
  // The position gives the registration number: in Zentory2 the first entry is 2001 and the
  // thousandth 3000.
  const int32_t base = LeadingNumber(n) * 1000;
  RunState::CatalogueCounts& k = state.catalogue;
  std::vector<std::u16string> keys;
  for (size_t i = 0; (i + 1) * 8 <= bytes.size(); ++i) {
    const std::string_view e = std::string_view(bytes).substr(i * 8, 8);
    const uint8_t st = static_cast<uint8_t>(e[4]);
    // These two states are passed over before anything is counted, so such an entry affects
    // neither the range nor the keys.
    if (st == 0 || st == 4) continue;
    const int32_t r = base + static_cast<int32_t>(i) + 1;
    k.lowest = std::min(k.lowest, r);
    k.highest = std::max(k.highest, r);
    ++k.taken;
    // A provisional entry is listed in addition; its key is still taken below like that of the
    // others.
    if (static_cast<uint8_t>(e[5]) == 1) {
      state.CBkaritourokuZN.Add(text::IntToText(r));
      ++k.provisional;
    }
    // File 12 and slot 34 give the key 12034, which the conversion splits again by 1000.
    keys.push_back(text::IntToText(int64_t{Int16At(e, 0)} * 1000 + Int16At(e, 2)));
  }
  state.scannedKeys.insert(state.scannedKeys.end(), std::make_move_iterator(keys.begin()),
                           std::make_move_iterator(keys.end()));
  return 0;
}

void DropDuplicateKeys(RunState& state) {
  state.LBzfzd.AddLines(std::move(state.scannedKeys));
  // A moved-from vector has no specified content; clearing makes it empty for a later scan.
  state.scannedKeys.clear();
  std::vector<std::u16string> keys = state.LBzfzd.TakeLines();
  // unique drops neighbours only, so it relies on the list's order having brought equal keys
  // together. Erasing keeps that order, which is why the lines can go back as they are.
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  state.LBzfzd.AssignInOrder(std::move(keys));
  state.catalogue.keys = state.LBzfzd.Count();
}

int ReadV4BaseRecord(RunState& state) {
  constexpr std::u16string_view kPath = u"\\BXDAT\\Ebase";
  if (!fs::FileExists(kPath)) return -1;
  std::string bytes;
  const int got = fs::ReadAt(kPath, 0, 128, bytes);
  if (got < 0) return -2;
  if (got < 128) return -3;
  // The state is set only once all 128 bytes are there. ConvertLendingRecords later uses
  // lastRegistration as the upper limit of its class-group lookups, so this record has to be read
  // before that step.
  state.catalogue.lastRegistration = Int32At(bytes, 0);
  state.catalogue.totalItems = Int32At(bytes, 8);
  state.catalogue.baseRead = true;
  return 0;
}

// This reader and the holding one go by path on each call, which suits single lookups; the long
// bibliographic pass uses PairFiles instead.
int ReadV4BibRecord(int32_t f, int32_t s, std::u16string& text) {
  return ReadV4Record(u"\\BXDAT\\ZBDATA\\BSYOSI" + text::IntToText(f), s, 4096, text);
}
int ReadV4HoldingRecord(int32_t f, int32_t s, std::u16string& text) {
  return ReadV4Record(u"\\BXDAT\\ZLDATA\\LSYOSI" + text::IntToText(f), s, 1024, text);
}

int16_t ExtractPublicationYear(std::u16string_view bib) {
  const int32_t v = ValueBehind(bib, u",$p");
  // Both limits count as valid years. A shortened year such as "98" falls outside and becomes 0.
  return static_cast<int16_t>(v >= 1900 && v <= 2050 ? v : 0);
}
int16_t ExtractAcceptanceYear(std::u16string_view holding) {
  const int32_t v = ValueBehind(holding, u",$u");
  return static_cast<int16_t>(v >= 1900 && v <= 2050 ? v : 0);
}
int16_t ExtractSeparateShelvingCode(std::u16string_view holding) {
  const int32_t v = ValueBehind(holding, u",$B");
  // Up to four digits are read, so a value from 100 to 9999 is possible and becomes 0 instead of a
  // wrong code.
  return static_cast<int16_t>(v <= 99 ? v : 0);
}
int16_t ExtractMaterialTypeCode(std::u16string_view holding) {
  const int32_t v = ValueBehind(holding, u",$q");
  return static_cast<int16_t>(v <= 99 ? v : 0);
}
int16_t ExtractClassGroup(std::u16string_view text) {
  const size_t at = text.find(u",$b");
  // 10 stands for "no class group"; ConvertNewArrivals tests for it to try the other text.
  if (at == std::u16string_view::npos) return 10;
  std::u16string units(text.substr(at + 3, 4));
  // The padding gives units[0] a real unit even when the tag ends the text; without digits the
  // number is 0 and so is the group.
  units += u"***";
  int32_t number = 0;
  if (units[0] == u'E' || units[0] == u'C') {
    number = 700;
  } else {
    // A leading K counts as a zero digit: "K913" becomes "0913", number 913, group 9. A plain
    // "913." gives the same, and "1234" would give 12, which ends as 10.
    if (units[0] == u'K') units[0] = u'0';
    number = LeadingNumber(units);
  }
  return static_cast<int16_t>(number / 100 <= 9 ? number / 100 : 10);
}

int32_t CountNewArrivals() {
  std::string bytes;
  if (ReadInput(kNewArrivalInput, bytes) != 0) return 0;
  std::vector<int32_t> numbers;
  for (size_t at = 0; at + 32 <= bytes.size(); at += 32)
    if (const int32_t r = Int32At(bytes, at); r != 0) numbers.push_back(r);
  // Six-digit texts sort as their numbers do within 0..999999; a number
  // outside stays distinct as its own text.
  std::sort(numbers.begin(), numbers.end());
  // unique needs the sort above. The numbers 5, 3, 5 become 3, 5 and count as 2.
  return static_cast<int32_t>(std::unique(numbers.begin(), numbers.end()) - numbers.begin());
}

StepResult ConvertBibliographicData(StepContext& c) {
  RunState& state = c.state;
  const int32_t keys = state.LBzfzd.Count();
  c.log(u"◇書誌データコンバート開始");
  c.log(u"　　・要変換書誌データ数=" + text::IntToText(keys));
  runtime::ControlRecord control;
  bool failed = false;
  std::u16string bib, holding;
  runtime::BibRecord::Units bibUnits;
  runtime::HoldingRecord::Units holdingUnits;
  PairFiles bibFiles(u"\\BXDAT\\ZBDATA\\BSYOSI", 4096), holdingFiles(u"\\BXDAT\\ZLDATA\\LSYOSI", 1024);
  // New blocks are made whole in memory, each created at once.
  RecordBlocks bibBlocks(runtime::RecordKind::kBib), holdingBlocks(runtime::RecordKind::kHolding);
  for (int32_t i = 0; i < keys; ++i) {
    c.pump();
    c.progress(i + 1, keys);
    const int32_t key = LeadingNumber(state.LBzfzd[i]);
    // The read results can be ignored because a failed read leaves its text empty. The number then
    // comes from the other half, and the empty half becomes a blank record.
    const int32_t f = key / 1000, s = key % 1000;
    (void)bibFiles.Read(f, s, bib);
    (void)holdingFiles.Read(f, s, holding);
    std::u16string number = PickV4RecordNumber(bib);
    if (number.empty()) number = PickV4RecordNumber(holding);
    const int32_t r = LeadingNumber(number);
    // Without a usable number there is no slot to write to. The key is logged and left out, but
    // this alone does not make the step fail.
    if (r < 1 || r > 999999) {
      c.log(u"　　　　書誌変換エラー：" + number + u"//" + text::IntToText(key));
      continue;
    }
    std::u16string holdingText = RebuildHoldingText(state.lists, holding);
    control.lastRegistrationNumber = std::max(control.lastRegistrationNumber, r);
    // Blocks hold 1000 records counted from 1: number 1000 belongs to block 0, number 1001 to
    // block 1.
    control.highestBlockIndex = std::max(control.highestBlockIndex, (r - 1) / 1000);
    std::u16string bibText = RebuildBibText(bib);
    // Cut before Build, which otherwise would get a text beyond the record's capacity. A text
    // already within it is left alone and not logged.
    const bool bibCut = ShortenToFit(bibText, runtime::BibRecord::kCapacity);
    const bool holdingCut = ShortenToFit(holdingText, runtime::HoldingRecord::kCapacity);
    if (bibCut || holdingCut) c.log(u"　　　　切り詰め：" + text::IntToText(r));
    // A half without a text keeps its slot's shape: the blank record.
    if (bibText.empty() || runtime::BibRecord::Build(r, bibText, bibUnits) != 0)
      bibUnits = runtime::BibRecord::Blank(r);
    if (holdingText.empty() || runtime::HoldingRecord::Build(r, holdingText, holdingUnits) != 0)
      holdingUnits = runtime::HoldingRecord::Blank(r);
    // The bytes of WritePreparedBibRecord and WritePreparedHoldingRecord.
    const int b = bibBlocks.WriteBib(r, bibUnits);
    // Both halves are attempted before either result is tested, so the log line can show both
    // codes.
    const int h = holdingBlocks.WriteHolding(r, holdingUnits);
    if (b < 0 || h < 0) {
      c.log(u"　　　　書誌変換エラー：" + number + u"//" + text::IntToText(b) + u"/" + text::IntToText(h));
      failed = true;
    } else {
      // Counts a record only when both halves were written, whereas the highest number and block
      // above were already raised for it.
      ++control.recordCount;
    }
  }
  // The control record exists only in memory until here; it goes with the blocks and the failure
  // flag into the closing step.
  return FinishBibliographicStep(c, bibBlocks, holdingBlocks, control, failed);
}

static StepResult ConvertNewArrivalsUnsettled(StepContext& c, int32_t keep) {
  const int32_t total = c.state.NewArrivalCount;
  // Only the last `keep` arrivals are wanted, except that a list under 100 is taken whole. With
  // 250 and keep 100, the first 150 are skipped; with keep above the total, none are.
  const int32_t passed = total < 100 || total - keep < 0 ? 0 : total - keep;
  c.log(u"◇新着データコンバート開始");
  c.log(u"　　新着データ数=" + text::IntToText(total));
  c.log(u"　　変換データ数=" + text::IntToText(keep));
  // Tested before the old list is removed, so a missing input leaves an existing list in place.
  if (!InputThere(kNewArrivalInput)) return {-2};
  if (!Removed(runtime::kNewArrivalFile)) return {-1, true};
  std::string bytes;
  if (ReadInput(kNewArrivalInput, bytes) != 0) return {-1, true};
  bool failed = false;
  const int32_t records = static_cast<int32_t>(bytes.size() / 32);
  std::u16string bib, holding;
  for (int32_t i = passed; i < records; ++i) {
    const std::string_view in = std::string_view(bytes).substr(static_cast<size_t>(i) * 32, 32);
    runtime::NewArrivalEntry e;
    e.registrationNumber = Int32At(in, 0);
    // An entry that names no record would point nowhere in the new list.
    if (e.registrationNumber < 1 || e.registrationNumber > 999999) continue;
    c.progress(i - passed + 1, records - passed);
    // The codes stored in the input serve as a fallback; the holding text replaces them when it
    // can be read.
    e.classGroup = Int16At(in, 8);
    e.separateShelvingCode = Int16At(in, 10);
    e.materialTypeCode = Int16At(in, 12);
    const int16_t f = Int16At(in, 4), s = Int16At(in, 6);
    if (ReadV4HoldingRecord(f, s, holding) == 0) {
      e.acceptanceYear = ExtractAcceptanceYear(holding);
      e.separateShelvingCode = ExtractSeparateShelvingCode(holding);
      e.materialTypeCode = ExtractMaterialTypeCode(holding);
      e.classGroup = ExtractClassGroup(holding);
    }
    if (ReadV4BibRecord(f, s, bib) == 0) {
      e.publicationYear = ExtractPublicationYear(bib);
      // Group 10 means that no class was found so far, so the bibliographic text gets a try.
      if (e.classGroup == 10) e.classGroup = ExtractClassGroup(bib);
    }
    // A failed append does not end the loop; the remaining entries still go in, and the step
    // reports -1 at the end.
    if (runtime::AppendNewArrival(e) != 0) failed = true;
  }
  c.log(u"◇新着データコンバート終了");
  return {failed ? -1 : 0, failed};
}

// Its list and the folder entry durable before the marker.
StepResult ConvertNewArrivals(StepContext& c, int32_t keep) {
  return ListSettled(runtime::kNewArrivalFile, [&] { return ConvertNewArrivalsUnsettled(c, keep); });
}

static StepResult ConvertReregistrationUnsettled(StepContext& c) {
  c.log(u"◇要再登録データコンバート開始");
  // As with the new arrivals, the input is looked for before the old list goes.
  if (!InputThere(kReregistrationInput)) {
    c.log(u"　　再登録データなし");
    return {-2};
  }
  if (!Removed(runtime::kReRegistrationFile)) return {-1, true};
  std::string bytes;
  if (ReadInput(kReregistrationInput, bytes) != 0) return {-1, true};
  bool failed = false;
  for (size_t at = 0; at + 32 <= bytes.size(); at += 32) {
    const std::string_view in = std::string_view(bytes).substr(at, 32);
    runtime::ReRegistrationEntry e;
    e.value1 = Int32At(in, 0);
    e.value2 = Int32At(in, 4);
    e.value3 = Int32At(in, 8);
    e.value4 = Int32At(in, 12);
    // Bytes 16 to 19 of the input, and those from 24 on, are not carried over.
    e.value5 = Int16At(in, 20);
    e.value6 = Int16At(in, 22);
    if (runtime::AppendReRegistration(e) != 0) failed = true;
  }
  c.log(u"◇要再登録データコンバート終了");
  return {failed ? -1 : 0, failed};
}

// Its list and the folder entry durable before the marker.
StepResult ConvertReregistration(StepContext& c) {
  return ListSettled(runtime::kReRegistrationFile, [&] { return ConvertReregistrationUnsettled(c); });
}

}  // namespace convert::v4

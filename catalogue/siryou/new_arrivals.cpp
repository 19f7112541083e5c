/*
 * Keeps the new-arrival list: entries read from its file are matched with the holding and bib
 * records, turned into comma lines, sorted, laid out in a fixed grid, edited there and written
 * back. The usual path is LoadNewArrivals, SortNewArrivals, ShowNewArrivals, the marking and
 * blanking calls, then SaveNewArrivals, which needs the same LoadedNewArrivals again to tell what
 * other programs did to the file since. Candidates come in from the side, through
 * CandidateByNumber and AddCandidates. Column 0 of a grid row carries its state: empty for a free
 * row, a number for a filled one, a leading "*" for a marked one. ImportOldNewArrivals bypasses
 * the grid and appends entries straight to the file.
 */
#include "catalogue/siryou/new_arrivals.h"

#include <algorithm>
#include <limits>

#include "platform/fs/durability.h"
#include "platform/fs/files.h"
#include "platform/text/comma_text.h"
#include "platform/text/search.h"
#include "runtime/records/catalogue_records.h"
#include "runtime/services/lock_file.h"
#include "runtime/records/record_state.h"
#include "runtime/files/result.h"

namespace catalogue::siryou {
namespace {

// The readers' results told apart: a record that is not there is dropped,
// one that is there but could not be read is kept for the save.
inline constexpr int kPairMissing = 1;
constexpr runtime::RecordReadForm kHoldingForm{0, kPairMissing, -1, -2, runtime::kRecordNumberOutOfRange,
                                               false, false, false};
constexpr runtime::RecordReadForm kBibForm{0, kPairMissing, -1, -2, runtime::kRecordNumberOutOfRange,
                                           false, false, true};

// The two failure codes that both read forms above carry. A missing record or a number out of
// range is not among them, so such an entry is dropped on load instead of being kept for the save.
bool Unreadable(int rc) { return rc == -1 || rc == -2; }
bool StateUnreadable(int rc) { return rc == runtime::kStateNotOpened || rc == runtime::kStateShort; }

int64_t Leading(std::u16string_view s) { return LeadingNumber(s); }

// The units are a set of single characters, not a prefix: "EC" matches a text beginning with E or
// with C. An empty text matches nothing.
bool StartsWithAny(std::u16string_view s, std::u16string_view units) {
  return !s.empty() && units.find(s[0]) != std::u16string_view::npos;
}

std::u16string Num(int64_t v) { return text::IntToText(v); }

// Nothing is quoted here, so a comma inside a field would shift the fields after it when the line
// is split again; LineOf replaces commas beforehand for that reason.
std::u16string JoinWithCommas(const std::vector<std::u16string>& fields) {
  std::u16string out;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i) out += u',';
    out += fields[i];
  }
  return out;
}

// Both texts and the fields empty before every read; a parse only after
// a read that succeeded.
struct PairRead {
  int state = 0;
  int holding = kPairMissing;
  int bib = kPairMissing;
  // The class number as the holding record gave it, set aside before the bib text is parsed into
  // the same fields. CandidateLine prefers it.
  std::u16string holdingClass;
};
// The readers of one run of lookups: each block's three files are opened
// once, when the run reaches the block, and each entry and record is read
// by its own positioned read.
struct Lookups {
  runtime::RecordStateWalkReader states;
  runtime::RecordWalkReader holdings{runtime::RecordKind::kHolding, runtime::RecordWalkReader::Reads::kOneRecordEach};
  runtime::RecordWalkReader bibs{runtime::RecordKind::kBib, runtime::RecordWalkReader::Reads::kOneRecordEach};
};

// Looks up the state entry first and stops unless it is 1, leaving both record results at
// kPairMissing. The caller reuses pair and f from one number to the next, so without the clearing
// a failed read would show the previous book's title.
PairRead ReadPair(int32_t n, CatalogueRecordPair& pair, CatalogueFields& f, Lookups& read) {
  PairRead r;
  pair.holding.memo.clear();
  pair.bib.memo.clear();
  ClearCatalogueFields(f);
  r.state = read.states.Get(n);
  if (r.state != 1) return r;
  r.holding = read.holdings.Read(n, pair.holding, kHoldingForm);
  if (r.holding == 0) {
    ParseHoldingFields(pair.holding.memo, f);
    r.holdingClass = f.ClassNumber;
  }
  r.bib = read.bibs.Read(n, pair.bib, kBibForm);
  if (r.bib == 0) ParseBibFields(pair.bib.memo, f, 0);
  return r;
}

// Fixes the order of the 15 fields that the rest of the code addresses by index: 0 the number
// text, 3 the class number, 4 the publication year, 5 the acceptance date, 9 the class group, 10
// the shelving code, 11 the material code. The publisher goes in unchanged but last, so a comma in
// it moves no other field.
std::u16string LineOf(std::u16string field0, const CatalogueFields& f, int32_t n, int64_t pub, int64_t acc,
                      int64_t cls, int64_t shelf, int64_t mat) {
  return JoinWithCommas({std::move(field0), ReplaceCommas(f.Title, 0), ReplaceCommas(f.Series, 0),
               ReplaceCommas(f.ClassNumber, 1), ReplaceCommas(f.PublicationYear, 1),
               NormaliseDateText(ReplaceCommas(f.AcceptanceDate, 1)), Num(n), Num(pub), Num(acc), Num(cls),
               Num(shelf), Num(mat), ReplaceCommas(f.TitleReading, 0), ReplaceCommas(f.Author, 0), f.Publisher});
}

// The whole file through one handle: 0, kNotFound, or another fs code.
int ReadWhole(const fs::RecordFile& file, int64_t from, std::string& bytes) {
  bytes.clear();
  std::string piece;
  for (int64_t at = from;;) {
    const int got = file.ReadAt(at, 1 << 20, piece);
    if (got < 0) return got;
    bytes += piece.substr(0, size_t(got));
    // A piece shorter than asked for marks the end of the file. A file of exactly 1 MiB takes a
    // second read, which returns 0 and ends the loop.
    if (got < (1 << 20)) return 0;
    at += got;
  }
}

}  // namespace

// Class group for a candidate line: 10 without a class number, 7 for a first letter E or C, the
// digit after K when the text has more than three characters ("K913" gives 9), otherwise the
// leading number divided by 100 (913 gives 9, 93 gives 0). A non-digit after K gives a value
// outside 0 to 10, which EntryWithinRanges later turns into 10.
int AddPanelClassGroup(std::u16string_view c) {
  if (c.empty()) return 10;
  if (StartsWithAny(c, u"EC")) return 7;
  if (c[0] == u'K' && c.size() > 3) return int(c[1]) - int(u'0');
  return int(std::clamp<int64_t>(Leading(c) / 100, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Used by EntryOfRow when the row has no group of its own. Unlike AddPanelClassGroup it has no
// cases for E, C or K; the clamp keeps a very long number from wrapping when narrowed to int.
int SavingClassGroup(std::u16string_view c) {
  if (c.empty()) return 10;
  return int(std::clamp<int64_t>(Leading(c) / 100, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Takes a single digit instead of dividing, so a short class number differs from the add panel's
// result: "93" gives 9 here and 0 there. "K913" gives 9 in both.
int ImportClassGroup(std::u16string_view c) {
  if (c.empty()) return 10;
  if (StartsWithAny(c, u"EC")) return 7;
  if (c[0] == u'K' && c.size() >= 2) return int(Leading(c.substr(1, 1)));
  return int(Leading(c.substr(0, 1)));
}

// Kind 0 is a class number; any other kind expects a code before a colon, so "3:" followed by a
// name gives 3. A text without a colon gives 0, even if it begins with a number.
int EntryCodeFromText(int kind, std::u16string_view s) {
  if (kind == 0) return ImportClassGroup(s);
  const size_t colon = s.find(u':');
  if (s.empty() || colon == std::u16string_view::npos) return 0;
  return int(std::clamp<int64_t>(Leading(s.substr(0, colon)), std::numeric_limits<int>::min(),
                                 std::numeric_limits<int>::max()));
}

// Last gate before an entry is stored, as the fields are narrower than the int64 values passed in.
// The number is clamped to 0..999999, while the others fall back to a default: a year of 1899
// becomes 0, a group of 17 becomes 10, a shelving code of 100 becomes 0.
runtime::NewArrivalEntry EntryWithinRanges(int64_t number, int64_t pub, int64_t acc, int64_t cls, int64_t shelf,
                                           int64_t mat) {
  auto year = [](int64_t y) { return int16_t(y >= 1900 && y <= 2050 ? y : 0); };
  runtime::NewArrivalEntry e;
  e.registrationNumber = int32_t(std::clamp<int64_t>(number, 0, 999999));
  e.publicationYear = year(pub);
  e.acceptanceYear = year(acc);
  e.classGroup = int16_t(cls >= 0 && cls <= 10 ? cls : 10);
  e.separateShelvingCode = int16_t(shelf >= 0 && shelf <= 99 ? shelf : 0);
  e.materialTypeCode =
      int16_t(mat >= std::numeric_limits<int16_t>::min() && mat <= std::numeric_limits<int16_t>::max() ? mat : 0);
  return e;
}

// An unreadable file gives an empty result with empty bytes, which SaveNewArrivals later compares
// as a prefix of whatever the file then holds. Progress is reported for every 64th entry, starting
// with the first, and once more at the end.
LoadedNewArrivals LoadNewArrivals(const std::function<void(int, int)>& progress) {
  LoadedNewArrivals out;
  if (fs::ReadFile(runtime::kNewArrivalFile, out.bytes) != 0) {
    out.bytes.clear();
    return out;
  }
  const std::vector<runtime::NewArrivalEntry> entries = runtime::DecodeNewArrivals(out.bytes);
  CatalogueRecordPair pair;
  CatalogueFields f;
  Lookups read;
  for (size_t i = 0; i < entries.size(); ++i) {
    if (progress && i % 64 == 0) progress(int(i), int(entries.size()));
    const runtime::NewArrivalEntry& e = entries[i];
    const PairRead r = ReadPair(e.registrationNumber, pair, f, read);
    // No title means the entry cannot be shown. It is set aside only if a state or record could
    // not be read, so that a passing read error does not delete it at the next save; an entry
    // whose record does not exist is left out for good.
    if (f.Title.empty()) {
      if (StateUnreadable(r.state) || (r.state == 1 && (Unreadable(r.holding) || Unreadable(r.bib))))
        out.unreadable.push_back(e);
      continue;
    }
    const int64_t n = e.registrationNumber;
    // Six digits with leading zeros make the text sort in SortNewArrivals follow the numeric
    // order. The double remainder keeps the result non-negative: -5 becomes 999995.
    out.lines.push_back(LineOf(text::ZeroPad(((n % 1000000) + 1000000) % 1000000, 6), f, e.registrationNumber,
                               e.publicationYear, e.acceptanceYear, e.classGroup, e.separateShelvingCode,
                               e.materialTypeCode));
  }
  if (progress) progress(int(entries.size()), int(entries.size()));
  return out;
}

// Puts the key in front of each line and lets the sorted list order the whole text, so equal keys
// fall back to the line itself. Two modes share a key: 0 and 1 the number, 2 and 3 the acceptance
// date, 4 and 5 the publication year, 6 and 7 the class number. The direction is left to
// ShowNewArrivals.
text::StringList SortNewArrivals(const std::vector<std::u16string>& lines, int mode) {
  static constexpr int kKeyField[4] = {0, 5, 4, 3};
  const size_t field = size_t(kKeyField[std::clamp(mode, 0, 7) / 2]);
  std::vector<std::u16string> keyed;
  keyed.reserve(lines.size());
  for (const std::u16string& line : lines) {
    const std::vector<std::u16string> fields = text::SplitCommaText(line);
    const std::u16string key = field < fields.size() ? fields[field] : std::u16string();
    keyed.push_back(key + u"," + line);
  }
  text::StringList sorted;
  sorted.SetSorted(true);
  sorted.AddLines(std::move(keyed));
  return sorted;
}

// Field 0 of a sorted line is the sort key, so line field k sits in field k + 1 here and goes to
// the grid column of that index; the key's place in column 0 is taken by the row number.
// Descending order just walks the list from its end.
ShownNewArrivals ShowNewArrivals(const text::StringList& sorted, bool descending) {
  ShownNewArrivals out;
  out.grid.assign(size_t(kNewArrivalGridRows), NewArrivalRow{});
  const int count = sorted.Count();
  for (int k = 0; k < count; ++k) {
    const std::vector<std::u16string> fields = text::SplitCommaText(sorted[descending ? count - 1 - k : k]);
    if (fields.size() < 15) continue;
    // Tested only once a further usable line turns up, so a list of exactly kNewArrivalMaxRows
    // lines does not count as overflow.
    if (out.count == kNewArrivalMaxRows) {
      out.overflow = true;
      break;
    }
    NewArrivalRow& row = out.grid[size_t(out.count)];
    row[0] = Num(out.count + 1);
    for (size_t c = 1; c <= 14; ++c) row[c] = fields[c];
    ++out.count;
  }
  return out;
}

bool RowFilled(const NewArrivalRow& row) { return !row[0].empty(); }
bool RowMarked(const NewArrivalRow& row) { return !row[0].empty() && row[0][0] == u'*'; }

int FilledRows(const NewArrivalGrid& grid) {
  return int(std::count_if(grid.begin(), grid.end(), [](const NewArrivalRow& r) { return RowFilled(r); }));
}

void ToggleMark(NewArrivalGrid& grid, int row) {
  if (row < 0 || size_t(row) >= grid.size() || !RowFilled(grid[size_t(row)])) return;
  std::u16string& c0 = grid[size_t(row)][0];
  // The number is rebuilt from the row's position, so row index 2 switches between "3" and "*3".
  c0 = RowMarked(grid[size_t(row)]) ? Num(row + 1) : u"*" + Num(row + 1);
}

// Blanked rows stay where they are and the rows below do not move up; AddCandidates fills such
// gaps later. Returns how many filled rows remain.
int BlankMarked(NewArrivalGrid& grid) {
  for (NewArrivalRow& r : grid)
    if (RowMarked(r)) r = NewArrivalRow{};
  return FilledRows(grid);
}

int BlankAll(NewArrivalGrid& grid) {
  for (NewArrivalRow& r : grid) r = NewArrivalRow{};
  return 0;
}

// Compares each row with the next one only, so equal numbers must already be adjacent, as they are
// after a sort by number. The earlier row of a pair is marked and the last one survives: 000123,
// 000123, 000124 loses its first row. Rows the user had marked before are blanked along with them.
int BlankDuplicates(NewArrivalGrid& grid) {
  for (size_t i = 0; i + 1 < grid.size(); ++i) {
    // Two empty rows in a row are taken as the end of the list; a single gap is passed over.
    if (grid[i][1].empty() && grid[i + 1][1].empty()) break;
    if (!grid[i][1].empty() && grid[i][1] == grid[i + 1][1]) grid[i][0] = u"*" + grid[i][0];
  }
  return BlankMarked(grid);
}

// Counts filled rows, not positions: with n = 2 and rows 0, 1 and 3 filled, row 3 is blanked.
// Marked rows count towards n and are blanked as well, so fewer than n may remain.
int BlankBeyond(NewArrivalGrid& grid, int64_t n) {
  int64_t seen = 0;
  for (size_t i = 0; i + 1 < grid.size(); ++i) {
    if (grid[i][1].empty()) continue;
    if (++seen > n && !RowMarked(grid[i])) grid[i][0] = u"*" + grid[i][0];
  }
  return BlankMarked(grid);
}

// Places the candidates named by order into the free rows from the top, gaps included. Indexes out
// of range or repeated are skipped. Placed candidates leave the list, those that did not fit stay
// in it in their old order, and left reports that there were some.
AddedCandidates AddCandidates(NewArrivalGrid& grid, std::vector<std::u16string>& candidates,
                              const std::vector<int>& order) {
  AddedCandidates out;
  int filled = FilledRows(grid);
  size_t row = 0;
  while (row < grid.size() && RowFilled(grid[row])) ++row;
  std::vector<bool> taken(candidates.size(), false);
  for (int k : order) {
    if (k < 0 || size_t(k) >= candidates.size() || taken[size_t(k)]) continue;
    const std::vector<std::u16string> fields = text::SplitCommaText(candidates[size_t(k)]);
    // A line too short to hold the shelving code is discarded: it leaves the candidates without
    // being counted as added.
    if (fields.size() <= 10) {
      taken[size_t(k)] = true;
      continue;
    }
    if (filled >= kNewArrivalMaxRows || row >= grid.size()) {
      out.left = true;
      continue;
    }
    NewArrivalRow& r = grid[row];
    r[0] = Num(int64_t(row) + 1);
    // Candidate lines have no sort key in front, so the shift by one happens here and both sources
    // fill the same columns.
    for (size_t f = 0; f < 15; ++f) r[f + 1] = f < fields.size() ? fields[f] : std::u16string();
    taken[size_t(k)] = true;
    ++out.added;
    ++filled;
    out.nextRow = int(row) + 1;
    while (row < grid.size() && RowFilled(grid[row])) ++row;
  }
  std::vector<std::u16string> kept;
  for (size_t i = 0; i < candidates.size(); ++i)
    if (!taken[i]) kept.push_back(std::move(candidates[i]));
  candidates = std::move(kept);
  return out;
}

runtime::NewArrivalEntry EntryOfRow(const NewArrivalRow& row) {
  const std::u16string trimmed = text::Trim(row[10]);
  // Looks for a digit or sign first because a parsed 0 is itself a valid group and could not be
  // told from an empty cell. With "7" in the cell 7 is kept; with an empty cell and class number
  // 913 the group becomes 9.
  const bool hasGroup = !trimmed.empty() && ((trimmed[0] >= u'0' && trimmed[0] <= u'9') || trimmed[0] == u'-' || trimmed[0] == u'+');
  const int64_t group = hasGroup ? Leading(row[10]) : SavingClassGroup(row[4]);
  return EntryWithinRanges(Leading(row[1]), Leading(row[5]), Leading(row[6]), group, Leading(row[11]),
                           Leading(row[12]));
}

int SaveNewArrivals(const NewArrivalGrid& grid, const LoadedNewArrivals& loaded, const runtime::OperationLog& log,
                    std::u16string* refusal) {
  std::vector<runtime::NewArrivalEntry> entries;
  for (const NewArrivalRow& row : grid) {
    if (int(entries.size()) == kNewArrivalMaxRows) break;
    if (RowFilled(row)) entries.push_back(EntryOfRow(row));
  }
  // Entries that could not be read at load time have no grid row, so they are added after the row
  // limit has been applied.
  entries.insert(entries.end(), loaded.unreadable.begin(), loaded.unreadable.end());
  auto failed = [&] {
    // The drive's reason before the log's own append clears it.
    if (refusal != nullptr) *refusal = fs::RefusalText(fs::WriteFailure(runtime::kNewArrivalFile));
    // The list may be empty when all rows were blanked, so the log line then uses a default entry.
    const runtime::NewArrivalEntry first = entries.empty() ? runtime::NewArrivalEntry{} : entries.front();
    log.WriteLog({6, u"003", u"626", u"新着記録失敗",
                  u"-1," + Num(first.registrationNumber) + u"/" + Num(first.classGroup)});
    return kSaveFailed;
  };
  // The old file stays open across the rename, so what the registration
  // programs append to it meanwhile is carried into the new one.
  fs::RecordFile old;
  std::string now;
  const int opened = old.Open(runtime::kNewArrivalFile);
  if (opened == 0) {
    if (ReadWhole(old, 0, now) != 0) return failed();
  } else if (opened != fs::kNotFound) {
    return failed();
  }
  // The file may only have grown since the load. If the loaded bytes are no longer its beginning,
  // someone else rewrote it, and saving the grid would undo that. A file that has vanished is
  // stale too, unless nothing was loaded.
  if (now.size() < loaded.bytes.size() || now.compare(0, loaded.bytes.size(), loaded.bytes) != 0) return kSaveStale;
  // The entries appended since the load begin at the end of the last whole
  // entry loaded (a torn one was still being written); a torn one at the
  // end now is carried over with what the old file gains.
  constexpr size_t kEntry = runtime::NewArrivalEntry::kSize;
  // With ten and a half entries loaded and twelve and a half there now, from lies after the tenth
  // entry and tail covers two, the completed eleventh and the twelfth. The remaining half is
  // picked up below from the old handle.
  const size_t from = loaded.bytes.size() / kEntry * kEntry;
  const size_t tail = (now.size() - from) / kEntry * kEntry;
  std::string bytes = runtime::EncodeNewArrivals(entries);
  bytes.append(now, from, tail);
  if (fs::WriteFile(runtime::kNewArrivalFile, bytes) != 0) return failed();
  if (opened == 0) {
    std::string gained;
    if (ReadWhole(old, int64_t(from + tail), gained) == 0 && !gained.empty()) {
      if (fs::AppendFile(runtime::kNewArrivalFile, gained) != 0) return failed();
    }
  }
  return kSaved;
}

// Runs the save under kNewArrivalLock, so two terminals cannot both pass the stale check and then
// overwrite each other. The caller sees save codes only: both lock failures are returned as
// kSaveFailed.
int SaveNewArrivals(const NewArrivalGrid& grid, const LoadedNewArrivals& loaded, runtime::ProgramServices& program,
                    std::u16string* refusal) {
  if (refusal != nullptr) refusal->clear();
  const int rc = runtime::RunLocked(program, kNewArrivalLock,
                                    [&] { return SaveNewArrivals(grid, loaded, program.log, refusal); });
  // A lock file the drive refuses is a failed save with the drive's reason;
  // another terminal's lock has none.
  if (rc == runtime::kLockNotWritable && refusal != nullptr) *refusal = runtime::LockRefusalText();
  return rc == runtime::kLockNotObtained || rc == runtime::kLockNotWritable ? kSaveFailed : rc;
}

// Works on its own copy of the fields. They are cleaned before the numbers are taken from them, so
// the year and class group in the line agree with the text beside them.
std::u16string CandidateLine(int32_t n, CatalogueFields f, std::u16string_view holdingClass) {
  if (!holdingClass.empty()) f.ClassNumber = std::u16string(holdingClass);
  f.Title = ReplaceCommas(f.Title, 0);
  f.Series = ReplaceCommas(f.Series, 0);
  f.ClassNumber = ReplaceCommas(f.ClassNumber, 1);
  f.PublicationYear = ReplaceCommas(f.PublicationYear, 1);
  f.AcceptanceDate = NormaliseDateText(ReplaceCommas(f.AcceptanceDate, 1));
  const std::u16string cleanedDate = f.AcceptanceDate;
  return LineOf(Num(n), f, n, Leading(f.PublicationYear), Leading(cleanedDate), AddPanelClassGroup(f.ClassNumber),
                Leading(f.SeparateShelvingName), Leading(f.MaterialType));
}

// Returns 1 when a line was appended, 0 when the state entry is not 1, and -1 when the bib record
// is missing or could not be read; in the last two cases candidates is unchanged.
int CandidateByNumber(int32_t n, std::vector<std::u16string>& candidates) {
  CatalogueRecordPair pair;
  CatalogueFields f;
  Lookups read;
  const PairRead r = ReadPair(n, pair, f, read);
  if (r.state != 1) return 0;
  if (r.bib != 0) return -1;
  candidates.push_back(CandidateLine(n, f, r.holdingClass));
  return 1;
}

// Returns the number of entries appended, or -1 when the new-arrival file cannot be written. A
// missing old file returns 0 with oldFileMissing set. The empty append comes first so that an
// unwritable file is noticed before all the lookups.
int ImportOldNewArrivals(std::u16string_view oldFile, const runtime::OperationLog& log, bool& oldFileMissing,
                         std::u16string* refusal) {
  oldFileMissing = false;
  if (refusal != nullptr) refusal->clear();
  auto refused = [&] {
    if (refusal != nullptr) *refusal = fs::RefusalText(fs::WriteFailure(runtime::kNewArrivalFile));
  };
  // Opening for appending creates a missing file and refuses a folder.
  if (fs::AppendFile(runtime::kNewArrivalFile, {}) != 0) {
    refused();
    return -1;
  }
  std::string old;
  if (fs::ReadFile(oldFile, old) != 0) {
    oldFileMissing = true;
    return 0;
  }
  std::vector<runtime::NewArrivalEntry> entries;
  CatalogueRecordPair pair;
  CatalogueFields f;
  Lookups read;
  // Old entries are 8 bytes long and only the first four are used, a little-endian number: 39 30
  // 00 00 in hex is 12345. An incomplete entry at the end is ignored.
  for (size_t at = 0; at + 8 <= old.size(); at += 8) {
    const int32_t n = int32_t(uint32_t(uint8_t(old[at])) | uint32_t(uint8_t(old[at + 1])) << 8 |
                              uint32_t(uint8_t(old[at + 2])) << 16 | uint32_t(uint8_t(old[at + 3])) << 24);
    pair.holding.memo.clear();
    pair.bib.memo.clear();
    ClearCatalogueFields(f);
    if (read.states.Get(n) != 1) continue;
    if (read.holdings.Read(n, pair.holding, kHoldingForm) != 0) continue;
    ParseHoldingFields(pair.holding.memo, f);
    if (f.WithdrawalText == u"不明" || f.WithdrawalText == u"除籍") continue;
    const int cls = EntryCodeFromText(0, f.ClassNumber);
    const int shelf = EntryCodeFromText(1, f.SeparateShelvingName);
    const int mat = EntryCodeFromText(2, f.MaterialType);
    // The class, codes and acceptance date are taken before the bib text is parsed into the same
    // fields, so they come from the holding record.
    const int64_t acc = Leading(NormaliseDateText(f.AcceptanceDate));
    // Stays 0 when the bib record cannot be read; the entry is imported all the same.
    int64_t pub = 0;
    if (read.bibs.Read(n, pair.bib, kBibForm) == 0) {
      ParseBibFields(pair.bib.memo, f, 0);
      pub = Leading(f.PublicationYear);
    }
    entries.push_back(EntryWithinRanges(n, pub, acc, cls, shelf, mat));
  }
  if (entries.empty()) return 0;
  // One write for the whole run, so no peer's entry lands inside it.
  if (fs::AppendFile(runtime::kNewArrivalFile, runtime::EncodeNewArrivals(entries)) != 0) {
    refused();
    log.WriteLog({6, u"003", u"626", u"新着記録失敗",
                  u"-1," + Num(entries.front().registrationNumber) + u"/" + Num(entries.front().classGroup)});
    return -1;
  }
  return int(entries.size());
}

std::u16string ImportMessage(int result, bool oldFileMissing, std::u16string_view refusal) {
  if (result < 0)
    return refusal.empty() ? std::u16string(kImportNotWritten) : std::u16string(kImportNotWritten) + u"\n" + std::u16string(refusal);
  // Has to come before the count, because a missing old file also arrives with result 0.
  if (oldFileMissing) return std::u16string(kImportFileMissing);
  return u"新着データを " + Num(result) + u"件 追加しました。\n新着データを再読み込みします。";
}

}  // namespace catalogue::siryou

/*
 * Carries the V4 lending data over: yearly counters, the loan state of the books, the student
 * records and the monthly lending history. ReadV4LendingState with loadOnly 0 counts loans and
 * reservations and collects their keys in LBkasizfzd; ConvertLendingData walks that list, so the
 * counting pass has to come first. History lines are split into four fields and completed with the
 * school-year day, the borrower's grade and class and the book's class group, then appended to the
 * trees A and B. LendingRecordLookups keeps what it has read for the whole pass. The steps note
 * the first failure or a flag and mostly go on with the remaining items.
 */
#include "convert/v4/lending.h"

#include <algorithm>
#include <array>
#include <deque>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "convert/core/settled_step.h"
#include "convert/core/loan_history.h"
#include "convert/v4/catalogue.h"
#include "convert/v4/catalogue_steps.h"
#include "loans/circulation/borrower.h"
#include "loans/circulation/school_year.h"
#include "platform/fs/files.h"
#include "platform/text/c_number.h"
#include "platform/text/comma_text.h"
#include "platform/text/search.h"
#include "platform/text/unicode.h"
#include "runtime/records/borrower_record.h"
#include "runtime/files/little_endian.h"
#include "runtime/records/record_address.h"
#include "runtime/records/record_state.h"

namespace convert::v4 {

namespace {

namespace le = runtime::le;

constexpr std::u16string_view kLendingFolder = u"\\BXGYO\\KASIDASI";
constexpr std::u16string_view kMonthFolder = u"\\BXGYO\\KASIDASI\\KIROKU-B\\";
// The order of a school year. The loops use one y for all twelve, so January to March are looked
// up in the folder of the year that began in April.
constexpr int kMonths[] = {4, 5, 6, 7, 8, 9, 10, 11, 12, 1, 2, 3};
constexpr int kYearGroups = 20;
constexpr int kLastSerial = 2999;
// A shorter kasiinfo file is passed over before LoanCountersOf reads it at fixed offsets.
constexpr size_t kInfoSize = 2416;
// The longest piece of a history file taken at once; a longer line continues as a further piece.
constexpr size_t kMaxLineUnits = 399;

// A folder in a source file's place is a source there that cannot be read.
bool There(std::u16string_view path) { return fs::FileExists(path) || fs::DirectoryExists(path); }

std::u16string MonthFile(int year, int month) {
  return std::u16string(kMonthFolder) + text::IntToText(year) + u"\\" + text::IntToText(month) + u".txt";
}
std::u16string HistoryFile(char16_t ab, int year, int month) {
  return u"\\BXGYO\\KASIKIROKU_" + std::u16string(1, ab) + u"\\" + text::IntToText(year) + u"\\kasikiroku" +
         std::u16string(1, ab) + u"." + text::IntToText(month);
}

std::u16string YearGroupText(int yy) { return text::ZeroPad(yy, 2); }

// The names of one folder's entries, files and folders alike, from one
// listing (the record names hold digits only).
std::unordered_set<std::u16string> NamesIn(std::u16string_view folder, fs::ListKind kind) {
  // One set per folder lets the loops over 2999 possible serials test names without asking the
  // file system each time.
  std::unordered_set<std::u16string> names;
  for (std::u16string& name : fs::List(folder, u"*", kind)) names.insert(std::move(name));
  return names;
}

// The record names of one student folder, serials 0001..2999 in order.
template <typename F>
void ForEachStudentName(const RunState& state, int yy, const std::unordered_set<std::u16string>& names, F&& f) {
  // School number 23, year group 5 and serial 12 give "1023" + "05" + "0012", the id 1023050012.
  const std::u16string prefix = text::IntToText(int64_t{state.SchoolNumber} + 1000) + YearGroupText(yy);
  for (int serial = 1; serial <= kLastSerial; ++serial) {
    std::u16string name = prefix + text::ZeroPad(serial, 4);
    if (names.count(name) != 0) f(name);
  }
}

std::u16string StudentFolder(int yy) { return std::u16string(kLendingFolder) + u"\\S" + YearGroupText(yy); }

}  // namespace

// Decodes the fixed offsets of one record; `bytes` has to hold a whole one, as
// V4LendingStateReader::Read delivers it.
runtime::BookLoanState V4LendingState::LoanState() const {
  const std::span<const char> b(bytes.data(), bytes.size());
  runtime::BookLoanState s;
  // The borrower id is stored as two little-endian halves. They are joined unsigned, because a
  // signed low half with its top bit set would spill into the high one.
  const uint64_t low = le::U32(b, 8), high = le::U32(b, 12);
  s.borrowerId = static_cast<int64_t>(low | high << 32);
  s.carried8 = le::I32(b, 16);
  s.dueDate = le::I32(b, 20);
  s.carried16 = le::I32(b, 24);
  s.copyGroup = le::I16(b, 28);
  s.copyNumber = static_cast<uint8_t>(bytes[30]);
  s.loanFlag = static_cast<int8_t>(bytes[0]);
  // A book the inspection listed as reserved keeps its reservation.
  const auto reservation = static_cast<uint8_t>(bytes[6]);
  // The byte at 6 wins when it is above 0; otherwise the ordinary flag at 1 applies.
  s.reservationFlag = reservation > 0 ? static_cast<int8_t>(reservation) : static_cast<int8_t>(bytes[1]);
  s.carried25 = static_cast<uint8_t>(bytes[2]);
  s.borrowerKind = static_cast<uint8_t>(bytes[3]);
  return s;
}

// The V4 files do not change during a run: each is read once, in one go,
// and kept, since the keys come in text order, which goes from file to file
// and back ("1000" lies between "100" and "101").
struct V4LendingStateReader::Open {
  struct File {
    int rc = 0;         // of the file's read: 0, -1 missing, -2 not read
    std::string bytes;  // the whole file
  };
  std::unordered_map<int32_t, File> files;
};

V4LendingStateReader::V4LendingStateReader() : open_(std::make_unique<Open>()) {}
V4LendingStateReader::~V4LendingStateReader() = default;

int V4LendingStateReader::Read(int32_t f, int32_t b, V4LendingState& record) {
  // The first request for a file creates its entry, and the entry stays even when the file is
  // missing or unreadable. Later requests return the same code without going to the disk again.
  auto [it, fresh] = open_->files.try_emplace(f);
  Open::File& file = it->second;
  if (fresh) {
    const std::u16string path = std::u16string(kLendingFolder) + u"\\KASI_" + text::IntToText(f);
    if (!There(path)) {
      file.rc = -1;
    } else {
      file.rc = fs::ReadFile(path, file.bytes) < 0 ? -2 : 0;
      ++reads_;
    }
  }
  if (file.rc != 0) return file.rc;
  const size_t at = static_cast<size_t>(b) * V4LendingState::kSize;
  // A negative b has already wrapped to a huge offset by now, so it is refused before that offset
  // is used. A record that the file holds only in part is refused as well.
  if (b < 0 || at + V4LendingState::kSize > file.bytes.size()) return -3;
  record.bytes.assign(file.bytes, at, V4LendingState::kSize);
  return 0;
}

int ReadV4LendingState(RunState& state, V4LendingStateReader& reader, int32_t f, int32_t b, int32_t loadOnly,
                       V4LendingState& record) {
  // Reset first, so that a failed read does not leave the values of an earlier record behind.
  record = V4LendingState{};
  const int rc = reader.Read(f, b, record);
  // With loadOnly set the caller just wants the record. ConvertLendingData passes 1 because it is
  // walking LBkasizfzd, which the lines below would add to.
  if (rc != 0 || loadOnly != 0) return rc;
  if (record.OnLoan()) ++state.lending.onLoan;
  if (record.Reserved()) ++state.lending.reserved;
  // One key even if the book is both on loan and reserved; file 12 and record 34 give "12034".
  if (record.OnLoan() || record.Reserved()) state.LBkasizfzd.Add(text::IntToText(int64_t{f} * 1000 + b));
  return 0;
}

// The text has to reach to the end of the table, 14 bytes plus 2 for each entry; nothing is
// checked here.
loans::LoanCounters LoanCountersOf(std::string_view v4) {
  const std::span<const char> b(v4.data(), v4.size());
  loans::LoanCounters k;
  int32_t sum = 0;
  for (int i = 0; i < loans::LoanCounters::kTableEntries; ++i) {
    const int16_t v = le::I16(b, 14 + 2 * static_cast<size_t>(i));
    // A table value above 300 is taken as 0, and the sum is built from the corrected values.
    k.table[static_cast<size_t>(i)] = v > 300 ? int16_t{0} : v;
    sum += k.table[static_cast<size_t>(i)];
  }
  const int16_t loans = le::I16(b, 8), carried2 = le::I16(b, 10), onLoan = le::I16(b, 4), carried6 = le::I16(b, 6);
  // A total above 20000 is replaced by the sum of the table: 25000 with entries 120 and 80 becomes
  // 200. The other three counters have nothing to be rebuilt from and drop to 0.
  k.loans = loans > 20000 ? static_cast<int16_t>(sum) : loans;
  k.carried2 = carried2 > 5000 ? int16_t{0} : carried2;
  k.onLoan = onLoan > 2000 ? int16_t{0} : onLoan;
  k.carried6 = carried6 > 500 ? int16_t{0} : carried6;
  return k;
}

// Counts the reads a line reader with a limited buffer needs, including the last one that meets
// the end. Empty input gives 1, "a\n" gives 2, and six bytes without a line feed at maxBytes 4
// also give 2. ForEachV4LendingRecord reports progress by the same pattern.
int32_t CountLineReads(std::string_view bytes, size_t maxBytes) {
  int32_t reads = 0;
  size_t at = 0;
  for (;;) {
    ++reads;
    const size_t end = std::min(bytes.size(), at + maxBytes);
    const size_t feed = bytes.find('\n', at);
    // A line feed beyond the buffer's reach belongs to a later read.
    if (feed != std::string_view::npos && feed < end) {
      at = feed + 1;
    } else if (end - at == maxBytes) {
      at = end;  // a full read stops before looking past its last byte
    } else {
      return reads;  // this read met the end
    }
  }
}

int32_t CountStudentUsers(const RunState& state) {
  int32_t total = 0;
  for (int yy = 0; yy < kYearGroups; ++yy) {
    const std::u16string folder = StudentFolder(yy);
    // Year groups without a folder are normal and count as none.
    if (!fs::DirectoryExists(folder)) continue;
    ForEachStudentName(state, yy, NamesIn(folder, fs::ListKind::kFiles), [&](const std::u16string&) { ++total; });
  }
  return total;
}

int32_t CountLendingRecordLines(const RunState& state) {
  int32_t total = 0;
  for (int y = state.FirstKeptYear; y <= state.SchoolYear; ++y) {
    if (!fs::DirectoryExists(std::u16string(kMonthFolder) + text::IntToText(y))) continue;
    for (int m : kMonths) {
      const std::u16string path = MonthFile(y, m);
      if (!There(path)) continue;
      std::string bytes;
      // Gives up at once, since a total without this month would be too small.
      if (fs::ReadFile(path, bytes) < 0) return -2;
      total += CountLineReads(bytes);
    }
  }
  return total;
}

// Holds what the history asks for again and again: class groups by block and grade and class by
// borrower. Pointers and views into it are handed out, so its containers have to keep their
// elements in place as they grow.
struct LendingRecordLookups::Cache {
  int32_t last = 0;
  // The class groups of the state blocks read so far, one byte per whole
  // entry (none when the file is missing or cannot be opened).
  std::unordered_map<int, std::string> blocks;
  // A shortcut for consecutive lines from the same block. The pointer survives later insertions,
  // because unordered_map does not move its elements when it rehashes.
  int lastBlock = -1;
  const std::string* lastGroups = nullptr;
  // A user id of ten digits is keyed by its number in an open table (one
  // probe for most lines of a long history); any other by its text.
  using GradeClassTexts = std::pair<std::u16string, std::u16string>;
  struct UserSlot {
    int64_t number = -1;
    const GradeClassTexts* texts = nullptr;
  };
  // The size has to stay a power of two, as SlotOf masks with size - 1; starting at 1024 and
  // doubling keeps it so.
  std::vector<UserSlot> slots = std::vector<UserSlot>(1024);
  std::deque<GradeClassTexts> users;  // stays where it is as it grows
  std::unordered_map<std::u16string, GradeClassTexts> otherUsers;

  UserSlot& SlotOf(int64_t number) {
    const size_t mask = slots.size() - 1;
    // Multiplies to spread neighbouring ids, takes the upper bits and then probes onward to the
    // matching or first free slot. The probe ends because AddUser keeps at least half of the slots
    // free.
    size_t at = static_cast<size_t>(static_cast<uint64_t>(number) * 0x9E3779B97F4A7C15u >> 40) & mask;
    while (slots[at].texts != nullptr && slots[at].number != number) at = (at + 1) & mask;
    return slots[at];
  }
  const GradeClassTexts* FindUser(int64_t number) { return SlotOf(number).texts; }
  // Call it only after FindUser found nothing for the number; otherwise a second text is stored
  // and takes the slot over.
  const GradeClassTexts* AddUser(int64_t number, GradeClassTexts texts) {
    // With 1024 slots the 513th user triggers the doubling.
    if ((users.size() + 1) * 2 > slots.size()) {
      std::vector<UserSlot> old(slots.size() * 2);
      // After the swap SlotOf works on the new table, so each old slot is placed again under the
      // wider mask. The texts themselves stay where they are in the deque.
      old.swap(slots);
      for (const UserSlot& s : old)
        if (s.texts != nullptr) SlotOf(s.number) = s;
    }
    users.push_back(std::move(texts));
    // Looked up after any growth, since a slot reference from before would point into the old
    // table.
    UserSlot& slot = SlotOf(number);
    slot = {number, &users.back()};
    return slot.texts;
  }
};

LendingRecordLookups::LendingRecordLookups(int32_t lastRegistration) : cache_(std::make_unique<Cache>()) {
  cache_->last = lastRegistration;
}
LendingRecordLookups::~LendingRecordLookups() = default;

int LendingRecordLookups::ClassGroup(std::u16string_view numberText) {
  constexpr int kNoGroup = 10;
  const int32_t n = text::ToIntC(numberText);
  // 10 is the answer for a text that is no number, for one past the last registration and for one
  // outside the record range, all without touching a file.
  if (n < 1 || n > cache_->last || !runtime::IsRegistrationNumber(n)) return kNoGroup;
  const runtime::RecordPlace place = runtime::PlaceOf(n);
  if (place.block != cache_->lastBlock) {
    auto it = cache_->blocks.find(place.block);
    if (it == cache_->blocks.end()) {
      // Only the class-group bytes are kept: a thousand per block, so the
      // lookups of a whole catalogue stay in the cache.
      std::string bytes;
      const std::u16string path = runtime::RecordStateFilePath(place.block);
      if (!fs::FileExists(path) ||
          fs::ReadAt(path, 0, int64_t{runtime::kRecordsPerBlock} * runtime::RecordStateEntry::kSize, bytes) < 0) {
        // A missing or unreadable file leads to an empty group string, which is cached like any
        // other, so the file is not tried again for each line.
        bytes.clear();
      }
      std::string groups;
      for (size_t at = 0; at + runtime::RecordStateEntry::kSize <= bytes.size(); at += runtime::RecordStateEntry::kSize)
        groups.push_back(bytes[at + runtime::RecordStateEntry::kClassGroupAt]);
      it = cache_->blocks.emplace(place.block, std::move(groups)).first;
    }
    cache_->lastBlock = place.block;
    cache_->lastGroups = &it->second;
  }
  const std::string& groups = *cache_->lastGroups;
  if (static_cast<size_t>(place.slot) >= groups.size()) return kNoGroup;  // a short entry, or no file
  // Read as a signed byte, so the result lies in -128..127, the range GroupText has texts for.
  return static_cast<int8_t>(groups[static_cast<size_t>(place.slot)]);
}

void LendingRecordLookups::GradeClass(const std::u16string& userId, std::u16string& grade, std::u16string& classText) {
  // Copies the texts, so the caller's strings do not depend on the cache.
  const auto [g, k] = GradeClassOf(userId);
  grade = g;
  classText = k;
}

// The returned views point into the cache and stay valid as long as this object lives, even when
// further users are added.
std::pair<std::u16string_view, std::u16string_view> LendingRecordLookups::GradeClassOf(std::u16string_view userId) {
  auto read = [userId] {
    Cache::GradeClassTexts texts;
    (void)loans::ReadBorrowerGradeClass(userId, texts.first, texts.second);
    // Missing values become "0", so an unknown borrower still gives filled fields; that answer is
    // kept too.
    if (texts.first.empty()) texts.first = u"0";
    if (texts.second.empty()) texts.second = u"0";
    return texts;
  };
  const Cache::GradeClassTexts* texts = nullptr;
  int64_t number = 0;
  // Just ids of exactly ten digits go by number. With a fixed length, leading zeros cannot make
  // two different ids equal, as "12" and "0012" would be, and the value fits easily into 64 bits.
  // For any other id the half-built number is ignored.
  const bool digits = userId.size() == 10 && std::all_of(userId.begin(), userId.end(), [&number](char16_t u) {
                        number = number * 10 + (u - u'0');
                        return u >= u'0' && u <= u'9';
                      });
  if (digits) {
    texts = cache_->FindUser(number);
    if (texts == nullptr) texts = cache_->AddUser(number, read());
  } else {
    const std::u16string key(userId);
    auto it = cache_->otherUsers.find(key);
    if (it == cache_->otherUsers.end()) it = cache_->otherUsers.emplace(key, read()).first;
    texts = &it->second;
  }
  return {texts->first, texts->second};
}

namespace {

// The comma-text split of a history line into exactly four fields: a
// line of plain units (no blank, control character or double quote, as
// the V4 lines are) splits at its commas alone; any other goes the whole
// rule's way, into `owned`. False for any other number of fields.
bool SplitFour(std::u16string_view line, std::array<std::u16string_view, 4>& fields,
               std::vector<std::u16string>& owned) {
  if (line.empty()) return false;
  const bool plain = std::none_of(line.begin(), line.end(), [](char16_t u) { return u <= u' ' || u == u'"'; });
  if (!plain) {
    // The fields point into `owned` in this case, so it has to outlive them and stay unchanged
    // while they are used.
    owned = text::SplitCommaText(line);
    if (owned.size() != 4) return false;
    for (size_t i = 0; i < 4; ++i) fields[i] = owned[i];
    return true;
  }
  for (size_t i = 0;; ++i) {
    const size_t comma = line.find(u',');
    // The fourth field is the rest of the line and may hold no further comma. "a,b,c,d" passes,
    // "a,b,c," passes with an empty last field, and "a,b,c" or "a,b,c,d,e" fails.
    if (i == 3) {
      fields[i] = line;
      return comma == std::u16string_view::npos;
    }
    if (comma == std::u16string_view::npos) return false;
    fields[i] = line.substr(0, comma);
    line.remove_prefix(comma + 1);
  }
}

// The decimal texts of the class groups a state byte can hold.
const std::u16string& GroupText(int group) {
  static const std::vector<std::u16string> texts = [] {
    std::vector<std::u16string> t;
    for (int g = -128; g < 128; ++g) t.push_back(text::IntToText(g));
    return t;
  }();
  // Shifted by 128 to start the index at 0: group 10 is entry 138. The table lives on, so a view
  // of the text stays valid.
  return texts[static_cast<size_t>(std::clamp(group, -128, 127) + 128)];
}

}  // namespace

namespace {

// loans::DayOfSchoolYearText of a date text, from a table: the day of a
// date above 0 depends on its month and day alone.
std::u16string_view DayText(std::u16string_view dateText) {
  static const std::vector<std::u16string> days = [] {
    std::vector<std::u16string> t(10000);
    // Year 1 is put in front of each month and day: entry 405 is made from 10405 and later serves
    // 20170405.
    for (int32_t mmdd = 0; mmdd < 10000; ++mmdd) t[static_cast<size_t>(mmdd)] = loans::DayOfSchoolYearText(10000 + mmdd);
    return t;
  }();
  const int64_t date = loans::DecimalValue(dateText);
  // An empty text for a date that is not above 0 or does not fit 32 bits; the table covers
  // neither.
  if (date <= 0 || date > INT32_MAX) return {};
  return days[static_cast<size_t>(date % 10000)];
}

// Each history line of one month file, as ReadV4LendingRecords reads it,
// given to `each` as its eight fields (views valid for the call). The
// count, -1 no file, -2 it cannot be read.
template <typename F>
int ForEachV4LendingRecord(std::u16string_view path, LendingRecordLookups& lookups,
                           const std::function<void()>& progress, F&& each) {
  if (!There(path)) return -1;
  std::string bytes;
  if (fs::ReadFile(path, bytes) < 0) return -2;
  // An odd last byte is half a unit and is dropped: 7 bytes are read as 6.
  std::u16string units = text::FromUtf16Le(std::string_view(bytes).substr(0, bytes.size() & ~size_t{1}));
  bytes = std::string();
  // The plain fields are views into `units`, which therefore must not change until the loop is
  // over.
  std::u16string_view rest(units);
  // A month saved with a byte-order mark would read it into its first kind.
  if (!rest.empty() && rest.front() == u'\uFEFF') rest.remove_prefix(1);
  std::array<std::u16string_view, 4> f;
  std::vector<std::u16string> owned;
  int count = 0;
  bool more = true;
  while (more) {
    // One wide read: up to a line feed, at most kMaxLineUnits units.
    const size_t feed = rest.substr(0, kMaxLineUnits).find(u'\n');
    // Without a line feed the piece ends at the limit or at the end of the text.
    size_t take = feed != std::u16string_view::npos ? feed + 1 : std::min(rest.size(), kMaxLineUnits);
    // A piece under the limit without a line feed is the last. After a final line feed one more
    // round follows with an empty piece, just as CountLineReads counts it.
    if (feed == std::u16string_view::npos && take < kMaxLineUnits) more = false;
    std::u16string_view line = rest.substr(0, take);
    rest.remove_prefix(take);
    if (progress) progress();
    while (!line.empty() && (line.back() == u'\n' || line.back() == u'\r')) line.remove_suffix(1);
    // Pieces without exactly four fields, empty ones included, are left out of the count, though
    // progress was already reported for them.
    if (!SplitFour(line, f, owned)) continue;
    const std::u16string_view day = DayText(f[2]);
    const auto [grade, classNumber] = lookups.GradeClassOf(f[3]);
    each(loans::LoanHistoryFields{f[0], f[1], f[2], day, f[3], grade, classNumber, GroupText(lookups.ClassGroup(f[1]))});
    ++count;
  }
  return count;
}

}  // namespace

int ReadV4LendingRecords(std::u16string_view path, LendingRecordLookups& lookups,
                         std::vector<loans::LoanHistoryLine>& lines, const std::function<void()>& progress) {
  lines.clear();
  return ForEachV4LendingRecord(path, lookups, progress, [&lines](const loans::LoanHistoryFields& f) {
    // The views end with the call, so each field is copied into a string of its own.
    lines.push_back({std::u16string(f[0]), std::u16string(f[1]), std::u16string(f[2]), std::u16string(f[3]),
                     std::u16string(f[4]), std::u16string(f[5]), std::u16string(f[6]), std::u16string(f[7])});
  });
}

namespace {
StepResult ConvertLendingDataUnsettled(StepContext& c, fs::WriteBatch& batch) {
  RunState& state = c.state;
  V4LendingStateReader reader;
  int failure = 0;
  // Keeps the first code only; later failures do not replace it, and the work goes on.
  auto fail = [&](int code) {
    if (failure == 0) failure = code;
  };
  c.log(u"◇貸出データコンバート開始");
  c.log(u"　　・館全体の貸出データ");
  for (int32_t y = 2000; y <= state.SchoolYear; ++y) {
    const std::u16string in = std::u16string(kLendingFolder) + u"\\kasiinfo." + text::IntToText(y);
    // Years without a file are passed over and are no failure.
    if (!fs::FileExists(in)) continue;
    std::string bytes;
    if (fs::ReadFile(in, bytes) < 0) {
      fail(-2);
      continue;
    }
    if (bytes.size() < kInfoSize) continue;
    const std::string out = LoanCountersOf(bytes).Encode();
    const int rc = batch.Write(u"\\BXGYO\\KASITOUKEI41\\kasi_info." + text::IntToText(y), out);
    if (rc != fs::kOk) {
      fail(rc);
      continue;
    }
    c.log(u"　　　　" + text::IntToText(y) + u" 年度");
  }
  c.log(u"　　・本への貸出データ");
  runtime::BookLoanStateWriter writer;
  int32_t count = 0;
  std::u16string bib, holding;
  const int32_t keys = state.LBkasizfzd.Count();
  for (int32_t i = 0; i < keys; ++i) {
    c.pump();
    c.progress(i + 1, keys);
    const int32_t key = LeadingNumber(state.LBkasizfzd[i]);
    const int32_t f = key / 1000, b = key % 1000;
    V4LendingState record;
    // A record that cannot be read is passed over without failing the step.
    if (ReadV4LendingState(state, reader, f, b, 1, record) < 0) continue;
    (void)ReadV4BibRecord(f, b, bib);
    // The same choice as in the bibliographic step, so the loan state lands on the number the book
    // got there: the bibliographic text first, the holding text if that gives none.
    std::u16string number = PickV4RecordNumber(bib);
    if (number.empty()) {
      (void)ReadV4HoldingRecord(f, b, holding);
      number = PickV4RecordNumber(holding);
    }
    const int32_t r = LeadingNumber(number);
    if (r < 1 || r > 999999) {
      c.log(u"　　　　登録番号不一致エラー　" + number);
      continue;
    }
    // Stored under the registration number, not under the V4 key.
    const int rc = writer.Write(r, record.LoanState());
    if (rc != 0) {
      fail(rc);
      continue;
    }
    ++count;
  }
  c.log(u"　　　　貸出データ変換数=" + text::IntToText(count));
  c.log(u"◆貸出データコンバート終了");
  return {failure, failure != 0};
}
}  // namespace

StepResult ConvertLendingData(StepContext& c) {
  return Settled([&c](fs::WriteBatch& batch) { return ConvertLendingDataUnsettled(c, batch); });
}

int32_t ConvertUserFolder(StepContext& c, fs::WriteBatch& batch, int32_t base, std::u16string_view yearGroup, std::u16string_view folder,
                          bool& failed, int32_t& done) {
  // Built the same way as in ForEachStudentName, with the offset and the year group supplied by
  // the caller.
  const std::u16string prefix = text::IntToText(int64_t{c.state.SchoolNumber} + base) + std::u16string(yearGroup);
  const std::unordered_set<std::u16string> names = NamesIn(folder, fs::ListKind::kBoth);
  int32_t count = 0;
  for (int serial = 1; serial <= kLastSerial; ++serial) {
    const std::u16string id = prefix + text::ZeroPad(serial, 4);
    if (names.count(id) == 0) continue;
    c.pump();
    // `done` belongs to the caller and runs on across the folders. It rises for each name found,
    // even if the record is skipped below.
    c.progress(++done, c.state.UserCount);
    // Only a well-formed id names a record; any other stays where it is.
    const std::u16string path = runtime::BorrowerRecordPath(id);
    if (path.empty()) continue;
    runtime::BorrowerRecord record;
    if (runtime::LoadBorrowerRecord(path, record) != 0) {
      failed = true;  // never written over after a failed read
      continue;
    }
    // An empty record is left as it is and not counted.
    if (record.lines.Count() == 0) continue;
    runtime::BorrowerRecord kept;
    int32_t grade = 0, classNumber = 0, number = 0;
    for (const std::u16string& line : record.lines.Lines()) {
      if (line.empty()) continue;
      const std::vector<std::u16string> f = text::SplitCommaText(line);
      if (f.size() < 2) continue;
      const int32_t key = text::ToIntC(f[0]);
      // Lines with a key above 10 are dropped; those up to 10 are kept word for word. Of repeated
      // keys 4, 5 or 6 the last one sets the value.
      if (key > 10) continue;
      if (key == 4) grade = text::ToIntC(f[1]);
      if (key == 5) classNumber = text::ToIntC(f[1]);
      if (key == 6) number = text::ToIntC(f[1]);
      kept.lines.Add(line);
    }
    // Grade 3, class 2 and number 15 give the line "13,2,15". It needs all three above 0. A
    // repeated run drops that line as key 13 and builds the same one again from keys 4 to 6.
    if (grade > 0 && classNumber > 0 && number > 0)
      kept.lines.Add(text::IntToText(int64_t{grade} + 10) + u"," + text::IntToText(classNumber) + u"," + text::IntToText(number));
    // If no line survives, the stored record is not replaced by an empty one.
    if (kept.lines.Count() == 0) continue;
    if (runtime::SaveBorrowerRecord(path, kept, batch) != 0) {
      failed = true;
      continue;
    }
    ++count;
  }
  return count;
}

namespace {
StepResult ConvertUsersUnsettled(StepContext& c, fs::WriteBatch& batch) {
  c.log(u"◇ユーザーデータコンバート開始");
  c.log(u"　　（変換は生徒ﾃﾞｰﾀのみ）");
  int32_t total = 0, done = 0;
  bool failed = false;
  for (int yy = 0; yy < kYearGroups; ++yy) {
    const std::u16string folder = StudentFolder(yy);
    if (!fs::DirectoryExists(folder)) continue;
    const int32_t n = ConvertUserFolder(c, batch, 1000, YearGroupText(yy), folder, failed, done);
    total += n;
    c.log(u"　　・ S" + YearGroupText(yy) + u"  変換数=" + text::IntToText(n));
  }
  c.log(u"◆ユーザーデータコンバート終了");
  // Without a failure the code is the number of converted records, so a positive value here is a
  // success.
  return {failed ? -1 : total, failed};
}
}  // namespace

StepResult ConvertUsers(StepContext& c) {
  return Settled([&c](fs::WriteBatch& batch) { return ConvertUsersUnsettled(c, batch); });
}

namespace {
// Works in a fixed order: probe the V4 months, delete the old history, then append. Appending
// without the deletion would double the lines on a repeated run.
StepResult ConvertLendingRecordsUnsettled(StepContext& c) {
  RunState& state = c.state;
  c.log(u"◇貸出記録データコンバート開始");
  c.log(u"　　・◇貸出記録データAB");
  // The frame logs a failure's code.
  auto end = [&](int code) -> StepResult {
    c.log(u"◆貸出記録データコンバート終了");
    return {code, code != 0};
  };
  // Nothing is cleared unless every month there can be read again.
  for (int y = state.FirstKeptYear; y <= state.LastKeptYear; ++y) {
    if (!fs::DirectoryExists(std::u16string(kMonthFolder) + text::IntToText(y))) continue;
    for (int m : kMonths) {
      const std::u16string path = MonthFile(y, m);
      if (!There(path)) continue;
      fs::RecordFile probe;
      // Leaves before anything was deleted, so the old history is still complete.
      if (probe.Open(path) != fs::kOk) return end(-2);
    }
  }
  // The months whose old history could not be cleared are not appended to.
  // A year without V4 months keeps its history: nothing would rebuild it.
  std::vector<std::pair<int, int>> stuck;
  int failure = 0;
  for (char16_t ab : {u'A', u'B'}) {
    for (int y = state.FirstKeptYear; y <= state.LastKeptYear; ++y) {
      if (!fs::DirectoryExists(std::u16string(kMonthFolder) + text::IntToText(y))) continue;
      if (!fs::DirectoryExists(u"\\BXGYO\\KASIKIROKU_" + std::u16string(1, ab) + u"\\" + text::IntToText(y))) continue;
      for (int m : kMonths) {
        const std::u16string path = HistoryFile(ab, y, m);
        if (!There(path)) continue;
        if (!fs::FileExists(path) || fs::DeleteFile(path) != fs::kOk) {
          // One stuck file in A or B bars the month for both trees, so the two do not drift apart.
          stuck.emplace_back(y, m);
          if (failure == 0) failure = -3;
        }
      }
    }
  }
  // Takes lastRegistration from the base record read earlier; if it were 0, ClassGroup would
  // answer 10 for each book.
  LendingRecordLookups lookups(state.catalogue.lastRegistration);
  LoanHistoryMonth month;
  int32_t read = 0;
  const std::function<void()> progress = [&] {
    c.pump();
    c.progress(++read, state.LendingRecordCount);
  };
  for (int y = state.FirstKeptYear; y <= state.LastKeptYear; ++y) {
    if (!fs::DirectoryExists(std::u16string(kMonthFolder) + text::IntToText(y))) continue;
    (void)fs::CreateDirectoriesDurable(u"\\BXGYO\\KASIKIROKU_A\\" + text::IntToText(y));
    (void)fs::CreateDirectoriesDurable(u"\\BXGYO\\KASIKIROKU_B\\" + text::IntToText(y));
    int32_t months = 0;
    for (int m : kMonths) {
      // One buffer serves all months, so the lines of the previous month have to go first.
      month.Clear();
      const int n = ForEachV4LendingRecord(MonthFile(y, m), lookups, progress,
                                           [&month](const loans::LoanHistoryFields& f) { month.Add(f); });
      // A missing month (-1) is normal and no failure, and a month without usable lines creates no
      // history file.
      if (n == -2 && failure == 0) failure = -2;
      if (n <= 0) continue;
      // Tested after the read, so the progress count still includes the lines of a stuck month.
      if (std::find(stuck.begin(), stuck.end(), std::make_pair(y, m)) != stuck.end()) continue;
      const int a = month.AppendLines(HistoryFile(u'A', y, m));
      const int b = month.AppendRecords(HistoryFile(u'B', y, m));
      // Both appends have run by now; the month counts only if both worked, and a failure does not
      // hold up the next month.
      if (a != 0 || b != 0) {
        if (failure == 0) failure = -1;
        continue;
      }
      ++months;
    }
    // The logged number counts months, not lines.
    c.log(u"　　　　" + text::IntToText(y) + u"年度 変換数=" + text::IntToText(months));
  }
  return end(failure);
}
}  // namespace

StepResult ConvertLendingRecords(StepContext& c) {
  return Settled([&c](fs::WriteBatch&) { return ConvertLendingRecordsUnsettled(c); });
}

}  // namespace convert::v4

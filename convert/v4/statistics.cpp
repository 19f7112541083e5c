/*
 * Turns the V4 lending counts into this version's statistics files in four parts: per book, per
 * day, per user and month, and per user still outstanding. Each part reads whole source records,
 * passes every count through one limit check that also tracks the largest accepted value, and
 * hands its files to a write batch shared by all parts. A failure is remembered but does not stop
 * the rest; the first one decides the result after the batch is closed. Separate functions
 * estimate the number of progress steps and delete earlier results, and neither is called by the
 * conversion itself.
 */
#include "convert/v4/statistics.h"

#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "loans/circulation/school_year.h"
#include "platform/fs/files.h"
#include "platform/text/c_number.h"
#include "platform/text/search.h"
#include "platform/text/string_list.h"
#include "runtime/files/little_endian.h"
#include "runtime/records/loan_statistics.h"
#include "runtime/records/record_address.h"

namespace convert::v4 {
namespace {

namespace rt = runtime;

constexpr int kFirstStatisticsYear = 2010;
// Later than kFirstStatisticsYear on purpose of the loops in Books: block files are deleted from
// 2010 on, but written only from 2018 on.
constexpr int kFirstBookYear = 2018;
constexpr int kFirstResetYear = 2001;
constexpr int kStockFiles = 1000;
constexpr int kBookEntry = 12;
constexpr int kBookEntries = 1000;
// The parts of a day record fill it exactly: staff at 0..21, general users at 22..43, then
// students from 44 in 11 blocks of 1188 bytes, 44 + 11 x 1188 = 13112. A changed offset must keep
// this sum.
constexpr int kDayRecord = 13112;
// Twelve months of 31 slots, 12 x 31 = 372, and one record more. Record i stands for month i / 31
// + 1 and day i % 31 + 1, whatever the real length of the month.
constexpr int kDayRecords = 373;
// Record 372 would map to 1 January's slot and replace its file.
constexpr int kOverflowRecord = 372;
constexpr int kGeneralDayAt = 22;
constexpr int kStaffDayAt = 0;
constexpr int kStudentDayAt = 44;
constexpr int kUserRecord = 512;
// A record's place in the file is the user number, so the numbers read are 0..2000.
constexpr int kUserRecords = 2001;

constexpr std::u16string_view kSourceStatistics = u"\\BXGYO\\KASITOUKEI";
constexpr std::u16string_view kBorrowers = u"\\BXGYO\\KASIDASI";

std::u16string Yy(int year) { return text::ZeroPad(year % 100, 2); }

std::u16string SourceYear(int y) { return std::u16string(kSourceStatistics) + u"\\" + text::IntToText(y); }
std::u16string TtkPath(int y, int n) { return SourceYear(y) + u"\\ttk" + text::IntToText(n); }
std::u16string KtoukeiPath(int y) { return SourceYear(y) + u"\\Ktoukei"; }
std::u16string StockPath(int n) { return u"\\BXDAT\\SENTORY\\Sentory" + text::IntToText(n); }

// The V4 per-user folders and their users' borrower records.
struct UserSource {
  std::u16string folder;    // "E00", "T00", "S18"
  std::u16string idPrefix;  // "3041", "2041", "104118"
  int digits = 6;           // of the user number in the id
  std::u16string FilePath() const { return std::u16string(kBorrowers) + u"\\" + folder + u"\\userkasi.bxi"; }
  // Prefix and padded number together make ten characters for every kind: user 7 of school 41 is
  // 3041000007 as a general user and 1041180007 as a student who entered in 2018. A change to a
  // prefix's length needs the matching change in digits.
  std::u16string RecordPath(int j) const {
    return std::u16string(kBorrowers) + u"\\" + folder + u"\\" + idPrefix + text::ZeroPad(j, digits);
  }
};
UserSource GeneralSource(const RunState& s) { return {u"E00", text::IntToText(s.SchoolNumber + 3000), 6}; }
UserSource StaffSource(const RunState& s) { return {u"T00", text::IntToText(s.SchoolNumber + 2000), 6}; }
UserSource StudentSource(const RunState& s, int e) {
  return {u"S" + Yy(e), text::IntToText(s.SchoolNumber + 1000) + Yy(e), 4};
}

// Whole records of a source, at most `most`: the count, fs::kNotFound when
// missing, fs::kCannotOpen when there but not readable.
int ReadRecords(std::u16string_view path, int size, int most, std::string& bytes) {
  // Cleared before any return, because callers reuse one buffer for many files and must not meet
  // the last file's records after a missing one.
  bytes.clear();
  if (fs::DirectoryExists(path)) return fs::kCannotOpen;  // a folder in the file's place
  if (!fs::FileExists(path)) return fs::kNotFound;
  const int rc = fs::ReadAt(path, 0, static_cast<int64_t>(size) * most, bytes);
  if (rc < 0) return fs::kCannotOpen;
  // An incomplete record at the end is not counted, though its bytes stay in the buffer: 1030
  // bytes of 512-byte records give 2. Callers must index by this count and not by the buffer's
  // size. An empty file gives 0, which is not an error.
  return static_cast<int>(bytes.size()) / size;
}

// The records of a per-user file whose user has a borrower record.
std::vector<int> UsersWithRecords(const UserSource& u, int records) {
  // The list holds record numbers in rising order, with gaps where a user has no borrower record.
  // It costs one file lookup per record, up to 2001 for one source.
  std::vector<int> users;
  for (int j = 0; j < records; ++j)
    if (fs::FileExists(u.RecordPath(j))) users.push_back(j);
  return users;
}

// Takes a byte offset, not an element index. Callers stay inside the data by using only records
// that ReadRecords counted as whole.
int16_t I16(const std::string& b, size_t at) { return rt::le::I16(std::span<const char>(b.data(), b.size()), at); }

// Files named prefix + 0..last (decimal, no leading zeros) in a folder.
int DeleteNumbered(std::u16string_view folder, std::u16string_view prefix, int last) {
  // A folder that is not there has nothing to delete and counts as success. After a failed
  // deletion the loop goes on with the other names, and the first failure's code is returned.
  if (!fs::DirectoryExists(folder)) return 0;
  int rc = 0;
  for (const std::u16string& name : fs::List(folder, std::u16string(prefix) + u"*")) {
    const std::u16string_view tail = std::u16string_view(name).substr(prefix.size());
    // Accepts only names the conversion could have written itself: with the prefix Tbook_, Tbook_7
    // and Tbook_120 go on to the next test, while Tbook_, Tbook_07 and Tbook_1000 are left alone.
    // At most three characters also keeps the number parsed below small.
    if (tail.empty() || tail.size() > 3 || (tail.size() > 1 && tail[0] == u'0')) continue;
    bool digits = true;
    for (char16_t ch : tail) digits = digits && ch >= u'0' && ch <= u'9';
    if (!digits || text::ToIntC(tail) > last) continue;
    const int d = fs::DeleteFile(std::u16string(folder) + u"\\" + name);
    if (d != fs::kOk && rc == 0) rc = d;
  }
  return rc;
}

// One conversion run. It borrows the statistics object, the context and the batch, so all three
// must outlive it; the position, the first failure and the cached stock lists carry over from part
// to part.
class Run {
 public:
  Run(LendingStatistics& stats, StepContext& c, fs::WriteBatch& batch) : stats_(stats), c_(c), s_(c.state), batch_(batch) {}

  void Books();
  void Daily();
  void Yearly();
  void Outstanding();
  bool Failed() const { return failed_; }
  // The first failure's code.
  int Code() const { return code_; }

 private:
  void Log(std::u16string_view line) { c_.log(line); }
  // Called once for each record or user handled, also for one that is skipped afterwards, so the
  // position keeps moving through data that yields no file. The pump follows each report.
  void Step() {
    c_.progress(++position_, s_.StatisticsCount);
    c_.pump();
  }
  // Only the first code is kept, and one that is not negative becomes -1, so Code() is below 0
  // whenever Failed() is true.
  void Failure(int code) {
    if (!failed_) code_ = code < 0 ? code : -1;
    failed_ = true;
  }
  // A value within its limit, raising the kind's maximum.
  int16_t Kept(int32_t v, int32_t limit, StatisticsKind kind) {
    // The limit itself is already too much: with a limit of 50, 49 is kept and 50 becomes 0. A
    // value out of range is dropped, not cut down to the limit, and does not raise the maximum.
    // The cast loses nothing, since callers pass 16-bit or single-byte numbers.
    if (v < 1 || v >= limit) return 0;
    int32_t& m = stats_.maxima[static_cast<size_t>(kind)];
    if (v > m) m = v;
    return static_cast<int16_t>(v);
  }
  bool Write(std::u16string_view path, const std::string& bytes) {
    // Held back by the step's batch, durable at its close.
    const int rc = batch_.Write(path, bytes);
    if (rc != fs::kOk) Failure(rc);
    return rc == fs::kOk;
  }
  // Folders are made at once and not through the batch. Callers leave out the files meant for a
  // folder that could not be made, and the run is marked as failed.
  bool MakeFolder(std::u16string_view path) {
    const int rc = fs::CreateDirectoriesDurable(path);
    if (rc != fs::kOk) Failure(rc);
    return rc == fs::kOk;
  }
  void SaveDayList(const text::StringList& list, std::u16string_view name) {
    // A side list under the working folder: no program reads it.
    (void)fs::SaveStringList(name, list);
  }
  const std::string* Stock(int n);
  int32_t BookYear(int y);
  int32_t DailyKind(int y, const std::string& source, int records, bool staff);
  int32_t StudentDaily(int y, int e, const std::string& source, int records);
  int32_t UserYear(const UserSource& u, std::u16string_view kindFolder, int32_t limit, StatisticsKind kind);
  void StudentYear(int y, int g);
  // `entranceYear` 0 for general users and staff.
  int32_t UserOutstanding(const UserSource& u, std::u16string_view kindFolder, int32_t limit, StatisticsKind kind,
                          int entranceYear = 0);

  LendingStatistics& stats_;
  StepContext& c_;
  const RunState& s_;
  fs::WriteBatch& batch_;
  int32_t position_ = 0;
  bool failed_ = false;
  int code_ = 0;
  // Each stock entry list read once: empty for a missing one.
  std::vector<std::optional<std::string>> stock_ = std::vector<std::optional<std::string>>(kStockFiles);
  // Kept apart from stock_ so that an unreadable list is neither tried again nor taken for a
  // missing one, which is stored as an empty string.
  std::vector<bool> stockUnreadable_ = std::vector<bool>(kStockFiles);
};

// Gives a pointer into stock_, valid for the life of the run because the vector is never resized.
// It is null only for a list that is there but cannot be read; that failure is recorded once, and
// later years get null straight away.
const std::string* Run::Stock(int n) {
  std::optional<std::string>& slot = stock_[static_cast<size_t>(n)];
  if (stockUnreadable_[static_cast<size_t>(n)]) return nullptr;
  if (!slot) {
    std::string bytes;
    // A missing list names no book; it is not made under the source folders.
    const int rc = ReadRecords(StockPath(n), 4, kBookEntries, bytes);
    if (rc == fs::kCannotOpen) {
      stockUnreadable_[static_cast<size_t>(n)] = true;
      Failure(-3);
      return nullptr;
    }
    slot = std::move(bytes);
  }
  return &*slot;
}

int32_t Run::BookYear(int y) {
  struct Block {
    std::string bytes = std::string(rt::BookLoanStats::kFileSize, '\0');
    int32_t entries = 0;
  };
  // The blocks are collected in memory until all ttk files of the year are read, because the books
  // of one block may come from several of them. Writing after each ttk file would replace a block
  // with only part of its books.
  std::map<int, Block> blocks;
  std::string ttk;
  for (int n = 0; n < kStockFiles; ++n) {
    const int entries = ReadRecords(TtkPath(y, n), kBookEntry, kBookEntries, ttk);
    if (entries == fs::kCannotOpen) Failure(entries);
    if (entries <= 0) continue;
    const std::string* stock = nullptr;
    for (int i = 0; i < entries; ++i) {
      Step();
      // The list is fetched at the first entry, so a stock list is not opened for a ttk file
      // without whole entries.
      if (i == 0) stock = Stock(n);
      if (!stock) continue;
      rt::BookLoanStats record;
      for (int k = 0; k < 12; ++k)
        record.months[static_cast<size_t>(k)] =
            Kept(static_cast<uint8_t>(ttk[static_cast<size_t>(kBookEntry * i + k)]), stats_.thresholds.book,
                 StatisticsKind::kBook);
      // Entry i of ttk n belongs to the book whose registration number is entry i of stock list n.
      // Entry 2 needs bytes 8..11, so a list shorter than 12 bytes gives 0 and the entry is passed
      // over. Kept has run by then, so such an entry can still raise the book maximum.
      const int32_t r = static_cast<size_t>(4 * i + 4) <= stock->size() ? rt::le::I32(*stock, 4 * i) : 0;
      // A number outside 1..999999 names no block file of the catalogue.
      if (!rt::IsRegistrationNumber(r)) continue;
      const rt::RecordPlace place = rt::PlaceOf(r);
      Block& b = blocks[place.block];
      // Overwrites the slot in place, which keeps the block at its full file size as long as
      // Encode gives kSize bytes. If a registration number comes twice in a year, the later
      // entry's months stay.
      b.bytes.replace(static_cast<size_t>(rt::BookLoanStats::kSize * place.slot), rt::BookLoanStats::kSize,
                      record.Encode());
      ++b.entries;
    }
  }
  // The entries of a block count only when its file was accepted by the batch.
  int32_t count = 0;
  for (const auto& [block, b] : blocks)
    if (Write(rt::BookLoanStatsPath(y, block), b.bytes)) count += b.entries;
  return count;
}

void Run::Books() {
  Log(u"　　・本への貸出統計データ");
  // Each part resets just its own maxima, so running a single part leaves the values the other
  // parts found earlier.
  stats_.maxima[static_cast<size_t>(StatisticsKind::kBook)] = 0;
  // Deleting comes before writing: a block that gets no book this time is not written again, and
  // its old file would otherwise remain among the new ones.
  for (int y = kFirstStatisticsYear; y <= s_.SchoolYear; ++y) {
    const int rc = DeleteNumbered(rt::LoanStatisticsYearFolder(y), u"Tbook_", 999);
    if (rc != 0) Failure(rc);
  }
  for (int y = kFirstBookYear; y <= s_.SchoolYear; ++y) {
    if (!fs::DirectoryExists(SourceYear(y))) continue;
    if (!MakeFolder(rt::LoanStatisticsYearFolder(y))) continue;
    Log(u"　　　　" + text::IntToText(y) + u"年度の変換数=" + text::IntToText(BookYear(y)));
  }
}

// One day record's counts of a kind, kept under the limit: the file when
// the raw total is above 0, and the day list's line.
int32_t Run::DailyKind(int y, const std::string& source, int records, bool staff) {
  const std::u16string folder = staff ? rt::StaffFolderName() : rt::GeneralFolderName();
  if (!MakeFolder(rt::DailyLoanStatsFolder(y, folder))) return 0;
  const int32_t limit = staff ? stats_.thresholds.dailyStaff : stats_.thresholds.dailyGeneral;
  const StatisticsKind kind = staff ? StatisticsKind::kDailyStaff : StatisticsKind::kDailyGeneral;
  const size_t at = staff ? kStaffDayAt : kGeneralDayAt;
  text::StringList list;
  int32_t written = 0;
  for (int i = 0; i < records; ++i) {
    Step();
    if (i == kOverflowRecord) continue;
    // Builds the date as a number of the form year, month, day. In 2020, record 100 has 100 / 31 =
    // 3 and 100 % 31 = 7, so it is month 4, day 8, and 20200408 is passed on.
    const int d = loans::DayOfSchoolYear(y * 10000 + (i / 31 + 1) * 100 + i % 31 + 1);
    rt::DailyLoanStats out;
    int32_t raw = 0, accepted = 0;
    for (int c = 0; c < rt::DailyLoanStats::kGroups; ++c) {
      const int16_t v = I16(source, static_cast<size_t>(kDayRecord) * i + at + 2 * c);
      raw += v;
      out.counts[static_cast<size_t>(c)][0] = Kept(v, limit, kind);
      accepted += out.counts[static_cast<size_t>(c)][0];
    }
    // Accepted and raw totals stand side by side so that dropped counts show: with a limit of 100,
    // counts of 30 and 120 give 30 accepted and 150 raw.
    list.Add(text::IntToText(d) + u"," + text::IntToText(accepted) + u"," + text::IntToText(raw));
    out.total = static_cast<int16_t>(accepted);
    // The raw total decides, not the accepted one. A day whose counts were all over the limit
    // still gets a file, filled with zeros, while a day without loans gets none.
    if (raw > 0 && Write(rt::DailyLoanStatsPath(y, folder, d), out.Encode())) ++written;
  }
  SaveDayList(list, text::IntToText(y) + (staff ? u"_T.txt" : u"_E.txt"));
  return written;
}

int32_t Run::StudentDaily(int y, int e, const std::string& source, int records) {
  const int grade = y - e + 1;
  // Leaves before any step or folder when the entrance year lies after y or the students are past
  // the grades kept. The bound of 12 also protects the offsets below, as a group block has 12
  // grades of 99 bytes, 1188 in all.
  if (grade < 1 || grade > s_.YearsKept || grade > 12) return 0;
  const std::u16string folder = rt::StudentFolderName(e);
  if (!MakeFolder(rt::DailyLoanStatsFolder(y, folder))) return 0;
  text::StringList list;
  int32_t written = 0;
  for (int i = 0; i < records; ++i) {
    Step();
    if (i == kOverflowRecord) continue;
    const int d = loans::DayOfSchoolYear(y * 10000 + (i / 31 + 1) * 100 + i % 31 + 1);
    rt::DailyLoanStats out;
    int32_t raw = 0, accepted = 0;
    // Group c lies 1188 bytes further on for each c, and room r is one byte within the grade's 99.
    // For students of 2018 in 2020 the grade is 3, so group 1, room 4 is at 44 + 198 + 1188 + 4 =
    // 1434 of the record.
    const size_t base = static_cast<size_t>(kDayRecord) * i + kStudentDayAt + 99 * static_cast<size_t>(grade - 1);
    for (int c = 0; c < rt::DailyLoanStats::kGroups; ++c) {
      for (int r = 0; r < rt::DailyLoanStats::kRooms; ++r) {
        const int32_t v = static_cast<uint8_t>(source[base + 1188 * static_cast<size_t>(c) + r]);
        raw += v;
        const int16_t kept = Kept(v, stats_.thresholds.dailyStudents, StatisticsKind::kDailyStudents);
        out.counts[static_cast<size_t>(c)][static_cast<size_t>(r)] = kept;
        accepted += kept;
      }
    }
    list.Add(text::IntToText(d) + u"," + text::IntToText(accepted) + u"," + text::IntToText(raw));
    out.total = static_cast<int16_t>(accepted);
    if (raw > 0 && Write(rt::DailyLoanStatsPath(y, folder, d), out.Encode())) ++written;
  }
  SaveDayList(list, text::IntToText(y) + u"_S" + text::IntToText(e) + u".txt");
  return written;
}

void Run::Daily() {
  Log(u"　　・毎日の貸出統計データ");
  for (StatisticsKind k : {StatisticsKind::kDailyGeneral, StatisticsKind::kDailyStaff, StatisticsKind::kDailyStudents})
    stats_.maxima[static_cast<size_t>(k)] = 0;
  // One year's day file is read once and shared by the general, staff and student passes, which
  // only read it.
  std::string source;
  for (int y = kFirstStatisticsYear; y <= s_.SchoolYear; ++y) {
    const int records = ReadRecords(KtoukeiPath(y), kDayRecord, kDayRecords, source);
    if (records == fs::kNotFound) continue;
    // Unlike a missing file, an unreadable one does not skip the year: the failure is recorded,
    // and the log still shows the year with a count of 0.
    if (records < 0) Failure(records);
    if (!MakeFolder(rt::LoanStatisticsYearFolder(y))) continue;
    int32_t count = 0;
    if (records >= 0) {
      count += DailyKind(y, source, records, false);
      count += DailyKind(y, source, records, true);
      for (int e = s_.FirstKeptYear; e <= s_.SchoolYear; ++e) count += StudentDaily(y, e, source, records);
    }
    Log(u"　　　　" + text::IntToText(y) + u"年度の変換数=" + text::IntToText(count));
  }
}

// -1 when the per-user file is missing or cannot be read, else the users
// whose file was written.
int32_t Run::UserYear(const UserSource& u, std::u16string_view kindFolder, int32_t limit, StatisticsKind kind) {
  std::string bytes;
  const int records = ReadRecords(u.FilePath(), kUserRecord, kUserRecords, bytes);
  if (records == fs::kCannotOpen) Failure(records);
  if (records < 0) return -1;
  if (!MakeFolder(rt::UserYearLoanStatsFolder(s_.SchoolYear, kindFolder))) return 0;
  int32_t converted = 0;
  for (int j : UsersWithRecords(u, records)) {
    Step();
    rt::UserYearLoanStats out;
    // Twelve 16-bit counts at 26..49 of the user's record. This is the place StudentYear computes
    // for grade 1; general users and staff have no grade to shift it.
    for (int k = 0; k < 12; ++k)
      out.months[static_cast<size_t>(k)] = Kept(I16(bytes, static_cast<size_t>(kUserRecord) * j + 26 + 2 * k), limit, kind);
    if (Write(rt::UserYearLoanStatsPath(s_.SchoolYear, kindFolder, rt::UserNumberName(j)), out.Encode()))
      ++converted;
  }
  return converted;
}

// Statistics year y, g - 1 years before the school year: every entrance
// year whose students were in it, each on its own.
void Run::StudentYear(int y, int g) {
  std::string bytes;
  // Here i is the grade in the school year being converted. It starts at g because students in a
  // lower grade now had not yet entered in year y.
  for (int i = g; i <= s_.YearsKept && i <= 12; ++i) {
    // With school year 2020 and g = 3, y is 2018. Then i = 5 gives entrance year 2016 and grade 3
    // in 2018, whose months start at 2 + 24 x 3 = 74 in the user record.
    const int e = y + g - i, grade = i - g + 1;
    const UserSource u = StudentSource(s_, e);
    const int records = ReadRecords(u.FilePath(), kUserRecord, kUserRecords, bytes);
    if (records == fs::kCannotOpen) Failure(records);
    // One missing file ends only its own entrance year.
    if (records < 0) continue;
    const std::u16string folder = rt::StudentFolderName(e);
    if (!MakeFolder(rt::UserYearLoanStatsFolder(y, folder))) continue;
    int32_t count = 0;
    for (int j : UsersWithRecords(u, records)) {
      Step();
      rt::UserYearLoanStats out;
      for (int k = 0; k < 12; ++k)
        out.months[static_cast<size_t>(k)] =
            Kept(I16(bytes, static_cast<size_t>(kUserRecord) * j + 2 + 24 * grade + 2 * k),
                 stats_.thresholds.yearlyStudents, StatisticsKind::kYearlyStudents);
      if (Write(rt::UserYearLoanStatsPath(y, folder, rt::StudentNumberName(e, j)), out.Encode())) ++count;
    }
    // The grade in this line is i, the one in the school year being converted; the counts
    // themselves belong to the grade the students had in year y.
    Log(u"　　　　" + text::IntToText(y) + u"年度" + text::IntToText(i) + u"年生の変換数=" + text::IntToText(count));
  }
}

void Run::Yearly() {
  Log(u"　　・個人の貸出累計データ");
  const LoanThresholds& t = stats_.thresholds;
  stats_.maxima[static_cast<size_t>(StatisticsKind::kYearlyGeneral)] = 0;
  Log(u"　　　　一般利用者の変換数=" +
      text::IntToText(UserYear(GeneralSource(s_), rt::GeneralFolderName(), t.yearlyGeneral, StatisticsKind::kYearlyGeneral)));
  stats_.maxima[static_cast<size_t>(StatisticsKind::kYearlyStaff)] = 0;
  Log(u"　　　　職員の変換数=" +
      text::IntToText(UserYear(StaffSource(s_), rt::StaffFolderName(), t.yearlyStaff, StatisticsKind::kYearlyStaff)));
  stats_.maxima[static_cast<size_t>(StatisticsKind::kYearlyStudents)] = 0;
  // y and g must move together, since StudentYear works out the entrance years from y + g, which
  // stays at the school year plus 1.
  for (int y = s_.SchoolYear, g = 1; y >= s_.FirstKeptYear; --y, ++g) {
    if (!MakeFolder(rt::UserYearLoanStatsYearFolder(y))) continue;
    StudentYear(y, g);
  }
}

int32_t Run::UserOutstanding(const UserSource& u, std::u16string_view kindFolder, int32_t limit,
                             StatisticsKind kind, int e) {
  std::string bytes;
  const int records = ReadRecords(u.FilePath(), kUserRecord, kUserRecords, bytes);
  if (records == fs::kCannotOpen) Failure(records);
  if (records < 0) return -1;
  if (!MakeFolder(rt::UserOutstandingLoansFolder(kindFolder))) return 0;
  int32_t converted = 0;
  for (int j : UsersWithRecords(u, records)) {
    Step();
    rt::UserOutstandingLoans out;
    // The outstanding number is the single 16-bit value at 2, just before the monthly counts. A
    // number at or over the limit is written as 0, and the user still gets a file.
    out.outstanding = Kept(I16(bytes, static_cast<size_t>(kUserRecord) * j + 2), limit, kind);
    const std::u16string name = e != 0 ? rt::StudentNumberName(e, j) : rt::UserNumberName(j);
    if (Write(rt::UserOutstandingLoansPath(kindFolder, name), out.Encode())) ++converted;
  }
  return converted;
}

void Run::Outstanding() {
  Log(u"　　・個人の貸出残数データ");
  const LoanThresholds& t = stats_.thresholds;
  stats_.maxima[static_cast<size_t>(StatisticsKind::kOutstandingGeneral)] = 0;
  Log(u"　　　　一般利用者の変換数=" + text::IntToText(UserOutstanding(GeneralSource(s_), rt::GeneralFolderName(),
                                                               t.outstandingGeneral,
                                                               StatisticsKind::kOutstandingGeneral)));
  stats_.maxima[static_cast<size_t>(StatisticsKind::kOutstandingStaff)] = 0;
  Log(u"　　　　職員の変換数=" + text::IntToText(UserOutstanding(StaffSource(s_), rt::StaffFolderName(), t.outstandingStaff,
                                                         StatisticsKind::kOutstandingStaff)));
  stats_.maxima[static_cast<size_t>(StatisticsKind::kOutstandingStudents)] = 0;
  for (int e = s_.FirstKeptYear; e <= s_.SchoolYear; ++e) {
    const int32_t c = UserOutstanding(StudentSource(s_, e), rt::StudentFolderName(e), t.outstandingStudents,
                                      StatisticsKind::kOutstandingStudents, e);
    // A missing or unreadable source shows as -1 in this line, which sets it apart from an
    // entrance year whose users were all without a borrower record, shown as 0.
    Log(u"　　　　" + text::IntToText(e) + u"年度入学生徒の変換数=" + text::IntToText(c));
  }
}

// The users of a per-user file that have a borrower record; 0 when it is
// missing or cannot be read.
int32_t CountUsers(const UserSource& u) {
  std::string bytes;
  const int records = ReadRecords(u.FilePath(), kUserRecord, kUserRecords, bytes);
  return records > 0 ? static_cast<int32_t>(UsersWithRecords(u, records).size()) : 0;
}

}  // namespace

// The array is indexed by the enumerator's value, so its order must follow StatisticsKind; a new
// kind needs its limit at the same position. The reference points into t, and assigning to it
// changes the thresholds.
int32_t& LimitFor(LoanThresholds& t, StatisticsKind k) {
  int32_t* limits[kStatisticsKinds] = {&t.book,          &t.dailyGeneral,       &t.dailyStaff,
                                       &t.dailyStudents, &t.yearlyGeneral,      &t.yearlyStaff,
                                       &t.yearlyStudents, &t.outstandingGeneral, &t.outstandingStaff,
                                       &t.outstandingStudents};
  return *limits[static_cast<size_t>(k)];
}

int32_t LimitFor(const LoanThresholds& t, StatisticsKind k) {
  // Copying lets the const form use the same table. The number is returned by value, so nothing
  // refers to the copy once it is gone.
  LoanThresholds copy = t;
  return LimitFor(copy, k);
}

StepResult LendingStatistics::Convert(StepContext& c, int32_t part) {
  // Thousands of small files: each still whole or absent for a reader, all
  // settled on the drive once at the end.
  fs::WriteBatch batch;
  // The run keeps a reference to the batch, so the batch is declared first and destroyed last.
  Run run(*this, c, batch);
  c.log(u"◇貸出統計データコンバート開始");
  if (part == kAllParts || part == kBookPart) run.Books();
  if (part == kAllParts || part == kDailyPart) run.Daily();
  if (part == kAllParts || part == kYearlyPart) run.Yearly();
  if (part == kAllParts || part == kOutstandingPart) run.Outstanding();
  // The batch is closed even after a failure, so that the files accepted so far are settled too. A
  // failure of the run takes precedence over one in closing, because it came first.
  const bool unsettled = batch.Close() != fs::kOk;
  c.log(u"◆貸出統計データコンバート終了");
  if (run.Failed()) return StepResult{.value = run.Code(), .failed = true};
  if (unsettled) return StepResult{.value = fs::kIoError, .failed = true};
  return StepResult{.value = 0, .failed = false};
}

// Counts in the units that Run::Step reports, from file sizes where that is enough and from
// borrower records for users. Missing files add nothing.
int32_t CountStatisticsWork(const RunState& s) {
  int64_t total = 0;
  for (int y = kFirstStatisticsYear; y <= s.SchoolYear; ++y) {
    if (!fs::DirectoryExists(SourceYear(y))) continue;
    for (int n = 0; n < kStockFiles; ++n) {
      const std::u16string path = TtkPath(y, n);
      if (!fs::FileExists(path)) continue;
      const int64_t size = fs::FileSize(path);
      if (size > 0) total += std::min<int64_t>(size / kBookEntry, kBookEntries);
    }
  }
  for (int y = kFirstStatisticsYear; y <= s.SchoolYear; ++y) {
    const std::u16string path = KtoukeiPath(y);
    if (!fs::FileExists(path)) continue;
    // Each whole day record is passed once for general users, once for staff and once for each
    // entrance year kept: a full file of 373 records with three such years adds 373 x 5 = 1865. A
    // negative size is taken as 0.
    const int64_t records = std::min<int64_t>(std::max<int64_t>(fs::FileSize(path), 0) / kDayRecord, kDayRecords);
    total += records * (2 + std::max(0, s.SchoolYear - s.FirstKeptYear + 1));
  }
  const int32_t adults = CountUsers(GeneralSource(s)) + CountUsers(StaffSource(s));
  // Twice, because each of these users is visited once for the monthly counts and once for the
  // outstanding number.
  total += 2 * static_cast<int64_t>(adults);
  for (int e = s.SchoolYear, k = 1; e >= s.FirstKeptYear; --e, ++k) {
    const int32_t students = CountUsers(StudentSource(s, e));
    total += static_cast<int64_t>(students) * std::max(0, s.YearsKept - k + 1) + students;
  }
  // The sum is kept in 64 bits and capped here, so a very large one ends at the 32-bit maximum and
  // does not wrap round.
  return static_cast<int32_t>(std::min<int64_t>(total, INT32_MAX));
}

namespace {

// Keeps the first failure. The second argument is evaluated before the call, so the deletion
// passed there runs even when an earlier one has failed; a short-circuiting form would stop the
// reset early.
int KeptFailure(int rc, int now) { return rc != 0 ? rc : now; }

}  // namespace

int ResetBookLoanStats(const RunState& s) {
  int rc = 0;
  for (int y = kFirstResetYear; y <= s.SchoolYear; ++y)
    rc = KeptFailure(rc, DeleteNumbered(rt::LoanStatisticsYearFolder(y), u"Tbook_", 999));
  return rc;
}

int ResetDailyLoanStats(const RunState& s) {
  int rc = 0;
  for (int y = kFirstResetYear; y <= s.SchoolYear; ++y) {
    const std::u16string year = rt::LoanStatisticsYearFolder(y);
    if (!fs::DirectoryExists(year)) continue;
    // Goes by the folders that exist and not by the entrance years kept, so daily files of
    // students who have since left are found as well.
    for (const std::u16string& folder : fs::List(year, u"*", fs::ListKind::kFolders)) {
      const bool student = folder.size() == 3 && (folder[0] == u'S' || folder[0] == u's') && folder[1] >= u'0' &&
                           folder[1] <= u'9' && folder[2] >= u'0' && folder[2] <= u'9';
      // Other folders under the year are left alone. In the accepted ones only numbered day files
      // up to kLastDay are deleted; the folder and whatever else it holds remain.
      if (folder != u"E" && folder != u"e" && folder != u"T" && folder != u"t" && !student) continue;
      rc = KeptFailure(rc, DeleteNumbered(year + u"\\" + folder, rt::kDailyLoanStatsPrefix, rt::DailyLoanStats::kLastDay));
    }
  }
  return rc;
}

int ResetUserYearLoanStats(const RunState& s) {
  int rc = 0;
  // Here the year's whole tree goes, with all user folders in it, in contrast to the resets above
  // that pick out numbered files.
  for (int y = kFirstResetYear; y <= s.SchoolYear; ++y) rc = KeptFailure(rc, fs::RemoveTree(rt::UserYearLoanStatsYearFolder(y)));
  return rc;
}

int ResetUserOutstandingLoans(const RunState& s) {
  int rc = KeptFailure(0, fs::RemoveTree(rt::UserOutstandingLoansFolder(rt::GeneralFolderName())));
  rc = KeptFailure(rc, fs::RemoveTree(rt::UserOutstandingLoansFolder(rt::StaffFolderName())));
  // Outstanding numbers are stored by kind of user without a statistics year, so this loop runs
  // over entrance years. Folders of students who entered before FirstKeptYear are not touched.
  for (int e = s.FirstKeptYear; e <= s.SchoolYear; ++e)
    rc = KeptFailure(rc, fs::RemoveTree(rt::UserOutstandingLoansFolder(rt::StudentFolderName(e))));
  return rc;
}

}  // namespace convert::v4

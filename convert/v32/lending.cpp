/*
 * Turns the older lending data into the new form in two separate steps. The first walks
 * LBkasizfzd, which the full scan of the flags file must have filled, and writes loan states for
 * the books on loan, with copy group and number taken from the catalogue record. The second
 * rebuilds the yearly A and B histories from the monthly lending records: it checks that the
 * sources open, deletes the old month files, then looks up class groups and borrowers and appends
 * the new lines.
 */
#include "convert/v32/lending.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <span>
#include <unordered_map>
#include <vector>

#include "convert/core/settled_step.h"
#include "convert/core/loan_history.h"
#include "convert/v32/catalogue_records.h"
#include "loans/circulation/school_year.h"
#include "platform/text/c_number.h"
#include "platform/text/search.h"
#include "runtime/records/book_loan_state.h"

namespace convert::v32 {
namespace {

constexpr int kBlockRecords = 1000;
// School-year order: January to March come last and lie in the folder of the year whose April
// began the school year.
constexpr int32_t kMonths[] = {4, 5, 6, 7, 8, 9, 10, 11, 12, 1, 2, 3};

constexpr std::u16string_view kLogLendingStart = u"◇貸出データコンバート開始";
constexpr std::u16string_view kLogLendingBooks = u"　　・本への貸出データ";
constexpr std::u16string_view kLogLendingCount = u"　　　　貸出データ変換数=";
constexpr std::u16string_view kLogLendingEnd = u"◆貸出データコンバート終了";
constexpr std::u16string_view kLogRecordsStart = u"◇貸出記録データコンバート開始";
constexpr std::u16string_view kLogRecordsAB = u"　　・◇貸出記録データAB";
constexpr std::u16string_view kLogRecordsEnd = u"◆貸出記録データコンバート終了";

// \BXGYO\KASIKIROKU_<A or B>\<year>, and its month file.
std::u16string HistoryFolder(char16_t ab, int32_t year) {
  return u"\\BXGYO\\KASIKIROKU_" + std::u16string(1, ab) + u"\\" + text::IntToText(year);
}
// The month has no leading zero here, as in kasikirokuA.4, whereas the source files of
// V32LendingRecordPath carry two digits, 04.
std::u16string HistoryFile(char16_t ab, int32_t year, int32_t month) {
  return HistoryFolder(ab, year) + u"\\kasikiroku" + std::u16string(1, ab) + u"." + text::IntToText(month);
}

// The registration number of a lending record as six digits take it.
int32_t ItemOf(int32_t registration) {
  // The result is 0..999999 for any input, so it can index classGroups directly: 1234567 gives
  // 234567, and -1, whose remainder is -1, gives 999999.
  const int32_t item = registration % 1000000;
  return item < 0 ? item + 1000000 : item;
}

// The flags file's open result in the reader's codes.
int FlagsOpenCode(int rc) {
  if (rc == fs::kOk) return 0;
  return rc == fs::kNotFound ? -2 : -3;
}

}  // namespace

std::u16string V32LendingRecordPath(int32_t year, int32_t month) {
  return std::u16string(kV32LendingFolder) + u"\\" + text::IntToText(year) + u"\\貸出記録." + text::ZeroPad(month, 2);
}

V32LendingFlags V32LendingFlags::Decode(std::string_view b) {
  V32LendingFlags f;
  f.borrower = V32Int32(b, 0);
  f.date = V32Int32(b, 4);
  // Both bytes are taken as unsigned, so a set top bit does not make the value negative. The
  // indexing is unchecked: the caller must pass at least 12 bytes.
  f.state = static_cast<uint8_t>(b[10]);
  f.flags = static_cast<uint8_t>(b[11]);
  return f;
}

V32LendingRecord V32LendingRecord::Decode(std::string_view b) {
  V32LendingRecord r;
  r.registration = V32Int32(b, 0);
  r.borrower = V32Int32(b, 4);
  r.date = V32Int32(b, 8);
  r.event = static_cast<int8_t>(b[12]);
  return r;
}

int V32FlagsFile::Read(int32_t n, V32LendingFlags& flags) {
  if (n < 1) return -1;
  // open_ is 1 while no open has been tried. Afterwards it keeps the result, so a missing file
  // gives -2 for each later number without another attempt.
  if (open_ == 1) open_ = FlagsOpenCode(file_.Open(kV32FlagsFile));
  if (open_ != 0) return open_;
  std::string bytes;
  const int got = file_.ReadAt(static_cast<int64_t>(n - 1) * V32LendingFlags::kSize, V32LendingFlags::kSize, bytes);
  if (got < 0) return -3;
  // A number past the end of the file ends here with -4, apart from the -3 of a read error.
  if (got < V32LendingFlags::kSize) return -4;
  flags = V32LendingFlags::Decode(bytes);
  return 0;
}

// Two uses in one: a number above 0 reads that record and leaves the scan and the state alone,
// while 0 goes through the whole file and refills LBkasizfzd. The count then returned can be less
// than lent plus reserved, as a book with both is listed once.
int ReadV32LendingFlags(RunState& state, int32_t n, V32FlagsScan& scan, V32LendingFlags& flags) {
  if (n < 0) return -1;
  if (n > 0) {
    V32FlagsFile file;
    return file.Read(n, flags);
  }
  scan = {};
  state.lending = {};
  state.LBkasizfzd.Clear();
  fs::RecordFile file;
  const int open = FlagsOpenCode(file.Open(kV32FlagsFile));
  if (open != 0) return open;
  constexpr int kBlockBytes = kBlockRecords * V32LendingFlags::kSize;
  std::string block(kBlockBytes, '\0');
  for (int64_t k = 0;; ++k) {
    const int got = file.ReadInto(k * kBlockBytes, block);
    if (got < 0) return -3;
    const int records = got / V32LendingFlags::kSize;
    for (int i = 0; i < records; ++i) {
      const V32LendingFlags f =
          V32LendingFlags::Decode(std::string_view(block).substr(static_cast<size_t>(i) * V32LendingFlags::kSize));
      const bool lent = f.borrower > 0, reserved = f.ReservationState() != 0;
      if (lent) ++scan.lent;
      if (reserved) ++scan.reserved;
      // Registration numbers start at 1: block 2, index 4 is number 2005.
      if (lent || reserved) state.LBkasizfzd.Add(text::IntToText(k * kBlockRecords + i + 1));
    }
    // A block that is not filled is the last. When the file ends exactly on a block boundary, one
    // more read gives no records and ends the loop.
    if (got < kBlockBytes) break;
  }
  state.lending.onLoan = scan.lent;
  state.lending.reserved = scan.reserved;
  return state.LBkasizfzd.Count();
}

std::u16string ClassificationMainClass(std::u16string_view classification) {
  if (classification.empty()) return u"10";
  // The part before the dot decides: 913.6 gives 913 and so group 9, 007.1 gives 0. Without a dot,
  // find returns npos and substr takes the whole text.
  const size_t dot = classification.find(u'.');
  const int32_t value = text::ToIntC(classification.substr(0, dot));
  // Only 000..999 are classes; anything else has no group of 0..9.
  if (value < 0 || value > 999) return u"10";
  return text::IntToText(value / 100);
}

int32_t CountV32LendingRecords(const RunState& state) {
  int32_t count = 0;
  for (int32_t year = state.FirstKeptYear; year <= state.LastKeptYear; ++year) {
    if (!fs::DirectoryExists(std::u16string(kV32LendingFolder) + u"\\" + text::IntToText(year))) continue;
    for (int32_t month : kMonths) {
      const std::u16string path = V32LendingRecordPath(year, month);
      fs::RecordFile file;
      // The open is only a test, as the count comes from the file size. A missing month adds
      // nothing, but one that cannot be opened ends the count with -2 rather than giving a total
      // that is too low.
      const int rc = file.Open(path);
      if (rc == fs::kNotFound) continue;
      if (rc != fs::kOk) return -2;
      count += static_cast<int32_t>(fs::FileSize(path) / V32LendingRecord::kSize);
    }
  }
  return count;
}

bool V32LoanStateOf(const V32LendingFlags& flags, int32_t schoolNumber, V32LoanState& out) {
  int32_t loan = flags.LoanState(), reservation = flags.ReservationState();
  if (loan == 0) return false;
  // A borrower number holds the file in its thousands and the position in the last three digits:
  // 12034 is position 34 of file 12.
  int32_t q = flags.borrower / 1000;
  uint8_t kind = 1;
  if (q == kStaffFile) {
    kind = 2;
    q = 0;
  } else if (q == kGeneralFile) {
    kind = 3;
    q = 0;
  }
  // Brings the two flags into agreement: loan state 1 loses any reservation, and 2 or more without
  // a reservation falls back to 1.
  if (loan == 1 && reservation != 0) {
    reservation = 0;
  } else if (loan >= 2 && reservation == 0) {
    loan = 1;
  }
  out = {};
  // With school 5, borrower 12034 of kind 1 gives 1005120034. The sum is 64-bit because kind 3
  // alone makes 3000000000, beyond int32.
  out.borrowerId = int64_t{kind} * 1000000000 + int64_t{schoolNumber} * 1000000 + int64_t{q} * 10000 +
                   flags.borrower % 1000;
  out.date = flags.date;
  out.loanFlag = static_cast<int8_t>(loan);
  out.reservationFlag = static_cast<int8_t>(reservation);
  out.borrowerKind = kind;
  return true;
}

namespace {

// The id, grade and class a history line gives the borrower; false when
// the borrower is no user.
bool HistoryUserOf(int32_t b, std::u16string_view schoolText, V32UserFiles& users, std::u16string& id,
                   int16_t& grade, int16_t& classNumber) {
  const int32_t file = b / 1000;
  // Four digits here and two for the file give the text the same layout as the numeric borrowerId:
  // file 12, position 34 and the school text 005 make 1005120034.
  const std::u16string position = text::ZeroPad(b % 1000, 4);
  grade = 0;
  classNumber = 0;
  // 一般 has no user file of its own: its users are named as the user step
  // named them.
  const int16_t who = file == kGeneralFile && !users.Present(kGeneralFile) && b % 1000 > 0
                          ? int16_t{77}
                          : users.Read(b, grade, classNumber);
  switch (who) {
    case 99: id = u"1" + std::u16string(schoolText) + text::ZeroPad(file, 2) + position; return true;
    case 88: id = u"2" + std::u16string(schoolText) + u"00" + position; return true;
    case 77: id = u"3" + std::u16string(schoolText) + u"00" + position; return true;
    default: return false;
  }
}

// An event other than 0 and 2, a negative one included, is written as 1.
std::u16string_view KindText(int8_t event) { return event == 0 ? u"0" : event == 2 ? u"2" : u"1"; }

}  // namespace

// Builds one line by itself. ConvertLendingRecordsUnsettled puts the same fields together with
// cached borrowers and groups, so a change to the format has to be made in both. On false the line
// is untouched.
bool V32HistoryLineOf(const V32LendingRecord& record, std::u16string_view schoolText, V32UserFiles& users,
                      std::u16string_view classGroup, loans::LoanHistoryLine& line) {
  std::u16string id;
  int16_t grade = 0, classNumber = 0;
  if (!HistoryUserOf(record.borrower, schoolText, users, id, grade, classNumber)) return false;
  line.kind = KindText(record.event);
  line.item = text::ZeroPad(ItemOf(record.registration), 6);
  line.date = text::IntToText(record.date);
  line.day = loans::DayOfSchoolYearText(record.date);
  line.userId = id;
  line.grade = text::IntToText(grade);
  line.classNumber = text::IntToText(classNumber);
  line.classGroup = std::u16string(classGroup);
  return true;
}

namespace {
StepResult ConvertLendingDataUnsettled(StepContext& c) {
  const RunState& state = c.state;
  c.log(kLogLendingStart);
  c.log(kLogLendingBooks);
  V32FlagsFile flagsFile;
  V32SyosiFiles books;
  runtime::BookLoanStateWriter writer;
  int32_t count = 0, code = 0;
  const int items = state.LBkasizfzd.Count();
  for (int i = 0; i < items; ++i) {
    c.pump();
    c.progress(i + 1, items);
    const int32_t n = text::ToIntC(state.LBkasizfzd[i]);
    V32LendingFlags flags;
    const int read = flagsFile.Read(n, flags);
    // Only an open or read error fails the step. A flags file that is missing (-2) or ends early
    // (-4) just leaves the book out. The first code set is kept; later ones do not replace it.
    if (read == -3 && code == 0) code = -3;
    V32LoanState s;
    // LBkasizfzd also lists books that are reserved without being lent; those whose loan state is
    // 0 drop out here.
    if (read < 0 || !V32LoanStateOf(flags, state.SchoolNumber, s)) continue;
    V32SyosiValues book;
    const int bookRead = ReadV32SyosiRecord(n, kV32ReadCopy, book, &books);
    // A block file that cannot be opened fails the step, while a missing block or a record cut
    // short only skips the book.
    if (bookRead == -1 && code == 0) code = -2;
    if (bookRead < 0) continue;
    runtime::BookLoanState loan;
    loan.borrowerId = s.borrowerId;
    // The flags carry a single date, and it goes into both fields.
    loan.carried8 = s.date;
    loan.dueDate = s.date;
    loan.copyGroup = static_cast<int16_t>(text::ToIntC(book.CopyGroupNumber));
    loan.copyNumber = static_cast<uint8_t>(text::ToIntC(book.CopyNumber) & 0xff);
    loan.loanFlag = s.loanFlag;
    loan.reservationFlag = s.reservationFlag;
    loan.borrowerKind = s.borrowerKind;
    const int written = writer.Write(n, loan);
    if (written == 0) {
      ++count;
    } else if (code == 0) {
      code = written;
    }
  }
  c.log(std::u16string(kLogLendingCount) + text::IntToText(count));
  c.log(kLogLendingEnd);
  // The caller gets either the first error code or the number of loans written; after a failure
  // the count stands only in the log.
  return {code != 0 ? code : count, code != 0};
}
}  // namespace

StepResult ConvertLendingData(StepContext& c) {
  return Settled([&c](fs::WriteBatch&) { return ConvertLendingDataUnsettled(c); });
}

namespace {
StepResult ConvertLendingRecordsUnsettled(StepContext& c) {
  const RunState& state = c.state;
  const std::u16string& school = state.SchoolNumberText;
  c.log(kLogRecordsStart);
  c.log(kLogRecordsAB);
  auto sourceFolder = [](int32_t year) { return std::u16string(kV32LendingFolder) + u"\\" + text::IntToText(year); };

  // The histories are rebuilt whole or left as they are.
  for (int32_t year = state.FirstKeptYear; year <= state.LastKeptYear; ++year) {
    if (!fs::DirectoryExists(sourceFolder(year))) continue;
    for (int32_t month : kMonths) {
      fs::RecordFile file;
      // Every source month is tried before the first deletion below, so one that cannot be opened
      // ends the step with the old histories still whole. A missing month is no error.
      const int rc = file.Open(V32LendingRecordPath(year, month));
      if (rc != fs::kOk && rc != fs::kNotFound) return {-2, true};
    }
  }

  bool failed = false;
  const int32_t years = state.LastKeptYear - state.FirstKeptYear + 1;
  // Months whose old history is still there: appending would double it.
  std::vector<bool> notCleared(static_cast<size_t>(years > 0 ? years : 0) * 13, false);
  auto slot = [&state](int32_t year, int32_t month) { return static_cast<size_t>(year - state.FirstKeptYear) * 13 + month; };
  for (char16_t ab : {u'A', u'B'}) {
    for (int32_t year = state.FirstKeptYear; year <= state.LastKeptYear; ++year) {
      // A year without V3.2 records keeps its history: nothing would rebuild it.
      if (!fs::DirectoryExists(sourceFolder(year)) || !fs::DirectoryExists(HistoryFolder(ab, year))) continue;
      for (int32_t month : kMonths) {
        const std::u16string path = HistoryFile(ab, year, month);
        if (!fs::FileExists(path) && !fs::DirectoryExists(path)) continue;
        if (fs::DeleteFile(path) != fs::kOk) {
          // The place is shared by A and B: if either old file stays, neither is appended to for
          // that month, and the two histories keep the same lines.
          notCleared[slot(year, month)] = true;
          failed = true;
        }
      }
    }
  }

  V32UserFiles users;
  // The class group of each registration number, -1 until read.
  std::vector<int8_t> classGroups(1000000, -1);
  std::vector<char> run;
  // Fills classGroups for the items of one year that have no group yet. The numbers are gathered
  // first and sorted, so that each block file is opened once per call and read from front to back.
  auto readClassGroups = [&](const std::vector<std::string>& monthBytes) {
    std::vector<int32_t> wanted;
    for (const std::string& bytes : monthBytes)
      for (size_t at = 0; at + V32LendingRecord::kSize <= bytes.size(); at += V32LendingRecord::kSize) {
        const int32_t item = ItemOf(V32LendingRecord::Decode(std::string_view(bytes).substr(at)).registration);
        int8_t& group = classGroups[static_cast<size_t>(item)];
        if (group == -1) {
          // Set before the read, so a number met again is not wanted twice, and it stays 10 if its
          // block or record turns out to be missing.
          group = 10;  // the group of a record that cannot be read
          wanted.push_back(item);
        }
      }
    std::sort(wanted.begin(), wanted.end());
    // The wanted records of a block file close together are read in one
    // go: a busy history reads its blocks nearly whole, a thin one record
    // by record.
    constexpr int32_t kRunRecords = 32;
    constexpr auto kRecordBytes = static_cast<int64_t>(V32SyosiRecord::kBytes);
    fs::RecordFile file;
    int32_t openBlock = -1;
    bool open = false;
    V32SyosiValues values;
    for (size_t i = 0; i < wanted.size();) {
      const int32_t first = wanted[i];
      if (first < 1 || first > kV32HighestNumber) {
        ++i;
        continue;
      }
      const int32_t block = (first - 1) / 1000;
      // A run covers at most 32 numbers and never leaves its block file. Of 5, 9, 36 and 37 the
      // first three go together, as 37 - 5 is 32; 1000 and 1001 are split because they lie in
      // different files.
      size_t end = i + 1;
      while (end < wanted.size() && wanted[end] - first < kRunRecords && (wanted[end] - 1) / 1000 == block) ++end;
      if (block != openBlock) {
        // Noted even when the open fails, so the further runs of that block do not try it again.
        openBlock = block;
        open = file.Open(V32SyosiPath(block)) == fs::kOk;
      }
      if (open) {
        const int32_t last = wanted[end - 1];
        run.resize(static_cast<size_t>(last - first + 1) * V32SyosiRecord::kBytes);
        const int got = file.ReadInto(int64_t{(first - 1) % 1000} * kRecordBytes, run);
        // A short read still serves the records it holds whole. Offsets rise with k, so the first
        // record past the end closes the run, and the rest keep group 10.
        for (size_t k = i; k < end && got > 0; ++k) {
          const auto at = static_cast<size_t>(wanted[k] - first) * V32SyosiRecord::kBytes;
          if (at + V32SyosiRecord::kBytes > static_cast<size_t>(got)) break;  // not read whole
          TakeV32Values(V32SyosiRecord::Decode(std::span<const char, V32SyosiRecord::kBytes>(run.data() + at,
                                                                                              V32SyosiRecord::kBytes)),
                        kV32ReadClass, values);
          classGroups[static_cast<size_t>(wanted[k])] =
              static_cast<int8_t>(text::ToIntC(ClassificationMainClass(values.ClassNumber)));
        }
      }
      i = end;
    }
  };
  // Each borrower's id, grade and class, found once for the step.
  struct HistoryUser {
    bool user = false;
    std::u16string id, grade, classNumber;
  };
  std::unordered_map<int32_t, HistoryUser> historyUsers;
  // Borrowers who are no users are kept as well, so they too are looked up only once. The
  // reference handed out stays valid as the map grows, because unordered_map does not move its
  // elements on a rehash.
  auto historyUser = [&](int32_t borrower) -> const HistoryUser& {
    auto it = historyUsers.find(borrower);
    if (it != historyUsers.end()) return it->second;
    HistoryUser u;
    int16_t grade = 0, classNumber = 0;
    u.user = HistoryUserOf(borrower, school, users, u.id, grade, classNumber);
    u.grade = text::IntToText(grade);
    u.classNumber = text::IntToText(classNumber);
    return historyUsers.emplace(borrower, std::move(u)).first->second;
  };
  const std::array<std::u16string, 11> groupTexts = [] {
    std::array<std::u16string, 11> t;
    for (size_t g = 0; g < t.size(); ++g) t[g] = text::IntToText(static_cast<int64_t>(g));
    return t;
  }();
  LoanHistoryMonth history;
  int32_t position = 0;
  for (int32_t year = state.FirstKeptYear; year <= state.LastKeptYear; ++year) {
    if (!fs::DirectoryExists(sourceFolder(year))) continue;
    for (char16_t ab : {u'A', u'B'}) (void)fs::CreateDirectoriesDurable(HistoryFolder(ab, year));
    std::vector<std::string> monthBytes(std::size(kMonths));
    std::vector<bool> present(std::size(kMonths), false);
    for (size_t i = 0; i < std::size(kMonths); ++i) {
      const int rc = fs::ReadFile(V32LendingRecordPath(year, kMonths[i]), monthBytes[i]);
      if (rc == fs::kNotFound) continue;
      if (rc < 0) {
        // Whatever was read before the error is dropped, so that no class groups are looked up for
        // it. The step then counts as failed, but the other months go on.
        monthBytes[i].clear();
        failed = true;
        continue;
      }
      present[i] = true;
    }
    // Must come before the lines are built, since they take their groups from classGroups. Passing
    // the whole year at once lets its months share the same block reads.
    readClassGroups(monthBytes);
    int32_t months = 0;
    for (size_t i = 0; i < std::size(kMonths); ++i) {
      if (!present[i]) continue;
      const int32_t month = kMonths[i];
      const std::string& bytes = monthBytes[i];
      history.Clear();
      for (size_t at = 0; at + V32LendingRecord::kSize <= bytes.size(); at += V32LendingRecord::kSize) {
        c.pump();
        c.progress(++position, state.LendingRecordCount);
        const V32LendingRecord r = V32LendingRecord::Decode(std::string_view(bytes).substr(at, V32LendingRecord::kSize));
        const HistoryUser& u = historyUser(r.borrower);
        if (!u.user) continue;
        // Every item of the year has its group 0..10 by now.
        const int32_t number = ItemOf(r.registration);
        // The clamp keeps the index within the eleven texts of groupTexts.
        const int8_t group = std::clamp<int8_t>(classGroups[static_cast<size_t>(number)], 0, 10);
        std::array<char16_t, 6> item;
        // Filled from the last digit back, which leaves leading zeros: 1234 becomes 001234, as
        // ZeroPad gives it in V32HistoryLineOf.
        for (int32_t k = 5, v = number; k >= 0; --k, v /= 10) item[static_cast<size_t>(k)] = static_cast<char16_t>(u'0' + v % 10);
        const std::u16string date = text::IntToText(r.date), day = loans::DayOfSchoolYearText(r.date);
        history.Add(loans::LoanHistoryFields{KindText(r.event), std::u16string_view(item.data(), item.size()), date, day,
                                             u.id, u.grade, u.classNumber, groupTexts[static_cast<size_t>(group)]});
      }
      // A month whose records name no known user makes no history file and is not counted.
      if (history.Lines() == 0) continue;
      // The order matters: a month that was not cleared is stopped before anything is appended,
      // and B is written only after A has succeeded.
      if (notCleared[slot(year, month)] || history.AppendLines(HistoryFile(u'A', year, month)) != 0 ||
          history.AppendRecords(HistoryFile(u'B', year, month)) != 0) {
        failed = true;
        continue;
      }
      ++months;
    }
    c.log(u"　　　　" + text::IntToText(year) + u"年度 変換数=" + text::IntToText(months));
  }
  c.log(kLogRecordsEnd);
  return {failed ? -1 : 0, failed};
}
}  // namespace

StepResult ConvertLendingRecords(StepContext& c) {
  return Settled([&c](fs::WriteBatch&) { return ConvertLendingRecordsUnsettled(c); });
}

}  // namespace convert::v32

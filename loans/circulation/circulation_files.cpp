#include "loans/circulation/circulation_files.h"

#include <functional>
#include <span>

#include "loans/circulation/identifiers.h"
#include "loans/circulation/school_year.h"
#include "platform/fs/durability.h"
#include "platform/fs/files.h"
#include "platform/text/search.h"
#include "runtime/services/lock_file.h"

namespace loans {

namespace {

std::u16string YearFolder(std::u16string_view root, int32_t schoolYear) {
  return std::u16string(root) + u'\\' + text::IntToText(schoolYear);
}

// The year folder, and the root before it when missing, each new one on
// the disk (the desk tells lends done on files in them); true when the
// year folder is there afterwards.
bool MakeYearFolder(std::u16string_view root, int32_t schoolYear) {
  const std::u16string folder = YearFolder(root, schoolYear);
  (void)fs::CreateDirectoriesDurable(folder);
  return fs::DirectoryExists(folder);
}

char16_t KindLetter(int32_t kind) {
  switch (kind) {
    case 1: return u'S';
    case 2: return u'T';
    case 3: return u'E';
    default: return 0;
  }
}

// A read-modify-write under the file's lock when the paths name a program
// (which decides from its exclusive-control mode whether to take it).
int UnderLock(const CirculationPaths& paths, std::u16string_view lockName, const std::function<int()>& change) {
  return paths.program ? runtime::RunLocked(*paths.program, lockName, 1, change) : change();
}

int16_t Decrement(int16_t value) { return value > 0 ? static_cast<int16_t>(value - 1) : int16_t{0}; }
int16_t Increment(int16_t value) { return static_cast<int16_t>(value + 1); }

}  // namespace

std::u16string TextHistoryPath(int32_t schoolYear, int32_t month) {
  return YearFolder(kTextHistoryRoot, schoolYear) + u"\\kasikirokuA." + text::IntToText(month);
}

std::u16string BinaryHistoryPath(int32_t schoolYear, int32_t month) {
  return YearFolder(kBinaryHistoryRoot, schoolYear) + u"\\kasikirokuB." + text::IntToText(month);
}

std::u16string SchoolCountersPath(int32_t schoolYear) {
  return YearFolder(kCountersRoot, schoolYear) + u"\\kasi_info";
}

std::u16string ConvertedCountersPath(int32_t schoolYear) {
  return std::u16string(kCountersRoot) + u"\\kasi_info." + text::IntToText(schoolYear);
}

CirculationPaths BuildCirculationPaths(int32_t date) {
  CirculationPaths paths;
  const int32_t month = date / 100 % 100;
  if (date <= 0 || month < 1 || month > 12) return paths;
  const int32_t year = SchoolYear(date);
  const bool text = MakeYearFolder(kTextHistoryRoot, year);
  const bool binary = MakeYearFolder(kBinaryHistoryRoot, year);
  (void)MakeYearFolder(kLoanStateRoot, year);
  const bool counters = MakeYearFolder(kCountersRoot, year);
  if (counters) {
    for (std::u16string_view letter : {u"S", u"T", u"E"}) {
      (void)fs::CreateDirectoriesDurable(YearFolder(kCountersRoot, year) + u'\\' + std::u16string(letter));
    }
  }
  if (text) paths.textHistory = TextHistoryPath(year, month);
  if (binary) paths.binaryHistory = BinaryHistoryPath(year, month);
  if (counters) {
    paths.counters = SchoolCountersPath(year);
    paths.userCountersRoot = YearFolder(kCountersRoot, year);
  }
  return paths;
}

LoanHistoryLine HistoryLineOf(const LoanEvent& event) {
  LoanHistoryLine line;
  line.kind = text::IntToText(event.kind);
  line.item = event.barcode;
  line.date = text::IntToText(event.date);
  line.day = DayOfSchoolYearText(event.date);
  line.userId = event.userId;
  line.grade = text::IntToText(event.grade);
  line.classNumber = text::IntToText(event.classNumber);
  line.classGroup = text::IntToText(ClassGroupOf(event.classText));
  return line;
}

int WriteLoanHistory(const CirculationPaths& paths, const LoanEvent& event) {
  // A comma or line break in either text would cut the line for every reader.
  if (!IsItemBarcode(event.barcode) || !IsDigitsOrEmpty(event.userId)) return -1;
  const LoanHistoryLine line = HistoryLineOf(event);
  // A history file that cannot be opened is passed over; the other is still written.
  if (!paths.textHistory.empty()) (void)fs::AppendFile(paths.textHistory, line.Bytes());
  if (!paths.binaryHistory.empty()) {
    (void)fs::AppendFile(paths.binaryHistory, LoanHistoryRecord::FromLine(line).Encode());
  }
  return 0;
}

int UpdateLoanCounters(const CirculationPaths& paths, int32_t lend, int32_t date) {
  if (paths.counters.empty()) return kCountersMissing;
  if (lend != 0 && lend != 1) return kCountersBadLend;
  // Only the converter makes this file; the loan desk goes on without it.
  if (!fs::FileExists(paths.counters)) return kCountersMissing;
  return UnderLock(paths, kCountersLockName, [&]() -> int {
    fs::RecordFile file;
    if (file.Open(paths.counters, true) < 0) return kCountersMissing;
    std::string bytes;
    if (file.ReadAt(0, LoanCounters::kSize, bytes) < LoanCounters::kSize) return kCountersCannotRead;
    LoanCounters counters = LoanCounters::Decode(std::span<const char, LoanCounters::kSize>(bytes.data(), LoanCounters::kSize));
    if (lend == 1) {
      counters.loans = Increment(counters.loans);
      counters.onLoan = Increment(counters.onLoan);
      // The table is the breakdown of the year's loans by day, so its sum
      // can stand in for an implausible year total.
      if (!DayOfSchoolYearText(date).empty()) {
        int16_t& entry = counters.table[DayOfSchoolYear(date)];
        entry = Increment(entry);
      }
    } else {
      counters.onLoan = Decrement(counters.onLoan);
    }
    if (file.WriteAt(0, counters.Encode()) < 0) return kCountersCannotWrite;
    return file.Close() < 0 ? kCountersCannotWrite : 0;
  });
}

std::u16string UserCountersPath(std::u16string_view root, int32_t kind, std::u16string_view userId) {
  const char16_t letter = KindLetter(kind);
  if (root.empty() || letter == 0 || !IsUserId(userId)) return {};
  std::u16string path(root);
  path += u'\\';
  path += letter;
  path += u"\\userkasi.";
  path += userId.substr(4, 2);
  return path + u"\\userkasi.bxi";
}

int WriteUserLoanFile(const CirculationPaths& paths, int32_t kind, std::u16string_view userId, int32_t lend,
                      int32_t counter) {
  const std::u16string path = UserCountersPath(paths.userCountersRoot, kind, userId);
  if (path.empty()) return kUserFileRefused;
  const int64_t serial = DecimalValue(userId.substr(6, 4));
  if (serial < 1 || serial > 9999) return kUserFileRefused;
  if (lend != 0 && lend != 1) return kUserFileRefused;
  // Counter 0 is the items on loan: a lend would count twice there.
  if (lend == 1 && (counter < 1 || counter > UserLoanCounters::kCounters)) return kUserFileRefused;
  if (!fs::FileExists(path)) {
    const std::u16string folder = path.substr(0, path.rfind(u'\\'));
    // A user's first loan: the new names on the disk, each new folder
    // level and the file (the record itself is synced by the desk's
    // operation).
    if (fs::CreateDirectoriesDurable(folder) == fs::kIoError) return kUserFileCannotCreate;
    // Whole or not at all; when another terminal made it first, that file is used.
    const int rc = fs::CreateExclusive(path, std::string(UserLoanCounters::kFileSize, '\0'));
    if (rc < 0 && rc != fs::kExists) return kUserFileCannotCreate;
    if (rc == fs::kOk && fs::SyncFolder(folder) != fs::kOk) return kUserFileCannotCreate;
  }
  return UnderLock(paths, kUserCountersLockName, [&]() -> int {
    fs::RecordFile file;
    if (file.Open(path, true) < 0) return kUserFileCannotOpen;
    const int64_t offset = UserLoanCounters::kSize * serial;
    std::string bytes;
    if (file.ReadAt(offset, UserLoanCounters::kSize, bytes) < UserLoanCounters::kSize) return kUserFileCannotRead;
    UserLoanCounters record =
        UserLoanCounters::Decode(std::span<const char, UserLoanCounters::kSize>(bytes.data(), UserLoanCounters::kSize));
    if (lend == 1) {
      record.onLoan = Increment(record.onLoan);
      record.counters[counter - 1] = Increment(record.counters[counter - 1]);
    } else {
      record.onLoan = Decrement(record.onLoan);
    }
    if (file.WriteAt(offset, record.Encode()) < 0) return kUserFileCannotWrite;
    return file.Close() < 0 ? kUserFileCannotWrite : 0;
  });
}

}  // namespace loans

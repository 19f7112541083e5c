#include "loans/sougo/borrowed_list.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "loans/circulation/identifiers.h"
#include "loans/circulation/on_loan_file.h"
#include "loans/circulation/school_year.h"
#include "platform/fs/drive_map.h"
#include "platform/fs/files.h"
#include "platform/text/codec.h"
#include "platform/text/comma_text.h"
#include "platform/text/compare.h"
#include "platform/text/string_list.h"
#include "runtime/files/file_rewrite.h"
#include "runtime/services/lock_file.h"
#include "runtime/files/result.h"

namespace loans::sougo {
namespace {

// The lines that hold a field; an empty or all-blank line would end a
// grid's contiguous rows and is dropped.
// A line gives no field exactly when it holds only blanks and control
// characters (the comma-text rule).
bool HasField(std::u16string_view line) {
  for (char16_t c : line)
    if (c > u' ') return true;
  return false;
}

std::vector<std::u16string> NonEmptyLines(text::StringList& file) {
  std::vector<std::u16string> lines = file.TakeLines();
  std::erase_if(lines, [](const std::u16string& line) { return !HasField(line); });
  return lines;
}

std::u16string FirstField(std::u16string_view line) {
  if (line.find(u'"') != std::u16string_view::npos) {
    const std::vector<std::u16string> fields = text::SplitCommaText(line);
    return fields.empty() ? std::u16string() : fields[0];
  }
  const size_t comma = line.find(u',');
  std::u16string_view f = line.substr(0, comma);
  while (!f.empty() && (f.front() == u' ' || f.front() == u'\t')) f.remove_prefix(1);
  return std::u16string(f);
}

std::u16string NumberOf(std::u16string_view field0) {
  return std::u16string(IsDeletedField(field0) ? field0.substr(1) : field0);
}

std::u16string Joined(const std::vector<std::u16string>& fields) {
  std::u16string line;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i) line += u',';
    line += fields[i];
  }
  return line;
}

}  // namespace

bool IsDeletedField(std::u16string_view field0) { return !field0.empty() && field0.front() == u'*'; }

int64_t AcceptValue(std::u16string_view field0) {
  constexpr int64_t kCap = 1000000000000000000;
  const bool negative = !field0.empty() && field0.front() == u'-';
  if (negative) field0.remove_prefix(1);
  if (field0.empty()) return 0;
  int64_t value = 0;
  for (char16_t c : field0) {
    if (c < u'0' || c > u'9') return 0;
    value = value >= kCap / 10 ? kCap : value * 10 + (c - u'0');
  }
  value = std::min(value, kCap);
  return negative ? -value : value;
}

std::u16string LineOf(const ListRow& row) {
  std::vector<std::u16string> fields(row.begin(), row.begin() + std::min<size_t>(row.size(), kLineFields));
  fields.resize(kLineFields);
  return Joined(fields);
}

namespace {

// The accept value of a line's first field, without a string of its own
// for the common line (no quote): a load reads it from every line.
int64_t LineAcceptValue(std::u16string_view line) {
  if (line.find(u'"') != std::u16string_view::npos) return AcceptValue(FirstField(line));
  std::u16string_view f = line.substr(0, line.find(u','));
  while (!f.empty() && (f.front() == u' ' || f.front() == u'\t')) f.remove_prefix(1);
  return AcceptValue(f);
}

// The rows and counts of `lines` (the file's non-empty lines).
void FillList(std::vector<std::u16string> lines, bool showDeleted, BorrowedList& list, bool withLoans) {
  BorrowedList fresh;
  fresh.read = true;
  fresh.lines = std::move(lines);
  fresh.rows.reserve(std::min<size_t>(fresh.lines.size(), kListRows));
  for (const std::u16string& line : fresh.lines) {
    const int64_t value = LineAcceptValue(line);
    fresh.lastAccept = value;
    if (value <= 0) ++fresh.deletedCount;
    if (static_cast<int>(fresh.rows.size()) >= kListRows) continue;
    if (value <= 0 && !showDeleted) continue;
    std::vector<std::u16string> fields = text::SplitCommaText(line);
    fields.resize(kRowCells);
    for (int i = kLineFields; i < kRowCells; ++i) fields[i].clear();
    if (value > 0) ++fresh.activeShown;
    fresh.rows.push_back(std::move(fields));
  }
  if (withLoans) {
    const OnLoanListing listing = ListOnLoanFolder();
    for (ListRow& row : fresh.rows) {
      if (!IsItemBarcode(row[2]) || !listing.IsOnLoan(row[2])) continue;
      const OnLoanFile onLoan = ReadOnLoanFile(row[2]);
      if (!onLoan.exists) continue;
      row[9] = std::u16string(kOnLoanMark);
      row[10] = onLoan.userId;
      row[11] = onLoan.userText;
    }
  }
  list = std::move(fresh);
}

// Text order. Lines mostly differ in their leading digits, which the units'
// ranks decide without a collation; the collation decides the rest.
bool TextLess(const std::u16string& a, const std::u16string& b) {
  const int r = text::CompareByRanks(a, b);
  return r != 0 ? r < 0 : text::CompareText(a, b) < 0;
}

// Puts the changed line at `at` where text order wants it: one insertion
// when the others are in order already (the file as this system writes
// it), else a sort of the whole.
void Reorder(std::vector<std::u16string>& lines, size_t at) {
  std::u16string changed = std::move(lines[at]);
  lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(at));
  auto less = TextLess;
  if (std::is_sorted(lines.begin(), lines.end(), less)) {
    lines.insert(std::upper_bound(lines.begin(), lines.end(), changed, less), std::move(changed));
  } else {
    lines.push_back(std::move(changed));
    text::SortTexts(lines);
  }
}

}  // namespace

namespace {

// The whole bytes of a plain file on the drive, read without a zeroed
// buffer; false when it is anything else (the caller takes the general way).
bool ReadPlainFile(std::u16string_view path, std::unique_ptr<char[]>& bytes, size_t& size) {
  const std::optional<std::filesystem::path> host = fs::ToHost(path);
  if (!host) return false;
  const int fd = ::open(host->c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  size = ok ? static_cast<size_t>(st.st_size) : 0;
  if (ok) bytes.reset(new char[size + 1]);
  for (size_t got = 0; ok && got < size;) {
    const ssize_t r = ::read(fd, bytes.get() + got, size - got);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) {
      size = got;  // shorter than it was: take what is there
      break;
    }
    got += static_cast<size_t>(r);
  }
  ::close(fd);
  return ok;
}

// The non-empty lines of a CP932 list read the fast way; false when the
// file is not one for that way (a byte-order mark, not a plain file, not
// our text), and the caller asks runtime::LoadForRewrite, which decides.
bool FastListLines(std::u16string_view path, std::vector<std::u16string>& lines) {
  std::unique_ptr<char[]> bytes;
  size_t size = 0;
  if (!ReadPlainFile(path, bytes, size)) return false;
  const std::string_view view(bytes.get(), size);
  if (view.starts_with("\xEF\xBB\xBF") || view.starts_with("\xFF\xFE") || view.starts_with("\xFE\xFF"))
    return false;
  // Line by line, each decoded straight into its own string: CR and LF are
  // never part of a double-byte character, so the bytes split as the text.
  lines.clear();
  lines.reserve(static_cast<size_t>(std::count(view.begin(), view.end(), '\n')) + 1);
  size_t start = 0;
  while (start < size) {
    size_t end = start;
    while (end < size && view[end] != '\r' && view[end] != '\n') ++end;
    std::u16string line(end - start, u'\0');
    bool clean = true;
    const size_t units = text::DecodeCp932Units(view.substr(start, end - start), line.data(), clean);
    if (units == text::kNoCp932Table || !clean) return false;
    line.resize(units);
    if (HasField(line)) lines.push_back(std::move(line));
    start = end + (end + 1 < size && view[end] == '\r' && view[end + 1] == '\n' ? 2 : 1);
  }
  return true;
}

}  // namespace

int64_t LoadNumberedList(std::u16string_view path, bool showDeleted, BorrowedList& list, bool withLoans) {
  if (!fs::FileExists(path)) return 0;
  std::vector<std::u16string> lines;
  if (!FastListLines(path, lines)) {
    text::StringList file;
    if (runtime::LoadForRewrite(path, file) != 0) return 0;
    lines = NonEmptyLines(file);
  }
  FillList(std::move(lines), showDeleted, list, withLoans);
  return list.lastAccept;
}

int SaveNumberedList(runtime::ProgramServices& program, std::u16string_view path, std::u16string_view lockName,
                     const ListChange& change, bool showDeleted, BorrowedList& list, bool withLoans) {
  std::vector<std::u16string> written;
  const std::function<int()> save = [&]() -> int {
    text::StringList file;
    runtime::TextForm form = runtime::TextForm::kCp932;
    if (runtime::LoadForRewrite(path, file, form) != 0) return kSaveCannotWrite;
    std::vector<std::u16string> lines = NonEmptyLines(file);
    size_t changedAt = lines.size();  // none
    using Kind = ListChange::Kind;
    if (change.kind == Kind::kAdd) {
      // A number the field cannot hold would come back from the next load as another.
      if (AcceptValue(change.number) > kLargestListNumber) return kSaveListFull;
      for (const std::u16string& line : lines)
        if (NumberOf(FirstField(line)) == change.number) return kSaveNumberTaken;
      std::vector<std::u16string> fields = change.fields;
      fields.resize(std::max<size_t>(kLineFields, change.fields.size()));
      fields[0] = change.number;
      lines.push_back(Joined(fields));
      changedAt = lines.size() - 1;
    } else if (change.kind != Kind::kNone) {
      // The line of the number, the active one first for all but a restore.
      const bool wantDeleted = change.kind == Kind::kRestore;
      auto at = lines.end();
      for (auto it = lines.begin(); it != lines.end(); ++it) {
        const std::u16string f0 = FirstField(*it);
        if (NumberOf(f0) != change.number) continue;
        if (at == lines.end()) at = it;
        if (IsDeletedField(f0) == wantDeleted) {
          at = it;
          break;
        }
      }
      if (at == lines.end()) return kSaveNoLine;
      changedAt = static_cast<size_t>(at - lines.begin());
      const bool deleted = IsDeletedField(FirstField(*at));
      if (change.kind == Kind::kUpdate) {
        std::vector<std::u16string> fields = text::SplitCommaText(*at);
        const size_t width = std::max<size_t>(kLineFields, change.fields.size());
        fields.resize(width);
        for (size_t i = 1; i < width && i < change.fields.size(); ++i) fields[i] = change.fields[i];
        *at = Joined(fields);
      } else if (change.kind == Kind::kDelete && !deleted) {
        at->insert(at->begin(), u'*');
      } else if (change.kind == Kind::kRestore && deleted) {
        at->erase(0, at->find(u'*') + 1);
        // A restore may give the number its plain form ("012" as "12").
        if (!change.fields.empty() && !change.fields[0].empty())
          at->replace(0, std::min(at->find(u','), at->size()), change.fields[0]);
      }
    }
    if (lines.empty()) return 0;
    // The changed line as the file will hold it ("?" for what CP932 lacks),
    // so that it is ordered among the others as it will be read back.
    if (changedAt < lines.size() && form == runtime::TextForm::kCp932)
      lines[changedAt] = text::FromCp932(text::ToCp932(lines[changedAt]));
    if (changedAt < lines.size()) Reorder(lines, changedAt);
    else text::SortTexts(lines);
    text::StringList out;
    for (const std::u16string& line : lines) out.Add(line);
    if (fs::WriteFile(path, runtime::RewriteBytes(out, form)) != 0) return kSaveCannotWrite;
    written = std::move(lines);
    return 0;
  };
  const int rc = lockName.empty() ? save() : runtime::RunLocked(program, lockName, 1, save);
  // The list as written, or the file as it now stands.
  if (rc == 0 && !written.empty()) FillList(std::move(written), showDeleted, list, withLoans);
  else if (rc == 0 || rc == kSaveNumberTaken) LoadNumberedList(path, showDeleted, list, withLoans);
  return rc;
}

namespace {

// A line of no quote and no blank splits at its commas alone: the number
// of its fields and its first; -1 when the comma-text rule must tell.
int PlainFieldCount(std::u16string_view line, std::u16string& field0) {
  int commas = 0;
  for (char16_t c : line) {
    if (c <= u' ' || c == u'"') return -1;
    commas += c == u',';
  }
  field0 = line.substr(0, line.find(u','));
  return commas + 1;
}

}  // namespace

int64_t NextAcceptNumber(const BorrowedList& list) {
  int64_t largest = 0;
  for (const std::u16string& line : list.lines) {
    std::u16string f0;
    int count = PlainFieldCount(line, f0);
    if (count < 0) {
      const std::vector<std::u16string> fields = text::SplitCommaText(line);
      count = static_cast<int>(fields.size());
      if (count > 0) f0 = fields[0];
    }
    if (count < kLineFields || f0.empty()) continue;
    if (f0.front() == u'*') f0.front() = u'0';
    largest = std::max<int64_t>(largest, AcceptValue(f0));
  }
  return largest + 1;
}

bool NumbersExhausted(const BorrowedList& list) { return NextAcceptNumber(list) > kLargestListNumber; }

int FindRowByBarcode(const BorrowedList& list, std::u16string_view barcode, bool* onLoan) {
  if (onLoan) *onLoan = false;
  for (size_t i = 0; i < list.rows.size(); ++i) {
    if (list.rows[i][2] != barcode) continue;
    if (onLoan) *onLoan = list.rows[i][9] == kOnLoanMark;
    return static_cast<int>(i) + 1;
  }
  return -1;
}

}  // namespace loans::sougo

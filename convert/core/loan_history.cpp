/*
 * Turns loan-history lines into bytes in memory, either as text or as fixed-size records, and
 * appends each result to its file in one write. The month object and the two free functions go
 * through the same encoders and the same append helper, so both routes report success and failure
 * alike.
 */
#include "convert/core/loan_history.h"

#include "platform/fs/files.h"

namespace convert {
namespace {

// Empty bytes return 0 before the path is touched, so a month without lines makes no file.
int Append(std::u16string_view path, const std::string& bytes) {
  if (bytes.empty()) return 0;
  return fs::AppendFile(path, bytes) == fs::kOk ? 0 : -1;
}

}  // namespace

void LoanHistoryMonth::Add(const loans::LoanHistoryFields& fields) {
  loans::AppendLoanHistoryLineBytes(fields, text_);
  loans::LoanHistoryRecord::FromFields(fields).AppendTo(records_);
  ++lines_;
}

void LoanHistoryMonth::Clear() {
  // The buffers keep their room for the next month.
  text_.clear();
  records_.clear();
  lines_ = 0;
}

int LoanHistoryMonth::AppendLines(std::u16string_view path) const { return Append(path, text_); }
int LoanHistoryMonth::AppendRecords(std::u16string_view path) const { return Append(path, records_); }

int AppendLoanHistoryLines(std::u16string_view path, std::span<const loans::LoanHistoryLine> lines) {
  std::string bytes;
  for (const loans::LoanHistoryLine& l : lines) loans::AppendLoanHistoryLineBytes(l.Fields(), bytes);
  return Append(path, bytes);
}

int AppendLoanHistoryRecords(std::u16string_view path, std::span<const loans::LoanHistoryLine> lines) {
  std::string bytes;
  // Records have a fixed size, so one reservation is enough: 10 lines of 32 bytes take 320.
  bytes.reserve(lines.size() * loans::LoanHistoryRecord::kSize);
  for (const loans::LoanHistoryLine& line : lines) loans::LoanHistoryRecord::FromLine(line).AppendTo(bytes);
  return Append(path, bytes);
}

}  // namespace convert

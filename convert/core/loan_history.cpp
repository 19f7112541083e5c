#include "convert/core/loan_history.h"

#include <string>

#include "platform/fs/files.h"

namespace convert {
namespace {

int Append(std::u16string_view path, const std::string& bytes) {
  if (bytes.empty()) return 0;
  return fs::AppendFile(path, bytes) == fs::kOk ? 0 : -1;
}

}  // namespace

int AppendLoanHistoryLines(std::u16string_view path, std::span<const loans::LoanHistoryLine> lines) {
  std::string bytes;
  for (const loans::LoanHistoryLine& line : lines) bytes += line.Bytes();
  return Append(path, bytes);
}

int AppendLoanHistoryRecords(std::u16string_view path, std::span<const loans::LoanHistoryLine> lines) {
  std::string bytes;
  bytes.reserve(lines.size() * loans::LoanHistoryRecord::kSize);
  for (const loans::LoanHistoryLine& line : lines) bytes += loans::LoanHistoryRecord::FromLine(line).Encode();
  return Append(path, bytes);
}

}  // namespace convert

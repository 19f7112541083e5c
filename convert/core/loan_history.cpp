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
  // The bytes of LoanHistoryLine::Bytes, laid down in one buffer.
  size_t units = 0;
  for (const loans::LoanHistoryLine& l : lines)
    units += l.kind.size() + l.item.size() + l.date.size() + l.day.size() + l.userId.size() + l.grade.size() +
             l.classNumber.size() + l.classGroup.size() + 9;
  std::string bytes(units * 2, '\0');
  char* out = bytes.data();
  auto put = [&out](char16_t u) {
    *out++ = static_cast<char>(u & 0xFF);
    *out++ = static_cast<char>(u >> 8);
  };
  for (const loans::LoanHistoryLine& l : lines) {
    const std::u16string* fields[] = {&l.kind,   &l.item,  &l.date,        &l.day,
                                      &l.userId, &l.grade, &l.classNumber, &l.classGroup};
    for (size_t i = 0; i < std::size(fields); ++i) {
      if (i > 0) put(u',');
      for (char16_t u : *fields[i]) put(u);
    }
    put(u'\r');
    put(u'\n');
  }
  return Append(path, bytes);
}

int AppendLoanHistoryRecords(std::u16string_view path, std::span<const loans::LoanHistoryLine> lines) {
  std::string bytes;
  bytes.reserve(lines.size() * loans::LoanHistoryRecord::kSize);
  for (const loans::LoanHistoryLine& line : lines) bytes += loans::LoanHistoryRecord::FromLine(line).Encode();
  return Append(path, bytes);
}

}  // namespace convert

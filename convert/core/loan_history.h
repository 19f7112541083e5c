// The loan histories both converters write: a month's converted lines
// appended to its text history kasikirokuA.<m> and its binary history
// kasikirokuB.<m>, each in one write.
#pragma once
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "loans/circulation/circulation_records.h"

namespace convert {

// One month's history as it is built: each line added is encoded at once
// into the month's text bytes and record bytes, so a long month holds two
// buffers and no line objects.
class LoanHistoryMonth {
 public:
  void Add(const loans::LoanHistoryFields& fields);
  void Add(const loans::LoanHistoryLine& line) { Add(line.Fields()); }
  size_t Lines() const { return lines_; }
  void Clear();
  // The text lines, then the records, each appended to its file in one
  // write (made when missing; its folder must exist). 0 (also for no
  // lines), or -1 when the file cannot be opened for appending or not
  // written.
  int AppendLines(std::u16string_view path) const;
  int AppendRecords(std::u16string_view path) const;

 private:
  std::string text_, records_;
  size_t lines_ = 0;
};

// Every line as UTF-16LE without a byte-order mark, each with its CR LF,
// appended to the file (made when missing; its folder must exist). 0, or
// -1 when the file cannot be opened for appending or not written.
int AppendLoanHistoryLines(std::u16string_view path, std::span<const loans::LoanHistoryLine> lines);
// The 32-byte record of every line, by the decimal integer rule; the same
// results.
int AppendLoanHistoryRecords(std::u16string_view path, std::span<const loans::LoanHistoryLine> lines);

}  // namespace convert

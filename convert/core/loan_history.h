// The loan histories both converters write: a month's converted lines
// appended to its text history kasikirokuA.<m> and its binary history
// kasikirokuB.<m>, each in one write.
#pragma once
#include <span>
#include <string_view>

#include "loans/circulation/circulation_records.h"

namespace convert {

// Every line as UTF-16LE without a byte-order mark, each with its CR LF,
// appended to the file (made when missing; its folder must exist). 0, or
// -1 when the file cannot be opened for appending or not written.
int AppendLoanHistoryLines(std::u16string_view path, std::span<const loans::LoanHistoryLine> lines);
// The 32-byte record of every line, by the decimal integer rule; the same
// results.
int AppendLoanHistoryRecords(std::u16string_view path, std::span<const loans::LoanHistoryLine> lines);

}  // namespace convert

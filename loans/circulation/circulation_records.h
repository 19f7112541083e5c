// The layouts of the circulation files, byte for byte: the text loan
// history line, the 32-byte binary history record, the school's 808-byte
// counters and the user's 32-byte counters. The loan desk and the
// converters both write them through these; no file is touched here.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace loans {

// The eight fields of a history line as views, in the order of the line:
// what the writers of many lines encode without owning strings.
using LoanHistoryFields = std::array<std::u16string_view, 8>;

// One line of kasikirokuA.<month>: eight fields joined by "," without
// quoting, ended by CR LF, stored as UTF-16LE without a byte-order mark.
struct LoanHistoryLine {
  std::u16string kind;        // 3 lend, 4 return
  std::u16string item;        // the item barcode (a registration number from the converter)
  std::u16string date;        // yyyymmdd
  std::u16string day;         // DayOfSchoolYear, empty for a bad date
  std::u16string userId;
  std::u16string grade;       // "0" when not known
  std::u16string classNumber; // "0" when not known
  std::u16string classGroup;  // 0..10

  // The line with its CR LF.
  std::u16string Text() const;
  // Text() as UTF-16LE bytes, the form appended to the file.
  std::string Bytes() const;
  LoanHistoryFields Fields() const;
  // A line split at its commas (CR LF dropped); false unless it has
  // exactly eight fields.
  static bool Parse(std::u16string_view line, LoanHistoryLine& out);
};

// One record of kasikirokuB.<month>, little-endian.
struct LoanHistoryRecord {
  static constexpr int kSize = 32;
  static constexpr int kItemAt = 0;        // int32, low 32 bits of the item number
  static constexpr int kDateAt = 4;        // int32 yyyymmdd
  static constexpr int kUserIdAt = 8;      // int64
  static constexpr int kKindAt = 16;       // int16
  static constexpr int kDayAt = 18;        // int16, 0 for a bad date
  static constexpr int kGradeAt = 20;      // int16
  static constexpr int kClassAt = 22;      // int16
  static constexpr int kClassGroupAt = 24; // int16; 26..31 zero

  int32_t item = 0;
  int32_t date = 0;
  int64_t userId = 0;
  int16_t kind = 0;
  int16_t day = 0;
  int16_t grade = 0;
  int16_t classNumber = 0;
  int16_t classGroup = 0;

  // The record of a line: every field by the decimal integer rule.
  static LoanHistoryRecord FromLine(const LoanHistoryLine& line);
  static LoanHistoryRecord FromFields(const LoanHistoryFields& fields);
  static LoanHistoryRecord Decode(std::span<const char, kSize> bytes);
  // All 32 bytes, the unused ones zero.
  std::string Encode() const;
  // Encode()'s bytes added to the end of `out`.
  void AppendTo(std::string& out) const;
};

// The bytes of LoanHistoryLine::Bytes for these fields, added to the end of
// `out` with no string of its own: a month's lines go into one buffer.
void AppendLoanHistoryLineBytes(const LoanHistoryFields& fields, std::string& out);

// kasi_info: the school's counters of one school year, 404 int16.
struct LoanCounters {
  static constexpr int kSize = 808;
  static constexpr int kLoansAt = 0;      // loans in the school year
  static constexpr int kCarried2At = 2;   // carried over by the converter; kept
  static constexpr int kOnLoanAt = 4;     // items on loan now
  static constexpr int kCarried6At = 6;   // carried over by the converter; kept
  static constexpr int kTableAt = 8;      // int16[400], the breakdown of the loans
  static constexpr int kTableEntries = 400;

  int16_t loans = 0;
  int16_t carried2 = 0;
  int16_t onLoan = 0;
  int16_t carried6 = 0;
  std::array<int16_t, kTableEntries> table{};

  static LoanCounters Decode(std::span<const char, kSize> bytes);
  std::string Encode() const;
};

// One record of userkasi.bxi; record n (at 32 x n) is the user of serial n.
struct UserLoanCounters {
  static constexpr int kSize = 32;
  static constexpr int kOnLoanAt = 0;      // int16, items on loan now
  static constexpr int kCountersAt = 2;    // int16[12], counter m at 2 x m (m 1..12)
  static constexpr int kCounters = 12;
  static constexpr int kRecords = 2001;    // a new file: records 0..2000, all zero
  static constexpr int kFileSize = kSize * kRecords;

  int16_t onLoan = 0;
  std::array<int16_t, kCounters> counters{};  // counters[m - 1] is counter m
  std::array<char, 6> tail{};                 // bytes 26..31, kept as read

  static UserLoanCounters Decode(std::span<const char, kSize> bytes);
  std::string Encode() const;
};

}  // namespace loans

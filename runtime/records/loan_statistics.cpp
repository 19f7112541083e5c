/*
 * Turns lending counts into fixed-size little-endian record images and back, and builds the paths
 * where those images belong. Encode starts from a zero-filled string of kSize bytes and writes its
 * counters through Put, while Decode reads the same offsets through At, so the two halves of a
 * pair must change together. The path functions build on one another from the root folder down to
 * the file name and touch no file themselves.
 */
#include "runtime/records/loan_statistics.h"

#include <span>

#include "platform/text/search.h"
#include "runtime/files/little_endian.h"

namespace runtime {
namespace {

// A value that doesn't fit wholly inside b reads as 0, which is how Decode accepts a short image.
// With 5 bytes, offsets 0 and 2 are read, but offset 4 would need 6 bytes and gives 0.
int16_t At(std::string_view b, size_t at) {
  return at + 2 <= b.size() ? le::I16(std::span<const char>(b.data(), b.size()), at) : 0;
}

// There is no length test here, unlike At: b must already hold at + 2 bytes, so Encode sizes its
// string before the first call.
void Put(std::string& b, size_t at, int16_t v) { le::PutI16(std::span<char>(b.data(), b.size()), at, v); }

}  // namespace

std::u16string GeneralFolderName() { return u"E"; }
std::u16string StaffFolderName() { return u"T"; }
// Only the last two digits of the year survive: 2005 gives S05, and so would 1905.
std::u16string StudentFolderName(int entranceYear) { return u"S" + text::ZeroPad(entranceYear % 100, 2); }
std::u16string UserNumberName(int32_t number) { return text::ZeroPad(number, 6); }
std::u16string StudentNumberName(int entranceYear, int32_t serial) {
  return text::ZeroPad(entranceYear % 100, 2) + text::ZeroPad(serial, 4);
}

std::u16string LoanStatisticsYearFolder(int year) {
  return std::u16string(kLoanStatisticsFolder) + u"\\" + text::IntToText(year);
}

std::string BookLoanStats::Encode() const {
  std::string b(kSize, '\0');
  // Twelve int16 fill bytes 0..23; the remaining four keep the zeros the string was built with.
  for (size_t k = 0; k < months.size(); ++k) Put(b, 2 * k, months[k]);
  return b;
}

BookLoanStats BookLoanStats::Decode(std::string_view bytes) {
  BookLoanStats s;
  for (size_t k = 0; k < s.months.size(); ++k) s.months[k] = At(bytes, 2 * k);
  return s;
}

std::u16string BookLoanStatsPath(int year, int block) {
  return LoanStatisticsYearFolder(year) + u"\\Tbook_" + text::IntToText(block);
}

std::string DailyLoanStats::Encode() const {
  std::string b(kSize, '\0');
  Put(b, 0, total);
  // The groups follow the two-byte total one after another, 21 rooms each. Group 1, room 0 lands
  // at 2 + 2 * 21 = 44, and group 10, room 20 at 2 + 2 * 230 = 462, which ends exactly at kSize.
  for (size_t c = 0; c < counts.size(); ++c)
    for (size_t r = 0; r < counts[c].size(); ++r) Put(b, 2 + 2 * (kRooms * c + r), counts[c][r]);
  return b;
}

DailyLoanStats DailyLoanStats::Decode(std::string_view bytes) {
  DailyLoanStats s;
  s.total = At(bytes, 0);
  for (size_t c = 0; c < s.counts.size(); ++c)
    for (size_t r = 0; r < s.counts[c].size(); ++r) s.counts[c][r] = At(bytes, 2 + 2 * (kRooms * c + r));
  return s;
}

std::u16string DailyLoanStatsFolder(int year, std::u16string_view kindFolder) {
  return LoanStatisticsYearFolder(year) + u"\\" + std::u16string(kindFolder);
}

std::u16string DailyLoanStatsPath(int year, std::u16string_view kindFolder, int day) {
  return DailyLoanStatsFolder(year, kindFolder) + u"\\" + std::u16string(kDailyLoanStatsPrefix) + text::IntToText(day);
}

std::string UserYearLoanStats::Encode() const {
  std::string b(kSize, '\0');
  for (size_t k = 0; k < months.size(); ++k) Put(b, 2 * k, months[k]);
  return b;
}

UserYearLoanStats UserYearLoanStats::Decode(std::string_view bytes) {
  UserYearLoanStats s;
  for (size_t k = 0; k < s.months.size(); ++k) s.months[k] = At(bytes, 2 * k);
  return s;
}

std::u16string UserYearLoanStatsYearFolder(int year) {
  return std::u16string(kUserLoanStatisticsFolder) + u"\\" + text::IntToText(year);
}

std::u16string UserYearLoanStatsFolder(int year, std::u16string_view kindFolder) {
  return UserYearLoanStatsYearFolder(year) + u"\\" + std::u16string(kindFolder);
}

std::u16string UserYearLoanStatsPath(int year, std::u16string_view kindFolder, std::u16string_view user) {
  return UserYearLoanStatsFolder(year, kindFolder) + u"\\" + std::u16string(user) + u"_nendo";
}

std::string UserOutstandingLoans::Encode() const {
  std::string b(kSize, '\0');
  Put(b, 0, outstanding);
  return b;
}

UserOutstandingLoans UserOutstandingLoans::Decode(std::string_view bytes) {
  UserOutstandingLoans s;
  s.outstanding = At(bytes, 0);
  return s;
}

std::u16string UserOutstandingLoansFolder(std::u16string_view kindFolder) {
  return std::u16string(kUserLoanStatisticsFolder) + u"\\" + std::u16string(kindFolder);
}

std::u16string UserOutstandingLoansPath(std::u16string_view kindFolder, std::u16string_view user) {
  return UserOutstandingLoansFolder(kindFolder) + u"\\" + std::u16string(user) + u"_zan";
}

}  // namespace runtime

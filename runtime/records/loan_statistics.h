// The four lending statistics files of the suite, written by the V4
// converter (no program here reads them back): each book's loans by month
// (Tbook_<block>), each day's loans by class group and room (KASI_toukei.<d>),
// each user's loans by month of a year (_nendo) and each user's loans
// outstanding (_zan). Integers little-endian, widths exact.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace runtime {

inline constexpr std::u16string_view kLoanStatisticsFolder = u"\\BXGYO\\KASITOUKEI41";
inline constexpr std::u16string_view kUserLoanStatisticsFolder = u"\\BXGYO\\KASIKOZIN41";

// The folder of a user kind inside a statistics year or the outstanding
// folder: "E" general users, "T" staff, "S" + yy of the entrance year.
std::u16string GeneralFolderName();
std::u16string StaffFolderName();
std::u16string StudentFolderName(int entranceYear);
// A user's part of a file name: the six-digit user number, or for a
// student yy of the entrance year and the four-digit serial.
std::u16string UserNumberName(int32_t number);
std::u16string StudentNumberName(int entranceYear, int32_t serial);

// \BXGYO\KASITOUKEI41\<year>
std::u16string LoanStatisticsYearFolder(int year);

// One record of \BXGYO\KASITOUKEI41\<year>\Tbook_<block>: the loans of
// each month, then two int16 that are 0.
struct BookLoanStats {
  static constexpr int kSize = 28;
  static constexpr int kRecords = 1000;
  static constexpr int kFileSize = kSize * kRecords;
  std::array<int16_t, 12> months{};

  std::string Encode() const;
  // Reads a 28-byte image (shorter images leave the rest 0).
  static BookLoanStats Decode(std::string_view bytes);
};
std::u16string BookLoanStatsPath(int year, int block);

// \BXGYO\KASITOUKEI41\<year>\<kind folder>\KASI_toukei.<day>: the day's
// total, then counts by class group (outer) and room 0..20 (inner);
// general users and staff fill room 0 only.
struct DailyLoanStats {
  static constexpr int kSize = 464;
  static constexpr int kGroups = 11;
  static constexpr int kRooms = 21;
  static constexpr int kLastDay = 372;  // day slots 0..372 of a year
  int16_t total = 0;
  std::array<std::array<int16_t, kRooms>, kGroups> counts{};

  std::string Encode() const;
  static DailyLoanStats Decode(std::string_view bytes);
};
std::u16string DailyLoanStatsFolder(int year, std::u16string_view kindFolder);
std::u16string DailyLoanStatsPath(int year, std::u16string_view kindFolder, int day);
inline constexpr std::u16string_view kDailyLoanStatsPrefix = u"KASI_toukei.";

// \BXGYO\KASIKOZIN41\<year>\<kind folder>\<user>_nendo: loans per month,
// then 8 zero bytes.
struct UserYearLoanStats {
  static constexpr int kSize = 32;
  std::array<int16_t, 12> months{};

  std::string Encode() const;
  static UserYearLoanStats Decode(std::string_view bytes);
};
std::u16string UserYearLoanStatsYearFolder(int year);
std::u16string UserYearLoanStatsFolder(int year, std::u16string_view kindFolder);
std::u16string UserYearLoanStatsPath(int year, std::u16string_view kindFolder, std::u16string_view user);

// \BXGYO\KASIKOZIN41\<kind folder>\<user>_zan: loans outstanding, then 6
// zero bytes. No year.
struct UserOutstandingLoans {
  static constexpr int kSize = 8;
  int16_t outstanding = 0;

  std::string Encode() const;
  static UserOutstandingLoans Decode(std::string_view bytes);
};
std::u16string UserOutstandingLoansFolder(std::u16string_view kindFolder);
std::u16string UserOutstandingLoansPath(std::u16string_view kindFolder, std::u16string_view user);

}  // namespace runtime

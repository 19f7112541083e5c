// A data drive for the circulation tests: a TempDrive with a stopped clock,
// and readers of the little-endian values of a file on it.
#pragma once
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/proc/clock.h"
#include "testkit/temp_drive.h"

namespace loans::test {

inline text::DateTime At(int year, int month, int day, int hour = 9, int minute = 0, int second = 0) {
  text::DateTime t;
  t.year = year;
  t.month = month;
  t.day = day;
  t.hour = hour;
  t.minute = minute;
  t.second = second;
  return t;
}

class CirculationDrive : public ::testing::Test {
 protected:
  CirculationDrive() : clock_(std::make_shared<proc::FakeClock>(At(2024, 1, 10))) { proc::SetClock(clock_); }
  ~CirculationDrive() override { proc::SetClock(nullptr); }

  // The int16 at `offset` of a file on the drive; INT32_MIN past its end.
  int32_t Int16At(std::u16string_view path, size_t offset) const {
    const std::string bytes = drive.ReadBytes(path);
    if (offset + 2 > bytes.size()) return INT32_MIN;
    return static_cast<int16_t>(static_cast<uint8_t>(bytes[offset]) | static_cast<uint8_t>(bytes[offset + 1]) << 8);
  }
  // A folder standing where a file is expected.
  void MakeFolder(std::u16string_view path) const { std::filesystem::create_directories(drive.Host(path)); }

  testkit::TempDrive drive;
  std::shared_ptr<proc::FakeClock> clock_;
};

}  // namespace loans::test

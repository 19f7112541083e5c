// A drive for the loan desk's list and print tests: a TempDrive with a
// stopped clock at 2024-01-10 and the borrowed-items list of the examples.
#pragma once
#include <gtest/gtest.h>


#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/proc/clock.h"
#include "runtime/services/program_services.h"
#include "runtime/services/service_profiles.h"
#include "testkit/bytes.h"
#include "testkit/temp_drive.h"

namespace loans::sougo::test {

// Gives list and print tests a temporary drive with known data and a fixed day. The constructor
// installs the fake clock, makes the folders and sets the terminal values. It writes no list and
// no loan, so a test calls the writers for the files it needs. The two line tables agree on item
// 1014000321, which is number 45 in the list.
inline text::DateTime Day(int year, int month, int day) {
  text::DateTime t;
  t.year = year;
  t.month = month;
  t.day = day;
  t.hour = 9;
  return t;
}

// The lines include a starred entry, an empty line, a class number with a decimal point and a
// partner without its number, so code that reads the list meets each of these forms.
inline const std::vector<std::u16string> kExampleList = {
    u"*120,20231110,1052000010,,星の王子さま,953,052:緑町中学校,20231210,20231201",
    u"20,20231205,6000000020,,手作りおもちゃ,507,108:港南小学校,20240105,20231225",
    u"",
    u"3,20231201,1108000999,,海のいきもの,481,108:港南小学校,20240110,20231222",
    u"45,20240108,1014000321,9784052012345,動物のくらし,489.5,川辺小学校,20240131,20240124"};

inline const std::vector<std::u16string> kOnLoanLines = {
    u"1014000321", u"45", u"1", u"0", u"1027190077", u"5年2組21席 高橋一郎", u"1", u"20240131", u"20240110",
    u"20240124"};

class ListDrive : public ::testing::Test {
 protected:
  ListDrive()
      : clock(std::make_shared<proc::FakeClock>(Day(2024, 1, 10))),
        services(runtime::ServiceProfileOf(u"bx41sougo")) {
    proc::SetClock(clock);
    for (const char16_t* folder : {u"D:\\BXGYO\\相互41", u"D:\\BXGYO\\KASIDASI\\相互41", u"D:\\BXGYO\\HAITA41",
                                   u"C:\\BX4FPTMP"})
      std::filesystem::create_directories(drive.Host(folder));
    services.values.TerminalNumber = 2;
    services.values.LockWaitSeconds = 1;
  }
  // The body runs before the members are destroyed, so the fake clock is taken out while the
  // fixture still holds it.
  ~ListDrive() override { proc::SetClock(nullptr); }

  void WriteList(const std::vector<std::u16string>& lines) const {
    drive.WriteBytes(u"D:\\BXGYO\\相互41\\kariuke.txt", testkit::Cp932Lines(lines));
  }
  std::string ListBytes() const { return drive.ReadBytes(u"D:\\BXGYO\\相互41\\kariuke.txt"); }
  void LendExampleItem() const {
    drive.WriteBytes(u"D:\\BXGYO\\KASIDASI\\相互41\\1014000321.txt", testkit::Cp932Lines(kOnLoanLines));
  }

  testkit::TempDrive drive;
  std::shared_ptr<proc::FakeClock> clock;
  runtime::ProgramServices services;
};

}  // namespace loans::sougo::test

// Shared set-up of the runtime services' tests: a temporary drive with the
// shared folders, a fake clock, and a file that exists but cannot be read.
#pragma once
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "platform/fs/files.h"
#include "platform/proc/clock.h"
#include "platform/text/codec.h"
#include "platform/text/search.h"
#include "platform/text/unicode.h"
#include "testkit/temp_drive.h"

namespace runtime::testing_support {

// 26 August 2019, 09:05:07, a Monday.
inline text::DateTime At(int hour, int minute, int second, int day = 26) {
  text::DateTime t;
  t.year = 2019, t.month = 8, t.day = day;
  t.hour = hour, t.minute = minute, t.second = second;
  t.dayOfWeek = (day - 25) % 7;
  return t;
}

class ServicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    clock_ = std::make_shared<proc::FakeClock>(At(9, 5, 7));
    proc::SetClock(clock_);
    for (std::u16string_view folder : {u"\\BXGYO\\BXI", u"\\BXGYO\\BXLGS41",
                                       u"\\BXGYO\\HAITA41", u"\\BXGYO\\KIDOU41"}) {
      ASSERT_EQ(fs::CreateDirectories(folder), 0);
    }
  }
  void TearDown() override { proc::SetClock(nullptr); }

  testkit::TempDrive drive_;
  std::shared_ptr<proc::FakeClock> clock_;
};

// Makes a file present but unreadable while in scope. Root reads any file,
// so a root test process also steps down to an unprivileged user meanwhile.
class UnreadableFile {
 public:
  UnreadableFile(const testkit::TempDrive& drive, std::u16string_view winPath)
      : host_(drive.Host(winPath)) {
    ::chmod(host_.c_str(), 0);
    if (::geteuid() == 0) {
      // The unprivileged user must still see the file through its folders,
      // and may replace it, so that a reader that writes over it shows.
      ::chmod(host_.parent_path().c_str(), 0777);
      for (std::filesystem::path p = host_.parent_path().parent_path();
           p.native().size() >= drive.Root().native().size(); p = p.parent_path()) {
        ::chmod(p.c_str(), 0755);
        if (p == drive.Root()) break;
      }
      stepped_ = ::seteuid(65534) == 0;
    }
  }
  ~UnreadableFile() {
    if (stepped_) (void)::seteuid(0);
    ::chmod(host_.c_str(), 0644);
  }
  UnreadableFile(const UnreadableFile&) = delete;
  UnreadableFile& operator=(const UnreadableFile&) = delete;

 private:
  std::filesystem::path host_;
  bool stepped_ = false;
};

}  // namespace runtime::testing_support

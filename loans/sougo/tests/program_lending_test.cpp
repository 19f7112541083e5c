// bx41sougo started by the lending counter, as a whole process on an
// installed drive under both views: the lend mode lends and exits, the
// return mode returns and stays, and what either says when the item given
// cannot be lent or returned. Dates are the real clock's.
#include <gtest/gtest.h>

#include <filesystem>
#include <algorithm>
#include <fstream>
#include <regex>

#include "platform/text/unicode.h"
#include "testkit/bytes.h"
#include "testkit/installed_drive.h"

namespace {

namespace sfs = std::filesystem;
using testkit::Cp932Lines;
using testkit::ProgramRun;

// Runs the loan desk program as the lending counter starts it, with a mode letter and a
// "user,item" pair on the command line. The fixture installs the program and writes the settings,
// and FreshDrive resets the list, the loans and the histories before a run. A test then plays a
// script under both views and checks the transcript together with the files left on the drive.
// Where states are collected, they must be equal under both views.
const std::vector<std::string> kOnLoan45 = {"1014000321", "45", "1", "0", "1027190077", "5年2組21席 高橋一郎",
                                            "1", "20240131", "20240110", "20240124"};

class LendingProgramTest : public ::testing::Test {
 protected:
  // The result of the installation is kept in a member because an ASSERT cannot be used in a
  // constructor. The tests assert it first. The drive is declared before the flag, so it exists
  // when Installed is called.
  LendingProgramTest() : installed(drive.Installed("bx41sougo")) {
    Write(drive.D("BXGYO/BXI/school41.txt"), {"1,27", "2,桜台小学校"});
    Write(drive.D("BXGYO/BXI/bxsysenv41.txt"), {"3,0,1,", "7,1,", "9,1,"});
    Write(drive.D("BXGYO/BXI/sougouser.txt"), {"014,川辺小学校,2,南地区", "108,港南小学校,2,南地区"});
    // The window's user label is put together from these lines: 5, 2 and 21 with the name before
    // the full-width slash give "5年2組21席 高橋一郎".
    Write(drive.D("BXGYO/KASIDASI/S19/1027190077"), {"4,5", "5,2", "6,21", "7,高橋一郎／タカハシイチロウ"});
    // The lend test only looks for an open event that names this file, so one line of text is
    // enough content.
    Write(drive.D("BX41/Bin/BX4fpsougo.xls"), {"template"});
  }
  static void Write(const sfs::path& file, const std::vector<std::string>& lines) {
    // An ofstream does not create missing folders, and without this the write would fail silently.
    sfs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << Cp932Lines(lines);
  }
  // Both views run on the same drive, so what one run lent, returned or recorded must be gone
  // before the next. With lent set, item 1014000321 starts out on loan.
  void FreshDrive(bool lent) {
    Write(drive.D("BXGYO/相互41/kariuke.txt"),
          {"20,20231205,6000000020,,手作りおもちゃ,507,108:港南小学校,20240105,20231225",
           "3,20231201,1108000999,,海のいきもの,481,108:港南小学校,20240110,20231222",
           "45,20240108,1014000321,9784052012345,動物のくらし,489.5,川辺小学校,20240131,20240124"});
    for (const char* folder : {"BXGYO/KASIDASI/相互41", "BXGYO/KASIKIROKU_A", "BXGYO/KASIKIROKU_B"})
      sfs::remove_all(drive.D(folder));
    // The folder has to exist even when nothing is on loan, because the directory iterator in
    // OnLoanNames throws on a missing one.
    sfs::create_directories(drive.D("BXGYO/KASIDASI/相互41"));
    if (lent) Write(drive.D("BXGYO/KASIDASI/相互41/1014000321.txt"), kOnLoan45);
  }
  // The text histories of every month: UTF-16LE lines.
  std::string Histories() const {
    std::string out;
    // No folder means that nothing was recorded. The refusal test counts on the empty string, and
    // the iterator below would throw.
    if (!sfs::exists(drive.D("BXGYO/KASIKIROKU_A"))) return out;
    for (const auto& e : sfs::recursive_directory_iterator(drive.D("BXGYO/KASIKIROKU_A"))) {
      if (!e.is_regular_file()) continue;
      const std::string bytes = testkit::HostBytes(e.path());
      std::u16string text;
      // The low byte comes first: 74 5E becomes U+5E74. The casts to uint8_t keep bytes from 80 up
      // from being sign-extended into the high half. A single byte left at the end is dropped.
      for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        text += static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) | (static_cast<uint8_t>(bytes[i + 1]) << 8));
      out += text::ToUtf8(text);
    }
    return out;
  }
  std::vector<std::string> OnLoanNames() const {
    std::vector<std::string> names;
    for (const auto& e : sfs::directory_iterator(drive.D("BXGYO/KASIDASI/相互41")))
      names.push_back(e.path().filename().string());
    // A directory iterator gives its entries in no fixed order.
    std::sort(names.begin(), names.end());
    return names;
  }
  // Keeps the state records in transcript order, so comparing two runs also compares the order of
  // the answers.
  static std::vector<std::string> States(const ProgramRun& r) {
    std::vector<std::string> out;
    for (const std::string& l : r.transcript)
      if (l.find("\"event\":\"state\"") != std::string::npos) out.push_back(l);
    return out;
  }
  static bool Focused(const ProgramRun& r, const std::string& control) {
    return r.Has({"\"event\":\"state\"", "\"focused\":\"" + control + "\""});
  }

  testkit::InstalledDrive drive;
  bool installed = false;
};

constexpr const char* kViews[] = {"BX41_UI=headless", "BX41_UI=qt"};

TEST_F(LendingProgramTest, TheLendModeLendsTheItemOfItsCommandLineAndExits) {
  ASSERT_TRUE(installed);
  // The states are asked before the click, since the lend ends the program. There is no close
  // command: the run must end by itself with exit code 0.
  const std::vector<std::string> script = {"state TMainForm",          "state TMainForm.Pkasi",
                                           "state TMainForm.Euserid",  "state TMainForm.Luserinfo",
                                           "state TMainForm.Lukeirenum", "click TMainForm.BkasiOK"};
  std::vector<std::string> states[2], files[2];
  for (int view = 0; view < 2; ++view) {
    SCOPED_TRACE(kViews[view]);
    FreshDrive(false);
    // The offscreen platform lets the Qt view run without a display.
    const ProgramRun r =
        drive.Run("bx41sougo", {"35", "k", "1027190077,1014000321"}, script, {kViews[view], "QT_QPA_PLATFORM=offscreen"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_FALSE(r.Errors());
    EXPECT_TRUE(Focused(r, "BkasiOK"));
    EXPECT_TRUE(r.State("Pkasi", {"\"visible\":true"}));
    EXPECT_TRUE(r.State("Euserid", {"\"text\":\"1027190077\""}));
    EXPECT_TRUE(r.State("Luserinfo", {"\"text\":\"5年2組21席 高橋一郎\""}));
    // The command line gives only the item's code; 45 is the number of its entry in the borrowed
    // list.
    EXPECT_TRUE(r.State("Lukeirenum", {"\"text\":\"45\""}));
    EXPECT_TRUE(r.Has({"\"event\":\"open\"", "BX4fpsougo.xls"}));
    states[view] = States(r);
    files[view] = {testkit::HostBytes(drive.D("BXGYO/KASIDASI/相互41/1014000321.txt")), Histories()};
    // The whole text must match, so exactly one record was written. It starts with 3 for a lend
    // and carries the 5 and 2 of the user's file. The date and the digits after it come from the
    // real clock and are checked by form only.
    EXPECT_TRUE(std::regex_match(files[view][1], std::regex("3,1014000321,\\d{8},\\d+,1027190077,5,2,4\r\n")))
        << files[view][1];
  }
  EXPECT_EQ(states[0], states[1]);
  EXPECT_EQ(files[0], files[1]);
}

TEST_F(LendingProgramTest, TheReturnModeReturnsTheItemAndStaysOpen) {
  ASSERT_TRUE(installed);
  // Pkasi is asked after the click to show that the window is still there once the item is
  // returned. It has to be closed by the script.
  const std::vector<std::string> script = {"state TMainForm",        "state TMainForm.BhenOK", "state TMainForm.BkasiOK",
                                           "state TMainForm.Euserid", "state TMainForm.CBdelsumi",
                                           "click TMainForm.BhenOK", "state TMainForm.Pkasi", "close TMainForm"};
  std::vector<std::string> states[2];
  for (int view = 0; view < 2; ++view) {
    SCOPED_TRACE(kViews[view]);
    FreshDrive(true);
    const ProgramRun r =
        drive.Run("bx41sougo", {"35", "h", "1027190077,1014000321"}, script, {kViews[view], "QT_QPA_PLATFORM=offscreen"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_FALSE(r.Errors());
    EXPECT_TRUE(Focused(r, "BhenOK"));
    EXPECT_TRUE(r.State("BhenOK", {"\"enabled\":true"}));
    EXPECT_TRUE(r.State("BkasiOK", {"\"enabled\":false"}));
    // The user on the command line is not filled in here, unlike in the lend mode.
    EXPECT_TRUE(r.State("Euserid", {"\"text\":\"\""}));
    EXPECT_TRUE(r.State("CBdelsumi", {"\"checked\":false"}));
    const std::vector<std::string> names = OnLoanNames();
    ASSERT_EQ(names.size(), 1u);
    // A return does not delete the loan file but renames it: the item's code stays in front and 14
    // digits are added, so the folder still holds one file.
    EXPECT_TRUE(std::regex_match(names[0], std::regex("1014000321-\\d{14}\\.txt"))) << names[0];
    // A return is recorded with 4 in front, and with 0,0 where the lend has the user's 5 and 2.
    EXPECT_TRUE(std::regex_match(Histories(), std::regex("4,1014000321,\\d{8},\\d+,1027190077,0,0,4\r\n")))
        << Histories();
    // The entry stays, and so does the window.
    EXPECT_NE(testkit::HostBytes(drive.D("BXGYO/相互41/kariuke.txt")).find("\n45,"), std::string::npos);
    EXPECT_TRUE(r.State("Pkasi", {"\"visible\":false"}));
    states[view] = States(r);
  }
  EXPECT_EQ(states[0], states[1]);
}

TEST_F(LendingProgramTest, AnItemThatCannotBeLentOrReturnedIsSaidSo) {
  ASSERT_TRUE(installed);
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> script;
    std::string message;
  };
  // The first item is in the list but not on loan, and the second is not in the list at all. Both
  // are reported without a click. The third has no user: the lend button is still enabled, and the
  // refusal comes when it is clicked.
  const Case cases[] = {
      {{"35", "h", "1027190077,1108000999"}, {"state TMainForm.BhenOK", "close TMainForm"}, "この資料は未貸出です！"},
      {{"35", "k", "1027190077,1099999999"}, {"close TMainForm"}, "借受資料リストから、処理する資料を指定して下さい。"},
      {{"35", "k", ",1014000321"}, {"state TMainForm.BkasiOK", "click TMainForm.BkasiOK", "close TMainForm"},
       "利用者IDが正しくありません！"},
  };
  for (const Case& c : cases) {
    for (const char* view : kViews) {
      SCOPED_TRACE(c.args.back() + " " + view);
      FreshDrive(false);
      const ProgramRun r = drive.Run("bx41sougo", c.args, c.script, {view, "QT_QPA_PLATFORM=offscreen"});
      EXPECT_EQ(r.exitCode, 0);
      EXPECT_FALSE(r.Errors());
      EXPECT_TRUE(r.Shown(c.message));
      if (c.args[1] == "h") {
        EXPECT_TRUE(r.State("BhenOK", {"\"enabled\":false"}));
      }
      // Only the case without a user has three commands, and only that one asks for the state of
      // BkasiOK.
      if (c.script.size() == 3) {
        EXPECT_TRUE(r.State("BkasiOK", {"\"enabled\":true"}));
      }
      // A refused item leaves neither a loan file nor a history record.
      EXPECT_EQ(OnLoanNames(), std::vector<std::string>{});
      EXPECT_EQ(Histories(), "");
    }
  }
}

}  // namespace

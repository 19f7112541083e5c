// The V4 converter as a whole process under both views: the statistics
// check panel opened, a daily recount with typed limits, and the panel
// closed, with the same state lines and files under each view.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "convert/tests/record_bytes.h"
#include "testkit/bytes.h"
#include "testkit/installed_drive.h"

namespace {

namespace sfs = std::filesystem;

using convert::testing::Le16;
using convert::testing::SchoolYearNow;

TEST(ConverterStatisticsProgram, ThePanelRecountsTheDaysAlikeUnderBothViews) {
  testkit::InstalledDrive drive;
  ASSERT_TRUE(drive.Installed("bx41syosiconvert"));
  sfs::remove(drive.D("BX41/Bin/bx41start"));
  // An ofstream does not create folders, so the parents come first. The stream is a temporary,
  // closed at the end of its statement, so the bytes are on disk before the program starts.
  auto put = [&](const std::string& rel, const std::string& bytes) {
    sfs::create_directories(drive.D(rel).parent_path());
    std::ofstream(drive.D(rel), std::ios::binary) << bytes;
  };
  put("BXGYO/kasi_dir_idou.txt", "2020/1/1\r\n");
  const std::string year = std::to_string(SchoolYearNow());
  // 135 blocks of 13112 bytes end just after block 134, which fits 31 slots a month: (5-1)*31 +
  // (11-1) = 134 for May 11.
  std::string k(13112 * 135, '\0');
  const size_t may11 = 13112 * 134;
  k.replace(may11 + 22, 4, Le16(3) + Le16(12));
  k.replace(may11 + 40, 2, Le16(1));
  k[may11 + 44 + 20] = 7;  // grade 1, room 20
  put("BXGYO/KASITOUKEI/" + year + "/Ktoukei", k);
  // Both limits are set before the recount is clicked, and the full state is taken while the panel
  // is still open. The last state is taken after the close and has to show it hidden.
  const std::vector<std::string> script = {
      "click TMainForm.LbkupNO",          "click TMainForm.Bstartkensa",     "answer OK",
      "click TMainForm.Lkasikekka",       "state TMainForm.Pkasikekka",      "state TMainForm.CBoverktkS",
      "set TMainForm.CBoverktkE 25",      "set TMainForm.CBoverktkS -1",     "click TMainForm.Lkasidaynum",
      "answer OK",                        "state TMainForm.*",               "click TMainForm.LclosePktoukei",
      "state TMainForm.Pkasikekka"};
  std::vector<std::string> states[2], files[2];
  int view = 0;
  // Both runs share one drive with no cleaning between, so the second finds the first one's output
  // in place and must still end with the same bytes.
  for (const char* ui : {"BX41_UI=headless", "BX41_UI=qt"}) {
    SCOPED_TRACE(ui);
    const testkit::ProgramRun r = drive.Run("bx41syosiconvert", {}, script, {ui, "QT_QPA_PLATFORM=offscreen"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_FALSE(r.Errors());
    EXPECT_TRUE(r.State("Pkasikekka", {"\"visible\":true"}));
    EXPECT_TRUE(r.State("CBoverktkS", {R"("text":"設定なし")",
                                       R"("items":["設定なし","200","100","50","30","20","10","5"])"}));
    // The 25 and the -1 are the limits the script typed; the 50 between them was not set by it.
    EXPECT_TRUE(r.State("CBlogs", {"◆閾値を設定して再集計/kasidaynum/25/50/-1"}));
    EXPECT_TRUE(r.Shown("再集計しました。"));
    EXPECT_TRUE(r.State("Lktk_max", {R"("text":"12")"}));
    EXPECT_TRUE(r.State("Lktk_max3", {R"("text":"0")"}));
    EXPECT_TRUE(r.State("Pkasikekka", {"\"visible\":false"}));
    for (const std::string& l : r.transcript)
      if (l.find("\"event\":\"state\"") != std::string::npos) states[view].push_back(l);
    const std::string day = "BXGYO/KASITOUKEI41/" + year;
    for (const std::string& f : {day + "/E/KASI_toukei.41", day + "/S" + year.substr(2) + "/KASI_toukei.41",
                                 std::string("BX41/Bin/") + year + "_E.txt"})
      files[view].push_back(testkit::HostBytes(drive.D(f)));
    ++view;
  }
  EXPECT_EQ(states[0], states[1]);
  EXPECT_EQ(files[0], files[1]);
  // The expected 16 is 3 + 12 + 1, the three counts put in the May 11 block; the 7 of room 20 is
  // not in it.
  std::string general(464, '\0');
  general.replace(0, 4, Le16(16) + Le16(3));
  general.replace(44, 2, Le16(12));
  general.replace(380, 2, Le16(1));
  EXPECT_TRUE(testkit::BytesEqual(general, files[0][0]));
  EXPECT_EQ(files[0][1], std::string(464, '\0'));  // 7 dropped under -1, the file still made
  // May 11 is day 41 counted from April 1: 30 days of April and 11 of May.
  EXPECT_NE(files[0][2].find("41,16,16\r\n"), std::string::npos);
}

}  // namespace

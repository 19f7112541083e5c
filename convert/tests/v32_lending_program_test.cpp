// The older converter whole, on an installed drive holding V3.2 users,
// flags and lending records of the school years around today (a whole
// program runs on the real clock): both halves under both views give the
// same state lines and files.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "convert/tests/record_bytes.h"
#include "platform/text/codec.h"
#include "testkit/bytes.h"
#include "testkit/installed_drive.h"

namespace {

namespace sfs = std::filesystem;

using convert::testing::Le16;
using convert::testing::LendingRecord;
using convert::testing::Le32;
using convert::testing::SchoolYearNow;
using convert::testing::BlankPaddedUserRecord;

// Holds the drive and the school year its fixtures belong to. The tests compute paths, user
// numbers and dates from year and yy, because the program takes today from the real clock and
// fixed dates would fall out of the years kept.
class V32LendingProgramTest : public ::testing::Test {
 protected:
  void Put(const std::string& rel, const std::string& bytes) {
    sfs::create_directories(drive.D(rel).parent_path());
    std::ofstream(drive.D(rel), std::ios::binary) << bytes;
  }
  std::string Read(const std::string& rel) const { return testkit::HostBytes(drive.D(rel)); }

  // Two years kept: this school year and the one before, whose pupils and
  // history the fixtures hold.
  void Fixtures() {
    Put("BIBGYO/BXI/school.bxi", testkit::Cp932Lines({u"12", u"南中学校", u"x", u"2", u"5", u"40"}));
    // Record 2005: copy group 3, copy number "0002", class "K91".
    std::string record(2048, '\0');
    record.replace(24, 2, Le16(3));
    record[32] = ' ';
    record.replace(52, 4, "0002");
    record.replace(80, 12, ",$TSky,$bK91");
    // Four blank records put this one at slot 4 of block 2, which is number 2005.
    Put("BIBDAT/ZSYOSI/SYOSI.02", std::string(4 * 2048, '\0') + record);
    // A user's place in the file is part of the old user number. The first slot is blank, so the
    // pupils are at 1 and 3, and 2 is a deleted entry; the flags name place 3 and the history
    // place 2.
    Put("BIBGYO/貸出/名前." + yy,
        BlankPaddedUserRecord(0, '\0', u"") + BlankPaddedUserRecord(30412, 'a', u"高橋　一郎") +
            BlankPaddedUserRecord(20304, '*', u"消去") + BlankPaddedUserRecord(20105, 'b', u"木村 花子"));
    Put("BIBGYO/貸出/名前.88", BlankPaddedUserRecord(0, '\0', u"") + BlankPaddedUserRecord(105, 't', u"山本 先生"));
    std::string flags(2005 * 24, '\0');
    // Flags are 24 bytes a book, so book 2005 is at 2004 * 24. The borrower is yy * 1000 + 3, the
    // pupil in place 3, and the loan date is 2020-01-10.
    flags.replace(2004 * 24, 24, Le32(std::stoi(yy) * 1000 + 3) + Le32(20200110) + std::string(2, '\0') + "\x20" +
                                     std::string(13, '\0'));
    Put("BIBGYO/BXZflag", flags);
    // January belongs to the school year begun the April before: for year 2024 the date is
    // 20250120, though the folder is 2024.
    const int32_t january = (year + 1) * 10000 + 120;
    Put("BIBGYO/貸出/" + std::to_string(year) + "/貸出記録.01",
        LendingRecord(2005, 88001, january, 2) + LendingRecord(2005, std::stoi(yy) * 1000 + 2, january, 5));
  }

  testkit::InstalledDrive drive;
  const int year = SchoolYearNow() - 1;
  // Adding 100 keeps the leading zero: 2009 gives 109 and then "09". year must stay declared
  // before yy, which is computed from it.
  const std::string yy = std::to_string(year % 100 + 100).substr(1);
};

TEST_F(V32LendingProgramTest, TheSecondHalfAlikeUnderBothViews) {
  ASSERT_TRUE(drive.Installed("bx41syosiconvert32"));
  sfs::remove(drive.D("BX41/Bin/bx41start"));
  // The converter starts bx41ztksyuukei as a program of its own, which takes its clicks from the
  // script file named in the environment variable below.
  const std::string click = drive.ScriptFile("ztoukei.txt", {"click TMainForm.Bztoukei"});
  const std::vector<std::string> script = {"click TMainForm.LbkupNO",  "click TMainForm.Bstartkensa", "answer OK",
                                           "click TMainForm.Bconvert", "click TMainForm.BkeizokuOK", "state TMainForm.*"};
  const std::string student = "BXGYO/KASIDASI/S" + yy + "/1012" + yy + "0001";
  const std::string history = "BXGYO/KASIKIROKU_A/" + std::to_string(year) + "/kasikirokuA.1";
  std::vector<std::string> states[2];
  std::vector<std::string> files[2];
  int view = 0;
  for (const char* ui : {"BX41_UI=headless", "BX41_UI=qt"}) {
    SCOPED_TRACE(ui);
    // Takes away the output folders and the result files of the view before, then writes the
    // inputs again, so that both views start alike and equal files are not just leftovers.
    for (const char* made : {"BXGYO/KASIDASI", "BXGYO/KASIKIROKU41", "BXGYO/KASIKIROKU_A", "BXGYO/KASIKIROKU_B"})
      sfs::remove_all(drive.D(made));
    for (const char* m : {"BXGYO/kihon_cvt_ok.txt", "BXDAT/syosi_cvt_ok.txt", "BXDAT/nbook_cvt_ok.txt",
                          "BXDAT/ztoukei_cvt_ok.txt", "BXGYO/user_cvt_ok.txt", "BXGYO/kasi_cvt_ok.txt",
                          "BXGYO/kkiroku_cvt_ok.txt"})
      sfs::remove(drive.D(m));
    Fixtures();
    const testkit::ProgramRun r = drive.Run("bx41syosiconvert32", {}, script,
                                            {ui, "QT_QPA_PLATFORM=offscreen", "BX41_UI_SCRIPT_bx41ztksyuukei=" + click});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_FALSE(r.Errors());
    // The preparation's counts: one book on loan, none reserved.
    EXPECT_TRUE(r.State("Lkasizsum", {"\"text\":\"1\""}));
    EXPECT_TRUE(r.State("Lyoyakuzsum", {"\"text\":\"0\""}));
    for (const char* row : {"LuserOK", "LkasidasiOK", "LkasikirokuOK"})
      EXPECT_TRUE(r.State(row, {"\"text\":\"完了\""})) << row;
    // The history count is 1 of the two records written: the teacher's is converted, and the one
    // for the deleted place 2 is not.
    EXPECT_TRUE(r.State("CBlogs", {"\"◇利用者関連データ変換開始\",\"　・利用者データ変換開始\","
                                   "\"◇ユーザーデータコンバート開始\",\"◆ユーザーデータコンバート終了\","
                                   "\"　・利用者データ変換終了\",\"　・貸出データ変換開始\","
                                   "\"◇貸出データコンバート開始\",\"　　・本への貸出データ\","
                                   "\"　　　　貸出データ変換数=1\",\"◆貸出データコンバート終了\","
                                   "\"　・貸出データ変換終了\",\"　・貸出記録データ変換開始\","
                                   "\"◇貸出記録データコンバート開始\",\"　　・◇貸出記録データAB\","
                                   "\"　　　　" + std::to_string(year) + "年度 変換数=1\","
                                   "\"◆貸出記録データコンバート終了\",\"　・貸出記録データ変換終了\","
                                   "\"◆利用者関連データ変換終了\""}));
    EXPECT_EQ(Read(student), testkit::Cp932Lines(std::vector<std::u16string>{
                                 u"0,1", u"1,1012" + std::u16string(yy.begin(), yy.end()) + u"0001", u"2,0", u"3,1",
                                 u"4,3", u"5,4", u"6,12", u"7,高橋　一郎", u"13,3,4"}));
    const std::string state = Read("BXGYO/KASIKIROKU41/Kbook_2");
    // 1000 books of 32 bytes; book 2005 is at (2005-1) % 1000 = 4, offset 4 * 32 = 128.
    ASSERT_EQ(state.size(), 32000u);
    // The borrower's new number ends in 0003, his place in the old name file: with yy "24" it is
    // 1012240003, which still fits in 32 bits.
    const std::string loan = Le32(1012000000 + std::stoi(yy) * 10000 + 3) + std::string(4, '\0') + Le32(20200110) +
                             Le32(20200110) + std::string(4, '\0') + std::string("\x03\0\x02\x01\0\0\x01", 7) +
                             std::string(5, '\0');
    EXPECT_EQ(testkit::Hex(state.substr(128, 32)), testkit::Hex(loan));
    // The order counts: index 4, the B history, is the one whose size is checked after the loop.
    files[view] = {Read(student), Read("BXGYO/KASIDASI/T00/2012000001"), state, Read(history),
                   Read("BXGYO/KASIKIROKU_B/" + std::to_string(year) + "/kasikirokuB.1")};
    std::vector<std::string> lines;
    for (const std::string& l : r.transcript)
      if (l.find("\"event\":\"state\"") != std::string::npos) lines.push_back(l);
    // view moves on here, so its other uses in the loop must stay above.
    states[view++] = lines;
  }
  EXPECT_EQ(states[0], states[1]);
  EXPECT_EQ(files[0], files[1]);
  EXPECT_EQ(files[0][4].size(), 32u) << "one line: position 2 is no user";
}

}  // namespace

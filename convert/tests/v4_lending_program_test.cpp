// The V4 converter's second half as a whole process under both views: the
// users, the lending data and the lending records of a V4 tree, with its
// years those of the day the test runs.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "convert/tests/record_bytes.h"
#include "platform/text/unicode.h"
#include "testkit/bytes.h"
#include "testkit/installed_drive.h"

namespace {

namespace sfs = std::filesystem;

using convert::testing::Le16;
using convert::testing::Le32;
using convert::testing::SchoolYearNow;

// Writes no byte order mark; a file that needs one gets it put in front.
std::string Utf16OfUtf8(const std::string& utf8) { return text::ToUtf16Le(text::FromUtf8(utf8)); }

// Paths are given relative to the drive's D: root, with forward slashes.
class V4LendingProgramTest : public ::testing::Test {
 protected:
  // Binary mode keeps the CR LF pairs and UTF-16 bytes as given. The stream is a temporary, closed
  // at the end of the statement, so the file is complete before a program starts.
  void Put(const std::string& rel, const std::string& bytes) {
    sfs::create_directories(drive.D(rel).parent_path());
    std::ofstream(drive.D(rel), std::ios::binary) << bytes;
  }
  std::string Read(const std::string& rel) const { return testkit::HostBytes(drive.D(rel)); }

  testkit::InstalledDrive drive;
};

// One converted tree is checked in three runs: one under each view, which must agree in window
// state and files, and a last one with folders blocking one path of each step.
TEST_F(V4LendingProgramTest, TheSecondHalfConvertsTheLendingDataAlikeUnderBothViews) {
  // Asserted, since without the installed program nothing below could run.
  ASSERT_TRUE(drive.Installed("bx41syosiconvert"));
  sfs::remove(drive.D("BX41/Bin/bx41start"));
  Put("BXGYO/kasi_dir_idou.txt", "2020/1/1\r\n");
  // Last school year, so the data is in the past on whatever day the test runs.
  const int y = SchoolYearNow() - 1;
  const std::string ys = std::to_string(y), next = std::to_string(y + 1);
  Put("BXGYO/BXI/school.txt", testkit::Cp932Lines({u"0,41", u"2,6"}));
  // The last registration number, 3000, lies above the 2001 used below.
  Put("BXDAT/Ebase", Le32(3000) + std::string(124, '\0'));
  // Entry (3, 12) holds registration number 2001, on loan.
  Put("BXDAT/ZENTORY/Zentory3", std::string(12 * 8, '\0') + Le16(3) + Le16(12) + std::string("\x01\0\0\0", 4));
  // The record at block 3 slot 12 names number 2001, which ties the loan state in KASI_3 to its
  // place in the converted Kbook_2.
  std::string bib = Utf16OfUtf8("00,002001,$v2001,$T月,$b600,$$\r\n");
  bib.resize(4096, '\0');
  Put("BXDAT/ZBDATA/BSYOSI3", std::string(12 * 4096, '\0') + bib);
  // V4 loan state: byte 0 marks the loan. From offset 8 stand the borrower, a zero, the loan date
  // of June 1, the due date of June 15 and another zero.
  std::string lent(32, '\0');
  lent[0] = 1;
  lent[2] = 5;
  lent[3] = 1;
  lent.replace(8, 20, Le32(1041190005) + Le32(0) + Le32(y * 10000 + 601) + Le32(y * 10000 + 615) + Le32(0));
  // Twelve empty states put this one at slot 12, the same slot as the book's record in BSYOSI3.
  Put("BXGYO/KASIDASI/KASI_3", std::string(12 * 32, '\0') + lent);
  std::string info(2416, '\0');
  info.replace(4, 8, Le16(1500) + Le16(600) + Le16(19000) + Le16(5001));
  Put("BXGYO/KASIDASI/kasiinfo." + ys, info);
  Put("BXGYO/KASIDASI/S19/1041190003", testkit::Cp932Lines({u"0,1", u"1,1041190003", u"4,1", u"5,2", u"6,17",
                                                            u"7,佐藤　花", u"11,1,2,17", u"15,x"}));
  // The school year runs past New Year: February of year y + 1 lies in the folder of year y.
  Put("BXGYO/KASIDASI/KIROKU-B/" + ys + "/2.txt", "\xff\xfe" + Utf16OfUtf8("4,2001," + next + "0203,1041190003\r\n"));

  // The click for bx41ztksyuukei is not part of the converter's own script; it is handed over
  // through an environment variable that carries that program's name.
  const std::string click = drive.ScriptFile("ztoukei.txt", {"click TMainForm.Bztoukei"});
  // The state request has to come last, because the checks below read the window texts from it.
  const std::vector<std::string> script = {"click TMainForm.LbkupNO",  "click TMainForm.Bstartkensa", "answer OK",
                                           "click TMainForm.Bconvert", "click TMainForm.BkeizokuOK",
                                           "state TMainForm.*"};
  std::vector<std::string> states[2];
  std::string files[2];
  int view = 0;
  for (const char* ui : {"BX41_UI=headless", "BX41_UI=qt"}) {
    SCOPED_TRACE(ui);
    // Each run converts afresh.
    for (const char* m : {"BXGYO/kihon_cvt_ok.txt", "BXDAT/syosi_cvt_ok.txt", "BXDAT/nbook_cvt_ok.txt",
                          "BXDAT/saibook_cvt_ok.txt", "BXDAT/ztoukei_cvt_ok.txt", "BXGYO/user_cvt_ok.txt",
                          "BXGYO/kasi_cvt_ok.txt", "BXGYO/kkiroku_cvt_ok.txt", "BXGYO/ktoukei_cvt_ok.txt"})
      sfs::remove(drive.D(m));
    // The sources are not written again between the views. The second run therefore meets a
    // borrower record already converted, and equal files also show that converting twice changes
    // nothing.
    const testkit::ProgramRun r = drive.Run("bx41syosiconvert", {}, script,
                                            {ui, "QT_QPA_PLATFORM=offscreen", "BX41_UI_SCRIPT_bx41ztksyuukei=" + click});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_FALSE(r.Errors());
    for (const char* row : {"LuserOK", "LkasidasiOK", "LkasikirokuOK"})
      EXPECT_TRUE(r.State(row, {"\"text\":\"完了\""})) << row;
    EXPECT_TRUE(r.State("Lkasizsum", {"\"text\":\"1\""}));
    EXPECT_TRUE(r.State("Lyoyakuzsum", {"\"text\":\"0\""}));
    std::string logs;
    // Keeps the last matching line, so the log is the one shown at the end.
    for (const std::string& l : r.transcript)
      if (l.find("\"event\":\"state\"") != std::string::npos && l.find("CBlogs") != std::string::npos) logs = l;
    // Each search starts at the previous match, so the lines must appear in this order. The quotes
    // around an item make it match a whole log line and not a part of a longer one.
    size_t at = 0;
    for (const char* item : {"◇利用者関連データ変換開始", "◇ユーザーデータコンバート開始", "　　・ S19  変換数=1",
                             "◆ユーザーデータコンバート終了", "◇貸出データコンバート開始", "　　・館全体の貸出データ",
                             "　　・本への貸出データ", "　　　　貸出データ変換数=1", "◆貸出データコンバート終了",
                             "◇貸出記録データコンバート開始", "◆貸出記録データコンバート終了",
                             "◆利用者関連データ変換終了"}) {
      const size_t found = logs.find("\"" + std::string(item) + "\"", at);
      EXPECT_NE(found, std::string::npos) << item;
      if (found != std::string::npos) at = found;
    }
    EXPECT_NE(logs.find("\"　　　　" + ys + " 年度\""), std::string::npos);
    EXPECT_NE(logs.find("\"　　　　" + ys + "年度 変換数=1\""), std::string::npos);
    std::vector<std::string> lines;
    for (const std::string& l : r.transcript)
      if (l.find("\"event\":\"state\"") != std::string::npos) lines.push_back(l);
    // Kept per view and compared after the loop.
    states[view] = lines;
    files[view] = Read("BXGYO/KASIDASI/S19/1041190003") + Read("BXGYO/KASIKIROKU41/Kbook_2") +
                  Read("BXGYO/KASITOUKEI41/kasi_info." + ys) + Read("BXGYO/KASIKIROKU_A/" + ys + "/kasikirokuA.2") +
                  Read("BXGYO/KASIKIROKU_B/" + ys + "/kasikirokuB.2");
    ++view;
  }
  EXPECT_EQ(states[0], states[1]);
  EXPECT_TRUE(testkit::BytesEqual(files[0], files[1]));
  EXPECT_EQ(Read("BXGYO/KASIDASI/S19/1041190003"),
            testkit::Cp932Lines({u"0,1", u"1,1041190003", u"4,1", u"5,2", u"6,17", u"7,佐藤　花", u"11,2,17"}));
  // A block file has 1000 states of 32 bytes, whatever the number of loans.
  EXPECT_EQ(Read("BXGYO/KASIKIROKU41/Kbook_2").size(), 32000u);
  // Number 2001 is the first of block 2, and byte 23 of its state is the loan mark.
  EXPECT_EQ(Read("BXGYO/KASIKIROKU41/Kbook_2")[23], 1);
  const std::string history = Read("BXGYO/KASIKIROKU_A/" + ys + "/kasikirokuA.2");
  // Eight bytes are four UTF-16 units, so the history starts with its text and no byte order mark.
  EXPECT_EQ(history.substr(0, 8), Utf16OfUtf8("4,20"));
  // 312 is the day within the school year, counting 31 days for each month since April: February 3
  // gives 10 * 31 + 2. Then come the borrower, grade 1 and class 2.
  EXPECT_NE(text::FromUtf16Le(history).find(u",312,1041190003,1,2,"), std::u16string::npos);
  EXPECT_EQ(Read("BXGYO/KASIKIROKU_B/" + ys + "/kasikirokuB.2").size(), 32u);

  // Folders in the places of a month file, a borrower record and a school
  // counters file: each step fails with no marker, and the histories stay.
  for (const char* m : {"BXGYO/user_cvt_ok.txt", "BXGYO/kasi_cvt_ok.txt", "BXGYO/kkiroku_cvt_ok.txt"})
    sfs::remove(drive.D(m));
  // Each of the three folders breaks a different step: this one the lending records, the next the
  // users, and the one named kasi_info the lending data.
  sfs::create_directories(drive.D("BXGYO/KASIDASI/KIROKU-B/" + ys + "/5.txt"));
  sfs::create_directories(drive.D("BXGYO/KASIDASI/S19/1041190004"));
  // The counters file from the earlier runs has to go first, as a folder cannot be made under the
  // name of a file.
  sfs::remove(drive.D("BXGYO/KASITOUKEI41/kasi_info." + ys));
  sfs::create_directories(drive.D("BXGYO/KASITOUKEI41/kasi_info." + ys));
  // Taken before the failing run, to compare against below.
  const std::string a = Read("BXGYO/KASIKIROKU_A/" + ys + "/kasikirokuA.2");
  const std::string b = Read("BXGYO/KASIKIROKU_B/" + ys + "/kasikirokuB.2");
  const testkit::ProgramRun r = drive.Run("bx41syosiconvert", {}, script,
                                          {"BX41_UI=headless", "BX41_UI_SCRIPT_bx41ztksyuukei=" + click});
  EXPECT_FALSE(r.Errors());
  for (const char* row : {"LuserOK", "LkasidasiOK", "LkasikirokuOK"})
    EXPECT_TRUE(r.State(row, {"\"text\":\"未完了（再実行必要）\""})) << row;
  for (const char* m : {"BXGYO/user_cvt_ok.txt", "BXGYO/kasi_cvt_ok.txt", "BXGYO/kkiroku_cvt_ok.txt"})
    EXPECT_FALSE(sfs::exists(drive.D(m))) << m;
  EXPECT_EQ(Read("BXGYO/KASIKIROKU_A/" + ys + "/kasikirokuA.2"), a);
  EXPECT_EQ(Read("BXGYO/KASIKIROKU_B/" + ys + "/kasikirokuB.2"), b);
  // The readable record beside the broken one keeps its converted form.
  EXPECT_EQ(Read("BXGYO/KASIDASI/S19/1041190003"),
            testkit::Cp932Lines({u"0,1", u"1,1041190003", u"4,1", u"5,2", u"6,17", u"7,佐藤　花", u"11,2,17"}));
}

}  // namespace

// bx41school as a whole process on a drive laid out by scripts/install-drive,
// headless, driven by a script; what it shows, starts and logs is read from
// its transcript, its files and the operation log.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "testkit/installed_drive.h"

namespace {

namespace sfs = std::filesystem;
using testkit::Cp932Lines;
using testkit::ProgramRun;

class SchoolProgramTest : public ::testing::Test {
 protected:
  SchoolProgramTest() : installed(drive.Installed("bx41school")) {}

  sfs::path D(const std::string& rel) const { return drive.D(rel); }
  sfs::path SystemFile() const { return D("BXGYO/BXI/bxsysenv41.txt"); }
  void WriteSystem(const std::vector<std::string>& lines) const {
    std::ofstream(SystemFile(), std::ios::binary) << Cp932Lines(lines);
  }

  // Runs bx41school "14" (and a second argument) from D:\BX41\Bin with the script.
  ProgramRun Start(const std::vector<std::string>& script, const std::string& second = {},
                   const std::vector<std::string>& extraEnv = {}) {
    std::vector<std::string> args = {"14"};
    if (!second.empty()) args.push_back(second);
    return drive.Run("bx41school", args, script, extraEnv);
  }
  // "14,event,code,message,detail" of every record so far.
  std::vector<std::string> Records() const { return drive.LogRecords(); }
  bool HasRecord(const std::string& record) const { return drive.HasLogRecord(record); }
  int CountRecords(const std::string& prefix) const { return drive.CountLogRecords(prefix); }

  testkit::InstalledDrive drive;
  bool installed = false;
};

int RecordIndex(const std::vector<std::string>& records, const std::string& record) {
  for (size_t i = 0; i < records.size(); ++i)
    if (records[i] == record) return int(i);
  return -1;
}

TEST_F(SchoolProgramTest, TheHandOversStartTheOtherSettingsProgramAfterTheClose) {
  ASSERT_TRUE(installed);
  struct Case {
    std::string item, program, args, record;
  };
  const Case cases[] = {
      {"N13", "bx41system", "15", "14,114,201,外部メニューコール,bx41system.exe"},
      {"N11", "bx41ninsyou", "59", "14,115,201,外部メニューコール,bx41ninsyou.exe"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    sfs::remove_all(D("BXGYO/BXLGS41"));
    sfs::create_directories(D("BXGYO/BXLGS41"));
    const ProgramRun r = Start({"menu TMainForm." + c.item});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_FALSE(r.Has({"変更を保存しますか？"}));
    EXPECT_TRUE(r.Has({"\"event\":\"spawn\"", "\"mode\":\"wait\"", c.program, "\"args\":\"" + c.args + "\""}));
    const std::vector<std::string> records = Records();
    const int closed = RecordIndex(records, "14,113,008,スタートメニュー終了,－");
    const int handedOver = RecordIndex(records, c.record);
    EXPECT_GE(closed, 0);
    EXPECT_GT(handedOver, closed);
    // Only the one program is started.
    EXPECT_EQ(r.Count({"\"event\":\"spawn\""}), 1);
  }
}

TEST_F(SchoolProgramTest, AnUnsavedEditIsAskedAboutBeforeTheHandOver) {
  ASSERT_TRUE(installed);
  const ProgramRun r = Start({"set TMainForm.Egakunen 9", "answer No", "menu TMainForm.N13"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_TRUE(r.Has({"\"event\":\"message\"", "変更を保存しますか？", "保存の確認"}));
  EXPECT_TRUE(r.Has({"\"event\":\"spawn\"", "bx41system", "\"args\":\"15\""}));
  EXPECT_FALSE(r.Errors());
}

TEST_F(SchoolProgramTest, TheLoanDesksStartIsAPlainStart) {
  ASSERT_TRUE(installed);
  std::ofstream(D("BXGYO/BXI/bxsysenv41.txt"), std::ios::binary) << Cp932Lines({"3,2,3,", "7,0,", "9,1,"});
  std::ofstream(D("BXGYO/BXI/school41.txt"), std::ios::binary) << Cp932Lines({"1,12", "2,北小学校"});
  const ProgramRun r = Start({"state TMainForm.Eschoolnum", "state TMainForm.Lhaita", "state TMainForm.BBok",
                              "set TMainForm.Epass1 ab", "state TMainForm.Epass1", "menu TMainForm.N3",
                              "state TMainForm.BBok"},
                             "so");
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_TRUE(HasRecord("14,104,002,メニュー起動,14"));
  EXPECT_TRUE(r.State("Eschoolnum", {"\"text\":\"012\""}));
  EXPECT_TRUE(r.State("Lhaita", {"\"text\":\"自動排他\""}));
  EXPECT_TRUE(r.State("BBok", {"\"enabled\":false"}));
  EXPECT_TRUE(r.State("Epass1", {"\"text\":\"**\""}));
  EXPECT_TRUE(r.Has({"\"event\":\"modal\"", "TWebkanriDialog"}));
  EXPECT_TRUE(r.State("BBok", {"\"enabled\":true"}));
  // The account edit is still pending at the end: the close asks.
  EXPECT_TRUE(r.Has({"変更を保存しますか？"}));
  EXPECT_FALSE(r.Errors());
}

// The start menu's call on a terminal whose drive or folder is not there:
// the program says why before it ends, and logs it where the log can be.
TEST_F(SchoolProgramTest, AStartThatCannotReachItsDriveSaysWhy) {
  ASSERT_TRUE(installed);
  const sfs::path root = drive.Root(), noMap = root / "no map";
  const std::string notMapped = "このプログラムのフォルダー「" + D("BX41/Bin").string() +
                                "」は、どのドライブにも割り当てられていません。\\n";
  ProgramRun r = Start({}, "0", {"BX41_DRIVES=" + noMap.string()});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_TRUE(r.Shown("システム設定ファイルを作成できませんでした！\\n学校設定を開始できません。\\n\\n" + notMapped +
                      "ドライブの割り当てファイル「" + noMap.string() + "」がありません。"))
      << r.transcript.size();
  EXPECT_FALSE(r.Has({"\"event\":\"form\"", "\"visible\":true"})) << "no window";

  // A data folder that cannot be made (a file in its place) on a mapped drive.
  const std::string logSettings = testkit::HostBytes(D("BXGYO/BXI/logenv41.txt"));
  sfs::remove_all(D("BXGYO"));
  std::ofstream(D("BXGYO")) << "not a folder";
  r = Start({}, "0");
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_TRUE(r.Shown("システム設定ファイルを作成できませんでした！\\n学校設定を開始できません。\\n\\n"
                      "フォルダー「D:\\\\BXGYO」がありません。"));

  // The folder there but the file not made: the log takes the record.
  sfs::remove(D("BXGYO"));
  sfs::create_directories(D("BXGYO/BXLGS41"));
  sfs::create_directories(SystemFile());  // a folder in the file's place
  std::ofstream(D("BXGYO/BXI/logenv41.txt"), std::ios::binary) << logSettings;
  r = Start({}, "0");
  EXPECT_TRUE(r.Shown("システム設定ファイルを作成できませんでした！\\n学校設定を開始できません。\\n\\n"
                      "「\\\\BXGYO\\\\BXI\\\\bxsysenv41.txt」はフォルダーです。"));
  EXPECT_TRUE(HasRecord("14,102,605,設定ファイル不在,bxsystem41.csv"));
}

}  // namespace

#include "settings/files/reach.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/fs/drive_map.h"
#include "platform/text/unicode.h"
#include "testkit/temp_drive.h"

namespace settings {
namespace {

namespace sfs = std::filesystem;

std::string U8(std::u16string_view t) { return text::ToUtf8(t); }

TEST(ReachTest, EachCauseIsNamedInWordsOfTheDrive) {
  testkit::TempDrive drive;
  const sfs::path d = drive.Host(u"D:\\");
  sfs::create_directories(d / "BXGYO" / "BXI");
  std::ofstream(d / "BXGYO" / "BXI" / "bxsysenv41.txt") << "1,1\r\n";
  std::ofstream(d / "BXDAT") << "a file where a folder should be";
  const sfs::path e = drive.AddDrive(u"E:", false);
  const struct {
    std::u16string path;
    std::string want;
  } kCases[] = {
      {u"\\BXGYO\\BXI\\bxsysenv41.txt", ""},
      {u"\\BXGYO\\BXI\\school41.txt", "ファイル「\\BXGYO\\BXI\\school41.txt」がありません。"},
      {u"\\BXGYO\\NEW\\DEEP\\x.txt", "フォルダー「D:\\BXGYO\\NEW」がありません。"},
      {u"\\BXDAT\\Ebase41", "フォルダー「D:\\BXDAT」がありません。"},
      {u"\\BXGYO\\BXI", "「\\BXGYO\\BXI」はフォルダーです。"},
      {u"Q:\\BX41LENV\\bxtanmatu.txt",
       "ドライブ Q: が割り当てられていません。\nドライブの割り当てファイル「" + drive.MapFile().string() +
           "」を確認して下さい。"},
      {u"E:\\x.txt", "ドライブ E: のフォルダー「" + e.string() +
                         "」がありません。\nドライブの割り当てファイル「" + drive.MapFile().string() +
                         "」を確認して下さい。"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(U8(c.path));
    EXPECT_EQ(U8(WhyNotReached(c.path)), c.want);
  }
  EXPECT_EQ(U8(WithReason(u"読めません！", u"\\BXGYO\\BXI\\bxsysenv41.txt")), "読めません！");
  EXPECT_EQ(U8(WithReason(u"読めません！", u"\\BXDAT\\Ebase41")), "読めません！\n\nフォルダー「D:\\BXDAT」がありません。");
}

TEST(ReachTest, AProgramFolderOnNoDriveNamesTheFolderAndTheMapFile) {
  testkit::TempDrive drive;
  const sfs::path elsewhere = drive.Root() / "elsewhere";
  sfs::create_directories(elsewhere);
  sfs::current_path(elsewhere);
  const std::string folder = "このプログラムのフォルダー「" + elsewhere.string() + "」は、どのドライブにも割り当てられていません。\n";
  EXPECT_EQ(U8(WhyNotReached(u"\\BXGYO\\BXI\\bxsysenv41.txt")),
            folder + "ドライブの割り当てファイル「" + drive.MapFile().string() + "」を確認して下さい。");
  // The map file itself missing, as on a desktop's start without BX41_DRIVES.
  sfs::remove(drive.MapFile());
  EXPECT_EQ(U8(WhyNotReached(u"\\BXGYO\\BXI\\bxsysenv41.txt")),
            folder + "ドライブの割り当てファイル「" + drive.MapFile().string() + "」がありません。");
}

TEST(ReachTest, AFileThatCannotBeWrittenGetsTheSystemsMessage) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes every file";
  testkit::TempDrive drive;
  const sfs::path bxi = drive.Host(u"D:\\BXGYO\\BXI");
  sfs::create_directories(bxi);
  std::ofstream(bxi / "bxsysenv41.txt") << "1,1\r\n";
  sfs::permissions(bxi / "bxsysenv41.txt", sfs::perms::owner_read);
  EXPECT_EQ(U8(WhyNotReached(u"\\BXGYO\\BXI\\bxsysenv41.txt")),
            "「\\BXGYO\\BXI\\bxsysenv41.txt」：Permission denied");
  sfs::permissions(bxi, sfs::perms::owner_read | sfs::perms::owner_exec);
  EXPECT_EQ(U8(WhyNotReached(u"\\BXGYO\\BXI\\school41.txt")), "「D:\\BXGYO\\BXI」：Permission denied");
  sfs::permissions(bxi, sfs::perms::owner_all);
}

}  // namespace
}  // namespace settings

// The sharing server's folder tree on a mapped drive and on the local FTP
// server, with the fake clock: the error sums, the batches and their end.
#include "settings/school/sharing_folders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/proc/clock.h"
#include "testkit/local_server.h"
#include "testkit/temp_drive.h"

namespace settings::school {
namespace {

namespace sfs = std::filesystem;

int CountFolders(const sfs::path& root) {
  int n = 0;
  for (const auto& e : sfs::recursive_directory_iterator(root)) n += e.is_directory();
  return n;
}

class SharingFolders : public ::testing::Test {
 protected:
  SharingFolders() : clock(std::make_shared<proc::FakeClock>(text::DateTime{2026, 4, 6, 9, 0, 0, 0})) {
    proc::SetClock(clock);
  }
  ~SharingFolders() override { proc::SetClock(nullptr); }

  testkit::TempDrive drive;
  std::shared_ptr<proc::FakeClock> clock;
  std::vector<std::u16string> shown;
  ShowFolder show = [this](std::u16string_view p) { shown.emplace_back(p); };
};

// A run where the top-level folders 00..97 are there already ("07" as a
// file), then a second run on what it made.
TEST_F(SharingFolders, TheSharedFolderTreeAndItsErrorSums) {
  const sfs::path y = drive.AddDrive(u"Y:");
  // "Message" being there counts for nothing; "data" (1) and each top-level
  // folder there (10, a file included) do, and their subfolders are skipped.
  sfs::create_directories(y / "Message");
  for (int nn = 0; nn < 98; ++nn)
    if (nn != 7) sfs::create_directories(y / "data" / std::to_string(100 + nn).substr(1));
  std::ofstream(y / "data" / "07") << "not a folder";
  EXPECT_EQ(CreateSharedFolders(u"Y", show), 1 + 98 * 10);
  for (auto f : {"Message", "env", "KousinBin", "data/98/00", "data/99/99"})
    EXPECT_TRUE(sfs::is_directory(y / f)) << f;
  EXPECT_FALSE(sfs::exists(y / "data" / "06" / "00"));
  EXPECT_EQ(CountFolders(y / "data"), 97 + 2 * 101);
  ASSERT_EQ(shown.size(), 200u);
  EXPECT_EQ(shown.front(), u"Y:\\data\\98\\00");
  // Each subfolder had its pause on the process clock, none of real time.
  EXPECT_EQ(clock->Sleeps(), 200);
  EXPECT_EQ(clock->MonotonicMs(), int64_t{200} * kFolderPauseMs);

  // A second run finds everything there and makes nothing.
  shown.clear();
  EXPECT_EQ(CreateSharedFolders(u"Y", show), 1001);
  EXPECT_TRUE(shown.empty());
}

TEST_F(SharingFolders, TopLevelFoldersThereOrNoDriveMakeNothing) {
  const sfs::path y = drive.AddDrive(u"Y:");
  // Top-level folders that are all there: only "data" and them counted.
  for (int nn = 0; nn < 100; ++nn) sfs::create_directories(y / "data" / std::to_string(100 + nn).substr(1));
  EXPECT_EQ(CreateSharedFolders(u"Y", {}), 1001);
  drive.AddDrive(u"X:", false);
  EXPECT_EQ(CreateSharedFolders(u"X", {}), 1001);
  EXPECT_EQ(clock->Sleeps(), 0);
}

TEST_F(SharingFolders, FtpBatchesUnderTheBaseFolder) {
  const sfs::path root = drive.Root() / "ftp";
  sfs::create_directories(root);
  testkit::LocalFtpServer ftp(root, "lib", "Pw2024x");
  ASSERT_TRUE(ftp.Running()) << ftp.Error();
  SharingServerValues server;
  server.ftp = true;
  server.ftpServer = ftp.HostPort();
  server.ftpUser = u"lib";
  server.ftpPassword = u"Pw2024x";
  server.FtpBaseFolder = u"area7";

  EXPECT_EQ(CreateFtpDataFolders(server, 0, show), 0);
  for (auto f : {"env", "Message", "KousinBin", "data/00/00", "data/04/99"})
    EXPECT_TRUE(sfs::is_directory(root / "area7" / f)) << f;
  EXPECT_FALSE(sfs::exists(root / "area7" / "data" / "05"));
  EXPECT_EQ(CountFolders(root / "area7" / "data"), 5 * 101);
  EXPECT_EQ(shown.front(), u"data");
  EXPECT_EQ(shown.back(), u"area7/data/04/99");

  // The next batch makes only its own five; "data" is not tried again.
  EXPECT_EQ(CreateFtpDataFolders(server, 5, {}), 0);
  EXPECT_EQ(CountFolders(root / "area7" / "data"), 10 * 101);
  EXPECT_EQ(CreateFtpDataFolders(server, 95, {}), 0);
  EXPECT_TRUE(sfs::is_directory(root / "area7" / "data" / "99" / "99"));
  // A batch run twice finds its folders there.
  EXPECT_EQ(CreateFtpDataFolders(server, 95, {}), 5 * 10 + 500 * 1000);

  server.ftpPassword = u"wrong";
  EXPECT_EQ(CreateFtpDataFolders(server, 0, {}), kFtpConnectFailed);
}

TEST(SharingFolderRuns, WhatTheButtonShowsAfterARun) {
  struct Case {
    const char* what;
    bool ftp;
    int counter, result;
    std::vector<std::u16string> messages;
    bool buttonShown;
    int next;
  };
  const Case cases[] = {
      {"shared, clean", false, 0, 0, {u"完了しました。"}, false, 0},
      {"shared, errors", false, 0, 1001, {u"作成できなかった部分があります！ err=1001"}, false, 0},
      {"first batch", true, 0, 0, {u"50件 作成しました。"}, true, 5},
      {"batch with errors", true, 40, 1010, {u"作成できなかった部分があります！ err=1010"}, true, 45},
      {"no connection", true, 10, -2, {u"作成できなかった部分があります！ err=-2"}, true, 15},
      {"batch from 90", true, 90, 0, {u"50件 作成しました。"}, true, 95},
      {"the last batch", true, 95, 0, {u"終了しました。"}, false, 100},
      {"the last batch with errors", true, 95, 10,
       {u"作成できなかった部分があります！ err=10", u"終了しました。"}, false, 100},
  };
  for (const Case& c : cases) {
    const AfterRun r = c.ftp ? AfterFtpBatch(c.counter, c.result) : AfterSharedRun(c.result);
    EXPECT_EQ(r.messages, c.messages) << c.what;
    EXPECT_EQ(r.buttonShown, c.buttonShown) << c.what;
    if (c.ftp) {
      EXPECT_EQ(r.counter, c.next) << c.what;
    }
  }
}

}  // namespace
}  // namespace settings::school

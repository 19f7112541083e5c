// Syncs of records and appends, the drive's reason for a refused write,
// tree copies and links out of the tree, and names no path can hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/fs/drive_names.h"
#include "platform/fs/durability.h"
#include "platform/fs/files.h"
#include "testkit/temp_drive.h"

namespace fs {
namespace {

namespace stdfs = std::filesystem;

using Events = std::vector<std::pair<DurableEvent, std::string>>;

// Collects every recorded durable step with its host path, in order, so a test can compare whole
// sequences and not just the end state on the drive.
class Durability : public ::testing::Test {
 protected:
  Durability() {
    SetDurableRecorder([this](DurableEvent e, const std::string& p) { events_.emplace_back(e, p); });
  }
  ~Durability() override {
    // The recorder holds a pointer to this fixture. It is removed in the destructor's body, before
    // events_ is destroyed, so no later write can reach a dead vector.
    SetDurableRecorder(nullptr);
    SetRefusalFault(0);
  }
  std::string Host(std::u16string_view p) const { return drive_.Host(p).string(); }
  testkit::TempDrive drive_;
  Events events_;
};

// An append that is durable when it returns: the data, and the folder's
// entry only when the append made the file.
TEST_F(Durability, ADurableAppendSyncsItsDataAndTheFolderOfANewFile) {
  ASSERT_EQ(CreateDirectories(u"\\BXGYO\\KASIKIROKU_A"), kOk);
  // Drops what making the folder recorded, so the list below holds the append alone.
  events_.clear();
  const std::u16string file = u"\\BXGYO\\KASIKIROKU_A\\kasikirokuA.4";
  ASSERT_EQ(AppendDurable(file, "line 1\r\n"), kOk);
  const std::string host = Host(file), folder = Host(u"\\BXGYO\\KASIKIROKU_A");
  // The order is compared too: the new file's data is synced before the folder that holds its
  // name.
  EXPECT_EQ(events_, (Events{{DurableEvent::kCreate, host}, {DurableEvent::kWrite, host},
                             {DurableEvent::kSync, host}, {DurableEvent::kSyncFolder, folder}}));
  events_.clear();
  ASSERT_EQ(AppendDurable(file, "line 2\r\n"), kOk);
  // The second append finds the name already in the folder, so only the file itself is synced.
  EXPECT_EQ(events_, (Events{{DurableEvent::kWrite, host}, {DurableEvent::kSync, host}}));
  EXPECT_EQ(drive_.ReadBytes(file), "line 1\r\nline 2\r\n");
  EXPECT_EQ(SyncFile(u"\\BXGYO\\nothing.txt"), kNotFound);
  EXPECT_EQ(AppendDurable(u"\\BXGYO\\no folder\\x.txt", "x"), kNotFound);
}

TEST_F(Durability, ARefusedWriteIsToldWithTheDrivesReason) {
  ASSERT_EQ(CreateDirectories(u"\\BXGYO\\HAITA41"), kOk);
  EXPECT_EQ(WriteRefusal(u"\\BXGYO\\HAITA41\\bxsysenv_H.txt"), 0);
  EXPECT_EQ(WriteRefusal(u"\\BXGYO\\not yet\\below\\x.txt"), 0) << "the nearest folder there is asked";
  EXPECT_EQ(List(u"\\BXGYO\\HAITA41", u"*", ListKind::kBoth), std::vector<std::u16string>{}) << "no probe left";
  const std::pair<int, std::u16string> kCases[] = {
      {EROFS, u"書き込み禁止です"},     {ENOSPC, u"空き容量がありません"},     {EDQUOT, u"空き容量がありません"},
      {EACCES, u"書き込む権限がありません"}, {EPERM, u"書き込む権限がありません"}, {EIO, u"入出力エラーです（ドライブとの接続を確認して下さい）"},
      {0, u""}};
  for (const auto& [err, text] : kCases) {
    SetRefusalFault(err);
    // The planted errno comes back unchanged, and RefusalText then groups them: ENOSPC and EDQUOT
    // share one text, EACCES and EPERM another, and 0 gives none.
    EXPECT_EQ(WriteRefusal(u"\\BXGYO\\HAITA41\\x_H.txt"), err);
    EXPECT_EQ(RefusalText(err), text);
  }
}

// A link to a file outside the copied tree carries no outside bytes in:
// it is skipped and named; a link within the tree is copied as its file.
TEST_F(Durability, TreeCopiesFollowNoLinkOutOfTheTree) {
  drive_.WriteBytes(u"\\BXDAT\\a.txt", "a");
  drive_.WriteBytes(u"\\BXDAT\\sub\\b.txt", "b");
  const stdfs::path outside = drive_.Root() / "elsewhere" / "secret.txt";
  stdfs::create_directories(outside.parent_path());
  std::ofstream(outside) << "secret";
  stdfs::create_symlink(outside, drive_.Host(u"\\BXDAT\\secretlink.txt"));
  stdfs::create_symlink(drive_.Host(u"\\BXDAT\\sub\\b.txt"), drive_.Host(u"\\BXDAT\\blink.txt"));
  // A relative link target is read from the folder the link lies in, so it is worked out from
  // "sub". It leaves the tree just as the absolute link does.
  stdfs::create_symlink(stdfs::relative(outside, drive_.Host(u"\\BXDAT\\sub")),
                        drive_.Host(u"\\BXDAT\\sub\\relative.txt"));
  const std::vector<std::u16string> expected = {u"\\BXDAT\\secretlink.txt", u"\\BXDAT\\sub\\relative.txt"};
  for (bool stepped : {false, true}) {
    SCOPED_TRACE(stepped ? "in steps" : "at once");
    const std::u16string to = stepped ? u"\\BACKUP2\\BXDAT" : u"\\BACKUP1\\BXDAT";
    std::vector<std::u16string> skipped;
    // The copy writes into `skipped` through this pointer, so the vector is declared first and
    // outlives the run.
    const TreeCopy how{.skippedLinks = &skipped};
    if (stepped) {
      TreeCopyRun run;
      ASSERT_EQ(run.Open(u"\\BXDAT", to, how), kOk);
      // The smallest budget makes the copy stop as often as it can; all the work is done in the
      // condition.
      while (run.Step(1, 1)) {
      }
      // Three files count: a.txt, sub\b.txt and blink.txt, which is copied as a file of its own.
      // The two skipped links do not.
      EXPECT_EQ(run.Result(), 3);
    } else {
      EXPECT_EQ(CopyTree(u"\\BXDAT", to, how), 3);
    }
    // A folder is walked in no fixed order, so the names are sorted before they are compared.
    std::sort(skipped.begin(), skipped.end());
    EXPECT_EQ(skipped, expected);
    EXPECT_EQ(drive_.ReadBytes(to + u"\\blink.txt"), "b");
    EXPECT_EQ(drive_.ReadBytes(to + u"\\a.txt"), "a");
    EXPECT_FALSE(drive_.Exists(to + u"\\secretlink.txt"));
    EXPECT_FALSE(drive_.Exists(to + u"\\sub\\relative.txt"));
  }
}

TEST(DriveNames, OnlyNamesAPathNamesBackMapToTheDrive) {
  // "...x" is good because only the whole names "." and ".." have a special meaning.
  for (std::u16string_view good : {u"ntc_201907181.tx", u"お知らせ.txt", u"a b", u"...x"})
    EXPECT_TRUE(MapsToDrive(good)) << std::u16string(good).size();
  // The last entry gives its length, 7, because a view made from the bare literal would end at the
  // NUL and read as "nul". U+FFFD stands for bytes that could not be decoded, so it names no
  // particular file.
  const std::u16string_view kBad[] = {u"", u".", u"..", u"ntc_1\\..\\x.tx", u"a/b", u"c:x", u"bad\uFFFDname",
                                      std::u16string_view(u"nul\0.tx", 7)};
  for (std::u16string_view bad : kBad)
    EXPECT_FALSE(MapsToDrive(bad)) << std::u16string(bad).size();
}

}  // namespace
}  // namespace fs

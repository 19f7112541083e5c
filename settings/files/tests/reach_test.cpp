/*
 * Checks the sentences that tell why a path on a mapped drive cannot be reached. The tests build
 * real folders and files on a temporary drive, ask WhyNotReached and compare the whole text in
 * UTF-8; WithReason puts the same text after a caller's message. Permission cases need a process
 * without root's rights, so ReasonsWithoutRoot asks from a forked child when the run is root and
 * gets the answers through a pipe.
 */
#include "settings/files/reach.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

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
  // A path below this plain file stops at a name that exists but is no folder, and it is told as a
  // missing folder.
  std::ofstream(d / "BXDAT") << "a file where a folder should be";
  // E: is in the map but its host folder does not exist, while Q: in the cases is not mapped at
  // all; the two get different texts.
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
  // An empty answer means nothing stands in the way. Where several folders are missing only the
  // first is named: \BXGYO\NEW\DEEP\x.txt is told as D:\BXGYO\NEW.
  for (const auto& c : kCases) {
    SCOPED_TRACE(U8(c.path));
    EXPECT_EQ(U8(WhyNotReached(c.path)), c.want);
  }
  // With no reason to give, the message comes back as it was, without the blank line that
  // otherwise separates the two.
  EXPECT_EQ(U8(WithReason(u"読めません！", u"\\BXGYO\\BXI\\bxsysenv41.txt")), "読めません！");
  EXPECT_EQ(U8(WithReason(u"読めません！", u"\\BXDAT\\Ebase41")), "読めません！\n\nフォルダー「D:\\BXDAT」がありません。");
}

TEST(ReachTest, AProgramFolderOnNoDriveNamesTheFolderAndTheMapFile) {
  testkit::TempDrive drive;
  const sfs::path elsewhere = drive.Root() / "elsewhere";
  sfs::create_directories(elsewhere);
  // A path without a drive letter takes its drive from the current folder, so standing outside the
  // mapped folders leaves it with none.
  sfs::current_path(elsewhere);
  const std::string folder = "このプログラムのフォルダー「" + elsewhere.string() + "」は、どのドライブにも割り当てられていません。\n";
  EXPECT_EQ(U8(WhyNotReached(u"\\BXGYO\\BXI\\bxsysenv41.txt")),
            folder + "ドライブの割り当てファイル「" + drive.MapFile().string() + "」を確認して下さい。");
  // The map file itself missing, as on a desktop's start without BX41_DRIVES.
  sfs::remove(drive.MapFile());
  EXPECT_EQ(U8(WhyNotReached(u"\\BXGYO\\BXI\\bxsysenv41.txt")),
            folder + "ドライブの割り当てファイル「" + drive.MapFile().string() + "」がありません。");
}

// The two reasons as a user without root's rights finds them: root reads
// and writes every file, so a test run as root asks in a child that has
// given them up; none where no other user can be taken.
std::optional<std::vector<std::string>> ReasonsWithoutRoot(const std::vector<std::u16string>& paths) {
  std::vector<std::string> out;
  if (geteuid() != 0) {
    for (const std::u16string& p : paths) out.push_back(U8(WhyNotReached(p)));
    return out;
  }
  int fds[2];
  if (::pipe(fds) != 0) return std::nullopt;
  // A process that gives up root through setuid cannot take it back, so only a child does it and
  // the test keeps its rights.
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(fds[0]);
    // The group goes first: once the user is changed, the process may no longer change its group.
    // Exit code 2 makes the parent return nullopt.
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
    std::string text;
    // A newline ends each reason, so as root this works only for paths whose reason is a single
    // line; one that mentions the map file has two.
    for (const std::u16string& p : paths) text += U8(WhyNotReached(p)) + "\n";
    (void)!::write(fds[1], text.data(), text.size());
    ::_exit(0);
  }
  ::close(fds[1]);
  std::string text;
  char buf[4096];
  // Reading ends only when every write end is closed, which is why the parent has closed its own.
  // It also comes before waitpid, so a child with much to write cannot block on a full pipe.
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) text.append(buf, size_t(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  // Cuts after each newline, so "a\n\nb\n" gives "a", "" and "b": an empty reason keeps its place
  // in the list.
  for (size_t at = 0, nl; (nl = text.find('\n', at)) != std::string::npos; at = nl + 1)
    out.push_back(text.substr(at, nl - at));
  return out;
}

TEST(ReachTest, AFileThatCannotBeWrittenGetsTheSystemsMessage) {
  testkit::TempDrive drive;
  const sfs::path bxi = drive.Host(u"D:\\BXGYO\\BXI");
  sfs::create_directories(bxi);
  // The folders on the way open to the other user, as a shared drive is.
  for (const char* folder : {"", "D", "D/BXGYO", "D/BXGYO/BXI"})
    sfs::permissions(drive.Root() / folder, sfs::perms::others_exec | sfs::perms::others_read, sfs::perm_options::add);
  std::ofstream(bxi / "bxsysenv41.txt") << "1,1\r\n";
  // Readable but not writable for both askers: the owner when the run is an ordinary user, the
  // others when the child asks.
  sfs::permissions(bxi / "bxsysenv41.txt", sfs::perms::owner_read | sfs::perms::others_read);
  const auto file = ReasonsWithoutRoot({u"\\BXGYO\\BXI\\bxsysenv41.txt"});
  if (!file) GTEST_SKIP() << "root, and no other user to ask as";
  EXPECT_EQ(*file, std::vector<std::string>{"「\\BXGYO\\BXI\\bxsysenv41.txt」：Permission denied"});
  // Now the folder itself refuses writing. The file asked for is not there, so the reason names
  // the folder, with its drive, instead of the file.
  sfs::permissions(bxi, sfs::perms::owner_read | sfs::perms::owner_exec | sfs::perms::others_read |
                            sfs::perms::others_exec);
  EXPECT_EQ(ReasonsWithoutRoot({u"\\BXGYO\\BXI\\school41.txt"}),
            std::optional(std::vector<std::string>{"「D:\\BXGYO\\BXI」：Permission denied"}));
  // Without write permission on the folder an ordinary user could not delete what is in it, so the
  // rights are given back before the drive is cleaned up.
  sfs::permissions(bxi, sfs::perms::owner_all);
}

}  // namespace
}  // namespace settings

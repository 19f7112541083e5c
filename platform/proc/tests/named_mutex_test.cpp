/*
 * Takes a named guard through acquiring, moving and releasing, inside one process and against a
 * helper process, and checks how the folder for its lock files is chosen. The fixture points
 * XDG_RUNTIME_DIR at a fresh temporary folder, so names taken there cannot collide with another
 * run. Folder rules are tested through RuntimeFolderFrom, which is given both candidate places.
 * Tests that reach the machine's own /tmp ask MachineFallbackUsable first and skip when it says
 * no.
 */
#include "platform/proc/named_mutex.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

#include "platform/proc/spawn.h"
#include "platform/proc/tests/proc_fixture.h"
#include "platform/text/unicode.h"

namespace proc {
namespace {

using testing::ProcFixture;
using testing::ReadLines;

class NamedMutexTest : public ProcFixture {};

TEST_F(NamedMutexTest, ANameIsHeldUntilReleased) {
  NamedMutex first, second;
  ASSERT_EQ(0, NamedMutex::Acquire(u"bx41siryou", first));
  EXPECT_TRUE(first.Held());
  // The refusal also holds between two objects of one process, so a lock that its own process may
  // take twice would fail here.
  EXPECT_EQ(kHeldElsewhere, NamedMutex::Acquire(u"bx41siryou", second));
  EXPECT_FALSE(second.Held());
  EXPECT_EQ(0, NamedMutex::Acquire(u"bx41system", second));  // other names are free
  first.Release();
  EXPECT_FALSE(first.Held());
  NamedMutex third;
  EXPECT_EQ(0, NamedMutex::Acquire(u"bx41siryou", third));
}

TEST_F(NamedMutexTest, MovingKeepsTheGuardAndDestructionFreesIt) {
  {
    NamedMutex outer;
    {
      NamedMutex inner;
      ASSERT_EQ(0, NamedMutex::Acquire(u"bx41start", inner));
      outer = std::move(inner);
    }  // the moved-from object frees nothing
    NamedMutex probe;
    EXPECT_EQ(kHeldElsewhere, NamedMutex::Acquire(u"bx41start", probe));
    // The helper program keeps its guards in a vector as well. Here the vector's end, with the
    // block, must free the name.
    std::vector<NamedMutex> kept;
    kept.push_back(std::move(outer));
    EXPECT_EQ(kHeldElsewhere, NamedMutex::Acquire(u"bx41start", probe));
  }
  NamedMutex after;
  EXPECT_EQ(0, NamedMutex::Acquire(u"bx41start", after));
}

TEST_F(NamedMutexTest, AnotherProcessIsRefusedWhileTheNameIsHeld) {
  const std::string report = Path("report");
  // The helper adds "lock NAME RESULT" to its report after the argument lines, so the result is
  // the last line. Each run replaces the report, so the same arguments serve twice.
  const std::u16string args = text::FromUtf8("record=" + report + " lock=bx41sougo");
  NamedMutex held;
  ASSERT_EQ(0, NamedMutex::Acquire(u"bx41sougo", held));
  ASSERT_EQ(0, Spawn(LaunchMode::Wait, u"proc_test_child", args));
  EXPECT_EQ("lock bx41sougo -1", ReadLines(report).back());
  held.Release();
  ASSERT_EQ(0, Spawn(LaunchMode::Wait, u"proc_test_child", args));
  EXPECT_EQ("lock bx41sougo 0", ReadLines(report).back());
}

TEST_F(NamedMutexTest, NamesBecomeSafeFileNamesInTheRuntimeFolder) {
  // A leading dot is escaped and later dots stay: ".." becomes "%2E." and then gets ".lock".
  // Separators turn into %5C or %2F, so a name always remains a single path component here. Other
  // text is escaped byte by byte in UTF-8, which makes six escapes of the two characters in the
  // last row.
  const struct {
    std::u16string name;
    std::string file;
  } kCases[] = {
      {u"bx41siryou", "bx41siryou.lock"},
      {u"bx41.convert", "bx41.convert.lock"},
      {u"Local\\bx41", "Local%5Cbx41.lock"},
      {u"../etc/passwd", "%2E.%2Fetc%2Fpasswd.lock"},
      {u"..", "%2E..lock"},
      {u"a b", "a%20b.lock"},
      {u"a%20b", "a%2520b.lock"},  // never the same file as "a b"
      {u"書誌", "%E6%9B%B8%E8%AA%8C.lock"},
  };
  const std::filesystem::path folder = RuntimeFolder();
  ASSERT_EQ(temp_ / "run" / "bx41", folder);
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(folder / c.file, MutexFile(c.name));
  }
  EXPECT_TRUE(MutexFile(u"").empty());
  NamedMutex none;
  // An empty name maps to no file, and Acquire answers that with kNoGuard instead of locking
  // something shared.
  EXPECT_EQ(kNoGuard, NamedMutex::Acquire(u"", none));
}

TEST_F(NamedMutexTest, LongNamesAreCutButStayApart) {
  // The names differ only in their 401st character. Cutting alone would give both the same file,
  // and the second Acquire below would then be refused while the first guard is held.
  const std::u16string a(400, u'a');
  const std::u16string b = a + u"b";
  const std::filesystem::path fa = MutexFile(a), fb = MutexFile(b);
  EXPECT_LE(fa.filename().string().size(), 255u);
  EXPECT_NE(fa, fb);
  NamedMutex ma, mb;
  EXPECT_EQ(0, NamedMutex::Acquire(a, ma));
  EXPECT_EQ(0, NamedMutex::Acquire(b, mb));
}

TEST_F(NamedMutexTest, TheRuntimeFolderIsPrivate) {
  const std::filesystem::path folder = temp_ / "run" / "bx41";
  ASSERT_EQ(0, mkdir(folder.c_str(), 0777));
  // The umask may have narrowed the mode given to mkdir. Setting it again makes sure the folder
  // starts open to everyone, so that 0700 below must come from RuntimeFolder.
  chmod(folder.c_str(), 0777);
  EXPECT_EQ(folder, RuntimeFolder());
  struct stat st {};
  ASSERT_EQ(0, stat(folder.c_str(), &st));
  EXPECT_EQ(0700u, st.st_mode & 0777);
}

// The per-user folder in the machine's /tmp, when this machine lets us have
// it (another user may have taken the name; then the guard is rightly off).
bool MachineFallbackUsable(std::string& why) {
  const std::filesystem::path dir = "/tmp/bx41-" + std::to_string(geteuid());
  struct stat st {};
  // lstat looks at the entry itself, so a link fails the folder test below even when it points to
  // a folder of ours.
  if (lstat(dir.c_str(), &st) != 0) return true;  // made on first use
  if (S_ISDIR(st.st_mode) && st.st_uid == geteuid()) return true;
  why = dir.string() + " is not a folder of ours on this machine";
  return false;
}

// What must never serve as the runtime folder, made at a path.
enum class Unsafe { kLinkToFolder, kDanglingLink, kPlainFile, kOtherUsersFolder };

// Makes `at` unsafe in the given way; false when this user cannot (only
// root can give a folder to someone else).
bool MakeUnsafe(Unsafe kind, const std::filesystem::path& at, const std::filesystem::path& scratch) {
  switch (kind) {
    case Unsafe::kLinkToFolder:
      // The target is a real folder, so a check that follows links would accept it.
      std::filesystem::create_directories(scratch / "elsewhere");
      std::filesystem::create_directory_symlink(scratch / "elsewhere", at);
      return true;
    case Unsafe::kDanglingLink:
      // The target stays missing: a check that follows the link finds nothing, although the name
      // is taken.
      std::filesystem::create_directory_symlink(scratch / "nowhere", at);
      return true;
    case Unsafe::kPlainFile:
      std::ofstream(at) << "x";
      return true;
    case Unsafe::kOtherUsersFolder:
      if (geteuid() != 0) return false;
      std::filesystem::create_directory(at);
      return chown(at.c_str(), 65534, 65534) == 0;
  }
  return false;
}

const struct {
  const char* name;
  Unsafe kind;
} kUnsafeFolders[] = {
    {"a link to a folder", Unsafe::kLinkToFolder},
    {"a dangling link", Unsafe::kDanglingLink},
    {"a plain file", Unsafe::kPlainFile},
    {"another user's folder", Unsafe::kOtherUsersFolder},
};

TEST_F(NamedMutexTest, AFolderThatIsNotSafelyOursIsNeverUsed) {
  const std::string uid = std::to_string(geteuid());
  for (const auto& c : kUnsafeFolders) {
    SCOPED_TRACE(c.name);
    // The row's index, taken from its address in the table, gives each case its own folders,
    // case-0 to case-3.
    const std::filesystem::path scratch = temp_ / ("case-" + std::to_string(&c - kUnsafeFolders));
    std::filesystem::create_directories(scratch / "run");
    std::filesystem::create_directories(scratch / "tmp");
    if (!MakeUnsafe(c.kind, scratch / "run" / "bx41", scratch)) continue;  // needs root
    // The runtime directory's folder is refused for the fallback...
    EXPECT_EQ(scratch / "tmp" / ("bx41-" + uid),
              RuntimeFolderFrom((scratch / "run").c_str(), scratch / "tmp"));
    // ...and as the fallback itself there is no folder at all.
    std::filesystem::remove_all(scratch / "tmp" / ("bx41-" + uid));
    // The folder made by the call above had to go first, since a link cannot be created over it.
    // Passing the tmp folder as scratch keeps this link's target apart from the first one.
    ASSERT_TRUE(MakeUnsafe(c.kind, scratch / "tmp" / ("bx41-" + uid), scratch / "tmp"));
    EXPECT_TRUE(RuntimeFolderFrom(nullptr, scratch / "tmp").empty());
    // With both places unsafe the answer is an empty path, not the less bad of the two.
    EXPECT_TRUE(RuntimeFolderFrom((scratch / "run").c_str(), scratch / "tmp").empty());
    // Only the link-to-folder case makes this target. If it holds anything, something was created
    // through the link.
    if (std::filesystem::exists(scratch / "elsewhere")) {
      EXPECT_TRUE(std::filesystem::is_empty(scratch / "elsewhere"));
    }
  }
}

TEST_F(NamedMutexTest, TheGuardStillHoldsWhenTheRuntimeFolderIsRefused) {
  std::string why;
  if (!MachineFallbackUsable(why)) GTEST_SKIP() << why;
  std::filesystem::create_directory(temp_ / "elsewhere");
  std::filesystem::create_directory_symlink(temp_ / "elsewhere", temp_ / "run" / "bx41");
  EXPECT_EQ("/tmp/bx41-" + std::to_string(geteuid()), RuntimeFolder());
  // Several test processes may use the machine's folder at once: a name of
  // this process's own.
  const std::u16string name = u"bx41test-" + text::FromUtf8(std::to_string(getpid()));
  NamedMutex mutex, second;
  EXPECT_EQ(0, NamedMutex::Acquire(name, mutex));
  EXPECT_EQ(kHeldElsewhere, NamedMutex::Acquire(name, second));
  EXPECT_TRUE(std::filesystem::is_empty(temp_ / "elsewhere"));
  const std::filesystem::path file = MutexFile(name);
  mutex.Release();
  // The fixture deletes only temp_, so a lock file in /tmp has to be removed here.
  std::filesystem::remove(file);
}

TEST_F(NamedMutexTest, WithoutARuntimeDirectoryTheUsersTmpFolderServes) {
  const struct {
    const char* value;
  } kCases[] = {{nullptr}, {""}, {"relative/run"}, {"/no/such/folder/run"}};
  // The effective user id is part of the name, for example bx41-1000 for user 1000, so users
  // sharing one tmp folder get separate folders.
  const std::filesystem::path want = temp_ / "tmp" / ("bx41-" + std::to_string(geteuid()));
  std::filesystem::create_directory(temp_ / "tmp");
  // The first row finds no folder and the later rows find the one already made; both ways must end
  // in a real folder with mode 0700.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.value == nullptr ? "unset" : c.value);
    EXPECT_EQ(want, RuntimeFolderFrom(c.value, temp_ / "tmp"));
    struct stat st {};
    ASSERT_EQ(0, lstat(want.c_str(), &st));
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(0700u, st.st_mode & 0777);
  }
  // The process's own choice reads the variable and the machine's /tmp.
  std::string why;
  // Only the part that depends on the machine is skipped; the checks above have already run.
  if (!MachineFallbackUsable(why)) GTEST_SKIP() << why;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.value == nullptr ? "unset" : c.value);
    // A null value unsets the variable. The fixture's value comes back at the end of each pass.
    testing::ScopedEnv env("XDG_RUNTIME_DIR", c.value);
    EXPECT_EQ("/tmp/bx41-" + std::to_string(geteuid()), RuntimeFolder());
  }
}

}  // namespace
}  // namespace proc

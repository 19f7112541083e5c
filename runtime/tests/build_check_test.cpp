/*
 * Tests the update check in three parts: comparing a list of builds with the running one, forming
 * the download address from the environment, and choosing the status text. The list is a file on a
 * temporary drive.
 */
#include "runtime/web/build_check.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "testkit/temp_drive.h"

namespace runtime {
namespace {

struct ListCase {
  const char* name;
  const char* list;
  bool newer;
};

// Each list is asked for menu 24 at build 42, so only a line of menu 24 with a build of 43 or more
// gives true.
const ListCase kLists[] = {
    {"one newer line among older", "24,41\r\n24,43\r\n", true},
    {"the same build", "24,42\r\n", false},
    {"another menu's newer build", "23,99\r\n", false},
    {"the menu alone is skipped", "24\r\n", false},
    {"a blank separates too", "24 43\r\n", true},
    {"not a number counts as 0", "24,abc\r\n", false},
    {"digits first, the C way", "24x,43y\r\n", true},
    {"empty", "", false},
};

TEST(CheckBuildList, ANewerBuildOfThisMenuSetsTheFlag) {
  testkit::TempDrive drive;
  for (const ListCase& c : kLists) {
    SCOPED_TRACE(c.name);
    drive.WriteBytes(u"D:\\BX41\\Menu\\bx41bldlist.txt", c.list);
    // Starting from the opposite value proves that the call sets the flag both ways.
    bool newer = !c.newer;
    EXPECT_EQ(CheckBuildList(24, 42, newer), 0);
    EXPECT_EQ(newer, c.newer);
  }
}

TEST(CheckBuildList, AMissingListGivesMinusOneAndNoFlag) {
  testkit::TempDrive drive;
  bool newer = true;
  EXPECT_EQ(CheckBuildList(24, 42, newer), -1);
  EXPECT_FALSE(newer);
}

struct HostCase {
  const char* value;  // null: unset
  std::u16string_view address;
};

const HostCase kHosts[] = {
    {nullptr, u"http://bx41-web.invalid/UpdateMenu/bx41siryou.exe"},
    {"updates.example.org", u"http://updates.example.org/UpdateMenu/bx41siryou.exe"},
    {"127.0.0.1:8080/", u"http://127.0.0.1:8080/UpdateMenu/bx41siryou.exe"},
    {"https://secure.example.org", u"https://secure.example.org/UpdateMenu/bx41siryou.exe"},
};

TEST(DownloadAddress, TheHostComesFromTheSetting) {
  for (const HostCase& c : kHosts) {
    // The unset case has a null pointer, which must not be passed on as text.
    SCOPED_TRACE(c.value ? c.value : "(unset)");
    if (c.value) setenv("BX41_WEB_HOST", c.value, 1);
    else unsetenv("BX41_WEB_HOST");
    EXPECT_EQ(DownloadAddress(ProfileOf(u"bx41siryou")), c.address);
  }
  // The environment belongs to the whole process, so a value left here would reach later tests.
  unsetenv("BX41_WEB_HOST");
}

TEST(WebStatus, TheFinderHasItsOwnWords) {
  EXPECT_EQ(WebStatusText(ProfileOf(u"bx41siryou"), true), u"QRV-WEB通信無効");
  EXPECT_EQ(WebStatusText(ProfileOf(u"bx41siryou"), false), u"QRV-WEB通信許可");
  EXPECT_EQ(WebStatusText(ProfileOf(u"bx41menuindex"), true), u"Web運用無効");
}

}  // namespace
}  // namespace runtime

#include "platform/shell/open.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "platform/fs/drive_map.h"
#include "platform/proc/tests/proc_fixture.h"
#include "platform/text/unicode.h"

namespace shell {
namespace {

using proc::testing::AwaitFile;
using proc::testing::ReadLines;
using proc::testing::ScopedEnv;

// A drive D: in a temporary folder and an opener that writes the
// arguments it was given, one a line, to a report file.
class OpenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    temp_ = proc::testing::MakeTempDir();
    ASSERT_FALSE(temp_.empty());
    std::filesystem::create_directories(temp_ / "drive" / "BX41" / "マニュアル");
    manual_ = temp_ / "drive" / "BX41" / "マニュアル" / "BibriumV41・システム設定.pdf";
    std::ofstream(manual_) << "%PDF";
    fs::DriveMap map;
    map.Add(u"D:", temp_ / "drive");
    fs::SetDrives(map);
    opener_ = temp_ / "opener";
    std::ofstream(opener_) << "#!/bin/sh\nout=\"$1\"; shift\n"
                              "printf '%s\\n' \"$@\" > \"$out.part\" && mv \"$out.part\" \"$out\"\n";
    chmod(opener_.c_str(), 0755);
    report_ = temp_ / "report";
    const std::string command = opener_.string() + " " + report_.string();
    env_.emplace("BX41_OPENER", command.c_str());
  }
  void TearDown() override {
    SetOpenObserver(nullptr);
    env_.reset();
    fs::SetDrives(fs::DriveMap());
    std::error_code ec;
    std::filesystem::remove_all(temp_, ec);
  }

  std::filesystem::path temp_, manual_, opener_, report_;
  std::optional<ScopedEnv> env_;
};

TEST_F(OpenTest, TheTargetReachesTheOpenerAsOneArgument) {
  const struct {
    std::u16string target;
    std::string want;  // "" for the manual's host path
  } kCases[] = {
      {u"https://example.jp/Manual41/bx41system.pdf", "https://example.jp/Manual41/bx41system.pdf"},
      {u"http://example.jp/a b?q=$(id);x", "http://example.jp/a b?q=$(id);x"},
      {u"HTTPS://example.jp/", "HTTPS://example.jp/"},
      {u"D:\\BX41\\マニュアル\\BibriumV41・システム設定.pdf", ""},
      {u"d:\\bx41\\マニュアル\\BibriumV41・システム設定.PDF", ""},  // found regardless of case
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(text::ToUtf8(c.target));
    std::filesystem::remove(report_);
    ASSERT_EQ(0, Open(c.target, u"Open"));
    ASSERT_TRUE(AwaitFile(report_));
    const std::string want = c.want.empty() ? manual_.string() : c.want;
    EXPECT_EQ(std::vector<std::string>{want}, ReadLines(report_));
  }
}

TEST_F(OpenTest, WhatCannotBeOpenedIsReportedAndNothingRuns) {
  const struct {
    std::u16string target;
    int want;
  } kCases[] = {
      {u"", kNotFound},
      {u"D:\\BX41\\マニュアル\\missing.pdf", kNotFound},
      {u"D:\\BX41\\マニュアル", kNotFound},  // a folder is no document
      {u"Q:\\BX41\\x.pdf", kNotFound},     // a drive that is not there
      {u"mailto:staff@example.jp", kRefusedAddress},  // only web pages are opened
      {u"file:///etc/passwd", kRefusedAddress},
      {u"ms-settings:display", kRefusedAddress},
      {u"javascript:alert(1)", kRefusedAddress},
      {u"httpx://example.jp/", kRefusedAddress},
      {u"http:example.jp", kRefusedAddress},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(text::ToUtf8(c.target));
    EXPECT_EQ(c.want, Open(c.target));
  }
  ScopedEnv missing("BX41_OPENER", "/no/such/opener");
  EXPECT_EQ(kCannotOpen, Open(u"https://example.jp/"));
  EXPECT_FALSE(std::filesystem::exists(report_));
}

// Stand-in openers that write their process number and target, then end
// as xdg-open does: at once with success, at once with "no program for
// it" (3), or only after Open stopped watching.
TEST_F(OpenTest, AnOpenerThatGivesUpAtOnceIsReportedOneStillRunningIsNot) {
  const int late = shell::kOpenerSettleMs / 1000 + 2;
  const struct {
    const char* name;
    std::string body;  // "" for no opener file at all
    std::u16string target;
    int want;
  } kCases[] = {
      {"ends with success", "exit 0", u"https://example.jp/", 0},
      {"ends with success on a file", "exit 0", u"D:\\BX41\\マニュアル\\BibriumV41・システム設定.pdf", 0},
      {"nothing takes the address", "exit 3", u"https://example.jp/", kCannotOpen},
      {"the action failed on a file", "exit 4", u"D:\\BX41\\マニュアル\\BibriumV41・システム設定.pdf", kCannotOpen},
      {"gives up after the wait", "sleep " + std::to_string(late) + "; exit 3", u"https://example.jp/", 0},
      {"missing", "", u"https://example.jp/", kCannotOpen},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path opener = temp_ / "stand-in", report = temp_ / "stand-in.report";
    std::filesystem::remove(opener);
    std::filesystem::remove(report);
    if (!c.body.empty()) {
      std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' $$ \"$1\" > '" << report.string() << ".part' && mv '"
                            << report.string() << ".part' '" << report.string() << "'\n"
                            << c.body << "\n";
      chmod(opener.c_str(), 0755);
    }
    ScopedEnv env("BX41_OPENER", opener.c_str());
    EXPECT_EQ(c.want, Open(c.target));
    if (c.body.empty()) continue;
    // It ran, with the target; and it does not stay a zombie of ours.
    ASSERT_TRUE(AwaitFile(report));
    const std::vector<std::string> lines = ReadLines(report);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], c.target[0] == u'h' ? text::ToUtf8(c.target) : manual_.string());
    const std::filesystem::path process = "/proc/" + lines[0];
    bool reaped = false;
    for (int i = 0; i < 3000 && !reaped; ++i) {
      reaped = !std::filesystem::exists(process);
      if (!reaped) usleep(10000);
    }
    EXPECT_TRUE(reaped) << c.name << ": the opener stays as " << process;
  }
}

TEST_F(OpenTest, TheObserverSeesEveryOpenWithItsVerb) {
  std::vector<std::pair<std::u16string, std::u16string>> seen;
  SetOpenObserver([&seen](std::u16string_view target, std::u16string_view verb) {
    seen.emplace_back(target, verb);
  });
  EXPECT_EQ(0, Open(u"https://example.jp/", u"Open"));
  EXPECT_EQ(kNotFound, Open(u"D:\\none.ods", u"open"));
  SetOpenObserver(nullptr);
  EXPECT_EQ(0, Open(u"https://example.jp/"));
  const decltype(seen) want = {{u"https://example.jp/", u"Open"}, {u"D:\\none.ods", u"open"}};
  EXPECT_EQ(want, seen);
}

// Without a configured opener: a fake xdg-open and office suite on PATH,
// each writing its name and arguments to the report, and a desktop entry
// folder of the test's own.
TEST_F(OpenTest, AnOfficeDocumentGoesToWhatCanShowIt) {
  const std::filesystem::path bin = temp_ / "bin", office = temp_ / "office", apps = temp_ / "share" / "applications";
  const std::filesystem::path sheet = temp_ / "drive" / "BX41" / "Bin" / "BX4fpmoku.ods";
  std::filesystem::create_directories(sheet.parent_path());
  std::ofstream(sheet) << "PK";
  const auto fake = [&](const std::filesystem::path& file, const std::string& name) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << "#!/bin/sh\nprintf '%s\\n' " << name << " \"$@\" > '" << report_.string()
                        << ".part' && /bin/mv '" << report_.string() << ".part' '" << report_.string() << "'\n";
    chmod(file.c_str(), 0755);
  };
  const struct {
    const char* name;
    bool xdgOpen, entry, soffice, windows;
    int want;
    std::vector<std::string> ran;  // the report, the file's host path after these
  } kCases[] = {
      {"a desktop entry opens it", true, true, true, true, 0, {"xdg-open"}},
      {"xdg-open knows no application", true, false, true, true, 0, {"soffice"}},
      {"the office suite without windows", true, false, true, false, kCannotOpen, {}},
      {"a desktop entry but no xdg-open", false, true, true, true, 0, {"soffice"}},
      {"nothing to open it", false, false, false, false, kCannotOpen, {}},
  };
  env_.reset();
  ScopedEnv noOpener("BX41_OPENER", nullptr);
  ScopedEnv path("PATH", bin.c_str());
  ScopedEnv dataDirs("XDG_DATA_DIRS", (temp_ / "share").c_str());
  ScopedEnv dataHome("XDG_DATA_HOME", (temp_ / "home").c_str());
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(bin);
    std::filesystem::remove_all(office);
    std::filesystem::remove_all(apps);
    std::filesystem::remove(report_);
    std::filesystem::create_directories(bin);
    if (c.xdgOpen) fake(bin / "xdg-open", "xdg-open");
    if (c.entry) {
      std::filesystem::create_directories(apps);
      std::ofstream(apps / "calc.desktop")
          << "[Desktop Entry]\nExec=soffice %U\nMimeType=text/csv;application/vnd.oasis.opendocument.spreadsheet;\n";
    }
    if (c.soffice) {
      fake(office / "program" / "soffice", "soffice");
      std::filesystem::create_symlink(office / "program" / "soffice", bin / "soffice");
      if (c.windows) std::ofstream(office / "program" / "libvclplug_genlo.so") << "";
    }
    EXPECT_EQ(c.want, Open(u"D:\\BX41\\Bin\\BX4fpmoku.ods", u"Open"));
    if (c.ran.empty()) {
      EXPECT_FALSE(std::filesystem::exists(report_));  // nothing was started
    } else {
      ASSERT_TRUE(AwaitFile(report_));
      std::vector<std::string> want = c.ran;
      want.push_back(sheet.string());
      EXPECT_EQ(want, ReadLines(report_));
    }
  }
  // Other documents go to xdg-open as they are.
  std::filesystem::remove(report_);
  fake(bin / "xdg-open", "xdg-open");
  EXPECT_EQ(0, Open(u"D:\\BX41\\マニュアル\\BibriumV41・システム設定.pdf"));
  ASSERT_TRUE(AwaitFile(report_));
  EXPECT_EQ((std::vector<std::string>{"xdg-open", manual_.string()}), ReadLines(report_));
}

// A print's template: the office suite's own program makes a new document
// of it ("-n"), with a Japanese interface over the machine's locale (LC_ALL
// left out, its value kept for the other categories); without that
// program the desktop's opener gets the file itself. The fakes write their
// name, arguments and locale variables.
TEST_F(OpenTest, APrintsTemplateOpensAsANewDocumentInJapanese) {
  const std::filesystem::path bin = temp_ / "bin", office = temp_ / "office", apps = temp_ / "share" / "applications";
  const std::filesystem::path sheet = temp_ / "drive" / "BX41" / "Bin" / "BX4fpsougo.ods";
  std::filesystem::create_directories(sheet.parent_path());
  std::ofstream(sheet) << "PK";
  const auto fake = [&](const std::filesystem::path& file, const std::string& name) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << "#!/bin/sh\nprintf '%s\\n' " << name
                        << " \"$@\" \"all=$LC_ALL\" \"messages=$LC_MESSAGES\" \"time=$LC_TIME\" > '" << report_.string()
                        << ".part' && /bin/mv '" << report_.string() << ".part' '" << report_.string() << "'\n";
    chmod(file.c_str(), 0755);
  };
  env_.reset();
  ScopedEnv noOpener("BX41_OPENER", nullptr);
  ScopedEnv path("PATH", bin.c_str());
  ScopedEnv dataDirs("XDG_DATA_DIRS", (temp_ / "share").c_str());
  ScopedEnv dataHome("XDG_DATA_HOME", (temp_ / "home").c_str());
  ScopedEnv all("LC_ALL", "en_US.UTF-8");
  ScopedEnv time("LC_TIME", "de_DE.UTF-8");
  fake(bin / "xdg-open", "xdg-open");
  std::filesystem::create_directories(apps);
  std::ofstream(apps / "calc.desktop") << "[Desktop Entry]\nExec=soffice %U\n"
                                          "MimeType=application/vnd.oasis.opendocument.spreadsheet;\n";
  const std::vector<std::string> locale = {"all=", "messages=ja_JP.UTF-8", "time=en_US.UTF-8"};

  // Only the desktop's opener: the file itself, as Open gives it.
  std::vector<std::pair<std::u16string, std::u16string>> seen;
  SetOpenObserver([&seen](std::u16string_view target, std::u16string_view verb) { seen.emplace_back(target, verb); });
  Opening opening;
  ASSERT_EQ(0, OpenAsNewDocument(u"D:\\BX41\\Bin\\BX4fpsougo.ods", u"Open", &opening));
  ASSERT_TRUE(AwaitFile(report_));
  std::vector<std::string> want = {"xdg-open", sheet.string()};
  want.insert(want.end(), locale.begin(), locale.end());
  EXPECT_EQ(want, ReadLines(report_));

  // The office suite with windows: a new document made from the template.
  std::filesystem::remove(report_);
  fake(office / "program" / "soffice", "soffice");
  std::filesystem::create_symlink(office / "program" / "soffice", bin / "soffice");
  std::ofstream(office / "program" / "libvclplug_genlo.so") << "";
  ASSERT_EQ(0, OpenAsNewDocument(u"D:\\BX41\\Bin\\BX4fpsougo.ods", u"Open", &opening));
  ASSERT_TRUE(AwaitFile(report_));
  want = {"soffice", "-n", sheet.string()};
  want.insert(want.end(), locale.begin(), locale.end());
  EXPECT_EQ(want, ReadLines(report_));
  // The fake ends at once, as the office's program does once a running
  // office has taken the document: the watch sees it end well.
  for (int i = 0; i < 3000 && !opening.Ended(); ++i) usleep(10000);
  EXPECT_TRUE(opening.Ended());
  EXPECT_EQ(0, opening.Result());
  SetOpenObserver(nullptr);
  const decltype(seen) opened = {{u"D:\\BX41\\Bin\\BX4fpsougo.ods", u"Open"}, {u"D:\\BX41\\Bin\\BX4fpsougo.ods", u"Open"}};
  EXPECT_EQ(opened, seen);

  // What cannot be opened is told as Open tells it, and nothing runs.
  std::filesystem::remove(report_);
  EXPECT_EQ(kNotFound, OpenAsNewDocument(u"D:\\BX41\\Bin\\none.ods"));
  EXPECT_EQ(kRefusedAddress, OpenAsNewDocument(u"https://example.jp/x.ods"));
  EXPECT_FALSE(std::filesystem::exists(report_));
}

// The watch of an opener that gives up only after Open stopped watching:
// it ends, and its failure is seen.
TEST_F(OpenTest, TheWatchSeesAnOpenerThatGivesUpLate) {
  const std::filesystem::path sheet = temp_ / "drive" / "BX41" / "Bin" / "BX4fpmoku.ods";
  std::filesystem::create_directories(sheet.parent_path());
  std::ofstream(sheet) << "PK";
  const std::filesystem::path opener = temp_ / "late", go = temp_ / "go";
  std::ofstream(opener) << "#!/bin/sh\nwhile [ ! -e '" << go.string() << "' ]; do sleep 0.05; done\nexit 1\n";
  chmod(opener.c_str(), 0755);
  ScopedEnv env("BX41_OPENER", opener.c_str());
  Opening opening;
  EXPECT_TRUE(opening.Ended());
  ASSERT_EQ(0, OpenAsNewDocument(u"D:\\BX41\\Bin\\BX4fpmoku.ods", u"Open", &opening));
  EXPECT_FALSE(opening.Ended());
  EXPECT_EQ(0, opening.Result());
  std::ofstream(go) << "";
  for (int i = 0; i < 3000 && !opening.Ended(); ++i) usleep(10000);
  EXPECT_TRUE(opening.Ended());
  EXPECT_EQ(kCannotOpen, opening.Result());
}

// A watched open does not wait for the opener (the caller's window is drawn
// meanwhile): an opener that gives up at once is seen by the watch; the
// same open unwatched waits and tells it, as Open does.
TEST_F(OpenTest, AWatchedOpenLeavesAnOpenerThatGivesUpAtOnceToItsWatch) {
  const std::filesystem::path sheet = temp_ / "drive" / "BX41" / "Bin" / "BX4fpmoku.ods";
  std::filesystem::create_directories(sheet.parent_path());
  std::ofstream(sheet) << "PK";
  const std::filesystem::path opener = temp_ / "refusing";
  std::ofstream(opener) << "#!/bin/sh\nexit 4\n";
  chmod(opener.c_str(), 0755);
  ScopedEnv env("BX41_OPENER", opener.c_str());
  EXPECT_EQ(kCannotOpen, OpenAsNewDocument(u"D:\\BX41\\Bin\\BX4fpmoku.ods"));
  Opening opening;
  EXPECT_EQ(0, OpenAsNewDocument(u"D:\\BX41\\Bin\\BX4fpmoku.ods", u"Open", &opening));
  for (int i = 0; i < 3000 && !opening.Ended(); ++i) usleep(10000);
  EXPECT_TRUE(opening.Ended());
  EXPECT_EQ(kCannotOpen, opening.Result());
}

// An office that it starts itself keeps the office's program running: its
// open of the document is what tells that the office is up. The document
// read before the start counts for nothing, and an open that is not
// watched never tells it.
TEST_F(OpenTest, TheOfficeOpeningTheDocumentIsSeenWhileItsProgramRunsOn) {
  const std::filesystem::path sheet = temp_ / "drive" / "BX41" / "Bin" / "BX4fpmoku.ods";
  std::filesystem::create_directories(sheet.parent_path());
  std::ofstream(sheet) << "PK";
  const std::filesystem::path opener = temp_ / "office", open = temp_ / "open", go = temp_ / "go";
  std::ofstream(opener) << "#!/bin/sh\nwhile [ ! -e '" << open.string() << "' ]; do sleep 0.05; done\n: < \"$1\"\n"
                        << "while [ ! -e '" << go.string() << "' ]; do sleep 0.05; done\n";
  chmod(opener.c_str(), 0755);
  ScopedEnv env("BX41_OPENER", opener.c_str());
  Opening opening;
  EXPECT_FALSE(opening.DocumentTaken());
  ASSERT_EQ(0, OpenAsNewDocument(u"D:\\BX41\\Bin\\BX4fpmoku.ods", u"Open", &opening));
  EXPECT_FALSE(opening.DocumentTaken());
  std::ofstream(open) << "";
  for (int i = 0; i < 3000 && !opening.DocumentTaken(); ++i) usleep(10000);
  EXPECT_TRUE(opening.DocumentTaken());
  EXPECT_FALSE(opening.Ended());
  const Opening copy = opening;
  EXPECT_TRUE(copy.DocumentTaken()) << "told once, kept";
  std::ofstream(go) << "";
  for (int i = 0; i < 3000 && !opening.Ended(); ++i) usleep(10000);
  EXPECT_TRUE(opening.Ended());
  EXPECT_EQ(0, opening.Result());

  // A new open starts a new watch: the earlier open is not this one's.
  std::filesystem::remove(go);
  ASSERT_EQ(0, OpenAsNewDocument(u"D:\\BX41\\Bin\\BX4fpmoku.ods", u"Open", &opening));
  for (int i = 0; i < 3000 && !opening.DocumentTaken(); ++i) usleep(10000);
  EXPECT_TRUE(opening.DocumentTaken());
  std::ofstream(go) << "";
  for (int i = 0; i < 3000 && !opening.Ended(); ++i) usleep(10000);
}

TEST(WebAddressTest, SchemesAreToldFromDrivesAndPaths) {
  const struct {
    std::u16string target;
    bool want;
  } kCases[] = {
      {u"https://example.jp/", true}, {u"http://x", true},      {u"mailto:a@b", true},
      {u"svn+ssh://h/r", true},       {u"D:\\BX41\\a.pdf", false}, {u"c:", false},
      {u"\\\\server\\share\\a", false}, {u"\\BX41\\a.pdf", false}, {u"1http://x", false},
      {u"-x:y", false},               {u"https", false},        {u"", false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(text::ToUtf8(c.target));
    EXPECT_EQ(c.want, IsWebAddress(c.target));
  }
}

}  // namespace
}  // namespace shell

// bx41skensaku as a whole process, headless, for the web lookups: the ISBN
// mode's menu item from the options file, the sharing lists loaded at the
// first entry into the mode (not at start), and a lookup against the local
// HTTP server that opens the detail dialog.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "platform/text/unicode.h"
#include "search/skensaku/tests/web_fixtures.h"
#include "testkit/installed_drive.h"
#include "testkit/local_server.h"

namespace search::skensaku {
namespace {

namespace sfs = std::filesystem;

void WriteFile(const sfs::path& file, const std::string& bytes) {
  sfs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << bytes;
}

class WebProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(drive.Installed("bx41skensaku"));
    sfs::create_directories(drive.D("BXRUIGO"));  // a synonym tree: no build offered
    WriteFile(drive.Root() / "C" / "BX41LENV" / "bxtanmatu_skensaku.txt", testkit::Cp932Lines({"14,1,"}));
  }
  void Sharing(const std::vector<std::string>& lines) {
    WriteFile(drive.D("BXGYO/BXI/web_kyouyuu_env.txt"), testkit::Cp932Lines(lines));
  }
  // The script's run on a shared drive without the school list, the book
  // site (both lookups' host) serving the Ginga book.
  void RunAtTheGingaBookSite(const std::vector<std::string>& script, testkit::ProgramRun& r) {
    const sfs::path y = drive.Root() / "Y";
    sfs::create_directories(y);
    std::ofstream(drive.Root() / "drives", std::ios::app) << "Y: " << y.string() << "\n";
    Sharing({"1,0", "2,Y", "5,1,東部"});
    const sfs::path www = drive.Root() / "www";
    sfs::create_directories(www);
    testkit::LocalHttpServer server(www);
    ASSERT_TRUE(server.Running()) << server.Error();
    const std::u16string host = server.Url(u"");
    testkit::LocalHttpServer::Response page;
    page.body = text::ToUtf8(webtest::BookPage(webtest::GingaBook(), host, host));
    server.SetResponse("/webcatplus/details/book/isbn/9784101092058.html", page);
    r = drive.Run("bx41skensaku", {"23"}, script,
                  {"BX41_BOOK_HOST=" + text::ToUtf8(host), "BX41_NDL_HOST=" + text::ToUtf8(host)});
  }
  testkit::InstalledDrive drive;
};

TEST_F(WebProgram, TheFirstIsbnModeLoadsTheListsAndALookupOpensTheDetail) {
  testkit::ProgramRun r;
  ASSERT_NO_FATAL_FAILURE(RunAtTheGingaBookSite(
      {"state TMainForm.Pisbn", "menu TMainForm.ISBN1", "state TMainForm.Pisbn",
       "set TMainForm.Eisbn 978-4-10-109205-8", "key TMainForm.Eisbn Enter", "close TSyousaiDialog"},
      r));
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_FALSE(r.Errors());
  const std::string message = "所蔵データの共有校リストが設定されていません！\\n共有校リストの設定が必要と思われます。";
  EXPECT_EQ(r.Count({"\"event\":\"message\"", message}), 1);
  // Not at start: the message follows the first look at the hidden panel.
  size_t firstState = 0, shown = 0;
  for (size_t i = 0; i < r.transcript.size(); ++i) {
    if (!firstState && r.transcript[i].find("\"event\":\"state\"") != std::string::npos) firstState = i + 1;
    if (!shown && r.transcript[i].find(message) != std::string::npos) shown = i + 1;
  }
  EXPECT_LT(firstState, shown);
  EXPECT_TRUE(r.Has({"\"event\":\"modal\"", "\"form\":\"TSyousaiDialog\""}));
}

// The lookup waits for the book site with the window serviced: the
// script's look from inside the wait finds the ISBN mode as the person left
// it, and the detail comes after the wait.
TEST_F(WebProgram, TheLookupWaitsForTheBookSiteWithTheWindowAsItWas) {
  testkit::ProgramRun r;
  ASSERT_NO_FATAL_FAILURE(RunAtTheGingaBookSite(
      {"menu TMainForm.ISBN1", "set TMainForm.Eisbn 978-4-10-109205-8", "key TMainForm.Eisbn Enter", "waiting",
       "state TMainForm.Pisbn", "state TMainForm.Eisbn", "close TSyousaiDialog"},
      r));
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_FALSE(r.Errors());
  size_t state = 0, modal = 0;
  for (size_t i = 0; i < r.transcript.size(); ++i) {
    const std::string& l = r.transcript[i];
    if (!state && l.find("\"control\":\"Eisbn\"") != std::string::npos &&
        l.find("978-4-10-109205-8") != std::string::npos)
      state = i + 1;
    if (!modal && l.find("\"event\":\"modal\"") != std::string::npos) modal = i + 1;
  }
  EXPECT_TRUE(r.Has({"\"control\":\"Pisbn\"", "\"visible\":true"}));
  ASSERT_NE(state, 0u) << "the ISBN was not read inside the wait";
  EXPECT_LT(state, modal);
}

// A server that refuses, and one that takes the connection and then says
// nothing: the mode opens after one bounded try (the second list is not
// tried), told once with the reason.
TEST_F(WebProgram, AnFtpServerThatRefusesOrIsSilentIsBoundedAndTold) {
  testkit::RefusingPort refusing;
  testkit::SilentPort silent;
  struct Case {
    const char* name;
    int port;
    const char* reason;
  };
  for (const Case& c : {Case{"refused", refusing.Port(), "サーバーが接続を受け付けませんでした。"},
                        Case{"silent", silent.Port(), "サーバーが時間内に応答しませんでした。"}}) {
    SCOPED_TRACE(c.name);
    Sharing({"1,1", "11,127.0.0.1:" + std::to_string(c.port), "12,lib", "5,1,東部"});
    const auto start = std::chrono::steady_clock::now();
    const testkit::ProgramRun r =
        drive.Run("bx41skensaku", {"23"}, {"menu TMainForm.ISBN1", "state TMainForm.Pisbn"});
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    std::cout << c.name << " sharing server: ISBN mode after " << ms << " ms\n";
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_FALSE(r.Errors());
    EXPECT_EQ(r.Count({"\"event\":\"message\"", std::string("共有サーバーに接続できませんでした。\\n") + c.reason}), 1);
    EXPECT_EQ(r.Count({"\"event\":\"message\""}), 1);
    EXPECT_TRUE(r.State("Pisbn", {"\"visible\":true"}));
  }
}

// The first entry waits for the sharing server with the window serviced:
// the script's look from inside the wait finds the panel up and saying the
// server is being reached; the failure is told after the wait, and the
// panel's note is its own again.
TEST_F(WebProgram, TheFirstEntryWaitsForTheSharingServerSayingSo) {
  testkit::SilentPort silent;
  Sharing({"1,1", "11,127.0.0.1:" + std::to_string(silent.Port()), "12,lib", "5,1,東部"});
  const testkit::ProgramRun r = drive.Run(
      "bx41skensaku", {"23"},
      {"menu TMainForm.ISBN1", "waiting", "state TMainForm.Pisbn", "state TMainForm.LisbnNote", "sleep 1",
       "state TMainForm.LisbnNote"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_FALSE(r.Errors());
  size_t reaching = 0, message = 0, note = 0;
  for (size_t i = 0; i < r.transcript.size(); ++i) {
    const std::string& l = r.transcript[i];
    if (l.find("\"control\":\"LisbnNote\"") != std::string::npos) {
      if (!reaching && l.find("共有サーバーに接続しています…") != std::string::npos) reaching = i + 1;
      if (l.find("ハイフンを省略") != std::string::npos) note = i + 1;
    }
    if (!message && l.find("共有サーバーに接続できませんでした。") != std::string::npos) message = i + 1;
  }
  EXPECT_TRUE(r.State("Pisbn", {"\"visible\":true"}));
  ASSERT_NE(reaching, 0u) << "the panel did not say what it waited for inside the wait";
  EXPECT_LT(reaching, message);
  EXPECT_LT(message, note) << "the note after the wait";
  EXPECT_EQ(r.Count({"\"event\":\"message\""}), 1);
}

}  // namespace
}  // namespace search::skensaku

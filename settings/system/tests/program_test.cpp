// bx41system as a whole process on a drive laid out by scripts/install-drive,
// headless, driven by a script; what it shows, opens and logs is read from
// its transcript, its files and the operation log.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "testkit/bytes.h"
#include "testkit/installed_drive.h"
#include "testkit/local_server.h"

namespace {

namespace sfs = std::filesystem;
using testkit::Cp932Lines;
using testkit::ProgramRun;

std::string ReadAll(const sfs::path& p) { return testkit::HostBytes(p); }

// Splits at LF and drops one CR before it, so CRLF and LF files give the same result. Empty lines
// inside the text are kept, and a final newline adds no extra entry: "a\r\n\r\nb" gives "a", ""
// and "b".
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    // An unterminated last line runs to the end of the text; start then becomes size + 1 and the
    // loop ends.
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

// Googletest builds a new fixture for each test, but the runs inside one test share its drive.
// Files and log records left by one run are therefore still there for the next, which is why tests
// rewrite the settings between runs and count records cumulatively.
class SystemProgramTest : public ::testing::Test {
 protected:
  SystemProgramTest() : root(drive.Root()), installed(drive.Installed("bx41system")) {}

  sfs::path D(const std::string& rel) const { return drive.D(rel); }
  sfs::path SystemFile() const { return D("BXGYO/BXI/bxsysenv41.txt"); }
  void WriteSystem(const std::vector<std::string>& lines) const {
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before a following Start reads it. Opening it also truncates what an earlier run saved.
    std::ofstream(SystemFile(), std::ios::binary) << Cp932Lines(lines);
  }

  // Runs bx41system "15" from D:\BX41\Bin with the script.
  ProgramRun Start(const std::vector<std::string>& script, const std::vector<std::string>& extraEnv = {}) {
    return drive.Run("bx41system", {"15"}, script, extraEnv);
  }
  // "15,event,code,message,detail" of every record so far.
  std::vector<std::string> Records() const { return drive.LogRecords(); }
  bool HasRecord(const std::string& record) const { return drive.HasLogRecord(record); }
  int CountRecords(const std::string& prefix) const { return drive.CountLogRecords(prefix); }

  // Must stay declared before root and installed: members are initialised in declaration order,
  // and both are computed from the drive.
  testkit::InstalledDrive drive;
  sfs::path root;
  bool installed = false;
};

// One line per key, 1 to 10 in order, so key N sits at index N - 1 after Lines(). The close test
// relies on that when it reads lines[9] for key 10.
const std::vector<std::string> kDefaultSystemUtf8 = {
    "1,1,", "2,0,", "3,0,5,", "4,0,10,1,1,2,3,5,6,0,0,0,0,0", "5,0,10,1,1,1,1,2,3,5,2,7,4,0,",
    "6,3,", "7,0,", "8,6,", "9,0,", "10,0,"};

TEST_F(SystemProgramTest, WithoutASchoolFileTheDefaultIsWrittenLoggedAndShown) {
  ASSERT_TRUE(installed);
  // Removing a file that does not exist only returns false, so this holds whether or not the
  // installed drive has one.
  sfs::remove(D("BXGYO/BXI/school41.txt"));
  const ProgramRun r = Start({"state TMainForm.Lschool"});
  EXPECT_EQ(r.exitCode, 0);
  // Compared as hex so that a mismatch in CP932 bytes or line endings can be read in the failure
  // output.
  EXPECT_EQ(testkit::Hex(ReadAll(D("BXGYO/BXI/school41.txt"))),
            testkit::Hex(Cp932Lines({"1,1", "2,学校名未入力", "3,3", "4,10", "5,50", "8,0"})));
  EXPECT_TRUE(HasRecord("15,001,507,学校設定ファイルを初期化,－"));
  EXPECT_TRUE(r.Shown("学校設定ファイルを初期化しました。｛学校設定｝メニューを起動して正しい設定に変更して下さい。"));
  // The label pads the number from line "1,1" to three digits and joins it to the name from line
  // "2,".
  EXPECT_TRUE(r.State("Lschool", {"\"text\":\"001：学校名未入力\""}));
  EXPECT_FALSE(r.Errors());
}

TEST_F(SystemProgramTest, TheUpdateOfferFollowsTheProgramsOwnLoadersAndTheirFlags) {
  ASSERT_TRUE(installed);
  // The record is for 15, the argument Start passes to the program. It stays in place for all
  // three cases, so only the settings lines decide whether the offer appears.
  std::ofstream(D("BX41/Menu/bx41bldlist.txt"), std::ios::binary) << "15,99\r\n";
  struct Case {
    std::vector<std::string> system;
    bool asked;
  };
  // The offer needs a 0 under both key 7 and key 9; setting either one to 1 is enough to suppress
  // it.
  const Case cases[] = {{{"7,0,", "9,0,"}, true}, {{"7,1,", "9,0,"}, false}, {{"7,0,", "9,1,"}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.system[0] + c.system[1]);
    // The first run writes the default file again, so it is removed for each case. Otherwise the
    // initialisation message that the order check looks for would not appear.
    sfs::remove(D("BXGYO/BXI/school41.txt"));
    WriteSystem(c.system);
    const ProgramRun r = Start({"answer No"});
    EXPECT_EQ(r.Has({"最新版ではありません"}), c.asked);
    if (!c.asked) continue;
    // The school default's message comes first: the offer follows the loaders.
    size_t school = r.transcript.size(), offer = r.transcript.size();
    // Both indexes start at the transcript's size, meaning "not found". A missing school message
    // thus leaves school at the size and fails the comparison below, while a missing offer has
    // already failed the check above.
    for (size_t i = 0; i < r.transcript.size(); ++i) {
      if (r.transcript[i].find("学校設定ファイルを初期化しました") != std::string::npos) school = i;
      if (r.transcript[i].find("最新版ではありません") != std::string::npos) offer = i;
    }
    EXPECT_LT(school, offer);
  }
}

// In the Qt form test a click on RBqrvwebno disables Btest and RBautomenuY together. Here the
// settings file gives key 9 ahead of key 7, and the two part: the test button is disabled while
// the check pair still takes clicks.
TEST_F(SystemProgramTest, AKeyNineLineBeforeKeySevenLeavesTheCheckPairUsableButNotTheTest) {
  ASSERT_TRUE(installed);
  WriteSystem({"9,0,", "7,1,"});
  const ProgramRun r = Start({"state TMainForm.Lidhttp", "state TMainForm.Btest", "state TMainForm.RBautomenuY",
                              "click TMainForm.Btest", "click TMainForm.RBautomenuN", "close TMainForm",
                              "answer Cancel"});
  EXPECT_TRUE(r.State("Lidhttp", {"\"text\":\"◆\""}));
  EXPECT_TRUE(r.State("Btest", {"\"enabled\":false"}));
  EXPECT_TRUE(r.State("RBautomenuY", {"\"enabled\":true", "\"checked\":true"}));
  EXPECT_EQ(r.Count({"\"event\":\"error\"", "Btest", "refused"}), 1) << "the test button is disabled";
  // This counts error events of any kind. With the check above it proves that the one error is the
  // refused Btest click and that RBautomenuN was accepted; that click is also what makes the close
  // ask about saving.
  EXPECT_EQ(r.Count({"\"event\":\"error\""}), 1) << "the check pair takes the click";
  // The transcript holds a line break as an escaped \n, hence the doubled backslash in the
  // literal.
  EXPECT_TRUE(r.Shown("設定が変更されています。\\n変更を保存します、よろしいか？"));
}

TEST_F(SystemProgramTest, AnEditAcrossTheDialogIsAskedForAtTheCloseOkSavesCancelDoesNot) {
  ASSERT_TRUE(installed);
  WriteSystem(kDefaultSystemUtf8);
  // The edit is made before the dialog is opened and closed, so the question at the close shows
  // that the pending change survived the dialog. Both runs share these steps and differ only in
  // the answer.
  const std::vector<std::string> steps = {"click TMainForm.RBmanLocal", "menu TMainForm.N4",
                                          "click TTourokuDialog.BBclose", "close TMainForm"};
  std::vector<std::string> ok = steps, cancel = steps;
  ok.push_back("answer OK");
  cancel.push_back("answer Cancel");

  const ProgramRun saved = Start(ok);
  EXPECT_FALSE(saved.Errors());
  EXPECT_TRUE(saved.Has({"\"event\":\"message\"", "\"caption\":\"保存の確認\"", "\"answer\":\"OK\""}));
  const std::vector<std::string> lines = Lines(ReadAll(SystemFile()));
  ASSERT_EQ(lines.size(), 10u);
  // Clicking RBmanLocal turns key 10 from 0 to 1.
  EXPECT_EQ(lines[9], "10,1,");

  // The first run saved its edit, so the file is put back before the bytes to compare with are
  // read.
  WriteSystem(kDefaultSystemUtf8);
  const std::string before = ReadAll(SystemFile());
  const ProgramRun kept = Start(cancel);
  EXPECT_FALSE(kept.Errors());
  EXPECT_TRUE(kept.Has({"\"event\":\"message\"", "\"caption\":\"保存の確認\"", "\"answer\":\"Cancel\""}));
  EXPECT_TRUE(testkit::BytesEqual(ReadAll(SystemFile()), before));
  // The log covers both runs. In the lock test below, 105 is recorded when the save at the close
  // is refused; here one save succeeds and the other is declined, so there is none.
  EXPECT_EQ(CountRecords("15,105,"), 0);
  EXPECT_EQ(CountRecords("15,106,"), 2) << "both runs closed";
}

TEST_F(SystemProgramTest, ALockHeldByAnotherTerminalRefusesBothSavesUntilTheLocksAreReleased) {
  ASSERT_TRUE(installed);
  WriteSystem({"3,2,2,", "7,0,", "9,0,"});
  std::ofstream(D("BXGYO/HAITA41/bxsysenv_H.txt"), std::ios::binary) << "5\r\n";
  const std::string before = ReadAll(SystemFile());
  // The first OK dismisses the refusal of Bsave. After the close, one OK accepts saving and the
  // next dismisses the second refusal. The form has to stay open after that, since the script goes
  // on to release the locks and save again.
  const ProgramRun r = Start({"click TMainForm.RBmanLocal", "click TMainForm.Bsave", "answer OK",
                       "close TMainForm", "answer OK", "answer OK",
                       "click TMainForm.Bhaita", "answer Yes", "click TMainForm.Bsave", "answer OK"});
  EXPECT_FALSE(r.Errors());
  EXPECT_EQ(r.Count({"\"event\":\"message\"", "他の端末により排他抑制されました！"}), 2);
  // Only the refused close asks. The later save leaves nothing unsaved, so the final close passes
  // without a question.
  EXPECT_EQ(r.Count({"\"event\":\"message\"", "\"caption\":\"保存の確認\""}), 1);
  EXPECT_TRUE(HasRecord("15,107,703,システム設定ファイル保存失敗,-1"));
  EXPECT_TRUE(HasRecord("15,105,703,システム設定ファイル保存失敗,-1"));
  EXPECT_TRUE(HasRecord("15,109,508,排他制御ファイル削除,全て削除"));
  EXPECT_TRUE(r.Shown("更新しました。"));
  // Also shows that the successful save leaves no lock file of its own behind.
  EXPECT_TRUE(sfs::is_empty(D("BXGYO/HAITA41")));
  EXPECT_FALSE(testkit::BytesEqual(ReadAll(SystemFile()), before));
  EXPECT_NE(ReadAll(SystemFile()).find("\r\n10,1,\r\n"), std::string::npos);
  // The records in order: both refusals before the release, the close after.
  const std::vector<std::string> records = Records();
  // Gives the index of the first record starting with the prefix, or the record count if there is
  // none. A record missing on the left of a comparison below therefore fails it.
  auto at = [&](const std::string& prefix) {
    for (size_t i = 0; i < records.size(); ++i)
      if (records[i].rfind(prefix, 0) == 0) return i;
    return records.size();
  };
  EXPECT_LT(at("15,107,"), at("15,105,"));
  EXPECT_LT(at("15,105,"), at("15,109,"));
  EXPECT_LT(at("15,109,"), at("15,106,"));
}

TEST_F(SystemProgramTest, TheLockReleaseAnsweredNoKeepsTheLocksAndYesLogsEvenAnEmptyFolder) {
  ASSERT_TRUE(installed);
  WriteSystem(kDefaultSystemUtf8);
  std::ofstream(D("BXGYO/HAITA41/school_H.txt"), std::ios::binary) << "3\r\n";
  const ProgramRun no = Start({"click TMainForm.Bhaita", "answer No"});
  EXPECT_TRUE(no.Has({"\"caption\":\"排他制御ファイル初期化の確認\"", "\"buttons\":\"YesNo\"", "\"icon\":\"question\""}));
  EXPECT_TRUE(sfs::exists(D("BXGYO/HAITA41/school_H.txt")));
  EXPECT_EQ(CountRecords("15,109,"), 0);

  // Empties the folder by hand, so the second run has nothing to delete and must still log the
  // release.
  sfs::remove(D("BXGYO/HAITA41/school_H.txt"));
  Start({"click TMainForm.Bhaita", "answer Yes"});
  EXPECT_EQ(CountRecords("15,109,"), 1);
}

TEST_F(SystemProgramTest, TheCommunicationTestAgainstTheLocalServer) {
  ASSERT_TRUE(installed);
  WriteSystem(kDefaultSystemUtf8);
  testkit::LocalHttpServer server(root / "web");
  ASSERT_TRUE(server.Running()) << server.Error();
  testkit::RefusingPort refused;
  // Status defaults to 200, so only the 404 row spells it out. The second row is a 200 with no
  // body, which must count as a failure too.
  struct Case {
    const char* name;
    std::string body;
    bool refuse, ok;
    int status = 200;
  };
  const Case cases[] = {
      {"a body", "OK", false, true},
      {"an empty body", "", false, false},
      {"a refused port", "OK", true, false},
      {"a 404", "<html><body>Not Found</body></html>", false, false, 404},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testkit::LocalHttpServer::Response response;
    response.body = c.body;
    response.status = c.status;
    server.SetResponse("/Webdata/qrvwebtest.txt", response);
    // The refused case keeps a good body on the server but sends the program to the refusing port,
    // so only the connection can be what fails.
    const int port = c.refuse ? refused.Port() : server.Port();
    const int before = CountRecords("15,108,");
    const ProgramRun r = Start({"click TMainForm.Btest", "state TMainForm.Lwebtest"},
                               {"BX41_WEB_HOST=http://127.0.0.1:" + std::to_string(port)});
    // A failed communication test is a result the program shows, not a script error, so this holds
    // in all four cases.
    EXPECT_FALSE(r.Errors());
    EXPECT_TRUE(r.State("Lwebtest", {c.ok ? "\"text\":\"通信OK\"" : "\"text\":\"通信失敗\""}));
    EXPECT_EQ(r.Shown("受信できませんでした!"), !c.ok);
    // The log grows over the cases, so each is measured against its own starting count: the body
    // adds nothing, and the three failures take the count from 0 to 1, 2 and 3.
    EXPECT_EQ(CountRecords("15,108,807,QRVサーバーとの通信テストに失敗しました。,初期化実行"), before + (c.ok ? 0 : 1));
  }
}

TEST_F(SystemProgramTest, InitialisingDeletesTheFileAndACleanCloseWritesNone) {
  ASSERT_TRUE(installed);
  WriteSystem(kDefaultSystemUtf8);
  // No answer is scripted, because neither the deletion nor the close after it may ask about
  // saving.
  const ProgramRun r = Start({"click TMainForm.Binitial"});
  EXPECT_FALSE(r.Errors());
  EXPECT_TRUE(r.Shown("システム設定ファイルを削除しました。再設定して下さい。"));
  EXPECT_TRUE(HasRecord("15,111,509,システム設定ファイル削除,－"));
  EXPECT_FALSE(sfs::exists(SystemFile()));
  EXPECT_FALSE(r.Has({"保存の確認"}));
}

TEST_F(SystemProgramTest, OneScriptMeansTheSameUnderBothViews) {
  ASSERT_TRUE(installed);
  const std::vector<std::string> script = {
      "click TMainForm.RByesninsyou", "select TMainForm.CBzyuuhuku 2", "select TMainForm.CBhaita 3",
      "set TMainForm.CBmatizikan 12",  "click TMainForm.RBbkcustom",   "click TMainForm.RBusv36",
      "click TMainForm.RBqrvwebno",    "click TMainForm.RBmanLocal",   "state TMainForm.*",
      "click TMainForm.Bsave",         "answer OK"};
  // One vector of file contents, and an array of two state lists indexed by view.
  std::vector<std::string> files, states[2];
  int view = 0;
  for (const char* ui : {"BX41_UI=headless", "BX41_UI=qt"}) {
    SCOPED_TRACE(ui);
    // The previous view's Bsave changed the file, so each view starts again from the same
    // settings.
    WriteSystem(kDefaultSystemUtf8);
    const ProgramRun r = Start(script, {ui, "QT_QPA_PLATFORM=offscreen"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_FALSE(r.Errors());
    EXPECT_TRUE(r.Shown("更新しました。"));
    for (const std::string& l : r.transcript)
      if (l.find("\"event\":\"state\"") != std::string::npos) states[view].push_back(l);
    files.push_back(ReadAll(SystemFile()));
    ++view;
  }
  // Guards the comparison below, which two empty lists would also pass.
  EXPECT_GT(states[0].size(), 50u);
  EXPECT_EQ(states[0], states[1]);
  ASSERT_EQ(files.size(), 2u);
  EXPECT_TRUE(testkit::BytesEqual(files[0], files[1]));
  // Pins the bytes as well as their equality, since both views could be wrong alike. For example,
  // CBhaita 3 with CBmatizikan 12 gives "3,3,12,", RBqrvwebno gives "7,1," and RBmanLocal gives
  // "10,1,".
  EXPECT_EQ(testkit::Hex(files[0]),
            testkit::Hex(Cp932Lines({"1,1,", "2,2,", "3,3,12,", "4,4,10,0,0,0,0,0,0,0,",
                                     "5,2,6,1,1,2,2,0,0,2,2,4,3,0,0,", "6,3,", "7,1,", "8,6,", "9,0,",
                                     "10,1,"})));
}

TEST_F(SystemProgramTest, TheManualOpensLocallyOrFromTheWebServerAsTheFileSays) {
  ASSERT_TRUE(installed);
  struct Case {
    const char* line;
    std::string target, verb, caption;
  };
  // The local target is doubly escaped, once for C++ and once for the transcript; the path itself
  // begins with a single backslash and no drive letter. The verbs differ in case, and the local
  // caption carries a leading asterisk.
  const Case cases[] = {
      {"10,1,", "\\\\BX41\\\\マニュアル\\\\BibriumV41・システム設定.pdf", "open", "*このメニューのマニュアルを参照"},
      {"10,0,", drive.WebHost() + "/Manual41/bx41system.pdf", "Open", "このメニューのマニュアルを参照"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    WriteSystem({c.line});
    const ProgramRun r = Start({"state TMainForm.WEB1", "menu TMainForm.WEB1"});
    EXPECT_FALSE(r.Errors());
    // The opening quote is part of the match, so the caption without the asterisk cannot match the
    // one with it.
    EXPECT_TRUE(r.State("WEB1", {"\"text\":\"" + c.caption + "\""}));
    EXPECT_TRUE(r.Has({"\"event\":\"open\"", "\"target\":\"" + c.target + "\"", "\"verb\":\"" + c.verb + "\""}));
  }
}

}  // namespace

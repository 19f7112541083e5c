// bx41skensaku as a whole process on an installed drive, headless, driven by
// a script, with the stand-in playing the programs it starts: the key edits
// kept at the close, the web search and dictionary starts, the index rebuild
// that replaces the search (and its failure), and the template download.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/text/codec.h"
#include "platform/text/unicode.h"
#include "testkit/installed_drive.h"

namespace {

namespace sfs = std::filesystem;
using testkit::Cp932Lines;
using testkit::ProgramRun;

// The program's event output shows a line break inside a message as a backslash followed by n, so
// the constant holds those two characters and not a newline.
constexpr const char* kReadOnlyShown = "Bibriumデータドライブが書き込み禁止の為\\nこの機能を実行することはできません！";

class SearchCommandsTest : public ::testing::Test {
 protected:
  // drive is declared before installed and so is already built when Installed() runs in the
  // initialiser; the two members must keep that order. A constructor cannot hold an ASSERT, so the
  // result is stored and each test checks it first.
  SearchCommandsTest() : installed(drive.Installed("bx41skensaku")) {
    // A synonym tree is there: the first activation offers no build.
    sfs::create_directories(drive.D("BXRUIGO"));
    // All three words stand on one line here. When the program rewrites the file it puts *ゴミ on a
    // line of its own, then あい,あいう, then the new word, so the expected bytes also show that the
    // old entries survive.
    Write(drive.D("BXGYO/BXI/delkotoba_zisyo.txt"), {"*ゴミ,あい,あいう"});
  }
  // Missing folders are made first, and the stream is binary so that the CP932 bytes and line ends
  // reach the disk unchanged.
  static void Write(const sfs::path& file, const std::vector<std::string>& lines) {
    sfs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << Cp932Lines(lines);
  }
  sfs::path C(const std::string& rel) const { return drive.Root() / "C" / rel; }
  // The argument 23 comes back as the first field of the search's log records, which the tests
  // compare as whole lines.
  ProgramRun Start(const std::vector<std::string>& script) { return drive.Run("bx41skensaku", {"23"}, script); }
  // The lines of this terminal's running-menus registry (UTF-8).
  std::vector<std::string> Registry() const {
    std::vector<std::string> lines;
    for (const auto& e : sfs::directory_iterator(drive.D("BXGYO/KIDOU41"))) {
      std::string bytes = testkit::HostBytes(e.path());
      std::string line;
      // Splitting the raw bytes before decoding works because a CP932 trail byte is never 0x0A or
      // 0x0D. A line counts only once its line feed is read, and blank lines are dropped, so a
      // registry file with no entries gives an empty list.
      for (char c : bytes) {
        if (c == '\n') {
          if (!line.empty() && line.back() == '\r') line.pop_back();
          if (!line.empty()) lines.push_back(text::ToUtf8(text::FromCp932(line)));
          line.clear();
        } else {
          line += c;
        }
      }
    }
    return lines;
  }
  // Finds the first exact match at or after from and returns -1 when there is none. The tests use
  // the returned position to prove that records are adjacent, not merely present.
  static int IndexOf(const std::vector<std::string>& records, const std::string& record, int from = 0) {
    for (size_t i = size_t(from); i < records.size(); ++i)
      if (records[i] == record) return int(i);
    return -1;
  }
  // The stand-in under the name of a program of this system.
  void PlayedByTheStandIn(const std::string& program) const {
    const sfs::path bin = drive.D("BX41/Bin");
    const sfs::path standin = sfs::read_symlink(bin / "bx41webkensaku");
    // create_symlink fails on a name that exists, so the old entry has to go first; removing a
    // name that is not there is no error.
    sfs::remove(bin / program);
    sfs::create_symlink(standin, bin / program);
  }
  // Finds 星の図鑑, removes 図鑑 from its keys and keeps it as a drop word.
  static std::vector<std::string> DropWordSteps() {
    // The key list is sorted: 星の図鑑 gives 図鑑, 星の and 星の図鑑, so row 0 is 図鑑. Bkeydel takes it out of
    // the list and Bkeyeditkioku keeps it for the dictionary.
    return {"set TMainForm.Ekeyword 星の図鑑", "key TMainForm.Ekeyword Enter", "select TMainForm.LBkeylist 0",
            "click TMainForm.Bkeydel",       "click TMainForm.Bkeyeditkioku"};
  }

  testkit::InstalledDrive drive;
  bool installed = false;
};

TEST_F(SearchCommandsTest, ARemovedKeyIsMaskedAndKeptInTheDropWordsAtTheClose) {
  ASSERT_TRUE(installed);
  std::vector<std::string> script = DropWordSteps();
  // The answer comes last because the question it belongs to is asked only when the program closes
  // at the end of the script.
  for (const char* l : {"set TMainForm.Ekeyword 植物の図鑑", "key TMainForm.Ekeyword Enter", "state TMainForm.LBkeylist",
                        "answer Yes"})
    script.push_back(l);
  const ProgramRun r = Start(script);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_FALSE(r.Errors());
  EXPECT_TRUE(r.Shown("辞書を変更しました。"));
  // Without the drop word this title would give three keys with 図鑑 among them, as 星の図鑑 did. Two
  // keys show that the word already works before the file is written.
  EXPECT_TRUE(r.State("LBkeylist", {"[\"植物の\",\"植物の図鑑\"]"}));
  EXPECT_TRUE(r.Has({"\"event\":\"message\"", "辞書が変更されています。更新しますか？", "更新の確認"}));
  EXPECT_TRUE(r.Shown("辞書を更新しました。"));
  EXPECT_EQ(testkit::HostBytes(drive.D("BXGYO/BXI/delkotoba_zisyo.txt")), Cp932Lines({"*ゴミ", "あい,あいう", "図鑑"}));
  EXPECT_EQ(drive.LogRecords().back(), "23,118,003,メニュー終了,－");
}

TEST_F(SearchCommandsTest, TheWebSearchAndTheTemplateDownload) {
  ASSERT_TRUE(installed);
  Write(C("BX41LENV/bxtanmatu.txt"), {"1,0", "9,1"});
  const ProgramRun r = Start({"menu TMainForm.N8", "menu TMainForm.N27"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_TRUE(r.Has({"\"event\":\"spawn\"", "\"mode\":\"wait\"", "bx41webkensaku", "\"args\":\"44 0\""}));
  // The log names the program with .exe although the spawn event has the bare name.
  EXPECT_TRUE(drive.HasLogRecord("23,127,201,Bibriumメニューコール,bx41webkensaku.exe 44 0"));
  EXPECT_TRUE(r.Has({"\"event\":\"open\"", drive.WebHost(), "/UpdateMenu/bx4fpsyosiken.ods"}));
}

TEST_F(SearchCommandsTest, AReadOnlyTerminalStartsTheWebSearchButNotTheDictionaryEditor) {
  ASSERT_TRUE(installed);
  // The marker file has to be on the drive before the process starts.
  Write(C("BX41LENV/readonly.txt"), {"1"});
  const ProgramRun r = Start({"menu TMainForm.N46", "menu TMainForm.N8"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_TRUE(r.Shown(kReadOnlyShown));
  // Two commands but one spawn: the refused N46 started nothing, and the next check shows that the
  // one start was the web search.
  EXPECT_EQ(r.Count({"\"event\":\"spawn\""}), 1);
  EXPECT_TRUE(r.Has({"\"event\":\"spawn\"", "bx41webkensaku", "\"args\":\"44 0\""}));
  EXPECT_TRUE(drive.HasLogRecord("23,127,201,Bibriumメニューコール,bx41webkensaku.exe 44 0"));
}

TEST_F(SearchCommandsTest, TheIndexRebuildReplacesTheSearchAfterItsClose) {
  ASSERT_TRUE(installed);
  PlayedByTheStandIn("bx41mkindex");
  std::vector<std::string> script = DropWordSteps();
  // The answer is queued before the menu command because N10 itself closes the search, and that
  // close asks about the changed dictionary.
  script.push_back("answer Yes");
  script.push_back("menu TMainForm.N10");
  const ProgramRun r = Start(script);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_TRUE(r.Has({"辞書が変更されています。更新しますか？"}));
  // The mode is overlay here, where the web search is started with wait: the rebuild takes the
  // place of the search instead of returning to it.
  EXPECT_TRUE(r.Has({"\"event\":\"spawn\"", "\"mode\":\"overlay\"", "bx41mkindex", "\"args\":\"28 sk\""}));
  EXPECT_TRUE(r.Has({"\"event\":\"standin\"", "\"program\":\"bx41mkindex\"", "\"args\":\"28 sk\""}));
  const std::vector<std::string> records = drive.LogRecords();
  const int closed = IndexOf(records, "23,118,003,メニュー終了,－");
  // Without this stop a missing close record would leave closed at -1, and the next check would
  // compare with position 0.
  ASSERT_GE(closed, 0);
  EXPECT_EQ(IndexOf(records, "23,119,004,Bibriumメニューコール,bx41mkindex.exe 28 sk"), closed + 1);
  // The search must have taken its own entry out before it was replaced, since it gets no later
  // chance to do so.
  EXPECT_TRUE(Registry().empty());
  EXPECT_EQ(testkit::HostBytes(drive.D("BXGYO/BXI/delkotoba_zisyo.txt")), Cp932Lines({"*ゴミ", "あい,あいう", "図鑑"}));
}

TEST_F(SearchCommandsTest, ARebuildThatCannotStartKeepsTheSearchRunning) {
  ASSERT_TRUE(installed);
  sfs::remove(drive.D("BX41/Bin/bx41mkindex"));
  // The second command runs after the failed start, so its answer shows that the window still
  // takes commands.
  const ProgramRun r = Start({"menu TMainForm.N10", "state TMainForm.Lhitnum"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_TRUE(r.Shown("｛インデックス｝メニューを起動できませんでした！"));
  EXPECT_TRUE(r.State("Lhitnum", {"\"text\":\"0\""}));
  const std::vector<std::string> records = drive.LogRecords();
  // The close and the call are logged before the start is known to fail, so both records appear as
  // in the successful case. With the close at position k, the call is at k+1 and the renewed menu
  // start at k+2.
  const int closed = IndexOf(records, "23,118,003,メニュー終了,－");
  ASSERT_GE(closed, 0);
  EXPECT_EQ(IndexOf(records, "23,119,004,Bibriumメニューコール,bx41mkindex.exe 28 sk"), closed + 1);
  EXPECT_EQ(IndexOf(records, "23,106,002,メニュー起動,23", closed), closed + 2);
  // The window stayed; its own close came later and removed the entry again.
  EXPECT_EQ(IndexOf(records, "23,118,003,メニュー終了,－", closed + 1), int(records.size()) - 1);
  EXPECT_TRUE(Registry().empty());
}

}  // namespace

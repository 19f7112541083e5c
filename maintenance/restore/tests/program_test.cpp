// bx41restore as a whole program: started headless with "41" on a laid-out
// drive with backup drives F: and G:, driven by a script, read through its
// transcript, its operation log and the files it copied.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "maintenance/restore/main_form.h"
#include "platform/text/codec.h"
#include "platform/text/unicode.h"
#include "testkit/bytes.h"
#include "testkit/child_program.h"
#include "testkit/local_server.h"
#include "testkit/program_run.h"
#include "testkit/temp_drive.h"

namespace maintenance::restore {
namespace {

namespace sfs = std::filesystem;

std::string Utf8(std::u16string_view s) { return text::ToUtf8(s); }
// Escapes a text as the transcript's JSON lines hold it, so that it can be searched there: a line
// feed becomes \n, and a backslash or quote gets a backslash before it. Going byte by byte is
// sound in UTF-8, where no byte of a longer character equals one of these. Other control
// characters pass unchanged.
std::string Json(std::u16string_view s) {
  std::string out;
  for (char c : Utf8(s)) {
    if (c == '\n') {
      out += "\\n";
      continue;
    }
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out;
}

// A test lays out the drives, writes a script and calls Run, which returns when the program has
// ended. What it did is then read from the transcript, the log folder and the copied files. Each
// Run is a new process, so only the files on the drives pass from the test to the program and
// back.
class RestoreProgram : public ::testing::Test {
 protected:
  RestoreProgram() {
    for (std::u16string_view folder : {u"D:\\BXGYO\\BXI", u"D:\\BXGYO\\BXLGS41", u"D:\\BXGYO\\KIDOU41",
                                       u"D:\\BXDAT\\ZBDATA41", u"D:\\BXDAT\\ZLDATA41", u"C:\\BX41LENV"})
      sfs::create_directories(drive.Host(folder));
    sfs::create_directories(drive.Root() / "run");
    // XDG_RUNTIME_DIR points here, and such a folder has to belong to its user alone.
    sfs::permissions(drive.Root() / "run", sfs::perms::owner_all);
    // No web communication; every record of menu 41 with all its fields.
    drive.WriteBytes(u"D:\\BXGYO\\BXI\\bxsysenv41.txt", "3,0,1\r\n7,1\r\n");
    drive.WriteBytes(u"D:\\BXGYO\\BXI\\logenv41.txt", "1,1\r\n41,0,111111111,3\r\n");
    drive.WriteBytes(u"C:\\BX41LENV\\bxtanmatu.txt", "1,0\r\n");
    f = drive.AddDrive(u"F:");
    g = drive.AddDrive(u"G:");
  }

  testkit::ProgramRun Run(const std::string& script, bool qtView = false) {
    // The counter gives each run of this process its own script and transcript names, so a second
    // run cannot read the lines of the first.
    static int n = 0;
    const std::string tag = std::to_string(++n);
    const sfs::path scriptFile = drive.Root() / ("script" + tag + ".txt");
    const sfs::path transcript = drive.Root() / ("t" + tag + ".jsonl");
    // The stream is a temporary and closes at the end of this statement, so the script is whole on
    // disk before the program starts.
    std::ofstream(scriptFile, std::ios::binary) << script;
    testkit::ProgramRun r;
    // The offscreen platform lets the Qt view run without a display. The web host is the held port
    // on which nothing answers, so no run can reach a real server.
    r.exitCode = testkit::RunBuiltProgram(
        "bx41restore", {"41"},
        {qtView ? "BX41_UI=qt" : "BX41_UI=headless", "QT_QPA_PLATFORM=offscreen",
         "BX41_UI_SCRIPT=" + scriptFile.string(), "BX41_UI_TRANSCRIPT=" + transcript.string(),
         "XDG_RUNTIME_DIR=" + (drive.Root() / "run").string(), "BX41_WEB_HOST=http://127.0.0.1:" + std::to_string(web.Port())});
    r.transcript = testkit::FileLines(transcript);
    return r;
  }

  // "event,code,message,detail" of every record, in order.
  std::vector<std::string> Records() const {
    std::vector<std::string> out;
    // The order holds within one log file; a directory is listed in no fixed order. Tests that
    // compare positions therefore rely on the records of a run being in the same file.
    for (const auto& e : sfs::directory_iterator(drive.Host(u"D:\\BXGYO\\BXLGS41"))) {
      for (const std::string& l : testkit::FileLines(e.path())) {
        std::string line = Utf8(text::FromCp932(l));
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // time,menu,event,code,message,detail,computer,user
        size_t at = line.find(',');
        at = line.find(',', at + 1);
        const size_t end = line.rfind(',', line.rfind(',') - 1);
        out.push_back(line.substr(at + 1, end - at - 1));
      }
    }
    return out;
  }
  // The first place of the record, or -1. A check that one record comes after another also needs
  // the earlier one to be at 0 or later, since any position is greater than -1.
  int IndexOf(const std::string& record) const {
    const std::vector<std::string> all = Records();
    for (size_t i = 0; i < all.size(); ++i)
      if (all[i] == record) return int(i);
    return -1;
  }
  static void SetTime(const sfs::path& file, int secondsAgo) {
    sfs::last_write_time(file, sfs::file_time_type::clock::now() - std::chrono::seconds(secondsAgo));
  }
  void Write(const sfs::path& file, const std::string& bytes) const {
    sfs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
  }
  // A file that is not there reads as empty, so a comparison with expected content fails instead
  // of throwing.
  static std::string Read(const sfs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  testkit::TempDrive drive;
  // The maker's web server: a port held here on which nothing answers.
  testkit::RefusingPort web;
  sfs::path f, g;
};

// Two files exist on both sides with the same size but other letters. The bib file is 7200 seconds
// old on D: and 600 on F:, so it is replaced; the holding file is 60 seconds old on D: and 3600 on
// F:, so it stays.
TEST_F(RestoreProgram, UpdateOnlyRestoreFromFCopiesOnlyNewerFiles) {
  drive.WriteBytes(u"C:\\BX41LENV\\moveDGdrive.txt", "102\r\n");
  const sfs::path bib = drive.Host(u"D:\\BXDAT\\ZBDATA41\\BSYOSIn0");
  const sfs::path holding = drive.Host(u"D:\\BXDAT\\ZLDATA41\\LSYOSIn0");
  Write(bib, std::string(4096, 'a'));
  Write(holding, std::string(1024, 'b'));
  // Only on D:, to show that a restore adds and replaces but does not delete.
  Write(drive.Host(u"D:\\BXDAT\\extra.txt"), "extra");
  SetTime(bib, 7200);
  SetTime(holding, 60);
  Write(f / "BXDAT/ZBDATA41/BSYOSIn0", std::string(4096, 'N'));
  Write(f / "BXDAT/ZLDATA41/LSYOSIn0", std::string(1024, 'O'));
  // A name with a leading dot and a folder without files must both be carried over; the /E of the
  // command stands for empty folders.
  Write(f / "BXDAT/.hidden", "dot");
  sfs::create_directories(f / "BXDAT/empty");
  SetTime(f / "BXDAT/ZBDATA41/BSYOSIn0", 600);
  SetTime(f / "BXDAT/ZLDATA41/LSYOSIn0", 3600);

  const testkit::ProgramRun r = Run(
      "state TMainForm.N15\n"
      "state TMainForm.N11\n"
      "menu TMainForm.N11\n"
      "answer Yes\n"
      // The copy goes in steps of the window's timer; these few files take one.
      "tick TMainForm.Tcopy\n"
      "state TMainForm.Lcopy\n");
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_FALSE(r.Errors());
  EXPECT_TRUE(r.Shown(Utf8(u"現在はイメージバックアップの復帰のみ利用できます。")));
  EXPECT_TRUE(r.State("N15", {"\"text\":\"" + Utf8(u"データ復帰元ドライブ f  ") + "\""}));
  EXPECT_TRUE(r.State("N11", {"\"enabled\":true"}));
  EXPECT_TRUE(r.Has({"\"event\":\"message\"", Utf8(u"イメージ復帰を開始します、よろしいか？"),
                     Utf8(u"データ復帰開始の確認")}));
  EXPECT_GE(IndexOf(Utf8(u"109,230,データ復帰実行,xcopy f:\\BXDAT \\BXDAT /D /S /E /C /I /Y")), 0);
  EXPECT_FALSE(r.Shown(Json(u"データ復帰中にエラーが発生しました！\nxcopy f:\\BXDAT \\BXDAT /D /S /E /C /I /Y")));

  EXPECT_EQ(Read(bib), std::string(4096, 'N'));
  // The copy keeps the time of its source. A further update-only restore then finds equal times
  // and no newer file.
  EXPECT_EQ(sfs::last_write_time(bib), sfs::last_write_time(f / "BXDAT/ZBDATA41/BSYOSIn0"));
  EXPECT_EQ(Read(holding), std::string(1024, 'b'));
  EXPECT_EQ(Read(drive.Host(u"D:\\BXDAT\\extra.txt")), "extra");
  EXPECT_EQ(Read(drive.Host(u"D:\\BXDAT\\.hidden")), "dot");
  EXPECT_TRUE(sfs::is_directory(drive.Host(u"D:\\BXDAT\\empty")));
  EXPECT_TRUE(r.State("Lcopy", {Utf8(kCopyDoneText)}));
}

// An image restore of 2,000 files in the Qt view: the script's look at the
// progress is answered while the copy runs, and a close stops it between
// files with how far it got (the whole copy ran on the window's thread,
// which answered nothing until its end).
TEST_F(RestoreProgram, AnImageRestoreAnswersDuringItsCopyAndAClosingStopsIt) {
  drive.WriteBytes(u"C:\\BX41LENV\\moveDGdrive.txt", "102\r\n");
  constexpr int kFiles = 2000;
  // 20 folders of 100 files each: the file number divided by 100 names the folder, so file 1999
  // lies in ZB19.
  for (int i = 0; i < kFiles; ++i) {
    Write(f / "BXDAT" / ("ZB" + std::to_string(i / 100)) / ("BSYOSIn" + std::to_string(i)), std::string(2048, 'N'));
  }
  // No tick here: in the Qt view the window's own timer drives the copy. The second Yes answers
  // the question the close asks while files are still to come.
  const testkit::ProgramRun r = Run(
      "menu TMainForm.N11\n"
      "answer Yes\n"
      "state TMainForm.Lcopy\n"
      "close TMainForm\n"
      "answer Yes\n",
      true);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_FALSE(r.Errors());
  // Answered during the copy: its text shows files still to come.
  std::string state;
  // The last line about Lcopy wins, which is the script's look at the progress.
  for (const std::string& l : r.transcript)
    if (l.find("\"control\":\"Lcopy\"") != std::string::npos) state = l;
  const std::string of = " / " + std::to_string(kFiles) + " " + Utf8(u"ファイル");
  const size_t at = state.find(of);
  ASSERT_NE(at, std::string::npos) << state;
  // The count stands between the wide colon and " / 2000": from "：300 / 2000" comes 300. The colon
  // takes three bytes in UTF-8, so the cut runs a little past the number, and stoi stops at the
  // space.
  const size_t from = state.rfind(Utf8(u"："), at);
  ASSERT_NE(from, std::string::npos) << state;
  const int shown = std::stoi(state.substr(from + Utf8(u"：").size(), at - from));
  EXPECT_LT(shown, kFiles) << state;
  EXPECT_EQ(state.find(Utf8(kCopyDoneText)), std::string::npos);
  // The close asked, stopped the copy and said how far it got.
  EXPECT_TRUE(r.Has({"\"event\":\"message\"", Utf8(kStopCopyQuestion)}));
  EXPECT_TRUE(r.Has({"\"event\":\"message\"", Json(kCopyStoppedMessage), of}));
  bool logged = false;
  for (const std::string& record : Records())
    logged = logged || record.rfind(Utf8(u"109,230,データ復帰中止,xcopy f:\\BXDAT \\BXDAT"), 0) == 0;
  EXPECT_TRUE(logged);
  int copied = 0;
  // Nothing on D: bore these names before the run, so each match is a copied file, and fewer than
  // 2000 prove that the close ended the copy early.
  for (const auto& e : sfs::recursive_directory_iterator(drive.Host(u"D:\\BXDAT")))
    copied += e.is_regular_file() && e.path().filename().string().rfind("BSYOSIn", 0) == 0;
  EXPECT_LT(copied, kFiles);
}

TEST_F(RestoreProgram, AllFilesFromGWritesBothCopiesAndReportsAMissingFolder) {
  drive.WriteBytes(u"C:\\BX41LENV\\moveDGdrive.txt", "103\r\n");
  Write(g / "BXDAT/ZBDATA41/BSYOSIn0", std::string(4096, 'G'));
  Write(drive.Host(u"D:\\BXDAT\\ZBDATA41\\BSYOSIn0"), std::string(4096, 'a'));

  // The script goes through three restores: N11 refused with No, N10 in all-files mode after N20,
  // and N12 after N19 has put update-only back. The /D in the expected commands follows these
  // switches.
  const testkit::ProgramRun r = Run(
      "menu TMainForm.N11\n"
      "answer No\n"
      "menu TMainForm.N20\n"
      "state TMainForm.N18\n"
      "menu TMainForm.N10\n"
      "answer Yes\n"
      "tick TMainForm.Tcopy\n"
      "menu TMainForm.N19\n"
      "menu TMainForm.N12\n"
      "answer Yes\n");
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_FALSE(r.Errors());
  // No: no record and no copy.
  EXPECT_EQ(IndexOf(Utf8(u"109,230,データ復帰実行,xcopy g:\\BXDAT \\BXDAT /D /S /E /C /I /Y")), -1);
  EXPECT_TRUE(r.State("N18", {Utf8(u"復帰ﾓｰﾄﾞ　全ﾌｧｲﾙ")}));
  const int first = IndexOf(Utf8(u"107,229,イメージデータ復帰実行,xcopy g:\\BXDAT \\BXDAT /S /E /C /I /Y"));
  const int second = IndexOf(Utf8(u"108,229,イメージデータ復帰実行,xcopy g:\\BXGYO \\BXGYO /S /E /C /I /Y"));
  EXPECT_GE(first, 0);
  // With the first record found, this also proves that the second one is there, and that \BXDAT is
  // copied before \BXGYO.
  EXPECT_GT(second, first);
  EXPECT_EQ(Read(drive.Host(u"D:\\BXDAT\\ZBDATA41\\BSYOSIn0")), std::string(4096, 'G'));
  // G: holds no \BXGYO: both of its copies fail and say so.
  EXPECT_GT(IndexOf(Utf8(u"108,229,データ復帰失敗,xcopy g:\\BXGYO \\BXGYO /S /E /C /I /Y")), second);
  EXPECT_TRUE(r.Shown(Json(u"データ復帰中にエラーが発生しました！\nxcopy g:\\BXGYO \\BXGYO /S /E /C /I /Y")));
  const int before = IndexOf(Utf8(u"110,310,データ復帰実行,BXGYO"));
  const int copy = IndexOf(Utf8(u"111,230,データ復帰実行,xcopy g:\\BXGYO \\BXGYO /D /S /E /C /I /Y"));
  EXPECT_GE(before, 0);
  EXPECT_GT(copy, before);
  EXPECT_GT(IndexOf(Utf8(u"111,230,データ復帰失敗,xcopy g:\\BXGYO \\BXGYO /D /S /E /C /I /Y")), copy);
  // The good copy of \BXDAT must not be reported along with the failed one of \BXGYO.
  EXPECT_FALSE(r.Shown(Json(u"データ復帰中にエラーが発生しました！\nxcopy g:\\BXDAT \\BXDAT /S /E /C /I /Y")));
}

TEST_F(RestoreProgram, APersonsDriveChoicesSaveAndGuardTheDataDrive) {
  drive.AddDrive(u"H:", false);
  // The combo lists c, d, f, g, h.
  const testkit::ProgramRun r = Run(
      "state TMainForm.DCBmove\n"
      "menu TMainForm.N15\n"
      "select TMainForm.DCBmove 2\n"
      "state TMainForm.N15\n"
      "state TMainForm.BsaveIdou\n"
      "state TMainForm.N10\n"
      "click TMainForm.BsaveIdou\n"
      "state TMainForm.PmoveBK\n"
      "menu TMainForm.N15\n"
      "select TMainForm.DCBmove 1\n"
      "state TMainForm.N11\n"
      "state TMainForm.N13\n"
      "select TMainForm.DCBmove 4\n"
      "state TMainForm.N13\n");
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_FALSE(r.Errors());
  // No saved drive at start: the list stays on the data drive, commands off.
  EXPECT_TRUE(r.State("DCBmove", {"\"index\":1"}));
  EXPECT_TRUE(r.State("N15", {"\"text\":\"" + Utf8(u"バックアップ先ドライブ f  ") + "\""}));
  EXPECT_TRUE(r.State("BsaveIdou", {"\"enabled\":true"}));
  EXPECT_TRUE(r.State("N10", {"\"enabled\":true"}));
  // The file holds the decimal code of the letter and CR LF: f is 102, the bytes 31 30 32 0d 0a.
  EXPECT_EQ(testkit::Hex(drive.ReadBytes(u"C:\\BX41LENV\\moveDGdrive.txt")), "31 30 32 0d 0a");
  EXPECT_GE(IndexOf(Utf8(u"113,027,バックアップ先ドライブの変更,102")), 0);
  EXPECT_TRUE(r.Shown(Json(u"C:\\BX41LENV\\moveDGdrive.txt に保存しました。")));
  EXPECT_TRUE(r.State("PmoveBK", {"\"visible\":false"}));
  // The data drive d as source: its own folders stay off, the terminal's not.
  EXPECT_TRUE(r.State("N11", {"\"enabled\":false"}));
  EXPECT_TRUE(r.State("N13", {"\"enabled\":true"}));
  // A letter whose folder is missing.
  EXPECT_TRUE(r.Shown(Json(std::u16string(u"イメージ復帰元ドライブが認識できません！\n再度復帰元ドライブを選んで下さい！\n"
                                         u"新たにメディアを接続する場合は、\nこのメニューを再起動する必要があるかも知れません。"))));
  EXPECT_TRUE(r.State("N13", {"\"enabled\":false"}));
}

TEST_F(RestoreProgram, BackupCommandClosesFirstThenOverlaysTheBackupMenu) {
  const char* bin = std::getenv("BX41_BIN");
  ASSERT_NE(bin, nullptr);
  // The program looks for bx41bkup in D:\BX41\Bin. The link gives bx41standin that name, and it
  // writes its own name and arguments to the transcript.
  sfs::create_symlink(sfs::path(bin) / "bx41standin", drive.Host(u"D:\\BX41\\Bin") / "bx41bkup");
  const testkit::ProgramRun r = Run("menu TMainForm.N7\n");
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_TRUE(r.Has({"\"event\":\"spawn\"", "bx41bkup", "\"40\""})) << (r.transcript.empty() ? "" : r.transcript.back());
  // The spawn line tells only that a start was asked for; this one comes from the started program
  // and proves that it ran with "40".
  EXPECT_TRUE(r.Has({"\"event\":\"standin\"", "\"program\":\"bx41bkup\"", "\"args\":\"40\""}));
  const int call = IndexOf(Utf8(u"112,004,Bibriumメニューコール,bx41bkup.exe"));
  EXPECT_GE(call, 0);
  // The close is logged although another program takes over, and its entry "41," is gone from
  // kidoumenu0.txt, so the closing work was done before the hand-over.
  EXPECT_GT(IndexOf(Utf8(u"105,002,メニュー終了,－")), call);
  EXPECT_EQ(drive.ReadCp932(u"D:\\BXGYO\\KIDOU41\\kidoumenu0.txt").find(u"41,"), std::u16string::npos);
}

TEST_F(RestoreProgram, ABackupMenuThatCannotStartLeavesTheProgramRunningAndItsCloseWhole) {
  // No link is made here, so there is no bx41bkup to start. The exit code 0 shows that the program
  // got over the failure and ended in the normal way.
  const testkit::ProgramRun r = Run("menu TMainForm.N7\n");
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_TRUE(r.Shown(Utf8(u"バックアップメニューを起動できませんでした！")));
  // The close before the start, then the program's own close at the end.
  int ends = 0;
  // The comparison adds 1 for each closing record, and two are expected.
  for (const std::string& record : Records()) ends += record == Utf8(u"105,002,メニュー終了,－");
  EXPECT_EQ(ends, 2);
  EXPECT_EQ(drive.ReadCp932(u"D:\\BXGYO\\KIDOU41\\kidoumenu0.txt").find(u"41,"), std::u16string::npos);
}

}  // namespace
}  // namespace maintenance::restore

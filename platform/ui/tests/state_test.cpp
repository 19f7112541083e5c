// The `state` action headless: every kind's line on the state form, what
// earlier actions changed, what can be read that no person could act on,
// and the file controls and cell colours.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/ui/file_controls.h"
#include "platform/ui/run_program.h"
#include "platform/ui/tests/state_forms.h"
#include "testkit/child_program.h"
#include "testkit/temp_drive.h"

namespace {

namespace sfs = std::filesystem;

// Here the Application lives only inside Run, so the forms are gone when it returns and the tests
// judge by the transcript alone. Each call starts from newly created forms, so nothing carries
// over from one script to the next.
class StateTest : public ::testing::Test {
 protected:
  StateTest() {
    dir = sfs::temp_directory_path() / ("ui_state_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    sfs::create_directories(dir);
  }
  ~StateTest() override {
    // Taking the error code keeps a failed removal from throwing in the destructor.
    std::error_code ec;
    sfs::remove_all(dir, ec);
  }
  // Runs the script on new forms; the transcript without its exit line.
  std::vector<std::string> Run(const std::string& script, const ui::FormsFactory& forms = ui_sample::CreateStateForms) {
    ui::Application app;
    ui::ViewChoice choice;
    choice.headless = true;
    choice.script = (dir / "script.txt").string();
    choice.transcript = (dir / "transcript.jsonl").string();
    // A test may call Run several times in the same directory, so the last transcript is deleted
    // first. Otherwise a run that wrote none would be judged by the lines of the one before.
    // Removing a file that does not exist is no error.
    sfs::remove(choice.transcript);
    // The temporary stream closes at the end of this statement, so the whole script is on disk
    // before the run starts.
    std::ofstream(choice.script, std::ios::binary) << script;
    ui::RunApplication(app, choice, forms);
    std::vector<std::string> lines = testkit::FileLines(choice.transcript);
    // Only an exit line with code 0 is dropped. After any other ending the last line stays in the
    // result and makes the comparison fail, which is how the tests notice it although the return
    // value of RunApplication is not looked at.
    if (!lines.empty() && lines.back() == R"({"event":"exit","code":0})") lines.pop_back();
    return lines;
  }

  sfs::path dir;
};

TEST_F(StateTest, EveryKindGivesTheKeysOfItsKindAsTheModelHoldsThem) {
  // The control lines follow the order in which TStateForm declares its members, so a control
  // added or moved there changes this list too. "visible" takes the parents into account: Binner
  // is false because of Phidden, and Ldetail because its page is not the active one. "enabled" of
  // N21 is false because its parent N2 is disabled. The password's four characters, one of them a
  // surrogate pair, read as four mask characters.
  const std::vector<std::string> want = {
      R"({"event":"state","form":"TStateForm","caption":"BibriumV4.1  状態\t表示","visible":true,"modal":false,"bounds":[10,20,760,560],"window":"normal","focused":"Ename"})",
      R"({"event":"state","form":"TStateForm","control":"Lschool","kind":"label","visible":true,"enabled":true,"text":"001：学校名未入力","color":"FFFFC0","font_color":"FF0000"})",
      R"({"event":"state","form":"TStateForm","control":"Lplain","kind":"label","visible":true,"enabled":true,"text":"改行\n\"引用\"\\"})",
      R"({"event":"state","form":"TStateForm","control":"Ename","kind":"edit","visible":true,"enabled":true,"text":"山田"})",
      R"({"event":"state","form":"TStateForm","control":"Epass","kind":"edit","visible":true,"enabled":true,"text":"****"})",
      R"({"event":"state","form":"TStateForm","control":"Mnote","kind":"memo","visible":true,"enabled":true,"lines":["一行目","","三行目"]})",
      R"({"event":"state","form":"TStateForm","control":"Bgo","kind":"button","visible":true,"enabled":true,"text":"実行"})",
      R"({"event":"state","form":"TStateForm","control":"Bsave","kind":"button","visible":true,"enabled":false,"text":"保存"})",
      R"({"event":"state","form":"TStateForm","control":"BBopen","kind":"bitbutton","visible":true,"enabled":true,"text":"開く"})",
      R"({"event":"state","form":"TStateForm","control":"CBflag","kind":"checkbox","visible":true,"enabled":true,"text":"記憶する","checked":true})",
      R"({"event":"state","form":"TStateForm","control":"Pradio","kind":"panel","visible":true,"enabled":true,"text":""})",
      R"({"event":"state","form":"TStateForm","control":"RBa","kind":"radiobutton","visible":true,"enabled":true,"text":"無効","checked":false})",
      R"({"event":"state","form":"TStateForm","control":"RBb","kind":"radiobutton","visible":true,"enabled":true,"text":"有効","checked":true})",
      R"({"event":"state","form":"TStateForm","control":"RGkind","kind":"radiogroup","visible":true,"enabled":true,"text":"種別","items":["図書","雑誌"],"index":1})",
      R"({"event":"state","form":"TStateForm","control":"CBkind","kind":"combobox","visible":true,"enabled":true,"text":"許可","items":["すべて","禁止","許可"],"index":2})",
      R"({"event":"state","form":"TStateForm","control":"LBnames","kind":"listbox","visible":true,"enabled":true,"items":["さとう","すずき","たなか"],"index":2,"selected":[0,2]})",
      R"({"event":"state","form":"TStateForm","control":"CLBdays","kind":"checklistbox","visible":true,"enabled":true,"items":["月","火","水"],"index":1,"checks":[true,false,true]})",
      R"({"event":"state","form":"TStateForm","control":"SGdata","kind":"grid","visible":true,"enabled":true,"cells":[["","書名","著者"],["1","こころ","夏目"],["2","坊っちゃん",""]],"row":2,"col":1,"top":1,"cell_colors":[[null,null,null],[null,null,"FFC0C0"],[null,null,null]]})",
      R"({"event":"state","form":"TStateForm","control":"Phidden","kind":"panel","visible":false,"enabled":true,"text":"隠れた枠"})",
      R"({"event":"state","form":"TStateForm","control":"Binner","kind":"button","visible":false,"enabled":true,"text":"内側"})",
      R"({"event":"state","form":"TStateForm","control":"GBopt","kind":"groupbox","visible":true,"enabled":false,"text":"設定"})",
      R"({"event":"state","form":"TStateForm","control":"PCmain","kind":"pagecontrol","visible":true,"enabled":true,"page":"TSgeneral"})",
      R"({"event":"state","form":"TStateForm","control":"TSgeneral","kind":"page","visible":true,"enabled":true,"text":"一般"})",
      R"({"event":"state","form":"TStateForm","control":"TSdetail","kind":"page","visible":false,"enabled":true,"text":"詳細"})",
      R"({"event":"state","form":"TStateForm","control":"Ldetail","kind":"label","visible":false,"enabled":true,"text":"詳細の欄"})",
      R"({"event":"state","form":"TStateForm","control":"PBwork","kind":"progressbar","visible":true,"enabled":true,"position":40,"min":0,"max":100})",
      R"({"event":"state","form":"TStateForm","control":"SBhelp","kind":"statusbar","visible":true,"enabled":true,"text":"準備完了"})",
      R"({"event":"state","form":"TStateForm","control":"SBparts","kind":"statusbar","visible":true,"enabled":true,"panels":["端末1",""]})",
      R"({"event":"state","form":"TStateForm","control":"MCday","kind":"monthcalendar","visible":true,"enabled":true,"text":"2026/04/01"})",
      R"({"event":"state","form":"TStateForm","control":"DPday","kind":"datepicker","visible":true,"enabled":true,"text":"2025/12/31"})",
      R"({"event":"state","form":"TStateForm","control":"Iphoto","kind":"image","visible":true,"enabled":true})",
      R"({"event":"state","form":"TStateForm","control":"N11","kind":"menuitem","visible":true,"enabled":true,"text":"記憶する","checked":true})",
      R"({"event":"state","form":"TStateForm","control":"N21","kind":"menuitem","visible":true,"enabled":false,"text":"初期化","checked":false})",
  };
  // The star lists the controls but no menu items, so N11 and N21 are asked for by name, and their
  // lines come last.
  EXPECT_EQ(Run("state TStateForm\nstate TStateForm.*\nstate TStateForm.N11\nstate TStateForm.N21\n"), want);
}

// One reading after some actions. `actions` may hold several script lines joined by newlines,
// without a final one, since the test appends it together with the state line. `want` leaves out
// the start of the line, which the test builds from `control`.
struct AfterCase {
  const char* actions;  // script lines before the reading
  const char* control;  // what is read
  std::string want;     // the line from "kind" on
};

TEST_F(StateTest, ALineShowsWhatTheEarlierActionsChanged) {
  // Each case starts again from the state the constructor sets. Ticking row 1 of CLBdays thus
  // gives three ticks, as rows 0 and 2 were ticked already, and the key x is appended to the
  // original 山田. The cell action also moves the current column from 1 to 2, and switching the page
  // makes Ldetail visible without touching it.
  const AfterCase cases[] = {
      {"set TStateForm.Ename 佐藤", "Ename", R"("kind":"edit","visible":true,"enabled":true,"text":"佐藤"})"},
      {"key TStateForm.Ename x", "Ename", R"("kind":"edit","visible":true,"enabled":true,"text":"山田x"})"},
      // The mask only, whatever is typed.
      {"set TStateForm.Epass secret", "Epass", R"("kind":"edit","visible":true,"enabled":true,"text":"******"})"},
      {"check TStateForm.CBflag 0", "CBflag",
       R"("kind":"checkbox","visible":true,"enabled":true,"text":"記憶する","checked":false})"},
      {"click TStateForm.RBa", "RBb", R"("kind":"radiobutton","visible":true,"enabled":true,"text":"有効","checked":false})"},
      {"select TStateForm.RGkind 0", "RGkind",
       R"("kind":"radiogroup","visible":true,"enabled":true,"text":"種別","items":["図書","雑誌"],"index":0})"},
      {"select TStateForm.CBkind 0", "CBkind",
       R"("kind":"combobox","visible":true,"enabled":true,"text":"すべて","items":["すべて","禁止","許可"],"index":0})"},
      {"check TStateForm.CLBdays 1 1", "CLBdays",
       R"("kind":"checklistbox","visible":true,"enabled":true,"items":["月","火","水"],"index":1,"checks":[true,true,true]})"},
      {"cell TStateForm.SGdata 2 2 漱石", "SGdata",
       R"("kind":"grid","visible":true,"enabled":true,"cells":[["","書名","著者"],["1","こころ","夏目"],["2","坊っちゃん","漱石"]],"row":2,"col":2,"top":1,"cell_colors":[[null,null,null],[null,null,"FFC0C0"],[null,null,null]]})"},
      {"select TStateForm.PCmain 1", "Ldetail", R"("kind":"label","visible":true,"enabled":true,"text":"詳細の欄"})"},
      {"select TStateForm.PCmain 1", "PCmain", R"("kind":"pagecontrol","visible":true,"enabled":true,"page":"TSdetail"})"},
      // A handler's change of another control.
      {"click TStateForm.Bgo\nclick TStateForm.Bgo", "Lplain",
       R"("kind":"label","visible":true,"enabled":true,"text":"押下2"})"},
  };
  for (const AfterCase& c : cases) {
    // Names the failing case by its script lines, since all cases share the same checks below.
    SCOPED_TRACE(c.actions);
    std::vector<std::string> lines = Run(std::string(c.actions) + "\nstate TStateForm." + c.control + "\n");
    // Actions that succeed write nothing, so one line means that only the state was recorded; a
    // refused action would add an error line. It also guards the reading of `lines[0]`.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], R"({"event":"state","form":"TStateForm","control":")" + std::string(c.control) + "\"," + c.want);
    // The typed password must not turn up anywhere in the line, even outside the "text" key. Only
    // the Epass case types it; its six characters read as six mask characters.
    EXPECT_EQ(lines[0].find("secret"), std::string::npos);
  }
}

TEST_F(StateTest, ReadingIsNoPersonsActionYetUnknownNamesAreErrors) {
  // The two readings of the dialog before it opens show which rules apply: the form is not visible
  // and has no "focused" key, yet its label reads as visible, so a form that is not shown does not
  // hide its controls the way a hidden panel does.
  const std::vector<std::string> want = {
      // A form never shown.
      R"({"event":"state","form":"TStateDialog","caption":"確認","visible":false,"modal":false,"bounds":[100,100,300,160],"window":"normal"})",
      R"({"event":"state","form":"TStateDialog","control":"Lnote","kind":"label","visible":true,"enabled":true,"text":"よろしいですか？"})",
      // While the dialog is modal: it, and the form below it, read; a click below is refused.
      R"({"event":"state","form":"TStateDialog","caption":"確認","visible":true,"modal":true,"bounds":[100,100,300,160],"window":"normal","focused":"Bok"})",
      R"({"event":"state","form":"TStateForm","control":"Binner","kind":"button","visible":false,"enabled":true,"text":"内側"})",
      R"({"event":"error","text":"TStateForm.Bgo: the modal form TStateDialog is open"})",
      R"({"event":"modal","form":"TStateDialog","result":"OK"})",
      R"({"event":"error","text":"TStateForm.Nothing: no such control"})",
      R"({"event":"error","text":"TNothing.Lschool: no such form"})",
      R"({"event":"error","text":"TStateForm.Timer1: no such control"})",
  };
  // The click on BBopen opens the dialog, and the script goes on while it is modal. The refused
  // click on Bgo is therefore recorded before the "modal" line, which is written only when Bok
  // closes the dialog. The last three lines run with the dialog closed, so their errors come from
  // the names alone.
  EXPECT_EQ(Run("state TStateDialog\n"
                "state TStateDialog.Lnote\n"
                "click TStateForm.BBopen\n"
                "state TStateDialog\n"
                "state TStateForm.Binner\n"
                "click TStateForm.Bgo\n"
                "click TStateDialog.Bok\n"
                "state TStateForm.Nothing\n"
                "state TNothing.Lschool\n"
                "state TStateForm.Timer1\n"),
            want);
}

// The file controls over a temporary drive, and a grid whose cells have
// text colours only.
class TMoreForm : public ui::Form {
 public:
  explicit TMoreForm(ui::Application& app) : ui::Form(app, u"TMoreForm") {
    // The three file controls are chained: the drive combo is given the folder list, and the
    // folder list the file list. The addresses are taken in the constructor's body, when all the
    // members exist.
    DCBdrive.SetFolderList(&DLBfolder);
    DLBfolder.SetFileList(&FLBfile);
    // The mask keeps c.csv out of the list, so the expected items are the two text files alone.
    FLBfile.SetMask(u"*.txt");
    SGplain.SetColCount(2);
    SGplain.SetRowCount(2);
    SGinked.SetColCount(2);
    SGinked.SetRowCount(2);
    SGinked.SetTopRow(1);
    // Only the text colour is set, and in one cell. The grid's line then has "cell_font_colors"
    // but no "cell_colors", the reverse of SGdata on the state form, and SGplain without a handler
    // has neither key.
    SGinked.OnCellStyle = [](int col, int row) {
      ui::CellStyle s;
      if (col == 1 && row == 1) s.text = ui::kRed;
      return s;
    };
    // A minimized form still reads as visible and keeps its bounds; only the "window" key tells
    // the difference.
    Minimize();
  }
  ui::DriveCombo DCBdrive{this, u"DCBdrive"};
  ui::FolderList DLBfolder{this, u"DLBfolder"};
  ui::FileList FLBfile{this, u"FLBfile"};
  ui::StringGrid SGplain{this, u"SGplain"};
  ui::StringGrid SGinked{this, u"SGinked"};
};

TEST_F(StateTest, FileControlsAndCellColoursReadAsTheyShow) {
  // The drive is set up and filled before Run creates the form, because the file controls show
  // what is on it. It must also outlive the run, so it stays a local of the test.
  testkit::TempDrive drive;
  // The files are written out of order, b before a, while the list is expected sorted.
  drive.WriteBytes(u"D:\\BX41\\Bin\\b.txt", "b");
  drive.WriteBytes(u"D:\\BX41\\Bin\\a.txt", "a");
  drive.WriteBytes(u"D:\\BX41\\Bin\\c.csv", "c");
  drive.WriteBytes(u"D:\\BX41\\Bin\\Sub\\d.txt", "d");
  // The folder list holds the path from the root down to Bin and then its subfolder: index 2 is
  // Bin, and Sub follows it. The file list belongs to Bin, so d.txt from Sub is missing, and its
  // index is -1 because no file is chosen. In the colour table the rows come first, so the red
  // cell is the second entry of the second row.
  const std::vector<std::string> want = {
      R"({"event":"state","form":"TMoreForm","control":"DCBdrive","kind":"drivecombo","visible":true,"enabled":true,"text":"d:","items":["c:","d:"],"index":1})",
      R"({"event":"state","form":"TMoreForm","control":"DLBfolder","kind":"folderlist","visible":true,"enabled":true,"items":["D:\\","BX41","Bin","Sub"],"index":2})",
      R"({"event":"state","form":"TMoreForm","control":"FLBfile","kind":"filelist","visible":true,"enabled":true,"items":["a.txt","b.txt"],"index":-1})",
      R"({"event":"state","form":"TMoreForm","control":"SGplain","kind":"grid","visible":true,"enabled":true,"cells":[["",""],["",""]],"row":1,"col":1,"top":1})",
      R"({"event":"state","form":"TMoreForm","control":"SGinked","kind":"grid","visible":true,"enabled":true,"cells":[["",""],["",""]],"row":1,"col":1,"top":1,"cell_font_colors":[[null,null],[null,"FF0000"]]})",
      R"({"event":"state","form":"TMoreForm","caption":"","visible":true,"modal":false,"bounds":[0,0,640,480],"window":"minimized","focused":"DCBdrive"})",
  };
  // This factory creates TMoreForm alone, in place of the default forms. The controls are asked
  // for before the form, so the form's own line comes last.
  EXPECT_EQ(Run("state TMoreForm.*\nstate TMoreForm\n", [](ui::Application& app) { app.CreateForm<TMoreForm>(); }),
            want);
}

}  // namespace

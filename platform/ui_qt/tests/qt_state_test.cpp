// The `state` action under the Qt view, offscreen and in this process: the
// same script gives the same lines as headless, and what a person does with
// the widgets (typing, clicks, a deferred button click) shows in the lines.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QTest>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/ui/run_program.h"
#include "platform/ui/script.h"
#include "platform/ui/tests/state_forms.h"
#include "platform/ui/transcript.h"
#include "platform/ui_qt/run_program.h"
#include "testkit/child_program.h"
#include "testkit/qt_view.h"

namespace {

namespace sfs = std::filesystem;

// Checks the state action on forms built in this process by comparing the JSON lines it writes.
// QtStateTest gives a test its own directory and runs a whole script through RunApplication in
// whichever view it is handed. QtPersonTest builds on it: it shows the form without running the
// loop, sends mouse and key events to the real widgets with QTest, then lets Read step script
// lines over the same Application. Both ways end in a transcript file that is read back line by
// line, so dir has to exist before either starts.
class QtStateTest : public ::testing::Test {
 protected:
  QtStateTest() {
    // The process id keeps parallel runs apart, and the test's name keeps the tests of one process
    // apart. gtest has a current test while it constructs a fixture, so current_test_info() is not
    // null here.
    dir = sfs::temp_directory_path() / ("ui_qt_state_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    sfs::create_directories(dir);
  }
  ~QtStateTest() override {
    std::error_code ec;
    // This overload reports a failed removal in ec, which is ignored; an exception leaving a
    // destructor would end the process.
    sfs::remove_all(dir, ec);
  }
  // The script run to its end in one view; the transcript's lines.
  std::vector<std::string> RunIn(std::unique_ptr<ui::Backend> view, const std::string& script, const char* tag) {
    ui::Application app(std::move(view));
    ui::ViewChoice choice;
    // The tag names both files, so two runs within one test do not overwrite each other's script
    // or transcript.
    choice.script = (dir / (std::string(tag) + ".txt")).string();
    choice.transcript = (dir / (std::string(tag) + ".jsonl")).string();
    // The temporary stream closes at the end of this statement, so the script is complete on disk
    // before RunApplication starts.
    std::ofstream(choice.script, std::ios::binary) << script;
    ui::RunApplication(app, choice, ui_sample::CreateStateForms);
    return testkit::FileLines(choice.transcript);
  }
  sfs::path dir;
};

TEST_F(QtStateTest, TheSameScriptGivesTheSameLinesInBothViews) {
  // The Mnote line carries a backslash and an n as two characters; a real newline there would end
  // the script line early.
  const std::string script =
      "state TStateForm\n"
      "state TStateForm.*\n"
      "state TStateForm.N11\n"
      "state TStateForm.N21\n"
      "set TStateForm.Ename 佐藤\n"
      "set TStateForm.Epass abc\n"
      "set TStateForm.Mnote 一\\n二\n"
      "check TStateForm.CBflag 0\n"
      "click TStateForm.RBa\n"
      "select TStateForm.RGkind 0\n"
      "select TStateForm.CBkind 1\n"
      "select TStateForm.LBnames 1\n"
      "check TStateForm.CLBdays 1 1\n"
      "cell TStateForm.SGdata 2 2 漱石\n"
      "row TStateForm.SGdata 1\n"
      "select TStateForm.PCmain 1\n"
      "click TStateForm.Bgo\n"
      "menu TStateForm.N11\n"
      "state TStateForm.*\n"
      "click TStateForm.BBopen\n"
      "state TStateDialog\n"
      "state TStateDialog.*\n"
      "state TStateForm.Lplain\n"
      "click TStateDialog.Bok\n"
      "state TStateDialog\n"
      "state TStateForm.Nothing\n"
      "state TNothing\n";
  std::vector<std::string> headless = RunIn(nullptr, script, "headless");
  std::vector<std::string> qt = RunIn(testkit::MakeQtBackend(), script, "qt");
  // Two readings of the 30 controls, the dialog while it is shown and
  // after, the modal's own line, two errors and the exit.
  ASSERT_EQ(headless.size(), 72u);
  EXPECT_EQ(qt, headless);
  // Index 63 follows 1 line for the form, 30 for its controls, 2 for N11 and N21 and 30 for the
  // second reading, so it is the dialog read while still modal. The size assertion above keeps the
  // index in range.
  EXPECT_EQ(headless[63],
            R"({"event":"state","form":"TStateDialog","caption":"確認","visible":true,"modal":true,"bounds":[100,100,300,160],"window":"normal","focused":"Bok"})");
}

// A person works on the shown form; the script then reads it.
class QtPersonTest : public QtStateTest {
 protected:
  // The window is looked up by object name after Show; with no match top stays null and the test
  // stops at its first assertion.
  QtPersonTest() : app(testkit::MakeQtBackend()) {
    ui_sample::CreateStateForms(app);
    app.SetTranscript(std::make_unique<ui::Transcript>((dir / "t.jsonl").string()));
    form().Show();
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == "TStateForm") top = w;
  }
  ui_sample::TStateForm& form() { return static_cast<ui_sample::TStateForm&>(*app.MainForm()); }
  template <typename W>
  W* Widget(const char* control) {
    // ControlView names its widget after the control, and findChild searches every level below
    // top. A miss is recorded without stopping the test, so the caller has to check for null
    // before using the result.
    W* w = top ? top->findChild<W*>(control) : nullptr;
    EXPECT_NE(w, nullptr) << control;
    return w;
  }
  // Runs the lines as a script at once, without returning to the loop first.
  std::vector<std::string> Read(std::vector<std::u16string> lines) {
    ui::ScriptRunner script(app, std::move(lines));
    while (script.Step()) {
    }
    return testkit::FileLines(dir / "t.jsonl");
  }

  // As a member of the derived class it is destroyed before the base destructor removes dir.
  ui::Application app;
  QWidget* top = nullptr;
};

TEST_F(QtPersonTest, WhatAPersonTypesAndClicksShowsInTheLines) {
  ASSERT_NE(top, nullptr);
  auto* name = Widget<QLineEdit>("Ename");
  auto* pass = Widget<QLineEdit>("Epass");
  auto* flag = Widget<QCheckBox>("CBflag");
  auto* days = Widget<QListView>("CLBdays");
  auto* grid = Widget<QTableView>("SGdata");
  auto* tabs = Widget<QTabBar>("tabs");
  auto* go = Widget<QPushButton>("Bgo");
  ASSERT_TRUE(name && pass && flag && days && grid && tabs && go);

  // The click may leave the caret anywhere in the text, so End comes first. Then 山田 grows to 山田ab
  // and Backspace leaves 山田a.
  QTest::mouseClick(name, Qt::LeftButton);
  QTest::keyClick(name, Qt::Key_End);
  QTest::keyClicks(name, "ab");
  QTest::keyClick(name, Qt::Key_Backspace);
  QTest::keyClicks(pass, "xy");
  QTest::mouseClick(flag, Qt::LeftButton);
  // Item views take mouse events on their viewport, and visualRect is in its coordinates. Row 2 is
  // the third item, 水, hence "index":2 below.
  QTest::mouseClick(days->viewport(), Qt::LeftButton, {}, days->visualRect(days->model()->index(2, 0)).center());
  // The model counts the heading row and column too: index(1, 2) is the cell reported as row 1,
  // col 2.
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(1, 2)).center());
  QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
  // The button's click reaches the model through the loop, after this.
  QTest::mouseClick(go, Qt::LeftButton);
  // ButtonView defers the click with a zero timer, and no loop has turned since, so the handler
  // has not run yet.
  EXPECT_EQ(form().clicks, 0);

  const std::vector<std::string> want = {
      R"({"event":"state","form":"TStateForm","control":"Lplain","kind":"label","visible":true,"enabled":true,"text":"押下1"})",
      R"({"event":"state","form":"TStateForm","control":"Ename","kind":"edit","visible":true,"enabled":true,"text":"山田a"})",
      R"({"event":"state","form":"TStateForm","control":"Epass","kind":"edit","visible":true,"enabled":true,"text":"******"})",
      R"({"event":"state","form":"TStateForm","control":"CBflag","kind":"checkbox","visible":true,"enabled":true,"text":"記憶する","checked":false})",
      R"({"event":"state","form":"TStateForm","control":"CLBdays","kind":"checklistbox","visible":true,"enabled":true,"items":["月","火","水"],"index":2,"checks":[true,false,true]})",
      R"({"event":"state","form":"TStateForm","control":"SGdata","kind":"grid","visible":true,"enabled":true,"cells":[["","書名","著者"],["1","こころ","夏目"],["2","坊っちゃん",""]],"row":1,"col":2,"top":1,"cell_colors":[[null,null,null],[null,null,"FFC0C0"],[null,null,null]]})",
      R"({"event":"state","form":"TStateForm","control":"PCmain","kind":"pagecontrol","visible":true,"enabled":true,"page":"TSdetail"})",
      R"({"event":"state","form":"TStateForm","control":"Ldetail","kind":"label","visible":true,"enabled":true,"text":"詳細の欄"})",
  };
  // The states are asked for in the order of want. Lplain comes first and must already read 押下1,
  // so the waiting click has to be delivered before the first line is carried out.
  EXPECT_EQ(Read({u"state TStateForm.Lplain", u"state TStateForm.Ename", u"state TStateForm.Epass",
                  u"state TStateForm.CBflag", u"state TStateForm.CLBdays", u"state TStateForm.SGdata",
                  u"state TStateForm.PCmain", u"state TStateForm.Ldetail"}),
            want);
  EXPECT_EQ(form().clicks, 1);
}

}  // namespace

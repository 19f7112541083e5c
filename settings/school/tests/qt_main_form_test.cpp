// The school settings form in the Qt view inside the test process,
// offscreen: a person's typing, Enter keys and clicks on the real widgets
// reach the form, and message boxes are answered by clicking their buttons.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "platform/proc/command_line.h"
#include "platform/text/codec.h"
#include "platform/ui_qt/run_program.h"
#include "settings/files/password_scramble.h"
#include "settings/school/main_form.h"
#include "testkit/bytes.h"
#include "testkit/temp_drive.h"
#include "testkit/qt_view.h"

namespace settings::school {
namespace {

using testkit::Cp932Lines;

// Runs the form in a live Qt application over a temporary drive. The constructor lays out folders
// and settings files before the forms are created and shown, since the test expects their values
// on screen at once. Input goes to the widgets through QTest, and results are read back from the
// form's fields, the boxes' texts and the files.
class QtSchoolFormTest : public ::testing::Test {
 protected:
  QtSchoolFormTest() {
    for (std::u16string_view folder : {u"D:\\BXGYO\\BXI", u"D:\\BXGYO\\HAITA41", u"D:\\BXGYO\\BXLGS41",
                                       u"D:\\BXGYO\\KIDOU41", u"C:\\BX41LENV"}) {
      std::filesystem::create_directories(drive.Host(folder));
    }
    drive.WriteBytes(u"C:\\BX41LENV\\bxtanmatu.txt", Cp932Lines({u"1,2"}));
    // Each line is a key and its value. Key 1, the school number 12, appears on the form as 012,
    // and the test's save changes keys 1 and 4 alone.
    drive.WriteBytes(u"D:\\BXGYO\\BXI\\school41.txt", Cp932Lines({u"1,12", u"2,南小学校", u"3,6", u"4,3", u"5,35"}));
    drive.WriteBytes(u"D:\\BXGYO\\BXI\\bxsysenv41.txt", Cp932Lines({u"3,0,5,", u"7,1,", u"9,1,"}));
    setenv("BX41_OPENER", "true", 1);
    static const char* const kArgs[] = {"bx41school", "14"};
    proc::SetArguments(2, kArgs);
    app = testkit::MakeQtApplication();
    CreateForms(*app);
    form = static_cast<TMainForm*>(app->MainForm());
    form->Show();
    top = testkit::QtWindow("TMainForm");
  }
  ~QtSchoolFormTest() override {
    // The answerer goes before the application whose boxes it clicks, and both go while the drive
    // and the list of shown texts still exist.
    answerer.reset();
    app.reset();
  }

  QLineEdit* Edit(const char* name) const { return top ? top->findChild<QLineEdit*>(name) : nullptr; }
  bool Settle(const std::function<bool()>& done) {
    return testkit::WaitForQt(done);
  }
  // Every message box is answered by clicking "OK"; what it said is kept.
  void AnswerBoxes() { answerer = std::make_unique<testkit::QtBoxAnswerer>(shown); }
  // Replaces the whole content: everything is selected and deleted before the new keys are sent.
  // Without that, "5" would be added to the 012 already there.
  void Type(QLineEdit* e, const char* utf8) {
    e->setFocus();
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Backspace);
    QTest::keyClicks(e, QString::fromUtf8(utf8));
  }
  // Matches a box's whole text, not a part of it. The list is not emptied between steps, so a
  // message from an earlier step counts too.
  bool WasShown(const std::string& text) const {
    for (const std::string& s : shown)
      if (s == text) return true;
    return false;
  }

  testkit::TempDrive drive;
  std::unique_ptr<ui::Application> app;
  // Borrowed from the application, so neither this pointer nor the window below may be used after
  // app.reset().
  TMainForm* form = nullptr;
  QWidget* top = nullptr;
  std::vector<std::string> shown;
  std::unique_ptr<testkit::QtBoxAnswerer> answerer;
};

TEST_F(QtSchoolFormTest, TypingAndEnterKeysReachTheFieldsAndTheSave) {
  ASSERT_NE(top, nullptr);
  AnswerBoxes();
  QLineEdit* number = Edit("Eschoolnum");
  ASSERT_NE(number, nullptr);
  EXPECT_EQ(number->text(), QString("012"));
  EXPECT_FALSE(top->findChild<QPushButton*>("BBok")->isEnabled());

  // While typing, the form holds the bare "5". Return leaves the field, which pads it to "005" and
  // moves the focus to the school name.
  Type(number, "5");
  ASSERT_TRUE(Settle([&] { return form->Eschoolnum.Text() == u"5"; }));
  EXPECT_TRUE(form->SchoolDirty());
  QTest::keyClick(number, Qt::Key_Return);
  EXPECT_TRUE(Settle([&] { return number->text() == QString("005"); }));
  EXPECT_EQ(form->ActiveControl(), &form->Eschoolname);

  // 21 classes is one above the limit of 20, so Return brings the box and the focus stays on the
  // field. With 4 the focus moves on.
  QLineEdit* classes = Edit("Ekumi");
  Type(classes, "21");
  QTest::keyClick(classes, Qt::Key_Return);
  EXPECT_TRUE(Settle([&] { return WasShown("設定値が不正です！"); }));
  EXPECT_EQ(form->ActiveControl(), &form->Ekumi);
  Type(classes, "4");
  QTest::keyClick(classes, Qt::Key_Return);
  EXPECT_TRUE(Settle([&] { return form->ActiveControl() == &form->Eninzuu; }));

  Type(Edit("Eacount"), "admin");
  QLineEdit* pass = Edit("Epass1");
  QLineEdit* confirm = Edit("Epass2");
  EXPECT_EQ(pass->echoMode(), QLineEdit::Password);
  EXPECT_EQ(confirm->echoMode(), QLineEdit::Password);
  Type(pass, "Lib2024");
  Type(confirm, "Lib2024");
  QTest::keyClick(confirm, Qt::Key_Return);
  // Matching passwords let Return move on to the save button. The click below waits until that
  // button, disabled at the start, is enabled.
  ASSERT_TRUE(Settle([&] { return form->ActiveControl() == &form->BBok; }));

  QPushButton* ok = top->findChild<QPushButton*>("BBok");
  ASSERT_TRUE(Settle([&] { return ok->isEnabled(); }));
  QTest::mouseClick(ok, Qt::LeftButton);
  // Waiting for the master account's message first lets the school file's message be checked next
  // without a wait, which relies on the school box coming earlier.
  ASSERT_TRUE(Settle([&] { return WasShown("マスターアカウントを更新しました。"); }));
  EXPECT_TRUE(WasShown("学校設定ファイルを更新しました。"));
  EXPECT_EQ(drive.ReadBytes(u"D:\\BXGYO\\BXI\\school41.txt"),
            Cp932Lines({u"1,005", u"2,南小学校", u"3,6", u"4,4", u"5,35"}));
  // The expected line is built with ScramblePassword itself, so this checks that the account was
  // written, not what the scrambling yields.
  EXPECT_EQ(drive.ReadBytes(u"D:\\BXGYO\\BXI\\scrt.bxi"), Cp932Lines({u"3,admin," + ScramblePassword(u"Lib2024")}));
  EXPECT_TRUE(Settle([&] { return !ok->isEnabled(); }));
}

}  // namespace
}  // namespace settings::school

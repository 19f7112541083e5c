// The menu finder under the Qt view, offscreen and in this process: what a
// person does with the keyboard and the mouse — typing a purpose and Enter,
// choosing a menu button, the login panel's edits — reaches the form as it
// does headless.
#include <gtest/gtest.h>

#include <QApplication>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "launcher/menuindex/main_form.h"
#include "platform/proc/command_line.h"
#include "platform/proc/spawn.h"
#include "platform/text/codec.h"
#include "platform/ui_qt/run_program.h"
#include "settings/files/password_scramble.h"
#include "testkit/bytes.h"
#include "testkit/qt_view.h"
#include "testkit/temp_drive.h"

namespace launcher::menuindex {
namespace {

using Lines = std::vector<std::u16string>;

// Builds the real form in a Qt application on a temporary drive, then sends it keys, text and
// clicks through the Qt widgets. The tests look widgets up by name under the form's window and
// wait in Settle until the form has reacted. Menus that the form starts are noted in starts by an
// observer set before the form exists. The index and login files are chosen so that one purpose
// leads to a menu that opens at once and to one that asks for a login first.
class QtFinderForm : public ::testing::Test {
 protected:
  QtFinderForm() {
    for (std::u16string_view folder : {u"D:\\BXGYO\\BXI", u"D:\\BXGYO\\HAITA41", u"D:\\BXGYO\\BXLGS41",
                                       u"D:\\BXGYO\\KIDOU41", u"D:\\BX41\\Menu", u"C:\\BX41LENV"})
      std::filesystem::create_directories(drive.Host(folder));
    Write(u"D:\\BXGYO\\BXI\\bxsysenv41.txt", {u"1,1", u"2,0", u"3,0,1", u"7,1"});
    Write(u"D:\\BXGYO\\BXI\\school41.txt", {u"1,7", u"2,デモ小学校"});
    Write(u"C:\\BX41LENV\\bxtanmatu.txt", {u"1,2", u"4,0", u"5,1", u"9,0"});
    Write(std::u16string(kMenuListFile), {u"1,24,資料管理,bx41siryou.exe,52,資料の登録と管理,a,b",
                                          u"1,41,データ復元,bx41restore.exe,1,復元,a,b"});
    // 点検 is in both lines, so 41 is credited twice and 24 once, and 41 gets the first button. 蔵書
    // is in the first line alone, where the two tie; ties go by the number's text, and 24 comes
    // before 41.
    Write(std::u16string(kMenuIndexFile), {u"第3版", u"蔵書の点検,24,41", u"点検の準備,41"});
    Write(u"D:\\BXGYO\\BXI\\scrt.bxi", {u"3,shisho," + settings::ScramblePassword(u"Kagi7")});
    // Menu 24 has level 2 and so asks for a login. Menu 41 has no row here and starts without one.
    Write(u"D:\\BXGYO\\BXI\\ninsyou41.bxi", {u"5,目的から,0", u"24,資料管理,2"});
    const char* args[] = {"bx41menuindex", "5"};
    proc::SetArguments(2, args);
    proc::SetSpawnObserver([this](proc::LaunchMode, std::u16string_view program, std::u16string_view a) {
      starts.push_back(std::u16string(program) + u" " + std::u16string(a));
    });
    app = testkit::MakeQtApplication();
    form = &app->CreateForm<TMainForm>();
    form->Show();
    top = testkit::QtWindow("TMainForm");
    // A condition that never holds makes the pumping run to its own limit, which gives the new
    // window time to appear.
    Settle([] { return false; });
  }
  // The observer holds a pointer to this fixture, so it must go before the members do. A start
  // noted later would write into a list that no longer exists.
  ~QtFinderForm() override { proc::SetSpawnObserver(nullptr); }

  void Write(std::u16string_view path, const Lines& lines) { drive.WriteBytes(path, testkit::Cp932Lines(lines)); }
  // Nothing tells the caller whether the condition was met, so the tests check it again
  // afterwards.
  void Settle(const std::function<bool()>& done) {
    testkit::PumpQtEvents(done);
  }
  template <typename W>
  W* Widget(const char* name) {
    // The lookup goes by object name and widget type together and gives null when either does not
    // match, so tests check the pointers before they use them.
    return top ? top->findChild<W*>(name) : nullptr;
  }
  // Latin letters are typed key by key; Japanese comes as an input
  // method's committed text, as a person's conversion gives it.
  void TypeAndEnter(QWidget* edit, const QString& text) {
    edit->setFocus();
    bool ascii = true;
    // One character from U+0080 up sends the whole text by the input method. An empty text counts
    // as Latin, so only Enter is pressed.
    for (QChar c : text) ascii = ascii && c.unicode() < 0x80;
    if (ascii) {
      QTest::keyClicks(edit, text);
    } else {
      QInputMethodEvent commit;
      commit.setCommitString(text);
      QCoreApplication::sendEvent(edit, &commit);
    }
    QTest::keyClick(edit, Qt::Key_Return);
  }

  // Members are destroyed in reverse order, so the drive outlives the application that works on
  // it. The form and top pointers own nothing.
  testkit::TempDrive drive;
  std::unique_ptr<ui::Application> app;
  TMainForm* form = nullptr;
  QWidget* top = nullptr;
  std::vector<std::u16string> starts;
};

TEST_F(QtFinderForm, TypingAPurposeAndChoosingAButtonStartsTheMenu) {
  auto* edit = Widget<QLineEdit>("Emokuteki");
  auto* first = Widget<QPushButton>("Bmenu1");
  auto* second = Widget<QPushButton>("Bmenu2");
  ASSERT_TRUE(edit && first && second);
  EXPECT_FALSE(first->isVisible());
  TypeAndEnter(edit, QString::fromUtf8("点検"));
  // Waiting for the second button makes sure that the whole result is laid out before the first is
  // checked.
  Settle([&] { return second->isVisible(); });
  ASSERT_TRUE(first->isVisible());
  EXPECT_EQ(first->text(), QString::fromUtf8("データ復元"));
  EXPECT_EQ(second->text(), QString::fromUtf8("資料管理"));
  EXPECT_EQ(Widget<QLabel>("Lsepkey")->text(), QString::fromUtf8("点検"));
  QTest::mouseClick(first, Qt::LeftButton);
  Settle([&] { return !starts.empty(); });
  // Comparing the whole list also shows that one click started the menu once.
  EXPECT_EQ(starts, Lines{u"bx41restore.exe 41"});
  EXPECT_EQ(form->State(), ui::WindowState::kNormal);

  // "再指定" clears the buttons and the purpose.
  QTest::mouseClick(Widget<QPushButton>("Bsetagain"), Qt::LeftButton);
  Settle([&] { return !first->isVisible(); });
  EXPECT_FALSE(first->isVisible());
  EXPECT_TRUE(edit->text().isEmpty());
}

TEST_F(QtFinderForm, AMenuThatAsksForALoginOpensAfterTheUserTypesIt) {
  auto* edit = Widget<QLineEdit>("Emokuteki");
  ASSERT_NE(edit, nullptr);
  TypeAndEnter(edit, QString::fromUtf8("蔵書"));
  auto* button = Widget<QPushButton>("Bmenu1");
  Settle([&] { return button->isVisible(); });
  ASSERT_EQ(button->text(), QString::fromUtf8("資料管理"));
  QTest::mouseClick(button, Qt::LeftButton);
  auto* panel = Widget<QWidget>("Pninsyou");
  Settle([&] { return panel->isVisible(); });
  ASSERT_TRUE(panel->isVisible());
  auto* user = Widget<QLineEdit>("Euser");
  auto* pass = Widget<QLineEdit>("Epass");
  ASSERT_TRUE(user && pass);
  EXPECT_EQ(pass->echoMode(), QLineEdit::Password);
  // Enter in the user edit with no password moves to the password edit.
  TypeAndEnter(user, "shisho");
  Settle([&] { return pass->hasFocus(); });
  EXPECT_TRUE(starts.empty());
  TypeAndEnter(pass, "kagi7");
  // A refusal brings no change to wait for, so events are pumped to the limit before the panel is
  // checked. Checked at once, the panel could look refused merely because Enter had not been
  // handled yet.
  Settle([] { return false; });
  EXPECT_TRUE(panel->isVisible()) << "the wrong letter case is refused";
  EXPECT_TRUE(starts.empty());
  // Key clicks add to what the edit holds, so any rest of the refused password would spoil the
  // next one.
  pass->clear();
  TypeAndEnter(pass, "Kagi7");
  Settle([&] { return !starts.empty(); });
  EXPECT_EQ(starts, Lines{u"bx41siryou.exe 24"});
  EXPECT_FALSE(panel->isVisible());
}

// A click on another menu's button while the login panel is open gives that
// login up: the other menu starts by its own level, the first never.
TEST_F(QtFinderForm, AnotherMenusClickGivesUpTheOpenLogin) {
  auto* edit = Widget<QLineEdit>("Emokuteki");
  ASSERT_NE(edit, nullptr);
  TypeAndEnter(edit, QString::fromUtf8("点検"));
  auto* restore = Widget<QPushButton>("Bmenu1");
  auto* siryou = Widget<QPushButton>("Bmenu2");
  Settle([&] { return siryou->isVisible(); });
  ASSERT_EQ(siryou->text(), QString::fromUtf8("資料管理"));
  QTest::mouseClick(siryou, Qt::LeftButton);
  auto* panel = Widget<QWidget>("Pninsyou");
  Settle([&] { return panel->isVisible(); });
  ASSERT_TRUE(panel->isVisible());
  QTest::mouseClick(restore, Qt::LeftButton);
  Settle([&] { return !starts.empty(); });
  // The list holds this one start, so the menu whose login was open did not start as well.
  EXPECT_EQ(starts, Lines{u"bx41restore.exe 41"}) << "level 0: no login";
  EXPECT_FALSE(panel->isVisible());
  EXPECT_EQ(form->Pninsyou.Tag(), 0);
}

}  // namespace
}  // namespace launcher::menuindex

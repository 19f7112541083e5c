// A person at real windows (offscreen): after the first click every key and
// click goes to the widget that has the keyboard focus, as the window
// system sends them, and what the form model holds afterwards is what the
// programs' handlers made of it.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QTabBar>
#include <QTableView>
#include <QStyle>
#include <QTest>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/proc/command_line.h"
#include "platform/text/codec.h"
#include "platform/text/unicode.h"
#include "platform/ui/controls.h"
#include "platform/ui/grid.h"
#include "platform/ui/state_line.h"
#include "settings/files/password_scramble.h"
#include "settings/ninsyou/main_form.h"
#include "settings/school/main_form.h"
#include "settings/tanmatu/main_form.h"
#include "testkit/bytes.h"
#include "testkit/qt_view.h"
#include "testkit/temp_drive.h"

namespace {

using testkit::Cp932Lines;

// The model's control behind the widget that has the keyboard.
ui::Control* Focused() {
  QWidget* w = QApplication::focusWidget();
  for (; w; w = w->parentWidget()) {
    QVariant v = w->property("bx41control");
    if (v.isValid()) return static_cast<ui::Control*>(v.value<void*>());
  }
  return nullptr;
}
std::string FocusedName() {
  ui::Control* c = Focused();
  return c ? text::ToUtf8(c->Name()) : std::string("(none)");
}

// A key stroke at the widget that has the keyboard.
void Key(int key) {
  QWidget* w = QApplication::focusWidget();
  ASSERT_NE(w, nullptr);
  QTest::keyClick(w, static_cast<Qt::Key>(key), Qt::NoModifier);
  QCoreApplication::processEvents();
}
void Type(const char* utf8) {
  QWidget* w = QApplication::focusWidget();
  ASSERT_NE(w, nullptr);
  QTest::keyClicks(w, QString::fromUtf8(utf8));
  QCoreApplication::processEvents();
}
void Enter() { Key(Qt::Key_Return); }

class Person : public ::testing::Test {
 protected:
  void Start(const char* program, const char* menu, void (*forms)(ui::Application&)) {
    static const char* args[2];
    args[0] = program;
    args[1] = menu;
    proc::SetArguments(2, args);
    setenv("BX41_OPENER", "true", 1);
    app = testkit::MakeQtApplication();
    answerer = std::make_unique<testkit::QtBoxAnswerer>(shown);
    forms(*app);
    ASSERT_NE(app->MainForm(), nullptr);
    app->MainForm()->Show();
    top = testkit::QtWindow("TMainForm");
    ASSERT_NE(top, nullptr);
    top->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(top));
  }
  ~Person() override {
    answerer.reset();
    app.reset();
  }
  template <typename W = QWidget>
  W* Widget(const char* name) {
    return top->findChild<W*>(name);
  }

  testkit::TempDrive drive;
  std::unique_ptr<ui::Application> app;
  QWidget* top = nullptr;
  std::vector<std::string> shown;
  std::unique_ptr<testkit::QtBoxAnswerer> answerer;
};

class SchoolPerson : public Person {
 protected:
  SchoolPerson() {
    for (std::u16string_view folder :
         {u"D:\\BXGYO\\BXI", u"D:\\BXGYO\\HAITA41", u"D:\\BXGYO\\BXLGS41", u"D:\\BXGYO\\KIDOU41", u"C:\\BX41LENV"})
      std::filesystem::create_directories(drive.Host(folder));
    drive.WriteBytes(u"C:\\BX41LENV\\bxtanmatu.txt", Cp932Lines({u"1,0"}));
    drive.WriteBytes(u"D:\\BXGYO\\BXI\\school41.txt", Cp932Lines({u"1,1", u"2,デモ小学校", u"3,3", u"4,2", u"5,30"}));
    drive.WriteBytes(u"D:\\BXGYO\\BXI\\bxsysenv41.txt", Cp932Lines({u"3,0,5,", u"7,1,", u"9,1,"}));
    Start("bx41school", "14", settings::school::CreateForms);
  }
};

// Enter walks the fields the way the handlers lead, the caret going along:
// each field's text is chosen whole as the keyboard arrives, so what is
// typed takes its place.
TEST_F(SchoolPerson, EnterMovesTheKeyboardAlongTheChainToTheRegisterButton) {
  auto& form = *app->MainForm();
  QLineEdit* number = Widget<QLineEdit>("Eschoolnum");
  ASSERT_NE(number, nullptr);
  QTest::mouseClick(number, Qt::LeftButton, Qt::NoModifier, number->rect().center());
  QCoreApplication::processEvents();
  ASSERT_EQ(FocusedName(), "Eschoolnum");
  // The click put the caret after the text; the old number goes first.
  Key(Qt::Key_End);
  Key(Qt::Key_Backspace);
  Type("12");
  Enter();
  EXPECT_EQ(FocusedName(), "Eschoolname");
  EXPECT_EQ(text::ToUtf8(static_cast<ui::Edit*>(form.FindControl(u"Eschoolnum"))->Text()), "012");
  EXPECT_NE(ui::FormStateLine(form).find("\"focused\":\"Eschoolname\""), std::string::npos) << ui::FormStateLine(form);
  Enter();
  ASSERT_EQ(FocusedName(), "Egakunen");
  Type("6");
  Enter();
  EXPECT_EQ(text::ToUtf8(static_cast<ui::Edit*>(form.FindControl(u"Egakunen"))->Text()), "6");
  EXPECT_EQ(FocusedName(), "Ekumi");
  Enter();
  EXPECT_EQ(FocusedName(), "Eninzuu");
  Enter();
  EXPECT_EQ(FocusedName(), "Eacount");
  Type("admin");
  Enter();
  EXPECT_EQ(FocusedName(), "Epass1");
  Type("pw12");
  Enter();
  EXPECT_EQ(FocusedName(), "Epass2");
  Type("pw12");
  Enter();
  EXPECT_EQ(FocusedName(), "BBok");
  EXPECT_TRUE(shown.empty()) << shown.front();
  // Space on the focused button registers.
  Key(Qt::Key_Space);
  EXPECT_TRUE(testkit::WaitForQt([&] { return drive.ReadBytes(u"D:\\BXGYO\\BXI\\school41.txt").find("1,012") != std::string::npos; }));
  std::string saved = drive.ReadBytes(u"D:\\BXGYO\\BXI\\school41.txt");
  EXPECT_NE(saved.find("1,012\r\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("3,6\r\n"), std::string::npos) << saved;
}

// The chain ends on 登録, and the Enter there presses it, as the keyboard
// staff expect; Escape on the button presses nothing (the form has no
// cancel button).
TEST_F(SchoolPerson, EnterOnTheRegisterButtonTheChainLedToRegisters) {
  QLineEdit* grades = Widget<QLineEdit>("Egakunen");
  ASSERT_NE(grades, nullptr);
  QTest::mouseClick(grades, Qt::LeftButton, Qt::NoModifier, grades->rect().center());
  QCoreApplication::processEvents();
  ASSERT_EQ(FocusedName(), "Egakunen");
  Key(Qt::Key_End);
  Key(Qt::Key_Backspace);
  Type("4");
  for (const char* field : {"Ekumi", "Eninzuu", "Eacount"}) {
    Enter();
    ASSERT_EQ(FocusedName(), field);
  }
  Type("admin");
  Enter();
  Type("pw12");
  Enter();
  Type("pw12");
  Enter();
  ASSERT_EQ(FocusedName(), "BBok");
  Key(Qt::Key_Escape);
  EXPECT_EQ(drive.ReadBytes(u"D:\\BXGYO\\BXI\\school41.txt").find("3,4"), std::string::npos);
  EXPECT_EQ(FocusedName(), "BBok");
  Enter();
  EXPECT_TRUE(testkit::WaitForQt([&] { return drive.ReadBytes(u"D:\\BXGYO\\BXI\\school41.txt").find("3,4\r\n") != std::string::npos; }))
      << drive.ReadBytes(u"D:\\BXGYO\\BXI\\school41.txt");
  ASSERT_TRUE(testkit::WaitForQt([&] { return !shown.empty(); }));
  EXPECT_EQ(shown.front(), "学校設定ファイルを更新しました。");
}

class AccessPerson : public Person {
 protected:
  AccessPerson() {
    for (std::u16string_view folder : {u"D:\\BXGYO\\BXI", u"D:\\BXGYO\\HAITA41", u"D:\\BXGYO\\BXLGS41", u"C:\\BX41LENV"})
      std::filesystem::create_directories(drive.Host(folder));
    drive.WriteBytes(u"D:\\BXGYO\\BXI\\bxsysenv41.txt", Cp932Lines({u"3,0,1", u"7,1"}));
    drive.WriteBytes(u"D:\\BXGYO\\BXI\\scrt.bxi",
                     Cp932Lines({u"3,master," + settings::ScramblePassword(u"root1"),
                                 u"2,taro," + settings::ScramblePassword(u"abc")}));
    drive.WriteBytes(u"D:\\BXGYO\\BXI\\ninsyou41.bxi", Cp932Lines({u"10,貸出,1", u"23,書誌検索,2", u"35,相互貸借,0"}));
    Start("bx41ninsyou", "59", settings::ninsyou::CreateForms);
  }
};

// The Enter that closes a cell's editor goes on to the grid's handler,
// which moves to the next column, and in the level cell names the level.
TEST_F(AccessPerson, EnterInACellEditorCommitsAndRunsTheGridsEnter) {
  auto& grid = static_cast<ui::StringGrid&>(*app->MainForm()->FindControl(u"SGuser"));
  auto* table = Widget<QTableView>("SGuser");
  ASSERT_NE(table, nullptr);
  int row = 0;
  while (row < grid.RowCount() && !grid.Cell(0, row).empty()) ++row;
  ASSERT_LT(row, grid.RowCount());
  QRect cell = table->visualRect(table->model()->index(row, 0));
  QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
  QTest::mouseDClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
  QCoreApplication::processEvents();
  ASSERT_NE(QApplication::focusWidget(), table) << "no cell editor opened";
  Type("hana");
  Enter();
  EXPECT_EQ(text::ToUtf8(grid.Cell(0, row)), "hana");
  EXPECT_EQ(grid.Col(), 1);
  EXPECT_EQ(grid.Row(), row);
  EXPECT_EQ(FocusedName(), "SGuser");
  // A plain Enter on the password cell moves on to the level.
  Enter();
  EXPECT_EQ(grid.Col(), 2);
  Type("1");
  Enter();
  EXPECT_EQ(text::ToUtf8(grid.Cell(2, row)), "1");
  EXPECT_EQ(text::ToUtf8(grid.Cell(3, row)), "生徒");
  EXPECT_EQ(grid.Col(), 0);
  EXPECT_EQ(grid.Row(), row + 1);
}

// A click on a grid cell as a person makes it.
void ClickCell(QTableView* table, int row, int col) {
  QRect cell = table->visualRect(table->model()->index(row, col));
  QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
  QCoreApplication::processEvents();
}
void ClickButton(QWidget* button) {
  ASSERT_NE(button, nullptr);
  ASSERT_TRUE(button->isEnabled()) << button->objectName().toStdString();
  QTest::mouseClick(button, Qt::LeftButton);
  QCoreApplication::processEvents();
}

// The save buttons turn themselves off; the keyboard stays with the form,
// so the Enter a person presses after the save (twice, out of habit)
// presses no other button: the menu rows keep their levels and the window
// stays open.
TEST_F(AccessPerson, EnterAfterASaveTurnedItsButtonOffPressesNoOtherButton) {
  auto& form = *app->MainForm();
  auto& menus = static_cast<ui::StringGrid&>(*form.FindControl(u"SGninsyou"));
  auto* users = Widget<QTableView>("SGuser");
  auto* levels = Widget<QTableView>("SGninsyou");
  ASSERT_TRUE(users && levels);
  ASSERT_EQ(text::ToUtf8(menus.Cell(0, 1)), "23");
  const std::string menuFile = drive.ReadBytes(u"D:\\BXGYO\\BXI\\ninsyou41.bxi");

  ClickCell(users, 1, 0);  // taro marked
  ClickButton(Widget("BhenkouU"));
  ClickCell(levels, 1, 0);  // menu 23 marked
  ASSERT_TRUE(Widget("Bhenkou")->isEnabled());
  ClickButton(Widget("BBsaveU"));
  ASSERT_TRUE(testkit::WaitForQt([&] { return !Widget("BBsaveU")->isEnabled(); }));
  const std::string usersSaved = drive.ReadBytes(u"D:\\BXGYO\\BXI\\scrt.bxi");
  EXPECT_EQ(FocusedName(), "(none)");
  EXPECT_EQ(ui::FormStateLine(form).find("\"focused\""), std::string::npos) << ui::FormStateLine(form);
  Enter();
  Enter();
  EXPECT_EQ(text::ToUtf8(menus.Cell(2, 1)), "2");
  EXPECT_EQ(drive.ReadBytes(u"D:\\BXGYO\\BXI\\ninsyou41.bxi"), menuFile);
  EXPECT_EQ(drive.ReadBytes(u"D:\\BXGYO\\BXI\\scrt.bxi"), usersSaved);
  EXPECT_TRUE(form.Visible());
  EXPECT_TRUE(top->isVisible());
  EXPECT_TRUE(shown.empty()) << shown.front();

  // The levels' save turns off both its buttons: Enter after it neither
  // changes the level again nor closes the window.
  ClickButton(Widget("Bhenkou"));
  ASSERT_EQ(text::ToUtf8(menus.Cell(2, 1)), "3");
  ClickButton(Widget("BBsaveN"));
  ASSERT_TRUE(testkit::WaitForQt([&] { return !Widget("BBsaveN")->isEnabled(); }));
  const std::string levelsSaved = drive.ReadBytes(u"D:\\BXGYO\\BXI\\ninsyou41.bxi");
  EXPECT_NE(levelsSaved.find("23,"), std::string::npos);
  Enter();
  Enter();
  EXPECT_EQ(text::ToUtf8(menus.Cell(2, 1)), "3");
  EXPECT_EQ(drive.ReadBytes(u"D:\\BXGYO\\BXI\\ninsyou41.bxi"), levelsSaved);
  EXPECT_TRUE(form.Visible());
  EXPECT_TRUE(top->isVisible());
  EXPECT_TRUE(shown.empty()) << shown.front();
  const std::filesystem::path shot = std::filesystem::temp_directory_path() / "bx41_access_saved.png";
  app->View().Screenshot(form, shot.u16string());
  // Tab brings the keyboard back into the form's controls.
  Key(Qt::Key_Tab);
  EXPECT_NE(FocusedName(), "(none)");
}

class TerminalPerson : public Person {
 protected:
  TerminalPerson() {
    for (std::u16string_view folder : {u"D:\\BXGYO\\BXI", u"D:\\BXGYO\\HAITA41", u"D:\\BXGYO\\BXLGS41",
                                       u"D:\\BXGYO\\KIDOU41", u"D:\\BX41\\Menu", u"C:\\BX41LENV"})
      std::filesystem::create_directories(drive.Host(folder));
    std::vector<std::u16string> terminal;
    for (int k = 1; k <= 9; ++k) terminal.push_back(text::FromUtf8(std::to_string(k)) + u",0");
    drive.WriteBytes(u"C:\\BX41LENV\\bxtanmatu.txt", Cp932Lines(terminal));
    drive.WriteBytes(u"D:\\BXGYO\\BXI\\bxsysenv41.txt", Cp932Lines({u"3,0,5,", u"7,1,", u"9,1,"}));
    drive.WriteBytes(u"D:\\BXGYO\\BXI\\school41.txt", Cp932Lines({u"1,1", u"2,デモ小学校", u"3,6"}));
    Start("bx41tanmatu", "16", settings::tanmatu::CreateForms);
  }
};

// Each page chosen by a click on its tab shows its controls, at the
// model's bounds; the menu page's 再表示 button among them.
TEST_F(TerminalPerson, EveryPageChosenByItsTabShowsItsControls) {
  auto& form = *app->MainForm();
  auto& pages = static_cast<ui::PageControl&>(*form.FindControl(u"PCtanmatu"));
  auto* bar = Widget<QWidget>("PCtanmatu")->findChild<QTabBar*>("tabs");
  ASSERT_NE(bar, nullptr);
  std::map<const ui::Control*, QWidget*> widgets;
  for (QWidget* w : top->findChildren<QWidget*>())
    if (QVariant v = w->property("bx41control"); v.isValid()) widgets[static_cast<ui::Control*>(v.value<void*>())] = w;
  bool refreshSeen = false;
  for (int i = 0; i < pages.PageCount(); ++i) {
    SCOPED_TRACE(text::ToUtf8(pages.Page(i)->Caption()));
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(i).center());
    QCoreApplication::processEvents();
    ASSERT_EQ(pages.ActivePageIndex(), i);
    int shownHere = 0;
    for (ui::Control* c : form.AllControls()) {
      bool onPage = false;
      for (ui::Container* up = c->Parent(); up && up->AsControl(); up = up->AsControl()->Parent())
        if (up->AsControl() == pages.Page(i)) onPage = true;
      if (!onPage || !c->Showing()) continue;
      QWidget* w = widgets[c];
      ASSERT_NE(w, nullptr) << text::ToUtf8(c->Name());
      EXPECT_TRUE(w->isVisible()) << text::ToUtf8(c->Name());
      EXPECT_EQ(w->geometry(), QRect(c->Left(), c->Top(), c->Width(), c->Height())) << text::ToUtf8(c->Name());
      ++shownHere;
      if (auto* b = qobject_cast<QAbstractButton*>(w); b && b->text() == QString::fromUtf8("再表示")) refreshSeen = true;
    }
    EXPECT_GT(shownHere, 0);
    // The other pages' controls are hidden.
    for (int j = 0; j < pages.PageCount(); ++j)
      if (j != i) {
        EXPECT_FALSE(widgets[pages.Page(j)]->isVisible());
      }
  }
  EXPECT_TRUE(refreshSeen);
}

// A disabled check box and radio button are drawn in the style's disabled
// text colour, whatever colour the model gives the enabled text.
class DisabledForm : public ui::Form {
 public:
  explicit DisabledForm(ui::Application& app) : ui::Form(app, u"TMainForm") {
    SetBounds(0, 0, 300, 200);
    for (ui::Control* c : std::initializer_list<ui::Control*>{&CBon, &CBoff, &RBon, &RBoff}) c->SetFontColor(ui::kBlack);
    CBon.SetBounds(8, 8, 200, 24);
    CBoff.SetBounds(8, 40, 200, 24);
    RBon.SetBounds(8, 72, 200, 24);
    RBoff.SetBounds(8, 104, 200, 24);
    for (ui::Control* c : std::initializer_list<ui::Control*>{&CBon, &CBoff, &RBon, &RBoff}) c->SetCaption(u"■■■■■■");
    CBoff.SetEnabled(false);
    RBoff.SetEnabled(false);
  }
  ui::CheckBox CBon{this, u"CBon"}, CBoff{this, u"CBoff"};
  ui::RadioButton RBon{this, u"RBon"}, RBoff{this, u"RBoff"};
};

// The darkest pixel of the text part of a widget's picture.
QColor TextColour(QWidget* w) {
  QImage img = w->grab().toImage();
  QColor darkest(255, 255, 255);
  for (int y = 0; y < img.height(); ++y)
    for (int x = 24; x < img.width(); ++x) {
      QColor c = img.pixelColor(x, y);
      if (c.lightness() < darkest.lightness()) darkest = c;
    }
  return darkest;
}

TEST(DisabledLook, DisabledMarksDrawTheirTextInTheStylesDisabledColour) {
  auto app = testkit::MakeQtApplication();
  auto& form = app->CreateForm<DisabledForm>();
  form.Show();
  QWidget* top = testkit::QtWindow("TMainForm");
  ASSERT_NE(top, nullptr);
  QCoreApplication::processEvents();
  for (auto [on, off] : {std::pair{"CBon", "CBoff"}, std::pair{"RBon", "RBoff"}}) {
    SCOPED_TRACE(on);
    QWidget* enabled = top->findChild<QWidget*>(on);
    QWidget* disabled = top->findChild<QWidget*>(off);
    ASSERT_TRUE(enabled && disabled);
    QColor a = TextColour(enabled), b = TextColour(disabled);
    EXPECT_NE(a, b);
    EXPECT_LT(a.lightness(), b.lightness());
    EXPECT_EQ(disabled->palette().color(QPalette::Disabled, QPalette::WindowText),
              QApplication::style()->standardPalette().color(QPalette::Disabled, QPalette::WindowText));
  }
}

// A password edit shows the model's mask character, one per character.
TEST(PasswordLook, ThePasswordCharacterIsTheModels) {
  class PasswordForm : public ui::Form {
   public:
    explicit PasswordForm(ui::Application& app) : ui::Form(app, u"TMainForm") {
      SetBounds(0, 0, 300, 100);
      Epass.SetBounds(8, 8, 200, 24);
      Epass.SetPasswordChar(u'*');
    }
    ui::Edit Epass{this, u"Epass"};
  };
  auto app = testkit::MakeQtApplication();
  auto& form = app->CreateForm<PasswordForm>();
  form.Show();
  QWidget* top = testkit::QtWindow("TMainForm");
  ASSERT_NE(top, nullptr);
  top->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(top));
  auto* edit = top->findChild<QLineEdit*>("Epass");
  ASSERT_NE(edit, nullptr);
  QTest::mouseClick(edit, Qt::LeftButton);
  QTest::keyClicks(QApplication::focusWidget(), "abc");
  EXPECT_EQ(text::ToUtf8(form.Epass.Text()), "abc");
  EXPECT_EQ(edit->displayText(), "***");
}

}  // namespace

namespace {

// A row the program colours, chosen: its cells keep their own ground under
// the red text (the selection is the frame around the row), so the text
// stays readable; an uncoloured row takes the highlight as usual.
TEST(SelectionLook, AColouredRowChosenKeepsItsGroundUnderItsText) {
  class GridForm : public ui::Form {
   public:
    explicit GridForm(ui::Application& app) : ui::Form(app, u"TMainForm") {
      SetBounds(0, 0, 400, 200);
      SGdata.SetBounds(8, 8, 360, 150);
      SGdata.SetColCount(3);
      SGdata.SetRowCount(5);
      SGdata.SetFixedRows(1);
      SGdata.SetFixedCols(0);
      SGdata.SetDefaultRowHeight(20);
      SGdata.SetRowSelect(true);
      for (int c = 0; c < 3; ++c) SGdata.SetColWidth(c, 100);
      SGdata.SetCell(0, 1, u"1");
      SGdata.SetCell(1, 1, u"貸出中");
      SGdata.SetCell(0, 2, u"2");
      SGdata.OnCellStyle = [](int, int row) {
        ui::CellStyle s;
        if (row == 1) s.text = ui::kRed;
        return s;
      };
    }
    ui::StringGrid SGdata{this, u"SGdata"};
  };
  auto app = testkit::MakeQtApplication();
  auto& form = app->CreateForm<GridForm>();
  form.Show();
  QWidget* top = testkit::QtWindow("TMainForm");
  ASSERT_NE(top, nullptr);
  auto* table = top->findChild<QTableView*>("SGdata");
  ASSERT_NE(table, nullptr);
  const QColor base = table->palette().color(QPalette::Active, QPalette::Base);
  for (int row : {1, 2}) {
    SCOPED_TRACE(row);
    form.SGdata.SetRow(row);
    QCoreApplication::processEvents();
    const QImage shot = table->viewport()->grab().toImage();
    // The middle of the row's last cell, clear of text and frame.
    const QRect cell = table->visualRect(table->model()->index(row, 2));
    const QColor ground = shot.pixelColor(cell.center());
    if (row == 1) EXPECT_EQ(ground, base) << ground.name().toStdString();
    else EXPECT_NE(ground, base) << "the plain row takes the highlight";
  }
}

}  // namespace

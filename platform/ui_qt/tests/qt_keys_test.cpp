// Enter and Escape as the window library takes them, with real key events
// sent where the keyboard focus is (offscreen): Enter presses the focused
// button, else the default button unless the focused control takes Enter
// itself; Escape presses the cancel button; a field whose handler takes
// Enter moves the keyboard on. The headless view given the same strokes
// does the same.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>

#include <memory>
#include <string>
#include <vector>

#include "platform/text/unicode.h"
#include "platform/ui/controls.h"
#include "platform/ui/tests/sample_forms.h"
#include "testkit/qt_view.h"

namespace {

class TKeysForm : public ui::Form {
 public:
  explicit TKeysForm(ui::Application& app) : ui::Form(app, u"TKeysForm") {
    SetBounds(0, 0, 500, 300);
    Ename.SetBounds(8, 8, 150, 24);
    Ecode.SetBounds(8, 40, 150, 24);
    Mnote.SetBounds(8, 72, 150, 60);
    CBflag.SetBounds(8, 140, 150, 24);
    CBflag.SetCaption(u"記憶");
    LBitems.SetBounds(170, 8, 150, 60);
    LBitems.SetItems(std::vector<std::u16string>{u"一", u"二"});
    Bsearch.SetBounds(340, 8, 100, 30);
    Bsearch.SetCaption(u"抽出実行");
    Bok.SetBounds(340, 200, 70, 30);
    Bok.SetCaption(u"ＯＫ");
    Bok.SetDefault(true);
    Bcancel.SetBounds(420, 200, 70, 30);
    Bcancel.SetCaption(u"中止");
    Bcancel.SetCancel(true);
    for (ui::Button* b : {&Bsearch, &Bok, &Bcancel}) {
      std::string n = text::ToUtf8(b->Name());
      b->OnClick = [this, n] { seen.push_back("click " + n); };
    }
    // The settings programs' chain: Enter in a field moves to the next one.
    Ename.OnKeyPress = [this](char16_t& ch) {
      if (ch != u'\r') return;
      ch = 0;
      Ecode.SetFocus();
    };
  }
  std::string Focused() const { return ActiveControl() ? text::ToUtf8(ActiveControl()->Name()) : "(none)"; }

  ui::Edit Ename{this, u"Ename"};
  ui::Edit Ecode{this, u"Ecode"};
  ui::Memo Mnote{this, u"Mnote"};
  ui::CheckBox CBflag{this, u"CBflag"};
  ui::ListBox LBitems{this, u"LBitems"};
  ui::Button Bsearch{this, u"Bsearch"};
  ui::Button Bok{this, u"Bok"};
  ui::Button Bcancel{this, u"Bcancel"};
  std::vector<std::string> seen;
};

class QtKeysTest : public ::testing::Test {
 public:
  QtKeysTest() : qt(testkit::MakeQtApplication()) {
    qform = &qt->CreateForm<TKeysForm>();
    hform = &headless.CreateForm<TKeysForm>();
    qform->Show();
    hform->Show();
    top = testkit::QtWindow("TKeysForm");
    top->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(top));
  }
  static void Settle() {
    testkit::PumpQtEvents([] { return false; }, 5);
  }

  std::unique_ptr<ui::Application> qt;
  ui::Application headless;
  TKeysForm* qform = nullptr;
  TKeysForm* hform = nullptr;
  QWidget* top = nullptr;
};

TEST_F(QtKeysTest, EnterPressesTheFocusedButtonElseTheDefaultOneAndEscapeTheCancelButton) {
  const struct {
    const char* focus;
    Qt::Key key;
    bool withDefault;
    std::vector<std::string> clicks;
    std::string focusAfter;
  } kCases[] = {
      {"Bsearch", Qt::Key_Return, true, {"click Bsearch"}, "Bsearch"},  // not the default button
      {"Bsearch", Qt::Key_Enter, true, {"click Bsearch"}, "Bsearch"},   // the keypad's Enter
      {"Bcancel", Qt::Key_Return, true, {"click Bcancel"}, "Bcancel"},  // the focused one, not the default
      {"Bok", Qt::Key_Return, true, {"click Bok"}, "Bok"},
      {"Bsearch", Qt::Key_Space, true, {"click Bsearch"}, "Bsearch"},
      {"Ecode", Qt::Key_Return, true, {"click Bok"}, "Ecode"},
      {"CBflag", Qt::Key_Return, true, {"click Bok"}, "CBflag"},
      {"LBitems", Qt::Key_Return, true, {"click Bok"}, "LBitems"},
      {"Mnote", Qt::Key_Return, true, {}, "Mnote"},   // a memo takes Enter itself
      {"Ename", Qt::Key_Return, true, {}, "Ecode"},   // the field's handler takes it and moves on
      {"Ecode", Qt::Key_Return, false, {}, "Ecode"},  // no default button: Enter presses none
      {"Bsearch", Qt::Key_Return, false, {"click Bsearch"}, "Bsearch"},
      {"Ecode", Qt::Key_Escape, true, {"click Bcancel"}, "Ecode"},
      {"Bsearch", Qt::Key_Escape, true, {"click Bcancel"}, "Bsearch"},
      {"Mnote", Qt::Key_Escape, true, {"click Bcancel"}, "Mnote"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.focus) + " key " + std::to_string(c.key) + (c.withDefault ? "" : " no default"));
    for (TKeysForm* f : {qform, hform}) {
      f->seen.clear();
      f->Bok.SetDefault(c.withDefault);
    }
    // A person's stroke at the widget that has the keyboard.
    QWidget* w = top->findChild<QWidget*>(c.focus);
    ASSERT_NE(w, nullptr);
    w->setFocus(Qt::TabFocusReason);
    Settle();
    ASSERT_EQ(qform->Focused(), c.focus);
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    QTest::keyClick(focused, c.key);
    Settle();
    EXPECT_EQ(qform->seen, c.clicks);
    EXPECT_EQ(qform->Focused(), c.focusAfter);
    // The same stroke in the headless view.
    ui::Control* target = hform->FindControl(text::FromUtf8(c.focus));
    hform->SetActiveControl(target);
    const bool enter = c.key == Qt::Key_Return || c.key == Qt::Key_Enter;
    if (enter) target->UserKey(ui::kKeyEnter, u'\r');
    else if (c.key == Qt::Key_Escape) target->UserKey(ui::kKeyEscape, 27);
    else target->UserKey(ui::kKeySpace, u' ');
    EXPECT_EQ(hform->seen, c.clicks) << "headless";
    EXPECT_EQ(hform->Focused(), c.focusAfter) << "headless";
  }
  EXPECT_EQ(text::ToUtf8(qform->Mnote.Text()), text::ToUtf8(hform->Mnote.Text()));
  EXPECT_FALSE(qform->CBflag.Checked());
}

// A modal dialog: Enter in its field presses the default button, Escape
// the cancel button, and either ends the showing with the button's result.
TEST(QtModalKeys, EnterAndEscapeEndTheDialogWithTheirButtonsResults) {
  std::unique_ptr<ui::Application> app = testkit::MakeQtApplication();
  ui_sample::CreateForms(*app);
  app->MainForm()->Show();
  auto& dialog = static_cast<ui_sample::TSubDialog&>(*app->FindForm(u"TSubDialog"));
  for (const auto& [key, result] : {std::pair{Qt::Key_Return, ui::kMrOk}, std::pair{Qt::Key_Escape, ui::kMrCancel}}) {
    SCOPED_TRACE(key);
    dialog.Ename.SetText(u"");
    // The main window active, as a window manager leaves it when its
    // dialog closes (offscreen no window is active then).
    if (QWidget* w = testkit::QtWindow("TMainForm")) {
      w->activateWindow();
      EXPECT_TRUE(QTest::qWaitForWindowActive(w));
    }
    bool typed = false;
    QTimer person;
    person.setInterval(10);
    QObject::connect(&person, &QTimer::timeout, [&] {
      QWidget* modal = QApplication::activeModalWidget();
      QWidget* focused = QApplication::focusWidget();
      if (typed || !modal || modal->objectName() != "TSubDialog") return;
      if (!modal->isActiveWindow()) return modal->activateWindow();
      if (!focused || focused->window() != modal || focused->objectName() != "Ename")
        return modal->findChild<QWidget*>("Ename")->setFocus(Qt::TabFocusReason);
      typed = true;
      QTest::keyClicks(focused, "ab");
      QTest::keyClick(focused, key);
    });
    person.start();
    // Bounded: a dialog no key reaches ends by the close box.
    QTimer::singleShot(20000, [&] { dialog.Close(); });
    EXPECT_EQ(dialog.ShowModal(), result);
    EXPECT_TRUE(typed);
    EXPECT_EQ(text::ToUtf8(dialog.Ename.Text()), "ab");
  }
}

}  // namespace

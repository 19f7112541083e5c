// The keys of a person at every form of every program (offscreen), sent
// where the keyboard focus is: a button a click turns off or hides leaves
// the keyboard with its form, so the Enter after it presses no other
// button; Escape closes a dialog through its close button, and never a
// main window.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "catalogue/siryou/main_form.h"
#include "convert/main_form.h"
#include "launcher/menu/main_form.h"
#include "launcher/menuindex/main_form.h"
#include "launcher/notice/main_form.h"
#include "launcher/start/main_form.h"
#include "loans/message/main_form.h"
#include "loans/sougo/main_form.h"
#include "maintenance/index/main_form.h"
#include "maintenance/restore/main_form.h"
#include "platform/proc/clock.h"
#include "platform/proc/command_line.h"
#include "platform/text/unicode.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "search/skensaku/main_form.h"
#include "settings/ninsyou/main_form.h"
#include "settings/school/main_form.h"
#include "settings/system/main_form.h"
#include "settings/tanmatu/main_form.h"
#include "testkit/local_server.h"
#include "testkit/qt_view.h"
#include "testkit/temp_drive.h"
#include "forms/tests/new_installation.h"

namespace form_keys {
namespace {

std::string Utf8Of(std::u16string_view t) { return text::ToUtf8(t); }

struct KeyedProgram {
  const char* name;
  std::vector<const char*> args;
  void (*forms)(ui::Application&);
};

const KeyedProgram kKeyedPrograms[] = {
    {"bx41school", {"14"}, settings::school::CreateForms},
    {"bx41system", {"15"}, settings::system::CreateForms},
    {"bx41tanmatu", {"16"}, settings::tanmatu::CreateForms},
    {"bx41ninsyou", {"59"}, settings::ninsyou::CreateForms},
    {"bx41start", {}, launcher::start::CreateForms},
    {"bx41menu", {"39"}, launcher::menu::CreateForms},
    {"bx41menuindex", {"5"}, launcher::menuindex::CreateForms},
    {"bx41notice", {"66"}, launcher::notice::CreateForms},
    {"bx41mkindex", {"28"}, maintenance::index::CreateForms},
    {"bx41restore", {"41"}, maintenance::restore::CreateForms},
    {"bx41skensaku", {"23"}, search::skensaku::CreateForms},
    {"bx41siryou", {"24"}, catalogue::siryou::CreateForms},
    {"bx41message", {"13", "f"}, loans::message::CreateForms},
    {"bx41sougo", {"35"}, loans::sougo::CreateForms},
    {"bx41syosiconvert", {}, convert::CreateForms},
};

// The buttons whose own click turns them off (or hides them): "program form
// button". Found in the forms' click handlers and the saves they call.
const char* const kSelfDisabling[] = {
    "bx41school TWebkanriDialog BmakeDirSV",  "bx41school TWebkanriDialog BsaveTiiki",
    "bx41school TWebkanriDialog BsaveTiikiL", "bx41ninsyou TMainForm BdelU",
    "bx41ninsyou TMainForm BBsaveU",          "bx41ninsyou TMainForm BBsaveN",
    "bx41tanmatu TMainForm BsetSKJL",         "bx41menu TMainForm BkobetuOVcan",
    "bx41restore TMainForm BsaveIdou",        "bx41mkindex TMainForm BdelTankanji",
    "bx41mkindex TMainForm BsaveTankanji",    "bx41mkindex TMainForm Bdelsel",
    "bx41mkindex TMainForm Bkobetuok",        "bx41skensaku TMainForm Bkeyedit",
    "bx41skensaku TMainForm Bkeyeditkioku",   "bx41skensaku TMainForm Bsaikensaku",
    "bx41skensaku TMainForm Bkeydel",         "bx41siryou TNbookDialog BdelOverNum",
    "bx41siryou TNbookDialog Bsavenbook",     "bx41siryou TNbookDialog Bconvertcan",
    "bx41siryou TSiryouDialog Bkmdel",        "bx41siryou TSiryouDialog Boutdel",
    "bx41siryou TSiryouDialog BsortO",        "bx41siryou TMKwebDialog Bsavetext",
    "bx41siryou TMainForm Btouroku",          "bx41message TMainForm Bsend",
    "bx41message TMainForm Bhensin",          "bx41message TMainForm Bdelmsg",
    "bx41message TMainForm Bkariuke",         "bx41message TMainForm Bcansel",
    "bx41sougo TKasiDialog Btouroku",         "bx41sougo TMainForm Btouroku",
    "bx41syosiconvert TMainForm Bstartkensa",
};

bool IsButton(const ui::Control& c) {
  return c.GetKind() == ui::Control::Kind::kButton || c.GetKind() == ui::Control::Kind::kBitButton;
}

// The control behind the widget that has the keyboard, or null.
ui::Control* FocusedControl() {
  for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget()) {
    QVariant v = w->property("bx41control");
    if (v.isValid()) return static_cast<ui::Control*>(v.value<void*>());
  }
  return nullptr;
}

void KeyAtFocus(Qt::Key key) {
  QWidget* w = QApplication::focusWidget();
  ASSERT_NE(w, nullptr);
  QTest::keyClick(w, key);
  QCoreApplication::processEvents();
}

class FormKeys : public ::testing::Test {
 protected:
  // The folders and settings of a new installation.
  static void LayOut(testkit::TempDrive& drive) {
    forms_testing::LayOutNewInstallation(drive, u"001");
    // The message board's group on the shared drive.
    drive.WriteCp932(u"D:\\BXGYO\\BXI\\web_kyouyuu_env.txt", u"1,0\r\n2,D\r\n5,1,北地区\r\n");
  }

  // Runs `look` over each form of the program, once its start is over;
  // what the start asks is answered at once.
  void WithProgram(const KeyedProgram& p, const std::function<void(ui::Application&)>& look) {
    testkit::TempDrive drive;
    LayOut(drive);
    testkit::RefusingPort web;
    setenv("BX41_WEB_HOST", ("http://127.0.0.1:" + std::to_string(web.Port())).c_str(), 1);
    setenv("BX41_OPENER", "/bin/true", 1);
    setenv("HOME", drive.Root().c_str(), 1);
    std::vector<const char*> argv{p.name};
    argv.insert(argv.end(), p.args.begin(), p.args.end());
    proc::SetArguments(static_cast<int>(argv.size()), argv.data());
    // The board's notices hold the window for their seconds: not here.
    auto clock = std::make_shared<proc::FakeClock>(text::DateTime{2026, 12, 17, 10, 0, 0, 0});
    proc::SetClock(clock);
    std::unique_ptr<ui::Application> app = testkit::MakeQtApplication();
    QTimer closer;
    closer.setInterval(20);
    QObject::connect(&closer, &QTimer::timeout, [&] {
      testkit::EndModals(*app, holding_);
    });
    closer.start();
    p.forms(*app);
    testkit::PumpQtEvents([] { return false; }, 5);
    if (!app->Terminated()) look(*app);
    else std::printf("%s: ended at its start\n", p.name);
    closer.stop();
    app.reset();
    proc::SetClock(nullptr);
  }

  static ui::Form* FormNamed(ui::Application& app, std::string_view name) {
    for (const auto& f : app.Forms())
      if (Utf8Of(f->ClassName()) == name) return f.get();
    return nullptr;
  }
  // The form shown (not modally) and active, its window.
  static QWidget* ShowActive(ui::Form& form) {
    if (!form.Visible()) form.Show();
    testkit::PumpQtEvents([] { return false; }, 5);
    QWidget* window = testkit::QtWindow(Utf8Of(form.ClassName()).c_str());
    if (!window) return nullptr;
    window->activateWindow();
    (void)QTest::qWaitForWindowActive(window);
    return window;
  }

  bool holding_ = false;
};

// Each button that turns itself off: a click on it, then Enter twice where
// the keyboard is; no other control's click runs and the window stays.
// Every click of the form is recorded in place of the program's handlers,
// and the tested one turns its button off as its handler does.
TEST_F(FormKeys, EnterAfterAButtonTurnedItselfOffPressesNoOtherButton) {
  std::map<std::string, std::vector<std::pair<std::string, std::string>>> byProgram;
  for (const char* entry : kSelfDisabling) {
    std::string e = entry;
    const size_t a = e.find(' '), b = e.find(' ', a + 1);
    byProgram[e.substr(0, a)].push_back({e.substr(a + 1, b - a - 1), e.substr(b + 1)});
  }
  int looked = 0;
  for (const KeyedProgram& p : kKeyedPrograms) {
    auto it = byProgram.find(p.name);
    if (it == byProgram.end()) continue;
    WithProgram(p, [&](ui::Application& app) {
      for (const auto& [formName, buttonName] : it->second) {
        const std::string where = std::string(p.name) + " " + formName + " " + buttonName;
        SCOPED_TRACE(where);
        ui::Form* form = FormNamed(app, formName);
        ASSERT_NE(form, nullptr);
        ui::Control* button = form->FindControl(text::FromUtf8(buttonName));
        ASSERT_NE(button, nullptr);
        const bool hides = buttonName == "BmakeDirSV" || buttonName == "Bsaikensaku" || buttonName == "Bhensin" ||
                           buttonName == "Bkariuke" || where == "bx41siryou TMainForm Btouroku";
        std::vector<std::string> clicked;
        for (ui::Control* c : form->AllControls())
          c->OnClick = [&clicked, c] { clicked.push_back(Utf8Of(c->Name())); };
        button->OnClick = [&clicked, button, hides] {
          clicked.push_back(Utf8Of(button->Name()));
          if (hides) button->SetVisible(false);
          else button->SetEnabled(false);
        };
        // The form up first: its activation may turn buttons off.
        QWidget* window = ShowActive(*form);
        ASSERT_NE(window, nullptr);
        // The button within reach: its page chosen, its panels open.
        for (ui::Control* c = button; c; c = c->Parent()->AsControl()) {
          c->SetVisible(true);
          c->SetEnabled(true);
          // A panel collapsed to its heading opens far enough to show it.
          if (ui::Control* up = c->Parent()->AsControl(); up && c->Top() + c->Height() > up->Height())
            up->SetHeight(c->Top() + c->Height() + 4);
          if (c->GetKind() == ui::Control::Kind::kTabSheet)
            if (auto* pages = dynamic_cast<ui::PageControl*>(c->Parent()->AsControl()))
              pages->SetActivePage(static_cast<ui::TabSheet*>(c));
        }
        testkit::PumpQtEvents([] { return false; }, 5);
        auto* widget = window->findChild<QWidget*>(QString::fromStdString(buttonName));
        ASSERT_NE(widget, nullptr);
        ASSERT_TRUE(widget->isVisible() && widget->isEnabled())
            << widget->isVisible() << widget->isEnabled() << button->Showing() << button->EffectivelyEnabled();
        QTest::mouseClick(widget, Qt::LeftButton);
        QCoreApplication::processEvents();
        ASSERT_EQ(clicked, std::vector<std::string>{buttonName});
        EXPECT_EQ(FocusedControl(), nullptr) << "the keyboard went to " << Utf8Of(FocusedControl()->Name());
        EXPECT_EQ(form->ActiveControl(), nullptr);
        KeyAtFocus(Qt::Key_Return);
        KeyAtFocus(Qt::Key_Return);
        EXPECT_EQ(clicked, std::vector<std::string>{buttonName});
        EXPECT_TRUE(form->Visible());
        EXPECT_TRUE(window->isVisible());
        for (ui::Control* c : form->AllControls()) c->OnClick = nullptr;
        ++looked;
      }
    });
  }
  EXPECT_EQ(looked, static_cast<int>(std::size(kSelfDisabling)));
}

// Escape on every dialog with a close button and no cancel button closes it
// through that button; on every main window it closes nothing.
TEST_F(FormKeys, EscapeClosesADialogByItsCloseButtonAndNeverAMainWindow) {
  int dialogs = 0, mains = 0;
  for (const KeyedProgram& p : kKeyedPrograms) {
    WithProgram(p, [&](ui::Application& app) {
      for (const auto& owned : app.Forms()) {
        ui::Form& form = *owned;
        const std::string where = std::string(p.name) + " " + Utf8Of(form.ClassName());
        SCOPED_TRACE(where);
        if (&form == app.MainForm()) {
          QWidget* window = ShowActive(form);
          if (!window || !form.Visible()) continue;
          QWidget* at = QApplication::focusWidget();
          if (!at || at->window() != window) at = window->focusWidget() ? window->focusWidget() : window;
          QTest::keyClick(at, Qt::Key_Escape);
          testkit::PumpQtEvents([] { return false; }, 5);
          EXPECT_TRUE(form.Visible());
          EXPECT_FALSE(app.Terminated());
          ++mains;
          continue;
        }
        bool cancel = false;
        for (ui::Control* c : form.AllControls())
          if (IsButton(*c) && static_cast<ui::Button*>(c)->Cancel()) cancel = true;
        if (form.Visible()) form.Hide();
        ui::Button* close = nullptr;
        for (ui::Control* c : form.AllControls())
          if (IsButton(*c) && (c->Name() == u"BBclose" || c->Name() == u"Bclose") && c->Visible()) close = static_cast<ui::Button*>(c);
        if (cancel || !close) continue;
        bool pressed = false, escaped = false;
        std::function<void()> original = close->OnClick;
        close->OnClick = [&] {
          pressed = true;
          if (original) original();
        };
        // Escape where the keyboard is once the dialog holds the program.
        QObject scope;
        int tries = 0;
        std::function<void()> press = [&] {
          QWidget* modal = QApplication::activeModalWidget();
          if (!modal || modal->objectName() != QString::fromStdU16String(form.ClassName())) {
            if (++tries < 200) QTimer::singleShot(10, &scope, press);
            return;
          }
          // The keyboard of the dialog's window: where the window system
          // sends keys once the dialog is the active window.
          modal->activateWindow();
          testkit::PumpQtEvents([modal] { return QApplication::activeWindow() == modal; });
          QWidget* at = QApplication::focusWidget();
          if (!at || at->window() != modal) at = modal->focusWidget() ? modal->focusWidget() : modal;
          QTest::keyClick(at, Qt::Key_Escape);
          escaped = true;

          // Still up: no Escape took it; the check ends the showing.
          QTimer::singleShot(500, &scope, [&] {
            if (app.ModalForm() != &form) return;
            form.ForceModalEnd(ui::kMrCancel);
            app.View().ModalResultSet(form);
          });
        };
        holding_ = true;
        QTimer::singleShot(0, &scope, press);
        form.ShowModal();
        holding_ = false;
        close->OnClick = original;
        if (!escaped) {
          std::printf("%s: its modal showing ended at its start\n", where.c_str());
          continue;
        }
        EXPECT_TRUE(pressed) << "Escape did not press " << Utf8Of(close->Name());
        EXPECT_FALSE(form.Visible());
        EXPECT_FALSE(app.Terminated());
        std::printf("%s: Escape pressed %s\n", where.c_str(), Utf8Of(close->Name()).c_str());
        ++dialogs;
      }
    });
  }
  std::printf("Escape tried on %d dialogs and %d main windows\n", dialogs, mains);
  EXPECT_GE(dialogs, 8);
  EXPECT_GE(mains, 12);
}

}  // namespace
}  // namespace form_keys

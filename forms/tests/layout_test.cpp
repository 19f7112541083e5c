// Every form and dialog of every program, made by the program's own
// factory on a freshly laid-out drive and shown in the Qt view offscreen;
// every page of every page control chosen in turn; every dialog shown
// modally once more, where it must hold the main window; every grid with
// fixed rows scrolled; every save dialog answered with a host file. Each control the model
// shows must be shown by its widget at the model's bounds, with a size;
// an auto-sized label takes its text's width; a control lies inside its
// parent; no two visible siblings where one is a label cover each other
// unless the table below names the pair. Every finding is printed with its
// form, controls and rectangles. Captions that do not fit the bounds they
// were given are printed too, as notes.
//
// With BX41_GALLERY=DIR the same run writes a picture of every form and
// page into DIR and an index.html listing them by program; with
// BX41_FORMS_DRIVE=ROOT it runs on that laid-out drive (the demo drive).
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QCloseEvent>
#include <QFileDialog>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "convert/main_form.h"
#include "launcher/menu/main_form.h"
#include "launcher/menuindex/main_form.h"
#include "launcher/notice/main_form.h"
#include "launcher/start/main_form.h"
#include "loans/message/main_form.h"
#include "loans/sougo/main_form.h"
#include "maintenance/index/main_form.h"
#include "maintenance/restore/main_form.h"
#include "platform/fs/drive_map.h"
#include "platform/proc/command_line.h"
#include "platform/text/unicode.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/form.h"
#include "platform/ui/grid.h"
#include "search/skensaku/main_form.h"
#include "settings/ninsyou/main_form.h"
#include "settings/school/main_form.h"
#include "settings/system/main_form.h"
#include "settings/tanmatu/main_form.h"
#include "catalogue/siryou/main_form.h"
#include "testkit/local_server.h"
#include "testkit/qt_view.h"
#include "testkit/temp_drive.h"
#include "forms/tests/new_installation.h"

namespace {

using K = ui::Control::Kind;

std::string S(std::u16string_view t) { return text::ToUtf8(t); }

struct Program {
  const char* name;
  std::vector<const char*> args;
  void (*forms)(ui::Application&);
  const char* folder;
};

const Program kPrograms[] = {
    {"bx41school", {"14"}, settings::school::CreateForms, "settings/school"},
    {"bx41system", {"15"}, settings::system::CreateForms, "settings/system"},
    {"bx41tanmatu", {"16"}, settings::tanmatu::CreateForms, "settings/tanmatu"},
    {"bx41ninsyou", {"59"}, settings::ninsyou::CreateForms, "settings/ninsyou"},
    {"bx41start", {}, launcher::start::CreateForms, "launcher/start"},
    {"bx41menu", {"39"}, launcher::menu::CreateForms, "launcher/menu"},
    {"bx41menuindex", {"5"}, launcher::menuindex::CreateForms, "launcher/menuindex"},
    {"bx41notice", {"66"}, launcher::notice::CreateForms, "launcher/notice"},
    {"bx41mkindex", {"28"}, maintenance::index::CreateForms, "maintenance/index"},
    {"bx41restore", {"41"}, maintenance::restore::CreateForms, "maintenance/restore"},
    {"bx41skensaku", {"23"}, search::skensaku::CreateForms, "search/skensaku"},
    {"bx41siryou", {"24"}, catalogue::siryou::CreateForms, "catalogue/siryou"},
    {"bx41message", {"13"}, loans::message::CreateForms, "loans/message"},
    {"bx41sougo", {"35"}, loans::sougo::CreateForms, "loans/sougo"},
    {"bx41syosiconvert", {}, convert::CreateForms, "convert"},
    {"bx41syosiconvert32", {}, convert::CreateForms32, "convert"},
};

// Places where the design's own bounds make controls meet, each with its
// reason: "program form", the two controls (in either order) of an overlap,
// or a container and "*" for every control it clips.
struct Known {
  const char* where;
  const char* a;
  const char* b;
  const char* why;
};
const Known kKnown[] = {
    // Overlaps.
    {"bx41system TMainForm", "Lbktotalunit", "Ebktotal", "the unit text leaves blanks where the number's edit sits"},
    {"bx41system TMainForm", "Lustotalunit", "Eustotal", "the unit text leaves blanks where the number's edit sits"},
    {"bx41menu TMainForm", "Lkousinexp", "Lkousinnum", "the count sits in the blanks the explanation leaves for it"},
    {"bx41menuindex TMainForm", "Lidhttp", "Lindexbld", "the communication mark sits in the index note's two-line box"},
    {"bx41ninsyou TMainForm", "SGninsyou", "Phelp", "the help panel lies over the menu grid while it is open"},
    // Containers that clip what they hold while they are collapsed.
    {"bx41restore TMainForm", "Pfile", "*", "collapsed to its heading line (45) until its expand button opens it"},
    {"bx41restore TMainForm", "Pdrive1", "*", "collapsed to its heading line (45) until its expand button opens it"},
    {"bx41school TWebkanriDialog", "PeditTiikiL", "*", "the region panel is closed (38) until a region is added or edited"},
    {"bx41school TWebkanriDialog", "PeditTiiki", "*", "the region panel is closed (38) until a region is added or edited"},
};

// Panels that lie hidden over a form until a link shows them: each is
// shown in turn (with the control named second, which shows with it) and
// the form checked again.
const Known kHiddenPanels[] = {
    {"bx41ninsyou TMainForm", "Phelp", "Bdownload", "the help panel, shown by the label \" ヘルプ \", with its buttons"},
    {"bx41ninsyou TMainForm", "Pwindowstate", "Bremember", "the window-state panel, shown by 起動時のウィンドウ表示, with its buttons"},
    {"bx41skensaku TSyousaiDialog", "Pbangou", "Bsmall", "the number panel and its minimise button (登録番号で検索)"},
    {"bx41syosiconvert TMainForm", "Pkasikekka", "", "the statistics check panel, shown by its link"},
    {"bx41sougo TMainForm", "Pcal", "", "the calendar, shown by a click on a date"},
    {"bx41siryou TWeb4Dialog", "Pweb3", "", "the V3 publication's explanation, shown by its link"},
    {"bx41siryou TWeb4Dialog", "Pweb4", "", "the V4 publication's explanation, shown by its link"},
};

// Panels a form opens with over its work, which the person puts away with
// a choice of theirs: what lies under one is not reached while it is up.
// They are put away in this order, the form checked again after each.
const Known kOpeningSheets[] = {
    {"bx41syosiconvert TMainForm", "Pbkup", "", "the backup choice the converter opens with, put away by either choice"},
    {"bx41syosiconvert TMainForm", "Pkobetukan", "",
     "the code tables, over the step panels until このパネルを閉じる, so that they are completed first"},
    {"bx41syosiconvert32 TMainForm", "Pbkup", "", "the backup choice the converter opens with, put away by either choice"},
    {"bx41syosiconvert32 TMainForm", "Pkobetukan", "",
     "the code tables, over the step panels until このパネルを閉じる, so that they are completed first"},
};

// Forms looked at once more as a person leaves them after some choices
// (each a list and the item chosen, as a person chooses it): the check
// then sees what those choices fill and show.
struct Prepared {
  const char* where;
  std::vector<std::pair<const char*, const char*>> choices;
  const char* why;
};
const Prepared kPrepared[] = {
    {"bx41tanmatu TMainForm",
     {{"CBbkset", "セット１"}, {"CBbkdrive", "C"}, {"CBbksuke", "月水金曜日（隔日）"}},
     "the backup set editor with a set, its drive and a preset: the weekday grid shows its drive row"},
};

// Faults of a program's own layout, left to its folder and printed as
// notes: the check passes over them.
const std::vector<Known> kKnownFaults = {
};

// Texts the design's own bounds cut or wrap badly, where a wider control
// would cover its neighbours or leave its panel: printed as notes with
// their reason on every run, so they stay in sight.
const Known kCutTexts[] = {
    {"bx41sougo TMainForm", "CBuser", "",
     "the closed 130 px list shows a whole partner-school line (\"014,川辺小学校,2,南\"), its items as the file "
     "holds them; the open list is as wide as its longest line"},
    {"bx41menu TMainForm", "SGmenu", "10-34",
     "the status grid's work columns right of 実行 keep the design's 64 pixels: a program file, a help-centre name "
     "or an explanation there is cut at the column's edge (the grid scrolls to them)"},
    {"bx41tanmatu TMainForm", "Lmenu*", "",
     "the easy-start preview's slots are 120 by 17 pixels, 134 apart in five columns with the menu list at 676: "
     "a menu name wider than 120 pixels (\"目的からメニューを開く\") is cut at the slot's edge"},
    {"bx41ninsyou TMainForm", "SGninsyou", "4",
     "the menu grid keeps its design width 376 (the rescaling's constant) for columns of 384 pixels and its scroll "
     "bar: the mark column \"*\" shows at the grid's right edge, the grid scrolls to it, and a marked row is bold"},
    {"bx41ninsyou TMainForm", "SGuser", "4",
     "the user grid keeps its design width 367 (the rescaling's constant) for columns of 380 pixels and its scroll "
     "bar: the mark column shows at the grid's right edge, the grid scrolls to it, and a marked row is bold"},
    {"bx41syosiconvert TMainForm", "LBmise", "",
     "the 126 px shop list sits in a row of seven code lists 133 px apart: a long shop line is cut at its right"},
};

// The entries that met a place, so a stale one is told.
std::set<const Known*> used;

// A grid's column whose short texts the design's width cuts: "GRID" and
// the columns "first-last" (or one number), or "" for every column.
bool CutByDesign(const std::string& form, const std::string& grid, int col) {
  for (const Known& k : kCutTexts) {
    if (form != k.where || grid != k.a) continue;
    const std::string cols = k.b;
    const size_t dash = cols.find('-');
    const int first = cols.empty() ? 0 : std::stoi(cols.substr(0, dash));
    const int last = cols.empty() ? 1 << 20 : dash == std::string::npos ? first : std::stoi(cols.substr(dash + 1));
    if (col >= first && col <= last) return used.insert(&k), true;
  }
  return false;
}

bool KnownFault(const std::string& form, const std::string& a, const std::string& b) {
  for (const Known& k : kKnownFaults)
    if (form == k.where && ((a == k.a && (b == k.b || std::string(k.b) == "*")) || (a == k.b && b == k.a)))
      return used.insert(&k), true;
  return false;
}

bool Intended(const std::string& form, const std::string& a, const std::string& b) {
  for (const Known& k : kKnown)
    if (form == k.where && ((a == k.a && b == k.b) || (a == k.b && b == k.a))) return used.insert(&k), true;
  return false;
}
bool ClipsByDesign(const std::string& form, const std::string& parent) {
  for (const Known& k : kKnown)
    if (form == k.where && parent == k.a && std::string(k.b) == "*") return used.insert(&k), true;
  return false;
}

std::string R(const QRect& r) {
  return "[" + std::to_string(r.x()) + "," + std::to_string(r.y()) + "," + std::to_string(r.width()) + "," +
         std::to_string(r.height()) + "]";
}
QRect RectOf(const ui::Rect& r) { return QRect(r.left, r.top, r.width, r.height); }

// A control's name for the findings: unnamed ones by their caption.
std::string NameOf(const ui::Control& c) {
  if (!c.Name().empty()) return S(c.Name());
  return "\"" + S(c.Caption()) + "\"";
}

bool IsLabel(const ui::Control& c) { return c.GetKind() == K::kLabel; }

// The opening sheet `c` is, or lies in, while it is up.
bool InOpeningSheet(const std::string& form, const ui::Control* c) {
  for (; c; c = c->Parent() ? c->Parent()->AsControl() : nullptr)
    for (const Known& k : kOpeningSheets)
      if (form == k.where && NameOf(*c) == k.a) return used.insert(&k), true;
  return false;
}

class FormsLayout : public ::testing::Test {
 protected:
  FormsLayout() {
    if (const char* g = std::getenv("BX41_GALLERY"); g && *g) gallery_ = g;
  }

  // The folders and default settings a new installation has.
  static void LayOut(testkit::TempDrive& drive) {
    forms_testing::LayOutNewInstallation(drive, u"1");
    std::u16string log = u"1,1\r\n";
    for (int m : {4, 5, 9, 13, 14, 15, 16, 19, 20, 23, 24, 26, 28, 29, 35, 39, 40, 41, 44, 48, 56, 59, 61, 66})
      log += text::FromUtf8(std::to_string(m)) + u",0,111111111,3\r\n";
    drive.WriteCp932(u"D:\\BXGYO\\BXI\\logenv41.txt", log);
  }

  // The control of each widget the view made for one.
  static std::map<const ui::Control*, QWidget*> WidgetsOf(QWidget* window) {
    std::map<const ui::Control*, QWidget*> out;
    for (QWidget* w : window->findChildren<QWidget*>()) {
      QVariant v = w->property("bx41control");
      if (v.isValid()) out.emplace(static_cast<const ui::Control*>(v.value<void*>()), w);
    }
    return out;
  }

  void Find(const std::string& form, const std::string& text) {
    if (seen_.insert(form + ": " + text).second) findings_.push_back(form + ": " + text);
  }
  void Note(const std::string& form, const std::string& text) {
    if (seen_.insert(form + ": " + text).second) notes_.push_back(form + ": " + text);
  }

  // The text a control shows and the room its kind leaves for it.
  static void CheckFit(FormsLayout& t, const std::string& form, const ui::Control& c, QWidget* w) {
    int room = 0;
    QString text;
    switch (c.GetKind()) {
      case K::kButton:
      case K::kBitButton: room = w->width() - 8; text = static_cast<QAbstractButton*>(w)->text(); break;
      case K::kCheckBox:
      case K::kRadioButton: room = w->width() - 20; text = static_cast<QAbstractButton*>(w)->text(); break;
      case K::kLabel: {
        auto& l = static_cast<const ui::Label&>(c);
        if (l.WordWrap()) return;
        room = w->width();
        text = static_cast<QLabel*>(w)->text();
        break;
      }
      default: return;
    }
    if (text.isEmpty()) return;
    QFontMetrics fm(w->font());
    int need = 0;
    for (const QString& line : text.split('\n')) need = std::max(need, fm.horizontalAdvance(line));
    if (need > room + 1)
      t.Note(form, NameOf(c) + " \"" + text.toStdString() + "\" needs " + std::to_string(need) + " px, has " +
                       std::to_string(room) + " " + R(w->geometry()));
  }

  void CheckForm(ui::Form& form, QWidget* window) {
    const std::string name = program_ + " " + S(form.ClassName());
    auto widgets = WidgetsOf(window);
    std::vector<const ui::Control*> shown;
    for (ui::Control* c : form.AllControls()) {
      if (!c->Showing()) continue;
      auto it = widgets.find(c);
      if (it == widgets.end()) {
        Find(name, NameOf(*c) + " has no widget");
        continue;
      }
      QWidget* w = it->second;
      QRect model = RectOf(c->Bounds()), got = w->geometry();
      if (!w->isVisibleTo(window)) Find(name, NameOf(*c) + " is not shown " + R(model));
      if (std::abs(got.x() - model.x()) > 1 || std::abs(got.y() - model.y()) > 1 ||
          std::abs(got.width() - model.width()) > 1 || std::abs(got.height() - model.height()) > 1)
        Find(name, NameOf(*c) + " at " + R(got) + ", the model at " + R(model));
      bool emptyLabel = IsLabel(*c) && c->Caption().empty();
      if (!emptyLabel && (got.width() <= 0 || got.height() <= 0)) Find(name, NameOf(*c) + " has no size " + R(got));
      if (IsLabel(*c) && !emptyLabel) {
        auto& l = static_cast<const ui::Label&>(*c);
        QFontMetrics fm(w->font());
        int need = 0;
        for (const QString& line : static_cast<QLabel*>(w)->text().split('\n'))
          need = std::max(need, fm.horizontalAdvance(line));
        if (l.AutoSize() && !l.WordWrap() && got.width() + 1 < need)
          Find(name, NameOf(*c) + " is narrower than its text (" + std::to_string(need) + " px) " + R(got));
      }
      CheckFit(*this, name, *c, w);
      // Inside the parent's client area.
      ui::Control* up = c->Parent()->AsControl();
      QRect client = up ? QRect(0, 0, up->Width(), up->Height()) : QRect(0, 0, form.ClientWidth(), form.ClientHeight());
      if (c->GetKind() != K::kTabSheet && !emptyLabel && !client.contains(got) &&
          !(up && ClipsByDesign(name, NameOf(*up)))) {
        // A text longer than the place the design gives it runs past: the
        // design's bounds are kept, and the place is reported.
        bool longText = IsLabel(*c) && static_cast<const ui::Label&>(*c).AutoSize() &&
                        client.contains(QRect(got.topLeft(), QSize(1, std::min(got.height(), client.height()))));
        std::string what = NameOf(*c) + " " + R(got) + " lies outside its parent " + (up ? NameOf(*up) : "(the form)") +
                           " " + R(client);
        if (longText || (up && KnownFault(name, NameOf(*up), "*"))) Note(name, what);
        else Find(name, what);
      }
      shown.push_back(c);
    }
    // Siblings over a label.
    for (size_t i = 0; i < shown.size(); ++i)
      for (size_t j = i + 1; j < shown.size(); ++j) {
        const ui::Control& a = *shown[i];
        const ui::Control& b = *shown[j];
        if (a.Parent() != b.Parent() || (!IsLabel(a) && !IsLabel(b))) continue;
        if ((IsLabel(a) && a.Caption().empty()) || (IsLabel(b) && b.Caption().empty())) continue;
        QRect ra = TextRect(a, widgets[&a]), rb = TextRect(b, widgets[&b]);
        QRect both = ra.intersected(rb);
        if (both.isEmpty() || both.width() < 1 || both.height() < 1) continue;
        if (Intended(name, NameOf(a), NameOf(b))) continue;
        std::string what = NameOf(a) + " " + R(ra) + " and " + NameOf(b) + " " + R(rb) + " overlap";
        if (KnownFault(name, NameOf(a), NameOf(b))) Note(name, what);
        else Find(name, what);
      }
    CheckReach(name, shown, widgets, window);
    CheckGridTexts(form, window);
    CheckGridBars(form, window);
  }

  // Controls a person works with: a label only when a click on it does
  // something.
  static bool Clickable(const ui::Control& c) {
    switch (c.GetKind()) {
      case K::kPanel:
      case K::kGroupBox:
      case K::kTabSheet:
      case K::kImage:
      case K::kStatusBar:
      case K::kProgressBar:
      case K::kWebView:
      case K::kPageControl: return false;
      case K::kLabel: return static_cast<bool>(c.OnClick) || static_cast<bool>(c.OnDblClick);
      default: return true;
    }
  }
  // Every enabled control a person works with is where a click reaches it:
  // the widget the window finds at the control's centre is the control's
  // own (or a part of it), not a sibling drawn above it, nor what lies
  // there because the control is drawn outside its parent.
  void CheckReach(const std::string& name, const std::vector<const ui::Control*>& shown,
                  const std::map<const ui::Control*, QWidget*>& widgets, QWidget* window) {
    for (const ui::Control* c : shown) {
      if (!Clickable(*c) || !c->EffectivelyEnabled()) continue;
      auto it = widgets.find(c);
      if (it == widgets.end() || it->second->width() <= 0 || it->second->height() <= 0) continue;
      QWidget* w = it->second;
      const QPoint centre = w->mapTo(window, w->rect().center());
      // A container that cuts the control off: the containment check
      // reports its parent; one further up is told here.
      bool cut = false;
      for (const ui::Control* up = c->Parent()->AsControl(); up && !cut;
           up = up->Parent() ? up->Parent()->AsControl() : nullptr) {
        auto u = widgets.find(up);
        if (u == widgets.end() || QRect(u->second->mapTo(window, QPoint(0, 0)), u->second->size()).contains(centre))
          continue;
        cut = true;
        if (up != c->Parent()->AsControl() && !ClipsByDesign(name, NameOf(*up)) && !KnownFault(name, NameOf(*up), "*"))
          Find(name, NameOf(*c) + " is cut off at its centre by " + NameOf(*up) + " " + R(u->second->geometry()));
      }
      if (cut) continue;
      QWidget* hit = window->childAt(centre);
      const ui::Control* at = nullptr;
      for (QWidget* up = hit; up && up != window && !at; up = up->parentWidget())
        if (QVariant v = up->property("bx41control"); v.isValid()) at = static_cast<const ui::Control*>(v.value<void*>());
      if (at == c) continue;
      std::string what = NameOf(*c) + " " + R(QRect(centre - w->rect().center(), w->size())) + " is not reached at its centre: " +
                         (at ? NameOf(*at) + " " + R(widgets.count(at) ? widgets.at(at)->geometry() : QRect()) +
                                   " is there"
                             : std::string("nothing of the form is there"));
      if (at && (Intended(name, NameOf(*c), NameOf(*at)) || InOpeningSheet(name, at))) continue;
      if (KnownFault(name, NameOf(*c), at ? NameOf(*at) : "*")) Note(name, what);
      else Find(name, what);
    }
  }

  // The reach of a panel's own controls and of `with`, with the form as
  // it stands.
  void CheckReachOf(ui::Form& form, QWidget* window, const ui::Control& panel, const ui::Control* with) {
    std::vector<const ui::Control*> shown;
    for (ui::Control* c : form.AllControls()) {
      if (!c->Showing()) continue;
      bool in = c == with;
      for (const ui::Control* up = c; up && !in; up = up->Parent() ? up->Parent()->AsControl() : nullptr)
        in = up == &panel;
      if (in) shown.push_back(c);
    }
    if (with && !with->Showing())
      Find(program_ + " " + S(form.ClassName()), NameOf(*with) + " is not shown with " + NameOf(panel));
    CheckReach(program_ + " " + S(form.ClassName()), shown, WidgetsOf(window), window);
  }

  // The table view that shows a grid control in the window.
  static QTableView* TableOf(const ui::Control& c, QWidget* window) {
    for (auto* t : window->findChildren<QTableView*>())
      if (t->property("bx41control").value<void*>() == &c) return t;
    return nullptr;
  }

  // A grid whose rows and columns all fit its bounds shows them without a
  // scroll bar over them.
  void CheckGridBars(ui::Form& form, QWidget* window) {
    const std::string name = program_ + " " + S(form.ClassName());
    for (ui::Control* c : form.AllControls()) {
      if (c->GetKind() != K::kStringGrid || !c->Showing()) continue;
      auto& grid = static_cast<ui::StringGrid&>(*c);
      QTableView* table = TableOf(*c, window);
      if (!table) continue;
      int width = 0, height = 0;
      for (int col = 0; col < grid.ColCount(); ++col) width += grid.ColWidth(col);
      for (int row = 0; row < grid.RowCount(); ++row) height += grid.RowHeight(row);
      const int frame = 2 * table->frameWidth();
      if (width + frame > grid.Width() || height + frame > grid.Height()) continue;
      ++fitting_;
      for (QScrollBar* bar : {table->horizontalScrollBar(), table->verticalScrollBar()})
        if (bar->isVisible())
          Find(name, NameOf(grid) + " shows a scroll bar " + R(bar->geometry()) + " though its " +
                         std::to_string(grid.RowCount()) + " rows (" + std::to_string(height) + " px) and columns (" +
                         std::to_string(width) + " px) fit " + R(table->geometry()));
    }
  }

  // The choices of the table above, made as a person makes them.
  void CheckPrepared(ui::Application& app, ui::Form& form, QWidget* window, const std::string& program) {
    const std::string name = program_ + " " + S(form.ClassName());
    for (const Prepared& p : kPrepared) {
      if (name != p.where) continue;
      for (const auto& [list, item] : p.choices) {
        auto* box = dynamic_cast<ui::ItemsControl*>(form.FindControl(text::FromUtf8(list)));
        const int index = box ? box->Items().IndexOf(text::FromUtf8(item)) : -1;
        if (index < 0 || !box->UserSelect(index)) {
          Find(name, std::string(list) + " does not offer \"" + item + "\" (" + p.why + ")");
          return;
        }
        testkit::PumpQtEvents([] { return false; }, 5);
      }
      ++prepared_;
      CheckForm(form, window);
      Shoot(app, form, program, "prepared", "");
    }
  }

  // The texts of each shown grid's rows in view, as the view draws them (2
  // pixels in from the cell's corner): a heading, a code, a number or a
  // date (13 characters or fewer, no line break) must show whole; longer
  // texts (titles, names) may be cut by their column.
  void CheckGridTexts(ui::Form& form, QWidget* window) {
    const std::string name = program_ + " " + S(form.ClassName());
    for (ui::Control* c : form.AllControls()) {
      if (c->GetKind() != K::kStringGrid || !c->Showing()) continue;
      auto& grid = static_cast<ui::StringGrid&>(*c);
      QTableView* table = TableOf(*c, window);
      if (!table) continue;
      const QFontMetrics fm(table->font());
      const int last = std::min(grid.RowCount(), grid.TopRow() + 40);
      std::set<int> told;  // one text a column is enough to tell
      for (int row = 0; row < last; ++row) {
        if (row >= grid.FixedRows() && row < grid.TopRow()) continue;
        for (int col = 0; col < grid.ColCount(); ++col) {
          const std::u16string& cell = grid.Cell(col, row);
          const int width = grid.ColWidth(col);
          if (told.count(col) || cell.empty() || width <= 0 || cell.size() > 13 || cell.find(u'\n') != std::u16string::npos) continue;
          const int need = fm.horizontalAdvance(Q(cell)) + 2;
          if (need <= width) continue;
          std::string what = NameOf(grid) + " column " + std::to_string(col) + " (" + std::to_string(width) +
                             " px) cuts \"" + S(cell) + "\", " + std::to_string(need) + " px";
          if (CutByDesign(name, NameOf(grid), col)) Note(name, what);
          else Find(name, what);
          told.insert(col);
        }
      }
    }
  }

  // Where a label paints its text (the ink, not the font's line box, which
  // is taller than the design's 12-pixel lines); other controls' whole box.
  static QRect TextRect(const ui::Control& c, QWidget* w) {
    if (!IsLabel(c)) return w->geometry();
    // A wrapping label fills its box with lines.
    if (static_cast<const ui::Label&>(c).WordWrap()) return w->geometry();
    QFontMetrics fm(w->font());
    QRect ink;
    int line = 0;
    for (const QString& text : static_cast<QLabel*>(w)->text().split('\n')) {
      QRect r = fm.tightBoundingRect(text).translated(0, fm.ascent() + line * fm.lineSpacing());
      ink = ink.united(r);
      ++line;
    }
    return ink.translated(w->geometry().topLeft()).intersected(w->geometry());
  }

  void Shoot(ui::Application& app, ui::Form& form, const std::string& program, const std::string& page,
             const std::string& caption) {
    if (gallery_.empty()) return;
    std::string file = program + "-" + S(form.ClassName()) + (page.empty() ? "" : "-" + page) + ".png";
    if (app.View().Screenshot(form, text::FromUtf8((std::filesystem::path(gallery_) / file).string())) == 0)
      pictures_[program].push_back({file, S(form.ClassName()) + (page.empty() ? "" : " / " + caption)});
  }

  void WriteIndex() {
    if (gallery_.empty()) return;
    std::ofstream out(std::filesystem::path(gallery_) / "index.html");
    out << "<!DOCTYPE html>\n<html lang=\"ja\"><head><meta charset=\"utf-8\"><title>Forms</title>\n"
           "<style>body{font-family:sans-serif} figure{display:inline-block;margin:8px;vertical-align:top}"
           " img{max-width:480px;border:1px solid #999}</style></head><body>\n<h1>Forms</h1>\n";
    for (const Program& p : kPrograms) {
      auto it = pictures_.find(p.name);
      if (it == pictures_.end()) continue;
      out << "<h2>" << p.name << " (" << p.folder << ")</h2>\n";
      for (const auto& [file, title] : it->second)
        out << "<figure><a href=\"" << file << "\"><img src=\"" << file << "\" alt=\"" << title
            << "\"></a><figcaption>" << title << "</figcaption></figure>\n";
    }
    out << "</body></html>\n";
  }

  // Every page of every page control of the form, in turn; the form's
  // other controls stay as they are.
  void CheckPages(ui::Application& app, ui::Form& form, QWidget* window, const std::string& program) {
    for (ui::Control* c : form.AllControls()) {
      if (c->GetKind() != K::kPageControl || !c->Showing()) continue;
      auto& pages = static_cast<ui::PageControl&>(*c);
      int was = pages.ActivePageIndex();
      for (int i = 0; i < pages.PageCount(); ++i) {
        if (!pages.Page(i)->TabVisible()) continue;
        pages.SetActivePageIndex(i);
        testkit::PumpQtEvents([] { return false; }, 5);
        CheckForm(form, window);
        Shoot(app, form, program, S(pages.Page(i)->Name()), S(pages.Page(i)->Caption()));
      }
      pages.SetActivePageIndex(was);
    }
  }

  // A grid with fixed rows scrolled down: the fixed rows stay over the
  // rows, the view's scroll follows the top row.
  void CheckFixedRows(ui::Form& form, QWidget* window) {
    const std::string name = program_ + " " + S(form.ClassName());
    for (ui::Control* c : form.AllControls()) {
      if (c->GetKind() != K::kStringGrid || !c->Showing()) continue;
      auto& grid = static_cast<ui::StringGrid&>(*c);
      if (grid.FixedRows() < 1 || grid.RowCount() < grid.FixedRows() + 40) continue;
      QTableView* table = nullptr;
      for (auto* t : window->findChildren<QTableView*>())
        if (t->property("bx41control").value<void*>() == c) table = t;
      if (!table) continue;
      const int was = grid.TopRow();
      grid.SetTopRow(grid.FixedRows() + 20);
      testkit::PumpQtEvents([] { return false; }, 5);
      auto* fixed = table->findChild<QTableView*>("bx41fixedrows");
      const QRect port = table->viewport()->geometry();
      if (!fixed || !fixed->isVisible() || fixed->geometry().top() != port.top() ||
          fixed->verticalScrollBar()->value() != 0)
        Find(name, NameOf(*c) + " loses its fixed rows when it scrolls");
      else if (table->verticalScrollBar()->value() != grid.TopRow() - grid.FixedRows())
        Find(name, NameOf(*c) + " does not scroll to its top row " + std::to_string(grid.TopRow()));
      ++grids_;
      grid.SetTopRow(was);
    }
  }

  // Each save dialog of the form, answered with a host file below D:,
  // hands back that file's drive path.
  void CheckSaveDialogs(ui::Form& form, const std::filesystem::path& root) {
    const std::string name = program_ + " " + S(form.ClassName());
    for (ui::FileDialog* d : form.FileDialogs()) {
      if (d->GetMode() != ui::FileDialog::Mode::kSave) continue;
      const std::u16string before = d->FileName(), dir = d->InitialDir();
      d->SetInitialDir(u"");
      d->SetFileName(u"");
      const QString host = QString::fromStdString((root / "D" / "layout_check.csv").string());
      bool typed = false;
      int tries = 0;
      std::string said;
      QObject scope;  // its timers end with this round
      std::function<void()> answer = [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        auto* edit = dialog ? dialog->findChild<QLineEdit*>("fileNameEdit") : nullptr;
        if (!edit) {
          if (++tries < 200) QTimer::singleShot(10, &scope, answer);
          return;
        }
        typed = true;
        // The gallery shows Qt's own dialog as the programs open it.
        if (!gallery_.empty()) {
          const std::string file = program_ + "-" + S(form.ClassName()) + "-" + S(d->Name()) + ".png";
          if (dialog->grab().save(QString::fromStdString((std::filesystem::path(gallery_) / file).string())))
            pictures_[program_].push_back({file, S(form.ClassName()) + " / " + S(d->Name())});
        }
        edit->setText(host);
        // A refusal waits in its box, answered from the loop.
        QTimer::singleShot(50, &scope, [&] {
          if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            said = box->text().toStdString();
            box->accept();
          }
        });
        QTest::keyClick(edit, Qt::Key_Return);
        if (QApplication::activeModalWidget() == dialog) dialog->reject();
      };
      QTimer::singleShot(0, &scope, answer);
      const bool chosen = d->Execute();
      if (!typed && form.App().Terminated())
        Note(name, S(d->Name()) + " was not shown: the program had ended");
      else if (!typed)
        Note(name, S(d->Name()) + " was answered before the check reached its name field");
      else if (!chosen || d->FileName() != u"D:\\layout_check.csv")
        Find(name, S(d->Name()) + " hands back \"" + S(d->FileName()) + "\" for " + host.toStdString() + " " + said);
      ++saves_;
      d->SetFileName(before);
      d->SetInitialDir(dir);
    }
  }

  // The form shown modally: it is the application's modal window, and a
  // close request to the main window changes nothing.
  void CheckModal(ui::Application& app, ui::Form& form, bool& holding) {
    ui::Form* main = app.MainForm();
    if (&form == main || form.Visible() || !main || !main->Visible() || app.Terminated()) return;
    QWidget* mainWindow = testkit::QtWindow(S(main->ClassName()).c_str());
    if (!mainWindow) return;
    const std::string name = program_ + " " + S(form.ClassName());
    bool looked = false, held = false;
    int tries = 0;
    QObject scope;  // its timers end with this check
    std::function<void()> look = [&] {
      QWidget* modal = QApplication::activeModalWidget();
      if (!modal || modal->objectName() != Q(form.ClassName())) {
        if (app.ModalForm() == &form && ++tries < 100) QTimer::singleShot(10, &scope, look);
        else holding = false;
        return;
      }
      looked = true;
      QCloseEvent close;
      QApplication::sendEvent(mainWindow, &close);
      testkit::PumpQtEvents([] { return false; }, 3);
      held = modal->windowModality() == Qt::ApplicationModal && mainWindow->isVisible() && !app.Terminated() &&
             app.ModalForm() == &form;
      holding = false;
      form.ForceModalEnd(ui::kMrCancel);
      app.View().ModalResultSet(form);
    };
    holding = true;
    QTimer::singleShot(0, &scope, look);
    form.ShowModal();
    holding = false;
    if (!looked) Note(name, "its modal showing ended at its start");
    else if (!held) Find(name, "shown modally, it does not hold the main window");
    else ++modals_;
  }

  static QString Q(std::u16string_view t) { return QString::fromStdU16String(std::u16string(t)); }

  void RunProgram(const Program& p) {
    program_ = p.name;
    // BX41_FORMS_DRIVE names a drive laid out by scripts/install-drive (the
    // gallery's demo drive); otherwise each program gets a new one.
    std::optional<testkit::TempDrive> fresh;
    std::filesystem::path root;
    if (const char* given = std::getenv("BX41_FORMS_DRIVE"); given && *given) {
      root = given;
      setenv("BX41_DRIVES", (root / "drives").c_str(), 1);
      fs::SetDrives(fs::DriveMap::FromEnvironment());
      std::filesystem::current_path(root / "D" / "BX41" / "Bin");
    } else {
      fresh.emplace();
      LayOut(*fresh);
      root = fresh->Root();
    }
    testkit::RefusingPort web;
    setenv("BX41_WEB_HOST", ("http://127.0.0.1:" + std::to_string(web.Port())).c_str(), 1);
    setenv("BX41_OPENER", "/bin/true", 1);
    setenv("HOME", root.c_str(), 1);
    std::vector<const char*> argv{p.name};
    argv.insert(argv.end(), p.args.begin(), p.args.end());
    proc::SetArguments(static_cast<int>(argv.size()), argv.data());
    std::unique_ptr<ui::Application> app = testkit::MakeQtApplication();
    // Whatever the start-up asks is answered at once: boxes with their
    // first button, modal forms and dialogs cancelled.
    QTimer closer;
    closer.setInterval(20);
    int ticks = 0;
    bool holding = false;  // a modal form under the check stays up
    QObject::connect(&closer, &QTimer::timeout, [&app, &ticks, &holding] {
      if (++ticks % 100 == 0) {
        QWidget* modal = QApplication::activeModalWidget();
        std::fprintf(stderr, "    waiting: modal form %s, modal widget %s\n",
                     app->ModalForm() ? S(app->ModalForm()->ClassName()).c_str() : "-",
                     modal ? modal->metaObject()->className() : "-");
      }
      testkit::EndModals(*app, holding);
    });
    closer.start();
    std::fprintf(stderr, "%s\n", p.name);
    p.forms(*app);
    std::printf("%s: %zu forms%s\n", p.name, app->Forms().size(), app->Terminated() ? " (ended at its start)" : "");
    std::fflush(stdout);
    for (const auto& owned : app->Forms()) {
      ui::Form& form = *owned;
      std::fprintf(stderr, "  %s\n", S(form.ClassName()).c_str());
      bool wasShown = form.Visible();
      if (!wasShown) form.Show();
      testkit::PumpQtEvents([] { return false; }, 5);
      QWidget* window = testkit::QtWindow(S(form.ClassName()).c_str());
      if (!window || !form.Visible()) {
        Note(program_ + " " + S(form.ClassName()), "was not shown");
        continue;
      }
      ++forms_;
      CheckForm(form, window);
      CheckFixedRows(form, window);
      closer.stop();
      CheckSaveDialogs(form, root);
      closer.start();
      Shoot(*app, form, p.name, "", "");
      CheckPages(*app, form, window, p.name);
      CheckPrepared(*app, form, window, p.name);
      for (const Known& h : kHiddenPanels) {
        ui::Control* panel = form.FindControl(text::FromUtf8(h.a));
        if (program_ + " " + S(form.ClassName()) != h.where || !panel || panel->Visible()) continue;
        // Its link is reached only with the start panels it lies over put
        // away, so they are hidden while it is looked at.
        std::vector<ui::Control*> under;
        const ui::Rect& r = panel->Bounds();
        for (ui::Control* c : panel->Parent()->Children()) {
          const ui::Rect& b = c->Bounds();
          const bool overlaps = b.left < r.left + r.width && r.left < b.left + b.width && b.top < r.top + r.height &&
                                r.top < b.top + b.height;
          if (c != panel && c->Visible() && overlaps && dynamic_cast<ui::Container*>(c)) under.push_back(c);
        }
        for (ui::Control* c : under) c->SetVisible(false);
        panel->SetVisible(true);
        ui::Control* with = *h.b ? form.FindControl(text::FromUtf8(h.b)) : nullptr;
        if (with) with->SetVisible(true);
        testkit::PumpQtEvents([] { return false; }, 5);
        CheckForm(form, window);
        Shoot(*app, form, p.name, h.a, "");
        // And as a person sees it, over what it lies on: its controls and
        // the one shown with it are where a click reaches them.
        for (ui::Control* c : under) c->SetVisible(true);
        testkit::PumpQtEvents([] { return false; }, 5);
        CheckReachOf(form, window, *panel, with);
        Shoot(*app, form, p.name, std::string(h.a) + "-over", "");
        if (with) with->SetVisible(false);
        panel->SetVisible(false);
      }
      std::vector<ui::Control*> putAway;
      for (const Known& k : kOpeningSheets) {
        ui::Control* sheet = form.FindControl(text::FromUtf8(k.a));
        if (program_ + " " + S(form.ClassName()) != k.where || !sheet || !sheet->Visible()) continue;
        sheet->SetVisible(false);
        putAway.push_back(sheet);
        testkit::PumpQtEvents([] { return false; }, 5);
        CheckForm(form, window);
        Shoot(*app, form, p.name, std::string("without-") + k.a, "");
      }
      for (ui::Control* sheet : putAway) sheet->SetVisible(true);
      if (!wasShown && &form != app->MainForm()) {
        form.Hide();
        testkit::PumpQtEvents([] { return false; }, 3);
        CheckModal(*app, form, holding);
      }
    }
    closer.stop();
    app.reset();
  }

  std::string gallery_, program_;
  std::map<std::string, std::vector<std::pair<std::string, std::string>>> pictures_;
  std::vector<std::string> findings_, notes_;
  std::set<std::string> seen_;
  int forms_ = 0, grids_ = 0, saves_ = 0, modals_ = 0, fitting_ = 0, prepared_ = 0;
};

TEST_F(FormsLayout, EveryControlOfEveryFormIsShownWhereTheModelPutsIt) {
  if (!gallery_.empty()) std::filesystem::create_directories(gallery_);
  // BX41_FORMS_ONLY=bx41school looks at one program alone.
  const char* only = std::getenv("BX41_FORMS_ONLY");
  for (const Program& p : kPrograms)
    if (!only || !*only || std::string(only) == p.name) RunProgram(p);
  WriteIndex();
  if (!only || !*only) {
    for (const Known& k : kKnown)
      if (!used.count(&k)) Note(k.where, std::string(k.a) + " / " + k.b + ": a table entry that met nothing");
    for (const Known& k : kOpeningSheets)
      if (!used.count(&k)) Note(k.where, std::string(k.a) + ": an opening sheet that covered nothing");
    for (const Known& k : kKnownFaults)
      if (!used.count(&k)) Note(k.where, std::string(k.a) + " / " + k.b + ": a known fault that is gone");
  }
  for (const Known& k : kCutTexts) Note(k.where, std::string(k.a) + ": " + k.why);
  for (const std::string& n : notes_) std::printf("note: %s\n", n.c_str());
  for (const std::string& f : findings_) std::printf("finding: %s\n", f.c_str());
  std::printf("%d forms checked (%d modally, %d grids scrolled, %d save dialogs, %d grids that fit, %d prepared), "
              "%zu findings, %zu notes\n",
              forms_, modals_, grids_, saves_, fitting_, prepared_, findings_.size(), notes_.size());
  if (!only || !*only) {
    EXPECT_GT(forms_, 20);
    EXPECT_GT(modals_, 10);
    EXPECT_GT(grids_, 0);
    EXPECT_GT(saves_, 2);
    EXPECT_EQ(prepared_, int(std::size(kPrepared)));
  }
  EXPECT_TRUE(findings_.empty()) << findings_.size() << " findings (printed above)";
}

}  // namespace

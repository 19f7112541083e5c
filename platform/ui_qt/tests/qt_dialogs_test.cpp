// Qt's dialogs and the model's modal forms in the Qt view, offscreen and in
// this process: a modal form holds every other window, the file dialogs
// work on the suite's drives, Qt's own texts and calendars are Japanese.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCalendarWidget>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <vector>

#include "platform/text/unicode.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/grid.h"
#include "platform/ui/tests/sample_forms.h"
#include "platform/ui_qt/run_program.h"
#include "platform/ui_qt/system_dialogs.h"
#include "testkit/qt_view.h"
#include "testkit/temp_drive.h"

namespace {

QWidget* TopLevel(const char* objectName) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == objectName && w->isVisible()) return w;
  return nullptr;
}

// What a person does while a dialog waits: each step runs from the loop
// the dialog waits in, again every 10 ms until it says it is done.
class Person {
 public:
  void Then(std::function<bool()> step) { steps_.push_back(std::move(step)); }
  void Start() { QTimer::singleShot(0, &context_, [this] { Next(); }); }
  bool Finished() const { return steps_.empty(); }

 private:
  // The next round is due before a step runs: a step that opens a box of
  // its own waits in that box's loop, where the following step answers it.
  void Next() {
    if (steps_.empty() || ++tries_ > 500) return;
    QTimer::singleShot(10, &context_, [this] { Next(); });
    std::function<bool()> step = std::move(steps_.front());
    steps_.pop_front();
    if (step()) tries_ = 0;
    else steps_.push_front(std::move(step));
  }
  std::deque<std::function<bool()>> steps_;
  int tries_ = 0;
  QObject context_;  // its timers go with it
};

template <typename T>
T* Modal() {
  return qobject_cast<T*>(QApplication::activeModalWidget());
}

// A person's click on a drive of the file dialog's side bar; false when the
// bar does not list it.
bool ClickDrive(QFileDialog* dialog, const char* drive) {
  auto* bar = dialog->findChild<QListWidget*>("bx41drives");
  QListWidgetItem* item = bar ? bar->findItems(drive, Qt::MatchExactly).value(0) : nullptr;
  if (!item) return false;
  QTest::mouseClick(bar->viewport(), Qt::LeftButton, {}, bar->visualItemRect(item).center());
  return true;
}

TEST(QtModal, AModalFormHoldsTheMainWindowUntilItReturns) {
  ui::Application app(testkit::MakeQtBackend());
  ui_sample::CreateForms(app);
  auto& main = static_cast<ui_sample::TMainForm&>(*app.MainForm());
  main.Show();
  QWidget* top = TopLevel("TMainForm");
  ASSERT_NE(top, nullptr);
  Person person;
  bool heldOff = false;
  person.Then([&] {
    QWidget* dialog = QApplication::activeModalWidget();
    if (!dialog || dialog->objectName() != "TSubDialog") return false;
    EXPECT_EQ(dialog->windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(QGuiApplication::modalWindow(), dialog->windowHandle());
    // A click on the main window's button, as the window system delivers
    // it, and a close request to that window.
    auto* show = top->findChild<QPushButton*>("Bshow");
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, show->mapTo(top, show->rect().center()));
    QCloseEvent close;
    QApplication::sendEvent(top, &close);
    return true;
  });
  person.Then([&] {
    heldOff = top->isVisible() && !app.Terminated() && Modal<QWidget>() != nullptr &&
              app.Messages().empty();  // Bshow shows a message box when it runs
    static_cast<ui_sample::TSubDialog*>(app.FindForm(u"TSubDialog"))->Bcancel.UserClick();
    return true;
  });
  person.Start();
  main.Bopen.UserClick();
  EXPECT_TRUE(person.Finished());
  EXPECT_TRUE(heldOff);
  EXPECT_FALSE(app.Terminated());
  EXPECT_EQ(main.events.back(), u"dialog=2:");
  // Without the dialog the same close request ends the program.
  QCloseEvent close;
  QApplication::sendEvent(top, &close);
  for (int i = 0; i < 20 && !app.Terminated(); ++i) QCoreApplication::processEvents();
  EXPECT_TRUE(app.Terminated());
}

class TSaveForm : public ui::Form {
 public:
  explicit TSaveForm(ui::Application& app) : ui::Form(app, u"TSaveForm") { SetBounds(0, 0, 400, 300); }
  ui::SaveDialog SaveDialog1{this, u"SaveDialog1"};
  ui::OpenDialog OpenDialog1{this, u"OpenDialog1"};
};

class QtFileDialogTest : public ::testing::Test {
 protected:
  QtFileDialogTest() : app(testkit::MakeQtBackend()) {
    drive.WriteBytes(u"D:\\BX41\\Data\\old.csv", "old");
    form = &app.CreateForm<TSaveForm>();
    form->Show();
  }
  // Types `text` into the open file dialog's name field and presses Enter.
  static bool TypeName(const QString& text, QString* startFolder = nullptr, QString* startName = nullptr) {
    auto* dialog = Modal<QFileDialog>();
    if (!dialog) return false;
    auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
    if (!edit) return false;
    if (startFolder) *startFolder = dialog->directory().absolutePath();
    if (startName) *startName = edit->text();
    dialog->activateWindow();
    if (!QTest::qWaitForWindowActive(dialog, 1000)) return false;
    edit->setFocus();
    QWidget* typing = QApplication::focusWidget();
    if (typing != edit) return false;
    edit->selectAll();
    QTest::keyClick(typing, Qt::Key_Backspace);
    QTest::keyClicks(typing, text);
    QTest::keyClick(typing, Qt::Key_Return);
    return true;
  }
  // A person's answer to the refusal over the dialog: what it says, then Enter.
  static std::function<bool()> AnswerBox(std::vector<QString>& said) {
    return [&said] {
      auto* box = Modal<QMessageBox>();
      if (!box) return false;
      said.push_back(box->text());
      QTest::keyClick(box, Qt::Key_Return);
      return true;
    };
  }
  // The dialog still up after the refusals, then cancelled.
  static std::function<bool()> CancelStillUp(bool& stillUp) {
    return [&stillUp] {
      auto* dialog = Modal<QFileDialog>();
      if (!dialog) return false;
      stillUp = true;
      dialog->reject();
      return true;
    };
  }
  testkit::TempDrive drive;
  ui::Application app;
  TSaveForm* form = nullptr;
};

TEST_F(QtFileDialogTest, ASaveGivesTheDrivePathOfTheChosenFile) {
  const std::filesystem::path data = drive.Host(u"D:\\BX41\\Data");
  const struct {
    QString typed;
    std::u16string expected;
  } kCases[] = {
      {QString::fromStdString((data / "x.csv").string()), u"D:\\BX41\\Data\\x.csv"},
      {QString::fromStdString((drive.Host(u"C:\\") / "y").string()), u"C:\\y.txt"},  // the default extension
      {QStringLiteral("D:\\BX41\\w.csv"), u"D:\\BX41\\w.csv"},                     // typed the Windows way
  };
  for (const auto& c : kCases) {
    auto& d = form->SaveDialog1;
    d.SetInitialDir(u"D:\\BX41\\Data");
    d.SetFileName(u"tosyo.txt");
    d.SetDefaultExt(u"txt");
    QString folder, preset;
    Person person;
    person.Then([&] { return TypeName(c.typed, &folder, &preset); });
    person.Start();
    ASSERT_TRUE(d.Execute()) << c.typed.toStdString();
    EXPECT_EQ(d.FileName(), c.expected) << c.typed.toStdString();
    EXPECT_EQ(folder.toStdString(), std::filesystem::canonical(data).string());
    EXPECT_EQ(preset, "tosyo.txt");
  }
}

TEST_F(QtFileDialogTest, AFileOutsideTheDrivesIsRefusedInTheDialogNamingThem) {
  const std::filesystem::path outside = drive.Root() / "elsewhere";
  std::filesystem::create_directories(outside);
  for (ui::FileDialog* d : {static_cast<ui::FileDialog*>(&form->SaveDialog1), static_cast<ui::FileDialog*>(&form->OpenDialog1)}) {
    std::filesystem::path file = outside / "old.csv";
    std::FILE* f = std::fopen(file.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    d->SetFileName(u"");
    std::vector<QString> said;
    bool stillUp = false;
    Person person;
    person.Then([&] { return TypeName(QString::fromStdString(file.string())); });
    person.Then(AnswerBox(said));
    person.Then(CancelStillUp(stillUp));
    person.Start();
    EXPECT_FALSE(d->Execute());
    EXPECT_TRUE(stillUp);
    EXPECT_EQ(d->FileName(), u"");
    ASSERT_EQ(said.size(), 1u);
    EXPECT_TRUE(said[0].contains("D:")) << said[0].toStdString();
    EXPECT_TRUE(said[0].contains("C:")) << said[0].toStdString();
  }
  // An existing file on a drive opens.
  Person person;
  person.Then([&] { return TypeName(QString::fromStdString(drive.Host(u"D:\\BX41\\Data\\old.csv").string())); });
  person.Start();
  ASSERT_TRUE(form->OpenDialog1.Execute());
  EXPECT_EQ(form->OpenDialog1.FileName(), u"D:\\BX41\\Data\\old.csv");
}

// The side bar lists the mapped drives by their names and opens one at a
// click; the list's sizes and dates are as a Japanese Windows shows them.
TEST_F(QtFileDialogTest, TheSideBarListsTheDrivesByLetterAndTheListSpeaksJapanese) {
  const std::filesystem::path share = drive.AddDrive(u"\\\\srv\\tosyo");
  drive.AddDrive(u"E:", false);  // a drive not plugged in
  drive.WriteBytes(u"D:\\BX41\\Data\\big.csv", std::string(3000, 'x'));
  auto& d = form->SaveDialog1;
  d.SetInitialDir(u"D:\\BX41\\Data");
  QStringList names, enabled;
  QString opened, chosenAtStart, size, date;
  Person person;
  person.Then([&] {
    auto* dialog = Modal<QFileDialog>();
    if (!dialog) return false;
    auto* bar = dialog->findChild<QListWidget*>("bx41drives");
    if (!bar || !bar->isVisible()) return false;
    for (int i = 0; i < bar->count(); ++i) {
      names << bar->item(i)->text();
      if (bar->item(i)->flags() & Qt::ItemIsEnabled) enabled << bar->item(i)->text();
      if (bar->item(i)->isSelected()) chosenAtStart = bar->item(i)->text();
    }
    return true;
  });
  person.Then([&] {
    // The list has read the folder: its sizes and dates.
    auto* dialog = Modal<QFileDialog>();
    auto* list = dialog ? dialog->findChild<QTreeView*>("treeView") : nullptr;
    if (!list) return false;
    QAbstractItemModel* m = list->model();
    for (int r = 0; r < m->rowCount(list->rootIndex()); ++r)
      if (m->index(r, 0, list->rootIndex()).data().toString() == "big.csv") {
        size = m->index(r, 1, list->rootIndex()).data().toString();
        date = m->index(r, 3, list->rootIndex()).data().toString();
      }
    return !size.isEmpty();
  });
  person.Then([&] {
    auto* dialog = Modal<QFileDialog>();
    if (!ClickDrive(dialog, "C:")) return true;
    opened = dialog->directory().absolutePath();
    dialog->reject();
    return true;
  });
  person.Start();
  EXPECT_FALSE(d.Execute());
  EXPECT_EQ(names, QStringList({"C:", "D:", "\\\\srv\\tosyo", "E:"}));
  EXPECT_EQ(enabled, QStringList({"C:", "D:", "\\\\srv\\tosyo"}));
  EXPECT_EQ(chosenAtStart, "D:");
  EXPECT_EQ(opened.toStdString(), std::filesystem::canonical(drive.Host(u"C:\\")).string());
  EXPECT_EQ(size, "3 KB");
  EXPECT_TRUE(QRegularExpression("^20[0-9][0-9]/[01][0-9]/[0-3][0-9] [0-9]+:[0-5][0-9]$").match(date).hasMatch())
      << date.toStdString();
  (void)share;
}

// The list's headings and its texts (the type above all) show whole in
// their columns at the dialog's size, all four columns side by side, in a
// folder of files of several types and a folder: measured as the view
// draws them, and pictured when BX41_GALLERY names a folder.
TEST_F(QtFileDialogTest, TheListsHeadingsAndTypesShowWholeAtTheDialogsSize) {
  drive.WriteBytes(u"D:\\BX41\\Data\\notes.txt", "a note");
  drive.WriteBytes(u"D:\\BX41\\Data\\list.xlsx", "PK");
  drive.WriteBytes(u"D:\\BX41\\Data\\page.html", "<html></html>");
  drive.WriteBytes(u"D:\\BX41\\Data\\Sub\\x.csv", "x");
  auto& d = form->OpenDialog1;
  d.SetInitialDir(u"D:\\BX41\\Data");
  d.SetFilter(u"すべて|*.*");
  std::vector<std::string> cut;
  QStringList headings, types;
  int rows = 0, right = 0, room = 0;
  const auto measure = [&] {
    auto* dialog = Modal<QFileDialog>();
    auto* list = dialog ? dialog->findChild<QTreeView*>("treeView") : nullptr;
    if (!list || !list->isVisible()) return false;
    QAbstractItemModel* m = list->model();
    const QModelIndex root = list->rootIndex();
    if (m->rowCount(root) < 5) return false;
    QHeaderView* header = list->header();
    QStyle* style = list->style();
    cut.clear();
    headings.clear();
    types.clear();
    rows = m->rowCount(root);
    const int headMargin = 2 * style->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    const int itemMargin = 2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
    for (int c = 0; c < header->count(); ++c) {
      const QString heading = m->headerData(c, Qt::Horizontal).toString();
      headings << heading;
      int need = QFontMetrics(header->font()).horizontalAdvance(heading) + headMargin;
      if (header->isSortIndicatorShown() && header->sortIndicatorSection() == c)
        need += style->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, header) + headMargin / 2;
      if (need > header->sectionSize(c))
        cut.push_back(heading.toStdString() + " (" + std::to_string(need) + " in " + std::to_string(header->sectionSize(c)) + ")");
      for (int r = 0; r < rows && c > 0; ++r) {
        const QString text = m->index(r, c, root).data().toString();
        if (c == 2) types << text;
        const int wide = QFontMetrics(list->font()).horizontalAdvance(text) + itemMargin;
        if (wide > header->sectionSize(c))
          cut.push_back(text.toStdString() + " (" + std::to_string(wide) + " in " + std::to_string(header->sectionSize(c)) + ")");
      }
    }
    right = header->sectionPosition(header->count() - 1) + header->sectionSize(header->count() - 1);
    room = list->viewport()->width();
    if (const char* g = std::getenv("BX41_GALLERY"); g && *g) {
      std::filesystem::create_directories(g);
      dialog->grab().save(QString::fromUtf8(g) + "/file-dialog-list.png");
    }
    dialog->reject();
    return true;
  };
  Person person;
  // Once the folder's types are read (the list fills from the loop).
  person.Then([&] {
    auto* dialog = Modal<QFileDialog>();
    auto* list = dialog ? dialog->findChild<QTreeView*>("treeView") : nullptr;
    if (!list || list->model()->rowCount(list->rootIndex()) < 5) return false;
    for (int r = 0; r < 5; ++r)
      if (list->model()->index(r, 2, list->rootIndex()).data().toString().isEmpty()) return false;
    return true;
  });
  // What a person sees a moment later.
  person.Then(measure);
  person.Start();
  EXPECT_FALSE(d.Execute());
  EXPECT_TRUE(person.Finished());
  EXPECT_EQ(rows, 5);
  ASSERT_EQ(headings.size(), 4);
  EXPECT_EQ(headings[2], QString::fromUtf8("タイプ"));
  EXPECT_EQ(cut, std::vector<std::string>{}) << types.join('|').toStdString();
  EXPECT_LE(right, room) << "every column side by side in the list";
  EXPECT_TRUE(types.contains(QString::fromUtf8("ファイル フォルダー"))) << types.join('|').toStdString();
}

// The "look in" box names the folder shown by its drive path, never by the
// host folder behind it: at the start, after a choice in the box (a key on
// it), a folder typed on a share and a drive chosen in the side bar, whose
// root has no folder above it on the drives.
TEST_F(QtFileDialogTest, TheLookInBoxNamesTheFolderByItsDrivePath) {
  const std::filesystem::path share = drive.AddDrive(u"\\\\srv\\tosyo");
  std::filesystem::create_directories(share / "sub");
  auto& d = form->SaveDialog1;
  d.SetInitialDir(u"D:\\BX41\\Data");
  d.SetFileName(u"");
  struct Seen {
    QString box, folder, drive;
    QStringList items;
    bool upEnabled = false;
  };
  std::vector<Seen> seen;
  QStringList hostTexts;
  bool qtBoxShown = true;
  const std::string hostRoot = drive.Root().string();
  const auto look = [&] {
    auto* dialog = Modal<QFileDialog>();
    auto* box = dialog ? dialog->findChild<QComboBox*>("bx41lookin") : nullptr;
    if (!box || !box->isVisible()) return false;
    Seen s{box->currentText(), dialog->directory().absolutePath(), {}, {}, false};
    for (QListWidgetItem* item : dialog->findChild<QListWidget*>("bx41drives")->selectedItems()) s.drive = item->text();
    for (int i = 0; i < box->count(); ++i) s.items << box->itemText(i);
    if (auto* up = dialog->findChild<QWidget*>("toParentButton")) s.upEnabled = up->isEnabled();
    qtBoxShown = dialog->findChild<QComboBox*>("lookInCombo")->isVisible();
    // No text a person sees names a host folder.
    for (auto* c : dialog->findChildren<QComboBox*>())
      if (c->isVisible() && c->currentText().contains(QString::fromStdString(hostRoot))) hostTexts << c->currentText();
    for (auto* e : dialog->findChildren<QLineEdit*>())
      if (e->isVisible() && e->text().contains(QString::fromStdString(hostRoot))) hostTexts << e->text();
    for (auto* l : dialog->findChildren<QLabel*>())
      if (l->isVisible() && l->text().contains(QString::fromStdString(hostRoot))) hostTexts << l->text();
    seen.push_back(s);
    return true;
  };
  Person person;
  person.Then(look);
  person.Then([&] {
    // Down on the box chooses its next line, the folder above.
    auto* dialog = Modal<QFileDialog>();
    auto* box = dialog->findChild<QComboBox*>("bx41lookin");
    // Each in a round of its own: a wait here would run the next step inside it.
    if (!dialog->isActiveWindow()) {
      dialog->activateWindow();
      return false;
    }
    box->setFocus();
    if (QApplication::focusWidget() != box) return false;
    // Again in the next round if the stroke went astray (a loaded machine).
    if (box->currentIndex() == 0) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    return dialog->directory().absolutePath() != seen[0].folder;
  });
  person.Then(look);
  person.Then([&] { return TypeName("\\\\srv\\tosyo\\sub"); });
  person.Then([&] { return Modal<QFileDialog>()->directory().absolutePath().endsWith("/sub") && look(); });
  person.Then([&] {
    ClickDrive(Modal<QFileDialog>(), "C:");
    return true;
  });
  person.Then(look);
  bool cancelled = false;
  person.Then(CancelStillUp(cancelled));
  person.Start();
  EXPECT_FALSE(d.Execute());
  EXPECT_TRUE(cancelled);
  EXPECT_FALSE(qtBoxShown) << "Qt's own box names host folders";
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0].box, "D:\\BX41\\Data");
  EXPECT_EQ(seen[0].drive, "D:");
  EXPECT_EQ(seen[0].items, QStringList({"D:\\BX41\\Data", "D:\\BX41", "D:\\", "C:\\", "\\\\srv\\tosyo"}));
  EXPECT_TRUE(seen[0].upEnabled);
  EXPECT_EQ(seen[1].box, "D:\\BX41");
  EXPECT_EQ(seen[1].folder.toStdString(), std::filesystem::canonical(drive.Host(u"D:\\BX41")).string());
  EXPECT_EQ(seen[2].box, "\\\\srv\\tosyo\\sub");
  EXPECT_EQ(seen[2].drive, "\\\\srv\\tosyo") << "the side bar's drive follows";
  EXPECT_EQ(seen[2].items, QStringList({"\\\\srv\\tosyo\\sub", "\\\\srv\\tosyo", "C:\\", "D:\\"}));
  EXPECT_EQ(seen[3].box, "C:\\");
  EXPECT_FALSE(seen[3].upEnabled) << "up from a drive's root leaves the drives";
  EXPECT_TRUE(hostTexts.isEmpty()) << hostTexts.join('|').toStdString();
}

// A name with a wildcard filters the list and names no file; a name no
// Windows drive holds is refused in the dialog, which stays up.
TEST_F(QtFileDialogTest, AWildcardFiltersTheListAndANameNoDriveHoldsIsRefused) {
  drive.WriteBytes(u"D:\\BX41\\Data\\a.txt", "a");
  drive.WriteBytes(u"D:\\BX41\\Data\\b.txt", "b");
  for (ui::FileDialog* d : {static_cast<ui::FileDialog*>(&form->SaveDialog1), static_cast<ui::FileDialog*>(&form->OpenDialog1)}) {
    SCOPED_TRACE(d->Name() == u"SaveDialog1" ? "save" : "open");
    d->SetInitialDir(u"D:\\BX41\\Data");
    d->SetFileName(u"");
    d->SetFilter(u"CSV|*.csv");
    QStringList listed;
    std::vector<QString> refusals;
    bool stillUp = false;
    Person person;
    person.Then([&] { return TypeName("*.txt"); });
    person.Then([&] {
      auto* dialog = Modal<QFileDialog>();
      auto* list = dialog ? dialog->findChild<QTreeView*>("treeView") : nullptr;
      if (!list) return false;
      QAbstractItemModel* m = list->model();
      listed.clear();
      for (int r = 0; r < m->rowCount(list->rootIndex()); ++r) listed << m->index(r, 0, list->rootIndex()).data().toString();
      listed.sort();
      return listed == QStringList({"a.txt", "b.txt"});
    });
    for (const QString& bad : {QStringLiteral("a<b.txt"), QStringLiteral("a|b.txt"), QStringLiteral("D:\\BX41\\\"q\".txt")}) {
      person.Then([bad] { return TypeName(bad); });
      person.Then(AnswerBox(refusals));
    }
    person.Then(CancelStillUp(stillUp));
    person.Start();
    EXPECT_FALSE(d->Execute());
    EXPECT_TRUE(person.Finished());
    EXPECT_EQ(listed, QStringList({"a.txt", "b.txt"}));
    ASSERT_EQ(refusals.size(), 3u);
    for (const QString& r : refusals) EXPECT_EQ(r, ui_qt::InvalidNameMessage());
    EXPECT_TRUE(stillUp);
    EXPECT_EQ(d->FileName(), u"");
    EXPECT_FALSE(drive.Exists(u"D:\\BX41\\Data\\*.txt"));
  }
}

class TCalendarForm : public ui::Form {
 public:
  explicit TCalendarForm(ui::Application& app) : ui::Form(app, u"TCalendarForm") {
    SetBounds(0, 0, 400, 300);
    MCday.SetBounds(8, 8, 260, 200);
    MCday.SetDate({2026, 12, 16});
  }
  ui::MonthCalendar MCday{this, u"MCday"};
};

TEST(QtJapanese, QtsOwnDialogsAndCalendarsSpeakJapanese) {
  testkit::TempDrive drive;
  ui::Application app(testkit::MakeQtBackend());
  auto& form = app.CreateForm<TCalendarForm>();
  form.Show();
  QWidget* top = TopLevel("TCalendarForm");
  ASSERT_NE(top, nullptr);
  auto* calendar = top->findChild<QCalendarWidget*>("MCday");
  ASSERT_NE(calendar, nullptr);
  auto* month = calendar->findChild<QToolButton*>("qt_calendar_monthbutton");
  ASSERT_NE(month, nullptr);
  EXPECT_EQ(month->text(), QString::fromUtf8("12月"));
  EXPECT_EQ(calendar->locale().dayName(1, QLocale::ShortFormat), QString::fromUtf8("月"));

  ui::SaveDialog save(&form, u"SaveDialog1");
  QStringList buttons, labels;
  Person person;
  person.Then([&] {
    auto* dialog = Modal<QFileDialog>();
    if (!dialog) return false;
    for (auto* b : dialog->findChildren<QPushButton*>()) buttons << b->text();
    for (auto* l : dialog->findChildren<QLabel*>()) labels << l->text();
    dialog->reject();
    return true;
  });
  person.Start();
  EXPECT_FALSE(save.Execute());
  EXPECT_TRUE(buttons.contains(QString::fromUtf8("キャンセル"))) << buttons.join('|').toStdString();
  EXPECT_TRUE(buttons.filter(QString::fromUtf8("保存")).size() == 1) << buttons.join('|').toStdString();
  EXPECT_TRUE(labels.filter(QString::fromUtf8("ファイル名")).size() == 1) << labels.join('|').toStdString();
  EXPECT_TRUE(labels.filter("File name").isEmpty());
}

class TGridForm : public ui::Form {
 public:
  explicit TGridForm(ui::Application& app) : ui::Form(app, u"TGridForm") {
    SetBounds(0, 0, 400, 300);
    SGlist.SetBounds(8, 8, 300, 200);
    SGlist.SetColCount(2);
    SGlist.SetRowCount(100);
    SGlist.SetFixedCols(0);
    SGlist.SetRowSelect(true);
    SGlist.SetDefaultRowHeight(18);
    SGlist.SetCell(0, 0, u"番号");
    for (int r = 1; r < 100; ++r) SGlist.SetCell(0, r, text::FromUtf8(std::to_string(r)));
    SGlist.SetKeysClick(false);
    SGlist.OnClick = [this] { ++clicks; };
    Bnext.SetBounds(8, 220, 80, 30);
  }
  ui::StringGrid SGlist{this, u"SGlist"};
  ui::Button Bnext{this, u"Bnext"};
  int clicks = 0;
};

// The form shown and drawn; its grid's view, or null.
QTableView* ShownGrid(TGridForm& form) {
  form.Show();
  QWidget* top = TopLevel("TGridForm");
  if (!top) return nullptr;
  auto* table = top->findChild<QTableView*>("SGlist");
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  return table;
}

TEST(QtGrid, FixedRowsStayTheTopRowIsTheScrollAndKeysMoveWithoutClickingOrTrappingTab) {
  ui::Application app(testkit::MakeQtBackend());
  auto& form = app.CreateForm<TGridForm>();
  QTableView* table = ShownGrid(form);
  ASSERT_NE(table, nullptr);
  // A handler's top row scrolls the view; the heading row stays over it.
  form.SGlist.SetTopRow(30);
  EXPECT_EQ(table->verticalScrollBar()->value(), 29);
  auto* fixed = table->findChild<QTableView*>("bx41fixedrows");
  ASSERT_NE(fixed, nullptr);
  EXPECT_TRUE(fixed->isVisible());
  EXPECT_EQ(fixed->geometry().top(), table->viewport()->geometry().top());
  EXPECT_EQ(fixed->rowAt(2), 0);
  EXPECT_EQ(table->rowAt(fixed->height() + 2), 30);  // the first row below the heading
  // The view's scroll (the wheel, the bar) is the top row.
  table->verticalScrollBar()->setValue(10);
  EXPECT_EQ(form.SGlist.TopRow(), 11);
  // The arrow keys move the current row, without a click, and scroll it into sight.
  form.SGlist.UserSelectRow(11);
  EXPECT_EQ(form.clicks, 1);
  table->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(table->window(), 1000));
  table->setFocus();
  ASSERT_EQ(QApplication::focusWidget(), table);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
  EXPECT_EQ(form.SGlist.Row(), 10);
  EXPECT_EQ(form.SGlist.TopRow(), 10);
  EXPECT_EQ(form.clicks, 1);
  // Tab leaves the grid.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_NE(QApplication::focusWidget(), table);
}

// A grid of cells wider than its window: the current cell moved by Right
// and End comes into sight whole, Home takes it back to the far left, and
// a handler's left column scrolls the view sideways.
TEST(QtGrid, TheCurrentCellComesIntoSightSidewaysAndTheLeftColumnIsTheScroll) {
  ui::Application app(testkit::MakeQtBackend());
  auto& form = app.CreateForm<TGridForm>();
  ui::StringGrid& g = form.SGlist;
  g.SetRowSelect(false);
  g.SetColCount(12);
  g.SetDefaultColWidth(80);
  QTableView* table = ShownGrid(form);
  ASSERT_NE(table, nullptr);
  const auto whole = [table](int c) {
    const int x = table->columnViewportPosition(c);
    return x >= 0 && x + table->columnWidth(c) <= table->viewport()->width();
  };
  g.SetLeftCol(5);
  EXPECT_EQ(table->horizontalScrollBar()->value(), 5);
  EXPECT_EQ(table->columnAt(0), 5);
  g.SetLeftCol(0);
  EXPECT_EQ(table->horizontalScrollBar()->value(), 0);
  table->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(table->window(), 1000));
  table->setFocus();
  ASSERT_EQ(QApplication::focusWidget(), table);
  g.UserSelectCell(0, 3);
  for (int c = 1; c < 12; ++c) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    EXPECT_EQ(g.Col(), c);
    EXPECT_TRUE(whole(c)) << "column " << c;
  }
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home);
  EXPECT_EQ(g.Col(), 0);
  EXPECT_TRUE(whole(0));
  EXPECT_EQ(g.LeftCol(), 0);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
  EXPECT_EQ(g.Col(), 11);
  EXPECT_TRUE(whole(11));
  EXPECT_EQ(g.Row(), 3);
}

// A message box's caption is the program's title and is shown whole: a
// short text does not make the box narrower than its title bar needs.
TEST(QtMessageBox, TheCaptionIsShownWholeBesideTheFramesButtons) {
  ui::Application app(testkit::MakeQtBackend());
  auto& form = app.CreateForm<TCalendarForm>();
  form.Show();
  // The room the view keeps for the frame's buttons and the title's margins.
  constexpr int kFrameRoom = 140;
  const auto widthFor = [&](const std::u16string& caption) {
    int width = 0;
    Person person;
    person.Then([&] {
      auto* box = Modal<QMessageBox>();
      if (!box || !box->isVisible()) return false;
      width = box->width();
      box->accept();
      return true;
    });
    person.Start();
    app.MessageBox(u"済", caption, ui::Buttons::kOk, ui::Icon::kInformation);
    return width;
  };
  QFont title = QApplication::font();
  title.setPointSize(11);
  const int shortBox = widthFor(u"a");
  for (const std::u16string caption : {u"bx41syosiconvert32", u"BibriumV4.1  蔵書資料の一括変換（旧版データ）"}) {
    SCOPED_TRACE(text::ToUtf8(caption));
    const int need = QFontMetrics(title).horizontalAdvance(QString::fromStdU16String(caption)) + kFrameRoom;
    const int width = widthFor(caption);
    EXPECT_GE(width, need);
    EXPECT_GT(width, shortBox) << "the caption does not widen the box";
  }
}

}  // namespace

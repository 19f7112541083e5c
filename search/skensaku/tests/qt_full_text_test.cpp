// The search window under the Qt view, offscreen and in this process, on a
// drive of block files (every search here lists hits, so no message box
// waits for an answer): a person switches to the full-text mode and types
// a phrase, opens the classification panel from the menu bar and types a
// number, and replaces a key of the key list.
#include <gtest/gtest.h>

#include <QApplication>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <filesystem>

#include "platform/proc/command_line.h"
#include "platform/text/codec.h"
#include "platform/ui_qt/run_program.h"
#include "runtime/records/catalogue_records.h"
#include "runtime/records/control_record.h"
#include "runtime/files/tagged_fields.h"
#include "search/skensaku/main_form.h"
#include "testkit/qt_view.h"
#include "testkit/temp_drive.h"

namespace search::skensaku {
namespace {

// The length is passed with the pointer because a string view need not end in a null character.
QString QText(std::u16string_view s) { return QString::fromUtf16(s.data(), qsizetype(s.size())); }

// Each test runs on its own drive, application and window. The constructor writes the folders,
// settings and records first, then sets the arguments and creates the form, so whatever the form
// reads at its start is already there.
class QtFullText : public ::testing::Test {
 protected:
  QtFullText() {
    for (std::u16string_view folder : {u"D:\\BXGYO\\BXI", u"D:\\BXGYO\\HAITA41", u"D:\\BXGYO\\BXLGS41", u"C:\\BX41LENV",
                                       u"D:\\BXRUIGO", u"D:\\BXDAT\\BXZFLAG41", u"D:\\BXDAT\\ZBDATA41",
                                       u"D:\\BXDAT\\ZLDATA41"})
      std::filesystem::create_directories(drive.Host(folder));
    drive.WriteBytes(u"D:\\BXGYO\\BXI\\bxsysenv41.txt", "3,0,1\r\n7,1\r\n9,1\r\n");
    // The count follows the highest number, 9, although five records are written below. Numbers 4,
    // 5, 6 and 8 stay empty, so the searches have to pass over gaps.
    runtime::WriteControlRecord({.recordCount = 9, .lastRegistrationNumber = 9, .highestBlockIndex = 0});
    // The values decide the hit counts below: two titles hold java in different case and width,
    // and three classifications contain 48. The leading 1 of a title is not part of the title
    // shown in the list.
    for (auto [n, title, cls] : {std::tuple{1, u"1数の本", u"480"}, {2, u"1旅", u"548.2"}, {3, u"1星の図鑑", u"913"}, {7, u"1Java入門", u"007"},
                                 {9, u"1ＪＡＶＡの本", u"748"}})
      EXPECT_EQ(runtime::WriteBibRecord(n, runtime::RecordTextBuilder(n).Add(u"T", title).Add(u"b", cls).Text()), 0);
    const char* args[] = {"bx41skensaku", "23"};
    proc::SetArguments(2, args);
    app = testkit::MakeQtApplication();
    form = &app->CreateForm<TMainForm>();
    form->Show();
    top = testkit::QtWindow("TMainForm");
  }
  template <typename W>
  W* Widget(const char* name) {
    // A null result means there is no window or no child of that type and name. Hidden children
    // are found too, which lets the tests hold a panel before it opens.
    return top ? top->findChild<W*>(name) : nullptr;
  }
  // Types the text as a person does: keys for ASCII, the input method's
  // commit for Japanese.
  static void Type(QLineEdit* edit, std::u16string_view text) {
    // One character outside ASCII sends the whole text through the input method, so a mixed phrase
    // arrives in a single commit.
    bool ascii = true;
    for (char16_t c : text) ascii = ascii && c < 0x80;
    if (ascii) {
      QTest::keyClicks(edit, QText(text));
    } else {
      QInputMethodEvent commit;
      commit.setCommitString(QText(text));
      // sendEvent delivers before it returns and does not take ownership, so the event can live on
      // the stack.
      QCoreApplication::sendEvent(edit, &commit);
    }
  }
  // Clicks the field, types the text and presses Enter.
  void TypeAndEnter(QLineEdit* edit, std::u16string_view text) {
    QTest::mouseClick(edit, Qt::LeftButton);
    Type(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
  }
  int Rows(const char* list) {
    auto* view = Widget<QListView>(list);
    // A missing list gives -1, not 0, so a check for an emptied list cannot pass because the list
    // was not found.
    return view && view->model() ? view->model()->rowCount() : -1;
  }

  // Members are destroyed in reverse order, so the application and its form go while the drive
  // still exists.
  testkit::TempDrive drive;
  std::unique_ptr<ui::Application> app;
  TMainForm* form = nullptr;
  QWidget* top = nullptr;
};

TEST_F(QtFullText, TheFullTextModeIsChosenAndAPhraseTyped) {
  auto* fullText = Widget<QRadioButton>("RBzenbun");
  auto* caption = Widget<QLabel>("Lkenmode");
  auto* keyword = Widget<QLineEdit>("Ekeyword");
  ASSERT_TRUE(fullText && caption && keyword);
  QTest::mouseClick(fullText, Qt::LeftButton);
  // Typing waits for the caption to change, so the phrase is searched in the new mode.
  ASSERT_TRUE(testkit::WaitForQt([&] { return caption->text().startsWith(QString::fromUtf8("全文検索/")); }));
  TypeAndEnter(keyword, u"java");
  // Records 7 (Java入門) and 9 (ＪＡＶＡの本) both match the typed java: letter case and full width make
  // no difference.
  ASSERT_TRUE(testkit::WaitForQt([&] { return Rows("LBitiran") == 2; }));
  EXPECT_EQ(Widget<QLabel>("Lhitnum")->text(), QString("2"));
  EXPECT_FALSE(Widget<QWidget>("PBzenbun")->isVisible());
}

TEST_F(QtFullText, TheClassificationPanelFromTheMenuBar) {
  QMenuBar* bar = top->findChild<QMenuBar*>();
  ASSERT_NE(bar, nullptr);
  QAction* item = nullptr;
  for (QAction* a : bar->actions())
    if (a->text() == QString::fromUtf8("分類番号で検索")) item = a;
  ASSERT_NE(item, nullptr);
  // A menu bar item is an action and not a widget, so the click is aimed at the centre of its
  // rectangle within the bar.
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(item).center());
  auto* panel = Widget<QWidget>("Pbunrui");
  ASSERT_TRUE(testkit::WaitForQt([&] { return panel->isVisible(); }));
  // The full-width ４８ goes through the input method and must match half-width digits anywhere in
  // the number: 480 (record 1), 548.2 (record 2) and 748 (record 9) give the three rows.
  TypeAndEnter(Widget<QLineEdit>("Ebunrui"), u"４８");
  ASSERT_TRUE(testkit::WaitForQt([&] { return Rows("LBitiran") == 3; }));
  EXPECT_EQ(form->LBitiran.Item(2), u"100,000009,ＪＡＶＡの本");

  // Closing the panel also empties the hit list.
  QTest::mouseClick(Widget<QPushButton>("BBbangouclose"), Qt::LeftButton);
  ASSERT_TRUE(testkit::WaitForQt([&] { return !panel->isVisible(); }));
  EXPECT_EQ(Rows("LBitiran"), 0);
}

TEST_F(QtFullText, AKeyIsChosenRetypedAndReplaced) {
  // Full text finds the one record (no detail dialog in this process).
  QTest::mouseClick(Widget<QRadioButton>("RBzenbun"), Qt::LeftButton);
  // The form's own control is read here, so the search starts after the click has reached the form
  // and not just the widget.
  ASSERT_TRUE(testkit::WaitForQt([&] { return form->RBzenbun.Checked(); }));
  TypeAndEnter(Widget<QLineEdit>("Ekeyword"), u"星の図鑑");
  auto* keys = Widget<QListView>("LBkeylist");
  ASSERT_TRUE(keys);
  ASSERT_TRUE(testkit::WaitForQt([&] { return Rows("LBkeylist") == 3; }));
  app->ClearMessages();
  const QRect first = keys->visualRect(keys->model()->index(0, 0));  // 図鑑
  // visualRect answers in viewport coordinates, so the click has to go to the viewport and not to
  // the list view.
  QTest::mouseClick(keys->viewport(), Qt::LeftButton, {}, first.center());
  auto* edit = Widget<QLineEdit>("Ekeyedit");
  ASSERT_TRUE(testkit::WaitForQt([&] { return edit->text() == QString::fromUtf8("図鑑"); }));
  // With the old key selected, the commit replaces 図鑑; otherwise the new text would be added to
  // it.
  edit->selectAll();
  Type(edit, u"あさがお");
  auto* replace = Widget<QPushButton>("Bkeyedit");
  // A disabled button ignores clicks, so the test waits until the retyped key has enabled it.
  ASSERT_TRUE(testkit::WaitForQt([&] { return replace->isEnabled(); }));
  QTest::mouseClick(replace, Qt::LeftButton);
  // The star on the button is the sign that the replacement was made; the list is compared after
  // it. The other two keys must be unchanged.
  ASSERT_TRUE(testkit::WaitForQt([&] { return replace->text() == QString::fromUtf8("*編集"); }));
  EXPECT_EQ(form->LBkeylist.Items().Lines(), (std::vector<std::u16string>{u"あさがお", u"星の", u"星の図鑑"}));
  EXPECT_TRUE(Widget<QPushButton>("Bsaikensaku")->isVisible());
  EXPECT_TRUE(Widget<QPushButton>("Bkeyeditkioku")->isEnabled());
}

}  // namespace
}  // namespace search::skensaku

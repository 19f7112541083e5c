// The sharing-server dialog in the Qt view inside the test process,
// offscreen: a person's clicks on links, buttons, list items and combo
// entries, typing and Enter keys reach the dialog, and the close question
// is answered by clicking its buttons.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "platform/fs/durability.h"
#include "platform/proc/command_line.h"
#include "platform/text/codec.h"
#include "platform/text/unicode.h"
#include "platform/ui_qt/run_program.h"
#include "settings/school/main_form.h"
#include "runtime/files/setting_scramble.h"
#include "settings/files/sharing_problem.h"
#include "settings/school/sharing_admin.h"
#include "settings/school/sharing_transfers.h"
#include "testkit/bytes.h"
#include "testkit/local_server.h"
#include "testkit/temp_drive.h"
#include "testkit/qt_view.h"

namespace settings::school {
namespace {

using testkit::Cp932Lines;

class QtWebkanriDialogTest : public ::testing::Test {
 protected:
  QtWebkanriDialogTest() : QtWebkanriDialogTest(false) {}
  // With the group's FTP server, stopped while the dialog opens; or
  // (`sharedFolder`) the group's lists on the shared folder's drive Y:.
  explicit QtWebkanriDialogTest(bool stoppedFtp, bool sharedFolder = false) {
    for (std::u16string_view folder : {u"D:\\BXGYO\\BXI", u"D:\\BXGYO\\HAITA41", u"D:\\BXGYO\\BXLGS41",
                                       u"D:\\BXGYO\\KIDOU41", u"C:\\BX41LENV"}) {
      std::filesystem::create_directories(drive.Host(folder));
    }
    if (sharedFolder) {
      drive.AddDrive(u"Y:");
      drive.WriteBytes(u"Y:\\env\\user.txt", Cp932Lines({u"12,北小,1,南部"}));
      drive.WriteBytes(u"Y:\\env\\tiiki.txt", Cp932Lines({u"1,南部"}));
      drive.WriteBytes(u"D:\\BXGYO\\BXI\\web_kyouyuu_env.txt", Cp932Lines({u"1,0", u"2,Y"}));
    }
    if (stoppedFtp) {
      drive.WriteBytes(u"D:\\ftp\\area7\\env\\user.txt", Cp932Lines({u"12,北小,1,南部", u"3,東小,1,南部"}));
      ftp = std::make_unique<testkit::LocalFtpServer>(drive.Host(u"D:\\ftp"), "lib", "Pw2024x");
      drive.WriteBytes(u"D:\\BXGYO\\BXI\\web_kyouyuu_env.txt",
                       Cp932Lines({u"1,1", u"11," + ftp->HostPort(), u"12,lib",
                                   u"13," + runtime::ScrambleSetting(u"Pw2024x", 1), u"15,area7"}));
      ftp->Stop();
    }
    drive.WriteBytes(u"C:\\BX41LENV\\bxtanmatu.txt", Cp932Lines({u"1,2"}));
    drive.WriteBytes(u"D:\\BXGYO\\BXI\\school41.txt", Cp932Lines({u"1,7", u"2,西小"}));
    drive.WriteBytes(u"D:\\BXGYO\\BXI\\bxsysenv41.txt", Cp932Lines({u"3,0,5,", u"7,1,", u"9,1,"}));
    drive.WriteBytes(u"D:\\BXGYO\\BXI\\sougotiiki.txt", Cp932Lines({u"1,南部", u"2,北部"}));
    setenv("BX41_OPENER", "true", 1);
    static const char* const kArgs[] = {"bx41school", "14"};
    proc::SetArguments(2, kArgs);
    app = testkit::MakeQtApplication();
    CreateForms(*app);
    app->MainForm()->Show();
    dialog = static_cast<TWebkanriDialog*>(app->FindForm(u"TWebkanriDialog"));
    dialog->Show();
    top = testkit::QtWindow("TWebkanriDialog");
  }
  ~QtWebkanriDialogTest() override {
    answerer.reset();
    app.reset();
  }

  template <class W = QWidget>
  W* Find(const char* name) const {
    return top ? top->findChild<W*>(name) : nullptr;
  }
  bool Settle(const std::function<bool()>& done) {
    return testkit::WaitForQt(done);
  }
  void Click(const char* name) {
    QWidget* w = Find(name);
    ASSERT_NE(w, nullptr) << name;
    QTest::mouseClick(w, Qt::LeftButton);
  }
  // Japanese text arrives as an input method's commit.
  static void Compose(QWidget* w, const char* utf8) {
    QInputMethodEvent commit;
    commit.setCommitString(QString::fromUtf8(utf8));
    QApplication::sendEvent(w, &commit);
  }
  // A person adds school 7, 西小: its number and Return, its name, the add
  // button.
  void AddSchoolSeven() {
    TWebkanriDialog& d = *dialog;
    Click("LaddUser");
    ASSERT_TRUE(Settle([&] { return d.ActiveControl() == &d.Eusernum; }));
    QTest::keyClicks(Find("Eusernum"), "7");
    QTest::keyClick(Find("Eusernum"), Qt::Key_Return);
    ASSERT_TRUE(Settle([&] { return d.ActiveControl() == &d.Eusername; }));
    Compose(Find("Eusername"), "西小");
    ASSERT_TRUE(Settle([&] { return d.Eusername.Text() == u"西小"; }));
    Click("BaddUser");
  }
  // Chooses the combo's entry from its open list by keys.
  void ChooseEntry(const char* combo, int index) {
    auto* box = Find<QComboBox>(combo);
    ASSERT_NE(box, nullptr) << combo;
    box->setFocus();
    box->showPopup();
    QTest::keyClick(box->view(), Qt::Key_Home);
    for (int i = 0; i < index; ++i) QTest::keyClick(box->view(), Qt::Key_Down);
    QTest::keyClick(box->view(), Qt::Key_Return);
  }
  // Every message box is answered by clicking `answer`, else "OK".
  void AnswerBoxes() { answerer = std::make_unique<testkit::QtBoxAnswerer>(shown, [this] { return answer; }); }
  bool WasShown(const std::string& text) const {
    for (const std::string& s : shown)
      if (s == text) return true;
    return false;
  }

  testkit::TempDrive drive;
  std::unique_ptr<testkit::LocalFtpServer> ftp;
  std::unique_ptr<ui::Application> app;
  TWebkanriDialog* dialog = nullptr;
  QWidget* top = nullptr;
  std::vector<std::string> shown;
  QString answer = "OK";
  std::unique_ptr<testkit::QtBoxAnswerer> answerer;
};

// Each half of the dialog shows what it keeps as its title, in the room
// above its controls that no control covers.
TEST_F(QtWebkanriDialogTest, EachHalfShowsItsTitleAboveItsControls) {
  ASSERT_NE(top, nullptr);
  for (auto [name, title] : {std::pair{"Puser", "相互貸借設定（ローカルに保存）"}, std::pair{"Pweb", "WEB運用設定（ローカルに保存）"}}) {
    SCOPED_TRACE(name);
    QWidget* panel = Find(name);
    ASSERT_NE(panel, nullptr);
    const QString text = QString::fromUtf8(title);
    const QRect place(8, 4, panel->fontMetrics().horizontalAdvance(text), panel->fontMetrics().height());
    for (QWidget* c : panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      if (!c->isVisible()) continue;
      if (auto* label = qobject_cast<QLabel*>(c); label && label->text() == text) continue;  // the title itself
      EXPECT_FALSE(c->geometry().intersects(place)) << c->objectName().toStdString() << " covers the title";
    }
    const QImage drawn = panel->grab().toImage();
    int ink = 0;
    for (int y = place.top(); y <= place.bottom(); ++y)
      for (int x = place.left(); x <= place.right(); ++x) ink += qGray(drawn.pixel(x, y)) < 100;
    EXPECT_GT(ink, 50) << "the title was not drawn";
  }
}

TEST_F(QtWebkanriDialogTest, APersonAddsASchoolSavesItAndIsAskedBeforeEditsAreDropped) {
  ASSERT_NE(top, nullptr);
  AnswerBoxes();
  TWebkanriDialog& d = *dialog;
  EXPECT_EQ(Find<QLineEdit>("EftpUSpass")->echoMode(), QLineEdit::Password);
  EXPECT_EQ(Find<QLineEdit>("EwebPass")->echoMode(), QLineEdit::Password);
  EXPECT_FALSE(Find("LuserNoFileL")->isHidden());
  EXPECT_TRUE(Find("LtiikiNoFileL")->isHidden());

  Click("LaddUserL");
  ASSERT_TRUE(Settle([&] { return d.ActiveControl() == &d.EusernumL; }));
  QTest::keyClicks(Find("EusernumL"), "7");
  QTest::keyClick(Find("EusernumL"), Qt::Key_Return);
  ASSERT_TRUE(Settle([&] { return d.ActiveControl() == &d.EusernameL; }));
  Compose(Find("EusernameL"), "西小");
  ChooseEntry("CBtiikiL", 1);
  ASSERT_TRUE(Settle([&] { return d.CBtiikiL.ItemIndex() == 1 && d.EusernameL.Text() == u"西小"; }));
  Click("BaddUserL");
  auto* list = Find<QListView>("LBuserL");
  const auto row = [&](int i) { return list->model()->index(i, 0); };
  ASSERT_TRUE(Settle([&] { return list->model()->rowCount() == 1; }));
  EXPECT_EQ(row(0).data().toString(), QString::fromUtf8("7,西小,2,北部"));
  EXPECT_TRUE(Find<QLineEdit>("EusernumL")->text().isEmpty());

  // A click on the line fills the edits and offers its own region.
  ChooseEntry("CBtiikiL", 0);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(row(0)).center());
  ASSERT_TRUE(Settle([&] { return d.EusernumL.Text() == u"7"; }));
  EXPECT_EQ(Find<QLineEdit>("EusernameL")->text(), QString::fromUtf8("西小"));
  EXPECT_EQ(d.CBtiikiL.ItemIndex(), 1);
  EXPECT_TRUE(Find("BeditUserL")->isEnabled());
  EXPECT_TRUE(Find("LsetMyTiiki")->isEnabled());
  Click("LsetMyTiiki");
  ASSERT_TRUE(Settle([&] { return Find<QLabel>("LwebMyTiiki")->text() == QString::fromUtf8("2,北部"); }));

  Click("BsaveUserL");
  ASSERT_TRUE(Settle([&] { return WasShown("相互貸借校リストデータ（ローカル）を更新しました。"); }));
  EXPECT_EQ(drive.ReadBytes(u"D:\\BXGYO\\BXI\\sougouser.txt"), Cp932Lines({u"7,西小,2,北部"}));

  // The own region is not saved yet: the close asks; No keeps the dialog.
  // The window is looked at once the click's handler has run to its end,
  // where a close would have hidden it.
  bool closeDone = false;
  const ui::Handler close = d.BBclose.OnClick;
  d.BBclose.OnClick = [&] {
    close();
    closeDone = true;
  };
  answer = QString::fromUtf8("いいえ");
  Click("BBclose");
  ASSERT_TRUE(Settle([&] { return closeDone; }));
  EXPECT_TRUE(WasShown(text::ToUtf8(kDropEditsQuestion)));
  EXPECT_TRUE(d.Visible());
  EXPECT_TRUE(top->isVisible());
  d.BBclose.OnClick = close;
  Click("BsaveWEBenvL");
  ASSERT_TRUE(Settle([&] { return WasShown("WEB運用設定を保存しました。"); }));

  // A region line deleted in the opened editor enables its save.
  Click("BtiikiL");
  ASSERT_TRUE(Settle([&] { return Find("PeditTiikiL")->height() == 140; }));
  ChooseEntry("CBtiikiL", 0);
  ASSERT_TRUE(Settle([&] { return Find("BdelTiikiL")->isEnabled(); }));
  Click("BdelTiikiL");
  ASSERT_TRUE(Settle([&] { return Find("BsaveTiikiL")->isEnabled(); }));
  shown.clear();
  answer = QString::fromUtf8("はい");
  Click("BBclose");
  ASSERT_TRUE(Settle([&] { return !top->isVisible(); }));
  EXPECT_TRUE(WasShown(text::ToUtf8(kDropEditsQuestion)));
  EXPECT_EQ(drive.ReadBytes(u"D:\\BXGYO\\BXI\\sougotiiki.txt"), Cp932Lines({u"1,南部", u"2,北部"}));
}

class QtWebkanriFtpDialogTest : public QtWebkanriDialogTest {
 protected:
  QtWebkanriFtpDialogTest() : QtWebkanriDialogTest(true) {}
};

// The server was unreachable when the dialog opened and answers again: a
// person adds a school and saves, and the group's list stays as it was.
TEST_F(QtWebkanriFtpDialogTest, ASchoolListNotFetchedIsNotSavedOverTheServers) {
  ASSERT_NE(top, nullptr);
  AnswerBoxes();
  TWebkanriDialog& d = *dialog;
  EXPECT_FALSE(Find("LuserNotFile")->isHidden());
  ASSERT_TRUE(ftp->Start()) << ftp->Error();
  const std::string kept = drive.ReadBytes(u"D:\\ftp\\area7\\env\\user.txt");

  ASSERT_NO_FATAL_FAILURE(AddSchoolSeven());
  ASSERT_TRUE(Settle([&] { return d.LBuser.Count() == 1; }));
  Click("BsaveUser");
  ASSERT_TRUE(Settle([&] { return WasShown(text::ToUtf8(kServerListNotFetched)); }));
  EXPECT_EQ(drive.ReadBytes(u"D:\\ftp\\area7\\env\\user.txt"), kept);
  EXPECT_FALSE(drive.Exists(u"C:\\BX41TMP\\user.txt"));
}

class QtWebkanriSharedFolderTest : public QtWebkanriDialogTest {
 protected:
  QtWebkanriSharedFolderTest() : QtWebkanriDialogTest(false, true) {}
  ~QtWebkanriSharedFolderTest() override { fs::SetWriteFault(0, ""); }
};

// The shared folder's drive refuses the school list a person saves
// (read-only): the box says it was not saved and why, whole, and Return
// where the focus is closes it; the save stays on for another try and the
// list on the drive stays as it was.
TEST_F(QtWebkanriSharedFolderTest, ASchoolListRefusedByTheDriveIsToldWithItsReason) {
  ASSERT_NE(top, nullptr);
  TWebkanriDialog& d = *dialog;
  ASSERT_EQ(d.LBuser.Count(), 1);
  const std::string kept = drive.ReadBytes(u"Y:\\env\\user.txt");
  std::string cut = "no box";
  testkit::QtBoxKeyCloser closer(shown, Qt::Key_Return, [&](QMessageBox& box) {
    cut = testkit::QtBoxTextCut(box);
    testkit::QtPicture(box, "bx41school-TWebkanriDialog-refused");
  });
  // A box that is never closed is ended, so the wait ends.
  QTimer guard;
  QObject::connect(&guard, &QTimer::timeout, [&] { testkit::EndModals(*app, true); });
  guard.start(25000);

  ASSERT_NO_FATAL_FAILURE(AddSchoolSeven());
  ASSERT_TRUE(Settle([&] { return d.LBuser.Count() == 2 && Find("BsaveUser")->isEnabled(); }));
  fs::SetWriteFault(EROFS, "env/user.txt");
  Click("BsaveUser");
  ASSERT_TRUE(Settle([&] { return !shown.empty() && !QApplication::activeModalWidget(); })) << "awaited the box's close";
  fs::SetWriteFault(0, "");
  EXPECT_EQ(shown, std::vector<std::string>{text::ToUtf8(std::u16string(kNotSaved) + u"\n" + fs::RefusalText(EROFS))});
  EXPECT_EQ(cut, "");
  EXPECT_TRUE(Find("BsaveUser")->isEnabled());
  EXPECT_EQ(d.LBuser.Count(), 2);
  EXPECT_EQ(drive.ReadBytes(u"Y:\\env\\user.txt"), kept);
  testkit::QtPicture(*top, "bx41school-TWebkanriDialog-after-refusal");
}

// Records each paint of a label of the given name: what it said.
class LabelPaints : public QObject {
 public:
  explicit LabelPaints(const char* name) : name_(name) {}
  bool eventFilter(QObject* obj, QEvent* e) override {
    if (e->type() == QEvent::Paint && obj->objectName() == name_)
      if (auto* label = qobject_cast<QLabel*>(obj)) texts.push_back(label->text().toStdString());
    return false;
  }
  std::vector<std::string> texts;

 private:
  QString name_;
};

// The FTP test against the stopped server: while it waits the dialog is
// drawn saying it reaches the server; then the reason is told.
TEST_F(QtWebkanriFtpDialogTest, TheFtpTestShowsItIsReachingTheServerAndTellsWhyItFailed) {
  ASSERT_NE(top, nullptr);
  AnswerBoxes();
  LabelPaints paints("Lmakedir");
  qApp->installEventFilter(&paints);
  Click("BtestFtp");
  const std::string told = text::ToUtf8(std::u16string(kFtpTestFailed) + u"サーバーが接続を受け付けませんでした。");
  ASSERT_TRUE(Settle([&] { return WasShown(told); }));
  qApp->removeEventFilter(&paints);
  EXPECT_NE(std::find(paints.texts.begin(), paints.texts.end(), text::ToUtf8(kReachingSharingServer)),
            paints.texts.end());
  EXPECT_TRUE(Find("Lmakedir")->isHidden());
  if (const char* g = std::getenv("BX41_GALLERY"); g && *g) {
    // The dialog as it stood during the wait.
    dialog->Lmakedir.SetCaption(kReachingSharingServer);
    dialog->Lmakedir.SetVisible(true);
    std::filesystem::create_directories(g);
    const std::string file = (std::filesystem::path(g) / "bx41school-TWebkanriDialog-reaching.png").string();
    EXPECT_EQ(app->View().Screenshot(*dialog, text::FromUtf8(file)), 0);
    dialog->Lmakedir.SetVisible(false);
  }
}

}  // namespace
}  // namespace settings::school

// The data restore's forms under the Qt view, offscreen and in this
// process: a person's mouse clicks and keys on the menu, the source drive
// list and its save button, the record dialog and the command preview.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>

#include "maintenance/restore/main_form.h"
#include "platform/fs/durability.h"
#include "platform/proc/command_line.h"
#include "platform/text/unicode.h"
#include "platform/ui_qt/run_program.h"
#include "testkit/bytes.h"
#include "testkit/temp_drive.h"
#include "testkit/qt_view.h"

namespace maintenance::restore {
namespace {

namespace sfs = std::filesystem;

QString Q(std::u16string_view s) { return QString::fromUtf8(text::ToUtf8(s).c_str()); }

// Builds the program anew for each test: the files first, then the Qt application, the answering
// timer and last the forms. The timer has to run before the forms show, because a modal box can
// hold the code that opened it until somebody answers. `form` and `top` point into the application
// and must not be used once it is reset.
class QtRestoreForms : public ::testing::Test {
 protected:
  // `savedDrive`: the saved source drive's file, when there is one.
  explicit QtRestoreForms(const char* savedDrive = nullptr) {
    for (std::u16string_view folder : {u"D:\\BXGYO\\BXI", u"D:\\BXGYO\\BXLGS41", u"D:\\BXGYO\\KIDOU41", u"C:\\BX41LENV"})
      sfs::create_directories(drive.Host(folder));
    drive.WriteBytes(u"D:\\BXGYO\\BXI\\bxsysenv41.txt", "3,0,1\r\n7,1\r\n");
    // Written before CreateForms, so that the saved drive is already in place when the program
    // starts.
    if (savedDrive) drive.WriteBytes(kSavedDriveFile, savedDrive);
    drive.AddDrive(u"F:");
    setenv("BX41_OPENER", "true", 1);
    static const char* const kArgs[] = {"bx41restore", "41"};
    proc::SetArguments(2, kArgs);
    app = testkit::MakeQtApplication();
    // Every message box is answered with "はい" or "OK"; the command
    // preview gets "中止" first and "実行" after.
    answerer = std::make_unique<QTimer>();
    answerer->setInterval(10);
    // Timers keep firing inside the nested event loop of a modal window, so this handler can
    // answer a window while the code that opened it is still waiting.
    QObject::connect(answerer.get(), &QTimer::timeout, [this] {
      QWidget* modal = QApplication::activeModalWidget();
      if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        // A tick that finds a box records its text, so one box may stand in `shown` more than
        // once. Look for a text's presence there, not for its count.
        shown.push_back(box->text().toStdString());
        // The mark sits on the box itself: a second tick on the same box skips `look`, while a new
        // box with the same text gets its own turn.
        if (look && !box->property("looked").toBool()) {
          box->setProperty("looked", true);
          look(*box);
        }
        for (QAbstractButton* b : box->buttons())
          if (b->text() == "OK" || b->text() == Q(u"はい")) {
            // The click may close the box, so the handler returns at once and does not touch the
            // remaining button pointers.
            QTest::mouseClick(b, Qt::LeftButton);
            return;
          }
      } else if (QWidget* cmd = Top("TCmdDialog"); cmd && cmd->isVisible()) {
        // Each file's preview once: its command names the file.
        const std::string command = cmd->findChild<QLineEdit*>("Ecmd")->text().toStdString();
        // Several ticks can meet the same preview. A repeated command text is taken as the one
        // already answered, so two previews in a row need different commands.
        if (!commands.empty() && commands.back() == command) return;
        commands.push_back(command);
        // The command was added just above, so size 1 means the first preview of the test: "a.txt"
        // is cancelled, "school41.txt" is executed.
        QTest::mouseClick(cmd->findChild<QPushButton*>(commands.size() == 1 ? "BcmdCan" : "BcmdExe"),
                          Qt::LeftButton);
      }
    });
    answerer->start();
    CreateForms(*app);
    form = static_cast<TMainForm*>(app->MainForm());
    form->Show();
    top = Top("TMainForm");
  }
  ~QtRestoreForms() override {
    // The timer goes before the application, so no tick can reach for windows while the forms are
    // being torn down. The temporary drive is a member and outlives both.
    answerer.reset();
    app.reset();
  }
  static QWidget* Top(const char* name) { return testkit::QtWindow(name); }
  bool Settle(const std::function<bool()>& done) {
    return testkit::WaitForQt(done);
  }
  bool WasShown(std::u16string_view text) const {
    for (const std::string& s : shown)
      if (s == text::ToUtf8(text)) return true;
    return false;
  }
  // Opens a menu of the bar and clicks one of its items, with the mouse.
  void ClickMenu(std::u16string_view menu, std::u16string_view item) {
    // An ASSERT in this helper ends the helper, not the test that called it; the caller's next
    // wait is what then stops the test.
    QMenuBar* bar = top->findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    QAction* head = nullptr;
    for (QAction* a : bar->actions())
      if (a->text() == Q(menu)) head = a;
    ASSERT_NE(head, nullptr);
    // actionGeometry is given in the bar's own coordinates, which is also what mouseClick expects
    // for its position.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(head).center());
    QMenu* popup = head->menu();
    // The popup has to be on screen before its item is clicked, as the position comes from its
    // layout.
    ASSERT_TRUE(Settle([&] { return popup->isVisible(); }));
    QAction* target = nullptr;
    for (QAction* a : popup->actions())
      if (a->text() == Q(item)) target = a;
    ASSERT_NE(target, nullptr);
    QTest::mouseClick(popup, Qt::LeftButton, {}, popup->actionGeometry(target).center());
  }

  testkit::TempDrive drive;
  std::unique_ptr<QTimer> answerer;
  std::unique_ptr<ui::Application> app;
  TMainForm* form = nullptr;
  QWidget* top = nullptr;
  std::vector<std::string> shown, commands;
  std::function<void(QMessageBox&)> look;  // sees each box once before its answer
};

TEST_F(QtRestoreForms, APersonChoosesTheSourceDriveFromTheMenuAndSavesIt) {
  ASSERT_NE(top, nullptr);
  ASSERT_TRUE(Settle([&] { return WasShown(kOnlyImageRestoreMessage); }));
  ClickMenu(u"イメージバックアップの復帰", u"データ復帰元ドライブ");
  ASSERT_TRUE(Settle([&] { return form->PmoveBK.Visible(); }));
  auto* drives = top->findChild<QComboBox*>("DCBmove");
  ASSERT_NE(drives, nullptr);
  ASSERT_TRUE(Settle([&] { return drives->isVisible(); }));
  // The list holds c, d and f, so index 1 is d, and one press of the Down key moves to index 2,
  // which is f.
  EXPECT_EQ(drives->currentIndex(), 1);  // c, d, f: on the data drive
  drives->setFocus();
  QTest::keyClick(drives, Qt::Key_Down);
  ASSERT_TRUE(Settle([&] { return form->DCBmove.Drive() == u'f'; }));
  EXPECT_EQ(form->N15->Caption(), u"バックアップ先ドライブ f  ");
  EXPECT_TRUE(form->N11->Enabled());
  auto* save = top->findChild<QPushButton*>("BsaveIdou");
  ASSERT_TRUE(Settle([&] { return save->isEnabled(); }));
  QTest::mouseClick(save, Qt::LeftButton);
  ASSERT_TRUE(Settle([&] { return WasShown(u"C:\\BX41LENV\\moveDGdrive.txt に保存しました。"); }));
  // These bytes are "102" with CR LF: the drive is saved as the decimal character code of its
  // letter, and 102 is 'f'.
  EXPECT_EQ(testkit::Hex(drive.ReadBytes(kSavedDriveFile)), "31 30 32 0d 0a");
  EXPECT_TRUE(Settle([&] { return !form->PmoveBK.Visible(); }));
}

TEST_F(QtRestoreForms, TypingANumberAndEnterLoadsThePairAndAClickRestoresIt) {
  // Two slots of 4096 bytes each. The texts go in at offset 4096, which is slot 1, the number
  // typed below; slot 0 stays zero.
  std::string current(4096 * 2, '\0'), backup(4096 * 2, '\0');
  const std::string was = text::ToUtf16Le(u"00,000002,$v2,$T今,$$\r\n");
  const std::string old = text::ToUtf16Le(u"00,000002,$v2,$T昔,$$\r\n");
  current.replace(4096, was.size(), was);
  backup.replace(4096, old.size(), old);
  drive.WriteBytes(u"D:\\BXDAT\\ZBDATA41\\BSYOSIn0", current);
  drive.WriteBytes(u"F:\\BK\\BSYOSIn0", backup);
  auto* dialog = static_cast<TSyosiKobetuDialog*>(app->FindForm(u"TSyosiKobetuDialog"));
  dialog->Esrspath.SetText(u"F:\\BK\\BSYOSIn0");
  dialog->Edstpath.SetText(u"D:\\BXDAT\\ZBDATA41\\BSYOSIn0");
  dialog->Show();
  QWidget* d = nullptr;
  ASSERT_TRUE(Settle([&] { return (d = Top("TSyosiKobetuDialog")) && d->isVisible(); }));
  auto* number = d->findChild<QLineEdit*>("Eznum");
  auto* restore = d->findChild<QPushButton*>("Brestore");
  ASSERT_TRUE(number && restore);
  // The button is disabled until a pair is loaded, so the later wait for it to be enabled also
  // shows that the Enter key did its work.
  EXPECT_FALSE(restore->isEnabled());
  number->setFocus();
  QTest::keyClicks(number, "1");
  QTest::keyClick(number, Qt::Key_Return);
  ASSERT_TRUE(Settle([&] { return restore->isEnabled(); }));
  EXPECT_EQ(dialog->Mdst.Text(), u"00,000002,$v2,$T今,$$\r\n");
  QTest::mouseClick(restore, Qt::LeftButton);
  ASSERT_TRUE(Settle([&] { return !dialog->Brestore.Enabled(); }));
  EXPECT_TRUE(WasShown(u"上のバックアップデータで、下の現在のデータを書き換えます。\nデータを比較して、復帰を実行してよいことを確認して下さい。\n"
                       u"復帰を実行してよろしいか？"));
  // The whole slot is compared, so the restored record must be followed by zeros up to 4096 bytes,
  // with nothing left of the record it replaced.
  std::string expected = old;
  expected.resize(4096, '\0');
  EXPECT_EQ(testkit::Hex(drive.ReadBytes(u"D:\\BXDAT\\ZBDATA41\\BSYOSIn0").substr(4096)), testkit::Hex(expected));
  EXPECT_EQ(dialog->Msrs.Count(), 0);
}

TEST_F(QtRestoreForms, ThePreviewsButtonsAreClickedForEachFile) {
  drive.WriteBytes(u"F:\\BK\\a.txt", "A");
  drive.WriteBytes(u"F:\\BK\\school41.txt", "S");
  sfs::create_directories(drive.Host(u"D:\\RESTORED"));
  form->LsyosiClick();
  ASSERT_EQ(form->DLBfile1.SetDirectory(u"F:\\BK"), 0);
  form->Edrive1.SetText(u"F:\\BK");
  form->BrestAllClick();
  form->Edrive2.SetText(u"D:\\RESTORED");
  form->CBpreV.SetChecked(true);
  // The timer answers both previews while this call runs, which is why the results are checked
  // right after it without a wait.
  form->BBrestoreClick();
  ASSERT_EQ(commands.size(), 2u);
  EXPECT_EQ(commands[0], "CopyFile(F:\\BK\\a.txt,D:\\RESTORED\\a.txt,false);");
  EXPECT_EQ(form->CBrestLog.Items().Lines(),
            (std::vector<std::u16string>{u"中止：F:\\BK\\a.txt", u"成功：F:\\BK\\school41.txt"}));
  EXPECT_FALSE(drive.Exists(u"D:\\RESTORED\\a.txt"));
  EXPECT_EQ(drive.ReadBytes(u"D:\\RESTORED\\school41.txt"), "S");
}

class QtRestoreFromF : public QtRestoreForms {
 protected:
  // 102 is the code of 'f', so the program starts with F: as its saved source drive and N11 is
  // enabled without a choice from the list.
  QtRestoreFromF() : QtRestoreForms("102\r\n") {}
  // The fault is set through a free function and would outlast this fixture. Clearing it here
  // covers a test that an ASSERT ended early, and it happens before the base class takes the forms
  // down.
  ~QtRestoreFromF() override { fs::SetWriteFault(0, ""); }
};

// The image restore of \BXDAT chosen from the menu leaves a file unwritten
// on a drive that refuses writes (read-only): the box a person reads names
// the copy and the drive's reason, whole.
TEST_F(QtRestoreFromF, AFailedCopyOnARefusingDriveShowsTheReason) {
  ASSERT_NE(top, nullptr);
  ASSERT_TRUE(Settle([&] { return WasShown(kOnlyImageRestoreMessage); }));
  ASSERT_TRUE(form->N11->Enabled());
  drive.WriteBytes(u"F:\\BXDAT\\ZBDATA41\\BSYOSIn0", "backup 0");
  // BSYOSIn0 is a file on F: but a folder on D:, and "kept" inside it shows at the end that the
  // failed copy replaced nothing.
  drive.WriteBytes(u"D:\\BXDAT\\ZBDATA41\\BSYOSIn0\\kept", "kept");
  form->SetMode(false);
  const std::u16string told =
      std::u16string(kRestoreFailedMessage) + u"xcopy f:\\BXDAT \\BXDAT /S /E /C /I /Y\n" + fs::RefusalText(EROFS);
  // A starting value that differs from the expected empty string: the final check fails both when
  // text was cut and when `look` never met the box.
  std::string cut = "no box";
  look = [&](QMessageBox& box) {
    if (box.text() != Q(told)) return;
    cut = testkit::QtBoxTextCut(box);
    testkit::QtPicture(box, "bx41restore-TMainForm-copy-refused");
  };
  // Set after the test's own files are in place, since their paths contain BXDAT as well.
  fs::SetWriteFault(EROFS, "BXDAT");
  ClickMenu(u"イメージバックアップの復帰", u"BXDATフォルダー");
  // Waits for three things together: the box was seen, the copy has ended and no modal window is
  // left. The checks below then read a finished state.
  ASSERT_TRUE(Settle([&] { return WasShown(told) && !form->Copying() && !QApplication::activeModalWidget(); }));
  fs::SetWriteFault(0, "");
  EXPECT_EQ(cut, "");
  EXPECT_EQ(drive.ReadBytes(u"D:\\BXDAT\\ZBDATA41\\BSYOSIn0\\kept"), "kept");
  // The label shows the done text even though a file was refused; the failure is told by the box.
  EXPECT_EQ(form->Lcopy.Caption(), kCopyDoneText);
}

}  // namespace
}  // namespace maintenance::restore

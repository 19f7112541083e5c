// The data restore's forms on the headless view: the saved source drive at
// activation, the file restore's steps and the single-record dialog, with
// the files on a temporary drive and a backup drive F:.
#include "maintenance/restore/main_form.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <memory>

#include "platform/fs/durability.h"
#include "platform/proc/command_line.h"
#include "platform/text/codec.h"
#include "platform/text/unicode.h"
#include "platform/ui/headless.h"
#include "testkit/bytes.h"
#include "testkit/child_program.h"
#include "testkit/temp_drive.h"

namespace maintenance::restore {
namespace {

namespace sfs = std::filesystem;

// The file name decides the record kind: BSYOSIn blocks hold 4096-byte records, LSYOSIn blocks
// 1024-byte ones. kBib and kHolding lie in the data drive's record folders; kBackupBib has kBib's
// name on the backup drive, so the pair agrees in kind.
constexpr std::u16string_view kBib = u"D:\\BXDAT\\ZBDATA41\\BSYOSIn0";
constexpr std::u16string_view kHolding = u"D:\\BXDAT\\ZLDATA41\\LSYOSIn0";
constexpr std::u16string_view kBackupBib = u"F:\\BK\\BSYOSIn0";

// A block of `slots` records, the given texts in their slots.
std::string Block(int recordBytes, int slots, const std::vector<std::pair<int, std::u16string>>& texts) {
  // Slots without a text stay all zeros, and a read ends at the first NUL, so they count as empty
  // records. With 4096-byte records slot 1 starts at byte 4096.
  std::string bytes(size_t(recordBytes) * slots, '\0');
  for (const auto& [slot, t] : texts) {
    const std::string b = text::ToUtf16Le(t);
    // As many bytes are replaced as are put in, so the block keeps its length. The text must fit
    // its record: a longer one would run into the next slot.
    bytes.replace(size_t(slot) * recordBytes, b.size(), b);
  }
  return bytes;
}

// The constructor lays out the drives and the program argument, a test adds the files its case
// needs, and only then Start() builds and shows the forms. The order matters because activation
// reads the saved source drive at once: a file written after Start() counts only from the next
// activation.
class RestoreForms : public ::testing::Test {
 protected:
  RestoreForms() {
    for (std::u16string_view folder : {u"D:\\BXGYO\\BXI", u"D:\\BXGYO\\BXLGS41", u"D:\\BXGYO\\KIDOU41", u"C:\\BX41LENV"})
      sfs::create_directories(drive.Host(folder));
    // No web communication; book barcodes of 7 digits, book number 2..7.
    drive.WriteBytes(u"D:\\BXGYO\\BXI\\bxsysenv41.txt", "3,0,1\r\n4,1,7,1,1,0,0,2,6\r\n7,1\r\n");
    drive.WriteBytes(u"D:\\BXGYO\\BXI\\logenv41.txt", "41,0,111111111,3\r\n");
    drive.AddDrive(u"F:");
    // Static, so the pointers handed to SetArguments stay valid after the constructor has
    // returned.
    static const char* const kArgs[] = {"bx41restore", "41"};
    proc::SetArguments(2, kArgs);
  }

  TMainForm& Start() {
    // The backend moves into the application, so its address is kept first; tests need it to queue
    // answers and to handle modal dialogs. Each call replaces the application and sets all three
    // pointers anew, so none of them may be kept across app.reset().
    auto backend = std::make_unique<ui::HeadlessBackend>();
    headless = backend.get();
    app = std::make_unique<ui::Application>(std::move(backend));
    CreateForms(*app);
    form = static_cast<TMainForm*>(app->MainForm());
    dialog = static_cast<TSyosiKobetuDialog*>(app->FindForm(u"TSyosiKobetuDialog"));
    form->Show();
    return *form;
  }
  // The texts come in the order they were shown and belong to the current application: a test that
  // starts several sees the messages of the last one only.
  std::vector<std::u16string> Shown() const {
    std::vector<std::u16string> texts;
    for (const ui::MessageRecord& m : app->Messages()) texts.push_back(m.text);
    return texts;
  }
  bool WasShown(std::u16string_view text) const {
    for (const std::u16string& t : Shown())
      if (t == text) return true;
    return false;
  }
  // "event,code,message,detail" of every record.
  std::vector<std::u16string> Records() const {
    std::vector<std::u16string> out;
    for (const auto& e : sfs::directory_iterator(drive.Host(u"D:\\BXGYO\\BXLGS41"))) {
      for (std::string l : testkit::FileLines(e.path())) {
        if (!l.empty() && l.back() == '\r') l.pop_back();
        const std::u16string line = text::FromCp932(l);
        // A log line has eight fields, and the cut takes the middle four: from behind the second
        // comma to the last but one. "t,41,109,230,m,d,pc,u" gives "109,230,m,d". Counting from
        // both ends keeps a comma inside the message or the detail in the result.
        size_t at = line.find(u',');
        at = line.find(u',', at + 1);
        const size_t end = line.rfind(u',', line.rfind(u',') - 1);
        out.push_back(line.substr(at + 1, end - at - 1));
      }
    }
    return out;
  }
  // Looks for the whole record among all log files, whatever its position. The folder is read
  // afresh at each call, so a record written since the last call is found.
  bool Logged(std::u16string_view record) const {
    for (const std::u16string& r : Records())
      if (r == record) return true;
    return false;
  }

  testkit::TempDrive drive;
  ui::HeadlessBackend* headless = nullptr;
  std::unique_ptr<ui::Application> app;
  TMainForm* form = nullptr;
  TSyosiKobetuDialog* dialog = nullptr;
};

// ------------------------------------------------------- the saved drive

TEST_F(RestoreForms, ActivationAppliesTheSavedDriveOrChangesNothing) {
  struct Case {
    const char* bytes;  // null: no file
    int result;
    std::u16string_view caption;
  };
  // 70 is the code of "F", which the form takes as drive f. "abc" is no value in 2..125 (-3), an
  // empty file has no line (-2), and the null entry leaves no file at all (-1).
  const Case cases[] = {
      {"70\r\n", 0, u"データ復帰元ドライブ f  "},
      {"abc\r\n", -3, u"データ復帰元ドライブ"},
      {"", -2, u"データ復帰元ドライブ"},
      {nullptr, -1, u"データ復帰元ドライブ"},
  };
  for (const Case& c : cases) {
    // The file of the case before must go, or the null case would still find one. Removing a file
    // that is not there is no error.
    sfs::remove(drive.Host(kSavedDriveFile));
    if (c.bytes) drive.WriteBytes(kSavedDriveFile, c.bytes);
    TMainForm& f = Start();
    EXPECT_EQ(f.LastResult(), c.result) << c.bytes;
    EXPECT_EQ(f.N15->Caption(), c.caption) << c.bytes;
    // Without a usable saved drive the list stays on d, the data drive, and N11 stays off, so no
    // copy can start from an unknown source.
    EXPECT_EQ(f.DCBmove.Drive(), c.result == 0 ? u'f' : u'd') << c.bytes;
    EXPECT_EQ(f.N11->Enabled(), c.result == 0) << c.bytes;
    // The choice at activation is no person's: the save stays off.
    EXPECT_FALSE(f.BsaveIdou.Enabled());
    // Exactly one message in every case: a saved drive that cannot be read changes the result code
    // but tells the person nothing more.
    EXPECT_EQ(Shown(), std::vector<std::u16string>{std::u16string(kOnlyImageRestoreMessage)});
    EXPECT_TRUE(f.Pkeikoku.Visible());
    EXPECT_FALSE(f.PmoveBK.Visible());
    EXPECT_FALSE(f.Bdkind.Enabled());
    EXPECT_FALSE(f.Bdrive1.Enabled());
    app.reset();
  }
}

// The caption shows who chose the drive: a person's choice reads as the backup's destination, the
// saved drive as the restore's source. Coming back to the program activates the form again, which
// reads the file anew, so an unsaved choice of c is lost and f returns.
TEST_F(RestoreForms, EveryActivationSaysItAgainAndPutsBackTheSavedDrive) {
  drive.WriteBytes(kSavedDriveFile, "102\r\n");
  TMainForm& f = Start();
  f.N15->UserClick();
  ASSERT_TRUE(f.DCBmove.UserSelect(0));  // c, chosen but not saved
  EXPECT_EQ(f.N15->Caption(), u"バックアップ先ドライブ c  ");
  EXPECT_TRUE(f.BsaveIdou.Enabled());
  app->UserReturns();
  EXPECT_EQ(f.DCBmove.Drive(), u'f');
  EXPECT_EQ(f.N15->Caption(), u"データ復帰元ドライブ f  ");
  EXPECT_FALSE(f.BsaveIdou.Enabled());
  EXPECT_EQ(Shown(), (std::vector<std::u16string>(2, std::u16string(kOnlyImageRestoreMessage))));
}

// ------------------------------------------------------- the image restore

// A copy of the image restore that leaves a file unwritten says so with its
// command and, where the destination's drive refuses writes (read-only,
// full, no permission), the drive's reason on a line of its own. A file in
// the way on a drive that takes writes has no refusal to tell.
TEST_F(RestoreForms, AFailedCopyTellsTheDestinationDrivesRefusal) {
  drive.WriteBytes(kSavedDriveFile, "102\r\n");
  drive.WriteBytes(u"F:\\BXDAT\\ZBDATA41\\BSYOSIn0", "backup 0");
  drive.WriteBytes(u"F:\\BXDAT\\ZBDATA41\\BSYOSIn1", "backup 1");
  // A folder where the copy writes BSYOSIn0: that file is not written.
  drive.WriteBytes(u"D:\\BXDAT\\ZBDATA41\\BSYOSIn0\\kept", "kept");
  // No /D in the command, because SetMode(false) below switches from update-only to all files. The
  // same text ends both the message and the log record.
  const std::u16string failed = std::u16string(kRestoreFailedMessage) + u"xcopy f:\\BXDAT \\BXDAT /S /E /C /I /Y";
  // 0 sets no fault: only the folder in the way makes the copy fail, and the message must then end
  // after the command. The other codes must add their reason.
  for (int err : {0, EROFS, ENOSPC, EACCES}) {
    SCOPED_TRACE(err);
    TMainForm& f = Start();
    f.SetMode(false);
    // The drive's answer below \BXDAT stands in for a drive that refuses.
    fs::SetWriteFault(err, "BXDAT");
    headless->QueueAnswer(ui::Answer::kYes);
    f.ImageRestore(ImageTarget::kData);
    // The headless view is stepped by hand here. The limit of 100 steps turns a copy that does not
    // end into a failed check below instead of a hanging test.
    for (int step = 0; f.Copying() && step < 100; ++step) f.TcopyTimer();
    // The fault is set through a free function and not on the form, so it would outlive this
    // application. It is cleared before the checks and the next start.
    fs::SetWriteFault(0, "");
    EXPECT_FALSE(f.Copying());
    ASSERT_FALSE(Shown().empty());
    EXPECT_EQ(Shown().back(), err == 0 ? failed : failed + u"\n" + fs::RefusalText(err));
    // The record can be written even while the drive refuses, since the log lies under \BXGYO and
    // the fault covers \BXDAT only.
    EXPECT_TRUE(Logged(u"109,230,データ復帰失敗,xcopy f:\\BXDAT \\BXDAT /S /E /C /I /Y"));
    EXPECT_EQ(drive.ReadBytes(u"D:\\BXDAT\\ZBDATA41\\BSYOSIn0\\kept"), "kept");
    app.reset();
  }
}

// ------------------------------------------------------- the file restore

class FileRestore : public RestoreForms {
 protected:
  // Backup and current files share their names but not their contents, so the bytes on D: tell
  // afterwards whether a copy took place.
  FileRestore() {
    drive.WriteBytes(u"F:\\BK\\BSYOSIn0", "backup 0");
    drive.WriteBytes(u"F:\\BK\\BSYOSIn1", "backup 1");
    drive.WriteBytes(u"D:\\BXDAT\\ZBDATA41\\BSYOSIn0", "current 0");
    drive.WriteBytes(u"D:\\BXDAT\\ZBDATA41\\BSYOSIn1", "current 1");
  }
  // Steps ① to ③ as a person takes them: the kind, every backup file, the
  // current data folder.
  void Prepare(TMainForm& f) {
    // Each step sets a mark the restore button depends on, and the button is on only when all are
    // there. An ASSERT that fails in here leaves Prepare only, not the calling test, which goes on
    // with the failure recorded.
    f.LsyosiClick();
    ASSERT_EQ(f.DLBfile1.SetDirectory(u"F:\\BK"), 0);
    f.Edrive1.SetText(f.DLBfile1.Directory());
    f.BrestAllClick();
    ASSERT_EQ(f.DLBfile2.SetDirectory(u"D:\\BXDAT\\ZBDATA41"), 0);
    // The last of the path items is the folder just set; the click takes it as the destination.
    f.DLBfile2.SetItemIndex(f.DLBfile2.PathItems() - 1);
    f.DLBfile2Click();
    ASSERT_TRUE(f.BBrestore.Enabled());
  }
  std::vector<std::u16string> LogLines(const TMainForm& f) const {
    return f.CBrestLog.Items().Lines();
  }
};

// Each file is tried by itself: the first failure does not end the run, and both get a line in the
// log list, in the order of the file list. The queued Yes answers the start question whose text is
// checked at the end.
TEST_F(FileRestore, OverwritingForbiddenFailsForFilesThatAreThere) {
  TMainForm& f = Start();
  Prepare(f);
  EXPECT_EQ(f.LBrestFile.Count(), 2);
  f.CBuwagaki.SetChecked(true);
  headless->QueueAnswer(ui::Answer::kYes);
  f.BBrestoreClick();
  EXPECT_EQ(LogLines(f), (std::vector<std::u16string>{u"失敗：F:\\BK\\BSYOSIn0", u"失敗：F:\\BK\\BSYOSIn1"}));
  EXPECT_EQ(drive.ReadBytes(u"D:\\BXDAT\\ZBDATA41\\BSYOSIn0"), "current 0");
  EXPECT_TRUE(WasShown(u"データ復帰を開始します。「はい」を選ぶと、\n途中で中断することはできません。\n開始してよろしいか?"));
}

TEST_F(FileRestore, PreviewCancelsTheFirstAndRunsTheSecond) {
  TMainForm& f = Start();
  Prepare(f);
  f.CBpreV.SetChecked(true);
  std::vector<std::u16string> commands;
  int shown = 0;
  // The handler must be in place before the button is pressed, because the dialog opens inside
  // BBrestoreClick. It runs once per file: the first time it presses BcmdCan, then BcmdExe.
  headless->OnModal(u"TCmdDialog", [&](ui::Form& d) {
    auto& cmd = static_cast<TCmdDialog&>(d);
    commands.push_back(cmd.Ecmd.Text());
    (shown++ == 0 ? cmd.BcmdCan : cmd.BcmdExe).UserClick();
  });
  headless->QueueAnswer(ui::Answer::kYes);
  f.BBrestoreClick();
  // The last argument is that of the Windows CopyFile call, which fails on an existing file when
  // true. It is false here because CBuwagaki is not checked, so the second copy may replace its
  // file.
  EXPECT_EQ(commands, (std::vector<std::u16string>{
                          u"CopyFile(F:\\BK\\BSYOSIn0,D:\\BXDAT\\ZBDATA41\\BSYOSIn0,false);",
                          u"CopyFile(F:\\BK\\BSYOSIn1,D:\\BXDAT\\ZBDATA41\\BSYOSIn1,false);"}));
  EXPECT_EQ(LogLines(f), (std::vector<std::u16string>{u"中止：F:\\BK\\BSYOSIn0", u"成功：F:\\BK\\BSYOSIn1"}));
  EXPECT_EQ(drive.ReadBytes(u"D:\\BXDAT\\ZBDATA41\\BSYOSIn0"), "current 0");
  EXPECT_EQ(drive.ReadBytes(u"D:\\BXDAT\\ZBDATA41\\BSYOSIn1"), "backup 1");
}

TEST_F(FileRestore, OneFileOntoAChosenFileReplacesThatFile) {
  drive.WriteBytes(u"D:\\BXDAT\\ZBDATA41\\saved.bin", "old");
  TMainForm& f = Start();
  f.LsyosiClick();
  ASSERT_EQ(f.DLBfile1.SetDirectory(u"F:\\BK"), 0);
  // Index 1 is BSYOSIn1, the second file of F:\BK. A single selection puts just this one file on
  // the restore list.
  ASSERT_TRUE(f.FLBfile1.UserSelect(1));
  EXPECT_EQ(f.LBrestFile.Items().Lines(), std::vector<std::u16string>{u"F:\\BK\\BSYOSIn1"});
  ASSERT_EQ(f.FLBfile2.SetDirectory(u"D:\\BXDAT\\ZBDATA41"), 0);
  // With a file instead of a folder as destination, the copy takes the chosen name: the bytes of
  // BSYOSIn1 end up in saved.bin.
  ASSERT_TRUE(f.FLBfile2.SetFileName(u"saved.bin"));
  f.FLBfile2Click();
  ASSERT_TRUE(f.BBrestore.Enabled());
  headless->QueueAnswer(ui::Answer::kYes);
  f.BBrestoreClick();
  EXPECT_EQ(LogLines(f), std::vector<std::u16string>{u"成功：F:\\BK\\BSYOSIn1"});
  EXPECT_EQ(drive.ReadBytes(u"D:\\BXDAT\\ZBDATA41\\saved.bin"), "backup 1");
}

TEST_F(FileRestore, ASecondKindClickDropsTheMarksAndTheEmptiedListCopiesNothing) {
  TMainForm& f = Start();
  Prepare(f);
  f.LdelAllClick();
  EXPECT_EQ(f.LBrestFile.Count(), 0);
  // Emptying the list does not take back the steps' marks, so the button stays on. The restore
  // must then cope with an empty list, which leaves no log line.
  EXPECT_TRUE(f.BBrestore.Enabled());
  headless->QueueAnswer(ui::Answer::kYes);
  f.BBrestoreClick();
  EXPECT_EQ(f.CBrestLog.Count(), 0);
  // The kind was already chosen in Prepare, so this click undoes it: marks, caption and colour
  // return to their first state and both restore buttons go off.
  f.LsyosiClick();
  EXPECT_EQ(f.Ldkind.Caption(), u"選んで下さい。");
  EXPECT_EQ(f.Ldkind.Tag() + f.Edrive1.Tag() + f.Edrive2.Tag(), 0);
  EXPECT_FALSE(f.BBrestore.Enabled());
  EXPECT_FALSE(f.BBsyosiKobetu.Enabled());
  EXPECT_EQ(f.Lsyosi.GetFont().color, ui::kBlack);
}

// ------------------------------------------------ the single-record dialog

class RecordDialog : public RestoreForms {
 protected:
  static constexpr std::u16string_view kRecord = u"00,000777,$v777,$T1本,$$\r\n";
  RecordDialog() {
    drive.WriteBytes(kBib, Block(4096, 3, {{1, u"00,000002,$v2,$T今,$$\r\n"}}));
    drive.WriteBytes(kBackupBib, Block(4096, 3, {{1, u"00,000002,$v2,$T昔,$$\r\n"}}));
  }
  // Fills the paths without opening the dialog as a modal one, so a test can call its methods step
  // by step.
  TSyosiKobetuDialog& Open(std::u16string_view backup, std::u16string_view current) {
    Start();
    dialog->Esrspath.SetText(backup);
    dialog->Edstpath.SetText(current);
    return *dialog;
  }
  // By registration number the text goes through the barcode rule: "0000002" has its number in
  // digits 2..7, "000002", which is number 2 and slot 1. Otherwise the text is the slot itself, so
  // "1" reaches the same record. Both sides are loaded together.
  void Look(std::u16string_view number, bool byRegno = false) {
    (byRegno ? dialog->RBznum : dialog->RBenum).SetChecked(true);
    dialog->Eznum.SetText(number);
    dialog->LoadRecordPair();
  }
  std::string SlotBytes(std::u16string_view path, int size, int slot) const {
    return drive.ReadBytes(path).substr(size_t(slot) * size, size);
  }
};

TEST_F(RecordDialog, AnUneditedRecordIsWrittenBackWithOneCrLf) {
  // Number 777 in slot 0 is out of its usual place. Looked up by slot the pair still loads,
  // because both sides hold the same number.
  drive.WriteBytes(kBib, Block(4096, 3, {{0, std::u16string(kRecord)}}));
  drive.WriteBytes(kBackupBib, Block(4096, 3, {{0, std::u16string(kRecord)}}));
  TSyosiKobetuDialog& d = Open(kBackupBib, kBib);
  Look(u"0000777", true);  // a 7-digit book barcode: number 777, slot 776 is past the end
  EXPECT_EQ(d.Msrs.Text(), u"バックアップデータの書誌が読み込めません！\r\n-4\r\n");
  EXPECT_FALSE(d.Brestore.Enabled());
  Look(u"0");
  ASSERT_TRUE(d.Brestore.Enabled());
  EXPECT_EQ(d.Lsrssize.Caption(), u"25");  // CR LF counts two
  const std::string before = drive.ReadBytes(kBib);
  headless->QueueAnswer(ui::Answer::kYes);
  d.BrestoreClick();
  // Equal bytes show that the text's own CR LF was not doubled and that the rest is zeros again. A
  // write that did not happen would look the same, so the log record below is needed as well.
  EXPECT_EQ(drive.ReadBytes(kBib), before);
  EXPECT_FALSE(d.Brestore.Enabled());
  EXPECT_EQ(d.Msrs.Count(), 0);
  EXPECT_TRUE(Logged(u"202,310,書誌データ復帰実行,－"));
}

TEST_F(RecordDialog, AnEditedUpperTextReplacesTheCurrentRecordByRegistrationNumber) {
  TSyosiKobetuDialog& d = Open(kBackupBib, kBib);
  Look(u"0000002", true);
  ASSERT_TRUE(d.Brestore.Enabled());
  EXPECT_EQ(d.Mdst.Text(), u"00,000002,$v2,$T今,$$\r\n");
  // Bare line feeds, and two of them: the written record must end in a single CR LF all the same.
  d.Msrs.SetText(u"00,000002,$v2,$T昔の本,$$\n\n");
  headless->QueueAnswer(ui::Answer::kYes);
  d.BrestoreClick();
  std::string expected = text::ToUtf16Le(u"00,000002,$v2,$T昔の本,$$\r\n");
  // The comparison covers the whole record, so anything left behind the new text would show. Slot
  // 0 is checked too, since a wrong offset would damage a neighbour.
  expected.resize(4096, '\0');
  EXPECT_EQ(testkit::Hex(SlotBytes(kBib, 4096, 1)), testkit::Hex(expected));
  EXPECT_EQ(SlotBytes(kBib, 4096, 0), std::string(4096, '\0'));
}

// Four refusals in turn: different kinds, different numbers in the pair, a record that does not
// hold the number asked for, and an edit that changes the number at the head. Each leaves the
// write off or the file as it was.
TEST_F(RecordDialog, KindsAndNumbersMustAgreeAndTheHeadStays) {
  drive.WriteBytes(kHolding, Block(1024, 3, {{1, u"00,000002,$q1:図書,$$\r\n"}}));
  TSyosiKobetuDialog& d = Open(kBackupBib, kHolding);
  Look(u"1");
  EXPECT_TRUE(WasShown(u"バックアップデータと復帰先データの種類が違います！"));
  EXPECT_FALSE(d.Brestore.Enabled());

  drive.WriteBytes(kBackupBib, Block(4096, 3, {{1, u"00,000005,$v5,$$\r\n"}}));
  drive.WriteBytes(kBib, Block(4096, 3, {{1, u"00,000006,$v6,$$\r\n"}}));
  d.Edstpath.SetText(kBib);
  Look(u"1");
  EXPECT_TRUE(WasShown(u"バックアップデータと復帰先データの登録番号が一致しません！"));
  EXPECT_FALSE(d.Brestore.Enabled());

  drive.WriteBytes(kBib, Block(4096, 3, {{1, u"00,000005,$v5,$$\r\n"}}));
  Look(u"0000002", true);  // the slot of number 2 holds number 5
  EXPECT_FALSE(d.Brestore.Enabled());
  // The same pair by slot is accepted: no number was asked for, so it is enough that both sides
  // hold 5.
  Look(u"1");
  ASSERT_TRUE(d.Brestore.Enabled());
  d.Msrs.SetText(u"00,000009,$v9,$$");
  const std::string before = drive.ReadBytes(kBib);
  d.BrestoreClick();
  EXPECT_TRUE(WasShown(u"書誌データの先頭の登録番号は変更できません！"));
  EXPECT_EQ(drive.ReadBytes(kBib), before);
}

TEST_F(RecordDialog, NoSlotAndWrongPlacesTouchNoFile) {
  // Both files are kept as they are now and compared at the end, after every refused look.
  const std::string bib = drive.ReadBytes(kBib), backup = drive.ReadBytes(kBackupBib);
  TSyosiKobetuDialog& d = Open(kBackupBib, kBib);
  Look(u"", true);
  EXPECT_EQ(d.Msrs.Text(), u"バックアップデータの書誌が読み込めません！\r\n-4\r\n");
  EXPECT_EQ(d.Mdst.Text(), u"復帰先データの書誌が読み込めません！\r\n-4\r\n");
  EXPECT_FALSE(d.Brestore.Enabled());
  // Slots run from 0 to 999, so 1000 is turned down with -4 before a file is opened.
  Look(u"1000");
  EXPECT_EQ(d.Mdst.Text(), u"復帰先データの書誌が読み込めません！\r\n-4\r\n");
  // The current side must be the data drive's own block file.
  d.Edstpath.SetText(kBackupBib);
  Look(u"1");
  EXPECT_EQ(d.Mdst.Text(), u"復帰先データの書誌が読み込めません！\r\n-1\r\n");
  EXPECT_FALSE(d.Brestore.Enabled());
  EXPECT_EQ(drive.ReadBytes(kBib), bib);
  EXPECT_EQ(drive.ReadBytes(kBackupBib), backup);
}

TEST_F(RecordDialog, AFailedWriteIsReportedAndKeepsThePair) {
  TSyosiKobetuDialog& d = Open(kBackupBib, kBib);
  Look(u"1");
  ASSERT_TRUE(d.Brestore.Enabled());
  // The file goes after the pair was loaded, so only the write meets the missing file and returns
  // -2. The dialog keeps the pair and its button, and an edited text is not lost.
  sfs::remove(drive.Host(kBib));
  headless->QueueAnswer(ui::Answer::kYes);
  d.BrestoreClick();
  EXPECT_TRUE(WasShown(u"復帰先データに書き込めませんでした！\n-2"));
  EXPECT_TRUE(Logged(u"202,310,書誌データ復帰失敗,-2"));
  EXPECT_FALSE(Logged(u"202,310,書誌データ復帰実行,－"));
  EXPECT_TRUE(d.Brestore.Enabled());
}

TEST_F(RecordDialog, OpenedFromStepFourAClosingQuestionWritesWithYes) {
  Start();
  form->Edrive1.SetText(kBackupBib);
  form->Edrive2.SetText(kBib);
  bool opened = false;
  // The handler runs inside BBsyosiKobetuClick and plays the person. If the dialog did not open,
  // none of its checks would run, which is why `opened` is tested afterwards.
  headless->OnModal(u"TSyosiKobetuDialog", [&](ui::Form& f) {
    auto& d = static_cast<TSyosiKobetuDialog&>(f);
    opened = true;
    EXPECT_EQ(d.Esrspath.Text(), kBackupBib);
    EXPECT_EQ(d.Edstpath.Text(), kBib);
    EXPECT_EQ(&d.Eznum, d.ActiveControl());
    // The radio buttons are left as they open, and 1 then means slot 1: by registration number it
    // would be the empty slot 0. Enter loads the pair.
    d.Eznum.UserSetText(u"1");
    d.UserKey(&d.Eznum, 13, u'\r');
    EXPECT_TRUE(d.Brestore.Enabled());
    // One step back reaches the empty slot 0, one step forward the loaded record again, so the
    // write must be possible once more.
    d.Bprev.UserClick();
    d.Bnext.UserClick();
    EXPECT_TRUE(d.Brestore.Enabled());
    headless->QueueAnswer(ui::Answer::kYes);
    d.Bclose.UserClick();
  });
  form->BBsyosiKobetuClick();
  EXPECT_TRUE(opened);
  EXPECT_FALSE(dialog->Visible());
  // A write from the closing question is logged as event 201, one from the dialog's button as 202.
  EXPECT_TRUE(Logged(u"201,310,書誌データ復帰実行,－"));
  // 40 bytes are 20 UTF-16 units, the record up to its "$$" without the CR LF.
  EXPECT_EQ(SlotBytes(kBib, 4096, 1).substr(0, 40), text::ToUtf16Le(u"00,000002,$v2,$T昔,$$\r\n").substr(0, 40));
}

}  // namespace
}  // namespace maintenance::restore

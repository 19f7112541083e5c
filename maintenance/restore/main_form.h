// The main form of bx41restore and the dialogs it creates at start: the
// image restore from a backup drive, the steps of the file restore, and the
// single-record restore's dialog.
#pragma once
#include <memory>
#include <string>

#include "maintenance/restore/restore_rules.h"
#include "platform/ui/application.h"
#include "platform/ui/controls.h"
#include "platform/ui/file_controls.h"
#include "platform/ui/form.h"
#include "runtime/frame/menu_form.h"
#include "runtime/frame/window_state.h"

namespace maintenance::restore {

// Views over string literals, which live as long as the program, so they can be kept or passed on
// without copying.
inline constexpr std::u16string_view kOnlyImageRestoreMessage = u"現在はイメージバックアップの復帰のみ利用できます。";
inline constexpr std::u16string_view kDriveNotQueriedMessage =
    u"イメージ復帰元ドライブが認識できません！\n再度復帰元ドライブを選んで下さい！\n"
    u"新たにメディアを接続する場合は、\nこのメニューを再起動する必要があるかも知れません。";
// The trailing newline lets a detail be appended on a line of its own.
inline constexpr std::u16string_view kRestoreFailedMessage = u"データ復帰中にエラーが発生しました！\n";
inline constexpr std::u16string_view kBackupNotStartedMessage = u"バックアップメニューを起動できませんでした！";
inline constexpr std::u16string_view kStopCopyQuestion = u"データ復帰中です。中止しますか？";
inline constexpr std::u16string_view kStopCopyCaption = u"データ復帰中止の確認";
inline constexpr std::u16string_view kCopyStoppedMessage = u"データ復帰を中止しました。";
inline constexpr std::u16string_view kCopyDoneText = u"イメージ復帰が終わりました。";
inline constexpr std::u16string_view kCopyingLabel = u"復帰中：";
inline constexpr std::u16string_view kCopiedLabel = u"復帰済み：";

// "12 / 2000 ファイル、4096 / 8192000 バイト".
std::u16string CopyProgressText(int64_t filesDone, int64_t filesTotal, int64_t bytesDone, int64_t bytesTotal);

// The window is built from its data members: each control takes its parent and its own name as
// text. Members are constructed in declaration order and destroyed in reverse, so a panel has to
// stay above the controls that take its address. An image restore spans many timer steps, so its
// state sits in image_ between them and not in a handler.
class TMainForm : public runtime::MenuMainForm {
 public:
  explicit TMainForm(ui::Application& app);
  // ImageRun is incomplete in this header and deleting through image_ needs the full type, so the
  // destructor must be defined where ImageRun is.
  ~TMainForm() override;

  void OwnStartUp() override;
  // A close during an image restore asks; Yes stops it between files.
  void OwnCloseQuery(bool& canClose) override;
  void FormActivate() override;

  // The image restore (Part of the menu "イメージバックアップの復帰").
  int ReadRestoreDrive();
  void DCBmoveChange();
  void BsaveIdouClick();
  // The target is the key with which ImageRestoreOf picks a list of copies. One target may stand
  // for several: the first row of that table copies two folders.
  void ImageRestore(ImageTarget target);
  // One step of the image restore's copy (Tcopy): the window answers and
  // repaints between steps.
  void TcopyTimer();
  // The run object is the busy flag as well, so there is no second flag to keep in step. image_
  // must be reset when a restore ends, or the form goes on counting as busy.
  bool Copying() const { return image_ != nullptr; }
  void SetMode(bool updateOnly);
  void N7Click();
  void Wen1Click();
  void TogglePanel(ui::Panel& panel);

  // The file restore's steps.
  void BdkindClick();
  void Bdrive1Click();
  void LsyosiClick();
  void DLBfile1Click();
  void FLBfile1Click();
  void BrestAllClick();
  void LdelAllClick();
  void DLBfile2Click();
  void FLBfile2Click();
  void BBrestoreClick();
  void BBsyosiKobetuClick();
  void RunButtonTest();

  const std::u16string& DataDriveRoot() const { return dataDriveRoot_; }
  // The check mark of N19 is itself the stored mode. The pointer starts null, so this may be
  // called only after N19 has been set.
  bool UpdateOnly() const { return N19->Checked(); }
  bool CopyConfirmed = true;
  // Starts at 0, so 0 alone does not prove that anything has run.
  int LastResult() const { return lastResult_; }

  ui::Label Ltop{this, u"Ltop"};
  ui::Label Lcopy{this, u"Lcopy"};  // the image restore's progress
  ui::Timer Tcopy{this, u"Tcopy"};
  ui::Label Lmovedrive{this, u"Lmovedrive"};
  ui::Label Lmovedrivename{this, u"Lmovedrivename"};

  ui::Panel Pkeikoku{this, u"Pkeikoku"};
  ui::Label Lkeikoku{&Pkeikoku, u"Lkeikoku"};
  ui::Label Lkeikoku1{&Pkeikoku, u"Lkeikoku1"}, Lkeikoku2{&Pkeikoku, u"Lkeikoku2"}, Lkeikoku3{&Pkeikoku, u"Lkeikoku3"};
  ui::Button Bpclose{&Pkeikoku, u"Bpclose"};

  ui::Panel PmoveBK{this, u"PmoveBK"};
  ui::Label LmoveHead{&PmoveBK, u"LmoveHead"};
  ui::Label LmoveText{&PmoveBK, u"LmoveText"};
  ui::DriveCombo DCBmove{&PmoveBK, u"DCBmove"};
  ui::Label LdiskCaption{&PmoveBK, u"LdiskCaption"};
  ui::Label LdisksizeM{&PmoveBK, u"LdisksizeM"};
  ui::Button BsaveIdou{&PmoveBK, u"BsaveIdou"};
  ui::Label LcloseMP{&PmoveBK, u"LcloseMP"};
  ui::Label LmoveNote{&PmoveBK, u"LmoveNote"};

  ui::Panel Pkousinrireki{this, u"Pkousinrireki"};
  ui::Memo Mrireki{&Pkousinrireki, u"Mrireki"};

  // ① the kind of data
  ui::Panel Pfile{this, u"Pfile"};
  ui::Label LfileHead{&Pfile, u"LfileHead"};
  ui::Button Bdkind{&Pfile, u"Bdkind"};
  ui::Label Ldkind{&Pfile, u"Ldkind"};
  ui::Label Lsyosi{&Pfile, u"Lsyosi"};
  ui::CheckBox CBsyosiKobetu{&Pfile, u"CBsyosiKobetu"};

  // ② the backup files, ③ the destination, ④ the run
  ui::Panel Pdrive1{this, u"Pdrive1"};
  ui::Label Ldrive1Head{&Pdrive1, u"Ldrive1Head"};
  ui::Button Bdrive1{&Pdrive1, u"Bdrive1"};
  ui::Edit Edrive1{&Pdrive1, u"Edrive1"};
  // DCBfile1, DLBfile1 and FLBfile1 narrow the backup side from drive to folder to file; the three
  // controls ending in 2 mirror them for the destination.
  ui::DriveCombo DCBfile1{&Pdrive1, u"DCBfile1"};
  ui::FolderList DLBfile1{&Pdrive1, u"DLBfile1"};
  ui::FileList FLBfile1{&Pdrive1, u"FLBfile1"};
  ui::Label LrestFile{&Pdrive1, u"LrestFile"};
  ui::ListBox LBrestFile{&Pdrive1, u"LBrestFile"};
  ui::Button BrestAll{&Pdrive1, u"BrestAll"};
  ui::Label LdelAll{&Pdrive1, u"LdelAll"};
  ui::Label Ldrive2Head{&Pdrive1, u"Ldrive2Head"};
  ui::Edit Edrive2{&Pdrive1, u"Edrive2"};
  ui::DriveCombo DCBfile2{&Pdrive1, u"DCBfile2"};
  ui::FolderList DLBfile2{&Pdrive1, u"DLBfile2"};
  ui::FileList FLBfile2{&Pdrive1, u"FLBfile2"};
  ui::Label Lnote1{&Pdrive1, u"Lnote1"}, Lnote2{&Pdrive1, u"Lnote2"};
  ui::Label Lrunmark{&Pdrive1, u"Lrunmark"}, Lrunhead{&Pdrive1, u"Lrunhead"};
  ui::BitButton BBrestore{&Pdrive1, u"BBrestore"};
  ui::CheckBox CBuwagaki{&Pdrive1, u"CBuwagaki"};
  ui::CheckBox CBpreV{&Pdrive1, u"CBpreV"};
  ui::Label LrestLog{&Pdrive1, u"LrestLog"};
  ui::ComboBox CBrestLog{&Pdrive1, u"CBrestLog"};
  ui::Panel PsyosiKobetu{&Pdrive1, u"PsyosiKobetu"};
  ui::Label Lkobetumark{&PsyosiKobetu, u"Lkobetumark"}, Lkobetuhead{&PsyosiKobetu, u"Lkobetuhead"};
  ui::BitButton BBsyosiKobetu{&PsyosiKobetu, u"BBsyosiKobetu"};

  // Unlike the controls above, the menu items are plain pointers that start null, so one must be
  // set before it is used.
  ui::MenuItem *N1 = nullptr, *N2 = nullptr, *N7 = nullptr, *N9 = nullptr, *N10 = nullptr, *N11 = nullptr,
               *N12 = nullptr, *N13 = nullptr, *N15 = nullptr, *N16 = nullptr, *N18 = nullptr, *N19 = nullptr,
               *N20 = nullptr, *N3 = nullptr, *Wen1 = nullptr, *N6 = nullptr, *N21 = nullptr, *N22 = nullptr,
               *N23 = nullptr, *N24 = nullptr, *N5 = nullptr;

 private:
  void BuildMenus();
  void Layout();
  void EnableRestoreCommands(bool enabled);
  void ShowFreeSpace(bool personChose);
  void StartNextCopy();
  void EndImageRestore(bool stopped);

  struct ImageRun;
  std::unique_ptr<ImageRun> image_;
  // The asterisk is no drive letter: a path built on this start value names no real folder.
  std::u16string dataDriveRoot_ = u"*:";
  bool driveChangeMark_ = false;
  int lastResult_ = 0;
  bool codeChoosesDrive_ = false;
  // Owns labels created at run time. As the last member it is destroyed first, while the panels
  // above still exist.
  std::vector<std::unique_ptr<ui::Label>> kindLabels_;
};

// Puts a record from a backup file beside the same slot of the current file and can write a
// restored text back. The path boxes can change after a lookup, so lookedUpPath_ and checkedHead_
// keep what the lookup saw, and a write can be held against them.
class TSyosiKobetuDialog : public ui::Form {
 public:
  explicit TSyosiKobetuDialog(ui::Application& app);

  void FormCreate() override;
  void FormActivate() override;
  void FormCloseQuery(bool& canClose) override;

  // Slots count from 0 inside one block file; ReadRecordSlot and WriteRecordSlot accept 0 to 999.
  int ReadBackupRecord(int slot);
  int ReadCurrentRecord(int slot);
  int WriteRestoredRecord(int slot);
  void LoadRecordPair();
  void BrestoreClick();
  void BrestcanClick();

  ui::Label LsrsCaption{this, u"LsrsCaption"}, LdstCaption{this, u"LdstCaption"};
  ui::Edit Esrspath{this, u"Esrspath"};
  ui::Edit Edstpath{this, u"Edstpath"};
  ui::Label Lhead{this, u"Lhead"}, Lexplain{this, u"Lexplain"};
  ui::Label LMsrs{this, u"LMsrs"}, LMdst{this, u"LMdst"}, LsrsCount{this, u"LsrsCount"}, LdstCount{this, u"LdstCount"};
  ui::Memo Msrs{this, u"Msrs"};
  ui::Label Lsrssize{this, u"Lsrssize"};
  ui::Memo Mdst{this, u"Mdst"};
  ui::Label Ldstsize{this, u"Ldstsize"};
  ui::Label Lznum{this, u"Lznum"};
  ui::Edit Eznum{this, u"Eznum"};
  ui::Button Benter{this, u"Benter"};
  ui::RadioButton RBznum{this, u"RBznum"};
  ui::RadioButton RBenum{this, u"RBenum"};
  ui::Label Lnote{this, u"Lnote"};
  ui::Button Brestore{this, u"Brestore"};
  ui::Button Brestcan{this, u"Brestcan"};
  ui::Button Bclose{this, u"Bclose"};
  ui::Button Bprev{this, u"Bprev"}, Bnext{this, u"Bnext"};

 private:
  TMainForm& Main() const;
  void DropPair();
  // Asks, writes and logs; false when the write failed (the pair stays).
  bool Restore(std::u16string_view event);
  // The controls come in as arguments so that one routine can serve both sides; path is const,
  // while memo and size are open to change.
  int ReadSide(const ui::Edit& path, ui::Memo& memo, ui::Label& size, int slot, bool current);

  std::u16string lookedUpPath_;   // the current file of the last lookup
  std::u16string checkedHead_;    // the record head checked at the lookup
  runtime::WindowStateValues window_;
};

class TCmdDialog : public ui::Form {
 public:
  explicit TCmdDialog(ui::Application& app);
  void FormCloseQuery(bool& canClose) override;

  ui::Label Lcmd{this, u"Lcmd"};
  ui::Edit Ecmd{this, u"Ecmd"};
  ui::Button BcmdExe{this, u"BcmdExe"};
  ui::Button BcmdCan{this, u"BcmdCan"};

 private:
  void Answer(bool confirmed);
  // The dialog is created once at start, so this flag outlives a single showing and has to be
  // false again before the next.
  bool answered_ = false;
};

// The main form, then the dialogs, in the order they are created at start.
void CreateForms(ui::Application& app);

}  // namespace maintenance::restore

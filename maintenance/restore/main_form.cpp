/*
 * Drives the restore window: it copies image backups back in timed steps, copies single chosen
 * files at once, and writes back one record out of a block file. An image restore lives in
 * `image_` from the confirmed question until `EndImageRestore`; `StartNextCopy` opens a copy,
 * `TcopyTimer` steps it and calls `StartNextCopy` again. Two hidden labels carry the source drive
 * between the drive panel and the restore. For single files, control tags record which choices
 * were made, and two dialogs confirm a copy or compare a record pair, reaching the main window
 * through the application.
 */
#include "maintenance/restore/main_form.h"

#include <cerrno>

#include "platform/fs/drive_map.h"
#include "platform/fs/durability.h"
#include "platform/fs/files.h"
#include "platform/shell/open.h"
#include "platform/text/search.h"
#include "platform/text/unicode.h"
#include "runtime/web/build_check.h"
#include "runtime/frame/launch.h"
#include "runtime/services/start_menu_registry.h"

namespace maintenance::restore {
namespace {

// The image restore's copy, per step: few enough files and bytes that the
// window answers at once.
constexpr int kStepFiles = 64;
// 8 << 20 is 8,388,608 bytes. It is given to the copy together with the file count on each timer
// tick.
constexpr int64_t kStepBytes = 8 << 20;
constexpr int kStepIntervalMs = 10;

// The folder copy keeps no reason of its own for a file it could not
// write: where the destination's drive refuses writes (read-only, full, no
// permission), the message says so on a line of its own.
std::u16string CopyFailedMessage(std::u16string_view command, std::u16string_view destination) {
  std::u16string message = std::u16string(kRestoreFailedMessage) + std::u16string(command);
  const int err = fs::WriteRefusal(destination);
  // A destination that does not exist is no refusal by the drive, so for these two codes the
  // message stays with the command alone.
  if (err != 0 && err != ENOENT && err != ENOTDIR) message += u"\n" + fs::RefusalText(err);
  return message;
}

constexpr std::u16string_view kKindPrompt = u"選んで下さい。";
constexpr std::u16string_view kSource1Prompt = u"復帰させるフォルダーまたはデータを選んで下さい。";
constexpr std::u16string_view kSource2Prompt = u"復帰させる場所を選んで下さい。";

// The other kinds of step ①, shown as the window always showed them.
struct KindLabel {
  // A label of the list that is shown but gets no click handler. `enabled` sets its look, and
  // `blockHint` attaches the long hint about block files.
  std::u16string_view caption;
  bool enabled;
  bool blockHint;
};
// Read in pairs: `Layout` puts two entries on a row, left then right, so the order here is the
// order on the window.
constexpr KindLabel kOtherKinds[] = {
    {u"蔵書エントリーデータ：", false, true},   {u"書誌エントリーデータ：", false, true},
    {u"利用者データ：", false, false},          {u"資料貸出データ：", false, false},
    {u"利用者貸出データ", false, false},        {u"貸出統計データ", false, false},
    {u"発注帳簿：", false, false},              {u"発注・受入の記録データ：", false, false},
    {u"受入統計データ：", false, false},        {u"年度会計処理データ：", false, false},
    {u"*システム環境データ：", true, false},    {u"*端末毎の環境データ：", true, false},
    {u"*書店などの個別館設定データ：", true, false},
};
constexpr std::u16string_view kBlockHint =
    u"１０００冊毎に１ファイル作成されます。最大で１００ファイル（１０万冊）まで。ファイル名は＜ＢＸＭＡＩＮ．＊＊＞";

// Newest first; `Layout` joins the lines with line ends into the read-only history text.
constexpr std::u16string_view kHistory[] = {
    u"Bld.016 2019/07/19  イメージ復帰の復帰元ドライブを保存できるようにしました。",
    u"Bld.012 2019/03/08  復帰元ドライブの空き容量を表示するようにしました。",
    u"Bld.008 2018/11/20  BX41LENVフォルダーの復帰を加えました。",
    u"Bld.001 2018/06/01  最初の版です。",
};

// Adds a separator only where the folder lacks one: "E:\" and "a" give "E:\a", as do "E:" and "a".
// An empty folder gives the bare name.
std::u16string Join(std::u16string_view folder, std::u16string_view name) {
  std::u16string path(folder);
  if (!path.empty() && path.back() != u'\\') path += u'\\';
  return path + std::u16string(name);
}

}  // namespace

// ---------------------------------------------------------------- TMainForm

TMainForm::TMainForm(ui::Application& app) : runtime::MenuMainForm(app, u"bx41restore", Menus::kProgram) {
  SetBounds(180, 100, 820, 600);
  BuildMenus();
  Layout();
}

// Creates the items in the order they are shown, keeps pointers to them, and binds the handlers
// last, when the pointers are set.
void TMainForm::BuildMenus() {
  N1 = &MainMenu1.Add(u"N1", u"メニュー");
  N7 = &N1->Add(u"N7", u"*バックアップ");
  N2 = &N1->Add(u"N2", u"このメニューを終了する");
  N9 = &MainMenu1.Add(u"N9", u"イメージバックアップの復帰");
  N18 = &N9->Add(u"N18", u"復帰モード　更新ファイルのみ");
  N19 = &N18->Add(u"N19", u"更新ファイルのみ");
  N20 = &N18->Add(u"N20", u"全ファイル");
  // `SetMode` checks one of these two and never unchecks the other, so it depends on both being
  // radio items.
  N19->SetRadioItem(true);
  N20->SetRadioItem(true);
  N19->SetChecked(true);
  N10 = &N9->Add(u"N10", u"一括復帰");
  N11 = &N9->Add(u"N11", u"BXDATフォルダー");
  N12 = &N9->Add(u"N12", u"BXGYOフォルダー");
  N13 = &N9->Add(u"N13", u"C:\\BX4LENVフォルダー");
  N15 = &N9->Add(u"N15", u"データ復帰元ドライブ");
  N16 = &N9->Add(u"N16", u"イメージバックアップの復帰について");
  N3 = &MainMenu1.Add(u"N3", u"ヘルプ");
  Wen1 = &N3->Add(u"Wen1", std::u16string(runtime::kManualCommand));
  N6 = &N3->Add(u"N6", u"このメニューの最新版をダウンロードする");
  N21 = &N3->Add(u"N21", u"起動時のウィンドウ表示");
  N22 = &N21->Add(u"N22", u"オリジナルに戻す");
  N23 = &N21->Add(u"N23", u"終了時の状態を保存");
  N24 = &N3->Add(u"N24", u"このメニューの更新情報");
  N5 = &N3->Add(u"N5", u"バージョン情報");
  // Further pointers to items created above, not new items; they have to follow the `Add` calls.
  Nmanual = Wen1;
  Ndownload = N6;
  Nversion = N5;
  Nwindow = N21;
  Nreset = N22;
  Nremember = N23;

  // The restore commands start disabled and come on once `ShowFreeSpace` has managed to query a
  // source drive.
  EnableRestoreCommands(false);
  N7->OnClick = [this] { N7Click(); };
  N2->OnClick = [this] { Close(); };
  N19->OnClick = [this] { SetMode(true); };
  N20->OnClick = [this] { SetMode(false); };
  N10->OnClick = [this] { ImageRestore(ImageTarget::kAll); };
  N11->OnClick = [this] { ImageRestore(ImageTarget::kData); };
  N12->OnClick = [this] { ImageRestore(ImageTarget::kWork); };
  N13->OnClick = [this] { ImageRestore(ImageTarget::kTerminal); };
  N15->OnClick = [this] {
    TogglePanel(PmoveBK);
    if (PmoveBK.Visible()) DCBmove.Repaint();
  };
  N16->OnClick = [this] { TogglePanel(Pkeikoku); };
  Wen1->OnClick = [this] { Wen1Click(); };
  N6->OnClick = [this] { DownloadLatestVersion(); };
  N22->OnClick = [this] { RestoreOriginalWindow(); };
  N23->OnClick = [this] { RememberWindowState(); };
  N24->OnClick = [this] { TogglePanel(Pkousinrireki); };
  N5->OnClick = [this] { ShowBuildVersion(); };
}

void TMainForm::Layout() {
  Ltop.SetCaption(u"データの復帰はシステムに負荷をかけます。他の業務を終了して必ずメイン端末で実行して下さい。");
  Ltop.SetBounds(12, 6, 760, 18);
  Lcopy.SetBounds(12, 440, 780, 18);
  Lcopy.SetVisible(false);
  // The timer stays off until `StartNextCopy` has opened a copy.
  Tcopy.SetEnabled(false);
  Tcopy.SetInterval(kStepIntervalMs);
  Tcopy.OnTimer = [this] { TcopyTimer(); };
  Ltop.SetFontColor(0xC00000);
  // These two labels are storage, not display. For drive E, `Lmovedrive` holds the character code
  // "69", which is what gets saved, and `Lmovedrivename` holds "E", which the restore uses as its
  // source.
  for (ui::Label* hidden : {&Lmovedrive, &Lmovedrivename}) {
    hidden->SetBounds(0, 0, 10, 10);
    hidden->SetVisible(false);
  }

  // ① the kind of data, collapsed to its heading.
  Pfile.SetBounds(12, 30, 380, 45);
  LfileHead.SetCaption(u"①復帰させるデータの種類を指定して下さい。");
  LfileHead.SetBounds(8, 4, 280, 18);
  Bdkind.SetCaption(u"設定");
  Bdkind.SetBounds(300, 4, 70, 25);
  Bdkind.SetEnabled(false);
  Ldkind.SetCaption(u"復帰ﾃﾞｰﾀ");
  Ldkind.SetBounds(8, 26, 280, 16);
  Ldkind.SetColor(ui::kWhite);
  Lsyosi.SetCaption(u"蔵書書誌データ：");
  Lsyosi.SetHint(u"個別にバックアップした蔵書書誌データ（基本書誌・個別館書誌）を復帰させます。");
  Lsyosi.SetShowHint(true);
  Lsyosi.SetBounds(12, 50, 170, 16);
  Lsyosi.OnClick = [this] { LsyosiClick(); };
  int y = 68;
  for (const KindLabel& k : kOtherKinds) {
    // The name uses the count before the new label is added, so the names run from `Lkind1`.
    kindLabels_.push_back(std::make_unique<ui::Label>(&Pfile, u"Lkind" + text::IntToText(int(kindLabels_.size()) + 1)));
    ui::Label& l = *kindLabels_.back();
    l.SetCaption(k.caption);
    l.SetEnabled(k.enabled);
    if (k.blockHint) {
      l.SetHint(std::u16string(kBlockHint));
      l.SetShowHint(true);
    }
    // The label is in the list by now, so its index is the size less one: index 0 goes to x 12,
    // index 1 to x 192. The row moves down by 18 after each second label, and the thirteenth
    // stands alone at y 176.
    l.SetBounds(12 + 180 * (int(kindLabels_.size() - 1) % 2), y, 175, 16);
    if (kindLabels_.size() % 2 == 0) y += 18;
  }
  CBsyosiKobetu.SetCaption(u"個別の書誌単位で復帰");
  CBsyosiKobetu.SetBounds(190, 50, 180, 18);

  // ②③④
  Pdrive1.SetBounds(12, 80, 780, 45);
  Ldrive1Head.SetCaption(u"②バックアップしたデータを指定して下さい。");
  Ldrive1Head.SetBounds(8, 4, 280, 18);
  Bdrive1.SetCaption(u"設定");
  Bdrive1.SetBounds(300, 4, 70, 25);
  Bdrive1.SetEnabled(false);
  // The prompt is plain text in the field, so the text cannot tell whether a source was chosen;
  // the tag of the field does that.
  Edrive1.SetText(kSource1Prompt);
  // Below the collapsed heading line (45), so that the closed panel shows
  // no half of the prompts.
  Edrive1.SetBounds(8, 46, 360, 22);
  DCBfile1.SetBounds(8, 70, 120, 22);
  DLBfile1.SetBounds(8, 94, 180, 100);
  FLBfile1.SetBounds(192, 94, 180, 100);
  DCBfile1.SetFolderList(&DLBfile1);
  DLBfile1.SetFileList(&FLBfile1);
  LrestFile.SetCaption(u"復帰させるファイル：");
  LrestFile.SetBounds(8, 198, 140, 16);
  LBrestFile.SetSorted(true);
  LBrestFile.SetBounds(150, 198, 222, 26);
  BrestAll.SetCaption(u"全て選択");
  BrestAll.SetBounds(376, 94, 70, 25);
  LdelAll.SetCaption(u"全て解除");
  LdelAll.SetLinkLook(true);
  LdelAll.SetBounds(376, 198, 60, 16);
  Ldrive2Head.SetCaption(u"③ﾃﾞｰﾀを復帰させる場所を指定して下さい。");
  Ldrive2Head.SetBounds(460, 4, 300, 18);
  Edrive2.SetText(kSource2Prompt);
  Edrive2.SetBounds(460, 46, 310, 22);
  DCBfile2.SetBounds(460, 70, 120, 22);
  DLBfile2.SetBounds(460, 94, 150, 100);
  FLBfile2.SetBounds(614, 94, 156, 100);
  DCBfile2.SetFolderList(&DLBfile2);
  DLBfile2.SetFileList(&FLBfile2);
  Lnote1.SetCaption(u"複数ファイルの復帰は復帰先フォルダーまで指定");
  Lnote1.SetBounds(460, 198, 310, 14);
  Lnote2.SetCaption(u"単独ファイルの復帰は復帰先ファイル名まで指定");
  Lnote2.SetBounds(460, 212, 310, 14);
  Lrunmark.SetCaption(u"◆");
  Lrunmark.SetBounds(8, 232, 16, 16);
  Lrunhead.SetCaption(u"④データ復帰の実行");
  Lrunhead.SetBounds(26, 232, 140, 16);
  BBrestore.SetCaption(u"復帰実行");
  BBrestore.SetBounds(170, 228, 100, 25);
  // Stays off until `RunButtonTest` finds kind, source and destination all chosen.
  BBrestore.SetEnabled(false);
  CBuwagaki.SetCaption(u"上書きを禁止する");
  CBuwagaki.SetHint(u"バックアップデータを復帰させる時、上書きを禁止します。通常は、チェックを付けません。");
  CBuwagaki.SetShowHint(true);
  CBuwagaki.SetBounds(280, 228, 140, 18);
  CBpreV.SetCaption(u"実行コマンドを確認する");
  CBpreV.SetBounds(430, 228, 170, 18);
  LrestLog.SetCaption(u"結果ログ：");
  LrestLog.SetBounds(8, 258, 70, 16);
  CBrestLog.SetStyle(ui::ComboStyle::kDropDownList);
  CBrestLog.SetBounds(80, 256, 690, 22);
  PsyosiKobetu.SetBounds(0, 226, 780, 56);
  PsyosiKobetu.SetVisible(false);
  Lkobetumark.SetCaption(u"◆");
  Lkobetumark.SetBounds(8, 6, 16, 16);
  Lkobetuhead.SetCaption(u"④個別書誌データ復帰");
  Lkobetuhead.SetBounds(26, 6, 150, 16);
  BBsyosiKobetu.SetCaption(u"個別書誌復帰");
  BBsyosiKobetu.SetBounds(180, 2, 110, 25);
  BBsyosiKobetu.SetEnabled(false);

  Bdkind.OnClick = [this] { BdkindClick(); };
  Bdrive1.OnClick = [this] { Bdrive1Click(); };
  DLBfile1.OnClick = [this] { DLBfile1Click(); };
  FLBfile1.OnClick = [this] { FLBfile1Click(); };
  BrestAll.OnClick = [this] { BrestAllClick(); };
  LdelAll.OnClick = [this] { LdelAllClick(); };
  DLBfile2.OnClick = [this] { DLBfile2Click(); };
  FLBfile2.OnClick = [this] { FLBfile2Click(); };
  for (ui::Control* run : std::initializer_list<ui::Control*>{&BBrestore, &Lrunmark, &Lrunhead, &Lkobetumark, &Lkobetuhead})
    run->OnClick = [this] { BBrestoreClick(); };
  BBsyosiKobetu.OnClick = [this] { BBsyosiKobetuClick(); };

  // The notice, shown at start.
  Pkeikoku.SetBounds(200, 140, 420, 250);
  Lkeikoku.SetCaption(u"重要な注意");
  Lkeikoku.SetFontBold(true);
  Lkeikoku.SetBounds(12, 8, 200, 18);
  Lkeikoku1.SetCaption(u"イメージ復帰は、現在のデータをバックアップのデータで置き換えます。"
                       u"急いで復帰させず、本当に復帰が必要かどうかをよく確かめて下さい。");
  Lkeikoku2.SetCaption(u"バックアップのデータに誤りや不足があると、正しい現在のデータが"
                       u"誤ったデータで置き換えられ、元に戻せなくなります。");
  Lkeikoku3.SetCaption(u"復帰させる前に、現在のデータを別のメディアにもう一度バックアップしておくことを"
                       u"お勧めします。");
  // The paragraphs start at 34, 94 and 154, each 54 high, so the last ends at 208, just above the
  // close button at 214.
  int py = 34;
  for (ui::Label* p : {&Lkeikoku1, &Lkeikoku2, &Lkeikoku3}) {
    p->SetWordWrap(true);
    p->SetAutoSize(false);
    p->SetBounds(12, py, 396, 54);
    py += 60;
  }
  Bpclose.SetCaption(u"このパネルを閉じる");
  Bpclose.SetBounds(140, 214, 140, 25);
  Bpclose.OnClick = [this] { Pkeikoku.SetVisible(false); };

  // The source drive panel, hidden at start.
  PmoveBK.SetBounds(220, 120, 380, 220);
  PmoveBK.SetVisible(false);
  LmoveHead.SetCaption(u"イメージデータ復帰元ドライブ");
  LmoveHead.SetFontBold(true);
  LmoveHead.SetBounds(12, 8, 250, 18);
  LmoveText.SetCaption(u"復帰元ドライブを指定して下さい。");
  LmoveText.SetBounds(12, 32, 250, 16);
  DCBmove.SetBounds(12, 54, 120, 22);
  LdiskCaption.SetCaption(u"ディスクの空き容量：");
  LdiskCaption.SetBounds(140, 58, 130, 16);
  LdisksizeM.SetBounds(272, 58, 90, 16);
  BsaveIdou.SetCaption(u"復帰元を保存");
  BsaveIdou.SetBounds(12, 88, 120, 25);
  // Saving is offered after a person has picked a drive that could be queried; see
  // `ShowFreeSpace`.
  BsaveIdou.SetEnabled(false);
  LcloseMP.SetCaption(u"このパネルを閉じる");
  LcloseMP.SetLinkLook(true);
  LcloseMP.SetBounds(240, 94, 120, 16);
  LmoveNote.SetCaption(u"このメニューを起動した後で接続したメディアは、メニューを起動し直すまで一覧に表示されません。");
  LmoveNote.SetWordWrap(true);
  LmoveNote.SetAutoSize(false);
  LmoveNote.SetBounds(12, 124, 356, 60);
  DCBmove.OnChange = [this] { DCBmoveChange(); };
  BsaveIdou.OnClick = [this] { BsaveIdouClick(); };
  LcloseMP.OnClick = [this] { TogglePanel(PmoveBK); };

  // The build history, hidden at start.
  Pkousinrireki.SetBounds(200, 150, 440, 200);
  Pkousinrireki.SetVisible(false);
  Mrireki.SetReadOnly(true);
  Mrireki.SetBounds(8, 8, 424, 184);
  std::u16string history;
  for (std::u16string_view line : kHistory) history += std::u16string(line) + u"\r\n";
  Mrireki.SetText(history);

  SBhelp.SetAutoHint(true);
}

void TMainForm::OwnStartUp() {
  const std::u16string& start = Skeleton().StartDirectory();
  // Replaces just the drive letter: a start directory on D makes D the data drive. With an empty
  // start directory the letter set before stays.
  if (!start.empty()) dataDriveRoot_[0] = start[0];
  // The drive list starts on the data drive; that choice is no change.
  ui::Handler change = std::move(DCBmove.OnChange);
  // With the handler in place, `DCBmoveChange` could record the data drive as the restore's source
  // and switch commands on, though nobody chose it. It is put back after the drive is set.
  DCBmove.OnChange = nullptr;
  DCBmove.SetDrive(dataDriveRoot_[0]);
  DCBmove.OnChange = std::move(change);
}

// Runs the shared activation first, then loads the saved source drive.
void TMainForm::FormActivate() {
  if (!Skeleton().Values().WebCommunicationDisabled) Lidhttp.SetCaption(u"◆");
  runtime::MenuMainForm::FormActivate();
  ReadRestoreDrive();
  // Must follow `ReadRestoreDrive`, because setting the drive there can raise this mark through
  // `DCBmoveChange`.
  driveChangeMark_ = false;
  ShowMessage(kOnlyImageRestoreMessage);
}

void TMainForm::TogglePanel(ui::Panel& panel) { panel.SetVisible(!panel.Visible()); }

// Decides which restore commands may be used for the present source. With data on D and source D,
// the three commands for N10 to N12 go off and N13 stays on; with source C it is N13 that goes
// off. An empty source passes here and is caught in `ImageRestore`.
void TMainForm::EnableRestoreCommands(bool enabled) {
  if (image_) enabled = false;  // one restore at a time; they come back at its end
  bool data = enabled, terminal = enabled;
  const std::u16string source = Lmovedrivename.Caption();
  if (enabled && !source.empty()) {
    // A copy of a drive onto itself would cut its own files short.
    const std::u16string root = source + u":\\";
    data = !SameFolder(root, dataDriveRoot_ + u"\\");
    terminal = !SameFolder(root, u"C:\\");
  }
  for (ui::MenuItem* item : {N10, N11, N12}) item->SetEnabled(data);
  N13->SetEnabled(terminal);
}

// Loads the saved drive, kept as a character code: 69 selects E. A negative result is remembered
// and returned, and leaves the source label and the commands as they were.
int TMainForm::ReadRestoreDrive() {
  int32_t code = 0;
  const int rc = ReadSavedDrive(code);
  lastResult_ = rc;
  if (rc < 0) return rc;
  // Tells `DCBmoveChange` that this change comes from the program, so the drive just read is not
  // offered for saving again.
  codeChoosesDrive_ = true;
  DCBmove.SetDrive(char16_t(code));
  codeChoosesDrive_ = false;
  // The letter is read back from the list, so the labels show what the list holds and not merely
  // what the file asked for.
  const char16_t letter = DCBmove.Drive();
  Lmovedrivename.SetCaption(std::u16string(1, letter));
  // Has to come after `SetDrive`, since `DCBmoveChange` writes a different caption to the same
  // item.
  N15->SetCaption(u"データ復帰元ドライブ " + std::u16string(1, letter) + u"  ");
  return 0;
}

void TMainForm::DCBmoveChange() {
  const char16_t letter = DCBmove.Drive();
  Lmovedrive.SetCaption(text::IntToText(int(letter)));
  Lmovedrivename.SetCaption(std::u16string(1, letter));
  N15->SetCaption(u"バックアップ先ドライブ " + std::u16string(1, letter) + u"  ");
  driveChangeMark_ = true;
  // Comes last because it reads the drive from `Lmovedrivename`, set just above.
  ShowFreeSpace(!codeChoosesDrive_);
}

// Queries the source drive and thereby also decides whether restoring is possible: a drive that
// cannot be queried disables the restore commands and saving.
void TMainForm::ShowFreeSpace(bool personChose) {
  const std::u16string drive = Lmovedrivename.Caption() + u":";
  fs::DiskSpaceInfo info;
  if (fs::DiskSpace(drive, info) != fs::kOk) {
    ShowMessage(kDriveNotQueriedMessage);
    EnableRestoreCommands(false);
    BsaveIdou.SetEnabled(false);
    return;
  }
  LdisksizeM.SetCaption(FreeSpaceText(info.freeClusters, info.bytesPerCluster));
  // Only a person's choice is worth saving; the saved one is there already.
  BsaveIdou.SetEnabled(personChose);
  // Asks for the commands to be enabled; `EnableRestoreCommands` still holds back those that would
  // copy a drive onto itself, or all of them during a restore.
  EnableRestoreCommands(true);
}

// Saves the character code as decimal text, the form `ReadRestoreDrive` gets back as a number.
void TMainForm::BsaveIdouClick() {
  const std::u16string code = Lmovedrive.Caption();
  const int rc = SaveDrive(code);
  if (rc != fs::kOk) {
    // Nothing was saved: say so, and leave the panel for another try.
    ShowMessage(fs::WithWriteFailure(std::u16string(kSavedDriveFile) + u" に保存できませんでした！", kSavedDriveFile));
    return;
  }
  // Logged after the write has succeeded, so the log has no entry for a change that was not saved.
  Skeleton().Services().log.WriteLog({0, u"113", u"027", u"バックアップ先ドライブの変更", code});
  ShowMessage(std::u16string(kSavedDriveFile) + u" に保存しました。");
  BsaveIdou.SetEnabled(false);
  PmoveBK.SetVisible(false);
}

// Keeps the checked item and the caption of the parent item in step, so the mode can be read
// without opening the submenu.
void TMainForm::SetMode(bool updateOnly) {
  (updateOnly ? N19 : N20)->SetChecked(true);
  N18->SetCaption(updateOnly ? u"復帰ﾓｰﾄﾞ　更新ﾌｧｲﾙのみ" : u"復帰ﾓｰﾄﾞ　全ﾌｧｲﾙ");
}

// The copies of one image restore, taken in turn, each in steps.
struct TMainForm::ImageRun {
  // Borrowed from the table `ImageRestoreOf` returns a reference to, which must therefore outlive
  // the run.
  const restore::ImageRestore* restore = nullptr;
  // Index of the copy to open next; it has already moved past `copy` while that one is running.
  size_t next = 0;
  // Letter and mode are taken when the restore begins, so changing the drive or the mode meanwhile
  // does not mix sources within one restore.
  char16_t letter = 0;
  bool updateOnly = false;
  const ImageCopy* copy = nullptr;  // the copy under way
  // Text for the log and the messages; the copying itself is done by `run` and never executes
  // this.
  std::u16string command;
  fs::TreeCopyRun run;
};

// Plain numbers without grouping: 3, 10, 2048 and 4096 give "3 / 10 ファイル、2048 / 4096 バイト".
std::u16string CopyProgressText(int64_t filesDone, int64_t filesTotal, int64_t bytesDone, int64_t bytesTotal) {
  auto n = [](int64_t v) { return text::FromUtf8(std::to_string(v)); };
  return n(filesDone) + u" / " + n(filesTotal) + u" ファイル、" + n(bytesDone) + u" / " +
         n(bytesTotal) + u" バイト";
}

// Defined here because the `unique_ptr` to `ImageRun` can be destroyed only where that type is
// complete.
TMainForm::~TMainForm() = default;

// Asks, fixes the settings of the run and opens its first copy. It returns while the copying is
// still going on; the timer carries it from there.
void TMainForm::ImageRestore(ImageTarget target) {
  if (image_) return;  // one restore at a time
  fs::SetCurrentDirectory(Skeleton().StartDirectory());
  if (!AskYesNo(u"イメージ復帰を開始します、よろしいか？", u"データ復帰開始の確認")) return;
  const std::u16string letterText = Lmovedrivename.Caption();
  if (letterText.empty()) return;
  // `image_` doubles as the sign that a restore is running, so it is set after the last early
  // return. Set sooner, a declined question would block later restores.
  image_ = std::make_unique<ImageRun>();
  image_->restore = &ImageRestoreOf(target);
  image_->letter = letterText[0];
  image_->updateOnly = UpdateOnly();
  const runtime::OperationLog& log = Skeleton().Services().log;
  if (!image_->restore->preEvent.empty())
    log.WriteLog({2, std::u16string(image_->restore->preEvent), u"310", u"データ復帰実行",
                  std::u16string(image_->restore->preDetail)});
  // They stay off for the whole restore; `EndImageRestore` brings them back.
  for (ui::MenuItem* item : {N10, N11, N12, N13}) item->SetEnabled(false);
  StartNextCopy();
}

// Opens the next copy of the restore; a copy that cannot begin is reported
// as before, and after the last one the restore ends.
void TMainForm::StartNextCopy() {
  const runtime::OperationLog& log = Skeleton().Services().log;
  // This reference dies with `image_`, so after anything that may end the restore, `image_` has to
  // be tested before `r` is used again.
  ImageRun& r = *image_;
  // The loop goes round only after a copy that failed to open. If the second of three cannot open,
  // it is reported and the third is opened in the same call; a copy that opens leaves the rest to
  // the timer.
  while (r.next < r.restore->copies.size()) {
    // The index advances before the copy is tried, so a failing copy is passed over and not tried
    // forever.
    r.copy = &r.restore->copies[r.next++];
    r.command = ImageCommandText(r.letter, *r.copy, r.updateOnly);
    log.WriteLog({2, std::u16string(r.copy->event), std::u16string(r.copy->code), std::u16string(r.copy->message),
                  r.command});
    // Only the letter is put in front, so `copy->source` has to bring the colon and the path.
    std::u16string source(1, r.letter);
    source += r.copy->source;
    // A new list for each copy, so skipped links are logged under the event of their own copy,
    // even if opening failed.
    std::vector<std::u16string> skipped;
    const int opened =
        r.run.Open(source, r.copy->destination, {.newerOnly = r.updateOnly, .emptyFolders = true, .skippedLinks = &skipped});
    // A link to a file outside the backup is not restored; the log names it.
    for (const std::u16string& link : skipped)
      log.WriteLog({7, std::u16string(r.copy->event), std::u16string(r.copy->code), u"データ復帰対象外（外部へのリンク）", link});
    if (opened == fs::kOk) {
      // The totals are available once the copy is open, so the label starts from zero of the full
      // amount.
      Lcopy.SetCaption(std::u16string(kCopyingLabel) + CopyProgressText(0, r.run.FilesTotal(), 0, r.run.BytesTotal()));
      Lcopy.SetVisible(true);
      Tcopy.SetInterval(kStepIntervalMs);
      Tcopy.SetEnabled(true);
      // Control returns to the window here; the next call comes from `TcopyTimer` when this copy
      // is done.
      return;
    }
    log.WriteLog({7, std::u16string(r.copy->event), std::u16string(r.copy->code), u"データ復帰失敗", r.command});
    ShowMessage(std::u16string(kRestoreFailedMessage) + r.command);
    if (!image_) return;  // stopped by a close meanwhile
  }
  // Reached when no copy is left, also when the last ones could not be opened.
  EndImageRestore(false);
}

// One tick copies one portion and updates the progress. On the tick that finishes a copy it
// reports a failure, if there was one, and goes on to the next copy.
void TMainForm::TcopyTimer() {
  // A tick that arrives after the restore has ended just switches the timer off.
  if (!image_) {
    Tcopy.SetEnabled(false);
    return;
  }
  ImageRun& r = *image_;
  r.run.Step(kStepFiles, kStepBytes);
  Lcopy.SetCaption(std::u16string(kCopyingLabel) +
                   CopyProgressText(r.run.FilesDone(), r.run.FilesTotal(), r.run.BytesDone(), r.run.BytesTotal()));
  if (!r.run.Done()) return;
  // Switched off before the message appears: the window keeps handling events behind it, and
  // another tick would step and report the finished copy again.
  Tcopy.SetEnabled(false);
  // A failed copy does not end the restore; the remaining copies are still made.
  if (r.run.Result() < 0) {
    Skeleton().Services().log.WriteLog(
        {7, std::u16string(r.copy->event), std::u16string(r.copy->code), u"データ復帰失敗", r.command});
    ShowMessage(CopyFailedMessage(r.command, r.copy->destination));
  }
  // A close may have stopped the restore while the message was shown.
  if (image_) StartNextCopy();
}

// Stopped: how far the copy got is logged and shown, never "done".
void TMainForm::EndImageRestore(bool stopped) {
  Tcopy.SetEnabled(false);
  // Taken out of `image_` before the commands are enabled, because `EnableRestoreCommands` refuses
  // while `image_` is set. The local pointer keeps counts and command alive for the message, and
  // callers see from the empty `image_` that the restore is over.
  std::unique_ptr<ImageRun> r = std::move(image_);
  EnableRestoreCommands(true);
  if (!stopped) {
    Lcopy.SetCaption(kCopyDoneText);
    return;
  }
  const std::u16string progress =
      CopyProgressText(r->run.FilesDone(), r->run.FilesTotal(), r->run.BytesDone(), r->run.BytesTotal());
  Lcopy.SetCaption(std::u16string(kCopyStoppedMessage) + u"（" + std::u16string(kCopiedLabel) + progress + u"）");
  Skeleton().Services().log.WriteLog({7, std::u16string(r->copy->event), std::u16string(r->copy->code),
                                      u"データ復帰中止", r->command + u" " + progress});
  ShowMessage(std::u16string(kCopyStoppedMessage) + u"\n" + std::u16string(kCopiedLabel) + progress + u"\n" + r->command);
}

// Lets the window close at once when nothing is being copied; otherwise the person decides between
// going on and stopping.
void TMainForm::OwnCloseQuery(bool& canClose) {
  if (!image_) return;
  if (!AskYesNo(kStopCopyQuestion, kStopCopyCaption)) {
    canClose = false;  // the copy goes on
    return;
  }
  EndImageRestore(true);
}

// Hands over to the backup program. An unknown command line row ends it silently, and a failed
// launch keeps this window in use.
void TMainForm::N7Click() {
  if (image_) return;  // the hand-over waits for the restore's end or stop
  const runtime::CommandLineRow* row = runtime::FindCommandLine(u"bx41restore", u"backup");
  if (!row) return;
  const runtime::LogRecord record{0, u"112", u"004", u"Bibriumメニューコール", u"bx41bkup.exe"};
  if (Skeleton().Launch(*this, *row, {}, &record) < 0) {
    // Still running: the entry and the close steps are wanted again.
    Skeleton().ReEnter();
    ShowMessage(kBackupNotStartedMessage);
  }
}

void TMainForm::Wen1Click() {
  if (Skeleton().Values().ManualIsLocal)
    shell::Open(u"\\BX41\\マニュアル\\BibriumV41・データ復帰.pdf", u"open");
  else
    shell::Open(runtime::WebServerBase() + u"/Manual41/bx41restore.pdf", u"Open");
}

// ---------------------------------------------------------- the file restore

void TMainForm::BdkindClick() {
  // The height is the only record of whether the panel is open: 45 is closed, 245 open. Any change
  // of the closed height must stay below 46 here and match `LsyosiClick`.
  const bool expand = Pfile.Height() < 46;
  Pfile.SetHeight(expand ? 245 : 45);
  Bdkind.SetCaption(expand ? u"戻る" : u"設定");
}

void TMainForm::Bdrive1Click() {
  const bool expand = Pdrive1.Height() < 46;
  Pdrive1.SetHeight(expand ? 230 : 45);
  Bdrive1.SetCaption(expand ? u"戻る" : u"設定");
}

// Works as a switch for the kind of data, with tag 1 meaning chosen. A second click takes the
// choice back and clears the source and destination tags too, so both must be picked again before
// a restore can run.
void TMainForm::LsyosiClick() {
  // This part follows the check box on either click; when the click cancels the choice, the
  // caption and the panel are overwritten below.
  if (CBsyosiKobetu.Checked()) {
    Ldkind.SetCaption(u"蔵書書誌ﾃﾞｰﾀ／個別書誌（1冊単位）");
    PsyosiKobetu.SetVisible(true);
    BrestAll.SetEnabled(false);
  } else {
    Ldkind.SetCaption(u"蔵書書誌ﾃﾞｰﾀ");
    PsyosiKobetu.SetVisible(false);
    BrestAll.SetEnabled(true);
  }
  if (Ldkind.Tag() == 1) {
    Lsyosi.SetFontColor(ui::kBlack);
    Ldkind.SetCaption(kKindPrompt);
    Ldkind.SetTag(0);
    Edrive1.SetTag(0);
    Edrive2.SetTag(0);
    BBrestore.SetEnabled(false);
    BBsyosiKobetu.SetEnabled(false);
    PsyosiKobetu.SetVisible(false);
  } else {
    Ldkind.SetTag(1);
    Lsyosi.SetFontColor(ui::kRed);
    // Shows the data folder as a likely destination without setting the tag of `Edrive2`, so a
    // folder or file still has to be clicked.
    FLBfile2.SetDirectory(dataDriveRoot_ + u"\\BXDAT");
    RunButtonTest();
  }
  Bdkind.SetCaption(u"設定");
  Pfile.SetHeight(45);
}

// Only ever enables. Switching the buttons off again is left to the cancelling click in
// `LsyosiClick`.
void TMainForm::RunButtonTest() {
  if (Ldkind.Tag() >= 1 && Edrive1.Tag() >= 1 && Edrive2.Tag() >= 1) {
    BBrestore.SetEnabled(true);
    BBsyosiKobetu.SetEnabled(true);
  }
}

void TMainForm::DLBfile1Click() {
  if (DLBfile1.OpenCurrent() != fs::kOk) return;
  // A folder alone is not yet a source, so the tag is left alone. `BrestAllClick` uses this text
  // as the folder of its files.
  Edrive1.SetText(DLBfile1.Directory());
}

void TMainForm::FLBfile1Click() {
  const std::u16string file = FLBfile1.FileName();
  if (file.empty()) return;
  // For a single record the field must name the file, because it is passed to the record dialog.
  // Otherwise it keeps the folder that `BrestAllClick` needs.
  if (Ldkind.Tag() == 1 && CBsyosiKobetu.Checked()) Edrive1.SetText(file);
  LBrestFile.AddItem(file);
  Edrive1.SetTag(1);
  RunButtonTest();
}

void TMainForm::BrestAllClick() {
  // Emptied first, so files picked singly before are not listed a second time.
  LBrestFile.ClearItems();
  LBrestFile.BeginUpdate();
  for (int i = 0; i < FLBfile1.Count(); ++i) LBrestFile.AddItem(Join(Edrive1.Text(), FLBfile1.Item(i)));
  LBrestFile.EndUpdate();
  Edrive1.SetTag(1);
  RunButtonTest();
}

void TMainForm::LdelAllClick() { LBrestFile.ClearItems(); }

void TMainForm::DLBfile2Click() {
  if (DLBfile2.OpenCurrent() != fs::kOk) return;
  Edrive2.SetText(DLBfile2.Directory());
  // Unlike on the source side, a folder is a complete destination: the file names come from the
  // sources.
  Edrive2.SetTag(1);
  RunButtonTest();
}

void TMainForm::FLBfile2Click() {
  const std::u16string file = FLBfile2.FileName();
  if (file.empty()) return;
  Edrive2.SetText(file);
  Edrive2.SetTag(1);
  RunButtonTest();
}

// Copies the listed files one after another within this call, unlike the timed image restore. Each
// file gets its own line in the result list, and a failed or cancelled one does not stop the
// others.
void TMainForm::BBrestoreClick() {
  if (!AskYesNo(u"データ復帰を開始します。「はい」を選ぶと、\n途中で中断することはできません。\n開始してよろしいか?",
                u"復帰開始の確認"))
    return;
  auto* cmd = static_cast<TCmdDialog*>(App().FindForm(u"TCmdDialog"));
  // Works on a copy of the list, so the loop does not depend on the control while a dialog is
  // open.
  const std::vector<std::u16string> sources(LBrestFile.Items().Lines().begin(), LBrestFile.Items().Lines().end());
  // One file onto a chosen existing file: that file is its destination.
  const bool ontoFile = sources.size() == 1 && fs::FileExists(Edrive2.Text());
  for (const std::u16string& source : sources) {
    // A source named "a.dat" and the destination folder "D:\x" give "D:\x\a.dat"; with `ontoFile`
    // the chosen file name is used as it is.
    const std::u16string destination = ontoFile ? Edrive2.Text() : Join(Edrive2.Text(), NameOf(source));
    const bool failIfExists = CBuwagaki.Checked();
    // The answer is passed through this member: true when nothing is asked, otherwise false until
    // `TCmdDialog::Answer` sets it.
    CopyConfirmed = true;
    if (CBpreV.Checked() && cmd) {
      CopyConfirmed = false;
      cmd->Ecmd.SetText(u"CopyFile(" + source + u"," + destination + (failIfExists ? u",true);" : u",false);"));
      cmd->ShowModal();
    }
    if (CopyConfirmed) {
      const bool ok = fs::CopyFile(source, destination, failIfExists) == fs::kOk;
      CBrestLog.AddItem((ok ? u"成功：" : u"失敗：") + source);
    } else {
      CBrestLog.AddItem(u"中止：" + source);
    }
  }
}

void TMainForm::BBsyosiKobetuClick() {
  auto* dialog = static_cast<TSyosiKobetuDialog*>(App().FindForm(u"TSyosiKobetuDialog"));
  if (!dialog) return;
  // Both paths are filled in before the dialog is shown; its activation clears the number and the
  // records but not these.
  dialog->Esrspath.SetText(Edrive1.Text());
  dialog->Edstpath.SetText(Edrive2.Text());
  dialog->ShowModal();
}

// ------------------------------------------------------- TSyosiKobetuDialog

TSyosiKobetuDialog::TSyosiKobetuDialog(ui::Application& app) : ui::Form(app, u"TSyosiKobetuDialog") {
  SetCaption(u"データ復帰　個別書誌復帰");
  SetBounds(220, 80, 720, 640);
  LsrsCaption.SetCaption(u"バックアップデータパス：");
  LsrsCaption.SetBounds(12, 10, 150, 16);
  Esrspath.SetBounds(170, 8, 520, 22);
  LdstCaption.SetCaption(u"復帰先データパス：");
  LdstCaption.SetBounds(12, 36, 150, 16);
  Edstpath.SetBounds(170, 34, 520, 22);
  Lhead.SetCaption(u"個別書誌データの復帰");
  Lhead.SetFontBold(true);
  Lhead.SetBounds(12, 64, 200, 18);
  Lexplain.SetCaption(
      u"選択した書誌データファイル（1000件データ）中のどのデータを復帰させるかを選択します。番号は、「資料登録番号」"
      u"（本のバーコード番号）または「エントリー番号」（1000件の中での番号）のどちらかで指定します。");
  Lexplain.SetWordWrap(true);
  Lexplain.SetAutoSize(false);
  Lexplain.SetBounds(12, 86, 680, 34);
  Lznum.SetCaption(u"復帰させる番号：");
  Lznum.SetBounds(12, 128, 110, 16);
  Eznum.SetBounds(124, 126, 140, 22);
  Benter.SetCaption(u"エンター");
  Benter.SetBounds(270, 124, 70, 25);
  RBznum.SetCaption(u"登録番号で指定");
  RBznum.SetBounds(360, 128, 120, 18);
  RBenum.SetCaption(u"エントリー番号で指定");
  RBenum.SetBounds(490, 128, 160, 18);
  // The entry number is the way of asking unless the other button is chosen.
  RBenum.SetChecked(true);
  LMsrs.SetCaption(u"バックアップデータ：");
  LMsrs.SetBounds(12, 156, 140, 16);
  LsrsCount.SetCaption(u"文字数：");
  LsrsCount.SetBounds(560, 156, 60, 16);
  Lsrssize.SetBounds(620, 156, 70, 16);
  Msrs.SetBounds(12, 174, 680, 150);
  LMdst.SetCaption(u"復帰先データ：");
  LMdst.SetBounds(12, 330, 140, 16);
  LdstCount.SetCaption(u"文字数：");
  LdstCount.SetBounds(560, 330, 60, 16);
  Ldstsize.SetBounds(620, 330, 70, 16);
  Mdst.SetBounds(12, 348, 680, 150);
  // The lower text is for comparison. The upper one stays editable, and its text as edited is what
  // gets written.
  Mdst.SetReadOnly(true);
  Lnote.SetCaption(u"復帰を実行すると、「上のデータ」で「下のデータ」を書き換えます。");
  Lnote.SetBounds(12, 506, 500, 16);
  Brestore.SetCaption(u"データ復帰実行");
  Brestore.SetBounds(12, 530, 130, 28);
  Brestcan.SetCaption(u"中止");
  Brestcan.SetBounds(150, 530, 80, 28);
  Bprev.SetCaption(u"前へ");
  Bprev.SetBounds(400, 530, 70, 28);
  Bnext.SetCaption(u"次へ");
  Bnext.SetBounds(476, 530, 70, 28);
  Bclose.SetCaption(u"閉じる");
  Bclose.SetBounds(600, 530, 90, 28);
  Brestore.SetEnabled(false);
  Brestcan.SetEnabled(false);

  // Enter acts like the button; setting the key to 0 keeps the character from reaching the edit
  // field.
  Eznum.OnKeyPress = [this](char16_t& key) {
    if (key == u'\r') {
      key = 0;
      LoadRecordPair();
    }
  };
  Benter.OnClick = [this] { LoadRecordPair(); };
  Brestore.OnClick = [this] { BrestoreClick(); };
  Brestcan.OnClick = [this] { BrestcanClick(); };
  Bclose.OnClick = [this] { Close(); };
}

// The cast holds only where the application's main form is a `TMainForm`.
TMainForm& TSyosiKobetuDialog::Main() const { return static_cast<TMainForm&>(*App().MainForm()); }

// Just loads the stored window state; `FormActivate` applies it if the person wants windows
// remembered.
void TSyosiKobetuDialog::FormCreate() {
  runtime::ReadWindowState(u"bxz_restore_2.txt", {Left(), Top(), Width(), Height()},
                           Main().Skeleton().Screen(), window_);
}

// Returns to the state without a loaded pair. An enabled `Brestore` is also the sign that a
// checked pair is loaded, which `FormCloseQuery` relies on, so texts and buttons are reset
// together.
void TSyosiKobetuDialog::DropPair() {
  Msrs.Clear();
  Mdst.Clear();
  Brestore.SetEnabled(false);
  Brestcan.SetEnabled(false);
}

void TSyosiKobetuDialog::FormActivate() {
  DropPair();
  Eznum.SetText(u"");
  Eznum.SetFocus();
  if (Main().Skeleton().RememberWindow()) {
    runtime::FormBounds b = runtime::ApplyWindowState({Left(), Top(), Width(), Height()}, window_);
    SetBounds(b.left, b.top, b.width, b.height);
  }
}

// Reads one record into its memo and shows its length in UTF-16 units. The memo is emptied first,
// so after a failure no earlier record stays visible.
int TSyosiKobetuDialog::ReadSide(const ui::Edit& path, ui::Memo& memo, ui::Label& size, int slot, bool current) {
  memo.Clear();
  // On the current side, a path that looks like a record file must be a block file of the data
  // drive. A path of no known kind passes on to `ReadRecordSlot`, which gives the result.
  if (current && RecordKindOf(path.Text()) != RecordKind::kNone &&
      !IsCurrentBlockFile(path.Text(), Main().DataDriveRoot()))
    return kNotRecordFile;
  std::u16string t;
  const int rc = ReadRecordSlot(path.Text(), slot, t);
  if (rc != 0) return rc;
  memo.SetText(t);
  size.SetCaption(text::IntToText(static_cast<int64_t>(t.size())));
  return 0;
}

int TSyosiKobetuDialog::ReadBackupRecord(int slot) { return ReadSide(Esrspath, Msrs, Lsrssize, slot, false); }

int TSyosiKobetuDialog::ReadCurrentRecord(int slot) { return ReadSide(Edstpath, Mdst, Ldstsize, slot, true); }

int TSyosiKobetuDialog::WriteRestoredRecord(int slot) {
  // Uses the path of the lookup, not the field, which may have been edited since. The test is
  // stricter than when reading: here a path of no known kind is refused too.
  if (!IsCurrentBlockFile(lookedUpPath_, Main().DataDriveRoot())) return kNotRecordFile;
  return WriteRecordSlot(lookedUpPath_, slot, Msrs.Text());
}

// Looks up the same slot in both files and enables the restore only if both records were read and
// agree in kind and in head. Any earlier pair is dropped first, so a failed lookup leaves nothing
// to write.
void TSyosiKobetuDialog::LoadRecordPair() {
  DropPair();
  int slot;
  int32_t regno = -1;
  if (RBznum.Checked()) {
    regno = BarcodeToRegno(Eznum.Text(), Main().Skeleton().Values().BookBarcodeFormat);
    // A block holds 1000 records and numbers start at 1: 1 gives slot 0, 1000 gives 999, 1001
    // gives 0 again and 12345 gives 344. A number below 1 gives -1.
    slot = regno >= 1 ? (regno - 1) % 1000 : -1;
  } else {
    // A minus sign gives -1 and anything above 999 becomes 1000, so 1500 turns into 1000. Both lie
    // outside 0 to 999, and the cut keeps huge numbers from being narrowed to a valid slot.
    const int64_t v = Eznum.Text().starts_with(u"-") ? -1 : LeadingValue(Eznum.Text());
    slot = v > 999 ? 1000 : static_cast<int>(v);
  }
  // Slot and path are kept from this lookup for the later write, so typing in the fields
  // afterwards does not redirect it.
  Eznum.SetTag(slot);
  lookedUpPath_ = Edstpath.Text();
  checkedHead_.clear();
  // Both sides are read before either result is judged, so two failures are both shown.
  const int a = ReadBackupRecord(slot);
  if (a < 0) Msrs.SetText(u"バックアップデータの書誌が読み込めません！\r\n" + text::IntToText(a));
  const int b = ReadCurrentRecord(slot);
  if (b < 0) Mdst.SetText(u"復帰先データの書誌が読み込めません！\r\n" + text::IntToText(b));
  // A positive result puts no text into the memo but ends the lookup as well.
  if (a != 0 || b != 0) return;
  // The two records must be of one kind and one registration number.
  if (RecordKindOf(Esrspath.Text()) != RecordKindOf(Edstpath.Text())) {
    App().ShowMessage(u"バックアップデータと復帰先データの種類が違います！");
    return;
  }
  const std::u16string head = RecordHead(Msrs.Text());
  // Applies when a registration number was given: the head must have 9 units, with the number from
  // the fourth on, so a head ending in "012345" matches 12345. For an entry number `regno` is
  // still -1 and the two heads are just compared with each other.
  const bool numberDiffers = regno >= 0 && (head.size() != 9 || LeadingValue(head.substr(3)) != regno);
  if (head != RecordHead(Mdst.Text()) || numberDiffers) {
    App().ShowMessage(u"バックアップデータと復帰先データの登録番号が一致しません！");
    return;
  }
  // Kept so that the restore can tell whether the head was changed in the editable text.
  checkedHead_ = head;
  Brestore.SetEnabled(true);
  Brestcan.SetEnabled(true);
}

// Writes the upper text to the slot looked up and logs success or failure under the caller's
// event: "202" from the button, "201" on closing. False means nothing more should be dropped or
// closed.
bool TSyosiKobetuDialog::Restore(std::u16string_view event) {
  const runtime::OperationLog& log = Main().Skeleton().Services().log;
  const int rc = WriteRestoredRecord(Eznum.Tag());
  if (rc != 0) {
    log.WriteLog({9, std::u16string(event), u"310", u"書誌データ復帰失敗", text::IntToText(rc)});
    App().ShowMessage(u"復帰先データに書き込めませんでした！\n" + text::IntToText(rc));
    return false;
  }
  log.WriteLog({2, std::u16string(event), u"310", u"書誌データ復帰実行", u"－"});
  return true;
}

namespace {
constexpr std::u16string_view kRestoreQuestion =
    u"上のバックアップデータで、下の現在のデータを書き換えます。\nデータを比較して、復帰を実行してよいことを確認して下さい。\n"
    u"復帰を実行してよろしいか？";
}  // namespace

void TSyosiKobetuDialog::BrestoreClick() {
  // The text may be edited after the check, and a changed head would put a record of another
  // number into this slot. The pair stays loaded for correction.
  if (!Msrs.Text().starts_with(checkedHead_)) {
    App().ShowMessage(u"書誌データの先頭の登録番号は変更できません！");
    return;
  }
  // A failed write returns with the pair still loaded for another try. After a successful write,
  // or the answer no, the pair is dropped.
  if (App().MessageBox(kRestoreQuestion, u"復帰実行の確認", ui::Buttons::kYesNo, ui::Icon::kQuestion) ==
          ui::Answer::kYes &&
      !Restore(u"202"))
    return;
  DropPair();
  Eznum.SetFocus();
}

void TSyosiKobetuDialog::BrestcanClick() {
  DropPair();
  Eznum.SetFocus();
}

void TSyosiKobetuDialog::FormCloseQuery(bool& canClose) {
  // A pair still loaded on closing is treated as an open question. Yes writes it, no closes
  // without writing; a changed head or a failed write keeps the dialog open.
  if (Brestore.Enabled()) {
    if (!Msrs.Text().starts_with(checkedHead_)) {
      App().ShowMessage(u"書誌データの先頭の登録番号は変更できません！");
      canClose = false;
      return;
    }
    if (App().MessageBox(kRestoreQuestion, u"復帰実行の確認", ui::Buttons::kYesNo, ui::Icon::kQuestion) ==
            ui::Answer::kYes &&
        !Restore(u"201")) {
      canClose = false;
      return;
    }
  }
  DropPair();
  Eznum.SetText(u"");
  if (Main().Skeleton().RememberWindow())
    runtime::WriteWindowState(u"bxz_restore_2.txt", true, true, {Left(), Top(), Width(), Height()},
                              Main().Skeleton().Screen(), window_);
}

// --------------------------------------------------------------- TCmdDialog

TCmdDialog::TCmdDialog(ui::Application& app) : ui::Form(app, u"TCmdDialog") {
  SetCaption(u"実行コマンドの確認");
  SetBounds(260, 220, 560, 150);
  Lcmd.SetCaption(u"実行コマンド：");
  Lcmd.SetBounds(12, 12, 120, 16);
  Ecmd.SetBounds(12, 34, 520, 22);
  BcmdExe.SetCaption(u"実行");
  BcmdExe.SetBounds(150, 70, 100, 28);
  BcmdCan.SetCaption(u"中止");
  BcmdCan.SetBounds(290, 70, 100, 28);
  BcmdExe.OnClick = [this] { Answer(true); };
  BcmdCan.OnClick = [this] { Answer(false); };
}

// `answered_` is set before `Close`, because the close query it triggers would otherwise turn a
// yes into a cancel.
void TCmdDialog::Answer(bool confirmed) {
  static_cast<TMainForm&>(*App().MainForm()).CopyConfirmed = confirmed;
  answered_ = true;
  Close();
}

void TCmdDialog::FormCloseQuery(bool& canClose) {
  // No caption buttons: a close without an answer is the "中止" answer.
  if (!answered_) static_cast<TMainForm&>(*App().MainForm()).CopyConfirmed = false;
  // Reset for the next showing, since the same dialog is used for each file of a restore.
  answered_ = false;
  canClose = true;
}

// Creates all three forms up front; the handlers later find the two dialogs by name instead of
// making them.
void CreateForms(ui::Application& app) { runtime::CreateForms<TMainForm, TSyosiKobetuDialog, TCmdDialog>(app); }

}  // namespace maintenance::restore

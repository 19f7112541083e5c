/*
 * Builds the menu manager's window in code and runs it: a grid sets the menus of the menu list
 * beside their installed builds, with downloads, an archive of past releases and single-menu
 * restores around it. The grid's contents live in cells_: handlers change them there through the
 * grid rules, then ShowCells copies them to the control. OwnStartUp has to come before
 * FormActivate, which uses the call mode it reads and fills the grid from the local list and a web
 * copy. Release copies report through a step callback that lets the window answer, so copying_
 * guards the copy handlers and the close query while one runs.
 */
#include "launcher/menu/main_form.h"

#include <algorithm>

#include "launcher/menu/version_archive.h"
#include "platform/fs/drive_map.h"
#include "platform/fs/durability.h"
#include "platform/fs/files.h"
#include "platform/proc/clock.h"
#include "platform/shell/open.h"
#include "platform/text/c_number.h"
#include "platform/text/search.h"
#include "runtime/web/build_check.h"
#include "runtime/frame/launch.h"

namespace launcher::menu {
namespace {

// Stands for a first argument of "w". In this mode the start skips the self-update question and
// the list fetches, and the close starts no other program.
constexpr int kModeNoHandBack = 999;
// The design's widths, but the state column gives the number column the
// four pixels its title "メニュー番号" needs, and a menu name of eleven
// characters ("目的からメニューを開く") is whole: columns 0 to 8 still fit.
constexpr std::array<int, 20> kColumnWidths = {46, 76, 136, 130, 130, 130, 39, 39, 38, 64,
                                               64, 64, 64, 64, 64, 64, 64, 64, 64, 64};
// Ten titles for twenty columns: OwnStartUp titles columns 0 to 9, the last two blank, and only
// sets widths for the others.
constexpr std::array<std::u16string_view, 10> kColumnTitles = {
    u" 状態", u"メニュー番号", u"　メニュー名", u"　実行ファイル", u"　最新BLD", u"　ｲﾝｽﾄｰﾙBLD", u"更新", u"実行", u"", u""};

// The mode comes from the argument after the program's own entry. No argument gives 0, "w" gives
// 999 and "3" gives 3; HandBack later passes the number on.
int CallModeOf(const std::vector<std::u16string>& args) {
  if (args.size() < 2) return 0;
  return args[1] == u"w" ? kModeNoHandBack : text::ToIntC(args[1]);
}

// A start directory of "D:\BX41\Bin" gives "D:". A path without a colon in second place, such as a
// network path or an empty text, gives the placeholder "*:". The size is tested first, so a
// one-character path is not read past its end.
std::u16string DriveTextOf(std::u16string_view directory) {
  if (directory.size() >= 2 && directory[1] == u':') return std::u16string(directory.substr(0, 2));
  return u"*:";
}

constexpr std::u16string_view kChangeHistory[] = {
    u"（Bld 028） 2019.6.25",
    u"　過去のバージョンの保存と復帰で、個別のメニューを復帰できるようになりました。",
    u"（Bld 027） 2019.5.20",
    u"　メニューリストの取得に失敗した時に、その旨を表示するようになりました。",
};

}  // namespace

// Sets up what stays fixed: texts, places and handlers. The panels and messages that depend on
// data start hidden, and FormActivate or a command shows them. The handlers capture this, so they
// hold only as long as the form lives.
TMainForm::TMainForm(ui::Application& app) : runtime::MenuMainForm(app, u"bx41menu", Menus::kProgram) {
  SetClientSize(860, 600);
  SetPosition(ui::FormPosition::kScreenCenter);
  BuildMenus();

  AddLabel(this, 8, 8, u"Bibriumの最新リリースバージョン：");
  Erelver.SetBounds(220, 6, 90, 20);
  Erelver.SetReadOnly(true);
  AddLabel(this, 330, 8, u"最新のメニューリストの日付：");
  Llistdate.SetBounds(510, 8, 90, 16);
  AddLabel(this, 8, 32, u"インストールされているリリースバージョン：");
  LinstRel.SetBounds(270, 32, 90, 16);
  // The success and failure texts lie on the same spot, so at most one may be visible.
  // FormActivate picks one after a fetch attempt and leaves both hidden in "w" mode.
  Lgetweb.SetCaption(u"QRVのWEBサイトから、メニューリストの最新版を取得しました。");
  Lgetweb.SetBounds(8, 54, 520, 16);
  Lgetwebnon.SetCaption(
      u"QRVのWEBサイトから、メニューリストの最新版を取得できませんでした。メニューの「メニューリストの更新」を実行して下さい。");
  Lgetwebnon.SetBounds(8, 54, 760, 16);
  Lgetwebnon.SetFontColor(ui::kRed);
  for (ui::Label* l : {&Lgetweb, &Lgetwebnon}) l->SetVisible(false);

  // The wide gap in this sentence is room for Lkousinnum, laid over it from x 150 to 190. A change
  // to the wording before the gap has to move the number too.
  Lkousinexp.SetCaption(u"更新が必要なメニューは　　　　　あります。");
  Lkousinexp.SetBounds(8, 76, 300, 16);
  Lkousinnum.SetBounds(150, 76, 40, 16);
  Lkousinnum.SetFontColor(ui::kRed);
  Lkousinnum.SetFontBold(true);
  Lkousinexpnon.SetCaption(u"更新が必要なメニューは、ありません。");
  Lkousinexpnon.SetBounds(8, 76, 300, 16);
  LdownurlNO.SetCaption(u"メニューファイルのダウンロード先一覧ファイルが見つかりません！　（メニューダウンロード実行不可）");
  LdownurlNO.SetBounds(8, 98, 700, 16);
  LdownurlNO.SetFontColor(ui::kRed);
  for (ui::Label* l : {&Lkousinexp, &Lkousinnum, &Lkousinexpnon, &LdownurlNO}) l->SetVisible(false);

  Label2.SetCaption(u"現在のメニューリストの内容：");
  Label2.SetBounds(8, 120, 200, 16);
  Label2.OnDblClick = [this] { Label2DblClick(); };

  SGmenu.SetRowCount(kGridRows);
  SGmenu.SetColCount(kGridCols);
  SGmenu.SetFixedRows(1);
  SGmenu.SetFixedCols(0);
  SGmenu.SetDefaultRowHeight(20);
  SGmenu.SetRowSelect(true);
  SGmenu.SetBounds(8, 140, 800, 300);
  SGmenu.SetRow(1);
  SGmenu.SetTopRow(1);
  SGmenu.SetLeftCol(0);
  SGmenu.OnClick = [this] { SGmenuClick(); };
  // The style is worked out from cells_ when the grid asks for it and ignores the column, so a row
  // looks the same across its whole width.
  SGmenu.OnCellStyle = [this](int, int row) { return RowStyle(cells_, row); };

  Lup.SetCaption(u"∧");
  Lup.SetHint(u"１画面上へ");
  Lup.SetBounds(814, 140, 30, 30);
  Lup.OnClick = [this] { LupClick(); };
  Ldown.SetCaption(u"∨");
  Ldown.SetHint(u"１画面下へ");
  Ldown.SetBounds(814, 410, 30, 30);
  Ldown.OnClick = [this] { LdownClick(); };

  Pupdate.SetBounds(8, 448, 656, 112);
  // The communication mark goes below the update panel, which covers its
  // usual place while it is shown.
  Lidhttp.SetBounds(8, 564, 16, 16);
  // Beside the communication mark, free of every other label and panel.
  Lwait.SetBounds(30, 564, 780, 16);
  Lwait.SetVisible(false);
  Lupdatehelp.SetCaption(
      u"更新が必要なメニューをクリックして「実行」にし、＜UPdate実行＞をクリックすると、ダウンロードが始まります。\n"
      u"ダウンロードしたファイルは、次のフォルダーに保存して下さい。");
  // Each sentence whole on a line of its own at the suite's font.
  Lupdatehelp.SetBounds(8, 4, 646, 54);
  Lupdatehelp.SetWordWrap(true);
  Ldownpath.SetBounds(8, 58, 300, 16);
  Lselall.SetCaption(u"全てアップデートする");
  Lselall.SetBounds(8, 82, 160, 16);
  Lselall.SetLinkLook(true);
  // The tag holds what the next click does: 0 marks all updates, 1 clears them. LselallClick
  // changes tag and caption together.
  Lselall.SetTag(0);
  Lselall.OnClick = [this] { LselallClick(); };
  Bupdate.SetCaption(u"UPdate実行");
  Bupdate.SetBounds(320, 76, 120, 30);
  Bupdate.SetEnabled(false);
  Bupdate.OnClick = [this] { BupdateClick(); };
  Pzcount.SetBounds(460, 76, 100, 30);
  Lznum.SetBounds(8, 6, 80, 16);
  Pzcount.SetVisible(false);
  Pupdate.SetVisible(false);

  Bchagain.SetCaption(u"再検査");
  Bchagain.SetBounds(672, 452, 84, 28);
  Bchagain.OnClick = [this] { BchagainClick(); };
  BBclose.SetCaption(u"閉じる");
  BBclose.SetBounds(764, 452, 84, 28);
  BBclose.OnClick = [this] { Close(); };

  Pkousinrireki.SetBounds(200, 150, 460, 260);
  Mkousinrireki.SetBounds(8, 8, 444, 214);
  Mkousinrireki.SetReadOnly(true);
  {
    text::StringList lines;
    for (std::u16string_view l : kChangeHistory) lines.Add(std::u16string(l));
    Mkousinrireki.SetLines(lines);
  }
  LclosePrireki.SetCaption(u"このパネルを閉じる");
  LclosePrireki.SetBounds(330, 232, 120, 16);
  LclosePrireki.OnClick = [this] { LclosePrirekiClick(); };
  Pkousinrireki.SetVisible(false);

  PoldversionSV.SetBounds(180, 150, 420, 150);
  AddLabel(&PoldversionSV, 8, 8, u"◇Bibriumメニュープログラムの保存");
  AddLabel(&PoldversionSV, 8, 40, u"現在のBibriumのバージョン：");
  LcurRel.SetBounds(200, 40, 120, 16);
  AddLabel(&PoldversionSV, 8, 64, u"プログラムフォルダーの全てのファイルを「過去のバージョン」として保存します。");
  BsaveCueVer.SetCaption(u"保存を実行");
  BsaveCueVer.SetBounds(100, 100, 100, 28);
  BsaveCueVer.OnClick = [this] { BsaveCueVerClick(); };
  BcanVer.SetCaption(u"中止");
  BcanVer.SetBounds(220, 100, 100, 28);
  BcanVer.OnClick = [this] { BcanVerClick(); };
  LsaveProgress.SetBounds(8, 132, 404, 16);
  PoldversionSV.SetVisible(false);

  PoldVersionLD.SetBounds(120, 120, 560, 320);
  AddLabel(&PoldVersionLD, 8, 8, u"◇Bibriumメニュープログラムを過去のバージョンに戻す");
  LBoldver.SetBounds(8, 32, 260, 200);
  LBoldver.OnClick = [this] { LBoldverClick(); };
  LoldRel.SetBounds(280, 32, 270, 16);
  LoldverDir.SetBounds(280, 52, 120, 16);
  // Stays hidden because it only carries the bare release name. LoldRel shows the full list entry,
  // while the restore handlers read the folder name from here.
  LoldverDir.SetVisible(false);
  AddLabel(&PoldVersionLD, 8, 240,
           u"※スタートメニューに表示されるリリース番号は、常に最新のリリースを示します。（復帰したリリースではありません）");
  BloadOldVer.SetCaption(u"一括復帰を実行");
  BloadOldVer.SetBounds(280, 80, 130, 28);
  BloadOldVer.OnClick = [this] { BloadOldVerClick(); };
  BcanLoad.SetCaption(u"中止");
  BcanLoad.SetBounds(420, 80, 100, 28);
  BcanLoad.OnClick = [this] { BcanLoadClick(); };
  BhukkiKobetu.SetCaption(u"個別のメニューを復帰させる場合はこちら");
  BhukkiKobetu.SetBounds(280, 120, 260, 28);
  BhukkiKobetu.OnClick = [this] { BhukkiKobetuClick(); };
  LloadProgress.SetBounds(8, 296, 540, 16);
  PoldVersionLD.SetVisible(false);

  PkobetuOV.SetBounds(140, 140, 540, 280);
  AddLabel(&PkobetuOV, 8, 8, u"◇個別のメニューを復帰させる");
  LBovMname.SetBounds(8, 32, 220, 200);
  LBovMname.OnClick = [this] { LBovMnameClick(); };
  LkobetuName.SetBounds(240, 32, 280, 16);
  LkobetuExe.SetBounds(240, 56, 280, 16);
  LkobetuBld.SetBounds(240, 80, 280, 16);
  LkobetuDate.SetBounds(240, 104, 280, 16);
  BkobetuOVok.SetCaption(u"復帰実行");
  BkobetuOVok.SetBounds(240, 140, 90, 28);
  BkobetuOVok.OnClick = [this] { BkobetuOVokClick(); };
  BkobetuOVcan.SetCaption(u"中　止");
  BkobetuOVcan.SetBounds(340, 140, 90, 28);
  BkobetuOVcan.OnClick = [this] { BkobetuOVcanClick(); };
  BkobetuOVend.SetCaption(u"処理終了");
  BkobetuOVend.SetBounds(440, 140, 90, 28);
  BkobetuOVend.OnClick = [this] { BkobetuOVendClick(); };
  PkobetuOV.SetVisible(false);

  Pkaisi.SetCaption(u"必要なファイルを読み込んでいます・・・");
  Pkaisi.SetBounds(0, 0, 860, 580);

  Image1.SetBounds(814, 180, 30, 220);
  Image1.SetVisible(false);
  Image1.OnGesture = [this](int id, bool& handled) { Image1Gesture(id, handled); };
  // Nothing of this form follows the resize kit.
  ResizeKit1.OnExitResize = [](double, double) {};
  // Starts with blank addresses, so a lookup made before any download list is loaded finds an
  // empty text.
  SGexeUrl.fill({});
}

// For fixed texts no handler needs again; labels_ keeps them alive with the form. Names count from
// the vector's size plus 10, so the first is "Label10" and none meets Label2. Width is 12 pixels a
// character: ten characters get 120.
void TMainForm::AddLabel(ui::Container* parent, int left, int top, std::u16string_view text) {
  labels_.push_back(std::make_unique<ui::Label>(parent, u"Label" + text::IntToText(int64_t(labels_.size()) + 10)));
  labels_.back()->SetCaption(text);
  labels_.back()->SetBounds(left, top, int(text.size()) * 12, 16);
}

// Items that only group others stay local, while the rest are kept as pointers for the handlers
// below. Ndownload, Nwindow, Nreset, Nremember, Nversion and Nmanual are not declared in this
// class: they belong to the base form, which has to get them filled here.
void TMainForm::BuildMenus() {
  ui::MenuItem& menu = MainMenu1.Add(u"N1", u"メニュー");
  ui::MenuItem& archive = menu.Add(u"N15", u"過去のバージョンの管理");
  N16 = &archive.Add(u"N16", u"現在のバージョンを保存");
  N17 = &archive.Add(u"N17", u"過去のバージョンに戻す");
  N2 = &menu.Add(u"N2", u"このメニューを閉じる");
  URL1 = &MainMenu1.Add(u"URL1", u"URLリストの更新");
  N6 = &MainMenu1.Add(u"N6", u"メニューリストの更新");
  N9 = &MainMenu1.Add(u"N9", u"一括更新");
  N7 = &MainMenu1.Add(u"N7", u"全ファイル更新");
  ui::MenuItem& help = MainMenu1.Add(u"N3", u"ヘルプ");
  WEB1 = &help.Add(u"WEB1", std::u16string(runtime::kManualCommand));
  Ndownload = &help.Add(u"N4", u"このメニューの最新版をダウンロード");
  Nwindow = &help.Add(u"N11", u"起動時のウィンドウ表示");
  Nreset = &Nwindow->Add(u"N12", u"オリジナルに戻す");
  Nremember = &Nwindow->Add(u"N13", u"終了時の状態を保存");
  N14 = &help.Add(u"N14", u"このメニューの更新情報");
  Nversion = &help.Add(u"N5", u"バージョン情報");
  // The base's manual item and WEB1 are one and the same item, so a change made through either
  // pointer shows in both.
  Nmanual = WEB1;

  N16->OnClick = [this] { N16Click(); };
  N17->OnClick = [this] { N17Click(); };
  N2->OnClick = [this] { Close(); };
  URL1->OnClick = [this] { URL1Click(); };
  N6->OnClick = [this] { N6Click(); };
  N9->OnClick = [this] { N9Click(); };
  N7->OnClick = [this] { N7Click(); };
  WEB1->OnClick = [this] { WEB1Click(); };
  Ndownload->OnClick = [this] { DownloadLatestVersion(); };
  Nreset->OnClick = [this] { RestoreOriginalWindow(); };
  Nremember->OnClick = [this] { RememberWindowState(); };
  N14->OnClick = [this] { N14Click(); };
  Nversion->OnClick = [this] { ShowBuildVersion(); };
}

// Takes the window's size before any gesture can change it; FormGesture hands that size to the
// scaling as its reference. The drive text goes into the download folder shown here and into
// OpenPackage's instructions.
void TMainForm::OwnStartUp() {
  callMode_ = CallModeOf(Skeleton().Arguments());
  designWidth_ = Width();
  designHeight_ = Height();
  driveText_ = DriveTextOf(Skeleton().StartDirectory());
  Ldownpath.SetCaption(driveText_ + u"\\BX41\\Bin");
  for (int c = 0; c < int(kColumnWidths.size()); ++c) SGmenu.SetColWidth(c, kColumnWidths[size_t(c)]);
  for (int c = 0; c < int(kColumnTitles.size()); ++c) {
    // Titles are kept in cells_ as well as in the control, because ShowCells rewrites row 0 along
    // with the data rows and would otherwise blank them.
    cells_[0][size_t(c)] = std::u16string(kColumnTitles[size_t(c)]);
    SGmenu.SetCell(c, 0, cells_[0][size_t(c)]);
  }
}

void TMainForm::Record(int severity, std::u16string_view event, std::u16string_view code, std::u16string_view message,
                       std::u16string_view detail) {
  Skeleton().Services().log.WriteLog({severity, std::u16string(event), std::u16string(code), std::u16string(message),
                                      std::u16string(detail)});
}

// Tells the user about a failed open, naming the target, and still returns the code, so a caller
// such as BupdateClick can tell success (0) from failure without a message of its own.
int TMainForm::Open(std::u16string_view target, std::u16string_view verb) {
  const int rc = shell::Open(target, verb);
  if (rc != 0) App().ShowMessage(std::u16string(runtime::kAddressNotOpenedMessage) + std::u16string(target));
  return rc;
}

// Returns true when the start may go on: the check is switched off, the mode is "w", nothing newer
// is found, or the user declines. It returns false only after EndProgram, and FormActivate then
// stops at once.
bool TMainForm::OfferSelfUpdate() {
  const runtime::SettingsValues& v = Skeleton().Values();
  if (v.WebCommunicationDisabled || v.AutoUpdateOff || callMode_ == kModeNoHandBack) return true;
  // Starts false, so a check that leaves it untouched counts as no newer build and the start goes
  // on without a question.
  bool newer = false;
  const auto menuId = Skeleton().Profile().menuId;
  const auto build = Skeleton().Profile().buildNumber;
  WaitFor(kWaitBuildList, {[&] { runtime::CheckBuildList(menuId, build, newer); }});
  if (!newer || !AskYesNo(runtime::kUpdateQuestion, runtime::kUpdateCaption)) return true;
  Record(1, u"102", u"201", u"アップデート実行", u"－");
  App().ShowMessage(runtime::kDownloadInstruction);
  Open(runtime::DownloadAddress(Skeleton().Profile()), u"Open");
  EndProgram();
  return false;
}

// The order matters: the self-update question may end the program, the fetches supply what
// BuildMenuGrid merges, and the updates can be marked only once the grid is filled. The cover
// panel goes last, so the half-filled window is not seen.
void TMainForm::FormActivate() {
  const runtime::SettingsValues& v = Skeleton().Values();
  if (!v.WebCommunicationDisabled) Lidhttp.SetCaption(u"◆");
  if (!OfferSelfUpdate()) return;
  // "w" and a terminal without web communication fetch nothing here.
  const bool mayFetch = callMode_ != kModeNoHandBack && !v.WebCommunicationDisabled;
  int fetched = 0;
  if (callMode_ != kModeNoHandBack) {
    // The menu list's web copy and, when the download list is missing, the
    // list itself, at once: a silent server holds the window one limit long.
    text::StringList web;
    // The fetches write to locals by reference, which works because WaitFor comes back only when
    // they are done. The menu list step is queued even with web communication disabled; it is
    // handed that setting and decides for itself.
    std::vector<std::function<void()>> fetches{
        [&] { fetched = FetchMenuList(v.WebCommunicationDisabled, web); }};
    const bool urlsMissing = mayFetch && !fs::FileExists(kDownloadListFile);
    if (urlsMissing) fetches.push_back([] { DownloadMenuUrls(); });
    // The waiting text follows what is really fetched: none when the web may not be used, both
    // lists when the download list is missing, else the menu list alone.
    WaitFor(!mayFetch ? std::u16string_view() : urlsMissing ? kWaitBothLists : kWaitMenuList, std::move(fetches));
    LBmlist = std::move(web);
    Lgetweb.SetVisible(fetched == 1);
    Lgetwebnon.SetVisible(fetched != 1);
  }
  LinstRel.SetCaption(InstalledReleaseText());
  BuildMenuGrid(fetched);
  // Without web access and without a list file there is nothing to load, so -1 stands in. Like a
  // count of 0, it brings up the red label that no download addresses were found.
  const int urls = mayFetch || fs::FileExists(kDownloadListFile) ? LoadUrlList(SGexeUrl, false) : -1;
  LdownurlNO.SetVisible(urls <= 0);
  // Replaces the count BuildMenuGrid showed, which was taken before the web copy was merged. This
  // final count decides between the two sentences and whether the update panel appears.
  const int needed = MarkUpdatesNeeded(cells_);
  ShowUpdateCount(needed);
  ShowMarkedCount();
  ShowCells();
  Lkousinexpnon.SetVisible(needed <= 0);
  Lkousinnum.SetVisible(needed > 0);
  Lkousinexp.SetVisible(needed > 0);
  Pupdate.SetVisible(needed > 0);
  Pkaisi.SetVisible(false);
  MenuMainForm::FormActivate();
}

// An empty text waits without showing the label. The label is hidden afterwards either way, so
// callers need no clean-up.
void TMainForm::WaitFor(std::u16string_view what, std::vector<std::function<void()>> fetches) {
  if (!what.empty()) ShowWaiting(what);
  App().WaitServiced(std::move(fetches));
  DoneWaiting();
}

void TMainForm::ShowWaiting(std::u16string_view what) {
  Lwait.SetCaption(std::u16string(what) + u"（" + runtime::WebServerBase() + u"）");
  Lwait.SetVisible(true);
  Notify(ui::Aspect::kRepaint);
}

void TMainForm::DoneWaiting() { Lwait.SetVisible(false); }

// Fills the grid from the local list first and lays the web copy over it only when fetched is 1
// and LBmlist has lines. N6Click passes 0, so a copy left from the activation is not merged again
// over the list just downloaded.
void TMainForm::BuildMenuGrid(int fetched) {
  // If the header cannot be read, the release and date already on screen stay as they are.
  if (ReadMenuListHeader(list_, header_) == 0) {
    Erelver.SetText(header_.release);
    Llistdate.SetCaption(header_.date);
  }
  // A missing list leaves the grid empty.
  ShowUpdateCount(FillMenuStatusGrid(cells_, list_, InstalledStamps()));
  if (fetched == 1 && LBmlist.Count() > 0) {
    MergeWebCopy(cells_, LBmlist, header_);
    Erelver.SetText(header_.release);
    Llistdate.SetCaption(header_.date);
    fs::CreateDirectories(u"\\BX41\\Menu");
    // Written from the merged cells and the date label, so the merge and the new caption have to
    // come before it, and the folder has to exist by then.
    fs::SaveStringList(kMenuListCopyFile, MenuListCopyLines(cells_, Llistdate.Caption()));
  }
  ShowCells();
}

void TMainForm::ShowUpdateCount(int needed) {
  Lkousinnum.SetCaption(text::IntToText(needed));
  Lkousinnum.SetTag(needed);
}

// Works out the count from cells_ each time instead of keeping a tally, so call it after the marks
// change. At 0 the count panel disappears and the update button is disabled.
void TMainForm::ShowMarkedCount() {
  const int n = CountMarkedUpdates(cells_);
  Lznum.SetCaption(text::IntToText(n));
  Pzcount.SetVisible(n > 0);
  Bupdate.SetEnabled(n > 0);
}

// All rows go over in one update block, so the grid can redraw once rather than row by row.
void TMainForm::ShowCells() {
  SGmenu.BeginUpdate();
  for (int r = 0; r < kGridRows; ++r) SGmenu.SetRowCells(r, cells_[size_t(r)]);
  SGmenu.EndUpdate();
}

// ToggleChoice answers what the update panel should do: 1 shows it, a negative value leaves it
// alone, and 0 hides it.
void TMainForm::SGmenuClick() {
  const int shown = ToggleChoice(cells_, SGmenu.Row());
  if (shown >= 0) Pupdate.SetVisible(shown == 1);
  ShowMarkedCount();
  ShowCells();
}

void TMainForm::LselallClick() {
  const bool on = Lselall.Tag() == 0;
  MarkAllUpdates(cells_, on);
  Lselall.SetCaption(on ? u"全て解除する" : u"全てアップデートする");
  Lselall.SetTag(on ? 1 : 0);
  ShowMarkedCount();
  ShowCells();
}

// Opens one address after another, with a message box between them that holds the next until the
// user confirms. A row that is skipped or fails to open keeps its mark and can be tried again; an
// opened one is set to done and loses its mark.
void TMainForm::BupdateClick() {
  for (int row : ChosenRows(cells_)) {
    // The table is indexed by the menu number in the row, not by the row itself: a row whose menu
    // cell reads "12" uses entry 12, wherever it stands in the grid.
    const std::u16string& address = SGexeUrl[size_t(text::ToIntC(cells_[size_t(row)][kMenu]))];
    // Only the maker's own addresses are handed to the browser.
    if (!IsMakerAddress(address)) continue;
    App().ShowMessage(kDownloadEachMessage);
    if (Open(address, u"Open") != 0) continue;
    cells_[size_t(row)][kUpdate] = std::u16string(kDone);
    cells_[size_t(row)][kChosen].clear();
  }
  ShowMarkedCount();
  ShowCells();
}

// The base decides first. The start menu is called only when the close is granted and the frame
// reports itself closed, so a refused close starts nothing.
void TMainForm::FormCloseQuery(bool& canClose) {
  runtime::MenuMainForm::FormCloseQuery(canClose);
  if (canClose && Skeleton().Closed()) HandBack();
}

// While a copy runs, the close is refused whatever the answer. On yes, stopCopy_ makes the next
// step return false, and closeAfterCopy_ lets the copy's handler call Close once copying_ is
// clear. On no, the copy simply goes on.
void TMainForm::OwnCloseQuery(bool& canClose) {
  if (copying_) {
    // The copy ends between files first; the window closes after it.
    if (AskYesNo(kStopCopyQuestion, kStopCopyCaption)) stopCopy_ = closeAfterCopy_ = true;
    canClose = false;
    return;
  }
  fs::SetCurrentDirectory(Skeleton().StartDirectory());
}

// Mode 0 uses the "close" command line and any other the "close-code" one, with the mode as its
// text: a manager started with "3" passes "3" back. Mode 999 and a command line that is not found
// start nothing.
void TMainForm::HandBack() {
  if (callMode_ == kModeNoHandBack) return;
  const bool code = callMode_ != 0;
  const runtime::CommandLineRow* row = runtime::FindCommandLine(u"bx41menu", code ? u"close-code" : u"close");
  if (!row) return;
  const runtime::LogRecord record{0, u"106", u"004", u"Bibriumメニューコール",
                                  code ? u"bx41start.exe" : u"bx41start.exe 0"};
  // A start menu that cannot be started leaves the manager to end.
  (void)Skeleton().Launch(*this, *row, text::IntToText(callMode_), &record);
}

// Menu commands.

void TMainForm::N6Click() {
  // Starts as a failure, so only a download that reports success is announced as one.
  int32_t rc = -1;
  WaitFor(kWaitMenuList, {[&rc] { rc = DownloadMenuList(); }});
  if (rc < 0) {
    Record(8, u"102", u"804", u"メニューリストダウンロード失敗", text::IntToText(rc));
    App().ShowMessage(kDownloadFailedMessage);
  } else {
    App().ShowMessage(kMenuListDownloaded);
  }
  // The grid is read again after failure as well as success, so it shows whatever list is now on
  // disk.
  BuildMenuGrid(0);
}

// Only the file is renewed. SGexeUrl keeps the addresses loaded at activation, which is why the
// success message asks for a restart.
void TMainForm::URL1Click() {
  int32_t rc = -1;
  WaitFor(kWaitDownloadList, {[&rc] { rc = DownloadMenuUrls(); }});
  if (rc < 0) {
    Record(8, u"102", u"804", u"メニューリストダウンロード失敗", text::IntToText(rc));
    App().ShowMessage(kDownloadFailedMessage);
  } else {
    App().ShowMessage(kUrlListDownloaded);
  }
}

// Both messages have to come before the address is opened, since the manager ends right after it
// and could not explain the steps any more. The second names the drive to unpack to, taken from
// the start directory, such as "D:".
void TMainForm::OpenPackage(std::u16string_view first, std::u16string_view code, std::u16string_view message,
                            std::u16string_view path) {
  App().ShowMessage(first);
  App().ShowMessage(u"実行を選んだ後、ファイルの解凍先表示の画面で、解凍先を\n　　" + driveText_ + u"\nに指定して下さい。");
  Record(2, u"102", code, message, u"0");
  Open(runtime::WebServerBase() + std::u16string(path), u"Open");
  // The package replaces the programs: the manager ends at once.
  EndProgram();
}

void TMainForm::N9Click() {
  OpenPackage(u"一括更新を実行する為に、Bibriumは自動的に終了します。\nダイアログが開いたら 開く(実行)を選んで下さい。\n　（保存ではありません。）",
              u"240", u"一括更新実行", kPackAllPath);
}

void TMainForm::N7Click() {
  OpenPackage(u"全ファイル更新を実行する為に、Bibriumは自動的に終了します。\nダイアログが開いたら 開く(実行)を選んで下さい。\n　（保存ではありません。）",
              u"239", u"全ファイル更新実行", kInstallPath);
}

void TMainForm::WEB1Click() {
  if (Skeleton().Values().ManualIsLocal) Open(kLocalManual, u"open");
  else Open(runtime::WebServerBase() + std::u16string(kWebManualPath), u"Open");
}

void TMainForm::N14Click() { Pkousinrireki.SetVisible(!Pkousinrireki.Visible()); }
void TMainForm::LclosePrirekiClick() { Pkousinrireki.SetVisible(false); }

void TMainForm::BchagainClick() {
  ShowUpdateCount(MarkUpdatesNeeded(cells_));
  ShowMarkedCount();
  ShowCells();
}

void TMainForm::LupClick() { SGmenu.SetTopRow(ScrollUp(SGmenu.TopRow())); }
void TMainForm::LdownClick() { SGmenu.SetTopRow(ScrollDown(SGmenu.TopRow())); }

// Rebuilds the lists from the grid, the release shown and the installed stamps. The grid is
// redrawn before the files are written, so it shows the rebuilt rows even if saving fails; the
// date label changes only after a successful write.
void TMainForm::Label2DblClick() {
  const RebuiltLists lists = RebuildLists(cells_, Erelver.Text(), proc::TheClock().Now(), InstalledStamps());
  ShowCells();
  if (WriteRebuiltLists(lists) != 0) {
    App().ShowMessage(fs::WithWriteFailure(u"メニューリストを保存できませんでした！", kMenuListFile));
    return;
  }
  Llistdate.SetCaption(text::FormatYmdSlash(proc::TheClock().Now()));
  App().ShowMessage(kListRebuilt);
}

void TMainForm::FormGesture(int id, bool& handled) {
  // Taken as handled up front; the default branch withdraws that, so unknown gestures are reported
  // as not handled.
  handled = true;
  switch (id) {
    case ui::kGestureCheck:
    case ui::kGestureChevronDown: Close(); return;
    case ui::kGestureLeft:
    case ui::kGestureRight: SGmenu.SetLeftCol(GestureLeftCol(SGmenu.LeftCol(), id)); return;
    case ui::kGestureUp:
    case ui::kGestureDown: SGmenu.SetTopRow(GestureTopRow(SGmenu.TopRow(), id)); return;
    case ui::kGestureSemiCircleRight:
    case ui::kGestureSemiCircleLeft: {
      const menu::Bounds b = ScaledAboutCentre({Left(), Top(), Width(), Height()},
                                         id == ui::kGestureSemiCircleRight ? 1.2 : 0.8, designWidth_, designHeight_);
      SetBounds(b.left, b.top, b.width, b.height);
      return;
    }
    default: handled = false;
  }
}

void TMainForm::Image1Gesture(int id, bool& handled) {
  handled = true;
  App().ShowMessage(GestureName(id));
}

// The version archive.

void TMainForm::N16Click() {
  // The label is more than display: BsaveCueVerClick reads the release to save back from its
  // caption.
  LcurRel.SetCaption(GetInstalledRelease(Erelver.Text()));
  LsaveProgress.SetCaption(u"");
  PoldversionSV.SetVisible(true);
}

void TMainForm::BsaveCueVerClick() {
  if (copying_) return;  // a click delivered between the steps of a copy
  const std::u16string release = LcurRel.Caption();
  // The release becomes a folder name in the archive, so a text that is no release name is turned
  // away before any folder is looked up or written.
  if (!IsReleaseName(release)) {
    App().ShowMessage(kBadReleaseMessage);
    PoldversionSV.SetVisible(false);
    return;
  }
  if (ReleaseFolderExists(release) && !AskYesNo(kSaveExistsQuestion, kSaveExistsCaption)) {
    PoldversionSV.SetVisible(false);
    return;
  }
  CopyReport r;
  {
    ui::BusyCursor busy(App());
    // CopySteps is evaluated as an argument, so copying_ is already set when the first file is
    // copied. The inner block ends the busy cursor before the result message.
    r = SaveRelease(release, Llistdate.Caption(), CopySteps(LsaveProgress));
  }
  // Has to be cleared before the Close below, because OwnCloseQuery refuses to close while it is
  // set.
  copying_ = false;
  // The stop is tested first, so a copy the user ended is reported as stopped and not as an error.
  // After that a negative rc means the save as a whole failed, while the last branch gives the
  // number of files that could not be copied.
  if (r.stopped) App().ShowMessage(release + u" の保存を中止しました。\n" + lastProgress_);
  else if (r.Ok()) App().ShowMessage(release + u" を「過去のバージョン」に追加しました。");
  else if (r.rc < 0) App().ShowMessage(release + u" を保存できませんでした。");
  else App().ShowMessage(release + u" の保存で、" + text::IntToText(r.failed) + u" 個のファイルをコピーできませんでした。");
  PoldversionSV.SetVisible(false);
  if (closeAfterCopy_) Close();
}

void TMainForm::BcanVerClick() { PoldversionSV.SetVisible(false); }

// Both restore buttons stay disabled until LBoldverClick accepts an entry, so no restore can start
// from a release chosen in an earlier opening. With no kept release the panel is not opened.
void TMainForm::N17Click() {
  LoldRel.SetCaption(u"");
  LloadProgress.SetCaption(u"");
  BloadOldVer.SetEnabled(false);
  BhukkiKobetu.SetEnabled(false);
  LBoldver.ClearItems();
  const std::vector<std::u16string> entries = KeptReleases();
  if (entries.empty()) {
    App().ShowMessage(kNoKeptRelease);
    return;
  }
  LBoldver.SetItems(entries);
  PoldVersionLD.SetVisible(true);
}

void TMainForm::LBoldverClick() {
  const std::u16string entry = LBoldver.Item(LBoldver.ItemIndex());
  const std::u16string release = ReleaseOfEntry(entry);
  if (release.empty()) {
    App().ShowMessage(kBadReleaseMessage);
    return;
  }
  LoldRel.SetCaption(entry);
  // The hidden name is what the full restore and the single-menu restore work from, so it is set
  // before their buttons are enabled.
  LoldverDir.SetCaption(release);
  BloadOldVer.SetEnabled(true);
  BhukkiKobetu.SetEnabled(true);
}

void TMainForm::BcanLoadClick() { PoldVersionLD.SetVisible(false); }

// The folders are checked again here, since the list was filled when the panel opened and they may
// have gone since. A missing folder leaves the panel open for another choice; declining the
// question closes it.
void TMainForm::BloadOldVerClick() {
  if (copying_) return;
  const std::u16string release = LoldverDir.Caption();
  if (!fs::DirectoryExists(kArchiveFolder)) {
    App().ShowMessage(kNoArchive);
    return;
  }
  if (!ReleaseFolderExists(release)) {
    App().ShowMessage(kNoChosenRelease);
    return;
  }
  if (AskYesNo(kRestoreQuestion, kRestoreCaption)) {
    CopyReport r;
    {
      ui::BusyCursor busy(App());
      r = RestoreRelease(release, CopySteps(LloadProgress));
    }
    copying_ = false;
    // Stopped: the program folder holds files of both releases, and says so.
    if (r.stopped) App().ShowMessage(release + u" の復帰を中止しました。\n" + lastProgress_);
    else if (r.Ok()) App().ShowMessage(release + u" を復帰させまました。");
    else if (r.rc < 0) App().ShowMessage(release + u" を復帰できませんでした。");
    else App().ShowMessage(release + u" の復帰で、" + text::IntToText(r.failed) + u" 個のファイルをコピーできませんでした。");
  }
  PoldVersionLD.SetVisible(false);
  if (closeAfterCopy_) Close();
}

std::u16string CopyProgressText(const CopyProgress& p) {
  auto n = [](int64_t v) { return text::IntToText(v); };
  return u"コピー中：" + n(p.filesDone) + u" / " + n(p.filesTotal) + u" ファイル、" + n(p.bytesDone) + u" / " +
         n(p.bytesTotal) + u" バイト";
}

// Call this only where a copy starts: it sets copying_ and forgets an earlier stop, and the caller
// has to clear copying_ when the copy returns. The callback keeps a reference to the label, which
// both callers satisfy with a member of the form.
CopyStep TMainForm::CopySteps(ui::Label& progress) {
  copying_ = true;
  stopCopy_ = false;
  lastProgress_.clear();
  // Returns true to go on and false to stop. Handling messages here lets clicks and a close arrive
  // in the middle of a copy, hence the copying_ tests at the top of the copy handlers. The last
  // text is kept for the message shown after a stop.
  return [this, &progress](const CopyProgress& p) {
    lastProgress_ = CopyProgressText(p);
    progress.SetCaption(lastProgress_);
    App().ProcessMessages();  // repaint, and a close asked for meanwhile
    return !stopCopy_;
  };
}

void TMainForm::BhukkiKobetuClick() {
  // Emptied first, so a second opening lists each menu once.
  LBovMname.ClearItems();
  LBovMexe.clear();
  // The names shown and the file names are added in step, so one index serves both lists;
  // LBovMnameClick depends on that.
  for (const RestorableMenu& m : ListRestorableMenus(cells_)) {
    LBovMname.AddItem(m.entry);
    LBovMexe.push_back(m.file);
  }
  LkobetuName.SetCaption(u"");
  LkobetuExe.SetCaption(u"");
  BkobetuOVok.SetEnabled(false);
  BkobetuOVcan.SetEnabled(false);
  PkobetuOV.SetVisible(true);
}

void TMainForm::LBovMnameClick() {
  const int i = LBovMname.ItemIndex();
  if (i < 0 || i >= int(LBovMexe.size())) return;
  runtime::BuildStampTexts texts;
  // The stamp is read from the chosen release's kept file, not from the installed program, so the
  // user sees which build would come back.
  const int32_t build = ReadReleaseStamp(LoldverDir.Caption(), LBovMexe[size_t(i)], texts);
  LkobetuName.SetCaption(LBovMname.Item(i));
  LkobetuExe.SetCaption(LBovMexe[size_t(i)]);
  LkobetuBld.SetCaption(text::IntToText(build));
  LkobetuDate.SetCaption(texts.date);
  BkobetuOVok.SetEnabled(true);
  BkobetuOVcan.SetEnabled(true);
}

void TMainForm::BkobetuOVokClick() {
  if (copying_) return;
  // Copied before the caption is cleared by BkobetuOVcanClick, because the message needs the name.
  // The panel stays open afterwards, ready for the next menu.
  const std::u16string file = LkobetuExe.Caption();
  if (RestoreProgram(LoldverDir.Caption(), file) == 0) App().ShowMessage(file + u" を復帰させました。");
  else App().ShowMessage(kProgramNotRestored);
  BkobetuOVcanClick();
}

// Drops the choice but leaves the panel open; BkobetuOVendClick is what leaves, closing the
// release panel underneath as well.
void TMainForm::BkobetuOVcanClick() {
  LkobetuName.SetCaption(u"");
  LkobetuExe.SetCaption(u"");
  BkobetuOVok.SetEnabled(false);
  BkobetuOVcan.SetEnabled(false);
}

void TMainForm::BkobetuOVendClick() {
  PkobetuOV.SetVisible(false);
  PoldVersionLD.SetVisible(false);
}

void CreateForms(ui::Application& app) { runtime::CreateForms<TMainForm>(app); }

}  // namespace launcher::menu

#include "launcher/notice/main_form.h"

#include "platform/fs/drive_names.h"
#include "platform/fs/durability.h"
#include "platform/fs/files.h"
#include "platform/text/search.h"
#include "platform/text/string_list.h"

namespace launcher::notice {
namespace {

std::u16string PathOf(std::u16string_view name) { return std::u16string(kNoticeFolder) + u"\\" + std::u16string(name); }

// An unread name ends in ".tx" exactly (the wildcard would not tell).
bool EndsInTx(std::u16string_view name) {
  if (name.size() < 3) return false;
  std::u16string_view ext = name.substr(name.size() - 3);
  return ext[0] == u'.' && (ext[1] == u't' || ext[1] == u'T') && (ext[2] == u'x' || ext[2] == u'X');
}

// The file name at the head of a past-list entry.
std::u16string EntryName(std::u16string_view entry) {
  const size_t at = entry.find(u"  ");
  return std::u16string(at == std::u16string_view::npos ? entry : entry.substr(0, at));
}

}  // namespace

std::u16string NoticeDate(std::u16string_view name) {
  if (name.size() < 13) return {};
  return std::u16string(name.substr(4, 4)) + u"/" + std::u16string(name.substr(8, 2)) + u"/" +
         std::u16string(name.substr(10, 2)) + u"(" + std::u16string(name.substr(12, 1)) + u")";
}

std::u16string UnreadCountText(int32_t count) { return u"未読のお知らせが " + text::IntToText(count) + u" 件あります。"; }

TMainForm::TMainForm(ui::Application& app) : runtime::MenuMainForm(app, u"bx41notice") {
  // The menu bar takes its height from the client area: the window is that
  // much taller, so the status bar keeps clear of the links and 閉じる.
  SetBounds(200, 80, 590, 592);
  Lidhttp.SetVisible(false);
  SBhelp.SetBounds(0, 513, 574, 20);
  Lmake.SetCaption(u"　　");
  Lmake.SetBounds(0, 0, 24, 16);
  Lmake.OnDblClick = [this] { Pmake.SetVisible(true); };
  Lheading.SetCaption(u"◆ＱＲＶからのお知らせ◆");
  Lheading.SetBounds(24, 8, 300, 20);
  Ldate.SetBounds(24, 36, 160, 18);
  Ltitle.SetBounds(24, 58, 530, 18);
  Mnotice.SetBounds(24, 80, 530, 220);
  Mnotice.SetScrollBars(ui::ScrollBars::kVertical);
  Lmidokunum.SetCaption(UnreadCountText(0));
  Lmidokunum.SetBounds(24, 308, 260, 18);
  Lkidoku.SetCaption(u"既読にする");
  Lkidoku.SetLinkLook(true);
  Lkidoku.SetBounds(300, 308, 80, 18);
  Lkidoku.SetEnabled(false);
  Lkidoku.OnClick = [this] { LkidokuClick(); };
  Hinted(Lkidoku, u"既読にすると、お知らせは「過去のお知らせ」に移動し、Bibrium起動時には自動表示されなくなります。");
  Lkidokunote.SetCaption(u"既読にすることで、自動表示が停止します。");
  Lkidokunote.SetBounds(300, 328, 260, 18);
  Bnext.SetCaption(u"次のお知らせを表示");
  Bnext.SetBounds(400, 304, 154, 24);
  Bnext.SetVisible(false);
  Bnext.OnClick = [this] { ShowNextNotice(); };
  Hinted(Bnext, u"次の未読のお知らせを表示します。");
  Lpast.SetCaption(u"◇過去のお知らせ◇");
  Lpast.SetBounds(24, 352, 200, 18);
  LBnotice.SetBounds(24, 372, 530, 100);
  LBnotice.SetSorted(true);
  LBnotice.OnClick = [this] { LBnoticeClick(); };
  Hinted(LBnotice, u"過去のお知らせの一覧です。クリックすると、過去のお知らせが表示されます。");
  LdelSel.SetCaption(u"選択を削除");
  LdelSel.SetLinkLook(true);
  LdelSel.SetBounds(24, 478, 80, 18);
  LdelSel.SetEnabled(false);
  LdelSel.OnClick = [this] { LdelSelClick(); };
  Hinted(LdelSel, u"選択した過去のお知らせを削除します。ファイルも削除しますので、以後このお知らせは表示できなくなります。");
  Lver.SetCaption(u"バージョン情報");
  Lver.SetLinkLook(true);
  Lver.SetBounds(380, 478, 80, 18);
  Lver.OnClick = [this] { ShowBuildVersion(); };
  BBclose.SetCaption(u"閉じる");
  BBclose.SetBounds(474, 476, 80, 26);
  BBclose.OnClick = [this] { Close(); };
  Lntname.SetVisible(false);

  Pmake.SetBounds(24, 80, 530, 220);
  Pmake.SetVisible(false);
  Lhelp1.SetCaption(u"メモに「お知らせ」を入力語、＜作成＞ボタンをクリックして下さい。");
  Lhelp1.SetBounds(8, 8, 500, 16);
  Lhelp2.SetCaption(u"１行目は、ファイル名　　　ntc_yyyymmddN.tx");
  Lhelp2.SetBounds(8, 28, 500, 16);
  Lhelp3.SetCaption(u"２行目は、◇タイトル");
  Lhelp3.SetBounds(8, 48, 500, 16);
  Lhelp4.SetCaption(u"３行目以降にお知らせの本文の入力（本文の項目は　◆　で始める");
  Lhelp4.SetBounds(8, 68, 500, 16);
  LinitMemo.SetCaption(u"メモを初期化");
  LinitMemo.SetLinkLook(true);
  LinitMemo.SetBounds(8, 96, 100, 16);
  LinitMemo.OnClick = [this] { Mnotice.Clear(); };
  RBnotice1.SetCaption(u"お知らせ１");
  RBnotice1.SetBounds(8, 124, 100, 20);
  RBnotice1.SetChecked(true);
  RBnotice2.SetCaption(u"お知らせ２");
  RBnotice2.SetBounds(116, 124, 100, 20);
  RBnotice3.SetCaption(u"お知らせ３");
  RBnotice3.SetBounds(224, 124, 100, 20);
  BmakeNitice.SetCaption(u"作　　成");
  BmakeNitice.SetBounds(8, 156, 100, 28);
  BmakeNitice.OnClick = [this] { BmakeNiticeClick(); };
  BcloseNotice.SetCaption(u"作業終了");
  BcloseNotice.SetBounds(116, 156, 100, 28);
  BcloseNotice.OnClick = [this] { Pmake.SetVisible(false); };
  LBcurNotice.SetSorted(true);
}

void TMainForm::Hinted(ui::Control& c, std::u16string_view hint) {
  c.SetHint(std::u16string(hint));
  c.SetShowHint(true);
  c.OnMouseEnter = [this, h = std::u16string(hint)] { SBhelp.SetSimpleText(h); };
  c.OnMouseLeave = [this] { SBhelp.SetSimpleText(u""); };
}

void TMainForm::OwnStartUp() {
  const int32_t unread = ListNotices();
  if (unread == 0) return;
  if (unread > 1) Bnext.SetVisible(true);
  NextNoticeIndex = 0;
  ShowNextNotice();
}

int32_t TMainForm::ListNotices() {
  LBcurNotice.Clear();
  // A host name no path of the drive names back is no notice: it could be
  // neither read nor marked read.
  for (const std::u16string& name : fs::List(kNoticeFolder, u"ntc_*.tx"))
    if (EndsInTx(name) && fs::MapsToDrive(name)) LBcurNotice.Add(name);
  Lmidokunum.SetCaption(UnreadCountText(LBcurNotice.Count()));
  text::StringList past;
  past.SetSorted(true);
  for (const std::u16string& name : fs::List(kNoticeFolder, u"ntc_*.txt")) {
    if (!fs::MapsToDrive(name)) continue;
    text::StringList lines;
    if (fs::LoadStringList(PathOf(name), lines, fs::kNoticeFileLimit, fs::Links::kRefuse) >= 0 &&
        lines.Count() >= 2)
      past.Add(name + u"  " + lines[0]);
    else past.Add(name);
  }
  LBnotice.SetItems(past);
  return LBcurNotice.Count();
}

bool TMainForm::Load(std::u16string_view name) {
  text::StringList lines;
  // The folder is shared by every terminal: only a regular file of its own
  // (no link) within the bound is read, and one that is not is named to the
  // person. One gone meanwhile is skipped without a word.
  const int rc = fs::LoadStringList(PathOf(name), lines, fs::kNoticeFileLimit, fs::Links::kRefuse);
  if (rc == fs::kNotFound) return false;
  if (rc < 0) {
    ShowMessage(std::u16string(name) + std::u16string(kNotShownMessage));
    return false;
  }
  Ldate.SetCaption(NoticeDate(name));
  if (lines.Count() > 1) Ltitle.SetCaption(lines[0]);
  if (lines.Count() > 0) lines.Delete(0);
  Mnotice.SetLines(lines);
  return true;
}

void TMainForm::ShowNextNotice() {
  if (LBcurNotice.Count() == 0) return;
  if (NextNoticeIndex >= LBcurNotice.Count()) {
    Bnext.SetVisible(false);
    return;
  }
  Mnotice.Clear();
  const std::u16string name = LBcurNotice[NextNoticeIndex++];
  Lntname.SetCaption(name);
  // Not shown, it cannot be marked read: the past list would give it the
  // title still shown of the notice before.
  Lkidoku.SetEnabled(Load(name));
  if (NextNoticeIndex >= LBcurNotice.Count()) Bnext.SetVisible(false);
}

void TMainForm::LkidokuClick() {
  const std::u16string name = Lntname.Caption();
  const int at = LBcurNotice.IndexOf(name);
  if (name.empty() || at < 0) return;
  const size_t tx = name.find(u".tx");
  const std::u16string read = tx == std::u16string::npos ? name : name.substr(0, tx) + u".txt";
  // The lists follow the disk: a notice that could not be renamed stays unread.
  // A read notice of the same name is never replaced.
  if (read == name || fs::RenameNoReplace(PathOf(name), PathOf(read)) < 0) {
    ShowMessage(name + u" を既読にできませんでした。");
    return;
  }
  LBcurNotice.Delete(at);
  --NextNoticeIndex;
  if (NextNoticeIndex < 0) NextNoticeIndex = 0;
  LBnotice.AddItem(read + u"  " + Ltitle.Caption());
  Lmidokunum.SetCaption(UnreadCountText(LBcurNotice.Count()));
  Ldate.SetCaption(u"");
  Ltitle.SetCaption(u"");
  Mnotice.Clear();
  ShowNextNotice();
}

void TMainForm::LBnoticeClick() {
  const int i = LBnotice.ItemIndex();
  if (i < 0) return;
  ShowNotice(EntryName(LBnotice.Item(i)));
  LdelSel.SetEnabled(true);
}

void TMainForm::ShowNotice(std::u16string_view name) {
  Lkidoku.SetEnabled(false);
  if (!name.empty()) Lntname.SetCaption(name);
  Load(name);
}

void TMainForm::LdelSelClick() {
  const int i = LBnotice.ItemIndex();
  if (i < 0) return;
  const std::u16string name = EntryName(LBnotice.Item(i));
  // A notice that could not be deleted stays in the list, as on the disk.
  if (fs::DeleteFile(PathOf(name)) < 0 && fs::FileExists(PathOf(name))) {
    ShowMessage(name + u" を削除できませんでした。");
    return;
  }
  LBnotice.DeleteItem(i);
  Lntname.SetCaption(u"");
  Ldate.SetCaption(u"");
  Ltitle.SetCaption(u"");
  Mnotice.Clear();
  LdelSel.SetEnabled(false);
}

void TMainForm::BmakeNiticeClick() {
  const int slot = RBnotice3.Checked() ? 3 : RBnotice2.Checked() ? 2 : 1;
  const std::u16string path = std::u16string(kComposerFolder) + u"\\notice_" + text::IntToText(slot) + u".txt";
  if (!fs::DirectoryExists(kComposerFolder) || fs::SaveStringList(path, Mnotice.Lines()) < 0) {
    ShowMessage(fs::WithWriteFailure(path + u" に保存できませんでした。", path));
    return;
  }
  ShowMessage(path + u" に保存しました。");
}

void CreateForms(ui::Application& app) { runtime::CreateForms<TMainForm>(app); }

}  // namespace launcher::notice

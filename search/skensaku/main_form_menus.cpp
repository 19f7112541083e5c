// The search window's panels and commands beside the searches: key editing
// and the dictionaries at the close, the synonym tree offered at the first
// activation, the programs started from the menus, manuals and downloads,
// the input-method switch, the change notes and the touch gestures.
#include <algorithm>

#include "platform/fs/files.h"
#include "platform/fs/durability.h"
#include "runtime/web/build_check.h"
#include "runtime/files/result.h"
#include "runtime/index/key_dictionaries.h"
#include "runtime/index/search_key.h"
#include "runtime/services/lock_file.h"
#include "runtime/frame/form_resize.h"
#include "runtime/frame/launch.h"
#include "search/skensaku/main_form.h"
#include "search/skensaku/synonym_tree.h"
#include "platform/text/search.h"

namespace search::skensaku {
namespace {

// Wires the extra panels and carries out the commands that surround a search. A key edit marks the
// record button through its Tag; recording puts the word into the live dictionary and into edits_,
// and the question at the close saves or drops these words and resets the flags. Commands that
// start another program look up a command line under this program's name and pass it to the
// skeleton's Launch with a log record. Several commands first ask RefusedOnReadOnly and stop if it
// returns true. The hand-over to the index builder depends on its order: save, close the entry,
// launch, and re-enter if the launch fails.
inline constexpr std::u16string_view kReadOnlyMessage =
    u"Bibriumデータドライブが書き込み禁止の為\nこの機能を実行することはできません！";
inline constexpr std::u16string_view kExplainClassSearch =
    u"「分類番号検索」は、全ての資料の基本書誌の「分類番号」部分のみを検索対象にします。"
    u"全検索なので時間はかかりますが、確実に指定した分類番号を抽出します。　この検索には、インデックスは必要ありません。";
// First key of each FindCommandLine call below. If the name does not match the table, the lookup
// gives null and the command returns without a message.
inline constexpr std::u16string_view kProgram = u"bx41skensaku";

// The change notes of this program's builds, newest first.
constexpr std::u16string_view kChangeNotes[] = {
    u"BLD052 (2019/08/15)",
    u"・全文検索で「個別館も検索」を指定すると、個別館のデータも検索します。",
    u"・「分類番号で検索」を追加しました。",
    u"・検索語の編集・除外を辞書に反映できるようにしました。",
    u"・類語辞書がない場合、起動時に作成できるようにしました。",
};

}  // namespace

// Sets up controls that mostly start hidden; other handlers show them when their mode is entered.
// Nothing here reads state, so it only has to run before the first of those handlers.
void TMainForm::BuildOwnPanels() {
  PBzenbun.SetBounds(16, 150, 520, 16);
  PBzenbun.SetVisible(false);
  Bimemode.SetCaption(u"日本語モード変更・現在はＯＮ");
  Bimemode.SetBounds(800, 38, 180, 26);
  // Must agree with the caption above, which says the input method is on. BimemodeClick tests for
  // 1, so the first click switches it off.
  Bimemode.SetTag(0);
  Bimemode.OnClick = [this] { BimemodeClick(); };
  Lsetumei3.SetCaption(kExplainClassSearch);
  Lsetumei3.SetWordWrap(true);
  Lsetumei3.SetBounds(16, 112, 900, 36);
  Lsetumei3.SetVisible(false);

  Pbunrui.SetVisible(false);
  Pbunrui.SetBevelOuter(ui::Bevel::kRaised);
  Pbunrui.SetBounds(200, 200, 460, 110);
  LbunruiCaption.SetCaption(u"分類番号：");
  LbunruiCaption.SetBounds(10, 14, 70, 18);
  Ebunrui.SetBounds(80, 10, 160, 24);
  Ebunrui.OnKeyPress = [this](char16_t& key) {
    if (key != 13) return;
    // Clearing the key, which is passed by reference, keeps the edit box from handling Enter as a
    // typed character as well. Any other key has already returned unchanged.
    key = 0;
    RunClassSearch();
  };
  Bbunruienter.SetCaption(u"エンター･検索");
  Bbunruienter.SetBounds(250, 8, 110, 26);
  Bbunruienter.OnClick = [this] { RunClassSearch(); };
  Lbangoureset.SetCaption(u"再指定");
  Lbangoureset.SetLinkLook(true);
  Lbangoureset.SetBounds(370, 14, 60, 18);
  Lbangoureset.OnClick = [this] { LbangouresetClick(); };
  BBbangouclose.SetCaption(u"このモードを終了");
  BBbangouclose.SetBounds(250, 44, 180, 26);
  BBbangouclose.OnClick = [this] { BBbangoucloseClick(); };
  PBbunrui.SetBounds(10, 80, 440, 16);
  PBbunrui.SetVisible(false);
  DragWith(Pbunrui);

  Pkousinrireki.SetVisible(false);
  Pkousinrireki.SetBevelOuter(ui::Bevel::kRaised);
  Pkousinrireki.SetBounds(160, 120, 660, 380);
  LkousinCaption.SetCaption(u"このメニューの更新履歴");
  LkousinCaption.SetBounds(10, 8, 300, 18);
  LkousinNote.SetCaption(u"各BLDでの主な変更点を説明します。");
  LkousinNote.SetBounds(10, 28, 400, 18);
  text::StringList notes;
  // The array's order is kept and its length is deduced, so a new note only needs to be put at the
  // top of kChangeNotes to appear first in the memo.
  for (std::u16string_view l : kChangeNotes) notes.Add(std::u16string(l));
  Mrireki.SetLines(notes);
  Mrireki.SetReadOnly(true);
  Mrireki.SetBounds(10, 50, 640, 290);
  LclosePrireki.SetCaption(u"このパネルを閉じる");
  LclosePrireki.SetLinkLook(true);
  LclosePrireki.SetBounds(530, 350, 120, 18);
  LclosePrireki.OnClick = [this] { LclosePrirekiClick(); };

  BcallZisyo.OnClick = [this] { BcallZisyoClick(); };
  Pzisyoexp.SetHint(
      u"検索時の辞書などの設定は、場合によっては検索時間がかなりかかったり、意図しないデータが多くヒットした入りします。"
      u"辞書の働きについて説明します。");
  Pzisyoexp.OnClick = [this] { PzisyoexpClick(); };
}

// One set of mouse handlers moves every draggable panel.
void TMainForm::DragWith(ui::Panel& panel) {
  // Mouse positions arrive relative to the panel, which itself moves during the drag. Adding the
  // panel's corner gives coordinates that stay steady: with the panel at 200,200, a press at 10,5
  // is passed on as 210,205.
  panel.OnMouseDown = [this, &panel](ui::MouseButton b, int x, int y) {
    drag_.MouseDown(b == ui::MouseButton::kLeft, panel.Left() + x, panel.Top() + y);
  };
  panel.OnMouseMove = [this, &panel](int x, int y) {
    // Start from the current corner, which the drag may change. If it comes back the same,
    // SetBounds is skipped, so plain mouse movement over the panel causes no layout work.
    int left = panel.Left(), top = panel.Top();
    drag_.MouseMove(left + x, top + y, left, top);
    if (left != panel.Left() || top != panel.Top()) panel.SetBounds(left, top, panel.Width(), panel.Height());
  };
  panel.OnMouseUp = [this](ui::MouseButton b, int, int) { drag_.MouseUp(b == ui::MouseButton::kLeft); };
}

// ---- key editing and the dictionaries ---------------------------------------

void TMainForm::BkeyeditClick() {
  // Negative when no row is selected; the replacement is then skipped, because there is no item to
  // write to.
  const int i = LBkeylist.ItemIndex();
  // The sorted list moves the new key to its place.
  if (i >= 0) LBkeylist.SetItem(i, Ekeyedit.Text());
  Bkeyedit.SetEnabled(false);
  Bkeydel.SetEnabled(false);
  Bsaikensaku.SetVisible(true);
  Bkeyedit.SetCaption(u"*編集");
  // Marks the pending word as an edit. BkeyeditkiokuClick later reads both this Tag and the text
  // still standing in Ekeyedit, so the box must not be cleared here.
  Bkeyeditkioku.SetTag(1);
  Bkeyeditkioku.SetEnabled(true);
}

void TMainForm::BkeyeditkiokuClick() {
  // Taken as a copy, since the edit box is emptied further down.
  const std::u16string word = Ekeyedit.Text();
  runtime::SearchKey& keys = dictionaries_.keys;
  if (Bkeyeditkioku.Tag() == 1) {
    state_.KanaWordDictionaryChanged = 1;
    text::StringList& kana = keys.KanaWords();
    // Empty and known words are not added, so edits_ receives only words that are new to the list.
    // Recording the same word twice leaves a single entry in both.
    if (!word.empty() && kana.IndexOf(word) < 0) {
      kana.Add(word);
      edits_.kanaWords.push_back(word);
    }
  } else if (Bkeyeditkioku.Tag() == 2) {
    state_.DropWordDictionaryChanged = 1;
    // The result of AddDropWord decides whether the word also goes into edits_, which keeps the
    // pending additions in step with the list.
    if (AddDropWord(keys.DropWords(), word)) edits_.dropWords.push_back(word);
  }
  // Comes after both branches, so that what is indexed already includes the new word.
  keys.IndexWordLists();
  App().ShowMessage(u"辞書を変更しました。");
  Bkeyedit.SetCaption(u"編集");
  Bkeydel.SetCaption(u"除外");
  Ekeyedit.SetText(u"");
  // Back to 0, so the handler would add nothing if called again before another edit or exclusion
  // sets the Tag.
  Bkeyeditkioku.SetTag(0);
  Bkeydel.SetEnabled(false);
  Bkeyedit.SetEnabled(false);
  Bkeyeditkioku.SetEnabled(false);
}

void TMainForm::AskToSaveDictionaries() {
  // Copied before the question, because the flags in state_ are reset at the end while the save
  // and its message still need to know which dictionary changed.
  const bool kana = state_.KanaWordDictionaryChanged != 0, drop = state_.DropWordDictionaryChanged != 0;
  if (!kana && !drop) return;
  if (App().MessageBox(u"辞書が変更されています。更新しますか？", u"更新の確認", ui::Buttons::kYesNo,
                       ui::Icon::kQuestion) == ui::Answer::kYes) {
    // Receives the additions and one flag for each dictionary, not the full word lists held in
    // memory.
    const int rc = SaveEditedDictionaries(Skeleton().Services(), edits_, kana, drop);
    constexpr std::u16string_view kNotUpdated = u"辞書を更新できませんでした！";
    // A refused lock file or data write is told with the drive's reason.
    App().ShowMessage(rc == 0                          ? std::u16string(u"辞書を更新しました。")
                      : rc == runtime::kLockNotWritable ? std::u16string(kNotUpdated) + u"\n" + runtime::LockRefusalText()
                      : fs::WithWriteFailure(kNotUpdated, kana ? runtime::kKanaWordFile : runtime::kSearchDropWordFile));
  }
  // Answered: a later close (after a hand-over that failed) asks nothing.
  state_.KanaWordDictionaryChanged = state_.DropWordDictionaryChanged = 0;
  // Cleared along with the flags. Otherwise words already dealt with would be passed to the save
  // again if the program goes on and another word is recorded.
  edits_.Clear();
}

void TMainForm::OwnCloseQuery(bool& canClose) {
  (void)canClose;  // the close always proceeds
  AskToSaveDictionaries();
}

// ---- the synonym tree ---------------------------------------------------------

void TMainForm::OfferSynonymTree() {
  // Once a run: the suite activates the window after every dialog.
  if (synonymOffered_) return;
  // Set before the message box opens, since closing that box activates the window again and would
  // bring the same question back.
  synonymOffered_ = true;
  // The folder's existence alone counts as the tree being there; its contents are not looked at.
  if (fs::DirectoryExists(kSynonymFolder)) return;
  if (App().MessageBox(u"類語辞書が作成されていません。作成しますか？", u"類語辞書作成の確認", ui::Buttons::kYesNo,
                       ui::Icon::kQuestion) != ui::Answer::kYes)
    return;
  int processed = 0;
  int rc = 0;
  {
    // The inner block ends the busy cursor before any message box appears, so the user does not
    // answer under a wait cursor.
    ui::BusyCursor busy(App());
    // Fills processed through the reference. The count is shown and logged only when the result is
    // 0.
    rc = BuildSynonymTree(Skeleton().Values().ReadOnlyTerminal != 0, processed);
  }
  if (rc == 0) {
    App().ShowMessage(u"終了しました。\n" + text::IntToText(processed) + u" 件処理しました。");
    Skeleton().Services().log.WriteLog({0, u"007", u"068", u"類語追加", text::IntToText(processed)});
    return;
  }
  App().ShowMessage(u"類語辞書ファイルが見つかりません！");
  // Without the dictionary the synonym option cannot work, so it is unchecked and disabled in both
  // search modes, in the box and in its menu item alike.
  for (int mode : {kIndexMode, kFullTextMode}) {
    ui::CheckBox& box = Box(kKeySynonym, mode);
    box.SetChecked(false);
    box.SetEnabled(false);
    if (ui::MenuItem* item = Mirror(kKeySynonym, mode)) {
      item->SetChecked(false);
      item->SetEnabled(false);
    }
  }
}

// ---- programs started ---------------------------------------------------------

bool TMainForm::RefusedOnReadOnly() {
  if (!Skeleton().Values().ReadOnlyTerminal) return false;
  App().ShowMessage(kReadOnlyMessage);
  return true;
}

void TMainForm::N8Click() {
  // There is no read-only check here, unlike in the dictionary and index commands, so this one
  // also works on a read-only terminal. The result of the launch is ignored.
  const runtime::CommandLineRow* row = runtime::FindCommandLine(kProgram, u"web-search");
  if (!row) return;
  const runtime::LogRecord record{2, u"127", u"201", u"Bibriumメニューコール", u"bx41webkensaku.exe 44 0"};
  (void)Skeleton().Launch(*this, *row, {}, &record);
}

void TMainForm::BcallZisyoClick() {
  if (RefusedOnReadOnly()) return;
  const runtime::CommandLineRow* row = runtime::FindCommandLine(kProgram, u"dictionary");
  if (!row) return;
  const runtime::LogRecord record{2, u"127", u"201", u"Bibriumメニューコール", u"bx41dictionary.exe 29"};
  (void)Skeleton().Launch(*this, *row, {}, &record);
}

void TMainForm::N10Click() {
  if (RefusedOnReadOnly()) return;
  // Looked up before anything is closed, so a missing row leaves this program running untouched.
  const runtime::CommandLineRow* row = runtime::FindCommandLine(kProgram, u"rebuild-index");
  if (!row) return;
  // The index builder replaces this program: its words and window state
  // are kept first, then the close's entry removal and record.
  AskToSaveDictionaries();
  // This is the skeleton's close, not the form's. The window still exists afterwards, which is
  // what lets the failure branch below carry on.
  Skeleton().Close(*this);
  const runtime::LogRecord record{0, u"119", u"004", u"Bibriumメニューコール", u"bx41mkindex.exe 28 sk"};
  // A negative result means the other program did not start.
  if (Skeleton().Launch(*this, *row, {}, &record) < 0) {
    // Still running: registered and recorded as started again.
    Skeleton().ReEnter();
    Skeleton().Services().log.WriteLog({0, u"106", u"002", u"メニュー起動", u"23"});
    App().ShowMessage(u"｛インデックス｝メニューを起動できませんでした！");
  }
}

// ---- manuals and downloads ----------------------------------------------------

void TMainForm::OpenManual(std::u16string_view localFile, std::u16string_view webFile) {
  // For the search manual with ManualIsLocal off, the target is WebServerBase() followed by
  // /Manual41/bx41skensaku.pdf; with it on, the local path is used as it stands.
  const std::u16string target = Skeleton().Values().ManualIsLocal ? std::u16string(localFile)
                                                                  : runtime::WebServerBase() + std::u16string(webFile);
  // Zero means opened. On any other result the target is added to the message, so the user can see
  // which address or file failed.
  if (shell::Open(target, Skeleton().Values().ManualIsLocal ? u"open" : u"Open") != 0)
    App().ShowMessage(std::u16string(runtime::kAddressNotOpenedMessage) + target);
}

void TMainForm::N6Click() {
  OpenManual(u"\\BX41\\マニュアル\\BibriumV41・書誌検索.pdf", u"/Manual41/bx41skensaku.pdf");
}

void TMainForm::PzisyoexpClick() {
  OpenManual(u"\\BX41\\マニュアル\\BibriumV41・辞書活用.pdf", u"/Manual41/bx41zisyousage.pdf");
}

void TMainForm::N27Click() {
  if (RefusedOnReadOnly()) return;
  // Kind 1 gets the .ods file and every other value the .xls file, so a new kind falls to .xls
  // unless it is given a case here.
  const std::u16string target = runtime::WebServerBase() + (Skeleton().Values().SpreadsheetKind == 1
                                                                ? u"/UpdateMenu/bx4fpsyosiken.ods"
                                                                : u"/UpdateMenu/bx4fpsyosiken.xls");
  if (shell::Open(target, u"Open") != 0) App().ShowMessage(std::u16string(runtime::kAddressNotOpenedMessage) + target);
}

void TMainForm::N26Click() {
  if (RefusedOnReadOnly()) return;
  DownloadLatestVersion();
}

// ---- input method and gestures ------------------------------------------------

void TMainForm::BimemodeClick() {
  // Starting from Tag 0, the first click takes the else branch and turns the input method off; the
  // second finds 1 and turns it on again.
  if (Bimemode.Tag() == 1) {
    Bimemode.SetTag(0);
    Bimemode.SetCaption(u"日本語モード変更・現在はON");
    Ekeyword.SetImeMode(ui::ImeMode::kHiragana);
  } else {
    Bimemode.SetTag(1);
    Bimemode.SetCaption(u"日本語モード変更・現在はOFF");
    Ekeyword.SetImeMode(ui::ImeMode::kOff);
  }
  // The click moved the focus to the button; this returns it so that typing can go on in the
  // keyword box.
  Ekeyword.SetFocus();
}

void TMainForm::FormGesture(int id, bool& handled) {
  // Assumed true and taken back only in the default case, so a new gesture needs just its own
  // case, while unknown ones are left to the caller.
  handled = true;
  switch (id) {
    case ui::kGestureCheck:
    case ui::kGestureChevronDown: Close(); break;
    case ui::kGestureLeft:
    // Both directions do the same thing, swapping between the two modes: with RBindex checked,
    // either swipe checks RBzenbun, and the next one goes back.
    case ui::kGestureRight: (RBindex.Checked() ? RBzenbun : RBindex).SetChecked(true); break;
    case ui::kGestureDown: LBitiran.SetTopIndex(LBitiran.TopIndex() + 30); break;
    // Moves up by 30 rows but stops at the first: from row 40 to row 10, and from row 12 to row 0
    // instead of -18.
    case ui::kGestureUp: LBitiran.SetTopIndex(std::max(0, LBitiran.TopIndex() - 30)); break;
    case ui::kGestureSemiCircleRight: runtime::GrowAboutCentre(*this); break;
    case ui::kGestureSemiCircleLeft:
      runtime::ShrinkAboutCentre(*this, int(state_.StartWidth), int(state_.StartHeight));
      break;
    default: handled = false; break;
  }
}

}  // namespace search::skensaku

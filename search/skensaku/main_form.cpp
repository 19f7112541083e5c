/*
 * Lays out the search window with its settings panel and menus, loads the stored options into
 * them, and runs a keyword search from the typed phrase to the listed hits. The option check
 * boxes, their menu twins and the option table share one row index, and changes made by code run
 * the same box handlers as the user's clicks. A search takes the boxes into state_.options, turns
 * the phrase into keys, gathers hits_ and lists them in LBitiran; a second search narrows those
 * rows, with LBmemo holding the list to return to. The controls must exist before the options
 * load, and state_.FormActivated holds back focus changes until the first activation.
 */
#include "search/skensaku/main_form.h"

#include "platform/fs/drive_map.h"
#include "platform/fs/durability.h"
#include "platform/fs/files.h"
#include "platform/text/c_number.h"
#include "platform/text/comma_text.h"
#include "runtime/records/control_record.h"
#include "runtime/services/lock_file.h"
#include "runtime/index/key_dictionaries.h"
#include "runtime/records/record_state.h"
#include "search/skensaku/search_dictionaries.h"
#include "platform/text/search.h"

namespace search::skensaku {
namespace {

// The menu words of a box: its caption without trailing blanks.
std::u16string Trimmed(std::u16string_view s) {
  while (!s.empty() && (s.back() == u' ' || s.back() == u'\u3000')) s.remove_suffix(1);
  // Only the end is cut: leading and inner blanks stay, and a caption of blanks alone gives an
  // empty string.
  return std::u16string(s);
}

}  // namespace

// BuildSettingsPanel creates the boxes and their handlers, but mirrors_ gets its size in
// BuildMenus. No box may change between the two, since BoxChanged indexes mirrors_. The options
// themselves are loaded later, from StartStep.
TMainForm::TMainForm(ui::Application& app) : runtime::MenuMainForm(app, u"bx41skensaku", Menus::kProgram) {
  SetPosition(ui::FormPosition::kDesktopCenter);
  SetBounds(100, 40, 1000, 700);
  SetClientSize(984, 640);
  SetDesignClientSize(984, 640);
  Lidhttp.SetBounds(8, 600, 16, 16);
  SBhelp.SetBounds(0, 620, 984, 20);
  BuildSearchWindow();
  BuildSearchControls();
  BuildIsbnPanel();
  BuildSettingsPanel();
  BuildOwnPanels();
  BuildMenus();
}

void TMainForm::BuildSearchWindow() {
  Ekeyword.SetBounds(16, 40, 490, 24);
  Label17.SetCaption(u"検索詳細パネルを表示");
  Label17.SetLinkLook(true);
  Label17.SetBounds(840, 12, 140, 18);
  Label17.OnClick = [this] { Label17Click(); };
  RBindex.SetCaption(u"インデックス検索");
  RBindex.SetBounds(16, 10, 140, 22);
  RBindex.OnClick = [this] { RBindexClick(); };
  RBzenbun.SetCaption(u"全文検索");
  RBzenbun.SetBounds(160, 10, 120, 22);
  RBzenbun.OnClick = [this] { RBzenbunClick(); };
  Lmaxhit.SetBounds(620, 12, 60, 18);
  Littido.SetBounds(690, 12, 60, 18);
  Lkenmode.SetBounds(16, 70, 900, 18);
  Lsetumei1.SetBounds(16, 92, 900, 18);
  Lsetumei1.SetWordWrap(true);
  Lsetumei2.SetBounds(16, 112, 900, 36);
  Lsetumei2.SetWordWrap(true);
  Llastzn.SetBounds(320, 12, 100, 18);
  Lhaita.SetBounds(430, 12, 100, 18);
  Lschlnum.SetVisible(false);
  Lusername.SetVisible(false);
  Lweb.SetCaption(u"Web運用する");
  Lweb.SetBounds(32, 600, 100, 18);
  CBsort.SetStyle(ui::ComboStyle::kDropDownList);
  // The position of an item is the sort order itself: OrderHits and RowRegistrationNumber receive
  // ItemIndex(), so moving a text here changes what it does.
  CBsort.SetItems(std::vector<std::u16string>{u"一致率順", u"登録番号順", u"タイトル順"});
  CBsort.SetBounds(560, 156, 140, 24);
  CBsort.OnChange = [this] { OrderHits(); };
}

void TMainForm::BuildSearchControls() {
  Ekeyword.OnKeyPress = [this](char16_t& key) {
    if (key != 13) return;
    // The key is passed by reference; setting it to 0 takes the Enter away from whatever handles
    // the key next.
    key = 0;
    SearchMain();
  };
  auto button = [](ui::Button& b, std::u16string_view caption, int x, int y, int w) {
    b.SetCaption(caption);
    b.SetBounds(x, y, w, 26);
  };
  // The row leaves the input-mode button the width of its caption.
  button(Bkeywordenter, u"エンター･検索", 515, 38, 110);
  Bkeywordenter.OnClick = [this] { SearchMain(); };
  button(Bkensaku2, u"再検索", 630, 38, 80);
  Bkensaku2.OnClick = [this] { SearchMain(); };
  button(Bagain, u"再入力", 715, 38, 80);
  Bagain.OnClick = [this] { BagainClick(); };
  CBrireki.SetBounds(16, 156, 520, 24);
  CBrireki.SetStyle(ui::ComboStyle::kDropDownList);
  CBrireki.OnClick = [this] { CBrirekiClick(); };
  Lhitnum.SetCaption(u"0");
  Lhitnum.SetBounds(720, 160, 100, 18);
  LBitiran.SetBounds(16, 190, 700, 380);
  LBitiran.OnClick = [this] { LBitiranClick(); };
  button(Bitiran, u"一覧の表示", 720, 540, 110);
  Bitiran.OnClick = [this] { BitiranClick(); };
  button(Bup, u"▲", 720, 190, 30);
  Bup.OnClick = [this] { BupClick(); };
  button(Bdown, u"▼", 720, 230, 30);
  Bdown.OnClick = [this] { BdownClick(); };
  LBkeylist.SetSorted(true);
  LBkeylist.SetBounds(760, 190, 200, 200);
  LBkeylist.OnClick = [this] { LBkeylistClick(); };
  Ekeyedit.SetBounds(760, 395, 200, 24);
  button(Bkeydel, u"除外", 760, 425, 95);
  Bkeydel.SetEnabled(false);
  Bkeydel.OnClick = [this] { BkeydelClick(); };
  button(Bkeyedit, u"編集", 865, 425, 95);
  Bkeyedit.SetEnabled(false);
  Bkeyedit.OnClick = [this] { BkeyeditClick(); };
  button(Bkeyeditkioku, u"変更を辞書に反映", 760, 455, 200);
  Bkeyeditkioku.SetEnabled(false);
  Bkeyeditkioku.OnClick = [this] { BkeyeditkiokuClick(); };
  button(Bsaikensaku, u"再検索", 760, 485, 200);
  // Hidden while the key list still matches the last search. BkeydelClick shows it, and
  // BsaikensakuClick hides it again once the search has run without an error.
  Bsaikensaku.SetVisible(false);
  Bsaikensaku.OnClick = [this] { BsaikensakuClick(); };

  Psecond.SetVisible(false);
  Psecond.SetBounds(200, 250, 420, 70);
  Ekeyword2.SetBounds(10, 10, 260, 24);
  Ekeyword2.OnKeyPress = [this](char16_t& key) {
    if (key != 13) return;
    key = 0;
    RunSecondSearch();
  };
  button(Bkeywordenter2, u"エンター･検索", 280, 8, 120);
  Bkeywordenter2.OnClick = [this] { RunSecondSearch(); };
  button(Bsecondcan, u"中止", 280, 38, 120);
  Bsecondcan.OnClick = [this] { BsecondcanClick(); };
  // Escape while the panel shows puts it away, as 中止 does.
  Bsecondcan.SetCancel(true);

  Ppub.SetBounds(120, 574, 860, 26);
  LpubNCaption.SetCaption(u"出版者：");
  LpubNCaption.SetBounds(0, 4, 60, 18);
  EpubN.SetBounds(60, 1, 160, 24);
  // The filter is read when a search runs, so typing here changes nothing in the list yet; it just
  // makes the repeat search and the reset available.
  EpubN.OnChange = [this] { Bkensaku2.SetEnabled(true), Bpubncan.SetEnabled(true); };
  constexpr std::u16string_view kResetHint =
      u"設定条件をリセットします。条件解除を有効にするには、＜再検索＞ボタンをクリックして下さい。";
  button(Bpubncan, u"リセット", 225, 0, 70);
  Bpubncan.SetHint(std::u16string(kResetHint));
  Bpubncan.OnClick = [this] { BpubncanClick(); };
  LpubYCaption.SetCaption(u"出版年：");
  LpubYCaption.SetBounds(310, 4, 60, 18);
  EpubY.SetBounds(370, 1, 80, 24);
  EpubY.OnChange = [this] { Bkensaku2.SetEnabled(true), Bpubycan.SetEnabled(true); };
  RBizen.SetCaption(u"以前");
  RBizen.SetBounds(460, 2, 60, 22);
  RBitti.SetCaption(u"一致");
  RBitti.SetBounds(520, 2, 60, 22);
  RBikou.SetCaption(u"以降");
  RBikou.SetBounds(580, 2, 60, 22);
  // The same choice CurrentPublicationFilter falls back to when none of the three is checked, as
  // after BpubycanClick.
  RBikou.SetChecked(true);
  button(Bpubycan, u"リセット", 645, 0, 70);
  Bpubycan.SetHint(std::u16string(kResetHint));
  Bpubycan.OnClick = [this] { BpubycanClick(); };
}

void TMainForm::BuildSettingsPanel() {
  Pkensakumode.SetVisible(false);
  Pkensakumode.SetBevelOuter(ui::Bevel::kRaised);
  Pkensakumode.SetBounds(120, 150, 760, 440);
  DragWith(Pkensakumode);

  // Fills a box with the table's texts in table order. CBmaxhitnumClick and CBittidoClick rely on
  // this when they use the item index as an index into the same table.
  auto combo = [](ui::Label& caption, std::u16string_view text, ui::ComboBox& box, std::span<const NumberChoice> items,
                  int x) {
    caption.SetCaption(text);
    caption.SetBounds(x, 10, 150, 18);
    std::vector<std::u16string> texts;
    for (const NumberChoice& c : items) texts.emplace_back(c.item);
    box.SetStyle(ui::ComboStyle::kDropDownList);
    box.SetItems(std::move(texts));
    box.SetBounds(x, 30, 150, 24);
  };
  combo(LmaxhitCaption, u"最大検索数：", CBmaxhitnum, MaxHitChoices(), 10);
  combo(LittidoCaption, u"一致率：", CBittido, MatchRateChoices(), 170);
  CBmaxhitnum.OnClick = [this] { CBmaxhitnumClick(); };
  CBittido.OnClick = [this] { CBittidoClick(); };
  LkidoumodeCaption.SetCaption(u"起動時の検索モード：");
  LkidoumodeCaption.SetBounds(330, 10, 150, 18);
  CBkidoumode.SetStyle(ui::ComboStyle::kDropDownList);
  CBkidoumode.SetItems(std::vector<std::u16string>{u"インデックス検索", u"全文検索"});
  CBkidoumode.SetBounds(330, 30, 150, 24);
  CBkidoumode.OnClick = [this] { CBkidoumodeClick(); };
  LmodeCaption.SetCaption(u"現在の検索モード：");
  LmodeCaption.SetBounds(500, 10, 150, 18);
  RBauto2.SetCaption(u"インデックス検索");
  RBauto2.SetBounds(500, 30, 130, 22);
  RBauto2.OnClick = [this] { RBindexClick(); };
  RBzenbun2.SetCaption(u"全文検索");
  RBzenbun2.SetBounds(630, 30, 110, 22);
  RBzenbun2.OnClick = [this] { RBzenbunClick(); };

  PindexMode.SetBounds(10, 64, 360, 300);
  LindexMode.SetCaption(u"ｲﾝﾃﾞｯｸｽ検索の動作：");
  LindexMode.SetBounds(8, 4, 200, 18);
  PzenbunMode.SetBounds(385, 64, 360, 300);
  LzenbunMode.SetCaption(u"全文検索の動作：");
  LzenbunMode.SetBounds(8, 4, 200, 18);

  // The option boxes, from the table: a column per mode.
  int y[2] = {26, 26};
  // boxes_[i] must be the box of row i: RowOf, BoxChanged, MirrorClick and LoadSearchOptions go
  // from table to box and back by this number alone.
  for (size_t i = 0; i < OptionBoxes().size(); ++i) {
    const OptionBox& row = OptionBoxes()[i];
    // The ISBN row is tested before the mode, because its box sits on a panel of its own and takes
    // no place in the columns.
    ui::Container* parent = row.key == kKeyIsbn ? static_cast<ui::Container*>(&PisbnExtend)
                            : row.mode == kIndexMode ? static_cast<ui::Container*>(&PindexMode)
                                                     : static_cast<ui::Container*>(&PzenbunMode);
    auto box = std::make_unique<ui::CheckBox>(parent, std::u16string(row.box));
    box->SetCaption(row.caption);
    if (!row.hint.empty()) box->SetHint(std::u16string(row.hint));
    if (row.key == kKeyIsbn) {
      box->SetBounds(180, 4, 100, 20);
    } else {
      // The mode doubles as the index into y, so it has to be 0 or 1. Each column grows by itself:
      // its boxes stand at 26, 48, 70 and so on, however the rows of the two modes are mixed in
      // the table.
      box->SetBounds(8, y[row.mode], 170, 20);
      y[row.mode] += 22;
    }
    // The row number is captured by value, so the handler still knows its row after the loop has
    // ended.
    box->OnClick = [this, i] { BoxChanged(i); };
    boxes_.push_back(std::move(box));
  }
  CBtankanzi_index.SetCaption(u"単漢字辞書");
  CBtankanzi_index.SetBounds(190, 180, 150, 20);
  // Disabled because the two boxes report how the index was built, which cannot be changed here.
  // LoadSearchOptions ticks them from the build flags.
  CBtankanzi_index.SetEnabled(false);
  CBizitai_index.SetCaption(u"異字体辞書");
  CBizitai_index.SetBounds(190, 202, 150, 20);
  CBizitai_index.SetEnabled(false);
  Lzisyo_index.SetCaption(u"↑ は、インデックス作成時に使用した辞書");
  Lzisyo_index.SetBounds(190, 226, 170, 36);
  Lzisyo_index.SetWordWrap(true);

  // The presets, as links in the panel of their mode.
  int py[2] = {26, 26};
  for (const Preset& p : Presets()) {
    ui::Container* parent = p.mode == kIndexMode ? static_cast<ui::Container*>(&PindexMode)
                                                 : static_cast<ui::Container*>(&PzenbunMode);
    auto label = std::make_unique<ui::Label>(parent, std::u16string(p.name));
    label->SetCaption(p.caption);
    label->SetLinkLook(true);
    // A caption wider than the 165 pixels beside the boxes takes two lines.
    const bool twoLines = p.caption.size() > 13;
    // For example, a caption of 13 characters keeps one line, 18 high, with the next link 22
    // below; one of 14 gets 36 and moves the next link down by 40.
    if (twoLines) {
      label->SetAutoSize(false);
      label->SetWordWrap(true);
    }
    label->SetBounds(190, py[p.mode], 165, twoLines ? 36 : 18);
    py[p.mode] += twoLines ? 40 : 22;
    // The handler keeps a pointer into Presets(), so that table has to live as long as the labels
    // do.
    const Preset* preset = &p;
    label->OnClick = [this, preset] { PresetClick(*preset); };
    presetLabels_.push_back(std::move(label));
  }

  PisbnExtend.SetBounds(10, 370, 360, 28);
  LisbnExtend.SetCaption(u"ＩＳＢＮで共有データを検索：");
  LisbnExtend.SetBounds(8, 6, 170, 18);
  Bsavemode.SetCaption(u"設定を保存");
  Bsavemode.SetBounds(385, 372, 110, 26);
  Bsavemode.OnClick = [this] { BsavemodeClick(); };
  BcallZisyo.SetCaption(u"辞書の編集");
  BcallZisyo.SetBounds(505, 372, 110, 26);
  Label27.SetCaption(u"このパネルを閉じる");
  Label27.SetLinkLook(true);
  Label27.SetBounds(630, 410, 120, 18);
  Label27.OnClick = [this] { PskmodecloseClick(); };
  Pzisyoexp.SetCaption(u"書誌検索での辞書の動作説明");
  Pzisyoexp.SetLinkLook(true);
  Pzisyoexp.SetBounds(10, 410, 200, 18);
}

void TMainForm::BuildMenus() {
  ui::MenuItem& menu = MainMenu1.Add(u"N1", u"メニュー");
  ui::MenuItem& options = menu.Add(u"N3", u"資料検索の環境設定");
  ui::MenuItem& index = options.Add(u"N35", u"インデックス検索の設定");
  ui::MenuItem& fullText = options.Add(u"N36", u"全文検索の設定");
  // Sized to the whole table first, so rows without a menu item keep a null entry and the index
  // still matches boxes_.
  mirrors_.assign(OptionBoxes().size(), nullptr);
  for (size_t i = 0; i < OptionBoxes().size(); ++i) {
    const OptionBox& row = OptionBoxes()[i];
    if (row.mirror.empty()) continue;
    ui::MenuItem& parent = row.mode == kIndexMode ? index : fullText;
    mirrors_[i] = &parent.Add(std::u16string(row.mirror),
                              row.mirrorCaption.empty() ? Trimmed(row.caption) : std::u16string(row.mirrorCaption));
    mirrors_[i]->OnClick = [this, i] { MirrorClick(i); };
  }
  ui::MenuItem& start = options.Add(u"N29", u"起動時の検索モード");
  N30 = &start.Add(u"N30", u"インデックス検索");
  N32 = &start.Add(u"N32", u"全文検索");
  for (ui::MenuItem* m : {N30, N32}) m->SetRadioItem(true);
  N30->OnClick = [this] { N30Click(); };
  N32->OnClick = [this] { N32Click(); };
  ui::MenuItem& hits = options.Add(u"N20", u"最大検索数");
  for (size_t i = 0; i < MaxHitChoices().size(); ++i) {
    const NumberChoice& c = MaxHitChoices()[i];
    ui::MenuItem& item = hits.Add(std::u16string(c.menu), std::u16string(c.menuCaption));
    item.SetRadioItem(true);
    item.OnClick = [this, i] { MaxHitMenuClick(int(i)); };
    // Pushed in table order, so maxHitItems[i] belongs to MaxHitChoices()[i]; matchRateItems below
    // pairs with its own table in the same way.
    maxHitItems.push_back(&item);
  }
  ui::MenuItem& rates = options.Add(u"N12", u"一致率");
  for (size_t i = 0; i < MatchRateChoices().size(); ++i) {
    const NumberChoice& c = MatchRateChoices()[i];
    ui::MenuItem& item = rates.Add(std::u16string(c.menu), std::u16string(c.menuCaption));
    item.SetRadioItem(c.radioItem);
    item.OnClick = [this, i] { MatchRateMenuClick(int(i)); };
    matchRateItems.push_back(&item);
  }
  N60 = &options.Add(u"N60", u"設定パネルを表示");
  N60->OnClick = [this] { Label17Click(); };
  N21 = &options.Add(u"N21", u"設定を保存");
  N21->OnClick = [this] { N21Click(); };
  N10 = &menu.Add(u"N10", u"*インデックスの再構築");
  N10->OnClick = [this] { N10Click(); };
  N46 = &menu.Add(u"N46", u"･インデックス辞書の編集");
  N46->OnClick = [this] { BcallZisyoClick(); };
  N5 = &menu.Add(u"N5", u"このメニューの終了");
  N5->OnClick = [this] { N5Click(); };

  N2 = &MainMenu1.Add(u"N2", u"登録番号で検索");
  N2->OnClick = [this] { N2Click(); };
  N40 = &MainMenu1.Add(u"N40", u"分類番号で検索");
  N40->OnClick = [this] { N40Click(); };
  ISBN1 = &MainMenu1.Add(u"ISBN1", u"ISBNで共有データを検索");
  // Stays hidden until the ISBN option box is ticked; LoadSearchOptions and BoxChanged both set
  // the visibility from that box.
  ISBN1->SetVisible(false);
  N8 = &MainMenu1.Add(u"N8", u"*WEB書誌検索");
  N8->OnClick = [this] { N8Click(); };
  ISBN1->OnClick = [this] { ISBN1Click(); };

  ui::MenuItem& help = MainMenu1.Add(u"N4", u"ヘルプ");
  Nmanual = &help.Add(u"N6", std::u16string(runtime::kManualCommand));
  Nmanual->OnClick = [this] { N6Click(); };
  Nwindow = &help.Add(u"N47", u"起動時のウィンドウ表示");
  Nreset = &Nwindow->Add(u"N48", u"オリジナルに戻す");
  Nremember = &Nwindow->Add(u"N49", u"終了時の状態を保存");
  Nreset->OnClick = [this] { RestoreOriginalWindow(); };
  Nremember->OnClick = [this] { RememberWindowState(); };
  Ndownload = &help.Add(u"N26", u"このメニューの最新版をダウンロード");
  Ndownload->OnClick = [this] { N26Click(); };
  N27 = &help.Add(u"N27", u"印刷マクロのダウンロード");
  N27->OnClick = [this] { N27Click(); };
  N58 = &help.Add(u"N58", u"このメニューの更新履歴");
  N58->OnClick = [this] { N58Click(); };
  Nversion = &help.Add(u"N7", u"バージョン情報");
  Nversion->OnClick = [this] { ShowBuildVersion(); };
}

// Finds the row by the distance of the returned pointer from the start of the table. A pair the
// table lacks also yields 0, the first row, so callers must pass pairs known to be there.
size_t TMainForm::RowOf(int key, int mode) const {
  const OptionBox* b = FindOptionBox(key, mode);
  return b ? size_t(b - OptionBoxes().data()) : 0;
}

ui::CheckBox& TMainForm::Box(int key, int mode) { return *boxes_[RowOf(key, mode)]; }
// Null for a row without a menu item. The coupling code in BoxChanged uses the result untested, so
// the auto, word and single-kanji rows it asks for need a mirror in the table.
ui::MenuItem* TMainForm::Mirror(int key, int mode) { return mirrors_[RowOf(key, mode)]; }

// A copy of the box states by key and mode. The search options, the mode caption and the save all
// start from it, so none of them has to touch the controls.
BoxStates TMainForm::Boxes() const {
  BoxStates s;
  for (size_t i = 0; i < OptionBoxes().size(); ++i) s.At(OptionBoxes()[i].key, OptionBoxes()[i].mode) = boxes_[i]->Checked();
  return s;
}

void TMainForm::FocusKeyword() {
  // Option handlers also run while the settings are being loaded, before the window is active;
  // focus is left alone until FormActivate has set the flag.
  if (state_.FormActivated) Ekeyword.SetFocus();
}

// ---- start-up -------------------------------------------------------------

void TMainForm::StartStep(StartHook hook) {
  // The frame calls in at three points of the start. The options are loaded before the entry step,
  // while the control record is read after it, because listing the state files needs the highest
  // block index from that record.
  switch (hook) {
    case StartHook::kBeforeLog: {
      // The right and bottom edges are positions, not sizes: a desktop starting at 0 and 1920 wide
      // gives ScreenRight 1920 and ScreenRight50 1870. A desktop starting elsewhere shifts both by
      // its origin.
      ui::Rect d = App().DesktopRect();
      state_.ScreenRight = d.left + d.width, state_.ScreenBottom = d.top + d.height;
      state_.ScreenRight50 = state_.ScreenRight - 50, state_.ScreenBottom50 = state_.ScreenBottom - 50;
      state_.StartWidth = Width(), state_.StartHeight = Height();
      const std::u16string dir = Lsyspath.Caption();
      // Replaces just the first character, the drive letter, by that of the system path. With an
      // empty path there is no letter to take, so the stored one stays.
      if (!dir.empty()) state_.SettingsFolderOnDrive[0] = dir[0];
      CreateDataFolders();
      break;
    }
    case StartHook::kBeforeEntry: LoadSearchOptions(); break;
    case StartHook::kAfterEntry: {
      runtime::ProgramServices& services = Skeleton().Services();
      const int rc = runtime::ReadControlRecord(state_.control, runtime::kSearchControlRead);
      state_.LastRegistrationNumber = state_.control.lastRegistrationNumber;
      state_.HighestBlockIndex = state_.control.highestBlockIndex;
      Llastzn.SetCaption(state_.control.lastNumberLabel);
      // A failed read is logged and the start goes on with whatever state_.control holds.
      if (rc < 0) services.log.WriteLog({6, u"113", u"634", u"蔵書基礎ファイル不在エラー", text::IntToText(rc)});
      runtime::ListRecordStateFiles(state_.HighestBlockIndex, state_.LBzflaglist, runtime::kSearchStateList);
      break;
    }
  }
}

void TMainForm::OwnStartUp() {
  LoadSearchDictionaries();
  CBsort.SetItemIndex(0);
}

// The namespace has to be spelled out: inside the class, the member of the same name hides the
// free function.
void TMainForm::LoadSearchDictionaries() { skensaku::LoadSearchDictionaries(dictionaries_); }

void TMainForm::CreateDataFolders() {
  // The parent comes first and folders already there are skipped, so running this at each start
  // changes nothing on a complete installation.
  for (std::u16string_view folder :
       {u"\\BXDAT", u"\\BXDAT\\BXZFLAG41", u"\\BXDAT\\ZBDATA41", u"\\BXDAT\\ZLDATA41"}) {
    if (!fs::DirectoryExists(folder)) fs::CreateDirectories(folder);
  }
}

// Runs before the first activation. That matters for the box handlers: FocusKeyword does nothing
// yet, and BoxChanged passes over the auto boxes' coupling, so clearing a box here does not clear
// the word box that depends on it.
void TMainForm::LoadSearchOptions() {
  const IndexBuildFlags flags = ReadIndexBuildFlagsForSearch();
  state_.IndexBuiltWithSingleKanji = flags.singleKanji;
  state_.IndexBuiltWithVariants = flags.variants;
  CBtankanzi_index.SetChecked(flags.singleKanji == 1);
  CBizitai_index.SetChecked(flags.variants == 1);

  // The rows stay in staging after loading. The limit and start-mode boxes change cells in it, and
  // SaveSearchOptions hands it to the save.
  state_.staging = ReadSearchTerminalSettings();
  const SearchTerminalSettings& rows = state_.staging;
  state_.MaxHits = text::ToIntC(rows.Value(1, 1));
  state_.MatchRateLimit = text::ToIntC(rows.Value(2, 1));

  // Only the exact text "0" means index search. An empty cell or another value starts in full-text
  // mode.
  const bool indexAtStart = rows.Value(3, 1) == u"0";
  (indexAtStart ? RBindex : RBzenbun).SetChecked(true);
  (indexAtStart ? N30 : N32)->SetChecked(true);
  CBkidoumode.SetItemIndex(indexAtStart ? 0 : 1);

  // The boxes in the file's order of taking them; their handlers run.
  constexpr std::pair<int, int> kOrder[] = {
      {kKeySynonym, kIndexMode},    {kKeyAuto, kIndexMode},          {kKeyWord, kIndexMode},
      {kKeyOneChar, kIndexMode},    {kKeyKanaWord, kIndexMode},      {kKeyCompound, kIndexMode},
      {kKeySingleKanji, kIndexMode}, {kKeyKanaExtension, kIndexMode}, {kKeyVariant, kIndexMode},
      {kKeyIsbn, kIndexMode},       {kKeySynonym, kFullTextMode},    {kKeyHoldings, kFullTextMode},
      {kKeyAuto, kFullTextMode},    {kKeyWord, kFullTextMode},       {kKeyOneChar, kFullTextMode},
      {kKeyKanaWord, kFullTextMode}, {kKeyCompound, kFullTextMode},   {kKeySingleKanji, kFullTextMode},
      {kKeyKanaExtension, kFullTextMode}, {kKeyVariant, kFullTextMode}};
  // The order matters because of the couplings. Where a one-character box drags the single-kanji
  // box along, the single-kanji row comes later in both modes, so its own stored value is the one
  // that remains. The word row comes after auto, so a coupled word box that is on leaves auto on
  // too.
  for (auto [key, mode] : kOrder) {
    const size_t i = RowOf(key, mode);
    ui::CheckBox& box = *boxes_[i];
    ui::MenuItem* mirror = mirrors_[i];
    // Cleared first, then ticked only for "1", so a missing or different value ends as off. The
    // menu item is set directly as well, because BoxChanged may return before it reaches the
    // mirror.
    box.SetChecked(false);
    if (mirror) mirror->SetChecked(false);
    if (rows.Value(key, OptionBoxes()[i].column) == u"1") {
      box.SetChecked(true);
      if (mirror) mirror->SetChecked(true);
    }
    if (key == kKeyIsbn) ISBN1->SetVisible(box.Checked());
  }
  ShowSearchModeCaption();

  int hit = ChoiceIndex(MaxHitChoices(), state_.MaxHits);
  // A limit that is not in the table is replaced by 1000, and the assignment inside the call
  // stores it too. 1000 therefore has to stay in MaxHitChoices(): hit is used as an index just
  // below.
  if (hit < 0) hit = ChoiceIndex(MaxHitChoices(), state_.MaxHits = 1000);
  Lmaxhit.SetCaption(LimitLabel(state_.MaxHits));
  CBmaxhitnum.SetItemIndex(hit);
  maxHitItems[hit]->SetChecked(true);

  const int rate = ChoiceIndex(MatchRateChoices(), state_.MatchRateLimit);
  // A stored rate the table does not offer becomes 30, which must itself be one of the choices for
  // the box to show it.
  if (rate < 0) {
    state_.MatchRateLimit = 30;
    CBittido.SetItemIndex(ChoiceIndex(MatchRateChoices(), 30));
  } else {
    CBittido.SetItemIndex(rate);
    matchRateItems[rate]->SetChecked(true);
  }
  Littido.SetCaption(LimitLabel(state_.MatchRateLimit));
}

// ---- activation -----------------------------------------------------------

void TMainForm::FormActivate() {
  // Set before the mode is applied below, because ChooseMode, FocusKeyword and several box
  // handlers stop short while it is 0.
  state_.FormActivated = 1;
  Ekeyword.SetFocus();
  // The stored mode at the first activation only: later activations (the
  // return from a dialog) keep the mode the user chose.
  if (!state_.startModeApplied) {
    state_.startModeApplied = true;
    (N32->Checked() ? RBzenbun : RBindex).SetChecked(true);
  }
  const runtime::SettingsValues& v = Skeleton().Values();
  if (!v.WebCommunicationDisabled) Lidhttp.SetCaption(u"◆");
  switch (v.ExclusiveMode) {
    case 2: Lhaita.SetCaption(u"自動排他"); Lhaita.SetVisible(true); break;
    case 3: Lhaita.SetCaption(u"排他有効"); Lhaita.SetVisible(true); break;
    case 1: Lhaita.SetCaption(u"排他無効"); Lhaita.SetVisible(true); break;
    default: Lhaita.SetVisible(false); break;
  }
  // Comes after the mode buttons, whose handlers may write to the same label.
  Lsetumei2.SetCaption(kExplainDetail);
  MenuMainForm::FormActivate();  // the remembered window state
  // Left to the end, when the mode, the labels and the remembered window state are already in
  // place.
  OfferSynonymTree();
}

// ---- option boxes ---------------------------------------------------------

void TMainForm::BoxChanged(size_t i) {
  // Runs for clicks and for SetChecked from code alike, so a coupling below can pass through this
  // handler again for another row. The chain ends because the coupled changes push towards a state
  // both rows accept.
  const OptionBox& row = OptionBoxes()[i];
  ui::CheckBox& box = *boxes_[i];
  if (row.key == kKeyIsbn) {
    ISBN1->SetVisible(box.Checked());
    // Unticking the option also hides the menu item that would toggle the mode, so an open ISBN
    // panel is closed along with it.
    if (!box.Checked() && Pisbn.Visible()) LeaveIsbnMode();
    return;
  }
  // In index mode these two depend on how the index was built and can call for a message. Their
  // full-text rows have no such tie and take the ordinary path.
  if (row.mode == kIndexMode && (row.key == kKeySingleKanji || row.key == kKeyVariant)) {
    WarningBoxChanged(i);
    return;
  }
  // While the options load, a box is cleared before it is set. Without this return, clearing auto
  // would switch off the word box as well.
  if (row.coupling == Coupling::kAutoOffWordOff && !state_.FormActivated) return;
  if (!row.explanation.empty()) Lsetumei2.SetCaption(row.explanation);
  if (mirrors_[i]) mirrors_[i]->SetChecked(box.Checked());
  const bool on = box.Checked();
  switch (row.coupling) {
    case Coupling::kNone: break;
    case Coupling::kAutoOffWordOff:
      // Together with the next case this keeps one rule: word search does not stay on without
      // auto. Turning auto off takes word with it, and turning word on brings auto back.
      if (!on) {
        Box(kKeyWord, row.mode).SetChecked(false);
        Mirror(kKeyWord, row.mode)->SetChecked(false);
      }
      break;
    case Coupling::kWordOnAutoOn:
      if (on) {
        Mirror(kKeyAuto, row.mode)->SetChecked(true);
        Box(kKeyAuto, row.mode).SetChecked(true);
      }
      break;
    case Coupling::kOneCharSingleKanji:
      // Follows in both directions, on and off. In index mode this call ends in WarningBoxChanged,
      // which may show its message about the index.
      Box(kKeySingleKanji, row.mode).SetChecked(on);
      Mirror(kKeySingleKanji, row.mode)->SetChecked(on);
      break;
  }
  ShowSearchModeCaption();
  FocusKeyword();
}

void TMainForm::WarningBoxChanged(size_t i) {
  const OptionBox& row = OptionBoxes()[i];
  const bool on = boxes_[i]->Checked();
  const bool singleKanji = row.key == kKeySingleKanji;
  // Each of the two dictionaries has its own flags, so a change to one does not use up the silent
  // first change of the other.
  WarningFlags& flags = singleKanji ? state_.singleKanjiWarnings : state_.variantWarnings;
  // The menu follows the box also on the change the warning passes over.
  mirrors_[i]->SetChecked(on);
  // The first change only reaches the menu item. The next one also shows the explanation and turns
  // warningsOn on at its end, so a message can appear from the change after that, or sooner if the
  // flag was already set.
  if (!flags.firstChangeSeen) {
    flags.firstChangeSeen = true;
    return;
  }
  Lsetumei2.SetCaption(row.explanation);
  const bool built = (singleKanji ? state_.IndexBuiltWithSingleKanji : state_.IndexBuiltWithVariants) == 1;
  // Warns when the box and the index disagree. Ticked with an index built without the dictionary
  // gives the "not used" text; unticked with one built with it gives the "used" text; when both
  // agree nothing is said.
  if (flags.warningsOn && on != built) {
    if (singleKanji) App().ShowMessage(on ? kSingleKanjiNotUsed : kSingleKanjiUsed);
    else App().ShowMessage(on ? kVariantNotUsed : kVariantUsed);
  }
  flags.warningsOn = true;
  ShowSearchModeCaption();
  FocusKeyword();
}

void TMainForm::MirrorClick(size_t i) {
  const OptionBox& row = OptionBoxes()[i];
  ui::MenuItem* item = mirrors_[i];
  // Works out the new state itself and then sets the box. The box's handler writes the same value
  // back to the menu item, so both sides end equal.
  const bool on = !item->Checked();
  item->SetChecked(on);
  boxes_[i]->SetChecked(on);
  if (row.key == kKeyOneChar && row.mode == kIndexMode) {  // N110
    Box(kKeySingleKanji, kIndexMode).SetChecked(on);
    Mirror(kKeySingleKanji, kIndexMode)->SetChecked(on);
  }
  ShowSearchModeCaption();
}

void TMainForm::PresetClick(const Preset& preset) {
  // order is a list of keys closed by 0, and it counts: each SetChecked runs the couplings, so a
  // later key can correct what an earlier one dragged along. In states, 1 ticks, 0 unticks and a
  // negative value leaves the box as the user has it.
  for (int key : preset.order) {
    if (key == 0) break;
    if (preset.states[key] < 0) continue;
    Box(key, preset.mode).SetChecked(preset.states[key] == 1);
  }
  // After the loop, since the handlers of the changed boxes write their own explanations to this
  // label.
  Lsetumei2.SetCaption(preset.text);
  ShowSearchModeCaption();
}

void TMainForm::ShowSearchModeCaption() { Lkenmode.SetCaption(SearchModeCaption(Boxes(), RBindex.Checked())); }

// ---- modes ----------------------------------------------------------------

void TMainForm::ChooseMode(bool index) {
  // Checking the pair's other button runs this handler again; the outer
  // call finishes the work.
  if (choosingMode_) return;
  // Two pairs of buttons show the mode, one in the window and one on the settings panel. The flag
  // is up only while both are being set, so their handlers cannot start a second round.
  choosingMode_ = true;
  PindexMode.SetEnabled(index);
  PzenbunMode.SetEnabled(!index);
  (index ? RBindex : RBzenbun).SetChecked(true);
  (index ? RBauto2 : RBzenbun2).SetChecked(true);
  choosingMode_ = false;
  // Before the first activation just the panels and buttons are brought into line; the texts and
  // the focus wait until the window is in use.
  if (!state_.FormActivated) return;
  Lsetumei1.SetCaption(index ? kExplainIndexMode : kExplainFullTextMode);
  Ekeyword.SetEnabled(true);
  Lsetumei2.SetCaption(kExplainDetail);
  ShowSearchModeCaption();
  FocusKeyword();
}

void TMainForm::CBkidoumodeClick() {
  if (!state_.FormActivated) return;
  const int item = CBkidoumode.ItemIndex();
  if (item < 0) return;
  // The item number is the stored value: 0 for index, 1 for full text, as LoadSearchOptions reads
  // it. Only staging changes here; the file waits for a save, though the current mode switches at
  // once.
  state_.staging.Value(3, 1) = text::IntToText(item);
  if (item == 1) {
    N32->SetChecked(true);
    RBzenbun.SetChecked(true);
  } else {
    N30->SetChecked(true);
    RBindex.SetChecked(true);
  }
  ShowSearchModeCaption();
}

void TMainForm::N30Click() {
  Lsetumei2.SetCaption(kExplainStartIndex);
  RBindex.SetChecked(true);
  ShowSearchModeCaption();
}

void TMainForm::N32Click() {
  Lsetumei2.SetCaption(kExplainFullTextMode);
  RBzenbun.SetChecked(true);
  ShowSearchModeCaption();
}

// ---- limits ---------------------------------------------------------------

void TMainForm::CBmaxhitnumClick() {
  const int i = CBmaxhitnum.ItemIndex();
  // With nothing selected the index is negative, and it must not reach the table or the menu
  // items.
  if (i < 0 || i >= int(MaxHitChoices().size())) return;
  state_.MaxHits = MaxHitChoices()[i].value;
  maxHitItems[i]->SetChecked(true);
  Lmaxhit.SetCaption(LimitLabel(state_.MaxHits));
  state_.staging.Value(1, 1) = text::IntToText(state_.MaxHits);
}

void TMainForm::MaxHitMenuClick(int i) {
  state_.MaxHits = MaxHitChoices()[i].value;
  maxHitItems[i]->SetChecked(true);
  Lmaxhit.SetCaption(LimitLabel(state_.MaxHits));
  // Setting the box is what carries the menu's choice into a save, because SaveSearchOptions reads
  // the limit from the box's text.
  CBmaxhitnum.SetItemIndex(i);
}

void TMainForm::CBittidoClick() {
  const int i = CBittido.ItemIndex();
  if (i < 0 || i >= int(MatchRateChoices().size())) return;
  state_.MatchRateLimit = MatchRateChoices()[i].value;
  matchRateItems[i]->SetChecked(true);
  Littido.SetCaption(LimitLabel(state_.MatchRateLimit));
  state_.staging.Value(2, 1) = text::IntToText(state_.MatchRateLimit);
}

void TMainForm::MatchRateMenuClick(int i) {
  state_.MatchRateLimit = MatchRateChoices()[i].value;
  Littido.SetCaption(LimitLabel(state_.MatchRateLimit));
  // SaveSearchOptions takes the rate from this box's index, so the menu's choice has to be shown
  // here as well.
  CBittido.SetItemIndex(i);
  if (MatchRateChoices()[i].menu == u"N45") state_.staging.Value(2, 1) = u"60";
}

// ---- panel and save -------------------------------------------------------

void TMainForm::Label17Click() { Pkensakumode.SetVisible(!Pkensakumode.Visible()); }

// Freezes the boxes and the mode for the coming search. SearchMain refreshes it at each start,
// while BsaikensakuClick works with the state taken last.
void TMainForm::CollectSearchOptions() {
  state_.options = skensaku::CollectSearchOptions(Boxes(), RBzenbun.Checked());
}

void TMainForm::PskmodecloseClick() {
  CollectSearchOptions();
  Pkensakumode.SetVisible(false);
  FocusKeyword();
}

// Gathers what the controls show at this moment and passes it on with the staged rows. The
// returned code is meant for ShowSaveResult.
int TMainForm::SaveSearchOptions() {
  OptionControlValues controls;
  controls.maxHitText = CBmaxhitnum.Text();
  controls.matchRateItem = CBittido.ItemIndex();
  controls.startModeItem = CBkidoumode.ItemIndex();
  controls.boxes = Boxes();
  return skensaku::SaveSearchOptions(Skeleton().Services(), controls, state_.staging);
}

void TMainForm::ShowSaveResult(int rc) {
  switch (rc) {
    case 0: App().ShowMessage(kSavedMessage); break;
    case kSaveLocked: App().ShowMessage(kLockedMessage); break;
    // A refused write is told with the drive's reason, the lock file's too.
    case kSaveFailed: App().ShowMessage(fs::WithWriteFailure(kSaveFailedMessage, kSearchOptionsFile)); break;
    case kSaveLockRefused:
      App().ShowMessage(std::u16string(kSaveFailedMessage) + u"\n" + runtime::LockRefusalText());
      break;
    default: break;  // read-only: nothing is shown
  }
}

void TMainForm::BsavemodeClick() {
  ShowSaveResult(SaveSearchOptions());
  // The panel closes whatever the save returned. N21Click shows the same messages but leaves the
  // panel as it is.
  Pkensakumode.SetVisible(false);
  FocusKeyword();
}

void TMainForm::N21Click() { ShowSaveResult(SaveSearchOptions()); }

// ---- keyword search -------------------------------------------------------

void TMainForm::AddToHistory(std::u16string_view text) {
  // The comparison is exact, and a phrase already listed keeps its place instead of moving to the
  // end.
  for (const std::u16string& item : CBrireki.Items().Lines())
    if (item == text) return;
  CBrireki.AddItem(std::u16string(text));
}

// The key count n: the edited key list as it stands, or the phrase's keys,
// which the key list then shows.
int TMainForm::TakeSearchKeys(std::u16string_view phrase, bool edited) {
  // After an edit the listed keys are the query, so nothing is extracted from the phrase; doing so
  // would bring back the keys the user removed.
  if (edited) return LBkeylist.Count();
  text::StringList keys;
  const int k = ExtractKeys(dictionaries_, state_.options, phrase, keys);
  LBkeylist.SetItems(keys);
  return k;
}

// The publisher and year filters as the window holds them.
PublicationFilter TMainForm::CurrentPublicationFilter() const {
  // An empty year field gives mode 0 whichever button is checked. Otherwise 1 is "or earlier", 2
  // exact and 3 "or later": 1998 with 以前 checked gives mode 1 and year 1998.
  return {.publisher = EpubN.Text(),
          .yearMode = EpubY.Text().empty() ? 0 : RBizen.Checked() ? 1 : RBitti.Checked() ? 2 : 3,
          .year = text::ToIntC(EpubY.Text()),
          .lastRegistrationNumber = state_.LastRegistrationNumber};
}

// Returns -1 for an empty phrase or when no key results; the callers then ask for another search
// word. List and hits are emptied first, so a refused search leaves no old rows. The phrase must
// not be empty even when the edited key list is used.
int TMainForm::RunIndexSearch(std::u16string_view phrase, bool edited) {
  LBitiran.ClearItems();
  hits_.Clear();
  if (phrase.empty()) return -1;
  const int k = TakeSearchKeys(phrase, edited);
  if (k == 0) return -1;
  PublicationFilter filter = CurrentPublicationFilter();
  ui::BusyCursor busy(App());
  return IndexSearch(LBkeylist.Items(), k, state_.options, state_.MaxHits, filter, hits_);
}

void TMainForm::OrderHits() {
  // Rebuilds the rows from hits_, so a new sort order needs no new search. The rate and count
  // limits are applied here too, which is why fewer rows may be listed than were found.
  LBitiran.SetItems(skensaku::OrderHits(hits_, CBsort.ItemIndex(), state_.MatchRateLimit, state_.MaxHits));
}

// Acts on the number of rows listed, not found: 0 gives a message, 1 opens the record at once, 2
// to 10 are just listed, and from 11 on the panel for a second search is offered.
void TMainForm::ShowListedOutcome(int listed, bool openSecond) {
  if (listed == 0) {
    App().ShowMessage(u"一致するデータは見つかりません！");
  } else if (listed == 1) {
    // The number is read out of the row's text, whose form depends on the sort order, so the order
    // has to be the one the list was built with. A negative result means no number, and no record
    // is opened.
    const int32_t number = RowRegistrationNumber(LBitiran.Item(0), CBsort.ItemIndex());
    if (number >= 0) ShowRecordDetail(number);
  } else if (listed > 10 && openSecond) {
    Psecond.SetVisible(true);
    Ekeyword2.SetText(u"");
    Ekeyword2.SetFocus();
  }
  // Remembers the full list so that RestoreHitList can undo a second search. Both searches empty
  // LBmemo beforehand, so it cannot hold rows of an earlier one.
  if (listed > 1) LBmemo = LBitiran.Items().Lines();
}

void TMainForm::SearchMain() {
  fs::SetCurrentDirectory(Lsyspath.Caption());
  std::u16string phrase = Ekeyword.Text();
  if (phrase.empty()) return;
  // Must come before the variant test and the choice of mode below, as both read state_.options.
  CollectSearchOptions();
  // Variants are unified before the phrase enters the history, so two spellings that become the
  // same text share one entry. NormaliseSearchText follows later, and the history keeps the phrase
  // without its changes.
  if (state_.options.UseVariantDictionary) phrase = dictionaries_.keys.NormaliseVariants(phrase);
  AddToHistory(phrase);
  Psecond.SetVisible(false);
  // A second search may have switched the sort box off; a fresh list can be sorted again.
  CBsort.SetEnabled(true);
  selectedNumber_ = 0;
  LBmemo.clear();
  LBkeylist.ClearItems();
  phrase = NormaliseSearchText(phrase);
  const int result = state_.options.FullTextMode ? FullTextSearch(phrase, false) : RunIndexSearch(phrase, false);
  if (result < 0) {
    App().ShowMessage(u"検索語を変更して下さい！");
    return;
  }
  OrderHits();
  const int listed = LBitiran.Count();
  // Shows one number when all hits are listed, otherwise the listed count with the found count
  // behind it: 120 rows out of 350 hits read "120(350)".
  Lhitnum.SetCaption(listed == result ? text::IntToText(listed) : text::IntToText(listed) + u"(" + text::IntToText(result) + u")");
  ShowListedOutcome(listed, true);
}

void TMainForm::BsaikensakuClick() {
  // Searches again with the key list as the user left it. The phrase is neither normalised nor
  // added to the history, since in index mode it only has to be non-empty.
  const std::u16string phrase = Ekeyword.Text();
  fs::SetCurrentDirectory(Lsyspath.Caption());
  selectedNumber_ = 0;
  LBmemo.clear();
  const bool fullText = state_.options.FullTextMode;
  const int result = fullText ? FullTextSearch(phrase, true) : RunIndexSearch(phrase, true);
  if (result < 0) {
    // In full-text mode with one-character keys switched off, that setting may be what leaves
    // nothing to search for, so the message names it as well.
    App().ShowMessage(fullText && !state_.options.OneCharKeys ? u"１文字の検索語を許可するか、検索語を変更して下さい！"
                                                               : u"検索語を変更して下さい！");
    return;
  }
  Bsaikensaku.SetVisible(false);
  if (result >= 1) OrderHits();
  // Decided on what is listed, as a new search does.
  const int listed = LBitiran.Count();
  Lhitnum.SetCaption(listed == result ? text::IntToText(listed) : text::IntToText(listed) + u"(" + text::IntToText(result) + u")");
  ShowListedOutcome(listed, true);
}

void TMainForm::BagainClick() {
  LBitiran.ClearItems();
  Lhitnum.SetCaption(u"0");
  Psecond.SetVisible(false);
  LBkeylist.ClearItems();
  Ekeyword.SetText(u"");
  Ekeyword.SetFocus();
}

void TMainForm::LBkeylistClick() {
  Ekeyedit.SetText(LBkeylist.Item(LBkeylist.ItemIndex()));
  // Excluding and editing need a selected key, so both buttons are off until a click here and
  // BkeydelClick turns them off again.
  Bkeydel.SetEnabled(true);
  Bkeyedit.SetEnabled(true);
}

void TMainForm::BkeydelClick() {
  const int i = LBkeylist.ItemIndex();
  if (i >= 0) LBkeylist.DeleteItem(i);
  Bkeydel.SetEnabled(false);
  Bkeyedit.SetEnabled(false);
  // Removing a key leaves the hits as they are; this button offers the search with the remaining
  // keys.
  Bsaikensaku.SetVisible(true);
  Bkeydel.SetCaption(u"*除外");
  Bkeyeditkioku.SetTag(2);
  Bkeyeditkioku.SetEnabled(true);
}

void TMainForm::RunSecondSearch() {
  ui::BusyCursor busy(App());
  // Starts from the rows now listed, so repeated second searches narrow the list further. A copy
  // is taken because the list is replaced at the end.
  const std::vector<std::u16string> rows = LBitiran.Items().Lines();
  const int order = CBsort.ItemIndex();
  std::vector<std::u16string> kept;
  for (const std::u16string& row : rows) {
    const int32_t number = RowRegistrationNumber(row, order);
    // SecondSearch returns 0 for a match. Rows without a readable number are dropped.
    if (number >= 0 && SecondSearch(number, Ekeyword2.Text()) == 0) kept.push_back(row);
  }
  // When nothing matches, the list saved by the first search comes back, not the last narrowed
  // one.
  if (kept.empty()) {
    RestoreHitList();
    return;
  }
  LBitiran.SetItems(std::move(kept));
  Lhitnum.SetCaption(text::IntToText(LBitiran.Count()));
  // Sorting would call OrderHits, which rebuilds the list from hits_ and would lose the narrowing.
  // RestoreHitList allows it again.
  CBsort.SetEnabled(false);
}

void TMainForm::RestoreHitList() {
  LBitiran.SetItems(LBmemo);
  Lhitnum.SetCaption(text::IntToText(LBitiran.Count()));
  CBsort.SetEnabled(true);
}

void TMainForm::BsecondcanClick() {
  RestoreHitList();
  Psecond.SetVisible(false);
}

void TMainForm::BpubncanClick() {
  EpubN.SetText(u"");
  // The list still shows the old filter's result; the condition is lifted when the search runs
  // again.
  Bkensaku2.SetEnabled(true);
  Bpubncan.SetEnabled(true);
}

void TMainForm::BpubycanClick() {
  EpubY.SetText(u"");
  // With no button checked and the field empty the filter is off. A year typed afterwards counts
  // as "or later" unless a button is chosen.
  RBizen.SetChecked(false);
  RBitti.SetChecked(false);
  RBikou.SetChecked(false);
  Bkensaku2.SetEnabled(true);
  Bpubycan.SetEnabled(true);
}

// Moves 30 rows and stops at the top: from row 20 it goes to 0.
void TMainForm::BupClick() { LBitiran.SetTopIndex(std::max(0, LBitiran.TopIndex() - 30)); }

void TMainForm::BdownClick() {
  const int last = LBitiran.Count() - 1;
  int top = LBitiran.TopIndex() + 30;
  // Past the end, the list stops 10 rows before the last: with 100 rows, 80 becomes 110 and then
  // 89. In a short or empty list this goes negative, and the max below brings it back to 0.
  if (top > last) top = last - 10;
  LBitiran.SetTopIndex(std::max(0, top));
}

// main hands this function to the program frame. The ISBN mode later finds TSyousaiDialog by its
// class name, so that form has to be among those created here.
void CreateForms(ui::Application& app) { runtime::CreateForms<TMainForm, TItiranDialog, TSyousaiDialog>(app); }

}  // namespace search::skensaku

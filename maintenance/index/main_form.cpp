/*
 * Lets a person choose a registration number range and options, then rebuild the book index over
 * it or delete single numbers from it. The constructor builds the controls and hidden panels;
 * StartStep reads the terminal number before the log exists, and OwnStartUp then creates the run
 * object and fills the controls from the settings. BstartClick copies the controls into
 * IndexRunInputs for IndexBuildRun, which reports back through RunView, while BkobetuokClick hands
 * the deletion list to DeleteRegnosFromIndex. Both set busy_ through LockWindow, because window
 * events are still handled during the work. The caller number decides the unattended behaviour and
 * what follows at close.
 */
#include "maintenance/index/main_form.h"

#include <algorithm>

#include "platform/fs/drive_map.h"
#include "platform/fs/durability.h"
#include "platform/fs/files.h"
#include "platform/proc/close_request.h"
#include "platform/shell/open.h"
#include "platform/text/c_number.h"
#include "platform/text/comma_text.h"
#include "platform/text/compare.h"
#include "platform/text/search.h"
#include "platform/text/string_list.h"
#include "runtime/web/build_check.h"
#include "runtime/records/control_record.h"
#include "runtime/frame/launch.h"
#include "runtime/files/result.h"
#include "runtime/services/settings_readers.h"

namespace maintenance::index {
namespace {

// The key handlers act on this character alone and let others pass to the edit untouched.
constexpr char16_t kReturn = 13;
// The log box's line of a failed build, and what the person is told.
constexpr std::u16string_view kRunFailedLine = u"インデックス作成失敗！";
// Shown by BstartClick when the run has added a log line beginning with kRunFailedLine. That test
// compares text, so the wording above has to stay the same as the start of the line the run
// writes.
constexpr std::u16string_view kIndexUpdateFailedMessage =
    u"インデックスの更新に失敗しました！\n"
    u"追加できなかった資料があります。ドライブを確認して、同じ範囲でもう一度インデックスを作成して下さい。";
constexpr std::u16string_view kLocalManual = u"\\BX41\\マニュアル\\BibriumV41・インデックス構築.pdf";

// Control name and visible text of one index item; its position in the table is the item's number.
struct ItemBox {
  std::u16string_view name, caption;
};
// The position here is the item number used in IndexItems, in the saved settings and in the items
// array, so reordering rows would attach a saved choice to another box. The names jump from CB12
// to CB21: position 11 is CB12 and position 12 is CB21. Positions 0 to 11 are the standard set.
constexpr std::array<ItemBox, kIndexItemCount> kItemBoxes = {{
    {u"CB01", u"タイトル"}, {u"CB02", u"タイトルヨミ"}, {u"CB03", u"シリーズ"}, {u"CB04", u"シリーズヨミ"},
    {u"CB05", u"著者"}, {u"CB06", u"著者ヨミ"}, {u"CB07", u"件名"}, {u"CB08", u"件名ヨミ"},
    {u"CB09", u"分類番号"}, {u"CB10", u"ISBN・JAN"}, {u"CB11", u"全国書誌番号"}, {u"CB12", u"内容詳細"},
    {u"CB21", u"出版者"}, {u"CB22", u"原書名"}, {u"CB23", u"収録作品"}, {u"CB24", u"著者詳細"},
    {u"CB25", u"注記"}, {u"CB26", u"原簿番号"}, {u"CB27", u"受入年月日"}, {u"CB28", u"追加データ"},
}};

// The close records by caller, and the rows of the programs started then.
struct CallerClose {
  // Compared with caller_ when the form closes.
  int caller;
  // The first two texts go into the log record; the last is the key that FindCommandLine looks up
  // for bx41mkindex.
  std::u16string_view event, message, when;
};
// Caller 18, for example, logs event 107 and starts the program of row close-18. A caller that is
// not listed here starts nothing at close.
constexpr CallerClose kCallerCloses[] = {
    {14, u"105", u"書誌登録", u"close-14"},
    {15, u"106", u"書誌一括修正", u"close-15"},
    {18, u"107", u"書誌検索", u"close-18"},
    {43, u"108", u"簡単蔵書登録", u"close-43"},
};

using ui::Place;

}  // namespace

// The result steers the whole form: 41 and 42 mean an unattended run, 999 sets converterMode, and
// the numbers in kCallerCloses name the program to start at close. The -1 for a missing argument
// matches none of these.
int CallerNumber(const std::vector<std::u16string>& arguments) {
  if (arguments.size() < 2) return -1;
  if (arguments[1] == u"cvt") return 999;
  return text::ToIntC(arguments[1]);
}

// With the lines "0,5", "1,3" and "1,7" the first is skipped, the second gives 3 and the third is
// not looked at.
int ReadIndexTerminalNumber(int32_t& number) {
  // Cleared first, so that both failure returns and a file without a matching line leave 0 rather
  // than the caller's old value.
  number = 0;
  text::StringList lines;
  if (!fs::FileExists(runtime::kTerminalSettingsFile) || fs::LoadStringList(runtime::kTerminalSettingsFile, lines) < 0)
    return -1;
  for (const std::u16string& line : lines.Lines()) {
    const std::vector<std::u16string> fields = text::SplitCommaText(line);
    if (fields.empty() || fields[0] != u"1") continue;
    // A matching line with no second item leaves 0, yet still ends the search and counts as read.
    if (fields.size() > 1) number = text::ToIntC(fields[1]);
    break;
  }
  return 0;
}

// The inner remainder steps bring a negative n into 0 to 999999, and the added 1000000 supplies
// the leading zeros. So 12 becomes 1000012 and then "000012", 1234567 becomes "234567", and -1
// becomes "999999".
std::u16string SixDigits(int64_t n) {
  const std::u16string digits = text::IntToText((n % 1000000 + 1000000) % 1000000 + 1000000);
  return digits.substr(digits.size() - 6);
}

// Sets up controls, handlers and the initial look only. Values from the settings files, the
// control record and the dictionaries come later, in OwnStartUp, which relies on the controls made
// here.
TMainForm::TMainForm(ui::Application& app) : runtime::MenuMainForm(app, u"bx41mkindex", Menus::kProgram) {
  SetClientSize(780, 500);
  SetPosition(ui::FormPosition::kScreenCenter);
  BuildMenus();

  AddCaption(this, u"開始番号：", 16, 19, 80, 16);
  Place(Estnum, u"1", 100, 16, 80, 22);
  Estnum.OnKeyPress = [this](char16_t& key) { EstnumKeyPress(key); };
  AddCaption(this, u"終了番号：", 196, 19, 80, 16);
  Place(Eednum, u"", 280, 16, 80, 22);
  Eednum.OnKeyPress = [this](char16_t& key) { EednumKeyPress(key); };
  AddCaption(this, u"登録最終番号：", 376, 19, 100, 16);
  // The starting value for the last number. OwnStartUp passes this caption into the control record
  // read and shows what comes back, also as the proposed end number.
  Place(Llastznum, u"999999", 480, 19, 80, 16);
  Place(CBinitial, u"現在の書誌インデックスを初期化する", 16, 56, 320, 18);
  // Ticked before its handler is attached, so this first tick does not run it.
  CBinitial.SetChecked(true);
  // A run leaves the start button disabled; clicking this box is one way to get it back, besides
  // Enter in the number edits.
  CBinitial.OnClick = [this] { Bstart.SetEnabled(true); };
  Place(CBselect, u"インデックス作成範囲を指定する", 16, 80, 320, 18);
  CBselect.OnClick = [this] { CBselectClick(); };
  Place(CBtankanzi, u"単漢字のインデックスを作成する", 16, 104, 260, 18);
  CBtankanzi.OnClick = [this] { CBtankanziClick(); };
  Place(Ledittankanji, u"単漢字辞書を編集", 290, 106, 120, 16);
  Ledittankanji.OnClick = [this] { LedittankanjiClick(); };
  Place(CBizitai, u"異字体辞書を使用してインデックスを作成する", 16, 128, 360, 18);
  CBizitai.OnClick = [this] { CBizitaiClick(); };
  Place(CBminimum, u"全ての辞書を無効にしてインデックスを作成する", 16, 152, 360, 18);
  CBminimum.OnClick = [this] { CBminimumClick(); };
  Place(CBshutdown, u"終了後コンピュータをシャットダウンする", 16, 176, 360, 18);
  CBshutdown.OnClick = [this] { Bstart.SetEnabled(true); };
  Place(CBnoMSG, u"作成情報の表示を抑制する", 16, 200, 360, 18);
  Place(CBzeninitial, u"現在の全国書誌番号インデックスを初期化する", 16, 224, 360, 18);
  Place(Lzeninitial, u"", 380, 226, 300, 16);
  // Hidden to match the menu's initial choice N3; N4Click shows the pair and N3Click hides it
  // again.
  CBzeninitial.SetVisible(false);
  Lzeninitial.SetVisible(false);
  Place(Bstart, u"再構築開始", 16, 260, 120, 28);
  Bstart.SetEnabled(false);
  Bstart.OnClick = [this] { BstartClick(); };
  Place(Bkobetu, u"個別に消去", 150, 260, 120, 28);
  Bkobetu.OnClick = [this] { BkobetuClick(); };
  Place(BBclose, u"メニューの終了", 640, 420, 120, 28);
  BBclose.OnClick = [this] { Close(); };
  Place(Lhaitaexp, u"この処理は効率を優先する為に排他制御を行いません。メイン端末以外は停止させて下さい。", 16, 300, 600, 16);
  Place(Label18, u"＜再構築開始＞ボタンを有効にするにはエンターキーを押して下さい。", 16, 320, 600, 16);
  Place(Lselect,
        u"指定しない場合は、標準設定（書名・書名ヨミ・シリーズ・シリーズヨミ・著者・著者ヨミ・件名・件名ヨミ・"
        u"分類番号・ISBNJAN・全国書誌番号・内容詳細）でインデックスを作成します。",
        16, 340, 744, 54);
  Lselect.SetWordWrap(true);
  Place(LindexHmode, u"　", 740, 4, 20, 16);
  LindexHmode.OnDblClick = [this] { LindexHmodeDblClick(); };
  Place(Lmsg, u"", 16, 400, 600, 16);

  // Item panel.
  Pselect.SetBounds(360, 40, 400, 330);
  // Ten boxes to a column, 190 apart, with rows 22 apart. Item 13 falls in the second column,
  // fourth row: left 20 + 190 = 210, top 8 + 3 * 22 = 74.
  for (int i = 0; i < kIndexItemCount; ++i) {
    const int left = 20 + (i / 10) * 190, top = 8 + (i % 10) * 22;
    items[size_t(i)] = std::make_unique<ui::CheckBox>(&Pselect, std::u16string(kItemBoxes[size_t(i)].name));
    Place(*items[size_t(i)], kItemBoxes[size_t(i)].caption, left, top, 170, 18);
    // The marks array has twelve places, for items 0 to 11; going on from here with a later item
    // would write past its end.
    if (i >= 12) continue;
    // The red mark of a default item.
    marks[size_t(i)] = std::make_unique<ui::Label>(&Pselect, u"Lmark" + std::u16string(kItemBoxes[size_t(i)].name));
    Place(*marks[size_t(i)], u"*", left - 12, top + 1, 10, 16);
    marks[size_t(i)]->SetFontColor(ui::kRed);
  }
  Place(Lmarknote, u"*", 8, 232, 10, 16);
  Lmarknote.SetFontColor(ui::kRed);
  Place(Lstandardnote, u"が付いた項目は標準設定です。", 20, 232, 300, 16);
  Place(Ldetailnote, u"インデックスを詳細にとると、検索対象は広がりますが、ゴミデータも多くなります。", 8, 296, 384,
        32);
  Ldetailnote.SetWordWrap(true);
  Place(Lclose, u"非表示", 340, 240, 50, 16);
  Lclose.OnClick = [this] { Pselect.SetVisible(false); };
  Place(Bsetdef, u"標準設定に戻す", 8, 260, 120, 28);
  Bsetdef.OnClick = [this] { BsetdefClick(); };
  Place(Bsaveindexset, u"設定保存", 140, 260, 120, 28);
  Bsaveindexset.OnClick = [this] { BsaveindexsetClick(); };
  // Has to follow the loop above, since the boxes do not exist before it.
  SetDefaultItems();

  // Single-kanji panel.
  Ptankanji.SetBounds(360, 40, 300, 310);
  AddCaption(&Ptankanji, u"登録漢字一覧", 8, 6, 120, 16);
  Place(LBchtankanzi, u"", 8, 24, 120, 276);
  // BsaveTankanjiClick depends on this order: it removes duplicates by comparing neighbours only.
  LBchtankanzi.SetSorted(true);
  LBchtankanzi.OnClick = [this] { BdelTankanji.SetEnabled(true); };
  Place(Etankanji, u"", 140, 8, 60, 22);
  Etankanji.OnKeyPress = [this](char16_t& key) { EtankanjiKeyPress(key); };
  Place(BdelTankanji, u"選択した漢字を削除", 140, 40, 150, 28);
  BdelTankanji.SetEnabled(false);
  BdelTankanji.OnClick = [this] { BdelTankanjiClick(); };
  Place(BsaveTankanji, u"重複を除去して登録", 140, 80, 150, 28);
  BsaveTankanji.OnClick = [this] { BsaveTankanjiClick(); };
  Place(LclosePtankan, u"このパネルを閉じる", 140, 270, 150, 16);
  // The label can be clicked only while the panel is open, so the toggle in the shared handler
  // closes it here.
  LclosePtankan.OnClick = [this] { LedittankanjiClick(); };

  // Deletion panel.
  Pkobetu.SetBounds(150, 40, 620, 330);
  AddCaption(&Pkobetu, u"指定範囲の登録番号のインデックスを削除します。", 8, 8, 360, 16);
  AddCaption(&Pkobetu, u"作業を開始すると、途中で中断することはできません。", 8, 28, 360, 16)
      .SetFontColor(ui::kRed);
  AddCaption(&Pkobetu, u"開始番号：", 8, 64, 72, 16);
  Place(EstDnum, u"", 80, 60, 90, 22);
  EstDnum.OnKeyPress = [this](char16_t& key) { EstDnumKeyPress(key); };
  AddCaption(&Pkobetu, u"終了番号：", 8, 104, 72, 16);
  Place(EedDnum, u"", 80, 100, 90, 22);
  Place(Lhani, u"範囲指定", 180, 104, 70, 16);
  Lhani.OnClick = [this] { LhaniClick(); };
  AddCaption(&Pkobetu, u"開始番号を連続して入力すると、指定した登録番号が右のリストに追加されます。", 8, 140, 360, 36)
      .SetWordWrap(true);
  AddCaption(&Pkobetu, u"削除リスト：", 380, 8, 110, 16);
  Place(LBdelznumlist, u"", 380, 28, 110, 240);
  // Because SixDigits pads with zeros, sorting the entries as text also puts them in numeric
  // order.
  LBdelznumlist.SetSorted(true);
  LBdelznumlist.OnClick = [this] { Bdelsel.SetEnabled(true); };
  Place(Bdelsel, u"選択を削除", 500, 28, 110, 28);
  Bdelsel.SetEnabled(false);
  Bdelsel.OnClick = [this] { BdelselClick(); };
  Place(Bkobetuok, u"削除実行", 500, 200, 110, 28);
  Bkobetuok.SetEnabled(false);
  Bkobetuok.OnClick = [this] { BkobetuokClick(); };
  Place(Bkobetucan, u"中止", 500, 240, 110, 28);
  Bkobetucan.OnClick = [this] { Pkobetu.SetVisible(false); };
  Place(Label109, u"このパネルを閉じる", 480, 300, 130, 16);
  Label109.OnClick = [this] { Pkobetu.SetVisible(false); };
  Place(Lkobetumsg, u"", 8, 220, 360, 16);
  AddCaption(&Pkobetu, u"登録番号：", 8, 244, 80, 16);
  Place(Lkobetuznum, u"", 90, 244, 80, 16);
  AddCaption(&Pkobetu, u"削除インデックス数:", 180, 244, 120, 16);
  Place(Lkobetuinum, u"", 300, 244, 70, 16);

  // Run panel.
  Prun.SetBounds(200, 40, 560, 360);
  Place(Ltaskmsg, u"", 8, 8, 500, 16);
  AddCaption(&Prun, u"登録番号：", 8, 32, 90, 16);
  Place(Lcznum, u"", 100, 32, 100, 16);
  AddCaption(&Prun, u"インデックス数:", 8, 56, 90, 16);
  Place(Lindexnum, u"", 100, 56, 100, 16);
  AddCaption(&Prun, u"処理資料数:", 8, 80, 90, 16);
  Place(Lsyoricount, u"", 100, 80, 100, 16);
  Place(Lerrmsg, u"ここに処理情報を表示します。", 8, 104, 540, 16);
  AddCaption(&Prun, u"結果ログ：", 8, 134, 70, 16);
  Place(CBlog, u"", 80, 130, 468, 22);
  CBlog.SetStyle(ui::ComboStyle::kDropDownList);
  Ptankanzi.SetBounds(8, 170, 360, 60);
  AddCaption(&Ptankanzi, u"不採用単漢字：", 8, 12, 100, 16);
  Place(CBoutTAN, u"", 110, 8, 160, 22);
  CBoutTAN.SetStyle(ui::ComboStyle::kDropDownList);
  Place(Btankan, u"編集", 280, 8, 70, 26);
  Btankan.OnClick = [this] { BtankanClick(); };
  Ptankanzi.SetVisible(false);
  Place(Ltpclose, u"このパネルを閉じる", 400, 330, 150, 16);
  Ltpclose.OnClick = [this] { Prun.SetVisible(false); };

  // The run panel is left out and stays where it is placed.
  for (ui::Panel* panel : {&Pselect, &Ptankanji, &Pkobetu}) MakeDraggable(*panel);
  // RunView::SetBusy opens the run panel; the others open from their own buttons, boxes, labels or
  // menu items.
  for (ui::Panel* panel : {&Pselect, &Ptankanji, &Pkobetu, &Prun}) panel->SetVisible(false);
}

// The form owns the label through captions_. The returned reference stays valid when the vector
// grows, because the vector moves the pointers and not the labels, so callers may go on to set a
// colour or word wrap.
ui::Label& TMainForm::AddCaption(ui::Container* parent, std::u16string_view text, int left, int top, int width,
                                  int height) {
  // The name is taken from the size before the label is added: the first caption is Lcaption1, the
  // second Lcaption2.
  captions_.push_back(
      std::make_unique<ui::Label>(parent, u"Lcaption" + text::IntToText(static_cast<int64_t>(captions_.size() + 1))));
  Place(*captions_.back(), text, left, top, width, height);
  return *captions_.back();
}

// Fills the item pointers, which are null until then. N3Click, N4Click and LockWindow use them
// without a check, so this runs in the constructor.
void TMainForm::BuildMenus() {
  N1 = &MainMenu1.Add(u"N1", u"メニュー");
  N8 = &N1->Add(u"N8", u"インデックス設定");
  N5 = &N1->Add(u"N5", u"･インデックス構築辞書の編集");
  N9 = &N1->Add(u"N9", u"･未採用単漢字の編集");
  Web2 = &N1->Add(u"Web2", u"Web運用インデックス");
  N3 = &Web2->Add(u"N3", u"利用しない");
  N4 = &Web2->Add(u"N4", u"利用する");
  N2 = &N1->Add(u"N2", u"このメニューを終了する");
  N6 = &MainMenu1.Add(u"N6", u"ヘルプ");
  Web1 = &N6->Add(u"Web1", std::u16string(runtime::kManualCommand));
  N10 = &N6->Add(u"N10", u"起動時のウィンドウ表示");
  N11 = &N10->Add(u"N11", u"オリジナルに戻す");
  N12 = &N10->Add(u"N12", u"終了時の状態を保存");
  N29 = &N6->Add(u"N29", u"このメニューの最新版をダウンロード");
  N7 = &N6->Add(u"N7", u"バージョン情報");
  // The skeleton's commands and marks on these items.
  Nmanual = Web1;
  Nwindow = N10;
  Nreset = N11;
  Nremember = N12;
  Ndownload = N29;
  Nversion = N7;

  // Agrees with the hidden CBzeninitial; the two handlers below keep menu marks and box in step.
  N3->SetChecked(true);
  Web2->SetEnabled(false);
  N8->OnClick = [this] { TogglePanel(Pselect); };
  N5->OnClick = [this] { N5Click(); };
  N9->OnClick = [this] { N9Click(); };
  N3->OnClick = [this] { N3Click(); };
  N4->OnClick = [this] { N4Click(); };
  N2->OnClick = [this] { Close(); };
  Web1->OnClick = [this] { Web1Click(); };
  N11->OnClick = [this] { RestoreOriginalWindow(); };
  N12->OnClick = [this] { RememberWindowState(); };
  N29->OnClick = [this] { DownloadLatestVersion(); };
  N7->OnClick = [this] { ShowBuildVersion(); };
}

// The cursor's position in the form's client area, which stays put while
// the panel under it moves.
void TMainForm::MakeDraggable(ui::Panel& panel) {
  // The button press is recorded in form coordinates: a press at x 10 in a panel whose left is 360
  // is passed on as 370.
  panel.OnMouseDown = [this, &panel](ui::MouseButton b, int x, int y) {
    drag_.MouseDown(b == ui::MouseButton::kLeft, panel.Left() + x, panel.Top() + y);
  };
  panel.OnMouseMove = [this, &panel](int x, int y) {
    // The position goes in by reference and MouseMove changes it when the panel is to move.
    // Comparing afterwards keeps plain mouse movement over a panel from setting its bounds again.
    int32_t left = panel.Left(), top = panel.Top();
    drag_.MouseMove(left + x, top + y, left, top);
    if (left != panel.Left() || top != panel.Top()) panel.SetBounds(left, top, panel.Width(), panel.Height());
  };
  panel.OnMouseUp = [this](ui::MouseButton b, int, int) { drag_.MouseUp(b == ui::MouseButton::kLeft); };
}

// Other hooks are ignored. A failed read does not stop the start: the person is told, a record is
// held for the log, and the program goes on with terminal number 0.
void TMainForm::StartStep(StartHook hook) {
  if (hook != StartHook::kBeforeLog) return;
  // Before the log exists: the record waits for it.
  int32_t terminal = 0;
  if (ReadIndexTerminalNumber(terminal) < 0) {
    App().ShowMessage(kNoTerminalSettingsMessage);
    Skeleton().HoldRecord({9, u"001", u"801", u"端末設定ファイルリード：失敗", u"不在"});
  }
  // OwnStartUp copies this value into the run, and BkobetuokClick into the deletion sink, so it
  // has to be set before either.
  Skeleton().Services().values.TerminalNumber = terminal;
}

// The order matters. The terminal number and log must be ready before the run is built from them,
// the dictionaries must be loaded before the kanji list is filled, and the caller must be known
// before a message box is considered.
void TMainForm::OwnStartUp() {
  caller_ = CallerNumber(Skeleton().Arguments());
  // The run is given the form's dictionaries and RunView, and BstartClick uses run_ without a null
  // check, so it has to exist before the start button can be used.
  run_ = std::make_unique<IndexBuildRun>(dictionaries_, Skeleton().Services().log, runView_);
  run_->terminal = Skeleton().Services().values.TerminalNumber;
  (void)EnsureIndexRoot();
  run_->MakeDateTexts();
  runtime::ControlState control;
  // Preset with the label's text, so that if the read leaves the field alone the label keeps its
  // value instead of turning empty.
  control.lastNumberLabel = Llastznum.Caption();
  const int rc = runtime::ReadControlRecord(control, runtime::kIndexBuilderControlRead);
  if (rc < 0) {
    Skeleton().Services().log.WriteLog({6, u"103", u"634", u"蔵書基礎データ不在エラー", text::IntToText(rc)});
  }
  Llastznum.SetCaption(control.lastNumberLabel);
  dictionaries_.Load();
  IndexItems saved;
  if (LoadIndexItemSettings(saved) < 0) {
    // Never act on a damaged file: the standard items, and the person told.
    Skeleton().Services().log.WriteLog(
        {6, u"130", u"008", u"インデックス項目設定ファイルリード：失敗", std::u16string(kIndexItemSettingsFile)});
    if (caller_ != 41 && caller_ != 42) App().ShowMessage(kItemsUnreadableMessage);
  }
  for (int i = 0; i < kIndexItemCount; ++i) items[size_t(i)]->SetChecked(saved[i]);
  LBchtankanzi.SetItems(dictionaries_.Keys().SingleKanji().Lines());
  // This only proposes the number. endNumber_ stays 0 until Enter is pressed in the edit, which is
  // why Enter in the start edit alone does not yet enable the start button.
  Eednum.SetText(Llastznum.Caption());
  // Called for an unattended run: its options, and the window as designed.
  if (caller_ == 41 || caller_ == 42) {
    // Of the two unattended callers, 41 asks for the shutdown after the run and 42 does not.
    CBshutdown.SetChecked(caller_ == 41);
    CBnoMSG.SetChecked(true);
    // Individual deletion opens with a message box and waits for typed numbers, so it has no place
    // in an unattended run.
    Bkobetu.SetVisible(false);
    Skeleton().SkipWindowState();
  }
}

void TMainForm::ApplyBuildFlags() {
  const IndexBuildFlags flags = ReadIndexBuildFlags();
  // Through the boxes, so that their handlers cascade: the minimum index
  // last leaves only itself checked.
  CBtankanzi.SetChecked(flags.tankanzi);
  CBizitai.SetChecked(flags.izitai);
  CBminimum.SetChecked(flags.minimum);
}

// Runs at every activation and not just the first, so the three dictionary boxes are set again
// from the build flags when the window comes back, for instance after the dictionary editor has
// been open.
void TMainForm::FormActivate() {
  ApplyBuildFlags();
  MenuMainForm::FormActivate();
  Estnum.SetFocus();
}

// Decides first whether closing is allowed, then does the hand-over. The hand-over is skipped when
// the base class refuses the close or the skeleton does not report itself closed, so that a
// cancelled close starts no other program.
void TMainForm::FormCloseQuery(bool& canClose) {
  // A run or a deletion cannot be stopped half-way.
  if (busy_) {
    canClose = false;
    return;
  }
  runtime::MenuMainForm::FormCloseQuery(canClose);
  if (!canClose || !Skeleton().Closed()) return;
  // An unattended run has no one to return to: no program is started and no start menu call is
  // logged.
  if (caller_ == 41 || caller_ == 42) return;
  const runtime::OperationLog& log = Skeleton().Services().log;
  for (const CallerClose& c : kCallerCloses) {
    if (c.caller != caller_) continue;
    // Passed along with the launch, not written here; without a command line row for this caller
    // there is neither a launch nor a record.
    const runtime::LogRecord record{0, std::u16string(c.event), u"003", std::u16string(c.message), u"コール"};
    if (const runtime::CommandLineRow* row = runtime::FindCommandLine(u"bx41mkindex", c.when)) {
      (void)Skeleton().Launch(*this, *row, {}, &record);
    }
    // A listed caller ends here even without a command line row, so the start menu record below is
    // for the remaining callers, such as -1 or 999.
    return;
  }
  // The system closes the program (a log-out): no start menu comes back.
  if (proc::CloseRequested()) return;
  log.WriteLog({0, u"109", u"003", u"スタートメニュー", u"コール"});
}

void TMainForm::EstnumKeyPress(char16_t& key) {
  if (key != kReturn) return;
  // The key comes by reference; clearing it keeps the Return from going on to the edit as a
  // character.
  key = 0;
  startNumber_ = text::ToIntC(Estnum.Text());
  // An end number must have been accepted first. On the first pass Enter here just moves to the
  // end edit, and Enter there enables the buttons.
  if (endNumber_ > 0) {
    Bstart.SetEnabled(true);
    Bkobetu.SetEnabled(true);
  }
  Eednum.SetFocus();
}

void TMainForm::EednumKeyPress(char16_t& key) {
  if (key != kReturn) return;
  key = 0;
  const int32_t n = text::ToIntC(Eednum.Text());
  // Zero, a negative number or text that is not a number changes nothing: the earlier end number
  // and the buttons stay as they were.
  if (n <= 0) return;
  endNumber_ = n;
  Bstart.SetEnabled(true);
  Bkobetu.SetEnabled(true);
  Estnum.SetFocus();
}

void TMainForm::SetDefaultItems() {
  // The same twelve items that carry the red mark in the panel.
  for (int i = 0; i < kIndexItemCount; ++i) items[size_t(i)]->SetChecked(i < 12);
}

IndexItems TMainForm::CheckedItems() const {
  IndexItems out;
  for (int i = 0; i < kIndexItemCount; ++i) out.Set(i, items[size_t(i)]->Checked());
  return out;
}

void TMainForm::CBselectClick() {
  if (CBselect.Checked()) {
    Pselect.SetVisible(true);
    return;
  }
  // Unticking the box throws away the person's own choice of items. Closing the panel with its
  // label keeps both the tick and the choice.
  SetDefaultItems();
  Pselect.SetVisible(false);
}

void TMainForm::CBminimumClick() {
  // The minimum index excludes both dictionary boxes, and ticking either of those clears this one.
  // Each of the three handlers acts only when its own box is ticked, so a box cleared by another
  // handler does not set off a further change.
  if (!CBminimum.Checked()) return;
  CBtankanzi.SetChecked(false);
  CBizitai.SetChecked(false);
}

void TMainForm::CBtankanziClick() {
  if (CBtankanzi.Checked()) CBminimum.SetChecked(false);
}

void TMainForm::CBizitaiClick() {
  if (CBizitai.Checked()) CBminimum.SetChecked(false);
}

void TMainForm::TogglePanel(ui::Panel& panel) { panel.SetVisible(!panel.Visible()); }

void TMainForm::LedittankanjiClick() {
  TogglePanel(Ptankanji);
  if (Ptankanji.Visible()) Etankanji.SetFocus();
}

void TMainForm::LindexHmodeDblClick() {
  // Both sides use the full-width space set in the constructor. An ordinary space would not
  // compare equal, and the first double click would then seem to do nothing.
  LindexHmode.SetCaption(LindexHmode.Caption() == u"　" ? u"＊" : u"　");
}

void TMainForm::BstartClick() {
  // The run handles pending window events while it works, so a second click could otherwise start
  // a run inside the run.
  if (busy_) return;
  IndexRunInputs in;
  // The run gets the texts as they stand in the edits, not the numbers remembered at Enter;
  // RunView::RefuseEdit is its way to reject one.
  in.startText = Estnum.Text();
  in.endText = Eednum.Text();
  in.items = CheckedItems();
  in.initial = CBinitial.Checked();
  in.select = CBselect.Checked();
  in.tankanzi = CBtankanzi.Checked();
  in.izitai = CBizitai.Checked();
  in.minimum = CBminimum.Checked();
  in.shutdown = CBshutdown.Checked();
  in.noMessages = CBnoMSG.Checked();
  in.nationalInitial = CBzeninitial.Checked();
  in.converterMode = caller_ == 999;
  // The log keeps lines of earlier runs. Remembering its length lets the check below look only at
  // lines this run added, so an old failure is not reported again.
  const size_t before = run_->LogLines().size();
  (void)run_->Start(in);
  // A failed update is told to the person, not only in the log box; an
  // unattended run (41, 42) only logs it, as no one is there to answer.
  const std::vector<std::u16string>& lines = run_->LogLines();
  // The smaller of the two sizes is used so that the start never lies beyond the end, should the
  // log be shorter after the run than before it.
  const bool failed = std::any_of(lines.begin() + static_cast<std::ptrdiff_t>(std::min(before, lines.size())),
                                  lines.end(), [](const std::u16string& l) { return l.starts_with(kRunFailedLine); });
  if (failed && caller_ != 41 && caller_ != 42) App().ShowMessage(kIndexUpdateFailedMessage);
}

// The run's sink.
void TMainForm::RunView::ShowEdits(std::u16string_view start, std::u16string_view end) {
  form_.Estnum.SetText(start);
  form_.Eednum.SetText(end);
}

void TMainForm::RunView::RefuseEdit(RunEdit edit) {
  ui::Edit& e = edit == RunEdit::kStart ? form_.Estnum : form_.Eednum;
  // Emptied and focused, so that the person can type the refused number again at once.
  e.SetText(u"");
  e.SetFocus();
}

// Note that the title goes to Lerrmsg, the line that shows general processing information until
// the first title arrives.
void TMainForm::RunView::ShowLabel(RunLabel label, std::u16string_view text) {
  switch (label) {
    case RunLabel::kTaskMessage: form_.Ltaskmsg.SetCaption(text); break;
    case RunLabel::kCurrentNumber: form_.Lcznum.SetCaption(text); break;
    case RunLabel::kKeyCount: form_.Lindexnum.SetCaption(text); break;
    case RunLabel::kRecordCount: form_.Lsyoricount.SetCaption(text); break;
    case RunLabel::kTitle: form_.Lerrmsg.SetCaption(text); break;
  }
}

void TMainForm::RunView::AddLogLine(std::u16string_view line) { form_.CBlog.AddItem(std::u16string(line)); }

void TMainForm::RunView::ShowRejectedKanji(const std::vector<std::u16string>& kanji) {
  form_.CBoutTAN.SetItems(kanji);
  // The panel with the edit button appears only when there are rejected kanji to work on; an empty
  // list hides it again after an earlier run.
  form_.Ptankanzi.SetVisible(!kanji.empty());
}

void TMainForm::RunView::SetBusy(bool busy) {
  if (busy) {
    form_.Prun.SetVisible(true);
    // Disabled before LockWindow collects the enabled controls, so it is not in locked_ and stays
    // disabled after the run. The run panel likewise stays open afterwards, for its log to be
    // read.
    form_.Bstart.SetEnabled(false);
  }
  form_.LockWindow(busy);
  form_.App().SetScreenCursor(busy ? ui::Cursor::kHourGlass : ui::Cursor::kDefault);
}

// While busy the window takes no command and does not close; the two
// panels that show the progress stay readable, their commands do not.
void TMainForm::LockWindow(bool busy) {
  // Set before any control is touched; FormCloseQuery refuses to close while it is true.
  busy_ = busy;
  if (busy) {
    // Calls with true and false have to alternate. A second true would empty this list, find the
    // controls already disabled and record none, and the next false would then enable nothing.
    locked_.clear();
    std::vector<ui::Control*> targets;
    for (ui::Control* c : AllControls()) {
      // Picks the controls that sit directly on the form, since their parent is not itself a
      // control. The run and deletion panels are excepted, and their commands are listed one by
      // one below.
      if (c->Parent()->AsControl() == nullptr && c != &Prun && c != &Pkobetu) targets.push_back(c);
    }
    for (ui::Control* c : std::initializer_list<ui::Control*>{&Btankan, &Ltpclose, &EstDnum, &EedDnum, &Lhani,
                                                               &LBdelznumlist, &Bdelsel, &Bkobetuok, &Bkobetucan,
                                                               &Label109})
      targets.push_back(c);
    for (ui::Control* c : targets) {
      // A control that is already disabled is not recorded, so unlocking does not enable something
      // that was off before the work began.
      if (!c->Enabled()) continue;
      c->SetEnabled(false);
      locked_.push_back(c);
    }
  } else {
    for (ui::Control* c : locked_) c->SetEnabled(true);
    locked_.clear();
  }
  for (ui::MenuItem* item : {N1, N6}) item->SetEnabled(!busy);
}

void TMainForm::BkobetuClick() {
  App().ShowMessage(kDeletionWarning);
  // Keeps a rebuild from being started while numbers are being collected; Enter in the main number
  // edits enables it again.
  Bstart.SetEnabled(false);
  Pkobetu.SetVisible(true);
  EstDnum.SetFocus();
}

void TMainForm::BsetdefClick() { SetDefaultItems(); }

void TMainForm::BsaveindexsetClick() {
  if (SaveIndexItemSettings(CheckedItems()) != 0) {
    // The file stays as it was; the panel stays for another try.
    App().ShowMessage(fs::WithWriteFailure(kItemsNotSavedMessage, kIndexItemSettingsFile));
    return;
  }
  App().ShowMessage(kItemsSavedMessage);
  Pselect.SetVisible(false);
}

void TMainForm::EtankanjiKeyPress(char16_t& key) {
  if (key != kReturn) return;
  key = 0;
  const std::u16string kanji = Etankanji.Text();
  // Counts UTF-16 units, so empty input, two characters, or a character stored as a surrogate pair
  // (size 2) all get the message.
  if (kanji.size() != 1) {
    App().ShowMessage(kOneKanjiMessage);
  } else {
    LBchtankanzi.AddItem(kanji);
    // The box sorts its entries, so the new one may land anywhere; it is searched for and scrolled
    // to the top to show that it was taken.
    for (int i = 0; i < LBchtankanzi.Count(); ++i) {
      if (LBchtankanzi.Item(i) != kanji) continue;
      LBchtankanzi.SetTopIndex(i);
      break;
    }
    BsaveTankanji.SetEnabled(true);
  }
  Etankanji.SetText(u"");
  Etankanji.SetFocus();
}

void TMainForm::BdelTankanjiClick() {
  if (LBchtankanzi.ItemIndex() >= 0) LBchtankanzi.DeleteItem(LBchtankanzi.ItemIndex());
  BsaveTankanji.SetEnabled(true);
  // The selection is gone with the entry; clicking the list enables the button again.
  BdelTankanji.SetEnabled(false);
  Etankanji.SetText(u"");
  Etankanji.SetFocus();
}

void TMainForm::BsaveTankanjiClick() {
  std::vector<std::u16string> lines = LBchtankanzi.Items().Lines();
  // std::unique drops equal neighbours only, which is enough because the list box is sorted: 亜, 亜,
  // 一 becomes 亜, 一.
  lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
  LBchtankanzi.SetItems(lines);
  text::StringList list;
  for (const std::u16string& line : lines) list.Add(line);
  if (fs::SaveStringList(kEditedKanjiFile, list) == 0) App().ShowMessage(kKanjiSavedMessage);
  BsaveTankanji.SetEnabled(false);
}

void TMainForm::EstDnumKeyPress(char16_t& key) {
  if (key != kReturn) return;
  key = 0;
  const int64_t n = text::ToIntC(EstDnum.Text());
  LBdelznumlist.AddItem(SixDigits(n));
  // The edit is emptied below, so the number is kept for LhaniClick as the start of a range.
  rangeStart_ = n;
  Bkobetuok.SetEnabled(LBdelznumlist.Count() > 0);
  EstDnum.SetText(u"");
}

void TMainForm::LhaniClick() {
  const int64_t end = text::ToIntC(EedDnum.Text());
  // An empty start edit means the number last entered with Enter. Entering 100, then typing 105 as
  // the end and clicking the label, adds 000100 to 000105. An end below the start adds nothing.
  const int64_t start = EstDnum.Text().empty() ? rangeStart_ : text::ToIntC(EstDnum.Text());
  LBdelznumlist.BeginUpdate();
  // A range is bounded by the numbers a registration number can take.
  for (int64_t n = start; n <= end && n - start < 1000000; ++n) LBdelznumlist.AddItem(SixDigits(n));
  LBdelznumlist.EndUpdate();
  Bkobetuok.SetEnabled(LBdelznumlist.Count() > 0);
  EstDnum.SetText(u"");
  EstDnum.SetFocus();
}

void TMainForm::BdelselClick() {
  if (LBdelznumlist.ItemIndex() >= 0) LBdelznumlist.DeleteItem(LBdelznumlist.ItemIndex());
  Bdelsel.SetEnabled(false);
}

void TMainForm::BkobetuokClick() {
  if (busy_) return;
  // Done before the lock, so that LockWindow does not record the button and the same list cannot
  // be run again by a second click. Adding a number or a range enables it again.
  Bkobetuok.SetEnabled(false);
  LockWindow(true);
  {
    // The inner block ends this object's life, and with it the busy cursor, before the window is
    // unlocked.
    ui::BusyCursor cursor(App());
    std::vector<int32_t> numbers;
    for (int i = 0; i < LBdelznumlist.Count(); ++i) numbers.push_back(text::ToIntC(LBdelznumlist.Item(i)));
    DeletionSink sink;
    sink.folder = [this](std::u16string_view folder) {
      Lkobetumsg.SetCaption(folder);
      // Lets the window repaint during the long call. It also lets clicks through, which is why
      // the window is locked first.
      App().ProcessMessages();
    };
    sink.removed = [this](int32_t number, int count) {
      Lkobetuznum.SetCaption(text::IntToText(number));
      Lkobetuinum.SetCaption(text::IntToText(count));
    };
    sink.terminal = Skeleton().Services().values.TerminalNumber;
    sink.waiting = [this](std::u16string_view holder) {
      // An empty holder means that the wait is over, and the waiting text is cleared.
      Lkobetumsg.SetCaption(holder.empty() ? std::u16string() : WaitingForTreeText(holder));
      App().ProcessMessages();
    };
    const int rc = DeleteRegnosFromIndex(numbers, Skeleton().Services().log, sink);
    Lkobetumsg.SetCaption(kDeletionDone);
    // Two outcomes are told apart for the person: the index tree's lock was never obtained, or it
    // was obtained and then lost during the work.
    if (rc == runtime::kLockNotObtained) App().ShowMessage(kTreeBusyMessage);
    if (rc == runtime::kLockLost) App().ShowMessage(kTreeLostMessage);
  }
  LockWindow(false);
}

// Does nothing, not even a log record, when no command line row exists for the given key.
void TMainForm::StartDictionaryEditor(std::u16string_view when, const runtime::LogRecord& record) {
  if (const runtime::CommandLineRow* row = runtime::FindCommandLine(u"bx41mkindex", when)) {
    (void)Skeleton().Launch(*this, *row, {}, &record);
  }
}

int TMainForm::StartRejectedKanjiEditor(const runtime::LogRecord& record) {
  (void)fs::SetCurrentDirectory(Skeleton().StartDirectory());
  // Checked after the current directory is set to the program's start directory, so that a path
  // lacking a drive or folder is resolved from there.
  if (!fs::FileExists(kRejectedKanjiFile)) {
    App().ShowMessage(kNoRejectedKanjiMessage);
    return -1;
  }
  // The editor may change the build options: the activation after the
  // wait reads them again.
  StartDictionaryEditor(u"single-kanji", record);
  return 0;
}

void TMainForm::N5Click() {
  (void)fs::SetCurrentDirectory(Skeleton().StartDirectory());
  StartDictionaryEditor(u"dictionary", runtime::LogRecord{0, u"127", u"005", u"辞書編集", u"コール"});
}

void TMainForm::N9Click() {
  (void)StartRejectedKanjiEditor(runtime::LogRecord{0, u"129", u"005", u"辞書編集", u"コール"});
}

void TMainForm::BtankanClick() {
  (void)StartRejectedKanjiEditor(runtime::LogRecord{1, u"110", u"005", u"辞書編集", u"コール"});
}

// Also unticks the national number box. BstartClick reads that box whether or not it is visible,
// so a tick left on a hidden box would still reach the run.
void TMainForm::N3Click() {
  N3->SetChecked(true);
  N4->SetChecked(false);
  CBzeninitial.SetChecked(false);
  CBzeninitial.SetVisible(false);
  Lzeninitial.SetVisible(false);
}

// Shows the box without ticking it; clearing that index remains the person's own choice.
void TMainForm::N4Click() {
  N4->SetChecked(true);
  N3->SetChecked(false);
  CBzeninitial.SetVisible(true);
  Lzeninitial.SetVisible(true);
}

// The skeleton's ManualIsLocal value picks between the manual on the local drive and the one on
// the web server.
void TMainForm::Web1Click() {
  if (Skeleton().Values().ManualIsLocal) {
    (void)shell::Open(kLocalManual, u"open");
  } else {
    (void)shell::Open(runtime::WebServerBase() + u"/Manual41/bx41mkindex.pdf", u"Open");
  }
}

// Handed to RunSuiteProgram by main as the function that creates the program's forms.
void CreateForms(ui::Application& app) { runtime::CreateForms<TMainForm>(app); }

}  // namespace maintenance::index

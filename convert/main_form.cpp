/*
 * Builds the converter's window and answers its clicks, for either of two sources whose
 * differences come from texts_ and the checks of V4(). The handlers call frame_, which runs the
 * conversion steps and gets the window itself for reporting, while state_ carries the results from
 * one click to the next. The order is creation, activation (lending folders, step markers),
 * preparation, first half, second half, and each click that starts a stage enables the button of
 * the next. The busy_ flag ties it together: while it is set, clicks are dropped, activation does
 * nothing and closing is refused.
 */
#include "convert/main_form.h"

#include "convert/core/backup.h"
#include "convert/core/new_arrivals.h"
#include "convert/v32/steps.h"
#include "convert/v4/statistics.h"
#include "convert/v4/steps.h"
#include "platform/fs/drive_map.h"
#include "platform/fs/files.h"
#include "platform/proc/clock.h"
#include "platform/text/search.h"
#include "runtime/web/build_check.h"

namespace convert {
namespace {

// The name under which Launch looks up the command-line rows, so each source has its own set of
// programs to hand over to.
std::u16string_view ProgramOf(Source s) { return s == Source::kV4 ? u"bx41syosiconvert" : u"bx41syosiconvert32"; }

// The window is busy for as long as it lives, also when a step throws.
class BusyScope {
 public:
  // The destructor clears the flag without remembering its former value, so scopes must not be
  // nested: an inner one would end the busy state while the outer step still runs. Helpers such as
  // ResetPart therefore leave the scope to their callers.
  explicit BusyScope(bool& busy) : busy_(busy) { busy_ = true; }
  ~BusyScope() { busy_ = false; }
  // A copy would clear the flag when it dies, before the real scope ends.
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

 private:
  bool& busy_;
};

}  // namespace

// Fills in the steps of the chosen source only. The other pointer stays null, and the constructor
// leaves it so.
ConverterParts DefaultParts(Source source) {
  ConverterParts p;
  p.source = source;
  if (source == Source::kV4) p.v4 = std::make_unique<v4::Steps>();
  else p.v32 = std::make_unique<v32::Steps>();
  p.starts = std::make_unique<ProgramStarts>();
  return p;
}

// Own steps that are missing are replaced by NothingFoundSteps, so the pointer for the window's
// source is not null, while the one for the other source may be. frame_ receives state_ and the
// raw step pointers, and members are initialised in the order of their declaration, so those three
// have to be declared before it.
TMainForm::TMainForm(ui::Application& app, ConverterParts parts)
    : ui::Form(app, u"TMainForm"),
      source_(parts.source),
      texts_(parts.source == Source::kV4 ? kV4Texts : kV32Texts),
      v4_(parts.v4 || parts.source != Source::kV4 ? std::move(parts.v4) : std::make_unique<v4::NothingFoundSteps>()),
      v32_(parts.v32 || parts.source != Source::kV32 ? std::move(parts.v32)
                                                     : std::make_unique<v32::NothingFoundSteps>()),
      starts_(parts.starts ? std::move(parts.starts) : std::make_unique<ProgramStarts>()),
      state_(parts.source),
      frame_(state_, v4_.get(), v32_.get(), *this) {
  // Comes last because the layout reads texts_ and V4() and binds handlers that use the other
  // members.
  LayOut();
}

void TMainForm::Hinted(ui::Control& c, std::u16string_view hint) {
  c.SetHint(std::u16string(hint));
  c.SetShowHint(true);
}

// Places each control and binds its handler. Both sources share the one layout: controls of the
// other source are laid out too and then hidden, so handlers can read them without asking which
// source it is.
void TMainForm::LayOut() {
  SetCaption(u"BibriumV4.1  書誌データコンバート");
  SetBounds(0, 0, 1000, 740);
  SetPosition(ui::FormPosition::kDesktopCenter);
  // The older source shows two more heading lines, the last from 50 to 68, so its panels start at
  // 76 instead of 40.
  const int top = V4() ? 40 : 76;
  Ltop.SetCaption(u"書誌コンバートの実行は必ずメイン端末で実行して下さい。");
  Ltop.SetFontBold(true);
  Ltop.SetBounds(16, 8, 600, 18);
  Ltop2.SetCaption(u"BibriumV3.2データをV4.1データに変換します。");
  Ltop2.SetBounds(16, 30, 600, 18);
  Ltop3.SetCaption(u"間違えてこのメニューを起動した時は、すぐに終了して下さい。");
  Ltop3.SetBounds(16, 50, 600, 18);
  Ltop2.SetVisible(!V4());
  Ltop3.SetVisible(!V4());
  Lkasidiridou.SetCaption(u"◆◆◆");
  // Red stands for lending folders not yet moved. FormActivate turns the mark black once the move
  // is recorded.
  Lkasidiridou.SetFontColor(ui::kRed);
  Lkasidiridou.SetBounds(540, 8, 60, 18);
  Lkasidiridou.SetVisible(V4());
  Lversion.SetCaption(u"バージョン情報");
  Lversion.SetLinkLook(true);
  Lversion.SetBounds(740, 8, 110, 18);
  Lversion.OnClick = [this] { Handle([this] { LversionClick(); }); };
  Lwebmanu.SetCaption(u"WEBマニュアル");
  Lwebmanu.SetLinkLook(true);
  Lwebmanu.SetBounds(860, 8, 110, 18);
  Lwebmanu.OnClick = [this] { Handle([this] { LwebmanuClick(); }); };
  Lkobetukan.SetCaption(u"個別館パネルを表示");
  Lkobetukan.SetLinkLook(true);
  Lkobetukan.SetBounds(610, 8, 130, 18);
  Lkobetukan.OnClick = [this] { Handle([this] { LkobetukanClick(); }); };

  Pkensa.SetBounds(16, top, 440, 470);
  Lkensahead.SetCaption(std::u16string(texts_.kensaHeading));
  Lkensahead.SetFontBold(true);
  Lkensahead.SetBounds(8, 8, 420, 18);
  Lkensanote.SetCaption(std::u16string(texts_.kensaNote));
  Lkensanote.SetWordWrap(true);
  Lkensanote.SetAutoSize(false);
  // 420 is exactly the newer source's note: a few pixels more keep its last two characters on its line.
  Lkensanote.SetBounds(8, 30, 428, 36);
  Bstartkensa.SetCaption(u"コンバートの準備");
  Bstartkensa.SetBounds(8, 70, 200, 30);
  Hinted(Bstartkensa, texts_.hintKensa);
  Bstartkensa.OnClick = [this] { Handle([this] { BstartkensaClick(); }); };
  struct Result {
    ui::Label* value;
    std::u16string_view title;
  };
  // The nine rows start at 112 and step by 22, so the last lies at 288 and ends at 306, just above
  // the combo box at 312. A row added here means moving what follows.
  const Result results[] = {{&Lzentorysum, u"エントリーファイル数："}, {&Lstartznum, u"最小登録番号："},
                            {&Lendznum, u"最大登録番号："},           {&Ltotalzsum, u"書誌データ数："},
                            {&Lkarizsum, u"仮登録データ数："},        {&Llastzn, u"最終登録番号："},
                            {&Ltotalzn, u"総資料数："},
                            {&Lkasizsum, u"貸出中資料数："},          {&Lyoyakuzsum, u"予約中資料数："}};
  int y = 112;
  for (const Result& r : results) {
    // The title's name is the value label's name with its first letter set to L and "title" added:
    // Lzentorysum gives Lzentorysumtitle.
    auto title = std::make_unique<ui::Label>(&Pkensa, u"L" + r.value->Name().substr(1) + u"title");
    title->SetCaption(std::u16string(r.title));
    title->SetBounds(16, y, 180, 18);
    r.value->SetCaption(std::u16string(kNotRun));
    r.value->SetBounds(200, y, 220, 18);
    // The form has to keep these labels. Without the move into resultTitles each would be
    // destroyed at the end of its pass through the loop.
    resultTitles.push_back(std::move(title));
    y += 22;
  }
  Lkaritouroku.SetCaption(u"仮登録番号：");
  Lkaritouroku.SetBounds(16, 316, 120, 18);
  CBkaritourokuZN.SetStyle(ui::ComboStyle::kDropDownList);
  CBkaritourokuZN.SetBounds(140, 312, 160, 24);
  Bsavekaritouroku.SetCaption(u"リスト保存");
  Bsavekaritouroku.SetBounds(310, 310, 110, 28);
  Bsavekaritouroku.OnClick = [this] { Handle([this] { BsavekaritourokuClick(); }); };
  Lsintyaku.SetCaption(u"(新着資料数：)");
  Lsintyaku.SetBounds(16, 356, 120, 18);
  CBsintyaku.SetBounds(140, 352, 160, 24);
  Hinted(CBsintyaku, u"V4.1に移行する新着データ数を指定します。V4での新着データが多い場合は、適宜変換数を指定してください。");
  // The older source's school boxes take this place.
  Lsintyakunote.SetCaption(u"新着データの集計値が大きすぎる場合は、５００件程度を移行することを推奨します。");
  Lsintyakunote.SetWordWrap(true);
  Lsintyakunote.SetAutoSize(false);
  Lsintyakunote.SetBounds(16, 382, 410, 36);
  Lsintyakunote.SetVisible(V4());
  Lschool.SetCaption(u"学校番号・学校名・学年数・組数・人数：");
  Lschool.SetBounds(16, 392, 400, 18);
  struct SchoolBox {
    ui::Edit* edit;
    int x, width;
    std::u16string_view hint;
  };
  const SchoolBox boxes[] = {
      {&Eschnum, 16, 50, u"3桁の学校番号（館番号）が必要です。半角数値で指定します。"},
      {&Eschname, 72, 180, u"学校名（館名）が必要です。"},
      {&Egr, 258, 50, u"学年数が必要です。半角数値で指定します。"},
      {&Ecl, 314, 50, u"1学年の最大組数が必要です。半角数値で指定します。"},
      {&Ecn, 370, 50, u"1クラスの最大人数が必要です。半角数値で指定します。"}};
  // Hidden for the newer source, whose note on new arrivals lies in the same place. BconvertClick
  // reads the boxes either way.
  for (const SchoolBox& b : boxes) {
    b.edit->SetBounds(b.x, 414, b.width, 24);
    Hinted(*b.edit, b.hint);
    b.edit->SetVisible(!V4());
  }
  Lschool.SetVisible(!V4());

  Pkaisi.SetBounds(472, top, 496, 470);
  // Panel and start button are both off until the inspection has run. BstartkensaClick turns on
  // the two together.
  Pkaisi.SetEnabled(false);
  Lkaisihead.SetCaption(u"V4.1データにに変換して記録します。");
  Lkaisihead.SetFontBold(true);
  Lkaisihead.SetBounds(8, 8, 480, 18);
  Bconvert.SetCaption(u"コンバートの開始");
  Bconvert.SetBounds(8, 30, 200, 30);
  Bconvert.SetEnabled(false);
  Hinted(Bconvert, texts_.hintConvert);
  Bconvert.OnClick = [this] { Handle([this] { BconvertClick(); }); };
  const std::u16string_view colon = V4() ? u"" : u"：";
  struct Row {
    ui::Label *title, *status;
    std::u16string_view text;
    int y;
  };
  const Row rows[] = {{&Lforders, &LfordersOK, u"フォルダーの作成", 70},
                      {&Lkihon, &LkihonOK, u"基本データ変換", 94},
                      {&Lsyosi, &LsyosiOK, u"書誌データ変換", 118},
                      {&Lsintyakurow, &LsintyakuOK, u"新着データ変換", 142},
                      {&Lsaitouroku, &LsaitourokuOK, u"再登録データ変換", 166},
                      {&Lztoukei, &LztoukeiOK, u"蔵書統計集計", 190},
                      {&Luser, &LuserOK, u"利用者データ変換", 230},
                      {&Lkasidasi, &LkasidasiOK, u"貸出データ変換", 254},
                      {&Lkasikiroku, &LkasikirokuOK, u"貸出記録変換", 278},
                      {&Lktoukei, &LktoukeiOK, u"貸出統計変換", 330}};
  // The captions written here are also the stored status of each row: Status() reads the text back
  // from the label.
  for (const Row& r : rows) {
    r.title->SetCaption(std::u16string(r.text) + std::u16string(colon));
    r.title->SetBounds(16, r.y, 170, 18);
    r.status->SetCaption(std::u16string(kNotRun));
    r.status->SetBounds(190, r.y, 160, 18);
  }
  BkeizokuOK.SetCaption(u"作業継続");
  BkeizokuOK.SetBounds(360, 224, 128, 28);
  // Enabled by BconvertClick when the first half has returned, so the second half cannot be
  // started before it.
  BkeizokuOK.SetEnabled(false);
  Hinted(BkeizokuOK, texts_.hintKeizoku);
  BkeizokuOK.OnClick = [this] { Handle([this] { BkeizokuOKClick(); }); };
  CBkasitoukeiNo.SetCaption(u"貸出統計はコンバートしない");
  CBkasitoukeiNo.SetBounds(16, 304, 300, 20);
  Hinted(CBkasitoukeiNo, u"V4の貸出統計に問題がある場合は、ここにチェックを付けてコンバートを行わないことを推奨します。");
  Lkasikekka.SetCaption(u"オーバーフロウ確認");
  Lkasikekka.SetLinkLook(true);
  Lkasikekka.SetBounds(360, 330, 128, 18);
  Hinted(Lkasikekka, u"統計データにオーバーフローがある場合、統計集計時に制限を設けて再集計して下さい。");
  Lkasikekka.OnClick = [this] { Handle([this] { LkasikekkaClick(); }); };
  Lv32note.SetCaption(u"V3.2貸出統計データは、変換できません。貸出記録データから再集計して下さい。");
  Lv32note.SetWordWrap(true);
  Lv32note.SetAutoSize(false);
  Lv32note.SetBounds(16, 304, 470, 40);
  // The note for the older source covers the place of the statistics check box and the statistics
  // row, so one or the other must be hidden.
  if (V4()) {
    Lv32note.SetVisible(false);
  } else {
    // The older source has no re-registration list and no statistics.
    for (ui::Control* c : std::initializer_list<ui::Control*>{&Lsaitouroku, &LsaitourokuOK, &Lktoukei, &LktoukeiOK,
                                                               &CBkasitoukeiNo, &Lkasikekka})
      c->SetVisible(false);
    // The label is hidden, but Status() reads its caption and so reports this row as not converted
    // rather than not run.
    LktoukeiOK.SetCaption(std::u16string(kNotConverted));
  }
  Bmkindex.SetCaption(u"書誌インデックス作成");
  Bmkindex.SetBounds(8, 356, 200, 28);
  Hinted(Bmkindex, u"外部プログラム｛書誌インデックス作成｝を実行します。インデックス作成は、後でV4.1メニューでも実行できます。");
  Bmkindex.OnClick = [this] { Handle([this] { BmkindexClick(); }); };
  LindexOK.SetCaption(std::u16string(kNotRun));
  LindexOK.SetBounds(220, 362, 160, 18);
  Lindexnote.SetCaption(
      u"蔵書数が多いと処理に時間がかかります。その場合はインデックスを作成せず、後でV4.1メニューから実行することを推奨します。");
  Lindexnote.SetWordWrap(true);
  Lindexnote.SetAutoSize(false);
  Lindexnote.SetBounds(8, 390, 480, 36);
  Lmsg.SetCaption(std::u16string(kMsgIdle));
  Lmsg.SetBounds(8, 430, 480, 18);
  PBconvert.SetBounds(8, 450, 480, 14);
  PBconvert.SetVisible(false);

  // The panels are 470 high and 8 pixels follow: 518 for the newer source, 554 for the older.
  const int below = top + 478;
  Lkanryou.SetCaption(std::u16string(kKanryouAtStart));
  Lkanryou.SetWordWrap(true);
  Lkanryou.SetAutoSize(false);
  Lkanryou.SetBounds(16, below, 952, 40);
  Lkanryou.SetVisible(false);
  LayOutLibraryPanel(top);
  kasikekka.LayOut(top);
  kasikekka.LclosePktoukei.OnClick = [this] { Handle([this] { LclosePktoukeiClick(); }); };
  {
    v4::StatisticsPanel& k = kasikekka;
    // The position in this table gives the part number, 1 to 4. RecountClick names the parts in
    // the same order for the log, so the two tables must be changed together.
    const std::pair<ui::Label*, ui::Button*> parts[] = {
        {&k.Lkasibook, &k.BresetKT1}, {&k.Lkasidaynum, &k.BresetKT2}, {&k.LkasikozinN, &k.BresetKT3},
        {&k.LkasikozinZ, &k.BresetKT4}};
    for (int32_t part = 1; part <= 4; ++part) {
      // The part is captured by value, because the loop variable no longer exists when the click
      // comes.
      parts[part - 1].first->OnClick = [this, part] { Handle([this, part] { RecountClick(part); }); };
      parts[part - 1].second->OnClick = [this, part] { Handle([this, part] { ResetClick(part); }); };
    }
  }
  Llogs.SetCaption(u"作業ログ：");
  Llogs.SetBounds(16, below + 54, 80, 18);
  CBlogs.SetStyle(ui::ComboStyle::kDropDownList);
  CBlogs.SetDropDownCount(20);
  CBlogs.SetBounds(100, below + 50, 740, 24);
  Hinted(CBlogs, u"コンバート作業の経過を記録します。");
  Bsavelogs.SetCaption(u"ログ保存");
  Bsavelogs.SetBounds(852, below + 48, 116, 28);
  Bsavelogs.OnClick = [this] { Handle([this] { BsavelogsClick(); }); };
  Lbkup.SetCaption(u"バックアップ結果");
  Lbkup.SetBounds(16, below + 92, 500, 18);
  Lbkup.SetVisible(false);
  BBclose.SetCaption(u"閉じる");
  BBclose.SetBounds(868, below + 86, 100, 30);
  // Not sent through Handle: FormCloseQuery does its own check of busy_.
  BBclose.OnClick = [this] { Close(); };
  // An unseen label that keeps the folder the program was started in. Handlers return to that
  // folder before work that depends on the current one, and Launch passes it on.
  Lsyspath.SetVisible(false);
  SBhelp.SetAutoHint(true);
  SBhelp.SetBounds(0, ClientHeight() - 20, ClientWidth(), 20);

  // Covers exactly the area of the two step panels (16 to 968). It goes away when the person
  // declines the backup or when one has been made.
  Pbkup.SetBounds(16, top, 952, 470);
  Lbkuptitle.SetCaption(std::u16string(texts_.backupTitle));
  Lbkuptitle.SetFontBold(true);
  Lbkuptitle.SetBounds(24, 24, 900, 18);
  Lbkupnote.SetCaption(std::u16string(texts_.backupNote));
  Lbkupnote.SetWordWrap(true);
  Lbkupnote.SetAutoSize(false);
  Lbkupnote.SetBounds(24, 56, 900, 36);
  Lbkupmedia.SetCaption(std::u16string(texts_.backupMedia));
  Lbkupmedia.SetWordWrap(true);
  Lbkupmedia.SetAutoSize(false);
  Lbkupmedia.SetBounds(24, 96, 900, 40);
  Lbkupspace.SetCaption(std::u16string(texts_.backupSpace));
  Lbkupspace.SetBounds(24, 144, 900, 18);
  Lbkdrive.SetCaption(u"バックアップ先ドライブ：");
  Lbkdrive.SetBounds(24, 190, 180, 18);
  CBbkdrive.SetStyle(ui::ComboStyle::kDropDownList);
  CBbkdrive.SetBounds(210, 186, 100, 24);
  CBbkdrive.OnClick = [this] { Handle([this] { CBbkdriveClick(); }); };
  Bgetdrive.SetCaption(u"ドライブを再取得");
  Bgetdrive.SetBounds(320, 184, 160, 28);
  Bgetdrive.OnClick = [this] { Handle([this] { BgetdriveClick(); }); };
  CBbkupOK.SetCaption(u"Bibriumシステムフォルダーもコピー");
  CBbkupOK.SetBounds(24, 230, 400, 20);
  Bbkupexe.SetCaption(u"バックアップしてコンバートを実行");
  Bbkupexe.SetBounds(24, 270, 300, 32);
  // Waits for a click in the drive list, so that a backup is not started before a drive was looked
  // at.
  Bbkupexe.SetEnabled(false);
  Bbkupexe.OnClick = [this] { Handle([this] { BbkupexeClick(); }); };
  LbkupNO.SetCaption(u"バックアップしないでコンバートを実行");
  LbkupNO.SetLinkLook(true);
  LbkupNO.SetBounds(24, 326, 400, 18);
  LbkupNO.OnClick = [this] { Handle([this] { LbkupNOClick(); }); };

  SDfile.SetDefaultExt(u"csv");
  SDfile.SetFilter(u"CSVファイル|*.csv|Textファイル|*.txt");
}

// Each click but the close button's comes through here. A click that arrives while a step runs is
// lost, not queued, so it cannot start a second step on the same state_ when the first one lets
// messages through.
void TMainForm::Handle(const std::function<void()>& fn) {
  if (busy_) return;
  fn();
}

// The newest line shows in the box.
void TMainForm::Log(std::u16string_view line) { CBlogs.SetItemIndex(CBlogs.AddItem(std::u16string(line))); }

// The row's number is the index, without a range check, so this table must keep the order of the
// Row values. A new row needs its label at the same position.
ui::Label& TMainForm::StatusLabel(Row row) {
  ui::Label* labels[] = {&LfordersOK, &LkihonOK,   &LsyosiOK,   &LsintyakuOK,   &LsaitourokuOK, &LztoukeiOK,
                         &LuserOK,    &LkasidasiOK, &LkasikirokuOK, &LktoukeiOK, &LindexOK};
  return *labels[static_cast<size_t>(row)];
}

// The cast lets the const reader share the one table of labels. It only reads the caption, so
// nothing is changed through it.
std::u16string TMainForm::Status(Row row) const { return const_cast<TMainForm*>(this)->StatusLabel(row).Caption(); }

// The steps run inside a click handler, before control returns to the message loop, so the label
// is repainted here instead of waiting for the step to end.
void TMainForm::SetStatus(Row row, std::u16string_view text) {
  ui::Label& l = StatusLabel(row);
  l.SetCaption(text);
  l.Repaint();
}

void TMainForm::SetMessage(std::u16string_view text) {
  Lmsg.SetCaption(text);
  Lmsg.Repaint();
}

void TMainForm::SetHourglass(bool on) { App().SetScreenCursor(on ? ui::Cursor::kHourGlass : ui::Cursor::kDefault); }

// Starts a new bar. A negative maximum, such as -1, becomes 0, and the position goes back to 0
// before the bar is shown, so the end of the previous run does not flash up.
void TMainForm::ShowRange(int32_t maximum) {
  PBconvert.SetMax(maximum < 0 ? 0 : maximum);
  PBconvert.SetPosition(0);
  PBconvert.SetVisible(true);
  PBconvert.Repaint();
}

// The maximum is set before the position. With an old range of 100 and a call for 150 of 200, the
// position would otherwise lie outside the range at the moment it is set. The bar is not made
// visible here; ShowRange does that.
void TMainForm::SetProgress(int32_t position, int32_t maximum) {
  if (maximum != PBconvert.Max()) PBconvert.SetMax(maximum);
  PBconvert.SetPosition(position);
  PBconvert.Repaint();
}

void TMainForm::RepaintWindow() {
  Pkensa.Repaint();
  Pkaisi.Repaint();
}

// The items are added to those already in the box, not put in their place. The text set last is
// the proposal, and BconvertClick parses whatever the box holds then.
void TMainForm::AddNewArrivalChoices(const NewArrivalChoices& choices) {
  for (const std::u16string& item : choices.items) CBsintyaku.AddItem(item);
  CBsintyaku.SetText(choices.text);
}

// Shows what the inspection left in state_, so it belongs after frame_.Inspect(). The last
// registration number and the total of items are not touched: FormCreate has filled them in. The
// older source has no count of entry files and its label keeps the text for not run.
void TMainForm::ShowCatalogueCounts() {
  const RunState::CatalogueCounts& k = state_.catalogue;
  if (V4()) Lzentorysum.SetCaption(text::IntToText(k.entryFiles));
  Lstartznum.SetCaption(text::IntToText(k.lowest));
  Lendznum.SetCaption(text::IntToText(k.highest));
  Ltotalzsum.SetCaption(text::IntToText(k.keys));
  Lkarizsum.SetCaption(text::IntToText(k.provisional));
  Lkasizsum.SetCaption(text::IntToText(state_.lending.onLoan));
  Lyoyakuzsum.SetCaption(text::IntToText(state_.lending.reserved));
}

void TMainForm::FormCreate() {
  Lsyspath.SetCaption(fs::CurrentDirectory());
  Log(texts_.open);
  frame_.Start(proc::TheClock().Now());
  // Without a base record the two labels keep the text for not run, instead of showing zeros that
  // look like a result.
  if (state_.catalogue.baseRead) {
    Llastzn.SetCaption(text::IntToText(state_.catalogue.lastRegistration));
    Ltotalzn.SetCaption(text::IntToText(state_.catalogue.totalItems));
  }
  ShowLibraryLists();
  // The older source lists its backup drives once, here. The newer one does so on each activation.
  if (!V4()) {
    Eschnum.SetText(state_.SchoolNumberText);
    Eschname.SetText(state_.SchoolName);
    Egr.SetText(text::IntToText(state_.YearsKept));
    Ecl.SetText(text::IntToText(state_.Classes));
    Ecn.SetText(text::IntToText(state_.Students));
    ListBackupDrives();
  }
}

// Can run many times, so it reads the folders and markers from the disk afresh. It does nothing
// during a step, whose files are half written, nor once the program is ending, which would put the
// question about the move again.
void TMainForm::FormActivate() {
  if (busy_ || ending_) return;
  LfordersOK.SetCaption(std::u16string(TargetFoldersPresent() ? kDone : kFoldersMissing));
  // The newer source cannot go on until the lending folders have been moved. A "no" or a failed
  // move ends the program, and since a failed move writes no kasi_dir_idou.txt, the next start
  // asks again.
  if (V4() && CheckLendingFoldersMoved() < 0) {
    if (App().MessageBox(kMoveQuestion, kMoveCaption, ui::Buttons::kYesNo, ui::Icon::kQuestion) != ui::Answer::kYes) {
      ending_ = true;
    } else {
      int rc;
      {
        // The inner block ends the busy state and the hourglass before the failure messages
        // appear.
        BusyScope busy(busy_);
        ui::BusyCursor cursor(App());
        rc = MoveLendingFolders(state_.ConversionDate, [this](std::u16string_view l) { Log(l); });
      }
      if (rc < 0) {
        App().ShowMessage(kMoveFailed);
        App().ShowMessage(kMoveFailedCause);
        ending_ = true;
      }
    }
    // The rest of the activation still runs; the program ends after it.
    if (ending_) App().Terminate(0);
  }
  // Asks the disk again instead of using rc, so the mark turns black both after a move made just
  // now and after one from an earlier run.
  if (V4() && CheckLendingFoldersMoved() == 0) Lkasidiridou.SetFontColor(ui::kBlack);
  bool index = false;
  // The return value tells whether the steps are complete, and index comes back through the
  // reference. It only chooses between the two closing texts; a lacking index does not make the
  // conversion incomplete.
  const bool allDone = frame_.ScanMarkers(index);
  if (allDone) {
    Lkanryou.SetCaption(std::u16string(index ? kKanryouAll : kKanryouAllButIndex));
    Pkobetukan.SetVisible(false);
    Lkanryou.SetVisible(true);
    // Makes the next click on the preparation button offer the deletion of the converted data
    // instead of inspecting.
    state_.AllStepsDone = 1;
  }
  if (V4()) ListBackupDrives();
}

void TMainForm::FormCloseQuery(bool& canClose) {
  // A step cannot be stopped half-way: the close is refused without a word.
  if (busy_) {
    canClose = false;
    return;
  }
  // After a refused or failed move the window closes without the log line and without handing over
  // to another program.
  if (ending_) return;
  Log(texts_.close);
  (void)fs::SetCurrentDirectory(Lsyspath.Caption());
  // The index build reserved by BmkindexClick takes place here: the row "close-index" is launched
  // in place of "close".
  if (state_.IndexBuildReserved == 1) {
    Log(kLogIndexCall);
    (void)Launch(u"close-index", false);
  } else {
    (void)Launch(u"close", false);
  }
  // A hand-over that could not start lets the program end.
}

// Finds the row for this program and occasion and starts it in the starting folder. No row gives
// -1, as a result and not an exception, so the closing code can ignore it. With wait set the
// request also carries this window; otherwise it has none.
int TMainForm::Launch(std::u16string_view when, bool wait) {
  const runtime::CommandLineRow* row = runtime::FindCommandLine(ProgramOf(source_), when);
  if (!row) return -1;
  const std::u16string directory = Lsyspath.Caption();
  return starts_->Launch(*row, runtime::LaunchRequest{.startDirectory = directory, .window = wait ? this : nullptr});
}

// Has two uses. After a complete conversion the first click offers the deletion, opens the library
// panel and clears AllStepsDone; the second click then inspects. If the library panel is already
// open, or steps are still to be done, the first click inspects at once.
void TMainForm::BstartkensaClick() {
  if (state_.AllStepsDone == 1 && !Pkobetukan.Visible()) {
    // Hidden before the offer, because OfferDeletion may show the same label again with its
    // refusal.
    Lkanryou.SetVisible(false);
    OfferDeletion();
    Pkobetukan.SetVisible(true);
    state_.AllStepsDone = 0;
    App().ShowMessage(kNeedKobetukan);
    return;
  }
  {
    // The block ends before the message, so the person reads it with the normal cursor and an idle
    // window.
    BusyScope busy(busy_);
    ui::BusyCursor cursor(App());
    Lkanryou.SetCaption(std::u16string(kKanryouAfterInspection));
    Lkanryou.SetVisible(false);
    // Must come before the two display steps below: they copy out of state_ what the inspection
    // put there.
    frame_.Inspect();
    CBkaritourokuZN.SetItems(state_.CBkaritourokuZN);
    ShowCatalogueCounts();
    // No handler here enables the button again, so one window inspects once.
    Bstartkensa.SetEnabled(false);
  }
  App().ShowMessage(texts_.ready);
  Pkaisi.SetEnabled(true);
  Bconvert.SetEnabled(true);
}

// The same plan object feeds the questions and the deletion, so the folders removed come from the
// list the person agreed to. No folders means no question at all.
void TMainForm::OfferDeletion() {
  const DeletionPlan plan = PlanDeletion(source_);
  if (plan.folders.empty()) return;
  if (!plan.mainTerminal) {
    // The live catalogue of a school is removed from its main terminal only.
    Log(kLogDeleteRefused);
    Lkanryou.SetCaption(std::u16string(kDeleteNotMain));
    Lkanryou.SetVisible(true);
    App().ShowMessage(kDeleteNotMain);
    return;
  }
  auto yes = [this](std::u16string_view question) {
    return App().MessageBox(question, kDeleteCaption, ui::Buttons::kYesNo, ui::Icon::kQuestion) == ui::Answer::kYes;
  };
  // The second question comes only after a "yes" to the first and only when the catalogue was used
  // since the conversion. One "no" keeps everything: with usedSince false a single "yes" is
  // enough, with it true two are needed.
  if (!yes(DeletionQuestion(plan)) || (plan.usedSince && !yes(DeletionSecondQuestion(plan)))) {
    Log(kLogDeleteKept);
    return;
  }
  int rc;
  {
    BusyScope busy(busy_);
    ui::BusyCursor cursor(App());
    rc = DeleteConvertedData(plan, [this](std::u16string_view l) { Log(l); });
  }
  // The row tells the folders as they are now.
  LfordersOK.SetCaption(std::u16string(TargetFoldersPresent() ? kDone : kFoldersMissing));
  // Told after the folder row was refreshed, since a failed deletion may have removed some of the
  // folders already.
  if (rc != 0) App().ShowMessage(kDeleteFailed);
}

// The count is checked before anything else, so a bad entry changes neither state_ nor the
// buttons, and the person can correct it and click again.
void TMainForm::BconvertClick() {
  const std::optional<int32_t> count = ParseNewArrivalCount(CBsintyaku.Text());
  if (!count) {
    App().ShowMessage(kBadNewArrivalCount);
    return;
  }
  // The basic-data step of the older source reads the school boxes.
  state_.schoolBoxes = {Eschnum.Text(), Eschname.Text(), Egr.Text(), Ecl.Text(), Ecn.Text()};
  BusyScope busy(busy_);
  ui::BusyCursor cursor(App());
  frame_.FirstHalf(*count);
  BkeizokuOK.SetEnabled(true);
}

// Runs what the first half left over. The argument tells the frame to leave out the lending
// statistics: true for the older source whatever the box says, and for the newer one when the box
// is checked.
void TMainForm::BkeizokuOKClick() {
  BusyScope busy(busy_);
  ui::BusyCursor cursor(App());
  // The statistics' day lists go to the working folder.
  (void)fs::SetCurrentDirectory(Lsyspath.Caption());
  frame_.SecondHalf(!V4() || CBkasitoukeiNo.Checked());
  if (V4()) ShowStatisticsMaxima();
}

v4::LendingStatistics& TMainForm::Statistics() {
  auto* steps = dynamic_cast<v4::Steps*>(v4_.get());
  return steps ? steps->Statistics() : ownStatistics_;
}

// Walks the kinds from 0 to kStatisticsKinds - 1, so the index into maxima and the enumeration
// value must stay the same number.
void TMainForm::ShowStatisticsMaxima() {
  const v4::LendingStatistics& s = Statistics();
  for (int k = 0; k < v4::kStatisticsKinds; ++k) {
    ui::Label& l = kasikekka.Value(static_cast<v4::StatisticsKind>(k));
    l.SetCaption(text::IntToText(s.maxima[static_cast<size_t>(k)]));
    l.Repaint();
  }
}

void TMainForm::LkasikekkaClick() { kasikekka.Pkasikekka.SetVisible(true); }

void TMainForm::LclosePktoukeiClick() { kasikekka.Pkasikekka.SetVisible(false); }

// Recounts one part with the limits from the panel: it stores a limit for each kind of the part,
// removes the part's files, runs the step for that part alone and shows the new maxima. The step
// is called through v4_, which is null for the older source; there the link that opens the panel
// is hidden.
void TMainForm::RecountClick(int32_t part) {
  constexpr std::u16string_view kNames[] = {u"kasibook", u"kasidaynum", u"kasikozinN", u"kasikozinZ"};
  const std::vector<v4::StatisticsKind> kinds = v4::StatisticsPanel::KindsOf(part);
  // Has to come before kNames is read, where part - 1 is the index.
  if (kinds.empty()) return;
  v4::LendingStatistics& stats = Statistics();
  std::u16string line = u"◆閾値を設定して再集計/" + std::u16string(kNames[part - 1]);
  for (v4::StatisticsKind k : kinds) {
    kasikekka.Value(k).SetCaption(u"");
    int32_t limit = v4::LimitOf(kasikekka.Limit(k).Text());
    // A limit of 0 means that the box gave none, and the default for that kind is used. The value
    // in force, not the text typed, goes to the thresholds and the log: limits of 500 and 300 end
    // the line with "/500/300".
    if (limit == 0) limit = v4::LimitFor(v4::kRecountDefaults, k);
    v4::LimitFor(stats.thresholds, k) = limit;
    line += u"/" + text::IntToText(limit);
  }
  StepResult r;
  {
    BusyScope busy(busy_);
    ui::BusyCursor cursor(App());
    Log(line);
    // A part recounted starts from no files of its own.
    const int reset = ResetPart(part);
    (void)fs::SetCurrentDirectory(Lsyspath.Caption());
    StepContext c = frame_.Context();
    r = v4_->ConvertLendingStatistics(c, part);
    // A failed removal turns a successful recount into a failure, since old files may have been
    // counted in. If the recount failed itself, its own code is kept for the log.
    if (reset != 0 && !r.failed) r = {reset, true};
    if (r.failed) Log(std::u16string(kLogStepFailed) + text::IntToText(r.value));
    ShowStatisticsMaxima();
  }
  App().ShowMessage(r.failed ? u"再集計できませんでした！" : u"再集計しました。");
}

// Returns 0 or the code of the failed removal. A part number that is not known removes nothing and
// counts as success. Opens no busy scope; both callers have one.
int TMainForm::ResetPart(int32_t part) {
  switch (part) {
    case v4::kBookPart: return v4::ResetBookLoanStats(state_);
    case v4::kDailyPart: return v4::ResetDailyLoanStats(state_);
    case v4::kYearlyPart: return v4::ResetUserYearLoanStats(state_);
    case v4::kOutstandingPart: return v4::ResetUserOutstandingLoans(state_);
    default: return 0;
  }
}

void TMainForm::ResetClick(int32_t part) {
  int rc;
  {
    BusyScope busy(busy_);
    ui::BusyCursor cursor(App());
    rc = ResetPart(part);
  }
  // A removal that failed is not reported as done.
  App().ShowMessage(rc == 0 ? u"削除しました。" : u"削除できませんでした！");
}

// Builds nothing yet. It records the wish and tells the person, and FormCloseQuery starts the
// index program when the window closes.
void TMainForm::BmkindexClick() {
  state_.IndexBuildReserved = 1;
  Log(kLogIndexReserved);
  LindexOK.SetCaption(std::u16string(kReserved));
  Lkanryou.SetCaption(std::u16string(kKanryouIndexReserved));
  Lkanryou.SetVisible(true);
  Lmsg.SetCaption(std::u16string(kMsgMigrated));
  Lmsg.Repaint();
}

// Ties each code table to its five controls, so that the layout and the click handlers can share
// one loop. The order of the rows is the order of the columns on the screen. The pointers lead to
// members of the form, and the list is made anew on each call.
std::vector<TMainForm::CodeListControls> TMainForm::CodeLists() {
  return {{CodeTable::kShop, &Lmise, &LBmise, &Emise, &Baddmise, &Bdelmise},
          {CodeTable::kHimoku, &Lhimoku, &LBhimoku, &Ehimoku, &Baddhimoku, &Bdelhimoku},
          {CodeTable::kUkeire, &Lusyubetu, &LBusyubetu, &Eusyubetu, &Baddusyubetu, &Bdelusyubetu},
          {CodeTable::kSiryou, &Lssyubetu, &LBssyubetu, &Essyubetu, &Baddssyubetu, &Bdelssyubetu},
          {CodeTable::kSyozoku, &Lsyozoku, &LBsyozoku, &Esyozoku, &Baddsyozoku, &Bdelsyozoku},
          {CodeTable::kBetu, &Lbetu, &LBbetu, &Ebetu, &Baddbetu, &Bdelbetu},
          {CodeTable::kTana, &Ltana, &LBtana, &Etana, &Baddtana, &Bdeltana}};
}

void TMainForm::LayOutLibraryPanel(int top) {
  // Over the step panels, under the backup panel.
  Pkobetukan.SetBounds(16, top, 952, 470);
  Lkobetukanhead.SetCaption(u"◇コンバートで使用する個別館情報");
  Lkobetukanhead.SetFontBold(true);
  Lkobetukanhead.SetBounds(8, 8, 600, 18);
  LclosePkobetu.SetCaption(u"このパネルを閉じる");
  LclosePkobetu.SetLinkLook(true);
  LclosePkobetu.SetBounds(800, 8, 140, 18);
  LclosePkobetu.OnClick = [this] { Handle([this] { Pkobetukan.SetVisible(false); }); };
  Lkobetukannote.SetCaption(
      u"データコンバート実行時に、個別館情報をコードに置き換える為に利用します。"
      u"コードに変換できない場合は、テキスト情報のみが保存されます。");
  Lkobetukannote.SetWordWrap(true);
  Lkobetukannote.SetAutoSize(false);
  Lkobetukannote.SetBounds(8, 30, 936, 36);
  Lkobetukanwarn.SetCaption(u"不足する個別館情報は、コンバート開始前に追加しておいて下さい。");
  Lkobetukanwarn.SetFontColor(ui::kRed);
  Lkobetukanwarn.SetBounds(8, 68, 936, 18);
  Lkobetukanform.SetCaption(V4() ? u"追加する個別館情報のデータ形式は、[コード番号] [コンマ] [個別館データ]　です。"
                                 : u"追加する個別館情報のデータ形式は、[コード番号][コンマ][個別館データ]　です。");
  Lkobetukanform.SetBounds(8, 90, 936, 18);
  Lkobetukanform2.SetCaption(u"コード番号････半角数字」（重複不可）　　コンマ････半角コンマ　　個別館データ････全角");
  Lkobetukanform2.SetBounds(8, 110, 936, 18);
  // Indexed by the value of CodeTable, not by the position in CodeLists(), which has another
  // order: there the shops come first, here second.
  constexpr std::u16string_view kCaptions[] = {u"支出費目：", u"書店：", u"受入種別：", u"資料種別：",
                                               u"所属：", u"別置：", u"書棚："};
  int x = 8;
  for (const CodeListControls& c : CodeLists()) {
    const CodeTable t = c.table;
    // The older version has no acquisition types: that list is never shown.
    const bool shown = V4() || t != CodeTable::kUkeire;
    c.caption->SetCaption(std::u16string(kCaptions[static_cast<size_t>(t)]));
    c.caption->SetBounds(x, 134, 126, 18);
    c.list->SetBounds(x, 154, 126, 150);
    Hinted(*c.list, u"不用な項目は、クリックして選択し、＜削除＞ボタンで削除して下さい。");
    c.list->OnClick = [this, t] { Handle([this, t] { ListClick(t); }); };
    c.edit->SetBounds(x, 308, 126, 24);
    Hinted(*c.edit, V4() ? u"情報を入力する時は、リストのデータを参考にして、半角・全角を手動で切り替えて入力して下さい。"
                         : u"情報を入力する時は、半角・全角を手動で切り替えて入力して下さい。");
    c.add->SetCaption(u"追加");
    c.add->SetBounds(x, 336, 60, 26);
    Hinted(*c.add, u"テキストボックスに入力した項目を、リストに追加します。");
    c.add->OnClick = [this, t] { Handle([this, t] { AddClick(t); }); };
    c.del->SetCaption(u"削除");
    c.del->SetBounds(x + 66, 336, 60, 26);
    // Nothing is selected yet. ListClick enables the button when an entry that may go is chosen.
    c.del->SetEnabled(false);
    Hinted(*c.del, u"選択した項目を削除します。");
    c.del->OnClick = [this, t] { Handle([this, t] { DelClick(t); }); };
    for (ui::Control* k : {static_cast<ui::Control*>(c.caption), static_cast<ui::Control*>(c.list),
                           static_cast<ui::Control*>(c.edit), static_cast<ui::Control*>(c.add),
                           static_cast<ui::Control*>(c.del)})
      k->SetVisible(shown);
    // A hidden list takes no column, so the next one moves into its place. Seven lists start at 8
    // to 806 and end at 932, inside the panel's 952; with six the last starts at 673.
    if (shown) x += 133;
  }
  BlistupKobetu.SetCaption(u"個別館データを検索");
  BlistupKobetu.SetBounds(8, 372, 160, 28);
  BlistupKobetu.OnClick = [this] { Handle([this] { BlistupKobetuClick(); }); };
  LlistupKobetu.SetCaption(
      u"旧バージョンのデータを検査して、画面のデータにリストされていない個別館データを自動的に追加します。");
  LlistupKobetu.SetBounds(176, 372, 768, 18);
  PGBkobetu.SetBounds(176, 392, 600, 10);
  PGBkobetu.SetVisible(false);
  PaddListexp.SetBounds(8, 404, 936, 62);
  PaddListexp.SetVisible(false);
  LaddListexp.SetCaption(u"検査により個別館データが追加された場合、リストを確認して、不要なデータがあれば削除して下さい。");
  LaddListexp.SetBounds(4, 4, 600, 18);
  LaddListexp2.SetCaption(u"このパネルを閉じる前に、追加された個別館データを保存して下さい。");
  LaddListexp2.SetBounds(4, 26, 600, 18);
  BsaveNewKobetu.SetCaption(u"個別館データを保存");
  BsaveNewKobetu.SetBounds(610, 2, 160, 28);
  BsaveNewKobetu.OnClick = [this] { Handle([this] { BsaveNewKobetuClick(); }); };
  CBkobetukanMiss.SetStyle(ui::ComboStyle::kDropDownList);
  CBkobetukanMiss.SetBounds(610, 34, 260, 24);
  CBkobetukanMiss.SetVisible(V4());
  LkobetukanMiss.SetCaption(u"保存");
  LkobetukanMiss.SetLinkLook(true);
  LkobetukanMiss.SetBounds(880, 38, 50, 18);
  LkobetukanMiss.SetVisible(V4());
  LkobetukanMiss.OnClick = [this] { Handle([this] { LkobetukanMissClick(); }); };
}

// Needed after each change made to the lists as a whole. The delete buttons go off because a
// selection made before may no longer point at the same entry.
void TMainForm::ShowLibraryLists() {
  for (const CodeListControls& c : CodeLists()) {
    c.list->SetItems(state_.lists.Shown(c.table));
    c.del->SetEnabled(false);
  }
  CBkobetukanMiss.SetItems(state_.lists.needsEdit);
}

// The list is read back from state_ after the addition, so it shows what was really taken in. The
// edit box is emptied in either case and gets the focus for the next entry.
void TMainForm::AddClick(CodeTable table) {
  for (const CodeListControls& c : CodeLists()) {
    if (c.table != table) continue;
    state_.lists.Add(table, c.edit->Text());
    c.list->SetItems(state_.lists.Shown(table));
    c.del->SetEnabled(false);
    c.edit->SetText(u"");
    c.edit->SetFocus();
  }
}

void TMainForm::ListClick(CodeTable table) {
  for (const CodeListControls& c : CodeLists()) {
    if (c.table != table) continue;
    // The two built-in affiliations stay: the save and the lookups go by
    // their positions.
    const bool builtin = V4() && table == CodeTable::kSyozoku && c.list->ItemIndex() < 2;
    // With nothing selected the index is -1 and the button stays off. For the affiliations of the
    // newer source 0 and 1 keep it off and 2 turns it on.
    c.del->SetEnabled(!builtin && c.list->ItemIndex() >= 0);
  }
}

void TMainForm::DelClick(CodeTable table) {
  for (const CodeListControls& c : CodeLists()) {
    if (c.table != table) continue;
    const int at = c.list->ItemIndex();
    // The same rule as in ListClick, held here again so that it does not rest on the state of a
    // button. It also covers -1. In the other tables -1 goes on to Delete, and the list is redrawn
    // only if that reports a removal.
    if (V4() && table == CodeTable::kSyozoku && at < 2) return;
    if (state_.lists.Delete(table, at)) c.list->SetItems(state_.lists.Shown(table));
    c.del->SetEnabled(false);
  }
}

// Writes the lists as they stand in state_, with the entries found by the search. On a failure the
// message names the file from the result and the success message is left out.
void TMainForm::BsaveNewKobetuClick() {
  SaveResult r;
  if (V4()) {
    r = SaveV4PanelTables(state_.lists);
  } else {
    (void)fs::SetCurrentDirectory(Lsyspath.Caption());
    r = SaveV32PanelTables(state_.lists);
  }
  if (r.code != 0) {
    App().ShowException(r.path + std::u16string(kNotWritten));
    return;
  }
  App().ShowMessage(u"個別館データを保存しました。");
}

void TMainForm::LkobetukanMissClick() {
  constexpr std::u16string_view kPath = u"C:\\BX4TMP\\編集が必要な個別館データ.txt";
  // The previous version's temporary folder: not made here.
  if (fs::SaveStringList(kPath, state_.lists.needsEdit) != fs::kOk) {
    App().ShowException(std::u16string(kPath) + std::u16string(kNotWritten));
    return;
  }
  App().ShowMessage(std::u16string(kPath) + u" に保存しました。");
}

// Searches the source's files for entries the lists lack and adds them to state_.lists. The busy
// scope spans the whole method, the closing message too, so an activation of the window in the
// meantime returns at once.
void TMainForm::BlistupKobetuClick() {
  BusyScope busy(busy_);
  {
    ui::BusyCursor cursor(App());
    // The newer source names its files in the entry list. The older one has fixed numbers from 00
    // to 99, so i = 7 reads SYOSI.07.
    const int files = V4() ? state_.LBentoryList.Count() : 100;
    PGBkobetu.SetMax(files);
    PGBkobetu.SetPosition(0);
    PGBkobetu.SetVisible(true);
    // One buffer serves all files, so its memory can be used again from one to the next.
    std::string buffer;
    for (int i = 0; i < files; ++i) {
      // Keeps the window drawn during a long search. Clicks that come in here are dropped by
      // Handle, and a close is refused, because busy_ is set.
      App().ProcessMessages();
      PGBkobetu.SetPosition(i + 1);
      if (V4()) {
        // An empty entry would give a path without a file name. The bar has already moved on, so
        // it still reaches its end.
        if (state_.LBentoryList[i].empty()) continue;
        (void)DetectV4File(state_.lists, u"\\BXDAT\\ZLDATA\\LSYOSI" + state_.LBentoryList[i], buffer);
      } else {
        (void)DetectV32File(state_.lists, u"\\BIBDAT\\ZSYOSI\\SYOSI." + text::ZeroPad(i, 2), buffer);
      }
    }
    PGBkobetu.SetPosition(files);
    PGBkobetu.SetVisible(false);
  }
  ShowLibraryLists();
  App().ShowMessage(u"検査が終了しました。");
  PaddListexp.SetVisible(true);
}

// Opens the panel, or closes it if it is open. Closing leaves AllStepsDone alone.
void TMainForm::LkobetukanClick() {
  if (Pkobetukan.Visible()) {
    Pkobetukan.SetVisible(false);
    return;
  }
  Pkobetukan.SetVisible(true);
  // The next preparation inspects instead of offering the deletion.
  state_.AllStepsDone = 0;
}

void TMainForm::LversionClick() { App().ShowMessage(texts_.version); }

void TMainForm::LwebmanuClick() {
  (void)starts_->Open(runtime::WebServerBase() + std::u16string(texts_.manual), u"Open");
}

void TMainForm::ListBackupDrives() {
  // The qualified name is needed: without it the method would call itself. The list is kept as
  // well as shown, because RunBackup receives it next to the drive chosen.
  offeredDrives_ = convert::ListBackupDrives();
  CBbkdrive.SetItems(offeredDrives_);
}

void TMainForm::CBbkdriveClick() { Bbkupexe.SetEnabled(true); }

void TMainForm::BgetdriveClick() { ListBackupDrives(); }

void TMainForm::LbkupNOClick() { Pbkup.SetVisible(false); }

// Runs the backup and uncovers the step panels when it gave a result. The outcome is shown after
// the block, when the window is no longer busy.
void TMainForm::BbkupexeClick() {
  std::u16string result;
  std::vector<BackupFailure> failed;
  {
    BusyScope busy(busy_);
    ui::BusyCursor cursor(App());
    result = RunBackup(texts_, CBbkdrive.Text(), offeredDrives_, CBbkupOK.Checked(),
                       [this](std::u16string_view l) { Log(l); },
                       [this] {
                         // Passed in as a function, so that RunBackup decides when to ask. The
                         // question then appears while busy_ is still set.
                         return App().MessageBox(texts_.backupQuestion, kBackupCaption, ui::Buttons::kYesNo,
                                                 ui::Icon::kQuestion) == ui::Answer::kYes;
                       },
                       &failed);
  }
  // An empty result means no backup to report: the panel stays, and the person can choose again or
  // go on without one.
  if (result.empty()) return;
  Lbkup.SetCaption(result);
  Lbkup.SetVisible(true);
  Pbkup.SetVisible(false);
  if (failed.empty()) return;
  // The person hears which files the backup lacks; the log has them all.
  constexpr size_t kShown = 10;
  std::u16string text(kBackupNotCopiedHead);
  // At most ten files are named, so that the message stays readable. Twelve failures give ten
  // lines and a last one that speaks of 2 more.
  for (size_t i = 0; i < failed.size() && i < kShown; ++i) text += u"\n" + failed[i].file + u"（" + failed[i].reason + u"）";
  if (failed.size() > kShown) text += u"\n… ほか " + text::IntToText(static_cast<int64_t>(failed.size() - kShown)) + u" 件";
  App().ShowMessage(text);
}

// Used by both save buttons. A cancelled dialog ends it without a word. Afterwards the starting
// folder is made current again, since a file dialog on Windows can change it.
void TMainForm::SaveListTo(const text::StringList& list, std::u16string_view logLine) {
  if (!SDfile.Execute()) return;
  const std::u16string file = SDfile.FileName();
  (void)fs::SetCurrentDirectory(Lsyspath.Caption());
  if (SaveList(file, list) != fs::kOk) {
    App().ShowException(file + std::u16string(kNotWritten));
    return;
  }
  App().ShowMessage(file + std::u16string(kSaved));
  // Logged after the writing, so a saved log does not contain the line about its own saving. The
  // older source logs nothing here.
  if (V4()) Log(std::u16string(logLine) + file);
}

void TMainForm::BsavelogsClick() { SaveListTo(CBlogs.Items(), kLogLogSaved); }

void TMainForm::BsavekaritourokuClick() { SaveListTo(CBkaritourokuZN.Items(), kLogProvisionalSaved); }

// Both programs use the same form class; the source given here decides which steps, texts and
// controls it works with.
void CreateForms(ui::Application& app) { app.CreateForm<TMainForm>(DefaultParts(Source::kV4)); }
void CreateForms32(ui::Application& app) { app.CreateForm<TMainForm>(DefaultParts(Source::kV32)); }

}  // namespace convert

#include "convert/main_form.h"

#include "convert/core/backup.h"
#include "convert/core/new_arrivals.h"
#include "convert/v32/nothing_found_steps.h"
#include "convert/v4/nothing_found_steps.h"
#include "platform/fs/drive_map.h"
#include "platform/fs/files.h"
#include "platform/proc/clock.h"
#include "platform/text/c_number.h"
#include "platform/text/search.h"
#include "runtime/build_check.h"

namespace convert {
namespace {

constexpr int kPatienceMs = 50;  // the window hears of a step at most this often

std::u16string Decimal(int64_t v) { return text::IntToText(v); }

std::u16string_view ProgramOf(Source s) { return s == Source::kV4 ? u"bx41syosiconvert" : u"bx41syosiconvert32"; }

// A marker's last write time, to tell a fresh one from an old one.
struct MarkerTime {
  bool exists = false;
  text::DateTime time{};
  bool operator==(const MarkerTime& o) const {
    const text::DateTime &a = time, &b = o.time;
    return exists == o.exists && a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour &&
           a.minute == b.minute && a.second == b.second && a.millisecond == b.millisecond;
  }
};
MarkerTime TimeOf(std::u16string_view path) {
  MarkerTime t;
  t.exists = fs::FileTime(path, t.time) == fs::kOk;
  return t;
}

}  // namespace

ConverterParts DefaultParts(Source source) {
  ConverterParts p;
  p.source = source;
  if (source == Source::kV4) p.v4 = std::make_unique<v4::NothingFoundSteps>();
  else p.v32 = std::make_unique<v32::NothingFoundSteps>();
  p.starts = std::make_unique<ProgramStarts>();
  return p;
}

TMainForm::TMainForm(ui::Application& app, ConverterParts parts)
    : ui::Form(app, u"TMainForm"),
      source_(parts.source),
      texts_(parts.source == Source::kV4 ? kV4Texts : kV32Texts),
      v4_(std::move(parts.v4)),
      v32_(std::move(parts.v32)),
      starts_(parts.starts ? std::move(parts.starts) : std::make_unique<ProgramStarts>()),
      state_(parts.source) {
  if (V4() && !v4_) v4_ = std::make_unique<v4::NothingFoundSteps>();
  if (!V4() && !v32_) v32_ = std::make_unique<v32::NothingFoundSteps>();
  LayOut();
}

void TMainForm::Hinted(ui::Control& c, std::u16string_view hint) {
  c.SetHint(std::u16string(hint));
  c.SetShowHint(true);
}

void TMainForm::LayOut() {
  SetCaption(u"BibriumV4.1  書誌データコンバート");
  SetBounds(0, 0, 1000, 740);
  SetPosition(ui::FormPosition::kDesktopCenter);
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

  Pkensa.SetBounds(16, top, 440, 470);
  Lkensahead.SetCaption(std::u16string(texts_.kensaHeading));
  Lkensahead.SetFontBold(true);
  Lkensahead.SetBounds(8, 8, 420, 18);
  Lkensanote.SetCaption(std::u16string(texts_.kensaNote));
  Lkensanote.SetWordWrap(true);
  Lkensanote.SetAutoSize(false);
  Lkensanote.SetBounds(8, 30, 420, 36);
  Bstartkensa.SetCaption(u"コンバートの準備");
  Bstartkensa.SetBounds(8, 70, 200, 30);
  Hinted(Bstartkensa, texts_.hintKensa);
  Bstartkensa.OnClick = [this] { Handle([this] { BstartkensaClick(); }); };
  struct Result {
    ui::Label* value;
    std::u16string_view title;
  };
  const Result results[] = {{&Lzentorysum, u"エントリーファイル数："}, {&Lstartznum, u"最小登録番号："},
                            {&Lendznum, u"最大登録番号："},           {&Ltotalzsum, u"書誌データ数："},
                            {&Lkarizsum, u"仮登録データ数："},        {&Llastzn, u"最終登録番号："},
                            {&Lkasizsum, u"貸出中資料数："},          {&Lyoyakuzsum, u"予約中資料数："}};
  int y = 112;
  for (const Result& r : results) {
    auto title = std::make_unique<ui::Label>(&Pkensa, u"L" + r.value->Name().substr(1) + u"title");
    title->SetCaption(std::u16string(r.title));
    title->SetBounds(16, y, 180, 18);
    r.value->SetCaption(std::u16string(kNotRun));
    r.value->SetBounds(200, y, 220, 18);
    resultTitles.push_back(std::move(title));
    y += 24;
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

  Pkaisi.SetBounds(472, top, 496, 470);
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
  for (const Row& r : rows) {
    r.title->SetCaption(std::u16string(r.text) + std::u16string(colon));
    r.title->SetBounds(16, r.y, 170, 18);
    r.status->SetCaption(std::u16string(kNotRun));
    r.status->SetBounds(190, r.y, 160, 18);
  }
  BkeizokuOK.SetCaption(u"作業継続");
  BkeizokuOK.SetBounds(360, 224, 128, 28);
  BkeizokuOK.SetEnabled(false);
  Hinted(BkeizokuOK, texts_.hintKeizoku);
  BkeizokuOK.OnClick = [this] { Handle([this] { BkeizokuOKClick(); }); };
  CBkasitoukeiNo.SetCaption(u"貸出統計はコンバートしない");
  CBkasitoukeiNo.SetBounds(16, 304, 300, 20);
  Hinted(CBkasitoukeiNo, u"V4の貸出統計に問題がある場合は、ここにチェックを付けてコンバートを行わないことを推奨します。");
  Lkasikekka.SetCaption(u"オーバーフロウ確認");
  Lkasikekka.SetLinkLook(true);
  Lkasikekka.SetBounds(360, 330, 128, 18);
  Lv32note.SetCaption(u"V3.2貸出統計データは、変換できません。貸出記録データから再集計して下さい。");
  Lv32note.SetWordWrap(true);
  Lv32note.SetAutoSize(false);
  Lv32note.SetBounds(16, 304, 470, 40);
  if (V4()) {
    Lv32note.SetVisible(false);
  } else {
    // The older source has no re-registration list and no statistics.
    for (ui::Control* c : std::initializer_list<ui::Control*>{&Lsaitouroku, &LsaitourokuOK, &Lktoukei, &LktoukeiOK,
                                                               &CBkasitoukeiNo, &Lkasikekka})
      c->SetVisible(false);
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

  const int below = top + 478;
  Lkanryou.SetCaption(std::u16string(kKanryouAtStart));
  Lkanryou.SetWordWrap(true);
  Lkanryou.SetAutoSize(false);
  Lkanryou.SetBounds(16, below, 952, 40);
  Lkanryou.SetVisible(false);
  Pkobetukan.SetBounds(16, below, 952, 40);
  Lkobetukanhead.SetCaption(u"個別館パネル");
  Lkobetukanhead.SetBounds(8, 10, 300, 18);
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
  BBclose.OnClick = [this] { Close(); };
  Lsyspath.SetVisible(false);
  SBhelp.SetAutoHint(true);
  SBhelp.SetBounds(0, ClientHeight() - 20, ClientWidth(), 20);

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
  Bbkupexe.SetEnabled(false);
  Bbkupexe.OnClick = [this] { Handle([this] { BbkupexeClick(); }); };
  LbkupNO.SetCaption(u"バックアップしないでコンバートを実行");
  LbkupNO.SetLinkLook(true);
  LbkupNO.SetBounds(24, 326, 400, 18);
  LbkupNO.OnClick = [this] { Handle([this] { LbkupNOClick(); }); };

  SDfile.SetDefaultExt(u"csv");
  SDfile.SetFilter(u"CSVファイル|*.csv|Textファイル|*.txt");
}

void TMainForm::Handle(const std::function<void()>& fn) {
  if (busy_) return;
  fn();
}

// The newest line shows in the box.
void TMainForm::Log(std::u16string_view line) { CBlogs.SetItemIndex(CBlogs.AddItem(std::u16string(line))); }

StepContext TMainForm::Context() {
  return StepContext{
      .state = state_,
      .log = [this](std::u16string_view line) { Log(line); },
      .progress =
          [this](int32_t position, int32_t maximum) {
            const int64_t now = proc::TheClock().MonotonicMs();
            if (position < maximum && now - lastProgress_ < kPatienceMs) return;
            lastProgress_ = now;
            if (maximum != PBconvert.Max()) PBconvert.SetMax(maximum);
            PBconvert.SetPosition(position);
            PBconvert.Repaint();
          },
      .pump =
          [this] {
            const int64_t now = proc::TheClock().MonotonicMs();
            if (now - lastPump_ < kPatienceMs) return;
            lastPump_ = now;
            App().ProcessMessages();
          },
  };
}

void TMainForm::StepStart(const StepTexts& t) {
  Log(t.start);
  Lmsg.SetCaption(t.running);
  Lmsg.Repaint();
  App().SetScreenCursor(ui::Cursor::kHourGlass);
}

void TMainForm::ShowRange(int32_t maximum) {
  PBconvert.SetMax(maximum < 0 ? 0 : maximum);
  PBconvert.SetPosition(0);
  PBconvert.SetVisible(true);
  PBconvert.Repaint();
}

void TMainForm::Fail(ui::Label& status, int32_t code) {
  Log(std::u16string(kLogStepFailed) + Decimal(code));
  status.SetCaption(std::u16string(kRerunNeeded));
}

// A marker that cannot be written is a step not done: the next start would
// not find it.
void TMainForm::Mark(ui::Label& status, Marker marker) {
  const int rc = WriteMarker(MarkerPath(marker), state_.ConversionDate);
  if (rc != fs::kOk) Fail(status, rc);
}

void TMainForm::FinishStep(const StepResult& r, ui::Label& status, std::u16string_view doneText, Marker marker,
                           std::u16string_view endLine, bool writeMarker) {
  PBconvert.SetPosition(PBconvert.Max());
  if (r.failed) {
    // A step that could not write its targets is never shown done.
    Fail(status, r.value);
  } else {
    status.SetCaption(std::u16string(doneText));
    if (writeMarker) Mark(status, marker);
  }
  status.Repaint();
  PBconvert.SetVisible(false);
  Log(endLine);
}

void TMainForm::FormCreate() {
  Lsyspath.SetCaption(fs::CurrentDirectory());
  Log(texts_.open);
  StepContext c = Context();
  auto logged = [this](std::u16string_view text, const StepResult& r) { Log(std::u16string(text) + Decimal(r.value)); };
  if (V4()) {
    logged(kLogSchoolRead, v4_->ReadV4SchoolSettings(c));
    // After the school settings, whose years kept it uses.
    InitConversionDates(state_, proc::TheClock().Now());
    logged(kLogBaseRead, v4_->ReadV4BaseRecord(c));
    const std::pair<CodeTable, std::u16string_view> tables[] = {
        {CodeTable::kHimoku, kLogHimokuRead},   {CodeTable::kShop, kLogShopRead},
        {CodeTable::kUkeire, kLogUkeireRead},   {CodeTable::kSiryou, kLogSiryouRead},
        {CodeTable::kSyozoku, kLogSyozokuRead}, {CodeTable::kBetu, kLogBetuRead},
        {CodeTable::kTana, kLogTanaRead}};
    for (const auto& [table, text] : tables) logged(text, v4_->LoadCodeTable(c, table));
    (void)v4_->ListV4BibFiles(c);
  } else {
    logged(kLogSchoolRead, v32_->ReadV32SchoolSettings(c));
    InitConversionDates(state_, proc::TheClock().Now());
    logged(kLogBaseRead, v32_->ReadV32BaseRecord(c));
    const std::pair<CodeTable, std::u16string_view> tables[] = {
        {CodeTable::kHimoku, kLogHimokuRead}, {CodeTable::kShop, kLogShopRead},
        {CodeTable::kSyozoku, kLogSyozokuRead}, {CodeTable::kBetu, kLogBetuRead},
        {CodeTable::kTana, kLogTanaRead}};
    for (const auto& [table, text] : tables) logged(text, v32_->LoadV32CodeTable(c, table));
    ListBackupDrives();
  }
}

void TMainForm::FormActivate() {
  if (busy_ || ending_) return;
  LfordersOK.SetCaption(std::u16string(TargetFoldersPresent() ? kDone : kFoldersMissing));
  if (V4() && CheckLendingFoldersMoved() < 0) {
    if (App().MessageBox(kMoveQuestion, kMoveCaption, ui::Buttons::kYesNo, ui::Icon::kQuestion) != ui::Answer::kYes) {
      ending_ = true;
    } else {
      int rc;
      {
        busy_ = true;
        ui::BusyCursor cursor(App());
        rc = MoveLendingFolders(state_.ConversionDate, [this](std::u16string_view l) { Log(l); });
        busy_ = false;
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
  if (V4() && CheckLendingFoldersMoved() == 0) Lkasidiridou.SetFontColor(ui::kBlack);
  struct RowMarker {
    Marker marker;
    ui::Label* status;
  };
  const RowMarker rows[] = {{Marker::kKihon, &LkihonOK},       {Marker::kSyosi, &LsyosiOK},
                            {Marker::kNbook, &LsintyakuOK},    {Marker::kSaibook, &LsaitourokuOK},
                            {Marker::kZtoukei, &LztoukeiOK},   {Marker::kUser, &LuserOK},
                            {Marker::kKasi, &LkasidasiOK},     {Marker::kKtoukei, &LktoukeiOK},
                            {Marker::kKkiroku, &LkasikirokuOK}};
  const std::span<const Marker> markers = StepMarkers(source_);
  int found = 0;
  for (Marker m : markers) {
    if (!MarkerExists(m)) continue;
    // A row this run has set keeps what it says ("新着データなし", a
    // failure, statistics not counted now) over a marker.
    for (const RowMarker& r : rows)
      if (r.marker == m && r.status->Caption() == kNotRun) r.status->SetCaption(std::u16string(kDone));
    ++found;
  }
  const bool index = MarkerExists(Marker::kIndex);
  if (index && LindexOK.Caption() == kNotRun) LindexOK.SetCaption(std::u16string(kDone));
  if (found == static_cast<int>(markers.size())) {
    Lkanryou.SetCaption(std::u16string(index ? kKanryouAll : kKanryouAllButIndex));
    Pkobetukan.SetVisible(false);
    Lkanryou.SetVisible(true);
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
  if (ending_) return;
  Log(texts_.close);
  (void)fs::SetCurrentDirectory(Lsyspath.Caption());
  if (state_.IndexBuildReserved == 1) {
    Log(kLogIndexCall);
    (void)Launch(u"close-index", false);
  } else {
    (void)Launch(u"close", false);
  }
  // A hand-over that could not start lets the program end.
}

int TMainForm::Launch(std::u16string_view when, bool wait) {
  const runtime::CommandLineRow* row = runtime::FindCommandLine(ProgramOf(source_), when);
  if (!row) return -1;
  const std::u16string directory = Lsyspath.Caption();
  return starts_->Launch(*row, runtime::LaunchRequest{.startDirectory = directory, .window = wait ? this : nullptr});
}

void TMainForm::BstartkensaClick() {
  if (state_.AllStepsDone == 1 && !Pkobetukan.Visible()) {
    Lkanryou.SetVisible(false);
    if (App().MessageBox(kDeleteQuestion, kDeleteCaption, ui::Buttons::kYesNo, ui::Icon::kQuestion) ==
        ui::Answer::kYes) {
      busy_ = true;
      ui::BusyCursor cursor(App());
      DeleteConvertedData();
      busy_ = false;
    }
    Pkobetukan.SetVisible(true);
    state_.AllStepsDone = 0;
    App().ShowMessage(kNeedKobetukan);
    return;
  }
  busy_ = true;
  Inspect();
  busy_ = false;
  App().ShowMessage(texts_.ready);
  Pkaisi.SetEnabled(true);
  Bconvert.SetEnabled(true);
}

void TMainForm::Inspect() {
  Log(texts_.conversionStart);
  Log(kLogInspectionStart);
  App().SetScreenCursor(ui::Cursor::kHourGlass);
  Lkanryou.SetCaption(std::u16string(kKanryouAfterInspection));
  Lkanryou.SetVisible(false);
  for (ui::Label* l : {&LkihonOK, &LsyosiOK, &LsintyakuOK, &LsaitourokuOK, &LztoukeiOK, &LuserOK, &LkasidasiOK,
                       &LkasikirokuOK, &LktoukeiOK, &LindexOK}) {
    if (!V4() && (l == &LsaitourokuOK || l == &LktoukeiOK)) continue;
    l->SetCaption(std::u16string(kNotRun));
  }
  if (V4()) InspectV4();
  else InspectV32();
  CBkaritourokuZN.SetItems(state_.CBkaritourokuZN);
  Bstartkensa.SetEnabled(false);
  App().SetScreenCursor(ui::Cursor::kDefault);
  Lmsg.SetCaption(std::u16string(kMsgInspected));
  Lmsg.Repaint();
  if (!V4()) Log(kLogInspectionEnd);
}

void TMainForm::InspectV4() {
  StepContext c = Context();
  StepStart(kInspectEntries);
  const int32_t n = v4_->CountEntryFiles(c).value;
  StepStart(kInspectBib);
  for (int32_t i = 0; i < n && i < state_.LBzentoryList.Count(); ++i) {
    (void)v4_->ScanEntryFile(c, i);
    Pkensa.Repaint();
    Pkaisi.Repaint();
  }
  (void)v4_->DropDuplicateKeys(c);
  StepStart(kInspectNewArrivals);
  const int32_t m = v4_->CountNewArrivals(c).value;
  state_.NewArrivalCount = m;
  const NewArrivalChoices choices = NewArrivalChoicesOf(source_, m);
  for (const std::u16string& item : choices.items) CBsintyaku.AddItem(item);
  CBsintyaku.SetText(choices.text);
  Log(std::u16string(kLogInspectionResult) + Decimal(m));
  StepStart(kInspectLending);
  for (int i = 0; i < state_.LBzfzd.Count(); ++i) {
    const std::u16string key = state_.LBzfzd[i];
    if (key.empty()) continue;
    const int32_t k = text::ToIntC(key);
    (void)v4_->ReadV4LendingState(c, k / 1000, k % 1000, 0);
  }
  StepStart(kInspectUsers);
  state_.UserCount = v4_->CountStudentUsers(c).value;
  StepStart(kInspectLendingRecords);
  state_.LendingRecordCount = v4_->CountLendingRecordLines(c).value;
  StepStart(kInspectStatistics);
  state_.StatisticsCount = v4_->CountStatisticsWork(c).value;
}

void TMainForm::InspectV32() {
  StepContext c = Context();
  auto result = [this](int32_t value) { Log(std::u16string(kLogInspectionResult) + Decimal(value)); };
  StepStart(kInspectV32Bib);
  result(v32_->ScanV32SyosiFiles(c).value);
  StepStart(kInspectNewArrivals);
  const int32_t m = v32_->CountV32NewArrivals(c).value;
  state_.NewArrivalCount = m;
  const NewArrivalChoices choices = NewArrivalChoicesOf(source_, m);
  for (const std::u16string& item : choices.items) CBsintyaku.AddItem(item);
  CBsintyaku.SetText(choices.text);
  result(m);
  StepStart(kInspectLending);
  result(v32_->ReadV32LendingFlags(c, 0).value);
  StepStart(kInspectUsers);
  state_.UserCount = v32_->CountV32Users(c).value;
  result(state_.UserCount);
  StepStart(kInspectLendingRecords);
  state_.LendingRecordCount = v32_->CountV32LendingRecords(c).value;
  result(state_.LendingRecordCount);
}

void TMainForm::BconvertClick() {
  const std::optional<int32_t> count = ParseNewArrivalCount(CBsintyaku.Text());
  if (!count) {
    App().ShowMessage(kBadNewArrivalCount);
    return;
  }
  busy_ = true;
  FirstHalf(*count);
  busy_ = false;
  App().SetScreenCursor(ui::Cursor::kDefault);
}

void TMainForm::FirstHalf(int32_t count) {
  StepContext c = Context();
  Log(kLogConversionStart);
  StepStart(kStepFolders);
  CreateTargetFolders(source_, c.log);
  LfordersOK.SetCaption(std::u16string(TargetFoldersPresent() ? kDone : kFoldersMissing));
  LfordersOK.Repaint();
  Log(kStepFolders.end);

  StepStart(kStepBasic);
  ShowRange(10);
  StepResult r;
  if (V4()) {
    r = v4_->ConvertBasicData(c);
  } else {
    r = v32_->ConvertBasicData(c);
    const StepResult tables = v32_->SaveCodeTables(c);
    if (!r.failed && tables.failed) r = tables;
  }
  FinishStep(r, LkihonOK, kDone, Marker::kKihon, kStepBasic.end);

  StepStart(kStepBib);
  ShowRange(V4() ? state_.LBzfzd.Count() : state_.LBznum.Count());
  r = V4() ? v4_->ConvertBibliographicData(c) : v32_->ConvertBibliographicData(c);
  if (V4()) {
    // The duplicate-copy files belong to the catalogue: its marker waits
    // for them.
    FinishStep(r, LsyosiOK, kDone, Marker::kSyosi, kStepBib.end, false);
    const int copied = CopyDuplicateFiles(c.log);
    if (!r.failed && copied < 0) LsyosiOK.SetCaption(std::u16string(kRerunNeeded));
    if (!r.failed && copied >= 0) Mark(LsyosiOK, Marker::kSyosi);
  } else {
    FinishStep(r, LsyosiOK, kDone, Marker::kSyosi, kStepBib.end);
  }

  StepStart(kStepNewArrivals);
  ShowRange(count);
  r = V4() ? v4_->ConvertNewArrivals(c, count) : v32_->ConvertNewArrivals(c, count);
  FinishStep(r, LsintyakuOK, r.value == 0 ? kDone : kNoNewArrivals, Marker::kNbook, kStepNewArrivals.end);

  if (V4()) {
    StepStart(kStepReregistration);
    r = v4_->ConvertReregistration(c);
    FinishStep(r, LsaitourokuOK, r.value == 0 ? kDone : kNoReregistration, Marker::kSaibook,
               kStepReregistration.end);
  }

  CountCollectionStatistics();
  Log(kLogFirstHalfEnd);
  Lmsg.SetCaption(std::u16string(kMsgContinue));
  Lmsg.Repaint();
  BkeizokuOK.SetEnabled(true);
}

void TMainForm::CountCollectionStatistics() {
  Log(kLogStatisticsCall);
  Lmsg.SetCaption(std::u16string(kMsgCountStatistics));
  Lmsg.Repaint();
  App().SetScreenCursor(ui::Cursor::kDefault);
  const std::u16string_view marker = MarkerPath(Marker::kZtoukei);
  const MarkerTime before = TimeOf(marker);
  const int rc = Launch(u"statistics", true);
  const MarkerTime after = TimeOf(marker);
  // Only a marker written by this call says the count was made now.
  if (rc != -1 && after.exists && !(after == before)) {
    LztoukeiOK.SetCaption(std::u16string(kDone));
    Log(kLogStatisticsCalled);
  } else {
    LztoukeiOK.SetCaption(std::u16string(kRerunNeeded));
    Log(kLogStatisticsBroken);
  }
}

void TMainForm::BkeizokuOKClick() {
  busy_ = true;
  StepContext c = Context();
  Log(kLogSecondHalfStart);
  StepStart(kStepUsers);
  ShowRange(state_.UserCount);
  StepResult r = V4() ? v4_->ConvertUsers(c) : v32_->ConvertUsers(c);
  FinishStep(r, LuserOK, r.value > 0 ? kDone : kNoUsers, Marker::kUser, kStepUsers.end);

  StepStart(kStepLending);
  ShowRange(state_.LBkasizfzd.Count());
  r = V4() ? v4_->ConvertLendingData(c) : v32_->ConvertLendingData(c);
  FinishStep(r, LkasidasiOK, kDone, Marker::kKasi, kStepLending.end);

  StepStart(kStepLendingRecords);
  ShowRange(state_.LendingRecordCount);
  r = V4() ? v4_->ConvertLendingRecords(c) : v32_->ConvertLendingRecords(c);
  FinishStep(r, LkasikirokuOK, kDone, Marker::kKkiroku, kStepLendingRecords.end);

  if (V4()) {
    if (!CBkasitoukeiNo.Checked()) {
      StepStart(kStepLendingStatistics);
      ShowRange(state_.StatisticsCount);
      r = v4_->ConvertLendingStatistics(c, 0);
      PBconvert.SetPosition(PBconvert.Max());
      if (r.failed) {
        Fail(LktoukeiOK, r.value);
      } else {
        LktoukeiOK.SetCaption(std::u16string(kDone));
        Mark(LktoukeiOK, Marker::kKtoukei);
      }
    }
    PBconvert.SetVisible(false);
    Log(kLogLendingStatisticsEnd);
  }
  App().SetScreenCursor(ui::Cursor::kDefault);
  Log(kLogSecondHalfEnd);
  Lmsg.SetCaption(std::u16string(kMsgMakeIndex));
  Lmsg.Repaint();
  busy_ = false;
}

void TMainForm::BmkindexClick() {
  state_.IndexBuildReserved = 1;
  Log(kLogIndexReserved);
  LindexOK.SetCaption(std::u16string(kReserved));
  Lkanryou.SetCaption(std::u16string(kKanryouIndexReserved));
  Lkanryou.SetVisible(true);
  Lmsg.SetCaption(std::u16string(kMsgMigrated));
  Lmsg.Repaint();
}

void TMainForm::LversionClick() { App().ShowMessage(texts_.version); }

void TMainForm::LwebmanuClick() {
  (void)starts_->Open(runtime::WebServerBase() + std::u16string(texts_.manual), u"Open");
}

void TMainForm::ListBackupDrives() {
  offeredDrives_ = convert::ListBackupDrives();
  CBbkdrive.SetItems(offeredDrives_);
}

void TMainForm::CBbkdriveClick() { Bbkupexe.SetEnabled(true); }

void TMainForm::BgetdriveClick() { ListBackupDrives(); }

void TMainForm::LbkupNOClick() { Pbkup.SetVisible(false); }

void TMainForm::BbkupexeClick() {
  busy_ = true;
  std::u16string result;
  {
    ui::BusyCursor cursor(App());
    result = RunBackup(texts_, CBbkdrive.Text(), offeredDrives_, CBbkupOK.Checked(),
                       [this](std::u16string_view l) { Log(l); },
                       [this] {
                         return App().MessageBox(texts_.backupQuestion, kBackupCaption, ui::Buttons::kYesNo,
                                                 ui::Icon::kQuestion) == ui::Answer::kYes;
                       });
  }
  busy_ = false;
  if (result.empty()) return;
  Lbkup.SetCaption(result);
  Lbkup.SetVisible(true);
  Pbkup.SetVisible(false);
}

void TMainForm::SaveListTo(const text::StringList& list, std::u16string_view logLine) {
  if (!SDfile.Execute()) return;
  const std::u16string file = SDfile.FileName();
  (void)fs::SetCurrentDirectory(Lsyspath.Caption());
  if (SaveList(file, list) != fs::kOk) {
    App().ShowException(file + std::u16string(kNotWritten));
    return;
  }
  App().ShowMessage(file + std::u16string(kSaved));
  if (V4()) Log(std::u16string(logLine) + file);
}

void TMainForm::BsavelogsClick() { SaveListTo(CBlogs.Items(), kLogLogSaved); }

void TMainForm::BsavekaritourokuClick() { SaveListTo(CBkaritourokuZN.Items(), kLogProvisionalSaved); }

void CreateForms(ui::Application& app) { app.CreateForm<TMainForm>(DefaultParts(Source::kV4)); }
void CreateForms32(ui::Application& app) { app.CreateForm<TMainForm>(DefaultParts(Source::kV32)); }

}  // namespace convert

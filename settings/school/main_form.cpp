/*
 * Builds the window from a field table, fills it at start-up from the settings files and writes
 * back what was changed. The edit fields report changes to Edited, which raises schoolDirty_ or
 * accountDirty_; Save passes both flags to SaveFlagged and lowers each one whose file was written.
 * OwnStartUp has to load table_ and the stored password before Save can work from them. On
 * closing, OwnCloseQuery offers to save, and FormCloseQuery starts the follow-up program that
 * N11Click or N13Click asked for.
 */
#include "settings/school/main_form.h"

#include "platform/shell/open.h"
#include "platform/text/search.h"
#include "runtime/web/build_check.h"
#include "runtime/frame/launch.h"
#include "settings/files/code_tables.h"
#include "settings/files/password_scramble.h"
#include "settings/files/reach.h"
#include "settings/files/system_settings.h"
#include "settings/files/terminal_settings.h"
#include "settings/files/user_files.h"

namespace settings::school {
namespace {

// The path names no drive, so Windows resolves it against the current drive.
constexpr std::u16string_view kLocalManual = u"\\BX41\\マニュアル\\BibriumV41・学校設定.pdf";

// One field of the form: its label, unit, help lines and hint.
struct FieldRow {
  // `edit` is the control's name, by which LayOut finds it; an empty unit, help2 or hint is left
  // out of the row.
  std::u16string_view edit, label, unit, help1, help2, hint;
  ui::ImeMode ime;
  int helpLines;  // the lines help1 takes in the help column
};
constexpr FieldRow kFields[] = {
    {u"Eschoolnum", u"1.学校番号：", u"",
     u"相互貸借を行わない場合は、任意の番号を入力して下さい。行う場合は、＜相互貸借＞ボタンをクリックして下さい。", u"",
     u"３桁の学校番号を入力します。Web運用を行ったり、相互貸借を行う場合は、「学校グループ」で共有する番号を設定して下さい。",
     ui::ImeMode::kOff, 2},
    {u"Eschoolname", u"2.学校名（図書館名）：", u"", u"画面表示や出力文書のユーザー校名となります。", u"",
     u"学校名または図書館名を入力します。Web運用を行ったり、相互貸借を行う場合は、「学校グループ」で共有する名前を設定して下さい。",
     ui::ImeMode::kHiragana, 1},
    {u"Egakunen", u"3.学年数：", u"学年", u"学校種別により、３・４・６ などを入力します。",
     u"※小中一貫校では 9 、中高一貫校では 6 を指定しても運用できます。", u"", ui::ImeMode::kOff, 1},
    {u"Ekumi", u"4.１学年の組数：", u"組", u"１学年で管理する最大のクラス数を入力します。", u"1～20 の値を設定して下さい。",
     u"", ui::ImeMode::kOff, 1},
    {u"Eninzuu", u"5.１クラスの人数：", u"人", u"１クラスで管理する最大の生徒人数を入力します。",
     u"1～99 の値を設定して下さい。", u"", ui::ImeMode::kOff, 1},
    {u"Eacount", u"マスターアカウント名：", u"",
     u"Bibriumを管理する全能の管理者ユーザー名です。半角英数字２０文字以内で入力して下さい。", u"",
     u"Bibriumでの最高権限をもつユーザー名を入力します。（メニューのセキュリティ保護を有効にするには、｛認証設定｝を有効にして下さい。",
     ui::ImeMode::kOff, 2},
    {u"Epass1", u"パスワード：", u"", u"半角英数字で２０文字以内で入力して下さい。", u"",
     u"スペースや記号、日本語は使用しないで下さい。", ui::ImeMode::kOff, 1},
    {u"Epass2", u"パスワードの確認入力：", u"", u"確認のために、上と同じパスワードを入力して下さい。", u"",
     u"上記と同じパスワードをもう一度入力して下さい。", ui::ImeMode::kOff, 1},
};

}  // namespace

// BuildMenus has to run before Wire, which dereferences the menu item pointers set there.
TMainForm::TMainForm(ui::Application& app) : runtime::MenuMainForm(app, u"bx41school", Menus::kProgram) {
  LayOut();
  BuildMenus();
  Wire();
}

// Walks kFields from top to bottom, with `top` as the running row position, so the order of the
// table is the order on screen.
void TMainForm::LayOut() {
  // The help column starts right of the widest field's "エンター" mark, and
  // a help text wider than the column wraps onto a second line.
  constexpr int kHelpLeft = 470, kHelpWidth = 530;
  SetBounds(200, 120, 1020, 560);
  Lheading.SetCaption(u"ユーザー校の基礎情報を設定します");
  Lheading.SetBounds(16, 8, 400, 20);
  Lhaita.SetHint(u"排他処理の状態を表示します。");
  Lhaita.SetShowHint(true);
  Lhaita.SetBounds(900, 8, 100, 20);
  int top = 40;
  for (const FieldRow& f : kFields) {
    // The result is used unchecked, so each name in kFields must be that of an edit control of
    // this form.
    auto* edit = static_cast<ui::Edit*>(FindControl(f.edit));
    const bool account = f.edit == u"Eacount";
    if (account) top += 16;
    auto add = [&](std::u16string_view caption, int left, int t, int width, int lines = 1) {
      // texts_ owns the labels for the life of the form; its size gives the names Ltext1, Ltext2
      // and so on, which stay distinct because nothing is removed.
      texts_.push_back(std::make_unique<ui::Label>(this, u"Ltext" + text::IntToText(int64_t(texts_.size()) + 1)));
      texts_.back()->SetCaption(caption);
      if (lines > 1) texts_.back()->SetWordWrap(true);
      texts_.back()->SetBounds(left, t, width, 18 * lines);
    };
    add(f.label, 16, top + 3, 170);
    edit->SetBounds(190, top, f.edit == u"Eschoolname" ? 220 : 120, 22);
    edit->SetImeMode(f.ime);
    if (!f.hint.empty()) {
      edit->SetHint(std::u16string(f.hint));
      edit->SetShowHint(true);
    }
    // The widest field, Eschoolname, gives 190 + 220 + 4 = 414; its mark is 50 wide and ends at
    // 464, just short of the help column at 470.
    const int right = 190 + edit->Width() + 4;
    if (!f.unit.empty()) add(f.unit, right, top + 3, 30);
    add(u"エンター", right + (f.unit.empty() ? 0 : 32), top + 3, 50);
    add(f.help1, kHelpLeft, top, kHelpWidth, f.helpLines);
    if (!f.help2.empty()) add(f.help2, kHelpLeft, top + 18, kHelpWidth);
    // A single help line needs 34, two lines need 44: the first row at 40 has a two-line help, so
    // the second starts at 84 and, having one line, puts the third at 118.
    top += f.help2.empty() && f.helpLines == 1 ? 34 : 44;
  }
  Epass1.SetPasswordChar(u'*');
  Epass2.SetPasswordChar(u'*');
  Lpassencoded.SetVisible(false);
  BBok.SetCaption(u"登録");
  BBok.SetBounds(780, 450, 100, 30);
  // Stays disabled until Edited sees a change.
  BBok.SetEnabled(false);
  BBclose.SetCaption(u"閉じる");
  BBclose.SetBounds(890, 450, 100, 30);
  SBhelp.SetAutoHint(true);
}

void TMainForm::BuildMenus() {
  N1 = &MainMenu1.Add(u"N1", u"ファイル");
  N11 = &N1->Add(u"N11", u"*認証設定");
  N13 = &N1->Add(u"N13", u"*システム設定");
  N12 = &N1->Add(u"N12", u"このメニューを終了する");
  N3 = &MainMenu1.Add(u"N3", u"相互貸借とWeb運用設定");
  N4 = &MainMenu1.Add(u"N4", u"ヘルプ");
  N5 = &N4->Add(u"N5", std::u16string(runtime::kManualCommand));
  N6 = &N4->Add(u"N6", u"ＷＥＢへのファイル送信手順");
  N6->SetVisible(false);
  N7 = &N4->Add(u"N7", u"このメニューの最新版をダウンロード");
  N8 = &N4->Add(u"N8", u"起動時のウィンドウ表示");
  N9 = &N8->Add(u"N9", u"オリジナルに戻す");
  N10 = &N8->Add(u"N10", u"終了時の状態を保つ");
  N9->SetRadioItem(true);
  N10->SetRadioItem(true);
  N9->SetChecked(true);
  N14 = &N4->Add(u"N14", u"-");
  N15 = &N4->Add(u"N15", u"バージョン情報");
  // These inherited pointers name items created above, so they can be set only after the Add
  // calls.
  Nmanual = N5;
  Ndownload = N7;
  Nversion = N15;
  Nwindow = N8;
  Nreset = N9;
  Nremember = N10;
}

// Ties the menu items, buttons and fields to their handlers; Enter leads from Eschoolnum down to
// Epass2 and from there to BBok.
void TMainForm::Wire() {
  N11->OnClick = [this] { N11Click(); };
  N13->OnClick = [this] { N13Click(); };
  N12->OnClick = [this] { Close(); };
  N3->OnClick = [this] { N3Click(); };
  N5->OnClick = [this] { N5Click(); };
  N6->OnClick = [this] { N6Click(); };
  N7->OnClick = [this] { DownloadLatestVersion(); };
  N9->OnClick = [this] { RestoreOriginalWindow(); };
  N10->OnClick = [this] { RememberWindowState(); };
  N15->OnClick = [this] { ShowBuildVersion(); };
  BBclose.OnClick = [this] { Close(); };
  BBok.OnClick = [this] { BBokClick(); };

  EnterIn(Eschoolnum, &Eschoolname);
  EnterIn(Eschoolname, &Egakunen);
  EnterIn(Egakunen, &Ekumi);
  EnterIn(Eninzuu, &Eacount);
  EnterIn(Eacount, &Epass1);
  EnterIn(Epass1, &Epass2);
  // Ekumi does not use EnterIn because Enter moves on only for a value from 1 to 20; for 21 the
  // message appears and the focus stays here.
  Ekumi.OnKeyPress = [this](char16_t& key) {
    if (key != u'\r') return;
    key = 0;
    if (!ClassesPerGradeValid(Ekumi.Text())) {
      App().ShowMessage(kBadValueMessage);
      return;
    }
    Focus(Eninzuu);
  };
  Epass2.OnKeyPress = [this](char16_t& key) {
    if (key != u'\r') return;
    key = 0;
    Epass2Enter();
  };
  Eschoolnum.OnExit = [this] { EschoolnumExit(); };

  // The flags decide which file is written: these five fields belong to the school file, Eacount
  // and Epass1 to the account file. Epass2 raises neither, so typing there alone enables BBok but
  // gives Save nothing to write.
  for (ui::Edit* e : {&Eschoolnum, &Eschoolname, &Egakunen, &Ekumi, &Eninzuu})
    e->OnChange = [this] { Edited(true, false); };
  for (ui::Edit* e : {&Eacount, &Epass1}) e->OnChange = [this] { Edited(false, true); };
  Epass2.OnChange = [this] { Edited(false, false); };
}

// Zeroing the key marks Enter as handled, so the field does not process it further. `next` is
// captured as a pointer and must outlive the handler, which holds for members of this form.
void TMainForm::EnterIn(ui::Edit& field, ui::Edit* next) {
  field.OnKeyPress = [this, next](char16_t& key) {
    if (key != u'\r') return;
    key = 0;
    Focus(*next);
  };
}

// Changes before the first activation are ignored, so filling the fields at start-up does not
// count as editing. A flag is only raised here; Save and OwnStartUp lower it.
void TMainForm::Edited(bool school, bool account) {
  if (!formActive_) return;
  if (school) schoolDirty_ = true;
  if (account) accountDirty_ = true;
  BBok.SetEnabled(true);
}

// Checks the pair before the user reaches BBok. A mismatch clears both fields, since masked text
// cannot be compared by eye; a match puts the scrambled form in the hidden label. Nothing is saved
// here.
void TMainForm::Epass2Enter() {
  switch (ConfirmPassword(Epass1.Text(), Epass2.Text())) {
    case Confirmation::kEmpty:
      App().ShowMessage(kPasswordEmptyOnEnterMessage);
      Focus(Epass1);
      return;
    case Confirmation::kMismatch:
      App().ShowMessage(kPasswordMismatchMessage);
      Epass1.SetText(u"");
      Epass2.SetText(u"");
      Focus(Epass1);
      return;
    case Confirmation::kConfirmed:
      Lpassencoded.SetCaption(ScramblePassword(Epass1.Text()));
      Focus(BBok);
      return;
  }
}

// Typing 7 leaves 007 in the field, while 1000 brings the message and stays as typed.
void TMainForm::EschoolnumExit() {
  const SchoolNumberExit r = LeaveSchoolNumber(Eschoolnum.Text());
  if (r.outOfRange) {
    App().ShowMessage(kSchoolNumberRangeMessage);
    return;
  }
  // The three-digit form is the program's own correction, not an edit.
  if (r.text != Eschoolnum.Text()) Eschoolnum.SetText(r.text);
}

// The values are matched by position, so their order must follow the members of SchoolFields.
SchoolFields TMainForm::ReadFields() const {
  return {Eschoolnum.Text(), Eschoolname.Text(), Egakunen.Text(), Ekumi.Text(), Eninzuu.Text()};
}

// The account is checked before anything is written, so a refused password also holds back the
// school fields, and both flags stay raised for the next attempt.
bool TMainForm::Save() {
  MasterAccountEdit account;
  if (accountDirty_) {
    const AccountCheck check =
        CheckAccount({Eacount.Text(), Epass1.Text(), Epass2.Text(), storedPassword_, hasStored_});
    if (!check.refusal.empty()) {
      App().ShowMessage(check.refusal);
      Epass1.SetText(u"");
      Epass2.SetText(u"");
      Focus(Epass1);
      return false;
    }
    account = check.edit;
    if (!Epass1.Text().empty()) Lpassencoded.SetCaption(account.scrambled);
  }
  const SaveReport report =
      SaveFlagged(Skeleton().Services(), schoolDirty_, accountDirty_, table_, ReadFields(), account);
  // Each flag falls only when its own file was saved; if one of the two fails, the next save
  // retries just that one.
  if (report.SchoolSaved()) schoolDirty_ = false;
  if (report.AccountSaved()) {
    accountDirty_ = false;
    // Keeping the saved password lets a later change of name go through CheckAccount with both
    // password fields empty.
    storedPassword_ = account.password;
    hasStored_ = true;
    Epass1.SetText(u"");
    Epass2.SetText(u"");
    Lpassencoded.SetCaption(u"");
  }
  BBok.SetEnabled(schoolDirty_ || accountDirty_);
  for (const std::u16string& m : ReportMessages(report)) App().ShowMessage(m);
  return report.AllSaved();
}

void TMainForm::BBokClick() { Save(); }

// Start-up runs in a fixed order: system settings, terminal settings, the start record, the school
// file, the update offer, and then the fields. A system file that cannot be read ends the program;
// a school file that cannot be read only brings a message, as this form is where it gets made.
void TMainForm::OwnStartUp() {
  runtime::ProgramServices& program = Skeleton().Services();
  bool written = false;
  SystemKeys keys;
  const int systemRead = InitSystemSettingsFile(program, written, keys);
  if (written) App().ShowMessage(kSystemDefaultMessage);
  if (systemRead < 0) {
    // The record is written where the log can be; the person reads why.
    App().ShowMessage(WithReason(kSystemNotMadeMessage, kSystemSettingsPath));
    EndProgram();
    return;
  }
  if (keys.ManualIsLocal) MarkManualLocal();
  InitTerminalSettingsFile(program, written);
  if (written) App().ShowMessage(kTerminalInitBySchoolMessage);

  Skeleton().EnterAndRecordStart();
  if (LoadSchoolSettings(table_) < 0) {
    program.log.WriteLog({6, u"105", u"605", u"設定ファイル不在", u"school41.csv"});
    App().ShowMessage(kSchoolNeededMessage);
  }
  // A false answer stops start-up here, before the fields are filled.
  if (!Skeleton().OfferUpdate(*this)) return;

  const SchoolFields f = FieldsOf(table_);
  Eschoolnum.SetText(PadNumber(f.SchoolNumber, 3));
  Eschoolname.SetText(f.SchoolName);
  Egakunen.SetText(f.GradeCount);
  Ekumi.SetText(f.ClassesPerGrade);
  Eninzuu.SetText(f.StudentsPerClass);
  CreateMissingCodeTables(program);

  std::u16string name;
  // The stored password is kept in the member and never shown in a field, so Epass1 starts empty
  // even when an account exists.
  hasStored_ = LoadMasterAccount(name, storedPassword_) == 0;
  Eacount.SetText(name);
  // Comes last, so that filling the fields leaves nothing flagged.
  schoolDirty_ = accountDirty_ = false;
}

void TMainForm::FormActivate() {
  const runtime::SettingsValues& v = Skeleton().Values();
  if (!v.WebCommunicationDisabled) Lidhttp.SetCaption(u"◆");
  static constexpr std::u16string_view kModes[] = {u"排他無効", u"自動排他", u"排他有効"};
  // Modes 1 to 3 index the names from zero, so mode 2 shows 自動排他; 0 or a value above 3 hides the
  // label instead of reading past the array.
  if (v.ExclusiveMode >= 1 && v.ExclusiveMode <= 3) {
    Lhaita.SetCaption(kModes[v.ExclusiveMode - 1]);
    Lhaita.SetVisible(true);
  } else {
    Lhaita.SetVisible(false);
  }
  Focus(Eschoolnum);
  // From here on Edited counts changes.
  formActive_ = true;
  runtime::MenuMainForm::FormActivate();
}

// Answering No lets the close go on and drops the edits. A failed save keeps the window open and
// also cancels the requested follow-up program, so a later ordinary close does not start it.
void TMainForm::OwnCloseQuery(bool& canClose) {
  if (!schoolDirty_ && !accountDirty_) return;
  if (!AskYesNo(kSaveQuestion, kSaveCaption)) return;
  if (!Save()) {
    canClose = false;
    startSystemOnClose_ = startAccessSettingsOnClose_ = false;
  }
}

// The base query comes first because it can refuse the close; the follow-up program starts only
// once the close is granted and the skeleton reports itself closed.
void TMainForm::FormCloseQuery(bool& canClose) {
  runtime::MenuMainForm::FormCloseQuery(canClose);
  if (!canClose || !Skeleton().Closed()) return;
  // The choice is copied before both flags are cleared, so a repeated query cannot start the
  // program twice. If both are set, the system settings win.
  const bool system = startSystemOnClose_;
  if (!system && !startAccessSettingsOnClose_) return;
  startSystemOnClose_ = startAccessSettingsOnClose_ = false;
  const runtime::CommandLineRow* row =
      runtime::FindCommandLine(u"bx41school", system ? u"close-system" : u"close-access");
  if (!row) return;
  const runtime::LogRecord record = system
      ? runtime::LogRecord{2, u"114", u"201", u"外部メニューコール", u"bx41system.exe"}
      : runtime::LogRecord{2, u"115", u"201", u"外部メニューコール", u"bx41ninsyou.exe"};
  runtime::LaunchRequest request;
  request.startDirectory = Skeleton().StartDirectory();
  request.log = &Skeleton().Services().log;
  // The request only points at the local record, which therefore has to stay in scope until
  // LaunchProgram returns.
  request.record = &record;
  // The window stays as it is while the other program runs; a program that
  // cannot be started is passed over.
  (void)runtime::LaunchProgram(*row, request);
}

// Only notes the wish and closes; the launch waits in FormCloseQuery until unsaved changes are
// dealt with.
void TMainForm::N11Click() {
  startAccessSettingsOnClose_ = true;
  Close();
}

void TMainForm::N13Click() {
  startSystemOnClose_ = true;
  Close();
}

// The dialog is looked up by name, so nothing happens if no form is registered under it.
void TMainForm::N3Click() {
  if (ui::Form* dialog = App().FindForm(u"TWebkanriDialog")) dialog->ShowModal();
}

void TMainForm::N5Click() {
  if (Skeleton().Values().ManualIsLocal) shell::Open(kLocalManual, u"open");
  else shell::Open(runtime::WebServerBase() + u"/Manual41/bx41school.pdf", u"Open");
}

void TMainForm::N6Click() { shell::Open(runtime::WebServerBase() + u"/Manual41/websvsendfile.pdf", u"Open"); }

void CreateForms(ui::Application& app) { runtime::CreateForms<TMainForm, TWebkanriDialog>(app); }

}  // namespace settings::school

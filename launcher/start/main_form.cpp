/*
 * Takes one start of the menu from its command line to the launcher program that replaces it.
 * OwnStartUp settles the facts of this start first (code, folder, drive, dates, read-only state),
 * because the settings, network and grade steps branch on them; it gives up early when the school
 * or system settings cannot be read. The network steps share budget_, their common time, and
 * waiting_, which tells FormActivate that the window is up just to show progress. Once the window
 * really comes up after a fresh start, FormActivate offers the waiting program updates.
 */
#include "launcher/start/main_form.h"

#include "launcher/start/distribution.h"

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "platform/fs/drive_map.h"
#include "platform/fs/files.h"
#include "platform/proc/clock.h"
#include "platform/shell/desktop_shortcut.h"
#include "platform/text/c_number.h"
#include "platform/text/search.h"
#include "platform/text/unicode.h"
#include "runtime/web/build_check.h"
#include "runtime/frame/launch.h"
#include "runtime/services/settings_readers.h"

namespace launcher::start {

TMainForm::TMainForm(ui::Application& app) : runtime::MenuMainForm(app, u"bx41start", Menus::kProgram) {
  SetClientSize(444, 294);
  SetPosition(ui::FormPosition::kScreenCenter);
  Ltitle.SetCaption(u"BibriumV4.1 スタートメニュー");
  Ltitle.SetBounds(16, 8, 300, 20);
  Lschool.SetBounds(16, 36, 412, 16);
  Lmenudupri.SetBounds(16, 56, 200, 16);
  Lhaita.SetBounds(16, 76, 200, 16);
  Lninsyou.SetBounds(16, 96, 200, 16);
  Ltanmatu.SetCaption(u"端末番号： 0 メイン端末");
  Ltanmatu.SetBounds(228, 56, 200, 16);
  Lbkup.SetCaption(u"バックアップ なし");
  Lbkup.SetBounds(228, 76, 200, 16);
  Lsetupdrive.SetBounds(228, 96, 200, 16);
  Losversion2.SetBounds(16, 116, 300, 16);
  Lrelver.SetCaption(u"R4.1000");
  Lrelver.SetBounds(340, 8, 88, 16);
  Lreadonly.SetCaption(u"リードオンリー");
  Lreadonly.SetBounds(228, 116, 200, 16);
  Lreadonly.SetVisible(false);
  Lversion.SetCaption(u"バージョン情報");
  Lversion.SetLinkLook(true);
  Lversion.SetBounds(340, 270, 88, 16);
  Lversion.OnClick = [this] { ShowBuildVersion(); };
  Lwait.SetBounds(16, 240, 412, 16);
  Lwait.SetVisible(false);
  Lidhttp.SetBounds(8, 270, 16, 16);
  SBhelp.SetVisible(false);
  // The three launchers are reached by the hand-over only.
  Bkantan.SetCaption(u"簡単起動メニュー");
  Bkantan.SetBounds(16, 144, 200, 36);
  Bcategory.SetCaption(u"カテゴリーメニュー");
  Bcategory.SetBounds(228, 144, 200, 36);
  Bkensaku.SetCaption(u"検索端末メニュー");
  Bkensaku.SetBounds(16, 188, 200, 36);
  Bclose.SetCaption(u"Bibriumの終了");
  Bclose.SetBounds(228, 188, 200, 36);
  Bclose.OnClick = [this] { Close(); };
}

void TMainForm::Log(int32_t severity, std::u16string_view event, std::u16string_view code,
                    std::u16string_view message, std::u16string_view detail) {
  Skeleton().Services().log.WriteLog(
      {severity, std::u16string(event), std::u16string(code), std::u16string(message), std::u16string(detail)});
}

void TMainForm::Start(std::u16string_view when, const runtime::LogRecord* record) {
  if (const runtime::CommandLineRow* row = runtime::FindCommandLine(u"bx41start", when))
    Skeleton().Launch(*this, *row, {}, record);
}

void TMainForm::OwnStartUp() {
  runtime::ProgramServices& services = Skeleton().Services();
  runtime::SettingsValues& v = services.values;
  // 1-3: the start code, the program folder and the setup drive.
  const std::vector<std::u16string>& args = Skeleton().Arguments();
  // No argument counts as code 0, a fresh start: that brings the write test, the desktop shortcut
  // and, in FormActivate, the search for updates.
  startCode_ = args.empty() ? 0 : text::ToIntC(args[0]);
  marker_ = !args.empty() && args[0] == u"i";
  // -1 keeps an unread number from passing for terminal 0, the one the April check is made on.
  v.TerminalNumber = -1;
  programFolder_ = Skeleton().StartDirectory();
  // C:\BX41\Bin gives "C:". A folder beginning with two backslashes has no drive letter, so
  // networkStart_ makes CreateDesktopShortcut build its paths from the whole folder instead.
  setupDrive_ = programFolder_.empty() ? std::u16string(u"*:") : programFolder_.substr(0, 1) + u":";
  networkStart_ = programFolder_.rfind(u"\\\\", 0) == 0;
  Lsetupdrive.SetCaption(u"セットアップドライブ　" + setupDrive_);

  // 4, then the log context before the read-only test so its record is kept.
  CreateStandardFolders();
  const text::DateTime now = proc::TheClock().Now();
  dates_ = StartDatesOf(now);
  services.log.SetEnvironment(StartLogEnvironment(now, runtime::HostMachineNames()));
  if (startCode_ == 0) {
    v.ReadOnlyTerminal = DetectReadOnlyTerminal(services.log).readOnly;
    if (v.ReadOnlyTerminal == 1) SetVisible(u"Lreadonly", true);
  } else {
    // The write test belongs to the fresh start, which saves its answer; a start with a code sets
    // 0 and leaves the rest to the flag's reader.
    v.ReadOnlyTerminal = 0;
    runtime::ReadReadOnlyFlag(services);
  }

  ReadTerminal();
  Log(0, u"102", u"002", u"メニュー起動", text::IntToText(startCode_));
  // When the school settings fail, the system settings are not tried. Without the return the
  // sequence would run on to the hand-over after EndProgram.
  if (!EnsureSettings(true) || !EnsureSettings(false)) {
    EndProgram();
    return;
  }
  if (startCode_ == 0) CreateDesktopShortcut();
  if (!v.WebCommunicationDisabled) {
    bool newer = false;
    // The budget runs from before the window is painted: the paint is part of the wait.
    const runtime::FetchBudget& budget = NetworkBudget();
    // On a read-only terminal FetchBuildList returns -1 before it asks the server, so there is no
    // wait to show; record 115 is written all the same.
    if (v.ReadOnlyTerminal != 1) ShowWaiting(kWaitBuildList);
    int32_t rc = -1;
    // On a thread of its own: the window stays drawn while the server is slow.
    App().WaitServiced({[&] { rc = FetchBuildList(v.ReadOnlyTerminal, newer, budget); }});
    if (rc < 0) Log(8, u"115", u"812", u"BLDリスト参照・失敗", text::IntToText(rc));
    else Log(2, u"116", u"206", u"BLDリスト参照・成功", newer ? u"1" : u"0");
  }
  ShowReleaseLabel();
  if (v.ClockAtStart == 1) {
    const runtime::LogRecord r{2, u"117", u"207", u"Bibriumメニューコール", u"bx41tokei.exe"};
    Start(u"clock", &r);
  }
  // Called whether or not the build list was asked for, since it also hides the waiting window.
  StartNoticesViewer();
  // The argument "i" writes this fiscal year's marker ahead of the April check, which then finds
  // it and asks nothing.
  if (marker_) (void)WriteGradeMarker(dates_.fiscalYear, dates_.today);
  // A read-only terminal could save neither the records nor the marker.
  if (dates_.month == 4 && v.TerminalNumber == 0 && v.ReadOnlyTerminal != 1) CheckAprilGrades();
  HandOver();
}

// A failed read is logged and the start goes on, unlike in EnsureSettings. A default file is
// announced, because its number may be wrong for a secondary terminal.
void TMainForm::ReadTerminal() {
  runtime::ProgramServices& services = Skeleton().Services();
  bool defaultWritten = false;
  const int32_t rc = runtime::ReadTerminalSettings(services, &defaultWritten);
  if (defaultWritten) {
    ShowMessage(kTerminalDefaultMessage);
    Log(5, u"005", u"501", u"端末設定不在！", u"初期設定で起動");
  }
  if (rc < 0) Log(6, u"101", u"605", u"端末設定ファイル不在エラー", text::IntToText(rc));
}

// Reads one settings file, on failure starts its settings program and reads once more; false means
// the second reading failed too. That reading follows straight on Start, so it finds a new file
// only if the launch came back after the file was saved.
bool TMainForm::EnsureSettings(bool school) {
  runtime::ProgramServices& services = Skeleton().Services();
  auto read = [&] { return school ? runtime::ReadSchoolSettings(services) : runtime::ReadSystemSettings(services); };
  const int32_t first = read();
  if (first >= 0) return true;
  ShowMessage(school ? kSchoolMissingMessage : kSystemMissingMessage);
  if (school) {
    Log(6, u"103", u"605", u"設定ファイル不在", u"school41.csv");
    const runtime::LogRecord r{2, u"104", u"201", u"Bibriumメニューコール", u"bx41school.exe"};
    Start(u"school-missing", &r);
  } else {
    Log(6, u"106", u"605", u"システム設定ファイル不在エラー", text::IntToText(first));
    const runtime::LogRecord r{2, u"107", u"201", u"Bibriumメニューコール", u"bx41system.exe"};
    Start(u"system-missing", &r);
  }
  const int32_t again = read();
  if (again >= 0) return true;
  if (school) Log(9, u"105", u"901", u"学校設定・失敗", text::IntToText(again));
  else Log(9, u"108", u"902", u"システム設定・失敗", text::IntToText(again));
  return false;
}

void TMainForm::CreateDesktopShortcut() {
  // No desktop folder known: no shortcut and no system name, as on a
  // system the version table does not know.
  const std::filesystem::path file = shell::ShortcutFile(kShortcutName);
  if (file.empty()) return;
  std::u16string target, folder;
  // A network start links into the folder itself, such as \\server\share\bx41start.exe; any other
  // into \BX41\Bin on the setup drive, such as C:\BX41\Bin\bx41start.exe.
  if (networkStart_) {
    target = programFolder_ + u"\\bx41start.exe";
    folder = programFolder_ + u"\\";
  } else {
    target = setupDrive_ + u"\\BX41\\Bin\\bx41start.exe";
    folder = setupDrive_ + u"\\BX41\\Bin\\";
  }
  // Set before the return below, so the system's name shows even when the shortcut is there
  // already.
  Losversion2.SetCaption(u"OSﾊﾞｰｼﾞｮﾝ：" + SystemName());
  if (startCode_ != 0 || shell::ShortcutExists(kShortcutName) || !shell::ProgramFileOf(target)) return;
  Log(2, u"133", u"231", u"起動ショートカット作成", u"開始");
  // A desktop starts the link with its own environment: the drive map this
  // start was given goes into the link, and the icon is the one beside us.
  const std::optional<std::filesystem::path> here = fs::ToHost(folder);
  shell::LinkExtras extras;
  extras.environment = ShortcutEnvironment([](const char* name) { return std::getenv(name); },
                                           here ? *here : std::filesystem::path());
  extras.icon = folder + std::u16string(kStartIconFile);
  const int rc = shell::CreateDesktopShortcut(
      {std::u16string(kShortcutName), target, u"", folder, std::u16string(kShortcutDescription)}, extras);
  if (rc == 0) Log(2, u"134", u"232", u"起動ショートカット作成終了", text::FromUtf8(file.string()));
  else Log(8, u"135", u"811", u"起動ショートカット作成失敗", text::IntToText(rc));
}

void TMainForm::ShowReleaseLabel() {
  const std::u16string release = ReleaseText();
  if (!release.empty()) Lrelver.SetCaption(release);
}

// Created at the first call and kept, so the build list and the notices draw on one limit. If that
// is 30000 ms and the build list uses 12000, the notices have 18000 left. The first call starts
// the clock and belongs right before the network work.
const runtime::FetchBudget& TMainForm::NetworkBudget() {
  if (!budget_) budget_.emplace(runtime::FetchTimeLimitMs(kStartNetworkMs));
  return *budget_;
}

void TMainForm::ShowWaiting(std::u16string_view what) {
  // Set before Show, because showing can activate the form and FormActivate must already see that
  // this is a wait.
  waiting_ = true;
  Lwait.SetCaption(std::u16string(what) + u"（" + runtime::WebServerBase() + u"）");
  Lwait.SetVisible(true);
  if (!Visible()) Show();
  Notify(ui::Aspect::kRepaint);
}

void TMainForm::DoneWaiting() {
  if (!waiting_) return;
  Lwait.SetVisible(false);
  Hide();
  waiting_ = false;
}

// FetchNotices calls the lambda for each slot it asks for, which shows for example "(2/3)" and
// then runs the fetch. A read-only terminal asks for no slot.
void TMainForm::StartNoticesViewer() {
  const int32_t readOnly = Skeleton().Values().ReadOnlyTerminal;
  FetchNotices(readOnly, NetworkBudget(), [this](int slot, const std::function<void()>& fetch) {
    ShowWaiting(std::u16string(kWaitNotices) + u"(" + text::IntToText(slot) + u"/3)");
    App().WaitServiced({fetch});
  });
  // Ends the wait begun for the build list too, and must stand before the return, or the window
  // would stay up when no notice is unread.
  DoneWaiting();
  if (CountUnreadNotices() <= 0) return;
  const runtime::LogRecord r{2, u"118", u"207", u"Bibriumメニューコール", u"bx41notice.exe"};
  Start(u"notices", &r);
}

void TMainForm::HandOver() {
  const int32_t kind = Skeleton().Values().StartMenuKind;
  struct Launcher {
    std::u16string_view endEvent, callEvent, program, when;
  };
  // Kinds 1 and 2 have launchers of their own; any other value, 0 or 3 for instance, gets the
  // category menu.
  const Launcher l = kind == 1   ? Launcher{u"126", u"127", u"bx41kantan.exe", u"launcher-1"}
                     : kind == 2 ? Launcher{u"128", u"129", u"bx41kensakumenu.exe", u"launcher-2"}
                                 : Launcher{u"130", u"131", u"bx41category.exe", u"launcher-other"};
  // Both records go out ahead of the launch, as a successful one leaves no later chance.
  Log(0, l.endEvent, u"003", u"メニュー終了", u"－");
  Log(0, l.callEvent, u"004", u"Bibriumメニューコール", l.program);
  // A successful overlay does not come back; a failed one leaves the window.
  Start(l.when);
}

void TMainForm::CheckAprilGrades() {
  if (fs::FileExists(GradeMarkerPath(dates_.fiscalYear))) return;
  Log(2, u"119", u"208", u"年度初め学年更新準備未完了", u"検出");
  // Declining writes no marker, so a later April start on terminal 0 asks again.
  if (!AskYesNo(kGradeQuestion, kGradeCaption)) {
    Log(2, u"125", u"213", u"年度初め学年更新準備", u"実行せず！");
    return;
  }
  Log(2, u"120", u"209", u"年度初め学年更新準備", u"開始");
  const runtime::SettingsValues& v = Skeleton().Values();
  int32_t n = 0;
  {
    ui::BusyCursor hourglass(App());
    n = PrepareGradeProgression(v.SchoolNumberText, v.GradeCount, dates_.fiscalYear);
  }
  // A negative result writes no marker either, and the question returns. From 0 upwards the marker
  // is written, so a year with nothing to mark is settled as well.
  if (n < 0) {
    ShowMessage(u"学年進行準備を行えませんでした。errno=" + text::IntToText(n) +
                u"\nメニュー｛業務管理｝｛学年進行｝で再度実行して下さい。");
    Log(8, u"123", u"801", u"年度初め学年更新準備", u"失敗:" + text::IntToText(n));
  } else {
    if (n == 0) {
      ShowMessage(u"学年進行準備が必要なデータはありませんでした。");
      Log(2, u"121", u"211", u"年度初め学年更新準備", u"必要データなし");
    } else {
      ShowMessage(text::IntToText(n) + u" 件の学年進行準備が完了しました。");
      Log(2, u"122", u"210", u"年度初め学年更新準備", u"成功:" + text::IntToText(n));
    }
    (void)WriteGradeMarker(dates_.fiscalYear, dates_.today);
  }
  Log(2, u"124", u"212", u"年度初め学年更新準備", u"終了");
}

void TMainForm::FormActivate() {
  // The window showing only what the start waits for is no activation.
  if (waiting_) return;
  runtime::MenuMainForm::FormActivate();
  // The search runs again at each real activation after a fresh start. A run without failure sets
  // the school's marker, and from then on nothing is pending.
  if (startCode_ != 0) return;
  (void)RemoveAbandonedInstalls();
  settings::SharingServerValues sharing;
  (void)ReadSharingSettings(sharing);
  const std::u16string& school = Skeleton().Values().SchoolNumberText;
  std::vector<std::u16string> pending;
  int32_t count = 0;
  {
    ui::BusyCursor hourglass(App());
    count = ListPendingUpdates(sharing, school, pending);
  }
  // Besides 0 this takes in -1 and -2, no session or no server; the user is then told nothing.
  if (count <= 0 ||
      !AskYesNo(u"アップデートが必要なメニューが " + text::IntToText(count) + u"件 あります。アップデートを開始しますか？",
                u"アップデート開始の確認"))
    return;
  UpdateRun run;
  int32_t rc = 0;
  {
    ui::BusyCursor hourglass(App());
    rc = ApplyProgramUpdates(sharing, school, pending, run);
  }
  if (rc == 0)
    ShowMessage(text::IntToText(run.succeeded) + u"件成功、" + text::IntToText(run.failed) + u"件失敗しました。");
}

void CreateForms(ui::Application& app) { runtime::CreateForms<TMainForm>(app); }

}  // namespace launcher::start

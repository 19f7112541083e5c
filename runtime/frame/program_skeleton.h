// The common start-up prefix and close of every menu program, driven by its
// ProgramProfile: menu-number check, log environment, settings reads,
// registry entry, start and end records, the update offer, the window
// state, and the commands every program carries (download, version box,
// remember and reset of the window). The form is seen through SkeletonHost.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/frame/launch.h"
#include "runtime/services/program_profile.h"
#include "runtime/services/program_services.h"
#include "runtime/frame/window_state.h"

namespace runtime {

// What the skeleton needs of the program's main form and application.
class SkeletonHost : public LaunchWindow {
 public:
  // The desktop rectangle and the main form's outer frame.
  virtual FormBounds Desktop() = 0;
  virtual FormBounds MainBounds() = 0;
  virtual void SetMainBounds(FormBounds bounds) = 0;
  // A plain message box (OK, no icon).
  virtual void ShowMessage(std::u16string_view text) = 0;
  // A Yes/No box with the question icon; true for Yes.
  virtual bool AskYesNo(std::u16string_view text, std::u16string_view caption) = 0;
  // The address in the user's web browser: 0, or the opener's refusal or
  // failure (shell::Open's codes), which the skeleton shows.
  virtual int OpenAddress(std::u16string_view url) = 0;
  // Ends the program when the current handler returns; no close step runs.
  virtual void EndProgram() = 0;
  // Closes the main form as its close box does (the normal close runs).
  virtual void CloseMainForm() = 0;
  // The remember command's mark (item, radio pair or button star).
  virtual void ShowRemembered(bool remembered) = 0;
  // The hidden label Lsyspath.
  virtual void SetStartDirectoryLabel(std::u16string_view directory) = 0;
  // Where the settings readers show their labels and messages.
  virtual StartUpView* View() = 0;
  // The program's own steps inside the prefix (StartOrder::kHooked; the
  // step before the log also for StartOrder::kRecordFirst).
  enum class StartHook { kBeforeLog, kBeforeEntry, kAfterEntry };
  virtual void StartStep(StartHook hook) { (void)hook; }
};

// Shown, followed by the address, when the browser could not be given it.
inline constexpr std::u16string_view kAddressNotOpenedMessage =
    u"次のアドレスを開けませんでした。\n";

class ProgramSkeleton {
 public:
  explicit ProgramSkeleton(const ProgramProfile& profile);
  ProgramSkeleton(const ProgramSkeleton&) = delete;
  ProgramSkeleton& operator=(const ProgramSkeleton&) = delete;

  const ProgramProfile& Profile() const { return *profile_; }
  ProgramServices& Services() { return services_; }
  const SettingsValues& Values() const { return services_.values; }

  // The prefix up to the program's own steps. False when the program ended
  // (wrong menu number, or the update accepted): nothing else may run.
  bool BeginStartUp(SkeletonHost& host, const std::vector<std::u16string>& arguments);
  // The steps the profile puts after the program's own, then the window
  // state read last. False when the program ended.
  bool FinishStartUp(SkeletonHost& host);
  // For StartOrder::kLoadersFirst, called by the program's own steps: the
  // registry entry and the start record, then the update offer (false when
  // the program ended).
  void EnterAndRecordStart();
  bool OfferUpdate(SkeletonHost& host);
  // FormCloseQuery's common steps, after the program's own.
  void Close(SkeletonHost& host);
  // After an overlay start that failed: the registry entry again, and the
  // close steps armed again for the close that will follow.
  void ReEnter();
  // FormActivate: the remembered bounds on every activation.
  void Activate(SkeletonHost& host);
  // A record of a step before the log environment exists (the hook before
  // the log): written right after InitLogEnvironment, in the order held.
  void HoldRecord(LogRecord record) { held_.push_back(std::move(record)); }
  // Called by the own steps: the main form's window state is neither read
  // nor, unless the remember command is used, written at the close.
  void SkipWindowState() { skipWindowState_ = true; }

  // Commands.
  void DownloadLatestVersion(SkeletonHost& host);
  void ShowBuildVersion(SkeletonHost& host);
  void RememberWindowState(SkeletonHost& host);
  void RestoreOriginalWindow(SkeletonHost& host);
  std::u16string_view WebStatusText() const;

  // A start of another program from the table: back to the start
  // directory, minimised around a Wait, the close steps before an overlay.
  int Launch(SkeletonHost& host, const CommandLineRow& row, std::u16string_view tail = {},
             const LogRecord* record = nullptr);

  int32_t MenuNumber() const { return menuNumber_; }
  const std::vector<std::u16string>& Arguments() const { return arguments_; }
  const std::u16string& StartDirectory() const { return startDirectory_; }
  ScreenBounds Screen() const { return screen_; }
  bool NewerBuildAvailable() const { return newerBuild_; }
  bool RememberWindow() const { return remember_; }
  const WindowStateValues& MainWindow() const { return window_; }
  bool Closed() const { return closed_; }

 private:
  void ReadSettings(bool readOnlyFlags, bool afterEntry = false);
  void Register();
  void WriteStartRecord();
  void OpenDownloadAddress(SkeletonHost& host);
  void ReadMainWindowState(SkeletonHost& host);
  std::u16string StartDetailText() const;

  const ProgramProfile* profile_;
  ProgramServices services_;
  std::vector<std::u16string> arguments_;
  int32_t menuNumber_ = 0;
  std::u16string startDirectory_;
  ScreenBounds screen_;
  bool newerBuild_ = false;
  bool remember_ = false;
  bool closed_ = false;
  bool skipWindowState_ = false;
  std::vector<LogRecord> held_;
  WindowStateValues window_;
};

// "24x" reads 24, "x24" and none read 0: the C way on the first argument.
int32_t ReadMenuNumber(const std::vector<std::u16string>& arguments);

}  // namespace runtime

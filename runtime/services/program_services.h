// The runtime state one program carries: its service profile, the settings
// values filled at start, its operation log and the view of its main form.
// One object per program, owned by the program's state, never global.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "runtime/services/operation_log.h"
#include "runtime/services/service_profiles.h"
#include "runtime/services/start_up_view.h"

namespace runtime {

// Filled once by the readers at start; all 0 or empty before.
struct SettingsValues {
  // System settings
  int32_t MenuAuthentication = 0;
  int32_t DuplicateStartPolicy = 0;
  int32_t ExclusiveMode = 0;
  int32_t LockWaitSeconds = 0;
  std::array<int32_t, 8> BookBarcodeFormat{};  // fields 1..8 at [0]..[7]
  bool WebCommunicationDisabled = false;
  bool AutoUpdateOff = false;
  bool ManualIsLocal = false;
  // Terminal settings
  int32_t TerminalNumber = 0;
  int32_t StartMenuKind = 0;
  int32_t CategoryFirstPage = 0;
  int32_t TouchMode = 0;
  int32_t TerminalMenuAuthentication = 0;
  int32_t ClockAtStart = 0;
  int32_t ExitBackupSet = 0;
  int32_t SpreadsheetKind = 0;
  // School settings
  int32_t SchoolNumber = 0;
  std::u16string SchoolNumberText;
  std::u16string SchoolName;
  int32_t GradeCount = 0;
  // Read-only flag (1: the shared drive cannot be written)
  int32_t ReadOnlyTerminal = 0;
  // The result of the program's last lock call
  int32_t LockResult = 0;
};

class ProgramServices {
 public:
  // `view` may be null: nothing is then shown.
  explicit ProgramServices(const ServiceProfile& profile, StartUpView* view = nullptr)
      : profile_(&profile), view_(view ? view : &nullView_) {}
  ProgramServices(const ProgramServices&) = delete;
  ProgramServices& operator=(const ProgramServices&) = delete;

  const ServiceProfile& Profile() const { return *profile_; }
  StartUpView& View() { return *view_; }
  void SetView(StartUpView* view) { view_ = view ? view : &nullView_; }

  SettingsValues values;
  OperationLog log;

 private:
  const ServiceProfile* profile_;
  StartUpView nullView_;
  StartUpView* view_;
};

}  // namespace runtime

/*
 * Runs the common life of a program's main form, from start-up through its window and update
 * commands to the close, with the order of steps chosen by the program's profile. The host calls
 * BeginStartUp, then the program's own steps, then FinishStartUp; both halves switch on the same
 * startOrder, so a change to one order usually concerns both. The settings values and the log in
 * services_ are shared by all steps. The flags remember_, newerBuild_ and closed_ carry decisions
 * from the start to later commands and to Close.
 */
#include "runtime/frame/program_skeleton.h"

#include "platform/fs/drive_check.h"
#include "platform/fs/drive_map.h"
#include "platform/proc/close_request.h"
#include "platform/text/c_number.h"
#include "runtime/web/build_check.h"
#include "runtime/services/settings_readers.h"
#include "runtime/services/start_menu_registry.h"
#include "platform/text/search.h"

namespace runtime {
namespace {

// The detail is passed apart from the texts and t.detail is not read here, because a start record
// may need a detail worked out at run time by StartDetailText.
LogRecord RecordOf(const LogTexts& t, std::u16string_view detail) {
  return {t.severity, std::u16string(t.event), std::u16string(t.code), std::u16string(t.message),
          std::u16string(detail)};
}

int32_t WordOrNumber(std::u16string_view word, std::u16string_view one, std::u16string_view two) {
  if (word == one) return 1;
  if (word == two) return 2;
  return text::ToIntC(word);
}

}  // namespace

// A start without arguments counts as number 0, which BeginStartUp turns away when the profile
// checks for a different number.
int32_t ReadMenuNumber(const std::vector<std::u16string>& arguments) {
  return arguments.empty() ? 0 : text::ToIntC(arguments[0]);
}

ProgramSkeleton::ProgramSkeleton(const ProgramProfile& profile)
    : profile_(&profile), services_(ServiceProfileOf(profile.program)) {}

// Needs arguments_ and menuNumber_, so BeginStartUp must have set them first. With menu number 35
// and second argument "h", kMenuAndLoanMode gives "35/2"; "k" gives "35/1", and any other word
// goes through ToIntC.
std::u16string ProgramSkeleton::StartDetailText() const {
  std::u16string second = arguments_.size() > 1 ? arguments_[1] : std::u16string();
  std::u16string menu = text::IntToText(menuNumber_);
  switch (profile_->startDetail) {
    case StartDetail::kNone: return {};
    case StartDetail::kMenuNumber: return menu;
    case StartDetail::kFixed: return std::u16string(profile_->start.detail);
    case StartDetail::kFinderMode: return text::IntToText(WordOrNumber(second, u"ca", u"ka"));
    case StartDetail::kMenuAndLoanMode: return menu + u"/" + text::IntToText(WordOrNumber(second, u"k", u"h"));
    case StartDetail::kMenuAndNumber: return menu + u"/" + text::IntToText(text::ToIntC(second));
    case StartDetail::kMenuAndText: return menu + u"/" + second;
  }
  return {};
}

// Walks the profile's steps in their order and runs those that fit both arguments. BeginStartUp
// calls it once for the read-only flag, again for the ordinary readers, and in the hooked order
// once more for the steps marked afterEntry.
void ProgramSkeleton::ReadSettings(bool readOnlyFlags, bool afterEntry) {
  for (const StartReadStep& step : profile_->reads) {
    if (step.reader == StartRead::kNone) continue;
    if (step.afterEntry != afterEntry) continue;
    if ((step.reader == StartRead::kReadOnlyFlag) != readOnlyFlags) continue;
    int32_t rc = 0;
    switch (step.reader) {
      case StartRead::kNone: break;
      case StartRead::kTerminal: rc = ReadTerminalSettings(services_); break;
      case StartRead::kSystem: rc = ReadSystemSettings(services_); break;
      case StartRead::kSchool: rc = ReadSchoolSettings(services_); break;
      case StartRead::kTerminalNumber: rc = ReadTerminalNumber(services_); break;
      case StartRead::kReadOnlyFlag: ReadReadOnlyFlag(services_); break;
    }
    // A failed reader does not stop the start; it is only logged, with its return code as the
    // detail, and not even that when the step has no event text.
    if (rc < 0 && !step.event.empty())
      services_.log.WriteLog({6, std::u16string(step.event), u"605", std::u16string(step.message), text::IntToText(rc)});
  }
}

// Uses the terminal number as it stands in services_.values, so the start orders that call this do
// so after ReadSettings(false). The closing 1 enters the program; Close passes 0 to take it out.
void ProgramSkeleton::Register() {
  UpdateStartMenuRegistry(services_, services_.values.TerminalNumber, profile_->menuId, 1);
}

void ProgramSkeleton::WriteStartRecord() {
  services_.log.WriteLog(RecordOf(profile_->start, StartDetailText()));
}

// A result other than 0 counts as failure; the message then includes the address so that the user
// can still open it by hand.
void ProgramSkeleton::OpenDownloadAddress(SkeletonHost& host) {
  const std::u16string address = DownloadAddress(*profile_);
  if (host.OpenAddress(address) != 0) host.ShowMessage(std::u16string(kAddressNotOpenedMessage) + address);
}

// Under StartOrder::kLoadersFirst neither BeginStartUp nor FinishStartUp registers or records, so
// a program with that order has to call this to get both.
void ProgramSkeleton::EnterAndRecordStart() {
  Register();
  WriteStartRecord();
}

// True means the start goes on, false that the program has been told to end. The build list is not
// consulted when web communication or automatic updating is off. After a "no" newerBuild_ stays
// set, so a later DownloadLatestVersion skips its question.
bool ProgramSkeleton::OfferUpdate(SkeletonHost& host) {
  if (!profile_->updateOffer) return true;
  const SettingsValues& v = services_.values;
  if (v.WebCommunicationDisabled || v.AutoUpdateOff) return true;
  CheckBuildList(profile_->menuId, profile_->buildNumber, newerBuild_);
  if (!newerBuild_ || !host.AskYesNo(kUpdateQuestion, kUpdateCaption)) return true;
  services_.log.WriteLog(RecordOf(profile_->update, profile_->update.detail));
  host.ShowMessage(kDownloadInstruction);
  OpenDownloadAddress(host);
  host.EndProgram();
  return false;
}

// A data drive on a share that cannot hold the suite's writers is told
// once, at start, with the step it refused and what to use instead; a
// local disk is not tried.
static void CheckDataDrive(SkeletonHost& host) {
  // Static, so the check is made once per process, however many skeletons start.
  static bool checked = false;
  if (checked) return;
  checked = true;
  const std::u16string drive = fs::Drives().Find(u"D:") != nullptr ? u"D:" : fs::CurrentDrive();
  if (drive.empty()) return;
  const std::u16string text = fs::DriveCheckText(drive, fs::CheckDrive(drive));
  if (!text.empty()) host.ShowMessage(text);
}

// False means the program was told to end, and FormCreate then skips the program's own steps. The
// menu number is tested before anything is logged or registered, so a refused start leaves no
// record.
bool ProgramSkeleton::BeginStartUp(SkeletonHost& host, const std::vector<std::u16string>& arguments) {
  services_.SetView(host.View());
  // Measured once here; reading and writing the window state later use these same bounds.
  screen_ = [&] {
    FormBounds d = host.Desktop();
    return ScreenBoundsOf(d.left, d.top, d.width, d.height);
  }();
  arguments_ = arguments;
  menuNumber_ = ReadMenuNumber(arguments);
  if (profile_->checksMenuId && menuNumber_ != profile_->menuId) {
    host.ShowMessage(kStandAloneMessage);
    host.EndProgram();
    return false;
  }
  // Kept because Launch sets it again before each start, and Close returns to it when the profile
  // asks for that.
  startDirectory_ = fs::CurrentDirectory();
  host.SetStartDirectoryLabel(startDirectory_);
  CheckDataDrive(host);
  if (!profile_->skeleton) return true;
  const bool hooked = profile_->startOrder == StartOrder::kHooked;
  if (hooked || profile_->startOrder == StartOrder::kRecordFirst)
    host.StartStep(SkeletonHost::StartHook::kBeforeLog);
  // The flag pass runs before the log environment is set up; its reader leaves rc at 0, so
  // ReadSettings writes no failure record this early.
  ReadSettings(true);
  services_.log.InitLogEnvironment(profile_->menuId);
  // Records held back until now are written in their order, ahead of the start record, and cleared
  // so that they go out only once.
  for (const LogRecord& record : held_) services_.log.WriteLog(record);
  held_.clear();
  switch (profile_->startOrder) {
    case StartOrder::kCommon:
      ReadSettings(false);
      Register();
      WriteStartRecord();
      return OfferUpdate(host);
    case StartOrder::kAfterOwnSteps:
      ReadSettings(false);
      return true;
    // The start record precedes the settings here; registration waits for FinishStartUp, when the
    // terminal number has been read.
    case StartOrder::kRecordFirst:
      WriteStartRecord();
      ReadSettings(false);
      return OfferUpdate(host);
    case StartOrder::kOwnLoaders:
      ReadSettings(false);
      Register();
      WriteStartRecord();
      return true;
    case StartOrder::kLoadersFirst:
    case StartOrder::kLoadersThenEntry:
      ReadSettings(false);
      return true;
    case StartOrder::kHooked:
      ReadSettings(false);
      host.StartStep(SkeletonHost::StartHook::kBeforeEntry);
      Register();
      WriteStartRecord();
      host.StartStep(SkeletonHost::StartHook::kAfterEntry);
      ReadSettings(false, true);
      return OfferUpdate(host);
  }
  return true;
}

// Completes what BeginStartUp left open for the same startOrder, after the program's own steps.
// When OfferUpdate ends the program, the window state is not read.
bool ProgramSkeleton::FinishStartUp(SkeletonHost& host) {
  if (profile_->skeleton) {
    switch (profile_->startOrder) {
      case StartOrder::kCommon: break;
      case StartOrder::kAfterOwnSteps:
        Register();
        WriteStartRecord();
        if (profile_->closeOrder == CloseOrder::kFinderClose)
          LogTerminalActivity(services_, services_.values.TerminalNumber, kActivityFinderStarted);
        break;
      case StartOrder::kRecordFirst: Register(); break;
      case StartOrder::kOwnLoaders:
        if (!OfferUpdate(host)) return false;
        break;
      case StartOrder::kLoadersFirst: break;
      case StartOrder::kHooked: break;
      case StartOrder::kLoadersThenEntry:
        Register();
        WriteStartRecord();
        if (!OfferUpdate(host)) return false;
        break;
    }
  }
  ReadMainWindowState(host);
  return true;
}

void ProgramSkeleton::ReadMainWindowState(SkeletonHost& host) {
  if (profile_->windowFile.empty() || skipWindowState_) return;
  WindowStateRead r = ReadWindowState(profile_->windowFile, host.MainBounds(), screen_, window_);
  // A form without window commands (the message board) only reads its
  // bounds: nothing turns remembering on, so nothing applies or saves them.
  if (profile_->remember == RememberShown::kNone) return;
  // A state that was read turns remembering on. A missing file clears the mark unless the profile
  // forbids it, and every other result leaves the mark as it is.
  if (r == WindowStateRead::kRead) {
    remember_ = true;
    host.ShowRemembered(true);
  } else if (r == WindowStateRead::kNoFile && !profile_->readNeverUnchecks) {
    host.ShowRemembered(false);
  }
}

// MenuMainForm calls this at each activation, so the form is set from window_ every time while
// remembering is on.
void ProgramSkeleton::Activate(SkeletonHost& host) {
  if (!remember_ || profile_->windowFile.empty()) return;
  host.SetMainBounds(ApplyWindowState(host.MainBounds(), window_, profile_->applyEdgesAboveZero));
}

// Undoes the Close that Launch ran before an overlay that then failed. Clearing closed_ lets the
// real close run its steps later; without it the program would stay registered and write no end
// record.
void ProgramSkeleton::ReEnter() {
  // A start refused because the system closes the program is no return.
  if (proc::CloseRequested()) return;
  closed_ = false;
  Register();
}

void ProgramSkeleton::Close(SkeletonHost& host) {
  // Close can be reached from an overlay start, the close query and the end of the session;
  // closed_ lets only the first one act.
  if (closed_ || !profile_->skeleton) return;
  closed_ = true;
  if (profile_->closeReturnsToStartDirectory) fs::SetCurrentDirectory(startDirectory_);
  // A form with window commands writes its state even when remembering is off, passing remember_
  // as false. A form without them writes only if remember_ is set.
  if (!profile_->windowFile.empty() &&
      (remember_ || (profile_->remember != RememberShown::kNone && !skipWindowState_)))
    WriteWindowState(profile_->windowFile, remember_, profile_->writeMakesFolder, host.MainBounds(), screen_,
                     window_);
  const int32_t terminal = services_.values.TerminalNumber;
  auto removeEntry = [&] { UpdateStartMenuRegistry(services_, terminal, profile_->menuId, 0); };
  auto endRecord = [&] { services_.log.WriteLog(RecordOf(profile_->end, profile_->end.detail)); };
  switch (profile_->closeOrder) {
    case CloseOrder::kRegistryThenEnd:
    case CloseOrder::kFinderClose:
      removeEntry();
      endRecord();
      break;
    case CloseOrder::kEndThenRegistry:
      endRecord();
      removeEntry();
      break;
    case CloseOrder::kBoardClose:
      LogTerminalActivity(services_, terminal, kActivityBoardClosed);
      removeEntry();
      endRecord();
      break;
  }
}

// A newer build already found by OfferUpdate makes the question needless.
void ProgramSkeleton::DownloadLatestVersion(SkeletonHost& host) {
  if (!newerBuild_ && !host.AskYesNo(kLatestQuestion, kUpdateCaption)) return;
  if (!profile_->download.event.empty()) {
    services_.log.WriteLog(RecordOf(profile_->download, profile_->download.detail));
  } else {
    // Only the event comes from the profile: downloadEvent, or the update event when that is
    // empty. The other fields are fixed or name the program file.
    LogTexts t = profile_->update;
    if (!profile_->downloadEvent.empty()) t.event = profile_->downloadEvent;
    services_.log.WriteLog(RecordOf({2, t.event, u"215", u"メニューアップデート実行", profile_->programFile},
                                    profile_->programFile));
  }
  host.ShowMessage(kDownloadInstruction);
  OpenDownloadAddress(host);
  // Closes through the form, so the program's save questions are asked and may refuse;
  // OfferUpdate, still within start-up, uses EndProgram instead.
  host.CloseMainForm();
}

void ProgramSkeleton::ShowBuildVersion(SkeletonHost& host) { host.ShowMessage(VersionText(*profile_)); }

void ProgramSkeleton::RememberWindowState(SkeletonHost& host) {
  if (profile_->windowFile.empty()) return;
  // The folder is created here whatever writeMakesFolder says, as the user asked for the state to
  // be kept.
  WriteWindowState(profile_->windowFile, true, true, host.MainBounds(), screen_, window_);
  remember_ = true;
  host.ShowRemembered(true);
}

void ProgramSkeleton::RestoreOriginalWindow(SkeletonHost& host) {
  DeleteWindowStates(profile_->resetDeletes);
  // ApplyWindowState works from window_, so the initial bounds must replace the saved ones before
  // the call below can put the form back.
  window_.SavedWidth = window_.InitialWidth;
  window_.SavedHeight = window_.InitialHeight;
  window_.SavedLeft = window_.InitialLeft;
  window_.SavedTop = window_.InitialTop;
  remember_ = false;
  host.ShowRemembered(false);
  host.SetMainBounds(ApplyWindowState(host.MainBounds(), window_, profile_->applyEdgesAboveZero));
}

std::u16string_view ProgramSkeleton::WebStatusText() const {
  // The qualifier is needed: inside the class the plain name would find this member and not the
  // free function.
  return runtime::WebStatusText(*profile_, services_.values.WebCommunicationDisabled);
}

// Close is attached only to overlay rows, since after the other modes the program keeps running.
// When an overlay fails this returns with closed_ set, and a caller that goes on needs ReEnter.
int ProgramSkeleton::Launch(SkeletonHost& host, const CommandLineRow& row, std::u16string_view tail,
                            const LogRecord* record) {
  LaunchRequest request;
  request.startDirectory = startDirectory_;
  request.log = &services_.log;
  request.record = record;
  request.window = &host;
  if (row.mode == proc::LaunchMode::Overlay) request.beforeOverlay = [this, &host] { Close(host); };
  return LaunchProgram(row, std::move(request), tail);
}

}  // namespace runtime

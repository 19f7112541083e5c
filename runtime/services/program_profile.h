// The constants of each program of the suite and how its start-up and close
// differ from the common skeleton: one row per program, read by the one
// implementation in program_skeleton.h. Knows no window.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace runtime {

// What the start record carries as its detail.
enum class StartDetail {
  kNone,               // no start record (programs without an operation log)
  kMenuNumber,         // the menu number read, in decimal
  kFixed,              // the row's fixed text
  kFinderMode,         // the menu finder's mode value: "ca" 1, "ka" 2, else the number
  kMenuAndLoanMode,    // number "/" loan-desk mode: "k" 1, "h" 2, else the number
  kMenuAndNumber,      // number "/" the second argument converted (0 when absent)
  kMenuAndText,        // number "/" the second argument as it stands
};

// A settings read of the start-up, with its failure record.
enum class StartRead { kNone, kTerminal, kSystem, kSchool, kTerminalNumber, kReadOnlyFlag };
struct StartReadStep {
  StartRead reader = StartRead::kNone;
  std::u16string_view event{};    // empty: no failure record
  std::u16string_view message{};  // the failure record's message
  bool afterEntry = false;        // StartOrder::kHooked: read after the start record
};

// Where steps 7 (registry) and 8 (start record) fall.
enum class StartOrder {
  kCommon,          // 6 reads, 7, 8, 9, own steps
  kAfterOwnSteps,   // reads, own steps, then 7 and 8 (menu finder, message board)
  kRecordFirst,     // the host's step before the log, 5, its held records,
                    // 8, reads, own steps, 7 (index builder)
  kOwnLoaders,      // 6, 7, 8, own loaders, then 9 (system settings)
  kLoadersFirst,    // 6, own steps, which enter 7 and 8 and offer 9 where
                    // they need them (school settings)
  kLoadersThenEntry,  // 6, own loaders, then 7, 8, 9 (terminal settings)
  kHooked,          // host hooks around the reads: before the log, the early
                    // reads, before the entry, 7, 8, after the entry, the
                    // reads marked afterEntry, 9, own steps (search)
};

// The order of the close steps after the window state.
enum class CloseOrder {
  kRegistryThenEnd,   // registry removal, end record
  kEndThenRegistry,   // end record, registry removal
  kBoardClose,        // activity log closed, registry, end record
  kFinderClose,       // registry, end record; the activity log hears only of starts
};

// How a program shows that its window state is remembered.
enum class RememberShown { kNone, kCheckItem, kRadioPair, kButtonStar };

struct LogTexts {
  int32_t severity = 0;
  std::u16string_view event{}, code{}, message{}, detail{};
};

struct ProgramProfile {
  std::u16string_view program{};        // u"bx41siryou"
  int32_t menuId = 0;
  bool checksMenuId = false;            // the twelve menu programs
  std::u16string_view instanceName{};   // empty: no single-instance guard
  std::u16string_view instanceMessage{};
  std::u16string_view caption{};        // the main form's caption
  std::u16string_view menuTitle{};
  int32_t buildNumber = 0;
  std::u16string_view buildDate{};      // "YYYY/MM/DD"
  std::u16string_view stamp{};          // "BBLD1..." or empty
  std::u16string_view versionLine{};    // the version text's first line
  std::u16string_view versionFile{};    // the version text's second line names it
  std::u16string_view programFile{};    // "bx41siryou.exe"
  std::array<std::u16string_view, 6> forms{};  // class names, main form first
  bool skeleton = false;                // runs the common prefix and close
  StartDetail startDetail = StartDetail::kNone;
  LogTexts start{}, end{};
  bool updateOffer = false;             // step 9
  LogTexts update{};
  std::u16string_view downloadEvent{};  // event of DownloadLatestVersion's record
  LogTexts download{};                  // its whole record, when not the common one
  std::array<StartReadStep, 4> reads{};
  StartOrder startOrder = StartOrder::kCommon;
  CloseOrder closeOrder = CloseOrder::kRegistryThenEnd;
  bool closeReturnsToStartDirectory = false;
  // Window state of the main form; empty for none.
  std::u16string_view windowFile{};
  std::array<std::u16string_view, 4> resetDeletes{};  // files the reset removes
  RememberShown remember = RememberShown::kNone;
  std::u16string_view rememberCaption = u"終了時の状態を保存";
  bool writeMakesFolder = true;         // WriteWindowState creates C:\BX41LENV\BXZ
  bool readNeverUnchecks = false;       // terminal settings: checked when read only
  bool applyEdgesAboveZero = false;     // terminal settings: 0 keeps the edge
  std::u16string_view webStatusOff{};   // Lidhttp's hint texts
  std::u16string_view webStatusOn{};
};

inline constexpr std::u16string_view kInstanceMessage =
    u"既に起動しています！\nタスクバーを確認して下さい。";
inline constexpr std::u16string_view kInstanceCaption = u"確認";
inline constexpr std::u16string_view kStandAloneMessage =
    u"このメニューを単独で起動することはできません！";

// Every program of the system, in the order of the start-up table.
const std::array<ProgramProfile, 16>& AllProfiles();
// The row of a program by name ("bx41siryou"); null when unknown.
const ProgramProfile* FindProfile(std::u16string_view program);
// The row of a program of the suite. An unknown name is a programming
// error: std::invalid_argument naming it (RunSuiteProgram refuses such a
// name at start, before anything else runs).
const ProgramProfile& ProfileOf(std::u16string_view program);

// The message of a start under a name the program table does not hold.
std::string UnknownProgramMessage(std::u16string_view program);

// "BibriumV4.1 " lines of the version box (three lines, "\n" between).
std::u16string VersionText(const ProgramProfile& profile);

}  // namespace runtime

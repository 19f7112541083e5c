// The start menu's steps that know no window: the dates and log context,
// the standard folders, the read-only test, the build list fetch, the
// release label's text and the system's name. The main form runs them in
// order and shows what they return.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/date_time.h"
#include "runtime/web/http_text.h"
#include "runtime/services/operation_log.h"
#include "runtime/services/program_services.h"

namespace launcher::start {

// The dates the start menu's steps work from.
struct StartDates {
  std::u16string today;  // "YYYY/MM/DD"
  int32_t month = 1;
  int32_t fiscalYear = 1970;  // the year, less one in January to March
};
StartDates StartDatesOf(const text::DateTime& now);

// The start menu's own log context: logging on, level 3, every field,
// menu text "0"; logenv41.txt is not read.
runtime::LogEnvironment StartLogEnvironment(const text::DateTime& now, const runtime::MachineNames& names);

// The folders of the terminal and the shared drive, in this order, each
// made one level when its parent is there; failures are silent.
inline constexpr std::u16string_view kStandardFolders[] = {
    u"C:\\BX41LENV",    u"C:\\BX41TMP",      u"C:\\BX4FPTMP",      u"C:\\BX41LGS",      u"\\BXGYO",
    u"\\BXGYO\\BXLGS41", u"\\BXGYO\\HAITA41", u"\\BXGYO\\KIDOU41", u"C:\\BX41WARITUKE",
};
void CreateStandardFolders();

inline constexpr std::u16string_view kWriteTestFile = u"\\BXGYO\\readonly.txt";

// The write test of a fresh start: "TEST" to the shared drive, then the
// answer "0" or "1" to C:\BX41LENV\readonly.txt. On a failed test record
// "132" is written; a failed write of the answer is logged ("136") and the
// start goes on. Returns ReadOnlyTerminal.
struct ReadOnlyTest {
  int32_t readOnly = 0;
  int flagWrite = 0;  // the answer's save: 0 or an fs code
};
ReadOnlyTest DetectReadOnlyTerminal(const runtime::OperationLog& log);

// The maker's build list "/UpdateBX41/bx41bldlist.txt": 0 stored, -1 on a
// read-only terminal (nothing fetched), -2 when no 2xx answer came whole
// or the text has fewer than 50 lines "number,number" (the local list is
// left as it was), -3 when the local list could not be written. `newer`
// is set when the start menu's own line (menu 0) names a build above ours.
// The fetch ends within its own limit or what `budget` has left; with
// nothing left it is not made (-2).
inline constexpr std::u16string_view kBuildListAddress = u"/UpdateBX41/bx41bldlist.txt";
inline constexpr int kBuildListLinesNeeded = 50;
int32_t FetchBuildList(int32_t readOnlyTerminal, bool& newer, const runtime::FetchBudget& budget);

// The start's network steps together (build list and notices) never hold
// it longer than this before the hand-over.
inline constexpr int32_t kStartNetworkMs = 30000;
// What the window says while it waits for the maker's web server.
inline constexpr std::u16string_view kWaitBuildList = u"最新ビルド情報を確認しています…";
inline constexpr std::u16string_view kWaitNotices = u"お知らせを確認しています…";

// The maker's notices: the web slots "/Notice/notice_1.txt" to "_3.txt",
// each stored without its name line under that name in \BX41\Notice
// unless it is there already, unread (".tx") or read (".txt"). Nothing is
// fetched on a read-only terminal.
inline constexpr std::u16string_view kNoticeFolder = u"\\BX41\\Notice";
inline constexpr std::u16string_view kComposerFolder = u"C:\\Notice41";
// "ntc_", eight digits, one digit or Latin letter, ".tx": nothing else is
// taken for a name from the web.
bool IsNoticeName(std::u16string_view name);
// Each slot's fetch within its limit or what `budget` has left; the slots
// after the time is spent are not asked for. `around`, when given, runs
// each slot's fetch itself (the window's wait for it); without, it runs
// here.
using NoticeFetch = std::function<void(int slot, const std::function<void()>& fetch)>;
void FetchNotices(int32_t readOnlyTerminal, const runtime::FetchBudget& budget, const NoticeFetch& around = {});
// The unread notices: the files "ntc_*.tx" of the notice folder.
int32_t CountUnreadNotices();

// The grade preparation of a new school year. The marker of a fiscal year
// says it was done: \BXGYO\KASIDASI\userkousinJ<year>.txt holding the day.
std::u16string GradeMarkerPath(int32_t fiscalYear);
int WriteGradeMarker(int32_t fiscalYear, std::u16string_view today);
// Marks "0,2,未更新" the students' records (entered 1 to gradeCount - 1
// years ago, serials 1 to 2000) whose grade is not yet the new one, and
// "0,1" a not-updated record whose grade is; only the statuses 1 and 2 are
// touched. The number marked, -1 when a record of status 1 or 2 has no
// grade line, -2 when a record has no status line, -3 when a record could
// not be saved.
int32_t PrepareGradeProgression(std::u16string_view school, int32_t gradeCount, int32_t fiscalYear);
inline constexpr std::u16string_view kGradeQuestion =
    u"年度初めです。利用者データの学年進行準備が必要です。\nこの作業で在校生データに未更新をセットします。\n"
    u"既に更新済みの生徒は変更しません。\n開始してよろしいか?";
inline constexpr std::u16string_view kGradeCaption = u"学年更新準備開始の確認";

// Field 1 of the menu list's first line when it has two fields or more;
// empty otherwise (the label keeps its design text).
inline constexpr std::u16string_view kMenuListFile = u"\\BX41\\Menu\\bx41menulist.csv";
std::u16string ReleaseText();

// PRETTY_NAME of an os-release text ("Debian GNU/Linux 12 (bookworm)"),
// its quotes and escapes undone; empty when the key is missing.
std::u16string PrettyNameOf(std::string_view osRelease);
// The running system's name from /etc/os-release (or /usr/lib/os-release).
std::u16string SystemName();

// The installation settings every program reads from its environment.
inline constexpr const char* kInstallationVariables[] = {
    "BX41_DRIVES",         "BX41_WEB_HOST", "BX41_SHARING_PAGE", "BX41_AUTHORITY_HOST",    "BX41_OPENBOOK_HOST",
    "BX41_BOOK_HOST",      "BX41_NDL_HOST", "BX41_OPENER",       "BX41_SHUTDOWN_COMMAND", "BX41_FTP_TLS",
    "BX41_FTP_CAFILE",     "BX41_WEB_TIME_LIMIT_MS",
};
// The environment the desktop shortcut hands to the start menu, so that a
// desktop's start is this installation's ("NAME=value", the installation
// settings that are set). The drive map and certificate files become
// absolute paths (a relative one lies below `startFolder`); the map is left
// out when it is the per-user map below HOME that every program finds alone.
std::vector<std::string> ShortcutEnvironment(const std::function<const char*(const char*)>& variable,
                                             const std::filesystem::path& startFolder);
// The start menu's icon beside it in the program folder.
inline constexpr std::u16string_view kStartIconFile = u"bx41start.svg";

}  // namespace launcher::start

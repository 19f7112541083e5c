/*
 * Holds one constant table that describes the programs of the suite as data: names and build
 * texts, the reads made at start, log records and window files, one row per program. Small
 * constexpr helpers build most of a row's log records from the parts that vary, so shared wording
 * and codes stand in one place. Callers come in with a program name: FindProfile scans the table
 * and answers null for an unknown one, while ProfileOf builds on it and throws instead.
 * VersionText works from a row already found. The table is constant and lives as long as the
 * program, so the pointers and references handed out stay valid.
 */
#include "runtime/services/program_profile.h"

#include <stdexcept>

#include "platform/text/unicode.h"

namespace runtime {
namespace {

// This mark and the next look nearly alike on screen but are different characters (81 7C and 81 5B
// in CP932). Swapping them compiles without complaint and changes the text of the records: end
// records default to this one, while the bx41tanmatu end record and the bx41message start record
// ask for the other.
constexpr std::u16string_view kDash = u"－";      // full-width hyphen-minus, 81 7C
constexpr std::u16string_view kLongMark = u"ー";  // katakana long-vowel mark
// StartRecord has no parameter to replace this message, so a row that needs another wording has to
// spell out its LogTexts in full.
constexpr std::u16string_view kStart = u"メニュー起動";
// Only a default: EndRecord takes a message as its last argument, and the bx41school row uses that
// to close with a text of its own.
constexpr std::u16string_view kEnd = u"メニュー終了";
constexpr std::u16string_view kUpdate = u"メニューアップデート実行";
// Goes with a kTerminal read that carries an event number, such as 101 in the bx41siryou row.
// Where a read leaves both event and text empty, the row supplies no wording for the missing file.
constexpr std::u16string_view kTerminalMissing = u"端末設定ファイル不在エラー";
// Not the only text for absent system settings: bx41skensaku has its own literal, which says data
// where this one says file, so a change here does not reach that row.
constexpr std::u16string_view kSystemMissing = u"システム設定ファイル不在エラー";
// This text and the next are shared by the rows that set a web status, except bx41menuindex, which
// words both states itself.
constexpr std::u16string_view kWebOff = u"QRV-WEB通信無効";
constexpr std::u16string_view kWebOn = u"QRV-WEB通信許可";

// The detail comes before the code here, but after it in EndRecord. All parameters are string
// views, so swapped arguments still compile. Rows that leave the detail empty name a StartDetail
// other than kFixed; the two kFixed rows, bx41mkindex and bx41message, pass their detail here.
constexpr LogTexts StartRecord(std::u16string_view event, std::u16string_view detail = {},
                               std::u16string_view code = u"002") {
  // The braces fill LogTexts by position, so the parameters are reordered: StartRecord(u"101",
  // kDash, u"001") becomes 0, 101, 001, the start message, then the dash. A record of severity 0
  // passes OperationLog only at a level other than 0, 1 and 2, so the default level of 1 leaves it
  // out.
  return {0, event, code, kStart, detail};
}
// The code has no default because the programs differ in it: 003 for bx41siryou, 002 for
// bx41system, 008 for bx41school. A row that wants its own message must also give the detail, as
// bx41school does by repeating kDash.
constexpr LogTexts EndRecord(std::u16string_view event, std::u16string_view code,
                             std::u16string_view detail = kDash, std::u16string_view message = kEnd) {
  // Message and detail change places against the parameter list. EndRecord(u"108", u"002",
  // kLongMark) gives 0, 108, 002, the usual end message, then the long mark as detail.
  return {0, event, code, message, detail};
}
// Event numbers belong to one program: 104 is the update record of bx41siryou but the start record
// of bx41school. A log line can be told apart only together with the menu number, which FormatLine
// writes in the field before the event.
constexpr LogTexts UpdateRecord(std::u16string_view event, std::u16string_view file) {
  // Severity 2 passes OperationLog from level 2 on, where the start and end records with their 0
  // are still held back. bx41mkindex does not use this helper, since its update record has
  // severity 1, code 201 and another message.
  return {2, event, u"215", kUpdate, file};
}

// Designated initializers must follow the declaration order of the fields, and a field left out
// takes its default; the last four rows rely on this for everything about menu, start and log.
// Nothing derives one build text from another, so a new build means editing each of them: number
// 42 appears as 042 in versionLine and as 1042 (1000 added) in stamp, which also repeats
// buildDate. A row with updateOffer also needs its update record. The size 16 must match the rows:
// one too many does not compile, one too few leaves a row with default values at the end.
const std::array<ProgramProfile, 16> kProgramProfiles = {{
    {.program = u"bx41siryou", .menuId = 24, .checksMenuId = true,
     .instanceName = u"bx41siryou", .instanceMessage = kInstanceMessage,
     .caption = u"BibriumV4.1  蔵書目録", .menuTitle = u"蔵書目録資料",
     .buildNumber = 42, .buildDate = u"2019/08/26", .stamp = u"BBLD1042,2019/08/26$",
     .versionLine = u"Bld.042 2019/08/26", .versionFile = u"bx41siryou.exe",
     .programFile = u"bx41siryou.exe",
     .forms = {u"TMainForm", u"TSiryouDialog", u"TNbookDialog", u"THelpDialog", u"TMKwebDialog",
               u"TWeb4Dialog"},
     .skeleton = true, .startDetail = StartDetail::kMenuNumber,
     .start = StartRecord(u"103"), .end = EndRecord(u"105", u"003"),
     .updateOffer = true, .update = UpdateRecord(u"104", u"bx41siryou.exe"), .downloadEvent = u"106",
     // The folders before the log, then the Part's order: the school after
     // the start record.
     .reads = {{{StartRead::kTerminal, u"101", kTerminalMissing},
                {StartRead::kSystem, u"102", kSystemMissing},
                {StartRead::kSchool, {}, {}, true}}},
     .startOrder = StartOrder::kHooked,
     .windowFile = u"bxz_siryou_1.txt",
     .resetDeletes = {u"bxz_siryou_1.txt", u"bxz_siryou_2.txt", u"bxz_siryou_3.txt", u"bxz_siryou_4.txt"},
     .remember = RememberShown::kCheckItem, .rememberCaption = u"終了状態を記憶",
     .writeMakesFolder = false, .webStatusOff = kWebOff, .webStatusOn = kWebOn},
    {.program = u"bx41system", .menuId = 15, .checksMenuId = true,
     .instanceName = u"bx41system", .instanceMessage = kInstanceMessage,
     .caption = u"BibriumV4.1  システム設定", .menuTitle = u"システム管理",
     .buildNumber = 26, .buildDate = u"2019/07/18", .stamp = u"BBLD1026,2019/07/18$",
     .versionLine = u"Bld.026 2019/07/18", .versionFile = u"bx41system.exe",
     .programFile = u"bx41system.exe", .forms = {u"TMainForm", u"TTourokuDialog"},
     .skeleton = true, .startDetail = StartDetail::kMenuNumber,
     .start = StartRecord(u"101"), .end = EndRecord(u"106", u"002"),
     .updateOffer = true, .update = UpdateRecord(u"104", u"bx41system.exe"), .downloadEvent = u"110",
     .reads = {{{StartRead::kTerminalNumber, {}, {}}}},
     .startOrder = StartOrder::kOwnLoaders, .closeOrder = CloseOrder::kEndThenRegistry,
     .windowFile = u"bxz_system_1.txt", .resetDeletes = {u"bxz_system_1.txt"},
     .remember = RememberShown::kRadioPair, .webStatusOff = kWebOff, .webStatusOn = kWebOn},
    {.program = u"bx41skensaku", .menuId = 23, .checksMenuId = true,
     .instanceName = u"bx41skensaku", .instanceMessage = kInstanceMessage,
     .caption = u"BibriumV4.1  書誌検索", .menuTitle = u"書誌検索",
     .buildNumber = 52, .buildDate = u"2019/08/15", .stamp = u"BBLD1052,2019/08/15$",
     .versionLine = u"Bld.052 2019/08/15", .versionFile = u"bx41skensaku.exe",
     .programFile = u"bx41skensaku.exe", .forms = {u"TMainForm", u"TItiranDialog", u"TSyousaiDialog"},
     .skeleton = true, .startDetail = StartDetail::kMenuNumber,
     .start = StartRecord(u"106"), .end = EndRecord(u"118", u"003"),
     .updateOffer = true, .update = UpdateRecord(u"111", u"bx41skensaku.exe"),
     // Its terminal reader always succeeds; school and system come after the
     // control record, which its own hook reads after the start record.
     .reads = {{{StartRead::kReadOnlyFlag, {}, {}},
                {StartRead::kTerminal, {}, {}},
                {StartRead::kSchool, u"107", u"学校設定データ不在エラー", true},
                {StartRead::kSystem, u"110", u"システム設定データ不在エラー", true}}},
     .startOrder = StartOrder::kHooked,
     .windowFile = u"bxz_skensaku_1.txt",
     .resetDeletes = {u"bxz_skensaku_1.txt", u"bxz_skensaku_2.txt", u"bxz_skensaku_3.txt",
                      u"bxz_skensaku_4.txt"},
     .remember = RememberShown::kCheckItem, .webStatusOff = kWebOff, .webStatusOn = kWebOn},
    {.program = u"bx41menuindex", .menuId = 5, .checksMenuId = true,
     .instanceName = u"bx41menuindex", .instanceMessage = kInstanceMessage,
     .caption = u"BibriumV4.1 目的からメニューを開く", .menuTitle = u"目的からメニューを開く",
     .buildNumber = 26, .buildDate = u"2019/07/19", .stamp = u"BBLD1026,2019/07/19$",
     .versionLine = u"Bld.026 2019/07/19", .versionFile = u"bx41menuindex.exe",
     .programFile = u"bx41menuindex.exe", .forms = {u"TMainForm"},
     .skeleton = true, .startDetail = StartDetail::kFinderMode,
     .start = StartRecord(u"109"), .end = EndRecord(u"112", u"003"),
     // The school, system and terminal reads are the program's pre-flight.
     .reads = {{{StartRead::kReadOnlyFlag, {}, {}}}},
     .startOrder = StartOrder::kAfterOwnSteps, .closeOrder = CloseOrder::kFinderClose,
     .closeReturnsToStartDirectory = true,
     .windowFile = u"bxz_start1.txt",
     .resetDeletes = {u"bxz_start1.txt", u"bxz_start2.txt", u"bxz_start3.txt"},
     .remember = RememberShown::kCheckItem,
     .webStatusOff = u"Web運用無効", .webStatusOn = u"Web運用許可"},
    {.program = u"bx41sougo", .menuId = 35, .checksMenuId = true,
     .instanceName = u"bx41sougo", .instanceMessage = kInstanceMessage,
     .caption = u"BibriumV4.1  相互貸借　受入・貸出・返却", .menuTitle = u"相互貸借",
     .buildNumber = 28, .buildDate = u"2019/07/13", .stamp = u"BBLD1028,2019/07/13$",
     .versionLine = u"Bld.028 2019/07/13", .versionFile = u"bx41sougo.exe",
     .programFile = u"bx41sougo.exe", .forms = {u"TMainForm", u"TKasiDialog"},
     .skeleton = true, .startDetail = StartDetail::kMenuAndLoanMode,
     .start = StartRecord(u"103"), .end = EndRecord(u"106", u"003"),
     .updateOffer = true, .update = UpdateRecord(u"104", u"bx41sougo.exe"), .downloadEvent = u"107",
     // Its folders and circulation paths before the log; the school after the start record.
     .reads = {{{StartRead::kTerminal, u"101", kTerminalMissing},
                {StartRead::kSystem, u"102", kSystemMissing},
                {StartRead::kSchool, u"105", u"学校設定ファイル不在エラー", true}}},
     .startOrder = StartOrder::kHooked,
     .windowFile = u"bxz_sougo_1.txt", .resetDeletes = {u"bxz_sougo_1.txt", u"bxz_sougo_2.txt"},
     .remember = RememberShown::kCheckItem, .writeMakesFolder = false,
     .webStatusOff = kWebOff, .webStatusOn = kWebOn},
    {.program = u"bx41school", .menuId = 14, .checksMenuId = true,
     .instanceName = u"bx41school", .instanceMessage = kInstanceMessage,
     .caption = u"BibriumV4.1  学校設定", .menuTitle = u"学校設定",
     .buildNumber = 48, .buildDate = u"2019/06/26", .stamp = u"BBLD1048,2019/06/26$",
     .versionLine = u"Bld.048 2019/06/26", .versionFile = u"bx41school.exe",
     .programFile = u"bx41school.exe", .forms = {u"TMainForm", u"TWebkanriDialog"},
     .skeleton = true, .startDetail = StartDetail::kMenuNumber,
     .start = StartRecord(u"104"), .end = EndRecord(u"113", u"008", kDash, u"スタートメニュー終了"),
     .updateOffer = true, .update = UpdateRecord(u"106", u"bx41school.exe"), .downloadEvent = u"116",
     // Its own loaders write the missing files before the registry entry.
     .startOrder = StartOrder::kLoadersFirst,
     .windowFile = u"bxz_school_1.txt",
     .resetDeletes = {u"bxz_school_1.txt", u"bxz_school_2.txt", u"bxz_school_3.txt"},
     .remember = RememberShown::kRadioPair, .rememberCaption = u"終了時の状態を保つ",
     .webStatusOff = kWebOff, .webStatusOn = kWebOn},
    {.program = u"bx41tanmatu", .menuId = 16, .checksMenuId = true,
     .instanceName = u"bx41tanmatu", .instanceMessage = kInstanceMessage,
     .caption = u"BibriumV4.1  端末設定", .menuTitle = u"端末設定",
     .buildNumber = 36, .buildDate = u"2019/08/08", .stamp = u"BBLD1036,2019/08/08$",
     .versionLine = u"Bld.036 2019/08/08", .versionFile = u"bx41tanmatu.exe",
     .programFile = u"bx41tanmatu.exe", .forms = {u"TMainForm", u"TBKDialog"},
     .skeleton = true, .startDetail = StartDetail::kMenuAndNumber,
     .start = StartRecord(u"105"), .end = EndRecord(u"108", u"002", kLongMark),
     .updateOffer = true, .update = UpdateRecord(u"106", u"bx41tanmatu.exe"), .downloadEvent = u"113",
     // The read-only flag first; the program's own loaders read the rest.
     .reads = {{{StartRead::kReadOnlyFlag, {}, {}}}},
     .startOrder = StartOrder::kLoadersThenEntry,
     .closeOrder = CloseOrder::kEndThenRegistry,
     .windowFile = u"bxz_tanmatu_1.txt", .resetDeletes = {u"bxz_tanmatu_1.txt"},
     .remember = RememberShown::kRadioPair, .rememberCaption = u"終了時の状態を保つ",
     .writeMakesFolder = false, .readNeverUnchecks = true, .applyEdgesAboveZero = true,
     .webStatusOff = kWebOff, .webStatusOn = kWebOn},
    {.program = u"bx41menu", .menuId = 39, .checksMenuId = true,
     .instanceName = u"bx41menu", .instanceMessage = kInstanceMessage,
     .caption = u"BibriumV4.1  メニュー管理", .menuTitle = u"メニュー管理",
     .buildNumber = 28, .buildDate = u"2019/06/25", .stamp = u"BBLD1028,2019/06/25$",
     .versionLine = u"Bld.028 2019/06/25", .versionFile = u"bx41menu.exe",
     .programFile = u"bx41menu.exe", .forms = {u"TMainForm"},
     .skeleton = true, .startDetail = StartDetail::kMenuAndText,
     .start = StartRecord(u"102"), .end = EndRecord(u"109", u"003"), .downloadEvent = u"107",
     .reads = {{{StartRead::kSystem, u"105", kSystemMissing},
                {StartRead::kTerminal, u"101", kTerminalMissing}}},
     .windowFile = u"bxz_menu.txt", .resetDeletes = {u"bxz_menu.txt"},
     .remember = RememberShown::kCheckItem, .webStatusOff = kWebOff, .webStatusOn = kWebOn},
    {.program = u"bx41ninsyou", .menuId = 59, .checksMenuId = true,
     .instanceName = u"bx41ninsyou", .instanceMessage = kInstanceMessage,
     .caption = u"BibriumV4.1  認証設定", .menuTitle = u"認証設定",
     .buildNumber = 18, .buildDate = u"2019/08/07", .stamp = u"BBLD1018,2019/08/07$",
     .versionLine = u"Bld.018 2019/07/19", .versionFile = u"bx41ninsyou.exe",
     .programFile = u"bx41ninsyou.exe", .forms = {u"TMainForm"},
     .skeleton = true, .startDetail = StartDetail::kMenuNumber,
     .start = StartRecord(u"103"), .end = EndRecord(u"105", u"006"),
     .updateOffer = true, .update = UpdateRecord(u"104", u"bx41ninsyou.exe"), .downloadEvent = u"106",
     .reads = {{{StartRead::kSystem, u"101", kSystemMissing},
                {StartRead::kTerminal, u"102", kTerminalMissing}}},
     .windowFile = u"bxz_ninsyou_1.txt", .resetDeletes = {u"bxz_ninsyou_1.txt"},
     .remember = RememberShown::kButtonStar, .webStatusOff = kWebOff, .webStatusOn = kWebOn},
    {.program = u"bx41mkindex", .menuId = 28, .checksMenuId = true,
     .instanceName = u"bx41mkindex", .instanceMessage = kInstanceMessage,
     .caption = u"BibriumV4.1  インデックス", .menuTitle = u"インデックス",
     .buildNumber = 34, .buildDate = u"2019/07/18", .stamp = u"BBLD1034,2019/07/18$",
     .versionLine = u"Bld.034 2019/07/18 ", .versionFile = u"bx41mkindex.exe",
     .programFile = u"bx41mkindex.exe", .forms = {u"TMainForm"},
     .skeleton = true, .startDetail = StartDetail::kFixed,
     .start = StartRecord(u"101", kDash, u"001"), .end = EndRecord(u"104", u"002"),
     .updateOffer = true, .update = {1, u"102", u"201", u"アップデート実行", kDash},
     .download = {1, u"128", u"201", u"アップデート実行", kDash},
     // The terminal number is its own read before the log; without the
     // system settings it goes on with the defaults.
     .reads = {{{StartRead::kSystem, {}, {}}}},
     .startOrder = StartOrder::kRecordFirst,
     .windowFile = u"bxz_mkindex_1.txt", .resetDeletes = {u"bxz_mkindex_1.txt", u"bxz_mkindex_2.txt"},
     .remember = RememberShown::kCheckItem, .webStatusOff = kWebOff, .webStatusOn = kWebOn},
    {.program = u"bx41restore", .menuId = 41, .checksMenuId = true,
     .instanceName = u"bx41restore", .instanceMessage = kInstanceMessage,
     .caption = u"BibriumV4.1  データ復帰", .menuTitle = u"データ復帰",
     .buildNumber = 16, .buildDate = u"2019/07/19", .stamp = u"BBLD1016,2019/07/19$",
     .versionLine = u"Bld.016 2019/07/19", .versionFile = u"bx41restr.exe",
     .programFile = u"bx41restore.exe", .forms = {u"TMainForm", u"TSyosiKobetuDialog", u"TCmdDialog"},
     .skeleton = true, .startDetail = StartDetail::kMenuNumber,
     .start = StartRecord(u"103"), .end = EndRecord(u"105", u"002"),
     .updateOffer = true, .update = UpdateRecord(u"104", u"bx41restore.exe"), .downloadEvent = u"106",
     .reads = {{{StartRead::kTerminal, u"101", kTerminalMissing},
                {StartRead::kSystem, u"102", kSystemMissing}}},
     .closeOrder = CloseOrder::kEndThenRegistry, .closeReturnsToStartDirectory = true,
     .windowFile = u"bxz_restore_1.txt", .resetDeletes = {u"bxz_restore_1.txt", u"bxz_restore_2.txt"},
     .remember = RememberShown::kCheckItem, .webStatusOff = kWebOff, .webStatusOn = kWebOn},
    {.program = u"bx41message", .menuId = 13, .checksMenuId = true,
     .instanceName = u"bx41message", .instanceMessage = kInstanceMessage,
     .caption = u"BibriumV4.1  メッセージ", .menuTitle = u"メッセージ",
     .buildNumber = 16, .buildDate = u"2019/06/27",
     .versionLine = u"Bld.016 2019/06/27", .versionFile = u"bx41message.exe",
     .programFile = u"bx41message.exe", .forms = {u"TMainForm"},
     .skeleton = true, .startDetail = StartDetail::kFixed,
     .start = StartRecord(u"101", kLongMark), .end = EndRecord(u"005", u"002"),
     .reads = {{{StartRead::kSchool, {}, {}},
                {StartRead::kSystem, {}, {}},
                {StartRead::kTerminal, {}, {}}}},
     .startOrder = StartOrder::kAfterOwnSteps, .closeOrder = CloseOrder::kBoardClose,
     .windowFile = u"bxz_start2.txt", .webStatusOff = kWebOff, .webStatusOn = kWebOn},
    {.program = u"bx41syosiconvert", .instanceName = u"bx41convert",
     .instanceMessage = u"既に起動しています！",
     .caption = u"BibriumV4.1  書誌データコンバート", .buildNumber = 44, .buildDate = u"2019/08/08",
     .versionLine = u"Bld.044 2019/08/08 ", .versionFile = u"bx41syosiconvert.exe",
     .programFile = u"bx41syosiconvert.exe", .forms = {u"TMainForm"}},
    {.program = u"bx41syosiconvert32",
     .caption = u"BibriumV4.1  書誌データコンバート", .buildNumber = 26, .buildDate = u"2017/10/26",
     .versionLine = u"Bld.026 2017/10/26 ", .versionFile = u"bx41syosiconvert32.exe",
     .programFile = u"bx41syosiconvert32.exe", .forms = {u"TMainForm"}},
    {.program = u"bx41start", .instanceName = u"bx41start", .instanceMessage = kInstanceMessage,
     .caption = u"BibriumV4.1  スタートメニュー", .buildNumber = 54, .buildDate = u"2019/08/11",
     .stamp = u"BBLD1054,2019/08/11$", .versionLine = u"Bld.054 2019/08/11",
     .versionFile = u"bx41start.exe", .programFile = u"bx41start.exe", .forms = {u"TMainForm"}},
    {.program = u"bx41notice", .caption = u"BibriumV4.1  お知らせ", .buildNumber = 4,
     .buildDate = u"2019/03/11", .versionLine = u"Bld.004 2019/03/11",
     .versionFile = u"bx41notice.exe", .programFile = u"bx41notice.exe", .forms = {u"TMainForm"}},
}};

}  // namespace

// Returns the table itself, not a copy, in the order the rows are written. The row count is part
// of the return type, so adding a program changes this signature as well as the table.
const std::array<ProgramProfile, 16>& AllProfiles() { return kProgramProfiles; }

// Matches the program field exactly, case included, with no path or .exe stripped. Other names in
// a row do not count: bx41convert is the instanceName of bx41syosiconvert, and looking it up gives
// null.
const ProgramProfile* FindProfile(std::u16string_view program) {
  // The first match wins, so program names must stay unique or a later row could not be reached.
  // Whole names are compared, which keeps bx41menu apart from bx41menuindex and bx41syosiconvert
  // apart from bx41syosiconvert32.
  for (const ProgramProfile& p : kProgramProfiles)
    if (p.program == program) return &p;
  // An empty name ends here too, because no row leaves program empty.
  return nullptr;
}

// Kept apart from ProfileOf so that a caller who tests FindProfile for null can report the same
// wording as the exception.
std::string UnknownProgramMessage(std::u16string_view program) {
  // The name is UTF-16 while an exception text is made of narrow characters, hence the conversion
  // to UTF-8. The name is quoted as it was given, so an empty one shows as two quotes side by
  // side.
  return "unknown program name \"" + text::ToUtf8(program) +
         "\": the program table has no row of it";
}

// For callers that cannot go on without a row: an unknown name is an exception, never a default
// profile. Use FindProfile where a missing row is an ordinary answer.
const ProgramProfile& ProfileOf(std::u16string_view program) {
  const ProgramProfile* p = FindProfile(program);
  // Must come before the dereference below, since FindProfile reports an unknown name only through
  // the null pointer.
  if (p == nullptr) throw std::invalid_argument(UnknownProgramMessage(program));
  return *p;
}

// Builds three lines parted by a bare LF, with none after the last. For bx41siryou the first is
// "Bld.042 2019/08/26" and the second ends in bx41siryou.exe.
std::u16string VersionText(const ProgramProfile& profile) {
  // Copied as it stands, so a trailing space in the table, as in the bx41mkindex row, stays in
  // front of the line break.
  std::u16string text(profile.versionLine);
  text += u"\nBibriumV4.1 ";
  // Takes versionFile rather than programFile. The two differ in the bx41restore row, where this
  // line shows bx41restr.exe.
  text += profile.versionFile;
  text += u"\nCopyright (C) BX41 project. All rights reserved.";
  return text;
}

}  // namespace runtime

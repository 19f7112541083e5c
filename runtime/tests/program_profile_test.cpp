/*
 * Compares the table of program profiles, and the service rows tied to it, with expected values
 * written out here. Lookups by name supply the row for the record and window tests, while the
 * program-table and version-text tests walk the whole table by index, so the order of their
 * expected rows matters. The first tests need no expected row: they check that the parts of one
 * row, and the rows of the two tables, agree with each other. A program added to the table, or a
 * row moved, therefore has to be carried into the counts and the index-ordered tables below.
 */
#include "runtime/services/program_profile.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

#include "platform/text/codec.h"
#include "platform/text/unicode.h"
#include "runtime/frame/launch.h"
#include "runtime/frame/program_entry.h"
#include "runtime/services/service_profiles.h"

namespace runtime {
namespace {

// Adding 1000 and dropping the first digit pads with zeros: build 42 gives "1042" and then "042",
// build 4 gives "004". This holds for builds 0 to 999. The result is plain ASCII digits, so
// widening char by char is enough.
std::u16string Three(int32_t build) {
  std::string s = std::to_string(1000 + build).substr(1);
  return std::u16string(s.begin(), s.end());
}

TEST(ProgramProfiles, EveryProgramHasOneRowWhoseBuildsAgree) {
  std::set<std::u16string_view> names;
  for (const ProgramProfile& p : AllProfiles()) {
    SCOPED_TRACE(text::ToUtf8(p.program));
    // A name seen before makes insert report false, so a duplicate is reported under its own trace
    // and not merely as a wrong total at the end.
    EXPECT_TRUE(names.insert(p.program).second);
    EXPECT_EQ(p.programFile, std::u16string(p.program) + u".exe");
    EXPECT_EQ(p.forms[0], u"TMainForm");
    EXPECT_EQ(p.versionLine.substr(0, 7), u"Bld." + Three(p.buildNumber));
    // Some programs have no stamp. The guard is needed because substr(9, 10) throws out_of_range
    // on an empty text.
    if (!p.stamp.empty()) {
      // A stamp such as BBLD1042,2019/08/26$ is cut by position: characters 0 to 7 hold the build,
      // 8 is the comma, 9 to 18 are the date, and the dollar sign closes it.
      EXPECT_EQ(p.stamp.substr(0, 8), u"BBLD1" + Three(p.buildNumber));
      EXPECT_EQ(p.stamp.substr(9, 10), p.buildDate);
      EXPECT_EQ(p.stamp.back(), u'$');
    }
    // The eleven characters stop before the blanks, whose number differs between programs: most
    // captions have two, bx41menuindex has one. The full captions are compared in the program
    // table's test.
    EXPECT_EQ(p.caption.substr(0, 11), u"BibriumV4.1");
    if (p.checksMenuId) {
      // The menu number belongs to this very program in the launch table,
      // and the services know the same number and title.
      EXPECT_EQ(ProgramOfMenu(p.menuId), p.program);
      // The pointer is null for a program without a service row. The ASSERT after it ends the test
      // there, before the pointer is used.
      const ServiceProfile* s = FindServiceProfile(p.program);
      ASSERT_NE(s, nullptr);
      EXPECT_EQ(s->menuId, p.menuId);
      EXPECT_EQ(s->menuTitle, p.menuTitle);
      EXPECT_FALSE(p.start.event.empty());
      EXPECT_FALSE(p.end.event.empty());
      EXPECT_FALSE(p.windowFile.empty());
    }
  }
  // Counts distinct names, so a row lost from the table is noticed even when each remaining row is
  // consistent.
  EXPECT_EQ(names.size(), 16u);
}

TEST(ProgramProfiles, ServiceRowsTakeTheirNumberAndTitleFromTheProgramTable) {
  int rows = 0;
  for (const ProgramProfile& p : AllProfiles()) {
    SCOPED_TRACE(text::ToUtf8(p.program));
    const ServiceProfile* s = FindServiceProfile(p.program);
    if (s == nullptr) continue;
    ++rows;
    // Compares addresses, not contents: the throwing lookup and the one that returns null must
    // lead to the same row.
    EXPECT_EQ(&ServiceProfileOf(p.program), s);
    EXPECT_EQ(s->menuId, p.menuId);
    EXPECT_EQ(s->menuTitle, p.menuTitle);
  }
  // The loop passes over programs without a service row, so it would also succeed with none at
  // all. The count rules that out: twelve rows belong to the programs that check a menu number,
  // and one more to a program that doesn't.
  EXPECT_EQ(rows, 13);
}

TEST(ProgramProfiles, AnUnknownNameIsAnErrorAtStartNotAnotherProgramsRow) {
  EXPECT_EQ(FindProfile(u"bx41nosuch"), nullptr);
  EXPECT_THROW(ProfileOf(u"bx41nosuch"), std::invalid_argument);
  EXPECT_EQ(FindServiceProfile(u"bx41nosuch"), nullptr);

  // Static, so the view function below can set it without a capture.
  static bool viewRan = false;
  // A writable array, because argv takes char* and a string literal can't be passed as one. The
  // null after it closes the list in the way main receives it.
  char name[] = "bx41nosuch";
  char* argv[] = {name, nullptr};
  ::testing::internal::CaptureStderr();
  const int rc = RunSuiteProgram(
      1, argv, u"bx41nosuch", [](ui::Application&) {},
      [](int, char**, const ui::ProgramInfo&, const ui::FormsFactory&) {
        viewRan = true;
        return 0;
      });
  const std::string message = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(rc, kUnknownProgramExit);
  // Checked apart from the constant: if kUnknownProgramExit became 0, the line above would still
  // pass while the shell saw a success.
  EXPECT_NE(rc, 0);
  EXPECT_NE(message.find("unknown program name \"bx41nosuch\""), std::string::npos) << message;
  EXPECT_FALSE(viewRan) << "nothing of any program runs";
}

TEST(ProgramProfiles, GuardsAndRecordsDifferAsEachProgramNeeds) {
  const ProgramProfile& siryou = ProfileOf(u"bx41siryou");
  EXPECT_EQ(siryou.instanceName, u"bx41siryou");
  EXPECT_EQ(siryou.start.event, u"103");
  // Compared as CP932 bytes because this sign and the one on the next line look nearly alike on
  // screen. A mix-up in the table would be easy to miss by eye, but it changes the second byte
  // from 7C to 5B.
  EXPECT_EQ(text::ToCp932(siryou.end.detail), "\x81\x7C") << "the full-width hyphen-minus";
  EXPECT_EQ(text::ToCp932(ProfileOf(u"bx41tanmatu").end.detail), "\x81\x5B") << "the long-vowel mark";
  EXPECT_EQ(ProfileOf(u"bx41school").end.message, u"スタートメニュー終了");
  // The instance name need not be the program's name: bx41syosiconvert uses bx41convert, and an
  // empty name appears for the two programs checked below.
  EXPECT_EQ(ProfileOf(u"bx41syosiconvert").instanceName, u"bx41convert");
  EXPECT_EQ(ProfileOf(u"bx41syosiconvert").instanceMessage, u"既に起動しています！");
  EXPECT_TRUE(ProfileOf(u"bx41syosiconvert32").instanceName.empty());
  EXPECT_TRUE(ProfileOf(u"bx41notice").instanceName.empty());
  EXPECT_FALSE(ProfileOf(u"bx41menu").updateOffer);
  // Differs from the program file, which the first test requires to be the program name with .exe,
  // here bx41restore.exe. Code that needs one of the two can't take the other.
  EXPECT_EQ(ProfileOf(u"bx41restore").versionFile, u"bx41restr.exe");
  EXPECT_EQ(ProfileOf(u"bx41mkindex").update.message, u"アップデート実行");
  EXPECT_EQ(FindProfile(u"bx41nothing"), nullptr);
}

// The start, end and update records of every menu program, as the log
// files of other installations carry them.
struct RecordRow {
  const char16_t* program;
  LogTexts start, end;
  // Whether the program offers an update. Where it is false the update texts are left blank here
  // and aren't compared.
  bool offer;
  LogTexts update;
  // Independent of the offer: bx41menu has no offer but a download event, while bx41skensaku
  // offers updates and has an empty one.
  const char16_t* downloadEvent;
};

constexpr const char16_t* kS = u"メニュー起動";
constexpr const char16_t* kE = u"メニュー終了";
constexpr const char16_t* kU = u"メニューアップデート実行";

// The texts run severity, event, code, message, detail. A start text that stops after the message
// expects an empty detail in the profile; the start-up supplies it from the arguments, such as 24
// or 35/2. bx41mkindex and bx41message have a fixed sign there instead.
const RecordRow kRecordRows[] = {
    {u"bx41siryou", {0, u"103", u"002", kS}, {0, u"105", u"003", kE, u"－"}, true,
     {2, u"104", u"215", kU, u"bx41siryou.exe"}, u"106"},
    {u"bx41system", {0, u"101", u"002", kS}, {0, u"106", u"002", kE, u"－"}, true,
     {2, u"104", u"215", kU, u"bx41system.exe"}, u"110"},
    {u"bx41skensaku", {0, u"106", u"002", kS}, {0, u"118", u"003", kE, u"－"}, true,
     {2, u"111", u"215", kU, u"bx41skensaku.exe"}, u""},
    {u"bx41menuindex", {0, u"109", u"002", kS}, {0, u"112", u"003", kE, u"－"}, false, {}, u""},
    {u"bx41sougo", {0, u"103", u"002", kS}, {0, u"106", u"003", kE, u"－"}, true,
     {2, u"104", u"215", kU, u"bx41sougo.exe"}, u"107"},
    {u"bx41school", {0, u"104", u"002", kS}, {0, u"113", u"008", u"スタートメニュー終了", u"－"}, true,
     {2, u"106", u"215", kU, u"bx41school.exe"}, u"116"},
    {u"bx41tanmatu", {0, u"105", u"002", kS}, {0, u"108", u"002", kE, u"ー"}, true,
     {2, u"106", u"215", kU, u"bx41tanmatu.exe"}, u"113"},
    {u"bx41menu", {0, u"102", u"002", kS}, {0, u"109", u"003", kE, u"－"}, false, {}, u"107"},
    {u"bx41ninsyou", {0, u"103", u"002", kS}, {0, u"105", u"006", kE, u"－"}, true,
     {2, u"104", u"215", kU, u"bx41ninsyou.exe"}, u"106"},
    {u"bx41mkindex", {0, u"101", u"001", kS, u"－"}, {0, u"104", u"002", kE, u"－"}, true,
     {1, u"102", u"201", u"アップデート実行", u"－"}, u""},
    {u"bx41restore", {0, u"103", u"002", kS}, {0, u"105", u"002", kE, u"－"}, true,
     {2, u"104", u"215", kU, u"bx41restore.exe"}, u"106"},
    {u"bx41message", {0, u"101", u"002", kS, u"ー"}, {0, u"005", u"002", kE, u"－"}, false, {}, u""},
};

// Uses EXPECT throughout, so one run reports each field that differs. The caller's trace tells
// which program and which of its records is meant.
void ExpectSame(const LogTexts& got, const LogTexts& want) {
  EXPECT_EQ(got.severity, want.severity);
  EXPECT_EQ(got.event, want.event);
  EXPECT_EQ(got.code, want.code);
  EXPECT_EQ(got.message, want.message);
  EXPECT_EQ(got.detail, want.detail);
}

TEST(ProgramProfiles, StartEndAndUpdateRecordsOfEveryMenuProgram) {
  for (const RecordRow& row : kRecordRows) {
    SCOPED_TRACE(text::ToUtf8(row.program));
    const ProgramProfile& p = ProfileOf(row.program);
    ASSERT_EQ(p.program, row.program);
    {
      // The braces end this trace with the block; without them "start" would also be printed with
      // failures of the end and update records.
      SCOPED_TRACE("start");
      ExpectSame(p.start, row.start);
    }
    {
      SCOPED_TRACE("end");
      ExpectSame(p.end, row.end);
    }
    EXPECT_EQ(p.updateOffer, row.offer);
    if (row.offer) ExpectSame(p.update, row.update);
    EXPECT_EQ(p.downloadEvent, row.downloadEvent);
  }
}

// Captions (with their double blanks), titles, builds and forms in order.
struct TableRow {
  const char16_t* program;
  // 0 stands for a program that doesn't check a menu number. The test then expects checksMenuId to
  // be false and leaves the profile's own number uncompared.
  int32_t menuId;
  const char16_t* instance;
  const char16_t* caption;
  const char16_t* title;
  int32_t build;
  const char16_t* stamp;
  // Unused places stay empty and the whole array is compared, so a form too many in the profile
  // fails just as a missing or misplaced one does.
  std::array<std::u16string_view, 6> forms;
};

const TableRow kTableRows[] = {
    {u"bx41siryou", 24, u"bx41siryou", u"BibriumV4.1  蔵書目録", u"蔵書目録資料", 42, u"BBLD1042,2019/08/26$",
     {u"TMainForm", u"TSiryouDialog", u"TNbookDialog", u"THelpDialog", u"TMKwebDialog", u"TWeb4Dialog"}},
    {u"bx41system", 15, u"bx41system", u"BibriumV4.1  システム設定", u"システム管理", 26,
     u"BBLD1026,2019/07/18$", {u"TMainForm", u"TTourokuDialog"}},
    {u"bx41skensaku", 23, u"bx41skensaku", u"BibriumV4.1  書誌検索", u"書誌検索", 52, u"BBLD1052,2019/08/15$",
     {u"TMainForm", u"TItiranDialog", u"TSyousaiDialog"}},
    {u"bx41menuindex", 5, u"bx41menuindex", u"BibriumV4.1 目的からメニューを開く", u"目的からメニューを開く", 26,
     u"BBLD1026,2019/07/19$", {u"TMainForm"}},
    {u"bx41sougo", 35, u"bx41sougo", u"BibriumV4.1  相互貸借　受入・貸出・返却", u"相互貸借", 28,
     u"BBLD1028,2019/07/13$", {u"TMainForm", u"TKasiDialog"}},
    {u"bx41school", 14, u"bx41school", u"BibriumV4.1  学校設定", u"学校設定", 48, u"BBLD1048,2019/06/26$",
     {u"TMainForm", u"TWebkanriDialog"}},
    {u"bx41tanmatu", 16, u"bx41tanmatu", u"BibriumV4.1  端末設定", u"端末設定", 36, u"BBLD1036,2019/08/08$",
     {u"TMainForm", u"TBKDialog"}},
    {u"bx41menu", 39, u"bx41menu", u"BibriumV4.1  メニュー管理", u"メニュー管理", 28, u"BBLD1028,2019/06/25$",
     {u"TMainForm"}},
    {u"bx41ninsyou", 59, u"bx41ninsyou", u"BibriumV4.1  認証設定", u"認証設定", 18, u"BBLD1018,2019/08/07$",
     {u"TMainForm"}},
    {u"bx41mkindex", 28, u"bx41mkindex", u"BibriumV4.1  インデックス", u"インデックス", 34,
     u"BBLD1034,2019/07/18$", {u"TMainForm"}},
    {u"bx41restore", 41, u"bx41restore", u"BibriumV4.1  データ復帰", u"データ復帰", 16, u"BBLD1016,2019/07/19$",
     {u"TMainForm", u"TSyosiKobetuDialog", u"TCmdDialog"}},
    {u"bx41message", 13, u"bx41message", u"BibriumV4.1  メッセージ", u"メッセージ", 16, u"", {u"TMainForm"}},
    {u"bx41syosiconvert", 0, u"bx41convert", u"BibriumV4.1  書誌データコンバート", u"", 44, u"", {u"TMainForm"}},
    {u"bx41syosiconvert32", 0, u"", u"BibriumV4.1  書誌データコンバート", u"", 26, u"", {u"TMainForm"}},
    {u"bx41start", 0, u"bx41start", u"BibriumV4.1  スタートメニュー", u"", 54, u"BBLD1054,2019/08/11$",
     {u"TMainForm"}},
    {u"bx41notice", 0, u"", u"BibriumV4.1  お知らせ", u"", 4, u"", {u"TMainForm"}},
};

TEST(ProgramProfiles, EveryRowOfTheProgramTable) {
  // Has to stop the test on a mismatch, since the loop indexes both tables with one counter and
  // would run past the end of a shorter profile table.
  ASSERT_EQ(std::size(kTableRows), AllProfiles().size());
  for (size_t i = 0; i < std::size(kTableRows); ++i) {
    const TableRow& row = kTableRows[i];
    SCOPED_TRACE(text::ToUtf8(row.program));
    const ProgramProfile& p = AllProfiles()[i];
    EXPECT_EQ(p.program, row.program) << "in the table's order";
    EXPECT_EQ(p.checksMenuId, row.menuId != 0);
    if (row.menuId != 0) {
      EXPECT_EQ(p.menuId, row.menuId);
    }
    EXPECT_EQ(p.instanceName, row.instance);
    EXPECT_EQ(p.caption, row.caption);
    EXPECT_EQ(p.menuTitle, row.title);
    EXPECT_EQ(p.buildNumber, row.build);
    EXPECT_EQ(p.stamp, row.stamp);
    EXPECT_EQ(p.forms, row.forms);
  }
}

TEST(ProgramProfiles, TheVersionTextOfEveryProgram) {
  // Pairs of the first line and the file name, in the profile table's order. Some first lines end
  // in a blank, as in "Bld.034 2019/07/18 ", and the comparison is exact, so trimming them in the
  // profiles fails here. The restore program shows its version file, bx41restr.exe.
  const std::pair<std::u16string_view, std::u16string_view> want[] = {
      {u"Bld.042 2019/08/26", u"bx41siryou.exe"},    {u"Bld.026 2019/07/18", u"bx41system.exe"},
      {u"Bld.052 2019/08/15", u"bx41skensaku.exe"},  {u"Bld.026 2019/07/19", u"bx41menuindex.exe"},
      {u"Bld.028 2019/07/13", u"bx41sougo.exe"},     {u"Bld.048 2019/06/26", u"bx41school.exe"},
      {u"Bld.036 2019/08/08", u"bx41tanmatu.exe"},   {u"Bld.028 2019/06/25", u"bx41menu.exe"},
      {u"Bld.018 2019/07/19", u"bx41ninsyou.exe"},   {u"Bld.034 2019/07/18 ", u"bx41mkindex.exe"},
      {u"Bld.016 2019/07/19", u"bx41restr.exe"},     {u"Bld.016 2019/06/27", u"bx41message.exe"},
      {u"Bld.044 2019/08/08 ", u"bx41syosiconvert.exe"}, {u"Bld.026 2017/10/26 ", u"bx41syosiconvert32.exe"},
      {u"Bld.054 2019/08/11", u"bx41start.exe"},     {u"Bld.004 2019/03/11", u"bx41notice.exe"},
  };
  ASSERT_EQ(std::size(want), AllProfiles().size());
  for (size_t i = 0; i < std::size(want); ++i) {
    const ProgramProfile& p = AllProfiles()[i];
    SCOPED_TRACE(text::ToUtf8(p.program));
    std::u16string t = VersionText(p);
    EXPECT_EQ(t.substr(0, t.find(u'\n')), want[i].first);
    // The line breaks on both sides make this match a whole line inside the text. A file name with
    // something added to it, or one standing on the last line without a break, isn't found.
    EXPECT_NE(t.find(u"\nBibriumV4.1 " + std::u16string(want[i].second) + u"\n"), std::u16string::npos);
  }
}

// The window-state file of each main form, what its reset deletes, and how
// the remember command shows.
struct WindowRow {
  const char16_t* program;
  const char16_t* file;
  // Up to four names, compared in order together with the empty places after them.
  std::array<std::u16string_view, 4> reset;
  RememberShown shown;
  const char16_t* remember;
  bool makesFolder;
};

// In each row that has a reset list, the window file is its first entry, so a reset also forgets
// the main form's own state. Files can be shared: bxz_start2.txt, which bx41message reads, is also
// in the reset list of bx41menuindex.
const WindowRow kWindowRows[] = {
    {u"bx41siryou", u"bxz_siryou_1.txt",
     {u"bxz_siryou_1.txt", u"bxz_siryou_2.txt", u"bxz_siryou_3.txt", u"bxz_siryou_4.txt"},
     RememberShown::kCheckItem, u"終了状態を記憶", false},
    {u"bx41system", u"bxz_system_1.txt", {u"bxz_system_1.txt"}, RememberShown::kRadioPair, u"終了時の状態を保存", true},
    {u"bx41skensaku", u"bxz_skensaku_1.txt",
     {u"bxz_skensaku_1.txt", u"bxz_skensaku_2.txt", u"bxz_skensaku_3.txt", u"bxz_skensaku_4.txt"},
     RememberShown::kCheckItem, u"終了時の状態を保存", true},
    {u"bx41menuindex", u"bxz_start1.txt", {u"bxz_start1.txt", u"bxz_start2.txt", u"bxz_start3.txt"},
     RememberShown::kCheckItem, u"終了時の状態を保存", true},
    {u"bx41sougo", u"bxz_sougo_1.txt", {u"bxz_sougo_1.txt", u"bxz_sougo_2.txt"}, RememberShown::kCheckItem,
     u"終了時の状態を保存", false},
    {u"bx41school", u"bxz_school_1.txt", {u"bxz_school_1.txt", u"bxz_school_2.txt", u"bxz_school_3.txt"},
     RememberShown::kRadioPair, u"終了時の状態を保つ", true},
    {u"bx41tanmatu", u"bxz_tanmatu_1.txt", {u"bxz_tanmatu_1.txt"}, RememberShown::kRadioPair, u"終了時の状態を保つ",
     false},
    {u"bx41menu", u"bxz_menu.txt", {u"bxz_menu.txt"}, RememberShown::kCheckItem, u"終了時の状態を保存", true},
    {u"bx41ninsyou", u"bxz_ninsyou_1.txt", {u"bxz_ninsyou_1.txt"}, RememberShown::kButtonStar, u"終了時の状態を保存",
     true},
    {u"bx41mkindex", u"bxz_mkindex_1.txt", {u"bxz_mkindex_1.txt", u"bxz_mkindex_2.txt"}, RememberShown::kCheckItem,
     u"終了時の状態を保存", true},
    {u"bx41restore", u"bxz_restore_1.txt", {u"bxz_restore_1.txt", u"bxz_restore_2.txt"}, RememberShown::kCheckItem,
     u"終了時の状態を保存", true},
    // No commands: the board only reads its file.
    {u"bx41message", u"bxz_start2.txt", {}, RememberShown::kNone, u"終了時の状態を保存", true},
};

TEST(ProgramProfiles, WindowStateFilesResetListsAndCommands) {
  for (const WindowRow& row : kWindowRows) {
    SCOPED_TRACE(text::ToUtf8(row.program));
    const ProgramProfile& p = ProfileOf(row.program);
    ASSERT_EQ(p.program, row.program);
    EXPECT_EQ(p.windowFile, row.file);
    EXPECT_EQ(p.resetDeletes, row.reset);
    EXPECT_EQ(p.remember, row.shown);
    EXPECT_EQ(p.rememberCaption, row.remember);
    EXPECT_EQ(p.writeMakesFolder, row.makesFolder);
    // Compares two truth values, so the same line demands true for bx41tanmatu and false for every
    // other row.
    EXPECT_EQ(p.readNeverUnchecks, p.program == u"bx41tanmatu");
    EXPECT_EQ(p.applyEdgesAboveZero, p.program == u"bx41tanmatu");
  }
  // The four programs without a menu number have no window file, which is why they have no row
  // above.
  for (std::u16string_view other : {u"bx41syosiconvert", u"bx41syosiconvert32", u"bx41start", u"bx41notice"})
    EXPECT_TRUE(ProfileOf(other).windowFile.empty());
}

TEST(ProgramProfiles, TheVersionBoxHasThreeLines) {
  std::u16string t = VersionText(ProfileOf(u"bx41mkindex"));
  EXPECT_EQ(t.substr(0, t.find(u'\n')), u"Bld.034 2019/07/18 ");
  EXPECT_NE(t.find(u"\nBibriumV4.1 bx41mkindex.exe\n"), std::u16string::npos);
}

}  // namespace
}  // namespace runtime

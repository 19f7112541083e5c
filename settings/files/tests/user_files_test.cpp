/*
 * Exercises the user accounts file and the menu levels file. Account lines hold level, name and
 * scrambled password, while the editor's rows hold name, password, level and level name. Two
 * writers share the accounts file: SaveUsers, which stores an edited grid, and SaveMasterAccount,
 * which replaces or adds one administrator line. SaveUsers merges the grid's changes since its
 * load into the file as it is now, then reloads the grid from the result. Menu levels are read
 * from the shared file, which is first copied from a default when it is missing.
 */
#include "settings/files/user_files.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "settings/files/password_scramble.h"
#include "settings/files/tests/settings_fixture.h"
#include "testkit/bytes.h"

namespace settings {
namespace {

using LoginFiles = testing::SettingsFiles;

// The first two files are the shared ones that are read and written; the third is the default from
// which missing menu levels are copied.
constexpr std::u16string_view kUsers = u"D:\\BXGYO\\BXI\\scrt.bxi";
constexpr std::u16string_view kLevels = u"D:\\BXGYO\\BXI\\ninsyou41.bxi";
constexpr std::u16string_view kDefaultLevels = u"D:\\BX41\\ninsyou41.bxi";

// Builds an expected account line in file order, level first, with the password scrambled by the
// same function the savers use. The byte check in the first test is what pins the scrambled form
// itself.
std::u16string LineOf(std::u16string_view level, std::u16string_view name,
                        std::u16string_view password) {
  return std::u16string(level) + u"," + std::u16string(name) + u"," + ScramblePassword(password);
}

// Compares raw bytes because the encoding matters: the one-letter password takes two bytes in the
// file, between the comma and the line end.
TEST_F(LoginFiles, ScrambledPasswordIsStoredInUserDefinedCharacters) {
  UserFile file;
  file.rows = {{u"U", u"a", u"2", u""}};
  ASSERT_EQ(SaveUsers(program, file), 0);
  // "a" + the first offset is U+E408, CP932 F5 9D.
  EXPECT_EQ(testkit::Hex(drive.ReadBytes(kUsers)), "32 2c 55 2c f5 9d 0d 0a");
}

// Passwords are limited to twenty characters, so the final "!" of the second one is lost on
// saving. A row with no name and a row named "=" are not written, which leaves three of the five
// rows.
TEST_F(LoginFiles, ThreeUsersRoundTripWithTheTwentyFirstCharacterCut) {
  const std::u16string twenty = u"ABCDEFGHIJ0123456789";
  const std::u16string twentyOne = u"abcdefghij0123456789!";
  UserFile file;
  file.rows = {{u"master", twenty, u"3", u""},
               {u"山田", u"pw", u"2", u""},
               {u"", u"", u"", u""},
               {u"=", u"gone", u"1", u""},
               {u"student", twentyOne, u"1", u""}};
  ASSERT_EQ(SaveUsers(program, file), 0);
  ExpectFile(kUsers, {LineOf(u"3", u"master", twenty), LineOf(u"2", u"山田", u"pw"),
                      LineOf(u"1", u"student", twentyOne.substr(0, 20))});
  // Reloaded: the deleted and empty rows are gone, the cut password shows.
  ASSERT_EQ(file.rows.size(), 3u);
  EXPECT_EQ(file.rows[0].password, twenty);
  EXPECT_EQ(file.rows[0].levelName, u"管理者");
  EXPECT_EQ(file.rows[1].name, u"山田");
  EXPECT_EQ(file.rows[1].levelName, u"職員");
  EXPECT_EQ(file.rows[2].name, u"student");
  EXPECT_EQ(file.rows[2].password, twentyOne.substr(0, 20));

  // The other overload of LoadUserFile returns plain lines, also with the password unscrambled,
  // but without a level name.
  std::vector<UserLine> lines;
  ASSERT_EQ(LoadUserFile(lines), 0);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1].level, u"2");
  EXPECT_EQ(lines[1].name, u"山田");
  EXPECT_EQ(lines[1].password, u"pw");
}

TEST_F(LoginFiles, PasswordOutsidePrintableAsciiIsRefusedAndNothingWritten) {
  WriteLines(kUsers, {LineOf(u"3", u"m", u"pw")});
  UserFile file;
  ASSERT_EQ(LoadUserFile(file), 0);
  // A blank, Japanese text and a tab are each refused. The file is checked after every attempt, so
  // a refusal has to come before anything is written.
  for (std::u16string bad : {u"with blank", u"パスワード", u"tab\t"}) {
    file.rows[0].password = bad;
    EXPECT_EQ(SaveUsers(program, file), kPasswordRefused);
    ExpectFile(kUsers, {LineOf(u"3", u"m", u"pw")});
  }
}

// A comma or blank typed into a name would break the comma-separated line, so both are stored as
// their full-width forms and the name stays one field. The level "2,3" reads back as 2.
TEST_F(LoginFiles, UserNameWithBlankOrCommaReadsBackWhole) {
  UserFile file;
  file.rows = {{u"Taro Yamada,Jr", u"pw", u"1", u""}, {u"Hanako", u"pw2", u"2,3", u""}};
  ASSERT_EQ(SaveUsers(program, file), 0);
  ASSERT_EQ(file.rows.size(), 2u);
  EXPECT_EQ(file.rows[0].name, u"Taro\u3000Yamada，Jr");
  EXPECT_EQ(file.rows[0].password, u"pw");
  // A comma typed into the level cell keeps name and password in place.
  EXPECT_EQ(file.rows[1].name, u"Hanako");
  EXPECT_EQ(file.rows[1].password, u"pw2");
  EXPECT_EQ(file.rows[1].levelName, u"職員");
}

// A missing file gives -1 and clears rows left from before; an empty file gives -2 in the line
// overload. A line without a password field is still accepted, with the password left empty.
TEST_F(LoginFiles, UserReadersReportMissingAndEmptyFiles) {
  UserFile file;
  file.rows = {{u"x", u"y", u"1", u""}};
  std::vector<UserLine> lines;
  EXPECT_EQ(LoadUserFile(file), -1);
  EXPECT_TRUE(file.rows.empty());
  EXPECT_EQ(LoadUserFile(lines), -1);
  WriteLines(kUsers, {});
  EXPECT_EQ(LoadUserFile(lines), -2);
  WriteLines(kUsers, {u"7,odd"});
  ASSERT_EQ(LoadUserFile(file), 0);
  EXPECT_EQ(file.rows[0].levelName, u"");  // no name for level 7
  EXPECT_EQ(file.rows[0].password, u"");
}

TEST_F(LoginFiles, LockFailuresLeaveBothFilesUntouched) {
  const std::vector<std::u16string> users = {LineOf(u"3", u"m", u"pw")};
  const std::vector<std::u16string> levels = {u"1,検索,0"};
  WriteLines(kUsers, users);
  WriteLines(kLevels, levels);
  program.values.ExclusiveMode = 1;
  // Both locks are held before the load, which still succeeds: only the savers need them.
  HoldLock(kUserAccountsLock);
  HoldLock(kMenuLevelsLock);
  UserFile file;
  ASSERT_EQ(LoadUserFile(file), 0);
  // This password has 22 characters, two over the limit. Finding all of it in the grid after the
  // failed save shows that the row was neither cut nor reloaded.
  const std::u16string longPassword = u"new4567890123456789012";
  file.rows[0].password = longPassword;
  EXPECT_EQ(SaveUsers(program, file), kLoginLockNotObtained);
  EXPECT_EQ(file.rows[0].password, longPassword);  // the grid keeps the edit
  EXPECT_EQ(SaveMasterAccount(program, {u"m", u"new", u"new", ScramblePassword(u"new")}), -3);
  EXPECT_EQ(SaveMenuLevels(program, {{u"1", u"検索", u"3", u""}}), kLoginLockNotObtained);
  ExpectFile(kUsers, users);
  ExpectFile(kLevels, levels);
}

// Level 3 marks an administrator. The first such line is replaced where it stands, even when it is
// not the first line, and later administrators stay as they are. With no administrator, or no
// file, the new line goes to the front.
TEST_F(LoginFiles, MasterAccountReplacesOnlyTheFirstAdministratorLine) {
  struct Case {
    std::vector<std::u16string> before;  // empty with noFile: no file
    bool noFile;
    std::vector<std::u16string> after;
  };
  const std::u16string master = LineOf(u"3", u"admin", u"newpw");
  const Case cases[] = {
      {{}, true, {master}},
      {{LineOf(u"3", u"old", u"x"), LineOf(u"1", u"s", u"y")}, false,
       {master, LineOf(u"1", u"s", u"y")}},
      // The first user is no longer an administrator: it is kept.
      {{LineOf(u"2", u"staff", u"x"), LineOf(u"3", u"old", u"y"), LineOf(u"3", u"b", u"z")},
       false,
       {LineOf(u"2", u"staff", u"x"), master, LineOf(u"3", u"b", u"z")}},
      {{LineOf(u"1", u"s", u"y")}, false, {master, LineOf(u"1", u"s", u"y")}},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    // The file from the previous case must go, or the case without a file would find one.
    std::filesystem::remove(drive.Host(kUsers));
    if (!cases[i].noFile) WriteLines(kUsers, cases[i].before);
    EXPECT_EQ(SaveMasterAccount(program, {u"admin", u"newpw", u"newpw", ScramblePassword(u"newpw")}),
              0);
    ExpectFile(kUsers, cases[i].after);
  }
  std::u16string name, password;
  ASSERT_EQ(LoadMasterAccount(name, password), 0);
  EXPECT_EQ(name, u"admin");
  EXPECT_EQ(password, u"newpw");
}

// An empty first, third or fourth field counts as incomplete. Complete input with a password
// outside ASCII gets a different code, and neither outcome creates the file.
TEST_F(LoginFiles, IncompleteMasterAccountWritesNothing) {
  const MasterAccountEdit cases[] = {
      {u"", u"pw", u"pw", ScramblePassword(u"pw")},
      {u"admin", u"pw", u"", ScramblePassword(u"pw")},
      {u"admin", u"pw", u"pw", u""},
  };
  for (const MasterAccountEdit& edit : cases) {
    EXPECT_EQ(SaveMasterAccount(program, edit), kMasterIncomplete);
  }
  EXPECT_FALSE(drive.Exists(kUsers));
  EXPECT_EQ(SaveMasterAccount(program, {u"admin", u"パス", u"パス", ScramblePassword(u"パス")}),
            kPasswordRefused);
  EXPECT_FALSE(drive.Exists(kUsers));
}

// The editor still holds "old" for the administrator when it saves, but it did not change that
// row, so the "new" already in the file survives. Its own edit of user "s" and the added user "t"
// are written as well.
TEST_F(LoginFiles, NeitherWriterPutsAStaleCopyOverTheOthersChange) {
  WriteLines(kUsers, {LineOf(u"3", u"admin", u"old"), LineOf(u"1", u"s", u"y")});
  UserFile editor;
  ASSERT_EQ(LoadUserFile(editor), 0);
  // Meanwhile the school settings change the master password...
  ASSERT_EQ(SaveMasterAccount(program, {u"admin", u"new", u"new", ScramblePassword(u"new")}), 0);
  // ...and the access settings save their own change to another user.
  editor.rows[1].password = u"z";
  editor.rows.push_back({u"t", u"w", u"2", u""});
  ASSERT_EQ(SaveUsers(program, editor), 0);
  ExpectFile(kUsers, {LineOf(u"3", u"admin", u"new"), LineOf(u"1", u"s", u"z"),
                      LineOf(u"2", u"t", u"w")});
  // The school settings, in turn, keep the access settings' users.
  ASSERT_EQ(SaveMasterAccount(program, {u"admin", u"n2", u"n2", ScramblePassword(u"n2")}), 0);
  ExpectFile(kUsers, {LineOf(u"3", u"admin", u"n2"), LineOf(u"1", u"s", u"z"),
                      LineOf(u"2", u"t", u"w")});
}

// The administrator line was added after the editor's load, so the grid does not know it. A line
// missing from the grid for that reason must not be treated as deleted.
TEST_F(LoginFiles, MasterAddedToAFileWithoutOneSurvivesTheEditorsSave) {
  WriteLines(kUsers, {LineOf(u"1", u"s", u"y")});
  UserFile editor;
  ASSERT_EQ(LoadUserFile(editor), 0);
  ASSERT_EQ(SaveMasterAccount(program, {u"admin", u"pw", u"pw", ScramblePassword(u"pw")}), 0);
  ASSERT_EQ(SaveUsers(program, editor), 0);
  ExpectFile(kUsers, {LineOf(u"3", u"admin", u"pw"), LineOf(u"1", u"s", u"y")});
}

// When both sides changed the same line, the editor's row is written whole: its level 2 together
// with the password "old" it loaded, not the one saved in between.
TEST_F(LoginFiles, EditorsOwnChangeToTheMasterLineWins) {
  WriteLines(kUsers, {LineOf(u"3", u"admin", u"old")});
  UserFile editor;
  ASSERT_EQ(LoadUserFile(editor), 0);
  ASSERT_EQ(SaveMasterAccount(program, {u"admin", u"school", u"school",
                                        ScramblePassword(u"school")}), 0);
  editor.rows[0].level = u"2";  // the access settings demote the first user
  ASSERT_EQ(SaveUsers(program, editor), 0);
  ExpectFile(kUsers, {LineOf(u"2", u"admin", u"old")});
}

// Seven lines give five rows: menu 54 is skipped, and so is "15", which has no name. A missing
// level, 7 and -1 all become 0.
TEST_F(LoginFiles, MenuLevelsSkipMenu54AndReadBadLevelsAsNone) {
  WriteLines(kLevels, {u"11,蔵書検索,1", u"54,特別,3", u"12,貸出", u"13,返却,7", u"14,除籍,-1",
                       u"15", u"16,設定,3"});
  std::vector<MenuLevelRow> rows;
  ASSERT_EQ(LoadMenuLevels(rows), 1);
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[0].levelName, u"生徒");
  EXPECT_EQ(rows[1].level, u"0");
  EXPECT_EQ(rows[1].levelName, u"なし");
  EXPECT_EQ(rows[2].level, u"0");
  EXPECT_EQ(rows[3].level, u"0");
  EXPECT_EQ(rows[4].levelName, u"管理者");
  ASSERT_EQ(SaveMenuLevels(program, rows), 0);
  // The cleaned values are what gets saved, so the file now has "0" for the three bad levels and
  // no longer holds menus 54 and 15.
  ExpectFile(kLevels, {u"11,蔵書検索,1", u"12,貸出,0", u"13,返却,0", u"14,除籍,0", u"16,設定,3"});
}

TEST_F(LoginFiles, MissingSharedLevelsAreCopiedFromTheDefault) {
  std::vector<MenuLevelRow> rows;
  // With neither the shared file nor the default present the load gives -1 and creates nothing.
  EXPECT_EQ(LoadMenuLevels(rows), -1);
  EXPECT_FALSE(drive.Exists(kLevels));

  WriteLines(kDefaultLevels, {u"11,蔵書検索,0", u"12,貸出,2"});
  ASSERT_EQ(LoadMenuLevels(rows), 1);
  ExpectFile(kLevels, {u"11,蔵書検索,0", u"12,貸出,2"});
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1].levelName, u"職員");

  // The shared copy is now the one read; an empty one loads nothing.
  WriteLines(kLevels, {});
  EXPECT_EQ(LoadMenuLevels(rows), 0);
  // The rows still held two menus from the load before, so this shows that an empty file clears
  // them.
  EXPECT_TRUE(rows.empty());
}

// A row without a menu number is dropped. The blank inside a menu name is stored full-width, as in
// user names.
TEST_F(LoginFiles, MenuRowsWithoutAMenuAreNotWritten) {
  ASSERT_EQ(SaveMenuLevels(program, {{u"", u"x", u"1", u""}, {u"21", u"集計 月次", u"2", u""}}),
            0);
  ExpectFile(kLevels, {u"21,集計\u3000月次,2"});
}

}  // namespace
}  // namespace settings

// Every writer of the settings files on a drive that refuses the write: the
// failure comes back as its code and the lock it took is released.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "settings/files/code_tables.h"
#include "settings/files/password_scramble.h"
#include "settings/files/school_settings.h"
#include "settings/files/system_settings.h"
#include "settings/files/terminal_settings.h"
#include "settings/files/tests/settings_fixture.h"
#include "settings/files/user_files.h"

namespace settings {
namespace {

using WriteFailures = testing::SettingsFiles;

// Each case goes through the same steps: its folder is taken away, the writer runs, then its
// return code and its lock file are checked. The expected code is stored per case because the
// writers do not share one failure value.
TEST_F(WriteFailures, EachWriterReportsTheFailureAndReleasesItsLock) {
  struct Case {
    std::u16string_view lock;
    std::u16string_view folder;  // removed so the write fails
    int expected;
    std::function<int(runtime::ProgramServices&)> save;
  };
  const Case cases[] = {
      {kSystemSettingsLock, u"D:\\BXGYO\\BXI", -2,
       [](runtime::ProgramServices& p) { return SaveSystemSettings(p, SystemSettings{}); }},
      {kSchoolSettingsLock, u"D:\\BXGYO\\BXI", -2,
       [](runtime::ProgramServices& p) {
         SchoolTable table;
         table.rows[1] = {u"1", u"007"};
         return SaveSchoolSettings(p, table);
       }},
      {u"siryou", u"D:\\BXGYO\\BXI", kCodeTableStillMissing,
       [](runtime::ProgramServices& p) { return InitMaterialTypes(p); }},
      {kCounterSettingsLock, u"C:\\BX41LENV", -2,
       [](runtime::ProgramServices& p) { return SaveCounterSettings(p, CounterSettings{}); }},
      {kCataloguingSettingsLock, u"C:\\BX41LENV", -2,
       [](runtime::ProgramServices& p) {
         return SaveCataloguingSettings(p, CataloguingSettings{});
       }},
      {kUserAccountsLock, u"D:\\BXGYO\\BXI", kLoginWriteFailed,
       [](runtime::ProgramServices& p) {
         UserFile file;
         // A filled name and a storable password take SaveUsers past its own checks. A refused
         // password would return kPasswordRefused before the lock is ever requested.
         file.rows = {{u"u", u"pw", u"1", u""}};
         return SaveUsers(p, file);
       }},
      {kUserAccountsLock, u"D:\\BXGYO\\BXI", kLoginWriteFailed,
       [](runtime::ProgramServices& p) {
         // All four fields must be filled, or SaveMasterAccount returns kMasterIncomplete without
         // trying to write.
         return SaveMasterAccount(p, {u"admin", u"pw", u"pw", ScramblePassword(u"pw")});
       }},
      {kMenuLevelsLock, u"D:\\BXGYO\\BXI", kLoginWriteFailed,
       [](runtime::ProgramServices& p) {
         return SaveMenuLevels(p, {{u"11", u"検索", u"1", u""}});
       }},
  };
  // The user and menu writers lock only from ExclusiveMode 1 on. Without a raised mode the check
  // for a leftover lock file would prove nothing about them.
  program.values.ExclusiveMode = 3;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.lock.begin(), c.lock.end()));
    std::filesystem::remove_all(drive.Host(c.folder));
    EXPECT_EQ(c.save(program), c.expected);
    EXPECT_FALSE(LockFileExists(c.lock));
    // The folder is put back because several cases share it, and the next one must start from the
    // same drive layout.
    std::filesystem::create_directories(drive.Host(c.folder));
  }
}

TEST_F(WriteFailures, UserGridKeepsItsEditsWhenTheSaveFails) {
  // 23 characters, three more than a save keeps, so a reload or a cut in the grid would show.
  const std::u16string longPassword = u"abcdefghij0123456789XYZ";
  UserFile file;
  file.rows = {{u"u", longPassword, u"1", u""}, {u"=", u"gone", u"2", u""}};
  std::filesystem::remove_all(drive.Host(u"D:\\BXGYO\\BXI"));
  EXPECT_EQ(SaveUsers(program, file), kLoginWriteFailed);
  // An assert, since the checks below index both rows.
  ASSERT_EQ(file.rows.size(), 2u);
  EXPECT_EQ(file.rows[0].password, longPassword);
  EXPECT_EQ(file.rows[1].name, u"=");
}

}  // namespace
}  // namespace settings

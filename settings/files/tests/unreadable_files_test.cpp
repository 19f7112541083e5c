// Every saver on a file that is there but cannot be read (a folder in its
// place, bytes that are no text): its failure result, and the file exactly as
// it was, so the caller can show the failure and keep the user's edits.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>

#include "settings/files/backup_set.h"
#include "settings/files/code_tables.h"
#include "settings/files/password_scramble.h"
#include "settings/files/school_settings.h"
#include "settings/files/system_settings.h"
#include "settings/files/terminal_settings.h"
#include "settings/files/tests/settings_fixture.h"
#include "settings/files/user_files.h"
#include "testkit/bytes.h"

namespace settings {
namespace {

namespace sfs = std::filesystem;

using UnreadableFiles = testing::SettingsFiles;

// Bytes no text file of this system holds: a NUL and bytes that decode to
// no character among them. The seed is fixed so a failure repeats.
std::string RandomBytes() {
  std::mt19937 random(12);
  std::string bytes;
  for (int i = 0; i < 600; ++i) bytes.push_back(static_cast<char>(random() & 0xFF));
  bytes[17] = '\0';
  bytes[40] = '\x81';  // a lead byte before a line end: no character
  bytes[41] = '\n';
  return bytes;
}

struct Saver {
  const char* name;
  std::u16string_view path;
  int expected;
  std::function<int(runtime::ProgramServices&)> save;
};

std::vector<Saver> Savers() {
  return {
      {"system settings", kSystemSettingsPath, -2,
       [](runtime::ProgramServices& p) { return SaveSystemSettings(p, SystemSettings{}); }},
      {"school settings", kSchoolSettingsPath, -2,
       [](runtime::ProgramServices& p) {
         SchoolTable table;
         table.rows[2] = {u"2", u"東小学校"};
         return SaveSchoolSettings(p, table);
       }},
      {"code table", u"\\BXGYO\\BXI\\SIRYOU.csv", kCodeTableUnreadable,
       [](runtime::ProgramServices& p) { return InitMaterialTypes(p); }},
      {"terminal settings", kTerminalSettingsPath, -2,
       [](runtime::ProgramServices&) { return SaveTerminalSettings(TerminalSettings{}); }},
      {"terminal settings load", kTerminalSettingsPath, kTerminalUnreadable,
       [](runtime::ProgramServices& p) {
         TerminalSettings settings;
         settings.TerminalNumber = 4;
         const int rc = LoadTerminalSettings(p, 0, settings);
         EXPECT_EQ(settings.TerminalNumber, 4) << "the values stay as they were";
         return rc;
       }},
      {"counter settings", kCounterSettingsPath, -2,
       [](runtime::ProgramServices& p) { return SaveCounterSettings(p, CounterSettings{}); }},
      {"counter settings load", kCounterSettingsPath, -1,
       [](runtime::ProgramServices&) {
         CounterSettings settings;
         return LoadCounterSettings(settings);
       }},
      {"cataloguing settings", kCataloguingSettingsPath, -2,
       [](runtime::ProgramServices& p) {
         return SaveCataloguingSettings(p, CataloguingSettings{});
       }},
      {"backup set", u"C:\\BX41LENV\\セット2.txt", -2,
       [](runtime::ProgramServices&) {
         BackupSet days;
         days[0] = u"E";
         return SaveBackupSet(2, days);
       }},
      {"users", kUserAccountsPath, kLoginWriteFailed,
       [](runtime::ProgramServices& p) {
         UserFile file;
         file.rows = {{u"u", u"pw", u"1", u""}};
         const int rc = SaveUsers(p, file);
         EXPECT_EQ(file.rows.size(), 1u) << "the grid keeps its edits";
         return rc;
       }},
      {"master account", kUserAccountsPath, kLoginWriteFailed,
       [](runtime::ProgramServices& p) {
         return SaveMasterAccount(p, {u"admin", u"pw", u"pw", ScramblePassword(u"pw")});
       }},
      {"menu levels", kMenuLevelsPath, kLoginWriteFailed,
       [](runtime::ProgramServices& p) {
         return SaveMenuLevels(p, {{u"11", u"検索", u"1", u""}});
       }},
  };
}

std::u16string OnDrive(std::u16string_view path) {
  return path.substr(0, 2) == u"C:" ? std::u16string(path) : u"D:" + std::u16string(path);
}

TEST_F(UnreadableFiles, AFolderInTheFilesPlaceStaysAndTheSaveFails) {
  program.values.ExclusiveMode = 3;
  for (const Saver& s : Savers()) {
    SCOPED_TRACE(s.name);
    const sfs::path host = drive.Host(OnDrive(s.path));
    sfs::create_directories(host);
    std::ofstream(host / "inside") << "kept";
    EXPECT_EQ(s.save(program), s.expected);
    EXPECT_TRUE(sfs::is_directory(host));
    EXPECT_TRUE(sfs::exists(host / "inside"));
    sfs::remove_all(host);
  }
}

TEST_F(UnreadableFiles, BytesThatAreNoTextStayByteForByteAndTheSaveFails) {
  program.values.ExclusiveMode = 3;
  const std::string bytes = RandomBytes();
  for (const Saver& s : Savers()) {
    SCOPED_TRACE(s.name);
    drive.WriteBytes(OnDrive(s.path), bytes);
    EXPECT_EQ(s.save(program), s.expected);
    EXPECT_TRUE(testkit::BytesEqual(bytes, drive.ReadBytes(OnDrive(s.path))));
    sfs::remove(drive.Host(OnDrive(s.path)));
  }
}

TEST_F(UnreadableFiles, TheMasterAccountSaveLosesNoAccountOfAFileItCannotRead) {
  // Two accounts, then a byte that decodes to no character: the file is not
  // what this system writes, and the master line alone must not replace it.
  const std::string before = Lines({u"3,admin," + ScramblePassword(u"old"),
                                    u"2,teacher," + ScramblePassword(u"pw2")}) +
                             "\x81\r\n";
  drive.WriteBytes(u"D:" + std::u16string(kUserAccountsPath), before);
  program.values.ExclusiveMode = 1;
  EXPECT_EQ(SaveMasterAccount(program, {u"admin", u"new", u"new", ScramblePassword(u"new")}),
            kLoginWriteFailed);
  EXPECT_TRUE(
      testkit::BytesEqual(before, drive.ReadBytes(u"D:" + std::u16string(kUserAccountsPath))));
  EXPECT_FALSE(LockFileExists(kUserAccountsLock)) << "the lock is released";
}

TEST_F(UnreadableFiles, AFileOfTextIsStillRewrittenAndAMissingOneMade) {
  // The rule refuses only what cannot be read: ordinary saves go on.
  WriteLines(kCounterSettingsPath, {u"1,4"});
  EXPECT_EQ(SaveCounterSettings(program, CounterSettings{}), 0);
  EXPECT_EQ(SaveBackupSet(3, BackupSet{}), 0);
  EXPECT_TRUE(drive.Exists(BackupSetPath(3)));
  WriteLines(u"D:" + std::u16string(kUserAccountsPath), {u"2,teacher," + ScramblePassword(u"pw")});
  EXPECT_EQ(SaveMasterAccount(program, {u"admin", u"pw", u"pw", ScramblePassword(u"pw")}), 0);
  ExpectFile(u"D:" + std::u16string(kUserAccountsPath),
             {u"3,admin," + ScramblePassword(u"pw"), u"2,teacher," + ScramblePassword(u"pw")});
}

}  // namespace
}  // namespace settings

/*
 * Checks the operation log from its settings file through to the bytes it appends. Each test
 * writes an environment file to the fixture's drive, initialises a log for one menu id, and
 * compares the day's log file with the expected lines. The settings and the log date are fixed at
 * initialisation, so the environment file has to be written first. A record then passes the on/off
 * switch and the level filter before the mask picks its fields. A line has eight fields whatever
 * the mask, a masked one staying empty between its commas.
 */
#include "runtime/services/operation_log.h"

#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "runtime/tests/services_fixture.h"
#include "testkit/bytes.h"

namespace runtime {
namespace {

using testing_support::At;

// The name carries the date on the fixture's clock when the log is initialised.
constexpr std::u16string_view kLogFile = u"\\BXGYO\\BXLGS41\\20190826.log";
const MachineNames kNames = {u"tanaka", u"PC01"};

class OperationLogTest : public testing_support::ServicesTest {
 protected:
  void WriteEnvironment(std::u16string_view text) {
    drive_.WriteCp932(kLogEnvironmentFile, text);
  }
  // Call after WriteEnvironment; a later change to the file would not reach the returned log.
  OperationLog Init(int32_t menuId) {
    OperationLog log;
    log.InitLogEnvironment(menuId, kNames);
    return log;
  }
  std::string Written() { return drive_.ReadBytes(kLogFile); }
};

struct MaskCase {
  const char* mask;
  std::u16string message;
  std::string line;  // CP932 bytes
};

// The fifth mask digit switches the message and the detail after it together: 000010000 still
// prints the dash. The sixth and seventh digits add the two machine names, and the last two add no
// field here.
TEST_F(OperationLogTest, MaskChoosesTheFieldsOfTheLine) {
  // "－" is CP932 81 7C; a comma in a field is stored as "，" (81 43), so it
  // never shifts the fields after it.
  const MaskCase kCases[] = {
      {"111111111", u"メニュー起動", "09:05:07,24,103,002,\x83\x81\x83\x6a\x83\x85\x81\x5b"
                                      "\x8b\x4e\x93\xae,\x81\x7c,PC01,tanaka\r\n"},
      {"100000000", u"start", "09:05:07,,,,,,,\r\n"},
      {"000010000", u"start", ",,,,start,\x81\x7c,,\r\n"},
      {"010000000", u"start", ",24,,,,,,\r\n"},
      {"000010000", u"a,b", ",,,,a\x81\x43" "b,\x81\x7c,,\r\n"},
      {"0000111", u"x", ",,,,x,\x81\x7c,PC01,tanaka\r\n"},
      {"11", u"x", "09:05:07,24,,,,,,\r\n"},  // short mask: the rest off
  };
  for (const MaskCase& c : kCases) {
    SCOPED_TRACE(c.mask);
    (void)fs::DeleteFile(kLogFile);
    // Level 7 lets the severity 0 record through, so the mask alone decides what is seen.
    WriteEnvironment(u"24,0," + text::FromUtf8(c.mask) + u",7\r\n");
    Init(24).WriteLog({0, u"103", u"002", c.message, u"－"});
    EXPECT_EQ(testkit::Hex(Written()), testkit::Hex(c.line));
  }
}

// Level 0 writes nothing, 1 keeps severities from 6 up, 2 those from 1 up, and other values,
// negative ones included, keep them all.
TEST_F(OperationLogTest, LevelFiltersBySeverity) {
  struct LevelCase {
    const char* level;
    std::vector<int> written;  // of severities 0, 1, 2, 5, 6, 9
  };
  const LevelCase kCases[] = {
      {"0", {}},
      {"1", {6, 9}},
      {"2", {1, 2, 5, 6, 9}},
      {"3", {0, 1, 2, 5, 6, 9}},
      {"7", {0, 1, 2, 5, 6, 9}},
      {"-1", {0, 1, 2, 5, 6, 9}},
  };
  for (const LevelCase& c : kCases) {
    SCOPED_TRACE(c.level);
    (void)fs::DeleteFile(kLogFile);
    // The mask leaves only the third field, which carries the severity as text, so each line tells
    // which record passed.
    WriteEnvironment(u"24,0,001000000," + text::FromUtf8(c.level) + u"\r\n");
    OperationLog log = Init(24);
    for (int severity : {0, 1, 2, 5, 6, 9}) {
      log.WriteLog({severity, text::IntToText(severity), u"000", u"m", u"d"});
    }
    std::string expected;
    for (int severity : c.written) expected += ",," + std::to_string(severity) + ",,,,,\r\n";
    EXPECT_EQ(Written(), expected);
  }
}

// A two-field line is the switch, and its second field does not change the level. A four-field
// line whose first field equals the menu id as a number sets level and mask and ends the reading,
// so later lines have no effect.
TEST_F(OperationLogTest, EnvironmentFileLines) {
  struct EnvCase {
    const char* name;
    std::u16string file;
    int32_t menuId;
    int32_t enabled;
    int32_t level;
    std::u16string mask;
  };
  const EnvCase kCases[] = {
      {"switch then menu line", u"1,1\r\n24,0,111111111,3\r\n", 24, 1, 3, u"111111111"},
      {"other menu keeps defaults", u"1,1\r\n24,0,111111111,3\r\n", 5, 1, 1, u"000000000"},
      {"off before the menu line", u"0,9\r\n24,0,111111111,3\r\n", 24, 0, 3, u"111111111"},
      {"off after the menu line is never read", u"24,0,111111111,3\r\n0,9\r\n", 24, 1, 3,
       u"111111111"},
      {"off, then on again", u"0,9\r\n1,0\r\n", 24, 1, 1, u"000000000"},
      {"leading zeros name the menu", u"024,x,110000000,2\r\n", 24, 1, 2, u"110000000"},
      {"three and five fields ignored", u"24,0,111111111\r\n24,0,111111111,3,9\r\n", 24, 1, 1,
       u"000000000"},
      {"first menu line wins", u"24,0,100000000,2\r\n24,0,111111111,3\r\n", 24, 1, 2,
       u"100000000"},
  };
  for (const EnvCase& c : kCases) {
    SCOPED_TRACE(c.name);
    WriteEnvironment(c.file);
    const LogEnvironment env = Init(c.menuId).Environment();
    EXPECT_EQ(env.LogEnabled, c.enabled);
    EXPECT_EQ(env.LogLevel, c.level);
    EXPECT_EQ(env.LogFieldMask, c.mask);
  }
}

TEST_F(OperationLogTest, LoggingOffWritesNothing) {
  WriteEnvironment(u"0,9\r\n24,0,111111111,3\r\n");
  // Severity 9 would pass level 3, so only the switch can hold this record back.
  Init(24).WriteLog({9, u"101", u"901", u"m", u"d"});
  EXPECT_FALSE(drive_.Exists(kLogFile));
}

// Without the file the defaults are level 1 and a mask of zeros: the severity 0 record is dropped,
// and the severity 6 one leaves a line of seven commas.
TEST_F(OperationLogTest, MissingEnvironmentWritesGraveRecordsWithEmptyFields) {
  OperationLog log = Init(24);
  EXPECT_EQ(log.Environment().menuText, u"24");
  EXPECT_EQ(log.Environment().logDate, u"20190826");
  log.WriteLog({0, u"103", u"002", u"メニュー起動", u"24"});
  log.WriteLog({6, u"101", u"605", u"端末設定ファイル不在エラー", u"-1"});
  EXPECT_EQ(Written(), ",,,,,,,\r\n");
}

TEST_F(OperationLogTest, RecordAfterMidnightGoesToTheStartDaysFile) {
  clock_->Set(At(23, 59, 0));
  WriteEnvironment(u"24,0,111111111,3\r\n");
  OperationLog log = Init(24);
  // The fourth argument is the day. The line shows the new time, 00:01:30, while the file keeps
  // the date taken at initialisation.
  clock_->Set(At(0, 1, 30, 27));
  log.WriteLog({0, u"104", u"002", u"x", u"y"});
  EXPECT_EQ(Written(), "00:01:30,24,104,002,x,y,PC01,tanaka\r\n");
  EXPECT_FALSE(drive_.Exists(u"\\BXGYO\\BXLGS41\\20190827.log"));
}

TEST_F(OperationLogTest, RecordsAppendAndAMissingFolderLosesThemQuietly) {
  WriteEnvironment(u"24,0,001000000,3\r\n");
  OperationLog log = Init(24);
  log.WriteLog({0, u"1", u"", u"", u""});
  log.WriteLog({0, u"2", u"", u"", u""});
  EXPECT_EQ(Written(), ",,1,,,,,\r\n,,2,,,,,\r\n");

  // With the folder gone the write must neither fail the caller nor create the folder again.
  ASSERT_EQ(fs::RemoveTree(u"\\BXGYO\\BXLGS41"), 0);
  log.WriteLog({0, u"3", u"", u"", u""});
  EXPECT_FALSE(drive_.Exists(kLogFile));
}

TEST_F(OperationLogTest, TwoProcessesLoggingAtOnceNeverMixTheirLines) {
  WriteEnvironment(u"24,0,000010000,3\r\n");
  constexpr int kRecords = 200;
  // Long lines of a single letter make any interleaving visible: a torn or mixed line matches
  // neither expected text and counts among the others.
  const std::u16string ours(3000, u'a');
  const std::u16string theirs(3000, u'b');
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  const bool inChild = child == 0;
  OperationLog log = Init(24);
  for (int i = 0; i < kRecords; ++i) log.WriteLog({0, u"", u"", inChild ? theirs : ours, u""});
  // _exit ends the child here, so it runs neither the checks below nor the fixture's teardown on
  // the drive shared with the parent.
  if (inChild) ::_exit(0);
  int status = 0;
  // The file is complete only once the child has ended.
  ASSERT_EQ(::waitpid(child, &status, 0), child);

  const std::string a = ",,,," + std::string(3000, 'a') + ",,,";
  const std::string b = ",,,," + std::string(3000, 'b') + ",,,";
  int as = 0, bs = 0, others = 0;
  const std::string all = Written();
  for (size_t at = 0; at < all.size();) {
    const size_t end = all.find("\r\n", at);
    ASSERT_NE(end, std::string::npos);
    const std::string line = all.substr(at, end - at);
    line == a ? ++as : line == b ? ++bs : ++others;
    at = end + 2;
  }
  EXPECT_EQ(as, kRecords);
  EXPECT_EQ(bs, kRecords);
  EXPECT_EQ(others, 0);
}

TEST_F(OperationLogTest, UnreadableNamesAreDashes) {
  OperationLog log;
  log.InitLogEnvironment(5, MachineNames{u"", u""});
  EXPECT_EQ(log.Environment().userName, u"----");
  EXPECT_EQ(log.Environment().computerName, u"----");
  // The real host's names vary, so this asks only that the computer name is not empty.
  EXPECT_FALSE(HostMachineNames().computer.empty());
}

}  // namespace
}  // namespace runtime

// The web sharing settings file: the reading rules, the readers' keys, the
// writer's order and refusals, and the FTP password kept scrambled.
#include "settings/files/web_sharing_settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/text/search.h"
#include "platform/text/string_list.h"
#include "runtime/files/setting_scramble.h"
#include "settings/files/tests/settings_fixture.h"

namespace settings {
namespace {

using WebSharingFile = testing::SettingsFiles;

// The path constant has no drive, so the tests add the one on which the fixture keeps the file.
const std::u16string kSharingPath = u"D:" + std::u16string(kWebSharingSettingsPath);

// Turns literal lines into the list type the parser takes, so parsing can be tested without a
// file.
text::StringList StringListOf(const std::vector<std::u16string>& lines) {
  text::StringList list;
  for (const std::u16string& line : lines) list.Add(line);
  return list;
}

// Makes text printable in a failure trace. Characters outside ASCII become "?", so the result is
// for messages only and not for comparing.
std::string Narrow(std::u16string_view text) {
  std::string out;
  for (char16_t c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
  return out;
}

// A full round trip: load, save, compare, then load again with key 1 changed. The second load
// reuses the same struct, so the switch from FTP to shared folder must come from the file and not
// from a remembered state.
TEST_F(WebSharingFile, ExampleFileReadsWritesBackAndFollowsKeyOneAtEveryRead) {
  const std::u16string scrambled = runtime::ScrambleSetting(u"Pw2024x", 1);
  const std::vector<std::u16string> file = {
      u"1,1", u"2,q", u"5,3,北部", u"11,127.0.0.1:2121", u"12,lib", u"13," + scrambled,
      u"14,2121", u"15,area7"};
  WriteLines(kSharingPath, file);

  WebSharingRead read;
  ASSERT_EQ(LoadWebShareSettings(read), 0);
  EXPECT_TRUE(read.server.ftp);
  EXPECT_EQ(read.settings.dataDrive, u"Q");
  EXPECT_EQ(read.server.dataDrive, u"Q");
  // Written as EXPECT_TRUE on a comparison, a failure prints the expression and not the loaded
  // password, which EXPECT_EQ would show.
  EXPECT_TRUE(read.server.ftpPassword == u"Pw2024x");
  EXPECT_TRUE(read.settings.ftpPasswordStored);
  EXPECT_EQ(read.server.FtpBaseFolder, u"area7");
  EXPECT_EQ(read.server.OwnRegionCode, 3);
  EXPECT_EQ(read.settings.ownRegion, u"3,北部");
  EXPECT_EQ(read.server.ftpServer, u"127.0.0.1:2121");
  EXPECT_EQ(read.server.ftpUser, u"lib");

  ASSERT_EQ(SaveWebSharingSettings(read.settings), 0);
  // The drive "q" is saved as "Q", and the missing keys 3, 4 and 6 are added with their defaults
  // 1, 30 and empty. Key 13 keeps its scrambled text although no new password was given.
  ExpectFile(kSharingPath, {u"1,1", u"2,Q", u"3,1", u"4,30", u"5,3,北部", u"6,", u"11,127.0.0.1:2121",
                     u"12,lib", u"13," + scrambled, u"14,2121", u"15,area7"});

  std::vector<std::u16string> shared = file;
  shared[0] = u"1,0";
  WriteLines(kSharingPath, shared);
  ASSERT_EQ(LoadWebShareSettings(read), 0);
  EXPECT_FALSE(read.server.ftp);
  EXPECT_FALSE(read.settings.ftp);
}

// Each case parses a few lines and reads one value back as text, so rules about different fields
// fit into one table. No fixture is needed because the parser works on a list of lines.
TEST(WebSharingParse, ReadingRules) {
  using Get = std::function<std::u16string(const WebSharingRead&)>;
  const Get ftp = [](const WebSharingRead& r) { return std::u16string(r.server.ftp ? u"ftp" : u"folder"); };
  const Get operation = [](const WebSharingRead& r) {
    return text::IntToText(static_cast<int>(r.settings.webOperation));
  };
  const Get level = [](const WebSharingRead& r) {
    return text::IntToText(static_cast<int>(r.settings.sharingLevel));
  };
  // Joins the region text and its numeric code, which are kept in separate structs, so a case
  // fails if the two disagree: "5,2,東部" must give "2,東部/2", and an unusable line "未設定/0".
  const Get region = [](const WebSharingRead& r) {
    return r.settings.ownRegion + u"/" + text::IntToText(r.server.OwnRegionCode);
  };
  const Get server = [](const WebSharingRead& r) { return r.server.ftpServer; };
  const Get drive = [](const WebSharingRead& r) { return r.settings.dataDrive; };
  // Shows the folder as entered and the folder used on the server, divided by "|". Thus "abc|"
  // means that a short folder is kept for display but not used as base folder.
  const Get folder = [](const WebSharingRead& r) { return r.settings.subFolder + u"|" + r.server.FtpBaseFolder; };
  const Get port = [](const WebSharingRead& r) { return r.settings.ftpPort; };
  struct Case {
    const char* name;
    std::vector<std::u16string> lines;
    Get get;
    std::u16string expected;
  };
  // Bad values fall back to fixed ones instead of failing: key 3 with 9 reads as 1, and key 4 with
  // 5 as 30. Keys are matched as text, so "01" is not key 1. For a repeated key the later line
  // wins, except that an unset region after a real one changes nothing.
  const Case cases[] = {
      {"no line of key 1: shared folder", {}, ftp, u"folder"},
      {"key 1 value 2: shared folder", {u"1,2"}, ftp, u"folder"},
      {"a later key 1 line wins", {u"1,1", u"1,0"}, ftp, u"folder"},
      {"key 1 quoted 1 is FTP", {u"1,\"1\""}, ftp, u"ftp"},
      {"key 01 is no key", {u"01,1"}, ftp, u"folder"},
      {"short line skipped", {u"1,1", u"1"}, ftp, u"ftp"},
      {"key 3 value 9: real time", {u"3,9"}, operation, u"1"},
      {"key 3 value 0: stopped", {u"3,0"}, operation, u"0"},
      {"key 3 value 3: manual", {u"3,3"}, operation, u"3"},
      {"key 4 value 5: lendable", {u"4,5"}, level, u"30"},
      {"key 4 value 20: reading room", {u"4,20"}, level, u"20"},
      {"key 4 value 0: hidden", {u"4,0"}, level, u"0"},
      {"no key 5: unset", {}, region, u"未設定/0"},
      {"key 5 region 0 reads as unset", {u"5,0,全区域"}, region, u"未設定/0"},
      {"key 5 as written unset changes nothing", {u"5,2,東部", u"5,未設定"}, region, u"2,東部/2"},
      {"key 5 not a number", {u"5,x,東部"}, region, u"未設定/0"},
      {"key 5 negative", {u"5,-4,東部"}, region, u"未設定/0"},
      {"two key 11 lines: the second wins", {u"11,first", u"11,second"}, server, u"second"},
      {"key 2 lower case read as capital", {u"2,y"}, drive, u"Y"},
      {"key 2 two letters: no drive", {u"2,QQ"}, drive, u""},
      {"key 2 a digit: no drive", {u"2,1"}, drive, u""},
      {"key 15 short: shown, no base folder", {u"15,abc"}, folder, u"abc|"},
      {"key 15 of five: base folder", {u"15,group1"}, folder, u"group1|group1"},
      {"key 15 leaving the folder: empty", {u"15,../group1"}, folder, u"|"},
      {"key 15 rooted: empty", {u"15,/srv/group1"}, folder, u"|"},
      {"key 15 with a backslash root: empty", {u"15,\\srv\\group1"}, folder, u"|"},
      {"no key 14: 21", {}, port, u"21"},
      {"key 14 kept as text", {u"14,2121"}, port, u"2121"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.get(ParseWebSharingSettings(StringListOf(c.lines))), c.expected);
  }
}

// The server keys 1, 11 and 15 reach all four readers listed here, while the other keys depend on
// who reads. A new reader needs its own row in the table.
TEST(WebSharingParse, EachReaderTakesItsOwnKeys) {
  // The values for keys 3, 4, 5 and 6 all differ from the defaults, so a key that a reader ignores
  // can be told from one it took.
  const text::StringList lines =
      StringListOf({u"1,1", u"3,0", u"4,0", u"5,3,北部", u"6,borrow", u"11,host", u"15,group1"});
  struct Case {
    WebSharingReader reader;
    bool operation, region, borrow;
  };
  const Case cases[] = {
      {WebSharingReader::kSchoolSettings, true, true, true},
      {WebSharingReader::kSearch, false, true, true},
      {WebSharingReader::kMessageBoard, false, true, false},
      {WebSharingReader::kStartMenu, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.reader));
    const WebSharingRead r = ParseWebSharingSettings(lines, c.reader);
    EXPECT_TRUE(r.server.ftp);
    EXPECT_EQ(r.server.ftpServer, u"host");
    EXPECT_EQ(r.server.FtpBaseFolder, u"group1");
    // Compares two truth values: for readers without this key the setting must not be kStopped,
    // because it stays at its default. The operation column covers key 4 as well.
    EXPECT_EQ(r.settings.webOperation == WebOperation::kStopped, c.operation);
    EXPECT_EQ(r.settings.sharingLevel == SharingLevel::kHidden, c.operation);
    EXPECT_EQ(r.server.OwnRegionCode == 3, c.region);
    EXPECT_EQ(r.settings.borrowRequestPassword == u"borrow", c.borrow);
  }
}

// A scheme, a user part, a path, a blank or a tab makes the text more than a host. An IPv6 address
// is accepted in brackets, and 99999 fails because a port ends at 65535.
TEST(WebSharingPaths, OnlyAPlainHostWithAnOptionalPortIsAServer) {
  struct Case {
    std::u16string server;
    bool plain;
  };
  const Case cases[] = {
      {u"ftp.example.jp", true},   {u"127.0.0.1:2121", true}, {u"[::1]:21", true},
      {u"", false},                {u"ftp://host/", false},   {u"user@host", false},
      {u"host/dir", false},        {u"host name", false},     {u"host\tab", false},
      {u"host:99999", false},      {u"host\\x", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.server));
    EXPECT_EQ(IsPlainServer(c.server), c.plain);
  }
}

// Reading and writing judge a folder separately. The reader ignores a base folder it cannot use,
// while the writer refuses only one that leaves the root or starts at it.
TEST(WebSharingPaths, BaseFolderAndDriveRules) {
  struct Case {
    std::u16string folder;
    std::u16string drive;
    std::u16string path;  // of the region list as read back
    bool written;
  };
  // A folder counts as base from five characters: "abcd" leaves the path as it is, while "abcde"
  // is put in front of it. The short one may still be written. A drive such as "Y" does not change
  // the server path, but "QQ" or "1" cannot be saved.
  const Case cases[] = {
      {u"", u"", u"env/tiiki.txt", true},
      {u"abcd", u"", u"env/tiiki.txt", true},
      {u"abcde", u"", u"abcde/env/tiiki.txt", true},
      {u"area7/sub", u"Y", u"area7/sub/env/tiiki.txt", true},
      {u"../up", u"", u"env/tiiki.txt", false},
      {u"group/../../up", u"", u"env/tiiki.txt", false},
      {u"/srv", u"", u"env/tiiki.txt", false},
      {u"\\srv1", u"", u"env/tiiki.txt", false},
      {u"", u"QQ", u"env/tiiki.txt", false},
      {u"", u"1", u"env/tiiki.txt", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.folder + u" drive " + c.drive));
    // Takes the folder and drive through the parser first, because the path function works on the
    // values as read back, after bad ones were dropped.
    const WebSharingRead read =
        ParseWebSharingSettings(StringListOf({u"2," + c.drive, u"15," + c.folder}));
    EXPECT_EQ(SharingServerPath(read.server, u"env/tiiki.txt"), c.path);
    WebSharingSettings settings;
    settings.subFolder = c.folder;
    settings.dataDrive = c.drive;
    text::StringList lines;
    // A result of 0 means that the lines could be built; the other results stand for a refused
    // value.
    EXPECT_EQ(WebSharingSettingsLines(settings, u"", lines) == 0, c.written);
  }
}

// One field is spoilt at a time, with the rest at their defaults, so the refusal must come from
// that field. A line end in a value would begin a line of its own: "host\r\n1,0" would add a
// second key 1 line, which wins when read. Commas, quotes and blanks are refused in the fields
// tried here.
TEST_F(WebSharingFile, WriterRefusesValuesTheFileCannotHoldAndLeavesTheFile) {
  using Edit = std::function<void(WebSharingSettings&)>;
  const Edit edits[] = {
      [](WebSharingSettings& s) { s.dataDrive = u"QQ"; },
      [](WebSharingSettings& s) { s.subFolder = u"../up"; },
      [](WebSharingSettings& s) { s.ftpServer = u"host\r\n1,0"; },
      [](WebSharingSettings& s) { s.ftpUser = u"lib user"; },
      [](WebSharingSettings& s) { s.newFtpPassword = u"pass,word"; },
      [](WebSharingSettings& s) { s.borrowRequestPassword = u"a\"b"; },
      [](WebSharingSettings& s) { s.ftpPort = u"21 22"; },
      [](WebSharingSettings& s) { s.ownRegion = u"3,北部\n13,x"; },
  };
  const std::vector<std::u16string> before = {u"1,1", u"11,host"};
  for (size_t i = 0; i < std::size(edits); ++i) {
    SCOPED_TRACE(i);
    // Written again in each pass, so a save that wrongly succeeded in one case cannot spoil the
    // check of the next.
    WriteLines(kSharingPath, before);
    WebSharingSettings settings;
    edits[i](settings);
    EXPECT_EQ(SaveWebSharingSettings(settings), kWebSharingValueRefused);
    ExpectFile(kSharingPath, before);
  }
}

// The stored text can be kept only because the saver takes it from the existing file: after a
// load, the settings say that a password is stored but leave newFtpPassword empty.
TEST_F(WebSharingFile, PasswordIsStoredScrambledAndAnEmptyOneKeepsTheStoredText) {
  WebSharingSettings settings;
  settings.ftp = true;
  settings.newFtpPassword = u"Secret42";
  ASSERT_EQ(SaveWebSharingSettings(settings), 0);

  const std::u16string text = drive.ReadCp932(kSharingPath);
  // The line end in front of "13," ties the match to the start of a line, so the digits cannot be
  // found inside another value.
  EXPECT_NE(text.find(u"\r\n13," + runtime::ScrambleSetting(u"Secret42", 1) + u"\r\n"),
            std::u16string::npos);
  EXPECT_EQ(text.find(u"Secret42"), std::u16string::npos);

  WebSharingRead read;
  ASSERT_EQ(LoadWebShareSettings(read), 0);
  EXPECT_TRUE(read.server.ftpPassword == u"Secret42");
  EXPECT_TRUE(read.settings.ftpPasswordStored);
  EXPECT_TRUE(read.settings.newFtpPassword.empty());

  // The dialog saves again without typing a password: key 13's bytes stay.
  const std::string bytes = drive.ReadBytes(kSharingPath);
  // Changing another field makes the save alter the file. Without it, unchanged key 13 bytes could
  // also mean that nothing had been written.
  read.settings.ftpUser = u"other";
  ASSERT_EQ(SaveWebSharingSettings(read.settings), 0);
  const std::string after = drive.ReadBytes(kSharingPath);
  // Cuts out the key 13 line together with the line end before it. The second search starts two
  // bytes on to pass that line end; from the same position it would find it again and give an
  // empty piece, and two empty pieces would compare equal. If the key is missing, substr throws
  // and the test fails.
  const auto key13 = [](const std::string& b) {
    const size_t at = b.find("\r\n13,");
    return b.substr(at, b.find("\r\n", at + 2) - at);
  };
  EXPECT_EQ(key13(after), key13(bytes));
  EXPECT_NE(after, bytes);
}

// A first save writes all eleven keys, even the empty ones, so the file shows its full layout from
// the start. An empty key 13 must read back as no password stored.
TEST_F(WebSharingFile, FirstSaveWithoutAPasswordWritesEmptyKeysThirteenAndSix) {
  ASSERT_FALSE(drive.Exists(kSharingPath));
  ASSERT_EQ(SaveWebSharingSettings(WebSharingSettings{}), 0);
  ExpectFile(kSharingPath, {u"1,0", u"2,", u"3,1", u"4,30", u"5,未設定", u"6,", u"11,", u"12,", u"13,",
                     u"14,21", u"15,"});
  WebSharingRead read;
  ASSERT_EQ(LoadWebShareSettings(read), 0);
  EXPECT_FALSE(read.settings.ftpPasswordStored);
  EXPECT_EQ(read.settings.ownRegion, kRegionUnset);
}

TEST_F(WebSharingFile, MissingOrUnreadableFileGivesDefaultsAndIsNeverWrittenOver) {
  // Loads a file with FTP on and a server first, so the checks after its removal can show that the
  // reused struct is reset to defaults.
  WriteLines(kSharingPath, {u"1,1", u"11,host"});
  WebSharingRead read;
  ASSERT_EQ(LoadWebShareSettings(read), 0);
  ASSERT_TRUE(read.server.ftp);

  std::filesystem::remove(drive.Host(kSharingPath));
  EXPECT_EQ(LoadWebShareSettings(read), kWebSharingMissing);
  EXPECT_FALSE(read.server.ftp);  // nothing kept from the read before
  EXPECT_TRUE(read.server.ftpServer.empty());
  EXPECT_EQ(read.settings.ftpPort, u"21");

  // Something that is not a file in the file's place.
  std::filesystem::create_directories(drive.Host(kSharingPath) / "keep");
  EXPECT_EQ(LoadWebShareSettings(read), kWebSharingUnreadable);
  EXPECT_EQ(SaveWebSharingSettings(WebSharingSettings{}), kWebSharingUnreadable);
  EXPECT_TRUE(std::filesystem::is_directory(drive.Host(kSharingPath) / "keep"));
  // The user's message follows the save's result code, so the refused save above must not show the
  // text for a successful one.
  EXPECT_EQ(SaveMessageOf(kWebSharingUnreadable), kWebSharingNotSavedMessage);
  EXPECT_EQ(SaveMessageOf(0), kWebSharingSavedMessage);
}

}  // namespace
}  // namespace settings

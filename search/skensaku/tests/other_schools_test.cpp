// Other schools' holdings and borrow requests without a window: the sharing
// settings as the search reads them, the keys and their files, the rows of
// a group tree on a mapped shared drive and on two FTP server rows (the
// local FTP server), the choice of a lending school, and the request's
// upload, name and sent copy.
#include "search/skensaku/borrow_request.h"
#include "search/skensaku/other_schools.h"
#include "search/skensaku/sharing_lists.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "platform/text/codec.h"
#include "platform/text/search.h"
#include "platform/text/unicode.h"
#include "runtime/files/setting_scramble.h"
#include "testkit/bytes.h"
#include "testkit/local_server.h"
#include "testkit/temp_drive.h"

namespace search::skensaku {
namespace {

namespace sfs = std::filesystem;
using Lines = std::vector<std::u16string>;

using testkit::Cp932Lines;

text::StringList ListOf(const Lines& lines) {
  text::StringList list;
  for (const std::u16string& l : lines) list.Add(l);
  return list;
}

void WriteHost(const sfs::path& file, const Lines& lines) {
  sfs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << Cp932Lines(lines);
}

// A missing file reads as an empty string, so a request that was never written fails the
// comparison with its text.
std::string ReadHost(const sfs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The group of the examples: schools 7 (own) and 41 in region 1, 27 in
// region 1, 52 in region 2.
const Lines kSchools = {u"7,第一小学校,1,東部", u"27,南中学校,1,東部", u"41,北小学校,1,東部",
                        u"52,西小学校,2,西部", u"1000,範囲外,1,東部", u"8,三つだけ,1"};
// Six lines, of which four can become rows: level 45 has no text to show, and the last line lacks
// its fifth field.
const Lines kCoreHoldings = {u"10109205,12,7,1,30", u"10109205,3456,27,3,21", u"10109205,88,41,5,38",
                             u"10109205,99,52,5,35", u"10109205,77,41,5,45", u"10109205,5,27,3"};
// The same copy of school 41 under its other key. A search with both keys must still show it once.
const Lines kNbnHoldings = {u"20987654,88,41,5,38"};
// 978-4-10-109205-8 and NBN 20987654.
const HoldingKeys kGingaKeys{u"", u"10109205", u"20987654"};

// The keys turn into folder and file names, so a value with a wrong length or a character that is
// no digit has to give an empty key instead of a path.
TEST(HoldingKeysTest, EveryIsbnFormGivesOneCoreAndEveryKeyItsFile) {
  const struct {
    std::u16string isbn, core;
  } isbns[] = {
      {u"978-4-10-109205-8", u"10109205"}, {u"978-4101092058", u"10109205"}, {u"4-10-109205-3", u"10109205"},
      {u"9784101092058", u"10109205"},     {u"4101092053", u"10109205"},     {u"410109205", u""},
      {u"978-4-1O-109205-8", u""},  // a letter O is no digit
      {u"", u""},
  };
  // Thirteen digits lose the first four and the check digit, ten digits lose the first and the
  // check digit: 9784101092058 and 4101092053 both leave 10109205. Nine digits, as in 410109205,
  // give nothing.
  for (const auto& c : isbns) {
    SCOPED_TRACE(text::ToUtf8(c.isbn));
    EXPECT_EQ(IsbnCoreKey(c.isbn), c.core);
  }
  const struct {
    std::u16string id, key;
  } ids[] = {{u"98765", u"0000098765"}, {u"1234567", u"0001234567"}, {u"1234", u""},
             {u"12345678901", u""},     {u"12/45678", u""},         {u"12..5678", u""}};
  // Short ids are filled with zeros to ten digits: 98765 becomes 0000098765. Four digits are too
  // few and eleven too many. A slash or two dots would change the path, so they are refused though
  // the length fits.
  for (const auto& c : ids) {
    SCOPED_TRACE(text::ToUtf8(c.id));
    EXPECT_EQ(BookIdKey(c.id), c.key);
  }
  EXPECT_EQ(NationalBibliographyKey(u"20987654"), u"20987654");
  EXPECT_EQ(NationalBibliographyKey(u"2098765"), u"");
  EXPECT_EQ(NationalBibliographyKey(u"2098/654"), u"");

  // The last two digits name the first folder and the two before them the second. The file name is
  // the digit before those four, after zeros that differ by key type: two for a book id, one for
  // an ISBN core, three for a bibliography number. 0001234567 gives 67, 45 and 003, and the zeros
  // keep the three kinds of key apart in one tree.
  EXPECT_EQ(HoldingsFilePath(HoldingKeyType::kBookId, u"0000098765", u'\\'), u"data\\65\\87\\009");
  EXPECT_EQ(HoldingsFilePath(HoldingKeyType::kBookId, u"0001234567", u'\\'), u"data\\67\\45\\003");
  EXPECT_EQ(HoldingsFilePath(HoldingKeyType::kIsbnCore, u"10109205", u'\\'), u"data\\05\\92\\00");
  EXPECT_EQ(HoldingsFilePath(HoldingKeyType::kNationalBibliography, u"20987654", u'/'), u"data/54/76/0008");
  // An empty or malformed key gives an empty path, so it cannot lead to a file of another key.
  EXPECT_EQ(HoldingsFilePath(HoldingKeyType::kIsbnCore, u"", u'/'), u"");
  EXPECT_EQ(HoldingsFilePath(HoldingKeyType::kIsbnCore, u"1010/205", u'/'), u"");
  EXPECT_TRUE(HoldingKeysOf(u"12/45678", u"", u"").Empty());
  // Levels outside the shown range give an empty text, at the low end (5) as well as at 40.
  EXPECT_EQ(PublicLevelText(5), u"");
  EXPECT_EQ(PublicLevelText(35), u"貸出可能");
  EXPECT_EQ(PublicLevelText(40), u"");
}

TEST(SharingListsTest, ServerRowsTakeEveryNumberedPlainServer) {
  SharingState state;
  const std::u16string pw = runtime::ScrambleSetting(u"Secret9", 1);
  // Rows are stored at their own number, so gaps stay: 1 and 5 are filled here. Number 0, number
  // 100, a missing field, a scheme, a user part, a path, quotes with a blank and an empty server
  // each leave the line out.
  FillServerRows(ListOf({u"1,ftp.east.test,group-east,lib," + pw + u",21",
                         u"5,127.0.0.1:2121,group-west,lib," + pw + u",21",
                         u"7,five.fields.test,g,u,p",  // five fields
                         u"0,zero.test,g,u,p,x", u"100,hundred.test,g,u,p,x",
                         u"8,ftp://scheme.test,g,u,p,x", u"9,user@host.test,g,u,p,x",
                         u"10,host.test/path,g,u,p,x", u"11,\"two words\",g,u,p,x", u"12,,g,u,p,x"}),
                 state);
  // The count is that of the ten lines given, not of the two rows filled, so code that walks the
  // servers has to look at filled and not trust the count.
  EXPECT_EQ(state.ServerCount, 10);
  EXPECT_TRUE(state.servers[1].filled);
  EXPECT_EQ(state.servers[5].server, u"127.0.0.1:2121");
  // The password is unscrambled when the row is filled; later steps use the plain text.
  EXPECT_EQ(state.servers[5].password, u"Secret9");
  EXPECT_EQ(state.servers[5].baseFolder, u"group-west");
  for (int n : {0, 7, 8, 9, 10, 11, 12}) EXPECT_FALSE(state.servers[n].filled) << n;

  FillSchoolDirectory(ListOf(kSchools), state);
  // Numbers are padded on the way in: the school to three digits, the region code to four. The
  // index into schools is the plain number.
  EXPECT_EQ(state.schools[7].number, u"007");
  EXPECT_EQ(state.schools[41].regionCode, u"0001");
  EXPECT_EQ(state.schools[52].regionName, u"西部");
  EXPECT_EQ(state.schools[8].number, u"") << "a line of three fields";

  // The own region has to be set before FillRegions, which looks it up in the list. Code 2 is the
  // second line, so the selected index is 1.
  state.ownRegionCode = 2;
  FillRegions(ListOf({u"1,東部", u"2,西部"}), state);
  EXPECT_EQ(state.selectedRegion, 1);
  // The filter is the number at the front of the line. The text for all regions gives 0, which
  // BuildHoldingRows takes as no filter.
  EXPECT_EQ(RegionFilterOf(u"2,西部"), 2);
  EXPECT_EQ(RegionFilterOf(kAllRegionsText), 0);
}

TEST(SharingListsTest, TheSettingsAsTheSearchReadsThem) {
  testkit::TempDrive drive;
  // The drive is still empty, so this is the case of a missing settings file: -1 instead of 0.
  EXPECT_EQ(ReadSharingSettings(*std::make_unique<SharingState>()), -1);
  // The drive letter is given in lower case and comes back as Y. Entry 15 has four characters, one
  // below the least length of a base folder, so it is dropped while the other settings are kept.
  drive.WriteCp932(u"D:\\BXGYO\\BXI\\web_kyouyuu_env.txt",
                   u"1,1\r\n2,y\r\n5,3,北部\r\n6,kariuke\r\n11,ftp.group.test\r\n12,lib\r\n13," +
                       runtime::ScrambleSetting(u"Pw2024x", 1) + u"\r\n14,2121\r\n15,abcd\r\n");
  auto state = std::make_unique<SharingState>();
  EXPECT_EQ(ReadSharingSettings(*state), 0);
  EXPECT_TRUE(state->ftp);
  EXPECT_EQ(state->drive, u"Y");
  EXPECT_EQ(state->connection.ftpPassword, u"Pw2024x");
  EXPECT_EQ(state->connection.FtpBaseFolder, u"") << "a base folder under five units";
  EXPECT_EQ(state->port, u"2121");
  EXPECT_EQ(state->borrowRequestPassword, u"kariuke");
  EXPECT_EQ(SharingModeText(*state), u"FTPサーバー/URL＝ftp.group.test");
  EXPECT_EQ(OwnRegionText(*state), u"本校の地域　3:北部");
}

TEST(PasswordTest, AnEmptyStoredPasswordNeverOpens) {
  EXPECT_TRUE(BorrowPasswordAccepted(u"kariuke", u"kariuke"));
  EXPECT_FALSE(BorrowPasswordAccepted(u"kariuke", u"Kariuke"));
  // A plain comparison would accept this pair, since two empty strings are equal; the empty stored
  // password has to be ruled out separately.
  EXPECT_FALSE(BorrowPasswordAccepted(u"", u""));
  EXPECT_FALSE(BorrowPasswordAccepted(u"", u"x"));
}

TEST(RequestNameTest, TheOwnNumberInThreeDigits) {
  const text::DateTime at{2019, 7, 19, 8, 5, 3, 0};
  // Two digits each for year, month, day, hour, minute and second, with zeros in front: 08:05:03
  // on 2019-07-19 ends in 080503. The fixed width keeps the names sortable by time.
  EXPECT_EQ(MessageStamp(at), u"190719080503");
  EXPECT_EQ(MessageStamp({2000, 1, 1, 0, 0, 0, 0}), u"000101000000");
  EXPECT_EQ(BorrowRequestName(u"12", MessageStamp(at)), u"012msg190719080503Q.txt");
  EXPECT_EQ(BorrowRequestName(u"007", u"240305091500"), u"007msg240305091500Q.txt");
  // The school number must lie between 1 and 999. Anything else gives an empty name, and
  // SendBorrowRequest then reports a bad own school instead of writing a file.
  for (std::u16string_view bad : {u"0", u"1000", u"", u"abc", u"-5"}) {
    EXPECT_EQ(BorrowRequestName(bad, u"240305091500"), u"") << text::ToUtf8(bad);
  }
}

// The constructor writes the settings but no lists, so a test can start the sharing before the
// group tree exists. WriteTree() adds the tree and must run before the StartSharing whose lists
// the test needs.
class SharedDrive : public ::testing::Test {
 protected:
  SharedDrive() {
    y = drive.AddDrive(u"Y:");
    drive.WriteCp932(u"D:\\BXGYO\\BXI\\web_kyouyuu_env.txt", u"1,0\r\n2,Y\r\n5,1,東部\r\n6,kariuke\r\n");
  }
  void WriteTree() {
    WriteHost(y / "env" / "user.txt", kSchools);
    WriteHost(y / "env" / "tiiki.txt", {u"1,東部", u"2,西部"});
    WriteHost(y / "data" / "05" / "92" / "00", kCoreHoldings);
    WriteHost(y / "data" / "54" / "76" / "0008", kNbnHoldings);
  }
  // Needs a state filled by StartSharing, because the school names and regions come from it. The 7
  // is the own school, whose rows get the star; a filter of 0 lets each region through.
  std::vector<HoldingRow> Rows(int32_t filter) {
    text::StringList lines;
    FetchSharedHoldings(*state, kGingaKeys, lines);
    return BuildHoldingRows(lines, kGingaKeys, *state, 7, filter);
  }

  testkit::TempDrive drive;
  sfs::path y;
  std::unique_ptr<SharingState> state = std::make_unique<SharingState>();
};

TEST_F(SharedDrive, RowsOfTheGroupTree) {
  EXPECT_TRUE(StartSharing(*state)) << "no school list: the message is due";
  WriteTree();
  // The same state can be started again once the lists are there; the failed first start leaves
  // nothing behind that hinders it.
  EXPECT_FALSE(StartSharing(*state));
  EXPECT_EQ(state->regions, (Lines{u"1,東部", u"2,西部"}));
  EXPECT_EQ(state->selectedRegion, 0);

  const std::vector<HoldingRow> rows = Rows(1);
  // Seven lines match the two keys and three rows remain: school 52 lies in region 2, level 45 is
  // not shown, one line is a field short, and registration number 88 of school 41 comes up under
  // both keys.
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0], (HoldingRow{u"*007", u"第一小学校", u"12", u"貸出可能", u"東部", u"1"}));
  EXPECT_EQ(rows[1], (HoldingRow{u"027", u"南中学校", u"3456", u"閲覧のみ", u"東部", u"3"}));
  EXPECT_EQ(rows[2], (HoldingRow{u"041", u"北小学校", u"88", u"貸出可能", u"東部", u"5"}));

  // Without the filter the one row more is that of school 52 in region 2.
  const std::vector<HoldingRow> all = Rows(0);
  ASSERT_EQ(all.size(), 4u);
  EXPECT_EQ(all[3][0], u"052");

  // Without any key nothing is read.
  text::StringList lines;
  EXPECT_EQ(FetchSharedHoldings(*state, HoldingKeys{}, lines), 0);
}

TEST_F(SharedDrive, TheRequestLandsInTheSchoolsFolder) {
  WriteTree();
  StartSharing(*state);
  const std::vector<HoldingRow> rows = Rows(1);
  ASSERT_EQ(rows.size(), 3u);
  BorrowTarget target;
  const struct {
    size_t row;
    SchoolChoice choice;
  } choices[] = {{0, SchoolChoice::kOwnCopy}, {1, SchoolChoice::kNotLendable}, {2, SchoolChoice::kReady}};
  // The three rows have levels 30, 21 and 38. The own copy is turned down although its level would
  // allow lending, so the test for the own school does not depend on the level.
  for (const auto& c : choices) {
    EXPECT_EQ(ChooseLendingSchool(*state, rows[c.row], target), c.choice) << c.row;
  }
  EXPECT_EQ(ChooseLendingSchool(*state, HoldingRow{}, target), SchoolChoice::kNothing);
  EXPECT_EQ(ChoiceMessage(SchoolChoice::kOwnCopy), u"自館資料です");
  // Chosen again, because the call before last used target with an empty row; the request needs
  // the data of school 41.
  ChooseLendingSchool(*state, rows[2], target);
  EXPECT_EQ(target.school, u"041");

  const Lines request = BorrowRequestLines(u"第一小学校", target.name, u"銀河鉄道の夜・上", target.registrationNumber,
                                           u"2024/3/5");
  // The own number is given as 7 and padded to 007 in the name. The time is passed in, so no clock
  // has to be set here.
  const SendResult sent = SendBorrowRequest(*state, target, u"7", ListOf(request), {2024, 3, 5, 9, 15, 0, 0});
  EXPECT_EQ(sent.code, kRequestSent);
  EXPECT_TRUE(sent.copySaved);
  EXPECT_EQ(ReadHost(y / "Message" / "041" / "007msg240305091500Q.txt"), Cp932Lines(request));
  EXPECT_EQ(drive.ReadBytes(u"D:\\BXGYO\\Message\\SENDbox\\041msg240305091500Q.txt"), Cp932Lines(request));
  // The working file of the sending is removed once the request is out.
  EXPECT_FALSE(drive.Exists(u"C:\\BX41TMP\\ftp_msgkari"));

  // The same second again: the first request is not written over, the
  // second takes the next second.
  const SendResult again = SendBorrowRequest(*state, target, u"7", ListOf({u"x"}), {2024, 3, 5, 9, 15, 0, 0});
  EXPECT_EQ(again.code, kRequestSent);
  // The name in the result is the one really used, so a caller has to take it from there and not
  // build it from the time.
  EXPECT_EQ(again.name, u"007msg240305091501Q.txt");
  EXPECT_EQ(ReadHost(y / "Message" / "041" / "007msg240305091500Q.txt"), Cp932Lines(request));

  // A send box that cannot be made: sent, then the copy's message.
  sfs::remove_all(drive.Host(u"D:\\BXGYO\\Message"));
  // A plain file with the name of the folder makes the creation of SENDbox below it fail, while
  // the inbox on Y: can still be written.
  drive.WriteBytes(u"D:\\BXGYO\\Message", "a file where the folder goes");
  const SendResult noCopy = SendBorrowRequest(*state, target, u"7", ListOf(request), {2024, 3, 5, 9, 16, 0, 0});
  EXPECT_EQ(noCopy.code, kRequestSent);
  EXPECT_FALSE(noCopy.copySaved);
  // The request counts as sent even if its copy fails. The two messages come in this order, so the
  // user does not send it a second time.
  EXPECT_EQ(SendMessages(noCopy), (std::vector<std::u16string_view>{kRequestSentMessage, kCopyFailedMessage}));

  // Number 0 gives no valid name, so the sending stops before anything is written to the inbox.
  const SendResult badOwn = SendBorrowRequest(*state, target, u"0", ListOf(request), {2024, 3, 5, 9, 17, 0, 0});
  EXPECT_EQ(SendMessages(badOwn), (std::vector<std::u16string_view>{kBadOwnSchoolMessage}));
  EXPECT_FALSE(sfs::exists(y / "Message" / "041" / "000msg240305091700Q.txt"));
}

class FtpGroup : public ::testing::Test {
 protected:
  // The checks stand in SetUp and not in a constructor because ASSERT_TRUE returns from the
  // function, which a constructor does not allow.
  void SetUp() override {
    ASSERT_TRUE(server.Running()) << server.Error();
    const std::u16string pw = runtime::ScrambleSetting(u"Pw2024x", 1);
    // Entry 15 is long enough to count, so the env lists are looked for below group-main, while
    // the holdings lie below the base folder of each server row.
    drive.WriteCp932(u"D:\\BXGYO\\BXI\\web_kyouyuu_env.txt",
                     u"1,1\r\n5,1,東部\r\n6,kariuke\r\n11," + server.HostPort() + u"\r\n12,lib\r\n13," + pw +
                         u"\r\n15,group-main\r\n");
    WriteHost(ftp / "group-main" / "env" / "tiiki.txt", {u"1,東部", u"2,西部"});
    WriteHost(ftp / "group-main" / "env" / "user.txt", kSchools);
    WriteHost(ftp / "group-main" / "env" / "TiikiSVlist.txt",
              {u"1," + server.HostPort() + u",group-east,lib," + pw + u",21",
               u"5," + server.HostPort() + u",group-west,lib," + pw + u",21"});
    // Server 1 holds only the own copy; server 5 the others. Server 5 has no NBN file.
    WriteHost(ftp / "group-east" / "data" / "54" / "76" / "0008", {u"20987654,12,7,1,30"});
    // School 41's lines name server row 5, so its holdings and later its request belong to
    // group-west.
    WriteHost(ftp / "group-west" / "data" / "05" / "92" / "00", kCoreHoldings);
  }
  void TearDown() override { sfs::remove_all(ftp); }

  testkit::TempDrive drive;
  sfs::path ftp = drive.Root() / "ftp";
  // The comma expression creates the root folder before the server starts on it. This works
  // because ftp is declared above server and members are built in that order.
  testkit::LocalFtpServer server{(sfs::create_directories(ftp), ftp), "lib", "Pw2024x"};
  std::unique_ptr<SharingState> state = std::make_unique<SharingState>();
};

TEST_F(FtpGroup, HoldingsOfEveryServerRowAndARequestToTheRowOfTheSchool) {
  EXPECT_FALSE(StartSharing(*state));
  EXPECT_EQ(state->ServerCount, 2);
  EXPECT_EQ(state->selectedRegion, 0);
  EXPECT_EQ(state->schools[41].name, u"北小学校");
  EXPECT_FALSE(drive.Exists(u"C:\\BX41TMP\\svlist.txt"));

  text::StringList lines;
  // The ftpdown of server 1's NBN file is never read again for server 5.
  EXPECT_EQ(FetchSharedHoldings(*state, kGingaKeys, lines), 1 + static_cast<int>(kCoreHoldings.size()));
  const std::vector<HoldingRow> rows = BuildHoldingRows(lines, kGingaKeys, *state, 7, 1);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0][0], u"*007");
  EXPECT_EQ(rows[2], (HoldingRow{u"041", u"北小学校", u"88", u"貸出可能", u"東部", u"5"}));

  BorrowTarget target;
  ASSERT_EQ(ChooseLendingSchool(*state, rows[2], target), SchoolChoice::kReady);
  // The choice switches the connection from group-main to the row of the school. SendBorrowRequest
  // uses the connection as it stands, so a school has to be chosen before the request is sent.
  EXPECT_EQ(state->connection.FtpBaseFolder, u"group-west");
  const Lines request = BorrowRequestLines(u"第一小学校", target.name, u"銀河鉄道の夜・上", u"88", u"2024/3/5");
  const SendResult sent = SendBorrowRequest(*state, target, u"7", ListOf(request), {2024, 3, 5, 9, 15, 0, 0});
  EXPECT_EQ(sent.code, kRequestSent);
  EXPECT_EQ(ReadHost(ftp / "group-west" / "Message" / "041" / "007msg240305091500Q.txt"), Cp932Lines(request));
  EXPECT_EQ(drive.ReadBytes(u"D:\\BXGYO\\Message\\SENDbox\\041msg240305091500Q.txt"), Cp932Lines(request));

  // A server row that is not filled cannot be asked; a refused login keeps nothing.
  HoldingRow unknown = rows[2];
  // Field 5 of a row is the number of the server row. Rows 1 and 5 are filled, so 3 leads nowhere
  // and is refused at the choice, before any connection.
  unknown[5] = u"3";
  EXPECT_EQ(ChooseLendingSchool(*state, unknown, target), SchoolChoice::kBadDestination);
  state->connection.ftpPassword = u"wrong";
  const SendResult refused = SendBorrowRequest(*state, target, u"7", ListOf(request), {2024, 3, 5, 9, 20, 0, 0});
  // A refused login is reported with the same message as a server that cannot be reached.
  EXPECT_EQ(SendMessages(refused), (std::vector<std::u16string_view>{kNoServerMessage}));
}

// Two terminals of one school send a request to one school within one
// second. Both requests arrive, under the stamps of two seconds, each with
// its sent copy; a stamp taken at a later second is passed over too.
TEST(BorrowRequests, TwoRequestsOfOneSecondBothArrive) {
  testkit::TempDrive drive;
  const sfs::path y = drive.AddDrive(u"Y:");
  const sfs::path ftp = drive.Root() / "ftp";
  sfs::create_directories(ftp / "group-west");
  testkit::LocalFtpServer server(ftp, "lib", "Pw2024x");
  ASSERT_TRUE(server.Running()) << server.Error();
  // The inbox is the host folder where the requests must arrive, so the same checks serve for both
  // ways of sending.
  struct Case {
    const char* name;
    bool ftp;
    sfs::path inbox;
  };
  const Case cases[] = {
      {"over FTP", true, ftp / "group-west" / "Message" / "041"},
      {"on a shared drive", false, y / "Message" / "041"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both cases share the drive D:, so the copies of the case before are removed; otherwise they
    // could satisfy the checks of this one.
    sfs::remove_all(drive.Host(u"D:\\BXGYO\\Message"));
    SharingState state;
    // The mode is set both in the state and in its connection. No StartSharing runs here, so the
    // test fills in what it would have read.
    state.ftp = c.ftp;
    state.drive = u"Y";
    state.connection.ftp = c.ftp;
    state.connection.ftpServer = server.HostPort();
    state.connection.ftpUser = u"lib";
    state.connection.ftpPassword = u"Pw2024x";
    state.connection.FtpBaseFolder = u"group-west";
    // Built by hand instead of through ChooseLendingSchool, so the connection above already has to
    // name group-west.
    const BorrowTarget target{u"041", u"北小学校", u"88", 5};
    // A request of 09:15:02 is there already (from before, say).
    WriteHost(c.inbox / "007msg240305091502Q.txt", {u"earlier"});
    const text::DateTime second{2024, 3, 5, 9, 15, 0, 0};
    const Lines first = {u"第一小学校 から 北小学校様への借受依頼です。", u"   対象資料：銀河鉄道の夜"};
    const Lines other = {u"第一小学校 から 北小学校様への借受依頼です。", u"   対象資料：風の又三郎"};
    const Lines third = {u"第一小学校 から 北小学校様への借受依頼です。", u"   対象資料：注文の多い料理店"};
    // The three calls get the same time. The first takes second 00, the next finds 00 in use and
    // takes 01, and the third passes over 00, 01 and the earlier request at 02 and takes 03.
    const SendResult a = SendBorrowRequest(state, target, u"7", ListOf(first), second);
    const SendResult b = SendBorrowRequest(state, target, u"7", ListOf(other), second);
    const SendResult d = SendBorrowRequest(state, target, u"7", ListOf(third), second);
    EXPECT_EQ(SendMessages(a), std::vector<std::u16string_view>{kRequestSentMessage});
    EXPECT_EQ(SendMessages(b), std::vector<std::u16string_view>{kRequestSentMessage});
    EXPECT_EQ(SendMessages(d), std::vector<std::u16string_view>{kRequestSentMessage});
    EXPECT_EQ(a.name, u"007msg240305091500Q.txt");
    EXPECT_EQ(b.name, u"007msg240305091501Q.txt");
    EXPECT_EQ(d.name, u"007msg240305091503Q.txt");
    EXPECT_EQ(ReadHost(c.inbox / "007msg240305091500Q.txt"), Cp932Lines(first));
    EXPECT_EQ(ReadHost(c.inbox / "007msg240305091501Q.txt"), Cp932Lines(other));
    // The earlier request still has its own text, so a taken name is never written over.
    EXPECT_EQ(ReadHost(c.inbox / "007msg240305091502Q.txt"), Cp932Lines({u"earlier"}));
    EXPECT_EQ(ReadHost(c.inbox / "007msg240305091503Q.txt"), Cp932Lines(third));
    // The copy gets the stamp finally used, not the time passed in, so it can be matched with the
    // request in the inbox.
    EXPECT_EQ(drive.ReadBytes(u"D:\\BXGYO\\Message\\SENDbox\\041msg240305091500Q.txt"), Cp932Lines(first));
    EXPECT_EQ(drive.ReadBytes(u"D:\\BXGYO\\Message\\SENDbox\\041msg240305091501Q.txt"), Cp932Lines(other));
    EXPECT_EQ(drive.ReadBytes(u"D:\\BXGYO\\Message\\SENDbox\\041msg240305091503Q.txt"), Cp932Lines(third));
    // Nothing else lies in the inbox: no temporary of an upload.
    EXPECT_EQ(std::distance(sfs::directory_iterator(c.inbox), sfs::directory_iterator()), 4);
  }
}

// A stamp at the end of a year moves on into the next.
TEST(BorrowRequests, TheNextSecondCarriesIntoTheNextYear) {
  testkit::TempDrive drive;
  const sfs::path y = drive.AddDrive(u"Y:");
  // The sharing mode keeps its default, which is the shared drive; the drive letter is then enough
  // to find the inbox.
  SharingState state;
  state.drive = u"Y";
  const BorrowTarget target{u"041", u"北小学校", u"88", 0};
  WriteHost(y / "Message" / "041" / "007msg241231235959Q.txt", {u"earlier"});
  // The stamp 241231235959 is taken. One second more has to carry through minute, hour, day, month
  // and year to 250101000000; adding one to the digits would give a time that does not exist.
  const SendResult r = SendBorrowRequest(state, target, u"7", ListOf({u"x"}), {2024, 12, 31, 23, 59, 59, 0});
  EXPECT_EQ(r.code, kRequestSent);
  EXPECT_EQ(r.name, u"007msg250101000000Q.txt");
}

TEST(FtpGroupRefused, AServerThatRefusesGivesNoListsAndNoRows) {
  testkit::TempDrive drive;
  testkit::RefusingPort refusing;
  auto state = std::make_unique<SharingState>();
  state->ftp = true;
  state->connection.ftpServer = u"127.0.0.1:" + text::IntToText(refusing.Port());
  // Both ways of loading the lists report the refused connection by the same code, so a caller can
  // tell it from an empty list.
  EXPECT_EQ(FetchRegionAndServerLists(*state), kSharingNoConnection);
  EXPECT_EQ(LoadSharingSchoolListFromFtp(*state), kSharingNoConnection);
  // A row filled by hand with the refusing address. The holdings then give zero lines and no error
  // code, so the result alone does not tell a refused server from a book that no school has.
  state->servers[4] = {true, state->connection.ftpServer, u"", u"lib", u"x", u""};
  text::StringList lines;
  EXPECT_EQ(FetchSharedHoldings(*state, kGingaKeys, lines), 0);
}

}  // namespace
}  // namespace search::skensaku

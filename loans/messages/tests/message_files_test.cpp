// The message files: names and marks, school numbers, contents by
// byte-order mark, the group's lists, the receive box's placing, the receive
// interval and the borrow-registration file.
#include "loans/messages/message_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "platform/proc/clock.h"
#include "platform/text/codec.h"
#include "platform/text/unicode.h"
#include "runtime/setting_scramble.h"
#include "testkit/temp_drive.h"

namespace loans {
namespace {

std::string U8(std::u16string_view s) { return text::ToUtf8(s); }

text::StringList ListOf(const std::vector<std::u16string>& lines) {
  text::StringList list;
  for (const std::u16string& l : lines) list.Add(l);
  return list;
}

class ClockFixture : public ::testing::Test {
 protected:
  ~ClockFixture() override { proc::SetClock(nullptr); }
  void At(text::DateTime t) { proc::SetClock(std::make_shared<proc::FakeClock>(t)); }
};

TEST_F(ClockFixture, StampsAndNamesFollowTheProcessClock) {
  struct Case {
    text::DateTime t;
    const char16_t* stamp;
  };
  const Case cases[] = {{{2024, 11, 8, 16, 42, 9}, u"241108164209"},
                        {{2009, 12, 31, 23, 59, 59}, u"091231235959"},
                        {{2019, 6, 7, 9, 5, 3}, u"190607090503"},
                        {{2000, 1, 1, 0, 0, 0}, u"000101000000"}};
  for (const Case& c : cases) {
    At(c.t);
    EXPECT_EQ(MessageStamp(), c.stamp);
  }
  At({2024, 11, 8, 16, 42, 9});
  EXPECT_EQ(MessageName(u"045", MessageStamp()), u"045241108164209M.txt");
  EXPECT_EQ(MessageName(u"123", MessageStamp()), u"123241108164209M.txt");
  EXPECT_EQ(ReplyName(u"045", MessageStamp()), u"045241108164209A.txt");
  EXPECT_EQ(RequestName(u"123", MessageStamp()), u"123msg241108164209Q.txt");
}

TEST(MessageNames, MarksReadFormsSendersAndPeerNames) {
  struct Case {
    const char16_t* name;
    const char16_t* marks;
    const char16_t* read;
  };
  const Case cases[] = {
      {u"123msg241108164209Q.txt", u"借受/", u"123msg241108164209Q.tx_"},
      {u"123msg241108164209Q.tx_", u"既読/借受/", u"123msg241108164209Q.tx_"},
      {u"045241108164209A.tx_", u"既読/返信/", u"045241108164209A.tx_"},
      {u"045241108164209M.txt", u"", u"045241108164209M.tx_"},
      {u"a.txt.txt", u"", u"a.tx_.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(U8(c.name));
    EXPECT_EQ(MessageMarks(c.name), c.marks);
    EXPECT_EQ(ReadFormOf(c.name), c.read);
  }
  EXPECT_EQ(ServerFormOf(u"045241108164209M.tx_"), u"045241108164209M.txt");
  EXPECT_EQ(SchoolOfName(u"045241108164209M.txt"), u"045");
  EXPECT_TRUE(IsBorrowRequest(u"123msg241108164209Q.tx_"));
  EXPECT_FALSE(IsBorrowRequest(u"123241108164209M.txt"));
  EXPECT_EQ(NumberedName(u"045241108164209M.txt", 2), u"045241108164209_2M.txt");
  EXPECT_EQ(NumberedName(u"ab.txt", 3), u"ab_3.txt");

  struct Peer {
    const char16_t* name;
    bool taken;
  };
  const Peer peers[] = {{u"045241108164209M.txt", true}, {u"5abc.TXT", true},  {u"..\\..\\BXI\\x.txt", false},
                        {u"a/b.txt", false},            {u"a.exe", false},    {u"C:x.txt", false},
                        {u"..", false},                 {u"bad\nname.txt", false}, {u".txt", true}};
  for (const Peer& p : peers) {
    SCOPED_TRACE(U8(p.name));
    EXPECT_EQ(IsPeerMessageName(p.name), p.taken);
  }
}

TEST(MessageNames, SchoolNumbersAreComparedByValue) {
  struct Case {
    const char16_t* text;
    const char16_t* three;
  };
  const Case cases[] = {{u"45", u"045"}, {u"045", u"045"}, {u"0045", u"045"}, {u"999", u"999"},
                        {u"1000", u""},  {u"x", u""},      {u"", u""},        {u"0", u""},
                        {u"-5", u""},    {u"4 5", u""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(U8(c.text));
    EXPECT_EQ(SchoolNumberText(c.text), c.three);
  }
  const SchoolDirectory dir(ParseSchoolList(ListOf({u"45,東小学校,1,北地区", u"123,西中学校,1,北地区",
                                                    u"045,重複校,1,北地区"})));
  EXPECT_EQ(dir.NameOf(u"045241108164209M.txt"), u"東小学校");
  EXPECT_EQ(dir.NameOf(u"123"), u"西中学校");
  EXPECT_EQ(dir.NameOf(u"099241108164209M.txt"), kUnknownSchool);
  EXPECT_EQ(dir.NameOf(u"5abc.txt"), kUnknownSchool);
}

TEST(MessageContents, TheByteOrderMarkDecidesAndWritesEndEveryLine) {
  const std::u16string text = u"来週、図書を返却します。\r\n二行目";
  const std::string utf16 = EncodeMessage(text);
  EXPECT_EQ(utf16, "\xFF\xFE" + text::ToUtf16Le(u"来週、図書を返却します。\r\n二行目\r\n"));
  EXPECT_EQ(DecodeMessage(utf16), u"来週、図書を返却します。\r\n二行目\r\n");
  EXPECT_EQ(DecodeMessage(text::ToCp932(u"対象資料：注文の多い料理店")), u"対象資料：注文の多い料理店");
  // UTF-16 without the mark is not taken for UTF-16.
  EXPECT_NE(DecodeMessage(text::ToUtf16Le(u"ab")), u"ab");
}

TEST(GroupLists, TheGridTakesFourFieldLinesInRangeAndTheFirstPlainServerOfTheRegion) {
  const std::u16string secret = runtime::ScrambleSetting(u"pw1", 1);
  const std::vector<RegionServer> servers = ParseRegionServers(ListOf({
      u"1,127.0.0.1:2121,north,bx41," + secret + u",21",
      u"1,other,north,bx41," + secret + u",21",
      u"2,127.0.0.1:2121,south-area,bx41," + secret + u",21",
      u"3,127.0.0.1:2121,east,bx41," + secret,
      u"4,ftp://127.0.0.1/,west,bx41," + secret + u",21",
      u"5,host,../up,bx41," + secret + u",21",
      u"6,host,a\\b,bx41," + secret + u",21",
  }));
  ASSERT_EQ(servers.size(), 3u);
  EXPECT_EQ(servers[0].password, u"pw1");
  const std::vector<GroupRow> rows = BuildGroupRows(
      ParseSchoolList(ListOf({u"45,東小学校,1,北地区", u"123,西中学校,1,北地区", u"7,南小学校,2,南地区",
                              u"1200,範囲外校,1,北地区", u"8,五項目,3,東,余分", u"9,東の学校,3,東地区"})),
      servers);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].number, u"045");
  EXPECT_EQ(rows[0].server.server, u"127.0.0.1:2121");
  EXPECT_EQ(rows[1].number, u"123");
  EXPECT_EQ(rows[2].number, u"007");
  EXPECT_EQ(rows[2].server.baseFolder, u"south-area");
  EXPECT_EQ(rows[3].number, u"009");
  EXPECT_FALSE(rows[3].hasServer) << "a five-field line is ignored";

  text::StringList drive = ListOf({u"5,東小学校,1,北地区", u"x,名前,1,北", u"1000,範囲外,1,北"});
  RewriteDriveSchoolList(drive);
  EXPECT_EQ(drive[0], u"005,東小学校,1,北地区");
  EXPECT_EQ(drive[1], u"x,名前,1,北");
  EXPECT_EQ(drive[2], u"1000,範囲外,1,北");
}

TEST(GroupLists, InboxFolders) {
  settings::WebSharingRead five = settings::ParseWebSharingSettings(ListOf({u"1,1", u"15,north"}),
                                                                     settings::WebSharingReader::kMessageBoard);
  settings::WebSharingRead four = settings::ParseWebSharingSettings(ListOf({u"1,1", u"15,nort"}),
                                                                     settings::WebSharingReader::kMessageBoard);
  EXPECT_EQ(FtpInboxFolder(five.server.FtpBaseFolder, u"045"), u"north/Message/045");
  EXPECT_EQ(FtpInboxFolder(four.server.FtpBaseFolder, u"045"), u"Message/045");
  EXPECT_EQ(DriveInboxFolder(u"S", u"123"), u"S:\\Message\\123");
  EXPECT_EQ(DriveSchoolListPath(u"S"), u"S:\\env\\user.txt");
}

TEST(MessageBoxes, AReceivedMessageNeverReplacesOneKept) {
  testkit::TempDrive drive;
  ASSERT_TRUE(EnsureBox(kReceiveBox));
  const std::u16string box = std::u16string(kReceiveBox) + u"\\";
  drive.WriteBytes(box + u"045241108164209M.tx_", "first");
  std::u16string placed;
  EXPECT_EQ(PlaceReceived(u"045241108164209M.txt", "first"), Placement::kAlreadyThere);
  EXPECT_EQ(PlaceReceived(u"045241108164209M.txt", "second", &placed), Placement::kPlaced);
  EXPECT_EQ(placed, u"045241108164209_2M.txt");
  EXPECT_EQ(PlaceReceived(u"045241108164209M.txt", "second"), Placement::kAlreadyThere);
  EXPECT_EQ(PlaceReceived(u"045241108164209M.txt", "third", &placed), Placement::kPlaced);
  EXPECT_EQ(placed, u"045241108164209_3M.txt");
  EXPECT_EQ(drive.ReadBytes(box + u"045241108164209M.tx_"), "first");
  EXPECT_EQ(BoxEntries(kReceiveBox).size(), 3u);
  EXPECT_EQ(ReceivedLine(u"045241108164209M.tx_", u"東小学校"), u"既読/(東小学校から)045241108164209M.tx_");
  EXPECT_EQ(SentLine(u"123241108164209M.txt", u"西中学校"), u"(西中学校へ)123241108164209M.txt");

  EXPECT_TRUE(MarkMessageRead(box + u"045241108164209_2M.txt"));
  EXPECT_TRUE(drive.Exists(box + u"045241108164209_2M.tx_"));
  EXPECT_FALSE(MarkMessageRead(box + u"gone.txt"));
}

TEST(MessageBoxes, AFileInThePlaceOfTheBoxIsLeftAndPlacesNothing) {
  testkit::TempDrive drive;
  drive.WriteBytes(kReceiveBox, "not a folder");
  EXPECT_FALSE(EnsureBox(kReceiveBox));
  EXPECT_EQ(PlaceReceived(u"045241108164209M.txt", "x"), Placement::kPlaceFailed);
  EXPECT_EQ(drive.ReadBytes(kReceiveBox), "not a folder");
}

TEST(ReceiveInterval, TheFileChoosesOneOfFourElseTenMinutes) {
  testkit::TempDrive drive;
  EXPECT_EQ(LoadReceiveIntervalIndex(), 1) << "missing";
  struct Case {
    std::string bytes;
    int ms;
    const char16_t* item;
  };
  const Case cases[] = {{"3\r\n", 1800000, u"３０分"}, {"0\r\n", 300000, u"５分"},   {"2", 1200000, u"２０分"},
                        {"12\r\n", 600000, u"１０分"}, {"\r\n", 600000, u"１０分"}, {"7\r\n", 600000, u"１０分"},
                        {"-1\r\n", 600000, u"１０分"}, {"", 600000, u"１０分"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    drive.WriteBytes(kReceiveIntervalPath, c.bytes);
    const int index = LoadReceiveIntervalIndex();
    EXPECT_EQ(IntervalMs(index), c.ms);
    EXPECT_EQ(IntervalItem(index), c.item);
  }
  EXPECT_EQ(SaveReceiveIntervalIndex(3), 0);
  EXPECT_EQ(drive.ReadBytes(kReceiveIntervalPath), "3\r\n");
}

TEST(BorrowRegistration, EntriesAppendWithTheNextNumberAndNoPeerTextShiftsAField) {
  testkit::TempDrive drive;
  const text::StringList memo = ListOf({u"東小学校 から 西中学校様への借受依頼です。", u"   対象資料：注文の多い料理店,新装版",
                                        u"   登録番号：5521", u"   依頼日　：2024/11/8"});
  std::vector<std::u16string> fields = BorrowEntryFields(memo, u"045:東小学校", 1);
  EXPECT_EQ(AppendBorrowEntry(fields), 1);
  EXPECT_EQ(drive.ReadCp932(kBorrowFile), u"1,,,注文の多い料理店，新装版,,045:東小学校,,0001,,5521,,\r\n");
  EXPECT_EQ(AppendBorrowEntry(fields), 2);
  EXPECT_EQ(drive.ReadCp932(kBorrowFile), u"1,,,注文の多い料理店，新装版,,045:東小学校,,0001,,5521,,\r\n"
                                          u"2,,,注文の多い料理店，新装版,,045:東小学校,,0001,,5521,,\r\n");

  drive.WriteCp932(kBorrowFile, u"7,,,a,,b,,0001,,1,,\r\n");
  const text::StringList longTitle = ListOf({u"対象資料：一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十"});
  EXPECT_EQ(AppendBorrowEntry(BorrowEntryFields(longTitle, u"不明（ユーザー一覧に不在）", 12)), 8);
  EXPECT_EQ(drive.ReadCp932(kBorrowFile), u"7,,,a,,b,,0001,,1,,\r\n"
                                          u"8,,,一二三四五六七八九十一二三四五六七八九十,,不明（ユーザー一覧に不在）,,0012,,,,\r\n");

  // A folder in the file's place: nothing is written, the registration fails.
  std::filesystem::remove(drive.Host(kBorrowFile));
  std::filesystem::create_directories(drive.Host(kBorrowFile));
  EXPECT_LT(AppendBorrowEntry(fields), 0);
}

}  // namespace
}  // namespace loans

// The message files: names and marks, school numbers, contents by
// byte-order mark, the group's lists, the receive box's placing, the receive
// interval and the borrow-registration file.
#include "loans/messages/message_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "platform/fs/files.h"
#include "platform/proc/clock.h"
#include "platform/text/codec.h"
#include "platform/text/unicode.h"
#include "platform/text/comma_text.h"
#include "platform/text/search.h"
#include "runtime/services/lock_file.h"
#include "runtime/services/program_services.h"
#include "runtime/files/result.h"
#include "runtime/services/service_profiles.h"
#include "runtime/files/setting_scramble.h"
#include "testkit/temp_drive.h"
#include "testkit/two_processes.h"

namespace loans {
namespace {

std::string U8(std::u16string_view s) { return text::ToUtf8(s); }

text::StringList ListOf(const std::vector<std::u16string>& lines) {
  text::StringList list;
  for (const std::u16string& l : lines) list.Add(l);
  return list;
}

// The clock is process-wide, so a fake one left in place would leak into later tests. The
// destructor puts the default back and runs even when an assertion has ended the test early.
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
  // The stamp is a two-digit year, then month, day, hour, minute and second, each padded to two
  // digits. 2019-06-07 09:05:03 gives 190607090503, and the year 2000 gives a leading 00, so a
  // stamp is twelve characters in each case here.
  const Case cases[] = {{{2024, 11, 8, 16, 42, 9}, u"241108164209"},
                        {{2009, 12, 31, 23, 59, 59}, u"091231235959"},
                        {{2019, 6, 7, 9, 5, 3}, u"190607090503"},
                        {{2000, 1, 1, 0, 0, 0}, u"000101000000"}};
  for (const Case& c : cases) {
    At(c.t);
    EXPECT_EQ(MessageStamp(), c.stamp);
  }
  At({2024, 11, 8, 16, 42, 9});
  // A message or reply name is the three-digit school number, the stamp and the letter M or A. A
  // request also has "msg" after the number and ends in Q. The tests below rely on that last
  // letter to tell the kinds apart.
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
  // Marks come from the name alone: a final underscore gives 既読/, then A or Q before the extension
  // gives 返信/ or 借受/, while M gives none. The read form swaps the last character for an underscore
  // and leaves a name that already has one unchanged.
  const Case cases[] = {
      {u"123msg241108164209Q.txt", u"借受/", u"123msg241108164209Q.tx_"},
      {u"123msg241108164209Q.tx_", u"既読/借受/", u"123msg241108164209Q.tx_"},
      {u"045241108164209A.tx_", u"既読/返信/", u"045241108164209A.tx_"},
      {u"045241108164209M.txt", u"", u"045241108164209M.tx_"},
      // The extension's own letter: the server form comes back whole.
      {u"a.txt.txt", u"", u"a.txt.tx_"},
      {u"045241108164209M.TXT", u"", u"045241108164209M.TX_"},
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
  // The number goes in front of the kind letter, not behind it, so the letter still touches the
  // extension and the marks are still found.
  EXPECT_EQ(NumberedName(u"045241108164209M.txt", 2), u"045241108164209_2M.txt");
  // Too short for a place after the sender: the number follows the name.
  EXPECT_EQ(NumberedName(u"ab.txt", 3), u"ab.txt_3.txt");

  struct Peer {
    const char16_t* name;
    bool taken;
  };
  // A peer's name must be a bare file name. Either slash, a drive colon, a line break or an
  // extension other than .txt refuses it, so a name cannot lead out of the box. The extension's
  // case does not matter, and ".txt" with nothing before it is still taken.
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
  // The text must be a whole number from 1 to 999. Leading zeros do not count, so 45, 045 and 0045
  // all become 045, while 0, 1000, a sign or an inner space gives the empty string instead of a
  // number.
  const Case cases[] = {{u"45", u"045"}, {u"045", u"045"}, {u"0045", u"045"}, {u"999", u"999"},
                        {u"1000", u""},  {u"x", u""},      {u"", u""},        {u"0", u""},
                        {u"-5", u""},    {u"4 5", u""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(U8(c.text));
    EXPECT_EQ(SchoolNumberText(c.text), c.three);
  }
  // The first and third lines are the same school once their numbers are compared by value. The
  // lookups below show that the earlier line wins: 045 is 東小学校, not 重複校.
  const SchoolDirectory dir(ParseSchoolList(ListOf({u"45,東小学校,1,北地区", u"123,西中学校,1,北地区",
                                                    u"045,重複校,1,北地区"})));
  // A lookup takes either a full message name or a bare number. A number that no line of the list
  // has gives kUnknownSchool, not an empty name.
  EXPECT_EQ(dir.NameOf(u"045241108164209M.txt"), u"東小学校");
  EXPECT_EQ(dir.NameOf(u"123"), u"西中学校");
  EXPECT_EQ(dir.NameOf(u"099241108164209M.txt"), kUnknownSchool);
  EXPECT_EQ(dir.NameOf(u"5abc.txt"), kUnknownSchool);
}

TEST(MessageContents, TheByteOrderMarkDecidesAndWritesEndEveryLine) {
  const std::u16string text = u"来週、図書を返却します。\r\n二行目";
  const std::string utf16 = EncodeMessage(text);
  // The text's last line has no line end, yet the encoded form closes it with CR LF after the FF
  // FE mark. Decoding therefore returns the input plus that line end, so encode and decode are not
  // exact inverses.
  EXPECT_EQ(utf16, "\xFF\xFE" + text::ToUtf16Le(u"来週、図書を返却します。\r\n二行目\r\n"));
  EXPECT_EQ(DecodeMessage(utf16), u"来週、図書を返却します。\r\n二行目\r\n");
  // Bytes without the mark are read as CP932, and no line end is added on reading.
  EXPECT_EQ(DecodeMessage(text::ToCp932(u"対象資料：注文の多い料理店")), u"対象資料：注文の多い料理店");
  // UTF-16 without the mark is not taken for UTF-16.
  EXPECT_NE(DecodeMessage(text::ToUtf16Le(u"ab")), u"ab");
}

TEST(GroupLists, TheGridTakesFourFieldLinesInRangeAndTheFirstPlainServerOfTheRegion) {
  // The password goes into the list scrambled, and the check on servers[0] expects plain pw1, so
  // parsing must undo the scrambling with the same key.
  const std::u16string secret = runtime::ScrambleSetting(u"pw1", 1);
  // Three of the seven lines survive. The lines for regions 3 to 6 each break one rule: a missing
  // last field, a server written as a URL, a base folder that climbs with "..", and one that holds
  // a backslash. Region 1 is listed twice to show which line a school gets.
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
  // School 9 keeps its row although region 3 has no usable server. hasServer has to be checked
  // before the row's server is used.
  EXPECT_FALSE(rows[3].hasServer) << "a five-field line is ignored";

  // The list is rewritten in place and keeps its line count. Only a number that fits three digits
  // is padded, 5 to 005; a line whose number is not one, or is past 999, stays exactly as it was.
  text::StringList drive = ListOf({u"5,東小学校,1,北地区", u"x,名前,1,北", u"1000,範囲外,1,北"});
  RewriteDriveSchoolList(drive);
  EXPECT_EQ(drive[0], u"005,東小学校,1,北地区");
  EXPECT_EQ(drive[1], u"x,名前,1,北");
  EXPECT_EQ(drive[2], u"1000,範囲外,1,北");
}

TEST(GroupLists, InboxFolders) {
  // The two settings differ by one letter. The five-letter folder north is put before Message,
  // while the four-letter nort is dropped and the path starts at Message itself.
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
  // The kept copy is already in its read form, so a placing that looked only for the .txt name
  // would take the message in a second time.
  drive.WriteBytes(box + u"045241108164209M.tx_", "first");
  std::u16string placed;
  // Placing compares contents as well as names. "first" matches the read copy and adds nothing.
  // "second" differs, so it goes to _2, and a repeat of it is found there. "third" differs from
  // both and goes to _3. A sender's repeat is thus harmless, and a different message under a used
  // name is not lost.
  EXPECT_EQ(PlaceReceived(u"045241108164209M.txt", "first"), Placement::kAlreadyThere);
  EXPECT_EQ(PlaceReceived(u"045241108164209M.txt", "second", &placed), Placement::kPlaced);
  EXPECT_EQ(placed, u"045241108164209_2M.txt");
  EXPECT_EQ(PlaceReceived(u"045241108164209M.txt", "second"), Placement::kAlreadyThere);
  EXPECT_EQ(PlaceReceived(u"045241108164209M.txt", "third", &placed), Placement::kPlaced);
  EXPECT_EQ(placed, u"045241108164209_3M.txt");
  EXPECT_EQ(drive.ReadBytes(box + u"045241108164209M.tx_"), "first");
  // Five files were offered or written, but the two repeats added none.
  EXPECT_EQ(BoxEntries(kReceiveBox).size(), 3u);
  // In a list line the marks come first, then the school in brackets, then the file name. The
  // brackets read "from" in the receive list and "to" in the sent list.
  EXPECT_EQ(ReceivedLine(u"045241108164209M.tx_", u"東小学校"), u"既読/(東小学校から)045241108164209M.tx_");
  EXPECT_EQ(SentLine(u"123241108164209M.txt", u"西中学校"), u"(西中学校へ)123241108164209M.txt");

  // Marking a message read is a rename to the read form, so the state lives in the name and needs
  // no separate record. A file that is not there gives false.
  EXPECT_TRUE(MarkMessageRead(box + u"045241108164209_2M.txt"));
  EXPECT_TRUE(drive.Exists(box + u"045241108164209_2M.tx_"));
  EXPECT_FALSE(MarkMessageRead(box + u"gone.txt"));
}

TEST(MessageBoxes, AFileInThePlaceOfTheBoxIsLeftAndPlacesNothing) {
  testkit::TempDrive drive;
  drive.WriteBytes(kReceiveBox, "not a folder");
  // EnsureBox must report failure rather than clear the way: the file in the folder's place may be
  // someone's data, and its bytes are checked again at the end.
  EXPECT_FALSE(EnsureBox(kReceiveBox));
  EXPECT_EQ(PlaceReceived(u"045241108164209M.txt", "x"), Placement::kPlaceFailed);
  EXPECT_EQ(drive.ReadBytes(kReceiveBox), "not a folder");
}

// A dangling link or a pipe under the message's name blocks that name
// without being a file or a folder: the next number is taken, and the
// placing ends.
TEST(MessageBoxes, ADanglingLinkOrAPipeMovesTheMessageToTheNextName) {
  // Each round has its own temporary drive, so the second kind of entry does not meet the numbered
  // file left by the first.
  for (const bool pipe : {false, true}) {
    SCOPED_TRACE(pipe ? "pipe" : "dangling link");
    testkit::TempDrive drive;
    ASSERT_TRUE(EnsureBox(kReceiveBox));
    const std::u16string box = std::u16string(kReceiveBox) + u"\\";
    const std::filesystem::path host = drive.Host(box + u"045241108164209M.txt");
    if (pipe) {
      // Opening a pipe for reading waits until a writer comes, and none does here. A placing that
      // opened it to compare contents would hang instead of failing.
      ASSERT_EQ(::mkfifo(host.c_str(), 0600), 0);
    } else {
      // The target is never created, so an existence check that follows links would call the name
      // free.
      std::filesystem::create_symlink(drive.Root() / "nowhere", host);
    }
    std::u16string placed;
    EXPECT_EQ(PlaceReceived(u"045241108164209M.txt", "body", &placed), Placement::kPlaced);
    EXPECT_EQ(placed, u"045241108164209_2M.txt");
    EXPECT_EQ(drive.ReadBytes(box + placed), "body");
    // The second placing has to look past the blocked name and find the same body under _2, or
    // each receive would add another copy.
    EXPECT_EQ(PlaceReceived(u"045241108164209M.txt", "body"), Placement::kAlreadyThere);
    EXPECT_TRUE(std::filesystem::is_symlink(host) || std::filesystem::is_fifo(host)) << "the entry is left alone";
  }
}

// Every name form a peer may use keeps its sender, its marks and its read
// state through numbering and through the read form, whatever the case of
// its extension.
TEST(MessageNames, NumberingAndTheReadFormKeepEveryMark) {
  struct Case {
    const char16_t* name;  // unread, as the inbox holds it
    const char16_t* marks;
  };
  // The kind letter counts where it stands before the first extension: 045A.txt.txt is a reply,
  // while 045200101120000M.txt.txt has no mark. The other rows vary the extension's case and
  // shorten the part before the letter until nothing is left.
  const Case cases[] = {
      {u"045200101120000M.txt", u""},
      {u"045200101120000A.txt", u"返信/"},
      {u"123msg200101120000Q.txt", u"借受/"},
      {u"045200101120000M.TXT", u""},
      {u"045200101120000A.Txt", u"返信/"},
      {u"123msg200101120000Q.tXT", u"借受/"},
      {u"045200101120000M.txt.txt", u""},
      {u"045200101120000M.txp.txt", u""},
      {u"045200101120000M.TX.txt", u""},
      {u"045A.txt.txt", u"返信/"},
      {u"045Q.tx_.txt", u"既読/借受/"},  // a peer's name that holds ".tx_" lists as it always did
      {u"00A.txt", u"返信/"},
      {u"00Q.TXT", u"借受/"},
      {u"ab.txt", u""},
      {u"A.txt", u"返信/"},
      {u".txt", u""},
      {u"0450A.txt", u"返信/"},
      {u"045_2A.txt", u"返信/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(U8(c.name));
    const std::u16string name = c.name;
    ASSERT_TRUE(IsPeerMessageName(name));
    EXPECT_EQ(MessageMarks(name), c.marks);
    const std::u16string read = ReadFormOf(name);
    // The read mark is put in front only when the name does not show it already. 045Q.tx_.txt
    // lists as read from the start and must not get the mark twice.
    const std::u16string readMarks =
        std::u16string(c.marks).starts_with(kReadMark) ? std::u16string(c.marks) : std::u16string(kReadMark) + c.marks;
    EXPECT_NE(read, name);
    EXPECT_EQ(MessageMarks(read), readMarks);
    EXPECT_EQ(ReadFormOf(read), read) << "read once, read for good";
    // The read form drops the final letter, so its case has to be worked out again. In these names
    // it matches the case of the x: .tXT becomes .tX_ and returns as .tXT.
    EXPECT_EQ(ServerFormOf(read), name);
    EXPECT_EQ(IsBorrowRequest(name), std::u16string(c.marks).find(kRequestMark) != std::u16string::npos);
    std::vector<std::u16string> numbered;
    // The numbers give suffixes of one, two and three digits, so a rule that held for a single
    // digit only would fail here.
    for (int n : {2, 3, 10, 999}) {
      SCOPED_TRACE(n);
      const std::u16string m = NumberedName(name, n);
      numbered.push_back(m);
      EXPECT_TRUE(IsPeerMessageName(m)) << U8(m);
      EXPECT_EQ(SchoolOfName(m), SchoolOfName(name)) << U8(m);
      EXPECT_EQ(MessageMarks(m), c.marks) << U8(m);
      EXPECT_EQ(MessageMarks(ReadFormOf(m)), readMarks) << U8(m);
      EXPECT_EQ(ServerFormOf(ReadFormOf(m)), m);
      // Numbering a read name must give a read name. PlaceReceived may number beside read copies,
      // and a lost underscore would show an old message as new.
      EXPECT_EQ(MessageMarks(NumberedName(read, n)), readMarks) << U8(NumberedName(read, n));
      EXPECT_EQ(ReadFormOf(NumberedName(read, n)), NumberedName(read, n)) << "numbering keeps the read state";
    }
    // std::unique drops only neighbouring duplicates, so the names are sorted first.
    std::sort(numbered.begin(), numbered.end());
    EXPECT_EQ(std::unique(numbered.begin(), numbered.end()), numbered.end()) << "each number its own name";
  }
  // With two extensions, the number goes before the last one, and the M.txt that decides the marks
  // stays whole.
  EXPECT_EQ(NumberedName(u"045200101120000M.txt.txt", 2), u"045200101120000M.txt_2.txt");
  EXPECT_EQ(NumberedName(u"045200101120000M.txp.txt", 2), u"045200101120000M.txp_2.txt");
  // Only two characters stand before the A, so a number put there would fall within the three that
  // name the sender. The number and a fresh .txt follow the whole name instead.
  EXPECT_EQ(NumberedName(u"00A.txt", 2), u"00A.txt_2.txt");
  EXPECT_EQ(NumberedName(u"045200101120000A.TXT", 2), u"045200101120000_2A.TXT");
}

// Random names of the letters that make marks, the same from run to run:
// every one the board takes keeps its sender, marks and read state.
TEST(MessageNames, RandomPeerNamesKeepTheirMarks) {
  const std::u16string letters = u"045AQMm.tTxX_sg";
  // The empty ending leaves the extension to chance, so most such names are refused and skipped
  // below.
  const std::u16string endings[] = {u".txt", u".TXT", u".tXt", u""};
  uint32_t seed = 2024;
  // A linear congruential generator: unsigned arithmetic wraps by definition, so the sequence is
  // the same on each platform. The low eight bits are shifted out because they repeat after short
  // periods.
  const auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 8) & 0xFFFF; };
  int taken = 0;
  for (int round = 0; round < 3000; ++round) {
    std::u16string name;
    for (int k = next() % 12; k > 0; --k) name += letters[next() % letters.size()];
    name += endings[next() % 4];
    if (!IsPeerMessageName(name)) continue;
    ++taken;
    SCOPED_TRACE(U8(name));
    const std::u16string read = ReadFormOf(name);
    ASSERT_EQ(ReadFormOf(read), read);
    // The read mark takes the place of the last "t", so only its case can
    // differ ("….Txt" and "….TxT" read alike); a name cased alike comes back.
    const std::u16string back = ServerFormOf(read);
    ASSERT_EQ(back.substr(0, back.size() - 1), name.substr(0, name.size() - 1));
    // Setting bit 0x20 folds ASCII case: T is 0x54 and becomes 0x74, which is t.
    ASSERT_EQ(back.back() | 0x20, name.back() | 0x20);
    if (name.ends_with(u".txt") || name.ends_with(u".TXT")) {
      ASSERT_EQ(back, name);
    }
    for (int n : {2, 17}) {
      const std::u16string m = NumberedName(name, n);
      ASSERT_EQ(MessageMarks(m), MessageMarks(name)) << U8(m);
      ASSERT_EQ(SchoolOfName(m), SchoolOfName(name)) << U8(m);
      ASSERT_TRUE(IsPeerMessageName(m)) << U8(m);
      ASSERT_NE(ReadFormOf(m), m) << "still unread: " << U8(m);
      ASSERT_EQ(MessageMarks(ReadFormOf(m)), MessageMarks(read)) << U8(m);
    }
  }
  // Refused names are skipped, so without this floor the test could pass after checking hardly
  // anything.
  EXPECT_GT(taken, 500);
}

TEST(MessageNames, AMessageOfAnyExtensionCaseIsMarkedRead) {
  testkit::TempDrive drive;
  ASSERT_TRUE(EnsureBox(kReceiveBox));
  for (const char16_t* name : {u"045200101120000M.TXT", u"045200101120000A.Txt", u"045200101120000M.txt.txt"}) {
    SCOPED_TRACE(U8(name));
    const std::u16string path = std::u16string(kReceiveBox) + u"\\" + name;
    drive.WriteBytes(path, "\xFF\xFE");
    ASSERT_TRUE(MarkMessageRead(path));
    EXPECT_TRUE(drive.Exists(ReadFormOf(path)));
    // The path now ends in an underscore and its read form is itself, so there is nothing to
    // rename and the result is false.
    EXPECT_FALSE(MarkMessageRead(ReadFormOf(path))) << "a read message stays as it is";
  }
  std::vector<std::u16string> listed;
  // The box holds only read forms by now, whatever the case of their extension, so each listed
  // line has to start with the read mark.
  for (const ListedLine& l : ReceiveBoxLines(SchoolDirectory(std::vector<SchoolLine>{}), true)) listed.push_back(l.line);
  for (const std::u16string& line : listed) EXPECT_TRUE(line.starts_with(kReadMark)) << U8(line);
}

TEST(ReceiveInterval, TheFileChoosesOneOfFourElseTenMinutes) {
  testkit::TempDrive drive;
  EXPECT_EQ(LoadReceiveIntervalIndex(), 1) << "missing";
  struct Case {
    std::string bytes;
    int ms;
    const char16_t* item;
  };
  // The file holds an index, not minutes: 0 to 3 stand for 5, 10, 20 and 30 minutes. A missing
  // line end is fine. Anything else, such as 7, -1, 12 or an empty file, falls back to 600000 ms,
  // the same as index 1.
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
  // The title and registration number are found by their labels, behind leading spaces. The comma
  // in the title becomes the full-width ，, since a plain one would push every later field along by
  // one.
  std::vector<std::u16string> fields = BorrowEntryFields(memo, u"045:東小学校", 1);
  runtime::ProgramServices program(runtime::ServiceProfileOf(u"bx41message"));
  EXPECT_EQ(AppendBorrowEntry(program, fields), 1);
  EXPECT_EQ(drive.ReadCp932(kBorrowFile), u"1,,,注文の多い料理店，新装版,,045:東小学校,,0001,,5521,,\r\n");
  // The same fields again make a second entry: registration does not look for duplicates, it only
  // takes the next number.
  EXPECT_EQ(AppendBorrowEntry(program, fields), 2);
  EXPECT_EQ(drive.ReadCp932(kBorrowFile), u"1,,,注文の多い料理店，新装版,,045:東小学校,,0001,,5521,,\r\n"
                                          u"2,,,注文の多い料理店，新装版,,045:東小学校,,0001,,5521,,\r\n");

  drive.WriteCp932(kBorrowFile, u"7,,,a,,b,,0001,,1,,\r\n");
  // The title has thirty characters and is stored as its first twenty. The memo has no
  // registration number, so that field stays empty, and 12 is padded to 0012. The new number is 8
  // because the file's last entry is 7.
  const text::StringList longTitle = ListOf({u"対象資料：一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十"});
  EXPECT_EQ(AppendBorrowEntry(program, BorrowEntryFields(longTitle, u"不明（ユーザー一覧に不在）", 12)), 8);
  EXPECT_EQ(drive.ReadCp932(kBorrowFile), u"7,,,a,,b,,0001,,1,,\r\n"
                                          u"8,,,一二三四五六七八九十一二三四五六七八九十,,不明（ユーザー一覧に不在）,,0012,,,,\r\n");

  // A folder in the file's place: nothing is written, the registration fails.
  std::filesystem::remove(drive.Host(kBorrowFile));
  // The file had to be removed first, because a folder cannot be created over it.
  std::filesystem::create_directories(drive.Host(kBorrowFile));
  EXPECT_LT(AppendBorrowEntry(program, fields), 0);
}

// Numbers past the entry field's reach give the full file's refusal with
// nothing written, never a number that wraps or a "failure" that wrote.
TEST(BorrowRegistration, NumbersPastTheFieldAreRefusedAndTheResultSaysSo) {
  testkit::TempDrive drive;
  runtime::ProgramServices program(runtime::ServiceProfileOf(u"bx41message"));
  const std::vector<std::u16string> fields = BorrowEntryFields(ListOf({u"対象資料：星"}), u"045:東小学校", 1);
  struct Case {
    const char16_t* last;
    int result;
  };
  // The line put before each of these has number 3. 2147483646 still has a successor that fits an
  // int; 2147483647 and anything longer do not. -5 is passed over and 3 gives 4. " 41x" counts as
  // 41, its leading digits, and gives 42.
  const Case cases[] = {
      {u"2147483646,,,a,,b,,0001,,,,", 2147483647},
      {u"2147483647,,,a,,b,,0001,,,,", kBorrowEntriesFull},
      {u"9999999999,,,a,,b,,0001,,,,", kBorrowEntriesFull},
      {u"99999999999999999999999,,,a,,b,,0001,,,,", kBorrowEntriesFull},
      {u"-5,,,a,,b,,0001,,,,", 4},
      {u" 41x,,,a,,b,,0001,,,,", 42},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(U8(c.last));
    const std::u16string before = u"3,,,a,,b,,0001,,,,\r\n" + std::u16string(c.last) + u"\r\n";
    drive.WriteCp932(kBorrowFile, before);
    EXPECT_EQ(AppendBorrowEntry(program, fields), c.result);
    const std::u16string after = drive.ReadCp932(kBorrowFile);
    if (c.result > 0) {
      EXPECT_EQ(after, before + text::IntToText(c.result) + u",,,星,,045:東小学校,,0001,,,,\r\n");
    } else {
      EXPECT_EQ(after, before);
    }
  }
}

// Random bytes in KARIUKE.txt, the same from run to run: the registration
// gives an entry number with its line written last, or a code with the
// file as it was.
TEST(BorrowRegistration, RandomFilesGiveANumberOrACodeAndNothingHalfDone) {
  testkit::TempDrive drive;
  runtime::ProgramServices program(runtime::ServiceProfileOf(u"bx41message"));
  const std::vector<std::u16string> fields = BorrowEntryFields(ListOf({u"対象資料：星"}), u"045:東小学校", 1);
  // The pieces mix valid lines, numbers too large, quotes, stray line ends, a CP932 lead byte
  // without its second byte, and a UTF-16 mark that may land at the start or in the middle.
  const std::string pieces[] = {"7,,,a,,b,,0001,,,,", "99999999999,", "\"1\",x", "\x82", "\x00", "\xFF\xFE",
                                "\r\n", "\n", ",", " ", "-3,", "2147483647"};
  uint32_t seed = 77;
  const auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 8) & 0xFFFF; };
  for (int round = 0; round < 150; ++round) {
    std::string bytes;
    for (int k = next() % 8; k > 0; --k) bytes += pieces[next() % std::size(pieces)];
    drive.WriteBytes(kBorrowFile, bytes);
    const int rc = AppendBorrowEntry(program, fields);
    const std::string after = drive.ReadBytes(kBorrowFile);
    SCOPED_TRACE(testing::PrintToString(bytes));
    if (rc > 0) {
      text::StringList lines;
      // The result is read back through the list's own decoding, not compared as bytes, because a
      // file that starts with the mark is not CP932.
      lines.LoadFromBytes(after);
      ASSERT_GT(lines.Count(), 0);
      EXPECT_TRUE(lines[lines.Count() - 1].starts_with(text::IntToText(rc) + u",,,星,"));
    } else {
      EXPECT_TRUE(rc == kBorrowEntriesFull || rc == fs::kCannotOpen) << rc;
      EXPECT_EQ(after, bytes);
    }
  }
}

// A file stored as UTF-16LE with its mark stays so, and keeps what CP932
// has no code for; a CP932 file stays CP932.
TEST(BorrowRegistration, TheFileKeepsTheFormItWasReadIn) {
  testkit::TempDrive drive;
  runtime::ProgramServices program(runtime::ServiceProfileOf(u"bx41message"));
  // The first character of the title lies outside the basic plane and takes two UTF-16 units.
  // Rewriting the file as CP932 would lose it.
  const std::u16string first = u"1,,,𠮷野家の本,,045:東小学校,,0001,,,,";
  drive.WriteBytes(kBorrowFile, "\xFF\xFE" + text::ToUtf16Le(first + u"\r\n"));
  EXPECT_EQ(AppendBorrowEntry(program, BorrowEntryFields(ListOf({u"対象資料：髙橋の本"}), u"045:東小学校", 1)), 2);
  EXPECT_EQ(drive.ReadBytes(kBorrowFile),
            "\xFF\xFE" + text::ToUtf16Le(first + u"\r\n2,,,髙橋の本,,045:東小学校,,0001,,,,\r\n"));

  drive.WriteCp932(kBorrowFile, u"1,,,a,,b,,0001,,,,\r\n");
  EXPECT_EQ(AppendBorrowEntry(program, BorrowEntryFields(ListOf({u"対象資料：c"}), u"d", 1)), 2);
  EXPECT_EQ(drive.ReadBytes(kBorrowFile), text::ToCp932(u"1,,,a,,b,,0001,,,,\r\n2,,,c,,d,,0001,,,,\r\n"));
}

// Appends `count` entries as terminal `terminal`, again while the lock is
// busy; the number of refusals other than the lock's.
int AppendMany(int terminal, int count) {
  runtime::ProgramServices program(runtime::ServiceProfileOf(u"bx41message"));
  program.values.ExclusiveMode = 1;
  program.values.LockWaitSeconds = 30;
  program.values.TerminalNumber = terminal;
  // The terminal number is part of the title, so the parent can tell afterwards who wrote each
  // line.
  const std::vector<std::u16string> fields =
      BorrowEntryFields(ListOf({u"対象資料：端末" + text::IntToText(terminal)}), u"045:東小学校", 1);
  int failures = 0;
  for (int done = 0; done < count;) {
    const int rc = AppendBorrowEntry(program, fields);
    // A busy lock is neither a success nor a failure: the same entry is tried again. done moves
    // only when an entry was written, so the loop ends with exactly count entries or after 101
    // real failures.
    if (rc == runtime::kLockNotObtained) continue;
    if (rc > 0) ++done;
    else if (++failures > 100) break;
  }
  return failures;
}

// Two terminals registering at the same moment: every entry of both is
// kept, each under its own number.
TEST(BorrowRegistration, TwoTerminalsAtOnceLoseNoEntry) {
  testkit::TempDrive drive;
  ASSERT_TRUE(std::filesystem::create_directories(drive.Host(u"\\BXGYO\\HAITA41")));
  // The clock is set before the two start, so both run with it, and it is put back once they have
  // ended.
  proc::SetClock(std::make_shared<testkit::ShortSleepClock>(text::DateTime{2024, 11, 8, 9, 0, 0}));
  constexpr int kEach = 20;
  testkit::RunTwoAtOnce([&](int child) { return std::min(AppendMany(child + 1, kEach), 100); });
  proc::SetClock(nullptr);
  text::StringList lines;
  lines.LoadFromBytes(drive.ReadBytes(kBorrowFile));
  // If both read the file before either wrote, one entry would overwrite the other and fewer than
  // 40 lines would remain.
  ASSERT_EQ(lines.Count(), 2 * kEach);
  // Indexed by terminal number, 1 or 2; slot 0 stays at zero.
  int byTerminal[3] = {0, 0, 0};
  for (int i = 0; i < lines.Count(); ++i) {
    const std::vector<std::u16string> f = text::SplitCommaText(lines[i]);
    ASSERT_GE(f.size(), 4u);
    // Line i must carry number i + 1, so the first line is 1 and the last 40. A number worked out
    // from a stale copy of the file would show up here as a repeat.
    EXPECT_EQ(f[0], text::IntToText(i + 1)) << "numbers in order, none twice";
    if (f[3] == u"端末1") ++byTerminal[1];
    if (f[3] == u"端末2") ++byTerminal[2];
  }
  EXPECT_EQ(byTerminal[1], kEach);
  EXPECT_EQ(byTerminal[2], kEach);
}

}  // namespace
}  // namespace loans

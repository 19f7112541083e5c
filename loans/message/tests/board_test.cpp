// The message board in this process, headless, with the fake clock: two
// schools of one group on the local FTP server (each start a fresh
// application on the same drive, its school settings rewritten), or on a
// shared drive letter.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <utility>

#include "loans/message/main_form.h"
#include "loans/message/tests/host_files.h"
#include "platform/proc/command_line.h"
#include "platform/text/codec.h"
#include "platform/text/unicode.h"
#include "runtime/files/setting_scramble.h"
#include "testkit/form_program.h"
#include "testkit/local_server.h"

namespace loans::message {
namespace {

namespace sfs = std::filesystem;

// Drives the message board through its own controls and checks the results in the server tree, the
// drive's boxes, the messages shown and the log. Settings and server are put in place first, since
// the start reads them. Each start then builds a new application on the same drive, which is how
// one test can play one school after another. What a test checks after a start belongs to the form
// that start returned, so the form pointer is taken again each time.
constexpr std::u16string_view kSharingFile = u"D:\\BXGYO\\BXI\\web_kyouyuu_env.txt";
constexpr std::u16string_view kSchoolFile = u"D:\\BXGYO\\BXI\\school41.txt";
// The time ends up in message file names: 2024-11-08 16:42:09 gives the digits 241108164209, as in
// 045241108164209M.txt. Changing it means changing the file names expected below.
const text::DateTime kNow{2024, 11, 8, 16, 42, 9, 0};

using loans::message::testing::HostRead;
using loans::message::testing::HostWrite;
using loans::message::testing::Utf16File;

// Counts directory entries of any kind, so a subfolder counts like a file. A folder that does not
// exist also gives 0, so a zero says that no message is waiting, not that the folder is there.
size_t FilesIn(const sfs::path& folder) {
  if (!sfs::is_directory(folder)) return 0;
  return static_cast<size_t>(std::distance(sfs::directory_iterator(folder), sfs::directory_iterator()));
}

// Holds what has to outlive a single start: the server tree, the optional server and the argument
// strings. The drive and the clock come from the base and also carry over from one start to the
// next within a test.
class Board : public ::testing::Test, protected testkit::FormProgram {
 protected:
  Board() : testkit::FormProgram("bx41message", "13", kNow) {
    WriteLines(u"C:\\BX41LENV\\bxtanmatu.txt", {u"1,3"});
    ftpRoot = drive.Root() / "ftp";
    sfs::create_directories(ftpRoot);
  }

  // The group of the tests on the local FTP server; the second region's
  // server takes `southPassword`.
  void FtpGroup(const testkit::LocalFtpServer& server, const std::u16string& southPassword = u"pw") {
    // The server's address goes into both the region list and the sharing file, so the server must
    // be running before the group is written.
    const std::u16string host = server.HostPort();
    const std::u16string secret = runtime::ScrambleSetting(u"pw", 1);
    // The line order gives the grid rows: 45 is row 0, 123 is row 1 and 7 is row 2, shown as 007.
    // Number 1200 does not fit three digits and gets no row, so four lines make three rows.
    HostWrite(ftpRoot / "north/env/user.txt",
              Lines({u"45,東小学校,1,北地区", u"123,西中学校,1,北地区", u"7,南小学校,2,南地区", u"1200,範囲外校,1,北地区"}));
    // Regions 1 and 2 share one server and differ by folder, so the path of a sent file shows
    // which region's entry was used. Row 3 has no last field and row 4 gives its host as a URL; no
    // school in the list above belongs to either.
    HostWrite(ftpRoot / "north/env/TiikiSVlist.txt",
              Lines({u"1," + host + u",north,bx41," + secret + u",21",
                     u"2," + host + u",south-area,bx41," + runtime::ScrambleSetting(southPassword, 1) + u",21",
                     u"3," + host + u",east,bx41," + secret, u"4,ftp://127.0.0.1/,west,bx41," + secret + u",21"}));
    // The own school's access uses the password "pw" whatever `southPassword` is. A wrong southern
    // password therefore leaves the start and the receive working and fails the sends to region 2.
    WriteLines(kSharingFile, {u"1,1", u"5,1,北地区", u"11," + host, u"12,bx41", u"13," + secret, u"15,north"});
  }
  // School 123, 西中学校, of the group on the local FTP server (`server`),
  // its receive box holding `received` (file name, text); a failure says
  // why the server did not start.
  ::testing::AssertionResult WestSchool(
      std::initializer_list<std::pair<std::u16string_view, std::u16string_view>> received = {}) {
    server = std::make_unique<testkit::LocalFtpServer>(ftpRoot, "bx41", "pw");
    if (!server->Running()) return ::testing::AssertionFailure() << server->Error();
    FtpGroup(*server);
    School(u"123", u"西中学校");
    // These go straight into the local receive box, not into the inbox on the server, so they
    // stand for messages that an earlier run had already received.
    for (const auto& [file, text] : received)
      drive.WriteBytes(u"D:\\BXGYO\\Message\\RECVbox\\" + std::u16string(file), Utf16File(text));
    return ::testing::AssertionSuccess();
  }
  void School(const std::u16string& number, const std::u16string& name) {
    // The number is written without padding. The board shows it as given, but uses three digits in
    // file and folder names: 45 becomes 045.
    WriteLines(kSchoolFile, {u"1," + number, u"2," + name});
  }
  // Another school of the group: its settings and its own, empty boxes.
  void NewSchool(const std::u16string& number, const std::u16string& name) {
    // Removes the receive and send boxes together, while the server tree stays. What the previous
    // school sent is therefore still waiting for the next one.
    sfs::remove_all(drive.Host(u"D:\\BXGYO\\Message"));
    School(number, name);
  }

  // Starts the board as menu 13 and returns its form, or null when creating the forms already
  // ended the application. An empty `mode` passes two arguments instead of three, which is a
  // different case from passing an empty third one.
  TMainForm* Start(const char* mode = "f") {
    args = {"bx41message", "13", mode};
    // The pointers refer to the strings in `args`, so `args` has to be filled first and must not
    // change while the arguments are in use. Both are members so that they live on after this
    // method returns.
    argv = {args[0].c_str(), args[1].c_str(), args[2].c_str()};
    proc::SetArguments(mode[0] ? 3 : 2, argv.data());
    NewApp();
    CreateForms(*app);
    if (app->Terminated()) return nullptr;
    auto* form = static_cast<TMainForm*>(app->MainForm());
    // The tests read the lists and notices as soon as this method returns, so the work of the
    // first activation has to be finished by the end of Show.
    form->Show();
    return form;
  }

  std::vector<std::u16string> Items(const ui::ItemsControl& list) const { return list.Items().Lines(); }

  sfs::path ftpRoot;
  std::unique_ptr<testkit::LocalFtpServer> server;
  std::vector<std::string> args;
  std::vector<const char*> argv;
};

TEST_F(Board, TwoSchoolsSendReceiveReadAndReplyOverTheGroupsFtpServer) {
  // This local server hides the fixture's member of the same name, which stays null here;
  // WestSchool is the helper that fills the member.
  testkit::LocalFtpServer server(ftpRoot, "bx41", "pw");
  ASSERT_TRUE(server.Running()) << server.Error();
  FtpGroup(server);
  School(u"45", u"東小学校");
  TMainForm* f = Start();
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(f->Rows().size(), 3u);
  // Ten cells: the padded number, the name, the region's number and name, then six that start out
  // blank.
  EXPECT_EQ(f->SGuser.RowCells(0), (std::vector<std::u16string>{u"045", u"東小学校", u"1", u"北地区", u"", u"", u"",
                                                                u"", u"", u""}));
  EXPECT_EQ(f->SGuser.Cell(0, 2), u"007");
  EXPECT_EQ(f->SGuser.Cell(0, 3), u"") << "no row for 1200";
  EXPECT_EQ(f->Ltiiki.Caption(), u"1:北地区");
  EXPECT_EQ(f->LkyouyuuSV.Caption(), u"FTPサーバー/URL＝" + server.HostPort());
  EXPECT_EQ(f->Lschnum.Caption(), u"45");
  EXPECT_EQ(f->Losirase.Caption(), u"受信箱に 0 件のメッセージがあります。");
  EXPECT_EQ(clock->Sleeps(), 2) << "both notices of the report";

  ASSERT_TRUE(f->SGuser.UserSelectRow(1));
  EXPECT_TRUE(f->Psousin.Visible());
  EXPECT_EQ(f->Lsenduser.Caption(), u"123:西中学校");
  ASSERT_TRUE(f->Mmsg.UserSetText(u"来週、図書を返却します。"));
  clock->Set(kNow);  // the notices moved the clock on
  ASSERT_TRUE(f->Bsend.UserClick());
  EXPECT_TRUE(Shown(kSentMessage));
  // The memo was given text without a line end, and the file has one: the memo ends each line with
  // CR LF when its text is read back.
  const std::string sent = Utf16File(u"来週、図書を返却します。\r\n");
  // The two copies have the same bytes and the same time stamp but different leading digits. The
  // recipient's inbox needs to know the sender, 045, while the own send box needs to know the
  // recipient, 123.
  EXPECT_EQ(HostRead(ftpRoot / "north/Message/123/045241108164209M.txt"), sent);
  EXPECT_EQ(drive.ReadBytes(u"D:\\BXGYO\\Message\\SENDbox\\123241108164209M.txt"), sent);
  EXPECT_EQ(Items(f->CLBsndBox), (std::vector<std::u16string>{u"(西中学校へ)123241108164209M.txt"}));
  EXPECT_FALSE(f->Psousin.Visible());
  EXPECT_TRUE(f->Mmsg.Text().empty());

  // One second later, so the second message gets a name of its own, ending in 164210M. Row 2
  // belongs to region 2, so the file must arrive under south-area and not under north.
  clock->Set({2024, 11, 8, 16, 42, 10, 0});
  ASSERT_TRUE(f->SGuser.UserSelectRow(2));
  ASSERT_TRUE(f->Mmsg.UserSetText(u"南へ"));
  ASSERT_TRUE(f->Bsend.UserClick());
  EXPECT_TRUE(sfs::exists(ftpRoot / "south-area/Message/007/045241108164210M.txt"));
  EXPECT_FALSE(drive.Exists(u"C:\\BX41TMP\\up_msgkari.txt"));

  // School 123, its own boxes.
  NewSchool(u"123", u"西中学校");
  f = Start();
  ASSERT_NE(f, nullptr);
  // The server copy is gone after the receive. The next check matters as much, because it shows
  // that the same bytes reached the local box and the message was moved, not lost.
  EXPECT_EQ(FilesIn(ftpRoot / "north/Message/123"), 0u);
  EXPECT_EQ(drive.ReadBytes(u"D:\\BXGYO\\Message\\RECVbox\\045241108164209M.txt"), sent);
  EXPECT_EQ(Items(f->CLBitiran), (std::vector<std::u16string>{u"(東小学校から)045241108164209M.txt"}));
  EXPECT_EQ(f->Losirase.Caption(), u"受信箱に 1 件のメッセージがあります。");

  ASSERT_TRUE(f->CLBitiran.UserSelect(0));
  EXPECT_EQ(f->Mmsg.Text(), u"来週、図書を返却します。\r\n");
  EXPECT_EQ(f->Lrcvuser.Caption(), u"045:東小学校");
  // Opening a message marks it read by renaming .txt to .tx_, so the mark survives a restart
  // without a separate record. The listed line changes with the name and gains its 既読 prefix.
  EXPECT_TRUE(drive.Exists(u"D:\\BXGYO\\Message\\RECVbox\\045241108164209M.tx_"));
  EXPECT_EQ(Items(f->CLBitiran), (std::vector<std::u16string>{u"既読/(東小学校から)045241108164209M.tx_"}));
  EXPECT_TRUE(f->Bhensin.Visible());
  EXPECT_FALSE(f->Bkariuke.Visible());

  ASSERT_TRUE(f->Bhensin.UserClick());
  // A reply quotes the shown text behind " > " and takes its recipient from the sender of the open
  // message, so no grid row has to be chosen.
  EXPECT_EQ(f->Mmsg.Text(), u" > 来週、図書を返却します。\r\n");
  EXPECT_EQ(f->Lsenduser.Caption(), u"045:東小学校");
  clock->Set({2024, 11, 8, 17, 0, 0, 0});
  ASSERT_TRUE(f->Bsend.UserClick());
  EXPECT_TRUE(sfs::exists(ftpRoot / "north/Message/045/123241108170000M.txt"));

  NewSchool(u"45", u"東小学校");
  f = Start();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(Items(f->CLBitiran), (std::vector<std::u16string>{u"(西中学校から)123241108170000M.txt"}));
}

TEST_F(Board, PeerNamesUnknownSendersAndKeptMessages) {
  ASSERT_TRUE(WestSchool());
  const sfs::path inbox = ftpRoot / "north/Message/123";
  // Neither name leads to a listed school: 099 is missing from the group and 5abc does not begin
  // with three digits. Both messages must still be received and listed under the unknown sender's
  // label.
  HostWrite(inbox / "099241108164209M.txt", Utf16File(u"誰か"));
  HostWrite(inbox / "5abc.txt", "abc");
  HostWrite(inbox / "a.exe", "x");
  sfs::create_directories(inbox / "sub.txt");
  HostWrite(inbox / "045241108164209M.txt", Utf16File(u"新しい"));
  // A message already read has the same base name as the incoming one but different text. The new
  // one is saved with _2 before its final M, giving 045241108164209_2M.txt, so neither overwrites
  // the other.
  drive.WriteBytes(u"D:\\BXGYO\\Message\\RECVbox\\045241108164209M.tx_", Utf16File(u"古い"));
  TMainForm* f = Start();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(Items(f->CLBitiran),
            (std::vector<std::u16string>{u"(東小学校から)045241108164209_2M.txt",
                                         u"(不明（ユーザー一覧に不在）から)099241108164209M.txt",
                                         u"(不明（ユーザー一覧に不在）から)5abc.txt",
                                         u"既読/(東小学校から)045241108164209M.tx_"}));
  EXPECT_EQ(f->Losirase.Caption(), u"受信箱に 4 件のメッセージがあります。");
  EXPECT_TRUE(sfs::exists(inbox / "a.exe"));
  EXPECT_TRUE(sfs::is_directory(inbox / "sub.txt"));
  // The two entries left are a.exe and the folder sub.txt. The receive takes files ending in .txt,
  // so a folder with such a name must be passed over too.
  EXPECT_EQ(FilesIn(inbox), 2u);
  EXPECT_EQ(drive.ReadBytes(u"D:\\BXGYO\\Message\\RECVbox\\045241108164209M.tx_"), Utf16File(u"古い"));

  // The same bytes again: the server copy goes, nothing is added.
  HostWrite(inbox / "045241108164209M.txt", Utf16File(u"新しい"));
  // The repeated bytes equal the _2 copy, not the read message that has the plain name. The
  // comparison therefore has to go on past the first name; stopping there would add a third copy
  // at each start.
  f = Start();
  EXPECT_FALSE(sfs::exists(inbox / "045241108164209M.txt"));
  EXPECT_EQ(f->CLBitiran.Count(), 4);
}

TEST_F(Board, ABorrowRequestIsRegisteredAndTheLoanDeskStarted) {
  ASSERT_TRUE(WestSchool());
  // This request is CP932 text, while the other messages are written by Utf16File. The board has
  // to show both kinds correctly.
  HostWrite(ftpRoot / "north/Message/123/045msg241108164209Q.txt",
            text::ToCp932(u"東小学校 から 西中学校様への借受依頼です。\r\n   対象資料：注文の多い料理店,新装版\r\n"
                          u"   登録番号：5521\r\n   依頼日　：2024/11/8\r\n"));
  TMainForm* f = Start();
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(Items(f->CLBitiran), (std::vector<std::u16string>{u"借受/(東小学校から)045msg241108164209Q.txt"}));
  ASSERT_TRUE(f->CLBitiran.UserSelect(0));
  EXPECT_EQ(f->Mmsg.Lines()[1], u"   対象資料：注文の多い料理店,新装版");
  EXPECT_TRUE(f->Bkariuke.Visible());
  EXPECT_EQ(Items(f->CLBitiran), (std::vector<std::u16string>{u"既読/借受/(東小学校から)045msg241108164209Q.tx_"}));
  ASSERT_TRUE(f->Bkariuke.UserClick());
  // The record's fields are separated by commas, so the half-width comma in the title is turned
  // into a full-width one. Left as it was, it would split the title and shift the fields after it.
  EXPECT_EQ(drive.ReadCp932(u"D:\\BXDAT\\相互41\\KARIUKE.txt"), u"1,,,注文の多い料理店，新装版,,045:東小学校,,0001,,5521,,\r\n");
  EXPECT_TRUE(HasRecord(u"104"));
  EXPECT_FALSE(f->Bkariuke.Visible());

  // A folder in the file's place: nothing is started.
  ASSERT_TRUE(f->CLBitiran.UserSelect(0));  // unchecks
  // The click before this one took the tick off the line, so a second click is needed to open the
  // request again and bring back the register button, which the successful registration had
  // hidden.
  ASSERT_TRUE(f->CLBitiran.UserSelect(0));
  // The file from the first registration has to go first, because a folder cannot be made where a
  // file of that name exists.
  sfs::remove(drive.Host(u"D:\\BXDAT\\相互41\\KARIUKE.txt"));
  sfs::create_directories(drive.Host(u"D:\\BXDAT\\相互41\\KARIUKE.txt"));
  ASSERT_TRUE(f->Bkariuke.UserClick());
  EXPECT_TRUE(Shown(kNotRegisteredMessage));
}

TEST_F(Board, QuietModeMinimisesPollsAndRestoresWhenFilesCome) {
  ASSERT_TRUE(WestSchool());
  TMainForm* f = Start("m");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->Losirase.Caption(), kNoNewMessages);
  EXPECT_EQ(f->State(), ui::WindowState::kMinimized);
  EXPECT_TRUE(f->Ttimer.Enabled());
  // 600000 milliseconds are ten minutes, the interval used while no choice has been saved.
  EXPECT_EQ(f->Ttimer.Interval(), 600000);
  // The person brings the board back from the task bar: that return
  // receives, holds the window for its notice and, with nothing new, puts
  // the board back on its icon.
  const int sleeps = clock->Sleeps();
  f->Restore();
  app->UserReturns();
  EXPECT_EQ(clock->Sleeps(), sleeps + 1);
  EXPECT_EQ(f->Losirase.Caption(), kNoNewMessages);
  EXPECT_EQ(f->State(), ui::WindowState::kMinimized);
  EXPECT_TRUE(f->Ttimer.Enabled());

  HostWrite(ftpRoot / "north/Message/123/045241108164209M.txt", Utf16File(u"a"));
  // The first tick finds the new file and brings the window back. The second finds nothing more
  // and returns it to the icon with the timer still running, so polling goes on after a message
  // has come.
  ASSERT_TRUE(f->Ttimer.Tick());
  EXPECT_EQ(f->State(), ui::WindowState::kNormal);
  ASSERT_TRUE(f->Ttimer.Tick());
  EXPECT_EQ(f->State(), ui::WindowState::kMinimized);
  EXPECT_TRUE(f->Ttimer.Enabled());

  // The server down at the start: the window stays, the timer off.
  server->Stop();
  f = Start("m");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->State(), ui::WindowState::kNormal);
  EXPECT_FALSE(f->Ttimer.Enabled());
  // After a failed start the timer is off, and minimising by hand turns it on again. That click is
  // how the person resumes polling.
  ASSERT_TRUE(f->Lminimize.UserClick());
  EXPECT_EQ(f->State(), ui::WindowState::kMinimized);
  EXPECT_TRUE(f->Ttimer.Enabled());
  // The sharing file still names the address written at the beginning of the test, so the
  // restarted server has to answer at that same address for the last receive to work.
  ASSERT_TRUE(server->Start());

  // "13" alone: one receive, then the end.
  HostWrite(ftpRoot / "north/Message/123/045241108164210M.txt", Utf16File(u"b"));
  f = Start("");
  EXPECT_TRUE(app->Terminated());
  EXPECT_TRUE(drive.Exists(u"D:\\BXGYO\\Message\\RECVbox\\045241108164210M.txt"));
}

TEST_F(Board, IntervalChoiceIsWrittenAndReadAtTheNextStart) {
  ASSERT_TRUE(WestSchool());
  TMainForm* f = Start();
  ASSERT_TRUE(f->CBsettime.UserSelect(2));
  // The choice is saved as its list index as soon as it is made, without waiting for the board to
  // close. Index 2 is twenty minutes, or 1200000 milliseconds.
  EXPECT_EQ(drive.ReadBytes(u"D:\\BXGYO\\BXI\\msg_timer.txt"), "2\r\n");
  EXPECT_EQ(f->Ttimer.Interval(), 1200000);
  f = Start();
  EXPECT_EQ(f->Ttimer.Interval(), 1200000);
  EXPECT_EQ(f->CBsettime.Text(), u"２０分");
}

TEST_F(Board, AnActivationReportsAgainAndKeepsAMessageBeingWritten) {
  testkit::LocalFtpServer server(ftpRoot, "bx41", "pw");
  ASSERT_TRUE(server.Running()) << server.Error();
  FtpGroup(server);
  School(u"45", u"東小学校");
  // One message already in the send box shows whether a later activation rebuilds the list or adds
  // to it: the count must still be 1 afterwards.
  drive.WriteBytes(u"D:\\BXGYO\\Message\\SENDbox\\123241108000000M.txt", Utf16File(u"x"));
  TMainForm* f = Start();
  const int sleeps = clock->Sleeps();
  app->Activate(*f);
  EXPECT_EQ(clock->Sleeps(), sleeps + 2);
  EXPECT_EQ(f->CLBsndBox.Count(), 1);

  ASSERT_TRUE(f->SGuser.UserSelectRow(1));
  ASSERT_TRUE(f->Mmsg.UserSetText(u"返却日の件"));
  // Activating the form receives and reports again, which could clear the send panel. With text in
  // the memo, the panel, the text and the recipient must all stay, so that the send below still
  // goes to 123.
  app->Activate(*f);
  EXPECT_TRUE(f->Psousin.Visible());
  EXPECT_EQ(f->Mmsg.Text(), u"返却日の件\r\n");
  EXPECT_EQ(f->Lsenduser.Caption(), u"123:西中学校");
  ASSERT_TRUE(f->Bsend.UserClick());
  EXPECT_TRUE(Shown(kSentMessage));
  EXPECT_EQ(FilesIn(ftpRoot / "north/Message/123"), 1u);

  ASSERT_TRUE(f->SGuser.UserSelectRow(1));
  app->Activate(*f);
  EXPECT_FALSE(f->Psousin.Visible()) << "an empty memo is not kept";

  // 受信確認 receives and reports.
  const int before = clock->Sleeps();
  ASSERT_TRUE(f->Bcheck.UserClick());
  EXPECT_EQ(clock->Sleeps(), before + 2);
}

TEST_F(Board, FailedSendsSayItAndKeepTheMessage) {
  testkit::LocalFtpServer server(ftpRoot, "bx41", "pw");
  ASSERT_TRUE(server.Running()) << server.Error();
  FtpGroup(server, u"wrong");
  School(u"45", u"東小学校");
  TMainForm* f = Start();
  // Row 2 is the school in region 2, whose stored password is wrong. The start itself used the own
  // server and succeeded, so the failure first appears at this send.
  ASSERT_TRUE(f->SGuser.UserSelectRow(2));
  ASSERT_TRUE(f->Mmsg.UserSetText(u"南へ"));
  ASSERT_TRUE(f->Bsend.UserClick());
  EXPECT_TRUE(Shown(kNotSentMessage));
  // Unlike a successful send, a failed one keeps the text, the recipient and the enabled button,
  // so the person can try again without typing the message a second time.
  EXPECT_EQ(f->Mmsg.Text(), u"南へ\r\n");
  EXPECT_EQ(f->Lsenduser.Caption(), u"007:南小学校");
  EXPECT_TRUE(f->Bsend.Enabled());
}

TEST_F(Board, StartsWithoutTheSharingFileOrTheSchoolFileOrWithAnotherMenu) {
  testkit::LocalFtpServer server(ftpRoot, "bx41", "pw");
  ASSERT_TRUE(server.Running()) << server.Error();
  // With no sharing file the application ends while its forms are being created, so there is no
  // form to return.
  EXPECT_EQ(Start(), nullptr);
  EXPECT_TRUE(Shown(kNoSharingFileMessage));

  FtpGroup(server);
  HostWrite(ftpRoot / "north/Message/045/123241108164209M.txt", Utf16File(u"a"));
  drive.WriteBytes(u"D:\\BXGYO\\Message\\RECVbox\\123241108000000M.txt", Utf16File(u"x"));
  TMainForm* f = Start();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->CLBitiran.Count(), 1);
  // Without a school file the own number is empty and no server is contacted. The local message is
  // listed, while the one waiting on the server stays where it is.
  EXPECT_TRUE(sfs::exists(ftpRoot / "north/Message/045/123241108164209M.txt"));
  ASSERT_TRUE(f->Mmsg.UserSetText(u"x"));
  // The handler is called directly, so its check of the school number is reached whatever state
  // the button is in.
  f->BsendClick();
  EXPECT_TRUE(Shown(kBadSchoolMessage));

  School(u"45", u"東小学校");
  // Start passes menu 13, so the arguments for another menu are set here by hand.
  args = {"bx41message", "12", "f"};
  argv = {args[0].c_str(), args[1].c_str(), args[2].c_str()};
  proc::SetArguments(3, argv.data());
  NewApp();
  CreateForms(*app);
  EXPECT_TRUE(app->Terminated());
  EXPECT_TRUE(Shown(u"このメニューを単独で起動することはできません！"));

  f = Start();
  f->Close();
  EXPECT_EQ(Records().back(), (testkit::LoggedRecord{u"005", u"002", u"メニュー終了", u"－"}));
}

TEST_F(Board, TheBoxPanelShowsAndDeletesFiles) {
  ASSERT_TRUE(WestSchool({{u"045241108000000M.txt", u"一"}, {u"045241108000001M.txt", u"二"}}));
  TMainForm* f = Start();
  ASSERT_TRUE(f->Bmsgbox.UserClick());
  EXPECT_TRUE(f->PmBox.Visible());
  ASSERT_TRUE(f->CLBrcvBox.UserSelect(0));
  EXPECT_EQ(f->Mmsg2.Text(), u"一\r\n");
  EXPECT_TRUE(drive.Exists(u"D:\\BXGYO\\Message\\RECVbox\\045241108000000M.txt")) << "no read mark";
  ASSERT_TRUE(f->Bdelsel.UserClick());
  EXPECT_TRUE(Shown(kDeletedMessage));
  EXPECT_FALSE(drive.Exists(u"D:\\BXGYO\\Message\\RECVbox\\045241108000000M.txt"));
  EXPECT_EQ(f->CLBrcvBox.Count(), 1);
  // The file is removed behind the list's back while its line stays. Selecting that line must
  // report the missing file instead of showing the text of an earlier one.
  sfs::remove(drive.Host(u"D:\\BXGYO\\Message\\RECVbox\\045241108000001M.txt"));
  ASSERT_TRUE(f->CLBrcvBox.UserSelect(0));
  EXPECT_TRUE(Shown(kNotInReceiveBox));

  // The send box: a line's file shown, then gone meanwhile.
  drive.WriteBytes(u"D:\\BXGYO\\Message\\SENDbox\\045241108000002M.txt", Utf16File(u"送った"));
  // The file was written after the start had listed the boxes, so the send box has to be listed
  // again before the line exists.
  f->ListSendBox();
  ASSERT_EQ(Items(f->CLBsndBox), (std::vector<std::u16string>{u"(東小学校へ)045241108000002M.txt"}));
  ASSERT_TRUE(f->CLBsndBox.UserSelect(0));
  EXPECT_EQ(f->Mmsg2.Text(), u"送った\r\n");
  EXPECT_TRUE(f->Bcansel.UserClick());
  EXPECT_TRUE(f->Mmsg2.Text().empty());
  // Cancelling drops the chosen file as well as its text. With nothing chosen, the delete button
  // has to be off.
  EXPECT_FALSE(f->Bdelsel.Enabled());
  sfs::remove(drive.Host(u"D:\\BXGYO\\Message\\SENDbox\\045241108000002M.txt"));
  ASSERT_TRUE(f->CLBsndBox.UserSelect(0));
  EXPECT_TRUE(Shown(kNotInSendBox));
}

TEST_F(Board, AFileInThePlaceOfTheReceiveBoxLeavesTheInbox) {
  ASSERT_TRUE(WestSchool());
  drive.WriteBytes(u"D:\\BXGYO\\Message\\RECVbox", "a file");
  HostWrite(ftpRoot / "north/Message/123/045241108164209M.txt", Utf16File(u"a"));
  TMainForm* f = Start();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->CLBitiran.Count(), 0);
  // The message cannot be saved because a file stands where the receive box folder belongs. Its
  // server copy must then remain: deleting it before a successful save would lose the message.
  EXPECT_TRUE(sfs::exists(ftpRoot / "north/Message/123/045241108164209M.txt"));
  EXPECT_EQ(drive.ReadBytes(u"D:\\BXGYO\\Message\\RECVbox"), "a file");
}

TEST_F(Board, TheServerDeletePageOpensForEachCheckedLine) {
  ASSERT_TRUE(WestSchool({{u"045241108164209M.txt", u"a"}, {u"045a&b.txt", u"b"}}));
  TMainForm* f = Start();
  ASSERT_EQ(f->CLBitiran.Count(), 2);
  ASSERT_TRUE(f->Bcheckall.UserClick());
  EXPECT_FALSE(f->Bdelmsg.Enabled()) << "without the page the button stays off";

  // The page address is set after the start, and the next click on the check-all button already
  // enables the delete. The setting is therefore looked up when lines are ticked and not kept from
  // the start.
  setenv(kSharingPageVariable, "http://127.0.0.1:9/board/", 1);
  ASSERT_TRUE(f->Bcheckall.UserClick());
  EXPECT_TRUE(f->Bdelmsg.Enabled());
  ASSERT_TRUE(f->Bdelmsg.UserClick());
  unsetenv(kSharingPageVariable);
  // The file name is escaped for the query: the & in 045a&b.txt becomes %26, as a bare one would
  // end the msgnm value after 045a.
  EXPECT_EQ(opened, (std::vector<std::u16string>{
                        u"http://127.0.0.1:9/board/delmsg.php?fdr=123&msgnm=045a%26b.txt",
                        u"http://127.0.0.1:9/board/delmsg.php?fdr=123&msgnm=045241108164209M.txt"}));
  EXPECT_EQ(f->CLBitiran.Count(), 0);
  EXPECT_FALSE(f->Bdelmsg.Enabled());
}

TEST_F(Board, OnASharedDriveTheGridStaysEmptyAndRepliesMakeTheFolder) {
  const sfs::path share = drive.AddDrive(u"S:");
  HostWrite(share / "env/user.txt", Lines({u"45,東小学校,1,北地区", u"123,西中学校,1,北地区"}));
  WriteLines(kSharingFile, {u"1,0", u"2,S", u"5,1,北地区"});
  School(u"123", u"西中学校");
  HostWrite(share / "Message/123/045241108164209M.txt", Utf16File(u"共有から\r\n"));
  TMainForm* f = Start();
  ASSERT_NE(f, nullptr);
  // The grid stays empty although user.txt lists two schools, yet the names are known: the
  // received line below still says 東小学校. With no row to choose, a reply is how this test gets its
  // recipient.
  EXPECT_TRUE(f->Rows().empty());
  EXPECT_EQ(f->LkyouyuuSV.Caption(), u"共有サーバー/転送ドライブ S:");
  EXPECT_EQ(FilesIn(share / "Message/123"), 0u);
  ASSERT_EQ(Items(f->CLBitiran), (std::vector<std::u16string>{u"(東小学校から)045241108164209M.txt"}));
  ASSERT_TRUE(f->CLBitiran.UserSelect(0));
  ASSERT_TRUE(f->Bhensin.UserClick());
  // A folder in the place of the reply's name fails the send.
  sfs::create_directories(share / "Message/045/123241108164209M.txt");
  clock->Set(kNow);
  ASSERT_TRUE(f->Bsend.UserClick());
  EXPECT_TRUE(Shown(kNotSentMessage));
  EXPECT_EQ(f->Mmsg.Text(), u" > 共有から\r\n");
  EXPECT_EQ(f->Lsenduser.Caption(), u"045:東小学校");
  sfs::remove(share / "Message/045/123241108164209M.txt");
  // Setting the clock back gives the retry exactly the name that failed before,
  // 123241108164209M.txt. The folder in its place is gone by now, so this time the file can be
  // written.
  clock->Set(kNow);
  ASSERT_TRUE(f->Bsend.UserClick());
  EXPECT_EQ(HostRead(share / "Message/045/123241108164209M.txt"), Utf16File(u" > 共有から\r\n"));
}

}  // namespace
}  // namespace loans::message

namespace loans::message {
namespace {

// A tick on the box of an unread line opens that message, which becomes read
// and moves in the sorted list: the tick stays on it. Opening a message by
// its name lists the boxes again with no tick, so a message read is not
// what the delete acts on; only the one ticked again is deleted.
TEST_F(Board, TheTickedUnreadMessageIsTheOneDeleted) {
  ASSERT_TRUE(WestSchool({{u"045241108164209M.txt", u"first"}, {u"045241108164210M.txt", u"second"}}));
  setenv(kSharingPageVariable, "http://127.0.0.1:9/board/", 1);
  TMainForm* f = Start();
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(Items(f->CLBitiran), (std::vector<std::u16string>{u"(東小学校から)045241108164209M.txt",
                                                               u"(東小学校から)045241108164210M.txt"}));
  ASSERT_TRUE(f->CLBitiran.UserToggleCheck(0));
  EXPECT_EQ(f->Mmsg.Text(), u"first\r\n");
  // Reading renames the first message to .tx_, and read lines come after unread ones, so it moves
  // from index 0 to index 1. A tick kept by index would now sit on the second message.
  ASSERT_EQ(Items(f->CLBitiran), (std::vector<std::u16string>{u"(東小学校から)045241108164210M.txt",
                                                               u"既読/(東小学校から)045241108164209M.tx_"}));
  EXPECT_FALSE(f->CLBitiran.Checked(0)) << "the other unread message took the place";
  EXPECT_TRUE(f->CLBitiran.Checked(1));
  // Another message opened by its name: both lists have no tick.
  ASSERT_TRUE(f->CLBitiran.UserSelect(0));
  EXPECT_EQ(f->Mmsg.Text(), u"second\r\n");
  // Positions change each time a message becomes read, so the lines are looked up by their text
  // instead of by remembered indexes.
  const int first = f->CLBitiran.Items().IndexOf(u"既読/(東小学校から)045241108164209M.tx_");
  const int second = f->CLBitiran.Items().IndexOf(u"既読/(東小学校から)045241108164210M.tx_");
  ASSERT_TRUE(first >= 0 && second >= 0);
  for (const ui::CheckListBox* list : {&f->CLBitiran, &f->CLBrcvBox})
    for (int i = 0; i < list->Count(); ++i) EXPECT_FALSE(list->Checked(i)) << text::ToUtf8(list->Item(i));
  // The first ticked again by its box.
  ASSERT_TRUE(f->CLBitiran.UserToggleCheck(first));
  EXPECT_TRUE(f->CLBitiran.Checked(f->CLBitiran.Items().IndexOf(u"既読/(東小学校から)045241108164209M.tx_")));
  EXPECT_FALSE(f->CLBitiran.Checked(f->CLBitiran.Items().IndexOf(u"既読/(東小学校から)045241108164210M.tx_")));
  ASSERT_TRUE(f->Bdelmsg.Enabled());
  ASSERT_TRUE(f->Bdelmsg.UserClick());
  unsetenv(kSharingPageVariable);
  // The local file now ends in .tx_, but the page is given the .txt name, because the read mark
  // exists in the local box alone and the server knows the original name.
  EXPECT_EQ(opened,
            (std::vector<std::u16string>{u"http://127.0.0.1:9/board/delmsg.php?fdr=123&msgnm=045241108164209M.txt"}));
  EXPECT_EQ(Items(f->CLBitiran), (std::vector<std::u16string>{u"既読/(東小学校から)045241108164210M.tx_"}));
}

// A server that cannot be used is told once, in the board's words with the
// reason, and logged; the lists keep what they showed.
TEST_F(Board, AServerThatCannotBeUsedIsToldOnceAndLogged) {
  testkit::LocalFtpServer server(ftpRoot, "bx41", "pw");
  ASSERT_TRUE(server.Running()) << server.Error();
  // This server accepts the login but offers neither kind of data connection, so the failure comes
  // after the password has been accepted and needs a different reason in the message.
  testkit::LocalFtpServer::Options noData;
  noData.active = false;
  noData.passive = false;
  testkit::LocalFtpServer dataless(ftpRoot, "bx41", "pw", noData);
  ASSERT_TRUE(dataless.Running()) << dataless.Error();
  struct Case {
    const char* name;
    const testkit::LocalFtpServer& server;
    std::u16string password;
    std::u16string reason;
  };
  const Case cases[] = {
      {"wrong password", server, u"wrong",
       u"ユーザーIDまたはパスワードが受け付けられませんでした。（サーバーの応答：530 Authentication failed.）"},
      {"no data connection", dataless, u"pw", u"サーバーとのデータ転送ができませんでした。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FtpGroup(c.server);
    const std::u16string secret = runtime::ScrambleSetting(c.password, 1);
    // FtpGroup has just written this file with the correct password; it is written again with the
    // case's own one, so the order of the two calls matters.
    WriteLines(kSharingFile, {u"1,1", u"5,1,北地区", u"11," + c.server.HostPort(), u"12,bx41", u"13," + secret,
                              u"15,north"});
    School(u"123", u"西中学校");
    drive.WriteBytes(u"D:\\BXGYO\\Message\\RECVbox\\045241108164209M.txt", Utf16File(u"kept"));
    // Both cases write to the same log. Searching from this count on keeps the second case from
    // passing on the record left by the first.
    const size_t before = Records().size();
    TMainForm* f = Start();
    ASSERT_NE(f, nullptr);
    const std::u16string told = std::u16string(kServerDownMessage) + u"\n" + c.reason;
    const std::vector<std::u16string> texts = MessageTexts();
    // The start tries the server more than once, for the school list and for the first receive,
    // but the person must be told a single time.
    EXPECT_EQ(std::count(texts.begin(), texts.end(), told), 1) << text::ToUtf8(texts.empty() ? u"" : texts[0]);
    EXPECT_FALSE(Shown(kNoNewMessages)) << "a failure is no empty inbox";
    const std::vector<testkit::LoggedRecord> records = Records();
    ASSERT_GT(records.size(), before);
    EXPECT_TRUE(std::any_of(records.begin() + static_cast<long>(before), records.end(),
                            [](const testkit::LoggedRecord& r) { return r.event == u"122" && r.code == u"802"; }));
    ASSERT_TRUE(f->BBclose.Enabled());
  }
}

// Two schools over a sharing server with TLS (vsftpd, a certificate of the
// school's own authority named by the installation setting).
TEST_F(Board, TwoSchoolsExchangeThroughATlsServer) {
  testkit::LocalVsftpd tls(ftpRoot, {});
  ASSERT_TRUE(tls.Running()) << tls.Error();
  // The settings are read from the environment, so both have to be in place before the start opens
  // its connection.
  setenv(settings::kFtpTlsVariable, "try", 1);
  setenv(settings::kFtpCaFileVariable, testkit::LocalVsftpd::AuthorityFile().c_str(), 1);
  const std::u16string user = text::FromUtf8(testkit::LocalVsftpd::kUser);
  const std::u16string secret = runtime::ScrambleSetting(text::FromUtf8(testkit::LocalVsftpd::kPassword), 1);
  HostWrite(ftpRoot / "north/env/user.txt", Lines({u"45,東小学校,1,北地区", u"123,西中学校,1,北地区"}));
  HostWrite(ftpRoot / "north/env/TiikiSVlist.txt",
            Lines({u"1," + tls.HostPort() + u",north," + user + u"," + secret + u",21"}));
  WriteLines(kSharingFile, {u"1,1", u"5,1,北地区", u"11," + tls.HostPort(), u"12," + user, u"13," + secret,
                            u"15,north"});
  School(u"45", u"東小学校");
  TMainForm* f = Start();
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(f->Rows().size(), 2u);
  ASSERT_TRUE(f->SGuser.UserSelectRow(1));
  // The first character lies outside the basic plane and takes two UTF-16 units; CP932 does not
  // have it. The byte comparisons below show that it survives the sending and the receiving.
  ASSERT_TRUE(f->Mmsg.UserSetText(u"𠮷野の本を返します。"));
  clock->Set(kNow);
  ASSERT_TRUE(f->Bsend.UserClick());
  EXPECT_TRUE(Shown(kSentMessage));
  const std::string sent = Utf16File(u"𠮷野の本を返します。\r\n");
  EXPECT_EQ(HostRead(ftpRoot / "north/Message/123/045241108164209M.txt"), sent);

  NewSchool(u"123", u"西中学校");
  f = Start();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(FilesIn(ftpRoot / "north/Message/123"), 0u);
  EXPECT_EQ(drive.ReadBytes(u"D:\\BXGYO\\Message\\RECVbox\\045241108164209M.txt"), sent);
  EXPECT_FALSE(Shown(kServerDownMessage));

  // A certificate nobody trusts: told, and nothing talked in the clear.
  testkit::LocalVsftpd untrusted(ftpRoot, {testkit::LocalVsftpd::Certificate::kUntrusted});
  ASSERT_TRUE(untrusted.Running()) << untrusted.Error();
  // Only the own server's address changes, so the certificate is the one thing that differs from
  // the start that worked.
  WriteLines(kSharingFile, {u"1,1", u"5,1,北地区", u"11," + untrusted.HostPort(), u"12," + user, u"13," + secret,
                            u"15,north"});
  f = Start();
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(Shown(std::u16string(kServerDownMessage) + u"\n" +
                    u"サーバーの証明書を確認できませんでした（信頼されていない証明書です）。"));
  // The message received by the earlier start is still in the local box, as no NewSchool came in
  // between; the list is empty all the same.
  EXPECT_EQ(Items(f->CLBitiran), (std::vector<std::u16string>{})) << "no school list: no line named";
  unsetenv(settings::kFtpTlsVariable);
  unsetenv(settings::kFtpCaFileVariable);
}

}  // namespace
}  // namespace loans::message

// bx41message as a whole program: two schools of one group on the local FTP
// server, each board started with its own drive map, driven by a script
// and read through its transcript, its files and the server's tree; the
// same scripts once in the headless view and once in the Qt view.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "loans/message/tests/host_files.h"
#include "platform/text/codec.h"
#include "platform/text/unicode.h"
#include "runtime/files/setting_scramble.h"
#include "testkit/child_program.h"
#include "testkit/local_server.h"
#include "testkit/program_run.h"
#include "testkit/special_files.h"
#include "testkit/temp_drive.h"

namespace {

namespace sfs = std::filesystem;
using Lines = std::vector<std::u16string>;

// Drives the built program with script files and judges each run by its transcript, the files on
// the host and the folders of the server. The fixture gives two schools their own D: and C: trees,
// one common S: folder and one FTP root. A test writes the sharing settings, lays out messages and
// then calls Run, which turns a script into a child process and hands back its exit code and
// transcript. Settings and logs are CP932, message files UTF-16LE. Runs within a test build on the
// files the earlier runs left, so their order matters.
std::string Cp932(const Lines& lines) {
  std::string out;
  for (const std::u16string& l : lines) out += text::ToCp932(l) + "\r\n";
  return out;
}
std::string U8(std::u16string_view s) { return text::ToUtf8(s); }
using loans::message::testing::HostRead;
using loans::message::testing::HostWrite;
using loans::message::testing::Utf16File;

// A folder that is not there gives an empty list, so a check for an empty inbox also passes where
// the inbox was never made. The sort is needed because directory_iterator promises no order, while
// the tests index the result and compare whole lists.
std::vector<std::string> Names(const sfs::path& folder) {
  std::vector<std::string> names;
  if (!sfs::is_directory(folder)) return names;
  for (const auto& e : sfs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}
// Twelve-digit stamps of the real clock as one mark, so two runs compare.
std::string WithoutStamps(const std::string& line) {
  // The letter after the digits is captured and put back, so the kind of file still counts in a
  // comparison. The match needs that letter right after the twelve digits, which keeps a school
  // number in front: 045241108164209M.txt becomes 045<stamp>M.txt.
  static const std::regex stamp("[0-9]{12}([MAQ_])");
  return std::regex_replace(line, stamp, "<stamp>$1");
}

// One school: a data drive D: and a terminal drive C: below `root`.
struct SchoolDrive {
  sfs::path root;
  // The text file that BX41_DRIVES names, one line for each drive letter.
  sfs::path map;
  // Takes a path with forward slashes below the drive, without the letter: D("BXGYO/BXI") is the
  // host folder behind D:\BXGYO\BXI.
  sfs::path D(const std::string& rel) const { return root / "D" / rel; }
};

// Holds what the runs of one test share. A test must write the sharing settings itself, by
// FtpGroup or by hand, because the constructor leaves them out.
class BoardProgram : public ::testing::Test {
 protected:
  // The comma expression makes the ftp folder before the server is given its path. The member
  // ftpRoot cannot serve here: it is declared after the server and does not exist yet.
  BoardProgram() : server((sfs::create_directories(drive.Root() / "ftp"), drive.Root() / "ftp"), "bx41", "pw") {
    ftpRoot = drive.Root() / "ftp";
    // Must come before both MakeSchool calls, which write this path into each drive map. Both
    // schools thus see the same folder as S:.
    share = drive.AddDrive(u"S:");
    east = MakeSchool("east", u"45", u"東小学校");
    west = MakeSchool("west", u"123", u"西中学校");
  }

  // Lays out a school that is complete but for its sharing settings: folders, drive map, school
  // and terminal files, and the program the board starts for a borrow request. The number goes in
  // unpadded, as 45, while message names and inboxes carry it as 045.
  SchoolDrive MakeSchool(const std::string& name, const std::u16string& number, const std::u16string& schoolName) {
    SchoolDrive s{drive.Root() / name, drive.Root() / name / "drives"};
    for (const char* folder : {"D/BXGYO/BXI", "D/BXGYO/HAITA41", "D/BXGYO/BXLGS41", "D/BXGYO/KIDOU41", "D/BX41/Bin",
                               "C/BX41LENV", "run"})
      sfs::create_directories(s.root / folder);
    // Replaces the mode with 0700, because the XDG rules want a runtime directory open to its
    // owner alone.
    sfs::permissions(s.root / "run", sfs::perms::owner_all);
    // The paths are written by native() because streaming a path object would put quotes around
    // it. The temporary stream closes at the end of the statement, so the map is complete before a
    // program reads it.
    std::ofstream(s.map) << "C: " << (s.root / "C").native() << "\nD: " << (s.root / "D").native() << "\nS: "
                         << share.native() << "\n";
    HostWrite(s.D("BXGYO/BXI/school41.txt"), Cp932({u"1," + number, u"2," + schoolName}));
    HostWrite(s.D("BXGYO/BXI/logenv41.txt"), Cp932({u"1,1", u"13,0,111111111,3"}));
    HostWrite(s.root / "C/BX41LENV/bxtanmatu.txt", Cp932({u"1,2"}));
    // The loan desk the registration starts: a stand-in that ends at once.
    const sfs::path sougo = s.D("BX41/Bin/bx41sougo");
    std::ofstream(sougo) << "#!/bin/sh\nexit 0\n";
    // A newly written file has no execute permission, and without it the script could not be
    // started.
    sfs::permissions(sougo, sfs::perms::owner_all);
    return s;
  }

  // Writes the group's lists on the server and the same connection settings for both schools, so
  // either can send. The password given for the south goes into the line of area 2 only; a wrong
  // one leaves the north area and its lists within reach.
  void FtpGroup(const std::u16string& southPassword = u"pw") {
    const std::u16string host = server.HostPort();
    const std::u16string secret = runtime::ScrambleSetting(u"pw", 1);
    // The third field ties a school to an area of the list below: 7 belongs to area 2 and is
    // written to under south-area. 1200 does not fit a three-digit school number, and the grid is
    // expected to leave it out.
    HostWrite(ftpRoot / "north/env/user.txt",
              Cp932({u"45,東小学校,1,北地区", u"123,西中学校,1,北地区", u"7,南小学校,2,南地区", u"1200,範囲外校,1,北地区"}));
    HostWrite(ftpRoot / "north/env/TiikiSVlist.txt",
              Cp932({u"1," + host + u",north,bx41," + secret + u",21",
                     u"2," + host + u",south-area,bx41," + runtime::ScrambleSetting(southPassword, 1) + u",21",
                     u"3," + host + u",east,bx41," + secret, u"4,ftp://127.0.0.1/,west,bx41," + secret + u",21"}));
    for (const SchoolDrive* s : {&east, &west})
      HostWrite(s->D("BXGYO/BXI/web_kyouyuu_env.txt"),
                Cp932({u"1,1", u"5,1,北地区", u"11," + host, u"12,bx41", u"13," + secret, u"15,north"}));
  }

  // Writes the script, starts the board and waits for its end, then reads the transcript. Entries
  // of extraEnv come after the fixed ones, and one that begins with BX41_UI= also chooses the
  // view.
  testkit::ProgramRun Run(const SchoolDrive& school, const std::vector<std::string>& args,
                          const std::vector<std::string>& script, const std::vector<std::string>& extraEnv = {}) {
    const sfs::path scriptFile = school.root / "script.txt", transcript = school.root / "t.jsonl";
    // A run that ends before it writes a transcript must not be judged by the lines of the run
    // before it.
    sfs::remove(transcript);
    std::ofstream out(scriptFile);
    for (const std::string& l : script) out << l << "\n";
    // Closing flushes the script to disk before the child process opens it.
    out.close();
    // The offscreen platform lets the Qt view run without a display.
    std::vector<std::string> env = {"BX41_DRIVES=" + school.map.string(), "BX41_UI_SCRIPT=" + scriptFile.string(),
                                    "BX41_UI_TRANSCRIPT=" + transcript.string(),
                                    "XDG_RUNTIME_DIR=" + (school.root / "run").string(), "BX41_OPENER=/bin/true",
                                    "QT_QPA_PLATFORM=offscreen"};
    bool viewSet = false;
    for (const std::string& e : extraEnv) {
      env.push_back(e);
      // rfind with position 0 tests the start of the entry only. The equals sign belongs to the
      // test, so that a name such as BX41_UI_SCRIPT does not pass for a choice of view.
      viewSet = viewSet || e.rfind("BX41_UI=", 0) == 0;
    }
    if (!viewSet) env.push_back("BX41_UI=headless");
    const sfs::path before = sfs::current_path();
    sfs::current_path(school.D("BX41/Bin"));
    testkit::ProgramRun run;
    run.exitCode = testkit::RunBuiltProgram("bx41message", args, env);
    sfs::current_path(before);
    run.transcript = testkit::FileLines(transcript);
    return run;
  }

  // Clears what a round of messages leaves behind and keeps the settings under north/env and
  // BXGYO/BXI, so FtpGroup need not run again. remove_all accepts a path that is not there, which
  // makes the call before the first round harmless.
  void ResetTrees() {
    sfs::remove_all(ftpRoot / "north/Message");
    sfs::remove_all(ftpRoot / "south-area");
    for (const SchoolDrive* s : {&east, &west}) {
      sfs::remove_all(s->D("BXGYO/Message"));
      sfs::remove_all(s->D("BXDAT"));
    }
  }

  // Declared before the server, which takes a folder below it: members are built in this order and
  // destroyed in reverse, so the server goes before the drive.
  testkit::TempDrive drive;
  testkit::LocalFtpServer server;
  // Built after the server, hence filled in the constructor's body and not in its initializer
  // list.
  sfs::path ftpRoot, share;
  SchoolDrive east, west;
};

// A borrow request has Q where a written message has M. The stamp is fixed, so this name is the
// same in both rounds.
const std::string kRequestName = "045msg241108164209Q.txt";

// Each round plays one exchange from empty trees: 045 sends, 123 receives, replies and registers,
// and 045 starts once more. What a round showed is gathered under its view and compared only after
// both are through.
TEST_F(BoardProgram, OneScriptMeansTheSameUnderBothViews) {
  ASSERT_TRUE(server.Running()) << server.Error();
  FtpGroup();
  std::vector<std::string> states[2];
  std::vector<std::string> trees[2];
  int view = 0;
  for (const char* ui : {"BX41_UI=headless", "BX41_UI=qt"}) {
    SCOPED_TRACE(ui);
    ResetTrees();
    std::vector<std::string>& state = states[view];
    // Keeps the state, message and spawn lines, in their order, and drops the other events from
    // the comparison. The stamps go because the rounds run at different times of the real clock.
    auto keep = [&](const testkit::ProgramRun& r) {
      EXPECT_EQ(r.exitCode, 0);
      EXPECT_FALSE(r.Errors());
      for (const std::string& l : r.transcript)
        if (l.find("\"event\":\"state\"") != std::string::npos || l.find("\"event\":\"message\"") != std::string::npos ||
            l.find("\"event\":\"spawn\"") != std::string::npos)
          state.push_back(WithoutStamps(l));
    };
    // School 045 writes to 123 and to 007.
    const testkit::ProgramRun send = Run(
        east, {"13", "f"},
        {"state TMainForm.SGuser", "state TMainForm.Ltiiki", "state TMainForm.LkyouyuuSV", "row TMainForm.SGuser 1",
         "set TMainForm.Mmsg " + U8(u"来週、図書を返却します。"), "click TMainForm.Bsend", "state TMainForm.CLBsndBox",
         "row TMainForm.SGuser 2", "set TMainForm.Mmsg " + U8(u"南へ"), "click TMainForm.Bsend",
         std::string("screenshot TMainForm ") + (drive.Root() / ("send" + std::to_string(view) + ".png")).string(),
         "close TMainForm"},
        {ui});
    keep(send);
    // School 7 of user.txt appears as 007, padded to three digits like the names of the inboxes.
    EXPECT_TRUE(send.State("SGuser", {"\"045\"", U8(u"\"東小学校\""), "\"007\"", U8(u"\"南地区\"")}));
    EXPECT_FALSE(send.Has({"\"event\":\"state\"", "\"control\":\"SGuser\"", "1200"}));
    EXPECT_TRUE(send.State("Ltiiki", {U8(u"\"text\":\"1:北地区\"")}));
    EXPECT_TRUE(send.State("LkyouyuuSV", {U8(u"\"text\":\"FTPサーバー/URL＝") + U8(server.HostPort()) + "\""}));
    // Two notices for two sends, one to a school of the sender's own area and one to the south;
    // the inboxes below show that each went to the folder of its area.
    EXPECT_EQ(send.Count({"\"event\":\"message\"", U8(u"メッセージを送信しました。")}), 2);
    const std::vector<std::string> inbox = Names(ftpRoot / "north/Message/123");
    // Stops the test here if the count is wrong, since inbox[0] is read next.
    ASSERT_EQ(inbox.size(), 1u);
    ASSERT_TRUE(std::regex_match(inbox[0], std::regex("045[0-9]{12}M\\.txt")));
    // A name is three digits of school, twelve of time and the letter. From 045241108164209M.txt
    // this takes 241108164209, which the later names are built from.
    const std::string digits = inbox[0].substr(3, 12);
    // The script sets the text without a line end, and the file is expected to close with CR LF.
    const std::string sent = Utf16File(u"来週、図書を返却します。\r\n");
    EXPECT_EQ(HostRead(ftpRoot / "north/Message/123" / inbox[0]), sent);
    // The sender's copy has the same stamp and bytes but the receiver's number in front:
    // 045...M.txt on the server is 123...M.txt in SENDbox.
    EXPECT_EQ(HostRead(east.D("BXGYO/Message/SENDbox/123" + digits + "M.txt")), sent);
    EXPECT_TRUE(send.State("CLBsndBox", {U8(u"(西中学校へ)123") + digits + "M.txt"}));
    EXPECT_EQ(Names(ftpRoot / "south-area/Message/007").size(), 1u);

    // A borrow request of the search beside it.
    HostWrite(ftpRoot / "north/Message/123" / kRequestName,
              Cp932({u"東小学校 から 西中学校様への借受依頼です。", u"   対象資料：注文の多い料理店,新装版",
                     u"   登録番号：5521", u"   依頼日　：2024/11/8"}));

    // School 123 receives, reads, replies and registers the request.
    const testkit::ProgramRun receive = Run(
        west, {"13", "f"},
        {"state TMainForm.CLBitiran", "state TMainForm.Losirase", "select TMainForm.CLBitiran 0",
         "state TMainForm.Mmsg", "state TMainForm.Lrcvuser", "state TMainForm.CLBitiran", "click TMainForm.Bhensin",
         "state TMainForm.Mmsg", "state TMainForm.Lsenduser", "click TMainForm.Bsend", "select TMainForm.CLBitiran 1",
         "state TMainForm.Bkariuke", "click TMainForm.Bkariuke", "close TMainForm"},
        {ui});
    keep(receive);
    // Receiving takes the files off the server, the written message and the request alike.
    EXPECT_TRUE(Names(ftpRoot / "north/Message/123").empty());
    EXPECT_TRUE(receive.State("CLBitiran", {U8(u"(東小学校から)045") + digits + "M.txt",
                                            U8(u"借受/(東小学校から)") + kRequestName}));
    EXPECT_TRUE(receive.State("Losirase", {U8(u"受信箱に 2 件のメッセージがあります。")}));
    EXPECT_TRUE(receive.State("Lrcvuser", {U8(u"\"text\":\"045:東小学校\"")}));
    // Reading changes the last letter of the name, M.txt to M.tx_, and puts 既読/ before the line.
    // This state is the one asked for after the select.
    EXPECT_TRUE(receive.State("CLBitiran", {U8(u"既読/(東小学校から)045") + digits + "M.tx_"}));
    // The reply opens with the received text, each line of it behind " > ".
    EXPECT_TRUE(receive.State("Mmsg", {U8(u" > 来週、図書を返却します。")}));
    EXPECT_TRUE(receive.State("Lsenduser", {U8(u"\"text\":\"045:東小学校\"")}));
    EXPECT_TRUE(receive.State("Bkariuke", {"\"visible\":true"}));
    // The title came with a half-width comma, 注文の多い料理店,新装版. It is stored with a full-width one,
    // since a plain comma would split the title into two fields of this comma-separated line.
    EXPECT_EQ(HostRead(west.D("BXDAT/相互41/KARIUKE.txt")),
              Cp932({u"1,,,注文の多い料理店，新装版,,045:東小学校,,0001,,5521,,"}));
    EXPECT_TRUE(receive.Has({R"("event":"spawn","mode":"wait","program":"bx41sougo.exe","args":"35 0")"}));
    const std::vector<std::string> reply = Names(ftpRoot / "north/Message/045");
    ASSERT_EQ(reply.size(), 1u);
    EXPECT_TRUE(std::regex_match(reply[0], std::regex("123[0-9]{12}M\\.txt")));

    // School 045's next start lists the reply.
    const testkit::ProgramRun back = Run(east, {"13", "f"}, {"state TMainForm.CLBitiran", "close TMainForm"}, {ui});
    keep(back);
    EXPECT_TRUE(back.State("CLBitiran", {U8(u"(西中学校から)123")}));

    // Only names are compared, with the box in front. A message that one view left unread would
    // show here as M.txt against M.tx_.
    for (const SchoolDrive* s : {&east, &west})
      for (const char* box : {"BXGYO/Message/RECVbox", "BXGYO/Message/SENDbox"})
        for (const std::string& n : Names(s->D(box))) trees[view].push_back(WithoutStamps(std::string(box) + "/" + n));
    ++view;
  }
  // Two transcripts with nothing in them would compare equal; this floor makes sure there was
  // something to compare.
  EXPECT_GT(states[0].size(), 15u);
  // The loop below indexes both lists by the length of the first, so unequal lengths must end the
  // test here.
  ASSERT_EQ(states[0].size(), states[1].size());
  for (size_t i = 0; i < states[0].size(); ++i) EXPECT_EQ(states[0][i], states[1][i]) << i;
  EXPECT_EQ(trees[0], trees[1]);
}

// The same script runs without and with a sharing page, on messages that lie in the receive box
// from the start. A send to an area whose password is wrong follows.
TEST_F(BoardProgram, TheServerDeletePageAndAFailedSendAsAPersonSeesThem) {
  ASSERT_TRUE(server.Running()) << server.Error();
  FtpGroup(u"wrong");
  HostWrite(west.D("BXGYO/Message/RECVbox/045241108164209M.txt"), Utf16File(u"a"));
  // The & would end the parameter if it went into the address as it is, so the request has to
  // carry it as %26.
  HostWrite(west.D("BXGYO/Message/RECVbox/045a&b.txt"), Utf16File(u"b"));
  const std::vector<std::string> script = {"state TMainForm.Bdelmsg", "click TMainForm.Bcheckall",
                                           "state TMainForm.Bdelmsg", "click TMainForm.Bdelmsg",
                                           "state TMainForm.CLBitiran", "close TMainForm"};
  // This run leaves both files under their names; the next one depends on finding them there.
  const testkit::ProgramRun off = Run(west, {"13", "f"}, script);
  EXPECT_FALSE(off.State("Bdelmsg", {"\"enabled\":true"})) << "no page, no delete";
  const testkit::ProgramRun page = Run(west, {"13", "f"}, script, {"BX41_SHARING_PAGE=http://127.0.0.1:9/board/"});
  // fdr is the number of the receiving school, whose inbox it is, and msgnm the plain file name
  // without the sender shown in the list.
  EXPECT_TRUE(page.Has({R"("event":"open","target":"http://127.0.0.1:9/board/delmsg.php?fdr=123&msgnm=045241108164209M.txt")"}));
  EXPECT_TRUE(page.Has({R"("event":"open","target":"http://127.0.0.1:9/board/delmsg.php?fdr=123&msgnm=045a%26b.txt")"}));
  EXPECT_TRUE(page.Has({"\"event\":\"state\"", "\"control\":\"CLBitiran\"", "\"items\":[]"}));

  // Row 2 is school 007: the grid keeps the order of user.txt, 045, 123, 007. Its area is the one
  // with the wrong password.
  const testkit::ProgramRun failed = Run(
      east, {"13", "f"},
      {"row TMainForm.SGuser 2", "set TMainForm.Mmsg " + U8(u"南へ"), "click TMainForm.Bsend", "state TMainForm.Mmsg",
       "state TMainForm.Lsenduser", "close TMainForm"});
  EXPECT_TRUE(failed.Shown(U8(u"送信できませんでした！")));
  // After the failure the text and the receiver are still in place, so the person can send again
  // without typing anew.
  EXPECT_TRUE(failed.State("Mmsg", {U8(u"南へ")}));
  EXPECT_TRUE(failed.State("Lsenduser", {U8(u"\"text\":\"007:南小学校\"")}));
  EXPECT_TRUE(Names(ftpRoot / "south-area/Message/007").empty());
}

// Two schools through a sharing server with TLS (vsftpd with a certificate
// of the group's own authority, named by the installation setting); the
// receiving school ticks the box of the first of two unread messages, which
// opens it and sorts it down, and deletes: only that one is asked deleted.
TEST_F(BoardProgram, TwoSchoolsThroughATlsServerAndTheTickedUnreadMessageDeleted) {
  // Serves the same ftpRoot as the fixture's plain server but has an account of its own. The
  // settings are therefore written here and not by FtpGroup.
  testkit::LocalVsftpd tls(ftpRoot, {});
  ASSERT_TRUE(tls.Running()) << tls.Error();
  const std::u16string host = tls.HostPort();
  const std::u16string user = text::FromUtf8(testkit::LocalVsftpd::kUser);
  const std::u16string secret = runtime::ScrambleSetting(text::FromUtf8(testkit::LocalVsftpd::kPassword), 1);
  HostWrite(ftpRoot / "north/env/user.txt", Cp932({u"45,東小学校,1,北地区", u"123,西中学校,1,北地区"}));
  HostWrite(ftpRoot / "north/env/TiikiSVlist.txt", Cp932({u"1," + host + u",north," + user + u"," + secret + u",21"}));
  for (const SchoolDrive* s : {&east, &west})
    HostWrite(s->D("BXGYO/BXI/web_kyouyuu_env.txt"),
              Cp932({u"1,1", u"5,1,北地区", u"11," + host, u"12," + user, u"13," + secret, u"15,north"}));
  // Numbers the screenshots only, so that the second view does not overwrite the picture of the
  // first.
  int view = 0;
  for (const char* ui : {"BX41_UI=headless", "BX41_UI=qt"}) {
    SCOPED_TRACE(ui);
    ResetTrees();
    // The view is part of this list, which keeps Run from adding the headless default. The
    // authority file is what the server's certificate can be checked against, as the group's
    // authority is not among those a system knows.
    const std::vector<std::string> env = {
        ui, "BX41_FTP_TLS=try", "BX41_FTP_CAFILE=" + testkit::LocalVsftpd::AuthorityFile().string(),
        "BX41_SHARING_PAGE=http://127.0.0.1:9/board/"};
    // The stamp reads 2020-01-01 00:00:00, earlier than the real clock of the send. This name
    // therefore sorts first and inbox[1] is the message just sent.
    const std::string first = "045200101000000M.txt";
    HostWrite(ftpRoot / "north/Message/123" / first, Utf16File(u"一通目\r\n"));
    // 𠮷 lies outside the basic plane and is not in CP932: it takes a surrogate pair in UTF-16. A
    // detour through CP932, or a cut between the halves, would show in the bytes compared below.
    const testkit::ProgramRun send = Run(
        east, {"13", "f"},
        {"row TMainForm.SGuser 1", "set TMainForm.Mmsg " + U8(u"𠮷野の本を返します。"), "click TMainForm.Bsend",
         "close TMainForm"},
        env);
    EXPECT_FALSE(send.Errors());
    EXPECT_EQ(send.Count({"\"event\":\"message\"", U8(u"メッセージを送信しました。")}), 1);
    const std::vector<std::string> inbox = Names(ftpRoot / "north/Message/123");
    ASSERT_EQ(inbox.size(), 2u);
    const std::string second = inbox[1];
    EXPECT_EQ(HostRead(ftpRoot / "north/Message/123" / second), Utf16File(u"𠮷野の本を返します。\r\n"));

    const testkit::ProgramRun receive = Run(
        west, {"13", "f"},
        {"state TMainForm.CLBitiran", "check TMainForm.CLBitiran 0 1", "state TMainForm.Mmsg",
         "state TMainForm.CLBitiran", "click TMainForm.Bdelmsg", "state TMainForm.CLBitiran",
         std::string("screenshot TMainForm ") + (drive.Root() / ("tls_tick" + std::to_string(view++) + ".png")).string(),
         "close TMainForm"},
        env);
    EXPECT_FALSE(receive.Errors());
    EXPECT_FALSE(receive.Shown(U8(u"共有サーバーに接続できませんでした。")));
    EXPECT_TRUE(Names(ftpRoot / "north/Message/123").empty()) << "both fetched over TLS";
    EXPECT_EQ(HostRead(west.D("BXGYO/Message/RECVbox/" + second)), Utf16File(u"𠮷野の本を返します。\r\n"));
    // Both lines are unread here, in the state taken before the tick, with the older one at row 0.
    EXPECT_TRUE(receive.State("CLBitiran", {U8(u"(東小学校から)") + first, U8(u"(東小学校から)") + second}));
    EXPECT_TRUE(receive.State("Mmsg", {U8(u"一通目")}));
    EXPECT_TRUE(receive.Has({R"("event":"open","target":"http://127.0.0.1:9/board/delmsg.php?fdr=123&msgnm=)" + first}));
    EXPECT_FALSE(receive.Has({R"("event":"open","target":"http://127.0.0.1:9/board/delmsg.php?fdr=123&msgnm=)" +
                              second}));
    // The brackets are part of the match, so the list must hold the second message alone, still
    // unread.
    EXPECT_TRUE(receive.State("CLBitiran", {"\"items\":[\"" + U8(u"(東小学校から)") + second + "\"]"}));
  }
}

TEST_F(BoardProgram, StartWithoutSettingsAnotherMenuAndTheClose) {
  ASSERT_TRUE(server.Running()) << server.Error();
  // FtpGroup has not been called yet, so web_kyouyuu_env.txt does not exist. This run has to stay
  // ahead of that call.
  const testkit::ProgramRun none = Run(east, {"13", "f"}, {});
  EXPECT_TRUE(none.Shown(U8(u"WEB運用設定ファイルが見つかりません。｛学校設定｝で、WEB運用設定を行って下さい。")));
  // The first argument is the menu number. The settings are still absent, yet the notice about the
  // menu is the one expected.
  const testkit::ProgramRun other = Run(east, {"12", "f"}, {});
  EXPECT_TRUE(other.Shown(U8(u"このメニューを単独で起動することはできません！")));

  FtpGroup();
  // The second argument sets how the window starts: m minimized here, f in the other runs.
  const testkit::ProgramRun closed = Run(east, {"13", "m"}, {"state TMainForm", "close TMainForm"});
  EXPECT_TRUE(closed.Has({"\"event\":\"state\"", "\"window\":\"minimized\""}));
  // All files of the log folder are joined, so the check does not depend on their names.
  std::u16string log;
  for (const auto& e : sfs::directory_iterator(east.D("BXGYO/BXLGS41")))
    log += text::FromCp932(HostRead(e.path()));
  EXPECT_NE(log.find(u",101,002,メニュー起動,ー,"), std::u16string::npos);
  // The dash here is the full-width minus, while the start line above has the long vowel mark.
  // They look alike but are different characters, and the search is exact.
  EXPECT_NE(log.find(u",005,002,メニュー終了,－,"), std::u16string::npos);
  // Once the board is closed, no file of this folder may still hold an entry for menu 13. An empty
  // folder passes too.
  for (const auto& e : sfs::directory_iterator(east.D("BXGYO/KIDOU41")))
    EXPECT_EQ(HostRead(e.path()).find(",13"), std::string::npos) << e.path();
}

// The settings choose the drive letter S in place of a server. The lists and inboxes then lie
// directly below the share, without an area folder such as north.
TEST_F(BoardProgram, OnTheSharedDriveTheMessageMovesAndTheReplyMakesTheFolder) {
  for (const SchoolDrive* s : {&east, &west})
    HostWrite(s->D("BXGYO/BXI/web_kyouyuu_env.txt"), Cp932({u"1,0", u"2,S", u"5,1,北地区"}));
  HostWrite(share / "env/user.txt", Cp932({u"45,東小学校,1,北地区", u"123,西中学校,1,北地区"}));
  HostWrite(share / "Message/123/045241108164209M.txt", Utf16File(u"共有ドライブから\r\n"));
  const testkit::ProgramRun r =
      Run(west, {"13", "f"},
          {"state TMainForm.SGuser", "state TMainForm.LkyouyuuSV", "state TMainForm.CLBitiran",
           "select TMainForm.CLBitiran 0", "click TMainForm.Bhensin", "click TMainForm.Bsend", "close TMainForm"});
  EXPECT_FALSE(r.Errors());
  EXPECT_TRUE(r.State("LkyouyuuSV", {U8(u"\"text\":\"共有サーバー/転送ドライブ S:\"")}));
  // user.txt lists 045, but Message/045 does not exist at this point and the grid is expected
  // without that school. The reply further down still reaches it.
  EXPECT_FALSE(r.Has({"\"event\":\"state\"", "\"control\":\"SGuser\"", "\"045\""}));
  EXPECT_TRUE(r.State("CLBitiran", {U8(u"(東小学校から)045241108164209M.txt")}));
  EXPECT_TRUE(Names(share / "Message/123").empty());
  EXPECT_TRUE(r.Shown(U8(u"メッセージを送信しました。")));
  const std::vector<std::string> reply = Names(share / "Message/045");
  ASSERT_EQ(reply.size(), 1u);
  // Nothing was typed after the reply button, so the file is the quoted line alone.
  EXPECT_EQ(HostRead(share / "Message/045" / reply[0]), Utf16File(u" > 共有ドライブから\r\n"));
}

// A receive by the button waits with the window serviced: the script's
// look from inside the wait (an error if the receive did not wait so)
// finds the list as it stood, with the message the start took.
TEST_F(BoardProgram, TheReceiveWaitsWithTheWindowAsItWas) {
  for (const SchoolDrive* s : {&east, &west})
    HostWrite(s->D("BXGYO/BXI/web_kyouyuu_env.txt"), Cp932({u"1,0", u"2,S", u"5,1,北地区"}));
  HostWrite(share / "env/user.txt", Cp932({u"45,東小学校,1,北地区", u"123,西中学校,1,北地区"}));
  // The start takes this message before the script's click, so the list seen from inside the wait
  // already has it.
  HostWrite(share / "Message/123/045241108164209M.txt", Utf16File(u"共有ドライブから\r\n"));
  const testkit::ProgramRun r =
      Run(west, {"13", "f"}, {"click TMainForm.Bcheck", "waiting", "state TMainForm.CLBitiran", "close TMainForm"});
  EXPECT_FALSE(r.Errors());
  EXPECT_TRUE(r.State("CLBitiran", {U8(u"(東小学校から)045241108164209M.txt")}));
  EXPECT_EQ(r.exitCode, 0);
}

// Every school writes into the others' inboxes: there a pipe, a socket, a
// link to a device, a link to nothing and a file past any message's length
// lie under message names, and the receive box holds a pipe too. The board
// comes up, takes the good message, lists no entry that is no file, and
// logs each one it could not take, which stays where it was.
TEST_F(BoardProgram, OnTheSharedDriveEntriesThatAreNoMessagesAreLoggedAndLeft) {
  for (const SchoolDrive* s : {&east, &west})
    HostWrite(s->D("BXGYO/BXI/web_kyouyuu_env.txt"), Cp932({u"1,0", u"2,S", u"5,1,北地区"}));
  HostWrite(share / "env/user.txt", Cp932({u"45,東小学校,1,北地区", u"123,西中学校,1,北地区"}));
  const sfs::path inbox = share / "Message/123";
  HostWrite(inbox / "045241108164209M.txt", Utf16File(u"届いた\r\n"));
  // Opening a pipe for reading blocks until someone writes, and nobody does: a board that opened
  // it plainly would hang and the run would not end.
  ASSERT_EQ(::mkfifo((inbox / "004260410091500M.txt").c_str(), 0666), 0);
  // /dev/zero has no end, so reading it to the end would not finish either.
  sfs::create_symlink("/dev/zero", inbox / "004260410091501M.txt");
  // The folder lists this name, but following the link finds no file.
  sfs::create_symlink(inbox / "gone", inbox / "004260410091502M.txt");
  {
    std::ofstream big(inbox / "004260410091503M.txt", std::ios::binary);
    // Seeking 64 MiB on and writing one byte gives a file of 67,108,865 bytes. On file systems
    // with sparse files it takes up hardly any disk space.
    big.seekp(int64_t{64} << 20);
    big << "x";
  }
  // The descriptor is kept open until the run is over, so the socket stays bound while the board
  // looks at the inbox.
  const int sock = testkit::BoundSocket(inbox / "004260410091504M.txt");
  ASSERT_NE(sock, -1);
  sfs::create_directories(west.D("BXGYO/Message/RECVbox"));
  // This one tests the listing of the board's own box, which does not pass through the receive.
  ASSERT_EQ(::mkfifo(west.D("BXGYO/Message/RECVbox/007260410091500M.txt").c_str(), 0666), 0);

  const testkit::ProgramRun r = Run(west, {"13", "f"}, {"state TMainForm.CLBitiran", "close TMainForm"});
  ::close(sock);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_FALSE(r.Errors());
  EXPECT_TRUE(r.State("CLBitiran", {U8(u"(東小学校から)045241108164209M.txt")}));
  // The five names share this beginning and differ only in the two digits after it, 00 to 04, so
  // one search covers them all.
  EXPECT_FALSE(r.Has({"\"event\":\"state\"", "\"control\":\"CLBitiran\"", "0042604100915"}));
  EXPECT_FALSE(r.Has({"\"event\":\"state\"", "\"control\":\"CLBitiran\"", "007260410091500M"}));
  EXPECT_EQ(HostRead(west.D("BXGYO/Message/RECVbox/045241108164209M.txt")), Utf16File(u"届いた\r\n"));
  // The good message is gone from the inbox, and the other five are there under their old names,
  // in sorted order.
  EXPECT_EQ(Names(inbox), (std::vector<std::string>{"004260410091500M.txt", "004260410091501M.txt",
                                                    "004260410091502M.txt", "004260410091503M.txt",
                                                    "004260410091504M.txt"}));
  std::u16string log;
  for (const auto& e : sfs::directory_iterator(west.D("BXGYO/BXLGS41"))) log += text::FromCp932(HostRead(e.path()));
  for (int n = 0; n <= 4; ++n) {
    // For n = 3 this gives 004260410091503M.txt, the file that is too long.
    const std::u16string name = u"00426041009150" + text::FromUtf8(std::to_string(n)) + u"M.txt";
    EXPECT_NE(log.find(u",121,801,メッセージ受信失敗," + name), std::u16string::npos) << U8(name);
  }
}

}  // namespace

// Both converters whole, from the first window to the hand-over, over one
// small old data tree each (its years those of the day the test runs, since
// a whole program runs on the real clock): every step done, the markers,
// the converted files, the program starts, the source folders untouched,
// and a second run (headless, then Qt) leaving the same state lines and
// the same target files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "convert/tests/durable_trace.h"
#include "convert/tests/record_bytes.h"
#include "platform/fs/drive_map.h"
#include "platform/text/codec.h"
#include "platform/text/unicode.h"
#include "runtime/index/index_tree.h"
#include "testkit/bytes.h"
#include "testkit/installed_drive.h"

namespace {

namespace sfs = std::filesystem;

using convert::testing::Le16;
using convert::testing::LendingRecord;
using convert::testing::Le32;
using convert::testing::Slot;
using convert::testing::V32Record;
using convert::testing::SchoolYearNow;
using convert::testing::BlankPaddedUserRecord;

using Files = std::map<std::string, std::string>;

// Each test lays an old data tree on its own installed drive, runs the real converter program
// under a click script, and judges it by the transcript and the files left on the drive.
class WholeRun : public ::testing::Test {
 protected:
  void Put(const std::string& rel, const std::string& bytes) {
    sfs::create_directories(drive.D(rel).parent_path());
    // The temporary stream is closed at the end of this statement, so the bytes are in the file
    // before a program is started on them.
    std::ofstream(drive.D(rel), std::ios::binary) << bytes;
  }
  std::string Read(const std::string& rel) const { return testkit::HostBytes(drive.D(rel)); }
  bool Exists(const std::string& rel) const { return sfs::exists(drive.D(rel)); }
  // Every file below the drive's folders, by path, but for what the
  // programs log or register as they run.
  Files Snapshot(const std::vector<std::string>& folders) const {
    // Keys are paths relative to D: with forward slashes, which lets callers filter by prefix and
    // compare two snapshots directly.
    Files out;
    for (const std::string& f : folders) {
      // Missing folders are passed over, so one folder list can serve the trees of both
      // converters.
      if (!sfs::exists(drive.D(f))) continue;
      for (const auto& e : sfs::recursive_directory_iterator(drive.D(f))) {
        if (!e.is_regular_file()) continue;
        const std::string rel = sfs::relative(e.path(), drive.D("")).generic_string();
        if (rel.starts_with("BXGYO/BXLGS41") || rel.starts_with("BXGYO/KIDOU41") || rel.starts_with("BXGYO/HAITA41") ||
            rel == "BXGYO/kidoutanmatu.txt")
          continue;
        out[rel] = testkit::HostBytes(e.path());
      }
    }
    return out;
  }
  static std::vector<std::string> States(const testkit::ProgramRun& r) {
    // Keeps the state events as raw lines in transcript order, so comparing two runs also compares
    // the order and each reported property.
    std::vector<std::string> lines;
    for (const std::string& l : r.transcript)
      if (l.find("\"event\":\"state\"") != std::string::npos) lines.push_back(l);
    return lines;
  }
  void RemoveMarkers(const std::vector<const char*>& markers) {
    // The converted files stay and just the markers go, so the next run has to do the steps again
    // on top of its own earlier output. Removing a marker that does not exist is no error, which
    // the first round relies on.
    for (const char* m : markers) sfs::remove(drive.D(m));
    sfs::remove(drive.D("BXIDX/index_cvt_ok.txt"));
  }

  // Each step's data on the disk before its marker (a power cut after the
  // marker must not leave the old records under it).
  static void ExpectMarkersOnDurableData(const std::string& trace, int leastMarkers) {
    int markers = 0;
    const std::vector<std::string> faults = convert::testing::MarkersOverUnsynced(trace, markers);
    // Without a least number, an empty trace would pass: no markers would also mean no faults.
    // MarkersOverUnsynced fills in the count.
    EXPECT_GE(markers, leastMarkers);
    EXPECT_EQ(faults, std::vector<std::string>{});
  }

  testkit::InstalledDrive drive;
  // Read once per test, so that the data laid down and the results expected name the same school
  // year. ys is built from it and must stay declared after it.
  const int year = SchoolYearNow();
  const std::string ys = std::to_string(year);
};

// Used both to clear the steps before a run and to check that each one finished, so a new step's
// marker belongs here.
const std::vector<const char*> kV4Markers = {
    "BXGYO/kihon_cvt_ok.txt",  "BXDAT/syosi_cvt_ok.txt", "BXDAT/nbook_cvt_ok.txt",
    "BXDAT/saibook_cvt_ok.txt", "BXDAT/ztoukei_cvt_ok.txt", "BXGYO/user_cvt_ok.txt",
    "BXGYO/kasi_cvt_ok.txt",   "BXGYO/kkiroku_cvt_ok.txt", "BXGYO/ktoukei_cvt_ok.txt"};

// Both converters take the same clicks. The state request comes after the last button, so the
// transcript shows the window with its steps finished.
const std::vector<std::string> kRunScript = {
    "click TMainForm.LbkupNO",  "click TMainForm.Bstartkensa", "answer OK",
    "click TMainForm.Bconvert", "click TMainForm.BkeizokuOK",  "click TMainForm.Bmkindex",
    "state TMainForm.*",        "close TMainForm"};

TEST_F(WholeRun, ThePreviousVersionsTreeIsConvertedFromTheFirstWindowToTheHandOver) {
  ASSERT_TRUE(drive.Installed("bx41syosiconvert"));
  // The hand-over is seen in the transcript, not followed.
  for (const char* p : {"BX41/Bin/bx41mkindex", "BX41/Bin/bx41start"}) sfs::remove(drive.D(p));
  Put("BXGYO/kasi_dir_idou.txt", "2020/1/1\r\n");
  // The first line gives school number 41, which is the 041 in ids such as 1041190005.
  Put("BXGYO/BXI/school.txt", testkit::Cp932Lines({u"0,41", u"2,6"}));
  Put("BXDAT/Ebase", Le32(3000) + std::string(124, '\0'));
  // The catalogue: registration numbers 7, 8 and 9 in block 0, 2001 in block 3 (on loan).
  std::string entries(6 * 8, '\0');
  for (int s : {6, 7, 8}) entries += Le16(0) + Le16(s) + std::string("\x01\0\0\0", 4);
  Put("BXDAT/ZENTORY/Zentory0", entries);
  // Number 2001 is entry 12 of block 3. The same pair places its text at 12 * 4096 in BSYOSI3 and
  // its loan at 12 * 32 in KASI_3.
  Put("BXDAT/ZENTORY/Zentory3", std::string(12 * 8, '\0') + Le16(3) + Le16(12) + std::string("\x01\0\0\0", 4));
  const std::string bibs[] = {"00,000007,$v7,$TNew Moon,$A佐藤,$$\r\n", "00,000008,$v8,$T星,$$\r\n",
                              "00,000009,$v9,$T月,$p2015,$$\r\n"};
  const std::string holdings[] = {
      "00,000007,$v7,$u2018/4/1,$y2:寄贈,$q9:雑誌,$M3:B書店,$Y4:図書費,$Z国語,$B郷土,$F2:A棚,$U2x,$bE,$$\r\n",
      "00,000008,$v8,$Y4:図書費,$M3:B書店,$F2:A棚,$B郷土,$b913,$$\r\n", "00,000009,$v9,$B郷土,$$\r\n"};
  // Slots are 4096 bytes in one file and 1024 in the other, but both use the catalogue's entry
  // number, hence six blank slots in each.
  std::string bib(6 * 4096, '\0'), holding(6 * 1024, '\0');
  for (int i = 0; i < 3; ++i) {
    bib += Slot(bibs[i], 4096);
    holding += Slot(holdings[i], 1024);
  }
  Put("BXDAT/ZBDATA/BSYOSI0", bib);
  Put("BXDAT/ZLDATA/LSYOSI0", holding);
  Put("BXDAT/ZBDATA/BSYOSI3", std::string(12 * 4096, '\0') + Slot("00,002001,$v2001,$T月,$b600,$$\r\n", 4096));
  // Begins with number 7, then block 0 and entry 6, the same place the catalogue gives it.
  Put("BXDAT/新着.bxi", Le32(7) + Le16(0) + Le16(6) + Le16(5) + Le16(2) + Le16(3) + std::string(18, '\0'));
  Put("BXDAT/再登録.bxi", Le32(8) + Le32(1) + Le32(2) + Le32(3) + std::string(4, '\0') + Le16(4) + Le16(5) +
                             std::string(8, '\0'));
  // Lending: 2001 lent to a student of S19, one lending record of last year.
  const std::string last = std::to_string(year - 1);
  std::string lent(32, '\0');
  lent[0] = 1;
  lent[2] = 5;
  lent[3] = 1;
  // Dates are stored as decimal yyyymmdd numbers: for 2024, 2024 * 10000 + 601 = 20240601.
  lent.replace(8, 20, Le32(1041190005) + Le32(0) + Le32((year - 1) * 10000 + 601) + Le32((year - 1) * 10000 + 615) +
                          Le32(0));
  Put("BXGYO/KASIDASI/KASI_3", std::string(12 * 32, '\0') + lent);
  std::string info(2416, '\0');
  info.replace(4, 8, Le16(1500) + Le16(600) + Le16(19000) + Le16(5001));
  Put("BXGYO/KASIDASI/kasiinfo." + last, info);
  Put("BXGYO/KASIDASI/S19/1041190003", testkit::Cp932Lines({u"0,1", u"1,1041190003", u"4,1", u"5,2", u"6,17",
                                                            u"7,佐藤　花", u"11,1,2,17", u"15,x"}));
  // A school year runs from April, so 3 February of this year belongs in last year's folder, in
  // the file for month 2. The text is UTF-16 little endian with its byte order mark.
  Put("BXGYO/KASIDASI/KIROKU-B/" + last + "/2.txt",
      "\xff\xfe" + text::ToUtf16Le(text::FromUtf8("4,2001," + ys + "0203,1041190003\r\n")));
  // Statistics: book 7 (entry 6 of list 0), 11 May's general loans, a general user.
  Put("BXGYO/KASITOUKEI/" + ys + "/ttk0", std::string(12 * 6, '\0') + std::string("\x04\x0a\x09", 3) + std::string(9, '\0'));
  Put("BXDAT/SENTORY/Sentory0", std::string(24, '\0') + Le32(7) + std::string(4000 - 28, '\0'));
  // 135 records, so that 11 May at index 4 * 31 + 10 = 134 is the last one.
  std::string k(13112 * 135, '\0');
  k.replace(13112 * 134 + 22, 4, Le16(3) + Le16(12));
  k.replace(13112 * 134 + 40, 2, Le16(1));
  Put("BXGYO/KASITOUKEI/" + ys + "/Ktoukei", k);
  std::string users(512 * 8, '\0');
  users.replace(512 * 7 + 2, 2, Le16(3));
  users.replace(512 * 7 + 26, 6, Le16(5) + Le16(30) + Le16(29));
  Put("BXGYO/KASIDASI/E00/userkasi.bxi", users);
  Put("BXGYO/KASIDASI/E00/3041000007", "0,1\r\n");

  // The list covers the folders of both old versions; those absent from this tree add nothing to
  // the snapshot.
  const std::vector<std::string> sourceFolders = {"BXDAT/ZENTORY", "BXDAT/ZBDATA", "BXDAT/ZLDATA", "BXDAT/SENTORY",
                                                  "BXDAT/KASIDASI", "BXGYO/KASITOUKEI", "BIBDAT", "BIBGYO"};
  const Files sources = Snapshot(sourceFolders);
  // Two catalogue blocks, three text files, the stock list, ttk0 and Ktoukei make eight. A
  // mistyped path above would show here and not as a puzzling result later.
  ASSERT_EQ(sources.size(), 8u);
  // The collection statistics run in a program of their own that the converter waits for, so its
  // window needs a script of its own, handed over through the environment.
  const std::string click = drive.ScriptFile("ztoukei.txt", {"click TMainForm.Bztoukei"});
  std::vector<std::string> states[2];
  Files targets[2];
  int view = 0;
  // Both views run on the same drive, so the second round also tests converting again over files
  // that are already converted.
  for (const char* ui : {"BX41_UI=headless", "BX41_UI=qt"}) {
    SCOPED_TRACE(ui);
    RemoveMarkers(kV4Markers);
    const std::string trace = (drive.Root() / ("durable-" + std::to_string(view))).string();
    const testkit::ProgramRun r =
        drive.Run("bx41syosiconvert", {}, kRunScript,
                  {ui, "QT_QPA_PLATFORM=offscreen", "BX41_UI_SCRIPT_bx41ztksyuukei=" + click, "BX41_DURABLE_TRACE=" + trace});
    EXPECT_EQ(r.exitCode, 0);
    ExpectMarkersOnDurableData(trace, 10);
    EXPECT_FALSE(r.Errors());
    for (const char* row : {"LfordersOK", "LkihonOK", "LsyosiOK", "LsintyakuOK", "LsaitourokuOK", "LztoukeiOK",
                            "LuserOK", "LkasidasiOK", "LkasikirokuOK", "LktoukeiOK"})
      EXPECT_TRUE(r.State(row, {"\"text\":\"完了\""})) << row;
    EXPECT_TRUE(r.State("LindexOK", {"\"text\":\"予約\""}));
    // 9 is the largest monthly value kept from ttk0; the 10 beside it reaches the limit and is
    // dropped.
    EXPECT_TRUE(r.State("Lttk_max", {"\"text\":\"9\""}));
    EXPECT_TRUE(r.Has({R"({"event":"spawn","mode":"wait","program":"bx41ztksyuukei.exe","args":"56 cvt"})"}));
    EXPECT_TRUE(r.Has({R"({"event":"spawn","mode":"overlay","program":"bx41mkindex.exe","args":"28 cvt"})"}));
    for (const char* m : kV4Markers) EXPECT_TRUE(Exists(m)) << m;
    states[view] = States(r);
    targets[view] = Snapshot({"BXDAT", "BXGYO"});
    for (const std::string& f : sourceFolders)
      for (auto it = targets[view].begin(); it != targets[view].end();)
        it = it->first.starts_with(f + "/") ? targets[view].erase(it) : std::next(it);
    ++view;
  }
  EXPECT_EQ(states[0], states[1]);
  // Equal sizes plus finding each path of the first map in the second prove that the two sets of
  // files are the same.
  EXPECT_EQ(targets[0].size(), targets[1].size());
  for (const auto& [path, bytes] : targets[0]) {
    const auto other = targets[1].find(path);
    // Has to stop the test on a miss, since the next line reads through the iterator.
    ASSERT_NE(other, targets[1].end()) << path;
    EXPECT_TRUE(testkit::BytesEqual(bytes, other->second)) << path;
  }
  EXPECT_EQ(Snapshot(sourceFolders), sources);

  // The converted files of the cases.
  EXPECT_NE(Read("BXDAT/ZLDATA41/LSYOSIn0").find(Slot("00,000009,$v9,$B1:郷土,$$\r\n", 20).substr(0, 18)),
            std::string::npos);
  EXPECT_EQ(Read("BXDAT/再登録41.bxi").size(), 32u);
  // The second run read this file as the first had left it, so the conversion must leave an
  // already converted file unchanged.
  EXPECT_EQ(Read("BXGYO/KASIDASI/S19/1041190003"),
            testkit::Cp932Lines({u"0,1", u"1,1041190003", u"4,1", u"5,2", u"6,17", u"7,佐藤　花", u"11,2,17"}));
  // 1000 books of 32 bytes; 2001 is the first record of file 2.
  EXPECT_EQ(Read("BXGYO/KASIKIROKU41/Kbook_2").size(), 32000u);
  EXPECT_EQ(Read("BXGYO/KASIKIROKU41/Kbook_2")[23], 1);
  const std::string tbook = Read("BXGYO/KASITOUKEI41/" + ys + "/Tbook_0");
  ASSERT_EQ(tbook.size(), 28000u);
  // Book 7 is record 6. Its months 4, 10 and 9 become 4, 0 and 9 in two bytes each.
  EXPECT_EQ(testkit::Hex(tbook.substr(28 * 6, 6)), "04 00 00 00 09 00");
  std::string day(464, '\0');
  // The total is 3 + 1, as the 12 is over the limit. Offset 380 is group 9: 2 + 9 * 42.
  day.replace(0, 4, Le16(4) + Le16(3));
  day.replace(380, 2, Le16(1));
  EXPECT_TRUE(testkit::BytesEqual(day, Read("BXGYO/KASITOUKEI41/" + ys + "/E/KASI_toukei.41")));
  EXPECT_EQ(testkit::Hex(Read("BXGYO/KASIKOZIN41/" + ys + "/E/000007_nendo").substr(0, 6)), "05 00 00 00 1d 00");
  EXPECT_EQ(testkit::Hex(Read("BXGYO/KASIKOZIN41/E/000007_zan")), "03 00 00 00 00 00 00 00");
  // The list is written to the program's folder. 16 is the day's sum before the limit, 3 + 12 + 1,
  // and 4 the sum after it.
  EXPECT_NE(Read("BX41/Bin/" + ys + "_E.txt").find("41,4,16\r\n"), std::string::npos);
}

// Two fewer than for the other converter: there is no saibook and no ktoukei step, and the test
// checks that those markers stay absent.
const std::vector<const char*> kV32Markers = {"BXGYO/kihon_cvt_ok.txt", "BXDAT/syosi_cvt_ok.txt",
                                              "BXDAT/nbook_cvt_ok.txt", "BXDAT/ztoukei_cvt_ok.txt",
                                              "BXGYO/user_cvt_ok.txt",  "BXGYO/kasi_cvt_ok.txt",
                                              "BXGYO/kkiroku_cvt_ok.txt"};

TEST_F(WholeRun, TheOlderVersionsTreeIsConvertedFromTheFirstWindowToTheHandOver) {
  ASSERT_TRUE(drive.Installed("bx41syosiconvert32"));
  for (const char* p : {"BX41/Bin/bx41mkindex", "BX41/Bin/bx41start"}) sfs::remove(drive.D(p));
  // Takes away the target's settings folder, so the converter has to create it itself.
  sfs::remove_all(drive.D("BXGYO/BXI"));
  const int last = year - 1;
  // Adding 100 and cutting the first digit keeps a leading zero: 2005 gives 105 and then "05".
  const std::string yy = std::to_string(last % 100 + 100).substr(1);
  // The first line is the school number 12, which comes back as the 012 in the converted user ids.
  Put("BIBGYO/BXI/school.bxi", testkit::Cp932Lines({u"12", u"南中学校", u"x", u"2", u"5", u"40"}));
  Put("BIBGYO/BXI/HIMOKU.BXI", std::string(12, '\0') + text::ToCp932(u"図書費") + std::string(6, '\0'));
  Put("BIBDAT/BXZBASE", Le32(2005) + Le32(0) + Le32(3) + Le32(0));
  Put("BIBDAT/ZSYOSI/SYOSI.00", V32Record('A', ",$TNew Moon,$A佐藤,$b913") + V32Record('K', ",$T星,$q雑誌") +
                                    V32Record('#', ",$T消") + V32Record('*', ""));
  // Record 2005: copy group 3, copy number "0002", class "K91", on loan.
  std::string record(2048, '\0');
  record.replace(24, 2, Le16(3));
  record[32] = ' ';
  record.replace(52, 4, "0002");
  record.replace(80, 12, ",$TSky,$bK91");
  // Number 2005 is record (2005 - 1) % 1000 = 4 of file (2005 - 1) / 1000 = 2, so four blank
  // records of 2048 bytes come first.
  Put("BIBDAT/ZSYOSI/SYOSI.02", std::string(4 * 2048, '\0') + record);
  Put("BIBGYO/新着", Le32(2) + std::string("\x05\0\0\0", 4));
  // The position in the file becomes the user's number, so the blank first record makes the second
  // one 0001. 30412 splits into grade 3, class 4 and number 12, as the expected file shows.
  Put("BIBGYO/貸出/名前." + yy,
      BlankPaddedUserRecord(0, '\0', u"") + BlankPaddedUserRecord(30412, 'a', u"高橋　一郎") +
          BlankPaddedUserRecord(20304, '*', u"消去") + BlankPaddedUserRecord(20105, 'b', u"木村 花子"));
  Put("BIBGYO/貸出/名前.88", BlankPaddedUserRecord(0, '\0', u"") + BlankPaddedUserRecord(105, 't', u"山本 先生"));
  std::string flags(2005 * 24, '\0');
  // Flags are 24 bytes per number, with 2005 at index 2004. The borrower is year * 1000 +
  // position, here position 3 of that year's name file.
  flags.replace(2004 * 24, 24, Le32(std::stoi(yy) * 1000 + 3) + Le32(20200110) + std::string(2, '\0') + "\x20" +
                                   std::string(13, '\0'));
  Put("BIBGYO/BXZflag", flags);
  // 20 January falls in the school year that began the April before, so the record goes into last
  // year's folder.
  const int32_t january = year * 10000 + 120;
  Put("BIBGYO/貸出/" + std::to_string(last) + "/貸出記録.01",
      LendingRecord(2005, 88001, january, 2) + LendingRecord(2005, std::stoi(yy) * 1000 + 2, january, 5));

  const std::vector<std::string> sourceFolders = {"BXDAT/ZENTORY", "BXDAT/ZBDATA", "BXDAT/ZLDATA", "BXDAT/SENTORY",
                                                  "BXDAT/KASIDASI", "BXGYO/KASITOUKEI", "BIBDAT", "BIBGYO"};
  const Files sources = Snapshot(sourceFolders);
  // Two settings files, the base file, two SYOSI files, the new arrivals, two name files, the
  // flags and one month of lending records make ten.
  ASSERT_EQ(sources.size(), 10u);
  const std::string click = drive.ScriptFile("ztoukei.txt", {"click TMainForm.Bztoukei"});
  std::vector<std::string> states[2];
  Files targets[2];
  int view = 0;
  for (const char* ui : {"BX41_UI=headless", "BX41_UI=qt"}) {
    SCOPED_TRACE(ui);
    // The list must be the one for this converter, or steps left marked as done could be passed
    // over in the second round.
    RemoveMarkers(kV32Markers);
    const std::string trace = (drive.Root() / ("durable32-" + std::to_string(view))).string();
    const testkit::ProgramRun r =
        drive.Run("bx41syosiconvert32", {}, kRunScript,
                  {ui, "QT_QPA_PLATFORM=offscreen", "BX41_UI_SCRIPT_bx41ztksyuukei=" + click, "BX41_DURABLE_TRACE=" + trace});
    EXPECT_EQ(r.exitCode, 0);
    ExpectMarkersOnDurableData(trace, 8);
    EXPECT_FALSE(r.Errors());
    for (const char* row : {"LfordersOK", "LkihonOK", "LsyosiOK", "LsintyakuOK", "LztoukeiOK", "LuserOK",
                            "LkasidasiOK", "LkasikirokuOK"})
      EXPECT_TRUE(r.State(row, {"\"text\":\"完了\""})) << row;
    // Rows for steps that this old version has no data for are hidden, which goes with the two
    // markers checked as absent below.
    for (const char* row : {"LsaitourokuOK", "LktoukeiOK", "Lkasikekka"})
      EXPECT_TRUE(r.State(row, {"\"visible\":false"})) << row;
    EXPECT_TRUE(r.State("LindexOK", {"\"text\":\"予約\""}));
    EXPECT_TRUE(r.Has({R"({"event":"spawn","mode":"wait","program":"bx41ztksyuukei.exe","args":"56 cvt"})"}));
    EXPECT_TRUE(r.Has({R"({"event":"spawn","mode":"overlay","program":"bx41mkindex.exe","args":"28 cvt"})"}));
    for (const char* m : kV32Markers) EXPECT_TRUE(Exists(m)) << m;
    EXPECT_FALSE(Exists("BXGYO/ktoukei_cvt_ok.txt"));
    EXPECT_FALSE(Exists("BXDAT/saibook_cvt_ok.txt"));
    states[view] = States(r);
    targets[view] = Snapshot({"BXDAT", "BXGYO"});
    ++view;
  }
  EXPECT_EQ(states[0], states[1]);
  EXPECT_EQ(targets[0].size(), targets[1].size());
  for (const auto& [path, bytes] : targets[0]) {
    const auto other = targets[1].find(path);
    ASSERT_NE(other, targets[1].end()) << path;
    EXPECT_TRUE(testkit::BytesEqual(bytes, other->second)) << path;
  }
  EXPECT_EQ(Snapshot(sourceFolders), sources);

  EXPECT_TRUE(sfs::is_directory(drive.D("BXGYO/BXI")));
  EXPECT_NE(Read("BXGYO/BXI/HIMOKU.csv").find(text::ToCp932(u"1,図書費")), std::string::npos);
  // The blank inside the Latin title becomes a wide space, and title and author each get the
  // number 1.
  EXPECT_EQ(Read("BXDAT/ZBDATA41/BSYOSIn0").substr(0, 74),
            Slot("00,000001,$v1,$T1New　Moon,$A1佐藤,$b913,$C800,$$\r\n", 74));
  // The name is kind 1, school 012, the two-digit entry year and the position 0001.
  EXPECT_EQ(Read("BXGYO/KASIDASI/S" + yy + "/1012" + yy + "0001"),
            testkit::Cp932Lines(std::vector<std::u16string>{u"0,1", u"1,1012" + std::u16string(yy.begin(), yy.end()) +
                                                                        u"0001", u"2,0", u"3,1", u"4,3", u"5,4",
                                                            u"6,12", u"7,高橋　一郎", u"13,3,4"}));
  EXPECT_EQ(Read("BXGYO/KASIKIROKU41/Kbook_2").size(), 32000u);
  EXPECT_FALSE(Exists("BXGYO/KASITOUKEI41/" + ys));
}

// The demo's previous-version data converted from the first window to the
// end, with the stand-in's collection statistics; then the holdings
// catalogue lists the converted items and the index build finds them.
TEST_F(WholeRun, TheDemosOldDataIsListedAndIndexedAfterItsConversion) {
  ASSERT_TRUE(drive.Installed("bx41syosiconvert") && drive.Installed("bx41siryou") && drive.Installed("bx41mkindex"));
  // The drive's path sits in single quotes so that the shell takes it as one word even with blanks
  // in it.
  const std::string setup = "'" BX41_TOOLS_DIR "/bx41demo-setup' '" + drive.Root().string() + "' 20 >/dev/null";
  ASSERT_EQ(std::system(setup.c_str()), 0);
  // A first conversion: no V4.1 catalogue yet.
  for (const char* f : {"BXDAT/ZBDATA41", "BXDAT/ZLDATA41", "BXDAT/BXZFLAG41"}) sfs::remove_all(drive.D(f));
  sfs::remove(drive.D("BXDAT/Ebase41"));
  // bx41mkindex is kept this time, because the test runs it itself further down; the script
  // therefore leaves out the Bmkindex click.
  sfs::remove(drive.D("BX41/Bin/bx41start"));
  const std::string click = drive.ScriptFile("ztoukei.txt", {"click TMainForm.Bztoukei"});
  const testkit::ProgramRun r = drive.Run(
      "bx41syosiconvert", {},
      {"answer Yes", "click TMainForm.LbkupNO", "click TMainForm.Bstartkensa", "answer OK", "click TMainForm.Bconvert",
       "click TMainForm.BkeizokuOK", "state TMainForm.LsyosiOK", "state TMainForm.LztoukeiOK", "close TMainForm"},
      {"BX41_UI_SCRIPT_bx41ztksyuukei=" + click});
  EXPECT_FALSE(r.Errors());
  EXPECT_TRUE(r.State("LsyosiOK", {"\"text\":\"完了\""}));
  EXPECT_TRUE(r.State("LztoukeiOK", {"\"text\":\"完了\""}));
  // Entries 100 and 101 of block 0 describe the two items, the rest no record.
  const std::string states = Read("BXDAT/BXZFLAG41/BXZFLAGn0");
  // 1000 entries of 40 bytes, where entry i holds number i + 1: 0x65 is 101 at entry 100.
  ASSERT_EQ(states.size(), 40000u);
  EXPECT_EQ(testkit::Hex(states.substr(100 * 40, 4)), "65 00 00 00");
  EXPECT_EQ(states[100 * 40 + 28], 1);
  // Byte 30 holds the first digit of the class, so 953 gives 9 and 452 gives 4.
  EXPECT_EQ(states[100 * 40 + 30], 9) << "class 953";
  EXPECT_EQ(states[101 * 40 + 28], 1);
  EXPECT_EQ(states[101 * 40 + 30], 4) << "class 452";
  // An entry without a record still carries its number, 0x64 = 100, so the zero at byte 28 is what
  // tells it apart.
  EXPECT_EQ(states[99 * 40 + 28], 0);
  EXPECT_EQ(testkit::Hex(states.substr(99 * 40, 4)), "64 00 00 00");

  const testkit::ProgramRun listed =
      drive.Run("bx41siryou", {"24"}, {"click TMainForm.Bselect", "state TMainForm.Lhitnum", "state TMainForm.SGdata"});
  EXPECT_FALSE(listed.Errors());
  EXPECT_TRUE(listed.State("Lhitnum", {"\"text\":\"2\""}));
  EXPECT_TRUE(listed.State("SGdata", {"星の王子さま", "日本の川"}));

  // Started with the arguments the converter's hand-over passes. The range 1 to 102 reaches just
  // past both items, and of those 102 numbers 2 are to be processed.
  const testkit::ProgramRun built = drive.Run("bx41mkindex", {"28", "cvt"},
                                              {"set TMainForm.Estnum 1", "key TMainForm.Estnum Enter", "set TMainForm.Eednum 102",
                                               "key TMainForm.Eednum Enter", "click TMainForm.Bstart",
                                               "state TMainForm.Lsyoricount", "close TMainForm"});
  EXPECT_FALSE(built.Errors());
  EXPECT_TRUE(built.State("Lsyoricount", {"\"2\""}));
  EXPECT_TRUE(Exists("BXIDX/index_cvt_ok.txt"));
  // The index read here through the drive's map, given back at the end.
  struct Mapped {
    // The drive map and the current directory belong to the whole process. Both are saved here
    // before they change, and the destructor puts them back even when an ASSERT leaves the test
    // early.
    fs::DriveMap previous = fs::Drives();
    sfs::path cwd = sfs::current_path();
    ~Mapped() {
      fs::SetDrives(previous);
      sfs::current_path(cwd);
    }
  } mapped;
  fs::DriveMap map;
  map.Add(u"C:", drive.Root() / "C");
  map.Add(u"D:", drive.Root() / "D");
  // LookUpIndex gets a key and no path, so the map and the directory must be in place before the
  // first lookup.
  fs::SetDrives(map);
  ASSERT_EQ(fs::SetCurrentDirectory(u"D:\\BX41\\Bin"), 0);
  // The second key is a word from inside the first title, so it must lead to the same item 101.
  const std::pair<const char16_t*, int32_t> keys[] = {{u"星の王子さま", 101}, {u"王子", 101}, {u"日本の川", 102}};
  for (const auto& [key, number] : keys) {
    std::vector<runtime::IndexHit> hits;
    EXPECT_EQ(runtime::LookUpIndex(key, hits), 0) << text::ToUtf8(key);
    // Must stop the test when nothing was found, as the next line reads the first hit.
    ASSERT_EQ(hits.size(), 1u) << text::ToUtf8(key);
    EXPECT_EQ(hits[0].number, number) << text::ToUtf8(key);
  }
}

}  // namespace

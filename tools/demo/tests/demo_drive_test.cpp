// The demo drive as scripts/install-drive --demo sets it up, in a temporary
// folder: its files read back by the system's own readers, then the search,
// the menu finder and the access settings started on it, headless.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <sstream>

#include "catalogue/siryou/web_publication.h"
#include "convert/core/run_state.h"
#include "convert/core/work_files.h"
#include "convert/v32/lending.h"
#include "convert/v32/steps.h"
#include "convert/v32/users.h"
#include "convert/v4/catalogue_steps.h"
#include "convert/v4/lending.h"
#include "convert/v4/statistics.h"
#include "convert/v4/steps.h"
#include "launcher/menu/menu_lists.h"
#include "launcher/menuindex/menu_files.h"
#include "platform/fs/drive_map.h"
#include "platform/fs/files.h"
#include "platform/proc/clock.h"
#include "platform/text/c_number.h"
#include "platform/text/search.h"
#include "platform/text/codec.h"
#include "platform/text/string_list.h"
#include "platform/text/unicode.h"
#include "runtime/records/catalogue_records.h"
#include "runtime/index/index_tree.h"
#include "runtime/index/key_dictionaries.h"
#include "runtime/index/search_key.h"
#include "search/skensaku/synonym_tree.h"
#include "testkit/bytes.h"
#include "testkit/installed_drive.h"
#include "tools/demo/demo_drive.h"

namespace demo {
namespace {

namespace sfs = std::filesystem;

// getenv gives null for an unset variable, which a std::string must not be built from. Unset and
// empty therefore look the same to the callers, and both make them fall back on the path compiled
// in.
std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}
// The programs' texts are UTF-16, while the scripts sent to them, the state patterns and the
// failure messages are UTF-8.
std::string U8(std::u16string_view s) { return text::ToUtf8(s); }

// One demo drive for the whole suite: its set-up is the slow part.
class DemoDrive : public ::testing::Test {
 protected:
  // Runs once, before the first test of the process, so the tests run in one process share one
  // drive and see each other's changes to it. The result is only stored here; SetUp checks it for
  // each test.
  static void SetUpTestSuite() {
    drive_ = new testkit::InstalledDrive;
    // An environment variable that is set wins over the path compiled in, so the same test binary
    // can be pointed at another source tree or program folder.
    const std::string source = Env("BX41_SOURCE").empty() ? BX41_SOURCE_DIR : Env("BX41_SOURCE");
    const std::string bin = Env("BX41_BIN").empty() ? BX41_BIN_DIR : Env("BX41_BIN");
    // HOME and XDG_CONFIG_HOME point into the temporary root, so whatever the script puts under
    // the user's home lands there and not in the home of whoever runs the test. BX41_DEMO_SETUP
    // names the set-up tool of this build.
    const std::string cmd = "BX41_DEMO_SETUP='" BX41_TOOLS_DIR "/bx41demo-setup' HOME='" +
                            (drive_->Root() / "home").string() + "' XDG_CONFIG_HOME='" +
                            (drive_->Root() / "home/.config").string() + "' /usr/bin/python3 '" + source +
                            "/scripts/install-drive' '" + drive_->Root().string() + "' '" + bin + "' --demo";
    // std::system returns the status of the shell's run, which need not be the plain exit code of
    // the script. Comparing it with 0 is enough for success; its other values should not be read
    // as exit codes.
    setUpCode_ = std::system(cmd.c_str());
  }
  static void TearDownTestSuite() {
    delete drive_;
    drive_ = nullptr;
  }
  // A failed set-up ends each test here, before its body runs into missing files with less telling
  // errors.
  void SetUp() override { ASSERT_EQ(setUpCode_, 0); }

  // The drive's map for this process while a test reads its files.
  struct MappedDrive {
    // The initialisers take the old map and working folder before the body replaces them; the
    // destructor needs these values to put both back.
    explicit MappedDrive(const sfs::path& root) : previous(fs::Drives()), cwd(sfs::current_path()) {
      fs::DriveMap map;
      map.Add(u"C:", root / "C");
      map.Add(u"D:", root / "D");
      fs::SetDrives(map);
      // The tests also name files without a drive letter, such as \BXGYO\相互41\kasidasi.txt. These
      // files are on D:, so the working folder has to be on D: as well.
      sfs::current_path(root / "D" / "BX41" / "Bin");
    }
    // Being a destructor, this also runs when an ASSERT leaves the test early, so a failed test
    // does not pass its map or working folder on to the next one.
    ~MappedDrive() {
      fs::SetDrives(previous);
      sfs::current_path(cwd);
    }
    fs::DriveMap previous;
    sfs::path cwd;
  };

  static testkit::InstalledDrive* drive_;
  static int setUpCode_;
};
testkit::InstalledDrive* DemoDrive::drive_ = nullptr;
// Starts as a failure, so SetUp can only pass after the set-up command has really run and returned
// 0.
int DemoDrive::setUpCode_ = -1;

TEST_F(DemoDrive, HoldsTheCatalogueItsIndexTheMenusAndTheDictionaries) {
  MappedDrive mapped(drive_->Root());
  // The default number of records has to reach into a second block file, for the bibliographic
  // records and for the holdings alike.
  for (int block : {0, 1}) {
    EXPECT_TRUE(fs::FileExists(runtime::BlockFilePath(runtime::RecordKind::kBib, block))) << block;
    EXPECT_TRUE(fs::FileExists(runtime::BlockFilePath(runtime::RecordKind::kHolding, block))) << block;
  }
  // A title word leads to records whose titles hold it.
  std::vector<runtime::IndexHit> hits;
  ASSERT_EQ(runtime::LookUpIndex(kDemoTitleWord, hits), 0);
  // An ASSERT and not an EXPECT, because front() below must not be called on an empty list.
  ASSERT_FALSE(hits.empty());
  runtime::RecordMemo memo;
  // A record that was read gives 1 here, whereas LookUpIndex and WriteBibRecord give 0 for
  // success.
  ASSERT_EQ(runtime::ReadBibRecord(hits.front().number, memo), 1);
  EXPECT_NE(memo.current.find(kDemoTitleWord), std::u16string::npos) << U8(memo.current);
  // A field in the record text starts with ",$" and a letter. Searching with that start ties the
  // digits to the beginning of an $i field, so 9784 somewhere else in the record does not count.
  EXPECT_NE(memo.current.find(u",$i9784"), std::u16string::npos) << U8(memo.current);

  // The menus as the menu finder reads them, its index usable.
  launcher::menuindex::MenuGrid grid = launcher::menuindex::EmptyMenuGrid();
  ASSERT_EQ(launcher::menuindex::LoadMenuList(grid), 0);
  // The row of the grid is the menu number, the same one the tests below pass to the program as
  // its first argument: 23 for bx41skensaku.
  EXPECT_EQ(U8(grid[23][launcher::menuindex::kProgram]), "bx41skensaku.exe");
  EXPECT_EQ(U8(grid[30][launcher::menuindex::kProgram]), "bx41counter.exe");
  launcher::menu::UrlTable urls;
  EXPECT_EQ(launcher::menu::LoadUrlList(urls), 24);
  EXPECT_TRUE(launcher::menu::IsMakerAddress(urls[23])) << U8(urls[23]);
  text::StringList index;
  EXPECT_EQ(launcher::menuindex::LoadMenuIndexFile(index), launcher::menuindex::IndexState::kUsable);

  // The load result and the line count are checked apart, so a dictionary that is there but holds
  // no line fails too.
  for (std::u16string_view file : {runtime::kKanaWordFile, runtime::kCompoundWordFile, runtime::kVariantFile,
                                   runtime::kIndexDropWordFile, runtime::kSearchDropWordFile,
                                   runtime::kSingleKanjiFile, search::skensaku::kSynonymSource}) {
    text::StringList lines;
    EXPECT_EQ(fs::LoadStringList(file, lines), fs::kOk) << U8(file);
    EXPECT_GT(lines.Count(), 0) << U8(file);
  }
  // The name of the tree file is worked out from the word, here the same one as kDemoTitleWord.
  EXPECT_TRUE(fs::FileExists(search::skensaku::SynonymTreeFile(u"恐竜")));
  // No account is made.
  EXPECT_FALSE(fs::FileExists(u"\\BXGYO\\BXI\\scrt.bxi"));
}

// The demo prints through the LibreOffice templates of its program folder.
TEST_F(DemoDrive, PrintsThroughTheLibreOfficeTemplates) {
  // Binary mode keeps the CR LF line ends, which the searches below have in their patterns.
  std::ifstream in(drive_->Root() / "C" / "BX41LENV" / "bxtanmatu.txt", std::ios::binary);
  const std::string terminal((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The pattern has a line end on both sides, so "19,1" or "9,10" cannot match. The CR LF put in
  // front lets the entry match on the first line of the file too, where no line end comes before
  // it.
  EXPECT_NE(("\r\n" + terminal).find("\r\n9,1\r\n"), std::string::npos) << terminal;
  EXPECT_EQ(("\r\n" + terminal).find("\r\n9,0\r\n"), std::string::npos) << terminal;
  const std::string bin = Env("BX41_BIN").empty() ? BX41_BIN_DIR : Env("BX41_BIN");
  // The setting above is checked in any case, but the templates are checked one by one and only
  // where the program folder has them. The installed copy must then exist and be readable by
  // everyone, with no write or execute bit for anyone, since the masked permissions are compared
  // as a whole.
  for (const char* name : {"BX4fpmoku.ods", "BX4fpsyosiken.ods", "BX4fpsougo.ods"}) {
    SCOPED_TRACE(name);
    if (!sfs::exists(sfs::path(bin) / name)) continue;  // the print templates are not built
    const sfs::path installed = drive_->Root() / "D" / "BX41" / "Bin" / name;
    ASSERT_TRUE(sfs::exists(installed));
    EXPECT_EQ(sfs::status(installed).permissions() & sfs::perms::all,
              sfs::perms::owner_read | sfs::perms::group_read | sfs::perms::others_read);
  }
}

TEST_F(DemoDrive, TheSearchFindsATitleWordAndAsksNoQuestion) {
  // The script runs in order, and a state line records a control as it is at that moment. The list
  // is therefore asked for after Enter has started the search and before the window closes.
  const testkit::ProgramRun run =
      drive_->Run("bx41skensaku", {"23"},
                  {"set TMainForm.Ekeyword " + U8(kDemoTitleWord), "key TMainForm.Ekeyword Enter",
                   "state TMainForm.LBitiran", "close TMainForm"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_FALSE(run.Errors());
  EXPECT_FALSE(run.Has({"\"event\":\"message\""})) << "a question or message at start";
  EXPECT_TRUE(run.State("LBitiran", {U8(kDemoTitleWord)}));
}

TEST_F(DemoDrive, TheHoldingsCatalogueListsTheCatalogue) {
  const testkit::ProgramRun run = drive_->Run(
      "bx41siryou", {"24"}, {"click TMainForm.Bselect", "state TMainForm.Lhitnum", "state TMainForm.CBhimoku"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_FALSE(run.Errors());
  // This is the default of DemoOptions::records, so a change there has to be followed here and in
  // the range typed below. The quotes in the pattern pin the whole text: 12000 would not match.
  EXPECT_TRUE(run.State("Lhitnum", {"\"text\":\"2000\""}));
  EXPECT_TRUE(run.State("CBhimoku", {U8(u"1,図書費")}));

  const testkit::ProgramRun arrivals = drive_->Run(
      "bx41siryou", {"24"}, {"menu TMainForm.N27", "menu TSiryouDialog.N20", "state TNbookDialog.Lnbooknum"});
  EXPECT_FALSE(arrivals.Errors());
  // The demo's number of new arrivals; the holdings-list dialog below has to come to the same 30.
  EXPECT_TRUE(arrivals.State("Lnbooknum", {"\"text\":\"30\""}));

  // The holdings-list dialog pages its range and lists the new arrivals.
  const testkit::ProgramRun list = drive_->Run(
      "bx41siryou", {"24"},
      {"menu TMainForm.N27", "set TSiryouDialog.Estartnum 1", "key TSiryouDialog.Estartnum Enter",
       "set TSiryouDialog.Eendnum 2000", "key TSiryouDialog.Eendnum Enter", "state TSiryouDialog.Lselnum",
       "state TSiryouDialog.Lhani", "menu TSiryouDialog.N214", "state TSiryouDialog.Lselnum"});
  EXPECT_FALSE(list.Errors());
  // Lselnum is recorded twice in this run, first for the typed range and again after N214 has
  // chosen the new arrivals. This check is met by the first state and the one for 30 by the
  // second, so both state lines in the script are needed.
  EXPECT_TRUE(list.State("Lselnum", {"\"text\":\"2000\""}));
  // The range 1 to 2000 is shown in pages of 1000, and the first page is 1-1000.
  EXPECT_TRUE(list.State("Lhani", {"\"text\":\"1-1000 (1000)\""}));
  EXPECT_TRUE(list.State("Lselnum", {"\"text\":\"30\""}));
}

TEST_F(DemoDrive, TheMessageBoardReceivesTheWaitingMessageAndListsTheBoxes) {
  const testkit::ProgramRun run =
      drive_->Run("bx41message", {"13", "f"},
                  {"state TMainForm.CLBitiran", "state TMainForm.CLBsndBox", "state TMainForm.Lschnum", "close TMainForm"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_FALSE(run.Errors());
  // The three digits that open a file name belong to the other school and not to this one: 003
  // goes with 西中学校 both in the received messages and in the sent box, while this school is 001.
  // Messages in a group carry the group's name in front, and the one marked read and answered ends
  // in .tx_ and not .txt.
  EXPECT_TRUE(run.State("CLBitiran", {U8(u"(西中学校から)003260410091500M.txt"), U8(u"借受/(東小学校から)002msg260409120000Q.txt"),
                                      U8(u"既読/返信/(西中学校から)003260401140000A.tx_")}));
  EXPECT_TRUE(run.State("CLBsndBox", {U8(u"(西中学校へ)003260331150000M.txt")}));
  // The school number as the school settings store it, three digits.
  EXPECT_TRUE(run.State("Lschnum", {"\"text\":\"001\""}));
}

TEST_F(DemoDrive, TheMenuFinderHasItsIndexAndTheAccessSettingsTheirMenus) {
  // The first two states are taken before anything is typed, so they show the window as it starts.
  // The button's state comes after Enter, when the typed purpose has been looked up.
  const testkit::ProgramRun finder = drive_->Run(
      "bx41menuindex", {"5"},
      {"state TMainForm.Emokuteki", "state TMainForm.Lindexbld", "set TMainForm.Emokuteki " + U8(u"本を探す"),
       "key TMainForm.Emokuteki Enter", "state TMainForm.Bmenu1", "close TMainForm"});
  EXPECT_FALSE(finder.Errors());
  EXPECT_TRUE(finder.State("Emokuteki", {"\"enabled\":true"}));
  // The purpose 本を探す has to lead to 書誌検索, the title of menu 23, on the first button.
  EXPECT_TRUE(finder.State("Bmenu1", {"\"visible\":true", "\"text\":\"" + U8(u"書誌検索") + "\""}));

  const testkit::ProgramRun access =
      drive_->Run("bx41ninsyou", {"59"}, {"state TMainForm.SGninsyou", "close TMainForm"});
  EXPECT_FALSE(access.Errors());
  // The run's output is JSON, where a line break inside a message is written as a backslash and an
  // n. The doubled backslash here searches for those two characters and not for a real line break.
  EXPECT_FALSE(access.Shown(U8(u"メニューリストを取得できませんでした！\\nメニューの認証設定を行うことはできません。")));
  EXPECT_TRUE(access.State("SGninsyou", {U8(u"書誌検索"), U8(u"蔵書目録資料")}));
}

TEST_F(DemoDrive, ThePageTemplatesCarryEveryMarkerAndTheEditorOpensOne) {
  {
    // The block ends the mapping before the program is started below; only the reading of the
    // templates in this process needs it.
    MappedDrive mapped(drive_->Root());
    namespace cs = catalogue::siryou;
    for (int tag : {0, 1, 2}) {
      const std::u16string_view path = cs::PagePathsOf(tag).templatePath;
      std::string bytes;
      ASSERT_EQ(fs::ReadFile(path, bytes), fs::kOk) << U8(path);
      // FF FE is the byte order mark of UTF-16 little endian, so the templates have to be stored
      // in that encoding.
      EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE") << U8(path);
      text::StringList page;
      page.LoadFromBytes(bytes);
      EXPECT_EQ(U8(page[0]), "<!DOCTYPE html>");
      EXPECT_EQ(U8(page[page.Count() - 1]), "</html>");
      // Every item of the page's panel has its marker and a line after it.
      const auto check = [&](const auto& items) {
        for (const cs::PageItem& item : items) {
          // ApplyPageMarker changes the list it is given. A fresh copy for each item tests every
          // marker against the untouched template, so no replacement can hide or supply the marker
          // of another item.
          text::StringList copy = page;
          EXPECT_TRUE(cs::ApplyPageMarker(copy, item.marker, u"x")) << U8(path) << " " << U8(item.marker);
        }
      };
      // Page 0 has its own item table; pages 1 and 2 share the other one.
      if (tag == 0) check(cs::kViewerPageItems);
      else check(cs::kPageItems);
      for (const std::u16string& line : page.Lines()) EXPECT_EQ(line.find(u"<script"), std::u16string::npos);
    }
  }
  // The library name holds < and > on purpose. They have to reach the page as &lt; and &gt;, or a
  // browser would take <小> for a tag and not show it.
  const testkit::ProgramRun run = drive_->Run(
      "bx41siryou", {"24"},
      {"menu TMainForm.WEB5", "click TMKwebDialog.CBschname", "set TMKwebDialog.Elibname " + U8(u"デモ<小>図書館"),
       "click TMKwebDialog.Bhanei", "state TMKwebDialog.LBpage", "click TMKwebDialog.Bsavetext",
       "close TMKwebDialog", "close TMainForm"});
  EXPECT_FALSE(run.Errors());
  EXPECT_FALSE(run.Shown(U8(u"WEBページのひな形ファイルが見つかりません！")));
  EXPECT_TRUE(run.State("LBpage", {U8(u"デモ&lt;小&gt;図書館"), U8(u"新着図書のご案内")}));
  // The list above shows the page in the editor; these bytes come from the disk and show that
  // Bsavetext wrote the same escaped name.
  const std::string shown = testkit::HostBytes(drive_->D("BX41/WEBinfo/sintyaku.html"));
  text::StringList page;
  page.LoadFromBytes(shown);
  EXPECT_NE(page.IndexOf(u"デモ&lt;小&gt;図書館"), -1);
  // The drive is shared by the tests of the process, so the page saved here is taken away again.
  sfs::remove(drive_->D("BX41/WEBinfo/sintyaku.html"));
}

// Set up again (its stamp gone): what the drive holds stays as it is.
TEST_F(DemoDrive, ASecondSetUpKeepsWhatTheDriveHolds) {
  const sfs::path list = drive_->D("BX41/Menu/bx41menulist.csv");
  const std::string mine = testkit::Cp932Lines({"R4.1000,2020/04/01", "+,23," + U8(u"書誌検索") + ",bx41skensaku.exe,052,,,"});
  // The stream is a temporary and closes at the end of the statement, so the bytes are on the disk
  // before the set-up tool starts.
  std::ofstream(list, std::ios::binary) << mine;
  const sfs::path page = drive_->D("BX41/WEBinfo/kensaku_.html");
  std::ofstream(page, std::ios::binary) << "<p>mine</p>\r\n";
  const sfs::path lent = drive_->D(U8(u"BXGYO/相互41/kasidasi.txt"));
  const std::string myLent = testkit::Cp932Lines({"7,100001000099," + U8(u"わたしの本") + ",,1:A,20260101,20260201,,,,"});
  std::ofstream(lent, std::ios::binary) << myLent;
  {
    MappedDrive mapped(drive_->Root());
    // Record 7 is one the demo catalogue already has. Giving it another title shows later whether
    // the catalogue was kept or written anew.
    ASSERT_EQ(runtime::WriteBibRecord(7, u",$v7,$T1わたしの本,$$"), 0);
  }
  sfs::remove(drive_->Root() / "demo-data");
  // The tool is started directly this time, without the script; it finds its map in the file
  // drives that the first set-up left in the root.
  const std::string cmd = "'" BX41_TOOLS_DIR "/bx41demo-setup' '" + drive_->Root().string() + "' >/dev/null";
  // Kept files do not count as failures: the tool would return 1 if its report held any.
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  EXPECT_EQ(testkit::HostBytes(list), mine);
  EXPECT_EQ(testkit::HostBytes(page), "<p>mine</p>\r\n");
  EXPECT_EQ(testkit::HostBytes(lent), myLent);
  MappedDrive mapped(drive_->Root());
  runtime::RecordMemo memo;
  ASSERT_EQ(runtime::ReadBibRecord(7, memo), 1);
  // A catalogue written again would have put a demo title back into record 7.
  EXPECT_NE(memo.current.find(u"わたしの本"), std::u16string::npos) << U8(memo.current);
}

TEST_F(DemoDrive, TheConverterMovesTheDemosLendingFoldersAndOpensItsWindow) {
  // The converter asks a question at its start. The scripted Yes answers it, and the check for the
  // answer below proves that the question really came up.
  const testkit::ProgramRun r = drive_->Run(
      "bx41syosiconvert", {}, {"answer Yes", "state TMainForm.Lkasidiridou", "state TMainForm.CBbkdrive"});
  EXPECT_FALSE(r.Errors());
  EXPECT_TRUE(r.Has({"\"answer\":\"Yes\""}));
  EXPECT_FALSE(r.Shown(U8(u"貸出データの移動に失敗しました！")));
  // The list has to hold exactly the two drives of the map, in this order, as the pattern runs
  // from the opening bracket to the closing one.
  EXPECT_TRUE(r.State("CBbkdrive", {"\"items\":[\"C:\",\"D:\"]"}));
  EXPECT_TRUE(sfs::is_directory(drive_->D("BXGYO/KASIDASI/KIROKU-B")));
  EXPECT_TRUE(sfs::exists(drive_->D("BXGYO/kasi_dir_idou.txt")));
}

// The V4 converter's lending steps in this process over the demo's old
// lending data: the inspection's reads, then the loan states, the borrower
// records, the histories and the statistics.
TEST_F(DemoDrive, TheV4ConvertersLendingStepsConvertTheDemosLendingData) {
  MappedDrive mapped(drive_->Root());
  namespace v4 = convert::v4;
  convert::RunState state{convert::Source::kV4};
  std::vector<std::u16string> log;
  // The step context hands the steps three callbacks. Only the log is collected, for the failure
  // messages and for the check of its lines at the end; the other two do nothing.
  convert::StepContext c{state, [&](std::u16string_view l) { log.emplace_back(l); }, [](int32_t, int32_t) {}, [] {}};
  // The same date goes into the conversion state and into the expected years below, so the two
  // cannot differ.
  const text::DateTime today = proc::TheClock().Now();
  convert::InitConversionDates(state, today);
  // The converter's window test may already have moved the folders on this shared drive. Asking
  // first lets this test run alone as well as after that one.
  if (convert::CheckLendingFoldersMoved() != 0) {
    ASSERT_EQ(convert::MoveLendingFolders(state.ConversionDate, c.log), 0);
  }
  convert::CreateTargetFolders(convert::Source::kV4, c.log);
  ASSERT_EQ(v4::ReadV4SchoolSettings(state), 0);
  // The settings, the base record and the scanned entry keys are read into state first; the loop
  // and the conversion steps below work from it.
  ASSERT_EQ(state.SchoolNumber, 41);
  ASSERT_EQ(v4::ReadV4BaseRecord(state), 0);
  ASSERT_EQ(v4::ScanEntryFile(state, u"0"), 0);
  v4::DropDuplicateKeys(state);
  v4::V4LendingStateReader reader;
  v4::V4LendingState record;
  // A key is split into a block and a place of 1000 each: 1234 reads place 234 of block 1. The
  // counts of loans and reservations in state.lending are checked after the whole loop.
  for (const std::u16string& key : state.LBzfzd.Lines()) {
    const int32_t k = text::ToIntC(key);
    (void)v4::ReadV4LendingState(state, reader, k / 1000, k % 1000, 0, record);
  }
  EXPECT_EQ(state.lending.onLoan, 2);
  EXPECT_EQ(state.lending.reserved, 1);
  state.UserCount = v4::CountStudentUsers(state);
  EXPECT_EQ(state.UserCount, 3);
  state.LendingRecordCount = v4::CountLendingRecordLines(state);

  // The collected log, one entry to a line. It is streamed into the assertions, which build the
  // text only when they fail.
  const auto logText = [&] {
    return U8(std::accumulate(log.begin(), log.end(), std::u16string(),
                              [](std::u16string a, const std::u16string& b) { return a + b + u"\n"; }));
  };
  // The steps run as loan states, borrowers, histories and statistics. An ASSERT stops at the
  // first failure with the log up to that point, because the checks below read the files of all
  // four.
  ASSERT_FALSE(v4::ConvertLendingData(c).failed) << logText();
  ASSERT_FALSE(v4::ConvertUsers(c).failed) << logText();
  ASSERT_FALSE(v4::ConvertLendingRecords(c).failed) << logText();
  v4::LendingStatistics statistics;
  ASSERT_FALSE(statistics.Convert(c, v4::kAllParts).failed) << logText();

  // The school year starts in April: January 2026 still belongs to 2025, while April 2026 belongs
  // to 2026.
  const int year = today.month >= 4 ? today.year : today.year - 1;
  // The two digits for the year are capped at 19. With last = 2025 the remainder is 25, so yy
  // becomes 19 and the borrower's number 1041190003, which still fits the 32-bit integer it is
  // stored in.
  const std::string last = std::to_string(year - 1), yy = std::to_string(std::min((year - 1) % 100, 19));
  const std::string reader3 = "1041" + yy + "0003";
  // Book 101 lent to the first pupil, 102 lent and reserved.
  const std::string states = testkit::HostBytes(drive_->D("BXGYO/KASIKIROKU41/Kbook_0"));
  // One block file has 1000 places of 32 bytes. Places count from 0 and books from 1, so book 101
  // starts at byte 32 * 100.
  ASSERT_EQ(states.size(), 32000u);
  const int32_t borrower = std::stoi(reader3);
  // The number is stored as a raw 32-bit integer in the first four bytes, so it is compared byte
  // by byte and not as text.
  EXPECT_EQ(states.substr(32 * 100, 4), std::string(reinterpret_cast<const char*>(&borrower), 4));
  // Byte 23 tells of the loan and byte 24 of the reservation. Byte 23 is more than a yes or no:
  // the V3.2 test below expects 2 in it for its second book.
  EXPECT_EQ(states[32 * 100 + 23], 1);
  EXPECT_EQ(states[32 * 101 + 23], 1);
  EXPECT_EQ(states[32 * 101 + 24], 1);
  // The whole file is compared, so an extra line, a missing one or another order fails. The folder
  // is S with the capped year, and the file is named after the borrower's number without an
  // extension.
  EXPECT_EQ(testkit::HostBytes(drive_->D("BXGYO/KASIDASI/S" + yy + "/" + reader3)),
            testkit::Cp932Lines({u"0,1", u"1," + text::FromUtf8(reader3), u"3,1", u"4,1", u"5,2", u"6,17",
                                 u"7,佐藤　花", u"11,2,17"}));
  // Unlike the borrower files, the history is UTF-16. The extension is the month, so the loan
  // dated 0510 is in kasikirokuA.5, in the folder of last year.
  const std::u16string history =
      text::FromUtf16Le(testkit::HostBytes(drive_->D("BXGYO/KASIKIROKU_A/" + last + "/kasikirokuA.5")));
  EXPECT_TRUE(history.starts_with(text::FromUtf8("3,101," + last + "0510,")) &&
              history.find(text::FromUtf8("," + reader3 + ",1,2,")) != std::u16string::npos)
      << U8(history);
  // The statistics are read from the folder of the current school year, not from last year's as
  // the history was. A block has 1000 places of 28 bytes, again with book 101 at place 100.
  const std::string books = testkit::HostBytes(drive_->D("BXGYO/KASITOUKEI41/" + std::to_string(year) + "/Tbook_0"));
  ASSERT_EQ(books.size(), 28000u);
  EXPECT_EQ(testkit::Hex(books.substr(28 * 100, 6)), "04 00 00 00 09 00");
  EXPECT_EQ(testkit::Hex(books.substr(28 * 101, 6)), "02 00 03 00 01 00");
  // std::find compares whole log lines, so the wide spaces at the front count as well. The numbers
  // agree with the state checked above: 2 books on loan and 3 users.
  for (const std::u16string& line : {u"　　　　" + text::FromUtf8(last) + u" 年度", std::u16string(u"　　　　貸出データ変換数=2"),
                                     u"　　・ S" + text::FromUtf8(yy) + u"  変換数=3"})
    EXPECT_NE(std::find(log.begin(), log.end(), line), log.end()) << U8(line);
}

// The older converter's user and lending steps in this process over the
// demo's V3.2 users, lending flags and January's lending records.
TEST_F(DemoDrive, TheV32ConvertersLendingStepsConvertTheDemosLendingData) {
  MappedDrive mapped(drive_->Root());
  namespace v32 = convert::v32;
  // The source given here and to CreateTargetFolders is V3.2; the state starts empty and is filled
  // by the reads below before a step converts anything.
  convert::RunState state{convert::Source::kV32};
  std::vector<std::u16string> log;
  convert::StepContext c{state, [&](std::u16string_view l) { log.emplace_back(l); }, [](int32_t, int32_t) {}, [] {}};
  const text::DateTime today = proc::TheClock().Now();
  convert::InitConversionDates(state, today);
  convert::CreateTargetFolders(convert::Source::kV32, c.log);
  ASSERT_EQ(v32::ReadV32SchoolSettings(state), 0);
  state.UserCount = v32::CountV32Users(state);
  EXPECT_EQ(state.UserCount, 3);
  v32::V32FlagsScan scan;
  v32::V32LendingFlags flags;
  (void)v32::ReadV32LendingFlags(state, 0, scan, flags);
  // The call above fills this list with the numbers of the books that have lending data; the list
  // is compared whole, so its order matters too.
  EXPECT_EQ(state.LBkasizfzd.Lines(), (std::vector<std::u16string>{u"1", u"2"}));
  state.LendingRecordCount = v32::CountV32LendingRecords(state);
  EXPECT_EQ(state.LendingRecordCount, 3);
  const auto logText = [&] {
    return U8(std::accumulate(log.begin(), log.end(), std::u16string(),
                              [](std::u16string a, const std::u16string& b) { return a + b + u"\n"; }));
  };
  // Here the users are converted before the loan states, the other way round from the V4 test.
  ASSERT_FALSE(v32::ConvertUsers(c).failed) << logText();
  ASSERT_FALSE(v32::ConvertLendingData(c).failed) << logText();
  ASSERT_FALSE(v32::ConvertLendingRecords(c).failed) << logText();

  const int year = today.month >= 4 ? today.year : today.year - 1;
  // The year is not capped here as it is in the V4 test: last = 2025 gives yy = 25 and the pupil
  // 1012250001, which also fits a 32-bit integer.
  const std::string last = std::to_string(year - 1), yy = last.substr(2), pupil = "1012" + yy + "0001";
  EXPECT_EQ(testkit::HostBytes(drive_->D("BXGYO/KASIDASI/S" + yy + "/" + pupil)),
            testkit::Cp932Lines({u"0,1", u"1," + text::FromUtf8(pupil), u"2,0", u"3,1", u"4,3", u"5,4", u"6,12",
                                 u"7,高橋　一郎", u"13,3,4"}));
  // Book 1 lent to the pupil, book 2 lent and reserved.
  const std::string states = testkit::HostBytes(drive_->D("BXGYO/KASIKIROKU41/Kbook_0"));
  ASSERT_EQ(states.size(), 32000u);
  const int32_t borrower = std::stoi(pupil);
  // Book 1 is at place 0, so its 32 bytes open the file and those of book 2 start at byte 32.
  EXPECT_EQ(states.substr(0, 4), std::string(reinterpret_cast<const char*>(&borrower), 4));
  EXPECT_EQ(states[23], 1);
  EXPECT_EQ(states[32 + 23], 2);
  EXPECT_EQ(states[32 + 24], 1);
  // January's loans are in the file with the extension 1. Only the pupil's number is looked for,
  // wherever it stands in the text.
  const std::u16string history =
      text::FromUtf16Le(testkit::HostBytes(drive_->D("BXGYO/KASIKIROKU_A/" + last + "/kasikirokuA.1")));
  EXPECT_NE(history.find(text::FromUtf8(pupil)), std::u16string::npos) << U8(history);
}

}  // namespace
TEST_F(DemoDrive, TheLoanDeskShowsItsBorrowedItemsAndThePartnerSchools) {
  const testkit::ProgramRun desk = drive_->Run(
      "bx41sougo", {"35"},
      {"state TMainForm.Lukenum", "state TMainForm.CBuser", "state TMainForm.SGdata", "state TMainForm.Lschool",
       "close TMainForm"});
  EXPECT_EQ(desk.exitCode, 0);
  EXPECT_FALSE(desk.Errors());
  EXPECT_FALSE(desk.Has({"\"event\":\"message\""})) << "a message at start";
  EXPECT_TRUE(desk.State("Lukenum", {"\"text\":\"3\""}));
  EXPECT_TRUE(desk.State("CBuser", {U8(u"014,川辺小学校,2,南地区")}));
  EXPECT_TRUE(desk.State("SGdata", {U8(u"貸出中"), U8(u"1年1組21席 デモ花子")}));
  // With its quotes this pattern fixes the whole label, while the school and the loans above may
  // stand anywhere in the state of their controls.
  EXPECT_TRUE(desk.State("Lschool", {U8(u"\"text\":\"001:デモ小学校\"")}));
}

TEST_F(DemoDrive, TheLendingDialogShowsTheItemsLentToPartnerSchools) {
  // The file is read first, in a block of its own, so that the title and class expected in the
  // dialog come from the drive's data and not from fixed texts.
  text::StringList lent;
  {
    MappedDrive mapped(drive_->Root());
    ASSERT_EQ(fs::LoadStringList(u"\\BXGYO\\相互41\\kasidasi.txt", lent), fs::kOk);
  }
  ASSERT_EQ(lent.Count(), 4);
  // Line "1,": its own item, looked up by its barcode, gives the same title.
  std::vector<std::string> fields;
  // Splitting at the commas keeps empty fields between them, so the title stays in field 2 and the
  // class in field 3 even if a neighbour is empty.
  std::stringstream line(U8(lent[1]));
  for (std::string f; std::getline(line, f, ',');) fields.push_back(f);
  ASSERT_GE(fields.size(), 4u);
  ASSERT_EQ(fields[1], "100001000012");
  // With an empty title the comparison with Etitle would also pass if the barcode had found
  // nothing.
  ASSERT_FALSE(fields[2].empty());
  const testkit::ProgramRun desk = drive_->Run(
      "bx41sougo", {"35"},
      {"menu TMainForm.N4", "state TKasiDialog.Lkasinum", "state TKasiDialog.Lkasicount",
       "state TKasiDialog.Ldelcount", "state TKasiDialog.SGdata", "state TKasiDialog.BBdel", "set TKasiDialog.Ebookbar 100001000012",
       "key TKasiDialog.Ebookbar Enter", "state TKasiDialog.Etitle", "state TKasiDialog.Ebunrui",
       "state TKasiDialog.Btouroku", "close TKasiDialog", "close TMainForm"});
  EXPECT_EQ(desk.exitCode, 0);
  EXPECT_FALSE(desk.Errors());
  EXPECT_FALSE(desk.Has({"\"event\":\"message\""})) << "a message in the dialog";
  EXPECT_TRUE(desk.State("Lkasinum", {"\"text\":\"5\""}));
  // The counts 3 and 1 add up to the four lines of the file.
  EXPECT_TRUE(desk.State("Lkasicount", {"\"text\":\"3\""}));
  EXPECT_TRUE(desk.State("Ldelcount", {"\"text\":\"1\""}));
  EXPECT_TRUE(desk.State("SGdata", {U8(u"貸出中"), U8(u"返却/20260409"), U8(u"052:緑町中学校")}));
  EXPECT_TRUE(desk.State("Etitle", {"\"text\":\"" + fields[2] + "\""}));
  EXPECT_TRUE(desk.State("Ebunrui", {"\"text\":\"" + fields[3] + "\""}));
  // BBdel is recorded before the barcode is entered and Btouroku after it, so the first shows the
  // dialog as it opens and the second after the item was found.
  EXPECT_TRUE(desk.State("BBdel", {"\"enabled\":false"}));
  EXPECT_TRUE(desk.State("Btouroku", {"\"enabled\":true"}));
}

}  // namespace demo

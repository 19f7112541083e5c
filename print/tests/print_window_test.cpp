// Two prints of one program asked half a second apart, at a real window
// (Xvfb, openbox, xdotool) with the office suite's windows: each comes out
// in a window of its own with its own data, whether the office is still to
// start or already running. The office's documents are read back through
// its UNO pipe, which the drive's profile opens.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "catalogue/siryou/tests/catalogue_fixture.h"
#include "testkit/bytes.h"
#include "testkit/installed_drive.h"
#include "testkit/wait.h"
#include "testkit/x_display.h"
#include "print/tests/print_test_files.h"

namespace print_window {

namespace sfs = std::filesystem;
using namespace std::chrono_literals;

using print_tests::OnPath;

using print_tests::ReadText;

// Prints, a line each, every spreadsheet the office holds: its title, then
// its first sheet's first two columns, "A<TAB>B" a row, rows by " | ".
constexpr const char* kReadDocuments = R"(import sys, time, uno
from com.sun.star.connection import NoConnectException
local = uno.getComponentContext()
resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
for _ in range(100):
    try:
        ctx = resolver.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % sys.argv[1])
        break
    except NoConnectException:
        time.sleep(0.1)
else:
    sys.exit(1)
desktop = ctx.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", ctx)
docs = desktop.getComponents().createEnumeration()
while docs.hasMoreElements():
    doc = docs.nextElement()
    if not doc.supportsService("com.sun.star.sheet.SpreadsheetDocument"):
        continue
    rows = doc.getSheets().getByIndex(0).getCellRangeByPosition(0, 0, 1, 15).getDataArray()
    print(doc.getTitle() + " || " + " | ".join("\t".join(str(c) for c in r) for r in rows))
)";

class PrintsAtTheWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const std::string missing = testkit::XDisplay::MissingTools(); !missing.empty())
      GTEST_SKIP() << missing << " がありません: no real window here";
    if (!OnPath("soffice")) GTEST_SKIP() << "soffice がありません: the office suite cannot start here";
    std::error_code ec;
    const sfs::path office = sfs::canonical("/usr/bin/soffice", ec).parent_path();
    if (ec || !sfs::exists(office / "libvclplug_genlo.so"))
      GTEST_SKIP() << "the office suite has no windows (libreoffice-calc-nogui): install libreoffice-calc";
    if (std::system("/usr/bin/python3 -I -c 'import uno' 2>/dev/null") != 0)
      GTEST_SKIP() << "python3-uno がありません: the office's documents cannot be read back";
    ASSERT_TRUE(x.Start(drive.Root())) << "Xvfb did not start";
    ASSERT_TRUE(drive.Installed("bx41sougo"));
    std::ofstream(drive.Root() / "C/BX41LENV/bxtanmatu.txt", std::ios::binary) << "1,0\r\n4,0\r\n9,1\r\n";
    PutLoanDesk();
    OpenTheOfficesPipe();
  }
  void TearDown() override {
    // The office the prints started, with or without a window yet: every
    // process whose home is this drive's (the office's starter exits and
    // leaves it no child of the test's).
    const std::string home = std::string(1, '\0') + "HOME=" + (drive.Root() / "home").string() + '\0';
    std::error_code ec;
    for (sfs::directory_iterator it("/proc", ec), end; !ec && it != end; it.increment(ec)) {
      const int pid = std::atoi(it->path().filename().c_str());
      if (pid > 0 && pid != getpid() && ('\0' + ReadText(it->path() / "environ")).find(home) != std::string::npos)
        kill(pid, SIGKILL);
    }
  }

  void PutLoanDesk() const {
    const auto put = [&](const sfs::path& file, const std::vector<std::string>& lines) {
      sfs::create_directories(file.parent_path());
      std::ofstream(file, std::ios::binary) << testkit::Cp932Lines(lines);
    };
    put(drive.D("BXGYO/BXI/school41.txt"), {"1,27", "2,桜台小学校"});
    put(drive.D("BXGYO/BXI/sougouser.txt"), {"014,川辺小学校,2,南地区", "108,港南小学校,2,南地区"});
    put(drive.D("BXGYO/相互41/kariuke.txt"),
        {"20,20231205,6000000020,,手作りおもちゃ,507,108:港南小学校,20240105,20231225",
         "3,20231201,1108000999,,海のいきもの,481,108:港南小学校,20240110,20231222"});
  }
  // The office, once started, listens on a pipe of this test's.
  void OpenTheOfficesPipe() {
    pipe_ = "bx41window" + std::to_string(getpid());
    const sfs::path xcu = drive.Root() / "home/.config/libreoffice/4/user/registrymodifications.xcu";
    std::string settings = ReadText(xcu);
    const size_t end = settings.rfind("</oor:items>");
    ASSERT_NE(end, std::string::npos) << settings;
    settings.insert(end, "<item oor:path=\"/org.openoffice.Setup/Office\"><prop oor:name=\"ooSetupConnectionURL\" "
                         "oor:op=\"fuse\"><value>pipe,name=" + pipe_ + ";urp;StarOffice.ComponentContext</value>"
                         "</prop></item>\n");
    std::ofstream(xcu, std::ios::binary) << settings;
    std::ofstream(drive.Root() / "read_documents.py") << kReadDocuments;
  }

  std::vector<std::string> Lines(const std::string& command) const { return print_tests::DisplayLines(x.Name(), command); }
  std::vector<std::pair<std::string, std::string>> Named() const { return print_tests::NamedWindows(x.Name()); }
  std::vector<std::string> Windows(const std::string& name) const { return print_tests::WindowsNamed(x.Name(), name); }
  std::string WindowNames() const { return print_tests::WindowNames(x.Name()); }
  // Whether the program's transcript tells the person that the office never
  // read a print's data.
  static bool NotReadTold(const sfs::path& transcript) {
    std::istringstream lines(ReadText(transcript));
    for (std::string line; std::getline(lines, line);)
      if (line.find("\"event\":\"message\"") != std::string::npos &&
          line.find("印刷データを読み込みませんでした") != std::string::npos)
        return true;
    return false;
  }
  // The error boxes in the program's transcript, a line each (a failure of
  // the program's own shown to the person).
  static std::string ErrorsTold(const sfs::path& transcript) {
    std::istringstream lines(ReadText(transcript));
    std::string errors;
    for (std::string line; std::getline(lines, line);)
      if (line.find("\"event\":\"message\"") != std::string::npos &&
          line.find("\"icon\":\"stop\"") != std::string::npos)
        errors += line + "\n";
    return errors;
  }
  // `count` windows of documents named so. The office opens a document
  // asked while the print dialog of one before it is up once that dialog
  // is closed, as a person closes it.
  ::testing::AssertionResult AwaitDocuments(const std::string& name, size_t count, std::chrono::seconds limit) const {
    auto escaped = std::chrono::steady_clock::time_point();
    return testkit::WaitFor(std::to_string(count) + " windows named " + name, [&] {
      if (Windows(name).size() >= count) return true;
      const std::vector<std::string> dialogs = Windows("^印刷$");
      if (!dialogs.empty() && std::chrono::steady_clock::now() - escaped > 5s) {
        std::cout << "a print dialog closed for the next document\n";
        for (const std::string& id : dialogs) x.Run("xdotool key --window " + id + " Escape");
        x.ReleaseKeys("Escape");
        escaped = std::chrono::steady_clock::now();
      }
      return false;
    }, limit);
  }
  // The office's spreadsheets, a line each (kReadDocuments).
  std::vector<std::string> Documents() const {
    std::vector<std::string> lines;
    FILE* f = popen(("/usr/bin/python3 -I '" + (drive.Root() / "read_documents.py").string() + "' " + pipe_).c_str(),
                    "r");
    if (!f) return lines;
    char buf[4096];
    std::string out;
    while (size_t n = fread(buf, 1, sizeof buf, f)) out.append(buf, n);
    pclose(f);
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  // The loan desk: row 2's voucher (海のいきもの, 受入番号 3), and half a
  // second after the voucher's OK, 借受資料一覧の出力 ▸ 印刷実行 by the
  // keyboard at the program's window while the voucher's print waits.
  void VoucherThenList(const std::string& shot, size_t pairs) {
    const std::vector<std::string> env = {"BX41_UI=qt", "QT_QPA_PLATFORM=xcb", "DISPLAY=" + x.Name(),
                                          "BX41_OPENER=", "ASAN_OPTIONS=detect_leaks=0:abort_on_error=0",
                                          "LC_ALL=C.UTF-8"};
    const sfs::path data = drive.Root() / "C/BX4FPTMP/bx4fpsougodata.$$$";
    std::error_code ec;
    sfs::remove(data, ec);
    sfs::remove(drive.Root() / "C/BX4FPTMP/BX4fpsougo.opened", ec);
    sfs::remove(drive.Root() / "C/BX4FPTMP/BX4fpsougo.shown", ec);
    // The program stays until the test has seen the prints.
    const sfs::path done = drive.Root() / ("done-" + shot);
    struct Ending {
      testkit::InstalledDrive& drive;
      const sfs::path& done;
      testkit::InstalledDrive::Running run;
      // However the test went, the program is let go and has ended before
      // the next run.
      ~Ending() {
        std::ofstream(done).close();
        // A program still in a print's wait would not read the file soon.
        if (::testing::Test::HasFailure()) kill(run.pid, SIGKILL);
        drive.Finish(run);
      }
    };
    const testkit::InstalledDrive::Running run =
        drive.Launch("bx41sougo", {"35"},
                     {"row TMainForm.SGdata 2", "click TMainForm.BBprint", "waitfor " + done.string() + " 200000"}, env);
    Ending ending{drive, done, run};
    transcript_ = run.transcript;
    // The loan desk's main window, by its title.
    std::string window;
    for (int i = 0; i < 40 && window.empty(); ++i) {
      for (const auto& [id, name] : Named())
        if (window.empty() && name.find("相互貸借") != std::string::npos && name.find("LibreOffice") == std::string::npos)
          window = id;
      if (window.empty()) std::this_thread::sleep_for(250ms);
    }
    ASSERT_FALSE(window.empty()) << "the loan desk's window; windows:\n" << WindowNames();
    // The voucher's data written: its print waits for the office.
    for (int i = 0; i < 400 && !sfs::exists(data); ++i) std::this_thread::sleep_for(50ms);
    ASSERT_TRUE(sfs::exists(data)) << "no voucher asked";
    // Half a second after the voucher's OK, with the activation's moment.
    std::this_thread::sleep_for(400ms);
    // The keys go to the program's window itself; still, an office window
    // coming up just then (the window manager focuses each new window)
    // takes the keys sent next, and Qt closes the open menu with the
    // activation. Enter is pressed only on the menu shown, by XTEST, which
    // the open menu's keyboard grab takes; with no menu shown the list was
    // not asked, and the test asks again, as a person who sees no menu
    // does, once the window has kept the activation a second. A key left
    // down in the server by a focus that moved between its press and its
    // release is let go first (a held Alt loses the next press of it).
    const std::string keys = "Alt_L Right Down Return";
    const auto askTheList = [&](bool first) {
      x.ReleaseKeys(keys);
      if (first) x.Run("timeout 30 xdotool windowactivate --sync " + window);
      else if (!x.SteadilyActive(window, 1s, 30s)) return false;
      x.Run("xdotool key --window " + window + " --delay 40 alt Right Right Down");
      const bool menu = testkit::WaitFor("the list's menu shown", [&] { return x.MenuShown(run.pid); }, 5s);
      if (menu) x.Run("xdotool key Return");
      x.ReleaseKeys(keys);
      return menu;
    };
    const auto askUntilTheMenuOpens = [&](bool first) {
      bool menu = askTheList(first);
      for (int attempt = 0; attempt < 4 && !menu; ++attempt) {
        std::cout << "the list's menu not shown (an office window took the keys): asked again\n";
        menu = askTheList(false);
      }
      return menu;
    };
    ASSERT_TRUE(askUntilTheMenuOpens(true)) << "the list's menu never shown at the window; windows:\n" << WindowNames();
    // The office's first start on a new profile (its own checks, its
    // restart) takes tens of seconds on a busy machine: bounded as the
    // program's own wait for the office is.
    ASSERT_TRUE(AwaitDocuments("^受入・貸出・返却伝票.* - LibreOffice Calc$", pairs, 90s)) << WindowNames();
    // The list's rows are written once the voucher's macro has read its
    // data (its mark), within moments: none a while after the mark, and
    // the Enter on the menu was lost as the menu closed. No ask waits its
    // turn then, so one more asks the list once.
    const auto listAsked = [&] { return ReadText(data).find("20231205") != std::string::npos; };
    const sfs::path mark = drive.Root() / "C/BX4FPTMP/BX4fpsougo.opened";
    testkit::WaitUntil([&] { return listAsked() || sfs::exists(mark); }, 60s);
    for (int ask = 0; ask < 2; ++ask) {
      // Asked again, the list is waited for as long as its turn may take.
      testkit::WaitUntil(listAsked, ask == 0 ? 8s : 60s);
      if (listAsked() || ask == 1) break;
      std::cout << "the list's menu closed as an office window came up: asked again\n";
      ASSERT_TRUE(askUntilTheMenuOpens(false)) << "the list's menu never shown at the window; windows:\n"
                                               << WindowNames();
    }
    ASSERT_TRUE(listAsked()) << "the list was never asked; windows:\n"
                             << WindowNames() << "\nthe program's transcript:\n" << ReadText(transcript_);
    ASSERT_TRUE(AwaitDocuments("^借受資料一覧.* - LibreOffice Calc$", pairs, 90s)) << WindowNames();
    // The list's macro saw its window on the screen: the program's
    // hourglass lasted until then.
    const sfs::path shown = drive.Root() / "C/BX4FPTMP/BX4fpsougo.shown";
    EXPECT_TRUE(testkit::WaitFor("the window mark of the list's macro", [&] { return sfs::exists(shown); }, 60s));
    if (const char* keep = std::getenv("BX41_WINDOW_SHOTS")) {
      std::this_thread::sleep_for(1s);
      x.Run("scrot -o '" + std::string(keep) + "/" + shot + ".png'");
    }
  }

  // The voucher's and the list's documents, each with its own rows.
  void ExpectEachItsOwnSheet(size_t vouchers, size_t lists) const {
    size_t v = 0, l = 0;
    const std::vector<std::string> docs = Documents();
    std::string all;
    for (const std::string& d : docs) all += d + "\n";
    for (const std::string& d : docs) {
      if (d.rfind("受入・貸出・返却伝票", 0) == 0) {
        ++v;
        EXPECT_NE(d.find("受入番号\t3 |"), std::string::npos) << "the voucher of row 2: " << d;
        EXPECT_NE(d.find("海のいきもの"), std::string::npos) << d;
        EXPECT_EQ(d.find("20231205"), std::string::npos) << "the list's rows on the voucher: " << d;
      } else if (d.rfind("借受資料一覧", 0) == 0) {
        ++l;
        EXPECT_NE(d.find("| 20\t20231205 | 3\t20231201 |"), std::string::npos) << "the list's rows: " << d;
      }
    }
    EXPECT_EQ(v, vouchers) << all;
    EXPECT_EQ(l, lists) << all;
  }

  // The window active with the keyboard, activated again while another
  // window holds them (an office window coming up takes them).
  ::testing::AssertionResult AtTheWindow(const std::string& window) const {
    x.Run("timeout 30 xdotool windowactivate --sync " + window);
    return testkit::WaitFor("window " + window + " active with the keyboard", [&] {
      if (x.ActiveWindow() == window && x.FocusWindow() == window) return true;
      x.Run("xdotool windowactivate " + window);
      return false;
    }, 30s);
  }
  // A part of a form as the screen shows it (client coordinates below the
  // menu bar, `top` high); empty while another window lies over the
  // form's, which is raised for the next look.
  std::vector<uint32_t> FormArea(const std::string& window, int top, int left, int y, int width, int height) const {
    const std::vector<std::string> stack = x.Stacking();
    if (stack.empty() || stack.back() != window) {
      x.Run("xdotool windowraise " + window);
      return {};
    }
    // xwininfo's place of the client area: xdotool's counts the frame's
    // title bar twice.
    const std::string info = x.Run("xwininfo -id " + window);
    const size_t ax = info.find("Absolute upper-left X:"), ay = info.find("Absolute upper-left Y:");
    if (ax == std::string::npos || ay == std::string::npos) return {};
    const int wx = std::atoi(info.c_str() + ax + 22), wy = std::atoi(info.c_str() + ay + 22);
    return x.Pixels({wx + left, wy + top + y, width, height});
  }
  // The mean of the pixels' channels, 0..255.
  static double Brightness(const std::vector<uint32_t>& pixels) {
    double sum = 0;
    for (uint32_t p : pixels) sum += double(((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF)) / 3;
    return pixels.empty() ? 0 : sum / double(pixels.size());
  }
  static int DarkPixels(const std::vector<uint32_t>& pixels) {
    int dark = 0;
    for (uint32_t p : pixels) dark += int((p >> 16) & 0xFF) + int((p >> 8) & 0xFF) + int(p & 0xFF) < 3 * 0x70;
    return dark;
  }

  testkit::InstalledDrive drive;
  testkit::XDisplay x;
  std::string pipe_;
  sfs::path transcript_;  // the last loan desk run's
};

// The office not running at the first pair (its first start on the drive's
// new profile: its own checks and its restart before it loads the voucher),
// then running at the second: two windows each time, 受入・貸出・返却伝票
// and 借受資料一覧, the voucher's 受入番号 the row asked, and no word that
// the office never read the data.
TEST_F(PrintsAtTheWindow, AVoucherThenTheListHalfASecondApartEachShowItsOwnData) {
  {
    SCOPED_TRACE("the office starting");
    VoucherThenList("starting", 1);
    if (HasFatalFailure()) return;
    ExpectEachItsOwnSheet(1, 1);
    EXPECT_FALSE(NotReadTold(transcript_)) << "told that the office never read data it read";
    EXPECT_EQ(ErrorsTold(transcript_), "");
  }
  {
    SCOPED_TRACE("the office running");
    VoucherThenList("running", 2);
    if (HasFatalFailure()) return;
    ExpectEachItsOwnSheet(2, 2);
    EXPECT_FALSE(NotReadTold(transcript_)) << "told that the office never read data it read";
    EXPECT_EQ(ErrorsTold(transcript_), "");
  }
  EXPECT_EQ(Windows("^受入・貸出・返却伝票").size(), 2u) << WindowNames();
  EXPECT_EQ(Windows("^借受資料一覧").size(), 2u) << WindowNames();
}

// The catalogue's list, and half a second after its OK the detailed list,
// asked at the program's window while the list's print waits for the
// office's first start on the drive's new profile: two documents, each
// laid out from its own data by the template's macros, and no word that
// the office never read the data.
TEST_F(PrintsAtTheWindow, TheCatalogueListThenItsDetailHalfASecondApartEachShowItsOwnData) {
  ASSERT_TRUE(drive.Installed("bx41siryou"));
  const auto put = [&](const std::string& rel, const std::vector<std::string>& lines) {
    std::ofstream(drive.D(rel), std::ios::binary) << testkit::Cp932Lines(lines);
  };
  put("BXGYO/BXI/HIMOKU.csv", {"1,図書費", "2,学級費"});
  put("BXGYO/BXI/SIRYOU.csv", {"1,図書", "2,AV資料"});
  put("BXGYO/BXI/SYUBETU.csv", {"1,購入", "2,寄贈"});
  catalogue::siryou::testing::CatalogueFixture data(drive.D(""));
  data.Control(3, 3, 2);
  data.States({{1, 1, 20210405}, {2, 1, 20210410}, {3, 1, 20210411}});
  data.TitledPair(1, u"一番の本");
  data.TitledPair(2, u"二番の本");
  data.TitledPair(3, u"三番の本");
  const std::vector<std::string> env = {"BX41_UI=qt", "QT_QPA_PLATFORM=xcb", "DISPLAY=" + x.Name(),
                                        "BX41_OPENER=", "ASAN_OPTIONS=detect_leaks=0:abort_on_error=0",
                                        "LC_ALL=C.UTF-8"};
  const sfs::path printData = drive.Root() / "C/BX4FPTMP/bx4fpmokudata.$$$";
  const sfs::path done = drive.Root() / "done-catalogue";
  // The mode panel shown, the simple layout chosen: the list's print.
  const testkit::InstalledDrive::Running run = drive.Launch(
      "bx41siryou", {"24"},
      {"click TMainForm.Bselect", "menu TMainForm.N2", "click TMainForm.RBokani", "click TMainForm.Bprint",
       "waitfor " + done.string() + " 200000"},
      env);
  struct Ending {
    testkit::InstalledDrive& drive;
    const sfs::path& done;
    testkit::InstalledDrive::Running run;
    ~Ending() {
      std::ofstream(done).close();
      if (::testing::Test::HasFailure()) kill(run.pid, SIGKILL);
      drive.Finish(run);
    }
  } ending{drive, done, run};
  std::string window;
  ASSERT_TRUE(testkit::WaitFor("the catalogue's window", [&] {
    for (const auto& [id, name] : Named())
      if (name.find("蔵書目録") != std::string::npos && name.find("LibreOffice") == std::string::npos) window = id;
    return !window.empty();
  }, 60s)) << WindowNames();
  const auto layoutAsked = [&](char layout) {
    const std::string head = ReadText(printData);
    return !head.empty() && head[0] == layout;
  };
  ASSERT_TRUE(testkit::WaitFor("the list's data (" + printData.string() + ")", [&] { return layoutAsked('1'); }, 60s));
  std::this_thread::sleep_for(400ms);
  // 詳細形式, then 印刷, by the mouse at the window: the form's places
  // below the menu bar (the window's height less the form's client 620).
  int height = 0;
  for (const std::string& line : Lines("xdotool getwindowgeometry " + window))
    if (const size_t at = line.find("Geometry: "); at != std::string::npos)
      height = std::atoi(line.c_str() + line.find('x', at) + 1);
  ASSERT_GT(height, 620) << "the window's geometry";
  const int top = height - 620;
  const auto area = [&](int left, int y, int width, int high) { return FormArea(window, top, left, y, width, high); };
  // The layout option the window shows chosen: the chosen one's dot is dark
  // (the indicators' column, left of the captions and the pointer).
  std::string optionsSeen;
  const auto shownChosen = [&](bool detailed) {
    const std::vector<uint32_t> simple = area(140, 302, 16, 22), detail = area(140, 328, 16, 22);
    if (simple.empty() || detail.empty()) return false;
    const int s = DarkPixels(simple), d = DarkPixels(detail);
    optionsSeen = "簡易形式 " + std::to_string(s) + ", 詳細形式 " + std::to_string(d) + " dark pixels";
    return detailed ? d >= 4 && s == 0 : s >= 4 && d == 0;
  };
  // 印刷 as the window draws it, beside ファイル出力 above it, the same
  // button at rest (their right ends, clear of the captions, the pointer
  // and the mode panel): held down it is drawn darker; up it is as light,
  // or lighter with the pointer over it.
  const auto printShown = [&](bool down) {
    const std::vector<uint32_t> file = area(962, 392, 26, 24), print = area(962, 426, 26, 24);
    if (file.empty() || print.size() != file.size() || !testkit::LooksPainted(file)) return false;
    const double darker = Brightness(file) - Brightness(print);
    return down ? darker > 12 : darker < 4;
  };
  const auto at = [&](int left, int y) {
    return " --window " + window + " " + std::to_string(left) + " " + std::to_string(top + y);
  };
  // The clicks go to the program's window itself (an office window coming
  // up just then may lie over it), each once the window is active with the
  // keyboard, and each step waits for what the window shows of it: an
  // office window taking the activation just then may leave a click
  // unseen, and the step is done again.
  ASSERT_TRUE(AtTheWindow(window)) << WindowNames();
  ASSERT_TRUE(testkit::WaitFor("簡易形式 shown chosen at the window", [&] { return shownChosen(false); }, 30s))
      << optionsSeen;
  ::testing::AssertionResult detailed = ::testing::AssertionFailure();
  for (int attempt = 0; attempt < 3 && !detailed; ++attempt) {
    if (attempt) std::cout << "詳細形式 not shown chosen after its click: clicked again\n";
    ASSERT_TRUE(AtTheWindow(window)) << WindowNames();
    x.Run("xdotool mousemove" + at(175, 339) + " click --window " + window + " 1");
    detailed = testkit::WaitFor("詳細形式 shown chosen at the window after its click",
                                [&] { return shownChosen(true); }, 20s);
  }
  ASSERT_TRUE(detailed) << optionsSeen << "; windows:\n" << WindowNames();
  // One click on 印刷 while the list's print still waits for the office:
  // the detailed list waits its turn, and is asked once the office has
  // read the list's data. The button is held down until the window shows
  // it down, then let go. A window that loses the activation meanwhile (an
  // office window coming up takes it) lets go of the button with no click:
  // the press counts only with the window active from its down to its up,
  // and is done again at once otherwise (a second ask while the detail
  // waits its turn does nothing).
  const auto active = [&] { return x.ActiveWindow() == window && x.FocusWindow() == window; };
  ASSERT_TRUE(testkit::WaitFor("印刷 shown up at the window", [&] { return printShown(false); }, 30s));
  ::testing::AssertionResult pressed = ::testing::AssertionFailure() << "印刷 never pressed";
  for (int attempt = 0; attempt < 3 && !pressed; ++attempt) {
    if (attempt) std::cout << "印刷 let go without the window's activation: pressed again\n";
    ASSERT_TRUE(AtTheWindow(window)) << WindowNames();
    x.Run("xdotool mousemove" + at(920, 438) + " mousedown --window " + window + " 1");
    pressed = testkit::WaitFor("印刷 shown down at the window while pressed", [&] { return printShown(true); }, 20s);
    const bool activeDown = active();
    x.Run("xdotool mouseup --window " + window + " 1");
    ASSERT_TRUE(testkit::WaitFor("印刷 shown up at the window once let go", [&] { return printShown(false); }, 30s));
    if (pressed && !(activeDown && active()))
      pressed = ::testing::AssertionFailure() << "the window lost the activation while 印刷 was down";
  }
  ASSERT_TRUE(pressed) << WindowNames();
  // Once the office, on its first start on the drive's new profile, has
  // read the list's data: bounded as the program's own wait is.
  ASSERT_TRUE(testkit::WaitFor("the detailed list's data (" + printData.string() + ")",
                               [&] { return layoutAsked('2'); }, 150s))
      << "the detailed list was never asked; windows:\n"
      << WindowNames() << "\nthe program's transcript:\n" << ReadText(run.transcript);
  ASSERT_TRUE(AwaitDocuments("^蔵書目録.* - LibreOffice Calc$", 2, 120s)) << WindowNames();
  EXPECT_TRUE(testkit::WaitFor("the window mark of the detail's macro",
                               [&] { return sfs::exists(drive.Root() / "C/BX4FPTMP/BX4fpmoku.shown"); }, 60s));
  if (const char* keep = std::getenv("BX41_WINDOW_SHOTS")) {
    std::this_thread::sleep_for(1s);
    x.Run("scrot -o '" + std::string(keep) + "/catalogue.png'");
  }
  // The list a line an item, the detail two lines an item under two
  // heading rows: each document its own layout's data.
  // Read until both are laid out (each macro fills its sheet after its
  // window is up), then checked as they are.
  size_t lists = 0, details = 0;
  std::vector<std::string> docs;
  std::string all;
  testkit::WaitUntil([&] {
    lists = details = 0;
    docs = Documents();
    all.clear();
    for (const std::string& d : docs) {
      all += d + "\n";
      if (d.rfind("蔵書目録", 0) != 0) continue;
      if (d.find("| 番号\t登録番号 | 1\t000001 | 2\t000002 | 3\t000003 |") != std::string::npos) ++lists;
      if (d.find("| 番号\t登録番号 | \t原簿番号 | 1\t000001 | \t1 | 2\t000002 | \t2 | 3\t000003 |") !=
          std::string::npos)
        ++details;
    }
    return lists >= 1 && details >= 1;
  }, 60s);
  EXPECT_EQ(docs.size(), 2u) << all;
  EXPECT_EQ(lists, 1u) << all;
  EXPECT_EQ(details, 1u) << all;
  EXPECT_FALSE(NotReadTold(run.transcript)) << "told that the office never read data it read";
  EXPECT_EQ(ErrorsTold(run.transcript), "");
}

}  // namespace print_window

#include "runtime/prints/print_start.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <thread>

#include "platform/ui/headless.h"
#include "testkit/office_stand_in.h"
#include "testkit/temp_drive.h"

namespace runtime {
namespace {

constexpr std::u16string_view kFolder = u"D:\\BX41\\Bin";
constexpr std::u16string_view kBase = u"BX4fpsougo";
constexpr std::u16string_view kMark = u"C:\\BX4FPTMP\\BX4fpsougo.opened";
constexpr std::u16string_view kWindowMark = u"C:\\BX4FPTMP\\BX4fpsougo.shown";

// The headless view, whose event handling runs what a person does while a
// print waits, once a round until nothing is left.
class PersonAtTheWindow : public ui::HeadlessBackend {
 public:
  std::vector<std::function<void()>> actions;
  void ProcessMessages() override {
    if (next_ >= actions.size()) return;
    const size_t now = next_++;
    actions[now]();
  }

 private:
  size_t next_ = 0;
};

// A drive with the print's template in the program folder, and the office
// stand-in.
struct PrintDrive {
  PrintDrive() { drive.WriteBytes(u"D:\\BX41\\Bin\\BX4fpsougo.ods", "PK"); }
  testkit::TempDrive drive;
  testkit::OfficeStandIn office{drive.Root() / "office"};
};

// ... and the program, with a person at its window.
struct PrintAtTheWindow : PrintDrive {
  std::unique_ptr<PersonAtTheWindow> view = std::make_unique<PersonAtTheWindow>();
  PersonAtTheWindow& person = *view;
  ui::Application app{std::move(view)};
};

// The template's macro as the office runs it: a while after the office
// started for print n, the mark.
void MarkAfterStart(const testkit::OfficeStandIn& office, const testkit::TempDrive& drive, int n) {
  for (int i = 0; i < 3000 && office.Starts() < n; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  drive.WriteBytes(kMark, "");
}

bool Shown(const ui::Application& app, std::u16string_view text) {
  for (const ui::MessageRecord& m : app.Messages())
    if (m.text == text) return true;
  return false;
}

// A second print asked while the first waits for the office waits itself,
// before it writes its data, until the first's document has read its own
// (its mark); a third asked meanwhile is refused with a word why. The
// second then starts the office for its own document.
TEST(PrintStart, ANextPrintWaitsUntilThePreviousPrintsDataIsRead) {
  PrintAtTheWindow print;
  int secondTurn = 1, thirdTurn = 0, secondOpen = 1;
  bool markBeforeSecondWrites = false;
  int startsBeforeSecondWrites = 0;
  std::thread macro([&] {
    MarkAfterStart(print.office, print.drive, 1);
    MarkAfterStart(print.office, print.drive, 2);
  });
  print.person.actions = {
      [&] {
        secondTurn = AwaitPrintTurn(print.app, kBase);
        markBeforeSecondWrites = print.drive.Exists(kMark);
        startsBeforeSecondWrites = print.office.Starts();
        secondOpen = OpenPrintTemplate(print.app, kFolder, kBase, 1);
      },
      [&] { thirdTurn = AwaitPrintTurn(print.app, kBase); },
  };
  EXPECT_EQ(OpenPrintTemplate(print.app, kFolder, kBase, 1), 0);
  macro.join();
  EXPECT_EQ(secondTurn, 0);
  EXPECT_TRUE(markBeforeSecondWrites) << "the second print wrote before the first's data was read";
  EXPECT_EQ(startsBeforeSecondWrites, 1);
  EXPECT_EQ(secondOpen, 0);
  EXPECT_EQ(print.office.Starts(), 2);
  EXPECT_EQ(thirdTurn, kPrintRefused);
  EXPECT_TRUE(Shown(print.app, kPrintWaitingMessage));
  EXPECT_FALSE(Shown(print.app, kPrintNotReadMessage));
  EXPECT_EQ(print.app.ScreenCursor(), ui::Cursor::kDefault);
  // Both read: the next print goes at once.
  EXPECT_EQ(AwaitPrintTurn(print.app, kBase), 0);
}

// A print's wait for its turn that ends by a throw out of the program's
// event handling leaves no print waiting: one asked next, while the first
// still waits, waits its turn too instead of being told one waits.
TEST(PrintStart, ATurnsWaitEndedByAThrowLeavesNoPrintWaiting) {
  PrintAtTheWindow print;
  bool thrown = false;
  int nextTurn = 1;
  bool markBeforeNextTurn = false;
  print.person.actions = {
      [&] {
        try {
          AwaitPrintTurn(print.app, kBase);
        } catch (const std::runtime_error&) {
          thrown = true;
        }
      },
      [] { throw std::runtime_error("a look that failed"); },
      [&] {
        nextTurn = AwaitPrintTurn(print.app, kBase);
        markBeforeNextTurn = print.drive.Exists(kMark);
      },
      // The first print's data read and its window up, while the next one
      // waits.
      [&] {
        print.drive.WriteBytes(kMark, "");
        print.drive.WriteBytes(kWindowMark, "");
      },
  };
  EXPECT_EQ(OpenPrintTemplate(print.app, kFolder, kBase, 1), 0);
  EXPECT_TRUE(thrown);
  EXPECT_EQ(nextTurn, 0);
  EXPECT_TRUE(markBeforeNextTurn) << "the next print's turn came before the first's data was read";
  EXPECT_FALSE(Shown(print.app, kPrintWaitingMessage));
  EXPECT_EQ(print.app.ScreenCursor(), ui::Cursor::kDefault);
}

// With the office already running, its program hands the document over
// and ends at once: the wait goes on until the macro's mark.
TEST(PrintStart, WithTheOfficeRunningTheOpenersEndIsNotThePrintShown) {
  PrintDrive print;
  print.office.HandOver();
  std::thread macro([&] { MarkAfterStart(print.office, print.drive, 1); });
  ui::Application app;
  EXPECT_EQ(OpenPrintTemplate(app, kFolder, kBase, 1), 0);
  EXPECT_TRUE(print.drive.Exists(kMark)) << "the wait ended with the opener";
  EXPECT_EQ(print.office.Ended(), 1);
  macro.join();
  EXPECT_TRUE(app.Messages().empty());
}

// The office's first start on a new profile works a long while before it
// loads the print's document (its own checks, its restart): with a
// processor, its program ending at once as one that found an office
// starting does, or waiting with the document open since it found its
// type, its program running on. The wait holds until the macro's mark
// however long that takes, and says nothing of unread data. An office that never marks (its macros
// blocked) still ends the wait, once it has loaded the document and a grace
// has passed without the mark, not at the start's bound.
TEST(PrintStart, AnOfficeAtWorkOnItsFirstStartHoldsTheWaitUntilItsMark) {
  const struct {
    const char* name;
    int workMs;
    bool typeFirst;    // the office holds the document open from the start, using no processor
    bool programEnds;  // the office's program ends a moment after its start
    bool marks;        // its macro runs
  } kCases[] = {
      {"its program ends, its other process works, then opens the document", shell::kOpenerSettleMs + 1500, false,
       true, true},
      {"it finds the document's type, waits with it open, then loads it", kPrintMacroGraceMs + 1500, true, false,
       true},
      {"its macros blocked", 500, true, false, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    PrintDrive print;
    print.office.FirstStart(c.workMs, c.typeFirst, c.programEnds);
    std::thread macro([&] {
      if (!c.marks) return;
      for (int i = 0; i < 6000 && print.office.Loaded() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      print.drive.WriteBytes(kMark, "");
      print.drive.WriteBytes(kWindowMark, "");
    });
    ui::Application app;
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(OpenPrintTemplate(app, kFolder, kBase, 1), 0);
    const auto took = std::chrono::steady_clock::now() - started;
    const bool markedAtTheEnd = print.drive.Exists(kMark);
    const int loadedAtTheEnd = print.office.Loaded();
    macro.join();
    EXPECT_EQ(print.office.Starts(), 1);
    EXPECT_EQ(loadedAtTheEnd, 1) << "the wait ended while the office still worked";
    if (c.marks) {
      EXPECT_TRUE(markedAtTheEnd) << "the wait ended before the macro's mark";
      EXPECT_TRUE(app.Messages().empty()) << "a word of unread data, or of no office";
    } else {
      ASSERT_EQ(app.Messages().size(), 1u);
      EXPECT_EQ(app.Messages().back().text, kPrintNotReadMessage);
      EXPECT_LT(took, std::chrono::milliseconds(kPrintStartLimitMs)) << "held for the whole start limit";
    }
    EXPECT_EQ(app.ScreenCursor(), ui::Cursor::kDefault);
    // The next print goes at once.
    EXPECT_EQ(AwaitPrintTurn(app, kBase), 0);
  }
}

// The cursor the program shows while a print waits, looked at every round
// of its event handling once the data mark is there.
class CursorWatch : public ui::HeadlessBackend {
 public:
  const testkit::TempDrive* drive = nullptr;
  ui::Application* app = nullptr;
  bool busyAfterTheDataMark = false, defaultBeforeTheWindowMark = false;
  void ProcessMessages() override {
    if (!app || !drive->Exists(kMark)) return;
    const bool busy = app->ScreenCursor() == ui::Cursor::kHourGlass;
    busyAfterTheDataMark = busyAfterTheDataMark || busy;
    if (!busy && !drive->Exists(kWindowMark)) defaultBeforeTheWindowMark = true;
  }
};

// The data mark gives the next print its turn; the hourglass stays until
// the document's window is there (the macro's second mark), and ends
// kPrintWindowGraceMs after the data mark without it (a headless office),
// whether the office was starting or already running.
TEST(PrintStart, TheHourglassStaysUntilTheWindowMarkOrItsGrace) {
  const struct {
    const char* name;
    bool running;      // the opener hands over and ends at once
    int windowAfterMs;  // the window mark after the data mark; -1 none
  } kCases[] = {
      {"starting, window", false, 700},
      {"running, window", true, 700},
      {"starting, no window", false, -1},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    PrintDrive print;
    if (c.running) print.office.HandOver();
    auto view = std::make_unique<CursorWatch>();
    CursorWatch& watch = *view;
    ui::Application app(std::move(view));
    watch.drive = &print.drive;
    watch.app = &app;
    std::chrono::steady_clock::time_point marked;
    std::thread macro([&] {
      MarkAfterStart(print.office, print.drive, 1);
      marked = std::chrono::steady_clock::now();
      if (c.windowAfterMs < 0) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(c.windowAfterMs));
      print.drive.WriteBytes(kWindowMark, "");
    });
    EXPECT_EQ(OpenPrintTemplate(app, kFolder, kBase, 1), 0);
    const auto ended = std::chrono::steady_clock::now();
    macro.join();
    EXPECT_TRUE(watch.busyAfterTheDataMark) << "the hourglass ended with the data mark";
    if (c.windowAfterMs >= 0) {
      EXPECT_FALSE(watch.defaultBeforeTheWindowMark) << "the hourglass ended before the window";
      EXPECT_TRUE(print.drive.Exists(kWindowMark));
    } else {
      EXPECT_GE(ended - marked, std::chrono::milliseconds(kPrintWindowGraceMs - 100)) << "ended before the grace";
      EXPECT_FALSE(print.drive.Exists(kWindowMark));
    }
    EXPECT_EQ(app.ScreenCursor(), ui::Cursor::kDefault);
    EXPECT_TRUE(app.Messages().empty());
    // The turn was the data mark's: the next print goes at once.
    EXPECT_EQ(AwaitPrintTurn(app, kBase), 0);
  }
}

}  // namespace
}  // namespace runtime

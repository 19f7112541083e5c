// What a window shows while its program waits for a server, read from the
// screen of a test's own X server: the window drawn whole (a painted ground
// with ink in each band where a control or the waiting text stands), looked
// at while the server the test holds silent still has the program's
// connection. Test support only.
#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "testkit/installed_drive.h"
#include "testkit/local_server.h"
#include "testkit/program_run.h"
#include "testkit/x_display.h"

namespace testkit {

// Dark pixels among light ones: text drawn on a painted ground. Neither an
// unpainted (black) window nor an empty panel passes.
bool ShowsText(const std::vector<uint32_t>& pixels);

struct WaitingBand {
  const char* what;       // named in a failure ("the wait line")
  XDisplay::Rect place;   // in the client area, below the menu bar
};

// Looks at window `id` until every band shows text in one look taken while
// `waiting` holds before and after it, at most `bound` long. The window is
// first moved almost off the screen and back, so the look finds only what
// the program drew while it waited. The menu bar
// is what the window's height exceeds `clientHeight` by (the client area
// the form declares). `over`, when given, says the wait looked for can no
// longer come (the look ends then). The failure says which band was
// missing, what its pixels were and whether the program still waited.
// Meant for a server started with XDisplay::Pictures::kNone.
::testing::AssertionResult ShowsWhileWaiting(const XDisplay& x, const std::string& id, int clientHeight,
                                             const std::vector<WaitingBand>& bands,
                                             const std::function<bool()>& waiting,
                                             std::chrono::milliseconds bound = std::chrono::seconds(15),
                                             const std::function<bool()>& over = {});

// A whole program at a real window while a server it waits for is held
// silent: the drive scripts/install-drive lays out, the test's own X server
// keeping no pictures of hidden parts, and the silent port. A test's
// fixture names its program; the test lays out its files, launches the
// program, looks at its window and finishes it.
class SilentServerWindowTest : public ::testing::Test {
 protected:
  explicit SilentServerWindowTest(std::string program) : program_(std::move(program)) {}
  // Skips the test, saying why, when the X tools are missing or no X server
  // starts here; fails it when the program was not installed.
  void SetUp() override;
  // A program the test left running is finished all the same.
  void TearDown() override;

  InstalledDrive& drive() { return *drive_; }
  const XDisplay& x() const { return x_; }
  SilentPort& silent() { return *silent_; }

  // Starts the program on the test's screen with the arguments, the script
  // (after which it waits until Finish) and further environment entries.
  void Launch(const std::vector<std::string>& args, const std::vector<std::string>& script,
              const std::vector<std::string>& env = {});
  // The first shown window with that title, waiting up to a minute; "" if
  // none came.
  std::string FindWindow(const std::string& title) const;
  // ShowsWhileWaiting at window `id` (a failure when there is none), by
  // default while the program holds a connection to the silent port.
  ::testing::AssertionResult ShowsWhileWaiting(const std::string& id, int clientHeight,
                                               const std::vector<WaitingBand>& bands,
                                               std::chrono::milliseconds bound = std::chrono::seconds(40),
                                               const std::function<bool()>& waiting = {},
                                               const std::function<bool()>& over = {});
  // Closes the silent port (every wait on it fails at once now), lets the
  // script end and waits, bounded, for the program's end.
  ProgramRun Finish();

 private:
  std::string program_;
  std::optional<InstalledDrive> drive_;
  XDisplay x_;
  std::optional<SilentPort> silent_;
  std::optional<InstalledDrive::Running> running_;
};

}  // namespace testkit

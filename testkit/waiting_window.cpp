/*
 * Judges from screen pixels whether a program's window stays drawn while its server keeps it
 * waiting. The fixture starts an X display and a port that does not answer, launches the program
 * against them, and passes the window to the free ShowsWhileWaiting. That function polls: at the
 * start of each wait it pushes the window off the screen and back, then tests each band for text
 * until all pass within one wait or the time is up. Finish ends the wait and collects the
 * program's result, and TearDown calls it when the test did not.
 */
#include "testkit/waiting_window.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

namespace testkit {

namespace {

// The plain average of the three colour bytes, 0 to 255, with the top byte ignored: 0x00FFAA00
// gives (255 + 170 + 0) / 3 = 141.
int Level(uint32_t p) { return int((p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF)) / 3; }

std::string Describe(const std::vector<uint32_t>& pixels) {
  const size_t lit = size_t(std::count_if(pixels.begin(), pixels.end(), [](uint32_t p) { return p != 0; }));
  // Starts at the brightest level, so an empty capture is described as 0 of 0 pixels lit, the
  // darkest at 255.
  int darkest = 255;
  for (uint32_t p : pixels) darkest = std::min(darkest, Level(p));
  std::ostringstream out;
  out << lit << " of " << pixels.size() << " pixels lit, the darkest at " << darkest;
  return out.str();
}

// The client area's true place: xdotool reports it moved by the client's
// offset inside the window manager's frame (_NET_FRAME_EXTENTS left, top).
XDisplay::Rect ClientPlace(const XDisplay& x, const std::string& id, XDisplay::Rect g) {
  const std::string line = x.Run("xprop -id " + id + " _NET_FRAME_EXTENTS");
  const size_t eq = line.find('=');
  int left = 0, right = 0, top = 0;
  // The property lists left, right, top and bottom, so right is read just to reach top. If the
  // three numbers are not there, the place is returned unchanged.
  if (eq != std::string::npos && std::sscanf(line.c_str() + eq + 1, " %d , %d , %d", &left, &right, &top) == 3) {
    g.x -= left;
    g.y -= top;
  }
  return g;
}

// Moves the window almost off the screen and back: what it shows after
// is what its program drew since, as a window whose program does not
// answer keeps no picture of what was off the screen. Its place then.
std::optional<XDisplay::Rect> OffAndBack(const XDisplay& x, const std::string& id) {
  const std::optional<XDisplay::Rect> was = x.Geometry(id);
  if (!was) return std::nullopt;
  // Polls the geometry for up to five seconds. Running out of time is no failure here: the callers
  // go on, and the geometry read at the end decides the result.
  const auto settles = [&](const std::function<bool(const XDisplay::Rect&)>& there) {
    for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
         std::chrono::steady_clock::now() < until; std::this_thread::sleep_for(std::chrono::milliseconds(20)))
      if (const std::optional<XDisplay::Rect> g = x.Geometry(id); g && there(*g)) return true;
    return false;
  };
  x.Run("xdotool windowmove " + id + " 1240 1000");
  settles([&](const XDisplay::Rect& g) { return g.x > was->x + 200 && g.y > was->y + 200; });
  x.Run("xdotool windowmove " + id + " " + std::to_string(was->x) + " " + std::to_string(was->y));
  // An exact return is not demanded, since the reported place can be off by the frame; anything
  // within 64 pixels on both axes counts as back.
  settles([&](const XDisplay::Rect& g) { return std::abs(g.x - was->x) < 64 && std::abs(g.y - was->y) < 64; });
  const std::optional<XDisplay::Rect> now = x.Geometry(id);
  if (!now) return std::nullopt;
  return ClientPlace(x, id, *now);
}

// With BX41_GALLERY set, the window as the screen showed it while its
// program waited, as a PPM picture named after the running test.
void SaveForGallery(const XDisplay& x, const XDisplay::Rect& g) {
  const char* gallery = std::getenv("BX41_GALLERY");
  if (gallery == nullptr || *gallery == 0) return;
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::vector<uint32_t> pixels = x.Pixels(g);
  // A capture of another size would not match the width and height in the picture's header, so
  // none is saved.
  if (pixels.size() != size_t(g.width) * size_t(g.height)) return;
  // Counts over the whole process, so several pictures from one test get different names.
  static int shots = 0;
  std::filesystem::create_directories(gallery);
  const std::string name =
      "waiting-" + std::string(test ? test->name() : "window") + "-" + std::to_string(++shots) + ".ppm";
  std::ofstream out(std::filesystem::path(gallery) / name, std::ios::binary);
  out << "P6\n" << g.width << " " << g.height << "\n255\n";
  // The P6 format takes three raw bytes per pixel in the order red, green, blue, so the top byte
  // is dropped.
  for (uint32_t p : pixels) out << char(p >> 16 & 0xFF) << char(p >> 8 & 0xFF) << char(p & 0xFF);
}

}  // namespace

// Text means a mostly light area with some dark pixels in it. Of 1000 pixels, at least 501 must be
// above level 170 and at least 21 below 90; levels between count for neither. A blank white band
// fails for want of ink and a black one for want of light.
bool ShowsText(const std::vector<uint32_t>& pixels) {
  if (pixels.empty()) return false;
  size_t light = 0, ink = 0;
  for (uint32_t p : pixels) {
    const int level = Level(p);
    if (level > 170) ++light;
    else if (level < 90) ++ink;
  }
  return light > pixels.size() / 2 && ink > 20;
}

::testing::AssertionResult ShowsWhileWaiting(const XDisplay& x, const std::string& id, int clientHeight,
                                             const std::vector<WaitingBand>& bands,
                                             const std::function<bool()>& waiting,
                                             std::chrono::milliseconds bound, const std::function<bool()>& over) {
  std::string missing = "no look was taken";
  bool everWaiting = false, wasWaiting = false;
  std::optional<XDisplay::Rect> g;
  for (auto until = std::chrono::steady_clock::now() + bound; std::chrono::steady_clock::now() < until;
       std::this_thread::sleep_for(std::chrono::milliseconds(50))) {
    // Ends the looking early, and the call then fails with the last reason noted.
    if (over && over()) break;
    if (!waiting()) {
      // Forgetting the wait makes the next one start with a fresh move off the screen and back.
      wasWaiting = false;
      continue;
    }
    everWaiting = true;
    // At each new wait: what was drawn between waits does not count.
    if (!wasWaiting || !g) g = OffAndBack(x, id);
    wasWaiting = true;
    // The window could not be located; as g is still empty, the next pass during the wait tries
    // the move again.
    if (!g) continue;
    // Bands are given relative to the client area, and any extra window height is taken as a menu
    // above it. A window 620 high with a client height of 600 moves a band at y 10 down to y 30 of
    // the window.
    const int menu = std::max(0, g->height - clientHeight);
    bool all = true;
    for (const WaitingBand& b : bands) {
      const std::vector<uint32_t> pixels =
          x.Pixels({g->x + b.place.x, g->y + menu + b.place.y, b.place.width, b.place.height});
      if (!ShowsText(pixels)) {
        missing = std::string(b.what) + " was not on the screen (" + Describe(pixels) + ")";
        all = false;
        break;
      }
    }
    // Asked again after the captures: the program may have been answered meanwhile and drawn the
    // bands then, which would prove nothing about the wait.
    if (all && waiting()) {
      SaveForGallery(x, *g);
      return ::testing::AssertionSuccess();
    }
    if (all) missing = "every band was drawn only as the wait ended";
  }
  if (g) SaveForGallery(x, *g);  // the last look, to see what was missing
  std::ostringstream out;
  // Keeps a window that was badly drawn apart from a test in which no wait was ever seen.
  out << (everWaiting ? missing : std::string("the program never waited on the server while the test looked"))
      << "; the window " << id;
  if (g) out << " at " << g->x << "," << g->y << " " << g->width << "x" << g->height;
  return ::testing::AssertionFailure() << out.str();
}

// Missing tools or a display that does not start skip the test, while a program that is not
// installed fails it. The drive comes before the display because the display is started with the
// drive's root.
void SilentServerWindowTest::SetUp() {
  if (const std::string missing = XDisplay::MissingTools(); !missing.empty())
    GTEST_SKIP() << missing << " not installed (scripts/install-deps)";
  drive_.emplace();
  ASSERT_TRUE(drive_->Installed(program_));
  if (!x_.Start(drive_->Root(), XDisplay::Pictures::kNone)) GTEST_SKIP() << "Xvfb could not start an X server here";
  silent_.emplace();
}

void SilentServerWindowTest::TearDown() {
  // Launch sets running_ and Finish clears it, so this does nothing for a test that was skipped,
  // never launched or already finished its program.
  if (running_) Finish();
}

void SilentServerWindowTest::Launch(const std::vector<std::string>& args, const std::vector<std::string>& script,
                                    const std::vector<std::string>& env) {
  std::vector<std::string> lines = script;
  // This last line holds the script until the file exists that Finish creates, so the program is
  // not ended by its script while the test still looks.
  lines.push_back("waitfor " + (drive_->Root() / "released").string() + " 120000");
  // The X libraries read strings past their ends and keep allocations:
  // the sanitizer leaves those to them.
  std::vector<std::string> entries = {"BX41_UI=qt", "QT_QPA_PLATFORM=xcb", "DISPLAY=" + x_.Name(),
                                      "ASAN_OPTIONS=detect_leaks=0"};
  entries.insert(entries.end(), env.begin(), env.end());
  running_ = drive_->Launch(program_, args, lines, entries);
}

std::string SilentServerWindowTest::FindWindow(const std::string& title) const { return x_.FindWindow(title, 60); }

::testing::AssertionResult SilentServerWindowTest::ShowsWhileWaiting(const std::string& id, int clientHeight,
                                                                     const std::vector<WaitingBand>& bands,
                                                                     std::chrono::milliseconds bound,
                                                                     const std::function<bool()>& waiting,
                                                                     const std::function<bool()>& over) {
  if (id.empty()) return ::testing::AssertionFailure() << "no window";
  SilentPort& port = *silent_;
  // The default condition refers to the port itself, so silent_ must not be reset before the call
  // below returns.
  const std::function<bool()> connected = [&port] { return port.ClientWaiting(); };
  return testkit::ShowsWhileWaiting(x_, id, clientHeight, bands, waiting ? waiting : connected, bound, over);
}

// Needs a program started by Launch, as running_ is read without a check. The silent port goes
// first, then the file releases the script, and after that the drive's Finish is called. Calling
// that before the release would leave the script still waiting for its file.
ProgramRun SilentServerWindowTest::Finish() {
  silent_.reset();
  std::ofstream(drive_->Root() / "released") << "";
  const InstalledDrive::Running running = *running_;
  // Cleared before the drive's Finish, with a copy kept for it, so TearDown does not finish the
  // same program twice.
  running_.reset();
  return drive_->Finish(running);
}

}  // namespace testkit

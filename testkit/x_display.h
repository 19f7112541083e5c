// An X server of the test's own (Xvfb) with a window manager (openbox), for
// whole-program tests at a real window: windows are found and driven with
// xdotool, and what the screen shows is read back from the server's frame
// buffer. Test support only.
#pragma once
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace testkit {

class XDisplay {
 public:
  XDisplay() = default;
  // Ends the window manager and the server.
  ~XDisplay();
  XDisplay(const XDisplay&) = delete;
  XDisplay& operator=(const XDisplay&) = delete;

  // The tools these tests need that are not installed, by name ("" when
  // every one is there): scripts/install-deps installs them.
  static std::string MissingTools();
  // Whether the server keeps the pictures of windows' hidden parts
  // (backing store): with kNone a part that comes back shows only what its
  // program draws again, so a program that does not answer shows none.
  enum class Pictures { kKept, kNone };
  // Starts the server on a display it picks itself (1280x1024, 24 bits),
  // its frame buffer in a file below `folder`, and the window manager;
  // false when no server came up within fifteen seconds.
  bool Start(const std::filesystem::path& folder, Pictures pictures = Pictures::kKept);
  // ":N", for DISPLAY.
  const std::string& Name() const { return name_; }

  // Runs a command line with DISPLAY set to this server; its output, its
  // exit status 0 in `ok`.
  std::string Run(const std::string& command, bool* ok = nullptr) const;
  // The first shown window whose title matches `title` (a regular
  // expression, as xdotool takes it), waiting up to `seconds`; "" if none.
  std::string FindWindow(const std::string& title, int seconds = 30) const;
  // Whether the window is mapped: false while it is iconic or withdrawn.
  bool Viewable(const std::string& id) const;
  // Whether the window manager holds the window as iconic (minimised):
  // WM_STATE through xprop where that is installed, else its unmapping.
  bool Iconic(const std::string& id) const;
  // The window the window manager keeps this one above (WM_TRANSIENT_FOR),
  // as xdotool names windows (decimal); "" when it names none.
  std::string TransientFor(const std::string& id) const;
  // Whether the window carries that _NET_WM_STATE entry ("_NET_WM_STATE_MODAL").
  bool HasState(const std::string& id, const std::string& state) const;
  // The managed windows from the bottom of the stack to its top
  // (_NET_CLIENT_LIST_STACKING), decimal.
  std::vector<std::string> Stacking() const;
  // The window the window manager has made active (_NET_ACTIVE_WINDOW) and
  // the one the keyboard is with (the X input focus), decimal; "" for none.
  std::string ActiveWindow() const;
  std::string FocusWindow() const;
  // Whether `id` has been the active window with the keyboard for `steady`
  // on end, activated again whenever another window took it, within
  // `limit`: a window of another program coming up just then (the window
  // manager gives each new window the focus) takes the keys sent next.
  bool SteadilyActive(const std::string& id, std::chrono::milliseconds steady, std::chrono::seconds limit) const;
  // Lets go of any of these keys (xdotool's names, space-separated) that
  // the server holds down. xdotool sends a key to a window by XTEST while
  // that window has the focus and as a sent event otherwise, deciding for
  // the press and the release each: a press by XTEST whose release went as
  // an event, the focus having moved between them, leaves the key down in
  // the server (a modifier held, the next press of it lost; any other key
  // repeating). A key that is up is left as it is.
  void ReleaseKeys(const std::string& keys) const;
  // Whether a menu of the process `pid` is shown (a popup or drop-down
  // menu's window, viewable).
  bool MenuShown(pid_t pid) const;

  struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
  };
  // The window's place on the screen (its client area); nullopt when the
  // server does not know it.
  std::optional<Rect> Geometry(const std::string& id) const;
  // The screen's pixels inside `r` as 0xRRGGBB, row by row, read from the
  // frame buffer as it is now; empty when it cannot be read.
  std::vector<uint32_t> Pixels(const Rect& r) const;

 private:
  pid_t server_ = -1, manager_ = -1;
  std::string name_;
  std::filesystem::path frameBuffer_;
};

// True when at least `share` of the pixels (0..1) are not black and they
// hold more than one colour: a painted window, not an empty one.
bool LooksPainted(const std::vector<uint32_t>& pixels, double share = 0.5);

}  // namespace testkit

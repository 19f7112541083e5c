/*
 * Runs a private X server and window manager as child processes, drives their windows through
 * command-line tools and reads the screen from a file the server keeps. Start comes first: it sets
 * the display name that Run puts before each command and the path that Pixels opens. The window
 * queries are text parsing over Run's output, and they compare window ids as decimal strings, so
 * the hexadecimal ids xprop prints are converted on the way. The destructor ends whatever Start
 * managed to launch.
 */
#include "testkit/x_display.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

namespace testkit {
namespace {

bool Have(const char* tool) { return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0; }

// Starts argv with the environment entries added, its output to
// /dev/null; `keepFd` stays open in the child (Xvfb writes its display
// number there).
pid_t StartChild(const std::vector<std::string>& argv, const std::vector<std::string>& env, int keepFd = -1,
                 int closeFd = -1) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    if (closeFd >= 0) close(closeFd);
    // putenv keeps the pointer itself; the strings stay valid because the child holds its own copy
    // of them until execvp replaces the process.
    for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    (void)keepFd;
    // A descriptor made by pipe() has no close-on-exec flag, so the one in `keepFd` survives this
    // call without further work.
    execvp(args[0], args.data());
    // Reached only when execvp failed. _exit skips the exit handlers and the buffered output that
    // fork copied from the test process.
    _exit(127);
  }
  return pid;
}

void EndChild(pid_t& pid) {
  // Covers a child never started and a failed fork. kill with 0 or -1 would signal a whole group
  // or every process within reach.
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  pid = -1;
}

// A value of xdotool's --shell output, whose first line is WINDOW=.
int ShellValue(const std::string& shell, const std::string& key) {
  // The leading newline ties the key to the start of a line, so "X" cannot match inside another
  // key. For "\nWIDTH=640" the number starts 5 + 2 characters after the match, the 2 being the
  // newline and the "=". A missing key gives -1.
  const size_t at = shell.find("\n" + key + "=");
  return at == std::string::npos ? -1 : std::atoi(shell.c_str() + at + key.size() + 2);
}

uint32_t BigEndian(const unsigned char* p) {
  // Each byte is widened before its shift, since a byte of 0x80 or more shifted by 24 would not
  // fit a signed int.
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

}  // namespace

XDisplay::~XDisplay() {
  // The manager goes first, as it is a client of the server.
  EndChild(manager_);
  EndChild(server_);
}

std::string XDisplay::MissingTools() {
  std::string missing;
  for (const char* tool : {"Xvfb", "openbox", "xdotool", "xprop"})
    if (!Have(tool)) missing += (missing.empty() ? "" : ", ") + std::string(tool);
  return missing;
}

bool XDisplay::Start(const std::filesystem::path& folder, Pictures pictures) {
  const std::filesystem::path fbdir = folder / "xvfb";
  std::error_code ec;
  std::filesystem::create_directories(fbdir, ec);
  int fds[2];
  if (pipe(fds) != 0) return false;
  std::vector<std::string> words = {"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x1024x24",
                                    "-fbdir", fbdir.string(), "-nolisten", "tcp"};
  if (pictures == Pictures::kNone) words.push_back("-bs");
  server_ = StartChild(words, {}, fds[1], fds[0]);
  // With the parent's copy of the write end closed, a server that dies early gives end of file
  // below instead of using up the whole wait.
  close(fds[1]);
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  // The number may arrive in pieces, so only the newline proves it complete. The short poll lets
  // the deadline be checked again.
  while (std::chrono::steady_clock::now() < until && number.find('\n') == std::string::npos) {
    if (poll(&p, 1, 200) <= 0) continue;
    char buf[16];
    const ssize_t n = read(fds[0], buf, sizeof buf);
    if (n <= 0) break;
    number.append(buf, size_t(n));
  }
  close(fds[0]);
  // server_ stays set on this failure, so the destructor still ends the process.
  if (number.find('\n') == std::string::npos) return false;
  name_ = ":" + number.substr(0, number.find('\n'));
  frameBuffer_ = fbdir / "Xvfb_screen0";
  manager_ = StartChild({"openbox"}, {"DISPLAY=" + name_});
  return true;
}

std::string XDisplay::Run(const std::string& command, bool* ok) const {
  // The DISPLAY prefix reaches only the first command of a shell line, so `command` should be a
  // single command, not a chain.
  const std::string full = "DISPLAY=" + name_ + " " + command + " 2>/dev/null";
  FILE* f = popen(full.c_str(), "r");
  std::string out;
  if (!f) {
    if (ok) *ok = false;
    return out;
  }
  char buf[256];
  while (size_t n = fread(buf, 1, sizeof buf, f)) out.append(buf, n);
  const int status = pclose(f);
  if (ok) *ok = status == 0;
  return out;
}

std::string XDisplay::FindWindow(const std::string& title, int seconds) const {
  bool found = false;
  // --sync waits until a window matches; timeout bounds that and exits non-zero when it cuts the
  // wait short, which leaves `found` false.
  std::string id = Run("timeout " + std::to_string(seconds) + " xdotool search --sync --onlyvisible --name '" + title +
                           "'",
                       &found);
  id = id.substr(0, id.find('\n'));
  return found ? id : std::string();
}

bool XDisplay::Viewable(const std::string& id) const {
  std::istringstream shown(Run("xdotool search --onlyvisible --name ''"));
  for (std::string line; std::getline(shown, line);)
    if (line == id) return true;
  return false;
}

bool XDisplay::Iconic(const std::string& id) const {
  if (Have("xprop")) return Run("xprop -id " + id + " WM_STATE").find("Iconic") != std::string::npos;
  // Without xprop a withdrawn window counts as iconic too.
  return !Viewable(id);
}

namespace {
// The window ids of an xprop line ("...: window id # 0x1400007, 0x1600003")
// in decimal.
std::vector<std::string> WindowIds(const std::string& line) {
  std::vector<std::string> ids;
  // strtoul accepts the 0x prefix and stops at the comma: 0x1400007 becomes "20971527". A line
  // without ids gives an empty list.
  for (size_t at = line.find("0x"); at != std::string::npos; at = line.find("0x", at + 2))
    ids.push_back(std::to_string(std::strtoul(line.c_str() + at, nullptr, 16)));
  return ids;
}
}  // namespace

std::string XDisplay::TransientFor(const std::string& id) const {
  const std::vector<std::string> ids = WindowIds(Run("xprop -id " + id + " WM_TRANSIENT_FOR"));
  return ids.empty() ? std::string() : ids.front();
}

bool XDisplay::HasState(const std::string& id, const std::string& state) const {
  return Run("xprop -id " + id + " _NET_WM_STATE").find(state) != std::string::npos;
}

std::vector<std::string> XDisplay::Stacking() const { return WindowIds(Run("xprop -root _NET_CLIENT_LIST_STACKING")); }

std::string XDisplay::ActiveWindow() const {
  const std::string id = Run("xdotool getactivewindow");
  return id.substr(0, id.find('\n'));
}

std::string XDisplay::FocusWindow() const {
  const std::string id = Run("xdotool getwindowfocus");
  return id.substr(0, id.find('\n'));
}

bool XDisplay::SteadilyActive(const std::string& id, std::chrono::milliseconds steady,
                              std::chrono::seconds limit) const {
  const auto until = std::chrono::steady_clock::now() + limit;
  auto since = std::chrono::steady_clock::time_point();
  while (std::chrono::steady_clock::now() < until) {
    if (ActiveWindow() == id && FocusWindow() == id) {
      const auto now = std::chrono::steady_clock::now();
      // The default time point means "not holding now"; the first good look starts the count and
      // any bad look resets it.
      if (since == std::chrono::steady_clock::time_point()) since = now;
      if (now - since >= steady) return true;
    } else {
      since = std::chrono::steady_clock::time_point();
      // The limit is tested only between turns, so one activation can carry the call up to about
      // ten seconds past it.
      Run("timeout 10 xdotool windowactivate --sync " + id);
    }
    usleep(100 * 1000);
  }
  return false;
}

void XDisplay::ReleaseKeys(const std::string& keys) const { Run("xdotool keyup --delay 0 " + keys); }

bool XDisplay::MenuShown(pid_t pid) const {
  std::istringstream shown(Run("xdotool search --onlyvisible --pid " + std::to_string(pid) + " ''"));
  // "_MENU" matches the popup and drop-down types alike, and does not occur in the property's own
  // name.
  for (std::string id; std::getline(shown, id);)
    if (!id.empty() && Run("xprop -id " + id + " _NET_WM_WINDOW_TYPE").find("_MENU") != std::string::npos) return true;
  return false;
}

std::optional<XDisplay::Rect> XDisplay::Geometry(const std::string& id) const {
  bool ok = false;
  const std::string shell = Run("xdotool getwindowgeometry --shell " + id, &ok);
  Rect r{ShellValue(shell, "X"), ShellValue(shell, "Y"), ShellValue(shell, "WIDTH"), ShellValue(shell, "HEIGHT")};
  // A missing size is -1 and fails here. X and Y are not tested, because a window partly off the
  // screen may have negative ones.
  if (!ok || r.width <= 0 || r.height <= 0) return std::nullopt;
  return r;
}

std::vector<uint32_t> XDisplay::Pixels(const Rect& r) const {
  // The frame buffer file is the screen as an XWD image: a big-endian
  // header, a colour map, then the rows of 32-bit pixels. Only the rows of
  // `r` are read: the tests read it many times a second.
  std::ifstream in(frameBuffer_, std::ios::binary);
  unsigned char header[100];
  if (!in.read(reinterpret_cast<char*>(header), sizeof header)) return {};
  const auto field = [&](int i) { return BigEndian(header + 4 * i); };
  const uint32_t headerSize = field(0), width = field(4), height = field(5), byteOrder = field(7);
  const uint32_t bitsPerPixel = field(11), bytesPerLine = field(12), colours = field(19);
  if (bitsPerPixel != 32) return {};
  // The pixels follow the header and 12 bytes per colour map entry: a header of 100 bytes and 256
  // entries would put them at 3172.
  const size_t start = size_t(headerSize) + size_t(colours) * 12;
  // Parts of `r` outside the screen are left out, not padded: x = -10 with width 50 yields 40
  // pixels a row.
  const int x0 = std::max(r.x, 0), x1 = std::min(r.x + r.width, int(width));
  if (x1 <= x0) return {};
  std::vector<uint32_t> pixels;
  std::vector<unsigned char> row(size_t(x1 - x0) * 4);
  for (int y = std::max(r.y, 0); y < r.y + r.height && y < int(height); ++y) {
    in.seekg(std::streamoff(start + size_t(y) * bytesPerLine + size_t(x0) * 4));
    // A short read discards the rows already gathered, so callers get the whole clipped area or
    // nothing.
    if (!in.read(reinterpret_cast<char*>(row.data()), std::streamsize(row.size()))) return {};
    for (size_t i = 0; i < row.size(); i += 4) {
      const unsigned char* p = row.data() + i;
      const uint32_t v = byteOrder == 0 ? (uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0])
                                        : BigEndian(p);
      // The mask drops the top byte, which is no part of the colour, so black compares equal to 0.
      pixels.push_back(v & 0xFFFFFF);
    }
  }
  return pixels;
}

bool LooksPainted(const std::vector<uint32_t>& pixels, double share) {
  if (pixels.empty()) return false;
  size_t lit = 0;
  std::set<uint32_t> colours;
  for (uint32_t p : pixels) {
    lit += p != 0;
    // Two different colours settle the question, so the set stops growing there.
    if (colours.size() < 2) colours.insert(p);
  }
  return colours.size() > 1 && double(lit) >= share * double(pixels.size());
}

}  // namespace testkit

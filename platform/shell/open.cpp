#include "platform/shell/open.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/fs/drive_map.h"
#include "platform/shell/office_work.h"
#include "platform/proc/spawn.h"
#include "platform/text/unicode.h"

namespace shell {

// The opener's end, as the thread that waits for it sees it.
struct Opening::State {
  std::mutex mutex;
  std::condition_variable ended;
  bool done = false;
  int code = 0;
};

Opening::Opening() = default;

bool Opening::Ended() const {
  if (!state_) return true;
  std::lock_guard<std::mutex> guard(state_->mutex);
  return state_->done;
}

int Opening::Result() const {
  if (!state_) return 0;
  std::lock_guard<std::mutex> guard(state_->mutex);
  return state_->done && state_->code != 0 ? kCannotOpen : 0;
}

// An inotify watch of the document's opens, set before the opener starts:
// this program never opens the document itself, so any open is the office's.
struct Opening::DocumentWatch {
  DocumentWatch(int fd, std::string file) : fd(fd), file(std::move(file)) {}
  ~DocumentWatch() {
    if (fd >= 0) close(fd);
  }
  DocumentWatch(const DocumentWatch&) = delete;
  DocumentWatch& operator=(const DocumentWatch&) = delete;
  std::mutex mutex;
  int fd;
  const std::string file;  // the document's host path
  bool taken = false;
};

bool Opening::DocumentTaken() const {
  if (!document_) return false;
  std::lock_guard<std::mutex> guard(document_->mutex);
  while (!document_->taken && document_->fd >= 0) {
    alignas(inotify_event) char events[4096];
    const ssize_t n = read(document_->fd, events, sizeof events);
    if (n <= 0) break;
    for (ssize_t at = 0; at + ssize_t(sizeof(inotify_event)) <= n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(events + at);
      // A lost event (the queue overflowed) was an open as well.
      if (event->mask & (IN_OPEN | IN_Q_OVERFLOW)) document_->taken = true;
      at += ssize_t(sizeof(inotify_event) + event->len);
    }
  }
  if (document_->taken && document_->fd >= 0) {
    close(document_->fd);
    document_->fd = -1;
  }
  return document_->taken;
}

bool Opening::OfficeBusy() const { return OfficeAtWork(document_ ? document_->file : std::string()); }

namespace {

struct ObserverSlot {
  std::mutex mutex;
  OpenObserver observer;
};

ObserverSlot& TheObserver() {
  static ObserverSlot slot;
  return slot;
}

// The observer is called outside the lock: it may open again itself.
void TellObserver(std::u16string_view target, std::u16string_view verb) {
  OpenObserver observer;
  {
    ObserverSlot& slot = TheObserver();
    std::lock_guard<std::mutex> guard(slot.mutex);
    observer = slot.observer;
  }
  if (observer) observer(target, verb);
}

// The host file of a document to open; none when no regular file is there.
std::optional<std::filesystem::path> DocumentFile(std::u16string_view target) {
  std::optional<std::filesystem::path> host = fs::ToHost(target);
  std::error_code ec;
  if (!host || !std::filesystem::is_regular_file(*host, ec)) return std::nullopt;
  return host;
}

bool IsAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

// As the programs started from here see it: a headless run names its own.
std::vector<std::u16string> ConfiguredOpener() {
  if (const std::optional<std::string> configured = proc::ChildVariable("BX41_OPENER")) {
    return proc::SplitArguments(text::FromUtf8(*configured));
  }
  return {};
}

namespace sfs = std::filesystem;

// The program file of a name on the started programs' PATH; empty if none.
std::string FindProgram(const std::string& name) {
  const std::string path = proc::ChildVariable("PATH").value_or("/usr/local/bin:/usr/bin:/bin");
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find(':', start);
    if (end == std::string::npos) end = path.size();
    const std::string dir = path.substr(start, end - start);
    std::error_code ec;
    const sfs::path file = sfs::path(dir) / name;
    if (!dir.empty() && dir[0] == '/' && sfs::is_regular_file(file, ec) && access(file.c_str(), X_OK) == 0) {
      return file.string();
    }
    start = end + 1;
  }
  return {};
}

// The MIME type of an office document by its extension; empty for others.
std::string OfficeType(const sfs::path& file) {
  std::string ext = file.extension().string();
  for (char& c : ext) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  if (ext == ".ods") return "application/vnd.oasis.opendocument.spreadsheet";
  if (ext == ".xls") return "application/vnd.ms-excel";
  if (ext == ".xlsx") return "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";
  return {};
}

// The folders xdg-open looks in for desktop entries.
std::vector<sfs::path> ApplicationFolders() {
  std::vector<sfs::path> folders;
  if (const std::optional<std::string> home = proc::ChildVariable("XDG_DATA_HOME"); home && !home->empty()) {
    folders.emplace_back(sfs::path(*home) / "applications");
  } else if (const std::optional<std::string> user = proc::ChildVariable("HOME"); user && !user->empty()) {
    folders.emplace_back(sfs::path(*user) / ".local/share/applications");
  }
  std::string dirs = proc::ChildVariable("XDG_DATA_DIRS").value_or("");
  if (dirs.empty()) dirs = "/usr/local/share:/usr/share";
  size_t start = 0;
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    if (end > start) folders.emplace_back(sfs::path(dirs.substr(start, end - start)) / "applications");
    start = end + 1;
  }
  return folders;
}

// True when a desktop entry says it opens `type` (its MimeType line).
bool DesktopEntryOpens(const sfs::path& entry, const std::string& type) {
  std::ifstream in(entry);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("MimeType=", 0) != 0) continue;
    const std::string list = ";" + line.substr(9) + ";";
    if (list.find(";" + type + ";") != std::string::npos) return true;
  }
  return false;
}

// True when xdg-open has an application for `type`: without one it starts,
// finds nothing and the person is told nothing.
bool HasDesktopHandler(const std::string& type) {
  for (const sfs::path& folder : ApplicationFolders()) {
    std::error_code ec;
    sfs::recursive_directory_iterator it(folder, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
      if (it->path().extension() == ".desktop" && DesktopEntryOpens(it->path(), type)) return true;
    }
  }
  return false;
}

// The office suite's own program where it can show a window: the no-GUI
// build has no window plug-in beside it and fails once started.
std::string OfficeProgram() {
  for (const char* name : {"libreoffice", "soffice"}) {
    const std::string program = FindProgram(name);
    if (program.empty()) continue;
    std::error_code ec;
    const sfs::path folder = sfs::canonical(program, ec).parent_path();
    if (ec) continue;
    for (sfs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
      if (it->path().filename().string().rfind("libvclplug_", 0) == 0) return program;
    }
  }
  return {};
}

// The command that opens a file: the configured one, else xdg-open, and for
// an office document the office suite itself where xdg-open knows no
// application for it. Empty when nothing can open it.
std::vector<std::u16string> FileOpener(const sfs::path& file) {
  if (std::vector<std::u16string> configured = ConfiguredOpener(); !configured.empty()) return configured;
  const std::string xdgOpen = FindProgram("xdg-open");
  const std::string type = OfficeType(file);
  if (type.empty()) return xdgOpen.empty() ? std::vector<std::u16string>{} : std::vector{text::FromUtf8(xdgOpen)};
  if (!xdgOpen.empty() && HasDesktopHandler(type)) return {text::FromUtf8(xdgOpen)};
  if (const std::string office = OfficeProgram(); !office.empty()) return {text::FromUtf8(office)};
  return {};
}

// The command that opens an office document as a new document of its own:
// the configured opener, else the office suite's program with "-n" and a
// Japanese interface, else what FileOpener gives (the file itself).
// `isOffice` tells whether it is the office's program (or the configured
// opener): xdg-open reads the file itself to find its type.
std::vector<std::u16string> NewDocumentOpener(const sfs::path& file, bool* isOffice) {
  *isOffice = true;
  if (std::vector<std::u16string> configured = ConfiguredOpener(); !configured.empty()) return configured;
  std::vector<std::u16string> argv;
  std::error_code ec;
  const std::string env = sfs::exists("/usr/bin/env", ec) ? "/usr/bin/env" : FindProgram("env");
  std::vector<std::u16string> office;
  if (!OfficeType(file).empty()) {
    if (const std::string program = OfficeProgram(); !program.empty()) office = {text::FromUtf8(program), u"-n"};
  }
  if (office.empty()) {
    *isOffice = false;
    office = FileOpener(file);
  }
  if (office.empty()) return {};
  // env would take a program path holding "=" for an assignment.
  if (!env.empty() && text::ToUtf8(office.front()).find('=') == std::string::npos) {
    argv = {text::FromUtf8(env), u"-u", u"LC_ALL"};
    for (const std::string& v : JapaneseInterfaceVariables()) argv.push_back(text::FromUtf8(v));
  }
  argv.insert(argv.end(), office.begin(), office.end());
  return argv;
}

char16_t AsciiLower(char16_t c) { return c >= u'A' && c <= u'Z' ? c - u'A' + u'a' : c; }

bool StartsWithIgnoringCase(std::u16string_view text, std::u16string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (AsciiLower(text[i]) != prefix[i]) return false;
  }
  return true;
}

// Starts the opener and waits for it a short while on a thread of its own,
// which stays behind to reap an opener that keeps running. An opener that
// gives up at once (no program for the address) would otherwise leave the
// person with nothing on the screen and no word of it. A caller that
// watches the opening sees that itself, and does not wait here: its window
// keeps being drawn meanwhile.
int StartOpener(const std::vector<std::u16string>& argv, Opening* opening = nullptr) {
  auto end = std::make_shared<Opening::State>();
  if (opening) opening->Watch(end);
  try {
    std::thread([end, argv] {
      const int code = proc::StartCommand(proc::LaunchMode::Wait, argv);
      std::lock_guard<std::mutex> guard(end->mutex);
      end->done = true;
      end->code = code;
      end->ended.notify_all();
    }).detach();
  } catch (const std::system_error&) {
    // No thread to watch with: started unwatched, as before.
    const int code = proc::StartCommand(proc::LaunchMode::NoWait, argv) == 0 ? 0 : kCannotOpen;
    std::lock_guard<std::mutex> guard(end->mutex);
    end->done = true;
    end->code = code;
    return code;
  }
  if (opening) return 0;
  std::unique_lock<std::mutex> lock(end->mutex);
  if (!end->ended.wait_for(lock, std::chrono::milliseconds(kOpenerSettleMs), [&] { return end->done; })) return 0;
  return end->code == 0 ? 0 : kCannotOpen;
}

}  // namespace

bool IsOpenableAddress(std::u16string_view target) {
  return StartsWithIgnoringCase(target, u"http://") || StartsWithIgnoringCase(target, u"https://");
}

bool IsWebAddress(std::u16string_view target) {
  // "D:\x" has a one-letter "scheme": a drive, not an address.
  size_t i = 0;
  while (i < target.size() && (IsAsciiLetter(target[i]) ||
                               (i > 0 && ((target[i] >= u'0' && target[i] <= u'9') ||
                                          target[i] == u'+' || target[i] == u'-' ||
                                          target[i] == u'.')))) {
    ++i;
  }
  return i >= 2 && i < target.size() && target[i] == u':';
}

int Open(std::u16string_view target, std::u16string_view verb) {
  TellObserver(target, verb);
  if (target.empty()) return kNotFound;
  std::u16string argument;
  std::vector<std::u16string> argv;
  if (IsWebAddress(target)) {
    // Another scheme would hand the opener whatever it does with it (a
    // file:, a custom handler): only web pages are opened.
    if (!IsOpenableAddress(target)) return kRefusedAddress;
    argument = target;
    argv = ConfiguredOpener();
    if (argv.empty()) argv = {u"xdg-open"};
  } else {
    // A resolved path is absolute, so it can never pass for an option.
    const std::optional<std::filesystem::path> host = DocumentFile(target);
    if (!host) return kNotFound;
    argument = text::FromUtf8(host->string());
    argv = FileOpener(*host);
    if (argv.empty()) return kCannotOpen;
  }
  argv.push_back(std::move(argument));
  return StartOpener(argv);
}

std::vector<std::string> JapaneseInterfaceVariables() {
  std::vector<std::string> vars;
  // The office reads its interface language from LC_ALL, else LC_MESSAGES,
  // else LANG (not LANGUAGE), and needs no generated locale for it.
  const std::string all = proc::ChildVariable("LC_ALL").value_or("");
  if (!all.empty()) {
    for (const char* name : {"LANG", "LC_CTYPE", "LC_NUMERIC", "LC_TIME", "LC_COLLATE", "LC_MONETARY", "LC_PAPER",
                             "LC_NAME", "LC_ADDRESS", "LC_TELEPHONE", "LC_MEASUREMENT", "LC_IDENTIFICATION"})
      vars.push_back(std::string(name) + "=" + all);
  }
  vars.push_back("LC_MESSAGES=ja_JP.UTF-8");
  return vars;
}

int OpenAsNewDocument(std::u16string_view target, std::u16string_view verb, Opening* opening) {
  if (opening) *opening = Opening();
  TellObserver(target, verb);
  if (target.empty()) return kNotFound;
  if (IsWebAddress(target)) return kRefusedAddress;
  const std::optional<std::filesystem::path> host = DocumentFile(target);
  if (!host) return kNotFound;
  bool office = false;
  std::vector<std::u16string> argv = NewDocumentOpener(*host, &office);
  if (argv.empty()) return kCannotOpen;
  // Watched from before the start, so that no open of the office is missed;
  // without a watch (the system's limit reached) the caller waits as before.
  if (opening && office) {
    const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd >= 0 && inotify_add_watch(fd, host->c_str(), IN_OPEN) >= 0) {
      // As the office's open file names it: every link resolved.
      std::error_code ec;
      const std::filesystem::path real = std::filesystem::canonical(*host, ec);
      opening->WatchDocument(std::make_shared<Opening::DocumentWatch>(fd, (ec ? *host : real).string()));
    } else if (fd >= 0) {
      close(fd);
    }
  }
  argv.push_back(text::FromUtf8(host->string()));
  return StartOpener(argv, opening);
}

void SetOpenObserver(OpenObserver observer) {
  ObserverSlot& slot = TheObserver();
  std::lock_guard<std::mutex> guard(slot.mutex);
  slot.observer = std::move(observer);
}

}  // namespace shell

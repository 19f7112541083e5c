#include "platform/fs/resolve.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <system_error>

#include "platform/fs/host_file.h"
#include "platform/fs/name_match.h"
#include "platform/text/unicode.h"

namespace fs {
namespace {

namespace stdfs = std::filesystem;

std::vector<std::u16string_view> SplitRaw(std::u16string_view s) {
  std::vector<std::u16string_view> out;
  size_t start = 0;
  for (size_t i = 0; i <= s.size(); ++i) {
    if (i == s.size() || IsSep(s[i])) {
      out.push_back(s.substr(start, i - start));
      start = i + 1;
    }
  }
  return out;
}

// Applies components to `parts`; ".." never climbs above the root.
void Apply(std::u16string_view rest, std::vector<std::u16string>& parts) {
  for (std::u16string_view c : SplitRaw(rest)) {
    if (c.empty() || c == u".") continue;
    if (c == u"..") {
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.emplace_back(c);
  }
}

struct Cwd {
  const DriveRoot* root = nullptr;
  std::vector<std::u16string> parts;
};

Cwd FindCurrent(const DriveMap& map, const stdfs::path& here) {
  Cwd cwd;
  cwd.root = map.Holding(here);
  if (cwd.root == nullptr) return cwd;
  std::error_code ec;
  stdfs::path folder = stdfs::weakly_canonical(cwd.root->folder, ec);
  if (ec) folder = cwd.root->folder;
  stdfs::path rel = here.lexically_relative(folder);
  for (const stdfs::path& c : rel) {
    std::string s = c.native();
    if (s.empty() || s == ".") continue;
    cwd.parts.push_back(text::FromUtf8(s));
  }
  return cwd;
}

// Finding the drive of the current directory walks every root through the
// file system; the answer is kept until the directory or the map changes.
// Maps are never freed (see drive_map.cpp), so the pointer names one.
struct CwdCache {
  const DriveMap* map = nullptr;
  std::string here;
  Cwd cwd;
};

Cwd CurrentOn(const DriveMap& map) {
  std::error_code ec;
  stdfs::path here = stdfs::current_path(ec);
  if (ec) return Cwd{};
  thread_local CwdCache cache;
  if (cache.map != &map || cache.here != here.native()) {
    cache.cwd = FindCurrent(map, here);
    cache.map = &map;
    cache.here = here.native();
  }
  return cache.cwd;
}

}  // namespace

bool Present(const stdfs::path& p) {
  struct stat st;
  return ::lstat(p.c_str(), &st) == 0;
}

bool Resolved::RootPresent() const {
  std::error_code ec;
  return root != nullptr && stdfs::is_directory(root->folder, ec);
}

stdfs::path MatchChild(const stdfs::path& dir, std::u16string_view name) {
  const std::string spelled = text::ToUtf8(name);
  if (Present(dir / spelled)) return dir / spelled;
  // Only the spelling itself could match, and it is not there.
  if (CaseFreeName(name)) return dir / spelled;
  std::error_code ec;
  std::string best;
  for (stdfs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string entry = it->path().filename().native();
    if (!SameName(text::FromUtf8(entry), name)) continue;
    // Two names differing only in case can coexist here; pick one steadily.
    if (best.empty() || entry < best) best = entry;
  }
  return dir / (best.empty() ? spelled : best);
}

std::optional<Resolved> Resolve(std::u16string_view win) {
  Looked looked;
  return Resolve(win, looked);
}

std::optional<Resolved> Resolve(std::u16string_view win, Looked& looked) {
  looked.found = false;
  // A NUL would cut the host path short at the system call.
  // An empty path names nothing, as on Windows.
  if (win.empty() || win.find(u'\0') != std::u16string_view::npos) return std::nullopt;
  Resolved r;
  r.map = DrivesSnapshot();
  const DriveMap& map = *r.map;
  std::u16string_view rest;

  if (win.size() >= 2 && IsSep(win[0]) && IsSep(win[1])) {
    std::vector<std::u16string_view> raw = SplitRaw(win.substr(2));
    if (raw.size() < 2 || raw[0].empty() || raw[1].empty()) return std::nullopt;
    std::u16string name = u"\\\\";
    name.append(raw[0]);
    name += u'\\';
    name.append(raw[1]);
    r.root = map.Find(name);
    size_t used = 2 + raw[0].size() + 1 + raw[1].size();
    rest = win.substr(std::min(used, win.size()));
  } else if (win.size() >= 2 && IsDriveLetter(win[0]) && win[1] == u':') {
    r.root = map.Find(win.substr(0, 2));
    rest = win.substr(2);
    if (r.root != nullptr && (rest.empty() || !IsSep(rest[0]))) {
      // "D:name" is relative to the current directory when D: holds it.
      Cwd cwd = CurrentOn(map);
      if (cwd.root == r.root) r.parts = std::move(cwd.parts);
    }
  } else {
    Cwd cwd = CurrentOn(map);
    r.root = cwd.root;
    if (win.empty() || !IsSep(win[0])) r.parts = std::move(cwd.parts);
    rest = win;
  }
  if (r.root == nullptr) return std::nullopt;
  Apply(rest, r.parts);

  r.host = r.root->folder;
  // Spelled as on the drive, the path needs no folder to be searched.
  stdfs::path spelled = r.root->folder;
  for (const std::u16string& part : r.parts) spelled /= text::ToUtf8(part);
  if (!r.parts.empty() && ::lstat(spelled.c_str(), &looked.st) == 0) {
    // A link is looked at through; a dangling one is still the path.
    looked.found = !S_ISLNK(looked.st.st_mode) || ::stat(spelled.c_str(), &looked.st) == 0;
    r.host = std::move(spelled);
    return r;
  }
  // Names after the last one with case need no search: when the folder
  // before them is there as spelled, so is the whole path, or nothing.
  size_t cased = r.parts.size();
  while (cased > 0 && CaseFreeName(r.parts[cased - 1])) --cased;
  if (cased < r.parts.size()) {
    stdfs::path prefix = r.root->folder;
    for (size_t i = 0; i < cased; ++i) prefix /= text::ToUtf8(r.parts[i]);
    struct stat st;
    if (::stat(prefix.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
      r.host = std::move(spelled);
      return r;
    }
  }
  bool found = true;
  for (const std::u16string& part : r.parts) {
    if (found) {
      r.host = MatchChild(r.host, part);
      found = Present(r.host);
    } else {
      r.host /= text::ToUtf8(part);
    }
  }
  return r;
}

const stdfs::path* ResolveFile(std::u16string_view win, ResolveMemo& memo, Looked& looked) {
  looked.found = false;
  const std::shared_ptr<const DriveMap> map = DrivesSnapshot();
  // The folder is asked for at each call: whoever changes it (our calls,
  // std::filesystem, Qt), a root-relative path follows it at once.
  char buf[PATH_MAX];
  const char* cwd = ::getcwd(buf, sizeof buf);
  if (cwd != nullptr && memo.kept && memo.map == map.get() && memo.cwd == cwd && memo.win == win &&
      ::stat(memo.host.c_str(), &looked.st) == 0) {
    looked.found = true;
    return &memo.host;
  }
  memo.kept = false;
  std::optional<Resolved> r = Resolve(win, looked);
  if (!r) return nullptr;
  memo.host = std::move(r->host);
  // Only a path found as spelled is kept: a name matched without regard to
  // case may be met by one spelled exactly later.
  if (looked.found && cwd != nullptr) {
    memo.win = win;
    memo.map = r->map.get();
    memo.cwd = cwd;
    memo.kept = true;
  }
  return &memo.host;
}

std::optional<std::filesystem::path> ToHost(std::u16string_view winPath) {
  std::optional<Resolved> r = Resolve(winPath);
  if (!r) return std::nullopt;
  return r->host;
}

std::u16string CurrentDirectory() {
  std::shared_ptr<const DriveMap> map = DrivesSnapshot();
  Cwd cwd = CurrentOn(*map);
  if (cwd.root == nullptr) return {};
  std::u16string out = cwd.root->name;
  if (cwd.parts.empty()) out += u'\\';
  for (const std::u16string& p : cwd.parts) {
    out += u'\\';
    out += p;
  }
  return out;
}

int SetCurrentDirectory(std::u16string_view winPath) {
  std::optional<Resolved> r = Resolve(winPath);
  if (!r) return -1;
  std::error_code ec;
  if (!stdfs::is_directory(r->host, ec)) return -1;
  return ::chdir(r->host.c_str()) == 0 ? 0 : -1;
}

std::u16string CurrentDrive() {
  std::shared_ptr<const DriveMap> map = DrivesSnapshot();
  Cwd cwd = CurrentOn(*map);
  return cwd.root == nullptr ? std::u16string() : cwd.root->name;
}

}  // namespace fs

/*
 * Translates between drive or share names and host folders. A map file's text runs through Parse,
 * which hands each usable line to Add; names are brought to one form by CanonicalRootName on the
 * way in and again on lookup. The live map is the last entry of a history guarded by one mutex:
 * DrivesSnapshot loads it from the environment on first use, unless SetDrives has put one there
 * before. Find goes from a name to its folder, while Holding and FromHost go from a host path back
 * to a drive path.
 */
#include "platform/fs/drive_map.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <system_error>

#include "platform/fs/name_match.h"
#include "platform/fs/resolve.h"
#include "platform/text/unicode.h"

namespace fs {
namespace {

namespace stdfs = std::filesystem;

// CR counts as blank, so a map file with CR LF line ends reads the same as one with LF.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// "d:", "D:\" -> "D:"; "//srv/share/" -> "\\srv\share"; empty when the text
// names no root.
std::u16string CanonicalRootName(std::u16string_view name) {
  while (name.size() > 2 && IsSep(name.back())) name.remove_suffix(1);
  if (name.size() == 2 && IsDriveLetter(name[0]) && name[1] == u':') {
    char16_t letter = name[0];
    if (letter >= u'a') letter = letter - 0x20;
    return std::u16string{letter, u':'};
  }
  // Five characters are the least a share can have: two separators, one for the server, one
  // separator and one for the share.
  if (name.size() < 5 || !IsSep(name[0]) || !IsSep(name[1])) return {};
  std::u16string_view rest = name.substr(2);
  size_t sep = 0;
  while (sep < rest.size() && !IsSep(rest[sep])) ++sep;
  if (sep == 0 || sep + 1 >= rest.size()) return {};
  std::u16string_view server = rest.substr(0, sep);
  std::u16string_view share = rest.substr(sep + 1);
  for (char16_t c : share) {
    // "\\srv\share\sub" is a folder below a share and not a root, so it is refused.
    if (IsSep(c)) return {};
  }
  std::u16string out = u"\\\\";
  out.append(server);
  out += u'\\';
  out.append(share);
  return out;
}

stdfs::path CleanFolder(stdfs::path folder) {
  folder = folder.lexically_normal();
  // Normalizing keeps a trailing slash. It is stripped here, except from "/" itself.
  std::string s = folder.native();
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return stdfs::path(s);
}

stdfs::path Canonical(const stdfs::path& p) {
  std::error_code ec;
  // Resolves links in the part of the path that exists, so it also serves for a file not yet
  // created.
  stdfs::path c = stdfs::weakly_canonical(p, ec);
  return ec ? p.lexically_normal() : c;
}

// Component-wise "inner lies in outer (or is it)"; the depth, or -1.
int Depth(const stdfs::path& outer, const stdfs::path& inner) {
  // Comparing whole components keeps "/mnt/a" from holding "/mnt/ab". The root counts as one, so
  // "/mnt/a" has depth 3.
  auto o = outer.begin(), i = inner.begin();
  int depth = 0;
  for (; o != outer.end(); ++o, ++i) {
    if (o->empty()) continue;  // a trailing separator
    if (i == inner.end() || *o != *i) return -1;
    ++depth;
  }
  return depth;
}

std::mutex& MapMutex() {
  static std::mutex m;
  return m;
}

// The live map and every map handed out before it: references returned by
// Drives() stay valid for the life of the process.
std::vector<std::shared_ptr<const DriveMap>>& MapHistory() {
  static std::vector<std::shared_ptr<const DriveMap>> maps;
  return maps;
}

}  // namespace

DriveMap DriveMap::Parse(std::string_view utf8) {
  DriveMap map;
  if (utf8.substr(0, 3) == "\xEF\xBB\xBF") utf8.remove_prefix(3);  // an editor's BOM
  size_t start = 0;
  // At the last line `end` equals the size and `start` becomes one more, which ends the loop even
  // without a final newline.
  while (start <= utf8.size()) {
    size_t end = utf8.find('\n', start);
    if (end == std::string_view::npos) end = utf8.size();
    std::string_view line = utf8.substr(start, end - start);
    start = end + 1;
    while (!line.empty() && IsBlank(line.front())) line.remove_prefix(1);
    while (!line.empty() && IsBlank(line.back())) line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    size_t gap = 0;
    while (gap < line.size() && !IsBlank(line[gap])) ++gap;
    // The name ends at the first blank, but the folder is the whole rest of the line, so "D:
    // /srv/my data" keeps its space.
    std::string_view name = line.substr(0, gap);
    std::string_view folder = line.substr(gap);
    while (!folder.empty() && IsBlank(folder.front())) folder.remove_prefix(1);
    // Lines with a relative folder or an unusable name are skipped without a message; the other
    // lines still count.
    if (folder.empty() || folder.front() != '/') continue;
    std::u16string root = CanonicalRootName(text::FromUtf8(name));
    if (root.empty()) continue;
    map.Add(root, stdfs::path(std::string(folder)));
  }
  return map;
}

stdfs::path UserDriveMapFile(const stdfs::path& home) { return home / ".config" / "bx41" / "drives"; }

stdfs::path DriveMapFile() {
  // A variable that is set but empty is treated as unset. Without either variable the path is
  // empty and FromEnvironment returns a map with no drives.
  if (const char* env = std::getenv("BX41_DRIVES"); env != nullptr && *env != '\0') return env;
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return UserDriveMapFile(home);
  return {};
}

DriveMap DriveMap::FromEnvironment() {
  const stdfs::path file = DriveMapFile();
  if (file.empty()) return DriveMap();
  std::ifstream in(file, std::ios::binary);
  if (!in) return DriveMap();
  std::ostringstream text;
  text << in.rdbuf();
  return Parse(text.str());
}

void DriveMap::Add(std::u16string_view name, std::filesystem::path folder) {
  std::u16string root = CanonicalRootName(name);
  if (root.empty()) return;
  folder = CleanFolder(std::move(folder));
  for (DriveRoot& r : roots_) {
    if (SameName(r.name, root)) {  // a later line wins
      r.folder = std::move(folder);
      return;
    }
  }
  roots_.push_back(DriveRoot{std::move(root), std::move(folder)});
}

// The pointer leads into `roots_`, so a later Add on the same map can invalidate it.
const DriveRoot* DriveMap::Find(std::u16string_view name) const {
  std::u16string root = CanonicalRootName(name);
  if (root.empty()) return nullptr;
  for (const DriveRoot& r : roots_) {
    if (SameName(r.name, root)) return &r;
  }
  return nullptr;
}

const DriveRoot* DriveMap::Holding(const std::filesystem::path& host) const {
  const stdfs::path inner = Canonical(host);
  const DriveRoot* best = nullptr;
  int bestDepth = -1;
  for (const DriveRoot& r : roots_) {
    int d = Depth(Canonical(r.folder), inner);
    // The deepest root wins: with C: at /srv and D: at /srv/d, the file /srv/d/x belongs to D: (3
    // against 2). On a tie the root added first stays.
    if (d > bestDepth) {
      best = &r;
      bestDepth = d;
    }
  }
  return best;
}

std::u16string FromHost(const std::filesystem::path& host) {
  // The snapshot is held for the whole call, because `root` points into it.
  std::shared_ptr<const DriveMap> map = DrivesSnapshot();
  const DriveRoot* root = map->Holding(host);
  if (root == nullptr) return {};
  const stdfs::path rel = Canonical(host).lexically_relative(Canonical(root->folder));
  std::u16string out = root->name;
  for (const stdfs::path& c : rel) {
    const std::string part = c.native();
    if (part.empty() || part == ".") continue;
    // On Windows "\" and ":" cannot be in a name: "..\..\x.csv" as one
    // host name would read as another path on the drive.
    if (part.find_first_of("\\:") != std::string::npos) return {};
    out += u'\\';
    out += text::FromUtf8(part);
  }
  // The drive's own folder becomes "D:\" and not the bare "D:".
  if (out == root->name) out += u'\\';
  return out;
}

std::shared_ptr<const DriveMap> DrivesSnapshot() {
  std::lock_guard<std::mutex> lock(MapMutex());
  auto& maps = MapHistory();
  if (maps.empty()) {
    // Loaded under the lock, so threads that arrive together at the first use share one map.
    maps.push_back(std::make_shared<const DriveMap>(DriveMap::FromEnvironment()));
  }
  return maps.back();
}

const DriveMap& Drives() { return *DrivesSnapshot(); }

void SetDrives(DriveMap map) {
  std::lock_guard<std::mutex> lock(MapMutex());
  // A published map is const and is never altered, so readers need the lock just to fetch it; a
  // change means a new entry.
  MapHistory().push_back(std::make_shared<const DriveMap>(std::move(map)));
}

}  // namespace fs

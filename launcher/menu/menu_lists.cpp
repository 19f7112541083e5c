/*
 * Fetches the menu and download lists from the web server, tests their form, and parses local or
 * fetched lines into headers, fields and addresses. Downloads pass through FetchLines and a form
 * test before they reach the disk, while FetchMenuList keeps its result in memory. The same line
 * parsers serve the form tests and the later reading, so a list is accepted only if at least one
 * of its lines can be used.
 */
#include "launcher/menu/menu_lists.h"

#include "platform/fs/files.h"
#include "platform/text/c_number.h"
#include "platform/text/comma_text.h"
#include "platform/text/search.h"
#include "runtime/web/build_check.h"
#include "runtime/web/http_text.h"

namespace launcher::menu {
namespace {

bool Is2xx(int32_t status) { return status >= 200 && status < 300; }

// The fetched text as lines, or none for a failed or non-2xx answer.
bool FetchLines(std::u16string_view path, runtime::HttpTextVariant variant, text::StringList& lines) {
  lines.Clear();
  runtime::HttpTextResult r = runtime::HttpGetTextWithStatus(runtime::WebServerBase() + std::u16string(path), variant);
  if (r.error != 0 || !Is2xx(r.status)) return false;
  lines.SetText(r.text);
  return true;
}

// The form is tested before the save, so an error page sent with status 200 does not replace the
// local list. A failed fetch, a wrong form and a failed save all give -1.
int32_t DownloadList(std::u16string_view path, std::u16string_view file, bool (*looksRight)(const text::StringList&)) {
  text::StringList lines;
  if (!FetchLines(path, runtime::HttpTextVariant::kLists, lines) || !looksRight(lines)) return -1;
  return fs::SaveStringList(file, lines) == fs::kOk ? 0 : -1;
}

// "scheme://authority" of an address, lower case; empty when it has none.
std::u16string Origin(std::u16string_view address) {
  const size_t sep = address.find(u"://");
  if (sep == std::u16string_view::npos) return {};
  const size_t end = address.find_first_of(u"/?#\\", sep + 3);
  return text::LowerAscii(address.substr(0, end == std::u16string_view::npos ? address.size() : end));
}

}  // namespace

MenuListHeader HeaderOf(std::u16string_view line) {
  MenuListHeader h;
  const std::vector<std::u16string> f = text::SplitCommaText(line);
  if (f.size() == 1) {
    h.date = f[0];
  } else if (f.size() >= 2) {
    h.release = f[0];
    h.date = f[1];
  }
  return h;
}

std::vector<std::u16string> MenuLineFields(std::u16string_view line) {
  std::vector<std::u16string> f = text::SplitCommaText(line);
  if (f.size() < 5) return {};
  // Callers index fields 0 to 7 without looking at the size, so short lines are padded here;
  // fields beyond the eighth are kept.
  if (f.size() < 8) f.resize(8);
  return f;
}

std::u16string_view StateOfMark(std::u16string_view mark) {
  if (mark == u"+" || mark == u"/") return kInstalled;
  if (mark == u"-") return kWithheld;
  if (mark == u"*") return kNotInstalled;
  return {};
}

int32_t ReadMenuListHeader(text::StringList& list, MenuListHeader& header) {
  list.Clear();
  if (!fs::FileExists(kMenuListFile) || fs::LoadStringList(kMenuListFile, list) != fs::kOk) {
    list.Clear();
    return -1;
  }
  header = HeaderOf(list.Count() > 0 ? std::u16string_view(list[0]) : std::u16string_view());
  return 0;
}

std::u16string GetInstalledRelease(std::u16string_view listRelease) {
  std::u16string line;
  if (fs::ReadFirstLine(kReleaseFile, line) == 1) return line;
  return std::u16string(listRelease);
}

std::u16string InstalledReleaseText() {
  std::u16string line;
  // An empty first line counts as no release here, whereas GetInstalledRelease passes it on as it
  // is.
  if (fs::ReadFirstLine(kReleaseFile, line) == 1 && !line.empty()) return line;
  return std::u16string(kNoReleaseText);
}

bool ParseDownloadLine(std::u16string_view line, DownloadLine& out) {
  const std::vector<std::u16string> f = text::SplitCommaText(line);
  if (f.size() != 4) return false;
  const int32_t menu = text::ToIntC(f[0]);
  // LoadUrlList uses the menu number as an index into its 200 entries, so this range also keeps
  // that access in bounds.
  if (menu < 1 || menu > 66) return false;
  out = {menu, f[3]};
  return true;
}

bool LooksLikeMenuList(const text::StringList& lines) {
  if (lines.Count() < 2 || text::SplitCommaText(lines[0]).empty()) return false;
  for (int i = 1; i < lines.Count(); ++i)
    if (!MenuLineFields(lines[i]).empty()) return true;
  return false;
}

bool LooksLikeDownloadList(const text::StringList& lines) {
  DownloadLine d;
  for (const std::u16string& line : lines.Lines())
    if (ParseDownloadLine(line, d)) return true;
  return false;
}

int32_t DownloadMenuList() { return DownloadList(kMenuListPath, kMenuListFile, &LooksLikeMenuList); }
int32_t DownloadMenuUrls() { return DownloadList(kDownloadListPath, kDownloadListFile, &LooksLikeDownloadList); }

int32_t FetchMenuList(bool webCommunicationDisabled, text::StringList& list) {
  list.Clear();
  if (webCommunicationDisabled) return -1;
  if (!FetchLines(kMenuListPath, runtime::HttpTextVariant::kMemoryList, list) || !LooksLikeMenuList(list)) {
    // A fetched text of the wrong form is still in the list at this point, so it is cleared for
    // the caller.
    list.Clear();
    return 0;
  }
  return 1;
}

int32_t LoadUrlList(UrlTable& urls, bool fetchWhenMissing) {
  urls.fill({});
  if (fetchWhenMissing && !fs::FileExists(kDownloadListFile)) DownloadMenuUrls();
  text::StringList lines;
  if (!fs::FileExists(kDownloadListFile) || fs::LoadStringList(kDownloadListFile, lines) != fs::kOk) return -1;
  int32_t valid = 0;
  DownloadLine d;
  for (const std::u16string& line : lines.Lines()) {
    if (!ParseDownloadLine(line, d)) continue;
    // A later line for the same menu replaces the earlier address, yet both are counted: two lines
    // for menu 5 give a result of 2 and one address.
    urls[size_t(d.menu)] = d.address;
    ++valid;
  }
  return valid;
}

bool IsPlainFileName(std::u16string_view name) {
  if (name.empty() || name == u"." || name == u"..") return false;
  for (char16_t c : name)
    if (c == u'\\' || c == u'/' || c == u':' || c < u' ') return false;
  return true;
}

bool IsMakerAddress(std::u16string_view address) {
  for (char16_t c : address)
    if (c <= u' ' || c == 0x7F) return false;
  const std::u16string origin = Origin(address);
  if (origin.rfind(u"http://", 0) != 0 && origin.rfind(u"https://", 0) != 0) return false;
  // A user part ("maker@elsewhere") would name another host.
  if (origin.find(u'@') != std::u16string::npos) return false;
  const std::u16string maker = Origin(runtime::WebServerBase());
  auto authority = [](const std::u16string& o) { return o.substr(o.find(u"://") + 3); };
  // Schemes are left out of the comparison, so http and https on the same host both pass, but
  // host:8080 does not match host. The empty test on maker must come first: without "://" the
  // lambda's substr would start past the end of an empty string and throw.
  return !maker.empty() && authority(origin) == authority(maker) && !authority(origin).empty();
}

}  // namespace launcher::menu

/*
 * Loads and saves two small settings files: the per-item switches and the three build options.
 * Both savers build the whole text in memory and then call CheckRewritable, so a refusal returns
 * before anything is written. The item loader splits lines at commas, while the options are read
 * by character position, so their writer must keep each flag one character wide.
 */
#include "maintenance/index/index_settings.h"

#include <string>

#include "platform/fs/files.h"
#include "platform/text/codec.h"
#include "platform/text/comma_text.h"
#include "platform/text/search.h"
#include "platform/text/string_list.h"
#include "runtime/files/file_rewrite.h"

namespace maintenance::index {
namespace {

// The leading decimal digits of a text, 0 when there are none.
int SettingNumber(std::u16string_view s) {
  int64_t value = 0;
  for (char16_t c : s) {
    if (c < u'0' || c > u'9') break;
    value = value * 10 + (c - u'0');
    if (value > 1000000000) break;  // far past every item number
  }
  return static_cast<int>(value);
}

}  // namespace

int LoadIndexItemSettings(IndexItems& items) {
  if (!fs::FileExists(kIndexItemSettingsFile)) return 0;
  text::StringList lines;
  // A damaged file would turn every item off: the items stay as they are.
  if (const int rc = runtime::LoadForRewrite(kIndexItemSettingsFile, lines); rc < 0) return rc;
  // Cleared only after a successful load; an item the file does not name ends up off.
  items.on.fill(false);
  for (const std::u16string& line : lines.Lines()) {
    const std::vector<std::u16string> fields = text::SplitCommaText(line);
    if (fields.size() != 2) continue;
    // Set ignores numbers outside 0 to 19, so "25,1" changes nothing; of repeated numbers the last
    // line wins.
    items.Set(SettingNumber(fields[0]), fields[1] == u"1");
  }
  return 0;
}

int SaveIndexItemSettings(const IndexItems& items) {
  std::u16string out;
  for (int n = 0; n < kIndexItemCount; ++n) {
    out += text::IntToText(n) + (items[n] ? u",1\r\n" : u",0\r\n");
  }
  if (const int rc = runtime::CheckRewritable(kIndexItemSettingsFile); rc < 0) return rc;
  return fs::WriteFile(kIndexItemSettingsFile, text::ToCp932(out));
}

IndexBuildFlags ReadIndexBuildFlags() {
  IndexBuildFlags flags;
  text::StringList lines;
  if (fs::LoadStringList(kIndexBuildFlagsFile, lines) < 0 || lines.Count() == 0) return flags;
  const std::u16string& line = lines[0];
  // Positions count from 1, and one past the line's end reads as off: "1,0,1" gives on, off, on,
  // while "1" sets only the first.
  auto at = [&](size_t pos) { return line.size() >= pos && line[pos - 1] == u'1'; };
  flags.tankanzi = at(1);
  flags.izitai = at(3);
  flags.minimum = at(5);
  return flags;
}

int WriteIndexBuildFlags(bool tankanzi, bool izitai, bool minimum) {
  // Plain ASCII has the same bytes in CP932, so no conversion is needed.
  std::string line;
  line += tankanzi ? '1' : '0';
  line += ',';
  line += izitai ? '1' : '0';
  line += ',';
  line += minimum ? '1' : '0';
  line += "\r\n";
  if (const int rc = runtime::CheckRewritable(kIndexBuildFlagsFile); rc < 0) return rc;
  return fs::WriteFile(kIndexBuildFlagsFile, line);
}

}  // namespace maintenance::index

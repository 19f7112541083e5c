/*
 * Looks up newer builds in a local list and puts together the server addresses for downloads and
 * lookups. Both server bases go through ServerBaseFrom, so they follow one rule for the
 * environment variable, the fallback and the scheme. The variable is read again on each call.
 */
#include "runtime/web/build_check.h"

#include <cstdlib>

#include "platform/fs/files.h"
#include "platform/text/c_number.h"
#include "platform/text/comma_text.h"
#include "platform/text/string_list.h"
#include "platform/text/unicode.h"

namespace runtime {

int32_t CheckBuildList(int32_t menuId, int32_t buildNumber, bool& newer) {
  newer = false;
  if (!fs::FileExists(kBuildListFile)) return -1;
  text::StringList list;
  if (fs::LoadStringList(kBuildListFile, list) < 0) return -1;
  for (const std::u16string& line : list.Lines()) {
    std::vector<std::u16string> f = text::SplitCommaText(line);
    // "menu,build"; a line of one field is passed over.
    if (f.size() < 2) continue;
    // For menu 3 at build 54 the line "3,55" sets the flag and "3,54" does not. Nothing clears it
    // later, so the order of the lines is free.
    if (text::ToIntC(f[0]) == menuId && text::ToIntC(f[1]) > buildNumber) newer = true;
  }
  return 0;
}

std::u16string WebServerBase() { return ServerBaseFrom("BX41_WEB_HOST", kDefaultWebHost); }
std::u16string NdlHostBase() { return ServerBaseFrom(kNdlHostVariable, kDefaultNdlHost); }

std::u16string ServerBaseFrom(const char* variable, std::u16string_view fallback) {
  const char* env = std::getenv(variable);
  // A variable set to nothing counts as unset.
  std::u16string base = env && *env ? text::FromUtf8(env) : std::u16string(fallback);
  while (!base.empty() && base.back() == u'/') base.pop_back();
  if (base.find(u"://") == std::u16string::npos) base = u"http://" + base;
  return base;
}

std::u16string DownloadAddress(const ProgramProfile& profile) {
  return WebServerBase() + u"/UpdateMenu/" + std::u16string(profile.programFile);
}

std::u16string_view WebStatusText(const ProgramProfile& profile, bool webCommunicationDisabled) {
  return webCommunicationDisabled ? profile.webStatusOff : profile.webStatusOn;
}

}  // namespace runtime

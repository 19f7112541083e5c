#include "runtime/web/build_stamp.h"

#include <algorithm>
#include <fstream>
#include <optional>

#include "platform/fs/name_match.h"
#include "platform/shell/desktop_shortcut.h"
#include "platform/text/c_number.h"
#include "platform/text/codec.h"

namespace runtime {
namespace {

constexpr size_t kBlock = 1024;
// "BBLD1" and its 15 characters; the version text is shorter.
constexpr size_t kLongestStamp = 20;
// "Bld.054 2019/08/11".
constexpr size_t kVersionText = 18;

std::u16string Ascii(std::string_view bytes) { return text::FromCp932(bytes); }

// "BBLDn" + "054,2019/08/11$" at the first occurrence of `mark` only.
bool FindBbld(const std::string& window, std::string_view mark, BuildStampTexts& texts, int32_t& build) {
  const size_t at = window.find(mark);
  if (at == std::string::npos || at + mark.size() + 15 > window.size()) return false;
  const std::string_view s = std::string_view(window).substr(at + mark.size(), 15);
  if (s[3] != ',' || s[14] != '$') return false;
  texts.build = Ascii(s.substr(0, 3));
  texts.date = Ascii(s.substr(4, 10));
  build = text::ToIntC(texts.build);
  return true;
}

// The first "Bld." with a blank as its 8th character. One that the window
// cuts before its date's end waits for the next window, which still holds
// it, unless the file ends there.
bool FindVersionText(const std::string& window, bool fileEnds, BuildStampTexts& texts, int32_t& build) {
  for (size_t at = window.find("Bld."); at != std::string::npos; at = window.find("Bld.", at + 1)) {
    if (!fileEnds && at + kVersionText > window.size()) return false;
    if (at + 7 >= window.size() || window[at + 7] != ' ') continue;
    std::string date = window.substr(at + 8, 10);
    date = date.substr(0, date.find('\n'));
    std::replace(date.begin(), date.end(), '.', '/');
    texts.build = Ascii(std::string_view(window).substr(at + 4, 3));
    texts.date = Ascii(date);
    build = text::ToIntC(texts.build);
    return true;
  }
  return false;
}

}  // namespace

int32_t ScanBuildStamp(const std::filesystem::path& file, BuildStampTexts& texts) {
  texts = {};
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return -1;
  std::ifstream in(file, std::ios::binary);
  if (!in) return -1;
  int32_t build = 0;
  bool found = false;
  std::string window;  // the tail of the block before, then this block
  std::string block(kBlock, '\0');
  while (!found) {
    in.read(block.data(), static_cast<std::streamsize>(kBlock));
    const size_t got = static_cast<size_t>(in.gcount());
    if (window.size() > kLongestStamp - 1) window.erase(0, window.size() - (kLongestStamp - 1));
    window.append(block, 0, got);
    std::replace(window.begin(), window.end(), '\0', '*');
    found = FindBbld(window, "BBLD1", texts, build) || FindBbld(window, "BBLD2", texts, build) ||
            FindVersionText(window, got < kBlock, texts, build);
    if (got < kBlock) break;
  }
  if (!found) build = 0;
  if (build < 1) {
    texts.build = std::u16string(kNoStampText);
    texts.date.clear();
  }
  return build;
}

int32_t ReadBuildStamp(int32_t place, std::u16string_view file, BuildStampTexts& texts,
                       std::u16string_view releaseFolder) {
  texts = {};
  // The names come from downloaded menu lists: never a path of their own.
  if (!fs::IsPlainName(file) || (place == 1 && !fs::IsPlainName(releaseFolder))) return -1;
  std::u16string path;
  if (place == 0) {
    path = u"\\BX41\\Bin\\" + std::u16string(file);
  } else if (place == 1) {
    path = u"\\BX41\\oldBin\\" + std::u16string(releaseFolder) + u"\\" + std::u16string(file);
  } else {
    return -1;
  }
  const std::optional<std::filesystem::path> host = shell::ProgramFileOf(path);
  if (!host) return -1;
  return ScanBuildStamp(*host, texts);
}

}  // namespace runtime

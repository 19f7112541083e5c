#include "platform/shell/open.h"

#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "platform/fs/drive_map.h"
#include "platform/proc/spawn.h"
#include "platform/text/unicode.h"

namespace shell {
namespace {

struct ObserverSlot {
  std::mutex mutex;
  OpenObserver observer;
};

ObserverSlot& TheObserver() {
  static ObserverSlot slot;
  return slot;
}

bool IsAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

std::vector<std::u16string> OpenerCommand() {
  // As the programs started from here see it: a headless run names its own.
  if (const std::optional<std::string> configured = proc::ChildVariable("BX41_OPENER")) {
    std::vector<std::u16string> argv = proc::SplitArguments(text::FromUtf8(*configured));
    if (!argv.empty()) return argv;
  }
  return {u"xdg-open"};
}

char16_t AsciiLower(char16_t c) { return c >= u'A' && c <= u'Z' ? c - u'A' + u'a' : c; }

bool StartsWithIgnoringCase(std::u16string_view text, std::u16string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (AsciiLower(text[i]) != prefix[i]) return false;
  }
  return true;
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
  OpenObserver observer;
  {
    ObserverSlot& slot = TheObserver();
    std::lock_guard<std::mutex> guard(slot.mutex);
    observer = slot.observer;
  }
  if (observer) observer(target, verb);

  if (target.empty()) return kNotFound;
  std::u16string argument;
  if (IsWebAddress(target)) {
    // Another scheme would hand the opener whatever it does with it (a
    // file:, a custom handler): only web pages are opened.
    if (!IsOpenableAddress(target)) return kRefusedAddress;
    argument = target;
  } else {
    // A resolved path is absolute, so it can never pass for an option.
    const std::optional<std::filesystem::path> host = fs::ToHost(target);
    std::error_code ec;
    if (!host || !std::filesystem::is_regular_file(*host, ec)) return kNotFound;
    argument = text::FromUtf8(host->string());
  }
  std::vector<std::u16string> argv = OpenerCommand();
  argv.push_back(std::move(argument));
  return proc::StartCommand(proc::LaunchMode::NoWait, argv) == 0 ? 0 : kCannotOpen;
}

void SetOpenObserver(OpenObserver observer) {
  ObserverSlot& slot = TheObserver();
  std::lock_guard<std::mutex> guard(slot.mutex);
  slot.observer = std::move(observer);
}

}  // namespace shell

#include "platform/shell/open.h"

#include <cstdlib>
#include <mutex>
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
  const char* configured = std::getenv("BX41_OPENER");
  if (configured != nullptr) {
    std::vector<std::u16string> argv = proc::SplitArguments(text::FromUtf8(configured));
    if (!argv.empty()) return argv;
  }
  return {u"xdg-open"};
}

}  // namespace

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

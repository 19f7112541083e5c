/*
 * Keeps the arguments converted to UTF-16 behind a mutex; readers get copies, so a later
 * SetArguments cannot change what they hold.
 */
#include "platform/proc/command_line.h"

#include <mutex>

#include "platform/text/unicode.h"

namespace proc {
namespace {

struct Stored {
  std::mutex mutex;
  std::vector<std::u16string> all;  // program name first
};

Stored& TheStored() {
  static Stored stored;
  return stored;
}

}  // namespace

void SetArguments(int argc, const char* const* argv) {
  std::vector<std::u16string> all;
  // A null argv stores an empty list, and a null entry ends the list before argc.
  for (int i = 0; argv != nullptr && i < argc; ++i) {
    if (argv[i] == nullptr) break;
    all.push_back(text::FromUtf8(argv[i]));
  }
  Stored& stored = TheStored();
  std::lock_guard<std::mutex> guard(stored.mutex);
  stored.all = std::move(all);
}

std::vector<std::u16string> Arguments() {
  Stored& stored = TheStored();
  std::lock_guard<std::mutex> guard(stored.mutex);
  // Covers the empty list too, where begin() + 1 would pass the end.
  if (stored.all.size() <= 1) return {};
  return {stored.all.begin() + 1, stored.all.end()};
}

std::u16string Argument(int n) {
  Stored& stored = TheStored();
  std::lock_guard<std::mutex> guard(stored.mutex);
  if (n < 0 || static_cast<size_t>(n) >= stored.all.size()) return {};
  return stored.all[n];
}

}  // namespace proc

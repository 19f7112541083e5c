// The messages of the own inbox too large to receive (past the bound of a
// message file): remembered on this terminal's data drive, so that each is
// told once and never fetched again. Nothing is written on the server: the
// peers expect nothing there. The list is ours alone, one line per message,
// "<name><TAB><size>" in UTF-8; a name the inbox no longer holds is
// forgotten at the next receive, so the list stays as short as the inbox.
// A list that cannot be read is taken as empty (the message is told again,
// nothing is lost); it is rewritten whole, never in place.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace loans {

inline constexpr std::u16string_view kOversizedListPath = u"\\BXGYO\\Message\\toolarge.txt";

// Too large to receive: told by the board with the sender and this.
struct OversizedMessage {
  std::u16string name;
  int64_t size = -1;  // bytes; -1 when the server would not tell
};

class OversizedMemory {
 public:
  // Reads kOversizedListPath (missing or unreadable: nothing remembered).
  OversizedMemory();
  bool Knows(std::u16string_view name) const;
  void Remember(const OversizedMessage& message);
  // Keeps only the names the inbox still holds, and writes the list when
  // it changed: 0, or an fs code (the list stays as it was).
  int Save(const std::vector<std::u16string>& inboxNames);

 private:
  std::unordered_map<std::u16string, int64_t> sizes_;
  bool changed_ = false;
};

// The board's text for one: which message (sender, name, size) and why.
std::u16string OversizedText(const OversizedMessage& message, std::u16string_view senderName);

}  // namespace loans

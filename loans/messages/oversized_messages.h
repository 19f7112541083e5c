// The messages of the own inbox too large to receive (past the bound of a
// message file), remembered so that each is told once and never fetched
// again. The list lies beside the boxes on the shared drive, so every
// terminal's board reads and rewrites the same file: one line per message,
// "<name><TAB><size>" in UTF-8, and nothing on the server (the peers
// expect nothing there). A name the inbox no longer holds is forgotten at
// the next receive, so the list stays as short as the inbox. Its rewrite is
// a read-change-write under the board's lock kOversizedLockName: the list
// is read again under it and this board's changes are laid over what other
// boards wrote meanwhile, then written whole, never in place. A list that
// cannot be read is taken as empty for the receive (the message is told
// again, nothing is lost) and never written over.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "runtime/services/program_services.h"

namespace loans {

inline constexpr std::u16string_view kOversizedListPath = u"\\BXGYO\\Message\\toolarge.txt";
// The lock of the list's rewrite (\BXGYO\HAITA41\msgtoolarge_H.txt).
inline constexpr std::u16string_view kOversizedLockName = u"msgtoolarge";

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
  // Forgets the names read at the start that the inbox no longer holds,
  // and writes the list when this changed it, under the lock from
  // exclusive-control mode 1 of `program` (none: no lock, for a tool alone
  // on its drive). 0; an fs code, runtime::kLockNotObtained or
  // runtime::kLockNotWritable, the list then as it was.
  int Save(const std::vector<std::u16string>& inboxNames, runtime::ProgramServices* program = nullptr);

 private:
  std::unordered_map<std::u16string, int64_t> sizes_;  // read at the start, then remembered
  std::unordered_map<std::u16string, int64_t> added_;  // remembered by this receive
  bool changed_ = false;
};

// The board's text for one: which message (sender, name, size) and why.
std::u16string OversizedText(const OversizedMessage& message, std::u16string_view senderName);

}  // namespace loans

/*
 * Remembers which inbox messages are too large to receive, in a text file that several boards
 * share. Construction loads the file into memory, lookups answer from that copy, and a new name
 * goes both into the copy and into a separate map of additions. Save needs the inbox's current
 * names: it lays the additions and the vanished names over a fresh read of the file. A remembered
 * name reaches other boards only through a successful Save.
 */
#include "loans/messages/oversized_messages.h"

#include "platform/fs/files.h"
#include "platform/text/search.h"
#include "platform/text/unicode.h"
#include "runtime/services/lock_file.h"

namespace loans {

namespace {

constexpr int64_t kListLimit = int64_t{1} << 20;

// The list as it stands: 0 (missing: empty) or the read's fs code. Any
// terminal writes the folder, so only a plain file of its own is read.
int ReadList(std::unordered_map<std::u16string, int64_t>& sizes) {
  sizes.clear();
  std::string bytes;
  const int rc = fs::ReadFile(kOversizedListPath, bytes, kListLimit, fs::Links::kRefuse);
  if (rc == fs::kNotFound) return fs::kOk;
  if (rc != fs::kOk) return rc;
  size_t at = 0;
  while (at < bytes.size()) {
    size_t end = bytes.find('\n', at);
    if (end == std::string::npos) end = bytes.size();
    const std::string_view line(bytes.data() + at, end - at);
    at = end + 1;
    const size_t tab = line.find('\t');
    if (tab == 0 || tab == std::string_view::npos) continue;
    int64_t size = -1;
    const std::string_view digits = line.substr(tab + 1);
    // At most 18 digits pass, so the value fits 64 bits and stoll cannot throw. A name whose size
    // is empty or malformed still counts as known, with size -1.
    if (!digits.empty() && digits.find_first_not_of("0123456789") == std::string_view::npos && digits.size() < 19)
      size = std::stoll(std::string(digits));
    sizes[text::FromUtf8(line.substr(0, tab))] = size;
  }
  return fs::kOk;
}

}  // namespace

OversizedMemory::OversizedMemory() {
  if (ReadList(sizes_) != fs::kOk) sizes_.clear();
}

bool OversizedMemory::Knows(std::u16string_view name) const { return sizes_.contains(std::u16string(name)); }

void OversizedMemory::Remember(const OversizedMessage& message) {
  sizes_[message.name] = message.size;
  added_[message.name] = message.size;
  changed_ = true;
}

int OversizedMemory::Save(const std::vector<std::u16string>& inboxNames, runtime::ProgramServices* program) {
  const std::unordered_set<std::u16string> present(inboxNames.begin(), inboxNames.end());
  std::unordered_set<std::u16string> gone;
  for (const auto& [name, size] : sizes_)
    if (!present.contains(name)) gone.insert(name);
  if (!changed_ && gone.empty()) return fs::kOk;
  const auto write = [&]() -> int {
    // Read again under the lock: what other boards remembered since stays.
    std::unordered_map<std::u16string, int64_t> list;
    // A failed read ends here, before anything is deleted or written.
    if (const int rc = ReadList(list); rc != fs::kOk) return rc;
    bool differs = false;
    for (const std::u16string& name : gone) differs |= list.erase(name) > 0;
    for (const auto& [name, size] : added_) {
      auto [it, fresh] = list.try_emplace(name, size);
      // A name another board already wrote with the same size is no difference, so the file is
      // left alone.
      differs |= fresh || it->second != size;
      it->second = size;
    }
    if (!differs) return fs::kOk;
    if (list.empty()) {
      const int rc = fs::DeleteFile(kOversizedListPath);
      // A failed delete still counts as success when the file no longer exists, since an absent
      // file means an empty list.
      return rc == fs::kOk || !fs::FileExists(kOversizedListPath) ? fs::kOk : rc;
    }
    std::string bytes;
    for (const auto& [name, size] : list)
      bytes += text::ToUtf8(name) + "\t" + (size >= 0 ? std::to_string(size) : "") + "\n";
    return fs::WriteFile(kOversizedListPath, bytes);
  };
  const int rc = program ? runtime::RunLocked(*program, kOversizedLockName, 1, write) : write();
  if (rc != fs::kOk) return rc;
  // Reached only after success: a failed Save keeps the additions and the gone names for another
  // try.
  for (const std::u16string& name : gone) sizes_.erase(name);
  added_.clear();
  changed_ = false;
  return fs::kOk;
}

std::u16string OversizedText(const OversizedMessage& message, std::u16string_view senderName) {
  std::u16string size = message.size >= 0 ? text::IntToText(message.size) + u" バイト" : u"4MB を超えています";
  return u"次のメッセージは大きすぎるため受信できません（受信できるのは 4MB までです）。\n"
         u"送信元：" + std::u16string(senderName) + u"\nファイル名：" + message.name + u"\nサイズ：" + size +
         u"\nこのメッセージは今後の受信でも取り込みません。送信元に連絡して下さい。";
}

}  // namespace loans

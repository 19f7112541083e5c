#include "loans/messages/oversized_messages.h"

#include <unordered_set>

#include "platform/fs/files.h"
#include "platform/text/search.h"
#include "platform/text/unicode.h"

namespace loans {

namespace {
constexpr int64_t kListLimit = int64_t{1} << 20;
}  // namespace

OversizedMemory::OversizedMemory() {
  std::string bytes;
  if (fs::ReadFile(kOversizedListPath, bytes, kListLimit) != fs::kOk) return;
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
    if (!digits.empty() && digits.find_first_not_of("0123456789") == std::string_view::npos && digits.size() < 19)
      size = std::stoll(std::string(digits));
    sizes_[text::FromUtf8(line.substr(0, tab))] = size;
  }
}

bool OversizedMemory::Knows(std::u16string_view name) const { return sizes_.contains(std::u16string(name)); }

void OversizedMemory::Remember(const OversizedMessage& message) {
  sizes_[message.name] = message.size;
  changed_ = true;
}

int OversizedMemory::Save(const std::vector<std::u16string>& inboxNames) {
  const std::unordered_set<std::u16string> present(inboxNames.begin(), inboxNames.end());
  for (auto it = sizes_.begin(); it != sizes_.end();) {
    if (present.contains(it->first)) {
      ++it;
    } else {
      it = sizes_.erase(it);
      changed_ = true;
    }
  }
  if (!changed_) return fs::kOk;
  std::string bytes;
  for (const auto& [name, size] : sizes_) bytes += text::ToUtf8(name) + "\t" + (size >= 0 ? std::to_string(size) : "") + "\n";
  const int rc = sizes_.empty() ? fs::DeleteFile(kOversizedListPath) : fs::WriteFile(kOversizedListPath, bytes);
  if (rc == fs::kOk || (sizes_.empty() && !fs::FileExists(kOversizedListPath))) {
    changed_ = false;
    return fs::kOk;
  }
  return rc;
}

std::u16string OversizedText(const OversizedMessage& message, std::u16string_view senderName) {
  std::u16string size = message.size >= 0 ? text::IntToText(message.size) + u" バイト" : u"4MB を超えています";
  return u"次のメッセージは大きすぎるため受信できません（受信できるのは 4MB までです）。\n"
         u"送信元：" + std::u16string(senderName) + u"\nファイル名：" + message.name + u"\nサイズ：" + size +
         u"\nこのメッセージは今後の受信でも取り込みません。送信元に連絡して下さい。";
}

}  // namespace loans

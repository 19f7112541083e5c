// Watches this process's writes and syncs (fs::SetDurableRecorder) and
// tells what a call left waiting for its sync: a file written in place or
// appended and not synced since, or a new name (a file created exclusively
// or by an append, a folder made) whose folder was not synced since.
#pragma once
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/fs/durability.h"

namespace testkit {

class DurableWatch {
 public:
  DurableWatch() {
    fs::SetDurableRecorder([this](fs::DurableEvent e, const std::string& path) {
      std::lock_guard<std::mutex> hold(lock_);
      const std::string folder = path.substr(0, path.rfind('/'));
      switch (e) {
        case fs::DurableEvent::kWrite: dirty_.insert(path); break;
        case fs::DurableEvent::kCreate: created_.insert(folder); break;
        case fs::DurableEvent::kReplace: break;
        case fs::DurableEvent::kSync: dirty_.erase(path); break;
        case fs::DurableEvent::kSyncFolder: created_.erase(path); break;
        case fs::DurableEvent::kSyncAll:
          dirty_.clear();
          created_.clear();
          break;
      }
    });
  }
  ~DurableWatch() { fs::SetDurableRecorder(nullptr); }
  DurableWatch(const DurableWatch&) = delete;
  DurableWatch& operator=(const DurableWatch&) = delete;

  // What waits now ("data <file>", "entry in <folder>"), and forgotten.
  std::vector<std::string> Unsynced() {
    std::lock_guard<std::mutex> hold(lock_);
    std::vector<std::string> out;
    for (const std::string& d : dirty_) out.push_back("data " + d);
    for (const std::string& c : created_) out.push_back("entry in " + c);
    dirty_.clear();
    created_.clear();
    return out;
  }

 private:
  std::mutex lock_;
  std::set<std::string> dirty_, created_;
};

}  // namespace testkit

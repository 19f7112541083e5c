// The keyword index tree \BXIDX as every reader and its one writer see it:
// where a key's bucket lies, the line of a number and a key, and the plain
// look-up of a key. The index builder writes it; the search and the
// holdings catalogue read it.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/proc/held_file.h"

namespace fs {
class WriteBatch;
class FolderRun;
class FileWatch;
struct FileSeen;
}

namespace runtime {

inline constexpr std::u16string_view kIndexRoot = u"\\BXIDX";
inline constexpr size_t kMaxIndexKeyUnits = 50;  // a longer key is cut

// \BXIDX\a\b\c with a = u1 mod 128, b = (u2 div 128) mod 128, c = u2 mod 128
// of the key's first two units; "" for a key of fewer than 2 units.
std::u16string BucketPath(std::u16string_view key);

// "n,key,1" (no line ending); n is the registration number mod 1000000.
std::u16string IndexLine(int32_t regno, std::u16string_view key);

// The key as a CP932 bucket stores it and reads back: a unit the code page
// cannot hold becomes "?".
std::u16string StoredKey(std::u16string_view key);

// Appends the key's CP932 bytes, the same as text::ToCp932 gives, from a
// table of every unit made once through the converter (a bucket line is
// encoded without a converter call of its own).
void AppendCp932(std::u16string_view key, std::string& out);

// Whether decoding the bytes and encoding the text again gives the same
// bytes (false also when the converter's tables cannot be made).
bool Cp932RoundTrips(std::string_view bytes);
// Whether each byte below 0x80 decodes alone to the unit of its value, and
// no other bytes decode to such a unit: then the commas, quotes, blanks and
// digits of a line's text stand in its bytes at the same places.
bool Cp932KeepsAscii();

// A bucket's bytes as every reader takes them (the writers, the look-ups,
// the deletion): one longer than fs::kIndexBucketLimit is no bucket the
// writers made and is kTooLarge, `bytes` left empty; otherwise as
// fs::ReadFile.
int ReadIndexBucket(std::u16string_view path, std::string& bytes);
// The same for a bucket below a run of the tree (`relative` below \BXIDX),
// with what the open file showed for its rewrite (IndexTreeGuard::Write).
int ReadIndexBucket(const fs::FolderRun& tree, std::u16string_view relative, std::string& bytes, fs::FileSeen& seen);

// Whether a bucket's bytes read as the text the writers make: no NUL and
// no bytes that decode to no character (a byte-order mark is read as it
// says). A bucket that does not is never written over.
bool IsIndexBucketText(std::string_view bytes);

// The one guard of the whole tree, \BXGYO\HAITA41\bxidx_H.take on the data
// drive, held by every writer from reading a bucket it replaces (or adds to)
// to publishing it, whatever the school's exclusive-control mode. It is a
// held file (platform/proc/held_file.h): made by exclusive creation, naming
// its holder (terminal and process) so two processes of one terminal never
// both hold it, kept fresh by its own keeper for as long as it is held, and
// broken by a taker that finds it unchanged for kIndexGuardStaleMs (left by
// a killed writer). A holder that held it a while and finds another writer
// waiting commits its writes and lets it in.
// The writes belong to the guard: a bucket's rewrite is Write(path, bytes),
// held back by the writer's batch and committed by Release before the tree
// is let go. A guard found lost (broken by another writer after this one
// stalled past the stale time) drops what it held back; its Write,
// KeepAlive, Take and Release give fs::kLockLost from then on, and it is
// never taken again: the writer's run fails and must be run again.
inline constexpr std::u16string_view kIndexGuardFile = u"\\BXGYO\\HAITA41\\bxidx_H.take";
inline constexpr int64_t kIndexGuardStaleMs = 3000;
inline constexpr int64_t kIndexGuardWaitMs = 30000;

class IndexTreeGuard {
 public:
  explicit IndexTreeGuard(int32_t terminal = 0, fs::WriteBatch* batch = nullptr);
  ~IndexTreeGuard();
  IndexTreeGuard(const IndexTreeGuard&) = delete;
  IndexTreeGuard& operator=(const IndexTreeGuard&) = delete;

  // kOk when held (at once when held already); after `waitMs` of another
  // writer's hold kLockNotObtained; a guard that cannot be made its code;
  // kLockLost once lost.
  int Take();
  // Between two buckets of a long hold: kLockLost once the guard is found
  // lost; after a stretch lets a waiting writer have it (its writes
  // committed first), then takes it again.
  int KeepAlive();
  // A rewrite of a bucket under the guard (held back by its batch).
  int Write(std::u16string_view path, std::string_view bytes);
  // The same below a run of the tree opened on the guard's batch, for a
  // bucket read under this hold: `seen` is what its read found, and the
  // guard keeps it so till the rename, so it is not looked at again.
  int Write(fs::FolderRun& tree, std::u16string_view relative, std::string_view bytes, const fs::FileSeen& seen);
  // Commits the batch under the guard, then lets the guard go: 0, kIoError
  // or kLockLost (nothing held back landed).
  int Release();
  bool Held() const { return held_; }
  bool Lost() const { return lost_; }

  int64_t waitMs = kIndexGuardWaitMs;
  // Told the holder's line ("terminal,process") while waiting, "" when the
  // wait ends.
  std::function<void(std::u16string_view holder)> waiting;

 private:
  bool FoundLost();
  fs::WriteBatch* batch_ = nullptr;
  proc::HeldFile file_;
  // The waiters' mark, looked for between buckets of a long hold.
  std::unique_ptr<fs::FileWatch> waiter_;
  bool held_ = false;
  bool lost_ = false;
  int64_t takenMs_ = 0;
  int64_t lookedMs_ = 0;  // when a waiter was last looked for
};

// Tests stand in for a slow drive with a short stale time (0: the usual).
void SetIndexGuardStaleMs(int64_t ms);

struct IndexHit {
  int32_t number = 0;
  std::u16string key;
};
// The lines of the key's bucket with exactly three comma-text fields whose
// key field contains `key`, in bucket order. 0, or -1 when the bucket does
// not exist (or the key is shorter than 2 units).
int LookUpIndex(std::u16string_view key, std::vector<IndexHit>& hits);
// The look-ups of one search: hits[i] and codes[i] as LookUpIndex gives
// them for keys[i], each bucket read once however many of the keys lie in it.
void LookUpIndexKeys(std::span<const std::u16string> keys, std::vector<std::vector<IndexHit>>& hits,
                     std::vector<int>& codes);

}  // namespace runtime

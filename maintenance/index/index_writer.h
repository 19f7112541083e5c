// The writing side of the index tree \BXIDX: the buffered bucket writer of
// a build run, the deletion of registration numbers, and the clearing of the
// tree and of the national-number tree. No window code; progress goes to
// the caller's sinks, records to the operation log.
#pragma once
#include <bitset>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "maintenance/index/index_deletion.h"
#include "platform/fs/files.h"
#include "runtime/index/index_tree.h"
#include "runtime/services/operation_log.h"

namespace maintenance::index {

// Told when the tree's guard was broken while a run stalled (another
// terminal found it unchanged for its stale time): nothing held back landed.
inline constexpr std::u16string_view kTreeLostMessage =
    u"他の端末がインデックスを更新したため、この更新は書き込まれませんでした。もう一度実行してください。";

inline constexpr std::u16string_view kNationalIndexRoot = u"\\BXZSX";

// Creates \BXIDX when it is missing (once, when the program starts).
int EnsureIndexRoot();

// Gathers the lines of a run and saves each bucket once per flush: the bytes
// are those of adding each line on its own (load the bucket, replace the
// first line that begins with "n,key," or append, save). Lines past the
// memory budget are put aside, sorted per bucket, in a temporary file of
// the host that goes with the process, and the flush writes each bucket
// once from all of them. It never creates \BXIDX itself, so a missing root
// fails the buckets. The flush holds the tree's guard while it publishes.
class IndexWriter {
 public:
  // What the gathered lines may hold, with the room a flush needs to merge
  // the largest bucket met so far (its old bytes and its new ones); the
  // lines keep at least a third of it.
  static constexpr size_t kDefaultBudget = size_t{96} << 20;
  explicit IndexWriter(size_t budgetBytes = kDefaultBudget);
  ~IndexWriter();
  IndexWriter(const IndexWriter&) = delete;
  IndexWriter& operator=(const IndexWriter&) = delete;

  // Every key of one record for n = regno mod 1000000, in list order: empty
  // and one-unit keys skipped, longer keys cut to 50 units.
  void WriteRecordKeys(int32_t regno, const std::vector<std::u16string>& keys);
  // The same for the views a RecordKeyViews holds.
  void WriteRecordKeyViews(int32_t regno, const std::vector<std::u16string_view>& keys);
  // -1 for a key that one line cannot hold (fewer than 2 units, a comma, a
  // half-width blank or a unit below U+0020); otherwise 0. The line is kept
  // with the key as CP932 stores it.
  int AddIndexLine(int32_t regno, std::u16string_view key);
  // Saves every bucket with gathered lines. 0, or the code of the first
  // bucket that could not be read or saved (the others are saved still;
  // a guard not had within its wait fails them all with kLockNotObtained).
  // A bucket that is there but does not read as a bucket's text
  // (runtime::IsIndexBucketText) keeps its bytes and is listed in
  // DamagedBuckets, without failing the flush.
  int Flush();

  // The tree guard's holder and wait (runtime::IndexTreeGuard).
  int32_t terminal = 0;
  int64_t guardWaitMs = runtime::kIndexGuardWaitMs;
  std::function<void(std::u16string_view holder)> guardWaiting;

  struct BucketFailure {
    std::u16string bucket;
    int32_t smallestRegno;  // the smallest number whose line it lost
    int code;
  };
  const std::vector<BucketFailure>& Failures() const { return failures_; }
  const std::vector<std::u16string>& DamagedBuckets() const { return damaged_; }
  int64_t BucketsSaved() const { return bucketsSaved_; }
  int Flushes() const { return flushes_; }
  // The wall time the flushes spent settling the written data on the drive.
  double SettleSeconds() const { return settleSeconds_; }

 private:
  // Buckets are numbered a << 14 | b << 7 | c, folders a << 7 | b.
  // A folder \BXIDX\a\b as this writer knows it: listed once when first
  // met (or made empty), then kept up to date with the buckets it saves.
  struct Folder {
    bool ready = false;
    std::bitset<128> buckets;  // the bucket files c that are there
  };
  struct SpillRun;
  // The gathered lines per bucket in tree order, their order kept: the
  // places of all, and each bucket with its first place.
  void Group(std::unique_ptr<uint32_t[]>& places, std::vector<std::pair<uint32_t, uint32_t>>& buckets) const;
  // Puts the gathered lines aside (false when the host's temporary file
  // could not take them: then they are published at once).
  bool Spill();
  int Publish();
  // Saves one bucket with its lines in lines_ (each ended by CR LF): 0,
  // kDamaged for a bucket left as it was, or a failure's code.
  static constexpr int kDamaged = 1;
  // A bucket that is there is rewritten under the guard (held back by its
  // batch until the guard's commit); a new one is made at once.
  int SaveBucket(runtime::IndexTreeGuard& guard, fs::FolderRun& tree, uint32_t bucket, bool ascending);
  // `relative`: the bucket below \BXIDX; `seen`: what its read found.
  int PublishAndRelease(runtime::IndexTreeGuard& guard, fs::FolderRun& tree, uint32_t bucket,
                        const std::u16string& relative, const fs::FileSeen& seen, bool exists, Folder& folder);
  Folder* FolderOf(fs::FolderRun& tree, uint32_t folder);
  int Publish(runtime::IndexTreeGuard& guard, fs::FolderRun& tree, uint32_t bucket, const std::u16string& relative,
              const fs::FileSeen& seen, bool exists, std::string_view bytes, Folder& folder);
  // A line by its place (chunk << 20 | offset of its header).
  std::string_view LineAt(uint32_t place, uint32_t* bucket) const;
  int32_t RegnoAt(uint32_t place) const;
  void Reset();

  size_t budget_;
  size_t chunkBytes_;
  size_t bytes_ = 0;
  size_t reserve_ = 0;     // what merging the largest bucket met needs
  size_t largestOld_ = 0;  // the largest bucket read
  // The lines in arrival order, in the chunks of one arena: each is a header
  // (bucket << 11 | length; a full length field is followed by the length
  // in four bytes) and its bytes, "n,key,1\r\n" in CP932.
  std::vector<std::string> chunks_;
  // The registration number from each place on (a failed bucket names the
  // smallest whose line it lost).
  struct Run {
    uint32_t place;
    int32_t regno;
  };
  std::vector<Run> runs_;
  int32_t lastRegno_ = INT32_MIN;
  uint64_t lineCount_ = 0;
  // Whether the numbers came in ascending order: then a repeated number and
  // key can only lie in one run of lines of the same number in a bucket.
  bool ascending_ = true;
  int32_t lastNumber_ = INT32_MIN;
  // A flush's working room, reused from bucket to bucket.
  std::vector<std::string_view> lines_;
  std::string scratch_;
  std::unordered_map<uint32_t, Folder> folders_;
  std::bitset<128> madeA_;      // the folders \BXIDX\a made or met
  bool rootPresent_ = false;    // \BXIDX was there at this flush
  bool rootListed_ = false;     // \BXIDX listed at this flush
  std::bitset<128> presentA_;   // the folders \BXIDX\a its listing showed
  std::vector<std::unique_ptr<SpillRun>> spills_;
  int32_t lowestRegno_ = INT32_MAX;  // of the lines since the last flush
  std::vector<BucketFailure> failures_;
  std::vector<std::u16string> damaged_;
  int64_t bucketsSaved_ = 0;
  int flushes_ = 0;
  double settleSeconds_ = 0;
};

// Removes \BXIDX with all below it and makes it again, then writes
// {0,"002","008","インデックス初期化","-"}, holding the tree's guard (not
// had within its wait: {8,"002","803","排他制御タイムオーバー","インデックス"}
// and kLockNotObtained, nothing removed). Nothing happens when it is
// missing (0). When the removal or the new root fails: the record
// {7,"002","008","インデックス初期化失敗",code} and that code.
using RemoveTreeFunction = std::function<int(std::u16string_view)>;
int ClearIndexTree(const runtime::OperationLog& log, const RemoveTreeFunction& removeTree = {});

// Writes {0,"003","008","全国書誌インデックス初期化","-"}, makes \BXZSX and
// \BXZSX\00..99 where missing and deletes the files \BXZSX\ii\jj\k, keeping
// the folders. `folder` is told each \BXZSX\ii in turn. 0, or the first
// failure's code.
int ClearNationalIndex(const runtime::OperationLog& log,
                       const std::function<void(std::u16string_view folder)>& folder = {});

}  // namespace maintenance::index

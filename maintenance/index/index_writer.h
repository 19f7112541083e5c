// The writing side of the index tree \BXIDX: the buffered bucket writer of
// a build run, the deletion of registration numbers, and the clearing of the
// tree and of the national-number tree. No window code; progress goes to
// the caller's sinks, records to the operation log.
#pragma once
#include <bitset>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "maintenance/index/index_deletion.h"
#include "platform/fs/files.h"
#include "runtime/operation_log.h"

namespace maintenance::index {

inline constexpr std::u16string_view kNationalIndexRoot = u"\\BXZSX";

// Creates \BXIDX when it is missing (once, when the program starts).
int EnsureIndexRoot();

// Gathers the lines of a run per bucket and saves each bucket once per
// flush: the bytes are those of adding each line on its own (load the
// bucket, replace the first line that begins with "n,key," or append, save).
// It never creates \BXIDX itself, so a missing root fails the buckets.
class IndexWriter {
 public:
  static constexpr size_t kDefaultBudget = size_t{128} << 20;
  explicit IndexWriter(size_t budgetBytes = kDefaultBudget) : budget_(budgetBytes) {}

  // Every key of one record for n = regno mod 1000000, in list order: empty
  // and one-unit keys skipped, longer keys cut to 50 units.
  void WriteRecordKeys(int32_t regno, const std::vector<std::u16string>& keys);
  // -1 for a key that one line cannot hold (fewer than 2 units, a comma, a
  // half-width blank or a unit below U+0020); otherwise 0. The line is kept
  // with the key as CP932 stores it.
  int AddIndexLine(int32_t regno, std::u16string_view key);
  // Saves every bucket with gathered lines. 0, or the code of the first
  // bucket that could not be read or saved (the others are saved still).
  int Flush();

  struct BucketFailure {
    std::u16string bucket;
    int32_t smallestRegno;  // the smallest number whose line it lost
    int code;
  };
  const std::vector<BucketFailure>& Failures() const { return failures_; }
  int64_t BucketsSaved() const { return bucketsSaved_; }

 private:
  // A bucket's gathered lines in the bucket's own code page, each ended by
  // CR LF (a line never holds a CR or LF, nor does a CP932 trail byte).
  struct Pending {
    uint32_t bucket = 0;
    int32_t smallestRegno = INT32_MAX;
    std::string lines;
  };
  // A folder \BXIDX\a\b as this writer knows it: listed once when first
  // met (or made empty), then kept up to date with the buckets it saves.
  struct Folder {
    bool ready = false;
    std::bitset<128> buckets;  // the bucket files c that are there
  };
  // Buckets by a << 14 | b << 7 | c, folders by a << 7 | b.
  int SaveBucket(fs::FolderRun& tree, const Pending& pending);
  Folder* FolderOf(fs::FolderRun& tree, uint32_t folder);
  int Publish(fs::FolderRun& tree, uint32_t bucket, const std::u16string& path, bool exists, std::string_view bytes,
              Folder& folder);
  void NoteLine(int32_t n, std::string_view key);
  void Reset();

  size_t budget_;
  size_t bytes_ = 0;
  std::vector<int32_t> slots_;    // per bucket number: its place in pending_, or -1
  std::vector<Pending> pending_;
  std::unordered_map<uint32_t, Folder> folders_;
  std::bitset<128> madeA_;      // the folders \BXIDX\a made or met
  bool rootPresent_ = false;    // \BXIDX was there at this flush
  // Whether one number and key may have come twice in this flush: a number
  // met again after other numbers, or a key met twice for the same number.
  // Only then must the lines of a new bucket be searched for a repeat.
  bool mayRepeat_ = false;
  int32_t currentNumber_ = -1;
  std::vector<size_t> currentKeys_;  // hashes of the current number's keys
  std::vector<bool> seenNumbers_;
  std::vector<BucketFailure> failures_;
  int64_t bucketsSaved_ = 0;
};

// Removes \BXIDX with all below it and makes it again, then writes
// {0,"002","008","インデックス初期化","-"}. Nothing happens when it is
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

// The deletion of registration numbers from the index tree \BXIDX, for the
// builder's deletion panel: one walk over the buckets that exist.
#pragma once
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "runtime/services/operation_log.h"

namespace maintenance::index {

struct DeletionSink {
  std::function<void(std::u16string_view folder)> folder;       // \BXIDX\a\b in work
  std::function<void(int32_t number, int count)> removed;       // per line removed
  std::function<void(std::u16string_view bucket)> damaged;      // a bucket left as it was
  // The tree guard's holder and wait (runtime::IndexTreeGuard): told the
  // holder while waiting, "" when the wait ends.
  int32_t terminal = 0;
  int64_t guardWaitMs = 30000;
  std::function<void(std::u16string_view holder)> waiting;
};
// Removes every line of the numbers from the tree in one walk over the
// buckets that exist. Each visited bucket ends up in text::CompareText order
// without lines of fewer than 2 or more than 3 fields (a bucket whose bytes
// stay the same is not rewritten; one emptied stays as a 0-byte file).
// Writes {2,"301","008","インデックス個別削除",r} per number. `counts`
// receives the lines removed per number. 0, or the first failure's code
// (a bucket that cannot be read is left as it is; one whose bytes are not a
// bucket's text, that is no regular file (a pipe, a device) or longer than
// fs::kIndexBucketLimit too, with {7,"301","008","インデックスファイル破損",path}).
// Each bucket is read and rewritten under the tree's guard; when another
// writer keeps it past the wait the walk stops there with
// {8,"301","803","排他制御タイムオーバー","インデックス"} and kLockNotObtained.
int DeleteRegnosFromIndex(const std::vector<int32_t>& numbers, const runtime::OperationLog& log,
                          const DeletionSink& sink, std::vector<int>* counts = nullptr);
void DeleteRegnoFromIndex(int32_t number, const runtime::OperationLog& log, const DeletionSink& sink);

}  // namespace maintenance::index

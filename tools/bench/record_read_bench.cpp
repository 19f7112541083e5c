// One record at a time against whole blocks: ReadBibRecord over every
// record of ten block files (10,000 records) against ReadRecordBlock over
// the same blocks, the walk reader over the same records, and the floor
// under them all: the plain system-call loop that opens each block file,
// reads it whole in one read into a reused buffer and closes it. The
// one-record read has a floor of its own: the three calls a read that must
// follow the current folder and see a block replaced by another terminal
// cannot do without, getcwd(3), a stat(2) of the block's name and a
// pread(2) of the record from the open file. The
// blocks lie on a temporary drive in the system's folder layout.
//
//   bench_record_read [rounds, default 5]
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/fs/drive_map.h"
#include "platform/fs/files.h"
#include "platform/text/search.h"
#include "runtime/records/catalogue_records.h"
#include "tools/bench/bench_clock.h"
#include "tools/bench/bench_drive.h"

namespace {

namespace stdfs = std::filesystem;

constexpr int kBlocks = 10;
constexpr int kRecords = kBlocks * 1000;

using bench::Seconds;

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  stdfs::path root;
  if (!bench::MakeBenchDrive(root) ||
      fs::CreateDirectories(u"\\BXDAT\\ZBDATA41") != 0) {
    return 2;
  }
  for (int32_t n = 1; n <= kRecords; ++n) {
    const std::u16string number = text::IntToText(n);
    if (runtime::WriteBibRecord(n, u",$v" + number + u",$T1図書館の本 " + number + u",$$") != 0) {
      return 2;
    }
  }
  std::vector<std::string> hosts;
  for (int b = 0; b < kBlocks; ++b) {
    if (auto host = fs::ToHost(runtime::BlockFilePath(runtime::RecordKind::kBib, b))) hosts.push_back(host->string());
  }

  std::vector<int> fds;
  for (const std::string& host : hosts) fds.push_back(::open(host.c_str(), O_RDONLY | O_CLOEXEC));
  double single = 1e9, block = 1e9, walk = 1e9, raw = 1e9, rawOne = 1e9;
  size_t units = 0, rawBytes = 0;
  bool same = true;
  std::vector<char> buffer(size_t(runtime::BibRecord::kBytes) * 1000);
  for (int round = 0; round < rounds; ++round) {
    size_t bytes = 0;
    raw = std::min(raw, Seconds([&] {
      for (const std::string& host : hosts) {
        const int fd = ::open(host.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        const ssize_t got = ::read(fd, buffer.data(), buffer.size());
        if (got > 0) bytes += size_t(got);
        ::close(fd);
      }
    }));
    rawBytes = bytes;
    int whole = 0;
    rawOne = std::min(rawOne, Seconds([&] {
      struct stat st;
      char here[4096];
      for (int32_t n = 1; n <= kRecords; ++n) {
        const size_t b = size_t(n - 1) / 1000;
        if (::getcwd(here, sizeof here) == nullptr || ::stat(hosts[b].c_str(), &st) != 0) continue;
        const off_t at = off_t((n - 1) % 1000) * runtime::BibRecord::kBytes;
        if (::pread(fds[b], buffer.data(), runtime::BibRecord::kBytes, at) == runtime::BibRecord::kBytes) ++whole;
      }
    }));
    same = same && whole == kRecords;
    std::vector<std::u16string> texts;
    block = std::min(block, Seconds([&] {
      for (int b = 0; b < kBlocks; ++b) {
        std::vector<std::u16string> part;
        (void)runtime::ReadRecordBlock(runtime::RecordKind::kBib, b, part);
        texts.insert(texts.end(), part.begin(), part.end());
      }
    }));
    runtime::RecordMemo memo;
    single = std::min(single, Seconds([&] {
      for (int32_t n = 1; n <= kRecords; ++n) {
        if (runtime::ReadBibRecord(n, memo) != 1) same = false;
        units += memo.current.size();
      }
    }));
    runtime::RecordMemo walked;
    walk = std::min(walk, Seconds([&] {
      runtime::RecordWalkReader reader(runtime::RecordKind::kBib);
      for (int32_t n = 1; n <= kRecords; ++n) {
        if (reader.Read(n, walked) != 1) same = false;
      }
    }));
    // The ways read the same texts.
    same = same && texts.size() == static_cast<size_t>(kRecords) &&
           runtime::ReadBibRecord(kRecords, memo) == 1 && memo.memo == texts.back() && walked.memo == texts.back();
  }
  for (int fd : fds) ::close(fd);
  stdfs::remove_all(root);

  const double perRaw = raw / kRecords * 1e6;
  const double perSingle = single / kRecords * 1e6;
  const double perBlock = block / kRecords * 1e6;
  const double perWalk = walk / kRecords * 1e6;
  const double perRawOne = rawOne / kRecords * 1e6;
  std::printf("%d records in %d blocks, best of %d rounds\n", kRecords, kBlocks, rounds);
  std::printf("  raw read (open, one read, close): %.2f us a record (%zu MB a round)\n", perRaw, rawBytes >> 20);
  std::printf("  ReadRecordBlock: %.2f us a record, %.2f x raw read\n", perBlock, perBlock / perRaw);
  std::printf("  ReadBibRecord:   %.2f us a record, %.2f x the block read (aim 3), %.2f x raw read\n", perSingle,
              perSingle / perBlock, perSingle / perRaw);
  std::printf("  one-record floor (getcwd, stat, pread): %.2f us a record; ReadBibRecord %.2f x it\n", perRawOne,
              perSingle / perRawOne);
  std::printf("  walk reader:     %.2f us a record, %.2f x the block read, %.2f x raw read\n", perWalk,
              perWalk / perBlock, perWalk / perRaw);
  std::printf("  texts agree: %s (%zu units read)\n", same ? "yes" : "NO", units);
  return same ? 0 : 1;
}

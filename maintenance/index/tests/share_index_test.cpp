// Two index builders at once on a real school file server, each on its own
// mount of the share (testkit/share_drive.h): an SFTP share by sshfs and
// an SMB share by GVfs. Skipped, saying why, without FUSE or a server.
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "maintenance/index/index_writer.h"
#include "platform/fs/drive_map.h"
#include "platform/text/codec.h"
#include "runtime/index/index_tree.h"
#include "testkit/share_drive.h"
#include "testkit/two_processes.h"

namespace maintenance::index {
namespace {

namespace sfs = std::filesystem;
using testkit::ShareDrive;
using testkit::ShareKind;

// Keys spread over many buckets and their folders, shared by both
// builders, so both make the same new folders at once.
std::vector<std::u16string> KeysOf(int32_t n) {
  return {std::u16string{static_cast<char16_t>(u'ア' + (n * 7) % 80), u'x'},
          std::u16string{static_cast<char16_t>(u'ア' + (n * 13) % 80), static_cast<char16_t>(u'ア' + n % 5)},
          u"ab"};
}

// Every line of every bucket, as the server holds them.
std::multiset<std::string> TreeLines(const sfs::path& root) {
  std::multiset<std::string> lines;
  std::error_code ec;
  for (const auto& e : sfs::recursive_directory_iterator(root, ec)) {
    if (!e.is_regular_file(ec) || e.path().filename().string().front() == '.') continue;
    std::ifstream in(e.path(), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    const std::string bytes = s.str();
    for (size_t at = 0; at < bytes.size();) {
      const size_t end = bytes.find("\r\n", at);
      if (end == std::string::npos) break;
      lines.insert(bytes.substr(at, end - at));
      at = end + 2;
    }
  }
  return lines;
}

class ShareIndexTest : public ::testing::TestWithParam<ShareKind> {};

// Rounds of two builders adding records at once to one tree: no line of
// either is lost or doubled, and no guard is left.
TEST_P(ShareIndexTest, TwoBuildersAtOnceLoseNoLine) {
  ShareDrive share(GetParam());
  if (!share.Ready()) GTEST_SKIP() << share.Name() << " share: " << share.Why();
  std::error_code ec;
  for (const char* folder : {"BXGYO/HAITA41", "BXGYO/BXLGS41", "BXIDX"})
    sfs::create_directories(share.Server() / folder, ec);
  constexpr int kRounds = 3;
  constexpr int32_t kPerBuilder = 40;
  std::multiset<std::string> expected;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(round);
    const int32_t base = 1 + round * 2 * kPerBuilder;
    testkit::RunTwoAtOnce([&](int terminal) {
      share.BecomeTerminal(terminal);
      IndexWriter writer;
      writer.terminal = terminal + 1;
      for (int32_t n = base + terminal * kPerBuilder; n < base + (terminal + 1) * kPerBuilder; ++n)
        writer.WriteRecordKeys(n, KeysOf(n));
      return writer.Flush() == 0 ? 0 : 1;
    });
    for (int32_t n = base; n < base + 2 * kPerBuilder; ++n)
      for (const std::u16string& key : KeysOf(n)) expected.insert(text::ToCp932(runtime::IndexLine(n, key)));
    const std::multiset<std::string> got = TreeLines(share.Server() / "BXIDX");
    EXPECT_EQ(got.size(), expected.size()) << "lines lost or doubled";
    EXPECT_TRUE(got == expected);
  }
  EXPECT_FALSE(sfs::exists(share.Server() / "BXGYO" / "HAITA41" / "bxidx_H.take"));
  fs::SetDrives({});
}

INSTANTIATE_TEST_SUITE_P(Shares, ShareIndexTest, ::testing::Values(ShareKind::kSftp, ShareKind::kSmb),
                         [](const auto& info) { return info.param == ShareKind::kSftp ? "Sftp" : "Smb"; });

}  // namespace
}  // namespace maintenance::index

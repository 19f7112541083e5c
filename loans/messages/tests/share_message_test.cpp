// A message put into a school's inbox on the shared drive by one terminal
// is read by the other, each on its own mount of a real school file server
// (testkit/share_drive.h). Skipped, saying why, without FUSE or a server.
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "loans/messages/inbox_transport.h"
#include "loans/messages/message_files.h"
#include "platform/fs/drive_map.h"
#include "testkit/share_drive.h"
#include "testkit/two_processes.h"

namespace loans::messages {
namespace {

using testkit::ShareDrive;
using testkit::ShareKind;

class ShareMessageTest : public ::testing::TestWithParam<ShareKind> {};

TEST_P(ShareMessageTest, AMessageWrittenOnOneTerminalIsReadOnTheOther) {
  ShareDrive share(GetParam());
  if (!share.Ready()) GTEST_SKIP() << share.Name() << " share: " << share.Why();
  const std::u16string text = u"相互貸借のお知らせ\n3冊お返しします。";
  const std::u16string name = MessageName(u"045", u"20240117101500");
  testkit::RunAtOnce(1, [&](int) {
    share.BecomeTerminal(0);
    auto inbox = DriveInbox(u"D", u"045");
    if (inbox->Open() != 0 || inbox->MakeFolder() != 0) return 1;
    std::u16string placed;
    const int rc = inbox->PutNew(EncodeMessage(text), [&](const std::vector<std::u16string>&) { return name; }, placed);
    return rc == 0 && placed == name ? 0 : 2;
  });
  testkit::RunAtOnce(1, [&](int) {
    share.BecomeTerminal(1);
    auto inbox = DriveInbox(u"D", u"045");
    if (inbox->Open() != 0) return 1;
    // The other mount may list the new file a moment late.
    for (int i = 0; i < 100; ++i) {
      std::vector<InboxEntry> entries;
      if (inbox->List(entries) == 0) {
        for (const InboxEntry& e : entries) {
          if (e.name != name) continue;
          std::string bytes;
          if (inbox->Fetch(name, bytes) != 0) return 2;
          return DecodeMessage(bytes).find(u"3冊お返しします。") != std::u16string::npos ? 0 : 3;
        }
      }
      ::usleep(100 * 1000);
    }
    return 5;
  });
  fs::SetDrives({});
}

INSTANTIATE_TEST_SUITE_P(Shares, ShareMessageTest, ::testing::Values(ShareKind::kSftp, ShareKind::kSmb),
                         [](const auto& info) { return info.param == ShareKind::kSftp ? "Sftp" : "Smb"; });

}  // namespace
}  // namespace loans::messages

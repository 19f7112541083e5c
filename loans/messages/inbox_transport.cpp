#include "loans/messages/inbox_transport.h"

#include "loans/messages/message_files.h"
#include "platform/fs/durability.h"
#include "platform/fs/files.h"
#include "platform/fs/name_match.h"
#include "platform/net/ftp.h"
#include "platform/net/net_result.h"
#include "platform/text/unicode.h"
#include "settings/files/sharing_problem.h"

namespace loans {

std::u16string ServerProblem(int netCode, std::u16string_view serverReply) {
  return settings::SharingServerProblem(netCode, serverReply);
}

bool ServerUnreachable(int netCode) {
  switch (netCode) {
    case net::kLoginFailed:
    case net::kSecurity:
    case net::kCertificateName:
    case net::kTlsRequired:
    case net::kNoConnection:
    case net::kHostNotFound:
    case net::kBadAddress:
    case net::kTimeOut:
    case net::kTransfer:
    case net::kNoSession:
      return true;
    default:
      return false;
  }
}

namespace {

class FtpInboxTransport : public InboxTransport {
 public:
  FtpInboxTransport(const settings::SharingServerValues& server, std::u16string folder)
      : server_(server), folder_(std::move(folder)) {}

  int Open() override {
    const int rc = Note(settings::ConnectSharingServer(server_, session_));
    if (rc == net::kOk) return 0;
    return rc == net::kNoSession ? kInboxNoSession : kInboxNoConnection;
  }
  void Close() override { session_.Close(); }
  int LastError() const override { return lastError_; }
  std::u16string LastReply() const override { return lastError_ == net::kOk ? u"" : session_.ServerReply(); }

  int List(std::vector<InboxEntry>& entries) override {
    entries.clear();
    std::vector<net::FtpEntry> listed;
    if (Note(session_.List(folder_, listed)) != net::kOk) return kInboxFailed;
    for (net::FtpEntry& e : listed) entries.push_back({std::move(e.name), e.folder});
    return 0;
  }

  int Fetch(std::u16string_view name, std::string& bytes) override {
    bytes.clear();
    if (!fs::IsPlainName(name)) return kInboxFailed;
    fs::CreateDirectories(kTransferFolder);
    const std::u16string local = std::u16string(kTransferFolder) + u"\\" + std::u16string(name);
    const int got = Note(session_.Get(Remote(name), local, net::kMaxFtpMessageBytes));
    const int read =
        got == net::kOk ? fs::ReadFile(local, bytes, fs::kMessageFileLimit, fs::Links::kRefuse) : fs::kNotFound;
    fs::DeleteFile(local);
    if (got == net::kTooLarge || read == fs::kTooLarge) return kInboxTooLarge;
    return read == fs::kOk ? 0 : kInboxFailed;
  }

  int64_t SizeOf(std::u16string_view name) override {
    int64_t size = -1;
    return session_.FileSize(Remote(name), size) == net::kOk ? size : -1;
  }

  int FetchServerFile(std::u16string_view path, std::u16string_view localTemp, std::string& bytes) override {
    bytes.clear();
    fs::CreateDirectories(kTransferFolder);
    const int got = Note(session_.Get(path, localTemp, net::kMaxFtpListBytes));
    const int read =
        got == net::kOk ? fs::ReadFile(localTemp, bytes, fs::kListFileLimit, fs::Links::kRefuse) : fs::kNotFound;
    fs::DeleteFile(localTemp);
    return read == fs::kOk ? 0 : kInboxFailed;
  }

  int Delete(std::u16string_view name) override {
    return session_.DeleteFile(Remote(name)) == net::kOk ? 0 : kInboxFailed;
  }

  int MakeFolder() override {
    // Each level in turn; one there already is refused, which is no error.
    size_t at = 0;
    while ((at = folder_.find(u'/', at + 1)) != std::u16string::npos) session_.CreateFolder(folder_.substr(0, at));
    session_.CreateFolder(folder_);
    return 0;
  }

  int PutNew(std::string_view bytes, const NameChooser& choose, std::u16string& placed) override {
    fs::CreateDirectories(kTransferFolder);
    if (fs::WriteFile(kUploadStaging, bytes) != fs::kOk || !fs::FileExists(kUploadStaging)) return kInboxFailed;
    const auto pick = [&](const std::vector<net::FtpEntry>& entries) {
      std::vector<std::u16string> present;
      for (const net::FtpEntry& e : entries) present.push_back(e.name);
      return choose(present);
    };
    const int rc = session_.PutNew(kUploadStaging, folder_, pick, placed);
    fs::DeleteFile(kUploadStaging);
    return rc == net::kOk ? 0 : kInboxFailed;
  }

  std::u16string Folder() const override { return folder_; }

 private:
  std::u16string Remote(std::u16string_view name) const { return folder_ + u"/" + std::u16string(name); }
  int Note(int rc) {
    lastError_ = rc;
    return rc;
  }

  settings::SharingServerValues server_;
  std::u16string folder_;
  net::FtpSession session_;
  int lastError_ = net::kOk;
};

class DriveInboxTransport : public InboxTransport {
 public:
  DriveInboxTransport(std::u16string drive, std::u16string school)
      : drive_(std::move(drive)), folder_(DriveInboxFolder(drive_, school)) {}

  int Open() override {
    if (drive_.size() != 1 || !fs::DrivePresent(drive_ + u":")) {
      lastError_ = net::kNoConnection;
      return kInboxNoConnection;
    }
    lastError_ = net::kOk;
    return 0;
  }
  void Close() override {}
  int LastError() const override { return lastError_; }

  int List(std::vector<InboxEntry>& entries) override {
    entries.clear();
    for (std::u16string& name : fs::List(folder_, u"*", fs::ListKind::kBoth)) {
      const bool folder = fs::DirectoryExists(Path(name));
      entries.push_back({std::move(name), folder});
    }
    return 0;
  }

  int Fetch(std::u16string_view name, std::string& bytes) override {
    bytes.clear();
    if (!fs::IsPlainName(name)) return kInboxFailed;
    // A peer may have put anything there: a pipe, a link to any file this
    // account reads, a file of any length. Only a regular file of its own
    // within the bound is read, also when a link took its name meanwhile.
    const int rc = fs::ReadFile(Path(name), bytes, fs::kMessageFileLimit, fs::Links::kRefuse);
    if (rc == fs::kTooLarge) return kInboxTooLarge;
    return rc == fs::kOk ? 0 : kInboxFailed;
  }

  int64_t SizeOf(std::u16string_view name) override {
    if (!fs::IsPlainName(name)) return -1;
    const int64_t size = fs::FileSize(Path(name));
    return size >= 0 ? size : -1;
  }

  int FetchServerFile(std::u16string_view path, std::u16string_view, std::string& bytes) override {
    bytes.clear();
    return fs::ReadFile(path, bytes, fs::kListFileLimit, fs::Links::kRefuse) == fs::kOk ? 0 : kInboxFailed;
  }

  int Delete(std::u16string_view name) override {
    if (!fs::IsPlainName(name)) return kInboxFailed;
    return fs::DeleteFile(Path(name)) == fs::kOk ? 0 : kInboxFailed;
  }

  int MakeFolder() override { return fs::CreateDirectoriesDurable(folder_) == fs::kOk ? 0 : kInboxFailed; }

  int PutNew(std::string_view bytes, const NameChooser& choose, std::u16string& placed) override {
    // Another sender may take the chosen name at the same moment: the
    // exclusive creation finds it, and the name is chosen again.
    for (int attempt = 0; attempt < 5; ++attempt) {
      std::vector<std::u16string> present = fs::List(folder_, u"*", fs::ListKind::kBoth);
      const std::u16string name = choose(present);
      if (name.empty() || !fs::IsPlainName(name)) return kInboxFailed;
      const int rc = fs::CreateExclusive(Path(name), bytes);
      if (rc == fs::kExists) continue;
      if (rc != fs::kOk || !fs::FileExists(Path(name))) return kInboxFailed;
      // Sent is told once the peer's inbox holds it after a power cut too.
      if (fs::SyncFolder(folder_) != fs::kOk) return kInboxFailed;
      placed = name;
      return 0;
    }
    return kInboxFailed;
  }

  std::u16string Folder() const override { return folder_; }

 private:
  std::u16string Path(std::u16string_view name) const { return folder_ + u"\\" + std::u16string(name); }

  std::u16string drive_;
  std::u16string folder_;
  int lastError_ = net::kOk;
};

}  // namespace

namespace {

ReceiveCount Receive(InboxTransport& inbox, bool boxReady, const runtime::OperationLog* log,
                     runtime::ProgramServices* program) {
  ReceiveCount count;
  std::vector<InboxEntry> entries;
  // A folder not there yet holds nothing; a server that cannot be read is told.
  if (inbox.List(entries) != 0 && ServerUnreachable(inbox.LastError())) {
    count.unreadable = inbox.LastError();
    return count;
  }
  std::vector<std::u16string> names;
  for (InboxEntry& e : entries)
    if (!e.folder && IsPeerMessageName(e.name)) names.push_back(std::move(e.name));
  count.found = static_cast<int>(names.size());
  if (!boxReady) return count;
  OversizedMemory tooLarge;
  ReceiveBoxNames boxNames;
  std::vector<std::u16string> received;  // in the box: their inbox copies go
  for (auto it = names.rbegin(); it != names.rend(); ++it) {
    if (tooLarge.Knows(*it)) {
      ++count.skipped;
      continue;
    }
    std::string bytes;
    // One that cannot be read (no regular file of its own, past the bound,
    // a failed transfer) is a failure like one that cannot be placed:
    // logged, left in the inbox, and the others are received.
    const int got = inbox.Fetch(*it, bytes);
    if (got == kInboxTooLarge) {
      const OversizedMessage message{*it, inbox.SizeOf(*it)};
      tooLarge.Remember(message);
      count.oversized.push_back(message);
      ++count.failed;
      if (log) log->WriteLog({8, u"121", u"801", u"メッセージ受信失敗", *it + u" (4MB超)"});
      continue;
    }
    const Placement placement = got == 0 ? PlaceReceived(*it, bytes, nullptr, &boxNames) : Placement::kPlaceFailed;
    if (placement == Placement::kPlaceFailed) {
      ++count.failed;
      if (log) log->WriteLog({8, u"121", u"801", u"メッセージ受信失敗", *it});
      continue;
    }
    ++(placement == Placement::kPlaced ? count.placed : count.kept);
    received.push_back(*it);
  }
  // The box's new names on the disk before any sender's copy goes: a power
  // cut then leaves each message on one side at least. One sync for the
  // whole receive; the files' data was synced as each was created.
  if (!received.empty() && fs::SyncFolder(kReceiveBox) != fs::kOk) {
    if (log) log->WriteLog({8, u"121", u"801", u"メッセージ受信失敗", std::u16string(kReceiveBox)});
    received.clear();  // kept in the inbox, found there already next time
  }
  for (const std::u16string& name : received) inbox.Delete(name);
  (void)tooLarge.Save(names, program);
  return count;
}

}  // namespace

ReceiveCount ReceiveInto(InboxTransport& inbox, bool boxReady, const runtime::OperationLog* log) {
  return Receive(inbox, boxReady, log, nullptr);
}

ReceiveCount ReceiveInto(InboxTransport& inbox, bool boxReady, runtime::ProgramServices& program) {
  return Receive(inbox, boxReady, &program.log, &program);
}

std::unique_ptr<InboxTransport> FtpInbox(const settings::SharingServerValues& server, std::u16string folder) {
  return std::make_unique<FtpInboxTransport>(server, std::move(folder));
}

std::unique_ptr<InboxTransport> DriveInbox(std::u16string drive, std::u16string school) {
  return std::make_unique<DriveInboxTransport>(std::move(drive), std::move(school));
}

}  // namespace loans

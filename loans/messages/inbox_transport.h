// One school's inbox on the group's sharing server, over one FTP session
// (active mode, binary, the sharing settings' FTP options) or on a folder of
// the shared drive: list its entries, fetch one, delete one, make the
// folder, and put a new file that never replaces another.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "loans/messages/oversized_messages.h"
#include "runtime/services/operation_log.h"
#include "runtime/services/program_services.h"
#include "settings/files/web_sharing_settings.h"

namespace loans {

// Results beside 0.
inline constexpr int kInboxNoSession = -1;     // the transfer could not start
inline constexpr int kInboxNoConnection = -2;  // no connection, login refused, or no drive
inline constexpr int kInboxFailed = -3;        // the operation did not succeed
inline constexpr int kInboxTooLarge = -4;      // Fetch: the file is past the bound of a message

// Why the server could not be used, in the board's words, from the network
// code of the failure (net::kLoginFailed, net::kSecurity, ...) and the
// server's own refusal line when it gave one.
std::u16string ServerProblem(int netCode, std::u16string_view serverReply = {});
// The failure is the server's or the way to it (no connection, login,
// certificate, time-out, broken data connection), not a missing file.
bool ServerUnreachable(int netCode);

struct InboxEntry {
  std::u16string name;
  bool folder = false;
};

class InboxTransport {
 public:
  virtual ~InboxTransport() = default;
  // 0, kInboxNoSession or kInboxNoConnection.
  virtual int Open() = 0;
  virtual void Close() = 0;
  // The entries of the inbox (none when the folder is missing).
  virtual int List(std::vector<InboxEntry>& entries) = 0;
  // The bytes of one inbox file; kInboxTooLarge past fs::kMessageFileLimit.
  virtual int Fetch(std::u16string_view name, std::string& bytes) = 0;
  // The size of one inbox file in bytes, -1 when it cannot be told.
  virtual int64_t SizeOf(std::u16string_view name) = 0;
  virtual int Delete(std::u16string_view name) = 0;
  // A file of the server outside the inbox (the group's lists): FTP a path
  // below the login folder, fetched by way of `localTemp`, which is gone
  // afterwards; shared drive a path on the drive.
  virtual int FetchServerFile(std::u16string_view path, std::u16string_view localTemp, std::string& bytes) = 0;
  // The inbox folder and its parents, when missing.
  virtual int MakeFolder() = 0;
  // A new file of these bytes: `choose` picks its name from the names the
  // folder holds (empty: give up); `placed` gets the name used.
  using NameChooser = std::function<std::u16string(const std::vector<std::u16string>& present)>;
  virtual int PutNew(std::string_view bytes, const NameChooser& choose, std::u16string& placed) = 0;
  // Where the inbox is ("north/Message/045", "S:\Message\045").
  virtual std::u16string Folder() const = 0;
  // The network code of the last failed operation (net::kOk when none; a
  // missing drive is net::kNoConnection).
  virtual int LastError() const = 0;
  // The server's own words of the last refusal (FtpSession::ServerReply).
  virtual std::u16string LastReply() const { return {}; }
};

// What one receive did.
struct ReceiveCount {
  int found = 0;   // plain ".txt" files of the inbox
  int placed = 0;  // new in the receive box
  int kept = 0;    // there already with the same bytes
  int failed = 0;  // not read (no regular file, too long) or not placed: left in the inbox
  int skipped = 0;  // too large, told at an earlier receive: not fetched again
  std::vector<OversizedMessage> oversized;  // too large, found by this receive: to be told
  int unreadable = 0;  // the network code when the inbox could not be read
                       // (ServerUnreachable), else 0: nothing was looked at
};
// Lists the inbox and takes its plain ".txt" files (no folder, no other
// name) from the last to the first: each is fetched and placed into the
// receive box by PlaceReceived; once the box's folder is synced (one sync
// for the receive), the inbox copy of each placed is deleted, so a power
// cut leaves every message on one side at least. An entry that is no
// regular file of its own (a link to anything, a pipe, a socket, a device)
// is no message: a drive inbox never reads through it nor deletes it. A
// file that cannot be read (that, or longer than fs::kMessageFileLimit) or
// placed stays in the inbox for the next receive, is counted failed and is
// logged to `log` when given. A file too large is remembered
// (OversizedMemory), given in `oversized` and logged once, and skipped
// without a download by every later receive. With `boxReady` false nothing
// is fetched or deleted. The box is listed once per receive, so a message
// costs the same however many the box or the inbox hold.
ReceiveCount ReceiveInto(InboxTransport& inbox, bool boxReady, const runtime::OperationLog* log = nullptr);
// The same for a board: its log, and the memory of messages too large
// rewritten under the board's lock (another terminal's board may receive
// at the same moment).
ReceiveCount ReceiveInto(InboxTransport& inbox, bool boxReady, runtime::ProgramServices& program);

// The inbox `folder` ("[base/]Message/<school>") on the server of `server`
// (ftpServer, ftpUser, ftpPassword). Downloads and uploads pass through
// C:\BX41TMP, created when missing.
std::unique_ptr<InboxTransport> FtpInbox(const settings::SharingServerValues& server, std::u16string folder);
// The inbox folder "<d>:\Message\<school>".
std::unique_ptr<InboxTransport> DriveInbox(std::u16string drive, std::u16string school);

}  // namespace loans

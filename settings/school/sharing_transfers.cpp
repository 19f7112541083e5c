/*
 * Moves one list between this terminal and the sharing server, which is an FTP site or a file on a
 * shared drive as server.ftp tells. The three public transfers share the helpers for connecting,
 * uploading and guarded writing, and return 0 or a kTransfer code. The message functions turn that
 * code into text and must get the same server and kind as the transfer, because they work out the
 * refused file's path again.
 */
#include "settings/school/sharing_transfers.h"

#include "platform/fs/durability.h"
#include "platform/fs/files.h"
#include "platform/net/ftp.h"
#include "platform/net/net_result.h"
#include "runtime/records/region_list.h"
#include "settings/files/replaceable_file.h"

namespace settings::school {
namespace {

constexpr std::u16string_view kTempFolder = u"C:\\BX41TMP";

// Separates a library that did not start from other connection failures, since ServerSaveMessage
// tells them apart.
int ConnectOrCode(const SharingServerValues& server, net::FtpSession& session) {
  const int rc = ConnectSharingServer(server, session);
  if (rc == net::kOk) return 0;
  return rc == net::kNoSession ? kTransferNoSession : kTransferNoConnection;
}

int Upload(const SharingServerValues& server, std::u16string_view local, std::u16string_view serverFile) {
  net::FtpSession session;
  if (const int rc = ConnectOrCode(server, session); rc != 0) return rc;
  // Put's result is kept until the session is closed, so a failed upload also ends it in order.
  const int put = session.Put(local, SharingServerPath(server, serverFile));
  session.Close();
  return put == net::kOk ? 0 : kTransferFailed;
}

// A drive file rewritten whole, unless what is there does not read.
int WriteDriveFile(std::u16string_view path, const text::StringList& lines) {
  // SharedFolderFile gives an empty path for an unusable letter, so that case ends here before a
  // file is touched.
  if (path.empty() || CheckReplaceable(path) != fs::kOk) return kTransferFailed;
  // A save reported as done still counts as not written when the file is not there.
  if (fs::SaveStringList(path, lines) != fs::kOk || !fs::FileExists(path)) return kTransferNotWritten;
  return 0;
}

// The lines of a server copy read from `path`; an empty copy would wipe
// the local one, so it counts as not read.
int ReadList(std::u16string_view path, text::StringList& lines) {
  if (fs::LoadStringList(path, lines) != fs::kOk) return kTransferFailed;
  return lines.Count() == 0 ? kTransferFailed : 0;
}

}  // namespace

std::u16string SharedFolderFile(std::u16string_view letter, GroupListKind kind) {
  const auto paths = runtime::GroupListPaths(letter, FilesOf(kind).sharedFolder);
  return paths.empty() ? std::u16string() : paths.front();
}

int SaveServerList(const SharingServerValues& server, GroupListKind kind, const text::StringList& lines) {
  const GroupListFiles& files = FilesOf(kind);
  if (!server.ftp) return WriteDriveFile(SharedFolderFile(server.dataDrive, kind), lines);
  (void)fs::CreateDirectories(kTempFolder);
  if (fs::SaveStringList(files.fetchTemp, lines) != fs::kOk || !fs::FileExists(files.fetchTemp))
    return kTransferNoTemp;
  // The code is held so that the temporary file is deleted whether or not the upload worked.
  const int rc = Upload(server, files.fetchTemp, files.serverFile);
  (void)fs::DeleteFile(files.fetchTemp);
  return rc;
}

int ImportServerList(const SharingServerValues& server, GroupListKind kind) {
  const GroupListFiles& files = FilesOf(kind);
  text::StringList lines;
  if (server.ftp) {
    // Declared outside the block because the session object is destroyed before the fetched file
    // is read.
    int got;
    {
      net::FtpSession session;
      if (const int rc = ConnectOrCode(server, session); rc != 0) return rc;
      (void)fs::CreateDirectories(kTempFolder);
      got = session.Get(SharingServerPath(server, files.serverFile), files.importTemp);
    }
    if (got != net::kOk) return kTransferFailed;
    // The result is held and checked after the deletion, so a refused copy is cleaned up too.
    const int read = ReadList(files.importTemp, lines);
    (void)fs::DeleteFile(files.importTemp);
    if (read != 0) return read;
  } else {
    const std::u16string path = SharedFolderFile(server.dataDrive, kind);
    if (path.empty() || !fs::FileExists(path)) return kTransferNoServerList;
    if (const int read = ReadList(path, lines); read != 0) return read;
  }
  const int saved = SaveLocalList(kind, lines);
  // A refused write keeps its own code, since that is the one ImportFailedMessage joins with the
  // drive's reason; other failures of SaveLocalList become kTransferFailed.
  return saved == 0 ? 0 : saved == kListWriteFailed ? kTransferNotWritten : kTransferFailed;
}

int ExportLocalList(const SharingServerValues& server, GroupListKind kind) {
  const GroupListFiles& files = FilesOf(kind);
  // Checked first, so a missing local list ends the export before a connection is tried or the
  // server copy is touched.
  if (!fs::FileExists(files.localPath)) return kTransferNoLocalList;
  if (server.ftp) return Upload(server, files.localPath, files.serverFile);
  text::StringList lines;
  if (fs::LoadStringList(files.localPath, lines) != fs::kOk) return kTransferFailed;
  return WriteDriveFile(SharedFolderFile(server.dataDrive, kind), lines);
}

std::u16string ServerSaveMessage(const SharingServerValues& server, GroupListKind kind, int result) {
  switch (result) {
    case 0:
      return std::u16string(kind == GroupListKind::kRegions && !server.ftp ? kServerRegionsSaved : kServerSaved);
    // The upload's temporary file on this terminal's drive.
    case kTransferNoTemp:
      return fs::WithWriteFailure(kNoTempFile, FilesOf(kind).fetchTemp);
    case kTransferNoSession:
      return std::u16string(kNoWebSession);
    case kTransferNoConnection:
      return std::u16string(kNoFtpConnection);
    // The shared folder's file (an FTP save gives no such result).
    case kTransferNotWritten:
      return fs::WithWriteFailure(kNotSaved, SharedFolderFile(server.dataDrive, kind));
    default:
      return std::u16string(kNotSaved);
  }
}

std::u16string ImportFailedMessage(const SharingServerValues& server, GroupListKind kind, bool toServer, int result) {
  if (result != kTransferNotWritten) return std::u16string(kImportFailed);
  return fs::WithWriteFailure(kImportFailed, toServer ? SharedFolderFile(server.dataDrive, kind)
                                                      : std::u16string(FilesOf(kind).localPath));
}

}  // namespace settings::school

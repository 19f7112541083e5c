// The calls that take the system's Windows paths; kept apart so the rest of
// the network layer needs no drive map.
#include "platform/fs/drive_map.h"
#include "platform/net/ftp.h"
#include "platform/net/http.h"

namespace net {

HttpDownloadResult HttpDownload(std::u16string_view url, std::u16string_view path,
                                const HttpOptions& options) {
  const auto host = fs::ToHost(path);
  if (!host) {
    HttpDownloadResult result;
    result.error = kLocalFile;
    return result;
  }
  return HttpDownloadToHost(url, *host, options);
}

int FtpSession::Get(std::u16string_view remote, std::u16string_view localPath, int64_t maxBytes) {
  const auto host = fs::ToHost(localPath);
  if (!host) return kLocalFile;
  return GetToHost(remote, *host, maxBytes);
}

int FtpSession::Put(std::u16string_view localPath, std::u16string_view remote) {
  const auto host = fs::ToHost(localPath);
  if (!host) return kLocalFile;
  return PutFromHost(*host, remote);
}

int FtpSession::PutNew(std::u16string_view localPath, std::u16string_view folder, const NameChooser& chooseName,
                       std::u16string& placed) {
  const auto host = fs::ToHost(localPath);
  if (!host) return kLocalFile;
  return PutNewFromHost(*host, folder, chooseName, placed);
}

}  // namespace net

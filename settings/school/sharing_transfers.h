// The transfers of the sharing-server dialog with plain values: a list
// written as the server copy (FTP through the temporary file, or the file on
// the shared folder's drive), the server copy taken into the local copy, and
// the local copy put on the server. The dialog shows the results.
#pragma once
#include <string>
#include <string_view>

#include "platform/text/string_list.h"
#include "settings/files/group_lists.h"
#include "settings/files/web_sharing_settings.h"

namespace settings::school {

inline constexpr std::u16string_view kServerSaved = u"サーバーに保存しました。";
inline constexpr std::u16string_view kServerRegionsSaved = u"地域データを保存しました。";
inline constexpr std::u16string_view kNotSaved = u"保存できませんでした！";
inline constexpr std::u16string_view kNoTempFile = u"仮ファイルを作成できませんでした！";
inline constexpr std::u16string_view kNoWebSession = u"WEBへの接続に失敗しました！";
inline constexpr std::u16string_view kNoFtpConnection = u"FTPに接続できませんでした！";
inline constexpr std::u16string_view kImportFailed = u"インポートできませんでした！";
inline constexpr std::u16string_view kServerListNotFetched =
    u"サーバーの一覧を取得できなかったため、保存できません。";

// Results beside 0 (done).
inline constexpr int kTransferNoTemp = -1;        // the temporary file did not land
inline constexpr int kTransferNoSession = -2;     // the transfer library could not start
inline constexpr int kTransferNoConnection = -3;  // no connection or login refused
inline constexpr int kTransferFailed = -4;        // the upload, download, read or write failed
inline constexpr int kTransferNoServerList = -5;  // shared folder: the server copy is not there
inline constexpr int kTransferNoLocalList = -6;   // the local copy is not there
inline constexpr int kTransferNotWritten = -7;    // a drive refused the list's write (its own reason)

// The server copy of `kind` on the shared folder's drive; empty when the
// letter is not one letter.
std::u16string SharedFolderFile(std::u16string_view letter, GroupListKind kind);

// Writes `lines` as the server copy: by FTP when `server.ftp`, else over
// the drive file of `server.dataDrive`. A drive file that is there but does
// not read is not written over (kTransferFailed); one the drive refuses is
// kTransferNotWritten. The temporary file of an upload is gone afterwards.
int SaveServerList(const SharingServerValues& server, GroupListKind kind, const text::StringList& lines);

// The server copy over the local copy: by FTP through the import's
// temporary file, or from the drive file. An empty or unreadable server
// copy, or a local file that does not read, leaves the local copy as it
// was; a write of the local copy the drive refuses is kTransferNotWritten.
int ImportServerList(const SharingServerValues& server, GroupListKind kind);

// The local copy as the server copy: uploaded by FTP, or copied over the
// drive file (kTransferNotWritten when that drive refuses it).
int ExportLocalList(const SharingServerValues& server, GroupListKind kind);

// The message a save to `server` shows; where this terminal's drive (the
// upload's temporary file) or the shared folder's drive refused the write,
// with the drive's reason. A failure of the FTP server is told as before.
std::u16string ServerSaveMessage(const SharingServerValues& server, GroupListKind kind, int result);

// The message of a failed import either way ("インポートできませんでした！"),
// with the drive's reason where it refused the list's write: the local
// copy (`toServer` false) or the shared folder's file.
std::u16string ImportFailedMessage(const SharingServerValues& server, GroupListKind kind, bool toServer, int result);

}  // namespace settings::school

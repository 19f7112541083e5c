// The web sharing settings file \BXGYO\BXI\web_kyouyuu_env.txt: how a
// school reaches its group's sharing server (a shared folder on a drive
// letter, or an FTP server), read the same way by every program that takes
// it, and written by the school settings program. Knows no form.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/net/ftp.h"
#include "platform/text/string_list.h"

namespace settings {

inline constexpr std::u16string_view kWebSharingSettingsPath =
    u"\\BXGYO\\BXI\\web_kyouyuu_env.txt";
inline constexpr std::u16string_view kRegionUnset = u"未設定";
inline constexpr std::u16string_view kWebSharingSavedMessage = u"WEB運用設定を保存しました。";
inline constexpr std::u16string_view kWebSharingNotSavedMessage = u"保存できませんでした！";
// The installation setting that makes FTP connections try explicit TLS
// ("try"); off when unset or anything else.
inline constexpr const char* kFtpTlsVariable = "BX41_FTP_TLS";
// The certificates (a PEM file) the sharing server's TLS certificate is
// checked against instead of the system's store, for a school's own authority.
inline constexpr const char* kFtpCaFileVariable = "BX41_FTP_CAFILE";

// Results of the reader and the writer.
inline constexpr int kWebSharingMissing = -1;       // no file (reader)
inline constexpr int kWebSharingUnreadable = -2;    // there but not a readable file
inline constexpr int kWebSharingWriteFailed = -3;   // the write did not land
inline constexpr int kWebSharingValueRefused = -4;  // a value the file cannot hold

// Key 3: how catalogue registration sends holdings.
enum class WebOperation : int32_t { kRealTime = 1, kAutoBatch = 2, kManualBatch = 3, kStopped = 0 };
// Key 4: the sharing level a sent holding starts with.
enum class SharingLevel : int32_t { kLendable = 30, kDisplayOnly = 10, kReadingRoom = 20, kHidden = 0 };

// What the sharing dialog binds, starting from its design defaults. The FTP
// password is never handed out: the dialog learns only whether one is
// stored, and hands a newly typed plain one to the writer.
struct WebSharingSettings {
  bool ftp = false;                                   // key 1: FTP server, else shared folder
  std::u16string dataDrive;                           // key 2: "" or one capital letter
  WebOperation webOperation = WebOperation::kRealTime;  // key 3
  SharingLevel sharingLevel = SharingLevel::kLendable;  // key 4
  std::u16string ownRegion{kRegionUnset};             // key 5 as shown: "3,北部" or "未設定"
  std::u16string borrowRequestPassword;               // key 6: never shown, taken as typed
  std::u16string ftpServer;                           // key 11: "host" or "host:port"
  std::u16string ftpUser;                             // key 12
  bool ftpPasswordStored = false;                     // key 13 holds a text
  // Plain; stored scrambled by the writer. Empty keeps the stored key 13.
  std::u16string newFtpPassword;
  std::u16string ftpPort = u"21";                     // key 14: stored and shown only
  std::u16string subFolder;                           // key 15 as stored
};

// The working values of a read, which the transfers use.
struct SharingServerValues {
  bool ftp = false;            // key 1 at this read
  std::u16string dataDrive;    // key 2
  std::u16string ftpServer;
  std::u16string ftpUser;
  std::u16string ftpPassword;  // plain: for the FTP login only, never logged or shown
  std::u16string FtpBaseFolder;  // key 15 when 5 characters or more, else empty
  int32_t OwnRegionCode = 0;     // key 5, 0 when unset
};

// The programs that read the file, each taking its own keys.
enum class WebSharingReader {
  kSchoolSettings,  // every key; edits and writes the file
  kSearch,          // 1, 2, 5, 6, 11..15
  kMessageBoard,    // 1, 2, 5, 11..15
  kStartMenu,       // 1, 2, 11..15
};

bool ReaderTakesKey(WebSharingReader reader, int key);

struct WebSharingRead {
  WebSharingSettings settings;
  SharingServerValues server;
};

// The file's lines read as `reader` reads them: in file order (a later line
// of a key wins), lines of fewer than two fields skipped. A drive that is
// not one letter and a sub folder that would leave the login folder read as
// empty.
WebSharingRead ParseWebSharingSettings(const text::StringList& lines,
                                       WebSharingReader reader = WebSharingReader::kSchoolSettings);

// LoadWebShareSettings: 0 read; kWebSharingMissing or kWebSharingUnreadable
// with the design defaults in `read`. Nothing is kept from an earlier read.
int LoadWebShareSettings(WebSharingRead& read,
                         WebSharingReader reader = WebSharingReader::kSchoolSettings);

// The eleven lines in the order 1, 2, 3, 4, 5, 6, 11, 12, 13, 14, 15, with
// `storedPassword` (already scrambled) as key 13. kWebSharingValueRefused
// (lines left empty) for a drive other than "" or one letter, a sub folder
// that would leave the login folder, a line break in any value, or a blank,
// comma or double quote in a value the comma split would cut.
int WebSharingSettingsLines(const WebSharingSettings& settings, std::u16string_view storedPassword,
                            text::StringList& lines);

// Rewrites the whole file. Key 13 becomes the scrambled new password, or
// stays the stored text when none was typed. 0 written and there;
// kWebSharingValueRefused, kWebSharingUnreadable (the file there could not
// be read, so nothing is written over it) or kWebSharingWriteFailed, each
// with the file untouched.
int SaveWebSharingSettings(const WebSharingSettings& settings);

// The text shown for a save result.
std::u16string_view SaveMessageOf(int result);

// Server paths relative to the FTP login folder: "env/tiiki.txt", or
// FtpBaseFolder + "/env/tiiki.txt".
std::u16string SharingServerPath(const SharingServerValues& server, std::u16string_view file);

// A server value a program may log in to: a plain host name or address
// with an optional ":port" (no scheme, user, path, blank or control).
// Server lists come from the group's server and name the hosts the
// programs log in and upload to.
bool IsPlainServer(std::u16string_view server);

// Active mode, with explicit TLS tried when the installation asks for it.
net::FtpOptions SharingFtpOptions();

// Opens the FTP session from the working values (port 21 unless key 11
// names one). 0, or a net:: code; the password goes to the session only.
int ConnectSharingServer(const SharingServerValues& server, net::FtpSession& session);

}  // namespace settings

/*
 * Translates the web sharing file, made of numbered "key,value" lines, into settings and FTP
 * connection values, and back into lines. Parsing filters the keys by reader, fills the settings,
 * and then copies what the connection needs into the server values. Saving runs the other way: it
 * reads the current file for the stored password, checks the values, builds the lines and writes
 * them. Both directions share the drive and sub folder rules, but reading blanks a bad value where
 * saving refuses it. The last functions build server paths and open the FTP session from the
 * parsed server values.
 */
#include "settings/files/web_sharing_settings.h"

#include <cstdlib>
#include <vector>

#include "platform/fs/files.h"
#include "platform/net/net_result.h"
#include "platform/text/c_number.h"
#include "platform/text/comma_text.h"
#include "platform/text/search.h"
#include "runtime/files/setting_scramble.h"
#include "settings/files/replaceable_file.h"

namespace settings {

namespace {

// Key 15 counts for server paths only from this length on.
constexpr size_t kBaseFolderMinLength = 5;

bool IsLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

char16_t Upper(char16_t c) { return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c; }

// "" or one letter, as a capital; false for anything else.
bool DriveLetterOf(std::u16string_view text, std::u16string& drive) {
  // Empty is valid and means no drive. "d" becomes "D", while "D:" fails for having two
  // characters; on failure the output is left as it was, so the parser clears it itself.
  if (text.empty()) {
    drive.clear();
    return true;
  }
  if (text.size() != 1 || !IsLetter(text[0])) return false;
  drive.assign(1, Upper(text[0]));
  return true;
}

// A sub folder of the login folder: no ".." step and not rooted, so the
// group's files cannot be looked for elsewhere on the server.
bool SafeSubFolder(std::u16string_view folder) {
  if (!folder.empty() && (folder[0] == u'/' || folder[0] == u'\\')) return false;
  size_t start = 0;
  // Walks the steps between either kind of slash. For "a/../b" it takes "a" at 0, then ".." at 2
  // and refuses; "a..b" passes because only a whole step counts. The last step sets start past the
  // size, which ends the loop.
  while (start <= folder.size()) {
    size_t end = folder.find_first_of(u"/\\", start);
    if (end == std::u16string_view::npos) end = folder.size();
    if (folder.substr(start, end - start) == u"..") return false;
    start = end + 1;
  }
  return true;
}

// Looser than SplitsApart: commas, blanks and quotes pass, as the region label needs its comma.
bool HasControl(std::u16string_view text) {
  for (char16_t c : text) {
    if (c < 0x20 || c == 0x7F) return true;
  }
  return false;
}

// A value the comma split would cut or change on the way back in.
bool SplitsApart(std::u16string_view text) {
  for (char16_t c : text) {
    if (c == u',' || c == u' ' || c == u'"' || c < 0x20 || c == 0x7F) return true;
  }
  return false;
}

// Text that is not listed, including an empty value, falls back to kRealTime.
WebOperation WebOperationOf(std::u16string_view v) {
  if (v == u"2") return WebOperation::kAutoBatch;
  if (v == u"3") return WebOperation::kManualBatch;
  if (v == u"0") return WebOperation::kStopped;
  return WebOperation::kRealTime;
}

// Unlisted text falls back to kLendable, so kHidden needs an exact "0".
SharingLevel SharingLevelOf(std::u16string_view v) {
  if (v == u"10") return SharingLevel::kDisplayOnly;
  if (v == u"20") return SharingLevel::kReadingRoom;
  if (v == u"0") return SharingLevel::kHidden;
  return SharingLevel::kLendable;
}

// Returns the value still scrambled. The last key 13 line wins, as it does in
// ParseWebSharingSettings, so both settle on the same password when the key is repeated.
std::u16string StoredPasswordIn(const text::StringList& lines) {
  std::u16string stored;
  for (const std::u16string& line : lines.Lines()) {
    const std::vector<std::u16string> f = text::SplitCommaText(line);
    if (f.size() >= 2 && f[0] == u"13") stored = f[1];
  }
  return stored;
}

}  // namespace

// A key refused here is skipped by the parser, so that reader sees the default for it even when
// the file holds a value.
bool ReaderTakesKey(WebSharingReader reader, int key) {
  switch (key) {
    case 1: case 2: case 11: case 12: case 13: case 14: case 15:
      return true;
    case 5:
      return reader != WebSharingReader::kStartMenu;
    case 6:
      return reader == WebSharingReader::kSchoolSettings || reader == WebSharingReader::kSearch;
    case 3: case 4:
      return reader == WebSharingReader::kSchoolSettings;
    default:
      return false;
  }
}

// Starts from default values and overwrites them line by line, so a later line for the same key
// replaces the earlier one.
WebSharingRead ParseWebSharingSettings(const text::StringList& lines, WebSharingReader reader) {
  WebSharingRead read;
  WebSharingSettings& s = read.settings;
  SharingServerValues& v = read.server;
  for (const std::u16string& line : lines.Lines()) {
    const std::vector<std::u16string> f = text::SplitCommaText(line);
    if (f.size() < 2) continue;
    const std::u16string& key = f[0];
    const int32_t k = text::ToIntC(key);
    if (text::IntToText(k) != key || !ReaderTakesKey(reader, k)) continue;  // "01" is no key
    const std::u16string& value = f[1];
    switch (k) {
      case 1: s.ftp = value == u"1"; break;
      case 2: if (!DriveLetterOf(value, s.dataDrive)) s.dataDrive.clear(); break;
      case 3: s.webOperation = WebOperationOf(value); break;
      case 4: s.sharingLevel = SharingLevelOf(value); break;
      case 5:
        // The region is stored as "code,name", which the split takes apart. "5,12,X" gives code 12
        // and the label "12,X" joined again; a code below 1 gives 0 and kRegionUnset.
        if (f.size() < 3) break;
        v.OwnRegionCode = text::ToIntC(value);
        if (v.OwnRegionCode < 1) {
          v.OwnRegionCode = 0;
          s.ownRegion = kRegionUnset;
        } else {
          s.ownRegion = value + u"," + f[2];
        }
        break;
      case 6: s.borrowRequestPassword = value; break;
      case 11: s.ftpServer = value; break;
      case 12: s.ftpUser = value; break;
      case 13:
        // The settings learn only whether a password exists; its plain text goes to the server
        // values alone.
        s.ftpPasswordStored = !value.empty();
        v.ftpPassword = runtime::UnscrambleSetting(value, 0);
        break;
      case 14: s.ftpPort = value; break;
      case 15: s.subFolder = SafeSubFolder(value) ? value : std::u16string(); break;
    }
  }
  // Copied after the loop, when repeated keys have settled on their final values.
  v.ftp = s.ftp;
  v.dataDrive = s.dataDrive;
  v.ftpServer = s.ftpServer;
  v.ftpUser = s.ftpUser;
  // A shorter folder stays visible in the settings but does not become part of server paths:
  // "abcd" is ignored there, "abcde" is used.
  if (s.subFolder.size() >= kBaseFolderMinLength) v.FtpBaseFolder = s.subFolder;
  return read;
}

// The result is reset first, so a missing or unreadable file leaves the defaults behind, with a
// code that tells the two apart.
int LoadWebShareSettings(WebSharingRead& read, WebSharingReader reader) {
  read = WebSharingRead{};
  text::StringList lines;
  const int rc = fs::LoadStringList(kWebSharingSettingsPath, lines);
  if (rc == fs::kNotFound) return kWebSharingMissing;
  if (rc != fs::kOk) return kWebSharingUnreadable;
  read = ParseWebSharingSettings(lines, reader);
  return 0;
}

// Every check comes before the first line is added, so a refusal returns an empty list.
// storedPassword must already be scrambled, as it is written unchanged.
int WebSharingSettingsLines(const WebSharingSettings& s, std::u16string_view storedPassword,
                            text::StringList& lines) {
  lines.Clear();
  std::u16string drive;
  if (!DriveLetterOf(s.dataDrive, drive) || !SafeSubFolder(s.subFolder)) {
    return kWebSharingValueRefused;
  }
  for (std::u16string_view value : {std::u16string_view(s.borrowRequestPassword),
                                    std::u16string_view(s.ftpServer), std::u16string_view(s.ftpUser),
                                    storedPassword, std::u16string_view(s.ftpPort),
                                    std::u16string_view(s.subFolder)}) {
    if (SplitsApart(value)) return kWebSharingValueRefused;
  }
  // The region label is "code,name" by design; only a line break would harm.
  if (HasControl(s.ownRegion)) return kWebSharingValueRefused;

  lines.Add(s.ftp ? u"1,1" : u"1,0");
  lines.Add(u"2," + drive);
  lines.Add(u"3," + text::IntToText(static_cast<int32_t>(s.webOperation)));
  lines.Add(u"4," + text::IntToText(static_cast<int32_t>(s.sharingLevel)));
  // The label's own comma makes this a three-field line, which is the shape the parser requires
  // for key 5.
  lines.Add(u"5," + s.ownRegion);
  lines.Add(u"6," + s.borrowRequestPassword);
  lines.Add(u"11," + s.ftpServer);
  lines.Add(u"12," + s.ftpUser);
  lines.Add(u"13," + std::u16string(storedPassword));
  lines.Add(u"14," + s.ftpPort);
  lines.Add(u"15," + s.subFolder);
  return 0;
}

int SaveWebSharingSettings(const WebSharingSettings& settings) {
  text::StringList current;
  // Stopping here keeps a file that cannot be read from being overwritten, which would lose its
  // stored password.
  if (LoadForReplace(kWebSharingSettingsPath, current) != fs::kOk) return kWebSharingUnreadable;
  // An empty new password means keep the old one, whose scrambled text is carried over without
  // being decoded. An empty field therefore cannot clear a stored password.
  const std::u16string stored = settings.newFtpPassword.empty()
                                    ? StoredPasswordIn(current)
                                    : runtime::ScrambleSetting(settings.newFtpPassword, 1);
  text::StringList lines;
  const int rc = WebSharingSettingsLines(settings, stored, lines);
  if (rc < 0) return rc;
  // The file must also be there after the write; a good return code alone is not taken as saved.
  if (fs::SaveStringList(kWebSharingSettingsPath, lines) != fs::kOk ||
      !fs::FileExists(kWebSharingSettingsPath)) {
    return kWebSharingWriteFailed;
  }
  return 0;
}

std::u16string_view SaveMessageOf(int result) {
  return result == 0 ? kWebSharingSavedMessage : kWebSharingNotSavedMessage;
}

// With base folder "share", "a.txt" becomes "share/a.txt". Without one the name is returned as
// given, with no leading slash.
std::u16string SharingServerPath(const SharingServerValues& server, std::u16string_view file) {
  if (server.FtpBaseFolder.empty()) return std::u16string(file);
  return server.FtpBaseFolder + u"/" + std::u16string(file);
}

bool IsPlainServer(std::u16string_view server) {
  std::string host;
  int port = 0;
  if (!net::SplitFtpHost(server, host, port)) return false;
  // Goes beyond the host split: a blank or control character anywhere in the text refuses it. The
  // split's host and port are not passed on.
  for (char16_t c : server) {
    if (c <= 0x20 || c == 0x7F) return false;
  }
  return true;
}

net::FtpOptions SharingFtpOptions() {
  net::FtpOptions options;
  options.mode = net::FtpMode::kActive;
  const char* tls = std::getenv(kFtpTlsVariable);
  // Only the exact text "try" changes the TLS mode; otherwise the default of FtpOptions stays. The
  // null test comes first because a string_view cannot be made from a null pointer.
  if (tls && std::string_view(tls) == "try") options.tls = net::FtpTls::kTry;
  if (const char* ca = std::getenv(kFtpCaFileVariable); ca && *ca) options.caFile = ca;
  return options;
}

// The options are built for each connection, so the environment variables are read again every
// time.
int ConnectSharingServer(const SharingServerValues& server, net::FtpSession& session) {
  return session.Connect(server.ftpServer, server.ftpUser, server.ftpPassword, SharingFtpOptions());
}

}  // namespace settings

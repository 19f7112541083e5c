// What the detail dialog's page "他館所蔵状況" works from: the sharing
// settings as the search reads them, the group's region choice, the region
// server rows and the school directory, from the group's FTP server or the
// shared drive. Knows no window: the dialog shows these values.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "settings/files/web_sharing_settings.h"

namespace search::skensaku {

inline constexpr std::u16string_view kNoSchoolListMessage =
    u"所蔵データの共有校リストが設定されていません！\n共有校リストの設定が必要と思われます。";
inline constexpr std::u16string_view kAllRegionsText = u"全地域";

// The local folder of the transfers and its files.
inline constexpr std::u16string_view kSharingTempFolder = u"C:\\BX41TMP";
inline constexpr std::u16string_view kRegionListTemp = u"C:\\BX41TMP\\tiiki.txt";
inline constexpr std::u16string_view kServerListTemp = u"C:\\BX41TMP\\svlist.txt";
inline constexpr std::u16string_view kSchoolListTemp = u"C:\\BX41TMP\\user.txt";

// Results of the list loaders beside 0.
inline constexpr int kSharingNoSession = -1;     // the transfer library could not start
inline constexpr int kSharingNoConnection = -2;  // connection or login failed
// FetchRegionAndServerLists: -3 region list, -4 server list not there
// locally after its download, -5 one of the two not downloaded.
// LoadSharingSchoolList (FTP): -3 not there locally, -4 not downloaded.

// One row of the region server list (SGtiikiSVlist), password plain.
struct ServerRow {
  bool filled = false;
  std::u16string server, baseFolder, user, password, sixth;
};
inline constexpr int kServerRows = 100;  // rows 1..99 are server numbers

// One school of the directory (hidden columns 6 to 9 of SGdata).
struct SchoolEntry {
  std::u16string number;      // three digits
  std::u16string name;
  std::u16string regionCode;  // four digits
  std::u16string regionName;
};
inline constexpr int kSchoolRows = 1000;

struct SharingState {
  bool ftp = false;                    // key 1
  std::u16string drive;                // key 2 (LdataDRV): "" or one letter
  int32_t ownRegionCode = 0;           // key 5
  std::u16string ownRegionName;
  std::u16string borrowRequestPassword;  // key 6, as stored
  std::u16string port;                 // key 14: read, not used
  // The current FTP connection (keys 11, 12, 13 plain, 15); a chosen
  // school's server row replaces it.
  settings::SharingServerValues connection;

  std::vector<std::u16string> regions;  // CBtiiki's items
  int selectedRegion = -1;
  std::array<ServerRow, kServerRows> servers{};
  int32_t ServerCount = 0;  // lines of the server list
  std::array<SchoolEntry, kSchoolRows> schools{};
  bool started = false;
  // Why the FTP server could not be used at the last fetch (a net:: code,
  // net::kOk when it could) and its own words of the refusal.
  int serverFailure = 0;
  std::u16string serverReply;
};

// ReadSharingSettings: 0, or -1 when the file is missing or unreadable
// (the shared-drive mode without a drive letter then applies).
int ReadSharingSettings(SharingState& state);
// Lwebmode's and Ltiiki's texts.
std::u16string SharingModeText(const SharingState& state);
std::u16string OwnRegionText(const SharingState& state);

// The server list's lines into the rows: every line of six fields whose
// number is 1..99 and whose server is plain fills its row.
void FillServerRows(const text::StringList& lines, SharingState& state);
// The school list's lines into the directory (lines of more than three
// fields numbered 1..999).
void FillSchoolDirectory(const text::StringList& lines, SharingState& state);
// The region items, the own region selected (its code and ",").
void FillRegions(const text::StringList& lines, SharingState& state);

// FTP mode: env/tiiki.txt and env/TiikiSVlist.txt below the base folder.
int FetchRegionAndServerLists(SharingState& state);
// Shared-drive mode: env\user.txt of the drive; -1 when missing.
int LoadSharingSchoolListFromDrive(SharingState& state);
// FTP mode: env/user.txt below the base folder.
int LoadSharingSchoolListFromFtp(SharingState& state);
// Shared-drive mode: env\tiiki.txt of the drive (runtime::SelectRegion).
int SelectRegionOnDrive(SharingState& state);

// The sharing start-up, once: the settings, then the lists of the mode.
// True when the shared drive's school list is missing (the caller shows
// kNoSchoolListMessage). An FTP server that could not be reached for the
// first list is not tried again for the second (each try is bounded by
// the FTP options); serverFailure says why.
bool StartSharing(SharingState& state);

// The region filter of the choice's text: its first field when it splits
// into more than one, else 0 (all regions).
int32_t RegionFilterOf(std::u16string_view choiceText);

// What the search says when the start-up could not reach the FTP server
// (serverFailure set): kSharingServerDown, a line break and the reason;
// empty when it could.
inline constexpr std::u16string_view kSharingServerDown = u"共有サーバーに接続できませんでした。";
std::u16string SharingFailureText(const SharingState& state);

}  // namespace search::skensaku

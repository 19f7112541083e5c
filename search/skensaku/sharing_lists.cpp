/*
 * Loads the lists behind the view of other schools' holdings and parses them into one SharingState
 * that the functions share. StartSharing sets the order: the settings come first because they
 * choose between FTP and shared drive and supply the connection, drive letter and own region code
 * the later steps use. In FTP mode a list is downloaded to a temporary file, loaded, deleted and
 * then parsed; in drive mode the school list is read in place. Connection trouble is left in
 * serverFailure and serverReply, from which SharingFailureText builds its message.
 */
#include "search/skensaku/sharing_lists.h"

#include "platform/fs/files.h"
#include "platform/net/ftp.h"
#include "platform/net/net_result.h"
#include "settings/files/sharing_problem.h"
#include "platform/text/c_number.h"
#include "platform/text/comma_text.h"
#include "platform/text/search.h"
#include "runtime/records/region_list.h"
#include "runtime/files/setting_scramble.h"

namespace search::skensaku {

namespace {

int ConnectCode(int rc) { return rc == net::kNoSession ? kSharingNoSession : kSharingNoConnection; }

// Downloads one list into its temporary file: true when the download came.
bool Download(net::FtpSession& session, const settings::SharingServerValues& server,
              std::u16string_view file, std::u16string_view local) {
  return session.Get(settings::SharingServerPath(server, file), local, net::kMaxFtpListBytes) == net::kOk;
}

// Loads the temporary file of a download and deletes it; false when it is
// not there.
bool TakeDownloaded(std::u16string_view local, text::StringList& lines) {
  if (!fs::FileExists(local)) return false;
  // The result is held back until the file is deleted, so that a copy that failed to load is
  // removed too and does not pass for the next download.
  const int rc = fs::LoadStringList(local, lines);
  fs::DeleteFile(local);
  return rc == fs::kOk;
}

// Lets runtime::SelectRegion, which works through ItemChoice, fill the state directly. It holds
// only a reference, so the state must outlive it, and SetItems clears the selection, so an index
// has to be set after the items.
class VectorChoice : public runtime::ItemChoice {
 public:
  explicit VectorChoice(SharingState& state) : state_(state) {}
  void SetItems(const std::vector<std::u16string>& items) override {
    state_.regions = items;
    state_.selectedRegion = -1;
  }
  void SetSelectedIndex(int index) override { state_.selectedRegion = index; }

 private:
  SharingState& state_;
};

}  // namespace

int ReadSharingSettings(SharingState& state) {
  settings::WebSharingRead read;
  const int rc = settings::LoadWebShareSettings(read, settings::WebSharingReader::kSearch);
  state.ftp = read.server.ftp;
  state.drive = read.server.dataDrive;
  state.ownRegionCode = read.server.OwnRegionCode;
  state.ownRegionName.clear();
  if (state.ownRegionCode > 0) {
    // The name is what follows the first comma: "12,North,East" yields "North,East", and without a
    // comma the name stays empty.
    const size_t comma = read.settings.ownRegion.find(u',');
    if (comma != std::u16string::npos) state.ownRegionName = read.settings.ownRegion.substr(comma + 1);
  }
  state.borrowRequestPassword = read.settings.borrowRequestPassword;
  state.port = read.settings.ftpPort;
  state.connection = read.server;
  return rc == 0 ? 0 : -1;
}

std::u16string SharingModeText(const SharingState& state) {
  if (state.ftp) return u"FTPサーバー/URL＝" + state.connection.ftpServer;
  return u"共有サーバー/転送ドライブ " + state.drive + u":";
}

std::u16string OwnRegionText(const SharingState& state) {
  return u"本校の地域　" + text::IntToText(state.ownRegionCode) + u":" + state.ownRegionName;
}

void FillServerRows(const text::StringList& lines, SharingState& state) {
  state.servers = {};
  // Counts the lines received, including those the checks below pass over, so it can exceed the
  // number of filled rows.
  state.ServerCount = lines.Count();
  for (const std::u16string& line : lines.Lines()) {
    const std::vector<std::u16string> f = text::SplitCommaText(line);
    if (f.size() != 6) continue;
    const int32_t n = text::ToIntC(f[0]);
    if (n < 1 || n >= kServerRows) continue;
    // The list comes from the group's server and names the hosts this
    // program logs in and uploads to: anything but a host is passed over.
    if (!settings::IsPlainServer(f[1])) continue;
    state.servers[n] = {true, f[1], f[2], f[3], runtime::UnscrambleSetting(f[4], 0), f[5]};
  }
}

void FillSchoolDirectory(const text::StringList& lines, SharingState& state) {
  state.schools = {};
  for (const std::u16string& line : lines.Lines()) {
    const std::vector<std::u16string> f = text::SplitCommaText(line);
    if (f.size() <= 3) continue;
    const int32_t n = text::ToIntC(f[0]);
    if (n < 1 || n >= kSchoolRows) continue;
    // Both numbers are brought to a fixed width: "7" is stored in row 7 as "007" and region "12"
    // as "0012". A repeated number overwrites the earlier school.
    state.schools[n] = {text::ZeroPad(n, 3), f[1], text::ZeroPad(text::ToIntC(f[2]), 4), f[3]};
  }
}

void FillRegions(const text::StringList& lines, SharingState& state) {
  state.regions = lines.Lines();
  state.selectedRegion = -1;
  // The comma belongs to the search key: for code 1 it keeps an item beginning "12," from
  // matching.
  const std::u16string key = text::IntToText(state.ownRegionCode) + u",";
  for (size_t i = 0; i < state.regions.size(); ++i) {
    if (std::u16string_view(state.regions[i]).substr(0, key.size()) == key) {
      state.selectedRegion = static_cast<int>(i);
      break;
    }
  }
}

int FetchRegionAndServerLists(SharingState& state) {
  fs::CreateDirectories(kSharingTempFolder);
  net::FtpSession session;
  state.serverFailure = net::kOk;
  state.serverReply.clear();
  if (int rc = settings::ConnectSharingServer(state.connection, session); rc != net::kOk) {
    state.serverFailure = rc;
    state.serverReply = session.ServerReply();
    return ConnectCode(rc);
  }
  const bool regionsCame = Download(session, state.connection, u"env/tiiki.txt", kRegionListTemp);
  const bool serversCame = Download(session, state.connection, u"env/TiikiSVlist.txt", kServerListTemp);
  session.Close();
  text::StringList regions, servers;
  if (regionsCame) {
    if (!TakeDownloaded(kRegionListTemp, regions)) return -3;
    // Regions are stored at once, even if the server list then fails, whereas the server rows
    // change only when both lists arrived and loaded.
    FillRegions(regions, state);
  }
  if (serversCame && !TakeDownloaded(kServerListTemp, servers)) return -4;
  if (!regionsCame || !serversCame) return -5;
  FillServerRows(servers, state);
  return 0;
}

int LoadSharingSchoolListFromDrive(SharingState& state) {
  const std::vector<std::u16string> paths = runtime::GroupListPaths(state.drive, runtime::GroupList::kPartnerSchools);
  text::StringList lines;
  // paths[0] may be read only after the emptiness test, so the order of these conditions matters.
  if (paths.empty() || !fs::FileExists(paths[0]) || fs::LoadStringList(paths[0], lines) != fs::kOk) return -1;
  FillSchoolDirectory(lines, state);
  return 0;
}

int LoadSharingSchoolListFromFtp(SharingState& state) {
  fs::CreateDirectories(kSharingTempFolder);
  net::FtpSession session;
  state.serverFailure = net::kOk;
  state.serverReply.clear();
  if (int rc = settings::ConnectSharingServer(state.connection, session); rc != net::kOk) {
    state.serverFailure = rc;
    state.serverReply = session.ServerReply();
    return ConnectCode(rc);
  }
  const bool came = Download(session, state.connection, u"env/user.txt", kSchoolListTemp);
  session.Close();
  if (!came) return -4;
  text::StringList lines;
  if (!TakeDownloaded(kSchoolListTemp, lines)) return -3;
  FillSchoolDirectory(lines, state);
  return 0;
}

int SelectRegionOnDrive(SharingState& state) {
  VectorChoice choice(state);
  return runtime::SelectRegion(state.drive, runtime::GroupList::kRegions, state.ownRegionCode, choice);
}

bool StartSharing(SharingState& state) {
  state.started = true;
  ReadSharingSettings(state);
  if (state.ftp) {
    if (state.connection.ftpServer.empty()) return false;
    FetchRegionAndServerLists(state);
    // A failed download does not set serverFailure; only a failed connection does. The school list
    // is therefore still tried when the first lists merely did not download.
    if (state.serverFailure == net::kOk) LoadSharingSchoolListFromFtp(state);
    // False whatever happened above, since the result speaks only for the shared drive's list; a
    // failed FTP connection is read from serverFailure.
    return false;
  }
  if (state.drive.empty()) return false;
  SelectRegionOnDrive(state);
  return LoadSharingSchoolListFromDrive(state) == -1;
}

std::u16string SharingFailureText(const SharingState& state) {
  if (state.serverFailure == net::kOk) return {};
  return std::u16string(kSharingServerDown) + u"\n" +
         settings::SharingServerProblem(state.serverFailure, state.serverReply);
}

int32_t RegionFilterOf(std::u16string_view choiceText) {
  const std::vector<std::u16string> f = text::SplitCommaText(choiceText);
  // A text such as "3,North" gives 3, while kAllRegionsText has no comma and gives 0.
  return f.size() > 1 ? text::ToIntC(f[0]) : 0;
}

}  // namespace search::skensaku

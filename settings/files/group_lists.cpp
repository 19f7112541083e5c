/*
 * Moves the region and partner-school lists between files, the server and the lists a dialog
 * holds. One pair of shared routines does the loading, fetching and saving, and FilesOf supplies
 * the paths and sort rule that differ between the two kinds. Loads and FTP fetches read into a
 * list of their own first and replace the caller's lines only after success. The shared-folder
 * loaders go through runtime::SelectRegion instead, and the converters append to what the caller
 * already has.
 */
#include "settings/files/group_lists.h"

#include <cstdint>
#include <vector>

#include "platform/fs/files.h"
#include "platform/net/ftp.h"
#include "platform/net/net_result.h"
#include "platform/text/c_number.h"
#include "platform/text/comma_text.h"
#include "platform/text/search.h"
#include "settings/files/free_text.h"
#include "settings/files/replaceable_file.h"

namespace settings {

namespace {

// Filled by position, so the values must follow the member order of GroupListFiles. The closing
// flag keeps regions in the order of their file.
constexpr GroupListFiles kRegionFiles{
    u"\\BXGYO\\BXI\\sougotiiki.txt",
    u"env/tiiki.txt",
    u"C:\\BX41TMP\\tiiki.txt",
    u"C:\\BX41TMP\\down_tiiki.txt",
    runtime::GroupList::kRegions,
    u"地域データ（ローカル）がありません！",
    u"地域データ（ローカル）を更新しました。",
    false,
};

constexpr GroupListFiles kSchoolFiles{
    u"\\BXGYO\\BXI\\sougouser.txt",
    u"env/user.txt",
    u"C:\\BX41TMP\\user.txt",
    u"C:\\BX41TMP\\down_user.txt",
    runtime::GroupList::kPartnerSchools,
    u"相互貸借校リストデータ（ローカル）がありません！",
    u"相互貸借校リストデータ（ローカル）を更新しました。",
    true,
};

constexpr std::u16string_view kTempFolder = u"C:\\BX41TMP";

// New lines into a list the dialog holds; a sorted list stays sorted.
void ReplaceLines(text::StringList& list, const text::StringList& lines) {
  list.Clear();
  for (const std::u16string& line : lines.Lines()) list.Add(line);
}

// A missing file and an unreadable one are told apart, and `list` is touched only after a good
// read.
int LoadLocalList(GroupListKind kind, text::StringList& list) {
  text::StringList lines;
  const int rc = fs::LoadStringList(FilesOf(kind).localPath, lines);
  if (rc == fs::kNotFound) return kListMissing;
  if (rc != fs::kOk) return kListUnreadable;
  ReplaceLines(list, lines);
  return 0;
}

// Downloads to the temporary file, then reads that file like a local list. Every failed download
// returns before the read, so a temporary file left by an earlier fetch is not taken for the new
// list.
int FetchServerList(GroupListKind kind, const SharingServerValues& server, text::StringList& list) {
  const GroupListFiles& files = FilesOf(kind);
  const std::u16string remote = SharingServerPath(server, files.serverFile);
  // Declared outside the block because it is judged after the session has ended.
  int got;
  {
    net::FtpSession session;
    const int rc = ConnectSharingServer(server, session);
    if (rc == net::kNoSession) return kFetchNoSession;
    if (rc != net::kOk) return kFetchNoConnection;
    (void)fs::CreateDirectories(kTempFolder);
    got = session.Get(remote, files.fetchTemp);
  }  // the session ends before the file is looked at
  // Tested ahead of the general failure, since this is the one result from which the caller may
  // conclude that the server has no list.
  if (got == net::kNoSuchFile) return kFetchFileAbsent;
  if (got != net::kOk) return kFetchFailed;
  text::StringList lines;
  if (fs::LoadStringList(files.fetchTemp, lines) != fs::kOk) return kFetchFailed;
  ReplaceLines(list, lines);
  (void)fs::DeleteFile(files.fetchTemp);
  return 0;
}

}  // namespace

// Anything other than kRegions gets the school files, so a third kind would need its own case
// here.
const GroupListFiles& FilesOf(GroupListKind kind) {
  return kind == GroupListKind::kRegions ? kRegionFiles : kSchoolFiles;
}

// The region list starts with the whole-area line as a placeholder, which the first successful
// load clears away; the school list starts empty.
text::StringList NewGroupList(GroupListKind kind) {
  text::StringList list;
  if (FilesOf(kind).sorted) {
    list.SetSorted(true);
  } else {
    list.Add(std::u16string(kWholeAreaRegion));
  }
  return list;
}

std::u16string RegionLine(std::u16string_view code, std::u16string_view name) {
  return std::u16string(code) + u"," + StoreFreeText(name);
}

// The region's code and name are copied as the region line holds them; only the school name is
// converted. "012", "東小" and "025,南部" give "012,東小,025,南部". An empty region line leaves both parts
// empty, "012,東小,,", so the commas keep their places.
std::u16string SchoolLine(std::u16string_view number, std::u16string_view name,
                          std::u16string_view regionLine) {
  const std::vector<std::u16string> region = text::SplitCommaText(regionLine);
  const std::u16string code = region.size() > 0 ? region[0] : std::u16string();
  const std::u16string regionName = region.size() > 1 ? region[1] : std::u16string();
  return std::u16string(number) + u"," + StoreFreeText(name) + u"," + code + u"," + regionName;
}

int LoadLocalRegions(text::StringList& regions) { return LoadLocalList(GroupListKind::kRegions, regions); }

int LoadLocalSchools(text::StringList& schools) {
  return LoadLocalList(GroupListKind::kPartnerSchools, schools);
}

int FetchServerRegions(const SharingServerValues& server, text::StringList& regions) {
  return FetchServerList(GroupListKind::kRegions, server, regions);
}

int FetchServerSchools(const SharingServerValues& server, text::StringList& schools) {
  return FetchServerList(GroupListKind::kPartnerSchools, server, schools);
}

int LoadSharedFolderRegions(const SharingServerValues& server, runtime::ItemChoice& regions) {
  return runtime::SelectRegion(server.dataDrive, runtime::GroupList::kRegions, server.OwnRegionCode,
                               regions);
}

int LoadSharedFolderSchools(const SharingServerValues& server, int schoolNumber,
                            runtime::ItemChoice& schools) {
  return runtime::SelectRegion(server.dataDrive, runtime::GroupList::kPartnerSchools, schoolNumber,
                               schools);
}

// The checks run before anything is written, so a refused save leaves the local copy as it was.
int SaveLocalList(GroupListKind kind, const text::StringList& lines) {
  const GroupListFiles& files = FilesOf(kind);
  if (lines.Count() == 0) return kListEmpty;
  if (CheckReplaceable(files.localPath) != fs::kOk) return kListUnreadable;
  text::StringList out;
  // Set before the lines are added, so that each one goes to its sorted place. The sorting happens
  // in this copy, and the caller's list keeps its own order.
  out.SetSorted(files.sorted);
  for (const std::u16string& line : lines.Lines()) out.Add(line);
  if (fs::SaveStringList(files.localPath, out) != fs::kOk) return kListWriteFailed;
  return 0;
}

int SaveLocalRegions(const text::StringList& regions) {
  return SaveLocalList(GroupListKind::kRegions, regions);
}

int SaveLocalSchools(const text::StringList& schools) {
  return SaveLocalList(GroupListKind::kPartnerSchools, schools);
}

// Drops the first old field and keeps the next four. Lines already in `schools` stay, so a caller
// that wants only the converted ones must pass an empty list.
void ConvertOldSchoolList(const text::StringList& old, text::StringList& schools) {
  for (const std::u16string& line : old.Lines()) {
    const std::vector<std::u16string> f = text::SplitCommaText(line);
    // Five fields are the least that lets f[4], the region name, be read.
    if (f.size() < 5) continue;
    // Three digits by way of 1000 + code with its first digit cut, as the
    // earlier converter did; 64 bits so a huge code cannot overflow.
    const int64_t padded = static_cast<int64_t>(text::ToIntC(f[3])) + 1000;
    // Codes 0 to 999 come out with exactly three digits: 25 becomes 1025 and then "025", 7 becomes
    // 1007 and then "007".
    const std::u16string code = text::IntToText(padded).substr(1);
    schools.Add(f[1] + u"," + f[2] + u"," + code + u"," + f[4]);
  }
}

// Codes are not padded here as they are for schools, so region "3" and a school's "003" agree as
// numbers but not as text.
void ConvertOldRegionFile(const text::StringList& old, text::StringList& regions) {
  for (const std::u16string& line : old.Lines()) {
    const std::vector<std::u16string> f = text::SplitCommaText(line);
    if (f.size() < 2) continue;
    regions.Add(f[0] + u"," + f[1]);
  }
}

}  // namespace settings

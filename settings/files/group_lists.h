// The group's region list and partner-school list: their line forms, the
// server copy (shared folder or FTP), this school's local copy, the
// temporary files of a fetch, and the conversions of the earlier format.
// Knows no form: the lists are string lists the dialog shows.
#pragma once
#include <string>
#include <string_view>

#include "platform/text/string_list.h"
#include "runtime/records/region_list.h"
#include "settings/files/web_sharing_settings.h"

namespace settings {

enum class GroupListKind { kRegions, kPartnerSchools };

// Where one list lives and what its saves say.
struct GroupListFiles {
  std::u16string_view localPath;     // this school's copy
  std::u16string_view serverFile;    // below the login folder or FtpBaseFolder
  std::u16string_view fetchTemp;     // an FTP fetch or save goes through it
  std::u16string_view importTemp;    // the import from the server into the local copy
  runtime::GroupList sharedFolder;   // the file on the shared folder's drive
  std::u16string_view emptyMessage;  // a save of an empty list is refused with it
  std::u16string_view savedMessage;
  bool sorted;                       // school lists stand in text order
};

const GroupListFiles& FilesOf(GroupListKind kind);

inline constexpr std::u16string_view kWholeAreaRegion = u"0,全区域";

// Results beside 0.
inline constexpr int kListMissing = -1;        // loaders: no such file
inline constexpr int kListUnreadable = -2;     // loaders and saves: there but not readable
inline constexpr int kListEmpty = -3;          // saves: nothing to save, nothing written
inline constexpr int kListWriteFailed = -4;    // saves: the write did not land

// Fetch results, as the dialog marks the server list missing. Only
// kFetchFileAbsent says the server has no list; the others say nothing of it.
inline constexpr int kFetchNoSession = -1;     // the transfer library could not start
inline constexpr int kFetchNoConnection = -2;  // no connection or login refused
inline constexpr int kFetchFileAbsent = -3;    // the server has no such file (its 550)
inline constexpr int kFetchFailed = -4;        // the download broke or was refused, or did not read

// A list as the dialog holds it: the region list in the order of loading
// ("0,全区域" until a file is loaded), the school list sorted by
// text::CompareText.
text::StringList NewGroupList(GroupListKind kind);

// A region line from typed texts; the name is stored as free text, so a
// blank or comma no longer cuts it.
std::u16string RegionLine(std::u16string_view code, std::u16string_view name);
// A school line with the code and name of the chosen region line.
std::u16string SchoolLine(std::u16string_view number, std::u16string_view name,
                          std::u16string_view regionLine);

// LoadLocalRegions / LoadLocalSchools: the local copy's lines replace the
// list's. 0, kListMissing or kListUnreadable (the list kept).
int LoadLocalRegions(text::StringList& regions);
int LoadLocalSchools(text::StringList& schools);

// FetchServerRegions / FetchServerSchools: the server copy by FTP, through
// the temporary file, which a good fetch deletes. 0 (lines replaced, none
// chosen), kFetchNoSession, kFetchNoConnection, kFetchFailed,
// kFetchFileAbsent; the list is kept on failure.
int FetchServerRegions(const SharingServerValues& server, text::StringList& regions);
int FetchServerSchools(const SharingServerValues& server, text::StringList& schools);

// The server copies on the shared folder's drive, with this school's own
// line chosen: the region of OwnRegionCode, the line of `schoolNumber`.
// The results of runtime::SelectRegion.
int LoadSharedFolderRegions(const SharingServerValues& server, runtime::ItemChoice& regions);
int LoadSharedFolderSchools(const SharingServerValues& server, int schoolNumber,
                            runtime::ItemChoice& schools);

// Rewrites the local copy: kListEmpty for an empty list (the caller shows
// emptyMessage), kListUnreadable when the file there cannot be read
// (nothing written over it), kListWriteFailed; 0 written (savedMessage).
// The school list is written in text order whatever order it came in.
int SaveLocalRegions(const text::StringList& regions);
int SaveLocalSchools(const text::StringList& schools);
int SaveLocalList(GroupListKind kind, const text::StringList& lines);

// The earlier format's lines converted and appended: a school line of five
// fields or more ("0,012,東小,25,南部," -> "012,東小,025,南部"), a region
// line of two fields or more ("3,西部," -> "3,西部"); shorter lines are
// skipped. The old texts are kept as they stand.
void ConvertOldSchoolList(const text::StringList& old, text::StringList& schools);
void ConvertOldRegionFile(const text::StringList& old, text::StringList& regions);

}  // namespace settings

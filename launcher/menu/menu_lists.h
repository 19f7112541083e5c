// The menu manager's list files: the menu list and its copy, the download
// list and RelNum.txt, and their fetches from the maker's web server.
// No window: the form shows what these return.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/string_list.h"

namespace launcher::menu {

inline constexpr std::u16string_view kMenuListFile = u"\\BX41\\Menu\\bx41menulist.csv";
inline constexpr std::u16string_view kMenuListCopyFile = u"\\BX41\\Menu\\bx41menulist2.csv";
inline constexpr std::u16string_view kDownloadListFile = u"\\BX41\\Menu\\bx41menudown.txt";
inline constexpr std::u16string_view kReleaseFile = u"\\BX41\\Bin\\RelNum.txt";
inline constexpr std::u16string_view kMenuListPath = u"/UpdateBX41/bx41menulist.csv";
inline constexpr std::u16string_view kDownloadListPath = u"/UpdateBX41/bx41menudown.txt";
inline constexpr std::u16string_view kDefaultRelease = u"R4.1000";
inline constexpr std::u16string_view kUnknownDate = u"\?\?\?\?/\?\?/\?\?";
inline constexpr std::u16string_view kNoReleaseText = u"R4.1---";

// Line 1 of a menu list. Empty: kDefaultRelease and kUnknownDate; one field:
// kDefaultRelease and that field as the date; more: fields 1 and 2.
struct MenuListHeader {
  std::u16string release{kDefaultRelease};
  std::u16string date{kUnknownDate};
};
MenuListHeader HeaderOf(std::u16string_view line);

// The fields of a menu line (five or more; missing sixth to eighth read as
// empty), or none when the line is no menu line.
std::vector<std::u16string> MenuLineFields(std::u16string_view line);
// "+" and "/" 実装, "-" 抑制, "*" 未実装, anything else no state.
std::u16string_view StateOfMark(std::u16string_view mark);
inline constexpr std::u16string_view kInstalled = u"実装";
inline constexpr std::u16string_view kWithheld = u"抑制";
inline constexpr std::u16string_view kNotInstalled = u"未実装";

// The local menu list into `list` and its header: 0, or -1 when missing
// (list emptied, header left as it was).
int32_t ReadMenuListHeader(text::StringList& list, MenuListHeader& header);

// Line 1 of RelNum.txt, else `listRelease`.
std::u16string GetInstalledRelease(std::u16string_view listRelease);
// What LinstRel shows: line 1 of RelNum.txt, or kNoReleaseText.
std::u16string InstalledReleaseText();

// One valid download line: exactly four fields, menu 1 to 66.
struct DownloadLine {
  int32_t menu = 0;
  std::u16string address;
};
bool ParseDownloadLine(std::u16string_view line, DownloadLine& out);

// What a fetched text must look like to replace the local file: a menu list
// has a header line and at least one menu line; a download list at least
// one valid line.
bool LooksLikeMenuList(const text::StringList& lines);
bool LooksLikeDownloadList(const text::StringList& lines);

// The fetches: 0 when a 2xx answer of the list's form was saved whole, -1
// otherwise (the old file stays).
int32_t DownloadMenuList();
int32_t DownloadMenuUrls();

// The web copy of the menu list in memory (FetchMenuList): 1 fetched (a 2xx
// answer of the list's form), 0 an error or any other answer (list
// emptied), -1 when web communication is off.
int32_t FetchMenuList(bool webCommunicationDisabled, text::StringList& list);

// SGexeUrl: row n holds menu n and its address.
using UrlTable = std::array<std::u16string, 200>;
// Fills the table from the local download list (fetching it first when
// missing, unless the caller has just tried that itself): the number of
// valid lines, -1 when it is still missing.
int32_t LoadUrlList(UrlTable& urls, bool fetchWhenMissing = true);

// A program file name from a list that stays in its folder (no separator,
// drive or "..").
bool IsPlainFileName(std::u16string_view name);

// Only http or https addresses on the host (and port) of the maker's web
// server are opened.
bool IsMakerAddress(std::u16string_view address);

}  // namespace launcher::menu

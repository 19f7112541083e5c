// The build check against the local build list \BX41\Menu\bx41bldlist.txt,
// the maker's web server address and the texts of the update commands.
// Knows no window: the skeleton shows what these return.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/services/program_profile.h"

namespace runtime {

inline constexpr std::u16string_view kBuildListFile = u"\\BX41\\Menu\\bx41bldlist.txt";

// 0 read, -1 missing. `newer` is set when a line "menu,build" of the list
// names this menu with a build above `buildNumber`; every line counts.
int32_t CheckBuildList(int32_t menuId, int32_t buildNumber, bool& newer);

// The maker's web server: BX41_WEB_HOST ("host", "host:port",
// "http://host" or "https://host"), kDefaultWebHost when unset. No slash
// at the end.
inline constexpr std::u16string_view kDefaultWebHost = u"http://bx41-web.invalid";
std::u16string WebServerBase();
// The same rule for any server an installation setting names: the
// variable's value, else `fallback`; "http://" put in front of a bare host,
// no slash at the end.
std::u16string ServerBaseFrom(const char* variable, std::u16string_view fallback);
// The national library's search service of the search's and the loan
// desk's ISBN lookups: BX41_NDL_HOST, unset a host that never resolves.
inline constexpr const char* kNdlHostVariable = "BX41_NDL_HOST";
inline constexpr std::u16string_view kDefaultNdlHost = u"http://bx41-ndl.invalid";
std::u16string NdlHostBase();
// The base and "/UpdateMenu/" and the program file ("bx41siryou.exe").
std::u16string DownloadAddress(const ProgramProfile& profile);

inline constexpr std::u16string_view kUpdateQuestion =
    u"このメニューは最新版ではありません。\nWebからダウンロードしますか?";
inline constexpr std::u16string_view kLatestQuestion =
    u"このメニューは最新版です。Webからダウンロードしますか?";
inline constexpr std::u16string_view kUpdateCaption = u"更新の確認";
inline constexpr std::u16string_view kDownloadInstruction =
    u"実行中のメニューを更新する事はできません。\nこのメッセージボックスを閉じると、実行中のメニューを終了し、\n"
    u"ダウンロードダイアログが開きますので、\nBX41\\Bin フォルダーに保存して下さい。";

// Lidhttp's status text for the flag.
std::u16string_view WebStatusText(const ProgramProfile& profile, bool webCommunicationDisabled);

}  // namespace runtime

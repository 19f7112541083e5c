// The viewer publication's settings and notices files and the page editor's
// rules, without window code: the lines of koukaiinfo.txt, its upload copy
// and osirase.txt, the marker contract of the page templates and the checks
// of the texts put into a page.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/string_list.h"

namespace catalogue::siryou {

inline constexpr std::u16string_view kWebSettingsFile = u"\\BX41\\WEBinfo\\koukaiinfo.txt";
inline constexpr std::u16string_view kNoticesFile = u"\\BX41\\WEBinfo\\osirase.txt";

struct WebPublicationSettings {
  std::u16string address = u"設定して下さい。";
  int newArrivals = 100;  // 50, 100 or 200
  int indexSize = 10000;  // 5000, 10000, 15000, 20000, 30000, or 0 for all
  std::u16string schoolName = u"設定して下さい。";
  std::u16string libraryName = u"設定して下さい。";
  bool autoData = false;
  bool autoNotices = false;
};

// Sets the values of the lines' keys 0..6; other lines are ignored.
void ApplyWebPublicationSettingsLines(const text::StringList& lines, WebPublicationSettings& s);
// koukaiinfo.txt: keys 0..6 (a size other than 5000 and 10000 as 0).
text::StringList WebPublicationSettingsLines(const WebPublicationSettings& s);
// The upload copy: keys 0, 3, 4, then "6," automatic data, "7," notices.
text::StringList WebPublicationUploadLines(const WebPublicationSettings& s);
// An address is stored as typed, so it must hold no blank, comma or quote.
bool IsStorableAddress(std::u16string_view address);

// CR and LF as "|", blanks and commas as U+3000; back: "||" as CR LF, "|" LF.
std::u16string EscapeNoticeText(std::u16string_view text);
std::u16string UnescapeNoticeText(std::u16string_view text);

struct Notices {
  std::u16string date;
  std::array<std::u16string, 3> titles{u"開館日の案内", u"イベント案内", u"図書館の利用について"};
  std::array<std::u16string, 3> texts{u"お知らせ１", u"お知らせ２", u"お知らせ３"};
};
// 0; -2 when there is no line (nothing set).
int ApplyNoticesLines(const text::StringList& lines, Notices& n);
text::StringList NoticesLines(const Notices& n);

// The items of the two page panels: label and marker.
struct PageItem {
  std::u16string_view label;
  std::u16string_view marker;
};
inline constexpr std::array<PageItem, 8> kPageItems{{{u"図書館名：", u"<!-- schlname -->"},
                                                     {u"ページの標題：", u"<!-- expl -->"},
                                                     {u"背景色：", u"<!-- bkcolor -->"},
                                                     {u"背景画像：", u"<!-- bkimage -->"},
                                                     {u"ポイント画像：", u"<!-- pointimage -->"},
                                                     {u"データ更新日：", u"<!-- kousindate -->"},
                                                     {u"ページタイトル：", u"<!-- pagetitle -->"},
                                                     {u"検索キーワード：", u"<!-- keyword -->"}}};
inline constexpr std::array<PageItem, 9> kViewerPageItems{{{u"図書館名：", u"<!-- schlname -->"},
                                                           {u"ページの標題：", u"<!-- expl -->"},
                                                           {u"背景色：", u"<!-- bkcolor -->"},
                                                           {u"背景画像：", u"<!-- bkimage -->"},
                                                           {u"ポイント画像：", u"<!-- pointimage -->"},
                                                           {u"設定リンク：", u"<!-- infolink -->"},
                                                           {u"書誌リンク：", u"<!-- datalink -->"},
                                                           {u"ページタイトル：", u"<!-- pagetitle -->"},
                                                           {u"検索キーワード：", u"<!-- keyword -->"}}};
enum class PageValueKind { kText, kColour, kLink };
PageValueKind PageItemKind(std::u16string_view marker);

// Replaces the line after the first line holding the marker; false when no
// line holds it or it is on the last line.
bool ApplyPageMarker(text::StringList& page, std::u16string_view marker, std::u16string_view value);

inline constexpr std::u16string_view kBadColourMessage = u"背景色は #RRGGBB の形で指定して下さい。";
inline constexpr std::u16string_view kBadLinkMessage =
    u"リンク先は http:// か https:// で始まるアドレスか、ファイル名で指定して下さい。";
// &, <, >, " and ' as entities: a page shows the text as typed.
std::u16string HtmlEscapePageText(std::u16string_view text);
bool IsColourCode(std::u16string_view text);
// An http or https address, or a plain relative file name.
bool IsPageLink(std::u16string_view text);
// The line an item puts after its marker, or "" with *message set when
// the value is refused.
std::u16string PageItemLine(std::u16string_view marker, std::u16string_view value, std::u16string_view* message);

// The colour samples Pc1..Pc16 as stored (blue, green, red) and their code.
inline constexpr std::array<uint32_t, 16> kSampleColours{0xD6C7FE, 0xFEC7DA, 0xCAFEC7, 0xFEE1C7, 0xE7DEFE, 0xFED1E1,
                                                         0xD5FBD9, 0xFAFEC7, 0xF3EFFE, 0xFEE2EC, 0xE0FCE3, 0xFBFEDA,
                                                         0xE3F5FF, 0xFEEFF4, 0xEAFDEC, 0xFCFEE4};
inline constexpr std::u16string_view kDefaultSampleCode = u"#f4f5cb";
std::u16string SampleCode(uint32_t stored);
uint32_t SwapRedBlue(uint32_t stored);
// "#" and red, green, blue as two upper-case digits each.
std::u16string RgbCode(int red, int green, int blue);

// Page tags: 0 the viewer page, 1 new arrivals, 2 search.
struct PagePaths {
  std::u16string_view templatePath, workingCopy, pageName, fileName;
};
PagePaths PagePathsOf(int tag);
// The support files copied beside a saved page.
std::vector<std::u16string_view> SupportFiles(int tag);
// The support files of a page from \BX41\WEBinfo into `folder` (with its
// last backslash), each written whole; a missing source is passed over. A
// place that holds what cannot be read (a folder, a file without read
// permission) is not written over. The targets that were not written.
std::vector<std::u16string> CopySupportFiles(int tag, std::u16string_view folder);

// A data file, page or settings file of the publication written whole, only
// where runtime::CheckRewritable lets it: 0, or -1 with nothing changed.
int WriteWebFile(std::u16string_view path, std::string_view bytes);
int SaveWebLines(std::u16string_view path, const text::StringList& lines,
                 text::Encoding encoding = text::Encoding::kCp932);

// The point image's default: book1.gif, book2.gif, or "" for the viewer.
std::u16string_view DefaultPointImage(int tag);

}  // namespace catalogue::siryou

// The data files of the public pages and the viewer: tosyo.txt from the
// new-arrivals lines, index.txt and webindex.txt from a walk over the record
// state blocks, newest first. Builds lines only; the commands save them.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/string_list.h"

namespace catalogue::siryou {

inline constexpr std::u16string_view kWebNewArrivalsHeader = u"番号,登録番号,タイトル,著者,出版者,出版年,分類番号,受入年月日";
inline constexpr std::u16string_view kWebIndexHeader = u"登録番号,タイトル,ヨミ,シリーズ,ヨミ,著者,ヨミ,出版者,出版年,分類,内容";
inline constexpr std::u16string_view kWebInfoFolder = u"\\BX41\\WEBinfo";
inline constexpr std::u16string_view kWebIndexCopy = u"\\BX41\\WEBinfo\\webindex.txt";
// The caption of the save dialog of every web publication file.
inline constexpr std::u16string_view kWebSaveTitle = u"公開用ファイルの保存場所を指定して下さい";

// Three digits of the class's leading number, then its first "." and up to
// four characters after it: "7" gives "007", "0.12345" "000.1234".
std::u16string FormatClassNumber(std::u16string_view text);

// The header and one line per new-arrivals line of 15 fields or more, in
// list order, at most limit lines (0: 1000). 0, or -1 when no line was made.
int BuildWebNewArrivals(const std::vector<std::u16string>& newArrivalLines, int limit, text::StringList& out);

// Told at most every 50 ms during a walk (and once at its end): the entries
// seen and the lines made so far. The window handles its messages there.
using WebWalkYield = std::function<void(int seen, int lines)>;

struct WebWalk {
  std::vector<std::u16string> stateBlocks;  // LBsyosiDnum, ascending
  WebWalkYield yield;
};

// index.txt: records whose publication year reads fromYear or more, newest
// first, at most limit. 0, or -1 when no record line was made.
int BuildWebSearchData(const WebWalk& walk, int fromYear, int limit, text::StringList& out);
// webindex.txt: the empty line, the header and at most limit records
// (0: 50000), newest first. 0, or -1 when no record line was made.
int BuildWebIndex(const WebWalk& walk, int limit, text::StringList& out);

// The viewer data's limit: the chosen size (0: 50000), lowered to a
// RecordCount above 0 that is smaller.
int WebIndexLimit(int chosen, int32_t recordCount);

// The file forms: tosyo.txt and index.txt UTF-16LE with a byte-order mark,
// webindex.txt CP932; CR LF after every line.
std::string WebPageDataBytes(const text::StringList& lines);
std::string WebIndexBytes(const text::StringList& lines);

}  // namespace catalogue::siryou

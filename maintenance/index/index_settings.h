// The twenty indexed items and the index builder's two settings files in
// \BXGYO\BXI (CP932, CR LF, always written whole). No window code.
#pragma once
#include <array>
#include <string_view>

namespace maintenance::index {

inline constexpr std::u16string_view kIndexItemSettingsFile = u"\\BXGYO\\BXI\\indexset.txt";
inline constexpr std::u16string_view kIndexBuildFlagsFile = u"\\BXGYO\\BXI\\index_zisyo.txt";

// Item numbers as indexset.txt counts them (the boxes CB01..CB12, CB21..CB28).
enum IndexItem : int {
  kItemTitle = 0,          // CB01 タイトル
  kItemTitleReading,       // CB02 タイトルヨミ
  kItemSeries,             // CB03 シリーズ
  kItemSeriesReading,      // CB04 シリーズヨミ
  kItemAuthor,             // CB05 著者
  kItemAuthorReading,      // CB06 著者ヨミ
  kItemSubject,            // CB07 件名
  kItemSubjectReading,     // CB08 件名ヨミ
  kItemClass,              // CB09 分類番号
  kItemIsbn,               // CB10 ISBN・JAN
  kItemNationalNumber,     // CB11 全国書誌番号
  kItemContents,           // CB12 内容詳細
  kItemPublisher,          // CB21 出版者
  kItemOriginalTitle,      // CB22 原書名
  kItemWorks,              // CB23 収録作品
  kItemAuthorDetail,       // CB24 著者詳細
  kItemNote,               // CB25 注記
  kItemLedgerNumber,       // CB26 原簿番号
  kItemAcceptanceDate,     // CB27 受入年月日
  kItemExtraData,          // CB28 追加データ
};
inline constexpr int kIndexItemCount = 20;

// Which items are chosen; items 0 to 11 are on until settings say otherwise.
struct IndexItems {
  std::array<bool, kIndexItemCount> on{true, true, true, true, true, true, true,  true,  true,  true,
                                       true, true, false, false, false, false, false, false, false, false};
  bool operator[](int item) const { return item >= 0 && item < kIndexItemCount && on[item]; }
  void Set(int item, bool value) {
    if (item >= 0 && item < kIndexItemCount) on[item] = value;
  }
};

// No file leaves the items as they are. Otherwise every item goes off, then
// each line of exactly two items "n,f" with n in 0..19 sets item n to
// f == "1". Result 0; kCannotOpen, the items as they were, when the file
// is there but not text the suite writes.
int LoadIndexItemSettings(IndexItems& items);
// Twenty lines "n,1" or "n,0". Result 0, or the file layer's code;
// kCannotOpen, nothing written, for a file there that is not our text.
int SaveIndexItemSettings(const IndexItems& items);

// The three options of the last run as index_zisyo.txt holds them: the
// characters at positions 1, 3 and 5 of its first line, each on when "1".
// A missing file or an empty first line gives all off. The boxes' cascade
// (a set third flag leaves only the minimum index checked) is the window's.
struct IndexBuildFlags {
  bool tankanzi = false;  // single-kanji keys made
  bool izitai = false;    // variant dictionary used
  bool minimum = false;   // every dictionary off
};
IndexBuildFlags ReadIndexBuildFlags();
// One line "a,b,c". Result 0, or the file layer's code; kCannotOpen as above.
int WriteIndexBuildFlags(bool tankanzi, bool izitai, bool minimum);

}  // namespace maintenance::index

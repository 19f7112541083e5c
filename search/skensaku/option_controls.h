// The search window's option boxes, presets and number choices as data:
// one row per box (its mirror menu item, explanation and coupling), one row
// per preset (final states and set order), the maximum-hit and match-rate
// choices, and the mode caption as a pure function of the box states.
// Knows no window: the form builds its controls from these rows.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace search::skensaku {

inline constexpr int kIndexMode = 0;
inline constexpr int kFullTextMode = 1;
// Keys of bxtanmatu_skensaku.txt that hold option boxes.
inline constexpr int kKeySynonym = 4, kKeyHoldings = 5, kKeyAuto = 6, kKeyWord = 7, kKeyOneChar = 8,
                     kKeyKanaWord = 9, kKeyCompound = 10, kKeySingleKanji = 11, kKeyKanaExtension = 12,
                     kKeyVariant = 13, kKeyIsbn = 14;

// What a change of a box does to another box of its mode.
enum class Coupling {
  kNone,
  kAutoOffWordOff,      // automatic cutting off turns word cutting off (after activation only)
  kWordOnAutoOn,        // word cutting on turns automatic cutting on
  kOneCharSingleKanji,  // one-character keys set the single-kanji dictionary alike
};

struct OptionBox {
  int key = 0;
  int mode = kIndexMode;
  std::u16string_view box, caption;
  std::u16string_view mirror, mirrorCaption;  // empty: no mirror item
  std::u16string_view explanation;            // empty: Lsetumei2 unchanged
  std::u16string_view hint;
  Coupling coupling = Coupling::kNone;
  int column = 1;  // the file column that holds its value
};

// Index boxes, full-text boxes, then CBextendISBN.
const std::array<OptionBox, 20>& OptionBoxes();
// The box of a key and mode; null when there is none.
const OptionBox* FindOptionBox(int key, int mode);

// Checked states of the boxes by key (1..14) and mode; key 5 is the
// full-text holdings box, key 14 the ISBN box (index column).
struct BoxStates {
  std::array<std::array<bool, 2>, 15> on{};
  bool& At(int key, int mode) { return on[key][mode]; }
  bool At(int key, int mode) const { return on[key][mode]; }
};

// Lkenmode: "ｲﾝﾃﾞｯｸｽ検索/" or "全文検索/" and a word per checked box.
std::u16string SearchModeCaption(const BoxStates& boxes, bool indexMode);

// A preset: the boxes of its mode set in `order` (0 ends it) to `states`
// by key (1 on, 0 off, -1 left as it is).
struct Preset {
  std::u16string_view name, caption;
  int mode = kIndexMode;
  std::array<int, 10> order{};
  std::array<int8_t, 15> states{};
  std::u16string_view text;
};
const std::array<Preset, 8>& Presets();

// A maximum-hit or match-rate choice: its value, combo item and menu item.
struct NumberChoice {
  int32_t value = 0;
  std::u16string_view item;
  std::u16string_view menu, menuCaption;
  bool radioItem = true;
};
std::span<const NumberChoice> MaxHitChoices();
std::span<const NumberChoice> MatchRateChoices();
// The index of the choice holding `value`, or -1.
int ChoiceIndex(std::span<const NumberChoice> choices, int32_t value);
// Lmaxhit and Littido: the value, "--" for 0.
std::u16string LimitLabel(int32_t value);

inline constexpr std::u16string_view kExplainDetail =
    u"検索動作の詳細を調整する場合は、＜検索詳細モード設定＞をクリックして下さい。";
inline constexpr std::u16string_view kExplainIndexMode =
    u"探したい資料の「タイトル、著者、内容などの一部」を入力して下さい。自動的に検索の為の「文節」を抽出して検索します。"
    u"この検索にはインデックスが必要です。";
inline constexpr std::u16string_view kExplainFullTextMode =
    u"この検索では、検索のためのインデックスは不要ですが、全書誌データを対象とするので、検索時間は、書誌数に依存します。";
inline constexpr std::u16string_view kExplainStartIndex =
    u"この検索には、検索のためのインデックスが必要です。インデックスのみを対象とするので、高速に検索できます。";
inline constexpr std::u16string_view kSingleKanjiNotUsed =
    u"インデックスデータ作成時に「単漢字辞書」は使用されていません。";
inline constexpr std::u16string_view kSingleKanjiUsed = u"インデックスデータ作成時に「単漢字辞書」が使用されています。";
inline constexpr std::u16string_view kVariantNotUsed = u"インデックスデータ作成時に「異字体辞書」が使用されていません。";
inline constexpr std::u16string_view kVariantUsed = u"インデックスデータ作成時に「異字体辞書」が使用されています。";
}  // namespace search::skensaku

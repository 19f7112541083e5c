/*
 * Holds the option boxes, presets and number choices as constant rows and answers lookups on them
 * without keeping any state. A box is identified by key and mode together, since nine of the
 * eleven keys occur in both modes. The same key numbers index a preset's states and BoxStates and
 * pick the caption words, so renumbering a key touches all of these tables. The texts are views of
 * string literals, so the references, pointers and spans handed out stay valid for the whole run.
 */
#include "search/skensaku/option_controls.h"

namespace search::skensaku {
namespace {

// Where a key has a box in both modes, the two rows share one kExplain text, so an edit here shows
// in both.
constexpr std::u16string_view kExplainAuto =
    u"[自動区切り]チェックを付けると、検索キーを自動的に抽出して検索します。チェックを外すと、区切り記号（/やSPなど）のみで検索キーを分割します。";
constexpr std::u16string_view kExplainWord =
    u"チェックを付けると、検索語を、語尾を含めない単語で抽出します。チェックを外すと語尾を含む文節で抽出します。。";
constexpr std::u16string_view kExplainOneChar =
    u"[1語の検索キー]チェックを付けると、１文字の語での検索が有効になり、検索対象は広がりますが、無効なデータも多くヒットします。";
constexpr std::u16string_view kExplainHoldings =
    u"[個別館も検索]チェックを付けると、個別館書誌データを検索します。検索対象を絞り込むことができますが、検索に時間がかかります。";
constexpr std::u16string_view kExplainKanaWord =
    u"[単語辞書]チェックを付けると、検索語から単語辞書を使って適切にキーワードを抽出し、より精度の高い検索を実行します。";
constexpr std::u16string_view kExplainCompound =
    u"[複合語辞書]チェックを付けると、検索語からかな複合語辞書を使って適切にキーワードを抽出し、より精度の高い検索を実行します。";
constexpr std::u16string_view kExplainSingleKanji =
    u"[単漢字辞書]チェックを付けると、検索語から無効な単漢字を除外して適切にキーワードを抽出し、より精度の高い検索を実行します。";
constexpr std::u16string_view kExplainVariant =
    u"[異字体辞書]チェックを付けると、検索語の異字体を標準字体に変換して検索を実行します。";

constexpr std::u16string_view kHintKanaWord =
    u"チェックを付けると、単語辞書（かな・漢字）を参照して精度を高めた検索を行います。（インデックス作成時にも辞書を使用する必要があります。）";
constexpr std::u16string_view kHintCompound =
    u"チェックを付けると、複合語の一部の要素でも検索可能になります。（インデックス作成時にも辞書を使用する必要があります。）";
constexpr std::u16string_view kHintSingleKanji =
    u"チェックを付けると、単漢字辞書を参照して、無効な単漢字を除外して検索します。（インデックス作成時にも辞書を使用する必要があります。）";
// The variant dictionary needs a hint per mode. Index search converts only the typed words and
// relies on an index built with the same dictionary, while full-text search also converts the
// records it reads.
constexpr std::u16string_view kHintVariantIndex =
    u"チェックを付けると、入力した検索語の異字体を標準字体に変換して検索します。（インデックス作成時にも辞書を使用する必要があります。）";
constexpr std::u16string_view kHintVariantFullText =
    u"チェックを付けると、入力した検索語と読み込んだ書誌情報の異字体を標準字体に変換して検索します。";

constexpr int kI = kIndexMode, kF = kFullTextMode;

// Rows are filled by position, so their values must follow the field order of OptionBox. Column is
// the last field: a full-text row without a coupling still has to spell out Coupling::kNone to
// reach its 2. The holdings box keeps column 1, as its key has no index box. A row beyond 20 does
// not compile, but a missing one would leave an empty row with key 0 at the end.
const std::array<OptionBox, 20> kBoxes = {{
    {kKeySynonym, kI, u"CBruigo", u"類語検索", u"N50", u"類語検索", {}, {}},
    {kKeyAuto, kI, u"CBauto", u"自動区切り", u"N43", u"自動区切り", kExplainAuto, {}, Coupling::kAutoOffWordOff},
    {kKeyWord, kI, u"CBtango", u"単語区切り", u"N44", u"単語区切り", kExplainWord, {}, Coupling::kWordOnAutoOn},
    {kKeyOneChar, kI, u"CBmono", u"１語の検索キー ", u"N110", u"1語の検索キー", kExplainOneChar, {},
     Coupling::kOneCharSingleKanji},
    {kKeyKanaExtension, kI, u"CBkana", u"カナ拡張検索", u"N54", u"カナ拡張検索", {}, {}},
    {kKeyKanaWord, kI, u"CBkanatango_zisyo", u"かな･単語辞書", u"N31", u"かな語辞書", kExplainKanaWord, kHintKanaWord},
    {kKeyCompound, kI, u"CBhukugou_zisyo", u"複合語辞書", u"N42", u"複合語辞書", kExplainCompound, kHintCompound},
    {kKeySingleKanji, kI, u"CBtankanji_zisyo", u"単漢字辞書", u"N52", u"単漢字辞書", kExplainSingleKanji,
     kHintSingleKanji},
    {kKeyVariant, kI, u"CBizitai_zisyo", u"異字体辞書", u"N33", u"異字体辞書", kExplainVariant, kHintVariantIndex},
    {kKeySynonym, kF, u"CBruigo2", u"類語検索 ", u"N57", u"類語検索", {}, {}, Coupling::kNone, 2},
    {kKeyAuto, kF, u"CBauto2", u"自動区切り ", u"N63", u"自動区切り", kExplainAuto, {}, Coupling::kAutoOffWordOff, 2},
    {kKeyWord, kF, u"CBtango2", u"単語区切り", u"N64", u"単語区切り", kExplainWord, {}, Coupling::kWordOnAutoOn, 2},
    {kKeyOneChar, kF, u"CBmono2", u"１語の検索キー ", u"N111", u"1語の検索キー", kExplainOneChar, {},
     Coupling::kOneCharSingleKanji, 2},
    {kKeyKanaExtension, kF, u"CBkana2", u"カナ拡張検索", u"N65", u"カナ拡張検索", {}, {}, Coupling::kNone, 2},
    {kKeyHoldings, kF, u"CBzenKobetu", u"個別館も検索 ", u"N56", u"個別館も検索", kExplainHoldings, {}, Coupling::kNone, 1},
    {kKeyKanaWord, kF, u"CBkanatango_zisyo2", u"かな･単語辞書　", u"N67", u"かな語辞書", kExplainKanaWord, kHintKanaWord,
     Coupling::kNone, 2},
    {kKeyCompound, kF, u"CBhukugou_zisyo2", u"複合語辞書　", u"N68", u"複合語辞書", kExplainCompound, kHintCompound,
     Coupling::kNone, 2},
    {kKeySingleKanji, kF, u"CBtankanji_zisyo2", u"単漢字辞書　", u"N69", u"単漢字辞書", kExplainSingleKanji,
     kHintSingleKanji, Coupling::kNone, 2},
    {kKeyVariant, kF, u"CBizitai_zisyo2", u"異字体辞書", u"N34", u"異字体辞書", kExplainVariant, kHintVariantFullText,
     Coupling::kNone, 2},
    {kKeyIsbn, kI, u"CBextendISBN", u"検索する", {}, {}, {}, {}},
}};

// Ties a key to its piece of the mode caption. The word carries its own trailing slash, so pieces
// are joined without a separator.
struct CaptionWord {
  int key;
  std::u16string_view word;
};
// The row order is the order of the words in the caption, not the key order: kana extension comes
// last although its key is below that of the variant dictionary. The ISBN box has no word, so
// checking it leaves the caption alone.
constexpr CaptionWord kIndexWords[] = {
    {kKeySynonym, u"類語検索/"},      {kKeyAuto, u"自動区切り/"},       {kKeyWord, u"単語区切り/"},
    {kKeyOneChar, u"１語の検索/"},    {kKeyKanaWord, u"かな単語辞書/"}, {kKeyCompound, u"複合語辞書/"},
    {kKeySingleKanji, u"単漢字辞書/"}, {kKeyVariant, u"異字体辞書/"},    {kKeyKanaExtension, u"カナ拡張/"}};
// A separate table because only this mode has the holdings word, placed after the one-character
// word.
constexpr CaptionWord kFullTextWords[] = {
    {kKeySynonym, u"類語検索/"},   {kKeyAuto, u"自動区切り/"},        {kKeyWord, u"単語区切り/"},
    {kKeyOneChar, u"１語の検索/"}, {kKeyHoldings, u"個別館/"},        {kKeyKanaWord, u"かな単語辞書/"},
    {kKeyCompound, u"複合語辞書/"}, {kKeySingleKanji, u"単漢字辞書/"}, {kKeyVariant, u"異字体辞書/"},
    {kKeyKanaExtension, u"カナ拡張/"}};

// States by key: 0..3 unused, then 4 synonym, 5 holdings, 6 auto, 7 word,
// 8 one-char, 9 kana/word, 10 compound, 11 single kanji, 12 kana ext., 13 variant.
constexpr int8_t U = -1;
// Takes the states in an order that suits the preset rows and returns them by key. All parameters
// have the same type, so two swapped arguments still compile. States(0, 1, 0, 0, 0, 1, 1, 0, 0, U)
// puts 1 at keys 6, 9 and 10, 0 at 4, 7, 8, 11, 12 and 13, and leaves 5 at -1.
constexpr std::array<int8_t, 15> States(int8_t syn, int8_t autoCut, int8_t word, int8_t one, int8_t kanaExt,
                                        int8_t kanaWord, int8_t compound, int8_t single, int8_t variant,
                                        int8_t holdings) {
  // The position in this list is the key. Key 14, the ISBN box, is fixed at -1, so a preset has no
  // state for it.
  return {U, U, U, U, syn, holdings, autoCut, word, one, kanaWord, compound, single, kanaExt, variant, U};
}

// One-character keys come before the single-kanji dictionary because the first is coupled to the
// second. With the reverse order, a coupling that runs while LsetInKugiri is set would turn single
// kanji on again after its 0. The closing 0 ends the nine index keys.
constexpr std::array<int, 10> kIndexOrder = {kKeyAuto, kKeyWord, kKeyOneChar, kKeySynonym, kKeyKanaExtension,
                                             kKeyKanaWord, kKeyCompound, kKeySingleKanji, kKeyVariant, 0};

constexpr std::u16string_view kMaxText =
    u"インデックス検索「１語有効設定」では、入力された検索語を、自動的に文節に分離し、１語の検索後を有効にして複合検索します。";

// Four index presets, then four full-text ones. Three full-text orders use all ten places and so
// have no closing 0; a loop over order must also stop at the array's end. LsetZenTan leaves
// synonym out of its order and gives it -1, so that box keeps whatever the user chose. Kana
// extension is 0 in all eight rows, the widest presets included.
const std::array<Preset, 8> kPresets = {{
    {u"LsetInNormal", u"自動区切りで検索（標準）", kI, kIndexOrder, States(0, 1, 0, 0, 0, 1, 1, 0, 0, U),
     u"インデックス検索「標準設定」では、入力された検索語を、自動的に文節単位に分離して複合検索します。１語や「かなのみ」の検索語は無効になります。"},
    {u"LsetInTan", u"自動単語区切りで検索", kI, kIndexOrder, States(0, 1, 1, 0, 0, 1, 1, 0, 0, U),
     u"インデックス検索「単語検索設定」では、入力された検索語を、語尾を含まない文節で検索します。ヒットデータは増えますが、ゴミデータも多くなります。"},
    {u"LsetInMax", u"検索幅を広げ最大限の検索を行う", kI,
     {kKeySynonym, kKeyAuto, kKeyWord, kKeyOneChar, kKeyKanaExtension, kKeyKanaWord, kKeyCompound, kKeySingleKanji,
      kKeyVariant, 0},
     States(1, 1, 1, 1, 0, 1, 1, 1, 1, U), kMaxText},
    {u"LsetInKugiri", u"区切り記号のみで分割", kI, kIndexOrder, States(0, 0, 0, 1, 0, 0, 0, 0, 0, U),
     u"インデックス検索｢区切り記号のみ｣では、区切り記号(SP,/)のみで分割します。区切り記号が無ければ、そのまま検索します。"},
    {u"LsetZenNormal", u"自動区切りで検索（標準）", kF,
     {kKeyAuto, kKeyWord, kKeyOneChar, kKeyKanaExtension, kKeySynonym, kKeyKanaWord, kKeyCompound, kKeySingleKanji,
      kKeyVariant, kKeyHoldings},
     States(0, 1, 0, 0, 0, 1, 1, 0, 0, 0),
     u"全検索「標準設定」では、入力された検索語を、自動的に文節に分離して複合検索します。１語の検索語は無効になります。"},
    {u"LsetZenTan", u"自動単語区切りで検索", kF,
     {kKeyAuto, kKeyWord, kKeyOneChar, kKeyKanaExtension, kKeyKanaWord, kKeyCompound, kKeySingleKanji, kKeyVariant,
      kKeyHoldings, 0},
     States(U, 1, 1, 0, 0, 1, 1, 0, 0, 0),
     u"全検索「自動単語区切り検索設定」では、入力された検索語を単語単位で分割して検索語として検索します。「かなのみ」の検索語でも検索できます。"},
    {u"LsetZenKugiri", u"区切り記号のみで分割", kF,
     {kKeyAuto, kKeyWord, kKeyOneChar, kKeySynonym, kKeyKanaExtension, kKeyKanaWord, kKeyCompound, kKeySingleKanji,
      kKeyVariant, kKeyHoldings},
     States(0, 0, 0, 1, 0, 0, 0, 0, 0, 0),
     u"全検索「区切り記号のみ｣では、区切り記号(SP,/)では、入力された検索語を、区切り記号のみで分割して複合検索します。１語の検索語も有効になります。"},
    {u"LsetZenMax", u"検索幅を広げ最大限の検索を行う", kF,
     {kKeySynonym, kKeyAuto, kKeyWord, kKeyKanaExtension, kKeyOneChar, kKeyHoldings, kKeyKanaWord, kKeyCompound,
      kKeySingleKanji, kKeyVariant},
     States(1, 1, 1, 1, 0, 1, 1, 1, 1, 1), kMaxText},
}};

// The row position is what ChoiceIndex returns, so reordering rows changes the indexes its callers
// get. The value 0 stands for no limit and sits last.
constexpr NumberChoice kMaxHits[] = {
    {50, u"50冊", u"N22", u"５０冊"},          {100, u"100冊", u"N17", u"１００冊"},
    {500, u"500冊", u"N18", u"５００冊"},      {1000, u"1000冊", u"N10001", u"１０００冊"},
    {0, u"制限なし", u"N19", u"制限なし"},
};
// The second item stores 75 and says so (the menu item already did).
constexpr NumberChoice kMatchRates[] = {
    {100, u"100％（完全一致）", u"N13", u"１００％（完全一致）"},
    {75, u"75％以上", u"N14", u"７５％以上"},
    {60, u"60％以上", u"N45", u"６０％以上", false},
    {50, u"50％以上", u"N15", u"５０％以上"},
    {30, u"30％以上", u"N331", u"３０％以上", false},
    {25, u"25％以上", u"N23", u"２５％以上", false},
    {0, u"すべて", u"N16", u"すべて"},
};

}  // namespace

const std::array<OptionBox, 20>& OptionBoxes() { return kBoxes; }

// Each pair of key and mode occurs once, so the first match is the only one. The holdings key in
// index mode and the ISBN key in full-text mode have no row and give null, which a caller must
// test before using the result.
const OptionBox* FindOptionBox(int key, int mode) {
  for (const OptionBox& b : kBoxes)
    if (b.key == key && b.mode == mode) return &b;
  return nullptr;
}

// Starts with the mode's name and appends the word of each checked box in table order. With only
// automatic cutting and the kana/word dictionary on in index mode, the result is
// "ｲﾝﾃﾞｯｸｽ検索/自動区切り/かな単語辞書/". With no box checked, the mode name and its slash remain.
std::u16string SearchModeCaption(const BoxStates& boxes, bool indexMode) {
  std::u16string caption(indexMode ? u"ｲﾝﾃﾞｯｸｽ検索/" : u"全文検索/");
  const int mode = indexMode ? kIndexMode : kFullTextMode;
  auto add = [&](std::span<const CaptionWord> words) {
    // BoxStates::At does not check its index, so a key added to a word table must stay below 15.
    for (const CaptionWord& w : words)
      if (boxes.At(w.key, mode)) caption += w.word;
  };
  if (indexMode) add(kIndexWords);
  else add(kFullTextWords);
  return caption;
}

const std::array<Preset, 8>& Presets() { return kPresets; }

std::span<const NumberChoice> MaxHitChoices() { return kMaxHits; }
std::span<const NumberChoice> MatchRateChoices() { return kMatchRates; }

// A plain search by value: 500 in the maximum-hit choices gives 2, and 0 gives 4. A value that is
// not offered, such as 200, gives -1, so the result needs a test before it is used to index the
// table.
int ChoiceIndex(std::span<const NumberChoice> choices, int32_t value) {
  for (size_t i = 0; i < choices.size(); ++i)
    if (choices[i].value == value) return int(i);
  return -1;
}

std::u16string LimitLabel(int32_t value) {
  if (value == 0) return u"--";
  // The decimal text holds only ASCII digits and perhaps a minus sign, so widening it unit by unit
  // gives the right UTF-16 text.
  std::string s = std::to_string(value);
  return std::u16string(s.begin(), s.end());
}

}  // namespace search::skensaku

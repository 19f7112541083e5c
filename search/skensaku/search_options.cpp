/*
 * Carries a terminal's search settings between the options file, a table of keyed rows and the
 * check boxes, and reduces the boxes to the flags one search uses. Reading lays built-in defaults
 * first and lets each usable line replace its row, so a missing file still gives a full table.
 * Saving runs the other way, from control values to a fresh table, to text lines, to a rewrite of
 * the whole file and then a log entry. No state is kept here between calls; the table belongs to
 * the caller.
 */
#include "search/skensaku/search_options.h"

#include "platform/fs/files.h"
#include "platform/text/c_number.h"
#include "platform/text/codec.h"
#include "platform/text/comma_text.h"
#include "platform/text/string_list.h"
#include "runtime/files/file_rewrite.h"
#include "runtime/services/lock_file.h"
#include "runtime/files/result.h"
#include "platform/text/search.h"

namespace search::skensaku {
namespace {

std::u16string_view Flag(bool on) { return on ? u"1" : u"0"; }

// The position is the key: entry i belongs to key i + 1, so key 2 starts at 30 with an empty
// second value. Inserting an entry in the middle would shift the keys of those after it.
struct DefaultRow {
  std::u16string_view v1, v2;
};
// Keys 1..14.
constexpr DefaultRow kDefaults[] = {{u"1000", u""}, {u"30", u""}, {u"0", u""}, {u"0", u"0"}, {u"0", u"0"},
                                    {u"1", u"1"},   {u"0", u"0"}, {u"0", u"0"}, {u"1", u"1"}, {u"1", u"1"},
                                    {u"0", u"0"},   {u"0", u"0"}, {u"1", u"0"}, {u"0", u""}};

}  // namespace

IndexBuildFlags ReadIndexBuildFlagsForSearch() {
  IndexBuildFlags flags;
  std::u16string first;
  // The flags sit at positions 0 and 2, which is why three characters are the least accepted:
  // "1,0" gives singleKanji 1 and variants 0.
  if (fs::ReadFirstLine(kIndexBuildFlagsFile, first) != 1 || first.size() <= 2) return flags;
  flags.singleKanji = first[0] == u'1';
  flags.variants = first[2] == u'1';
  return flags;
}

SearchTerminalSettings DefaultSearchTerminalSettings() {
  SearchTerminalSettings rows;
  for (int key = 1; key <= 14; ++key) {
    rows.Value(key, 0) = text::IntToText(key);
    rows.Value(key, 1) = std::u16string(kDefaults[key - 1].v1);
    rows.Value(key, 2) = std::u16string(kDefaults[key - 1].v2);
  }
  return rows;
}

void TakeSearchOptionLine(SearchTerminalSettings& rows, std::u16string_view line) {
  const std::vector<std::u16string> f = text::SplitCommaText(line);
  if (f.empty()) return;
  const int32_t key = text::ToIntC(f[0]);
  if (key < 1 || key > 14) return;
  // With these limits "2,40" is accepted and "5,1" is ignored, leaving the row as it was. When a
  // key occurs twice, the later line wins.
  if (f.size() < (key <= 3 ? 2u : 3u)) return;
  rows.Value(key, 0) = f[0];
  rows.Value(key, 1) = f[1];
  if (key >= 4) rows.Value(key, 2) = f[2];
}

SearchTerminalSettings ReadSearchTerminalSettings() {
  SearchTerminalSettings rows = DefaultSearchTerminalSettings();
  text::StringList lines;
  if (!fs::FileExists(kSearchOptionsFile) || fs::LoadStringList(kSearchOptionsFile, lines) != fs::kOk) return rows;
  for (const std::u16string& line : lines.Lines()) TakeSearchOptionLine(rows, line);
  return rows;
}

SearchTerminalSettings StagingFromControls(const OptionControlValues& c) {
  SearchTerminalSettings rows;
  for (int key = 1; key <= 14; ++key) rows.Value(key, 0) = text::IntToText(key);
  rows.Value(1, 1) = text::IntToText(text::ToIntC(c.maxHitText));
  const auto rates = MatchRateChoices();
  // An item outside the list becomes -1 and then an empty value. SearchOptionLines skips such a
  // row, so key 2 is missing from the rewritten file and the next read falls back to the default
  // 30.
  const int item = c.matchRateItem >= 0 && c.matchRateItem < int(rates.size()) ? c.matchRateItem : -1;
  rows.Value(2, 1) = item < 0 ? std::u16string() : text::IntToText(rates[item].value);
  rows.Value(3, 1) = text::IntToText(c.startModeItem);
  for (int key : {kKeySynonym, kKeyAuto, kKeyWord, kKeyOneChar, kKeyKanaWord, kKeyCompound, kKeySingleKanji,
                  kKeyKanaExtension, kKeyVariant}) {
    rows.Value(key, 1) = std::u16string(Flag(c.boxes.At(key, kIndexMode)));
    rows.Value(key, 2) = std::u16string(Flag(c.boxes.At(key, kFullTextMode)));
  }
  rows.Value(kKeyHoldings, 1) = std::u16string(Flag(c.boxes.At(kKeyHoldings, kFullTextMode)));
  rows.Value(kKeyHoldings, 2) = u"0";
  rows.Value(kKeyIsbn, 1) = std::u16string(Flag(c.boxes.At(kKeyIsbn, kIndexMode)));
  return rows;
}

std::vector<std::u16string> SearchOptionLines(const SearchTerminalSettings& rows) {
  std::vector<std::u16string> lines;
  for (int key = 1; key < SearchTerminalSettings::kRows; ++key) {
    // Key 3 with value 0 becomes "3,0,": the second comma is written even when value 2 is empty.
    if (rows.Value(key, 1).empty()) continue;
    lines.push_back(rows.Value(key, 0) + u"," + rows.Value(key, 1) + u"," + rows.Value(key, 2));
  }
  return lines;
}

int SaveSearchOptions(runtime::ProgramServices& program, const OptionControlValues& controls,
                      SearchTerminalSettings& staging) {
  // Tested before staging is assigned, so on a read-only terminal the caller's table stays as it
  // was.
  if (program.values.ReadOnlyTerminal == 1) return kSaveReadOnly;
  staging = StagingFromControls(controls);
  const std::vector<std::u16string> lines = SearchOptionLines(staging);
  auto write = [&]() -> int {
    if (lines.empty()) return runtime::kOk;
    if (runtime::CheckRewritable(kSearchOptionsFile) != runtime::kOk) return kSaveFailed;
    std::string bytes;
    for (const std::u16string& l : lines) bytes += text::ToCp932(l) + "\r\n";
    return fs::WriteFile(kSearchOptionsFile, bytes) == fs::kOk ? runtime::kOk : kSaveFailed;
  };
  // Without exclusive control no terminal holds this lock, so none is
  // touched; with it, only the lock this save took is released.
  const int rc = program.values.ExclusiveMode > 0 ? runtime::RunLocked(program, kSearchOptionsLock, 1, write) : write();
  // The two lock results must be picked out before the general test, which would turn them into
  // kSaveFailed.
  if (rc == runtime::kLockNotObtained) return kSaveLocked;
  if (rc == runtime::kLockNotWritable) return kSaveLockRefused;
  if (rc != runtime::kOk) return kSaveFailed;
  program.log.WriteLog({0, u"001", u"006", u"端末環境設定保存", u"書誌検索端末設定"});
  return runtime::kOk;
}

SearchOptions CollectSearchOptions(const BoxStates& boxes, bool fullTextMode) {
  SearchOptions o;
  // One column serves all the flags, so the other mode's boxes have no influence on the result.
  const int m = fullTextMode ? kFullTextMode : kIndexMode;
  o.FullTextMode = fullTextMode;
  o.AutoSplit = boxes.At(kKeyAuto, m);
  o.WordSplit = boxes.At(kKeyWord, m);
  o.OneCharKeys = boxes.At(kKeyOneChar, m);
  o.UseSynonyms = boxes.At(kKeySynonym, m);
  o.UseSingleKanjiDictionary = boxes.At(kKeySingleKanji, m);
  o.UseVariantDictionary = boxes.At(kKeyVariant, m);
  o.UseKanaWordDictionary = boxes.At(kKeyKanaWord, m);
  o.UseCompoundDictionary = boxes.At(kKeyCompound, m);
  return o;
}

}  // namespace search::skensaku

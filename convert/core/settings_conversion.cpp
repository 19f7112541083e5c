/*
 * Reads settings texts into plain or keyed lines, writes targets whole and runs the four
 * conversions of the basic-data step in a fixed order. A conversion reports by its int:
 * RunBasicData logs each result and goes on to the next, and only kTargetNotWritten fails the
 * step.
 */
#include "convert/core/settings_conversion.h"

#include "platform/fs/files.h"
#include "platform/text/c_number.h"
#include "platform/text/comma_text.h"
#include "platform/text/search.h"

namespace convert {
namespace {

constexpr std::u16string_view kBasicStart = u"◇基本データコンバート開始";
constexpr std::u16string_view kBasicEnd = u"◆基本データコンバート終了";
// Taken by the index of the conversion in RunBasicData's array, so both must keep the same order
// and length.
constexpr std::u16string_view kConversionStarts[] = {u"　　・学校設定変換開始", u"　　・システム設定変換開始",
                                                     u"　　・貸出設定変換開始", u"　　・端末設定変換開始"};
constexpr std::u16string_view kConversionDone = u"　　　　変換終了";
constexpr std::u16string_view kConversionFailed = u"　　　　変換失敗：";

}  // namespace

const std::initializer_list<std::u16string_view> kDefaultSystemLines = {
    u"1,0", u"2,0", u"3,0,5", u"4,0,10,1,1,2,3,5,6,0,0,0,0", u"5,0,10,1,1,1,1,2,3,5,2,7,4,0", u"6,3", u"7,0",
    u"9,0"};
const std::initializer_list<std::u16string_view> kDefaultLendingLines = {
    u"1,3",  u"2,10", u"3,0",  u"4,3",  u"5,14", u"6,14", u"7,14", u"8,4",  u"9,7/12,8/31", u"10,12/12,1/7",
    u"11,3/12,4/7", u"12,3", u"13,0", u"14,0", u"15,1", u"16,0", u"17,0", u"18,0"};
const std::initializer_list<std::u16string_view> kDefaultTerminalLines = {u"1,0", u"2,0", u"3,0", u"4,0", u"5,0",
                                                                          u"6,0", u"7,0", u"8,0", u"9,0"};

// A missing file gives 0 with exists false and lines empty; a file without a line gives -1 with
// exists true.
int ReadPlainLines(std::u16string_view path, text::StringList& lines, bool& exists) {
  lines.Clear();
  exists = fs::FileExists(path);
  if (!exists) return 0;
  if (fs::LoadStringList(path, lines) != fs::kOk || lines.Count() == 0) return -1;
  return 0;
}

int ReadKeyLines(std::u16string_view path, std::vector<KeyLine>& out, bool& exists) {
  out.clear();
  text::StringList lines;
  const int rc = ReadPlainLines(path, lines, exists);
  if (rc != 0 || !exists) return rc;
  for (const std::u16string& line : lines.Lines()) {
    std::vector<std::u16string> f = text::SplitCommaText(line);
    // A line with fewer than two fields is passed over, so a result of 0 may come with out empty.
    if (f.size() < 2) continue;
    KeyLine k{line, text::ToIntC(f[0]), f[1], {}, std::move(f)};
    const size_t comma = line.find(u',');
    if (comma != std::u16string::npos) {
      k.values = line.substr(comma + 1);
    } else {
      // Fields parted by blanks only: their values joined by commas.
      for (size_t i = 1; i < k.fields.size(); ++i) k.values += (i > 1 ? u"," : u"") + k.fields[i];
    }
    out.push_back(std::move(k));
  }
  return 0;
}

int WriteTarget(std::u16string_view path, const text::StringList& lines) {
  return fs::SaveStringList(path, lines) == fs::kOk ? 0 : kTargetNotWritten;
}

int WriteTarget(std::u16string_view path, std::initializer_list<std::u16string_view> lines) {
  text::StringList list;
  for (std::u16string_view l : lines) list.Add(std::u16string(l));
  return WriteTarget(path, list);
}

int WriteCounterSettings() {
  return WriteTarget(kTanmatuCounter, {u"1,0", u"2,0,0,0,0", u"3,1", u"4,0,0,0,0,0,0"});
}

StepResult RunBasicData(const LogSink& log, const std::array<Conversion, 4>& conversions) {
  StepResult r;
  log(kBasicStart);
  for (size_t i = 0; i < conversions.size(); ++i) {
    log(kConversionStarts[i]);
    // An empty std::function would throw here, so each of the four must be set.
    const int rc = conversions[i]();
    if (rc == 0) log(kConversionDone);
    else log(std::u16string(kConversionFailed) + text::IntToText(rc));
    // A target not written leaves the step to be run again.
    if (rc == kTargetNotWritten) r = {kTargetNotWritten, true};
  }
  log(kBasicEnd);
  return r;
}

}  // namespace convert

// The basic-data step's shared parts: reading a source settings text into
// key lines, writing a target whole (CP932, CR LF), and the step's order
// and log lines over the four conversions of a source version.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "convert/core/run_state.h"
#include "convert/core/steps.h"
#include "platform/text/string_list.h"

namespace convert {

// A conversion's result when a target could not be written.
inline constexpr int kTargetNotWritten = -2;

// One source line of at least two comma-text fields.
struct KeyLine {
  std::u16string line;
  int32_t key;
  std::u16string value;   // the second field
  std::u16string values;  // everything after the first field, as it stands
  std::vector<std::u16string> fields;
};

// The key lines of a source file: -1 when it is there without a line (or
// cannot be read), 0 otherwise; `exists` tells a missing file apart.
int ReadKeyLines(std::u16string_view path, std::vector<KeyLine>& lines, bool& exists);
// A file's lines as they stand (no keys); same results.
int ReadPlainLines(std::u16string_view path, text::StringList& lines, bool& exists);
// Writes a target whole; 0 or kTargetNotWritten.
int WriteTarget(std::u16string_view path, const text::StringList& lines);
int WriteTarget(std::u16string_view path, std::initializer_list<std::u16string_view> lines);

// The step: each conversion's start line, its result line, the closing
// line. Fails (no marker) when a conversion could not write a target.
using Conversion = std::function<int()>;
StepResult RunBasicData(const LogSink& log, const std::array<Conversion, 4>& conversions);

// The default lines both converters write where the source has nothing.
extern const std::initializer_list<std::u16string_view> kDefaultSystemLines;
extern const std::initializer_list<std::u16string_view> kDefaultLendingLines;
extern const std::initializer_list<std::u16string_view> kDefaultTerminalLines;
// Writes the counter terminal file, whatever the source: 0 or -2.
int WriteCounterSettings();

// The targets.
inline constexpr std::u16string_view kSchool41 = u"\\BXGYO\\BXI\\school41.txt";
inline constexpr std::u16string_view kWebenv41 = u"\\BXGYO\\BXI\\webenv41.txt";
inline constexpr std::u16string_view kSysenv41 = u"\\BXGYO\\BXI\\bxsysenv41.txt";
inline constexpr std::u16string_view kKasienv41 = u"\\BXGYO\\BXI\\kasienv41.txt";
inline constexpr std::u16string_view kTanmatu = u"C:\\BX41LENV\\bxtanmatu.txt";
inline constexpr std::u16string_view kTanmatuCounter = u"C:\\BX41LENV\\bxtanmatu_counter.txt";
inline constexpr std::u16string_view kTanmatuZousyo = u"C:\\BX41LENV\\bxtanmatu_zousyo.txt";
inline constexpr std::u16string_view kTanmatuSkensaku = u"C:\\BX41LENV\\bxtanmatu_skensaku.txt";

}  // namespace convert

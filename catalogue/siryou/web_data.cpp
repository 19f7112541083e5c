#include "catalogue/siryou/web_data.h"

#include <algorithm>
#include <chrono>

#include "catalogue/siryou/catalogue_fields.h"
#include "platform/fs/files.h"
#include "platform/text/comma_text.h"
#include "platform/text/search.h"
#include "runtime/records/record_state.h"

namespace catalogue::siryou {

std::u16string FormatClassNumber(std::u16string_view text) {
  const size_t dot = text.find(u'.');
  const int64_t n = LeadingNumber(text.substr(0, dot));
  // A run of 19 digits and more reads as the largest value: its sum is
  // made unsigned, where it still fits.
  std::u16string out;
  if (n >= 0) {
    const std::string sum = std::to_string(uint64_t(n) + 1000);
    out.assign(sum.begin(), sum.end());
  } else {
    out = text::IntToText(n + 1000);
  }
  out = out.size() > 1 ? out.substr(1, 3) : std::u16string();
  if (dot != std::u16string_view::npos) out += text.substr(dot, 5);
  return out;
}

int BuildWebNewArrivals(const std::vector<std::u16string>& newArrivalLines, int limit, text::StringList& out) {
  if (limit <= 0) limit = 1000;
  out.Clear();
  out.Add(std::u16string(kWebNewArrivalsHeader));
  int made = 0;
  for (const std::u16string& line : newArrivalLines) {
    if (made >= limit) break;
    if (line.empty()) continue;
    const std::vector<std::u16string> f = text::SplitCommaText(line);
    if (f.size() < 15) continue;
    ++made;
    out.Add(text::IntToText(made) + u"," + text::ZeroPad(LeadingNumber(f[0]) % 1000000, 6) + u"," + f[1] + u"," +
            f[13] + u"," + f[14] + u"," + f[4] + u"," + FormatClassNumber(f[3]) + u"," + f[5]);
  }
  return made > 0 ? 0 : -1;
}

namespace {

using Clock = std::chrono::steady_clock;

// Walks the listed blocks from the last, slots from the last entry read;
// `take` builds the line of a titled record or returns false to pass it.
// Stops after limit lines.
template <typename Take>
void WalkRecords(const WebWalk& walk, int limit, int& lines, Take take) {
  int seen = 0;
  auto last = Clock::now();
  CatalogueRecordPair pair;
  CatalogueFields fields;
  // Each block's two files are read whole by one read each as the walk
  // reaches the block, and its texts parsed where they lie (a slot past the
  // records read, or of a missing block, is not read). A file whose whole
  // read fails leaves its records to the walk readers, which give each its
  // own result.
  runtime::RecordBlockReader holdingBlock(runtime::RecordKind::kHolding), bibBlock(runtime::RecordKind::kBib);
  runtime::RecordWalkReader holdings(runtime::RecordKind::kHolding), bibs(runtime::RecordKind::kBib);
  std::u16string underscored;  // a bibliographic text with blanks, as "_"
  for (auto b = walk.stateBlocks.rbegin(); b != walk.stateBlocks.rend() && lines < limit; ++b) {
    const int k = int(LeadingNumber(*b));
    std::string bytes;
    if (fs::ReadFile(runtime::RecordStateFilePath(k), bytes) != fs::kOk) continue;
    const int count = int(std::min<size_t>(bytes.size() / runtime::RecordStateEntry::kSize, 1000));
    const bool wholeHoldings = holdingBlock.Read(k) >= 0, wholeBibs = bibBlock.Read(k) >= 0;
    for (int s = count - 1; s >= 0 && lines < limit; --s) {
      ++seen;
      if (walk.yield && Clock::now() - last >= std::chrono::milliseconds(50)) {
        walk.yield(seen, lines);
        last = Clock::now();
      }
      // A deleted entry's records may still stand in the block files: they
      // must not reach the public pages.
      const auto entry = runtime::RecordStateEntry::Decode(
          std::span<const char, runtime::RecordStateEntry::kSize>(bytes.data() + size_t(s) * runtime::RecordStateEntry::kSize,
                                                                   runtime::RecordStateEntry::kSize));
      if (entry.status == 4) continue;
      const int32_t n = k * 1000 + s + 1;
      ClearCatalogueFields(fields);
      if (wholeHoldings) {
        if (s < holdingBlock.Count()) ParseHoldingFields(holdingBlock.Text(s), fields);
      } else if (holdings.Read(n, pair.holding, runtime::kCatalogueHoldingRead) == 0) {
        ParseHoldingFields(pair.holding.memo, fields);
      }
      std::u16string_view bib;
      if (wholeBibs) {
        if (s >= bibBlock.Count()) continue;
        bib = bibBlock.Text(s);
        if (bib.find(u' ') != std::u16string_view::npos) {
          underscored.assign(bib);
          std::replace(underscored.begin(), underscored.end(), u' ', u'_');
          bib = underscored;
        }
      } else if (bibs.Read(n, pair.bib, runtime::kCatalogueBibRead) == 0) {
        bib = pair.bib.memo;
      } else {
        continue;
      }
      ParseBibFields(bib, fields, kListPrice);
      if (fields.Title.empty()) continue;
      if (take(n, fields)) ++lines;
    }
  }
  if (walk.yield) walk.yield(seen, lines);
}

std::u16string Six(int32_t n) { return text::ZeroPad(n % 1000000, 6); }

// Appends "," and the value with its commas as ReplaceCommas gives them
// (mode 0 or 1), or as it stands (mode -1). A line is built in one string
// the walk reuses.
void Put(std::u16string& line, std::u16string_view value, int mode) {
  line += u',';
  const size_t at = line.size();
  line += value;
  if (mode < 0) return;
  for (size_t i = at; i < line.size(); ++i)
    if (line[i] == u',') line[i] = mode == 1 ? u';' : u'，';
}

}  // namespace

int BuildWebSearchData(const WebWalk& walk, int fromYear, int limit, text::StringList& out) {
  out.Clear();
  int lines = 0;
  std::u16string line;
  WalkRecords(walk, limit, lines, [&](int32_t n, const CatalogueFields& f) {
    if (LeadingNumber(f.PublicationYear) < fromYear) return false;
    line.clear();
    line += text::IntToText(lines + 1);
    Put(line, Six(n), -1);
    Put(line, f.Title, 0);
    Put(line, f.Author, 0);
    Put(line, f.Publisher, -1);
    Put(line, f.PublicationYear, 1);
    Put(line, FormatClassNumber(ReplaceCommas(f.ClassNumber, 1)), -1);
    out.Add(line);
    return true;
  });
  return lines > 0 ? 0 : -1;
}

int BuildWebIndex(const WebWalk& walk, int limit, text::StringList& out) {
  if (limit <= 0) limit = 50000;
  out.Clear();
  out.Add(u"");
  out.Add(std::u16string(kWebIndexHeader));
  int lines = 0;
  std::u16string line;
  WalkRecords(walk, limit, lines, [&](int32_t n, const CatalogueFields& f) {
    line.clear();
    line += Six(n);
    Put(line, f.Title, 0);
    Put(line, f.TitleReading, 0);
    Put(line, f.Series, 0);
    Put(line, f.SeriesReading, 0);
    Put(line, f.Author, 0);
    Put(line, f.AuthorReading, 0);
    Put(line, f.Publisher, -1);
    Put(line, f.PublicationYear, 1);
    Put(line, NormaliseDateText(ReplaceCommas(f.AcceptanceDate, 1)), -1);
    Put(line, f.ClassNumber, 1);
    Put(line, f.ContentNote, 0);
    Put(line, f.Pages, 0);
    Put(line, f.Size, 0);
    Put(line, f.Isbn, 0);
    out.Add(line);
    return true;
  });
  return lines > 0 ? 0 : -1;
}

int WebIndexLimit(int chosen, int32_t recordCount) {
  const int limit = chosen > 0 ? chosen : 50000;
  return recordCount > 0 && recordCount < limit ? int(recordCount) : limit;
}

std::string WebPageDataBytes(const text::StringList& lines) { return lines.SaveToBytes(text::Encoding::kUtf16Le); }
std::string WebIndexBytes(const text::StringList& lines) { return lines.SaveToBytes(text::Encoding::kCp932); }

}  // namespace catalogue::siryou

// The converters' catalogue steps on a generated old catalogue (fixed
// seed) of `records` items in both source layouts, on a temporary drive:
//   1. the floor: every source file read once and as many bytes as the
//      target block files hold written, one write per file (plain calls);
//   2. the V4 inspection (entry scan, duplicate keys, new-arrival count) and
//      its bibliographic step;
//   3. the V3.2 scan and its bibliographic step;
//   4. both new-arrival steps with 500 kept;
//   5. the V4 per-library detection over the same holdings files.
// Each time is printed as a ratio to its floor, with records per second, the
// longest gap between two progress reports and the peak resident memory
// (of a 10,000-record run too, in a child process). Every converted record
// is checked for its head, its ",$v" and its ",$$" with CR LF, and the
// control record for the generated counts: a failed check exits 1.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "convert/core/library_lists.h"
#include "convert/core/run_state.h"
#include "convert/core/steps.h"
#include "convert/v32/catalogue_records.h"
#include "convert/v32/catalogue_steps.h"
#include "convert/v4/catalogue_steps.h"
#include "platform/fs/drive_map.h"
#include "platform/fs/files.h"
#include "platform/text/codec.h"
#include "platform/text/search.h"
#include "runtime/records/catalogue_record.h"
#include "runtime/records/control_record.h"
#include "tools/bench/bench_bytes.h"

namespace bench {

namespace {

namespace stdfs = std::filesystem;
using Clock = std::chrono::steady_clock;
using text::IntToText;

double SecondsSince(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// Stores the low 16 bits of v, low byte first: 0x1234 becomes the bytes 34 12. Nothing checks the
// bounds, so b must already reach at + 1.
void Put16(std::string& b, size_t at, int v) {
  b[at] = static_cast<char>(v & 0xff);
  b[at + 1] = static_cast<char>((v >> 8) & 0xff);
}
// The low half goes first, so the four bytes are little-endian. Masking the shifted value keeps a
// negative v from passing more than 16 bits on.
void Put32(std::string& b, size_t at, int32_t v) {
  Put16(b, at, v & 0xffff);
  Put16(b, at + 2, (v >> 16) & 0xffff);
}
// Builds a zero-filled field of exactly `size` bytes, so replacing a slot with it leaves the
// block's length unchanged. A text longer than size / 2 units is cut; after a shorter one the
// zeros mark its end, which is how RecordsWhole finds the end of a text.
std::string Utf16(std::u16string_view t, size_t size) {
  std::string b(size, '\0');
  for (size_t i = 0; i < t.size() && 2 * i + 1 < size; ++i) Put16(b, 2 * i, t[i]);
  return b;
}

// Plain calls on host paths: the floor nothing of ours can beat.
bool HostWrite(const stdfs::path& p, std::string_view bytes, bool sync = false) {
  const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return false;
  // One call must take all the bytes: a short write counts as a failure and is not continued,
  // which keeps the floor at one write per file.
  bool ok = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  if (sync) ok = ::fsync(fd) == 0 && ok;
  // close stands on the left so that the descriptor is released even when the write or the flush
  // failed.
  return ::close(fd) == 0 && ok;
}
// Sizes the buffer to the file and returns the bytes read. A file that can't be opened gives 0 and
// leaves the buffer as it was, so a caller that reuses a buffer still sees the earlier content.
size_t HostRead(const stdfs::path& p, std::string& buffer) {
  const int fd = ::open(p.c_str(), O_RDONLY);
  if (fd < 0) return 0;
  struct stat st {};
  (void)::fstat(fd, &st);
  buffer.resize(static_cast<size_t>(st.st_size));
  size_t got = 0;
  // read may deliver less than asked, so the loop goes on until the size from fstat is reached, or
  // until end of file or an error.
  while (got < buffer.size()) {
    const ssize_t n = ::read(fd, buffer.data() + got, buffer.size() - got);
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  ::close(fd);
  return got;
}

// The list sizes are shared by the lists and the generator: Named draws its numbers from 1 to
// these counts, so the names it takes from a list do exist there.
constexpr int kShops = 40, kHimoku = 12, kSyozoku = 15, kBetu = 5, kTana = 20;

// The lists a school's panel holds, in both forms.
void V4Lists(convert::LibraryLists& l) {
  using convert::CodeTable;
  l.Add(CodeTable::kUkeire, u"1,購入");
  l.Add(CodeTable::kUkeire, u"2,寄贈");
  l.Add(CodeTable::kSiryou, u"1,図書");
  l.Add(CodeTable::kSiryou, u"2,雑誌");
  for (int i = 1; i <= kShops; ++i) l.Add(CodeTable::kShop, IntToText(i) + u",書店" + IntToText(i));
  for (int i = 1; i <= kHimoku; ++i) l.Add(CodeTable::kHimoku, IntToText(i) + u",費目" + IntToText(i));
  // The code is one above the number in the name: 教科1 has code 2. GenerateCatalogue passes Named a
  // codeShift of 1 for 教科 to match, so the two must change together.
  for (int i = 1; i <= kSyozoku; ++i) l.Add(CodeTable::kSyozoku, IntToText(i + 1) + u",教科" + IntToText(i));
  for (int i = 1; i <= kBetu; ++i) l.Add(CodeTable::kBetu, IntToText(i) + u",別置" + IntToText(i));
  for (int i = 1; i <= kTana; ++i) l.Add(CodeTable::kTana, IntToText(i) + u",書棚" + IntToText(i));
}
// Unlike in V4Lists, the 教科 codes are not shifted here, and the shops go straight into Shops()
// with a longer line.
void V32Lists(convert::LibraryLists& l) {
  using convert::CodeTable;
  for (int i = 1; i <= kShops; ++i) {
    const std::u16string line = IntToText(i) + u",書店" + IntToText(i) + u",0,0:税と一括計算,1:四捨五入";
    l.Shops().push_back({true, line, line});
  }
  for (int i = 1; i <= kHimoku; ++i) l.Add(CodeTable::kHimoku, IntToText(i) + u",費目" + IntToText(i));
  for (int i = 1; i <= kSyozoku; ++i) l.Add(CodeTable::kSyozoku, IntToText(i) + u",教科" + IntToText(i));
  for (int i = 1; i <= kBetu; ++i) l.Add(CodeTable::kBetu, IntToText(i) + u",別置" + IntToText(i));
  for (int i = 1; i <= kTana; ++i) l.Add(CodeTable::kTana, IntToText(i) + u",書棚" + IntToText(i));
}

// A per-library value: nine in ten named in the lists, with or without
// their code.
std::u16string Named(std::mt19937& rng, std::u16string_view word, int count, int codeShift) {
  // k is drawn before the choice of an unlisted name, so both outcomes use up this draw. With
  // codeShift 1 and k = 3 the coded form is "4:教科3" and the plain one "教科3".
  const int k = static_cast<int>(rng() % count) + 1;
  // The prefix 新 keeps these names out of the lists. The number runs from 0 to 6, so a word has at
  // most seven unlisted names and they recur across the records.
  if (rng() % 10 == 0) return u"新" + std::u16string(word) + IntToText(rng() % 7);
  const std::u16string name = std::u16string(word) + IntToText(k);
  return rng() % 2 ? IntToText(k + codeShift) + u":" + name : name;
}

std::u16string Words(std::mt19937& rng, int count) {
  static constexpr std::u16string_view kWords[] = {u"The", u"Book", u"of", u"Night", u"Sky", u"星の", u"物語",
                                                   u"海", u"Blue", u"季節", u"Moon", u"図鑑"};
  std::u16string t;
  for (int i = 0; i < count; ++i) {
    if (i) t += u' ';
    t += kWords[rng() % std::size(kWords)];
  }
  return t;
}

// A bibliographic text of 150 to 400 units behind ",$v" r.
std::u16string BibItems(std::mt19937& rng, int32_t r) {
  std::u16string t = u",$T" + Words(rng, 2 + static_cast<int>(rng() % 4)) + u",$t_ホシ　ノ　モノガタリ,$A著者" +
                     IntToText(rng() % 500) + u",$b" + IntToText(rng() % 1000) + u",$i978-4-" +
                     IntToText(100000 + r % 900000) + u",$N";
  // The target is 150 to 400 units. The filler adds 5 units at a time and stops once 10 or fewer
  // are left: a target of 200 ends at 190 to 194 units, unless the text was already longer.
  const size_t target = 150 + rng() % 251;
  while (t.size() + 10 < target) t += u"内容注記 ";
  return t;
}

// What the generator expects the conversions to produce. Run compares the converted counts,
// records and control record with it.
struct Source {
  int32_t records = 0;
  // V4: the distinct (f, s) keys of the items and the highest number they
  // name; V3.2: the items and the highest.
  int32_t v4Keys = 0, v4Highest = 0;
  int32_t v32Items = 0, v32Highest = 0;
  // Both lists ascend, which lets RecordsWhole load a block once and check all its numbers in a
  // row.
  std::vector<int32_t> v4Numbers, v32Numbers;  // what each conversion writes
};

// Writes both source layouts below d and returns the expected results. One generator feeds the V4
// part and then the V3.2 part, so one more or one fewer draw anywhere changes all the random text
// after it.
Source GenerateCatalogue(const stdfs::path& d, int32_t records) {
  std::mt19937 rng(20240601);
  Source src;
  src.records = records;
  stdfs::create_directories(d / "BXDAT" / "ZENTORY");
  stdfs::create_directories(d / "BXDAT" / "ZBDATA");
  stdfs::create_directories(d / "BXDAT" / "ZLDATA");
  stdfs::create_directories(d / "BXDAT" / "ZBDATA41");
  stdfs::create_directories(d / "BXDAT" / "ZLDATA41");
  stdfs::create_directories(d / "BIBDAT" / "ZSYOSI");
  stdfs::create_directories(d / "BIBGYO");
  // The pair of r lies 500 slots behind its registration block.
  auto pairOf = [](int32_t r) { return r - 1 + 500; };
  // The pair files are written as their last slot is filled, so the
  // generator holds one of each.
  int32_t pairFile = 0;
  // Room for 1,000 slots: 4,096 bytes a bibliographic record and 1,024 a holding. Zeroed slots
  // stand for places without a record, such as the first 500 of pair file 0.
  std::string bib(1000 * 4096, '\0'), holding(1000 * 1024, '\0');
  // Writes the first `slots` slots under the number in pairFile, then zeroes both buffers so that
  // no record of this file shows up in the next.
  auto flushPairs = [&](int32_t slots) {
    HostWrite(d / "BXDAT" / "ZBDATA" / ("BSYOSI" + std::to_string(pairFile)), bib.substr(0, static_cast<size_t>(slots) * 4096));
    HostWrite(d / "BXDAT" / "ZLDATA" / ("LSYOSI" + std::to_string(pairFile)), holding.substr(0, static_cast<size_t>(slots) * 1024));
    std::fill(bib.begin(), bib.end(), '\0');
    std::fill(holding.begin(), holding.end(), '\0');
  };
  std::vector<int32_t> keys;
  std::string entries;
  static constexpr std::u16string_view kDates[] = {u"2017.12.3", u"2017/12/03", u"20171203"};
  for (int32_t r = 1; r <= records; ++r) {
    // r = 1 gives p = 500, file 0 slot 500; r = 501 gives p = 1000, file 1 slot 0.
    const int32_t p = pairOf(r), f = p / 1000, s = p % 1000;
    // p grows with r, so a new f means the previous file has received its last slot. pairFile
    // changes after the flush because flushPairs takes the file's name from it.
    if (f != pairFile) {
      flushPairs(1000);
      pairFile = f;
    }
    const std::u16string head = u"00," + text::ZeroPad(r, 6) + u",$v" + IntToText(r);
    bib.replace(static_cast<size_t>(s) * 4096, 4096,
                                        Utf16(head + BibItems(rng, r) + u",$$\r\n", 4096));
    // The source forms vary with r: three date styles, and the values of $y and $q partly with
    // their code and partly as the bare name.
    std::u16string h = head + u",$u" + std::u16string(kDates[r % 3]) + u",$y" + (r % 3 ? u"1:購入" : u"寄贈") +
                       u",$q" + (r % 4 ? u"1:図書" : u"雑誌") + u",$M" + Named(rng, u"書店", kShops, 0) + u",$Y" +
                       Named(rng, u"費目", kHimoku, 0) + u",$Z" + Named(rng, u"教科", kSyozoku, 1) + u",$B" +
                       Named(rng, u"別置", kBetu, 0) + u",$F" + Named(rng, u"書棚", kTana, 0) + u",$b" +
                       IntToText(rng() % 1000);
    if (r % 1000 == 500) {
      // One in 1,000 fills its record exactly and outgrows it once its
      // shop gets a code.
      h += u",$M書店1,$N";
      // 505 units and the 5 of the closing ",$$" with CR LF make 510 of the slot's 512. The
      // subtraction is unsigned, so h must still be shorter than 505 units here.
      h += std::u16string(505 - h.size(), u'注');
    } else if (r % 20 < 3) {
      // Three records in 20 get this item, with 0x, 1x or 2x. A record with r % 1000 = 500 would
      // qualify too but takes the branch above.
      h += u",$U" + IntToText(r % 20) + u"x";
    }
    holding.replace(static_cast<size_t>(s) * 1024, 1024, Utf16(h + u",$$\r\n", 1024));

    // An entry is 8 bytes: pair file at 0, slot at 2, state at 4, a flag at 5; the last two stay
    // zero.
    std::string e(8, '\0');
    // One entry in 200 is left out of the expected keys. Its state alternates between 0 and 4: r =
    // 7 gets 0, r = 207 gets 4.
    const bool skipped = r % 200 == 7;
    // A repeated entry names the pair of the number before it: entry 3 points to the pair of 2,
    // and no entry names the pair of 3. Skipped and repeated numbers don't meet, so 1,000 records
    // give 1,000 - 5 - 2 = 993 distinct keys.
    const bool repeated = r % 500 == 3 && r > 1;
    const int32_t ep = repeated ? pairOf(r - 1) : p;
    Put16(e, 0, ep / 1000);
    Put16(e, 2, ep % 1000);
    e[4] = static_cast<char>(skipped ? (r % 400 == 7 ? 0 : 4) : 1);
    e[5] = static_cast<char>(r % 50 == 11 ? 1 : 0);
    entries += e;
    if (!skipped) keys.push_back(ep);
  }
  // The last file ends at its last used slot: for 1,000 records the last p is 1499, so file 1 gets
  // 500 slots.
  flushPairs(pairOf(records) % 1000 + 1);
  // unique drops equal neighbours only, hence the sort first.
  std::sort(keys.begin(), keys.end());
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  // An entry file holds 1,000 entries of 8 bytes; substr shortens the last one. 2,500 records give
  // three files, the third of 4,000 bytes.
  for (int32_t n = 0; n * 1000 < records; ++n)
    HostWrite(d / "BXDAT" / "ZENTORY" / ("Zentory" + std::to_string(n)),
              std::string_view(entries).substr(static_cast<size_t>(n) * 8000, 8000));
  // The inverse of pairOf: p = 500 is number 1.
  for (int32_t p : keys) src.v4Numbers.push_back(p - 500 + 1);
  src.v4Keys = static_cast<int32_t>(keys.size());
  src.v4Highest = src.v4Numbers.empty() ? 0 : *std::max_element(src.v4Numbers.begin(), src.v4Numbers.end());
  std::string base(128, '\0');
  Put32(base, 0, records);
  Put32(base, 8, records);
  HostWrite(d / "BXDAT" / "Ebase", base);
  std::string arrivals, arrivals32;
  // The last 1,000 numbers, or all of them in a smaller catalogue.
  for (int32_t r = std::max(1, records - 999); r <= records; ++r) {
    std::string a(32, '\0');
    Put32(a, 0, r);
    Put16(a, 4, pairOf(r) / 1000);
    Put16(a, 6, pairOf(r) % 1000);
    Put16(a, 8, 5);
    Put16(a, 10, 2);
    Put16(a, 12, 3);
    arrivals += a;
    // The length is passed with the literal because its zero bytes would otherwise end the string
    // after the first byte.
    arrivals32 += Le32(r) + std::string("\x04\0\0\0", 4);
  }
  HostWrite(d / "BXDAT" / "新着.bxi", arrivals);
  HostWrite(d / "BIBGYO" / "新着", arrivals32);

  // The older layout of the same count.
  std::string block;
  for (int32_t r = 1; r <= records; ++r) {
    convert::v32::V32SyosiRecord rec;
    // The same positions stand out as in the V4 entries: r % 200 = 7 gets '*' or '#', r % 50 = 11
    // gets 'K', the rest 'A'.
    rec.state = r % 200 == 7 ? (r % 400 == 7 ? '*' : '#') : r % 50 == 11 ? 'K' : 'A';
    // The prices derive from r by whole-number division: r = 1 has 1001, then 900 and 1101.
    rec.listPrice = 1000 + r % 2000;
    rec.purchasePrice = rec.listPrice * 9 / 10;
    rec.priceWithTax = rec.listPrice * 11 / 10;
    rec.copyGroup = static_cast<int16_t>(r % 5);
    rec.withdrawal = static_cast<int8_t>(r % 30 == 0 ? 1 : 0);
    rec.notForLoan = static_cast<int8_t>(r % 40 == 0 ? 1 : 0);
    rec.tax = 5;
    rec.discount = static_cast<int8_t>(r % 3 == 0 ? 10 : 0);
    rec.taxCalculation = static_cast<int8_t>(r % 4);
    rec.copyNumber = r % 100;
    rec.acceptanceDate = u"2016/10/05";
    rec.volume = u"上";
    // Names here carry no code, and the one in ten outside the lists is 新 with the bare word,
    // without a number.
    auto name = [&](std::u16string_view word, int count) {
      const int k = static_cast<int>(rng() % count) + 1;
      return rng() % 10 == 0 ? u"新" + std::u16string(word) : std::u16string(word) + IntToText(k);
    };
    // One record in 1,000 gets a $G of 200 units and a $O of 300 more, which makes it longer than
    // the ordinary ones; elsewhere $G is just the number.
    std::u16string t = BibItems(rng, r) + u",$p" + IntToText(1990 + r % 30) + u",$q図書資料,$M" + name(u"書店", kShops) +
                       u",$Y" + name(u"費目", kHimoku) + u",$Z" + name(u"教科", kSyozoku) + u",$B" +
                       name(u"別置", kBetu) + u",$F" + name(u"書棚", kTana) + u",$G" +
                       (r % 1000 == 500 ? std::u16string(200, u'7') + u",$O" + std::u16string(300, u'余') : IntToText(r));
    rec.text = t;
    std::string bytes(2048, '\0');
    rec.Encode(std::span<char, 2048>(bytes.data(), 2048));
    block += bytes;
    // IsItem itself decides which numbers are expected, so the expected list follows any change to
    // that test.
    if (convert::v32::V32SyosiRecord::IsItem(rec.state)) {
      src.v32Numbers.push_back(r);
      src.v32Highest = r;
    }
    // Record r lies in file (r - 1) / 1000: 1 to 1000 in SYOSI.00, up to 100000 in SYOSI.99. The
    // last block may be shorter.
    if (r % 1000 == 0 || r == records) {
      char name[16];
      std::snprintf(name, sizeof name, "SYOSI.%02d", (r - 1) / 1000);
      HostWrite(d / "BIBDAT" / "ZSYOSI" / name, block);
      block.clear();
    }
  }
  src.v32Items = static_cast<int32_t>(src.v32Numbers.size());
  HostWrite(d / "BIBDAT" / "BXZBASE", Le32(records) + Le32(0) + Le32(src.v32Items) + Le32(0));
  return src;
}

// A step context that keeps the longest silence between progress reports.
struct Probe {
  convert::RunState state;
  Clock::time_point last = Clock::now();
  double longestGap = 0;
  int32_t reports = 0;
  convert::StepContext context;

  // The progress callback captures this Probe's address, so a Probe must stay where it was built;
  // Run keeps it behind a unique_ptr. context is declared last because its initialiser uses state.
  explicit Probe(convert::Source s)
      : state(s),
        context{state, [](std::u16string_view) {},
                [this](int32_t, int32_t) {
                  const auto now = Clock::now();
                  longestGap = std::max(longestGap, std::chrono::duration<double>(now - last).count());
                  last = now;
                  ++reports;
                },
                [] {}, [](std::u16string_view) {}} {}
  // Restarts the clock so that list building and inspection before the step don't count as
  // silence. longestGap is kept, so a Probe used for a second step must have it zeroed by the
  // caller.
  void Start() { last = Clock::now(); }
  // Adds the stretch after the last report; a step that reports nothing then shows its whole
  // length as the gap.
  void End() { longestGap = std::max(longestGap, SecondsSince(last)); }
};

// Every written record of the numbers: its head, ",$v" r and ",$$" + CR LF.
bool RecordsWhole(const stdfs::path& d, const std::vector<int32_t>& numbers) {
  std::string bytes;
  int32_t loadedBib = -1, loadedHolding = -1;
  std::string bibBlock, holdingBlock;
  for (int32_t r : numbers) {
    // Target slots have no shift of 500: number 501, read from source file 1 slot 0, belongs in
    // target block 0 slot 500.
    const int32_t block = (r - 1) / 1000, slot = (r - 1) % 1000;
    // If a block file is missing, the buffers keep the previous block. Its heads carry other
    // numbers, so the comparison below still fails.
    if (block != loadedBib) {
      HostRead(d / "BXDAT" / "ZBDATA41" / ("BSYOSIn" + std::to_string(block)), bibBlock);
      HostRead(d / "BXDAT" / "ZLDATA41" / ("LSYOSIn" + std::to_string(block)), holdingBlock);
      loadedBib = loadedHolding = block;
    }
    for (const auto& [blockBytes, size] : {std::pair<const std::string*, size_t>{&bibBlock, 4096}, {&holdingBlock, 1024}}) {
      if (blockBytes->size() < (static_cast<size_t>(slot) + 1) * size) return false;
      std::u16string t;
      for (size_t i = 0; i < size / 2; ++i) {
        const size_t at = static_cast<size_t>(slot) * size + 2 * i;
        // The bytes pass through uint8_t because a signed char from 0x80 up would spread its sign
        // over the upper bits.
        const char16_t ch = static_cast<char16_t>(static_cast<uint8_t>((*blockBytes)[at]) |
                                                  static_cast<uint8_t>((*blockBytes)[at + 1]) << 8);
        if (ch == 0) break;
        t += ch;
      }
      const std::u16string head = u"00," + text::ZeroPad(r, 6) + u",$v" + IntToText(r) + u",";
      // The length is tested before the tail because size() - 5 would wrap on a shorter text.
      if (t.compare(0, head.size(), head) != 0 || t.size() < 5 || t.compare(t.size() - 5, 5, u",$$\r\n") != 0) {
        std::printf("record %d is not whole\n", r);
        return false;
      }
    }
  }
  return true;
}

// Compares all 128 bytes: the count, the highest number, the block that number lies in, then
// zeros. For a highest number of 100000 the block is 99. A missing file leaves bytes empty and
// fails.
bool ControlIs(const stdfs::path& d, int32_t count, int32_t highest) {
  std::string bytes;
  HostRead(d / "BXDAT" / "Ebase41", bytes);
  const std::string want =
      Le32(count) + Le32(highest) + Le32(highest > 0 ? (highest - 1) / 1000 : 0) + std::string(116, '\0');
  if (bytes != want) std::printf("Ebase41 does not hold %d, %d\n", count, highest);
  return bytes == want;
}

// Reads every file below the folders once and writes as many bytes as the
// target blocks hold, one write per block file; with `sync` each file is
// also flushed to the disk before it is closed, as the steps make every new
// block whole on the disk before its name appears.
double Floor(const stdfs::path& d, const std::vector<stdfs::path>& sources, int32_t blocks, const stdfs::path& scratch,
             bool sync) {
  // Making the scratch folder before the clock starts and removing it after the time is taken
  // keeps both out of the floor.
  stdfs::create_directories(scratch);
  const auto start = Clock::now();
  std::string buffer;
  for (const stdfs::path& folder : sources)
    for (const auto& e : stdfs::recursive_directory_iterator(d / folder))
      if (e.is_regular_file()) HostRead(e.path(), buffer);
  // A block is written at its full 1,000 slots, 5,120,000 bytes for the two files, even where the
  // last target block holds fewer records.
  const std::string bib(4096 * 1000, 'b'), holding(1024 * 1000, 'h');
  for (int32_t b = 0; b < blocks; ++b) {
    HostWrite(scratch / ("B" + std::to_string(b)), bib, sync);
    HostWrite(scratch / ("L" + std::to_string(b)), holding, sync);
  }
  const double t = SecondsSince(start);
  stdfs::remove_all(scratch);
  return t;
}

// The new arrivals of the last 1,000 numbers with 500 kept.
int32_t ArrivalsKept(int32_t records) {
  // The generator wrote at most 1,000 arrivals. A catalogue of 60 keeps 60, one of 300 keeps 300,
  // one of 100,000 keeps 500.
  const int32_t total = std::min(records, 1000);
  return total < 100 ? total : std::min(total, 500);
}

// Linux gives ru_maxrss in kilobytes. It is a high-water mark that doesn't fall when memory is
// released, which is why the small run needs a process of its own.
long PeakMb(int who) {
  struct rusage u {};
  ::getrusage(who, &u);
  return u.ru_maxrss / 1024;
}

// Removes the output of an earlier round and recreates the two block folders empty. The sources
// stay, and remove accepts files that don't exist yet.
void ClearTargets(const stdfs::path& d) {
  for (const char* folder : {"ZBDATA41", "ZLDATA41"}) {
    stdfs::remove_all(d / "BXDAT" / folder);
    stdfs::create_directories(d / "BXDAT" / folder);
  }
  stdfs::remove(d / "BXDAT" / "Ebase41");
  stdfs::remove(d / "BXDAT" / "新着41.bxi");
}

struct Floors {
  double plain, synced;
};

// A negative gap leaves the gap column out, for the parts that were timed without a Probe's Start
// and End.
void Line(const char* what, double seconds, Floors floor, int32_t records, double gap) {
  std::printf("%-26s %8.1f ms  %5.2f x floor  %5.2f x synced  %8.0f records/s", what, seconds * 1e3,
              seconds / floor.plain, seconds / floor.synced, records / seconds);
  if (gap >= 0) std::printf("  longest gap %6.1f ms", gap * 1e3);
  std::printf("\n");
}

// Returns 0 when all checks hold, 1 when one failed and 2 when the run could not be set up.
int Run(int32_t records, bool quiet) {
  const char* tmp = std::getenv("TMPDIR");
  const std::string base = tmp && *tmp ? tmp : "/tmp";
  // At 12.5 KB a record, 100,000 records come to about 1,221 MB.
  const double needMb = records * 12.5 / 1024.0;
  struct statvfs vfs {};
  // If statvfs fails the free space counts as 0, and the run stops below with 2.
  const double freeMb = ::statvfs(base.c_str(), &vfs) == 0 ? static_cast<double>(vfs.f_bavail) * vfs.f_frsize / 1048576.0 : 0;
  if (!quiet) std::printf("needs about %.0f MB free in %s (%.0f MB free)\n", needMb, base.c_str(), freeMb);
  if (freeMb < needMb) {
    std::printf("not enough free space in %s\n", base.c_str());
    return 2;
  }
  std::string pattern = base + "/bx41-convert-bench-XXXXXX";
  // mkdtemp writes the chosen name over the X's in pattern, so the string has to be writable and
  // is the folder's path afterwards.
  if (::mkdtemp(pattern.data()) == nullptr) return 2;
  const stdfs::path root = pattern;
  const stdfs::path d = root / "D";
  stdfs::create_directories(d / "BX41" / "Bin");
  fs::DriveMap map;
  map.Add(u"D:", d);
  fs::SetDrives(map);
  // Paths such as \BXDAT\ZLDATA\LSYOSI0 name no drive and resolve against the current one. So the
  // folder and the drive map must exist before this call, and it must come before the converters
  // run.
  if (fs::SetCurrentDirectory(u"D:\\BX41\\Bin") != 0) return 2;
  const Source src = GenerateCatalogue(d, records);
  const int32_t blocks = (records - 1) / 1000 + 1;
  bool ok = true;

  // Each time is the best of its rounds; the targets go between rounds.
  constexpr int kFloorRounds = 3, kStepRounds = 2;
  auto best = [](int rounds, auto&& once) {
    double t = 1e9;
    for (int i = 0; i < rounds; ++i) t = std::min(t, once());
    return t;
  };

  // V4.
  const std::vector<stdfs::path> v4Sources = {"BXDAT/ZENTORY", "BXDAT/ZBDATA", "BXDAT/ZLDATA"};
  const Floors floor4{best(kFloorRounds, [&] { return Floor(d, v4Sources, blocks, root / "scratch", false); }),
                      best(kFloorRounds, [&] { return Floor(d, v4Sources, blocks, root / "scratch", true); })};
  double inspect4 = 1e9, convert4 = 1e9, gap4 = 0;
  // Declared outside the loop because the new-arrival step below continues from the state of the
  // last round.
  std::unique_ptr<Probe> v4;
  for (int round = 0; round < kStepRounds; ++round) {
    ClearTargets(d);
    // A fresh state each round, so that counts and lists from the round before don't carry over.
    v4 = std::make_unique<Probe>(convert::Source::kV4);
    V4Lists(v4->state.lists);
    auto start = Clock::now();
    (void)convert::v4::ReadV4BaseRecord(v4->state);
    // The count bounds the walk over LBzentoryList, so it has to come before the scans; duplicates
    // are dropped once all the files have been scanned.
    const int32_t files = convert::v4::CountEntryFiles(v4->state);
    for (int32_t i = 0; i < files; ++i) (void)convert::v4::ScanEntryFile(v4->state, v4->state.LBzentoryList[i]);
    convert::v4::DropDuplicateKeys(v4->state);
    v4->state.NewArrivalCount = convert::v4::CountNewArrivals();
    inspect4 = std::min(inspect4, SecondsSince(start));
    v4->Start();
    start = Clock::now();
    const convert::StepResult r = convert::v4::ConvertBibliographicData(v4->context);
    convert4 = std::min(convert4, SecondsSince(start));
    v4->End();
    gap4 = std::max(gap4, v4->longestGap);
    // The checks run after the times are taken. Once ok is false the && skips them, so later
    // rounds are timed but not checked.
    ok = ok && !r.failed && v4->state.catalogue.keys == src.v4Keys && RecordsWhole(d, src.v4Numbers) &&
         ControlIs(d, src.v4Keys, src.v4Highest);
  }
  v4->longestGap = 0;
  v4->Start();
  auto start = Clock::now();
  // The step stands on the left of && so that it runs and is timed even after a failed check.
  ok = !convert::v4::ConvertNewArrivals(v4->context, 500).failed && ok;
  const double arrivals4 = SecondsSince(start);
  v4->End();
  const double arrivalGap4 = v4->longestGap;
  // An entry is 32 bytes, so 500 kept arrivals make 16,000. The size is asked for only if the step
  // succeeded, as file_size throws when the file is missing.
  ok = ok && stdfs::file_size(d / "BXDAT" / "新着41.bxi") == static_cast<uintmax_t>(ArrivalsKept(records)) * 32;
  const double detect4 = best(kStepRounds, [&] {
    const auto t0 = Clock::now();
    convert::RunState detection(convert::Source::kV4);
    std::string buffer;
    // The highest pair is records + 499, so 100,000 records lie in files 0 to 100, which is 101
    // files.
    for (int32_t f = 0; f * 1000 <= records + 499; ++f)
      (void)convert::DetectV4File(detection.lists, u"\\BXDAT\\ZLDATA\\LSYOSI" + IntToText(f), buffer);
    return SecondsSince(t0);
  });

  // V3.2.
  const Floors floor32{best(kFloorRounds, [&] { return Floor(d, {"BIBDAT"}, blocks, root / "scratch", false); }),
                       best(kFloorRounds, [&] { return Floor(d, {"BIBDAT"}, blocks, root / "scratch", true); })};
  double inspect32 = 1e9, convert32 = 1e9, gap32 = 0;
  std::unique_ptr<Probe> v32;
  for (int round = 0; round < kStepRounds; ++round) {
    ClearTargets(d);
    v32 = std::make_unique<Probe>(convert::Source::kV32);
    V32Lists(v32->state.lists);
    start = Clock::now();
    (void)convert::v32::ReadV32BaseRecord(v32->state);
    (void)convert::v32::ScanV32SyosiFiles(v32->state);
    v32->state.NewArrivalCount = convert::v32::CountV32NewArrivals();
    inspect32 = std::min(inspect32, SecondsSince(start));
    v32->Start();
    start = Clock::now();
    const convert::StepResult r = convert::v32::ConvertBibliographicData(v32->context);
    convert32 = std::min(convert32, SecondsSince(start));
    v32->End();
    gap32 = std::max(gap32, v32->longestGap);
    ok = ok && !r.failed && v32->state.LBznum.Count() == src.v32Items && RecordsWhole(d, src.v32Numbers) &&
         ControlIs(d, src.v32Items, src.v32Highest);
  }
  // The Probe still holds the gap of the bibliographic step, so it is cleared to measure this step
  // alone.
  v32->longestGap = 0;
  v32->Start();
  start = Clock::now();
  ok = !convert::v32::ConvertNewArrivals(v32->context, 500).failed && ok;
  const double arrivals32 = SecondsSince(start);
  v32->End();
  const double arrivalGap32 = v32->longestGap;
  ok = ok && stdfs::file_size(d / "BXDAT" / "新着41.bxi") == static_cast<uintmax_t>(ArrivalsKept(records)) * 32;
  // The temporary drive goes before the results are printed, whether or not the checks held.
  stdfs::remove_all(root);

  std::printf("%d records (V4: %d keys; V3.2: %d items)%s\n", records, src.v4Keys, src.v32Items,
              ok ? "" : "  CHECKS FAILED");
  if (!quiet) {
    std::printf("V4 floor: sources read, targets written %8.1f ms, each target synced %8.1f ms\n",
                floor4.plain * 1e3, floor4.synced * 1e3);
    Line("V4 inspection", inspect4, floor4, records, -1);
    // The step's rate counts the distinct keys it converts; the inspection's rate above counts all
    // the entries.
    Line("V4 bibliographic step", convert4, floor4, src.v4Keys, gap4);
    Line("V4 inspection + step", inspect4 + convert4, floor4, src.v4Keys, -1);
    Line("V4 new arrivals (500)", arrivals4, floor4, 500, arrivalGap4);
    Line("V4 detection", detect4, floor4, records, -1);
    std::printf("V3.2 floor: sources read, targets written %6.1f ms, each target synced %8.1f ms\n",
                floor32.plain * 1e3, floor32.synced * 1e3);
    Line("V3.2 scan", inspect32, floor32, records, -1);
    Line("V3.2 bibliographic step", convert32, floor32, src.v32Items, gap32);
    Line("V3.2 scan + step", inspect32 + convert32, floor32, src.v32Items, -1);
    Line("V3.2 new arrivals (500)", arrivals32, floor32, 500, arrivalGap32);
  }
  std::printf("peak resident memory of the %d-record run: %ld MB\n", records, PeakMb(RUSAGE_SELF));
  return ok ? 0 : 1;
}

}  // namespace

// bench_convert [records, default 100000]
int RunCatalogueBench(int argc, char** argv) {
  // A word that is no number becomes 0 in atoi and is raised to 1. The upper limit fits the two
  // digits of the SYOSI names and the six of the padded number.
  const int32_t records = argc > 1 ? std::clamp(std::atoi(argv[1]), 1, 100000) : 100000;
  if (records > 10000) {
    // The small run in a child, so its peak is its own.
    std::fflush(stdout);
    // The child starts before the large run, while this process is still small. stdout is flushed
    // first because fork copies unwritten output, which could then appear twice.
    const pid_t child = ::fork();
    if (child == 0) std::_Exit(Run(10000, true));
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child that was killed or returned anything but 0 ends the benchmark with 1 before the
    // large run starts.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return 1;
  }
  const int rc = Run(records, false);
  // RUSAGE_CHILDREN covers children already waited for, here the 10,000-record run, so the
  // difference is the growth between the two peaks.
  if (records > 10000)
    std::printf("peak memory growth from 10,000 to %d records: %ld MB\n", records,
                PeakMb(RUSAGE_SELF) - PeakMb(RUSAGE_CHILDREN));
  return rc;
}

}  // namespace bench

/*
 * Turns a book's numbers into up to three keys, follows each key to a holdings file, and reduces
 * the collected lines to grid rows. HoldingKeysOf comes first, FetchSharedHoldings gathers lines
 * for its keys, and BuildHoldingRows must get the same keys, because a file is chosen by five
 * digits only and can also hold other books. An empty key means the book lacks that number, and it
 * chooses no file.
 */
#include "search/skensaku/other_schools.h"

#include "platform/fs/files.h"
#include "platform/net/ftp.h"
#include "platform/net/net_result.h"
#include "platform/text/c_number.h"
#include "platform/text/comma_text.h"
#include "platform/text/compare.h"
#include "platform/text/search.h"

namespace search::skensaku {

namespace {

// Keys are cut into the file's path: only digits may reach it.
std::u16string DigitsOrEmpty(std::u16string key, size_t length) {
  return key.size() == length && text::AllDigits(key) ? key : std::u16string();
}

// Units from..to, counted from 1.
std::u16string UnitsFromTo(std::u16string_view s, int from, int to) { return text::Copy(s, from, to - from + 1); }

// Pairs a key type with its HoldingKeys field through a member pointer, so fetching and filtering
// can loop over the same table.
struct KeyFile {
  HoldingKeyType type;
  std::u16string HoldingKeys::*key;
};
constexpr KeyFile kKeyFiles[] = {
    {HoldingKeyType::kBookId, &HoldingKeys::bookId},
    {HoldingKeyType::kIsbnCore, &HoldingKeys::isbnCore},
    {HoldingKeyType::kNationalBibliography, &HoldingKeys::nbn},
};

// Loads into a list of its own first, so a file that cannot be read leaves the lines gathered so
// far as they were.
void AppendLines(std::u16string_view path, text::StringList& lines) {
  text::StringList file;
  if (fs::LoadStringList(path, file) != fs::kOk) return;
  for (const std::u16string& line : file.Lines()) lines.Add(line);
}

}  // namespace

// Pads five to nine units with leading zeros to ten: "12345" becomes "0000012345". Shorter and
// longer texts are not repaired and give an empty key.
std::u16string BookIdKey(std::u16string_view bookId) {
  std::u16string key(bookId);
  if (key.size() >= 5 && key.size() <= 9) key.insert(0, 10 - key.size(), u'0');
  return DigitsOrEmpty(key, 10);
}

// Recognises the form by length and hyphen position, then cuts away prefix, group digit and check
// digit. "978-4-00-123456-7", "978-4001234567", "4-00-123456-7", "9784001234567" and "4001234567"
// all give "00123456". The check digit is not verified, and any other length gives an empty key.
std::u16string IsbnCoreKey(std::u16string_view isbn) {
  const size_t n = isbn.size();
  std::u16string core;
  if (n == 17 && isbn[3] == u'-') {
    core = UnitsFromTo(isbn, 7, 15);
  } else if (n == 14 && isbn[3] == u'-') {
    core = UnitsFromTo(isbn, 6, 13);
  } else if (n == 13 && isbn[1] == u'-') {
    core = UnitsFromTo(isbn, 3, 11);
  } else if (n == 13) {
    core = UnitsFromTo(isbn, 5, 12);
  } else if (n == 10) {
    core = UnitsFromTo(isbn, 2, 9);
  }
  // Only the fully hyphenated forms yield nine units, with the hyphen between publisher and title
  // still inside. Removing one hyphen must leave eight digits; a second hyphen, or none, makes the
  // key empty.
  if (core.size() == 9) {
    if (size_t dash = core.find(u'-'); dash != std::u16string::npos) core.erase(dash, 1);
  }
  return DigitsOrEmpty(core, 8);
}

std::u16string NationalBibliographyKey(std::u16string_view nbn) { return DigitsOrEmpty(std::u16string(nbn), 8); }

HoldingKeys HoldingKeysOf(std::u16string_view bookId, std::u16string_view isbn, std::u16string_view nbn) {
  return {BookIdKey(bookId), IsbnCoreKey(isbn), NationalBibliographyKey(nbn)};
}

// The last two digits choose the folder, the two before them the sub folder and the next one the
// file. Book id "0000012345" gives data\45\23\001, ISBN core "00123456" gives data\56\34\02, and
// the same digits as a bibliography number give data\56\34\0002. The length of the file name keeps
// the three types apart within one folder.
std::u16string HoldingsFilePath(HoldingKeyType type, std::u16string_view key, char16_t separator) {
  std::u16string folder, sub, file;
  switch (type) {
    case HoldingKeyType::kBookId:
      if (key.size() != 10) return {};
      folder = UnitsFromTo(key, 9, 10), sub = UnitsFromTo(key, 7, 8), file = u"00" + UnitsFromTo(key, 6, 6);
      break;
    case HoldingKeyType::kIsbnCore:
    case HoldingKeyType::kNationalBibliography:
      if (key.size() != 8) return {};
      folder = UnitsFromTo(key, 7, 8), sub = UnitsFromTo(key, 5, 6);
      file = (type == HoldingKeyType::kIsbnCore ? u"0" : u"000") + UnitsFromTo(key, 4, 4);
      break;
  }
  if (!text::AllDigits(folder + sub + file)) return {};
  const std::u16string sep(1, separator);
  return u"data" + sep + folder + sep + sub + sep + file;
}

// Lines already in the list are kept and counted in the result. Missing files, failed connections
// and failed downloads are passed over, so the count does not tell an unreachable server from a
// book nobody holds.
int FetchSharedHoldings(const SharingState& state, const HoldingKeys& keys, text::StringList& lines) {
  if (!state.ftp) {
    if (state.drive.size() != 1) return lines.Count();
    for (const KeyFile& k : kKeyFiles) {
      const std::u16string path = HoldingsFilePath(k.type, keys.*k.key, u'\\');
      if (path.empty()) continue;
      const std::u16string onDrive = state.drive + u":\\" + path;
      if (fs::FileExists(onDrive)) AppendLines(onDrive, lines);
    }
    return lines.Count();
  }
  fs::CreateDirectories(kSharingTempFolder);
  // Row 0 is not a server row, so the loop starts at 1.
  for (int r = 1; r < kServerRows; ++r) {
    const ServerRow& row = state.servers[r];
    if (!row.filled) continue;
    settings::SharingServerValues values;
    values.ftpServer = row.server;
    values.ftpUser = row.user;
    values.ftpPassword = row.password;
    values.FtpBaseFolder = row.baseFolder;
    net::FtpSession session;
    if (settings::ConnectSharingServer(values, session) != net::kOk) continue;
    for (const KeyFile& k : kKeyFiles) {
      const std::u16string path = HoldingsFilePath(k.type, keys.*k.key, u'/');
      if (path.empty()) continue;
      // A failed download leaves the previous file: it is never read again.
      const std::u16string remote = settings::SharingServerPath(values, path);
      if (session.Get(remote, kHoldingsDownload, net::kMaxFtpListBytes) == net::kOk) {
        // Every download goes to the same local file, so its lines must be taken before the next
        // Get replaces them.
        AppendLines(kHoldingsDownload, lines);
      }
    }
  }
  return lines.Count();
}

// The tens digit alone decides: 25 reads as 2 and gives "閲覧のみ". Below 10 and from 40 up the text
// is empty, which BuildHoldingRows takes as not to be listed.
std::u16string PublicLevelText(int32_t code) {
  if (code < 10) return {};
  switch (code / 10) {
    case 1: return u"表示のみ";
    case 2: return u"閲覧のみ";
    case 3: return std::u16string(kLendableText);
    default: return {};
  }
}

std::vector<HoldingRow> BuildHoldingRows(const text::StringList& lines, const HoldingKeys& keys,
                                         const SharingState& state, int32_t ownSchoolNumber,
                                         int32_t regionFilter) {
  std::vector<std::u16string> copies;
  for (int i = lines.Count() - 1; i >= 0; --i) {
    const std::u16string& line = lines[i];
    bool holdsKey = false;
    for (const KeyFile& k : kKeyFiles) holdsKey |= text::Contains(line, keys.*k.key);
    if (!holdsKey) continue;
    const std::vector<std::u16string> f = text::SplitCommaText(line);
    if (f.size() != 5) continue;
    // Dropping the leading key makes a copy found under two keys the same text twice, so it can be
    // recognised as one. From here the fields are registration number, school number, server and
    // level code.
    copies.push_back(f[1] + u"," + f[2] + u"," + f[3] + u"," + f[4]);
  }
  // Sorting brings equal copies together; the loop below compares each one only with the last
  // kept.
  text::SortTexts(copies);
  std::vector<std::u16string> once;
  for (std::u16string& c : copies) {
    if (once.empty() || once.back() != c) once.push_back(std::move(c));
  }

  // A school number outside the table gets an empty entry, so the copy is still listed, without
  // name or region. The entry is static because a reference to it is returned.
  const auto entryOf = [&](int32_t school) -> const SchoolEntry& {
    static const SchoolEntry none;
    return school >= 1 && school < kSchoolRows ? state.schools[school] : none;
  };
  const auto rowOf = [&](const std::vector<std::u16string>& f, bool own) {
    const SchoolEntry& e = entryOf(text::ToIntC(f[1]));
    return HoldingRow{(own ? u"*" : u"") + e.number, e.name, f[0], PublicLevelText(text::ToIntC(f[3])),
                      e.regionName, f[2]};
  };

  std::vector<HoldingRow> rows;
  for (const std::u16string& c : once) {
    const std::vector<std::u16string> f = text::SplitCommaText(c);
    // The own school gets one row only, its first copy in sorted order with a listed level,
    // whatever region is chosen. The second pass skips the school's other copies.
    if (f.size() == 4 && !PublicLevelText(text::ToIntC(f[3])).empty() && text::ToIntC(f[1]) == ownSchoolNumber) {
      rows.push_back(rowOf(f, true));
      break;
    }
  }
  for (const std::u16string& c : once) {
    const std::vector<std::u16string> f = text::SplitCommaText(c);
    if (f.size() != 4 || PublicLevelText(text::ToIntC(f[3])).empty()) continue;
    const int32_t school = text::ToIntC(f[1]);
    if (school == ownSchoolNumber) continue;
    const int32_t region = text::ToIntC(entryOf(school).regionCode);
    // A school whose region code reads as 0 passes each filter. With filter 3, regions 3 and 0
    // stay and region 5 is left out.
    if (region != 0 && regionFilter != 0 && region != regionFilter) continue;
    rows.push_back(rowOf(f, false));
  }
  return rows;
}

}  // namespace search::skensaku

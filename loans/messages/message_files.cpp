#include "loans/messages/message_files.h"

#include <algorithm>
#include <optional>
#include <unordered_set>

#include "platform/fs/files.h"
#include "platform/fs/name_match.h"
#include "platform/proc/clock.h"
#include "platform/text/c_number.h"
#include "platform/text/codec.h"
#include "platform/text/comma_text.h"
#include "platform/text/compare.h"
#include "platform/text/search.h"
#include "platform/text/unicode.h"
#include "runtime/files/file_rewrite.h"
#include "runtime/services/lock_file.h"
#include "runtime/files/setting_scramble.h"
#include "settings/files/free_text.h"

namespace loans {

namespace {

std::u16string Two(int v) { return text::ZeroPad(((v % 100) + 100) % 100, 2); }

char16_t LowerAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c; }

bool EndsWithTxt(std::u16string_view name) {
  if (name.size() < 4) return false;
  const std::u16string_view tail = name.substr(name.size() - 4);
  const char16_t want[] = u".txt";
  for (size_t i = 0; i < 4; ++i)
    if (LowerAscii(tail[i]) != want[i]) return false;
  return true;
}

// ".tx" at `at` whatever the case of its letters.
bool TxAt(std::u16string_view name, size_t at) {
  return at + 3 <= name.size() && name[at] == u'.' && LowerAscii(name[at + 1]) == u't' &&
         LowerAscii(name[at + 2]) == u'x';
}

// Whether a mark ("A.tx", "Q.tx", ".tx_") begins at `at`, the extension's
// letters in any case.
bool KindMarkAt(std::u16string_view name, size_t at, char16_t kind) {
  return at < name.size() && name[at] == kind && TxAt(name, at + 1);
}
bool ReadMarkAt(std::u16string_view name, size_t at) {
  return TxAt(name, at) && at + 3 < name.size() && name[at + 3] == u'_';
}
bool HasMark(std::u16string_view name, bool (*at)(std::u16string_view, size_t)) {
  for (size_t i = 0; i < name.size(); ++i)
    if (at(name, i)) return true;
  return false;
}
bool HasKindMark(std::u16string_view name, char16_t kind) {
  for (size_t i = 0; i < name.size(); ++i)
    if (KindMarkAt(name, i, kind)) return true;
  return false;
}

// Whether a mark occurrence spans the point between name[p - 1] and name[p].
bool MarkSpans(std::u16string_view name, size_t p) {
  for (size_t s = p >= 3 ? p - 3 : 0; s < p; ++s) {
    if (ReadMarkAt(name, s) || KindMarkAt(name, s, u'A') || KindMarkAt(name, s, u'Q')) return true;
  }
  return false;
}

bool HasControl(std::u16string_view text) {
  return std::any_of(text.begin(), text.end(), [](char16_t c) { return c < 0x20 || c == 0x7F; });
}

bool Contains(std::u16string_view s, std::u16string_view part) { return s.find(part) != std::u16string_view::npos; }

// The ".txt" form of a name whose last four characters are ".tx_".
std::u16string UnreadForm(std::u16string_view name) { return ServerFormOf(name); }

}  // namespace

// ---- Names ----

std::u16string MessageStampOf(const text::DateTime& t) {
  return Two(t.year) + Two(t.month) + Two(t.day) + Two(t.hour) + Two(t.minute) + Two(t.second);
}

std::u16string MessageStamp() { return MessageStampOf(proc::TheClock().Now()); }

int SchoolNumberValue(std::u16string_view text) {
  if (text.empty() || text.size() > 6) return 0;
  int v = 0;
  for (char16_t c : text) {
    if (c < u'0' || c > u'9') return 0;
    v = v * 10 + (c - u'0');
  }
  return v >= 1 && v <= 999 ? v : 0;
}

std::u16string SchoolNumberText(std::u16string_view text) {
  const int v = SchoolNumberValue(text);
  return v ? text::ZeroPad(v, 3) : std::u16string();
}

std::u16string MessageName(std::u16string_view school, std::u16string_view stamp) {
  return std::u16string(school) + std::u16string(stamp) + u"M.txt";
}

std::u16string ReplyName(std::u16string_view school, std::u16string_view stamp) {
  return std::u16string(school) + std::u16string(stamp) + u"A.txt";
}

std::u16string RequestName(std::u16string_view school, std::u16string_view stamp) {
  return std::u16string(school) + u"msg" + std::u16string(stamp) + u"Q.txt";
}

std::u16string MessageMarks(std::u16string_view name) {
  std::u16string marks;
  if (HasMark(name, ReadMarkAt)) marks += kReadMark;
  if (HasKindMark(name, u'A')) marks += kReplyMark;
  if (HasKindMark(name, u'Q')) marks += kRequestMark;
  return marks;
}

bool IsBorrowRequest(std::u16string_view name) {
  for (size_t i = 0; i < name.size(); ++i) {
    if (!KindMarkAt(name, i, u'Q') || i + 5 > name.size()) continue;
    const char16_t last = LowerAscii(name[i + 4]);
    if (last == u't' || last == u'_') return true;
  }
  return false;
}

std::u16string ReadFormOf(std::u16string_view name) {
  // The extension's last letter, so a name holding ".txt" twice keeps the
  // first and its server form comes back whole.
  std::u16string out(name);
  if (EndsWithTxt(out)) out.back() = u'_';
  return out;
}

std::u16string ServerFormOf(std::u16string_view name) {
  std::u16string out(name);
  // The read mark took the extension's last "t": it comes back in the case
  // of the "x" before it (".txt", ".Txt", ".TXT").
  if (out.size() >= 4 && ReadMarkAt(out, out.size() - 4)) out.back() = out[out.size() - 2] == u'X' ? u'T' : u't';
  return out;
}

std::u16string SchoolOfName(std::u16string_view name) { return std::u16string(name.substr(0, 3)); }

bool IsPeerMessageName(std::u16string_view name) {
  return fs::IsPlainName(name) && !HasControl(name) && EndsWithTxt(name);
}

std::u16string NumberedName(std::u16string_view name, int n) {
  const std::u16string number = u"_" + text::IntToText(n);
  // "_<n>" goes where it keeps the sender (the first three characters), the
  // extension (the last four: the read state) and every mark as they are:
  // before the kind letter, else before the extension, else further left.
  // The point is chosen from the name alone, so each n gives its own name.
  const auto keeps = [&](size_t p) {
    if (p < 3 || p + 4 > name.size() || MarkSpans(name, p)) return false;
    // "…M.tx" + "_2" would read as a read mark.
    return !(p >= 3 && TxAt(name, p - 3));
  };
  std::vector<size_t> points;
  if (name.size() >= 5) points.push_back(name.size() - 5);
  if (name.size() >= 4) points.push_back(name.size() - 4);
  for (size_t p = name.size() >= 6 ? name.size() - 6 : 0; p >= 3 && p + 6 <= name.size(); --p) points.push_back(p);
  for (size_t p : points) {
    if (keeps(p)) return std::u16string(name.substr(0, p)) + number + std::u16string(name.substr(p));
  }
  // A name too short for that ("00A.txt"): the number and the extension
  // again after the whole name.
  const std::u16string_view extension = name.size() >= 4 ? name.substr(name.size() - 4) : std::u16string_view(u".txt");
  return std::u16string(name) + number + std::u16string(extension);
}

bool MarkMessageRead(std::u16string_view path) {
  const std::u16string read = ReadFormOf(path);
  if (read == path) return false;
  return fs::RenameNoReplace(path, read) == fs::kOk;
}

// ---- Contents ----

std::u16string DecodeMessage(std::string_view bytes) {
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
      static_cast<unsigned char>(bytes[1]) == 0xFE) {
    return text::FromUtf16Le(bytes.substr(2));
  }
  return text::FromCp932(bytes);
}

std::string EncodeMessage(std::u16string_view text) {
  text::StringList lines;
  lines.SetText(text);
  std::string bytes = lines.SaveToBytes(text::Encoding::kUtf16Le);
  if (bytes.empty()) bytes = "\xFF\xFE";
  return bytes;
}

// ---- The group's lists ----

std::vector<SchoolLine> ParseSchoolList(const text::StringList& lines) {
  std::vector<SchoolLine> out;
  out.reserve(lines.Count());
  for (const std::u16string& line : lines.Lines()) {
    std::vector<std::u16string> f = text::SplitCommaText(line);
    if (f.empty()) continue;
    SchoolLine s;
    s.fields = f.size();
    s.number = f[0];
    s.value = SchoolNumberValue(f[0]);
    if (f.size() > 1) s.name = f[1];
    if (f.size() > 2) s.regionCode = f[2];
    if (f.size() > 3) s.regionName = f[3];
    out.push_back(std::move(s));
  }
  return out;
}

void RewriteDriveSchoolList(text::StringList& lines) {
  for (int i = 0; i < lines.Count(); ++i) {
    const std::vector<std::u16string> f = text::SplitCommaText(lines[i]);
    if (f.empty() || !SchoolNumberValue(f[0])) continue;
    std::vector<std::u16string> out = {SchoolNumberText(f[0])};
    for (size_t k = 1; k < 4; ++k) out.push_back(k < f.size() ? f[k] : std::u16string());
    lines[i] = text::JoinCommaText(out);
  }
}

SchoolDirectory::SchoolDirectory(const std::vector<SchoolLine>& schools) : names_(1000), known_(1000, false) {
  for (const SchoolLine& s : schools) {
    if (!s.value || known_[s.value]) continue;
    known_[s.value] = true;
    names_[s.value] = s.name;
  }
}

std::u16string_view SchoolDirectory::NameOf(std::u16string_view numberText) const {
  const int v = SchoolNumberValue(numberText.substr(0, 3));
  if (!v || !known_[v]) return kUnknownSchool;
  return names_[v];
}

bool IsSafeBaseFolder(std::u16string_view folder) {
  if (HasControl(folder) || Contains(folder, u"\\")) return false;
  size_t start = 0;
  while (start <= folder.size()) {
    size_t end = folder.find(u'/', start);
    if (end == std::u16string_view::npos) end = folder.size();
    if (folder.substr(start, end - start) == u"..") return false;
    start = end + 1;
  }
  return folder.empty() || folder[0] != u'/';
}

std::vector<RegionServer> ParseRegionServers(const text::StringList& lines) {
  std::vector<RegionServer> out;
  for (const std::u16string& line : lines.Lines()) {
    const std::vector<std::u16string> f = text::SplitCommaText(line);
    if (f.size() != 6) continue;
    if (!settings::IsPlainServer(f[1]) || !IsSafeBaseFolder(f[2])) continue;
    out.push_back({text::ToIntC(f[0]), f[1], f[2], f[3], runtime::UnscrambleSetting(f[4], 0), f[5]});
  }
  return out;
}

std::vector<GroupRow> BuildGroupRows(const std::vector<SchoolLine>& schools,
                                     const std::vector<RegionServer>& servers) {
  std::vector<GroupRow> rows;
  for (const SchoolLine& s : schools) {
    if (s.fields != 4 || !s.value) continue;
    if (rows.size() >= static_cast<size_t>(kGroupRows)) break;
    GroupRow row{text::ZeroPad(s.value, 3), s.name, s.regionCode, s.regionName, false, {}};
    const int32_t region = text::ToIntC(s.regionCode);
    for (const RegionServer& server : servers) {
      if (server.regionCode == region) {
        row.hasServer = true;
        row.server = server;
        break;
      }
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

// ---- Server folders ----

std::u16string FtpInboxFolder(std::u16string_view baseFolder, std::u16string_view school) {
  std::u16string folder = baseFolder.empty() ? std::u16string() : std::u16string(baseFolder) + u"/";
  return folder + u"Message/" + std::u16string(school);
}

std::u16string DriveInboxFolder(std::u16string_view drive, std::u16string_view school) {
  return std::u16string(drive) + u":\\Message\\" + std::u16string(school);
}

std::u16string DriveSchoolListPath(std::u16string_view drive) { return std::u16string(drive) + u":\\env\\user.txt"; }

// ---- Boxes ----

bool EnsureBox(std::u16string_view box) {
  // On the disk as made: a message is deleted from its inbox once the box
  // holds it, and the box must not vanish with it at a power cut.
  fs::CreateDirectoriesDurable(kMessageFolder);
  fs::CreateDirectoriesDurable(box);
  return fs::DirectoryExists(box);
}

int ReadBoxMessage(std::u16string_view path, std::string& bytes) {
  return fs::ReadFile(path, bytes, fs::kMessageFileLimit, fs::Links::kRefuse);
}

std::vector<std::u16string> BoxEntries(std::u16string_view box) { return fs::List(box, u"*", fs::ListKind::kFiles); }

std::u16string ReceivedLine(std::u16string_view name, std::u16string_view schoolName) {
  return MessageMarks(name) + u"(" + std::u16string(schoolName) + u"から)" + std::u16string(name);
}

std::u16string SentLine(std::u16string_view name, std::u16string_view schoolName) {
  return u"(" + std::u16string(schoolName) + u"へ)" + std::u16string(name);
}

std::vector<ListedLine> ReceiveBoxLines(const SchoolDirectory& directory, bool sorted) {
  std::vector<ListedLine> lines;
  std::vector<std::u16string> names = BoxEntries(kReceiveBox);
  lines.reserve(names.size());
  for (std::u16string& name : names) {
    std::u16string line = ReceivedLine(name, directory.NameOf(name));
    lines.push_back({std::move(line), std::move(name)});
  }
  if (sorted) {
    std::stable_sort(lines.begin(), lines.end(),
                     [](const ListedLine& a, const ListedLine& b) { return text::CompareText(a.line, b.line) < 0; });
  }
  return lines;
}

std::vector<ListedLine> SendBoxLines(const SchoolDirectory& directory) {
  std::vector<ListedLine> lines;
  std::vector<std::u16string> names = BoxEntries(kSendBox);
  lines.reserve(names.size());
  for (std::u16string& name : names) {
    std::u16string line = SentLine(name, directory.NameOf(name));
    lines.push_back({std::move(line), std::move(name)});
  }
  return lines;
}

ReceiveBoxNames::ReceiveBoxNames() {
  for (const std::u16string& entry : fs::List(kReceiveBox, u"*", fs::ListKind::kBoth)) Add(entry);
  boxOpen_ = box_.Open(kReceiveBox) == fs::kOk;
}

int ReceiveBoxNames::Create(std::u16string_view name, std::string_view bytes) {
  if (!boxOpen_) return fs::CreateExclusive(std::u16string(kReceiveBox) + u"\\" + std::u16string(name), bytes);
  return box_.CreateNew(name, bytes);
}

bool ReceiveBoxNames::Holds(std::u16string_view name) const { return folded_.contains(fs::FoldName(name)); }

void ReceiveBoxNames::Add(std::u16string_view name) { folded_.insert(fs::FoldName(name)); }

Placement PlaceReceived(std::u16string_view name, std::string_view bytes, std::u16string* placed,
                        ReceiveBoxNames* names) {
  const std::u16string box = std::u16string(kReceiveBox) + u"\\";
  const std::u16string unread = UnreadForm(name);
  // Numbered forms are tried in turn until one holds these bytes or is
  // free. Every name is tried once: whatever blocks it (a file, a folder, a
  // dangling link, a pipe) moves the search on, so the bound of a thousand
  // names always ends it.
  // One listing of the box tells the names in use, so a name is not looked
  // up on the drive one by one (each a scan of the box for its case).
  std::optional<ReceiveBoxNames> own;
  if (!names) names = &own.emplace();
  const auto holds = [&](const std::u16string& form) {
    std::string kept;
    return fs::FileExists(box + form) && ReadBoxMessage(box + form, kept) == fs::kOk && kept == bytes;
  };
  for (int n = 1; n <= kPlaceTries; ++n) {
    const std::u16string candidate = n == 1 ? unread : NumberedName(unread, n);
    const std::u16string read = ReadFormOf(candidate);
    bool taken = false;
    for (const std::u16string& form : {candidate, read}) {
      if (!names->Holds(form)) continue;
      taken = true;
      if (holds(form)) return Placement::kAlreadyThere;
    }
    if (taken) continue;
    const int rc = names->Create(candidate, bytes);
    if (rc == fs::kExists) {
      names->Add(candidate);
      // Another terminal may have placed these very bytes meanwhile.
      if (holds(candidate)) return Placement::kAlreadyThere;
      continue;
    }
    if (rc != fs::kOk) return Placement::kPlaceFailed;
    names->Add(candidate);
    if (placed) *placed = candidate;
    return Placement::kPlaced;
  }
  return Placement::kPlaceFailed;
}

// ---- Receive interval ----

int IntervalMs(int index) {
  static constexpr int kMs[] = {300000, 600000, 1200000, 1800000};
  return index >= 0 && index < kIntervalCount ? kMs[index] : kMs[kDefaultIntervalIndex];
}

std::u16string_view IntervalItem(int index) {
  static constexpr std::u16string_view kItems[] = {u"５分", u"１０分", u"２０分", u"３０分"};
  return index >= 0 && index < kIntervalCount ? kItems[index] : kItems[kDefaultIntervalIndex];
}

int LoadReceiveIntervalIndex() {
  std::u16string line;
  if (fs::ReadFirstLine(kReceiveIntervalPath, line) != 1) return kDefaultIntervalIndex;
  if (line.size() != 1 || line[0] < u'0' || line[0] > u'3') return kDefaultIntervalIndex;
  return line[0] - u'0';
}

int SaveReceiveIntervalIndex(int index) {
  text::StringList lines;
  lines.Add(text::IntToText(index));
  return fs::WriteFile(kReceiveIntervalPath, lines.SaveToBytes(text::Encoding::kCp932));
}

// ---- Borrow registration ----

std::u16string LabelValue(const text::StringList& memo, std::u16string_view label) {
  for (const std::u16string& line : memo.Lines()) {
    const size_t at = line.find(label);
    if (at == std::u16string::npos) continue;
    return line.substr(at + label.size(), 20);
  }
  return {};
}

std::vector<std::u16string> BorrowEntryFields(const text::StringList& memo, std::u16string_view senderLine,
                                              int ownRegionCode) {
  const std::vector<std::u16string> sender = text::SplitCommaText(senderLine);
  std::vector<std::u16string> f(12);
  f[3] = LabelValue(memo, u"対象資料：");
  f[4] = LabelValue(memo, u"分類番号：");
  f[5] = sender.size() > 0 ? sender[0] : std::u16string();
  f[6] = sender.size() > 1 ? sender[1] : std::u16string();
  f[7] = text::ZeroPad(ownRegionCode < 0 ? 0 : ownRegionCode, 4);
  f[9] = LabelValue(memo, u"登録番号：");
  f[11] = LabelValue(memo, u"全国書誌：");
  for (std::u16string& v : f) v = settings::StoreFreeText(v);
  return f;
}

namespace {

int64_t EntryNumberValue(std::u16string_view field) {
  // The C reading of a number (leading blanks, a sign, the digits up to the
  // first other character), held far from wrapping.
  size_t i = 0;
  while (i < field.size() && (field[i] == u' ' || field[i] == u'\t')) ++i;
  bool negative = false;
  if (i < field.size() && (field[i] == u'-' || field[i] == u'+')) negative = field[i++] == u'-';
  constexpr int64_t kCap = 1000000000000000000;
  int64_t value = 0;
  for (; i < field.size() && field[i] >= u'0' && field[i] <= u'9'; ++i)
    value = value >= kCap / 10 ? kCap : value * 10 + (field[i] - u'0');
  value = std::min(value, kCap);
  return negative ? -value : value;
}

}  // namespace

int AppendBorrowEntry(runtime::ProgramServices& program, std::vector<std::u16string> fields) {
  fs::CreateDirectoriesDurable(kBorrowFolder);
  return runtime::RunLocked(program, kBorrowLockName, 1, [&]() -> int {
    // Read under the lock: an entry another terminal has just added stays,
    // and its number is not given twice.
    text::StringList lines;
    runtime::TextForm form = runtime::TextForm::kCp932;
    // A file there that cannot be read is never written over.
    if (int rc = runtime::LoadForRewrite(kBorrowFile, lines, form); rc != fs::kOk) return rc;
    int64_t largest = 0;
    for (const std::u16string& line : lines.Lines()) {
      const std::vector<std::u16string> f = text::SplitCommaText(line);
      if (!f.empty()) largest = std::max(largest, EntryNumberValue(f[0]));
    }
    if (largest >= kLargestEntryNumber) return kBorrowEntriesFull;
    const int number = static_cast<int>(largest + 1);
    fields.resize(12);
    fields[0] = text::IntToText(number);
    std::u16string line;
    for (size_t i = 0; i < fields.size(); ++i) line += (i ? u"," : u"") + fields[i];
    lines.Add(std::move(line));
    if (int rc = fs::WriteFile(kBorrowFile, runtime::RewriteBytes(lines, form)); rc != fs::kOk) return rc;
    return number;
  });
}

}  // namespace loans

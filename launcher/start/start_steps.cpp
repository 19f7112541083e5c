/*
 * Does the start's work on dates, files and the web without a window, and reports through return
 * values and files. Those files carry state from one start to the next: the read-only answer, the
 * stored build list, notices whose extension tells read from unread, and the marker of a prepared
 * school year. FetchBuildList and FetchNotices spend a budget the caller owns and check an
 * answer's form before storing it. CreateStandardFolders has to run before DetectReadOnlyTerminal,
 * whose test file lies in one of its folders.
 */
#include "launcher/start/start_steps.h"

#include <fstream>
#include <sstream>

#include "platform/fs/drive_map.h"
#include "platform/fs/drive_names.h"
#include "platform/fs/files.h"
#include "platform/text/c_number.h"
#include "platform/text/comma_text.h"
#include "platform/text/search.h"
#include "platform/text/string_list.h"
#include "platform/text/unicode.h"
#include "runtime/records/borrower_record.h"
#include "runtime/web/build_check.h"
#include "runtime/web/http_text.h"
#include "runtime/services/program_profile.h"
#include "runtime/services/settings_readers.h"

namespace launcher::start {
namespace {

bool AllDigits(std::u16string_view s) {
  if (s.empty()) return false;
  for (char16_t c : s)
    if (c < u'0' || c > u'9') return false;
  return true;
}

// A line of the build list's form: "menu,build", both numbers.
bool IsBuildListLine(std::u16string_view line) {
  std::vector<std::u16string> f = text::SplitCommaText(line);
  return f.size() == 2 && AllDigits(f[0]) && AllDigits(f[1]);
}

// The folder a path is made in: "" or "C:" for a top folder.
std::u16string_view ParentOf(std::u16string_view path) {
  const size_t at = path.find_last_of(u'\\');
  return at == std::u16string_view::npos ? std::u16string_view() : path.substr(0, at);
}

}  // namespace

StartDates StartDatesOf(const text::DateTime& now) {
  StartDates d;
  d.today = text::FormatYmdSlash(now);
  d.month = now.month;
  // April begins the year: March 2020 gives 2019, April 2020 gives 2020.
  d.fiscalYear = now.month < 4 ? now.year - 1 : now.year;
  return d;
}

runtime::LogEnvironment StartLogEnvironment(const text::DateTime& now, const runtime::MachineNames& names) {
  runtime::LogEnvironment env;
  env.LogEnabled = 1;
  env.LogLevel = 3;
  env.LogFieldMask = u"11111111";
  env.menuText = u"0";
  env.logDate = text::FormatYmd(now);
  env.dateSlash = text::FormatYmdSlash(now);
  env.userName = names.user.empty() ? u"----" : names.user;
  env.computerName = names.computer.empty() ? u"----" : names.computer;
  return env;
}

void CreateStandardFolders() {
  // The order of the list counts: \BXGYO stands ahead of its subfolders, so on an empty drive
  // their parent check already finds it.
  for (std::u16string_view folder : kStandardFolders) {
    if (fs::DirectoryExists(folder)) continue;
    const std::u16string_view parent = ParentOf(folder);
    // One level: a parent that is not there is not made either.
    if (!parent.empty() && parent.back() != u':' && !fs::DirectoryExists(parent)) continue;
    (void)fs::CreateDirectories(folder);
  }
}

ReadOnlyTest DetectReadOnlyTerminal(const runtime::OperationLog& log) {
  ReadOnlyTest t;
  text::StringList lines;
  lines.Add(u"TEST");
  if (fs::SaveStringList(kWriteTestFile, lines) < 0) {
    t.readOnly = 1;
    log.WriteLog({0, u"132", u"005", u"リードオンリー起動", u"－"});
  }
  lines.Clear();
  lines.Add(text::IntToText(t.readOnly));
  // Saved on drive C:, apart from the shared drive under test, so the answer can be kept even when
  // the test failed.
  t.flagWrite = fs::SaveStringList(runtime::kReadOnlyFlagFile, lines);
  if (t.flagWrite < 0) {
    log.WriteLog({8, u"136", u"812", u"リードオンリー記録・失敗", text::IntToText(t.flagWrite)});
  }
  return t;
}

int32_t FetchBuildList(int32_t readOnlyTerminal, bool& newer, const runtime::FetchBudget& budget) {
  newer = false;
  if (readOnlyTerminal == 1) return -1;
  const int32_t limit = budget.Next(runtime::kBuildListFetchMs);
  if (limit <= 0) return -2;
  const runtime::HttpTextResult r = runtime::HttpGetTextWithStatus(
      runtime::WebServerBase() + std::u16string(kBuildListAddress), runtime::HttpTextVariant::kLists, limit);
  // An error page or a cut transfer is never taken for the list.
  if (r.error != 0 || r.status < 200 || r.status > 299) return -2;
  text::StringList list;
  list.SetText(r.text);
  int listLines = 0;
  // A 200 answer can still be some other page, so the lines of the list's form are counted before
  // the stored list is replaced.
  for (const std::u16string& line : list.Lines()) listLines += IsBuildListLine(line);
  if (listLines < kBuildListLinesNeeded) return -2;
  if (fs::SaveStringList(runtime::kBuildListFile, list) < 0) return -3;
  // The first line of two fields with menu 0 decides; later ones are not looked at. Against an own
  // build of 1054, "0,1060" sets newer and "0,1054" does not.
  for (const std::u16string& line : list.Lines()) {
    std::vector<std::u16string> f = text::SplitCommaText(line);
    if (f.size() != 2 || text::ToIntC(f[0]) != 0) continue;
    newer = text::ToIntC(f[1]) > runtime::ProfileOf(u"bx41start").buildNumber;
    break;
  }
  return 0;
}

bool IsNoticeName(std::u16string_view name) {
  // 4 + 8 + 1 + 3 makes the 16 characters, as in "ntc_12345678a.tx". The name becomes part of a
  // path, and this form leaves no room for a backslash or "..".
  if (name.size() != 16 || name.substr(0, 4) != u"ntc_" || name.substr(13) != u".tx") return false;
  for (char16_t c : name.substr(4, 8))
    if (c < u'0' || c > u'9') return false;
  const char16_t last = name[12];
  return (last >= u'0' && last <= u'9') || (last >= u'a' && last <= u'z') || (last >= u'A' && last <= u'Z');
}

void FetchNotices(int32_t readOnlyTerminal, const runtime::FetchBudget& budget, const NoticeFetch& around) {
  if (!fs::DirectoryExists(kNoticeFolder)) {
    if (fs::DirectoryExists(u"\\BX41")) (void)fs::CreateDirectories(kNoticeFolder);
    if (!fs::DirectoryExists(kComposerFolder)) (void)fs::CreateDirectories(kComposerFolder);
  }
  if (readOnlyTerminal == 1) return;
  for (int slot = 1; slot <= 3; ++slot) {
    const int32_t limit = budget.Next(runtime::kNoticeFetchMs);
    if (limit <= 0) return;
    runtime::HttpTextResult r;
    // Writes r by reference, so `around` must have run it to its end before returning; r is read
    // right after.
    const std::function<void()> fetch = [&] {
      r = runtime::HttpGetTextWithStatus(runtime::WebServerBase() + u"/Notice/notice_" + text::IntToText(slot) + u".txt",
                                         runtime::HttpTextVariant::kLists, limit);
    };
    if (around) around(slot, fetch);
    else fetch();
    // An error page or a cut transfer is an empty slot.
    if (r.error != 0 || r.status < 200 || r.status > 299) continue;
    text::StringList lines;
    lines.SetText(r.text);
    if (lines.Count() <= 3 || !IsNoticeName(lines[0])) continue;
    const std::u16string unread = std::u16string(kNoticeFolder) + u"\\" + lines[0];
    // Reading is recorded in the name: "ntc_12345678a.tx" becomes "ntc_12345678a.txt". Either form
    // present, even as a folder, keeps the notice from being stored again.
    const std::u16string read = unread + u"t";
    if (fs::FileExists(read) || fs::DirectoryExists(read) || fs::FileExists(unread) || fs::DirectoryExists(unread))
      continue;
    lines.Delete(0);
    (void)fs::SaveStringList(unread, lines);
  }
}

int32_t CountUnreadNotices() {
  int32_t n = 0;
  for (const std::u16string& name : fs::List(kNoticeFolder, u"ntc_*.tx")) {
    // The extension exactly ".tx": a read notice (".txt") never counts; nor
    // a name the notice program could never open or mark read.
    if (name.size() > 3 && fs::MapsToDrive(name) && text::ToUtf8(name.substr(name.size() - 1)) != "t" &&
        text::ToUtf8(name.substr(name.size() - 1)) != "T")
      ++n;
  }
  return n;
}

std::u16string GradeMarkerPath(int32_t fiscalYear) {
  return std::u16string(runtime::kBorrowerFolder) + u"\\userkousinJ" + text::IntToText(fiscalYear) + u".txt";
}

int WriteGradeMarker(int32_t fiscalYear, std::u16string_view today) {
  text::StringList lines;
  lines.Add(std::u16string(today));
  return fs::SaveStringList(GradeMarkerPath(fiscalYear), lines);
}

// Walks the records of earlier entry years, sets each status line by comparing grades, and turns
// its counters into the result. Records are saved one by one, so a negative result does not mean
// that nothing was changed.
int32_t PrepareGradeProgression(std::u16string_view school, int32_t gradeCount, int32_t fiscalYear) {
  int32_t examined = 0, unchanged = 0, marked = 0, broken = 0;
  bool saveFailed = false;
  // With gradeCount 3, k is 1 and 2: this year's entrants (k = 0) are left out. A count of 1 or
  // less visits nobody and returns 0.
  for (int32_t k = 1; k <= gradeCount - 1; ++k) {
    // Two-digit entry year: fiscal 2020 with k = 1 gives 19, fiscal 2000 gives 99. Adding 100
    // before the second remainder keeps a negative difference within 0 to 99.
    const int yy = ((fiscalYear - k) % 100 + 100) % 100;
    const std::u16string first = runtime::StudentRecordPath(school, yy, 1);
    if (first.empty() || !fs::DirectoryExists(ParentOf(first))) continue;
    for (int serial = 1; serial <= 2000; ++serial) {
      const std::u16string path = runtime::StudentRecordPath(school, yy, serial);
      if (path.empty() || !fs::FileExists(path)) continue;
      runtime::BorrowerRecord record;
      if (runtime::LoadBorrowerRecord(path, record) != 0) continue;
      int statusLine = -1, status = -1, gradeMatch = -1;
      for (int i = 0; i < record.lines.Count() && (statusLine < 0 || gradeMatch < 0); ++i) {
        const std::u16string key = record.Field(i, 0);
        if (key == u"0") {
          statusLine = i;
          status = text::ToIntC(record.Field(i, 1));
        } else if (key == u"4") {
          // Whoever entered k years ago belongs in grade k + 1: k = 1 expects grade 2.
          gradeMatch = text::ToIntC(record.Field(i, 1)) == k + 1 ? 1 : 0;
        }
      }
      if (statusLine < 0) {
        // Counted here but not in examined, so the sum at the end no longer fits: nine whole
        // records and one like this make 10 against 9, hence -2.
        ++unchanged;
        continue;
      }
      ++examined;
      // Only "updated" (1) and "not updated" (2) belong to this work.
      if (status != 1 && status != 2) {
        ++unchanged;
        continue;
      }
      std::u16string_view newLine;
      if (gradeMatch == 1) {
        ++unchanged;
        // The grade is right already, so a status still at 2 is corrected, yet the record stays
        // out of the returned number.
        if (status == 2) newLine = runtime::kStatusUpdatedLine;
      } else if (gradeMatch == 0) {
        ++marked;
        newLine = runtime::kStatusNotUpdatedLine;
      } else {
        ++broken;
      }
      if (newLine.empty()) continue;
      record.lines[statusLine] = std::u16string(newLine);
      // A failed save is remembered and the loop goes on, so the other records still get their
      // status.
      if (runtime::SaveBorrowerRecord(path, record) != 0) saveFailed = true;
    }
  }
  // The order is a ranking: a failed save hides a missing grade line, which hides a missing status
  // line. The sum test relies on it, as a broken record is in examined but in neither addend.
  if (saveFailed) return -3;
  if (broken > 0) return -1;
  if (unchanged + marked != examined) return -2;
  return marked;
}

std::u16string ReleaseText() {
  if (!fs::FileExists(kMenuListFile)) return {};
  text::StringList list;
  // Any terminal writes the menu folder: a link there is no list.
  if (fs::LoadStringList(kMenuListFile, list, fs::kListFileLimit, fs::Links::kRefuse) < 0 || list.Count() < 1)
    return {};
  std::vector<std::u16string> f = text::SplitCommaText(list[0]);
  return f.size() >= 2 ? f[0] : std::u16string();
}

std::u16string PrettyNameOf(std::string_view osRelease) {
  std::istringstream in{std::string(osRelease)};
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("PRETTY_NAME=", 0) != 0) continue;
    std::string v = line.substr(12);
    // Must go before the quote test, which looks at the last character.
    if (!v.empty() && v.back() == '\r') v.pop_back();
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
      const char quote = v.front();
      std::string out;
      for (size_t i = 1; i + 1 < v.size(); ++i) {
        // Backslashes escape inside double quotes alone: "A \"B\"" becomes A "B". The bound keeps
        // the closing quote from being taken as the escaped character.
        if (quote == '"' && v[i] == '\\' && i + 2 < v.size()) ++i;
        out += v[i];
      }
      v = out;
    }
    return text::FromUtf8(v);
  }
  return {};
}

std::u16string SystemName() {
  // The first file that opens decides, even when it holds no name; the second is read when the
  // first cannot be opened.
  for (const char* file : {"/etc/os-release", "/usr/lib/os-release"}) {
    std::ifstream in(file, std::ios::binary);
    if (!in) continue;
    std::ostringstream all;
    all << in.rdbuf();
    return PrettyNameOf(all.str());
  }
  return {};
}

std::vector<std::string> ShortcutEnvironment(const std::function<const char*(const char*)>& variable,
                                             const std::filesystem::path& startFolder) {
  std::vector<std::string> out;
  for (const char* name : kInstallationVariables) {
    const char* value = variable(name);
    if (value == nullptr || *value == '\0') continue;
    const std::string_view n(name);
    if (n != "BX41_DRIVES" && n != "BX41_FTP_CAFILE") {
      out.push_back(std::string(name) + "=" + value);
      continue;
    }
    // A file: absolute, as the desktop starts elsewhere.
    std::filesystem::path file(value);
    if (file.is_relative()) file = startFolder / file;
    file = file.lexically_normal();
    if (const char* home = variable("HOME"); n == "BX41_DRIVES" && home != nullptr && *home == '/') {
      const std::filesystem::path own = fs::UserDriveMapFile(home).lexically_normal();
      // The paths are compared as text first; equivalent also sees through links, and with ec it
      // answers false on an error instead of throwing, so the entry is then kept.
      std::error_code ec;
      if (file == own || std::filesystem::equivalent(file, own, ec)) continue;
    }
    out.push_back(std::string(name) + "=" + file.string());
  }
  return out;
}

}  // namespace launcher::start

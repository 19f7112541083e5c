/*
 * Turns the V3.2 user files into borrower records, counts their users and answers lookups of
 * single borrowers. Files are held whole in memory and cut into fixed-size records. The serial in
 * a new id comes from the record's position, so a skipped record leaves a gap and later users keep
 * their ids. ConvertUsers writes students, then staff, then general users through the batch that
 * Settled supplies, while V32UserFiles keeps loaded files for repeated lookups.
 */
#include "convert/v32/users.h"

#include <vector>

#include "convert/core/settled_step.h"
#include "convert/core/log_texts.h"
#include "platform/fs/files.h"
#include "platform/text/c_number.h"
#include "platform/text/codec.h"
#include "platform/text/search.h"
#include "runtime/records/borrower_record.h"
#include "settings/files/free_text.h"

namespace convert::v32 {
namespace {

constexpr std::u16string_view kLogUsersStart = u"◇ユーザーデータコンバート開始";
constexpr std::u16string_view kLogUsersEnd = u"◆ユーザーデータコンバート終了";

std::u16string Cut(std::u16string text, std::u16string_view pair) {
  const size_t at = text.find(pair);
  if (at != std::u16string::npos) text.resize(at);
  return text;
}

// Characters 3 and 4 of a kept year's decimal text: 2017 gives 17.
int32_t YearGroupOf(int16_t year) { return text::ToIntC(text::Copy(text::IntToText(year), 3, 2)); }

// Whether something stands under the name: a file, or a folder that will
// not open as one.
bool Present(std::u16string_view path) { return fs::FileExists(path) || fs::DirectoryExists(path); }

// The folder \BXGYO\KASIDASI\<name>, made when missing.
void MakeFolder(std::u16string_view name) {
  (void)fs::CreateDirectoriesDurable(std::u16string(runtime::kBorrowerFolder) + u"\\" + std::u16string(name));
}

// The user step's writes, counted when they land.
struct UserWriter {
  StepContext& c;
  fs::WriteBatch& batch;  // the step's: each record held back until its close
  int32_t written = 0;
  bool failed = false;

  // A user whose path is empty or whose save fails marks the step failed and is not counted; the
  // caller goes on with the next user.
  void Write(const std::u16string& userId, const std::vector<std::u16string>& lines) {
    runtime::BorrowerRecord record;
    for (const std::u16string& l : lines) record.lines.Add(l);
    const std::u16string path = runtime::BorrowerRecordPath(userId);
    if (path.empty() || runtime::SaveBorrowerRecord(path, record, batch) != fs::kOk) {
      failed = true;
      return;
    }
    ++written;
    c.pump();
    c.progress(written, c.state.UserCount);
  }
};

std::u16string Stored(std::u16string_view value) { return settings::StoreFreeText(value); }

}  // namespace

std::u16string V32UserFilePath(int32_t fileNumber) {
  return std::u16string(kV32LendingFolder) + u"\\名前." + text::ZeroPad(fileNumber, 2);
}

std::u16string V32Text(std::string_view field) {
  // Cutting at the NUL before decoding cannot split a character, since the second byte of a CP932
  // pair is never 0.
  const size_t nul = field.find('\0');
  if (nul != std::string_view::npos) field = field.substr(0, nul);
  return text::FromCp932(field);
}

std::u16string TrimV32Text(std::string_view field) { return Cut(Cut(V32Text(field), u"  "), u"　　"); }

// The number fills bytes 0 to 3, the kind byte 4 and the name bytes 6 to 21; bytes 5, 22 and 23
// are not read.
V32UserRecord V32UserRecord::Decode(std::string_view b) {
  V32UserRecord r;
  r.number = V32Int32(b, 0);
  r.kind = b[4];
  r.name = TrimV32Text(b.substr(6, 16));
  return r;
}

// One unread byte separates neighbouring text fields: the name ends at byte 27 and text A starts
// at 29. The last field ends at byte 134 of the 148.
V32GeneralUser V32GeneralUser::Decode(std::string_view b) {
  V32GeneralUser u;
  u.inUse = b[0] != '\0';
  u.name = TrimV32Text(b.substr(8, 20));
  u.textA = V32Text(b.substr(29, 8));
  u.textB = TrimV32Text(b.substr(38, 50));
  u.textC = TrimV32Text(b.substr(89, 15));
  u.textD = TrimV32Text(b.substr(105, 30));
  return u;
}

// The number must be 0 to 99, as it indexes the array unchecked; both callers test it first.
V32UserFiles::File& V32UserFiles::Load(int32_t fileNumber) {
  File& f = files_[static_cast<size_t>(fileNumber)];
  if (!f.loaded) {
    // Set before the read, so a missing or unreadable file is tried once and its code is
    // remembered.
    f.loaded = true;
    f.rc = fs::ReadFile(V32UserFilePath(fileNumber), f.bytes);
    if (f.rc < 0) f.bytes.clear();
  }
  return f;
}

bool V32UserFiles::Present(int32_t fileNumber) {
  if (fileNumber < 0 || fileNumber > 99) return false;
  // Any other error still means something stands there, so an unreadable file counts as present.
  return Load(fileNumber).rc != fs::kNotFound;
}

int16_t V32UserFiles::Read(int32_t borrower, int16_t& grade, int16_t& classNumber) {
  grade = 0;
  classNumber = 0;
  // 88012 is file 88, position 12, whose record starts at byte 288.
  const int32_t fileNumber = borrower / 1000, position = borrower % 1000;
  // The sign is tested on the borrower itself because division truncates towards zero: -5 would
  // give file 0.
  if (borrower < 0 || fileNumber > 99) return -1;
  const File& f = Load(fileNumber);
  const size_t at = static_cast<size_t>(position) * V32UserRecord::kSize;
  // A record cut off by the end of the file is refused here. This test comes before the one for
  // position 0, so an empty file gives -1 there, not -2.
  if (f.rc < 0 || at + V32UserRecord::kSize > f.bytes.size()) return -1;
  // Position 0 of a file holds no user; its id would have serial 0000.
  if (position == 0) return -2;
  const V32UserRecord r = V32UserRecord::Decode(std::string_view(f.bytes).substr(at, V32UserRecord::kSize));
  if (r.kind == '*') return -2;
  if (r.kind == 't' || r.kind == '0') return 88;
  if (r.kind == 'i') return 77;
  // 30215 gives grade 3 and class 2; the last two digits are the number in class.
  int32_t g = r.number / 10000, k = (r.number % 10000) / 100;
  // A grade out of range clears the class too, while a bad class alone leaves the grade standing.
  if (g < 1 || g > 12) g = k = 0;
  if (k < 1 || k > 99) k = 0;
  grade = static_cast<int16_t>(g);
  classNumber = static_cast<int16_t>(k);
  return 99;
}

int16_t ReadV32UserRecord(int32_t borrower, int16_t& grade, int16_t& classNumber) {
  V32UserFiles files;
  return files.Read(borrower, grade, classNumber);
}

int32_t CountV32Users(const RunState& state) {
  int32_t count = 0;
  auto countFile = [&count](int32_t fileNumber) {
    std::string bytes;
    if (fs::ReadFile(V32UserFilePath(fileNumber), bytes) < 0) return;
    // An incomplete record at the end of the file is not counted.
    for (size_t at = 0; at + V32UserRecord::kSize <= bytes.size(); at += V32UserRecord::kSize) {
      const V32UserRecord r = V32UserRecord::Decode(std::string_view(bytes).substr(at, V32UserRecord::kSize));
      if (r.kind != '*' && r.number != 0) ++count;
    }
  };
  // Entries of -1 name no year and are passed over.
  for (auto it = state.KeptYearTable.rbegin(); it != state.KeptYearTable.rend(); ++it)
    if (*it != -1) countFile(YearGroupOf(*it));
  countFile(kStaffFile);
  return count;
}

namespace {
StepResult ConvertUsersUnsettled(StepContext& c, fs::WriteBatch& batch) {
  const RunState& state = c.state;
  const std::u16string& school = state.SchoolNumberText;
  c.log(kLogUsersStart);
  UserWriter out{c, batch};
  // A user file that is there but cannot be read leaves its users for a
  // re-run; finding none is no failure.
  auto load = [&out](std::u16string_view path, std::string& bytes) {
    if (!Present(path)) return false;
    if (fs::ReadFile(path, bytes) >= 0) return true;
    out.failed = true;
    return false;
  };
  auto record = [](const std::string& bytes, size_t i) {
    // The index must lie below the file size divided by the record size, which the loops below
    // ensure.
    return V32UserRecord::Decode(std::string_view(bytes).substr(i * V32UserRecord::kSize, V32UserRecord::kSize));
  };

  for (auto it = state.KeptYearTable.rbegin(); it != state.KeptYearTable.rend(); ++it) {
    if (*it == -1) continue;
    const int32_t yy = YearGroupOf(*it);
    const std::u16string group = text::ZeroPad(yy, 2);
    std::string bytes;
    if (!load(V32UserFilePath(yy), bytes)) continue;
    MakeFolder(u"S" + group);
    const size_t records = bytes.size() / V32UserRecord::kSize;
    // Starts at 1 to agree with V32UserFiles::Read, which finds no user at position 0.
    for (size_t i = 1; i < records; ++i) {
      const V32UserRecord r = record(bytes, i);
      if (r.number == 0 || r.kind == '*') continue;
      // School 007, year group 17 and position 12 give "1007170012". V32LoanState::borrowerId is
      // built from the same parts, so a change here would detach loans from their users.
      const std::u16string id = u"1" + school + group + text::ZeroPad(static_cast<int64_t>(i), 4);
      const int32_t grade = r.number / 10000, classNumber = (r.number % 10000) / 100;
      const std::u16string g = text::IntToText(grade), k = text::IntToText(classNumber);
      std::vector<std::u16string> lines = {u"0,1", u"1," + id, u"2,0", u"3,1", u"4," + g, u"5," + k,
                                           u"6," + text::IntToText(r.number % 100), u"7," + Stored(r.name)};
      // The extra line is keyed by 10 plus the grade: grade 3, class 2 adds "13,3,2". Other grades
      // have no such line.
      if (grade >= 1 && grade <= 12) lines.push_back(text::IntToText(10 + grade) + u"," + g + u"," + k);
      out.Write(id, lines);
    }
  }

  std::string staff;
  if (load(V32UserFilePath(kStaffFile), staff)) {
    MakeFolder(u"T00");
    const size_t records = staff.size() / V32UserRecord::kSize;
    for (size_t i = 1; i < records; ++i) {
      const V32UserRecord r = record(staff, i);
      // Unlike a student, a staff member with number 0 is kept.
      if (r.kind == '*') continue;
      const std::u16string id = u"2" + school + u"00" + text::ZeroPad(static_cast<int64_t>(i), 4);
      out.Write(id, {u"0,1", u"1," + id, u"2,0", u"3,2", u"4," + text::IntToText(r.number), u"7," + Stored(r.name)});
    }
  }

  std::string general;
  if (load(kV32GeneralUserFile, general)) {
    MakeFolder(u"E00");
    const size_t records = general.size() / V32GeneralUser::kSize;
    for (size_t i = 0; i < records; ++i) {
      const V32GeneralUser u =
          V32GeneralUser::Decode(std::string_view(general).substr(i * V32GeneralUser::kSize, V32GeneralUser::kSize));
      if (!u.inUse) continue;
      // No header record here: the first record is serial 0001.
      const std::u16string id = u"3" + school + u"00" + text::ZeroPad(static_cast<int64_t>(i) + 1, 4);
      out.Write(id, {u"0,1", u"1," + id, u"2,0", u"3,3", u"7," + Stored(u.name), u"8," + Stored(u.textA),
                     u"9," + Stored(u.textB), u"10," + Stored(u.textC + u"/" + u.textD)});
    }
  }
  c.log(kLogUsersEnd);
  // One failure replaces the count with -2, even when other users were written.
  return {out.failed ? -2 : out.written, out.failed};
}
}  // namespace

StepResult ConvertUsers(StepContext& c) {
  return Settled([&c](fs::WriteBatch& batch) { return ConvertUsersUnsettled(c, batch); });
}

}  // namespace convert::v32

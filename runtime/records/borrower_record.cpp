/*
 * Builds the paths of borrower records from user ids and looks up values in their comma-text
 * lines. A refused id gives an empty path, which callers need to test before they load or save.
 * Lookups split the lines afresh at each call, so they follow changes made to `lines` directly.
 */
#include "runtime/records/borrower_record.h"

#include "platform/fs/files.h"
#include "platform/text/c_number.h"
#include "platform/text/comma_text.h"
#include "platform/text/search.h"

namespace runtime {

namespace {

// Empty text needs its own refusal, as the loop would let it through.
bool AllDigits(std::u16string_view s) {
  if (s.empty()) return false;
  for (char16_t c : s) {
    if (c < u'0' || c > u'9') return false;
  }
  return true;
}

char16_t KindLetter(char16_t kind) {
  switch (kind) {
    case u'1': return u'S';
    case u'2': return u'T';
    case u'3': return u'E';
    default: return 0;
  }
}

}  // namespace

std::u16string BorrowerRecordPath(std::u16string_view userId) {
  if (userId.size() != 10 || !AllDigits(userId)) return {};
  const char16_t letter = KindLetter(userId[0]);
  if (letter == 0) return {};
  std::u16string path(kBorrowerFolder);
  path += u'\\';
  path += letter;
  // Counted from 0, these are characters 4 and 5: id 1234561234 goes to folder S56.
  path += userId.substr(4, 2);
  path += u'\\';
  path += userId;
  return path;
}

std::u16string StudentRecordPath(std::u16string_view schoolNumber, int entryYear, int serial) {
  // With a three-digit school the id has ten characters and BorrowerRecordPath gives the same
  // path: school 234, year 5, serial 12 make S05\1234050012.
  if (!AllDigits(schoolNumber) || entryYear < 0 || entryYear > 99 || serial < 1 || serial > 9999) return {};
  const std::u16string yy = text::ZeroPad(entryYear, 2);
  std::u16string path(kBorrowerFolder);
  path += u"\\S" + yy + u"\\1";
  path += schoolNumber;
  path += yy + text::ZeroPad(serial, 4);
  return path;
}

int BorrowerRecord::LineOf(std::u16string_view key, int from) const {
  for (int i = from < 0 ? 0 : from; i < lines.Count(); ++i) {
    const auto fields = text::SplitCommaText(lines[i]);
    // Keys are compared as text, so "07" does not match "7"; ValueOf compares them as numbers.
    if (!fields.empty() && fields[0] == key) return i;
  }
  return -1;
}

std::u16string BorrowerRecord::Field(int line, int field) const {
  if (line < 0 || line >= lines.Count() || field < 0) return {};
  const auto fields = text::SplitCommaText(lines[line]);
  return field < static_cast<int>(fields.size()) ? fields[field] : std::u16string();
}

std::u16string BorrowerRecord::ValueOf(int key) const {
  std::u16string value;
  for (const std::u16string& line : lines.Lines()) {
    const auto fields = text::SplitCommaText(line);
    // The scan goes on after a match: lines "5,A" and "5,B" give B for key 5.
    if (fields.size() >= 2 && text::ToIntC(fields[0]) == key) value = fields[1];
  }
  return value;
}

int LoadBorrowerRecord(std::u16string_view path, BorrowerRecord& record) {
  // Cleared first, so a record used before does not keep its old lines when the load fails.
  record.lines.Clear();
  const int rc = fs::LoadStringList(path, record.lines);
  return rc < 0 ? rc : 0;
}

int SaveBorrowerRecord(std::u16string_view path, const BorrowerRecord& record) {
  return fs::SaveStringList(path, record.lines);
}

int SaveBorrowerRecord(std::u16string_view path, const BorrowerRecord& record, fs::WriteBatch& batch) {
  return batch.Write(path, record.lines.SaveToBytes(text::Encoding::kCp932));
}

}  // namespace runtime

/*
 * Turns a borrower's record, lines of comma text keyed by a leading number, into the fields the
 * loan desk and the conversion use. Both readers check the id before loading the record, then walk
 * its lines and match keys by number. They differ on repeated keys: the desk's read runs to the
 * end, the conversion's stops early. The desk's result can then go to UserText for display.
 */
#include "loans/circulation/borrower.h"

#include <vector>

#include "loans/circulation/identifiers.h"
#include "platform/text/c_number.h"
#include "platform/text/comma_text.h"
#include "runtime/records/borrower_record.h"

namespace loans {

int32_t UserKindOf(std::u16string_view userId) {
  if (!userId.empty() && userId[0] == u'2') return 2;
  if (!userId.empty() && userId[0] == u'3') return 3;
  return 1;
}

std::u16string NormaliseUserId(std::u16string_view userId) { return std::u16string(userId); }

// The value is narrowed to 16 bits before the zero test, so "65536" also gives 1.
int16_t UserClassNumber(std::u16string_view classText) {
  const auto value = static_cast<int16_t>(text::ToIntC(classText));
  return value == 0 ? int16_t{1} : value;
}

std::u16string NameBeforeSlash(std::u16string_view name) {
  // The full-width slash is looked for first wherever it stands: "A/B／C" gives "A/B", not "A".
  size_t at = name.find(u'／');
  if (at == std::u16string_view::npos) at = name.find(u'/');
  return std::u16string(name.substr(0, at));
}

int ReadBorrowerForLoan(int32_t kind, std::u16string_view userId, BorrowerData& data) {
  // Emptied before the checks, so a refused or failed read leaves no earlier borrower's data
  // behind.
  data = BorrowerData{};
  if (kind < 1 || kind > 3 || !IsUserId(userId) || UserKindOf(userId) != kind) return -1;
  runtime::BorrowerRecord record;
  // A record that is there but cannot be read counts as missing.
  if (runtime::LoadBorrowerRecord(runtime::BorrowerRecordPath(userId), record) < 0) return -1;
  for (const std::u16string& line : record.lines.Lines()) {
    const std::vector<std::u16string> fields = text::SplitCommaText(line);
    if (fields.size() < 2) continue;
    switch (text::ToIntC(fields[0])) {
      case 4: data.gradeText = fields[1]; break;
      case 5: data.classText = fields[1]; break;
      case 6: data.seatText = fields[1]; break;
      case 7: data.name = NameBeforeSlash(fields[1]); break;
      default: break;
    }
    // Worked out again after each usable line, so the numbers follow the latest texts. A record
    // without such a line leaves classNumber 0, not 1.
    data.gradeNumber = static_cast<int16_t>(text::ToIntC(data.gradeText));
    data.classNumber = UserClassNumber(data.classText);
  }
  return 0;
}

int ReadBorrowerGradeClass(std::u16string_view userId, std::u16string& grade, std::u16string& classText) {
  // Not known is "0" (assigned as one unit: GCC 12 misreads a literal here).
  grade.assign(1, u'0');
  // Both results are set before the first return, so they read "0" on every failure.
  classText.assign(1, u'0');
  if (userId.size() != 10) return -1;
  if (userId[0] != u'1') return -2;
  const std::u16string path = runtime::BorrowerRecordPath(userId);
  runtime::BorrowerRecord record;
  if (path.empty() || runtime::LoadBorrowerRecord(path, record) < 0) return -3;
  std::u16string g, c;
  for (const std::u16string& line : record.lines.Lines()) {
    const std::vector<std::u16string> fields = text::SplitCommaText(line);
    if (fields.size() < 2 || fields[0].empty()) continue;
    const int32_t key = text::ToIntC(fields[0]);
    if (key == 4) g = fields[1];
    if (key == 5) c = fields[1];
    // With lines "4,3", "5,2", "4,6" the grade is 3 here, but 6 in ReadBorrowerForLoan.
    if (!g.empty() && !c.empty()) break;
  }
  if (!g.empty()) grade = g;
  if (!c.empty()) classText = c;
  return 0;
}

// Uses the texts, not the numbers, so an emptied pupil gives "年組席 ".
std::u16string UserText(int32_t kind, const BorrowerData& data) {
  switch (kind) {
    case 2: return u"職員 " + data.name;
    case 3: return u"一般 " + data.name;
    default:
      return data.gradeText + u"年" + data.classText + u"組" + data.seatText + u"席 " + data.name;
  }
}

}  // namespace loans

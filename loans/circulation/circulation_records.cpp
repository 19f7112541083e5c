#include "loans/circulation/circulation_records.h"

#include <iterator>
#include <vector>

#include "loans/circulation/school_year.h"
#include "platform/text/unicode.h"
#include "runtime/files/little_endian.h"

namespace loans {

namespace {

std::span<char> Span(std::string& bytes) { return {bytes.data(), bytes.size()}; }

int16_t Short(std::u16string_view text) { return static_cast<int16_t>(DecimalValue(text)); }

}  // namespace

std::u16string LoanHistoryLine::Text() const {
  const std::u16string* fields[] = {&kind, &item, &date, &day, &userId, &grade, &classNumber, &classGroup};
  std::u16string line = kind;
  for (size_t i = 1; i < std::size(fields); ++i) line += u',' + *fields[i];
  return line + u"\r\n";
}

std::string LoanHistoryLine::Bytes() const { return text::ToUtf16Le(Text()); }

LoanHistoryFields LoanHistoryLine::Fields() const {
  return {kind, item, date, day, userId, grade, classNumber, classGroup};
}

void AppendLoanHistoryLineBytes(const LoanHistoryFields& fields, std::string& out) {
  size_t units = fields.size() + 1;  // seven commas and CR LF
  for (std::u16string_view f : fields) units += f.size();
  const size_t at = out.size();
  out.resize(at + units * 2);
  char* p = out.data() + at;
  auto put = [&p](char16_t u) {
    *p++ = static_cast<char>(u & 0xFF);
    *p++ = static_cast<char>(u >> 8);
  };
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) put(u',');
    for (char16_t u : fields[i]) put(u);
  }
  put(u'\r');
  put(u'\n');
}

bool LoanHistoryLine::Parse(std::u16string_view line, LoanHistoryLine& out) {
  while (!line.empty() && (line.back() == u'\n' || line.back() == u'\r')) line.remove_suffix(1);
  std::vector<std::u16string> fields(1);
  for (char16_t c : line) {
    if (c == u',') {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  if (fields.size() != 8) return false;
  out = {fields[0], fields[1], fields[2], fields[3], fields[4], fields[5], fields[6], fields[7]};
  return true;
}

LoanHistoryRecord LoanHistoryRecord::FromLine(const LoanHistoryLine& line) { return FromFields(line.Fields()); }

LoanHistoryRecord LoanHistoryRecord::FromFields(const LoanHistoryFields& f) {
  LoanHistoryRecord r;
  // A 10-digit barcode does not fit: its low 32 bits are kept.
  r.item = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(DecimalValue(f[1]))));
  r.date = static_cast<int32_t>(DecimalValue(f[2]));
  r.userId = DecimalValue(f[4]);
  r.kind = Short(f[0]);
  r.day = Short(f[3]);
  r.grade = Short(f[5]);
  r.classNumber = Short(f[6]);
  r.classGroup = Short(f[7]);
  return r;
}

LoanHistoryRecord LoanHistoryRecord::Decode(std::span<const char, kSize> b) {
  LoanHistoryRecord r;
  r.item = runtime::le::I32(b, kItemAt);
  r.date = runtime::le::I32(b, kDateAt);
  const uint64_t low = runtime::le::U32(b, kUserIdAt), high = runtime::le::U32(b, kUserIdAt + 4);
  r.userId = static_cast<int64_t>(low | high << 32);
  r.kind = runtime::le::I16(b, kKindAt);
  r.day = runtime::le::I16(b, kDayAt);
  r.grade = runtime::le::I16(b, kGradeAt);
  r.classNumber = runtime::le::I16(b, kClassAt);
  r.classGroup = runtime::le::I16(b, kClassGroupAt);
  return r;
}

std::string LoanHistoryRecord::Encode() const {
  std::string bytes;
  AppendTo(bytes);
  return bytes;
}

void LoanHistoryRecord::AppendTo(std::string& out) const {
  const size_t at = out.size();
  out.resize(at + kSize, '\0');
  const std::span<char> b = std::span<char>(out).subspan(at, kSize);
  runtime::le::PutI32(b, kItemAt, item);
  runtime::le::PutI32(b, kDateAt, date);
  const auto id = static_cast<uint64_t>(userId);
  runtime::le::PutU32(b, kUserIdAt, static_cast<uint32_t>(id & 0xFFFFFFFFu));
  runtime::le::PutU32(b, kUserIdAt + 4, static_cast<uint32_t>(id >> 32));
  runtime::le::PutI16(b, kKindAt, kind);
  runtime::le::PutI16(b, kDayAt, day);
  runtime::le::PutI16(b, kGradeAt, grade);
  runtime::le::PutI16(b, kClassAt, classNumber);
  runtime::le::PutI16(b, kClassGroupAt, classGroup);
}

LoanCounters LoanCounters::Decode(std::span<const char, kSize> b) {
  LoanCounters c;
  c.loans = runtime::le::I16(b, kLoansAt);
  c.carried2 = runtime::le::I16(b, kCarried2At);
  c.onLoan = runtime::le::I16(b, kOnLoanAt);
  c.carried6 = runtime::le::I16(b, kCarried6At);
  for (int i = 0; i < kTableEntries; ++i) c.table[i] = runtime::le::I16(b, kTableAt + 2 * i);
  return c;
}

std::string LoanCounters::Encode() const {
  std::string bytes(kSize, '\0');
  const std::span<char> b = Span(bytes);
  runtime::le::PutI16(b, kLoansAt, loans);
  runtime::le::PutI16(b, kCarried2At, carried2);
  runtime::le::PutI16(b, kOnLoanAt, onLoan);
  runtime::le::PutI16(b, kCarried6At, carried6);
  for (int i = 0; i < kTableEntries; ++i) runtime::le::PutI16(b, kTableAt + 2 * i, table[i]);
  return bytes;
}

UserLoanCounters UserLoanCounters::Decode(std::span<const char, kSize> b) {
  UserLoanCounters u;
  u.onLoan = runtime::le::I16(b, kOnLoanAt);
  for (int i = 0; i < kCounters; ++i) u.counters[i] = runtime::le::I16(b, kCountersAt + 2 * i);
  for (int i = 0; i < 6; ++i) u.tail[i] = b[kCountersAt + 2 * kCounters + i];
  return u;
}

std::string UserLoanCounters::Encode() const {
  std::string bytes(kSize, '\0');
  const std::span<char> b = Span(bytes);
  runtime::le::PutI16(b, kOnLoanAt, onLoan);
  for (int i = 0; i < kCounters; ++i) runtime::le::PutI16(b, kCountersAt + 2 * i, counters[i]);
  for (int i = 0; i < 6; ++i) b[kCountersAt + 2 * kCounters + i] = tail[i];
  return bytes;
}

}  // namespace loans

#include "loans/circulation/on_loan_file.h"

#include "loans/circulation/identifiers.h"
#include "platform/fs/files.h"
#include "platform/fs/name_match.h"
#include "platform/text/codec.h"
#include "platform/text/date_time.h"
#include "platform/text/search.h"
#include "runtime/tagged_fields.h"

namespace loans {

namespace {

// How far a return looks for a free dated name: an hour of seconds.
constexpr int kDatedNameTries = 3600;

}  // namespace

std::u16string OnLoanPath(std::u16string_view barcode) {
  if (!IsItemBarcode(barcode)) return {};
  return std::u16string(kOnLoanFolder) + u'\\' + std::u16string(barcode) + u".txt";
}

std::vector<std::u16string> OnLoanRecord::Lines() const {
  std::vector<std::u16string> lines = {barcode,  acceptNumber, u"1",     u"0",     userId,
                                       userText, text::IntToText(userKind), dueBack, loanDate, userDue};
  // A line break inside a value would shift every line after it.
  for (std::u16string& line : lines) line = runtime::WithoutControls(line);
  return lines;
}

int CreateOnLoanFile(const OnLoanRecord& record) {
  const std::u16string path = OnLoanPath(record.barcode);
  if (path.empty()) return kOnLoanBadBarcode;
  std::u16string content;
  for (const std::u16string& line : record.Lines()) content += line + u"\r\n";
  const int rc = fs::CreateExclusive(path, text::ToCp932(content));
  if (rc == fs::kExists) return kOnLoanTaken;
  return rc < 0 ? rc : 0;
}

OnLoanFile ReadOnLoanFile(std::u16string_view barcode) {
  OnLoanFile file;
  const std::u16string path = OnLoanPath(barcode);
  if (path.empty() || !fs::FileExists(path)) return file;
  file.exists = true;
  text::StringList list;
  if (fs::LoadStringList(path, list) < 0) return file;
  file.lines = list.Lines();
  if (file.lines.size() == 10) {
    file.userId = file.lines[4];
    file.userText = file.lines[5];
  }
  return file;
}

std::u16string ReturnedName(std::u16string_view barcode, const text::DateTime& time) {
  if (!IsItemBarcode(barcode)) return {};
  return std::u16string(barcode) + u'-' + text::FormatYmd(time) + text::ZeroPad(time.hour, 2) +
         text::ZeroPad(time.minute, 2) + text::ZeroPad(time.second, 2) + u".txt";
}

int MarkReturned(std::u16string_view barcode, const text::DateTime& time, std::u16string* datedName) {
  const std::u16string path = OnLoanPath(barcode);
  if (path.empty()) return kOnLoanBadBarcode;
  std::string bytes;
  const int read = fs::ReadFile(path, bytes);
  if (read < 0) return read;
  // The platform's rename replaces its target, so the dated name is first
  // taken by exclusive creation (with the loan's own bytes, so a reader
  // never sees it otherwise) and only then renamed over.
  text::DateTime at = time;
  for (int i = 0; i < kDatedNameTries; ++i, at = text::NextSecond(at)) {
    const std::u16string name = ReturnedName(barcode, at);
    const std::u16string dated = std::u16string(kOnLoanFolder) + u'\\' + name;
    const int taken = fs::CreateExclusive(dated, bytes);
    if (taken == fs::kExists) continue;
    if (taken < 0) return taken;
    const int renamed = fs::RenameFile(path, dated);
    if (renamed < 0) {
      // Another terminal's return came first, or the drive refused: the
      // on-loan file stays as it was and the reserved name goes.
      (void)fs::DeleteFile(dated);
      return renamed;
    }
    if (datedName != nullptr) *datedName = name;
    return 0;
  }
  return fs::kExists;
}

bool OnLoanListing::IsOnLoan(std::u16string_view barcode) const {
  if (!IsItemBarcode(barcode)) return false;
  return names_.contains(fs::FoldName(std::u16string(barcode) + u".txt"));
}

OnLoanListing ListOnLoanFolder() {
  OnLoanListing listing;
  for (const std::u16string& name : fs::List(kOnLoanFolder, u"*.txt")) listing.names_.insert(fs::FoldName(name));
  return listing;
}

}  // namespace loans

#include "loans/circulation/on_loan_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>

#include "loans/circulation/identifiers.h"
#include "platform/fs/drive_map.h"
#include "platform/fs/files.h"
#include "platform/fs/name_match.h"
#include "platform/text/codec.h"
#include "platform/text/date_time.h"
#include "platform/text/search.h"
#include "platform/text/unicode.h"
#include "runtime/files/tagged_fields.h"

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
  // One pass of the folder's entries as they come: the listing is asked by
  // name, so the sorted listing's collation of every name (the dated copies
  // of the returns run to tens of thousands) buys nothing.
  const std::optional<std::filesystem::path> host = fs::ToHost(kOnLoanFolder);
  if (!host) return listing;
  DIR* dir = ::opendir(host->c_str());
  if (!dir) return listing;
  const int dirFd = ::dirfd(dir);
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name(entry->d_name);
    if (name.size() < 5 || name[name.size() - 4] != '.') continue;
    const std::string_view ext = name.substr(name.size() - 3);
    if ((ext[0] | 0x20) != 't' || (ext[1] | 0x20) != 'x' || (ext[2] | 0x20) != 't') continue;
    // A file, or a link to one; a folder of that name is no loan.
    if (entry->d_type != DT_REG) {
      struct stat st {};
      if (entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN) continue;
      if (::fstatat(dirFd, entry->d_name, &st, 0) != 0 || !S_ISREG(st.st_mode)) continue;
    }
    listing.names_.insert(fs::FoldName(text::FromUtf8(name)));
  }
  ::closedir(dir);
  return listing;
}

}  // namespace loans

/*
 * Writes the data file that a spreadsheet macro reads for four documents: voucher and list, for
 * borrowed and for lent items. Both writers first call Begin, which removes the old file, logs the
 * print and adds the head line. They then add their values one per line, or copy the list file,
 * and write everything in one call. Position alone identifies a value, so the order of the lines
 * is a contract with the macro.
 */
#include "loans/sougo/print_data.h"

#include <cstdio>

#include "platform/fs/files.h"
#include "platform/text/string_list.h"
#include "runtime/prints/print_output.h"

namespace loans::sougo {
namespace {

struct DocumentLog {
  std::u16string_view event, code, message;
};
// Indexed by the document kind, 0 to 3, so the order of the entries matters.
constexpr DocumentLog kLogs[4] = {
    {u"002", u"021", u"相互貸借・借受伝票印刷"},
    {u"003", u"022", u"相互貸借・借受資料一覧"},
    {u"004", u"023", u"相互貸借・貸出伝票印刷"},
    {u"005", u"024", u"相互貸借・貸出資料一覧"},
};

// Steps 1 to 3 of every writer: the old file gone, the record written, the head.
void Begin(int kind, bool list, std::u16string_view path, bool preview, const runtime::OperationLog& log,
           text::StringList& lines) {
  const std::u16string detail = std::u16string(list ? u"1" : u"0") + u"/" + std::u16string(path);
  // Removing the old file first means that a print that fails later cannot leave the previous
  // document's data to be read.
  if (fs::FileExists(path)) fs::DeleteFile(path);
  const DocumentLog& d = kLogs[kind];
  log.WriteLog({0, std::u16string(d.event), std::u16string(d.code), std::u16string(d.message), detail});
  // The head is the kind and the preview flag, each followed by a comma: a borrowed list with
  // preview gives "1,1,". The kind must stay a single digit.
  const char head[] = {static_cast<char>('0' + kind), ',', preview ? '1' : '0', ','};
  lines.Add(std::u16string(head, head + 4));
}

// The list file's lines as they stand; false when it is not there or
// cannot be read.
bool AddListLines(std::u16string_view listPath, text::StringList& lines) {
  if (!fs::FileExists(listPath)) return false;
  std::string bytes;
  if (fs::ReadFile(listPath, bytes) != 0) return false;
  text::StringList file;
  file.LoadFromBytes(bytes);
  for (const std::u16string& line : file.Lines()) lines.Add(line);
  return true;
}

}  // namespace

std::u16string SlashDate(int32_t date) {
  // 20240110 gives "2024/01/10". The remainders keep a non-negative date to exactly ten
  // characters, the number copied below.
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d/%02d/%02d", date / 10000 % 10000, date / 100 % 100, date % 100);
  return std::u16string(buf, buf + 10);
}

int WriteBorrowedPrintData(bool list, std::u16string_view path, const PrintHead& head, const BorrowedVoucher& v,
                           std::u16string_view listPath, const runtime::OperationLog& log) {
  text::StringList lines;
  Begin(list ? 1 : 0, list, path, head.preview, log, lines);
  if (list) {
    lines.Add(head.ownSchool);
    lines.Add(head.today);
    // By now the old file is deleted and the log record written; only the new file is not made.
    if (!AddListLines(listPath, lines)) return -1;
  } else {
    for (const std::u16string* s : {&head.today, &v.acceptNumber, &v.barcode, &v.title, &v.classNumber, &v.jan,
                                    &v.lendingSchool, &head.ownSchool, &v.dueBack, &v.userDue, &v.userId,
                                    &v.userText})
      lines.Add(*s);
  }
  return runtime::WriteOutputFile(path, lines) == 0 ? 0 : -1;
}

int WriteLentPrintData(bool list, std::u16string_view path, const PrintHead& head, const LentVoucher& v,
                       std::u16string_view listPath, const runtime::OperationLog& log) {
  text::StringList lines;
  Begin(list ? 3 : 2, list, path, head.preview, log, lines);
  // Both lent kinds begin with date and school, whereas the borrowed list has the school first and
  // the borrowed voucher has it eighth.
  lines.Add(head.today);
  lines.Add(head.ownSchool);
  if (list) {
    if (!AddListLines(listPath, lines)) return -1;
  } else {
    for (const std::u16string* s : {&v.lendNumber, &v.barcode, &v.title, &v.classNumber, &v.partnerSchool,
                                    &v.lendDate, &v.dueDate, &v.state, &v.note})
      lines.Add(*s);
  }
  return runtime::WriteOutputFile(path, lines) == 0 ? 0 : -1;
}

}  // namespace loans::sougo

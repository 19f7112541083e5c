// The loan desk's print data C:\BX4FPTMP\bx4fpsougodata.$$$: the borrowed
// item's voucher (kind 0), the borrowed-items list (1), the lent item's
// voucher (2) and the lent-items list (3), each with its log record. The
// spreadsheet template's macro reads the file line by line.
#pragma once
#include <string>
#include <string_view>

#include "runtime/services/operation_log.h"

namespace loans::sougo {

inline constexpr std::u16string_view kPrintDataFile = u"C:\\BX4FPTMP\\bx4fpsougodata.$$$";
inline constexpr std::u16string_view kPrintTemplateBase = u"BX4fpsougo";
inline constexpr std::u16string_view kMacroMessage =
    u"Excel/LibreOfficeが開いたら、マクロを実行して下さい。\n印刷マクロが実行できない場合は、Excelの\n設定を変更しなければならない場合があります。\n（ヘルプを参照して下さい。）";
inline constexpr std::u16string_view kLentVoucherMacroMessage =
    u"Excelが開いたら、マクロを実行して下さい。\n印刷マクロが実行できない場合は、Excelの\n設定を変更しなければならない場合があります。\n（ヘルプを参照して下さい。）";

// The entry panel's values of a borrowed-item voucher.
struct BorrowedVoucher {
  std::u16string acceptNumber, barcode, title, classNumber, jan, lendingSchool, dueBack, userDue, userId, userText;
};

// The lending dialog's values of a lent-item voucher.
struct LentVoucher {
  std::u16string lendNumber, barcode, title, classNumber, partnerSchool, lendDate, dueDate, state, note;
};

// What every document carries: today as YYYY/MM/DD, the own school as
// Lschool shows it, and the preview flag.
struct PrintHead {
  std::u16string today;
  std::u16string ownSchool;
  bool preview = false;
};

// "YYYY/MM/DD" of a yyyymmdd date.
std::u16string SlashDate(int32_t date);

// Kind 0 (list false) from the panel's values, or kind 1 (list true) from
// `listPath` as it stands. 0 when the file was written whole; -1 when it
// was not, or the list is not there (the old data file is gone either way).
int WriteBorrowedPrintData(bool list, std::u16string_view path, const PrintHead& head, const BorrowedVoucher& voucher,
                           std::u16string_view listPath, const runtime::OperationLog& log);
// Kinds 2 and 3 the same way.
int WriteLentPrintData(bool list, std::u16string_view path, const PrintHead& head, const LentVoucher& voucher,
                       std::u16string_view listPath, const runtime::OperationLog& log);

}  // namespace loans::sougo

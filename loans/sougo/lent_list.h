// The lending dialog's rules without a window: the own item's registration
// number from its barcode, its title and class from the own catalogue, and
// the lent list's line fields.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace loans::sougo {

inline constexpr int kLentFields = 11;
inline constexpr int kLentRows = 999;
inline constexpr std::u16string_view kUnregisteredMessage = u"未登録の資料です！\n先に登録を行って下さい。";
inline constexpr std::u16string_view kCatalogueFaultMessage = u"蔵書管理データに問題があります！ err=";
inline constexpr std::u16string_view kLentListFullMessage =
    u"貸出資料が上限（999件）に達しているため、登録できません！";
inline constexpr std::u16string_view kNoPartnerMessage = u"貸出校を入力（指定）して下さい。";
inline constexpr std::u16string_view kNoLockMessage =
    u"他館への貸出・返却処理は排他制御しません。１端末のみで作業して下さい。";

// The value of the barcode's last six characters (of the whole barcode of
// six or fewer) when they are digits and give 1..999999; else 0, so no
// record before the file's start is read.
int32_t ItemNumberFromBarcode(std::u16string_view barcode);

// The class of a bibliographic record text: characters 3 to 8 of its first
// "$b" field, taken only when its first character is a digit, "E", "C", or
// "K" followed by a digit; else empty.
std::u16string BibClassOf(std::u16string_view bibText);

struct OwnItem {
  int state = 0;  // GetRecordState: 1 a record, 0 none, below 0 a fault
  std::u16string title, classNumber;
};
// The look-up of an own item: the record state, then the holdings record
// and, for a class still empty, the bibliographic record. Nothing is read
// for number 0.
OwnItem LookUpOwnItem(std::u16string_view barcode);

// The partner school of a chosen partner line: field 0, ":" and field 1 of
// a line of three or more fields; else empty.
std::u16string PartnerOfLine(std::u16string_view line);

}  // namespace loans::sougo

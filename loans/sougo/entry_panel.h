// The rules of the entry panel that registers a borrowed item: the lending
// school from a barcode, the provisional barcode, the typed lending school,
// the ISBN copy that is looked up and the required fields. Plain values in
// and out; the form shows the messages.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace loans::sougo {

inline constexpr std::u16string_view kOwnSchoolBarcodeMessage =
    u"自館の資料バーコードと区別がつきません！\n＜自動発番＞をクリックして、「仮バーコード」を発番して下さい。";
inline constexpr std::u16string_view kBadBarcodeMessage = u"資料バーコードが正しくありません！";
inline constexpr std::u16string_view kColonMessage =
    u"入力形式が不正です！\n学校番号と学校名の間に、「：」コロン\nを入力して下さい。";
inline constexpr std::u16string_view kBadSchoolNumberMessage = u"学校番号が不正です！";
inline constexpr std::u16string_view kBadSchoolLineMessage = u"指定した学校データが不正です！";
inline constexpr std::u16string_view kNoLendingSchoolMessage = u"借受校を入力（指定）して下さい。";
inline constexpr std::u16string_view kNotSavedMessage = u"登録（更新）できませんでした！";
inline constexpr std::u16string_view kNumberTakenMessage =
    u"受入番号が他の端末で使用されました。再採番して登録して下さい。";
inline constexpr std::u16string_view kListFullMessage =
    u"借受資料が上限（1000件）に達しているため、登録できません！";

// The index of the first line that begins with `number` and a comma, or -1.
int FindPartnerSchool(const std::vector<std::u16string>& lines, std::u16string_view number);

// Full-width digits made half-width; empty when a character is no digit.
std::u16string HalfWidthDigits(std::u16string_view text);

// "6000000000" plus the accept number, in 64 bits.
std::u16string ProvisionalBarcode(int64_t acceptNumber);

// What Enter in the barcode field finds.
struct BarcodeSchool {
  enum class Kind { kEmpty, kBadForm, kOwnSchool, kFound, kNotFound };
  Kind kind = Kind::kEmpty;
  int index = -1;        // the partner line, for kFound
  std::u16string name;   // its field 1, empty when it has fewer than two
};
BarcodeSchool SchoolOfBarcode(std::u16string_view barcode, int32_t ownSchoolNumber,
                              const std::vector<std::u16string>& partners);

// A partner line chosen from the list: "<field 0>:<field 1>", or empty for
// an empty choice or a line of fewer than four fields.
std::u16string ChosenSchool(std::u16string_view line);

// A typed lending school, "<digits>:<name>": 0 with `out` set; -1 no colon;
// -2 the number is not digits.
int NormaliseLendingSchool(std::u16string_view typed, std::u16string& out);

// The copy of a JAN or ISBN that is looked up: without "-", the first "x" as "X".
std::u16string IsbnQueryOf(std::u16string_view code);

struct EntryFields {
  std::u16string acceptNumber, acceptDate, barcode, jan, title, classNumber, lendingSchool, dueBack, userDue;
};
// 0, or the code of the first empty required field (-1 to -3, -5 to -9).
int CheckEntryComplete(const EntryFields& f);

// The nine fields of the line, each as free text (no comma, blank, quote
// or control character can cut the line).
std::vector<std::u16string> LineFieldsOf(const EntryFields& f);

}  // namespace loans::sougo

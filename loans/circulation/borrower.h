// A borrower as the loan desk and the lending-record conversion read him
// from his record under \BXGYO\KASIDASI: the user kind, grade, class, seat
// and name, and the user text the desk shows and stores. Paths come from
// runtime::BorrowerRecordPath, so an id never names another folder.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace loans {

// "2" staff (2), "3" general user (3), anything else pupil (1), by the
// first character of the id.
int32_t UserKindOf(std::u16string_view userId);
// The id as the desk holds it: unchanged.
std::u16string NormaliseUserId(std::u16string_view userId);
// The decimal value of a class text, 1 when that is 0 (a text that is no
// number too).
int16_t UserClassNumber(std::u16string_view classText);
// The name before the first "／", or when there is none before the first
// "/"; the whole name when it holds neither.
std::u16string NameBeforeSlash(std::u16string_view name);

struct BorrowerData {
  std::u16string gradeText;
  std::u16string classText;
  std::u16string seatText;
  std::u16string name;       // NameBeforeSlash of key 7
  int16_t gradeNumber = 0;
  int16_t classNumber = 0;   // UserClassNumber of the class text
};

// The loan desk's read of keys 4 to 7 into `data`, emptied first; lines of
// fewer than two fields are skipped and a later line of a key wins. 0; -1
// when the kind is not 1..3 or not the id's kind, the id is not IsUserId,
// or the record is missing or cannot be read.
int ReadBorrowerForLoan(int32_t kind, std::u16string_view userId, BorrowerData& data);

// The lending-record conversion's read of a student's keys 4 and 5, which
// stops at the first line after which both have a value; a key not found
// gives "0". 0 (also with keys missing); -1 the id is not 10 characters,
// -2 it does not begin with "1", -3 no record (or one that cannot be read).
int ReadBorrowerGradeClass(std::u16string_view userId, std::u16string& grade, std::u16string& classText);

// The lending panel's user text: pupil "<grade>年<class>組<seat>席 <name>",
// staff "職員 <name>", general user "一般 <name>" (any other kind as a pupil).
std::u16string UserText(int32_t kind, const BorrowerData& data);

}  // namespace loans

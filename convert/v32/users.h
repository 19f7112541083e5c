// The V3.2 users: the 24-byte user records of \BIBGYO\貸出\名前.<nn> and
// the 148-byte general users of \BIBGYO\貸出\一般, their count for the
// inspection and the borrower records the user step writes from them. A
// user is named by file and record position everywhere, so the loan states
// and histories point at the records written here.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "convert/core/steps.h"

namespace convert::v32 {

inline constexpr std::u16string_view kV32LendingFolder = u"\\BIBGYO\\貸出";
inline constexpr int32_t kStaffFile = 88;
inline constexpr int32_t kGeneralFile = 89;

// \BIBGYO\貸出\名前.<nn>, the file number in two digits.
std::u16string V32UserFilePath(int32_t fileNumber);
inline constexpr std::u16string_view kV32GeneralUserFile = u"\\BIBGYO\\貸出\\一般";

// A text field: its bytes up to the width or the first NUL, as CP932, cut
// before the first pair of blanks and then before the first pair of
// ideographic spaces (single ones inside stay).
std::u16string TrimV32Text(std::string_view field);
// The same without the cuts (the general user's text A).
std::u16string V32Text(std::string_view field);

struct V32UserRecord {
  static constexpr int kSize = 24;
  int32_t number = 0;  // students: grade x 10000 + class x 100 + number in class
  char kind = 0;       // "*" deleted; "t"/"0" staff; "i" other; else a student
  std::u16string name;  // trimmed

  static V32UserRecord Decode(std::string_view bytes);  // kSize bytes
};

struct V32GeneralUser {
  static constexpr int kSize = 148;
  bool inUse = false;  // byte 0 not 0
  std::u16string name, textA, textB, textC, textD;  // A untrimmed, the rest trimmed

  static V32GeneralUser Decode(std::string_view bytes);  // kSize bytes
};

// The whole user files of one step, each read once: the lending conversions
// look a borrower up per record.
class V32UserFiles {
 public:
  // 99 student, 88 staff, 77 other user, -2 a deleted record or position 0
  // (no user), -1 the file cannot be opened, is missing or ends before the
  // record. For a student also the grade (1..12, else 0) and class (1..99,
  // else 0); 0 and 0 for the others.
  int16_t Read(int32_t borrower, int16_t& grade, int16_t& classNumber);
  // Whether 名前.<nn> is there (a file or something standing in its place).
  bool Present(int32_t fileNumber);

 private:
  struct File {
    bool loaded = false;
    int rc = 0;  // an fs code
    std::string bytes;
  };
  File& Load(int32_t fileNumber);
  std::array<File, 100> files_;
};

// One lookup with its own read of the file.
int16_t ReadV32UserRecord(int32_t borrower, int16_t& grade, int16_t& classNumber);

// The inspection's count: the students' files of KeptYearTable (last entry
// to first) and the staff file, each record whose kind is not "*" and
// whose number is not 0, position 0 included. General users are not
// counted. A file that cannot be read counts nothing.
int32_t CountV32Users(const RunState& state);

// The user step: students of KeptYearTable (oldest year group first) into
// S<yy>, staff into T00, general users into E00, each record written whole
// under the id of its position. The value is the number of records
// written; failed when a record was not written or a user file there
// could not be read (the others are still converted).
StepResult ConvertUsers(StepContext& c);

}  // namespace convert::v32

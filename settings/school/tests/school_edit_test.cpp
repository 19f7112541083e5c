// The school settings form's decisions with plain values.
#include "settings/school/school_edit.h"

#include <gtest/gtest.h>

#include "settings/files/password_scramble.h"

namespace settings::school {
namespace {

// Zeros go in front until the width is reached: "5" at width 3 gives "005". Longer text is not
// cut, empty text stays empty, and letters are padded like digits, so "ab" becomes "0ab".
TEST(SchoolEdit, PadNumber) {
  struct Case {
    std::u16string text;
    int width;
    std::u16string padded;
  };
  const Case cases[] = {
      {u"5", 3, u"005"},   {u"12", 3, u"012"},     {u"123", 3, u"123"}, {u"1234", 3, u"1234"},
      {u"", 3, u""},       {u"7", 0, u"7"},        {u"ab", 3, u"0ab"},  {u"---", 3, u"---"},
  };
  for (const Case& c : cases) EXPECT_EQ(PadNumber(c.text, c.width), c.padded) << c.width;
}

// An accepted number comes back padded to three digits, while a refused one comes back as typed.
// Empty text passes without a range check; 0, -5 and 1000 are refused and 999 is accepted. Digits
// before other text count, so "12x" becomes "012", but "abc" has none and is refused.
TEST(SchoolEdit, LeavingTheSchoolNumber) {
  struct Case {
    std::u16string typed;
    bool outOfRange;
    std::u16string shown;
  };
  const Case cases[] = {
      {u"", false, u""},         {u"5", false, u"005"},       {u"12", false, u"012"},
      {u"999", false, u"999"},   {u"007", false, u"007"},     {u"12x", false, u"012"},
      {u"1000", true, u"1000"},  {u"0", true, u"0"},          {u"abc", true, u"abc"},
      {u"-5", true, u"-5"},
  };
  for (const Case& c : cases) {
    const SchoolNumberExit r = LeaveSchoolNumber(c.typed);
    EXPECT_EQ(r.outOfRange, c.outOfRange) << std::string(c.typed.begin(), c.typed.end());
    EXPECT_EQ(r.text, c.shown);
  }
}

// The limits are 1 and 20, both included. Leading digits are enough, as in "10組", but unlike the
// school number an empty text is refused.
TEST(SchoolEdit, ClassesPerGrade) {
  for (auto ok : {u"1", u"20", u"10組"}) EXPECT_TRUE(ClassesPerGradeValid(ok));
  for (auto bad : {u"0", u"21", u"", u"x"}) EXPECT_FALSE(ClassesPerGradeValid(bad));
}

TEST(SchoolEdit, SystemKeys) {
  struct Case {
    std::vector<std::u16string> lines;
    int32_t mode, wait;
    bool webOff, autoOff, manualLocal;
  };
  // Key 3 carries the mode and then the wait in seconds. A wait of 45 is cut to 30, a missing or
  // zero wait becomes 5, and mode -2 becomes 0. Keys 7, 9 and 10 are switches that are on for
  // exactly "1": "01" and "2" leave them off.
  const Case cases[] = {
      {{u"3,2,3,"}, 2, 3, false, false, false},
      {{u"3,1,45,"}, 1, 30, false, false, false},
      {{u"3,1"}, 1, 5, false, false, false},
      {{u"3,-2,0,"}, 0, 5, false, false, false},
      {{u"3"}, 0, 5, false, false, false},
      {{u"7,1,", u"9,1,", u"10,1,"}, 0, 5, true, true, true},
      {{u"7,01,", u"9,2,", u"10,0,"}, 0, 5, false, false, false},
  };
  for (const Case& c : cases) {
    text::StringList lines;
    for (const auto& l : c.lines) lines.Add(l);
    const SystemKeys k = ReadSystemKeys(lines);
    EXPECT_EQ(k.ExclusiveMode, c.mode) << std::string(c.lines[0].begin(), c.lines[0].end());
    EXPECT_EQ(k.LockWaitSeconds, c.wait);
    EXPECT_EQ(k.WebCommunicationDisabled, c.webOff);
    EXPECT_EQ(k.AutoUpdateOff, c.autoOff);
    EXPECT_EQ(k.ManualIsLocal, c.manualLocal);
  }
}

TEST(SchoolEdit, TerminalNumber) {
  struct Case {
    std::vector<std::u16string> lines;
    int32_t number;
  };
  // The first line with key 1 and a value wins, so {"1,3", "1,9"} gives 3. A bare "1" is passed
  // over for the "1,7" after it, and without a usable line the number is 0.
  const Case cases[] = {
      {{u"1,4", u"2,1"}, 4}, {{u"1", u"1,7"}, 7}, {{u"2,1"}, 0}, {{u"1,3", u"1,9"}, 3}, {{}, 0},
  };
  for (const Case& c : cases) {
    text::StringList lines;
    for (const auto& l : c.lines) lines.Add(l);
    EXPECT_EQ(TerminalNumberOf(lines), c.number);
  }
}

TEST(SchoolEdit, PasswordConfirmation) {
  EXPECT_EQ(ConfirmPassword(u"", u""), Confirmation::kEmpty);
  // An empty password is reported as empty before the two are compared, so this is not a mismatch.
  EXPECT_EQ(ConfirmPassword(u"", u"x"), Confirmation::kEmpty);
  EXPECT_EQ(ConfirmPassword(u"a", u"b"), Confirmation::kMismatch);
  EXPECT_EQ(ConfirmPassword(u"a", u"a"), Confirmation::kConfirmed);  // one character passes
}

// The account rules at 登録: what is refused, and what reaches the writer.
TEST(SchoolEdit, AccountRules) {
  struct Case {
    const char* what;
    AccountInput in;
    std::u16string refusal;
    std::u16string password;  // handed to the writer (plain)
  };
  // The input's fields are the name, the password, its confirmation, the stored password, and
  // whether a stored line exists. The stored password stands in only when both typed fields are
  // empty; a confirmation alone is refused as a missing password.
  const Case cases[] = {
      {"typed and confirmed", {u"admin", u"Lib2024", u"Lib2024", u"old", true}, u"", u"Lib2024"},
      {"renamed, fields empty: the stored password", {u"kanri", u"", u"", u"old", true}, u"", u"old"},
      {"no stored line, fields empty", {u"kanri", u"", u"", u"", false}, std::u16string(kPasswordMissingMessage), u""},
      {"only the confirmation", {u"kanri", u"", u"x", u"old", true}, std::u16string(kPasswordMissingMessage), u""},
      {"not matching", {u"kanri", u"a", u"b", u"old", true}, std::u16string(kPasswordMismatchMessage), u""},
      {"password without confirmation", {u"kanri", u"a", u"", u"old", true}, std::u16string(kPasswordMismatchMessage), u""},
      {"no name: the writer's incomplete case", {u"", u"", u"", u"old", true}, u"", u""},
  };
  for (const Case& c : cases) {
    const AccountCheck r = CheckAccount(c.in);
    EXPECT_EQ(r.refusal, c.refusal) << c.what;
    // A refused input hands nothing to the writer, so the edit is compared for accepted cases
    // only.
    if (!r.refusal.empty()) continue;
    EXPECT_EQ(r.edit.name, c.in.name) << c.what;
    EXPECT_EQ(r.edit.password, c.password) << c.what;
    // An empty password has to stay empty in its scrambled form as well, as in the case without a
    // name.
    EXPECT_EQ(r.edit.scrambled, c.password.empty() ? u"" : ScramblePassword(c.password)) << c.what;
  }
}

TEST(SchoolEdit, ReportMessages) {
  // A report left at its defaults means nothing was attempted: it gives no messages yet counts as
  // all saved. Explicit zeros are successful saves and give one message each.
  SaveReport none;
  EXPECT_TRUE(ReportMessages(none).empty());
  EXPECT_TRUE(none.AllSaved());
  SaveReport both{0, 0};
  EXPECT_EQ(ReportMessages(both), (std::vector<std::u16string>{std::u16string(kSchoolSavedMessage),
                                                                 std::u16string(kMasterSavedMessage)}));
  // The first code is the school file's and the second the master account's, and the messages keep
  // that order. The school file's failures add its name on a second line: -3 gives the locked text
  // and -2 the write failure. For the account, 1 means incomplete and -4 a refused password.
  SaveReport failed{-3, 1};
  EXPECT_FALSE(failed.AllSaved());
  EXPECT_EQ(ReportMessages(failed), (std::vector<std::u16string>{std::u16string(kLockedMessage) + u"\nschool41.txt",
                                                                   std::u16string(kMasterIncompleteMessage)}));
  SaveReport refused{-2, -4};
  EXPECT_EQ(ReportMessages(refused), (std::vector<std::u16string>{std::u16string(kWriteFailedMessage) + u"\nschool41.txt",
                                                                    std::u16string(kPasswordRefusedMessage)}));
}

}  // namespace
}  // namespace settings::school

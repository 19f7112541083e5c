// Borrower records as the loan desk and the lending-record conversion read
// them, and the user text of the lending panel.
#include "loans/circulation/borrower.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "loans/circulation/tests/circulation_fixture.h"
#include "platform/text/unicode.h"
#include "testkit/bytes.h"

namespace loans {
namespace {

class Borrowers : public test::CirculationDrive {
 protected:
  void Record(std::u16string_view path, const std::vector<std::u16string>& lines) {
    drive.WriteBytes(path, testkit::Cp932Lines(lines));
  }
};

// The kind comes from the id itself, and the expected texts fix how each kind is shown: a pupil
// with grade, class and seat, kinds 2 and 3 with a fixed word before the name. The second case
// keeps class 0 in the text but gives class number 1, and the third shows that a missing seat
// leaves its place blank. The name ends at a slash of either width.
TEST_F(Borrowers, TheLoanDeskReadsGradeClassSeatAndName) {
  const struct {
    std::u16string path, id;
    std::vector<std::u16string> lines;
    std::u16string userText;
    int16_t grade, classNumber;
  } cases[] = {
      {u"\\BXGYO\\KASIDASI\\S19\\1027190077", u"1027190077",
       {u"0,1", u"4,5", u"5,2", u"6,21", u"7,高橋一郎／タカハシイチロウ"}, u"5年2組21席 高橋一郎", 5, 2},
      {u"\\BXGYO\\KASIDASI\\S19\\1027190078", u"1027190078", {u"4,3", u"5,0", u"6,4", u"7,山本/ヤマモト"},
       u"3年0組4席 山本", 3, 1},
      {u"\\BXGYO\\KASIDASI\\S19\\1027190079", u"1027190079", {u"4,2", u"5,1", u"4,6", u"4", u"7,田中"},
       u"6年1組席 田中", 6, 1},  // a later line wins; "4" alone is skipped
      {u"\\BXGYO\\KASIDASI\\T00\\2027000005", u"2027000005", {u"3,2", u"7,佐藤花子"}, u"職員 佐藤花子", 0, 1},
      {u"\\BXGYO\\KASIDASI\\E00\\3027000012", u"3027000012", {u"7,鈴木／スズキ"}, u"一般 鈴木", 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.id));
    Record(c.path, c.lines);
    BorrowerData data;
    const int32_t kind = UserKindOf(NormaliseUserId(c.id));
    ASSERT_EQ(ReadBorrowerForLoan(kind, c.id, data), 0);
    EXPECT_EQ(UserText(kind, data), c.userText);
    EXPECT_EQ(data.gradeNumber, c.grade);
    EXPECT_EQ(data.classNumber, c.classNumber);
  }
}

TEST_F(Borrowers, AMissingOrUnreadableRecordGivesEmptyData) {
  Record(u"\\BXGYO\\KASIDASI\\S19\\1027190077", {u"4,5", u"5,2", u"7,高橋"});
  MakeFolder(u"\\BXGYO\\KASIDASI\\S19\\1027190088");
  const struct {
    int32_t kind;
    std::u16string id;
  } cases[] = {
      {1, u"1027190099"},   // no record
      {1, u"1027190088"},   // a folder in its place
      {4, u"1027190077"},   // no such kind
      {2, u"1027190077"},   // not the id's kind
      {1, u"..\\S19\\1027"}, {1, u"102719007"}, {1, u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.id));
    // The data starts with another user's values, so the call must clear them itself even when it
    // fails. The id 1027190077 does have a record here, so its two cases fail only because of the
    // kind passed in.
    BorrowerData data;
    data.name = u"前の利用者";
    data.gradeNumber = 3;
    EXPECT_EQ(ReadBorrowerForLoan(c.kind, c.id, data), -1);
    EXPECT_EQ(data.name, u"");
    EXPECT_EQ(data.gradeText + data.classText + data.seatText, u"");
    EXPECT_EQ(data.gradeNumber, 0);
    EXPECT_EQ(data.classNumber, 0);
  }
}

// Reading ends at the line that completes the pair: in the first record "4,2" and "5,1" suffice
// and "4,6" is not reached. In the third, the bare "4" does not count as a grade, so reading goes
// on to "4,1".
TEST_F(Borrowers, TheConversionStopsOnceGradeAndClassAreKnown) {
  Record(u"\\BXGYO\\KASIDASI\\S19\\1027190077", {u"4,2", u"5,1", u"4,6"});
  Record(u"\\BXGYO\\KASIDASI\\S19\\1027190078", {u"0,1", u"7,名前"});
  Record(u"\\BXGYO\\KASIDASI\\S19\\1027190079", {u"4", u"5,3", u"4,1"});
  const struct {
    std::u16string id;
    int code;
    std::u16string grade, classText;
  } cases[] = {
      {u"1027190077", 0, u"2", u"1"},   // the loan desk would take grade 6
      {u"1027190078", 0, u"0", u"0"},   // keys missing
      {u"1027190079", 0, u"1", u"3"},
      {u"102719007", -1, u"0", u"0"},
      {u"2027000005", -2, u"0", u"0"},  // staff are not looked up
      {u"1027190099", -3, u"0", u"0"},
      {u"10..\\00077", -3, u"0", u"0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.id));
    // Both outputs start as "x" to prove they are overwritten with "0" on each failing code too.
    std::u16string grade = u"x", classText = u"x";
    EXPECT_EQ(ReadBorrowerGradeClass(c.id, grade, classText), c.code);
    EXPECT_EQ(grade, c.grade);
    EXPECT_EQ(classText, c.classText);
  }
  // The same file read for the loan desk gives grade 6, because there the later line replaces the
  // earlier one. The two readers must not be merged without keeping this difference.
  BorrowerData desk;
  ASSERT_EQ(ReadBorrowerForLoan(1, u"1027190077", desk), 0);
  EXPECT_EQ(desk.gradeNumber, 6);
}

// An unknown first digit and an empty id both fall back to kind 1, and a class that is "0", empty
// or not a number becomes 1.
TEST(BorrowerTexts, KindsClassNumbersAndNames) {
  for (const auto& [id, kind] : std::vector<std::pair<std::u16string, int32_t>>{
           {u"1027190077", 1}, {u"2027000005", 2}, {u"3027000012", 3}, {u"4027000012", 1}, {u"", 1}}) {
    EXPECT_EQ(UserKindOf(id), kind) << text::ToUtf8(id);
  }
  EXPECT_EQ(UserClassNumber(u"3"), 3);
  EXPECT_EQ(UserClassNumber(u"0"), 1);
  EXPECT_EQ(UserClassNumber(u"A"), 1);
  EXPECT_EQ(UserClassNumber(u""), 1);
  EXPECT_EQ(NameBeforeSlash(u"高橋一郎／タカハシ/x"), u"高橋一郎");
  EXPECT_EQ(NameBeforeSlash(u"山本/ヤマモト"), u"山本");
  EXPECT_EQ(NameBeforeSlash(u"山本 花子"), u"山本 花子");
  EXPECT_EQ(NameBeforeSlash(u"/読み"), u"");
}

}  // namespace
}  // namespace loans

// The barcode kinds and their drawing, as one table of layouts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text/comma_text.h"
#include "platform/text/unicode.h"
#include "settings/system/system_edit.h"

namespace settings::system {
namespace {

// A layout as the file's fields after the kind ("10,1,1,2,3,5,6,0").
SystemSettings WithLayout(Barcode barcode, int32_t kind, std::u16string_view fields) {
  SystemSettings s;
  std::vector<std::u16string> f = text::SplitCommaText(fields);
  if (barcode == Barcode::kBook) {
    s.BookBarcodeKind = kind;
    for (size_t i = 0; i < s.BookBarcodeFields.size(); ++i) s.BookBarcodeFields[i] = i < f.size() ? f[i] : u"";
  } else {
    s.UserBarcodeKind = kind;
    for (size_t i = 0; i < s.UserBarcodeFields.size(); ++i) s.UserBarcodeFields[i] = i < f.size() ? f[i] : u"";
  }
  return s;
}

struct DrawCase {
  const char* name;
  Barcode barcode;
  int32_t kind;
  const char16_t* fields;  // as loaded; empty: the choice of `kind` sets them
  const char16_t* pattern;
  const char16_t* example;
  int32_t total;
};

const DrawCase kDrawCases[] = {
    // Each standard choice sets its layout and shows its fixed pattern.
    {"book standard 10", Barcode::kBook, 0, u"", u"Assszzzzzz", u"0009123456", 10},
    {"book standard 7", Barcode::kBook, 1, u"", u"Azzzzzz", u"0123456", 7},
    {"book V3 10", Barcode::kBook, 2, u"", u"ssssAzzzzz", u"0045012345", 10},
    {"book V3 6", Barcode::kBook, 3, u"", u"Azzzzz", u"012345", 6},
    {"user standard 10", Barcode::kUser, 0, u"", u"Asssyyuuuu", u"1009001234", 10},
    {"user standard 7", Barcode::kUser, 1, u"", u"Ayyuuuu", u"1001234", 7},
    {"user V3 6", Barcode::kUser, 2, u"", u"Ayyuuu", u"911123", 6},
    // Custom layouts are painted; a later segment overwrites an earlier one.
    {"book custom, unused position", Barcode::kBook, 4, u"8,1,1,0,0,3,6,0", u"A*zzzzzz", u"9*111111", 8},
    {"user custom, overlaps", Barcode::kUser, 3, u"7,1,1,1,1,0,0,2,2,4,4,0", u"xyyuuuu", u"8881111", 7},
    {"book custom like standard 10 draws by the algorithm", Barcode::kBook, 4, u"10,1,1,2,3,5,6,0",
     u"Assszzzzzz", u"9333111111", 10},
    {"user custom, long number", Barcode::kUser, 3, u"10,1,1,0,0,0,0,0,0,2,9,0", u"Auuuuuuuuu", u"9111111111", 10},
    // A segment reaching past the total is clipped to the pattern.
    {"book custom, clipped", Barcode::kBook, 4, u"5,0,0,4,4,0,0,0", u"***ss", u"***33", 5},
    {"book custom, start before 1", Barcode::kBook, 4, u"6,-1,3,0,0,0,0,0", u"A*****", u"9*****", 6},
    // The book custom choice keeps the total: ten unused positions.
    {"book custom chosen with total 10", Barcode::kBook, 4, u"", u"**********", u"**********", 10},
    // A loaded standard kind shows its pattern whatever the segments.
    {"book kind 1 loaded with other segments", Barcode::kBook, 1, u"7,2,1,0,0,3,5,0", u"Azzzzzz", u"0123456", 7},
    // Kinds outside the known ones are the standard 10-digit kind.
    {"book kind 9", Barcode::kBook, 9, u"10,1,1,2,3,5,6,0", u"Assszzzzzz", u"0009123456", 10},
};

TEST(BarcodeDrawing, EveryKindDrawsItsPatternExampleAndTotal) {
  for (const DrawCase& c : kDrawCases) {
    SCOPED_TRACE(c.name);
    SystemSettings s;
    if (std::u16string_view(c.fields).empty()) ChooseBarcodeKind(s, c.barcode, c.kind);
    else s = WithLayout(c.barcode, c.kind, c.fields);
    const BarcodeDrawing d = DrawBarcode(s, c.barcode);
    EXPECT_TRUE(d.drawn);
    EXPECT_EQ(text::ToUtf8(d.pattern), text::ToUtf8(c.pattern));
    EXPECT_EQ(text::ToUtf8(d.example), text::ToUtf8(c.example));
    EXPECT_EQ(d.total, c.total);
  }
}

TEST(BarcodeDrawing, ACustomRowShorterThanFiveDrawsNothing) {
  for (const char16_t* fields : {u"4,1,1,0,0,2,3,0", u"0,0,0,0,0,0,0,0", u"", u"x"}) {
    SCOPED_TRACE(text::ToUtf8(fields));
    EXPECT_FALSE(DrawBarcode(WithLayout(Barcode::kBook, 4, fields), Barcode::kBook).drawn);
  }
}

TEST(BarcodeChoice, AChoiceReplacesTheLayoutButNeverTheReservedFields) {
  SystemSettings s = WithLayout(Barcode::kBook, 4, u"12,3,1,4,2,6,7,5");
  ChooseBarcodeKind(s, Barcode::kBook, 1);
  EXPECT_EQ(s.BookBarcodeKind, 1);
  const std::array<std::u16string, 8> standard7{u"7", u"1", u"1", u"0", u"0", u"2", u"6", u"5"};
  EXPECT_EQ(s.BookBarcodeFields, standard7);

  // Custom: the total stays, every segment becomes absent.
  ChooseBarcodeKind(s, Barcode::kBook, 4);
  const std::array<std::u16string, 8> custom{u"7", u"0", u"0", u"0", u"0", u"0", u"0", u"5"};
  EXPECT_EQ(s.BookBarcodeFields, custom);

  // The user custom kind: total 0, no segments, the four user-kind values 0;
  // the reserved field 13 stays.
  SystemSettings u = WithLayout(Barcode::kUser, 0, u"10,1,1,1,1,2,3,5,2,7,4,8,1,2,3,4");
  ChooseBarcodeKind(u, Barcode::kUser, 3);
  const std::array<std::u16string, 16> userCustom{u"0", u"0", u"0", u"0", u"0", u"0", u"0", u"0",
                                                  u"0", u"0", u"0", u"8", u"0", u"0", u"0", u"0"};
  EXPECT_EQ(u.UserBarcodeKind, 3);
  EXPECT_EQ(u.UserBarcodeFields, userCustom);
  EXPECT_FALSE(DrawBarcode(u, Barcode::kUser).drawn) << "total 0: the previous pattern stays";

  // A standard user kind leaves the user-kind values as they were.
  SystemSettings v = WithLayout(Barcode::kUser, 3, u"8,1,1,0,0,0,0,0,0,2,7,0,1,2,3,4");
  ChooseBarcodeKind(v, Barcode::kUser, 2);
  EXPECT_EQ(v.UserBarcodeFields[12], u"1");
  EXPECT_EQ(v.UserBarcodeFields[15], u"4");
  EXPECT_EQ(v.UserBarcodeFields[0], u"6");
}

TEST(BarcodeChoice, TheSaveWritesTheCheckedKindAndTheLayout) {
  SystemSettings s;
  ChooseBarcodeKind(s, Barcode::kBook, 2);
  ChooseBarcodeKind(s, Barcode::kUser, 3);
  const text::StringList lines = SystemSettingsLines(s);
  EXPECT_EQ(text::ToUtf8(lines[3]), "4,2,10,5,1,1,4,6,5,0,");
  EXPECT_EQ(text::ToUtf8(lines[4]), "5,3,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,");
}

TEST(LockWait, AChoiceOfTheWaitBoxIsBoundedToOneToThirty) {
  const std::pair<const char16_t*, int32_t> cases[] = {
      {u"5", 5}, {u"30", 30}, {u"45", 30}, {u"0", 1}, {u"-3", 1}, {u"", 1}, {u"12秒", 12}};
  for (const auto& [typed, wait] : cases) {
    SCOPED_TRACE(text::ToUtf8(typed));
    EXPECT_EQ(BoundedLockWait(typed), wait);
  }
}

}  // namespace
}  // namespace settings::system

// The loan desk's pure rules: the command line, the gesture sizes and the
// entry panel's rules, case by case.
#include <gtest/gtest.h>

#include "loans/sougo/command_line.h"
#include "loans/sougo/desk_state.h"
#include "loans/sougo/entry_panel.h"
#include "platform/text/comma_text.h"

namespace loans::sougo {
namespace {

// The first argument must be exactly 35. A lower-case k gives mode 1 and h gives mode 2, but only
// when the third argument splits into exactly two fields and at least one is usable. A field of 0,
// or one with characters such as a slash, counts as empty without spoiling the other:
// "1027190077,../x" keeps the user and mode 1.
TEST(LoanDeskCommandLineTest, ModeAndIdsFollowTheWordAndTheTwoFields) {
  struct Case {
    std::vector<std::u16string> args;
    bool menuOk;
    int mode;
    std::u16string user, barcode;
  };
  const Case cases[] = {
      {{u"35"}, true, 0, u"", u""},
      {{u"35", u"k"}, true, 0, u"", u""},
      {{u"35", u"h", u"1027190077,1014000321"}, true, 2, u"1027190077", u"1014000321"},
      {{u"35", u"k", u",1014000321"}, true, 1, u"", u"1014000321"},
      {{u"35", u"k", u"1027190077,0"}, true, 1, u"1027190077", u""},
      {{u"35", u"x", u"1027190077,1014000321"}, true, 0, u"1027190077", u"1014000321"},
      {{u"35", u"K", u"1027190077,1014000321"}, true, 0, u"1027190077", u"1014000321"},
      {{u"35", u"k", u"1027190077;1014000321"}, true, 0, u"", u""},
      {{u"35", u"k", u"1027190077,1014000321,9"}, true, 0, u"", u""},
      {{u"35", u"h", u"0,0"}, true, 0, u"", u""},
      {{u"35", u"k", u"a/b,0"}, true, 0, u"", u""},
      {{u"35", u"k", u"1027190077,../x"}, true, 1, u"1027190077", u""},
      {{u"350"}, false, 0, u"", u""},
      {{}, false, 0, u"", u""},
  };
  for (const Case& c : cases) {
    // The empty argument list needs its own label, because args[0] does not exist there.
    SCOPED_TRACE(c.args.empty() ? std::string("none") : std::string(c.args[0].begin(), c.args[0].end()));
    const LoanDeskCommandLine r = ParseLoanDeskCommandLine(c.args);
    EXPECT_EQ(r.menuOk, c.menuOk);
    EXPECT_EQ(r.mode, c.mode);
    EXPECT_EQ(r.userId, c.user);
    EXPECT_EQ(r.barcode, c.barcode);
  }
  // The record follows the resolved mode, not the typed word: k without ids resolved to mode 0, so
  // 0 is logged. In another mode the word is logged and the third argument is left out.
  EXPECT_EQ(StartRecordArguments({u"35", u"k"}, 0), (std::vector<std::u16string>{u"35", u"0"}));
  EXPECT_EQ(StartRecordArguments({u"35", u"h", u"x"}, 2), (std::vector<std::u16string>{u"35", u"h"}));
}

TEST(LoanDeskGestureTest, SemicirclesGrowAndShrinkInIntegersAroundTheCentre) {
  const WindowBox created{300, 200, 900, 640};
  const WindowBox grown = GrowWindow(created);
  EXPECT_EQ(grown, (WindowBox{210, 136, 1080, 768}));
  EXPECT_EQ(ShrinkWindow(grown, 900, 640), created) << "864 x 614 lies below the creation size";
  // Fractions are cut: 905 x 641 grows to 1086 x 769, not 769.2. The added 181 x 128 is halved to
  // 90 and 64 for the corner.
  EXPECT_EQ(GrowWindow({300, 200, 905, 641}), (WindowBox{210, 136, 1086, 769}));
  EXPECT_EQ(ShrinkWindow(created, 900, 640), created);
  // Far above the minimum, both sides shrink by a fifth to 800, and the corner moves in by 100 to
  // keep the centre.
  EXPECT_EQ(ShrinkWindow({0, 0, 1000, 1000}, 100, 100), (WindowBox{100, 100, 800, 800}));
}

// The results are positions in this list. The last number has no leading zeros, which the exact
// matching cases depend on.
const std::vector<std::u16string> kPartners = {u"014,川辺小学校,2,南地区", u"052,緑町中学校,3,西地区",
                                               u"108,港南小学校,2,南地区", u"7,北台中学校,1,北地区"};

// Partners are matched as text, so 007 does not find 7.
TEST(EntryPanelTest, TheLendingSchoolOfABarcode) {
  using Kind = BarcodeSchool::Kind;
  struct Case {
    std::u16string barcode;
    Kind kind;
    int index;
    std::u16string name;
  };
  const Case cases[] = {
      {u"1027000555", Kind::kOwnSchool, -1, u""},   {u"1014000321", Kind::kFound, 0, u"川辺小学校"},
      {u"1007001111", Kind::kNotFound, -1, u""},    {u"1099000001", Kind::kNotFound, -1, u""},
      {u"21000001234567", Kind::kNotFound, -1, u""}, {u"10-14/0321", Kind::kBadForm, -1, u""},
      {u"", Kind::kEmpty, -1, u""},                 {u"1108000999", Kind::kFound, 2, u"港南小学校"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.barcode.begin(), c.barcode.end()));
    const BarcodeSchool r = SchoolOfBarcode(c.barcode, 27, kPartners);
    EXPECT_EQ(r.kind, c.kind);
    EXPECT_EQ(r.index, c.index);
    EXPECT_EQ(r.name, c.name);
  }
  // The own school is compared as a number, so the digits 009 match school 9.
  EXPECT_EQ(SchoolOfBarcode(u"1009000001", 9, kPartners).kind, Kind::kOwnSchool);
}

// A return of -1 means no colon and -2 a number part that is empty or not all digits; in both
// cases out stays empty. The number keeps its leading zeros, since 014 and 14 are different texts
// to the partner search.
TEST(EntryPanelTest, TypedAndChosenLendingSchools) {
  struct Case {
    std::u16string typed;
    int rc;
    std::u16string out;
  };
  const Case cases[] = {
      {u"０１４：川辺小学校", 0, u"014:川辺小学校"}, {u"１４:川辺", 0, u"14:川辺"},
      {u"１４：川辺:分校", 0, u"14:川辺:分校"},     {u"14川辺", -1, u""},
      {u"１Ａ：川辺", -2, u""},                    {u" ：川辺", -2, u""},
      {u"：川辺", -2, u""},
  };
  for (const Case& c : cases) {
    std::u16string out;
    EXPECT_EQ(NormaliseLendingSchool(c.typed, out), c.rc);
    EXPECT_EQ(out, c.out);
  }
  EXPECT_EQ(ChosenSchool(u"052,緑町中学校,3,西地区"), u"052:緑町中学校");
  // A line with only three fields is refused, which the form reports as a bad school line.
  EXPECT_EQ(ChosenSchool(u"99,旧校,1"), u"");
  EXPECT_EQ(ChosenSchool(u""), u"");
  EXPECT_EQ(HalfWidthDigits(u"０9１"), u"091");
  // One character that is not a digit empties the whole result; no partial number comes back.
  EXPECT_EQ(HalfWidthDigits(u"1a"), u"");
  EXPECT_EQ(FindPartnerSchool(kPartners, u"7"), 3);
  EXPECT_EQ(FindPartnerSchool(kPartners, u"07"), -1);
}

TEST(EntryPanelTest, ProvisionalBarcodesIsbnCopiesAndRequiredFields) {
  EXPECT_EQ(ProvisionalBarcode(121), u"6000000121");
  EXPECT_EQ(ProvisionalBarcode(25), u"6000000025");
  // The sum passes ten digits and the range of 32 bits, and is neither cut nor wrapped.
  EXPECT_EQ(ProvisionalBarcode(4000000000), u"10000000000");
  EXPECT_EQ(IsbnQueryOf(u"4-10-109205-x"), u"410109205X");
  EXPECT_EQ(IsbnQueryOf(u"ABC-1"), u"ABC1");
  // Only the first lower-case x is raised; a later one stays as it is.
  EXPECT_EQ(IsbnQueryOf(u"x-x"), u"Xx");

  const EntryFields full{u"3", u"20240110", u"1108000999", u"", u"海", u"481", u"108:港南", u"20240110", u"20240120"};
  EXPECT_EQ(CheckEntryComplete(full), 0) << "the JAN is not required";
  std::u16string EntryFields::*const order[] = {&EntryFields::acceptNumber, &EntryFields::acceptDate,
                                                 &EntryFields::barcode,      &EntryFields::title,
                                                 &EntryFields::classNumber,  &EntryFields::lendingSchool,
                                                 &EntryFields::dueBack,      &EntryFields::userDue};
  // The codes follow the field positions, and -4 is absent because the JAN in fourth place may be
  // empty.
  const int codes[] = {-1, -2, -3, -5, -6, -7, -8, -9};
  for (size_t i = 0; i < 8; ++i) {
    EntryFields f = full;
    // Blanks this field and every required one after it, so the code returned must belong to the
    // earliest gap.
    for (size_t j = i; j < 8; ++j) f.*order[j] = u"";
    EXPECT_EQ(CheckEntryComplete(f), codes[i]);
  }

  EntryFields typed = full;
  typed.title = u"星, 月と太陽";
  const std::vector<std::u16string> fields = LineFieldsOf(typed);
  EXPECT_EQ(fields[4], u"星，　月と太陽");
  std::u16string line;
  for (size_t i = 0; i < fields.size(); ++i) line += (i ? u"," : u"") + fields[i];
  // Joining and splitting again must give nine fields; with the typed comma kept in the title
  // there would be ten.
  EXPECT_EQ(text::SplitCommaText(line).size(), 9u);
}

}  // namespace
}  // namespace loans::sougo

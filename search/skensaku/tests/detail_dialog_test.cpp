// The detail dialog in process and headless: its pages and modes, the
// fields a record fills, the loan panel and the number panel.
#include "search/skensaku/detail_dialog.h"

#include "search/skensaku/tests/detail_fixture.h"

namespace search::skensaku {
namespace {

class DetailDialog : public DetailFixture {};

TEST_F(DetailDialog, TheWebModeSwapsTheLocalPageForTheOtherSchoolsPage) {
  Start();
  TSyousaiDialog& d = Detail();
  EXPECT_EQ(d.Caption(), u"書誌検索・書誌詳細");
  ASSERT_EQ(d.PCbase.PageCount(), 4);
  EXPECT_FALSE(d.TSweb.TabVisible());
  EXPECT_TRUE(d.TSkobetu.TabVisible());
  EXPECT_EQ(d.SGdata.ColCount(), 10);
  EXPECT_EQ(d.SGdata.RowCount(), 1000);
  EXPECT_EQ(d.Epass.PasswordChar(), u'*');
  EXPECT_FALSE(d.Pbangou.Visible());

  d.SetDetailWebMode(true);
  EXPECT_TRUE(d.TSweb.TabVisible());
  EXPECT_FALSE(d.TSkobetu.TabVisible());
  EXPECT_EQ(d.Label2.Caption(), u"WEBを検索");
  for (ui::Control* c : std::initializer_list<ui::Control*>{&d.Lznum, &d.CBzyoseki, &d.Bnii, &d.Paozora, &d.Btenkyo1,
                                                             &d.Btenkyo2, &d.Btenkyo3, &d.Bdelsyosi, &d.Bhenkou})
    EXPECT_FALSE(c->Visible()) << text::ToCp932(c->Name());
  d.SGdata.SetCell(5, 999, u"2");
  d.SGdata.SetCell(6, 15, u"015");
  // Entering the other schools' page starts its search with an empty grid.
  ASSERT_TRUE(d.PCbase.UserSelect(3));
  EXPECT_EQ(d.SGdata.Cell(5, 999), u"");
  EXPECT_EQ(d.SGdata.Cell(6, 15), u"015") << "the school directory stays";

  d.SetDetailWebMode(false);
  EXPECT_FALSE(d.TSweb.TabVisible());
  EXPECT_EQ(d.PCbase.ActivePage(), &d.TSkihon);
  EXPECT_EQ(d.Label2.Caption(), u"登録番号:");
  EXPECT_TRUE(d.Bhenkou.Visible());
}

}  // namespace
}  // namespace search::skensaku

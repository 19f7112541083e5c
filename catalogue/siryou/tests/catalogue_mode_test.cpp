/*
 * Checks the extraction mode of the catalogue in three stages: how its boxes and combos change one
 * another, how it turns into numbered lines and a summary text and back, and how it is loaded from
 * and saved to its file. Lines are applied over an existing mode, so a line that is absent leaves
 * the initial value standing, and most cases here therefore start from a fresh CatalogueMode.
 */
#include "catalogue/siryou/catalogue_mode.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "testkit/bytes.h"
#include "testkit/temp_drive.h"

namespace catalogue::siryou {
namespace {

text::StringList ListOfLines(std::initializer_list<std::u16string_view> lines) {
  text::StringList out;
  for (std::u16string_view l : lines) out.Add(std::u16string(l));
  return out;
}

// The acquisitions start with the item for all kinds and a row of dashes, so 1,購入 has index 2 and
// 2,寄贈 index 3. The materials are appended behind what FixedCodeLists supplies.
CatalogueCodeLists Lists() {
  CatalogueCodeLists lists = FixedCodeLists();
  for (std::u16string_view l : {u"1,図書", u"2,AV資料", u"3,雑誌", u"4,その他"}) lists.materials.emplace_back(l);
  lists.acquisitions = {u"全種別", u"------------------", u"1,購入", u"2,寄贈"};
  return lists;
}

TEST(CatalogueModeCascade, KindBoxesAndCombos) {
  CatalogueMode m;  // the form's initial state
  SetMaterialBox(m, 1, true);
  EXPECT_FALSE(m.allMaterials);
  EXPECT_EQ(m.materialIndex, -1) << "item 0 is cleared when a kind is checked";
  ChooseMaterialItem(m, 3);  // AV資料 from the combo checks its box
  EXPECT_TRUE(m.av);
  EXPECT_EQ(m.materialIndex, -1);
  // Item 5 checks no box and so stays chosen in the combo, unlike item 3, which became a checked
  // box and left the combo at -1.
  ChooseMaterialItem(m, 5);
  EXPECT_EQ(m.materialIndex, 5);
  SetMaterialBox(m, 1, false);
  EXPECT_EQ(m.materialIndex, 5) << "only the box's own item is cleared";
  ChooseMaterialItem(m, 0);
  EXPECT_TRUE(m.allMaterials);
  EXPECT_FALSE(m.book || m.av || m.magazine);
  EXPECT_EQ(m.materialIndex, -1);

  SetPurchase(m, true);
  EXPECT_FALSE(m.allAcquisitions);
  EXPECT_EQ(m.acquisitionIndex, -1);
  // Purchase and a combo item can hold together, and the file and summary tests below rely on that
  // pairing.
  ChooseAcquisitionItem(m, 3);
  EXPECT_TRUE(m.purchase);
  EXPECT_EQ(m.acquisitionIndex, 3);
  SetAllAcquisitions(m, true);
  EXPECT_FALSE(m.purchase);
  EXPECT_EQ(m.acquisitionIndex, 0);
  ChooseAcquisitionItem(m, 1);
  EXPECT_EQ(m.acquisitionIndex, -1) << "the dashes clear the combo";
}

TEST(CatalogueModeFile, LinesAndSummary) {
  CatalogueMode m;
  SetMaterialBox(m, 1, true);
  SetMaterialBox(m, 2, true);
  m.materialIndex = -1;
  SetPurchase(m, true);
  ChooseAcquisitionItem(m, 3);
  m.simpleLayout = true, m.price = 2, m.expenseMatch = 2, m.excludeWithdrawn = true;
  m.unsetAsBook = false, m.unsetAsPurchase = true, m.reextract = false, m.includeUnknown = false;
  EXPECT_EQ(CatalogueModeLines(m).Lines(),
            ListOfLines({u"0,0", u"1,11,-1", u"2,1,3", u"3,1", u"4,2", u"5,2", u"6,1", u"7,0,1", u"8,0", u"9,0"})
                .Lines());
  // Starts at a value that is no price mode, so the later check for 2 proves that the call wrote
  // it.
  int priceMode = -5;
  EXPECT_EQ(DescribeCatalogueMode(m, Lists(), priceMode),
            u"資料種別=図書/AV/；受入種別=購入/2,寄贈；費目抽出=両方で；除籍=除外；再抽出=しない；個別館不明=除外；"
            u"出力形式=簡易；価格形式=税込");
  EXPECT_EQ(priceMode, 2);

  // Read back over the form's initial state: the same mode.
  CatalogueMode back;
  ApplyCatalogueModeLines(CatalogueModeLines(m), back);
  EXPECT_EQ(back, m);

  CatalogueMode d;
  ApplyCatalogueModeLines(DefaultCatalogueModeLines(), d);
  EXPECT_EQ(DescribeCatalogueMode(d, Lists(), priceMode),
            u"資料種別=全資料；受入種別=全種別；費目抽出=費目ｺｰﾄﾞで；除籍=抽出；再抽出=しない；個別館不明=抽出；"
            u"出力形式=詳細；価格形式=定価");
}

TEST(CatalogueModeFile, ReadBackCases) {
  const struct {
    const char* name;
    std::initializer_list<std::u16string_view> lines;
    bool all, book, av, magazine;
    int materialIndex;
    bool allAcquisitions, purchase;
    int acquisitionIndex;
  } kCases[] = {
      {"two boxes", {u"1,101,-1"}, false, true, false, true, -1, true, false, 0},
      {"three boxes read as all", {u"1,111,-1"}, true, false, false, false, -1, true, false, 0},
      {"no line 1", {u"3,1"}, true, false, false, false, 0, true, false, 0},
      {"a kind in the combo alone", {u"1,0,5"}, false, false, false, false, 5, true, false, 0},
      {"an acquisition kind alone", {u"2,0,3"}, true, false, false, false, 0, false, false, 3},
      {"all kinds", {u"2,0,0"}, true, false, false, false, 0, true, false, -1},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    CatalogueMode m;
    text::StringList lines;
    for (std::u16string_view l : c.lines) lines.Add(std::u16string(l));
    ApplyCatalogueModeLines(lines, m);
    EXPECT_EQ(m.allMaterials, c.all);
    EXPECT_EQ(m.book, c.book);
    EXPECT_EQ(m.av, c.av);
    EXPECT_EQ(m.magazine, c.magazine);
    EXPECT_EQ(m.materialIndex, c.materialIndex);
    EXPECT_EQ(m.allAcquisitions, c.allAcquisitions);
    EXPECT_EQ(m.purchase, c.purchase);
    EXPECT_EQ(m.acquisitionIndex, c.acquisitionIndex);
  }
  CatalogueMode m;
  ApplyCatalogueModeLines(ListOfLines({u"7,0,0"}), m);
  EXPECT_FALSE(m.unsetAsBook || m.unsetAsPurchase);
  CatalogueMode one;
  one.materialIndex = 5, one.allMaterials = false;
  // Entry 1 of the list is the line numbered 1, as the lines stand in number order from 0.
  EXPECT_EQ(CatalogueModeLines(one)[1], u"1,0,5");
}

TEST(CatalogueModeFile, MissingFileGetsTheDefaultsAndAFolderIsLeftAlone) {
  testkit::TempDrive drive;
  // Only the folder is made, so the load finds no file, writes the default lines itself and still
  // returns 0.
  std::filesystem::create_directories(drive.Host(u"D:\\BXGYO\\BXI"));
  CatalogueMode m;
  EXPECT_EQ(LoadCatalogueMode(m), 0);
  EXPECT_EQ(drive.ReadBytes(u"D:\\BXGYO\\BXI\\目録抽出41.csv"),
            testkit::Cp932Lines({u"0,0", u"1,0,0", u"2,0,0", u"3,0", u"4,0", u"5,0", u"6,0", u"7,1,1", u"8,0", u"9,1"}));
  EXPECT_FALSE(m.reextract);
  EXPECT_TRUE(m.includeUnknown);
  // A saved mode replaces the file whole.
  m.price = 3;
  EXPECT_EQ(SaveCatalogueMode(m), 0);
  CatalogueMode back;
  EXPECT_EQ(LoadCatalogueMode(back), 0);
  EXPECT_EQ(back.price, 3);

  testkit::TempDrive other;
  // A folder stands at the path of the file, and the folder inside keeps it from being empty. It
  // can be neither read as a file nor simply replaced, so load and save must both fail, the mode
  // must keep its initial values and the folder must survive.
  std::filesystem::create_directories(other.Host(u"D:\\BXGYO\\BXI\\目録抽出41.csv\\keep"));
  CatalogueMode initial;
  EXPECT_LT(LoadCatalogueMode(initial), 0);
  EXPECT_EQ(initial, CatalogueMode{});
  EXPECT_EQ(SaveCatalogueMode(initial), -2);
  EXPECT_TRUE(std::filesystem::is_directory(other.Host(u"D:\\BXGYO\\BXI\\目録抽出41.csv\\keep")));
}

}  // namespace
}  // namespace catalogue::siryou

/*
 * Keeps the extraction mode consistent while boxes and combos change, and carries it to and from
 * the mode file. The Set functions call each other so that an all box and its single kinds exclude
 * one another, and the Choose functions turn a combo item into such a box change where a box
 * exists. Loading replays the file's lines through the same functions over the caller's value, so
 * what the lines leave out keeps its earlier state. Saving writes the value back as lines, and
 * DescribeCatalogueMode words it for display.
 */
#include "catalogue/siryou/catalogue_mode.h"

#include "catalogue/siryou/catalogue_fields.h"
#include "platform/fs/files.h"
#include "platform/text/comma_text.h"
#include "platform/text/search.h"
#include "runtime/files/file_rewrite.h"

namespace catalogue::siryou {
namespace {

// Any kind other than 1 or 2 falls to the magazine box.
bool& BoxOf(CatalogueMode& m, int kind) { return kind == 1 ? m.book : kind == 2 ? m.av : m.magazine; }

int Number(const std::vector<std::u16string>& f, size_t i) {
  // A missing field counts as 0, so 1,0 reads like 1,0,0.
  return i < f.size() ? static_cast<int>(LeadingNumber(f[i])) : 0;
}

}  // namespace

bool MaterialBox(const CatalogueMode& m, int kind) { return kind == 1 ? m.book : kind == 2 ? m.av : m.magazine; }

void SetAllMaterials(CatalogueMode& m, bool checked) {
  // Returning on an unchanged state ends the mutual calls with SetMaterialBox, and also leaves
  // materialIndex alone.
  if (m.allMaterials == checked) return;
  m.allMaterials = checked;
  if (!checked) return;
  for (int kind = 1; kind <= 3; ++kind) SetMaterialBox(m, kind, false);
  m.materialIndex = 0;
}

void SetMaterialBox(CatalogueMode& m, int kind, bool checked) {
  bool& box = BoxOf(m, kind);
  if (box == checked) return;
  box = checked;
  if (checked) {
    SetAllMaterials(m, false);
    // Index 0 stands for all materials and cannot stay beside a ticked kind; indexes from 5 up
    // may.
    if (m.materialIndex == 0) m.materialIndex = -1;
  } else if (m.materialIndex == kind + 1) {
    // The combo item of a kind is the kind plus 1, so unticking AV, kind 2, clears item 3.
    m.materialIndex = -1;
  }
}

void SetAllAcquisitions(CatalogueMode& m, bool checked) {
  if (m.allAcquisitions == checked) return;
  m.allAcquisitions = checked;
  if (!checked) return;
  SetPurchase(m, false);
  m.acquisitionIndex = 0;
}

void SetPurchase(CatalogueMode& m, bool checked) {
  if (m.purchase == checked) return;
  m.purchase = checked;
  if (checked) {
    SetAllAcquisitions(m, false);
    if (m.acquisitionIndex == 0) m.acquisitionIndex = -1;
  } else if (m.acquisitionIndex == 2) {
    m.acquisitionIndex = -1;
  }
}

void ChooseMaterialItem(CatalogueMode& m, int index) {
  m.materialIndex = index;
  if (index == 1) {
    m.materialIndex = -1;
  } else if (index == 0) {
    SetAllMaterials(m, true);
    // SetAllMaterials may just have set the index to 0, so clearing it has to come after.
    m.materialIndex = -1;
  } else if (index >= 2 && index <= 4) {
    SetMaterialBox(m, index - 1, true);
    m.materialIndex = -1;
  } else if (index >= 5) {
    // Items from 5 up have no box: the index stays as the choice, and ticked kinds remain beside
    // it.
    SetAllMaterials(m, false);
  }
}

void ChooseAcquisitionItem(CatalogueMode& m, int index) {
  m.acquisitionIndex = index;
  if (index == 1) {
    m.acquisitionIndex = -1;
  } else if (index == 0) {
    SetAllAcquisitions(m, true);
    m.acquisitionIndex = -1;
  } else if (index == 2) {
    SetPurchase(m, true);
    m.acquisitionIndex = -1;
  } else if (index >= 3) {
    SetAllAcquisitions(m, false);
  }
}

void ApplyCatalogueModeLines(const text::StringList& lines, CatalogueMode& m) {
  for (const std::u16string& line : lines.Lines()) {
    const std::vector<std::u16string> f = text::SplitCommaText(line);
    if (f.size() < 2) continue;
    const std::u16string& key = f[0];
    const std::u16string& v1 = f[1];
    if (key == u"1") {
      const int v = Number(f, 1), x = Number(f, 2);
      if (v != 0 || x != 0) {
        if (v1 == u"111") {
          SetAllMaterials(m, true);
        } else {
          // The digits are flags, hundreds for magazines, tens for AV and units for books: 110
          // ticks magazine and AV, 101 magazine and book.
          if (v >= 100) SetMaterialBox(m, 3, true);
          if (v % 100 >= 10) SetMaterialBox(m, 2, true);
          if (v % 10 == 1) SetMaterialBox(m, 1, true);
        }
      } else {
        SetAllMaterials(m, true);
      }
      // Items below 5 are already expressed by the boxes, so the combo is cleared, even where
      // SetAllMaterials has just put it at 0.
      if (x < 5) m.materialIndex = -1;
      else ChooseMaterialItem(m, x);
    } else if (key == u"2") {
      const int v = Number(f, 1), x = Number(f, 2);
      if (v != 0 || x != 0) {
        if (v1 == u"1" || v == 1) SetPurchase(m, true);
      } else {
        SetAllAcquisitions(m, true);
      }
      if (x < 3) m.acquisitionIndex = -1;
      else ChooseAcquisitionItem(m, x);
    } else if (key == u"3") {
      m.simpleLayout = v1 == u"1";
    } else if (key == u"4") {
      m.price = v1 == u"1" ? 1 : v1 == u"2" ? 2 : v1 == u"3" ? 3 : 0;
    } else if (key == u"5") {
      m.expenseMatch = v1 == u"1" ? 1 : v1 == u"2" ? 2 : 0;
    } else if (key == u"6") {
      m.excludeWithdrawn = v1 == u"1";
    } else if (key == u"7") {
      // Only a 0 changes these two flags; any other text keeps the state m came with.
      if (v1 == u"0") m.unsetAsBook = false;
      if (f.size() > 2 && f[2] == u"0") m.unsetAsPurchase = false;
    } else if (key == u"8") {
      m.reextract = v1 == u"1";
    } else if (key == u"9") {
      m.includeUnknown = v1 == u"1";
    }
  }
}

text::StringList CatalogueModeLines(const CatalogueMode& m) {
  auto n = [](int v) { return text::IntToText(v); };
  text::StringList lines;
  lines.Add(u"0,0");
  if (m.allMaterials) {
    lines.Add(u"1,0,0");
  } else {
    // All three kinds add up to 111, which loading reads as all materials.
    const int kinds = (m.book ? 1 : 0) + (m.av ? 10 : 0) + (m.magazine ? 100 : 0);
    // A kind chosen in the combo alone is kept too, as the acquisition
    // kind is, so that a save never drops the choice.
    if (kinds >= 1 || m.materialIndex >= 5) lines.Add(u"1," + n(kinds) + u"," + n(m.materialIndex));
  }
  if (m.allAcquisitions) lines.Add(u"2,0,0");
  else lines.Add(u"2," + n(m.purchase ? 1 : 0) + u"," + n(m.acquisitionIndex));
  lines.Add(m.simpleLayout ? u"3,1" : u"3,0");
  // With no price chosen the line is left out, and a later load keeps the price m already has.
  if (m.price >= 0 && m.price <= 3) lines.Add(u"4," + n(m.price));
  lines.Add(u"5," + n(m.expenseMatch));
  lines.Add(m.excludeWithdrawn ? u"6,1" : u"6,0");
  lines.Add(u"7," + n(m.unsetAsBook ? 1 : 0) + u"," + n(m.unsetAsPurchase ? 1 : 0));
  lines.Add(m.reextract ? u"8,1" : u"8,0");
  lines.Add(m.includeUnknown ? u"9,1" : u"9,0");
  return lines;
}

text::StringList DefaultCatalogueModeLines() {
  text::StringList lines;
  // These differ from a fresh CatalogueMode: 8,0 turns reextract off and 9,1 turns includeUnknown
  // on.
  for (std::u16string_view l : {u"0,0", u"1,0,0", u"2,0,0", u"3,0", u"4,0", u"5,0", u"6,0", u"7,1,1", u"8,0", u"9,1"})
    lines.Add(std::u16string(l));
  return lines;
}

int LoadCatalogueMode(CatalogueMode& m) {
  // A directory of that name also counts as present, so no write is tried over it. The result of
  // writing the defaults is dropped; the read below decides what is returned.
  if (!fs::FileExists(kCatalogueModeFile) && !fs::DirectoryExists(kCatalogueModeFile))
    (void)fs::SaveStringList(kCatalogueModeFile, DefaultCatalogueModeLines());
  text::StringList lines;
  if (const int rc = runtime::LoadForRewrite(kCatalogueModeFile, lines); rc < 0) return rc;
  ApplyCatalogueModeLines(lines, m);
  return 0;
}

int SaveCatalogueMode(const CatalogueMode& m) {
  // The check runs before the write so that an unreadable file stays as it is; both failures
  // return -2.
  if (runtime::CheckRewritable(kCatalogueModeFile) < 0) return -2;
  return fs::SaveStringList(kCatalogueModeFile, CatalogueModeLines(m)) == 0 ? 0 : -2;
}

std::u16string DescribeCatalogueMode(const CatalogueMode& m, const CatalogueCodeLists& lists, int& priceMode) {
  std::u16string kinds;
  if (m.allMaterials) {
    kinds = kAllMaterials;
  } else {
    if (m.book) kinds += u"図書/";
    if (m.magazine) kinds += u"雑誌/";
    if (m.av) kinds += u"AV/";
    if (m.materialIndex >= 5) kinds += ItemText(lists.materials, m.materialIndex);
  }
  std::u16string acquisition;
  if (m.allAcquisitions) {
    acquisition = kAllAcquisitions;
  } else {
    if (m.purchase) acquisition = u"購入/";
    if (m.acquisitionIndex >= 3) acquisition += ItemText(lists.acquisitions, m.acquisitionIndex);
  }
  const std::u16string_view expense = m.expenseMatch == 1 ? u"費目名で" : m.expenseMatch == 2 ? u"両方で" : u"費目ｺｰﾄﾞで";
  constexpr std::u16string_view kPrices[] = {u"定価", u"税抜", u"税込", u"空白"};
  // Set before the text is built, since it also indexes kPrices; a price of -1 becomes 0 and reads
  // 定価.
  priceMode = m.price >= 0 && m.price <= 3 ? m.price : 0;
  return u"資料種別=" + kinds + u"；受入種別=" + acquisition + u"；費目抽出=" + std::u16string(expense) + u"；除籍=" +
         (m.excludeWithdrawn ? u"除外" : u"抽出") + u"；再抽出=" + (m.reextract ? u"する" : u"しない") +
         u"；個別館不明=" + (m.includeUnknown ? u"抽出" : u"除外") + u"；出力形式=" +
         (m.simpleLayout ? u"簡易" : u"詳細") + u"；価格形式=" + std::u16string(kPrices[priceMode]);
}

}  // namespace catalogue::siryou

// The extraction and output mode of the holdings catalogue (the panel
// Pmode) as a plain value, the click cascades of its kind boxes and combos,
// the school's mode file \BXGYO\BXI\目録抽出41.csv and the one-line summary.
#pragma once
#include <string>
#include <string_view>

#include "catalogue/siryou/catalogue_code_lists.h"
#include "platform/text/string_list.h"

namespace catalogue::siryou {

inline constexpr std::u16string_view kCatalogueModeFile = u"\\BXGYO\\BXI\\目録抽出41.csv";
inline constexpr std::u16string_view kModeSavedMessage = u"目録抽出設定を保存しました。";
inline constexpr std::u16string_view kModeNotSavedMessage = u"目録抽出設定を保存できませんでした！";

// Item indexes: -1 a cleared combo.
struct CatalogueMode {
  bool allMaterials = true, book = false, av = false, magazine = false;  // CBasiryou, CBtsiryou, ...
  int materialIndex = 0;                                                 // CBsiryou
  bool allAcquisitions = true, purchase = false;                         // CBaukesyu, CBkounyuu
  int acquisitionIndex = 0;                                              // CBukesyubetu
  bool simpleLayout = false;   // RBokani, else RBosyousai
  int price = 0;               // RBtprice 0, RBkprice 1, RBzprice 2, RBspace 3; -1 none
  int expenseMatch = 0;        // RBcode 0, RBname 1, RBboth 2
  bool excludeWithdrawn = false;  // RBzyosekino, else RBzyosekiok
  bool unsetAsBook = true;        // RBhumeisiryou (71)
  bool unsetAsPurchase = true;    // RBhumeiukesyu (72)
  bool reextract = true;          // CBload (8)
  bool includeUnknown = false;    // CBhumei (9)
  bool operator==(const CatalogueMode&) const = default;
};

// The material kind of a box: 1 図書, 2 AV資料, 3 雑誌.
bool MaterialBox(const CatalogueMode& m, int kind);

// A box set to a state (by a person or by code) runs its click cascade when
// the state changes, as the check boxes' change handlers do.
void SetAllMaterials(CatalogueMode& m, bool checked);
void SetMaterialBox(CatalogueMode& m, int kind, bool checked);
void SetAllAcquisitions(CatalogueMode& m, bool checked);
void SetPurchase(CatalogueMode& m, bool checked);
// A person's choice of a combo item.
void ChooseMaterialItem(CatalogueMode& m, int index);
void ChooseAcquisitionItem(CatalogueMode& m, int index);

// The mode file's lines applied over `m`, each as the click it stands for.
void ApplyCatalogueModeLines(const text::StringList& lines, CatalogueMode& m);
// The lines a save writes, in key order.
text::StringList CatalogueModeLines(const CatalogueMode& m);
// The file the Part's defaults give when it is missing.
text::StringList DefaultCatalogueModeLines();

// Reads the mode file over `m` (the form's initial state). A missing file is
// first written with the defaults; a file there that cannot be read is left
// as it is and `m` unchanged. 0, or the read's failure code.
int LoadCatalogueMode(CatalogueMode& m);
// Writes the mode whole; a file there that cannot be read is never written
// over. 0, or -2 when nothing was written.
int SaveCatalogueMode(const CatalogueMode& m);

// Lmokumode; `priceMode` gets PriceMode (0 when no price is chosen).
std::u16string DescribeCatalogueMode(const CatalogueMode& m, const CatalogueCodeLists& lists, int& priceMode);

}  // namespace catalogue::siryou

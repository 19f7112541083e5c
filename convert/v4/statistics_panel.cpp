/*
 * Builds the look of the lending statistics check panel: one block per conversion part, each with
 * a recount link, a reset button and a row for every kind in that part. The wording table, the
 * constructor's pointer arrays and StatisticsKind share one order, so a kind's number finds its
 * texts, its value label and its limit box alike. KindsOf ties the blocks to the part numbers, and
 * LimitOf turns the text of a limit box back into a number.
 */
#include "convert/v4/statistics_panel.h"

#include "platform/text/c_number.h"

namespace convert::v4 {
namespace {

constexpr std::u16string_view kNone = u"設定なし";
constexpr std::u16string_view kLimitHint = u"統計を集計する時、このリストで指定した値以上の統計値を集計しません。";
constexpr std::u16string_view kRecount = u"集計限度値を指定して再集計";
constexpr std::u16string_view kRecountHint = u"設定した限度値で、この統計を再集計します。";
constexpr std::u16string_view kResetNote =
    u"注意:　集計した統計が信頼できない場合は、集計結果をリセットすることを推奨します。";

// The wording of one row. The views point at string literals, and `items` leaves out kNone, which
// LayOut puts first in each box.
struct RowText {
  std::u16string_view caption;
  std::vector<std::u16string_view> items;
  std::u16string_view range, description;
};

// Must stay above kRows: globals of one source file are initialised in order of definition, and
// kRows copies this vector while it is being built.
const std::vector<std::u16string_view> kPersonItems = {u"50", u"30", u"20", u"10", u"5"};

// Indexed by StatisticsKind, so the entries have to follow the enum: entry 4, for example, is
// kYearlyGeneral. A swapped pair would still compile but describe the wrong value and limit.
const RowText kRows[kStatisticsKinds] = {
    {u"本の貸出統計最大値：", {u"30", u"20", u"10", u"5"}, u"通常は、0 ～ 40", u"ある本が年度内のある月に貸出される回数"},
    {u"毎日の貸出数最大値（一般全体）：", {u"30", u"20", u"10", u"5"}, u"通常は、0 ～ 10",
     u"一般利用者全体が、1日に借りる本の分類別の冊数合計"},
    {u"毎日の貸出数最大値（職員全体）：", {u"100", u"50", u"30", u"20", u"10", u"5"}, u"通常は、0 ～ 20",
     u"職員全体が、1日に借りる本の分類別の冊数合計"},
    {u"毎日の貸出数最大値（生徒全体）：", {u"200", u"100", u"50", u"30", u"20", u"10", u"5"}, u"通常は、0 ～ 50",
     u"生徒全体が、1日に借りる本の分類別・学年別・組別の冊数合計"},
    {u"個人の年度内貸出数（一般）：", kPersonItems, u"通常は、0 ～ 10",
     u"一般利用者個人（一人）が1年間に借りる本の月毎の冊数合計"},
    {u"個人の年度内貸出数（職員）：", kPersonItems, u"通常は、0 ～ 20", u"職員個人（一人）が1年間に借りる本の月毎の冊数合計"},
    {u"個人の年度内貸出数（生徒）：", kPersonItems, u"通常は、0 ～ 30", u"生徒個人（一人）が1年間に借りる本の月毎の冊数合計"},
    {u"個人の貸出残数（一般）：", kPersonItems, u"通常は、0 ～ 5",
     u"一般利用者個人（一人）の、貸出中（未返却）の本の冊合計数"},
    {u"個人の貸出残数（職員）：", kPersonItems, u"通常は、0 ～ 30", u"職員個人（一人）の、貸出中（未返却）の本の冊合計数"},
    {u"個人の貸出残数（生徒）：", {u"50", u"30", u"20", u"10"}, u"通常は、0 ～ 20",
     u"生徒個人（一人）の、貸出中（未返却）の本の冊合計数"},
};

void Hinted(ui::Control& c, std::u16string_view hint) {
  c.SetHint(std::u16string(hint));
  c.SetShowHint(true);
}

}  // namespace

// Both arrays go by StatisticsKind: kDailyStaff is 2, which gives Lktk_max2 and CBoverktkT. They
// point into this very object, so the panel has to stay where it was constructed.
StatisticsPanel::StatisticsPanel(ui::Container* form)
    : Pkasikekka(form, u"Pkasikekka"),
      values_{&Lttk_max,     &Lktk_max,     &Lktk_max2,    &Lktk_max3,    &LkozinNE_max,
              &LkozinNT_max, &LkozinNS_max, &LkozinZE_max, &LkozinZT_max, &LkozinZS_max},
      limits_{&CBoverttk, &CBoverktkE, &CBoverktkT, &CBoverktkS, &CBkozinNE,
              &CBkozinNT, &CBkozinNS,  &CBkozinZE,  &CBkozinZT,  &CBkozinZS} {}

std::vector<StatisticsKind> StatisticsPanel::KindsOf(int32_t part) {
  using K = StatisticsKind;
  // kAllParts and numbers outside 1 to 4 give an empty list, not all ten kinds.
  switch (part) {
    case kBookPart: return {K::kBook};
    case kDailyPart: return {K::kDailyGeneral, K::kDailyStaff, K::kDailyStudents};
    case kYearlyPart: return {K::kYearlyGeneral, K::kYearlyStaff, K::kYearlyStudents};
    case kOutstandingPart: return {K::kOutstandingGeneral, K::kOutstandingStaff, K::kOutstandingStudents};
    default: return {};
  }
}

// Meant for a single call: a second one would create the row labels again and append them to
// `texts`.
void StatisticsPanel::LayOut(int top) {
  Pkasikekka.SetBounds(16, top, 952, 470);
  Pkasikekka.SetVisible(false);
  Lkasikekkahead.SetCaption(u"◆貸出統計値の確認");
  Lkasikekkahead.SetFontBold(true);
  Lkasikekkahead.SetBounds(8, 8, 600, 18);
  LclosePktoukei.SetCaption(u"このパネルを閉じる");
  LclosePktoukei.SetLinkLook(true);
  LclosePktoukei.SetBounds(800, 8, 140, 18);
  Lkasikekkanote.SetCaption(
      u"通常想定できないような大きな統計値が集計される場合は、V4貸出統計に問題があると思われます。"
      u"集計限度値を指定して再集計すると、設定値よりも大きな統計値を除外して集計します。");
  Lkasikekkanote.SetWordWrap(true);
  Lkasikekkanote.SetAutoSize(false);
  Lkasikekkanote.SetBounds(8, 30, 936, 36);

  struct Group {
    ui::Label* link;
    ui::Button* reset;
    std::u16string_view resetHint;
    bool note;
  };
  // In part order, because the loop below takes group g as part g + 1.
  const Group groups[] = {
      {&Lkasibook, &BresetKT1, u"貸出統計のうち、「月毎の本の貸出統計」の統計値を全て 0 にリセットします。", true},
      {&Lkasidaynum, &BresetKT2, u"貸出統計のうち、「毎日の分類・組別貸出統計」の統計値を全て 0 にリセットします。", true},
      {&LkasikozinN, &BresetKT3, u"貸出統計のうち、「個人の貸出数統計」の統計値を全て 0 にリセットします。", false},
      {&LkasikozinZ, &BresetKT4, u"貸出統計のうち、「個人の貸出残数」を全て 0 にリセットします。", false}};
  // These labels have no member of their own, so `texts` owns them. It is declared after
  // Pkasikekka and is therefore destroyed before the parent panel.
  auto text = [this](std::u16string name, std::u16string_view caption, int x, int y, int w) {
    auto l = std::make_unique<ui::Label>(&Pkasikekka, std::move(name));
    l->SetCaption(caption);
    l->SetAutoSize(false);
    l->SetBounds(x, y, w, 18);
    texts.push_back(std::move(l));
  };
  // Each group takes 28 for its head, 24 per kind and a gap of 4. The groups thus start at 74,
  // 130, 234 and 338 and end at 442, within the panel's height of 470; added rows need a taller
  // panel.
  int y = 74;
  for (int g = 0; g < 4; ++g) {
    const Group& group = groups[g];
    group.link->SetCaption(kRecount);
    group.link->SetLinkLook(true);
    group.link->SetBounds(8, y + 4, 200, 18);
    Hinted(*group.link, kRecountHint);
    group.reset->SetCaption(u"統計をリセット");
    group.reset->SetBounds(216, y, 120, 24);
    Hinted(*group.reset, group.resetHint);
    if (group.note) text(group.reset->Name() + u"note", kResetNote, 344, y + 4, 600);
    y += 28;
    for (StatisticsKind k : KindsOf(g + 1)) {
      const RowText& r = kRows[static_cast<size_t>(k)];
      ui::Label& value = Value(k);
      const std::u16string name = value.Name();
      // The value label's name is the stem for the row's texts, as in Lttk_maxtitle, which keeps
      // the names distinct between rows.
      text(name + u"title", r.caption, 16, y + 3, 236);
      value.SetCaption(u"0");
      value.SetAutoSize(false);
      value.SetBounds(256, y + 3, 50, 18);
      ui::ComboBox& limit = Limit(k);
      std::vector<std::u16string> items{std::u16string(kNone)};
      for (std::u16string_view item : r.items) items.emplace_back(item);
      limit.SetItems(std::move(items));
      limit.SetText(kNone);
      limit.SetBounds(310, y, 96, 22);
      Hinted(limit, kLimitHint);
      text(name + u"range", r.range, 414, y + 3, 120);
      text(name + u"text", r.description, 540, y + 3, 404);
      y += 24;
    }
    y += 4;
  }
}

int32_t LimitOf(std::u16string_view text) { return text::ToIntC(text); }

}  // namespace convert::v4

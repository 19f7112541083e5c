/*
 * Runs the page that lists other schools' copies of a book and sends a borrow request to one of
 * them. SearchOtherSchools keeps the book and the own school in book_ and own_, which a region
 * change and the request text use again. A request goes through fixed steps: the password opens
 * the panel Pirai, a click on a grid row stores target_ and enables Birai, and Birai sends the
 * text. The grid serves two purposes: columns 0 to 5 show copies and columns 6 to 9 hold the
 * group's school list.
 */
#include "search/skensaku/other_schools_page.h"

#include <utility>

#include "platform/proc/clock.h"
#include "platform/text/c_number.h"
#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include "search/skensaku/other_schools.h"

namespace search::skensaku {

namespace {

// Gives every label the same height of 18. The position counts from the label's own parent, the
// page or one of the two panels.
void Place(ui::Label& l, std::u16string_view caption, int x, int y, int w) {
  l.SetCaption(caption);
  l.SetBounds(x, y, w, 18);
}

}  // namespace

// The region box and the grid are handed in, while the other controls are created here under the
// page or a panel. Members are constructed in the order the class declares them, so Ppass and
// Pirai must be declared before the controls that take them as parent.
OtherSchoolsPage::OtherSchoolsPage(ui::Container& page, ui::ComboBox& regions, ui::StringGrid& grid,
                                   SharingSource sharing)
    : CBtiiki(regions),
      Ltiiki(&page, u"Ltiiki"),
      Lwebmode(&page, u"Lwebmode"),
      LwebTitle(&page, u"LwebTitle"),
      LwebZenkoku(&page, u"LwebZenkoku"),
      LwebIsbn(&page, u"LwebIsbn"),
      LwebSyosiID(&page, u"LwebSyosiID"),
      Lcol0(&page, u"Lcol0"),
      Lcol1(&page, u"Lcol1"),
      Lcol2(&page, u"Lcol2"),
      Lcol3(&page, u"Lcol3"),
      Lcol4(&page, u"Lcol4"),
      SGdata(grid),
      Lnote1(&page, u"Lnote1"),
      Lnote2(&page, u"Lnote2"),
      Lnote3(&page, u"Lnote3"),
      Lnote4(&page, u"Lnote4"),
      Bkanrimode(&page, u"Bkanrimode"),
      Ppass(&page, u"Ppass"),
      LpassTitle(&Ppass, u"LpassTitle"),
      LpassCaption(&Ppass, u"LpassCaption"),
      Ewebuserpass(&Ppass, u"Ewebuserpass"),
      LwebPenter(&Ppass, u"LwebPenter"),
      LwebPcan(&Ppass, u"LwebPcan"),
      Pirai(&page, u"Pirai"),
      LiraiQuestion(&Pirai, u"LiraiQuestion"),
      LiraiKan(&Pirai, u"LiraiKan"),
      LiraiTitle(&Pirai, u"LiraiTitle"),
      LiraiZn(&Pirai, u"LiraiZn"),
      LiraiZenkoku(&Pirai, u"LiraiZenkoku"),
      LiraiIsbn(&Pirai, u"LiraiIsbn"),
      LiraiText(&Pirai, u"LiraiText"),
      Mirai(&Pirai, u"Mirai"),
      Birai(&Pirai, u"Birai"),
      Bcan(&Pirai, u"Bcan"),
      LclosePirai(&Pirai, u"LclosePirai"),
      page_(page),
      sharing_(std::move(sharing)) {
  // The handlers set in Build capture this, also on the region box and grid that were handed in,
  // so this object has to stay at its address while those controls can still raise events.
  Build();
}

void OtherSchoolsPage::Build() {
  // The choice: all regions until the group's list is loaded.
  CBtiiki.SetStyle(ui::ComboStyle::kDropDownList);
  CBtiiki.SetItems(std::vector<std::u16string>{std::u16string(kAllRegionsText)});
  // Chosen before OnChange is set, so this first selection cannot reach CBtiikiChange and search
  // without a book.
  CBtiiki.SetItemIndex(0);
  CBtiiki.OnChange = [this] { CBtiikiChange(); };
  Place(Ltiiki, u"", 300, 8, 220);
  Place(Lwebmode, u"", 530, 8, 230);
  Place(LwebTitle, u"", 300, 30, 450);
  Place(LwebZenkoku, u"", 300, 48, 110);
  Place(LwebIsbn, u"", 420, 48, 130);
  Place(LwebSyosiID, u"", 560, 48, 110);
  // Column headings above the grid's visible columns.
  const int x = SGdata.Left(), y = SGdata.Top() - 16;
  // Each heading starts where the widths before it end: 47, then 47 + 151 = 198, then 198 + 69 =
  // 267, then 267 + 53 = 320. Changing one width moves all headings after it.
  Place(Lcol0, u"学校番号：", x, y, 47);
  Place(Lcol1, u"館　名：", x + 47, y, 151);
  Place(Lcol2, u"登録番号：", x + 198, y, 69);
  Place(Lcol3, u"状態：", x + 267, y, 53);
  Place(Lcol4, u"地域：", x + 320, y, 60);

  // Rows start at 0: no fixed row, and the first click is a change.
  SGdata.SetColCount(10);
  // One row per entry of the school table, as columns 6 to 9 store entry r in row r.
  SGdata.SetRowCount(kSchoolRows);
  SGdata.SetFixedCols(0);
  SGdata.SetFixedRows(0);
  SGdata.SetRow(0);
  SGdata.SetRowSelect(true);
  SGdata.OnClick = [this] { SGdataClick(); };

  // The notes below the grid, the panels to its right.
  const int below = SGdata.Top() + SGdata.Height() + 4, right = SGdata.Left() + SGdata.Width() + 10;
  Place(Lnote1, u"* 付きは自館の資料です。", x, below, 386);
  Place(Lnote2, u"他館の「貸出可能」資料は、借受依頼メッセージを送信することができます。", x, below + 20, 600);
  Place(Lnote3, u"最初に管理モードにログインして下さい。その後で、左の所蔵項一覧から、借受を依頼する館をクリックして下さい。",
        x, below + 40, 740);
  Place(Lnote4, u"借受依頼は、メッセージ以外の方法(電話など）で行ってもかまいません。", x, below + 60, 600);
  Bkanrimode.SetCaption(u"管理モード");
  Bkanrimode.SetBounds(right + 236, below - 2, 100, 26);
  Bkanrimode.OnClick = [this] { BkanrimodeClick(); };

  Ppass.SetVisible(false);
  // Ppass and Pirai start at the same corner and would overlap; EwebuserpassEnter shows one and
  // hides the other.
  Ppass.SetBounds(right, SGdata.Top(), 336, 100);
  Place(LpassTitle, u"借受メッセージ送信許可", 10, 8, 300);
  Place(LpassCaption, u"パスワード：", 10, 40, 80);
  Ewebuserpass.SetBounds(92, 36, 140, 24);
  Ewebuserpass.SetPasswordChar(u'*');
  Ewebuserpass.OnKeyPress = [this](char16_t& key) {
    if (key != 13) return;
    // Clearing the key, which is passed by reference, marks the Enter as used up before the
    // password is tested.
    key = 0;
    EwebuserpassEnter();
  };
  Place(LwebPenter, u"エンター", 242, 40, 40);
  LwebPenter.SetLinkLook(true);
  LwebPenter.OnClick = [this] { EwebuserpassEnter(); };
  Place(LwebPcan, u"キャンセル", 242, 70, 60);
  LwebPcan.SetLinkLook(true);
  LwebPcan.OnClick = [this] { LwebPcanClick(); };

  Pirai.SetVisible(false);
  Pirai.SetBounds(right, SGdata.Top(), 336, 286);
  Place(LiraiQuestion, u"この資料の借り受けを、Webから依頼しますか？", 8, 6, 320);
  Place(LiraiKan, u"借受館：", 8, 28, 320);
  Place(LiraiTitle, u"資料名：", 8, 48, 320);
  Place(LiraiZn, u"登録番号：", 8, 68, 320);
  Place(LiraiZenkoku, u"全国書誌番号：", 8, 88, 320);
  Place(LiraiIsbn, u"ＩＳＢＮ：", 8, 108, 320);
  Place(LiraiText, u"依頼文：", 8, 128, 320);
  Mirai.SetBounds(8, 146, 320, 90);
  Mirai.SetHint(u"依頼の文面を編集して下さい。");
  Birai.SetCaption(u"依頼する");
  Birai.SetHint(u"依頼校に対して、借受の為のメッセージを送信します。");
  Birai.SetBounds(8, 244, 100, 26);
  // Stays disabled until SGdataClick has accepted a school, so a request cannot be sent with an
  // empty target.
  Birai.SetEnabled(false);
  Birai.OnClick = [this] { BiraiClick(); };
  Bcan.SetCaption(u"取り消し");
  Bcan.SetHint(u"メッセージ送信を中止します。");
  Bcan.SetBounds(116, 244, 100, 26);
  Bcan.OnClick = [this] { BcanClick(); };
  Place(LclosePirai, u"このパネルを閉じる", 224, 250, 110);
  LclosePirai.SetLinkLook(true);
  LclosePirai.OnClick = [this] { LclosePiraiClick(); };
}

// Brings the region choice, the mode texts and the school columns in line with the current sharing
// state. It leaves columns 0 to 5 alone and starts no search itself.
void OtherSchoolsPage::ShowSharingLists() {
  const SharingState& sharing = Sharing();
  // "All regions" stays item 0, so region i of the list becomes item i + 1. A selectedRegion of 2
  // selects item 3, and a negative one falls back to item 0.
  std::vector<std::u16string> items{std::u16string(kAllRegionsText)};
  items.insert(items.end(), sharing.regions.begin(), sharing.regions.end());
  CBtiiki.SetItems(std::move(items));
  // The first search shows the own region; all regions stay a choice away.
  CBtiiki.SetItemIndex(sharing.selectedRegion >= 0 ? sharing.selectedRegion + 1 : 0);
  Lwebmode.SetCaption(SharingModeText(sharing));
  Ltiiki.SetCaption(OwnRegionText(sharing));
  SGdata.BeginUpdate();
  // The school in columns 6 to 9 has nothing to do with the copy shown in the same row; the two
  // halves only share the grid.
  for (int r = 0; r < kSchoolRows; ++r) {
    const SchoolEntry& e = sharing.schools[r];
    SGdata.SetCell(6, r, e.number);
    SGdata.SetCell(7, r, e.name);
    SGdata.SetCell(8, r, e.regionCode);
    SGdata.SetCell(9, r, e.regionName);
  }
  SGdata.EndUpdate();
}

void OtherSchoolsPage::ClearOtherSchoolsGrid() {
  SGdata.BeginUpdate();
  for (int r = 0; r < kSchoolRows; ++r) {
    // Stops at column 5, because blanking columns 6 to 9 would lose the school list until
    // ShowSharingLists runs again.
    for (int c = 0; c <= 5; ++c) SGdata.SetCell(c, r, {});
  }
  SGdata.EndUpdate();
}

// Writes only the rows it is given and does not blank the ones below, so ClearOtherSchoolsGrid has
// to run first. Rows are copies, not schools, and can outnumber the grid's rows; the surplus is
// dropped.
void OtherSchoolsPage::ShowRows(const std::vector<HoldingRow>& rows) {
  SGdata.BeginUpdate();
  for (size_t r = 0; r < rows.size() && r < static_cast<size_t>(kSchoolRows); ++r) {
    for (int c = 0; c < 6; ++c) SGdata.SetCell(c, static_cast<int>(r), rows[r][c]);
  }
  SGdata.EndUpdate();
}

void OtherSchoolsPage::SearchOtherSchools(const BookOnView& book, const OwnSchool& own) {
  book_ = book;
  own_ = own;
  // Cleared before the test for missing numbers, so a book without any does not leave the previous
  // book's copies on view.
  ClearOtherSchoolsGrid();
  const int32_t filter = RegionFilterOf(CBtiiki.Text());
  LwebTitle.SetCaption(book.title);
  LwebZenkoku.SetCaption(book.nbn);
  LwebIsbn.SetCaption(book.isbn);
  LwebSyosiID.SetCaption(book.bookId);
  LiraiTitle.SetCaption(u"資料名：" + book.title);
  LiraiZenkoku.SetCaption(u"全国書誌番号：" + book.nbn);
  LiraiIsbn.SetCaption(u"ＩＳＢＮ：" + book.isbn);
  LiraiZn.SetCaption(u"登録番号：");
  ui::Application& app = page_.ContainerForm().App();
  // This tests the texts as entered, not the keys made from them. A book whose only number is
  // malformed passes here, gets three empty keys, fetches nothing and shows an empty grid without
  // this message.
  if (book.nbn.empty() && book.isbn.empty() && book.bookId.empty()) {
    app.ShowMessage(kNeedKeysMessage);
    return;
  }
  // Created after the message above, so the busy cursor covers only the fetching and listing.
  ui::BusyCursor busy(app);
  const HoldingKeys keys = HoldingKeysOf(book.bookId, book.isbn, book.nbn);
  text::StringList LBsyozou;
  const SharingState& sharing = Sharing();
  if (!keys.Empty()) FetchSharedHoldings(sharing, keys, LBsyozou);
  ShowRows(BuildHoldingRows(LBsyozou, keys, sharing, text::ToIntC(own.number), filter));
}

// Passes the remembered book and school back in by reference, so the search assigns them to
// themselves and then reads the newly chosen region.
void OtherSchoolsPage::CBtiikiChange() { SearchOtherSchools(book_, own_); }

// Clicks alternate by passShownNext_, not by what is visible: one opens the password panel with an
// empty field, the next hides the request panel.
void OtherSchoolsPage::BkanrimodeClick() {
  if (passShownNext_) {
    Ppass.SetVisible(true);
    Ewebuserpass.SetText(u"");
    Ewebuserpass.SetFocus();
  } else {
    Pirai.SetVisible(false);
  }
  passShownNext_ = !passShownNext_;
}

// A refused password returns without a message and leaves the panel open for another try.
void OtherSchoolsPage::EwebuserpassEnter() {
  if (!BorrowPasswordAccepted(Sharing().borrowRequestPassword, Ewebuserpass.Text())) return;
  Pirai.SetVisible(true);
  Ppass.SetVisible(false);
}

void OtherSchoolsPage::SGdataClick() {
  // An open request panel is the sign that the password was accepted; until then a click on a row
  // only selects it.
  if (!Pirai.Visible()) return;
  const int row = SGdata.Row();
  HoldingRow cells;
  // The copy is read back from the grid, so columns 0 to 5 must keep the field order of
  // HoldingRow, including the "*" in front of the own school's number.
  for (int c = 0; c < 6; ++c) cells[c] = SGdata.Cell(c, row);
  BorrowTarget target;
  const SchoolChoice choice = ChooseLendingSchool(Sharing(), cells, target);
  if (choice != SchoolChoice::kReady) {
    // A choice can be refused without a text, and then nothing is shown. Either way the earlier
    // target and request text stay as they were.
    if (std::u16string_view message = ChoiceMessage(choice); !message.empty()) {
      page_.ContainerForm().App().ShowMessage(message);
    }
    return;
  }
  // Kept for BiraiClick, which sends to this target and not to the row selected at that moment.
  target_ = target;
  LiraiKan.SetCaption(u"借受館：" + target.school + u"：" + target.name);
  LiraiZn.SetCaption(u"登録番号：" + target.registrationNumber);
  text::StringList lines;
  for (std::u16string& l : BorrowRequestLines(own_.name, target.name, book_.title, target.registrationNumber, own_.today))
    lines.Add(std::move(l));
  // This is a draft that replaces earlier edits; the user can change it before sending.
  Mirai.SetLines(lines);
  Birai.SetEnabled(true);
  page_.ContainerForm().SetActiveControl(&Mirai);
}

// Forgets the chosen school and the text but keeps the book's title and numbers on the panel, as
// the book on view has not changed. Birai stays off until another row is accepted.
void OtherSchoolsPage::ClearRequest() {
  Mirai.Clear();
  LiraiKan.SetCaption(u"借受館：");
  LiraiZn.SetCaption(u"登録番号：");
  Birai.SetEnabled(false);
  target_ = BorrowTarget{};
}

void OtherSchoolsPage::BiraiClick() {
  ui::Application& app = page_.ContainerForm().App();
  SendResult result;
  {
    // The inner block ends the busy cursor before the messages are shown.
    ui::BusyCursor busy(app);
    // Sends the lines as they stand in Mirai, including the user's edits, with the time of the
    // click.
    result = SendBorrowRequest(Sharing(), target_, own_.number, Mirai.Lines(), proc::TheClock().Now());
  }
  // Messages appear for success and failure alike. If the request was not sent, the target and
  // text remain, so Birai can be pressed again.
  for (std::u16string_view message : SendMessages(result)) app.ShowMessage(message);
  // A sent request is cleared even when its copy failed, so it is not sent twice.
  if (result.code != kRequestSent) return;
  ClearRequest();
  Pirai.SetVisible(false);
}

// The panel stays open, so another school can be chosen without entering the password again.
void OtherSchoolsPage::BcanClick() { ClearRequest(); }

}  // namespace search::skensaku

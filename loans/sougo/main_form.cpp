// The desk's start, activation and close, and the handlers of its list, its
// entry panel, its lending panel and its prints. The layout is
// main_form_layout.cpp.
#include "loans/sougo/main_form.h"

#include <algorithm>

#include "loans/circulation/ndl_lookup.h"
#include "loans/circulation/on_loan_file.h"
#include "loans/circulation/identifiers.h"
#include "loans/sougo/command_line.h"
#include "loans/sougo/form_layout.h"
#include "loans/sougo/lending.h"
#include "loans/sougo/print_data.h"
#include "platform/fs/drive_map.h"
#include "platform/fs/durability.h"
#include "platform/fs/files.h"
#include "platform/proc/clock.h"
#include "platform/proc/command_line.h"
#include "platform/shell/open.h"
#include "platform/text/c_number.h"
#include "platform/text/string_list.h"
#include "runtime/web/build_check.h"
#include "runtime/frame/form_resize.h"
#include "runtime/frame/launch.h"
#include "runtime/prints/print_output.h"
#include "runtime/prints/print_start.h"
#include "runtime/files/result.h"
#include "platform/text/search.h"

namespace loans::sougo {
namespace {

// Headings of columns 0 to 9. FormActivate gives the columns from 10 on a blank heading; columns
// 10 and 11 carry the borrower's id and text of an entry on loan.
const char16_t* const kHeadings[] = {u"受入番号", u"受入年月日", u"資料番号", u"JAN・ISBN", u"タイトル",
                                     u"分類番号", u"貸出校",     u"借受期限", u"返却期限",  u"貸出"};

const runtime::LogRecord kSchoolCallRecord{0, u"108", u"004", u"Bibriumメニューコール", u"bx41school.exe 14 so"};

}  // namespace

// The date as one number: 7 March 2024 gives 20240000 + 300 + 7 = 20240307. Divided by 100 it is
// the month, 202403, which is how pathsMonth_ is kept.
int32_t Today() {
  const text::DateTime t = proc::TheClock().Now();
  return t.year * 10000 + t.month * 100 + t.day;
}

// ---- start, activation, close -------------------------------------------------

void TMainForm::FormCreate() {
  const std::vector<std::u16string> arguments = proc::Arguments();
  const LoanDeskCommandLine line = ParseLoanDeskCommandLine(arguments);
  state_.mode = line.mode;
  state_.userId = line.userId;
  state_.barcode = line.barcode;
  // The skeleton checks the menu number and writes the start record with
  // the mode the desk runs in.
  if (!Skeleton().BeginStartUp(*this, StartRecordArguments(arguments, state_.mode))) return;
  // OwnStartUp may hand over to the school settings and end the application, so the rest of the
  // start waits for the test after it.
  OwnStartUp();
  if (App().Terminated()) return;
  Skeleton().FinishStartUp(*this);
}

void TMainForm::StartStep(StartHook hook) {
  if (hook != StartHook::kBeforeLog) return;
  // The size before any gesture can change it; FormGesture passes it to ShrinkWindow.
  state_.createdWidth = Width();
  state_.createdHeight = Height();
  // The working folders, each only where its parent is there.
  for (std::u16string_view folder : {u"C:\\BX4FPTMP", u"C:\\BX41LENV", u"C:\\BX41LENV\\BXZ", u"\\BXDAT\\ZLDATA41",
                                     u"\\BXGYO\\相互41", u"\\BXGYO\\KASIDASI", u"\\BXGYO\\KASIDASI\\相互41"}) {
    const std::u16string path(folder);
    const size_t cut = path.rfind(u'\\');
    const std::u16string parent = path.substr(0, cut);
    if (fs::DirectoryExists(path)) continue;
    // A parent of two characters is a bare drive such as "C:" and is not tested. The list names a
    // parent before its child, so C:\BX41LENV\BXZ can be made in the same pass as C:\BX41LENV,
    // while \BXGYO\KASIDASI is left out when \BXGYO is absent.
    if (parent.size() > 2 && !fs::DirectoryExists(parent)) continue;
    fs::CreateDirectories(path);
  }
  const int32_t today = Today();
  paths_ = BuildCirculationPaths(today);
  // The month these paths belong to. CurrentPaths compares it with today's and builds them again
  // when it differs.
  pathsMonth_ = today / 100;
}

void TMainForm::OwnStartUp() {
  const runtime::SettingsValues& v = Skeleton().Values();
  state_.terminalNumber = v.TerminalNumber;
  state_.touch = v.TouchMode;
  state_.spreadsheetKind = v.SpreadsheetKind;
  state_.exclusiveMode = v.ExclusiveMode;
  state_.lockWaitSeconds = v.LockWaitSeconds;
  state_.webOff = v.WebCommunicationDisabled;
  state_.autoUpdateOff = v.AutoUpdateOff;
  state_.manualLocal = v.ManualIsLocal;
  // The school reader has filled Lschlnum, Lschlname and Lschool (its tag the number).
  if (!Lschlnum.Caption().empty() || !Lschlname.Caption().empty()) {
    // EbookbarEnter compares a barcode's school with this number to refuse the school's own items.
    state_.ownSchool = Lschool.Caption();
    state_.ownSchoolNumber = Lschool.Tag();
  }
  if (!fs::FileExists(kPartnerSchoolFile)) {
    App().ShowMessage(kGroupMissingMessage);
    App().ShowMessage(kGroupConversionMessage);
    if (const runtime::CommandLineRow* row = runtime::FindCommandLine(u"bx41sougo", u"group-missing")) {
      // Returns only when the school settings could not replace this program.
      Skeleton().Launch(*this, *row, {}, &kSchoolCallRecord);
      Skeleton().ReEnter();
    }
  }
  // Runs even if the file is still missing; the partner box is then empty.
  LoadPartnerSchools();
  ClearEntryPanel();
  LoadBorrowedList();
  // Comes after LoadBorrowedList because the next number is worked out from the list in memory.
  ShowNextAcceptNumber();
}

void TMainForm::FormActivate() {
  for (int c = 0; c < kGridColumns; ++c) SGdata.SetCell(c, 0, c < 10 ? kHeadings[c] : u"");
  if (!state_.webOff) Lidhttp.SetCaption(u"◆");
  Image1.SetVisible(state_.touch == 1);
  // An entry being updated keeps its own date through an activation; otherwise the panel goes back
  // to today.
  if (!UpdateMode()) SetTodayInPanel();
  UserAndItemSteps();
  Skeleton().Activate(*this);
}

// Leaves two results behind: heldUser_ becomes the normalised id of the field, and borrower_
// receives the record. The callers use borrower_ only after a 0.
int TMainForm::ReadHeldUser() {
  heldUser_ = NormaliseUserId(Euserid.Text());
  return ReadBorrowerForLoan(UserKindOf(heldUser_), heldUser_, borrower_);
}

// Brings the user and item of the command line into the panels. Mode 0 works through the grid
// selection, mode 1 prepares a lend and the remaining case a return. It runs again at every
// activation, so steps that must happen once need their own guard.
void TMainForm::UserAndItemSteps() {
  if (heldUser_.empty() && !state_.userId.empty()) heldUser_ = state_.userId;
  if (!heldUser_.empty()) {
    Pkasi.SetVisible(true);
    Euserid.SetText(heldUser_);
    const int rc = ReadHeldUser();
    if (state_.mode == 1 && rc == 0) Luserinfo.SetCaption(UserText(UserKindOf(heldUser_), borrower_));
    if (state_.mode == 2) {
      // A return does not need the shown id while the on-loan file has its ten lines:
      // BorrowerOfReturn takes the borrower from there.
      Euserid.SetText(u"");
      Luserinfo.SetCaption(u"");
    }
  }
  bool found = false;
  bool onLoan = false;
  // In mode 0 the item of the command line is selected once. Without commandItemSelected_, each
  // activation would jump back to it over the row the operator has chosen since.
  if (!state_.barcode.empty() && !(state_.mode == 0 && commandItemSelected_)) {
    const int row = FindRowByBarcode(state_.list, state_.barcode, &onLoan);
    if (row > 0) {
      SGdata.SetRow(row);
      SelectBorrowedRow(row);
      found = true;
    }
  }
  if (state_.mode == 0) {
    if (found) {
      commandItemSelected_ = true;
      // The selection empties the user field for an entry not on loan; the
      // id of the command line stays, ready for its lend.
      if (!selectedOnLoan_ && !heldUser_.empty() && Euserid.Enabled() && Euserid.Text().empty()) {
        Euserid.SetText(heldUser_);
        // Called directly so that the borrower is read and the lend button enabled, as after
        // typing the id.
        EuseridKeyPress();
      }
    }
    // The lending panel keeps the focus it was given.
    if (!Pkasi.Visible()) Ebookbar.SetFocus();
    return;
  }
  // The counter modes return the entry found here, not a grid selection.
  selectedOnLoan_ = found && onLoan;
  Pkasi.SetVisible(true);
  if (state_.mode == 1) {
    BkasiOK.SetEnabled(true);
    CBprint2.SetEnabled(true);
    BhenOK.SetEnabled(false);
    CBdelsumi.SetEnabled(false);
    BkasiOK.SetFocus();
    // The buttons were just set for a lend; an item already out turns them round, so that the same
    // window can take its return.
    if (selectedOnLoan_) {
      App().ShowMessage(kAlreadyOnLoanMessage);
      BkasiOK.SetEnabled(false);
      CBprint2.SetEnabled(false);
      BhenOK.SetEnabled(true);
      CBdelsumi.SetChecked(false);
      CBdelsumi.SetEnabled(true);
      BhenOK.SetFocus();
    }
  } else {
    BkasiOK.SetEnabled(false);
    CBprint2.SetEnabled(false);
    BhenOK.SetEnabled(true);
    CBdelsumi.SetChecked(false);
    CBdelsumi.SetEnabled(true);
    if (selectedOnLoan_) {
      BhenOK.SetFocus();
    } else if (found) {
      App().ShowMessage(kNotYetLentMessage);
      BhenOK.SetEnabled(false);
      CBdelsumi.SetEnabled(false);
    }
  }
  if (!found) App().ShowMessage(kChooseEntryMessage);
}

void TMainForm::SetTodayInPanel() {
  const int32_t today = Today();
  Eukedate.SetText(text::IntToText(today));
  // Splits the date number again: 20240307 / 10000 is 2024, 202403 % 100 is 3, and 20240307 % 100
  // is 7.
  CALdate.SetDate({today / 10000, today / 100 % 100, today % 100});
}

void TMainForm::FormGesture(int id, bool& handled) {
  // Taken as handled from the outset; only the default case, an unknown gesture, gives it back.
  handled = true;
  const WindowBox box{Left(), Top(), Width(), Height()};
  switch (id) {
    case ui::kGestureCheck:
    case ui::kGestureChevronDown: Close(); break;
    case ui::kGestureRight: SGdata.SetLeftCol(std::min(SGdata.LeftCol() + 10, 9)); break;
    case ui::kGestureLeft: SGdata.SetLeftCol(std::max(SGdata.LeftCol() - 10, 0)); break;
    // Both ends are held: from row 985 a step down gives min(995, 989) = 989, and from row 5 a
    // step up gives max(-5, 1) = 1, since row 0 holds the headings.
    case ui::kGestureDown: SGdata.SetTopRow(std::min(SGdata.TopRow() + 10, 989)); break;
    case ui::kGestureUp: SGdata.SetTopRow(std::max(SGdata.TopRow() - 10, 1)); break;
    case ui::kGestureSemiCircleRight: {
      const WindowBox b = GrowWindow(box);
      SetBounds(b.left, b.top, b.width, b.height);
      break;
    }
    case ui::kGestureSemiCircleLeft: {
      const WindowBox b = ShrinkWindow(box, state_.createdWidth, state_.createdHeight);
      SetBounds(b.left, b.top, b.width, b.height);
      break;
    }
    default: handled = false;
  }
}

void TMainForm::BgroupClick() {
  App().ShowMessage(kGroupEditMessage);
  if (const runtime::CommandLineRow* row = runtime::FindCommandLine(u"bx41sougo", u"edit-group"))
    Skeleton().Launch(*this, *row, {}, &kSchoolCallRecord);
  // Filled again from the file whether or not a launch took place, because the group may have been
  // edited; this also drops the box's selection.
  LoadPartnerSchools();
}

void TMainForm::LoadPartnerSchools() {
  text::StringList lines;
  std::string bytes;
  // A missing or unreadable file gives an empty box without a message.
  if (fs::FileExists(kPartnerSchoolFile) && fs::ReadFile(kPartnerSchoolFile, bytes) == 0) lines.LoadFromBytes(bytes);
  CBuser.SetItems(lines.Lines());
  CBuser.SetItemIndex(-1);
}

void TMainForm::LmacroClick() {
  const bool ods = state_.spreadsheetKind == 1;
  const std::u16string target =
      runtime::WebServerBase() + (ods ? u"/UpdateMenu/bx4fpsougo.ods" : u"/UpdateMenu/bx4fpsougo.xls");
  if (shell::Open(target, ods ? u"Open" : u"open") != 0)
    App().ShowMessage(std::u16string(runtime::kAddressNotOpenedMessage) + target);
}

void TMainForm::OpenManual() {
  const std::u16string target = state_.manualLocal ? std::u16string(u"\\BX41\\マニュアル\\BibriumV41・相互貸借.pdf")
                                                   : runtime::WebServerBase() + u"/Manual41/bx41sougo.pdf";
  if (shell::Open(target, state_.manualLocal ? u"open" : u"Open") != 0)
    App().ShowMessage(std::u16string(runtime::kAddressNotOpenedMessage) + target);
}

// ---- the list -----------------------------------------------------------------

int TMainForm::LoadBorrowedList() {
  // The grid and the counts are drawn after a failed load too, so they keep to what state_.list
  // holds; the code goes back to the caller.
  const int rc = LoadNumberedList(kBorrowedListFile, CBdelhyouzi.Checked(), state_.list);
  ShowGrid();
  ShowCounts();
  return rc;
}

void TMainForm::ShowGrid() {
  SGdata.BeginUpdate();
  const std::vector<std::u16string> empty(kGridColumns);
  // Grid row 1 shows rows[0], as row 0 is the heading. The loop runs to kListRows and not to the
  // list's end, because rows left over from a longer list have to be blanked.
  for (int r = 1; r <= kListRows; ++r) {
    const size_t i = static_cast<size_t>(r - 1);
    SGdata.SetRowCells(r, i < state_.list.rows.size() ? state_.list.rows[i] : empty);
  }
  SGdata.EndUpdate();
}

void TMainForm::ShowCounts() {
  Lukenum.SetCaption(text::IntToText(state_.list.activeShown));
  Ldelnum.SetCaption(text::IntToText(state_.list.deletedCount));
}

// Worked out from the list in memory, so it belongs after a load or save. The shown number is not
// reserved: a save may still answer kSaveNumberTaken.
void TMainForm::ShowNextAcceptNumber() { Lkariukenum.SetCaption(text::IntToText(NextAcceptNumber(state_.list))); }

// Loads a row into the entry panel and, in mode 0, sets the lending panel for it. Gives 0 for a
// loaded entry, -1 for no entry and -2 for a deleted one, whose fields are not loaded. The on-loan
// flag falls first in all cases, so a flag from the previous row cannot let a return through.
int TMainForm::SelectBorrowedRow(int row) {
  selectedOnLoan_ = false;
  const std::u16string number = SGdata.Cell(0, row);
  if (row < 1 || row > kListRows || number.empty()) return -1;
  if (IsDeletedField(number)) {
    BBdel.SetEnabled(false);
    Bdeltorikesi.SetEnabled(true);
    Bdelcan.SetEnabled(true);
    return -2;
  }
  // An entry on loan cannot be deleted.
  BBdel.SetEnabled(SGdata.Cell(9, row) != kOnLoanMark);
  Bdelcan.SetEnabled(true);
  Bdeltorikesi.SetEnabled(false);
  // The tag, the caption and selectedNumber_ together mark an update of an existing entry;
  // ClearEntryPanel puts all three back.
  Btouroku.SetTag(1);
  Btouroku.SetCaption(u"更新");
  selectedNumber_ = number;
  Lkariukenum.SetCaption(number);
  // The order is that of the columns: column 1 goes to Eukedate, column 2 to Ebookbar, column 8 to
  // Ehenkigen. A change to the line's columns must be made here as well, and kLineFields may not
  // exceed 9 with these eight fields.
  ui::Edit* fields[] = {&Eukedate, &Ebookbar, &Ejanbar, &Etitle, &Ebunrui, &Ekariukekou, &Ekarikigen, &Ehenkigen};
  for (int c = 1; c < kLineFields; ++c) fields[c - 1]->SetText(SGdata.Cell(c, row));
  const std::u16string& date = SGdata.Cell(1, row);
  const int32_t d = text::ToIntC(date);
  CALdate.SetDate({d / 10000, d / 100 % 100, d % 100});
  Btouroku.SetEnabled(true);
  Bcan.SetEnabled(true);
  BBprint.SetEnabled(true);
  Lukeirenum.SetCaption(number);
  // An incomplete entry does not open the lending panel here, and in mode 0 it is not offered for
  // a lend below.
  const bool complete = CheckEntryComplete() == 0;
  if (complete) Pkasi.SetVisible(true);
  // In the other modes UserAndItemSteps sets the flag and the buttons itself.
  if (state_.mode != 0) return 0;
  if (SGdata.Cell(9, row) == kOnLoanMark) {
    selectedOnLoan_ = true;
    // The borrower comes from the row and the field is locked, so the panel shows who has the item
    // until it is returned.
    Euserid.SetText(SGdata.Cell(10, row));
    Luserinfo.SetCaption(SGdata.Cell(11, row));
    BkasiOK.SetEnabled(false);
    Euserid.SetEnabled(false);
    BhenOK.SetEnabled(true);
  } else if (complete) {
    // No user yet: the lend button waits for EuseridKeyPress.
    BkasiOK.SetEnabled(false);
    BhenOK.SetEnabled(false);
    Euserid.SetEnabled(true);
    Euserid.SetText(u"");
    Luserinfo.SetCaption(u"");
    Euserid.SetFocus();
  }
  return 0;
}

// Deletes or restores the entry of a grid row. Gives -1 when the row has no entry, and -2 when the
// operator declines or the item is on loan. BhenOKClick calls it with ask false, and clears the
// panel itself afterwards.
int TMainForm::MarkBorrowedDeleted(int row, bool del, bool ask) {
  const std::u16string number = SGdata.Cell(0, row);
  if (row < 1 || row > kListRows || number.empty()) return -1;
  if (ask) {
    const bool yes = del ? AskYesNo(u"選択したデータを削除します、よろしいか？", u"削除の確認")
                         : AskYesNo(u"選択したデータを復帰します、よろしいか？", u"復帰の確認");
    if (!yes) return -2;
  }
  // Another terminal may have lent the item since the load.
  if (del && ReadOnLoanFile(SGdata.Cell(2, row)).exists) {
    App().ShowMessage(kOnLoanRefusedMessage);
    return -2;
  }
  // A deleted entry carries one mark character before its number. The change names the entry
  // without it, for a delete and a restore alike.
  const std::u16string plain = IsDeletedField(number) ? number.substr(1) : number;
  const ListChange change{del ? ListChange::Kind::kDelete : ListChange::Kind::kRestore, plain, {}};
  const int rc = SaveNumberedList(Skeleton().Services(), kBorrowedListFile, kBorrowedLockName, change,
                                  CBdelhyouzi.Checked(), state_.list);
  if (rc != 0) App().ShowMessage(kNotSavedMessage);
  ShowGrid();
  ShowCounts();
  if (ask) ClearEntryPanel();
  ShowNextAcceptNumber();
  return 0;
}

// ---- the entry panel ----------------------------------------------------------

EntryFields TMainForm::PanelFields() const {
  // Filled by position, so this order has to stay that of the members of EntryFields. The first
  // value is the number on the label, which a new entry takes.
  return {Lkariukenum.Caption(), Eukedate.Text(),    Ebookbar.Text(),   Ejanbar.Text(),  Etitle.Text(),
          Ebunrui.Text(),        Ekariukekou.Text(), Ekarikigen.Text(), Ehenkigen.Text()};
}

// Ends any selection or update. The date field and the two number labels are left alone, so
// callers follow it with ShowNextAcceptNumber, and BcanClick also sets today's date.
void TMainForm::ClearEntryPanel() {
  for (ui::Edit* e : {&Ebookbar, &Ejanbar, &Etitle, &Ebunrui, &Ekariukekou, &Ekarikigen, &Ehenkigen, &Euserid})
    e->SetText(u"");
  CBuser.SetItemIndex(-1);
  Luserinfo.SetCaption(u"");
  Bautonum.SetEnabled(true);
  for (ui::Control* c : {static_cast<ui::Control*>(&Btouroku), static_cast<ui::Control*>(&Bcan),
                         static_cast<ui::Control*>(&BBprint), static_cast<ui::Control*>(&BBdel),
                         static_cast<ui::Control*>(&BkasiOK), static_cast<ui::Control*>(&BhenOK)})
    c->SetEnabled(false);
  Pcal.SetVisible(false);
  Pkasi.SetVisible(false);
  // SelectBorrowedRow locks this field for an entry on loan; without this the next lend could not
  // name a user.
  Euserid.SetEnabled(true);
  selectedOnLoan_ = false;
  Btouroku.SetTag(0);
  Btouroku.SetCaption(u"登録");
  selectedNumber_.clear();
  SGdata.Repaint();
}

void TMainForm::EbookbarEnter() {
  const BarcodeSchool found = SchoolOfBarcode(Ebookbar.Text(), state_.ownSchoolNumber, CBuser.Items().Lines());
  using Kind = BarcodeSchool::Kind;
  switch (found.kind) {
    case Kind::kEmpty: return;
    case Kind::kBadForm: App().ShowMessage(kBadBarcodeMessage); return;
    case Kind::kOwnSchool:
      App().ShowMessage(kOwnSchoolBarcodeMessage);
      Bautonum.SetFocus();
      return;
    case Kind::kFound:
    case Kind::kNotFound: break;
  }
  if (found.index >= 0) CBuser.SetItemIndex(found.index);
  // With the school's name known the focus skips to the next field; otherwise the operator has to
  // enter the school.
  if (found.kind == Kind::kFound) {
    Ekariukekou.SetText(found.name);
    Ejanbar.SetFocus();
  } else {
    Ekariukekou.SetFocus();
  }
  // Reached with another school's barcode in the field. A click on this button would write a
  // provisional one over it, so it stays off until ClearEntryPanel.
  Bautonum.SetEnabled(false);
  Btouroku.SetEnabled(true);
  Bcan.SetEnabled(true);
}

void TMainForm::BautonumClick() {
  // Made from the number on the label, so the two belong together: if that number is taken at the
  // save, the barcode has to be made anew.
  Ebookbar.SetText(ProvisionalBarcode(text::ToIntC(Lkariukenum.Caption())));
  Btouroku.SetEnabled(true);
  Bcan.SetEnabled(true);
  Ejanbar.SetFocus();
}

void TMainForm::EjanbarEnter() {
  if (Ejanbar.Text().empty()) {
    Etitle.SetFocus();
    return;
  }
  NdlLookup found;
  {
    // The inner block ends the busy cursor as soon as the lookup returns, before the focus moves.
    ui::BusyCursor busy(App());
    found = LookupIsbnNdl(IsbnQueryOf(Ejanbar.Text()), Skeleton().Services().log);
  }
  // Without a hit the title and class already typed are kept.
  if (found.result != kNdlFound) {
    Etitle.SetFocus();
    return;
  }
  Etitle.SetText(found.title);
  Ebunrui.SetText(found.classNumber);
  // The focus goes to the first thing still to be filled: the title, then the class, then the
  // register button. That button is not enabled here while the title is empty.
  if (found.title.empty()) {
    Etitle.SetFocus();
  } else if (found.classNumber.empty()) {
    Btouroku.SetEnabled(true);
    Ebunrui.SetFocus();
  } else {
    Btouroku.SetEnabled(true);
    Btouroku.SetFocus();
  }
}

void TMainForm::CBuserClick() {
  const std::u16string school = ChosenSchool(CBuser.Text());
  if (school.empty()) {
    App().ShowMessage(kBadSchoolLineMessage);
    return;
  }
  Ekariukekou.SetText(school);
  Btouroku.SetEnabled(true);
  Bcan.SetEnabled(true);
}

void TMainForm::EkariukekouEnter() {
  if (Ekariukekou.Text().empty()) return;
  std::u16string school;
  const int rc = NormaliseLendingSchool(Ekariukekou.Text(), school);
  if (rc == -1) {
    App().ShowMessage(kColonMessage);
    return;
  }
  if (rc != 0) {
    App().ShowMessage(kBadSchoolNumberMessage);
    return;
  }
  // Only a value that passed is written back, in its normalised form; after an error the operator
  // finds the text as typed.
  Ekariukekou.SetText(school);
  if (Etitle.Text().empty()) Ejanbar.SetFocus();
  else Btouroku.SetFocus();
}

void TMainForm::ShowCalendarFor(ui::Edit& field, bool toggle) {
  // With toggle an open calendar closes, whichever field it was serving. Without it the calendar
  // stays open and changes over to the new field.
  if (toggle && Pcal.Visible()) {
    Pcal.SetVisible(false);
    return;
  }
  calendarFor_ = &field;
  Pcal.SetVisible(true);
}

void TMainForm::CALdateClick() {
  // No field has asked for the calendar yet.
  if (!calendarFor_) return;
  const ui::Date& d = CALdate.GetDate();
  calendarFor_->SetText(text::IntToText(d.year * 10000 + d.month * 100 + d.day));
}

void TMainForm::BtourokuClick() {
  Pcal.SetVisible(false);
  if (Ekariukekou.Text().empty()) {
    App().ShowMessage(kNoLendingSchoolMessage);
    Ekariukekou.SetFocus();
    return;
  }
  const bool update = UpdateMode();
  // Past the number field's reach a new number would wrap: full as well.
  if (!update && (state_.list.rows.size() >= static_cast<size_t>(kListRows) || NumbersExhausted(state_.list))) {
    App().ShowMessage(kListFullMessage);
    return;
  }
  const EntryFields entry = PanelFields();
  ListChange change;
  change.kind = update ? ListChange::Kind::kUpdate : ListChange::Kind::kAdd;
  // An update is addressed by the number remembered at the selection, a new entry by the number on
  // the label.
  change.number = update ? selectedNumber_ : entry.acceptNumber;
  change.fields = LineFieldsOf(entry);
  const int rc = SaveNumberedList(Skeleton().Services(), kBorrowedListFile, kBorrowedLockName, change,
                                  CBdelhyouzi.Checked(), state_.list);
  // Drawn before the result is looked at, so that the grid follows state_.list after a refused
  // save too.
  ShowGrid();
  ShowCounts();
  if (rc == kSaveNumberTaken) {
    // The provisional barcode came from the old number: the panel stays.
    App().ShowMessage(kNumberTakenMessage);
    ShowNextAcceptNumber();
    return;
  }
  // The earlier test saw only the list in memory; the save can still find it full.
  if (rc == kSaveListFull) {
    App().ShowMessage(kListFullMessage);
    return;
  }
  if (rc != 0) {
    App().ShowMessage(kNotSavedMessage);
    Btouroku.SetTag(0);
    selectedNumber_.clear();
    return;
  }
  // BkasiOKClick takes the accept number of the lend from this label.
  Lukeirenum.SetCaption(change.number);
  Btouroku.SetEnabled(false);
  Bcan.SetEnabled(false);
  if (CBkasipanel.Checked()) {
    // The new entry stays selected for its lend; its voucher comes with the lend.
    ClearEntryPanel();
    // The row is looked up by number in the grid just drawn. The panel was cleared first because
    // SelectBorrowedRow then fills it again and sets the update state, which a later clearing
    // would undo.
    int row = -1;
    for (int r = 1; r <= kListRows; ++r)
      if (SGdata.Cell(0, r) == change.number) row = r;
    if (row > 0) {
      SGdata.SetRow(row);
      SelectBorrowedRow(row);
    }
    // Set here as well, since SelectBorrowedRow opens this panel only for a complete entry.
    Pkasi.SetVisible(true);
    BkasiOK.SetEnabled(false);
    BhenOK.SetEnabled(false);
    Euserid.SetEnabled(true);
    Euserid.SetText(u"");
    Luserinfo.SetCaption(u"");
    Euserid.SetFocus();
    return;
  }
  // The voucher is made from the panel's fields, so it has to be printed before they are emptied.
  if (CBprint.Checked()) PrintBorrowed(false);
  ClearEntryPanel();
  ShowNextAcceptNumber();
}

void TMainForm::BcanClick() {
  ClearEntryPanel();
  ShowNextAcceptNumber();
  SetTodayInPanel();
}

// ---- the lending panel --------------------------------------------------------

const CirculationPaths& TMainForm::CurrentPaths() {
  const int32_t today = Today();
  // On 31 March 2024 this is 202403 and a day later 202404, so a desk left running over the
  // month's end gets the new month's paths with its next lend or return.
  if (today / 100 != pathsMonth_) {
    paths_ = BuildCirculationPaths(today);
    pathsMonth_ = today / 100;
  }
  // The counters' writers lock by this program's exclusive-control settings.
  paths_.program = &Skeleton().Services();
  return paths_;
}

void TMainForm::EuseridKeyPress() {
  heldUser_.clear();
  if (Euserid.Text().empty()) return;
  // A user without a record does not stop the lend; the button is enabled all the same, and
  // BkasiOKClick checks the form of the id.
  if (ReadHeldUser() == 0) Luserinfo.SetCaption(UserText(UserKindOf(heldUser_), borrower_));
  BkasiOK.SetEnabled(true);
  BhenOK.SetEnabled(false);
}

void TMainForm::BkasiOKClick() {
  if (Ebookbar.Text().empty()) {
    App().ShowMessage(kNoItemMessage);
    return;
  }
  if (selectedOnLoan_) {
    App().ShowMessage(kOnLoanRefusedMessage);
    return;
  }
  const std::u16string userId = Euserid.Text();
  if (!IsUserId(userId)) {
    App().ShowMessage(kBadUserIdMessage);
    return;
  }
  // The grade and class of the id the lend names, 0 without a record.
  BorrowerData data;
  ReadBorrowerForLoan(UserKindOf(userId), userId, data);
  const LendRequest request{Ebookbar.Text(),   Lukeirenum.Caption(), userId,
                            Luserinfo.Caption(), Ekarikigen.Text(),  Ehenkigen.Text(),
                            Ebunrui.Text(),      data.gradeNumber,   data.classNumber};
  const int rc = LendItem(CurrentPaths(), request, Today());
  if (rc == kLendBadUser) {
    App().ShowMessage(kBadUserIdMessage);
    return;
  }
  if (rc == kLendOnLoan) {
    // Another terminal lent it since the load.
    App().ShowMessage(kOnLoanRefusedMessage);
    LoadBorrowedList();
    return;
  }
  // kLendNotDurable ends here too: the on-loan file exists then, but the lend is told as not done.
  // The panel keeps its values.
  if (rc != 0) {
    // The drive's reason (full, read-only, no permission, an I/O error).
    App().ShowMessage(fs::WithWriteFailure(kOnLoanNotWrittenMessage, OnLoanPath(Ebookbar.Text())));
    return;
  }
  const int row = FindRowByBarcode(state_.list, Ebookbar.Text());
  if (row > 0) {
    SGdata.SetCell(9, row, std::u16string(kOnLoanMark));
    SGdata.SetCell(10, row, userId);
    SGdata.SetCell(11, row, Luserinfo.Caption());
    SGdata.Repaint();
  }
  // Before AfterLendOrReturn, which empties the fields the voucher is made of. In mode 1 the
  // window closes after this one lend.
  if (CBprint2.Checked()) PrintBorrowed(false);
  if (state_.mode == 1) {
    Close();
    return;
  }
  AfterLendOrReturn();
}

void TMainForm::BhenOKClick() {
  if (!selectedOnLoan_) {
    App().ShowMessage(kNotLentMessage);
    return;
  }
  const std::u16string barcode = Ebookbar.Text();
  const int rc = ReturnItem(CurrentPaths(), barcode, Ebunrui.Text(), Euserid.Text(), proc::TheClock().Now());
  if (rc == kReturnNotOnLoan) {
    App().ShowMessage(kNotLentMessage);
    return;
  }
  if (rc != 0) {
    App().ShowMessage(kNotReturnedMessage);
    return;
  }
  // ReturnItem has renamed the on-loan file, so the on-loan test in MarkBorrowedDeleted no longer
  // refuses the entry. The list is loaded again first, because the row number must fit the grid
  // that method reads.
  if (CBdelsumi.Checked()) {
    LoadBorrowedList();
    const int row = FindRowByBarcode(state_.list, barcode);
    if (row > 0) MarkBorrowedDeleted(row, true, false);
  }
  AfterLendOrReturn();
}

void TMainForm::BkasiCANClick() {
  // Called for a single lend or return, the program has nothing to go back to; in mode 0 only the
  // panel is cleared.
  if (state_.mode != 0) {
    Close();
    return;
  }
  ClearEntryPanel();
  ShowNextAcceptNumber();
}

// The number comes last, as it depends on the list just loaded.
void TMainForm::AfterLendOrReturn() {
  LoadBorrowedList();
  ClearEntryPanel();
  ShowNextAcceptNumber();
}

void TMainForm::BtodayClick() { Eukedate.SetText(text::IntToText(Today())); }

// ---- printing -----------------------------------------------------------------

void TMainForm::PrintBorrowed(bool list) {
  const PrintHead head{SlashDate(Today()), Lschool.Caption(), list ? N13->Checked() : CBpre.Checked()};
  const BorrowedVoucher voucher{Lkariukenum.Caption(), Ebookbar.Text(),    Etitle.Text(),
                                Ebunrui.Text(),        Ejanbar.Text(),     Ekariukekou.Text(),
                                Ekarikigen.Text(),     Ehenkigen.Text(),   Euserid.Text(),
                                Luserinfo.Caption()};
  // The values as asked; the previous print's data read before these
  // are written over it.
  if (runtime::AwaitPrintTurn(App(), kPrintTemplateBase) != 0) return;
  int rc = 0;
  {
    ui::BusyCursor busy(App());
    // The voucher's values are passed for a list print too; the flag chooses between the two. The
    // result goes on to OpenTemplate.
    rc = WriteBorrowedPrintData(list, kPrintDataFile, head, voucher, kBorrowedListFile, Skeleton().Services().log);
  }
  OpenTemplate(kMacroMessage, rc);
}

void TMainForm::OpenTemplate(std::u16string_view message, int written) {
  // The current folder moves only when the data was written, while FinishPrint is called in both
  // cases and receives the code.
  if (written == 0) fs::SetCurrentDirectory(Lsyspath.Caption());
  runtime::FinishPrint(App(), written, message, Lsyspath.Caption(), kPrintTemplateBase, state_.spreadsheetKind);
}

void CreateForms(ui::Application& app) { runtime::CreateForms<TMainForm, TKasiDialog>(app); }

}  // namespace loans::sougo

/*
 * Builds and runs two dialogs for publishing a library catalogue on the web. The page editor keeps
 * an HTML page as lines in a list box: ticked rows replace marked lines there, and only then is
 * the page written to its working copy or to a chosen place. The second form collects server
 * settings and notices and makes the viewer's search data, saving each to a chosen place and also
 * to a standard folder. Its record walk runs on the window's own thread, so a guard switches the
 * controls off and a shared state carries the stop request from the close query to the walk's
 * yield. Both reach the save dialog and shared lists through the application's main form.
 */
#include "catalogue/siryou/web_dialogs.h"

#include <filesystem>

#include "catalogue/siryou/catalogue_fields.h"
#include "catalogue/siryou/main_form.h"
#include "catalogue/siryou/web_data.h"
#include "catalogue/siryou/web_publication.h"
#include "platform/fs/drive_map.h"
#include "platform/fs/durability.h"
#include "platform/fs/files.h"
#include "platform/shell/open.h"
#include "platform/ui/application.h"
#include "runtime/web/build_check.h"
#include "runtime/prints/print_output.h"
#include "runtime/frame/program_skeleton.h"

namespace catalogue::siryou {
namespace {

// FormCreate reads this file and FormCloseQuery writes it, so both must go on using the one name.
constexpr std::u16string_view kWindowFile = u"bxz_siryou_3.txt";
constexpr std::u16string_view kNoTemplate = u"WEBページのひな形ファイルが見つかりません！";
constexpr std::u16string_view kNotSaved = u"保存できませんでした！";
// Serves as the default extension of the page save, not as a filter index.
constexpr std::u16string_view kHtmlFilterIndexValue = u"html";
constexpr std::u16string_view kSettingsNotSaved = u"設定データの保存に失敗しました！";
// Shown when the place chosen for the upload copy resolves to the standard settings file itself.
constexpr std::u16string_view kUploadCopyInWebInfo =
    u"公開設定データファイルは、WEBinfoフォルダー以外の場所に保存して下さい。（WEBinfoフォルダーには既定の情報が保存されます）";

using ui::Place;

// Shown before the save dialog opens, while the name is already filled in there.
std::u16string FixedNameWarning(std::u16string_view name) {
  return u"ファイル名は " + std::u16string(name) + u" で固定です。\n変更してはいけません！";
}

// The folder part of a Windows path, with its last backslash.
std::u16string FolderOf(std::u16string_view path) {
  // Either kind of slash counts, and the separator stays so that a file name can be appended
  // directly: "C:\web\a.html" has its last one at 6 and gives "C:\web\". A bare file name gives an
  // empty string.
  const size_t at = path.find_last_of(u"\\/");
  return at == std::u16string_view::npos ? std::u16string() : std::u16string(path.substr(0, at + 1));
}

// Joins the lines with CR LF between them and none after the last, so text set back into a memo
// does not grow by a line at each save and load. A memo without lines gives an empty string.
std::u16string MemoLines(const ui::Memo& m) {
  std::u16string out;
  const auto& lines = m.Lines().Lines();
  for (size_t i = 0; i < lines.size(); ++i) out += (i ? u"\r\n" : u"") + lines[i];
  return out;
}

// The stored samples hold red and blue in the opposite order to ui::Color. Anything shown on a
// panel goes through here, while SampleCode takes the stored value as it is.
ui::Color PanelColour(uint32_t stored) { return ui::Color(SwapRedBlue(stored)); }

}  // namespace

// ---- the walks ------------------------------------------------------------------------

WebWalkGuard::WebWalkGuard(ui::Form& form, ui::Menu* menu, ui::Control& progress, std::vector<ui::Control*> alsoOff,
                           WebWalkState& state)
    : busy_(form.App()), state_(state) {
  // From here on AskToStopWalk holds back a close. The stop flag is cleared as well, or a request
  // left from an earlier walk would end this one at its first yield.
  state_.running = true;
  state_.stop = false;
  // The progress control is left out so that it stays enabled while everything around it is off.
  // The list came in by value, so adding to it does not touch the caller's.
  for (ui::Control* c : form.Children())
    if (c != &progress) alsoOff.push_back(c);
  for (ui::Control* c : alsoOff) {
    // The state is noted before the control is switched off. A control that is both in the
    // caller's list and a child of the form is noted twice, the second time as already disabled.
    controls_.emplace_back(c, c->Enabled());
    c->SetEnabled(false);
  }
  // The menu may be null, as it is for the viewer data, whose form passes none.
  if (menu) {
    for (const auto& item : menu->Items()) {
      items_.emplace_back(item.get(), item->Enabled());
      item->SetEnabled(false);
    }
  }
}

// Runs on a normal end and also when a stopped walk leaves by exception, so the controls come back
// either way.
WebWalkGuard::~WebWalkGuard() {
  // Goes backwards because of controls noted twice: the later note says disabled, the earlier one
  // holds the true state and must be applied last. Going forwards would leave such a control off.
  for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) it->first->SetEnabled(it->second);
  for (const auto& [item, enabled] : items_) item->SetEnabled(enabled);
  state_.running = false;
}

// Called from a form's close query. While a walk runs the close is refused whatever the answer;
// "yes" only sets the flag, which the walk's yield turns into an exception, and the code that
// began the walk then closes the form. Closing at once would destroy the form under the running
// walk.
void AskToStopWalk(ui::Form& form, WebWalkState& state, bool& canClose) {
  if (!state.running) return;
  canClose = false;
  // Once a stop has been asked for, further close requests are refused without putting the
  // question again.
  if (state.stop) return;
  if (form.App().MessageBox(kStopWalkQuestion, kStopWalkCaption, ui::Buttons::kYesNo, ui::Icon::kQuestion) ==
      ui::Answer::kYes)
    state.stop = true;
}

// ---- the page editor ----------------------------------------------------------------

TMKwebDialog::TMKwebDialog(ui::Application& app) : ui::Form(app, u"TMKwebDialog") {
  SetCaption(u"公開Webページ作成");
  SetPosition(ui::FormPosition::kDesktopCenter);
  SetBounds(80, 60, 960, 640);
  SetClientSize(944, 600);
  Place(Lpagename, u"", 12, 10, 400, 20);
  Lpagename.SetFontBold(true);
  // The two hidden labels serve as storage: SetPage puts the template and working copy paths in
  // their captions, and the load and save methods read them from there.
  Lhinagatapath.SetVisible(false);
  Lsavepath.SetVisible(false);
  BuildPagePanel();
  BuildViewerPanel();
  Place(LBpage, u"", 452, 36, 484, 470);
  Place(Bsavetext, u"変更を反映してWebページを再表示", 452, 514, 260, 30);
  // Stays off until BhaneiClick has really changed a line of the page.
  Bsavetext.SetEnabled(false);
  Bsavetext.SetHint(u"上のHTMLリストに加えた変更を有効にして、WEBページを再表示します。");
  Bsavetext.OnClick = [this] { BsavetextClick(); };
  Place(Lbrowser, u"開いたページは手動で閉じて下さい。", 720, 521, 216, 18);
  Place(Bhinagata, u"ひな形に戻す", 452, 556, 130, 30);
  Bhinagata.SetHint(u"HTMLソースを初期状態の戻し、再度編集できるようにします。");
  Bhinagata.OnClick = [this] { BhinagataClick(); };
  Place(Bsavefile, u"場所を指定して公開用ファイルを保存", 590, 556, 250, 30);
  Bsavefile.SetHint(u"作成したＷＥＢページのHTMLファイルを、指定場所に保存します。");
  Bsavefile.OnClick = [this] { BsavefileClick(); };
  Place(BBclose, u"閉じる", 848, 556, 88, 30);
  // Needs no click handler: the button's modal result ends the dialog.
  BBclose.SetModalResult(ui::kMrClose);
  BuildSamples();
}

void TMKwebDialog::BuildPagePanel() {
  Pv3page.SetBounds(8, 36, 436, 470);
  // Row i belongs to kPageItems[i], and the names below follow the same order. Other methods use
  // fixed rows: 2 is the background colour, 3 the background image and 4 the point image, so a row
  // put in before them would shift their meaning.
  for (size_t i = 0; i < items.size(); ++i) {
    const int y = 12 + int(i) * 50;
    auto& row = items[i];
    static constexpr std::u16string_view kChecks[] = {u"CBschname", u"CBtitle", u"CBbkcolor", u"CBbkimage",
                                                      u"CBpoint", u"CBdate", u"CBpagetitle", u"CBkword"};
    static constexpr std::u16string_view kEdits[] = {u"Elibname", u"Etopexp", u"Ebkcolor", u"Ehaikeigif",
                                                     u"Epointgif", u"Erenewdate", u"Epagetitle", u"Ekeyword"};
    row.check = std::make_unique<ui::CheckBox>(&Pv3page, std::u16string(kChecks[i]));
    row.edit = std::make_unique<ui::Edit>(&Pv3page, std::u16string(kEdits[i]));
    Place(*row.check, kPageItems[i].label, 10, y, 150, 22);
    row.edit->SetBounds(10, y + 22, 240, 24);
    // Ticking a row moves the focus to where its value is entered; unticking does nothing. The
    // colour row goes to the colour button, since its code normally comes from the samples.
    row.check->OnClick = [this, i] {
      if (!items[i].check->Checked()) return;
      if (i == 2) SetActiveControl(&Bbkcolor);
      else items[i].edit->SetFocus();
    };
  }
  // The terms repeat the row arithmetic of the loop: row 2 starts at 12 + 2 * 50 = 112, and 20
  // more brings the button level with that row's edit. A change of the row height must be made
  // here too.
  Place(Bbkcolor, u"色指定", 258, 12 + 2 * 50 + 20, 80, 26);
  Bbkcolor.OnClick = [this] { Pwebcolor.SetVisible(!Pwebcolor.Visible()); };
  Place(Pbkcolor, u"", 346, 12 + 2 * 50 + 20, 40, 26);
  // The same value as sample 0 in BuildSamples, so the swatch opens in the colour that
  // DefaultSampleClick brings back. It is already in ui::Color order and is not swapped.
  Pbkcolor.SetColor(0xF4F5CB);
  Pbkcolor.SetBevelOuter(ui::Bevel::kLowered);
  const int bkY = 12 + 3 * 50 + 20, ptY = 12 + 4 * 50 + 20;
  // The image rows' edits are narrower to leave room for their two buttons.
  items[3].edit->SetWidth(190);
  // At 190 wide the edit ends at x 200, just before the first button at 206; the full 240 would
  // run under it.
  items[4].edit->SetWidth(190);
  Place(Bnobkimage, u"画像無しにする", 206, bkY, 104, 26);
  Place(Bdefbkimage, u"初期設定に戻す", 314, bkY, 116, 26);
  Place(Bnopoint, u"画像無しにする", 206, ptY, 104, 26);
  Place(Bdefpoint, u"初期設定に戻す", 314, ptY, 116, 26);
  // These buttons fill the edit only. The page changes when the row is ticked and BhaneiClick
  // runs.
  Bnobkimage.OnClick = [this] { items[3].edit->SetText(u"nofile"); };
  Bnopoint.OnClick = [this] { items[4].edit->SetText(u"nofile"); };
  Bdefbkimage.OnClick = [this] { items[3].edit->SetText(u"haikei.jpg"); };
  // The default depends on the page, so it is looked up at the click and not when the panel is
  // built. A page with no default leaves the edit as it was.
  Bdefpoint.OnClick = [this] {
    if (!DefaultPointImage(PageTag()).empty()) items[4].edit->SetText(DefaultPointImage(PageTag()));
  };
  Place(Bhanei, u"HTMLコードに反映", 10, 418, 180, 34);
  Bhanei.SetHint(u"チェックを付けた項目の変更点を、右のHTMLリストに反映させます。");
  Bhanei.OnClick = [this] { BhaneiClick(); };
}

// Takes the same place as Pv3page and starts hidden; FormActivate decides which of the two is
// seen.
void TMKwebDialog::BuildViewerPanel() {
  Pv4page.SetBounds(8, 36, 436, 470);
  Pv4page.SetVisible(false);
  // Nine rows of 45 just fit: the last starts at 8 + 8 * 45 = 368 and its edit ends at 411, above
  // the button at 420. A further row needs a new layout.
  for (size_t i = 0; i < items4.size(); ++i) {
    const int y = 8 + int(i) * 45;
    auto& row = items4[i];
    static constexpr std::u16string_view kChecks[] = {u"CBschname4", u"CBtitle4", u"CBbkcolor4",
                                                      u"CBbkimage4", u"CBpoint4", u"CBinfolink",
                                                      u"CBdatalink", u"CBpagetitle4", u"CBkword4"};
    static constexpr std::u16string_view kEdits[] = {u"Elibname4", u"Etopexp4", u"Ebkcolor4",
                                                     u"Ehaikeijif4", u"Epointjif4", u"Einfolink",
                                                     u"Edatalink", u"Epagetitle4", u"Ekeyword4"};
    row.check = std::make_unique<ui::CheckBox>(&Pv4page, std::u16string(kChecks[i]));
    row.edit = std::make_unique<ui::Edit>(&Pv4page, std::u16string(kEdits[i]));
    Place(*row.check, kViewerPageItems[i].label, 10, y, 150, 20);
    row.edit->SetBounds(10, y + 20, 300, 23);
  }
  Place(Bbkcolor4, u"色指定", 318, 8 + 2 * 45 + 18, 70, 26);
  Bbkcolor4.OnClick = [this] { Bbkcolor4Click(); };
  Place(Pbkcolor4, u"", 392, 8 + 2 * 45 + 18, 34, 26);
  Pbkcolor4.SetBevelOuter(ui::Bevel::kLowered);
  Place(Bhanei4, u"HTMLコードに反映", 250, 420, 176, 34);
  Bhanei4.OnClick = [this] { Bhanei4Click(); };
}

// Sample 0 is the default colour and sample i shows sampleColours_[i - 1], so samples must hold
// exactly one entry more than sampleColours_.
void TMKwebDialog::BuildSamples() {
  Pwebcolor.SetBounds(120, 150, 330, 280);
  Pwebcolor.SetVisible(false);
  Place(Lwebcolor, u"背景に使用する色を選んで下さい。", 12, 10, 300, 18);
  for (size_t i = 0; i < samples.size(); ++i) {
    samples[i] = std::make_unique<ui::Panel>(&Pwebcolor, u"Pc" + text::IntToText(int64_t(i)));
    ui::Panel& p = *samples[i];
    p.SetBevelOuter(ui::Bevel::kLowered);
    if (i == 0) {
      Place(p, u"", 12, 196, 60, 30);
      p.SetColor(0xF4F5CB);
    } else {
      // Four samples to a row: i = 6 gives k = 5, which is column 1 of row 1, at x 90 and y 74.
      // Four rows end at y 180, above the default sample at 196.
      const int k = int(i) - 1;
      Place(p, u"", 12 + (k % 4) * 78, 36 + (k / 4) * 38, 70, 30);
      p.SetColor(PanelColour(sampleColours_[size_t(k)]));
    }
    p.OnClick = [this, i] { SampleClick(int(i)); };
  }
  Place(Bdefsample, u"初期設定に戻す", 80, 196, 116, 30);
  Bdefsample.OnClick = [this] { DefaultSampleClick(); };
  Place(Bchangesample, u"色見本を変更", 204, 196, 114, 30);
  Bchangesample.OnClick = [this] { ChangeSamplesClick(); };
  Place(Lwebcolorclose, u"このパネルを閉じる", 12, 250, 160, 20);
  Lwebcolorclose.SetLinkLook(true);
  Lwebcolorclose.OnClick = [this] { Pwebcolor.SetVisible(false); };
}

// The cast is not checked: the application's main form must be a TMainForm whenever either dialog
// is used.
TMainForm& TMKwebDialog::Main() const { return static_cast<TMainForm&>(*App().MainForm()); }

// Only reads the stored bounds into window_. They are applied in FormActivate, if remembering
// windows is switched on.
void TMKwebDialog::FormCreate() {
  runtime::ReadWindowState(kWindowFile, {Left(), Top(), Width(), Height()}, Main().Skeleton().Screen(), window_);
}

void TMKwebDialog::FormActivate() {
  if (Main().Skeleton().RememberWindow()) {
    const runtime::FormBounds b = runtime::ApplyWindowState({Left(), Top(), Width(), Height()}, window_);
    SetBounds(b.left, b.top, b.width, b.height);
  }
  // The viewer page is edited in its own panel, which only it shows.
  const bool viewer = PageTag() == 0;
  Pv4page.SetVisible(viewer);
  Pv3page.SetVisible(!viewer);
}

// The close is never refused; the query is simply the moment when the bounds are still there to be
// stored.
void TMKwebDialog::FormCloseQuery(bool& canClose) {
  (void)canClose;
  if (Main().Skeleton().RememberWindow())
    runtime::WriteWindowState(kWindowFile, true, true, {Left(), Top(), Width(), Height()}, Main().Skeleton().Screen(),
                              window_);
}

// Sets the page's name and paths but loads nothing. It must come before LoadPage, which takes both
// paths from the labels, and before the dialog is shown, since FormActivate picks the panel by the
// tag.
void TMKwebDialog::SetPage(int tag) {
  const PagePaths p = PagePathsOf(tag);
  Lpagename.SetTag(tag);
  Lpagename.SetCaption(p.pageName);
  Lhinagatapath.SetCaption(p.templatePath);
  Lsavepath.SetCaption(p.workingCopy);
}

void TMKwebDialog::ResetPageEditor() {
  for (auto& row : items) {
    row.check->SetChecked(false);
    row.edit->SetText(u"");
  }
  for (auto& row : items4) row.edit->SetText(u"");
  LBpage.ClearItems();
}

void TMKwebDialog::LoadLines(const text::StringList& lines) {
  LBpage.SetItems(lines);
}

text::StringList TMKwebDialog::PageLines() const { return LBpage.Items(); }

// The working copy comes first, so earlier edits are taken up again; the template is tried only
// when that copy cannot be loaded. If both fail, the list box keeps what it had and the result is
// false.
bool TMKwebDialog::LoadPage() {
  text::StringList lines;
  if (fs::LoadStringList(Lsavepath.Caption(), lines) != fs::kOk &&
      fs::LoadStringList(Lhinagatapath.Caption(), lines) != fs::kOk)
    return false;
  LoadLines(lines);
  return true;
}

// Works on a copy of the list and puts it back only on success, so a marker that could not be
// applied leaves the shown page as it was. An item number outside the table is refused the same
// way.
bool TMKwebDialog::ApplyPageItem(int item, std::u16string_view text) {
  if (item < 0 || size_t(item) >= kPageItems.size()) return false;
  text::StringList page = PageLines();
  if (!ApplyPageMarker(page, kPageItems[size_t(item)].marker, text)) return false;
  LoadLines(page);
  return true;
}

// Kept apart from ApplyPageItem because the same number means different things in the two tables:
// row 5 is the renewal date there and the information link here.
bool TMKwebDialog::ApplyPageItem4(int item, std::u16string_view text) {
  if (item < 0 || size_t(item) >= kViewerPageItems.size()) return false;
  text::StringList page = PageLines();
  if (!ApplyPageMarker(page, kViewerPageItems[size_t(item)].marker, text)) return false;
  LoadLines(page);
  return true;
}

void TMKwebDialog::BhaneiClick() {
  // Each applied item replaces the whole list, so the scroll position is noted here and put back
  // at the end.
  const int top = LBpage.TopIndex();
  bool applied = false;
  for (size_t i = 0; i < items.size(); ++i) {
    if (!items[i].check->Checked()) continue;
    std::u16string_view message;
    const std::u16string line = PageItemLine(kPageItems[i].marker, items[i].edit->Text(), &message);
    // A message means that this row's text was not accepted. Only this row is passed over; the
    // remaining ticked rows are still applied.
    if (!message.empty()) {
      App().ShowMessage(message);
      continue;
    }
    // The call stands on the left of || on purpose: with the operands the other way round, the
    // first success would keep all later rows from being applied.
    applied = ApplyPageItem(int(i), line) || applied;
  }
  if (applied) Bsavetext.SetEnabled(true);
  LBpage.SetTopIndex(top);
}

void TMKwebDialog::Bhanei4Click() {
  for (size_t i = 0; i < items4.size(); ++i) {
    if (!items4[i].check->Checked()) continue;
    std::u16string_view message;
    const std::u16string line = PageItemLine(kViewerPageItems[i].marker, items4[i].edit->Text(), &message);
    if (!message.empty()) {
      App().ShowMessage(message);
      continue;
    }
    // Reads the page back from the list box each time, so every row builds on the changes of the
    // rows before it.
    ApplyPageItem4(int(i), line);
  }
}

void TMKwebDialog::BsavetextClick() {
  // Switched off whether or not the write succeeds; the next change applied by BhaneiClick
  // switches it on again.
  Bsavetext.SetEnabled(false);
  const std::u16string path = Lsavepath.Caption();
  // The page goes to the working copy, which is what LoadPage finds first next time. It is opened
  // only after a successful write, so the user is not shown an older file.
  if (WriteWebFile(path, PageLines().SaveToBytes(text::Encoding::kUtf16Le)) != 0) {
    App().ShowMessage(fs::WithWriteFailure(path + std::u16string(runtime::kNotSavedSuffix), path));
    return;
  }
  if (shell::Open(path, u"open") != 0) App().ShowMessage(std::u16string(runtime::kAddressNotOpenedMessage) + path);
}

// Reads the template directly, past the working copy. Only the list box changes: the working copy
// on disk keeps the earlier edits until the page is written again.
void TMKwebDialog::BhinagataClick() {
  text::StringList lines;
  if (fs::LoadStringList(Lhinagatapath.Caption(), lines) != fs::kOk) {
    App().ShowMessage(kNoTemplate);
    return;
  }
  LoadLines(lines);
}

void TMKwebDialog::BsavefileClick() {
  const int tag = PageTag();
  const std::u16string_view name = PagePathsOf(tag).fileName;
  // The save dialog belongs to the main form and is shared, so the filter, extension and name left
  // by another save are overwritten before it is shown.
  ui::SaveDialog& sd = Main().SDfile;
  sd.SetFilter(std::u16string(kSaveFilter));
  sd.SetFilterIndex(3);
  sd.SetDefaultExt(std::u16string(kHtmlFilterIndexValue));
  sd.SetFileName(std::u16string(name));
  App().ShowMessage(FixedNameWarning(name));
  if (!Main().ExecuteWebSave()) return;
  // Read after the dialog has closed, because the user may have chosen another folder or name. The
  // support files go to that same folder.
  const std::u16string path = sd.FileName();
  if (WriteWebFile(path, PageLines().SaveToBytes(text::Encoding::kUtf16Le)) != 0) {
    App().ShowMessage(fs::WithWriteFailure(kNotSaved, path));
    return;
  }
  // A page without its scripts and images does not work: each one not
  // written is named.
  const std::vector<std::u16string> failed = CopySupportFiles(tag, FolderOf(path));
  // The page itself is saved by now, so that is told first; support files that failed follow with
  // a message each.
  App().ShowMessage(path + std::u16string(runtime::kSavedSuffix));
  for (const std::u16string& file : failed)
    App().ShowMessage(fs::WithWriteFailure(file + std::u16string(runtime::kNotSavedSuffix), file));
}

void TMKwebDialog::SampleClick(int index) {
  if (index == 0) {
    DefaultSampleClick();
    return;
  }
  // Sample 0 was dealt with above, so index - 1 cannot fall below zero here.
  const uint32_t stored = sampleColours_[size_t(index - 1)];
  Pbkcolor.SetColor(PanelColour(stored));
  // Puts the code into the colour row of the edits; the page takes it up only through BhaneiClick.
  items[2].edit->SetText(SampleCode(stored));
  Pwebcolor.SetVisible(false);
}

// Exchanges red and blue in each stored sample, so a second click brings the former colours back.
// The stored values change along with the panels, because SampleClick makes the code from them.
// Sample 0 keeps its colour, hence k + 1.
void TMKwebDialog::ChangeSamplesClick() {
  for (size_t k = 0; k < sampleColours_.size(); ++k) {
    sampleColours_[k] = SwapRedBlue(sampleColours_[k]);
    samples[k + 1]->SetColor(PanelColour(sampleColours_[k]));
  }
}

// The swatch is copied from sample 0 while the code is a constant, so the two must describe the
// same colour.
void TMKwebDialog::DefaultSampleClick() {
  Pbkcolor.SetColor(samples[0]->GetColor());
  items[2].edit->SetText(kDefaultSampleCode);
  Pwebcolor.SetVisible(false);
}

// Cancelling the colour dialog leaves both the swatch and the edit alone.
void TMKwebDialog::Bbkcolor4Click() {
  if (!CDbkcolor.Execute()) return;
  const ui::Color c = CDbkcolor.GetColor();
  Pbkcolor4.SetColor(c);
  // The dialog's colour has red in its highest byte and needs no swap: 0xF4F5CB is passed on as
  // 244, 245 and 203.
  items4[2].edit->SetText(RgbCode(int((c >> 16) & 0xFF), int((c >> 8) & 0xFF), int(c & 0xFF)));
}

// ---- the viewer publication -----------------------------------------------------------

TWeb4Dialog::TWeb4Dialog(ui::Application& app) : ui::Form(app, u"TWeb4Dialog") {
  SetCaption(u"WEBへの公開（V4)");
  SetPosition(ui::FormPosition::kDesktopCenter);
  SetBounds(90, 50, 900, 660);
  SetClientSize(884, 620);

  Panel4.SetBounds(8, 8, 868, 44);
  Place(LkoukaiurlCaption, u"公開するWEBサーバーのアドレス：", 10, 13, 210, 18);
  Place(Ekoukaiurl, u"設定して下さい。", 224, 9, 630, 24);
  Hint(Panel4, u"公開用データをアップロードするWEBサーバーのアドレスを指定します。学校のネットワークの設定によっては、"
               u"送信できない場合があります。");
  Hint(Ekoukaiurl, u"公開用データをアップロードするWEBサーバーのアドレスを指定します。学校のネットワークの設定によっては、"
                   u"送信できない場合があります。");

  // The new-arrivals part stays hidden.
  Panel1.SetBounds(8, 58, 430, 90);
  Panel1.SetVisible(false);
  Place(RBnbook50, u"50冊", 10, 10, 80, 22);
  Place(RBnbook100, u"100冊", 100, 10, 80, 22);
  Place(RBnbook200, u"200冊", 190, 10, 80, 22);
  // Although the panel is hidden, Settings still reads this choice and it is saved with the rest,
  // so one button has to be checked from the start.
  RBnbook100.SetChecked(true);
  Place(Bnbook, u"新着データファイル作成", 10, 44, 200, 30);
  Place(Bsendnbook, u"新着データファイル送信", 218, 44, 200, 30);
  Hint(Panel1, u"公開する新着データ数を設定し、公開用新着データを作成します。また、WEBサーバーに新着データを送信します。");
  Hint(Bnbook, u"新着データを作成し、場所を指定して保存します。");
  Hint(Bsendnbook, u"新着データを作成し、WEBサーバーに送信します。");

  Panel2.SetBounds(8, 58, 430, 150);
  Place(LindexCaption, u"検索データの最大数：", 10, 8, 200, 18);
  ui::RadioButton* sizes[] = {&RBindex5000, &RBindex10000, &RBindex15000, &RBindex20000, &RBindex30000, &RBindexall};
  constexpr std::u16string_view kSizeCaptions[] = {u"５０００冊", u"１００００冊", u"１５０００冊",
                                                   u"２００００冊", u"３００００冊", u"全て"};
  // Three buttons to a row: i = 4 lands in column 1 of row 1, at x 146 and y 56. Captions and
  // buttons are matched by position and must keep the same order.
  for (size_t i = 0; i < std::size(sizes); ++i)
    Place(*sizes[i], kSizeCaptions[i], 10 + int(i % 3) * 136, 30 + int(i / 3) * 26, 130, 22);
  RBindex10000.SetChecked(true);
  Place(Bindex, u"検索データファイル作成", 10, 106, 200, 32);
  Place(Bsendindex, u"検索データファイル送信", 218, 106, 200, 32);
  Bindex.OnClick = [this] { BindexClick(); };
  Hint(Bindex, u"検索用データを作成し、場所を指定して保存するとともに、既定の情報として保存します。");
  Hint(Bsendindex, u"検索用データを作成し、WEBサーバーに送信します。");
  // An empty hint makes the panel clear the hint line when the mouse moves onto its bare surface.
  Hint(Panel2, u"");

  Panel3.SetBounds(8, 214, 430, 300);
  const std::u16string schoolHint = u"一般利用者の閲覧画面に表示する学校名を設定します。";
  const std::u16string libraryHint = u"一般利用者の閲覧画面に表示する図書館名を設定します。";
  const std::u16string dataHint =
      u"公開メニューを起動時に、サーバーにアクセスして公開データを自動更新するかどうかを指定します。データの更新が"
      u"滞る場合は、「無効」にしておくといいでしょう。";
  const std::u16string msgHint =
      u"公開メニューを起動時に、サーバーにアクセスして「お知らせ」を受信するかを設定します。「お知らせ」を公開しない"
      u"場合は「無効」に設定します。";
  Place(LschlnameCaption, u"学校名：", 10, 12, 90, 18);
  Place(Eschlname, u"設定して下さい。", 104, 8, 314, 24);
  Place(LlibnameCaption, u"図書館名：", 10, 44, 90, 18);
  Place(Elibname, u"設定して下さい。", 104, 40, 314, 24);
  Place(LdataCaption, u"公開データの自動更新：", 10, 80, 170, 18);
  // Each pair of buttons has a panel of its own, because automatic data and automatic notices are
  // two separate choices that Settings reads independently.
  Pdata.SetBounds(184, 74, 234, 30);
  Pdata.SetBevelOuter(ui::Bevel::kNone);
  Place(RBdataOK, u"有効", 4, 4, 100, 22);
  Place(RBdataNO, u"無効", 110, 4, 100, 22);
  RBdataNO.SetChecked(true);
  Place(LmsgCaption, u"お知らせの自動受信：", 10, 116, 170, 18);
  Pmsg.SetBounds(184, 110, 234, 30);
  Pmsg.SetBevelOuter(ui::Bevel::kNone);
  Place(RBmsgOK, u"有効", 4, 4, 100, 22);
  Place(RBmsgNO, u"無効", 110, 4, 100, 22);
  RBmsgNO.SetChecked(true);
  Place(Bsave, u"設定を一括保存", 10, 156, 408, 32);
  Place(Bkoukai, u"公開設定データファイル作成・更新", 10, 196, 408, 32);
  Place(Bsendkoukai, u"公開設定データファイル送信", 10, 236, 408, 32);
  Bsave.OnClick = [this] { BsaveClick(); };
  Bkoukai.OnClick = [this] { BkoukaiClick(); };
  Hint(Eschlname, schoolHint);
  Hint(LschlnameCaption, schoolHint);
  Hint(Elibname, libraryHint);
  Hint(LlibnameCaption, libraryHint);
  // The casts give the list one element type; without them radio buttons and a label could not
  // stand in the same braces.
  for (ui::Control* c : {static_cast<ui::Control*>(&RBdataOK), static_cast<ui::Control*>(&RBdataNO),
                         static_cast<ui::Control*>(&LdataCaption)})
    Hint(*c, dataHint);
  Hint(RBmsgNO, msgHint);
  Hint(LmsgCaption, msgHint);
  Hint(Bsave, u"表示されている全ての設定情報を一括して保存します。（サーバ0への送信は行われません。）");
  Hint(Bkoukai, u"現在の設定情報を、場所を指定して保存すると共に、既定の情報として保存します。");
  Hint(Bsendkoukai, u"公開設定ファイルを、WEBサーバーに送信します。");
  Hint(Panel3, u"");

  Panel7.SetBounds(446, 58, 430, 456);
  Place(LosirasedateCaption, u"発行日：", 10, 10, 60, 18);
  Place(Losirasedate, u"", 74, 10, 200, 18);
  constexpr std::u16string_view kTitles[] = {u"開館日の案内", u"イベント案内", u"図書館の利用について"};
  constexpr std::u16string_view kTexts[] = {u"お知らせ１", u"お知らせ２", u"お知らせ３"};
  constexpr std::u16string_view kHints[] = {
      u"一般利用者へのお知らせを入力します。お知らせ１の初期設定は、開館案内ですが、任意に変更して下さい。",
      u"一般利用者へのお知らせを入力します。お知らせ２の初期設定は、イベント案内ですが、任意に変更して下さい。",
      u"一般利用者へのお知らせを入力します。お知らせ３の初期設定は、利用案内ですが、任意に変更して下さい。"};
  // Each notice takes 116 in height, starting at 34, 150 and 266. The last memo ends at 374, just
  // above the buttons at 384.
  for (size_t i = 0; i < 3; ++i) {
    const std::u16string k = text::IntToText(int64_t(i + 1));
    titles[i] = std::make_unique<ui::Edit>(&Panel7, u"Emsg" + k + u"title");
    memos[i] = std::make_unique<ui::Memo>(&Panel7, u"Mmsg" + k);
    const int y = 34 + int(i) * 116;
    Place(*titles[i], kTitles[i], 10, y, 408, 24);
    memos[i]->SetBounds(10, y + 28, 408, 80);
    // Sample texts for a first start. ReadNotices also hands them on as starting values before it
    // applies the stored lines.
    memos[i]->SetText(kTexts[i]);
    memos[i]->SetScrollBars(ui::ScrollBars::kVertical);
    Hint(*titles[i], kHints[i]);
    Hint(*memos[i], kHints[i]);
  }
  Place(Bsavemsg, u"お知らせ作成・更新", 10, 384, 200, 32);
  Place(Bsendmsg, u"お知らせファイル送信", 218, 384, 200, 32);
  Bsavemsg.OnClick = [this] { BsavemsgClick(); };
  Hint(Bsavemsg, u"「お知らせ」ファイルを、場所を指定して保存すると共に、既定の情報として保存します。");
  Hint(Bsendmsg, u"「お知らせ」ファイルを、WEBサーバーに送信します。");
  Hint(Panel7, u"");

  Place(Lv4link, u"V4形式での公開の説明はこちら", 8, 524, 260, 18);
  Place(Lv3link, u"V３形式での公開の説明はこちら", 280, 524, 260, 18);
  for (ui::Label* l : {&Lv4link, &Lv3link}) l->SetLinkLook(true);
  Lv4link.OnClick = [this] { ShowExplanation(true); };
  Lv3link.OnClick = [this] { ShowExplanation(false); };
  Place(Lhint, u"", 8, 550, 868, 36);
  Lhint.SetAutoSize(false);
  Lhint.SetWordWrap(true);
  Place(BBclose, u"閉じる", 788, 584, 88, 30);
  BBclose.SetModalResult(ui::kMrClose);

  // Both explanations cover the same area of the form, so ShowExplanation shows one and hides the
  // other.
  for (ui::Panel* p : {&Pweb3, &Pweb4}) {
    p->SetBounds(40, 40, 804, 470);
    p->SetVisible(false);
  }
  Mweb3.SetBounds(10, 10, 784, 410);
  Mweb3.SetReadOnly(true);
  Mweb3.SetText(
      u"V3形式の公開では、公開用のWEBページとデータファイルを学校のWEBサーバーへ置きます。\r\n\r\n"
      u"１．「WEBへの公開」メニューの「公開用新着データ作成」と「公開用検索データ作成」で、tosyo.txt と index.txt を"
      u"作成します。\r\n"
      u"２．「公開用WEB新着ページ作成」と「公開用WEB検索ページ作成」で、ページを作成して保存します。\r\n"
      u"３．どれも保存ダイアログで保存場所を指定します（ファイル名は変更しないで下さい）。同じフォルダーに保存した"
      u"ファイルを、そのままWEBサーバーへ転送します。");
  Place(Lweb3close, u"このパネルを閉じる", 10, 434, 160, 20);
  Mweb4.SetBounds(10, 10, 784, 380);
  Mweb4.SetReadOnly(true);
  Mweb4.SetText(
      u"V4形式の公開では、閲覧用プログラムが学校のWEBサーバーから設定・お知らせ・検索データを受け取ります。\r\n\r\n"
      u"１．公開設定を入力し、「公開設定データファイル作成・更新」で koukaiinfo.txt を保存します。\r\n"
      u"２．「お知らせ作成・更新」で osirase.txt を、「検索データファイル作成」で webindex.txt を保存します。"
      u"どれも保存ダイアログで指定した場所に保存され、既定の情報としてWEBinfoフォルダーにも保存されます。\r\n"
      u"３．保存したファイルをWEBサーバーへ転送し、閲覧用プログラムを利用者のパソコンに入れます。");
  Place(Ldownload, u"閲覧用プログラムのダウンロードはこちら", 10, 402, 300, 20);
  Ldownload.OnClick = [this] { DownloadClick(); };
  Place(Lweb4close, u"このパネルを閉じる", 10, 434, 160, 20);
  for (ui::Label* l : {&Lweb3close, &Lweb4close, &Ldownload}) l->SetLinkLook(true);
  Lweb3close.OnClick = [this] { CloseExplanation(); };
  Lweb4close.OnClick = [this] { CloseExplanation(); };

  // Shown only while the viewer data is being made and saved. It is the one child that
  // WebWalkGuard leaves enabled.
  Pindex.SetBounds(220, 220, 444, 120);
  Pindex.SetVisible(false);
  Place(Lindexcaption, u"Ｖ３形式のWEB公開用データを作成中です・・・", 12, 12, 420, 18);
  PBindex.SetBounds(12, 44, 420, 22);
  Place(Lindexexp, u"", 12, 80, 300, 18);
  Place(Ldtcount, u"", 320, 80, 112, 18);

  // The form itself and the panels Panel2, Panel3 and Panel7 empty the hint.
  // The view tells a parent nothing when the mouse comes back to it from a
  // child, so leaving a control of theirs empties it; a control entered next
  // shows its own.
  for (ui::Container* surface : std::initializer_list<ui::Container*>{this, &Panel2, &Panel3, &Panel7})
    for (ui::Control* c : surface->Children())
      if (!c->OnMouseLeave) c->OnMouseLeave = [this] { Lhint.SetCaption(u""); };
}

TMainForm& TWeb4Dialog::Main() const { return static_cast<TMainForm&>(*App().MainForm()); }

void TWeb4Dialog::Hint(ui::Control& c, std::u16string_view text) {
  // The text is copied into the handler: some callers pass strings local to the constructor, which
  // are gone by the time the mouse arrives.
  c.OnMouseEnter = [this, t = std::u16string(text)] { Lhint.SetCaption(t); };
}

// The results are not needed: when a file cannot be read, the values set by the constructor simply
// stay.
void TWeb4Dialog::FormCreate() {
  ReadWebPublicationSettings();
  ReadNotices();
}

WebPublicationSettings TWeb4Dialog::Settings() const {
  WebPublicationSettings s;
  s.address = Ekoukaiurl.Text();
  s.newArrivals = RBnbook50.Checked() ? 50 : RBnbook100.Checked() ? 100 : 200;
  // 0 stands for the "all" button. WebIndexLimit turns it into 50000, so even that choice has an
  // upper bound.
  s.indexSize = RBindex5000.Checked()    ? 5000
                : RBindex10000.Checked() ? 10000
                : RBindex15000.Checked() ? 15000
                : RBindex20000.Checked() ? 20000
                : RBindex30000.Checked() ? 30000
                                         : 0;
  s.schoolName = Eschlname.Text();
  s.libraryName = Elibname.Text();
  s.autoData = RBdataOK.Checked();
  s.autoNotices = RBmsgOK.Checked();
  return s;
}

void TWeb4Dialog::ShowSettings(const WebPublicationSettings& s) {
  Ekoukaiurl.SetText(s.address);
  (s.newArrivals == 50 ? RBnbook50 : s.newArrivals == 200 ? RBnbook200 : RBnbook100).SetChecked(true);
  (s.indexSize == 5000 ? RBindex5000 : s.indexSize == 0 ? RBindexall : RBindex10000).SetChecked(true);
  Eschlname.SetText(s.schoolName);
  Elibname.SetText(s.libraryName);
  (s.autoData ? RBdataOK : RBdataNO).SetChecked(true);
  (s.autoNotices ? RBmsgOK : RBmsgNO).SetChecked(true);
}

int TWeb4Dialog::ReadWebPublicationSettings() {
  text::StringList lines;
  if (fs::LoadStringList(kWebSettingsFile, lines) != fs::kOk) return -1;
  // Starts from what the form shows, so a value that the file's lines do not set keeps its present
  // state.
  WebPublicationSettings s = Settings();
  ApplyWebPublicationSettingsLines(lines, s);
  ShowSettings(s);
  return 0;
}

// Returns -1 for an address that cannot be stored, before anything on the disk is touched. Callers
// that want a message of its own for that case must test the address first.
int TWeb4Dialog::WriteWebPublicationSettings() {
  if (!IsStorableAddress(Ekoukaiurl.Text())) return -1;
  fs::CreateDirectories(kWebInfoFolder);
  return SaveWebLines(kWebSettingsFile, WebPublicationSettingsLines(Settings()));
}

// Writes two files with different contents: the upload form to the chosen place, then the settings
// form to the standard place. -1 means that the chosen file was not written, kStandardNotSaved
// that it was but the standard one was not; callers must keep the two apart.
int TWeb4Dialog::SaveWebPublicationSettingsAs(std::u16string_view fileName) {
  if (!IsStorableAddress(Ekoukaiurl.Text())) return -1;
  if (SaveWebLines(fileName, WebPublicationUploadLines(Settings())) != 0) return -1;
  return WriteWebPublicationSettings() == 0 ? 0 : kStandardNotSaved;
}

// Returns -1 when the file cannot be loaded and -2 when its lines are not accepted. The controls
// are filled only after both tests, so either failure leaves the form as it was.
int TWeb4Dialog::ReadNotices() {
  text::StringList lines;
  if (fs::LoadStringList(kNoticesFile, lines) != fs::kOk) return -1;
  Notices n;
  for (size_t i = 0; i < 3; ++i) {
    n.titles[i] = titles[i]->Text();
    n.texts[i] = MemoLines(*memos[i]);
  }
  if (ApplyNoticesLines(lines, n) != 0) return -2;
  Losirasedate.SetCaption(n.date);
  for (size_t i = 0; i < 3; ++i) {
    titles[i]->SetText(n.titles[i]);
    memos[i]->SetText(n.texts[i]);
  }
  return 0;
}

// Writes the same lines first to the standard file and then to the chosen one. If the first write
// fails, the second is not tried.
int TWeb4Dialog::WriteNotices(std::u16string_view fileName) {
  Notices n;
  n.date = SetTodayText();
  for (size_t i = 0; i < 3; ++i) {
    n.titles[i] = titles[i]->Text();
    n.texts[i] = MemoLines(*memos[i]);
  }
  const text::StringList lines = NoticesLines(n);
  fs::CreateDirectories(kWebInfoFolder);
  if (SaveWebLines(kNoticesFile, lines) != 0) return -1;
  // The date shown follows the standard file, so it changes even if the chosen copy then fails.
  Losirasedate.SetCaption(n.date);
  return SaveWebLines(fileName, lines);
}

namespace {
constexpr std::u16string_view kBadAddress = u"公開するWEBサーバーのアドレスを確認して下さい！";
}

void TWeb4Dialog::BsaveClick() {
  // WriteWebPublicationSettings makes the same test, but its -1 would be shown here as a failed
  // write; testing first gives a wrong address its own message.
  if (!IsStorableAddress(Ekoukaiurl.Text())) {
    App().ShowMessage(kBadAddress);
    return;
  }
  App().ShowMessage(WriteWebPublicationSettings() == 0 ? std::u16string(u"設定データを保存しました。")
                                                       : fs::WithWriteFailure(kSettingsNotSaved, kWebSettingsFile));
}

void TWeb4Dialog::BkoukaiClick() {
  // Tested before the dialog opens, so the user does not choose a place for a save that would be
  // refused anyway.
  if (!IsStorableAddress(Ekoukaiurl.Text())) {
    App().ShowMessage(kBadAddress);
    return;
  }
  ui::SaveDialog& sd = Main().SDfile;
  sd.SetFilter(std::u16string(kSaveFilter));
  sd.SetFilterIndex(1);
  sd.SetDefaultExt(u"txt");
  sd.SetFileName(u"koukaiinfo.txt");
  App().ShowMessage(u"ファイル名 koukaiinfo.txt は変更してはいけません！");
  if (!Main().ExecuteWebSave()) return;
  const std::u16string path = sd.FileName();
  // The upload copy in the standard file's own place would be written over
  // by the standard file at once, and its save reported all the same.
  const auto chosen = fs::ToHost(path), standard = fs::ToHost(kWebSettingsFile);
  // weakly_canonical also resolves a path whose file does not exist yet, so different spellings of
  // the same place are recognised before the first save. If either path has no host form, the
  // comparison is left out and the save goes on.
  if (chosen && standard && std::filesystem::weakly_canonical(*chosen) == std::filesystem::weakly_canonical(*standard)) {
    App().ShowMessage(kUploadCopyInWebInfo);
    return;
  }
  const int rc = SaveWebPublicationSettingsAs(path);
  // kStandardNotSaved still counts as a success for the chosen file; the failure of the standard
  // one is told in a second message.
  App().ShowMessage(rc == 0 || rc == kStandardNotSaved ? path + std::u16string(runtime::kSavedSuffix)
                                                       : fs::WithWriteFailure(kNotSaved, path));
  if (rc == kStandardNotSaved) App().ShowMessage(fs::WithWriteFailure(kSettingsNotSaved, kWebSettingsFile));
}

// Needs no test of the chosen place as BkoukaiClick does: both notice files get the same lines, so
// choosing the standard file merely writes it twice.
void TWeb4Dialog::BsavemsgClick() {
  ui::SaveDialog& sd = Main().SDfile;
  sd.SetFilter(std::u16string(kSaveFilter));
  sd.SetFilterIndex(1);
  sd.SetDefaultExt(u"txt");
  sd.SetFileName(u"osirase.txt");
  App().ShowMessage(u"ファイル名 osirase.txt は変更してはいけません！");
  if (!Main().ExecuteWebSave()) return;
  const std::u16string path = sd.FileName();
  // A refusal of either file is told with the drive's reason: the last
  // write is the one refused.
  App().ShowMessage(WriteNotices(path) == 0 ? path + std::u16string(runtime::kSavedSuffix)
                                            : fs::WithWriteFailure(kNotSaved, path));
}

void TWeb4Dialog::BindexClick() {
  const int chosen = RBindex5000.Checked()    ? 5000
                     : RBindex10000.Checked() ? 10000
                     : RBindex15000.Checked() ? 15000
                     : RBindex20000.Checked() ? 20000
                     : RBindex30000.Checked() ? 30000
                                              : 0;
  // The smaller number wins: "all" with 8200 records gives 8200, and 10000 with 3000 records gives
  // 3000. A record count of 0 leaves the chosen size.
  const int limit = WebIndexLimit(chosen, Main().State().control.recordCount);
  Pindex.SetVisible(true);
  Lindexexp.SetCaption(u"");
  PBindex.SetMin(0);
  PBindex.SetMax(limit);
  PBindex.SetPosition(0);
  // The counter names the line being worked on, one more than those finished, as in the yield
  // below.
  Ldtcount.SetCaption(u"1");
  // The walk's own list: the shared one takes it whole at the end.
  text::StringList out;
  int rc = 0;
  bool stopped = false;
  {
    // Lives in a block of its own so that the controls are back and the walk counts as ended
    // before anything below tries to close the form.
    WebWalkGuard guard(*this, nullptr, Pindex, {}, walk_);
    WebWalk walk;
    // The walk gets its own block list, so messages handled in between cannot change it under the
    // loop.
    walk.stateBlocks = Main().State().LBsyosiDnum.Lines();
    walk.yield = [this](int seen, int lines) {
      PBindex.SetPosition(seen);
      Ldtcount.SetCaption(text::IntToText(lines + 1));
      // Lets the window repaint and a close request come in. The question of AskToStopWalk is put
      // from inside this call, so the walk stands still until it is answered.
      App().ProcessMessages();
      // The yield has no return value to stop the walk with, so an exception carries the request
      // out through BuildWebIndex.
      if (walk_.stop) throw WebWalkStopped{};
    };
    try {
      rc = BuildWebIndex(walk, limit, out);
    } catch (const WebWalkStopped&) {
      stopped = true;
    }
  }
  // The lines made so far are dropped with out, and the shared list stays untouched. The close
  // that was refused during the walk is now carried out, by modal result or directly, depending on
  // how the form was shown.
  if (stopped) {
    Pindex.SetVisible(false);
    if (Modal()) SetModalResult(ui::kMrClose);
    else Close();
    return;
  }
  // Replaced after any completed walk, even one that found no record; the list then holds just the
  // empty line and the header.
  Main().LBnbook = out;
  if (rc != 0) {
    Pindex.SetVisible(false);
    App().ShowMessage(u"資料データが見つかりません！");
    return;
  }
  Lindexexp.SetCaption(u"終了しました。");
  ui::SaveDialog& sd = Main().SDfile;
  sd.SetFileName(u"webindex.txt");
  App().ShowMessage(FixedNameWarning(u"webindex.txt"));
  if (Main().ExecuteWebSave()) {
    const std::u16string path = sd.FileName();
    // Encoded once, so the chosen file and the standard copy are the same byte for byte.
    const std::string bytes = WebIndexBytes(out);
    const bool saved = WriteWebFile(path, bytes) == 0;
    // Starts as true so that a failed first save, after which no copy is tried, brings up one
    // message and not two.
    bool copied = true;
    if (saved) {
      fs::CreateDirectories(kWebInfoFolder);
      copied = WriteWebFile(kWebIndexCopy, bytes) == 0;
    }
    App().ShowMessage(saved ? path + std::u16string(runtime::kSavedSuffix) : fs::WithWriteFailure(kNotSaved, path));
    // The viewer's own copy is the one the next publication reads.
    if (!copied)
      App().ShowMessage(
          fs::WithWriteFailure(std::u16string(kWebIndexCopy) + std::u16string(runtime::kNotSavedSuffix), kWebIndexCopy));
  }
  Pindex.SetVisible(false);
}

// Outside a walk this changes nothing and the form closes freely.
void TWeb4Dialog::FormCloseQuery(bool& canClose) { AskToStopWalk(*this, walk_, canClose); }

void TWeb4Dialog::ShowExplanation(bool v4) {
  Pweb4.SetVisible(v4);
  Pweb3.SetVisible(!v4);
  // Tag 1 on Pweb4 makes CloseExplanation close the whole form. Clearing it here means that
  // closing the V3 text leads back to the form.
  if (!v4) Pweb4.SetTag(0);
}

void TWeb4Dialog::CloseExplanation() {
  Pweb3.SetVisible(false);
  Pweb4.SetVisible(false);
  if (Pweb4.Tag() == 1) {
    // Cleared before closing, so the tag does not close the form again at a later use.
    Pweb4.SetTag(0);
    if (Modal()) SetModalResult(ui::kMrClose);
    else Close();
  }
}

// Only hands the address to the shell and fetches nothing itself. If it cannot be opened, the
// message shows the address so that the user can enter it by hand.
void TWeb4Dialog::DownloadClick() {
  const std::u16string address = runtime::WebServerBase() + u"/UpdateMenu/bx41koukai.exe";
  if (shell::Open(address, u"Open") != 0) App().ShowMessage(std::u16string(runtime::kAddressNotOpenedMessage) + address);
}

}  // namespace catalogue::siryou

// The two web publication dialogs of bx41siryou: the page editor
// TMKwebDialog (the public pages from their templates) and the viewer
// publication TWeb4Dialog (its settings, notices and search data). The
// rules live in web_publication.h and web_data.h.
#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/siryou/web_publication.h"
#include "platform/text/string_list.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include "platform/ui/menu.h"
#include "runtime/frame/window_state.h"

namespace catalogue::siryou {

class TMainForm;

// A web data walk's state in its window: whether one runs, and whether a
// close asked it to stop (the window closes after it).
struct WebWalkState {
  bool running = false;
  bool stop = false;
};
// Thrown by a walk's yield once a stop was asked: the walk ends there and
// nothing of it is kept.
struct WebWalkStopped {};
inline constexpr std::u16string_view kStopWalkQuestion = u"WEB公開用データを作成中です。\n中止して終了しますか？";
inline constexpr std::u16string_view kStopWalkCaption = u"確認";

// While a walk runs its window takes no input, so that no command can
// change what the walk builds or start a second one: the menu's items and
// the window's controls are off (the progress panel stays, its edits off),
// the hourglass shows; everything comes back as it was at the end.
class WebWalkGuard {
 public:
  WebWalkGuard(ui::Form& form, ui::Menu* menu, ui::Control& progress, std::vector<ui::Control*> alsoOff,
               WebWalkState& state);
  ~WebWalkGuard();
  WebWalkGuard(const WebWalkGuard&) = delete;
  WebWalkGuard& operator=(const WebWalkGuard&) = delete;

 private:
  std::vector<std::pair<ui::Control*, bool>> controls_;
  std::vector<std::pair<ui::MenuItem*, bool>> items_;
  ui::BusyCursor busy_;
  WebWalkState& state_;
};
// A close while a walk runs: refused, and when the person answers Yes the
// walk is asked to stop (its command closes the window after it).
void AskToStopWalk(ui::Form& form, WebWalkState& state, bool& canClose);

// One item of a page panel: its check box (with the label), its edit.
struct PageItemRow {
  std::unique_ptr<ui::CheckBox> check;
  std::unique_ptr<ui::Edit> edit;
};

class TMKwebDialog : public ui::Form {
 public:
  explicit TMKwebDialog(ui::Application& app);
  void FormCreate() override;
  void FormActivate() override;
  void FormCloseQuery(bool& canClose) override;

  // The page of the tag: its paths and name into the labels.
  void SetPage(int tag);
  void ResetPageEditor();
  // Loads the working copy, else the template: false when neither reads.
  bool LoadPage();
  bool ApplyPageItem(int item, std::u16string_view text);
  bool ApplyPageItem4(int item, std::u16string_view text);
  void BhaneiClick();
  void Bhanei4Click();
  void BsavetextClick();
  void BhinagataClick();
  void BsavefileClick();
  void SampleClick(int index);
  void ChangeSamplesClick();
  void DefaultSampleClick();
  void Bbkcolor4Click();
  int PageTag() const { return Lpagename.Tag(); }

  ui::Label Lpagename{this, u"Lpagename"};
  ui::Label Lhinagatapath{this, u"Lhinagatapath"};
  ui::Label Lsavepath{this, u"Lsavepath"};
  ui::Panel Pv3page{this, u"Pv3page"};
  ui::Panel Pv4page{this, u"Pv4page"};
  std::array<PageItemRow, 8> items;
  std::array<PageItemRow, 9> items4;
  ui::Button Bbkcolor{&Pv3page, u"Bbkcolor"};
  ui::Panel Pbkcolor{&Pv3page, u"Pbkcolor"};
  ui::Button Bnobkimage{&Pv3page, u"Bnobkimage"};
  ui::Button Bdefbkimage{&Pv3page, u"Bdefbkimage"};
  ui::Button Bnopoint{&Pv3page, u"Bnopoint"};
  ui::Button Bdefpoint{&Pv3page, u"Bdefpoint"};
  ui::Button Bhanei{&Pv3page, u"Bhanei"};
  ui::Button Bbkcolor4{&Pv4page, u"Bbkcolor4"};
  ui::Panel Pbkcolor4{&Pv4page, u"Pbkcolor4"};
  ui::Button Bhanei4{&Pv4page, u"Bhanei4"};
  ui::ListBox LBpage{this, u"LBpage"};
  ui::Button Bsavetext{this, u"Bsavetext"};
  ui::Label Lbrowser{this, u"Lbrowser"};
  ui::Button Bhinagata{this, u"Bhinagata"};
  ui::Button Bsavefile{this, u"Bsavefile"};
  ui::BitButton BBclose{this, u"BBclose"};
  ui::Panel Pwebcolor{this, u"Pwebcolor"};
  ui::Label Lwebcolor{&Pwebcolor, u"Lwebcolor"};
  std::array<std::unique_ptr<ui::Panel>, 17> samples;  // Pc0 .. Pc16
  ui::Button Bchangesample{&Pwebcolor, u"Bchangesample"};
  ui::Button Bdefsample{&Pwebcolor, u"Bdefsample"};
  ui::Label Lwebcolorclose{&Pwebcolor, u"Lwebcolorclose"};
  ui::ColorDialog CDbkcolor{this, u"CDbkcolor"};

 private:
  TMainForm& Main() const;
  void BuildPagePanel();
  void BuildViewerPanel();
  void BuildSamples();
  void LoadLines(const text::StringList& lines);
  text::StringList PageLines() const;

  std::array<uint32_t, 16> sampleColours_ = kSampleColours;
  runtime::WindowStateValues window_;
};

class TWeb4Dialog : public ui::Form {
 public:
  explicit TWeb4Dialog(ui::Application& app);
  void FormCreate() override;

  WebPublicationSettings Settings() const;
  void ShowSettings(const WebPublicationSettings& s);
  int ReadWebPublicationSettings();
  int WriteWebPublicationSettings();
  // 0; -1 the chosen file not written; kStandardNotSaved the chosen file
  // written but not the standard koukaiinfo.txt.
  static constexpr int kStandardNotSaved = -2;
  int SaveWebPublicationSettingsAs(std::u16string_view fileName);
  int ReadNotices();
  int WriteNotices(std::u16string_view fileName);
  void BsaveClick();
  void BkoukaiClick();
  void BsavemsgClick();
  void BindexClick();
  void FormCloseQuery(bool& canClose) override;
  void ShowExplanation(bool v4);
  void CloseExplanation();
  void DownloadClick();

  ui::Panel Panel4{this, u"Panel4"};
  ui::Label LkoukaiurlCaption{&Panel4, u"LkoukaiurlCaption"};
  ui::Edit Ekoukaiurl{&Panel4, u"Ekoukaiurl"};
  ui::Panel Panel1{this, u"Panel1"};
  ui::RadioButton RBnbook50{&Panel1, u"RBnbook50"};
  ui::RadioButton RBnbook100{&Panel1, u"RBnbook100"};
  ui::RadioButton RBnbook200{&Panel1, u"RBnbook200"};
  ui::Button Bnbook{&Panel1, u"Bnbook"};
  ui::Button Bsendnbook{&Panel1, u"Bsendnbook"};
  ui::Panel Panel2{this, u"Panel2"};
  ui::Label LindexCaption{&Panel2, u"LindexCaption"};
  ui::RadioButton RBindex5000{&Panel2, u"RBindex5000"};
  ui::RadioButton RBindex10000{&Panel2, u"RBindex10000"};
  ui::RadioButton RBindex15000{&Panel2, u"RBindex15000"};
  ui::RadioButton RBindex20000{&Panel2, u"RBindex20000"};
  ui::RadioButton RBindex30000{&Panel2, u"RBindex30000"};
  ui::RadioButton RBindexall{&Panel2, u"RBindexall"};
  ui::Button Bindex{&Panel2, u"Bindex"};
  ui::Button Bsendindex{&Panel2, u"Bsendindex"};
  ui::Panel Panel3{this, u"Panel3"};
  ui::Label LschlnameCaption{&Panel3, u"LschlnameCaption"};
  ui::Edit Eschlname{&Panel3, u"Eschlname"};
  ui::Label LlibnameCaption{&Panel3, u"LlibnameCaption"};
  ui::Edit Elibname{&Panel3, u"Elibname"};
  ui::Label LdataCaption{&Panel3, u"LdataCaption"};
  ui::Panel Pdata{&Panel3, u"Pdata"};
  ui::RadioButton RBdataOK{&Pdata, u"RBdataOK"};
  ui::RadioButton RBdataNO{&Pdata, u"RBdataNO"};
  ui::Label LmsgCaption{&Panel3, u"LmsgCaption"};
  ui::Panel Pmsg{&Panel3, u"Pmsg"};
  ui::RadioButton RBmsgOK{&Pmsg, u"RBmsgOK"};
  ui::RadioButton RBmsgNO{&Pmsg, u"RBmsgNO"};
  ui::Button Bsave{&Panel3, u"Bsave"};
  ui::Button Bkoukai{&Panel3, u"Bkoukai"};
  ui::Button Bsendkoukai{&Panel3, u"Bsendkoukai"};
  ui::Panel Panel7{this, u"Panel7"};
  ui::Label LosirasedateCaption{&Panel7, u"LosirasedateCaption"};
  ui::Label Losirasedate{&Panel7, u"Losirasedate"};
  std::array<std::unique_ptr<ui::Edit>, 3> titles;   // Emsg1title ..
  std::array<std::unique_ptr<ui::Memo>, 3> memos;    // Mmsg1 ..
  ui::Button Bsavemsg{&Panel7, u"Bsavemsg"};
  ui::Button Bsendmsg{&Panel7, u"Bsendmsg"};
  ui::Label Lv4link{this, u"Lv4link"};
  ui::Label Lv3link{this, u"Lv3link"};
  ui::Label Lhint{this, u"Lhint"};
  ui::BitButton BBclose{this, u"BBclose"};
  ui::Panel Pweb3{this, u"Pweb3"};
  ui::Memo Mweb3{&Pweb3, u"Mweb3"};
  ui::Label Lweb3close{&Pweb3, u"Lweb3close"};
  ui::Panel Pweb4{this, u"Pweb4"};
  ui::Memo Mweb4{&Pweb4, u"Mweb4"};
  ui::Label Ldownload{&Pweb4, u"Ldownload"};
  ui::Label Lweb4close{&Pweb4, u"Lweb4close"};
  ui::Panel Pindex{this, u"Pindex"};
  ui::Label Lindexcaption{&Pindex, u"Lindexcaption"};
  ui::ProgressBar PBindex{&Pindex, u"PBindex"};
  ui::Label Lindexexp{&Pindex, u"Lindexexp"};
  ui::Label Ldtcount{&Pindex, u"Ldtcount"};

 private:
  TMainForm& Main() const;
  void Hint(ui::Control& c, std::u16string_view text);
  WebWalkState walk_;
};

}  // namespace catalogue::siryou

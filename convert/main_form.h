// The main form of both converters: the backup offer, the inspection and
// the step rows with their markers, the work log and the hand-over on
// close. One form for both source versions; the steps come through the
// version's step interface and program starts through ProgramStarts.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "convert/core/frame.h"
#include "convert/core/log_texts.h"
#include "convert/core/program_starts.h"
#include "convert/core/run_state.h"
#include "convert/core/steps.h"
#include "convert/core/work_files.h"
#include "convert/v4/statistics_panel.h"
#include "platform/ui/application.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/form.h"
#include "runtime/frame/launch.h"

namespace convert {

// What the form is made with: the source version, its steps and the seam
// for program starts (the real ones when null).
struct ConverterParts {
  Source source = Source::kV4;
  std::unique_ptr<V4Steps> v4;
  std::unique_ptr<V32Steps> v32;
  std::unique_ptr<ProgramStarts> starts;
};
ConverterParts DefaultParts(Source source);

class TMainForm : public ui::Form, public runtime::LaunchWindow, private FrameView {
 public:
  TMainForm(ui::Application& app, ConverterParts parts);

  void FormCreate() override;
  void FormActivate() override;
  void FormCloseQuery(bool& canClose) override;

  void BstartkensaClick();
  // Lzentorysum (V4) .. Lkarizsum from the catalogue scan.
  void ShowCatalogueCounts();
  void BconvertClick();
  void BkeizokuOKClick();
  void BmkindexClick();
  void LversionClick();
  void LwebmanuClick();
  void CBbkdriveClick();
  void BgetdriveClick();
  void BbkupexeClick();
  void LbkupNOClick();
  void BsavelogsClick();
  void BsavekaritourokuClick();
  // The per-library panel shown or hidden; its lists and their handlers.
  void LkobetukanClick();
  void AddClick(CodeTable table);
  void ListClick(CodeTable table);
  void DelClick(CodeTable table);
  void BsaveNewKobetuClick();
  void LkobetukanMissClick();
  void BlistupKobetuClick();
  // The panel's lists from the run state's tables.
  void ShowLibraryLists();

  // The statistics check panel: shown, hidden, a part (1..4) recounted with
  // the limits in its boxes, a part's files removed; the ten maxima shown.
  void LkasikekkaClick();
  void LclosePktoukeiClick();
  void RecountClick(int32_t part);
  void ResetClick(int32_t part);
  void ShowStatisticsMaxima();

  void ListBackupDrives();
  // A line of the work log.
  void Log(std::u16string_view line) override;

  RunState& State() { return state_; }
  bool Busy() const { return busy_; }

  // runtime::LaunchWindow
  void MinimizeForWait() override { Minimize(); }
  void RestoreAfterWait() override { Restore(); }

  ui::Label Ltop{this, u"Ltop"};
  ui::Label Ltop2{this, u"Ltop2"};
  ui::Label Ltop3{this, u"Ltop3"};
  ui::Label Lkasidiridou{this, u"Lkasidiridou"};
  ui::Label Lversion{this, u"Lversion"};
  ui::Label Lwebmanu{this, u"Lwebmanu"};
  ui::Label Lkobetukan{this, u"Lkobetukan"};

  ui::Panel Pkensa{this, u"Pkensa"};
  ui::Label Lkensahead{&Pkensa, u"Lkensahead"};
  ui::Label Lkensanote{&Pkensa, u"Lkensanote"};
  ui::Button Bstartkensa{&Pkensa, u"Bstartkensa"};
  std::vector<std::unique_ptr<ui::Label>> resultTitles;
  ui::Label Lzentorysum{&Pkensa, u"Lzentorysum"};
  ui::Label Lstartznum{&Pkensa, u"Lstartznum"};
  ui::Label Lendznum{&Pkensa, u"Lendznum"};
  ui::Label Ltotalzsum{&Pkensa, u"Ltotalzsum"};
  ui::Label Lkarizsum{&Pkensa, u"Lkarizsum"};
  ui::Label Llastzn{&Pkensa, u"Llastzn"};
  ui::Label Ltotalzn{&Pkensa, u"Ltotalzn"};
  ui::Label Lkasizsum{&Pkensa, u"Lkasizsum"};
  ui::Label Lyoyakuzsum{&Pkensa, u"Lyoyakuzsum"};
  ui::Label Lkaritouroku{&Pkensa, u"Lkaritouroku"};
  ui::ComboBox CBkaritourokuZN{&Pkensa, u"CBkaritourokuZN"};
  ui::Button Bsavekaritouroku{&Pkensa, u"Bsavekaritouroku"};
  ui::Label Lsintyaku{&Pkensa, u"Lsintyaku"};
  ui::ComboBox CBsintyaku{&Pkensa, u"CBsintyaku"};
  ui::Label Lsintyakunote{&Pkensa, u"Lsintyakunote"};
  // V3.2: the school values, read back by the basic-data step.
  ui::Label Lschool{&Pkensa, u"Lschool"};
  ui::Edit Eschnum{&Pkensa, u"Eschnum"};
  ui::Edit Eschname{&Pkensa, u"Eschname"};
  ui::Edit Egr{&Pkensa, u"Egr"};
  ui::Edit Ecl{&Pkensa, u"Ecl"};
  ui::Edit Ecn{&Pkensa, u"Ecn"};

  ui::Panel Pkaisi{this, u"Pkaisi"};
  ui::Label Lkaisihead{&Pkaisi, u"Lkaisihead"};
  ui::Button Bconvert{&Pkaisi, u"Bconvert"};
  ui::Label Lforders{&Pkaisi, u"Lforders"};
  ui::Label LfordersOK{&Pkaisi, u"LfordersOK"};
  ui::Label Lkihon{&Pkaisi, u"Lkihon"};
  ui::Label LkihonOK{&Pkaisi, u"LkihonOK"};
  ui::Label Lsyosi{&Pkaisi, u"Lsyosi"};
  ui::Label LsyosiOK{&Pkaisi, u"LsyosiOK"};
  ui::Label Lsintyakurow{&Pkaisi, u"Lsintyakurow"};
  ui::Label LsintyakuOK{&Pkaisi, u"LsintyakuOK"};
  ui::Label Lsaitouroku{&Pkaisi, u"Lsaitouroku"};
  ui::Label LsaitourokuOK{&Pkaisi, u"LsaitourokuOK"};
  ui::Label Lztoukei{&Pkaisi, u"Lztoukei"};
  ui::Label LztoukeiOK{&Pkaisi, u"LztoukeiOK"};
  ui::Label Luser{&Pkaisi, u"Luser"};
  ui::Label LuserOK{&Pkaisi, u"LuserOK"};
  ui::Button BkeizokuOK{&Pkaisi, u"BkeizokuOK"};
  ui::Label Lkasidasi{&Pkaisi, u"Lkasidasi"};
  ui::Label LkasidasiOK{&Pkaisi, u"LkasidasiOK"};
  ui::Label Lkasikiroku{&Pkaisi, u"Lkasikiroku"};
  ui::Label LkasikirokuOK{&Pkaisi, u"LkasikirokuOK"};
  ui::CheckBox CBkasitoukeiNo{&Pkaisi, u"CBkasitoukeiNo"};
  ui::Label Lktoukei{&Pkaisi, u"Lktoukei"};
  ui::Label LktoukeiOK{&Pkaisi, u"LktoukeiOK"};
  ui::Label Lkasikekka{&Pkaisi, u"Lkasikekka"};
  ui::Label Lv32note{&Pkaisi, u"Lv32note"};
  ui::Button Bmkindex{&Pkaisi, u"Bmkindex"};
  ui::Label LindexOK{&Pkaisi, u"LindexOK"};
  ui::Label Lindexnote{&Pkaisi, u"Lindexnote"};
  ui::Label Lmsg{&Pkaisi, u"Lmsg"};
  ui::ProgressBar PBconvert{&Pkaisi, u"PBconvert"};

  ui::Label Lkanryou{this, u"Lkanryou"};
  ui::Panel Pkobetukan{this, u"Pkobetukan"};
  ui::Label Lkobetukanhead{&Pkobetukan, u"Lkobetukanhead"};
  ui::Label Lkobetukannote{&Pkobetukan, u"Lkobetukannote"};
  ui::Label Lkobetukanwarn{&Pkobetukan, u"Lkobetukanwarn"};
  ui::Label Lkobetukanform{&Pkobetukan, u"Lkobetukanform"};
  ui::Label Lkobetukanform2{&Pkobetukan, u"Lkobetukanform2"};
  ui::Label LclosePkobetu{&Pkobetukan, u"LclosePkobetu"};
#define BX41_CODE_LIST(n)                       \
  ui::Label L##n{&Pkobetukan, u"L" #n};         \
  ui::ListBox LB##n{&Pkobetukan, u"LB" #n};     \
  ui::Edit E##n{&Pkobetukan, u"E" #n};          \
  ui::Button Badd##n{&Pkobetukan, u"Badd" #n};  \
  ui::Button Bdel##n{&Pkobetukan, u"Bdel" #n};
  BX41_CODE_LIST(mise)
  BX41_CODE_LIST(himoku)
  BX41_CODE_LIST(usyubetu)
  BX41_CODE_LIST(ssyubetu)
  BX41_CODE_LIST(syozoku)
  BX41_CODE_LIST(betu)
  BX41_CODE_LIST(tana)
#undef BX41_CODE_LIST
  ui::Button BlistupKobetu{&Pkobetukan, u"BlistupKobetu"};
  ui::Label LlistupKobetu{&Pkobetukan, u"LlistupKobetu"};
  ui::ProgressBar PGBkobetu{&Pkobetukan, u"PGBkobetu"};
  ui::Panel PaddListexp{&Pkobetukan, u"PaddListexp"};
  ui::Label LaddListexp{&PaddListexp, u"LaddListexp"};
  ui::Label LaddListexp2{&PaddListexp, u"LaddListexp2"};
  ui::Button BsaveNewKobetu{&PaddListexp, u"BsaveNewKobetu"};
  ui::ComboBox CBkobetukanMiss{&PaddListexp, u"CBkobetukanMiss"};
  ui::Label LkobetukanMiss{&PaddListexp, u"LkobetukanMiss"};
  ui::Label Llogs{this, u"Llogs"};
  ui::ComboBox CBlogs{this, u"CBlogs"};
  ui::Button Bsavelogs{this, u"Bsavelogs"};
  ui::Label Lbkup{this, u"Lbkup"};
  ui::Button BBclose{this, u"BBclose"};
  ui::Label Lsyspath{this, u"Lsyspath"};
  ui::StatusBar SBhelp{this, u"SBhelp"};
  // Over the step panels while it shows (V4 only).
  v4::StatisticsPanel kasikekka{this};

  // Over every other control while it shows: created last.
  ui::Panel Pbkup{this, u"Pbkup"};
  ui::Label Lbkuptitle{&Pbkup, u"Lbkuptitle"};
  ui::Label Lbkupnote{&Pbkup, u"Lbkupnote"};
  ui::Label Lbkupmedia{&Pbkup, u"Lbkupmedia"};
  ui::Label Lbkupspace{&Pbkup, u"Lbkupspace"};
  ui::Label Lbkdrive{&Pbkup, u"Lbkdrive"};
  ui::ComboBox CBbkdrive{&Pbkup, u"CBbkdrive"};
  ui::Button Bgetdrive{&Pbkup, u"Bgetdrive"};
  ui::CheckBox CBbkupOK{&Pbkup, u"CBbkupOK"};
  ui::Button Bbkupexe{&Pbkup, u"Bbkupexe"};
  ui::Label LbkupNO{&Pbkup, u"LbkupNO"};

  ui::SaveDialog SDfile{this, u"SDfile"};

 private:
  bool V4() const { return source_ == Source::kV4; }
  // A handler of the window, refused while a step, a copy or a deletion runs.
  void Handle(const std::function<void()>& fn);
  void Hinted(ui::Control& c, std::u16string_view hint);
  void LayOut();
  void LayOutLibraryPanel(int top);
  struct CodeListControls {
    CodeTable table;
    ui::Label* caption;
    ui::ListBox* list;
    ui::Edit* edit;
    ui::Button* add;
    ui::Button* del;
  };
  std::vector<CodeListControls> CodeLists();
  ui::Label& StatusLabel(Row row);
  // The deletion branch of the preparation: on the main terminal only,
  // after its questions.
  void OfferDeletion();
  void SaveListTo(const text::StringList& list, std::u16string_view logLine);
  int Launch(std::u16string_view when, bool wait);
  // The V4 steps' limits and maxima, or the form's own with other steps.
  v4::LendingStatistics& Statistics();
  // A part's reset without a word: 0 or the first removal that failed.
  int ResetPart(int32_t part);

  // FrameView
  std::u16string Status(Row row) const override;
  void SetStatus(Row row, std::u16string_view text) override;
  void SetMessage(std::u16string_view text) override;
  void SetHourglass(bool on) override;
  void ShowRange(int32_t maximum) override;
  void SetProgress(int32_t position, int32_t maximum) override;
  int32_t ProgressMax() const override { return PBconvert.Max(); }
  void HideProgress() override { PBconvert.SetVisible(false); }
  void RepaintWindow() override;
  void ProcessMessages() override { App().ProcessMessages(); }
  void AddNewArrivalChoices(const NewArrivalChoices& choices) override;
  void ShowNotice(std::u16string_view message) override { App().ShowMessage(message); }
  int RunCollectionStatistics() override { return Launch(u"statistics", true); }

  Source source_;
  const ConverterTexts& texts_;
  std::unique_ptr<V4Steps> v4_;
  std::unique_ptr<V32Steps> v32_;
  std::unique_ptr<ProgramStarts> starts_;
  RunState state_;
  Frame frame_;
  bool busy_ = false;
  bool ending_ = false;  // told to end without the close steps
  std::vector<std::u16string> offeredDrives_;
  v4::LendingStatistics ownStatistics_;
};

// The forms of bx41syosiconvert and of bx41syosiconvert32.
void CreateForms(ui::Application& app);
void CreateForms32(ui::Application& app);

}  // namespace convert

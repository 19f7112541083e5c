// The main form of bx41mkindex: the number edits and options, the build run
// with its run panel, the item, single-kanji and deletion panels, the menus,
// and the hand-over to the program that called at close. The work itself is
// the engine's (index_build_run.h, index_writer.h); handlers read controls
// and call it.
#pragma once
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "maintenance/index/index_build_run.h"
#include "maintenance/index/index_dictionaries.h"
#include "maintenance/index/index_settings.h"
#include "platform/ui/application.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/menu.h"
#include "runtime/frame/menu_form.h"
#include "runtime/frame/resize_tables.h"

namespace maintenance::index {

inline constexpr std::u16string_view kDeletionWarning =
    u"インデックスを個別に削除すると、\nインデックスデータが不連続に分断されます。\n削除対象が多い場合は、\n"
    u"「インデックスの再構築」をお勧めします。";
inline constexpr std::u16string_view kDeletionDone = u"インデックス個別削除を終了しました。";
// Another terminal kept the index tree's guard past the wait.
inline constexpr std::u16string_view kTreeBusyMessage =
    u"他の端末がインデックスを更新中のため、処理を中止しました。";
inline constexpr std::u16string_view kOneKanjiMessage = u"単漢字を入力して下さい！";
inline constexpr std::u16string_view kKanjiSavedMessage = u"単漢字辞書を更新しました。";
inline constexpr std::u16string_view kItemsSavedMessage = u"更新しました。";
inline constexpr std::u16string_view kItemsNotSavedMessage = u"更新できませんでした！";
// indexset.txt is there but damaged: the boxes keep the standard items.
inline constexpr std::u16string_view kItemsUnreadableMessage =
    u"インデックス作成項目の設定ファイルを読み込めませんでした。\n標準の項目で作成します。";
inline constexpr std::u16string_view kNoRejectedKanjiMessage = u"未採用単漢字ファイルが見つかりません！";
inline constexpr std::u16string_view kEditedKanjiFile = u"\\BXGYO\\BXI\\chtankan.txt";
inline constexpr std::u16string_view kNoTerminalSettingsMessage = u"端末設定ファイルが見つかりません！";

// The terminal number of C:\BX41LENV\bxtanmatu.txt: the second item of the
// first line whose first item is "1" (0 when there is none). 0 read; -1 when
// the file is missing or cannot be read (the number is then 0).
int ReadIndexTerminalNumber(int32_t& number);

// The caller number of the second argument: none -1, "cvt" 999, otherwise
// its leading integer (0 for text that is not a number).
int CallerNumber(const std::vector<std::u16string>& arguments);
// The six-digit entry of the deletion list: the last six digits of n + 1000000.
std::u16string SixDigits(int64_t n);

class TMainForm : public runtime::MenuMainForm {
 public:
  explicit TMainForm(ui::Application& app);

  void StartStep(StartHook hook) override;
  void OwnStartUp() override;
  void FormActivate() override;
  void FormCloseQuery(bool& canClose) override;

  // Handlers of the main window.
  void EstnumKeyPress(char16_t& key);
  void EednumKeyPress(char16_t& key);
  void CBselectClick();
  void CBminimumClick();
  void CBtankanziClick();
  void CBizitaiClick();
  void LedittankanjiClick();
  void LindexHmodeDblClick();
  void BstartClick();
  void BkobetuClick();
  void BtankanClick();
  // Item panel.
  void BsetdefClick();
  void BsaveindexsetClick();
  // Single-kanji panel.
  void EtankanjiKeyPress(char16_t& key);
  void BdelTankanjiClick();
  void BsaveTankanjiClick();
  // Deletion panel.
  void EstDnumKeyPress(char16_t& key);
  void LhaniClick();
  void BdelselClick();
  void BkobetuokClick();
  // Menus.
  void N5Click();
  void N9Click();
  void N3Click();
  void N4Click();
  void Web1Click();

  void SetDefaultItems();
  IndexItems CheckedItems() const;
  int Caller() const { return caller_; }
  bool Busy() const { return busy_; }
  IndexDictionaries& Dictionaries() { return dictionaries_; }

  // Main window.
  ui::Edit Estnum{this, u"Estnum"};
  ui::Edit Eednum{this, u"Eednum"};
  ui::Label Llastznum{this, u"Llastznum"};
  ui::CheckBox CBinitial{this, u"CBinitial"};
  ui::CheckBox CBselect{this, u"CBselect"};
  ui::CheckBox CBtankanzi{this, u"CBtankanzi"};
  ui::Label Ledittankanji{this, u"Ledittankanji"};
  ui::CheckBox CBizitai{this, u"CBizitai"};
  ui::CheckBox CBminimum{this, u"CBminimum"};
  ui::CheckBox CBshutdown{this, u"CBshutdown"};
  ui::CheckBox CBnoMSG{this, u"CBnoMSG"};
  ui::CheckBox CBzeninitial{this, u"CBzeninitial"};
  ui::Label Lzeninitial{this, u"Lzeninitial"};
  ui::Button Bstart{this, u"Bstart"};
  ui::Button Bkobetu{this, u"Bkobetu"};
  ui::Button BBclose{this, u"BBclose"};
  ui::Label Lhaitaexp{this, u"Lhaitaexp"};
  ui::Label Label18{this, u"Label18"};
  ui::Label Lselect{this, u"Lselect"};
  ui::Label LindexHmode{this, u"LindexHmode"};
  ui::Label Lmsg{this, u"Lmsg"};

  // Item panel.
  ui::Panel Pselect{this, u"Pselect"};
  std::array<std::unique_ptr<ui::CheckBox>, kIndexItemCount> items;  // CB01..CB12, CB21..CB28
  std::array<std::unique_ptr<ui::Label>, 12> marks;                   // beside CB01..CB12
  ui::Label Lmarknote{&Pselect, u"Lmarknote"};
  ui::Label Lstandardnote{&Pselect, u"Lstandardnote"};
  ui::Label Ldetailnote{&Pselect, u"Ldetailnote"};
  ui::Label Lclose{&Pselect, u"Lclose"};
  ui::Button Bsetdef{&Pselect, u"Bsetdef"};
  ui::Button Bsaveindexset{&Pselect, u"Bsaveindexset"};

  // Single-kanji panel.
  ui::Panel Ptankanji{this, u"Ptankanji"};
  ui::ListBox LBchtankanzi{&Ptankanji, u"LBchtankanzi"};
  ui::Edit Etankanji{&Ptankanji, u"Etankanji"};
  ui::Button BdelTankanji{&Ptankanji, u"BdelTankanji"};
  ui::Button BsaveTankanji{&Ptankanji, u"BsaveTankanji"};
  ui::Label LclosePtankan{&Ptankanji, u"LclosePtankan"};

  // Deletion panel.
  ui::Panel Pkobetu{this, u"Pkobetu"};
  ui::Edit EstDnum{&Pkobetu, u"EstDnum"};
  ui::Edit EedDnum{&Pkobetu, u"EedDnum"};
  ui::Label Lhani{&Pkobetu, u"Lhani"};
  ui::ListBox LBdelznumlist{&Pkobetu, u"LBdelznumlist"};
  ui::Button Bdelsel{&Pkobetu, u"Bdelsel"};
  ui::Button Bkobetuok{&Pkobetu, u"Bkobetuok"};
  ui::Button Bkobetucan{&Pkobetu, u"Bkobetucan"};
  ui::Label Label109{&Pkobetu, u"Label109"};
  ui::Label Lkobetumsg{&Pkobetu, u"Lkobetumsg"};
  ui::Label Lkobetuznum{&Pkobetu, u"Lkobetuznum"};
  ui::Label Lkobetuinum{&Pkobetu, u"Lkobetuinum"};

  // Run panel.
  ui::Panel Prun{this, u"Prun"};
  ui::Label Ltaskmsg{&Prun, u"Ltaskmsg"};
  ui::Label Lcznum{&Prun, u"Lcznum"};
  ui::Label Lindexnum{&Prun, u"Lindexnum"};
  ui::Label Lsyoricount{&Prun, u"Lsyoricount"};
  ui::Label Lerrmsg{&Prun, u"Lerrmsg"};
  ui::ComboBox CBlog{&Prun, u"CBlog"};
  ui::Panel Ptankanzi{&Prun, u"Ptankanzi"};
  ui::ComboBox CBoutTAN{&Ptankanzi, u"CBoutTAN"};
  ui::Button Btankan{&Ptankanzi, u"Btankan"};
  ui::Label Ltpclose{&Prun, u"Ltpclose"};

  // "メニュー" and "ヘルプ", with the window commands under N10.
  ui::MenuItem* N1 = nullptr;
  ui::MenuItem* N8 = nullptr;
  ui::MenuItem* N5 = nullptr;
  ui::MenuItem* N9 = nullptr;
  ui::MenuItem* Web2 = nullptr;
  ui::MenuItem* N3 = nullptr;
  ui::MenuItem* N4 = nullptr;
  ui::MenuItem* N2 = nullptr;
  ui::MenuItem* N6 = nullptr;
  ui::MenuItem* Web1 = nullptr;
  ui::MenuItem* N10 = nullptr;
  ui::MenuItem* N11 = nullptr;
  ui::MenuItem* N12 = nullptr;
  ui::MenuItem* N29 = nullptr;
  ui::MenuItem* N7 = nullptr;

 private:
  // The run panel's side of a build run (its own object: the sink's
  // ShowMessage is Lmsg, the form's is a message box).
  class RunView : public IndexRunSink {
   public:
    explicit RunView(TMainForm& form) : form_(form) {}
    void ShowEdits(std::u16string_view start, std::u16string_view end) override;
    void RefuseEdit(RunEdit edit) override;
    void ShowLabel(RunLabel label, std::u16string_view text) override;
    void AddLogLine(std::u16string_view line) override;
    void ShowRejectedKanji(const std::vector<std::u16string>& kanji) override;
    void ShowMessage(std::u16string_view text) override { form_.Lmsg.SetCaption(text); }
    void SetBusy(bool busy) override;
    void HandlePendingEvents() override { form_.App().ProcessMessages(); }

   private:
    TMainForm& form_;
  };

  void BuildMenus();
  // A fixed caption beside a control (named Lcaption1, Lcaption2, ...).
  ui::Label& AddCaption(ui::Container* parent, std::u16string_view text, int left, int top, int width, int height);
  void ApplyBuildFlags();
  void LockWindow(bool busy);
  void TogglePanel(ui::Panel& panel);
  void MakeDraggable(ui::Panel& panel);
  // The dictionary editor from the program folder, waited for.
  void StartDictionaryEditor(std::u16string_view when, const runtime::LogRecord& record);
  int StartRejectedKanjiEditor(const runtime::LogRecord& record);

  IndexDictionaries dictionaries_;
  RunView runView_{*this};
  std::unique_ptr<IndexBuildRun> run_;
  runtime::PanelDrag drag_;
  int caller_ = -1;
  int32_t startNumber_ = 0, endNumber_ = 0;
  int64_t rangeStart_ = 0;
  bool busy_ = false;
  std::vector<ui::Control*> locked_;  // what LockWindow disabled
  std::vector<std::unique_ptr<ui::Label>> captions_;
};

// The main form, then the dialogs, in the order they are created at start.
void CreateForms(ui::Application& app);

}  // namespace maintenance::index

// The main form of bx41start: the whole start-up sequence runs while it is
// created and ends in the hand-over to the launcher the terminal settings
// name; the window shows only when that hand-over fails.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "launcher/start/start_steps.h"
#include "platform/ui/application.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "runtime/frame/menu_form.h"

namespace launcher::start {

inline constexpr std::u16string_view kTerminalDefaultMessage =
    u"端末設定ファイルが見つかりませんでした！この端末を、メイン端末として初期化しました。"
    u"サブ端末から起動した場合は、端末番号の変更が必要です。変更する場合は、"
    u"メニューバーから「スタートメニューの端末設定」を開いて下さい。";
inline constexpr std::u16string_view kSchoolMissingMessage = u"学校設定ファイルが見つかりません！\n設定を開始します。";
inline constexpr std::u16string_view kSystemMissingMessage =
    u"システム設定ファイルが見つかりません！\n設定を開始します。";
inline constexpr std::u16string_view kShortcutName = u"BibriumV41";
inline constexpr std::u16string_view kShortcutDescription = u"BibriumV41起動";

class TMainForm : public runtime::MenuMainForm {
 public:
  explicit TMainForm(ui::Application& app);
  void OwnStartUp() override;
  void FormActivate() override;

  int32_t StartCode() const { return startCode_; }
  const StartDates& Dates() const { return dates_; }

  ui::Label Ltitle{this, u"Ltitle"};
  ui::Label Lschool{this, u"Lschool"};
  ui::Label Lmenudupri{this, u"Lmenudupri"};
  ui::Label Lhaita{this, u"Lhaita"};
  ui::Label Lninsyou{this, u"Lninsyou"};
  ui::Label Ltanmatu{this, u"Ltanmatu"};
  ui::Label Lbkup{this, u"Lbkup"};
  ui::Label Lsetupdrive{this, u"Lsetupdrive"};
  ui::Label Losversion2{this, u"Losversion2"};
  ui::Label Lrelver{this, u"Lrelver"};
  ui::Label Lreadonly{this, u"Lreadonly"};
  ui::Label Lversion{this, u"Lversion"};
  // What the start waits for while it asks the maker's web server.
  ui::Label Lwait{this, u"Lwait"};
  ui::Button Bkantan{this, u"Bkantan"};
  ui::Button Bcategory{this, u"Bcategory"};
  ui::Button Bkensaku{this, u"Bkensaku"};
  ui::Button Bclose{this, u"Bclose"};
  text::StringList LBkari2;

 private:
  // Steps of the sequence; false when the program ends at once.
  void ReadTerminal();
  bool EnsureSettings(bool school);
  void CreateDesktopShortcut();
  void ShowReleaseLabel();
  void StartNoticesViewer();
  // The window shows `what` while a network step runs; Done hides it again,
  // so the window's first real showing is still the one after the hand-over.
  void ShowWaiting(std::u16string_view what);
  void DoneWaiting();
  const runtime::FetchBudget& NetworkBudget();
  void HandOver();
  void CheckAprilGrades();

  void Log(int32_t severity, std::u16string_view event, std::u16string_view code, std::u16string_view message,
           std::u16string_view detail);
  void Start(std::u16string_view when, const runtime::LogRecord* record = nullptr);

  int32_t startCode_ = 0;
  bool marker_ = false;
  std::u16string programFolder_;
  std::u16string setupDrive_;
  bool networkStart_ = false;
  StartDates dates_;
  std::optional<runtime::FetchBudget> budget_;
  bool waiting_ = false;
};

// The main form, then the dialogs, in the order they are created at start.
void CreateForms(ui::Application& app);

}  // namespace launcher::start

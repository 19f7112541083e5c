// The main form of bx41message, the message board: the group's schools,
// the received list and the shown message, the send panel, the box panel,
// the notice panel and the quiet mode's timer.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "loans/messages/inbox_transport.h"
#include "loans/messages/message_files.h"
#include "platform/ui/application.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/grid.h"
#include "runtime/frame/menu_form.h"

namespace loans::message {

inline constexpr std::u16string_view kNoSharingFileMessage =
    u"WEB運用設定ファイルが見つかりません。｛学校設定｝で、WEB運用設定を行って下さい。";
inline constexpr std::u16string_view kNoNewMessages = u"サーバーに新着メッセージはありません。";
inline constexpr std::u16string_view kSentMessage = u"メッセージを送信しました。";
inline constexpr std::u16string_view kNotSentMessage = u"送信できませんでした！";
inline constexpr std::u16string_view kCopyNotSavedMessage = u"送信済みメッセージの控えを保存できませんでした！";
inline constexpr std::u16string_view kBadSchoolMessage = u"学校番号が正しくないため、メッセージを送信できません。";
inline constexpr std::u16string_view kBadLineMessage = u"選択したデータが不正です！";
inline constexpr std::u16string_view kBadFileMessage = u"メッセージファイルが不正です！";
inline constexpr std::u16string_view kNotInReceiveBox = u"選択したメッセージは受信箱に見つかりません！";
inline constexpr std::u16string_view kNotInSendBox = u"選択したメッセージは送信箱に見つかりません！";
inline constexpr std::u16string_view kDeletedMessage = u"削除しました。";
inline constexpr std::u16string_view kNotRegisteredMessage = u"借受登録できませんでした！";
// Told once when the sharing server cannot be reached, refuses the login or
// its certificate, or cannot be read; the reason follows on the next line.
inline constexpr std::u16string_view kServerDownMessage = u"共有サーバーに接続できませんでした。";
// The installation setting naming the sharing server's page address that
// precedes "delmsg.php"; without it the server delete stays off.
inline constexpr const char* kSharingPageVariable = "BX41_SHARING_PAGE";

// The message memo, which choosing a school or a reply gives the keyboard.
class FocusMemo : public ui::Memo {
 public:
  using ui::Memo::Memo;
  void SetFocus() {
    OwnerForm().SetActiveControl(this);
    Notify(ui::Aspect::kFocus);
  }
};

class TMainForm : public runtime::MenuMainForm {
 public:
  explicit TMainForm(ui::Application& app);

  void FormCreate() override;
  void OwnStartUp() override;
  void FormActivate() override;

  // Operations of the board.
  int ReadSharingSettings();
  int FetchGroupDirectory();
  int LoadSchoolListFromDrive();
  int ReceiveMessages(int type);
  void ListSendBox();
  void ResetSendPanel(bool keep);
  void DeleteOnWebServer(std::u16string_view folder, std::u16string_view name);
  int RegisterBorrowedItem();
  void LoadReceiveInterval();

  // Handlers.
  void SGuserClick();
  void BsendClick();
  void CLBitiranClick();
  void BhensinClick();
  void BdelmsgClick();
  void BkariukeClick();
  void LmclearClick();
  void BcheckallClick();
  void BcheckclearClick();
  void BcheckClick();
  void BmsgboxClick();
  void CLBrcvBoxClick();
  void CLBsndBoxClick();
  void BdelselClick();
  void BcanselClick();
  void LminimizeClick();
  void TtimerTimer();
  void CBsettimeChange();

  // Top lines.
  ui::Label Label1{this, u"Label1"}, Lschnum{this, u"Lschnum"};
  ui::Label Label2{this, u"Label2"}, Lmyname{this, u"Lmyname"};
  ui::Label Label3{this, u"Label3"}, Ltiiki{this, u"Ltiiki"};
  ui::Label Label4{this, u"Label4"}, LkyouyuuSV{this, u"LkyouyuuSV"};
  ui::Label Label5{this, u"Label5"};
  ui::ComboBox CBsettime{this, u"CBsettime"};
  ui::Label Lminimize{this, u"Lminimize"};
  // The group and the received list.
  ui::Label Label6{this, u"Label6"};
  ui::StringGrid SGuser{this, u"SGuser"};
  ui::Label Label7{this, u"Label7"}, Label8{this, u"Label8"};
  ui::CheckListBox CLBitiran{this, u"CLBitiran"};
  ui::Button Bcheckall{this, u"Bcheckall"}, Bcheckclear{this, u"Bcheckclear"}, Bdelmsg{this, u"Bdelmsg"};
  // The message and the send panel.
  ui::Label Label9{this, u"Label9"}, Lrcvuser{this, u"Lrcvuser"};
  FocusMemo Mmsg{this, u"Mmsg"};
  ui::Panel Psousin{this, u"Psousin"};
  ui::Label Label10{&Psousin, u"Label10"}, Lsenduser{&Psousin, u"Lsenduser"};
  ui::Label Lsousinexp{this, u"Lsousinexp"};
  ui::Button Bsend{this, u"Bsend"};
  ui::Label Label11{this, u"Label11"};
  ui::Button Bcheck{this, u"Bcheck"};
  ui::Label Label12{this, u"Label12"};
  ui::Label Lmclear{this, u"Lmclear"};
  ui::Button Bhensin{this, u"Bhensin"}, Bkariuke{this, u"Bkariuke"}, Bmsgbox{this, u"Bmsgbox"};
  ui::Button BBclose{this, u"BBclose"};
  // The notice panel.
  ui::Panel Posirase{this, u"Posirase"};
  ui::Label Losirase{&Posirase, u"Losirase"};
  // The box panel.
  ui::Panel PmBox{this, u"PmBox"};
  ui::Label Label13{&PmBox, u"Label13"}, Label14{&PmBox, u"Label14"};
  ui::CheckListBox CLBrcvBox{&PmBox, u"CLBrcvBox"}, CLBsndBox{&PmBox, u"CLBsndBox"};
  ui::Memo Mmsg2{&PmBox, u"Mmsg2"};
  ui::Label LclosePmbox{&PmBox, u"LclosePmbox"};
  ui::Button Brcvallsel{&PmBox, u"Brcvallsel"}, Brcvallcan{&PmBox, u"Brcvallcan"};
  ui::Button Bsndallsel{&PmBox, u"Bsndallsel"}, Bsndallcan{&PmBox, u"Bsndallcan"};
  ui::Button Bdelsel{&PmBox, u"Bdelsel"}, Bcansel{&PmBox, u"Bcansel"};
  ui::Timer Ttimer{this, u"Ttimer"};

  // The board's state, for tests.
  enum class Mode { kNone, kReport, kQuiet };
  Mode GetMode() const { return mode_; }
  const std::vector<GroupRow>& Rows() const { return rows_; }

 private:
  void Layout();
  // The start's steps from the group list on, at the first activation.
  void FinishStart();
  void Notice(std::u16string_view text);
  // The own inbox, opened: the start's session for the first receive.
  std::unique_ptr<InboxTransport> OwnInbox(int& rc, int& netCode);
  std::unique_ptr<InboxTransport> RecipientInbox();
  // Both receive lists made again; `keepTicks`: each tick stays with its message.
  void ListReceiveBox(bool keepTicks);
  void SetRecipient(std::u16string number, std::u16string name, const RegionServer* server);
  // The failure said (once until the server answers again) and logged.
  void TellServerFailure(int netCode, std::u16string_view serverReply = {});

  Mode mode_ = Mode::kNone;
  std::u16string programFolder_;
  std::u16string ownNumber_;  // three digits, or empty: no server is contacted
  std::u16string ownName_;
  settings::WebSharingRead sharing_;
  std::vector<SchoolLine> schools_;
  std::vector<GroupRow> rows_;
  // The start's FTP session, kept for the first receive; a start whose
  // server did not answer is not tried again by that receive.
  std::unique_ptr<InboxTransport> startInbox_;
  bool startServerDown_ = false;
  bool serverTold_ = false;
  std::u16string openReply_;  // the server's refusal when the inbox would not open
  bool firstReceive_ = true;
  bool startPending_ = false;
  bool activatedOnce_ = false;
  // The recipient.
  std::u16string recipientNumber_, recipientName_;
  bool recipientHasServer_ = false;
  RegionServer recipientServer_;
  // The shown message.
  std::u16string openName_, senderLine_;
  bool memoIsMessage_ = false;  // the memo holds a shown message, not a draft
  // The names the listed lines were made from.
  std::vector<std::u16string> receivedNames_, rcvBoxNames_, sndBoxNames_;
  // The box panel's choice.
  std::u16string boxFile_;
  ui::CheckListBox* boxTarget_ = nullptr;
  std::vector<std::u16string>* boxNames_ = nullptr;
  int intervalIndex_ = kDefaultIntervalIndex;
};

// The main form, then the dialogs, in the order they are created at start.
void CreateForms(ui::Application& app);

}  // namespace loans::message

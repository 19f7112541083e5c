// The sharing-server administration dialog of bx41school: on the left the
// school's local partner-school and region lists and its own region, on
// the right the web sharing settings, the server copies of both lists, the
// communication tests and the server's folders; a panel that converts lists
// of the earlier format and one that explains the lists. Each button writes
// at once; the close asks before unsaved edits are dropped.
#pragma once
#include <string>

#include "platform/ui/application.h"
#include "platform/ui/controls.h"
#include "platform/ui/file_controls.h"
#include "platform/ui/form.h"
#include "settings/files/group_lists.h"
#include "settings/files/web_sharing_settings.h"

namespace settings::school {

inline constexpr std::u16string_view kDropEditsQuestion =
    u"保存していない変更があります。変更を保存せずに閉じますか？";
inline constexpr std::u16string_view kNoOldFiles = u"利用できる過去のバージョンはありません。";
// The marks of a list missing, and of a server list that could not be read
// (no connection, login or certificate refused): it may well be there.
inline constexpr std::u16string_view kNoSchoolFile = u"学校リストファイルがありません。";
inline constexpr std::u16string_view kNoRegionFile = u"地域ファイルがありません。";
inline constexpr std::u16string_view kSchoolsUnreadable = u"サーバーから学校リストを読めません。";
inline constexpr std::u16string_view kRegionsUnreadable = u"サーバーを読めません。";

// What the dialog knows of a server list it shows: loaded from the server,
// not there (a first list may be made), or not known (not loaded, or the
// server could not be read); only the first two may be saved over.
enum class ServerListState { kNotLoaded, kFetched, kAbsent, kUnavailable };

class TWebkanriDialog : public ui::Form {
 public:
  explicit TWebkanriDialog(ui::Application& app);

  void FormActivate() override;
  void FormCloseQuery(bool& canClose) override;

  // Settings and the server.
  void DCBdatadriveChange();
  void RBkyouyuuClick();
  void RBftpClick();
  void LnosubdomainClick();
  void EwebPassKeyPress(char16_t& key);
  void BsaveWEBenvLClick();
  void BtestKyouyuuClick();
  void BtestFtpClick();
  void BmakeDirSVClick();

  // The server school list.
  void LBuserClick();
  void LaddUserClick();
  void BaddUserClick();
  void BeditUserClick();
  void BdelUserClick();
  void BcanUserClick();
  void BsaveUserClick();
  void LinportUserClick();
  // The local school list.
  void LBuserLClick();
  void LaddUserLClick();
  void BaddUserLClick();
  void BeditUserLClick();
  void BdelUserLClick();
  void BcanUserLClick();
  void BsaveUserLClick();
  void LinportUserLClick();
  // The server region list.
  void BtiikiClick();
  void LupClick();
  void CBtiikiClick();
  void LaddTiikiClick();
  void BaddTiikiClick();
  void BeditTiikiClick();
  void BdelTiikiClick();
  void BcanTiikiClick();
  void BsaveTiikiClick();
  void LinportTiikiClick();
  // The local region list.
  void BtiikiLClick();
  void LupLClick();
  void CBtiikiLClick();
  void LaddTiikiLClick();
  void BaddTiikiLClick();
  void BeditTiikiLClick();
  void BdelTiikiLClick();
  void BcanTiikiLClick();
  void BsaveTiikiLClick();
  void LinportTiikiLClick();
  void LsetMyTiikiClick();

  // The earlier format and the explanation.
  void LhyouziPinportClick();
  void LclosePconvertClick() { PconvertFile.SetVisible(false); }
  void BselUserFileClick() { pendingUserFile_ = true; }
  void BselTiikiFileClick() { pendingTiikiFile_ = true; }
  void LBoldFileListClick();
  void BconvertUserClick();
  void BconvertTiikiClick();
  void LwebExp2Click() { Psetumei.SetVisible(!Psetumei.Visible()); }
  void LclosePsetumeiClick() { Psetumei.SetVisible(false); }

  int BatchCounter() const { return batchCounter_; }
  // Unsaved edits: the settings, or a list whose save an edit enabled.
  bool SettingsEdited() const { return settingsEdited_; }
  bool ListEdited() const { return serverUserEdited_ || serverTiikiEdited_ || localUserEdited_ || localTiikiEdited_; }
  const SharingServerValues& Server() const { return read_.server; }
  ServerListState ServerSchoolsState() const { return serverSchools_.state; }
  ServerListState ServerRegionsState() const { return serverRegions_.state; }

  // The left panel: the local copies.
  ui::Panel Puser{this, u"Puser"};
  ui::Label LuserL{&Puser, u"LuserL"};
  ui::ListBox LBuserL{&Puser, u"LBuserL"};
  ui::Label LusernumL{&Puser, u"LusernumL"}, LusernameL{&Puser, u"LusernameL"};
  ui::Edit EusernumL{&Puser, u"EusernumL"};
  ui::Edit EusernameL{&Puser, u"EusernameL"};
  ui::Label LaddUserL{&Puser, u"LaddUserL"};
  ui::Button BaddUserL{&Puser, u"BaddUserL"}, BeditUserL{&Puser, u"BeditUserL"}, BdelUserL{&Puser, u"BdelUserL"},
      BcanUserL{&Puser, u"BcanUserL"};
  ui::Label LinportUserL{&Puser, u"LinportUserL"};
  ui::Button BsaveUserL{&Puser, u"BsaveUserL"};
  ui::Label LuserNoFileL{&Puser, u"LuserNoFileL"};
  ui::Label LsetMyTiiki{&Puser, u"LsetMyTiiki"};
  ui::Label LhyouziPinport{&Puser, u"LhyouziPinport"};
  ui::Label LwebExp{&Puser, u"LwebExp"};
  ui::Label LwebExp2{&Puser, u"LwebExp2"};
  ui::Panel PeditTiikiL{&Puser, u"PeditTiikiL"};
  ui::Label LtiikiL{&PeditTiikiL, u"LtiikiL"};
  ui::ComboBox CBtiikiL{&PeditTiikiL, u"CBtiikiL"};
  ui::Button BtiikiL{&PeditTiikiL, u"BtiikiL"};
  ui::Label LupL{&PeditTiikiL, u"LupL"};
  ui::Label LaddTiikiL{&PeditTiikiL, u"LaddTiikiL"};
  ui::Label LcodeTiikiL{&PeditTiikiL, u"LcodeTiikiL"}, LnameTiikiL{&PeditTiikiL, u"LnameTiikiL"};
  ui::Edit EcodeTiikiL{&PeditTiikiL, u"EcodeTiikiL"};
  ui::Edit EnameTiikiL{&PeditTiikiL, u"EnameTiikiL"};
  ui::Button BaddTiikiL{&PeditTiikiL, u"BaddTiikiL"}, BeditTiikiL{&PeditTiikiL, u"BeditTiikiL"},
      BdelTiikiL{&PeditTiikiL, u"BdelTiikiL"}, BcanTiikiL{&PeditTiikiL, u"BcanTiikiL"},
      BsaveTiikiL{&PeditTiikiL, u"BsaveTiikiL"};
  ui::Label LinportTiikiL{&PeditTiikiL, u"LinportTiikiL"};
  ui::Label LtiikiNoFileL{&PeditTiikiL, u"LtiikiNoFileL"};

  // The right panel: the settings and the server copies.
  ui::Panel Pweb{this, u"Pweb"};
  ui::Label Lkind{&Pweb, u"Lkind"};
  ui::RadioButton RBkyouyuu{&Pweb, u"RBkyouyuu"};
  ui::RadioButton RBftp{&Pweb, u"RBftp"};
  ui::DriveCombo DCBdatadrive{&Pweb, u"DCBdatadrive"};
  ui::Label Ldatadrive{&Pweb, u"Ldatadrive"};
  ui::Label LdataDRV{&Pweb, u"LdataDRV"};
  ui::Button BtestKyouyuu{&Pweb, u"BtestKyouyuu"};
  ui::Button BmakeDirSV{&Pweb, u"BmakeDirSV"};
  ui::Label Lmakedir{&Pweb, u"Lmakedir"};
  ui::GroupBox GBwebUnyou{&Pweb, u"GBwebUnyou"};
  ui::RadioButton RBreal{&GBwebUnyou, u"RBreal"}, RBauto{&GBwebUnyou, u"RBauto"},
      RBmanual{&GBwebUnyou, u"RBmanual"}, RBstop{&GBwebUnyou, u"RBstop"};
  ui::GroupBox GBkyouyuu{&Pweb, u"GBkyouyuu"};
  ui::RadioButton RBkasidasi{&GBkyouyuu, u"RBkasidasi"}, RBkoukai{&GBkyouyuu, u"RBkoukai"},
      RBeturan{&GBkyouyuu, u"RBeturan"}, RBhikoukai{&GBkyouyuu, u"RBhikoukai"};
  ui::Label LmyTiiki{&Pweb, u"LmyTiiki"};
  ui::Label LwebMyTiiki{&Pweb, u"LwebMyTiiki"};
  ui::Label LwebPassCaption{&Pweb, u"LwebPassCaption"};
  ui::Edit EwebPass{&Pweb, u"EwebPass"};
  ui::Label Lwebpass{&Pweb, u"Lwebpass"};
  ui::Label LwebPassNote{&Pweb, u"LwebPassNote"};
  ui::Button BsaveWEBenvL{&Pweb, u"BsaveWEBenvL"};
  ui::Label Luser{&Pweb, u"Luser"};
  ui::ListBox LBuser{&Pweb, u"LBuser"};
  ui::Label Lusernum{&Pweb, u"Lusernum"}, Lusername{&Pweb, u"Lusername"};
  ui::Edit Eusernum{&Pweb, u"Eusernum"};
  ui::Edit Eusername{&Pweb, u"Eusername"};
  ui::Label LaddUser{&Pweb, u"LaddUser"};
  ui::Button BaddUser{&Pweb, u"BaddUser"}, BeditUser{&Pweb, u"BeditUser"}, BdelUser{&Pweb, u"BdelUser"},
      BcanUser{&Pweb, u"BcanUser"};
  ui::Label LinportUser{&Pweb, u"LinportUser"};
  ui::Button BsaveUser{&Pweb, u"BsaveUser"};
  ui::Label LuserNotFile{&Pweb, u"LuserNotFile"};
  ui::Panel PeditTiiki{&Pweb, u"PeditTiiki"};
  ui::Label Ltiiki{&PeditTiiki, u"Ltiiki"};
  ui::ComboBox CBtiiki{&PeditTiiki, u"CBtiiki"};
  ui::Button Btiiki{&PeditTiiki, u"Btiiki"};
  ui::Label Lup{&PeditTiiki, u"Lup"};
  ui::Label LaddTiiki{&PeditTiiki, u"LaddTiiki"};
  ui::Label LcodeTiiki{&PeditTiiki, u"LcodeTiiki"}, LnameTiiki{&PeditTiiki, u"LnameTiiki"};
  ui::Edit EcodeTiiki{&PeditTiiki, u"EcodeTiiki"};
  ui::Edit EnameTiiki{&PeditTiiki, u"EnameTiiki"};
  ui::Button BaddTiiki{&PeditTiiki, u"BaddTiiki"}, BeditTiiki{&PeditTiiki, u"BeditTiiki"},
      BdelTiiki{&PeditTiiki, u"BdelTiiki"}, BcanTiiki{&PeditTiiki, u"BcanTiiki"},
      BsaveTiiki{&PeditTiiki, u"BsaveTiiki"};
  ui::Label LinportTiiki{&PeditTiiki, u"LinportTiiki"};
  ui::Label LtiikiNotFile{&PeditTiiki, u"LtiikiNotFile"};
  // Shown while FTP is chosen.
  ui::Panel Pftp{&Pweb, u"Pftp"};
  ui::Label LftpSVadrs{&Pftp, u"LftpSVadrs"}, LftpUSid{&Pftp, u"LftpUSid"}, LftpUSpass{&Pftp, u"LftpUSpass"},
      LftpPort{&Pftp, u"LftpPort"}, LftpSDadrs{&Pftp, u"LftpSDadrs"};
  ui::Edit EftpSVadrs{&Pftp, u"EftpSVadrs"};
  ui::Edit EftpUSid{&Pftp, u"EftpUSid"};
  ui::Edit EftpUSpass{&Pftp, u"EftpUSpass"};
  ui::Edit EftpPort{&Pftp, u"EftpPort"};
  ui::Edit EftpSDadrs{&Pftp, u"EftpSDadrs"};
  ui::Label Lnosubdomain{&Pftp, u"Lnosubdomain"};
  ui::Button BtestFtp{&Pftp, u"BtestFtp"};

  // The earlier format, over the left panel.
  ui::Panel PconvertFile{this, u"PconvertFile"};
  ui::Label Lconvert{&PconvertFile, u"Lconvert"}, LoldFiles{&PconvertFile, u"LoldFiles"},
      LoldExample{&PconvertFile, u"LoldExample"};
  ui::ListBox LBoldFileList{&PconvertFile, u"LBoldFileList"};
  ui::ListBox LBkaridata{&PconvertFile, u"LBkaridata"};
  ui::GroupBox Poldtiiki{&PconvertFile, u"Poldtiiki"};
  ui::Button BselTiikiFile{&Poldtiiki, u"BselTiikiFile"};
  ui::Label LselTiikiFile{&Poldtiiki, u"LselTiikiFile"};
  ui::Button BconvertTiiki{&Poldtiiki, u"BconvertTiiki"};
  ui::GroupBox Polduser{&PconvertFile, u"Polduser"};
  ui::Button BselUserFile{&Polduser, u"BselUserFile"};
  ui::Label LselUserFile{&Polduser, u"LselUserFile"};
  ui::Button BconvertUser{&Polduser, u"BconvertUser"};
  ui::Label LclosePconvert{&PconvertFile, u"LclosePconvert"};

  // The explanation, over the right panel.
  ui::Panel Psetumei{this, u"Psetumei"};
  ui::Label LsetumeiTitle{&Psetumei, u"LsetumeiTitle"};
  ui::Label LsetumeiText{&Psetumei, u"LsetumeiText"};
  ui::Label LclosePsetumei{&Psetumei, u"LclosePsetumei"};

  ui::BitButton BBclose{this, u"BBclose"};

 private:
  void LayOut();
  void Wire();
  void SettingsChanged() { settingsEdited_ = true; }
  int SchoolNumber() const;
  void LoadServerLists();
  void LoadFtpServerLists();
  void MarkServerSchools(int result);
  void MarkServerRegions(int result);
  int ReloadServerSchools();
  int ReloadServerRegions();
  // The working values with the drive now chosen, for the list transfers.
  SharingServerValues Transfer() const;

  // A server list's state and the server it holds for: empty for FTP (the
  // working values stay while the dialog is open), else the drive letter.
  struct ServerListOrigin {
    ServerListState state = ServerListState::kNotLoaded;
    std::u16string target;
  };
  std::u16string ListTarget() const;
  void NoteServerList(ServerListOrigin& origin, GroupListKind kind, int result);
  // A server save may go ahead; otherwise the refusal is shown.
  bool MaySaveServerList(const ServerListOrigin& origin);

  WebSharingRead read_;
  std::u16string borrowPassword_;  // key 6: taken on Enter, never shown
  int batchCounter_ = 0;
  bool settingsEdited_ = false;
  bool serverUserEdited_ = false, serverTiikiEdited_ = false, localUserEdited_ = false,
       localTiikiEdited_ = false;
  bool pendingUserFile_ = false, pendingTiikiFile_ = false;
  ServerListOrigin serverSchools_, serverRegions_;
};

}  // namespace settings::school

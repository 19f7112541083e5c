// The dialog's four list editors, their saves, the transfers between the
// local and the server copies, and the conversion of the earlier format.
#include <string>
#include <vector>

#include "platform/fs/files.h"
#include "platform/text/c_number.h"
#include "platform/text/comma_text.h"
#include "runtime/records/region_list.h"
#include "platform/fs/durability.h"
#include "settings/school/sharing_transfers.h"
#include "settings/school/webkanri_dialog.h"

namespace settings::school {

namespace {

constexpr std::u16string_view kOldFolder = u"\\BXGYO\\BXI";
constexpr int kRegionPanelClosed = 38;
constexpr int kServerRegionPanelOpen = 150;
constexpr int kLocalRegionPanelOpen = 140;

// SelectRegion's lines into a list or combo; a sorted list puts them in its
// own order, so the chosen line is found by its text.
class ControlChoice : public runtime::ItemChoice {
 public:
  explicit ControlChoice(ui::ItemsControl& control) : control_(control) {}
  void SetItems(const std::vector<std::u16string>& items) override {
    items_ = items;
    control_.SetItems(items);
    control_.SetItemIndex(-1);
  }
  void SetSelectedIndex(int index) override {
    if (index < 0 || index >= static_cast<int>(items_.size())) return;
    for (int i = 0; i < control_.Count(); ++i)
      if (control_.Item(i) == items_[index]) return control_.SetItemIndex(i);
  }

 private:
  ui::ItemsControl& control_;
  std::vector<std::u16string> items_;
};

text::StringList LinesOf(const ui::ItemsControl& c) { return c.Items(); }

void Enable(std::initializer_list<ui::Control*> controls, bool on) {
  for (ui::Control* c : controls) c->SetEnabled(on);
}

void Clear(ui::Edit& a, ui::Edit& b) {
  a.SetText(u"");
  b.SetText(u"");
}

// The region combo at its first line, then at the first line of two fields
// or more whose code has the value of `code`.
void ChooseRegion(ui::ComboBox& regions, std::u16string_view code) {
  regions.SetItemIndex(0);
  const int32_t wanted = text::ToIntC(code);
  for (int i = 0; i < regions.Count(); ++i) {
    const std::vector<std::u16string> f = text::SplitCommaText(regions.Item(i));
    if (f.size() >= 2 && text::ToIntC(f[0]) == wanted) return regions.SetItemIndex(i);
  }
}

// A school line of four fields or more into the edits; false otherwise.
bool TakeSchoolLine(const ui::ListBox& list, ui::Edit& number, ui::Edit& name, ui::ComboBox& regions) {
  if (list.ItemIndex() < 0) return false;
  const std::vector<std::u16string> f = text::SplitCommaText(list.Item(list.ItemIndex()));
  if (f.size() < 4) return false;
  number.SetText(f[0]);
  name.SetText(f[1]);
  ChooseRegion(regions, f[2]);
  return true;
}

// The selected line replaced; a sorted list puts the new one in its place.
bool ReplaceSelected(ui::ItemsControl& list, std::u16string line, bool keepPlace) {
  const int at = list.ItemIndex();
  if (at < 0) return false;
  list.DeleteItem(at);
  if (keepPlace) {
    list.InsertItem(at, std::move(line));
    list.SetItemIndex(at);
  } else {
    list.AddItem(std::move(line));
  }
  return true;
}

bool DeleteSelected(ui::ItemsControl& list) {
  const int at = list.ItemIndex();
  if (at < 0) return false;
  list.DeleteItem(at);
  list.SetItemIndex(-1);
  return true;
}

}  // namespace

// The server copies.

void TWebkanriDialog::MarkServerSchools(int result) {
  LuserNotFile.SetCaption(serverSchools_.state == ServerListState::kUnavailable ? kSchoolsUnreadable : kNoSchoolFile);
  if (result < 0) LuserNotFile.SetVisible(true);
  LinportUserL.SetVisible(result >= 0);
}

void TWebkanriDialog::MarkServerRegions(int result) {
  LtiikiNotFile.SetCaption(serverRegions_.state == ServerListState::kUnavailable ? kRegionsUnreadable : kNoRegionFile);
  if (result < 0) LtiikiNotFile.SetVisible(true);
  LinportTiikiL.SetVisible(result >= 0);
}

std::u16string TWebkanriDialog::ListTarget() const {
  return read_.server.ftp ? std::u16string() : LdataDRV.Caption();
}

void TWebkanriDialog::NoteServerList(ServerListOrigin& origin, GroupListKind kind, int result) {
  origin.target = ListTarget();
  if (result == 0) {
    origin.state = ServerListState::kFetched;
  } else if (read_.server.ftp) {
    origin.state = result == kFetchFileAbsent ? ServerListState::kAbsent : ServerListState::kUnavailable;
  } else {
    // On a drive a missing file says the list is absent only where its
    // folder answers; an unreachable drive shows no file either.
    const std::u16string path = SharedFolderFile(origin.target, kind);
    const bool folderThere = !path.empty() && fs::DirectoryExists(path.substr(0, path.rfind(u'\\')));
    origin.state = result == runtime::kListFileMissing && folderThere ? ServerListState::kAbsent
                                                                      : ServerListState::kUnavailable;
  }
}

bool TWebkanriDialog::MaySaveServerList(const ServerListOrigin& origin) {
  const bool known = origin.state == ServerListState::kFetched || origin.state == ServerListState::kAbsent;
  if (known && origin.target == ListTarget()) return true;
  App().ShowMessage(kServerListNotFetched);
  return false;
}

int TWebkanriDialog::ReloadServerSchools() {
  int rc;
  if (read_.server.ftp) {
    text::StringList schools = NewGroupList(GroupListKind::kPartnerSchools);
    rc = FetchServerSchools(read_.server, schools);
    if (rc == 0) LBuser.SetItems(schools);
  } else {
    SharingServerValues drive = read_.server;
    drive.dataDrive = LdataDRV.Caption();
    ControlChoice choice(LBuser);
    rc = LoadSharedFolderSchools(drive, SchoolNumber(), choice);
  }
  NoteServerList(serverSchools_, GroupListKind::kPartnerSchools, rc);
  return rc;
}

int TWebkanriDialog::ReloadServerRegions() {
  int rc;
  if (read_.server.ftp) {
    text::StringList regions;
    rc = FetchServerRegions(read_.server, regions);
    if (rc == 0) {
      CBtiiki.SetItems(regions);
      CBtiiki.SetItemIndex(-1);
    }
  } else {
    SharingServerValues drive = read_.server;
    drive.dataDrive = LdataDRV.Caption();
    ControlChoice choice(CBtiiki);
    rc = LoadSharedFolderRegions(drive, choice);
  }
  NoteServerList(serverRegions_, GroupListKind::kRegions, rc);
  return rc;
}

void TWebkanriDialog::LoadServerLists() {
  if (read_.server.ftp ? read_.server.ftpServer.empty() : LdataDRV.Caption().empty()) return;
  if (read_.server.ftp) return LoadFtpServerLists();
  MarkServerSchools(ReloadServerSchools());
  MarkServerRegions(ReloadServerRegions());
}

void TWebkanriDialog::LoadFtpServerLists() {
  // Both fetches on a thread of their own, the dialog drawn meanwhile; the
  // lists reach their controls after the wait. A server that could not be
  // reached for the first list is not tried again for the second: each try
  // is bounded, but the opening would wait out the bound twice.
  const SharingServerValues server = read_.server;
  text::StringList schools = NewGroupList(GroupListKind::kPartnerSchools), regions;
  int schoolsRc = 0, regionsRc = 0;
  bool regionsTried = false;
  App().WaitServiced({[&] {
    schoolsRc = FetchServerSchools(server, schools);
    if (schoolsRc == kFetchNoConnection || schoolsRc == kFetchNoSession) return;
    regionsTried = true;
    regionsRc = FetchServerRegions(server, regions);
  }});
  if (schoolsRc == 0) LBuser.SetItems(schools);
  NoteServerList(serverSchools_, GroupListKind::kPartnerSchools, schoolsRc);
  MarkServerSchools(schoolsRc);
  if (!regionsTried) regionsRc = schoolsRc;
  else if (regionsRc == 0) {
    CBtiiki.SetItems(regions);
    CBtiiki.SetItemIndex(-1);
  }
  NoteServerList(serverRegions_, GroupListKind::kRegions, regionsRc);
  MarkServerRegions(regionsRc);
}

SharingServerValues TWebkanriDialog::Transfer() const {
  SharingServerValues v = read_.server;
  v.dataDrive = LdataDRV.Caption();
  return v;
}

// The server school list.

void TWebkanriDialog::LBuserClick() {
  if (!TakeSchoolLine(LBuser, Eusernum, Eusername, CBtiiki)) return;
  BaddUser.SetEnabled(false);
  Enable({&BeditUser, &BdelUser, &BcanUser}, true);
}

void TWebkanriDialog::LaddUserClick() {
  Clear(Eusernum, Eusername);
  Enable({&BeditUser, &BdelUser}, false);
  Enable({&BcanUser, &BaddUser}, true);
  Eusernum.SetFocus();
}

void TWebkanriDialog::BaddUserClick() {
  LBuser.AddItem(SchoolLine(Eusernum.Text(), Eusername.Text(), CBtiiki.Text()));
  Clear(Eusernum, Eusername);
  Enable({&BaddUser, &BeditUser, &BdelUser, &BcanUser}, false);
  BsaveUser.SetEnabled(true);
  serverUserEdited_ = true;
}

void TWebkanriDialog::BeditUserClick() {
  if (!ReplaceSelected(LBuser, SchoolLine(Eusernum.Text(), Eusername.Text(), CBtiiki.Text()), false)) return;
  Clear(Eusernum, Eusername);
  Enable({&BeditUser, &BdelUser, &BcanUser}, false);
  BsaveUser.SetEnabled(true);
  serverUserEdited_ = true;
}

void TWebkanriDialog::BdelUserClick() {
  if (!DeleteSelected(LBuser)) return;
  Clear(Eusernum, Eusername);
  Enable({&BeditUser, &BdelUser, &BcanUser}, false);
  BsaveUser.SetEnabled(true);
  serverUserEdited_ = true;
}

void TWebkanriDialog::BcanUserClick() {
  Clear(Eusernum, Eusername);
  Enable({&BeditUser, &BdelUser, &BcanUser}, false);
}

void TWebkanriDialog::BsaveUserClick() {
  // A list not read from the server would replace the group's whole list.
  if (!MaySaveServerList(serverSchools_)) return;
  const SharingServerValues server = Transfer();
  const int rc = SaveServerList(server, GroupListKind::kPartnerSchools, LinesOf(LBuser));
  App().ShowMessage(ServerSaveMessage(server, GroupListKind::kPartnerSchools, rc));
  if (rc != 0) return;
  serverUserEdited_ = false;
  serverSchools_.state = ServerListState::kFetched;
}

// The local school list.

void TWebkanriDialog::LBuserLClick() {
  if (!TakeSchoolLine(LBuserL, EusernumL, EusernameL, CBtiikiL)) return;
  BaddUserL.SetEnabled(false);
  Enable({&BeditUserL, &BdelUserL, &BcanUserL, &LsetMyTiiki}, true);
}

void TWebkanriDialog::LaddUserLClick() {
  Clear(EusernumL, EusernameL);
  Enable({&BeditUserL, &BdelUserL, &BcanUserL}, false);
  BaddUserL.SetEnabled(true);
  EusernumL.SetFocus();
}

void TWebkanriDialog::BaddUserLClick() {
  LBuserL.AddItem(SchoolLine(EusernumL.Text(), EusernameL.Text(), CBtiikiL.Text()));
  Clear(EusernumL, EusernameL);
  Enable({&BaddUserL, &BeditUserL, &BdelUserL, &BcanUserL}, false);
  BsaveUserL.SetEnabled(true);
  localUserEdited_ = true;
}

void TWebkanriDialog::BeditUserLClick() {
  if (!ReplaceSelected(LBuserL, SchoolLine(EusernumL.Text(), EusernameL.Text(), CBtiikiL.Text()), false)) return;
  Clear(EusernumL, EusernameL);
  Enable({&BeditUserL, &BdelUserL, &BcanUserL}, false);
  BsaveUserL.SetEnabled(true);
  localUserEdited_ = true;
}

void TWebkanriDialog::BdelUserLClick() {
  if (!DeleteSelected(LBuserL)) return;
  Clear(EusernumL, EusernameL);
  Enable({&BeditUserL, &BdelUserL, &BcanUserL}, false);
  BsaveUserL.SetEnabled(true);
  localUserEdited_ = true;
}

void TWebkanriDialog::BcanUserLClick() {
  Clear(EusernumL, EusernameL);
  Enable({&BeditUserL, &BdelUserL, &BcanUserL}, false);
}

void TWebkanriDialog::BsaveUserLClick() {
  const GroupListFiles& files = FilesOf(GroupListKind::kPartnerSchools);
  const int rc = SaveLocalSchools(LinesOf(LBuserL));
  App().ShowMessage(rc == 0            ? std::u16string(files.savedMessage)
                    : rc == kListEmpty ? std::u16string(files.emptyMessage)
                                       : fs::WithWriteFailure(kNotSaved, files.localPath));
  if (rc != 0) return;
  localUserEdited_ = false;
  LinportUser.SetVisible(true);
}

// The server region list.

void TWebkanriDialog::BtiikiClick() {
  if (PeditTiiki.Height() == kServerRegionPanelOpen) return PeditTiiki.SetHeight(kRegionPanelClosed);
  Clear(EcodeTiiki, EnameTiiki);
  Enable({&BaddTiiki, &BeditTiiki, &BdelTiiki}, false);
  PeditTiiki.SetHeight(kServerRegionPanelOpen);
}

void TWebkanriDialog::LupClick() { PeditTiiki.SetHeight(kRegionPanelClosed); }

void TWebkanriDialog::CBtiikiClick() {
  const std::vector<std::u16string> f = text::SplitCommaText(CBtiiki.Item(CBtiiki.ItemIndex()));
  if (f.size() != 2) return;
  EcodeTiiki.SetText(f[0]);
  EnameTiiki.SetText(f[1]);
  Enable({&BeditTiiki, &BdelTiiki}, true);
  BaddTiiki.SetEnabled(false);
}

void TWebkanriDialog::LaddTiikiClick() {
  Clear(EcodeTiiki, EnameTiiki);
  BaddTiiki.SetEnabled(true);
  Enable({&BeditTiiki, &BdelTiiki}, false);
  EcodeTiiki.SetFocus();
}

void TWebkanriDialog::BaddTiikiClick() {
  CBtiiki.AddItem(RegionLine(EcodeTiiki.Text(), EnameTiiki.Text()));
  BsaveTiiki.SetEnabled(true);
  Clear(EcodeTiiki, EnameTiiki);
  Enable({&BaddTiiki, &BeditTiiki, &BdelTiiki}, false);
  serverTiikiEdited_ = true;
}

void TWebkanriDialog::BeditTiikiClick() {
  if (!ReplaceSelected(CBtiiki, RegionLine(EcodeTiiki.Text(), EnameTiiki.Text()), true)) return;
  BsaveTiiki.SetEnabled(true);
  Clear(EcodeTiiki, EnameTiiki);
  Enable({&BaddTiiki, &BeditTiiki, &BdelTiiki}, false);
  serverTiikiEdited_ = true;
}

void TWebkanriDialog::BdelTiikiClick() {
  if (!DeleteSelected(CBtiiki)) return;
  BsaveTiiki.SetEnabled(true);
  Clear(EcodeTiiki, EnameTiiki);
  Enable({&BaddTiiki, &BeditTiiki, &BdelTiiki}, false);
  serverTiikiEdited_ = true;
}

void TWebkanriDialog::BcanTiikiClick() {
  Clear(EcodeTiiki, EnameTiiki);
  Enable({&BaddTiiki, &BeditTiiki, &BdelTiiki}, false);
}

void TWebkanriDialog::BsaveTiikiClick() {
  if (!MaySaveServerList(serverRegions_)) return;
  const SharingServerValues server = Transfer();
  const int rc = SaveServerList(server, GroupListKind::kRegions, LinesOf(CBtiiki));
  App().ShowMessage(ServerSaveMessage(server, GroupListKind::kRegions, rc));
  if (rc != 0) return;
  serverRegions_.state = ServerListState::kFetched;
  // Enabled again by the next edit.
  BsaveTiiki.SetEnabled(false);
  serverTiikiEdited_ = false;
}

// The local region list.

void TWebkanriDialog::BtiikiLClick() {
  if (PeditTiikiL.Height() == kLocalRegionPanelOpen) return PeditTiikiL.SetHeight(kRegionPanelClosed);
  Clear(EcodeTiikiL, EnameTiikiL);
  Enable({&BaddTiikiL, &BeditTiikiL, &BdelTiikiL}, false);
  PeditTiikiL.SetHeight(kLocalRegionPanelOpen);
}

void TWebkanriDialog::LupLClick() { PeditTiikiL.SetHeight(kRegionPanelClosed); }

void TWebkanriDialog::CBtiikiLClick() {
  const std::vector<std::u16string> f = text::SplitCommaText(CBtiikiL.Item(CBtiikiL.ItemIndex()));
  if (f.size() >= 1) EcodeTiikiL.SetText(f[0]);
  if (f.size() >= 2) EnameTiikiL.SetText(f[1]);
  Enable({&BeditTiikiL, &BdelTiikiL, &BcanTiikiL, &LsetMyTiiki}, true);
  BaddTiikiL.SetEnabled(false);
}

void TWebkanriDialog::LaddTiikiLClick() {
  Clear(EcodeTiikiL, EnameTiikiL);
  Enable({&BaddTiikiL, &BcanTiikiL}, true);
  Enable({&BeditTiikiL, &BdelTiikiL}, false);
  EcodeTiikiL.SetFocus();
}

void TWebkanriDialog::BaddTiikiLClick() {
  CBtiikiL.AddItem(RegionLine(EcodeTiikiL.Text(), EnameTiikiL.Text()));
  BsaveTiikiL.SetEnabled(true);
  Clear(EcodeTiikiL, EnameTiikiL);
  Enable({&BaddTiikiL, &BeditTiikiL, &BdelTiikiL, &BcanTiikiL}, false);
  localTiikiEdited_ = true;
}

void TWebkanriDialog::BeditTiikiLClick() {
  if (!ReplaceSelected(CBtiikiL, RegionLine(EcodeTiikiL.Text(), EnameTiikiL.Text()), true)) return;
  BsaveTiikiL.SetEnabled(true);
  Clear(EcodeTiikiL, EnameTiikiL);
  Enable({&BaddTiikiL, &BeditTiikiL, &BdelTiikiL, &BcanTiikiL}, false);
  localTiikiEdited_ = true;
}

void TWebkanriDialog::BdelTiikiLClick() {
  if (!DeleteSelected(CBtiikiL)) return;
  BsaveTiikiL.SetEnabled(true);
  Clear(EcodeTiikiL, EnameTiikiL);
  Enable({&BaddTiikiL, &BeditTiikiL, &BdelTiikiL, &BcanTiikiL}, false);
  localTiikiEdited_ = true;
}

void TWebkanriDialog::BcanTiikiLClick() {
  Clear(EcodeTiikiL, EnameTiikiL);
  Enable({&BaddTiikiL, &BeditTiikiL, &BdelTiikiL, &BcanTiikiL}, false);
}

void TWebkanriDialog::BsaveTiikiLClick() {
  const GroupListFiles& files = FilesOf(GroupListKind::kRegions);
  const int rc = SaveLocalRegions(LinesOf(CBtiikiL));
  App().ShowMessage(rc == 0            ? std::u16string(files.savedMessage)
                    : rc == kListEmpty ? std::u16string(files.emptyMessage)
                                       : fs::WithWriteFailure(kNotSaved, files.localPath));
  if (rc != 0) return;
  BsaveTiikiL.SetEnabled(false);
  localTiikiEdited_ = false;
  LinportTiiki.SetVisible(true);
}

void TWebkanriDialog::LsetMyTiikiClick() {
  LsetMyTiiki.SetEnabled(false);
  LwebMyTiiki.SetCaption(CBtiikiL.Text());
  SettingsChanged();
}

// Server copy into the local copy.

void TWebkanriDialog::LinportUserLClick() {
  const int rc = ImportServerList(Transfer(), GroupListKind::kPartnerSchools);
  if (rc == kTransferNoServerList) return App().ShowMessage(u"共有サーバーに利用校データがありません！");
  text::StringList schools = NewGroupList(GroupListKind::kPartnerSchools);
  if (rc != 0 || LoadLocalSchools(schools) != 0) {
    if (!fs::FileExists(FilesOf(GroupListKind::kPartnerSchools).localPath)) {
      LuserNoFileL.SetVisible(true);
      LinportUser.SetVisible(false);
    }
    return App().ShowMessage(ImportFailedMessage(Transfer(), GroupListKind::kPartnerSchools, false, rc));
  }
  LBuserL.SetItems(schools);
  LinportUser.SetVisible(true);
  localUserEdited_ = false;
  App().ShowMessage(u"共有サーバーの利用校データをインポートしました。");
}

void TWebkanriDialog::LinportTiikiLClick() {
  const int rc = ImportServerList(Transfer(), GroupListKind::kRegions);
  if (rc == kTransferNoServerList) return App().ShowMessage(u"共有サーバーに地域データがありません！");
  text::StringList regions = NewGroupList(GroupListKind::kRegions);
  if (rc != 0 || LoadLocalRegions(regions) != 0) {
    if (!fs::FileExists(FilesOf(GroupListKind::kRegions).localPath)) {
      LtiikiNoFileL.SetVisible(true);
      LinportTiiki.SetVisible(false);
    }
    return App().ShowMessage(ImportFailedMessage(Transfer(), GroupListKind::kRegions, false, rc));
  }
  CBtiikiL.SetItems(regions);
  LinportTiiki.SetVisible(true);
  localTiikiEdited_ = false;
  App().ShowMessage(u"共有サーバーの地域データをインポートしました。");
}

// Local copy onto the server.

void TWebkanriDialog::LinportUserClick() {
  const int rc = ExportLocalList(Transfer(), GroupListKind::kPartnerSchools);
  if (rc == kTransferNoLocalList) return App().ShowMessage(u"ローカルに相互貸借校データがありません！");
  if (rc != 0) return App().ShowMessage(ImportFailedMessage(Transfer(), GroupListKind::kPartnerSchools, true, rc));
  const int reload = ReloadServerSchools();
  MarkServerSchools(reload);
  if (reload < 0) return App().ShowMessage(kImportFailed);
  serverUserEdited_ = false;
  App().ShowMessage(u"ローカルの相互貸借校データをインポートしました。");
}

void TWebkanriDialog::LinportTiikiClick() {
  const int rc = ExportLocalList(Transfer(), GroupListKind::kRegions);
  if (rc == kTransferNoLocalList) return App().ShowMessage(u"ローカルに地域データがありません！");
  if (rc != 0) return App().ShowMessage(ImportFailedMessage(Transfer(), GroupListKind::kRegions, true, rc));
  const int reload = ReloadServerRegions();
  MarkServerRegions(reload);
  if (reload < 0) return App().ShowMessage(kImportFailed);
  serverTiikiEdited_ = false;
  App().ShowMessage(u"ローカルの地域データをインポートしました。");
}

// The earlier format.

void TWebkanriDialog::LhyouziPinportClick() {
  std::vector<std::u16string> names = fs::List(kOldFolder, u"*.txt");
  if (names.empty()) names.emplace_back(kNoOldFiles);
  LBoldFileList.SetItems(std::move(names));
  PconvertFile.SetVisible(true);
}

void TWebkanriDialog::LBoldFileListClick() {
  const std::u16string name = LBoldFileList.Item(LBoldFileList.ItemIndex());
  if (name.empty() || name == kNoOldFiles) return;
  if (pendingUserFile_) {
    LselUserFile.SetCaption(name);
    BconvertUser.SetEnabled(true);
    pendingUserFile_ = false;
    return;
  }
  if (pendingTiikiFile_) {
    LselTiikiFile.SetCaption(name);
    BconvertTiiki.SetEnabled(true);
    pendingTiikiFile_ = false;
    return;
  }
  const std::u16string path = std::u16string(kOldFolder) + u"\\" + name;
  text::StringList lines;
  if (fs::FileExists(path) && fs::LoadStringList(path, lines) == fs::kOk) LBkaridata.SetItems(lines);
}

void TWebkanriDialog::BconvertUserClick() {
  text::StringList converted;
  ConvertOldSchoolList(LinesOf(LBkaridata), converted);
  for (const std::u16string& line : converted.Lines()) LBuserL.AddItem(line);
  PeditTiikiL.SetHeight(kRegionPanelClosed);
  BsaveUserL.SetEnabled(true);
  pendingUserFile_ = false;
  localUserEdited_ = localUserEdited_ || converted.Count() > 0;
  App().ShowMessage(
      u"相互貸借校リストに旧データを変換して追加しました。リストのデータを確認して、必要に応じて編集・削除した後で、"
      u"ローカルに保存して下さい。");
}

void TWebkanriDialog::BconvertTiikiClick() {
  text::StringList converted;
  ConvertOldRegionFile(LinesOf(LBkaridata), converted);
  for (const std::u16string& line : converted.Lines()) CBtiikiL.AddItem(line);
  BsaveTiikiL.SetEnabled(true);
  PeditTiikiL.SetHeight(kLocalRegionPanelOpen);
  pendingTiikiFile_ = false;
  localTiikiEdited_ = localTiikiEdited_ || converted.Count() > 0;
  App().ShowMessage(
      u"地域リストに旧データを変換して追加しました。リストのデータを確認して、必要に応じて編集・削除した後で、"
      u"ローカルに保存して下さい。");
}

}  // namespace settings::school

// The sharing-server administration dialog of bx41school. Built so far: the
// server kind, the data drive, the FTP values, both communication tests and
// the creation of the server's folders; the list editors come later.
#pragma once
#include "platform/ui/application.h"
#include "platform/ui/controls.h"
#include "platform/ui/file_controls.h"
#include "platform/ui/form.h"
#include "settings/files/web_sharing_settings.h"

namespace settings::school {

class TWebkanriDialog : public ui::Form {
 public:
  explicit TWebkanriDialog(ui::Application& app);

  void FormActivate() override;
  void DCBdatadriveChange();
  void RBkyouyuuClick() { Pftp.SetVisible(false); }
  void RBftpClick() { Pftp.SetVisible(true); }
  void LnosubdomainClick() { EftpSDadrs.SetText(u""); }
  void BtestKyouyuuClick();
  void BtestFtpClick();
  void BmakeDirSVClick();

  int BatchCounter() const { return batchCounter_; }

  ui::Panel Pweb{this, u"Pweb"};
  ui::RadioButton RBkyouyuu{&Pweb, u"RBkyouyuu"};
  ui::RadioButton RBftp{&Pweb, u"RBftp"};
  ui::DriveCombo DCBdatadrive{&Pweb, u"DCBdatadrive"};
  ui::Label Ldatadrive{&Pweb, u"Ldatadrive"};
  ui::Label LdataDRV{&Pweb, u"LdataDRV"};
  ui::Button BtestKyouyuu{&Pweb, u"BtestKyouyuu"};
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
  ui::Button BmakeDirSV{&Pweb, u"BmakeDirSV"};
  ui::Label Lmakedir{&Pweb, u"Lmakedir"};
  ui::BitButton BBclose{this, u"BBclose"};

 private:
  WebSharingRead read_;
  int batchCounter_ = 0;
};

}  // namespace settings::school

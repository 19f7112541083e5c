#include "settings/school/webkanri_dialog.h"

#include <cctype>

#include "settings/school/sharing_admin.h"
#include "settings/school/sharing_folders.h"

namespace settings::school {

TWebkanriDialog::TWebkanriDialog(ui::Application& app) : ui::Form(app, u"TWebkanriDialog") {
  SetCaption(u"BibriumV4.1  相互貸借ユーザーとWeb運用管理");
  SetBounds(100, 40, 1097, 740);
  Pweb.SetCaption(u"WEB運用設定（ローカルに保存）");
  Pweb.SetBounds(545, 8, 530, 640);
  RBkyouyuu.SetCaption(u"共有サーバー");
  RBkyouyuu.SetBounds(16, 24, 120, 20);
  RBkyouyuu.SetChecked(true);
  RBftp.SetCaption(u"FTPサーバー");
  RBftp.SetBounds(150, 24, 120, 20);
  DCBdatadrive.SetBounds(16, 52, 120, 22);
  Ldatadrive.SetCaption(u"共有データドライブ名を指定して下さい。");
  Ldatadrive.SetBounds(144, 55, 260, 18);
  LdataDRV.SetVisible(false);
  BtestKyouyuu.SetCaption(u"通信テスト");
  BtestKyouyuu.SetBounds(410, 50, 100, 25);

  Pftp.SetBounds(8, 84, 514, 150);
  Pftp.SetVisible(false);
  struct Row {
    ui::Label* label;
    std::u16string_view caption;
    ui::Edit* edit;
  };
  const Row rows[] = {{&LftpSVadrs, u"FTPサーバー：", &EftpSVadrs}, {&LftpUSid, u"ユーザーID：", &EftpUSid},
                      {&LftpUSpass, u"パスワード：", &EftpUSpass},  {&LftpPort, u"ポート：", &EftpPort},
                      {&LftpSDadrs, u"サブドメイン：", &EftpSDadrs}};
  int top = 6;
  for (const Row& r : rows) {
    r.label->SetCaption(r.caption);
    r.label->SetBounds(8, top + 3, 110, 18);
    r.edit->SetBounds(120, top, 240, 22);
    top += 28;
  }
  EftpUSpass.SetPasswordChar(u'*');
  EftpPort.SetText(u"21");
  Lnosubdomain.SetCaption(u"サブドメインなし");
  Lnosubdomain.SetLinkLook(true);
  Lnosubdomain.SetBounds(370, 121, 120, 18);
  BtestFtp.SetCaption(u"通信テスト");
  BtestFtp.SetBounds(400, 6, 100, 25);

  BmakeDirSV.SetCaption(u"サーバーに登録場所を作成する");
  BmakeDirSV.SetBounds(16, 244, 240, 25);
  BmakeDirSV.SetVisible(false);
  Lmakedir.SetBounds(264, 248, 250, 18);
  Lmakedir.SetVisible(false);
  BBclose.SetCaption(u"閉じる");
  BBclose.SetBounds(975, 660, 100, 30);

  DCBdatadrive.OnChange = [this] { DCBdatadriveChange(); };
  RBkyouyuu.OnClick = [this] { RBkyouyuuClick(); };
  RBftp.OnClick = [this] { RBftpClick(); };
  Lnosubdomain.OnClick = [this] { LnosubdomainClick(); };
  BtestKyouyuu.OnClick = [this] { BtestKyouyuuClick(); };
  BtestFtp.OnClick = [this] { BtestFtpClick(); };
  BmakeDirSV.OnClick = [this] { BmakeDirSVClick(); };
  BBclose.OnClick = [this] { Close(); };
}

void TWebkanriDialog::FormActivate() {
  LdataDRV.SetCaption(u"");
  // The mode follows key 1 at every opening.
  (void)LoadWebShareSettings(read_);
  const WebSharingSettings& s = read_.settings;
  (s.ftp ? RBftp : RBkyouyuu).SetChecked(true);
  Pftp.SetVisible(s.ftp);
  EftpSVadrs.SetText(s.ftpServer);
  EftpUSid.SetText(s.ftpUser);
  // Never shown: an empty edit means the stored password.
  EftpUSpass.SetText(u"");
  EftpPort.SetText(s.ftpPort);
  EftpSDadrs.SetText(s.subFolder);
}

void TWebkanriDialog::DCBdatadriveChange() {
  // Our drive box reports no initial drive, so every change is a person's.
  const char16_t d = DCBdatadrive.Drive();
  if (d == 0) return;
  const std::u16string letter(1, char16_t(std::toupper(static_cast<unsigned char>(d))));
  LdataDRV.SetCaption(letter);
  Ldatadrive.SetCaption(letter + u": ドライブにアクセス");
}

void TWebkanriDialog::BtestKyouyuuClick() {
  if (!SharedFolderAnswers(LdataDRV.Caption())) {
    App().ShowMessage(kSharedTestFailed);
    return;
  }
  App().ShowMessage(kSharedTestPassed);
  BmakeDirSV.SetVisible(true);
  batchCounter_ = 0;
}

void TWebkanriDialog::BtestFtpClick() {
  const FtpTestResult r = RunFtpTest(
      {EftpSVadrs.Text(), EftpUSid.Text(), EftpUSpass.Text(), read_.server.ftpPassword, EftpSDadrs.Text()});
  App().ShowMessage(r.message);
  if (!r.passed) return;
  BmakeDirSV.SetVisible(true);
  batchCounter_ = 0;
}

void TWebkanriDialog::BmakeDirSVClick() {
  BmakeDirSV.SetVisible(false);
  const bool ftp = RBftp.Checked();
  int result = 0;
  {
    ui::BusyCursor busy(App());
    Lmakedir.SetVisible(true);
    const ShowFolder show = [this](std::u16string_view path) {
      Lmakedir.SetCaption(path);
      Lmakedir.Repaint();
    };
    result = ftp ? CreateFtpDataFolders(read_.server, batchCounter_, show)
                 : CreateSharedFolders(LdataDRV.Caption(), show);
    Lmakedir.SetVisible(false);
  }
  const AfterRun after = ftp ? AfterFtpBatch(batchCounter_, result) : AfterSharedRun(result);
  if (ftp) batchCounter_ = after.counter;
  for (const std::u16string& m : after.messages) App().ShowMessage(m);
  BmakeDirSV.SetVisible(after.buttonShown);
}

}  // namespace settings::school

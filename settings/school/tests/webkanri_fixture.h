// The sharing-server dialog opened from the school settings' menu in this
// process, headless: this school is number 7; the FTP variant serves a
// group under the base folder "area7" from the local FTP server.
#pragma once
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "runtime/files/setting_scramble.h"
#include "settings/school/tests/form_fixture.h"
#include "testkit/local_server.h"

namespace settings::school::testing {

namespace sfs = std::filesystem;

class WebkanriDialogTest : public SchoolForm {
 protected:
  WebkanriDialogTest() {
    WriteLines(kSystemFile, {u"3,0,5,", u"7,1,"});
    WriteLines(kTerminalFile, {u"1,3"});
    WriteLines(kSchoolFile, {u"1,7", u"2,西小"});
  }
  // Opens the dialog from the menu and runs `steps` while it is shown.
  TWebkanriDialog* Open(const std::function<void(TWebkanriDialog&)>& steps) {
    auto* form = app->MainForm() ? static_cast<TMainForm*>(app->MainForm()) : Start();
    if (!form) return nullptr;
    auto* dialog = static_cast<TWebkanriDialog*>(app->FindForm(u"TWebkanriDialog"));
    view->OnModal(u"TWebkanriDialog", [&](ui::Form&) { steps(*dialog); });
    EXPECT_TRUE(form->N3->UserClick());
    return dialog;
  }
  static bool ChooseDrive(TWebkanriDialog& d, char16_t letter) {
    for (int i = 0; i < d.DCBdatadrive.Count(); ++i)
      if (d.DCBdatadrive.Items()[i][0] == letter) return d.DCBdatadrive.UserSelect(i);
    return false;
  }
  std::u16string Last() const { return app->Messages().empty() ? u"" : app->Messages().back().text; }
  // The close of the dialog, answered so; true when it may close.
  bool CloseAnswering(TWebkanriDialog& d, ui::Answer answer) {
    view->QueueAnswer(answer);
    app->ClearMessages();
    EXPECT_TRUE(d.BBclose.UserClick());
    const bool closed = d.CheckModalEnd();
    EXPECT_EQ(Last(), kDropEditsQuestion);
    return closed;
  }
  size_t Count(std::u16string_view text) const {
    size_t n = 0;
    for (const ui::MessageRecord& m : app->Messages()) n += m.text == text;
    return n;
  }
};

class WebkanriFtpTest : public WebkanriDialogTest {
 protected:
  void SetUp() override {
    sfs::create_directories(FtpRoot() / "area7");
    std::ofstream(FtpRoot() / "area7" / "test.txt") << "test";
    server = std::make_unique<testkit::LocalFtpServer>(FtpRoot(), "lib", "Pw2024x");
    ASSERT_TRUE(server->Running()) << server->Error();
    WriteLines(u"D:\\BXGYO\\BXI\\web_kyouyuu_env.txt",
               {u"1,1", u"11," + server->HostPort(), u"12,lib", u"13," + runtime::ScrambleSetting(u"Pw2024x", 1),
                u"15,area7"});
  }
  sfs::path FtpRoot() const { return drive.Root() / "ftp"; }
  std::unique_ptr<testkit::LocalFtpServer> server;
};

}  // namespace settings::school::testing

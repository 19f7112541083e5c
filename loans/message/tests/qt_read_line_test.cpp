// The line a person reads stays the chosen one: after a read the list is
// sorted again and the message moves; the model's choice, the view's
// current row and its highlighted selection all follow it, in the model
// alone and in the Qt view after a real click.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QItemSelectionModel>
#include <QTest>

#include <filesystem>
#include <string>
#include <vector>

#include "loans/message/main_form.h"
#include "loans/message/tests/host_files.h"
#include "platform/proc/clock.h"
#include "platform/proc/command_line.h"
#include "platform/text/codec.h"
#include "platform/text/unicode.h"
#include "runtime/files/setting_scramble.h"
#include "testkit/local_server.h"
#include "testkit/qt_view.h"
#include "testkit/temp_drive.h"

namespace loans::message {
namespace {

namespace sfs = std::filesystem;
using loans::message::testing::HostWrite;  // NOLINT

std::string ReadLineBytes(const std::vector<std::u16string>& lines) {
  std::string out;
  for (const std::u16string& l : lines) out += text::ToCp932(l) + "\r\n";
  return out;
}

// Two group schools on a local FTP server, this school 123, and three
// unread messages in its receive box: two from 045, one from 123 itself.
class ReadLine : public ::testing::Test {
 protected:
  ReadLine() : server((sfs::create_directories(drive.Root() / "ftp"), drive.Root() / "ftp"), "bx41", "pw") {
    const sfs::path ftp = drive.Root() / "ftp";
    for (std::u16string_view folder : {u"D:\\BXGYO\\BXI", u"D:\\BXGYO\\HAITA41", u"D:\\BXGYO\\BXLGS41",
                                       u"D:\\BXGYO\\KIDOU41", u"C:\\BX41LENV"})
      sfs::create_directories(drive.Host(folder));
    drive.WriteBytes(u"C:\\BX41LENV\\bxtanmatu.txt", ReadLineBytes({u"1,2"}));
    const std::u16string secret = runtime::ScrambleSetting(u"pw", 1);
    HostWrite(ftp / "north/env/user.txt", ReadLineBytes({u"45,東小学校,1,北地区", u"123,西中学校,1,北地区"}));
    HostWrite(ftp / "north/env/TiikiSVlist.txt",
              ReadLineBytes({u"1," + server.HostPort() + u",north,bx41," + secret + u",21"}));
    drive.WriteBytes(u"D:\\BXGYO\\BXI\\web_kyouyuu_env.txt",
                     ReadLineBytes({u"1,1", u"5,1,北地区", u"11," + server.HostPort(), u"12,bx41", u"13," + secret,
                                 u"15,north"}));
    drive.WriteBytes(u"D:\\BXGYO\\BXI\\school41.txt", ReadLineBytes({u"1,123", u"2,学校"}));
    for (const auto& [name, body] : std::vector<std::pair<std::u16string, std::u16string>>{
             {u"045241108164209M.txt", u"first"}, {u"045241108164210M.txt", u"second"},
             {u"123241108164211M.txt", u"third"}})
      drive.WriteBytes(u"D:\\BXGYO\\Message\\RECVbox\\" + name, "\xFF\xFE" + text::ToUtf16Le(body));
    setenv("BX41_OPENER", "true", 1);
    proc::SetClock(clock);
    static const char* const kArgs[] = {"bx41message", "13", "f"};
    proc::SetArguments(3, kArgs);
  }
  ~ReadLine() override {
    app.reset();
    proc::SetClock(nullptr);
  }
  // The line of a message in the received list, or -1.
  int LineOf(const TMainForm& f, std::u16string_view stamp) const {
    for (int i = 0; i < f.CLBitiran.Count(); ++i)
      if (f.CLBitiran.Item(i).find(stamp) != std::u16string::npos) return i;
    return -1;
  }

  testkit::TempDrive drive;
  testkit::LocalFtpServer server;
  std::shared_ptr<proc::FakeClock> clock = std::make_shared<proc::FakeClock>(text::DateTime{2024, 11, 8, 16, 42, 9, 0});
  std::unique_ptr<ui::Application> app;
  std::vector<std::string> shown_;
};

// Each message read in turn, from the top and from the bottom of the list:
// wherever the sort puts it, the chosen line is the message shown.
TEST_F(ReadLine, TheChosenLineFollowsTheMessageReadInTheModelAndInTheView) {
  ASSERT_TRUE(server.Running()) << server.Error();
  app = testkit::MakeQtApplication();
  CreateForms(*app);
  auto* form = static_cast<TMainForm*>(app->MainForm());
  form->Show();
  QWidget* top = testkit::QtWindow("TMainForm");
  ASSERT_NE(top, nullptr);
  testkit::QtBoxAnswerer answerer(shown_);
  auto* list = top->findChild<QAbstractItemView*>("CLBitiran");
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(testkit::WaitForQt([&] { return list->model()->rowCount() == 3; }));
  struct Case {
    const char* what;
    std::u16string stamp, body;
    bool byView;
  };
  const Case cases[] = {
      {"the first unread line, clicked", u"241108164209", u"first\r\n", true},
      {"the last unread line, clicked", u"241108164211", u"third\r\n", true},
      {"the remaining one, chosen in the model", u"241108164210", u"second\r\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int before = LineOf(*form, c.stamp);
    ASSERT_GE(before, 0);
    if (c.byView) {
      QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                        list->visualRect(list->model()->index(before, 0)).center());
    } else {
      ASSERT_TRUE(form->CLBitiran.UserSelect(before));
    }
    ASSERT_TRUE(testkit::WaitForQt([&] { return form->Mmsg.Text() == c.body; }));
    testkit::PumpQtEvents([] { return false; }, 5);
    const int now = LineOf(*form, c.stamp);
    ASSERT_GE(now, 0);
    EXPECT_NE(form->CLBitiran.Item(now).find(u"既読"), std::u16string::npos) << text::ToUtf8(form->CLBitiran.Item(now));
    EXPECT_EQ(form->CLBitiran.ItemIndex(), now);
    EXPECT_EQ(list->currentIndex().row(), now);
    // The highlight is on that line and on no other.
    const QModelIndexList selected = list->selectionModel()->selectedIndexes();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected[0].row(), now) << "highlighted: " << text::ToUtf8(form->CLBitiran.Item(selected[0].row()))
                                      << ", read: " << text::ToUtf8(form->CLBitiran.Item(now));
  }
  if (const char* g = std::getenv("BX41_GALLERY"); g && *g) {
    sfs::create_directories(g);
    EXPECT_EQ(app->View().Screenshot(*form, text::FromUtf8((sfs::path(g) / "bx41message-TMainForm-read.png").string())),
              0);
  }
}

}  // namespace
}  // namespace loans::message

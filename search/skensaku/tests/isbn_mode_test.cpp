// The search window's ISBN mode, headless, as a person drives it: the menu
// item follows the option box, entering and leaving the mode, the reset,
// and a typed ISBN looked up on the local HTTP server (the book service and
// the NDL pages), which opens the detail dialog only for a found book.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "platform/proc/clock.h"
#include "platform/proc/command_line.h"
#include "platform/text/codec.h"
#include "platform/text/unicode.h"
#include "platform/ui/headless.h"
#include "search/skensaku/main_form.h"
#include "search/skensaku/tests/web_fixtures.h"
#include "testkit/local_server.h"
#include "testkit/temp_drive.h"

namespace search::skensaku {
namespace {

using Lines = std::vector<std::u16string>;

class IsbnMode : public ::testing::Test {
 protected:
  IsbnMode() : clock(std::make_shared<proc::FakeClock>(text::DateTime{2024, 3, 5, 9, 0, 0, 0})) {
    proc::SetClock(clock);
    // A synonym tree there: no build is offered at the first activation.
    for (std::u16string_view f :
         {u"D:\\BXGYO\\BXI", u"D:\\BXGYO\\BXLGS41", u"D:\\BXGYO\\KIDOU41", u"C:\\BX41LENV", u"D:\\BXRUIGO"})
      std::filesystem::create_directories(drive.Host(f));
    Write(u"D:\\BXGYO\\BXI\\school41.txt", {u"1,7", u"2,第一小学校"});
    Write(u"C:\\BX41LENV\\bxtanmatu.txt", {u"1,2"});
    Write(kSearchOptionsFile, {u"14,1,"});
    static const char* argv[] = {"bx41skensaku", "23"};
    proc::SetArguments(2, argv);
  }
  ~IsbnMode() override { proc::SetClock(nullptr); }

  void Write(std::u16string_view path, const Lines& lines) {
    std::string bytes;
    for (const std::u16string& l : lines) bytes += text::ToCp932(l) + "\r\n";
    drive.WriteBytes(path, bytes);
  }
  TMainForm& Start() {
    TMainForm& form = app.CreateForm<TMainForm>();
    app.CreateForm<TSyousaiDialog>();
    form.Show();
    ui::Headless(app)->OnModal(u"TSyousaiDialog", [&](ui::Form&) { ++modal; });
    return form;
  }
  std::vector<std::u16string> Shown() const {
    std::vector<std::u16string> out;
    for (const ui::MessageRecord& m : app.Messages()) out.push_back(m.text);
    return out;
  }
  void Type(TMainForm& form, std::u16string_view isbn) {
    ASSERT_TRUE(form.Eisbn.UserSetText(isbn));
    ASSERT_TRUE(form.Eisbn.UserKey(13, u'\r'));
  }

  testkit::TempDrive drive;
  std::shared_ptr<proc::FakeClock> clock;
  ui::Application app{std::make_unique<ui::HeadlessBackend>()};
  int modal = 0;
};

TEST_F(IsbnMode, TheMenuItemFollowsTheBoxAndTogglesTheMode) {
  TMainForm& form = Start();
  ASSERT_TRUE(form.ISBN1->Visible());
  form.Ekeyword.SetText(u"銀河");
  ASSERT_TRUE(form.ISBN1->UserClick());
  EXPECT_TRUE(form.Pisbn.Visible());
  EXPECT_FALSE(form.Lsetumei2.Visible());
  EXPECT_EQ(form.Ekeyword.Text(), u"");
  EXPECT_EQ(form.Lhitnum.Caption(), u"0");

  ASSERT_TRUE(form.Eisbn.UserSetText(u"4101092053"));
  ASSERT_TRUE(form.Lisbnreset.UserClick());
  EXPECT_EQ(form.Eisbn.Text(), u"");
  EXPECT_TRUE(form.Pisbn.Visible());

  ASSERT_TRUE(form.ISBN1->UserClick());
  EXPECT_FALSE(form.Pisbn.Visible());
  EXPECT_TRUE(form.Lsetumei2.Visible());

  ASSERT_TRUE(form.ISBN1->UserClick());
  ASSERT_TRUE(form.BitBtn1.UserClick());
  EXPECT_FALSE(form.Pisbn.Visible());

  // Unticking the option hides the item and leaves the mode.
  ASSERT_TRUE(form.ISBN1->UserClick());
  ASSERT_TRUE(form.Label17.UserClick());
  ASSERT_TRUE(form.Box(kKeyIsbn, kIndexMode).UserSetChecked(false));
  EXPECT_FALSE(form.ISBN1->Visible());
  EXPECT_FALSE(form.Pisbn.Visible());
  EXPECT_TRUE(form.Lsetumei2.Visible());
}

TEST_F(IsbnMode, TheSharingListsLoadAtTheFirstEntryNotAtStart) {
  drive.AddDrive(u"Y:");
  Write(u"D:\\BXGYO\\BXI\\web_kyouyuu_env.txt", {u"1,0", u"2,Y", u"5,1,東部"});
  TMainForm& form = Start();
  EXPECT_TRUE(Shown().empty());
  EXPECT_FALSE(form.Sharing().started);
  ASSERT_TRUE(form.ISBN1->UserClick());
  EXPECT_EQ(Shown(), Lines{std::u16string(kNoSchoolListMessage)});
  ASSERT_TRUE(form.ISBN1->UserClick());
  ASSERT_TRUE(form.ISBN1->UserClick());
  EXPECT_EQ(Shown().size(), 1u) << "once per program";
  EXPECT_EQ(form.Sharing().drive, u"Y");
}

TEST_F(IsbnMode, ALookupOpensTheDetailOnlyForAFoundBook) {
  const std::filesystem::path root = drive.Root() / "www";
  std::filesystem::create_directories(root);
  testkit::LocalHttpServer server(root);
  ASSERT_TRUE(server.Running()) << server.Error();
  const std::string base = text::ToUtf8(server.Url(u""));
  webtest::ScopedEnv book(kBookHostVariable, base.c_str());
  webtest::ScopedEnv ndl(kNdlHostVariable, base.c_str());
  testkit::LocalHttpServer::Response page;
  page.body = text::ToUtf8(webtest::BookPage(webtest::GingaBook(), server.Url(u""), server.Url(u"")));
  server.SetResponse("/webcatplus/details/book/isbn/9784101092058.html", page);

  TMainForm& form = Start();
  ASSERT_TRUE(form.ISBN1->UserClick());
  for (std::u16string_view bad : {u"41010920", u"4101092?53", u"４１０１０９２０５３"}) Type(form, bad);
  EXPECT_EQ(Shown(), Lines(3, std::u16string(kIsbnFormatMessage)));
  EXPECT_TRUE(server.Requests().empty());

  Type(form, u"978-4-10-109205-8");
  EXPECT_EQ(modal, 1);
  EXPECT_EQ(form.LastLookup().title, u"銀河鉄道の夜・上");
  ASSERT_FALSE(server.Requests().empty());
  EXPECT_EQ(server.Requests().front().path, "/webcatplus/details/book/isbn/9784101092058.html");

  // No book there: nothing opens and nothing is said.
  Type(form, u"410109205x");
  EXPECT_EQ(server.Requests().back().path, "/webcatplus/details/book/isbn/410109205X.html");
  EXPECT_EQ(modal, 1);
  EXPECT_EQ(Shown().size(), 3u);
}

}  // namespace
}  // namespace search::skensaku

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

// Every test gets its own temporary drive, with the settings files written before any form exists,
// and a fake clock installed for the whole process. The clock is taken out again in the
// destructor, so none leaks into the next test; that body runs while app and drive are still
// alive.
class IsbnMode : public ::testing::Test {
 protected:
  // The array behind SetArguments is static, so the pointer handed over stays valid after the
  // constructor returns. A test that needs other files writes them before Start(), since the form
  // reads them from then on.
  IsbnMode() : clock(std::make_shared<proc::FakeClock>(text::DateTime{2024, 3, 5, 9, 0, 0, 0})) {
    proc::SetClock(clock);
    // A synonym tree there: no build is offered at the first activation.
    for (std::u16string_view f :
         {u"D:\\BXGYO\\BXI", u"D:\\BXGYO\\BXLGS41", u"D:\\BXGYO\\KIDOU41", u"C:\\BX41LENV", u"D:\\BXRUIGO"})
      std::filesystem::create_directories(drive.Host(f));
    Write(u"D:\\BXGYO\\BXI\\school41.txt", {u"1,7", u"2,第一小学校"});
    Write(u"C:\\BX41LENV\\bxtanmatu.txt", {u"1,2"});
    // Key 14 set to 1 ticks the ISBN option, which is what makes the menu item ISBN1 visible at
    // start.
    Write(kSearchOptionsFile, {u"14,1,"});
    static const char* argv[] = {"bx41skensaku", "23"};
    proc::SetArguments(2, argv);
  }
  ~IsbnMode() override { proc::SetClock(nullptr); }

  // Each line is stored as CP932 and ended by CR LF, the last one too; an empty list gives an
  // empty file.
  void Write(std::u16string_view path, const Lines& lines) {
    std::string bytes;
    for (const std::u16string& l : lines) bytes += text::ToCp932(l) + "\r\n";
    drive.WriteBytes(path, bytes);
  }
  // The detail dialog is created before the window is shown, so entering the mode and a lookup
  // both find it. The handler counts openings in modal; a test that registers its own handler
  // afterwards counts in the same field and still expects 1.
  TMainForm& Start() {
    TMainForm& form = app.CreateForm<TMainForm>();
    app.CreateForm<TSyousaiDialog>();
    form.Show();
    ui::Headless(app)->OnModal(u"TSyousaiDialog", [&](ui::Form&) { ++modal; });
    return form;
  }
  // The texts pile up in the order shown over the whole test, so later counts include earlier
  // messages.
  std::vector<std::u16string> Shown() const {
    std::vector<std::u16string> out;
    for (const ui::MessageRecord& m : app.Messages()) out.push_back(m.text);
    return out;
  }
  // Enter (13) starts the lookup. An ASSERT failing in this helper ends only the helper; the test
  // itself goes on to its next line.
  void Type(TMainForm& form, std::u16string_view isbn) {
    ASSERT_TRUE(form.Eisbn.UserSetText(isbn));
    ASSERT_TRUE(form.Eisbn.UserKey(13, u'\r'));
  }

  testkit::TempDrive drive;
  std::shared_ptr<proc::FakeClock> clock;
  // Declared after drive and clock, so it is destroyed before them and its forms go while the
  // drive still exists.
  ui::Application app{std::make_unique<ui::HeadlessBackend>()};
  int modal = 0;
};

TEST_F(IsbnMode, TheMenuItemFollowsTheBoxAndTogglesTheMode) {
  TMainForm& form = Start();
  ASSERT_TRUE(form.ISBN1->Visible());
  // A keyword is put in first so that the empty field below proves the entry cleared it.
  form.Ekeyword.SetText(u"銀河");
  ASSERT_TRUE(form.ISBN1->UserClick());
  EXPECT_TRUE(form.Pisbn.Visible());
  EXPECT_FALSE(form.Lsetumei2.Visible());
  EXPECT_EQ(form.Ekeyword.Text(), u"");
  EXPECT_EQ(form.Lhitnum.Caption(), u"0");

  ASSERT_TRUE(form.Eisbn.UserSetText(u"4101092053"));
  // The reset empties only the number; the panel stays, so the mode is not left.
  ASSERT_TRUE(form.Lisbnreset.UserClick());
  EXPECT_EQ(form.Eisbn.Text(), u"");
  EXPECT_TRUE(form.Pisbn.Visible());

  ASSERT_TRUE(form.ISBN1->UserClick());
  EXPECT_FALSE(form.Pisbn.Visible());
  EXPECT_TRUE(form.Lsetumei2.Visible());

  // BitBtn1 on the panel is the second way out, besides the menu item.
  ASSERT_TRUE(form.ISBN1->UserClick());
  ASSERT_TRUE(form.BitBtn1.UserClick());
  EXPECT_FALSE(form.Pisbn.Visible());

  // Unticking the option hides the item and leaves the mode.
  ASSERT_TRUE(form.ISBN1->UserClick());
  ASSERT_TRUE(form.Label17.UserClick());
  // The mode was entered again just above, so this one untick has to do both: hide the item and
  // bring the normal window back.
  ASSERT_TRUE(form.Box(kKeyIsbn, kIndexMode).UserSetChecked(false));
  EXPECT_FALSE(form.ISBN1->Visible());
  EXPECT_FALSE(form.Pisbn.Visible());
  EXPECT_TRUE(form.Lsetumei2.Visible());
}

TEST_F(IsbnMode, TheSharingListsLoadAtTheFirstEntryNotAtStart) {
  // The mapped drive holds no lists, so the load at the first entry ends in exactly one message.
  drive.AddDrive(u"Y:");
  Write(u"D:\\BXGYO\\BXI\\web_kyouyuu_env.txt", {u"1,0", u"2,Y", u"5,1,東部"});
  TMainForm& form = Start();
  EXPECT_TRUE(Shown().empty());
  EXPECT_FALSE(form.Sharing().started);
  ASSERT_TRUE(form.ISBN1->UserClick());
  EXPECT_EQ(Shown(), Lines{std::u16string(kNoSchoolListMessage)});
  // One click leaves the mode and the next enters it again; the count staying at 1 shows that the
  // second entry loads nothing.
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
  // Both host variables must point to the local server before the lookup; base outlives the two
  // ScopedEnv objects that were given its characters.
  const std::string base = text::ToUtf8(server.Url(u""));
  webtest::ScopedEnv book(kBookHostVariable, base.c_str());
  webtest::ScopedEnv ndl(kNdlHostVariable, base.c_str());
  testkit::LocalHttpServer::Response page;
  page.body = text::ToUtf8(webtest::BookPage(webtest::GingaBook(), server.Url(u""), server.Url(u"")));
  server.SetResponse("/webcatplus/details/book/isbn/9784101092058.html", page);

  TMainForm& form = Start();
  ASSERT_TRUE(form.ISBN1->UserClick());
  // Too few digits (8), a character that is no digit, and full-width digits: each gives one format
  // message and is refused before a request goes out.
  for (std::u16string_view bad : {u"41010920", u"4101092?53", u"４１０１０９２０５３"}) Type(form, bad);
  EXPECT_EQ(Shown(), Lines(3, std::u16string(kIsbnFormatMessage)));
  EXPECT_TRUE(server.Requests().empty());

  // The hyphens are dropped for the request, so 978-4-10-109205-8 is asked for as 9784101092058.
  Type(form, u"978-4-10-109205-8");
  EXPECT_EQ(modal, 1);
  EXPECT_EQ(form.LastLookup().title, u"銀河鉄道の夜・上");
  ASSERT_FALSE(server.Requests().empty());
  // The book page has to be the first request; others may follow it.
  EXPECT_EQ(server.Requests().front().path, "/webcatplus/details/book/isbn/9784101092058.html");

  // No book there: nothing opens and nothing is said.
  Type(form, u"410109205x");
  // The small x is sent as X, and a number of ten characters is not turned into one of thirteen.
  EXPECT_EQ(server.Requests().back().path, "/webcatplus/details/book/isbn/410109205X.html");
  EXPECT_EQ(modal, 1);
  // Still the three format messages from the bad inputs above.
  EXPECT_EQ(Shown().size(), 3u);
}

// The lookup's book in the detail dialog's web mode, and from there the
// page of other schools on a mapped shared drive.
class IsbnDetail : public IsbnMode {
 protected:
  // The hosts are set here because the server's URL is known only once it runs. A fatal failure in
  // SetUp makes gtest skip the test body.
  void SetUp() override {
    ASSERT_TRUE(server.Running()) << server.Error();
    host = server.Url(u"");
    book.emplace(kBookHostVariable, text::ToUtf8(host).c_str());
    ndl.emplace(kNdlHostVariable, text::ToUtf8(host).c_str());
    testkit::LocalHttpServer::Response page;
    page.body = text::ToUtf8(webtest::BookPage(webtest::GingaBook(), host, host));
    server.SetResponse("/webcatplus/details/book/isbn/9784101092058.html", page);
    testkit::LocalHttpServer::Response ndlPage;
    ndlPage.body = text::ToUtf8(webtest::NdlPage(u"913.6:日本文学", u"660円"));
    server.SetResponse("/books/R100000002-I000001234567", ndlPage);
  }
  // Members are initialised in declaration order, so the comma expression creates the directory
  // before server opens it; www must stay above server.
  const std::filesystem::path www = (std::filesystem::create_directories(drive.Root() / "www"), drive.Root() / "www");
  testkit::LocalHttpServer server{www};
  std::u16string host;
  // Optional, so that they can be filled in SetUp; they are destroyed before the server they point
  // to.
  std::optional<webtest::ScopedEnv> book, ndl;
};

TEST_F(IsbnDetail, TheBookOpensInTheWebModeAndItsPageListsTheHoldingSchools) {
  const std::filesystem::path y = drive.AddDrive(u"Y:");
  Write(u"D:\\BXGYO\\BXI\\web_kyouyuu_env.txt", {u"1,0", u"2,Y", u"5,1,東部", u"6,kariuke"});
  drive.WriteBytes(u"Y:\\env\\user.txt", text::ToCp932(u"7,第一小学校,1,東部\r\n41,北小学校,1,東部\r\n"));
  drive.WriteBytes(u"Y:\\env\\tiiki.txt", text::ToCp932(u"1,東部\r\n2,西部\r\n"));
  // 10109205 is the ISBN 9784101092058 without its leading 9784 and the final 8. The third field
  // of each record is the school number, 7 and 41.
  drive.WriteBytes(u"Y:\\data\\05\\92\\00", "10109205,12,7,1,30\r\n10109205,88,41,5,38\r\n");
  TMainForm& form = Start();
  auto& detail = static_cast<TSyousaiDialog&>(*app.FindForm(u"TSyousaiDialog"));
  std::vector<std::u16string> rows;
  // The checks run inside the handler because the mode's fields matter while the dialog is open;
  // rows is copied out for the comparison after it closes.
  ui::Headless(app)->OnModal(u"TSyousaiDialog", [&](ui::Form&) {
    ++modal;
    EXPECT_TRUE(detail.TSweb.TabVisible());
    EXPECT_FALSE(detail.TSkobetu.TabVisible());
    EXPECT_EQ(detail.Label2.Caption(), u"WEBを検索");
    EXPECT_FALSE(detail.Bhenkou.Visible());
    EXPECT_EQ(detail.EbookN.Text(), u"銀河鉄道の夜・上");
    EXPECT_EQ(detail.Ebunrui.Text(), u"913.6");
    EXPECT_EQ(detail.Eteika.Text(), u"660");
    EXPECT_EQ(detail.EsyosiID.Text(), u"98765");
    EXPECT_EQ(detail.Lkeyword.Caption(), u"978-4-10-109205-8");
    ASSERT_TRUE(detail.PCbase.UserSelect(3));
    for (int r = 0; r < 3; ++r) rows.push_back(detail.SGdata.Cell(0, r));
    detail.Close();
  });
  ASSERT_TRUE(form.ISBN1->UserClick());
  EXPECT_EQ(detail.WebPage().CBtiiki.Text(), u"1,東部") << "the lists came at the first entry";
  Type(form, u"978-4-10-109205-8");
  EXPECT_EQ(modal, 1);
  // School 7 carries the star as it is this school's own number in school41.txt; the empty third
  // cell shows that the list ends after two.
  EXPECT_EQ(rows, (std::vector<std::u16string>{u"*007", u"041", u""}));

  // Leaving the mode gives the dialog its local-record page back.
  ASSERT_TRUE(form.BitBtn1.UserClick());
  EXPECT_FALSE(detail.TSweb.TabVisible());
  EXPECT_TRUE(detail.TSkobetu.TabVisible());
  EXPECT_TRUE(detail.Bhenkou.Visible());
  EXPECT_TRUE(std::filesystem::exists(y / "env" / "user.txt"));
}

TEST_F(IsbnDetail, WithoutTheNdlPageTheRestIsShown) {
  // Replaces the good page that SetUp registered under the same path.
  server.SetResponse("/books/R100000002-I000001234567", [] {
    testkit::LocalHttpServer::Response r;
    r.status = 404;
    return r;
  }());
  TMainForm& form = Start();
  auto& detail = static_cast<TSyousaiDialog&>(*app.FindForm(u"TSyousaiDialog"));
  // An old value is planted so that the empty field proves the lookup cleared it, rather than that
  // it was never filled.
  detail.Ebunrui.SetText(u"前の分類");
  ui::Headless(app)->OnModal(u"TSyousaiDialog", [&](ui::Form&) {
    ++modal;
    EXPECT_EQ(detail.EbookN.Text(), u"銀河鉄道の夜・上");
    EXPECT_EQ(detail.Ebunrui.Text(), u"");
    EXPECT_EQ(detail.Eteika.Text(), u"");
    detail.Close();
  });
  ASSERT_TRUE(form.ISBN1->UserClick());
  Type(form, u"9784101092058");
  EXPECT_EQ(modal, 1);
}

}  // namespace
}  // namespace search::skensaku

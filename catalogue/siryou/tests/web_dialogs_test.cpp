// The web publication's menus and dialogs in this process, headless: the
// page editor on a fixture template, the viewer publication's settings,
// notices and search data, and the search data of the public pages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <utility>

#include "catalogue/siryou/main_form.h"
#include "catalogue/siryou/new_arrivals_dialog.h"
#include "catalogue/siryou/web_data.h"
#include "catalogue/siryou/tests/catalogue_fixture.h"
#include "catalogue/siryou/tests/web_fixture.h"
#include "platform/text/codec.h"
#include "runtime/records/arrival_lists.h"
#include "runtime/frame/program_skeleton.h"
#include "testkit/bytes.h"
#include "platform/ui/headless.h"
#include "testkit/form_program.h"

namespace catalogue::siryou {
namespace {

using testing::CatalogueFixture;
using Lines = std::vector<std::u16string>;

std::string Utf16Bom(const Lines& lines) {
  text::StringList l;
  l.AddLines(lines);
  return l.SaveToBytes(text::Encoding::kUtf16Le);
}

const Lines kSearchTemplate{u"<html><head><title>", u"<!-- pagetitle -->", u"検索",          u"</title></head><body>",
                            u"<!-- schlname -->",   u"図書館",              u"<p>",           u"<!-- schlname -->",
                            u"図書館",              u"</p>",                u"<!-- keyword -->"};

// A message loop that runs, once, what a person does while a walk lets
// the window handle its messages.
class YieldingBackend : public ui::HeadlessBackend {
 public:
  std::function<void()> meanwhile;
  void ProcessMessages() override {
    if (auto run = std::exchange(meanwhile, nullptr)) run();
  }
};

class WebForms : public ::testing::Test {
 protected:
  WebForms() {
    testing::WriteWebCatalogue(data);
  }
  TMainForm& Start() {
    CreateForms(*p.app);
    auto& form = static_cast<TMainForm&>(*p.app->MainForm());
    form.Show();
    return form;
  }
  TMKwebDialog& Editor() { return static_cast<TMKwebDialog&>(*p.app->FindForm(u"TMKwebDialog")); }
  TWeb4Dialog& Web4() { return static_cast<TWeb4Dialog&>(*p.app->FindForm(u"TWeb4Dialog")); }
  ui::MenuItem& Item(TMainForm& f, std::u16string_view name) { return *f.FindMenuItem(name); }
  std::string Bytes(std::u16string_view path) const { return p.drive.ReadBytes(path); }

  testkit::FormProgram p{"bx41siryou", "24", text::DateTime{2026, 12, 6, 10, 0, 0, 0, 0}};
  CatalogueFixture data{p.drive.Host(u"D:\\")};
};

// With no opener that can start, or one that finds no program for the
// page and gives up at once, the preview says so and names the page.
TEST_F(WebForms, PreviewThatCannotOpenSaysSo) {
  p.drive.WriteBytes(u"D:\\BX41\\WEBinfo\\kensaku_.html", Utf16Bom(kSearchTemplate));
  const std::filesystem::path givesUp = p.drive.Root() / "gives-up";
  std::ofstream(givesUp) << "#!/bin/sh\nexit 3\n";
  std::filesystem::permissions(givesUp, std::filesystem::perms::owner_all);
  const std::string kOpeners[] = {"/nonexistent/bx41-opener", givesUp.string()};
  const std::u16string said = std::u16string(runtime::kAddressNotOpenedMessage) + u"\\BX41\\WEBinfo\\kensaku.html";
  TMainForm& f = Start();
  TMKwebDialog& d = Editor();
  bool ran = false;
  p.view->OnModal(u"TMKwebDialog", [&](ui::Form&) {
    ran = true;
    ASSERT_TRUE(d.items[6].check->UserClick());
    d.items[6].edit->SetText(u"蔵書");
    for (const std::string& opener : kOpeners) {
      SCOPED_TRACE(opener);
      setenv("BX41_OPENER", opener.c_str(), 1);
      const size_t before = p.app->Messages().size();
      ASSERT_TRUE(d.Bhanei.UserClick());
      ASSERT_TRUE(d.Bsavetext.UserClick());
      ASSERT_EQ(p.app->Messages().size(), before + 1);
      EXPECT_EQ(p.app->Messages().back().text, said);
    }
    // The page itself was written before the open was tried.
    EXPECT_EQ(Bytes(u"D:\\BX41\\WEBinfo\\kensaku.html").substr(0, 2), "\xFF\xFE");
    d.SetModalResult(ui::kMrClose);
  });
  ASSERT_TRUE(Item(f, u"WEB8").UserClick());
  EXPECT_TRUE(ran);
}

TEST_F(WebForms, SearchPageEditedPreviewedAndSaved) {
  p.drive.WriteBytes(u"D:\\BX41\\WEBinfo\\kensaku_.html", Utf16Bom(kSearchTemplate));
  for (std::u16string_view f : {u"book1.gif", u"book2.gif", u"haikei.jpg", u"db_core.js"})
    p.drive.WriteBytes(u"D:\\BX41\\WEBinfo\\" + std::u16string(f), "x");
  std::filesystem::create_directories(p.drive.Host(u"D:\\site"));
  std::filesystem::remove(p.drive.Host(u"D:\\BX41\\WEBinfo\\book1.gif"));
  TMainForm& f = Start();
  TMKwebDialog& d = Editor();
  bool ran = false;
  p.view->OnModal(u"TMKwebDialog", [&](ui::Form&) {
    ran = true;
    EXPECT_TRUE(d.Pv3page.Visible());
    EXPECT_FALSE(d.Pv4page.Visible());
    EXPECT_EQ(d.Lpagename.Caption(), u"図書検索ページ作成");
    ASSERT_TRUE(d.items[0].check->UserClick());
    d.items[0].edit->SetText(u"北町&南町図書館");
    ASSERT_TRUE(d.items[6].check->UserClick());
    d.items[6].edit->SetText(u"<蔵書>");
    ASSERT_TRUE(d.items[7].check->UserClick());
    d.items[7].edit->SetText(u"本");
    ASSERT_TRUE(d.Bhanei.UserClick());
    EXPECT_EQ(d.LBpage.Item(5), u"北町&amp;南町図書館");
    EXPECT_EQ(d.LBpage.Item(2), u"&lt;蔵書&gt;");
    EXPECT_EQ(d.LBpage.Item(8), u"図書館");
    EXPECT_EQ(d.LBpage.Count(), 11);
    EXPECT_TRUE(d.Bsavetext.Enabled());

    ASSERT_TRUE(d.Bsavetext.UserClick());
    EXPECT_FALSE(d.Bsavetext.Enabled());
    ASSERT_FALSE(p.opened.empty());
    EXPECT_EQ(p.opened.back(), u"\\BX41\\WEBinfo\\kensaku.html");

    // Refused values leave the page as it was.
    const text::StringList before = d.LBpage.Items();
    for (auto& row : d.items) row.check->SetChecked(false);
    d.items[2].check->SetChecked(true);
    d.items[2].edit->SetText(u"red");
    ASSERT_TRUE(d.Bhanei.UserClick());
    EXPECT_TRUE(p.Shown(kBadColourMessage));
    EXPECT_EQ(d.LBpage.Items().Lines(), before.Lines());

    // The samples write their codes; the exchange swaps red and blue.
    ASSERT_TRUE(d.Bbkcolor.UserClick());
    EXPECT_TRUE(d.Pwebcolor.Visible());
    ASSERT_TRUE(d.samples[5]->UserClick());
    EXPECT_EQ(d.items[2].edit->Text(), u"#E7DEFE");
    EXPECT_FALSE(d.Pwebcolor.Visible());
    ASSERT_TRUE(d.Bbkcolor.UserClick());
    ASSERT_TRUE(d.Bchangesample.UserClick());
    ASSERT_TRUE(d.samples[5]->UserClick());
    EXPECT_EQ(d.items[2].edit->Text(), u"#FEDEE7");
    ASSERT_TRUE(d.Bbkcolor.UserClick());
    ASSERT_TRUE(d.Bdefsample.UserClick());
    EXPECT_EQ(d.items[2].edit->Text(), u"#f4f5cb");
    ASSERT_TRUE(d.Bdefpoint.UserClick());
    EXPECT_EQ(d.items[4].edit->Text(), u"book2.gif");
    ASSERT_TRUE(d.Bnobkimage.UserClick());
    EXPECT_EQ(d.items[3].edit->Text(), u"nofile");

    p.view->QueueFileName(u"D:\\site\\kensaku.html");
    ASSERT_TRUE(d.Bsavefile.UserClick());
    EXPECT_TRUE(p.Shown(u"ファイル名は kensaku.html で固定です。\n変更してはいけません！"));
    EXPECT_TRUE(p.Shown(u"D:\\site\\kensaku.html に保存しました。"));
    d.SetModalResult(ui::kMrClose);
  });
  ASSERT_TRUE(Item(f, u"WEB8").UserClick());
  ASSERT_TRUE(ran);
  const std::string page = Bytes(u"D:\\BX41\\WEBinfo\\kensaku.html");
  EXPECT_EQ(page.substr(0, 2), "\xFF\xFE");
  EXPECT_EQ(Bytes(u"D:\\site\\kensaku.html"), page);
  EXPECT_EQ(Bytes(u"D:\\site\\book2.gif"), "x");
  EXPECT_EQ(Bytes(u"D:\\site\\db_core.js"), "x");
  EXPECT_FALSE(std::filesystem::exists(p.drive.Host(u"D:\\site\\book1.gif")));
  EXPECT_FALSE(std::filesystem::exists(p.drive.Host(u"D:\\site\\jquery.quicksearch.js")));
  // The template is never written.
  EXPECT_EQ(Bytes(u"D:\\BX41\\WEBinfo\\kensaku_.html"), Utf16Bom(kSearchTemplate));

  // The working copy now opens in place of the template.
  p.view->OnModal(u"TMKwebDialog", [&](ui::Form& form) {
    EXPECT_EQ(d.LBpage.Item(5), u"北町&amp;南町図書館");
    EXPECT_FALSE(d.items[0].check->Checked());
    form.SetModalResult(ui::kMrClose);
  });
  ASSERT_TRUE(Item(f, u"WEB8").UserClick());

  // Without a template or working copy the dialog does not open.
  ran = false;
  p.view->OnModal(u"TMKwebDialog", [&](ui::Form&) { ran = true; });
  ASSERT_TRUE(Item(f, u"WEB5").UserClick());
  EXPECT_FALSE(ran);
  EXPECT_TRUE(p.Shown(u"WEBページのひな形ファイルが見つかりません！"));
}

// Every write of the publication is checked: what could not be written is
// named, and a file there that is not this system's text is never
// written over.
TEST_F(WebForms, FailedWritesAreReportedAndForeignFilesKept) {
  p.drive.WriteBytes(u"D:\\BX41\\WEBinfo\\kensaku_.html", Utf16Bom(kSearchTemplate));
  for (std::u16string_view f : {u"book2.gif", u"haikei.jpg", u"db_core.js"})
    p.drive.WriteBytes(u"D:\\BX41\\WEBinfo\\" + std::u16string(f), "x");
  // An earlier copy of an image is no text but reads: it is replaced. A
  // folder in a support file's place is named.
  p.drive.WriteBytes(u"D:\\site\\haikei.jpg", std::string("\xFF\xD8\0\0", 4));
  std::filesystem::create_directories(p.drive.Host(u"D:\\site\\book2.gif"));
  const std::string foreign("\0\x01binary", 8);
  p.drive.WriteBytes(u"D:\\BX41\\WEBinfo\\koukaiinfo.txt", foreign);
  std::filesystem::create_directories(p.drive.Host(u"D:\\BX41\\WEBinfo\\webindex.txt"));
  std::filesystem::create_directories(p.drive.Host(u"D:\\up"));
  TMainForm& f = Start();
  TMKwebDialog& d = Editor();
  p.view->OnModal(u"TMKwebDialog", [&](ui::Form&) {
    p.view->QueueFileName(u"D:\\site\\kensaku.html");
    ASSERT_TRUE(d.Bsavefile.UserClick());
    EXPECT_TRUE(p.Shown(u"D:\\site\\kensaku.html に保存しました。"));
    EXPECT_TRUE(p.Shown(u"D:\\site\\book2.gif に保存できませんでした！"));
    d.SetModalResult(ui::kMrClose);
  });
  ASSERT_TRUE(Item(f, u"WEB8").UserClick());
  EXPECT_EQ(Bytes(u"D:\\site\\haikei.jpg"), "x");
  EXPECT_EQ(Bytes(u"D:\\site\\db_core.js"), "x");
  EXPECT_FALSE(p.Shown(u"D:\\site\\haikei.jpg に保存できませんでした！"));

  // The standard koukaiinfo.txt holds what is not its text: kept, and both
  // saves say so.
  TWeb4Dialog& w = Web4();
  ASSERT_TRUE(w.Bsave.UserClick());
  EXPECT_TRUE(p.Shown(u"設定データの保存に失敗しました！"));
  EXPECT_TRUE(testkit::BytesEqual(foreign, Bytes(u"D:\\BX41\\WEBinfo\\koukaiinfo.txt")));
  const auto count = [&](std::u16string_view text) {
    const std::vector<std::u16string> shown = p.MessageTexts();
    return std::count(shown.begin(), shown.end(), text);
  };
  p.view->QueueFileName(u"D:\\up\\koukaiinfo.txt");
  ASSERT_TRUE(w.Bkoukai.UserClick());
  EXPECT_TRUE(p.Shown(u"D:\\up\\koukaiinfo.txt に保存しました。"));
  EXPECT_EQ(count(u"設定データの保存に失敗しました！"), 2);
  EXPECT_TRUE(testkit::BytesEqual(foreign, Bytes(u"D:\\BX41\\WEBinfo\\koukaiinfo.txt")));
  // Nor is a chosen file of that kind written over.
  p.drive.WriteBytes(u"D:\\up\\osirase.txt", foreign);
  p.view->QueueFileName(u"D:\\up\\osirase.txt");
  ASSERT_TRUE(w.Bsavemsg.UserClick());
  EXPECT_EQ(count(u"保存できませんでした！"), 1);
  EXPECT_TRUE(testkit::BytesEqual(foreign, Bytes(u"D:\\up\\osirase.txt")));

  // The viewer's copy of the search data cannot be written: named.
  p.view->QueueFileName(u"D:\\up\\webindex.txt");
  ASSERT_TRUE(w.Bindex.UserClick());
  EXPECT_TRUE(p.Shown(u"D:\\up\\webindex.txt に保存しました。"));
  EXPECT_TRUE(p.Shown(u"\\BX41\\WEBinfo\\webindex.txt に保存できませんでした！"));

  // The public pages' data over a file that is not this system's text.
  p.drive.WriteBytes(u"D:\\up\\index.txt", foreign);
  ASSERT_TRUE(Item(f, u"N50001").UserClick());
  f.EindexPub.SetText(u"2000");
  p.view->QueueFileName(u"D:\\up\\index.txt");
  ASSERT_TRUE(f.UserKey(&f.EindexPub, 13, u'\r'));
  EXPECT_EQ(count(u"保存できませんでした！"), 2);
  EXPECT_TRUE(testkit::BytesEqual(foreign, Bytes(u"D:\\up\\index.txt")));
}

TEST_F(WebForms, ViewerPagePanelAndColour) {
  p.drive.WriteBytes(u"D:\\BX41\\WEBinfo\\kensaku_.html", Utf16Bom(kSearchTemplate));
  TMainForm& f = Start();
  TMKwebDialog& d = Editor();
  p.view->OnModal(u"TMKwebDialog", [&](ui::Form& form) {
    EXPECT_TRUE(d.Pv4page.Visible());
    EXPECT_EQ(d.PageTag(), 0);
    p.view->QueueColor(0x1A2B3C);
    ASSERT_TRUE(d.Bbkcolor4.UserClick());
    EXPECT_EQ(d.items4[2].edit->Text(), u"#1A2B3C");
    // A link that is no address nor file name is refused.
    d.LBpage.SetItems(std::vector<std::u16string>{u"<!-- datalink -->", u"old.txt"});
    d.items4[6].check->SetChecked(true);
    d.items4[6].edit->SetText(u"javascript:alert(1)");
    ASSERT_TRUE(d.Bhanei4.UserClick());
    EXPECT_TRUE(p.Shown(kBadLinkMessage));
    EXPECT_EQ(d.LBpage.Item(1), u"old.txt");
    d.items4[6].edit->SetText(u"webindex.txt");
    ASSERT_TRUE(d.Bhanei4.UserClick());
    EXPECT_EQ(d.LBpage.Item(1), u"webindex.txt");
    form.SetModalResult(ui::kMrClose);
  });
  f.N36Click();
  p.view->OnModal(u"TMKwebDialog", [&](ui::Form& form) {
    EXPECT_FALSE(d.Pv4page.Visible());
    form.SetModalResult(ui::kMrClose);
  });
  ASSERT_TRUE(Item(f, u"WEB8").UserClick());
  EXPECT_FALSE(Item(f, u"WEBV42").Visible());
}

TEST_F(WebForms, ViewerSettingsAndNotices) {
  p.drive.WriteBytes(u"D:\\BX41\\WEBinfo\\koukaiinfo.txt", testkit::Cp932Lines({u"1,75", u"2,0", u"6,1"}));
  std::filesystem::create_directories(p.drive.Host(u"D:\\up"));
  TMainForm& f = Start();
  TWeb4Dialog& w = Web4();
  EXPECT_TRUE(w.RBnbook100.Checked());
  EXPECT_TRUE(w.RBindexall.Checked());
  EXPECT_TRUE(w.RBmsgOK.Checked());
  EXPECT_EQ(w.titles[0]->Text(), u"開館日の案内");
  EXPECT_FALSE(w.Panel1.Visible());

  w.Ekoukaiurl.SetText(u"http://lib.kitamachi.example/opac/");
  w.RBnbook200.SetChecked(true);
  w.RBindex5000.SetChecked(true);
  w.Eschlname.SetText(u"北町 小学校");
  w.Elibname.SetText(u"北町図書館");
  w.RBdataNO.SetChecked(true);
  w.RBmsgOK.SetChecked(true);
  ASSERT_TRUE(w.Bsave.UserClick());
  EXPECT_TRUE(p.Shown(u"設定データを保存しました。"));
  const std::string standard = testkit::Cp932Lines({u"0,http://lib.kitamachi.example/opac/", u"1,200", u"2,5000",
                                                    u"3,北町　小学校", u"4,北町図書館", u"5,0", u"6,1"});
  EXPECT_TRUE(testkit::BytesEqual(standard, Bytes(u"D:\\BX41\\WEBinfo\\koukaiinfo.txt")));

  p.view->QueueFileName(u"D:\\up\\koukaiinfo.txt");
  ASSERT_TRUE(w.Bkoukai.UserClick());
  EXPECT_TRUE(p.Shown(u"ファイル名 koukaiinfo.txt は変更してはいけません！"));
  EXPECT_TRUE(p.Shown(u"D:\\up\\koukaiinfo.txt に保存しました。"));
  EXPECT_TRUE(testkit::BytesEqual(testkit::Cp932Lines({u"0,http://lib.kitamachi.example/opac/", u"3,北町　小学校",
                                                       u"4,北町図書館", u"6,0", u"7,1"}),
                                  Bytes(u"D:\\up\\koukaiinfo.txt")));

  // The copy in the standard file's own place is refused: it would be
  // written over at once; the standard file stays.
  p.view->QueueFileName(u"D:\\BX41\\WEBinfo\\koukaiinfo.txt");
  ASSERT_TRUE(w.Bkoukai.UserClick());
  EXPECT_TRUE(p.Shown(u"公開設定データファイルは、WEBinfoフォルダー以外の場所に保存して下さい。（WEBinfoフォルダーには既定の情報が保存されます）"));
  EXPECT_FALSE(p.Shown(u"D:\\BX41\\WEBinfo\\koukaiinfo.txt に保存しました。"));
  EXPECT_TRUE(testkit::BytesEqual(standard, Bytes(u"D:\\BX41\\WEBinfo\\koukaiinfo.txt")));

  // A folder in the copy's place: the save fails, the standard file stays.
  std::filesystem::create_directories(p.drive.Host(u"D:\\up\\bad.txt"));
  w.RBindex30000.SetChecked(true);
  p.view->QueueFileName(u"D:\\up\\bad.txt");
  ASSERT_TRUE(w.Bkoukai.UserClick());
  EXPECT_TRUE(p.Shown(u"保存できませんでした！"));
  EXPECT_TRUE(testkit::BytesEqual(standard, Bytes(u"D:\\BX41\\WEBinfo\\koukaiinfo.txt")));
  // And in the standard file's place: the failure message.
  std::filesystem::remove(p.drive.Host(u"D:\\BX41\\WEBinfo\\koukaiinfo.txt"));
  std::filesystem::create_directories(p.drive.Host(u"D:\\BX41\\WEBinfo\\koukaiinfo.txt"));
  ASSERT_TRUE(w.Bsave.UserClick());
  EXPECT_TRUE(p.Shown(u"設定データの保存に失敗しました！"));
  std::filesystem::remove(p.drive.Host(u"D:\\BX41\\WEBinfo\\koukaiinfo.txt"));
  ASSERT_TRUE(w.Bsave.UserClick());
  EXPECT_EQ(Bytes(u"D:\\BX41\\WEBinfo\\koukaiinfo.txt").find("2,0\r\n") != std::string::npos, true);

  // An address with a blank is refused and nothing changes.
  const std::string kept = Bytes(u"D:\\BX41\\WEBinfo\\koukaiinfo.txt");
  w.Ekoukaiurl.SetText(u"http://a b/");
  ASSERT_TRUE(w.Bsave.UserClick());
  EXPECT_TRUE(p.Shown(u"公開するWEBサーバーのアドレスを確認して下さい！"));
  EXPECT_EQ(Bytes(u"D:\\BX41\\WEBinfo\\koukaiinfo.txt"), kept);

  // Notices: both files, the date of the save, the texts back whole.
  w.memos[0]->SetText(u"開館 9時\r\n休館,月曜");
  p.view->QueueFileName(u"D:\\up\\osirase.txt");
  ASSERT_TRUE(w.Bsavemsg.UserClick());
  const std::string notices = testkit::Cp932Lines(
      {u"2026/12/6", u"1,開館日の案内,開館　9時||休館　月曜", u"2,イベント案内,お知らせ２", u"3,図書館の利用について,お知らせ３"});
  EXPECT_TRUE(testkit::BytesEqual(notices, Bytes(u"D:\\up\\osirase.txt")));
  EXPECT_TRUE(testkit::BytesEqual(notices, Bytes(u"D:\\BX41\\WEBinfo\\osirase.txt")));
  w.memos[0]->SetText(u"");
  ASSERT_EQ(w.ReadNotices(), 0);
  EXPECT_EQ(w.memos[0]->Text(), u"開館　9時\r\n休館　月曜\r\n");
  EXPECT_EQ(w.Losirasedate.Caption(), u"2026/12/6");

  // Hints and the explanation panels; N39's panel closes the dialog.
  ASSERT_TRUE(w.Bsave.UserMouseEnter());
  EXPECT_EQ(w.Lhint.Caption(), u"表示されている全ての設定情報を一括して保存します。（サーバ0への送信は行われません。）");
  ASSERT_TRUE(w.Panel3.UserMouseEnter());
  EXPECT_EQ(w.Lhint.Caption(), u"");
  // Back on the panel or the form from one of their controls: empty again;
  // the address's panel keeps the address's text.
  ASSERT_TRUE(w.Bkoukai.UserMouseEnter());
  ASSERT_TRUE(w.Bkoukai.UserMouseLeave());
  EXPECT_EQ(w.Lhint.Caption(), u"");
  ASSERT_TRUE(w.Ekoukaiurl.UserMouseEnter());
  ASSERT_TRUE(w.Ekoukaiurl.UserMouseLeave());
  EXPECT_NE(w.Lhint.Caption(), u"");
  ASSERT_TRUE(w.Panel4.UserMouseLeave());
  EXPECT_EQ(w.Lhint.Caption(), u"");
  bool closed = false;
  p.view->OnModal(u"TWeb4Dialog", [&](ui::Form&) {
    EXPECT_TRUE(w.Pweb4.Visible());
    EXPECT_FALSE(w.Pweb3.Visible());
    ASSERT_TRUE(w.Ldownload.UserClick());
    EXPECT_NE(p.opened.back().find(u"/UpdateMenu/bx41koukai.exe"), std::u16string::npos);
    ASSERT_TRUE(w.Lweb4close.UserClick());
    closed = w.GetModalResult() == ui::kMrClose;
  });
  f.N39Click();
  EXPECT_TRUE(closed);
}

TEST_F(WebForms, ViewerSearchDataAndPublicSearchData) {
  std::filesystem::create_directories(p.drive.Host(u"D:\\up"));
  TMainForm& f = Start();
  TWeb4Dialog& w = Web4();
  w.RBindex5000.SetChecked(true);
  // Cancelled: neither file.
  p.view->QueueFileName(u"");
  w.BindexClick();
  EXPECT_FALSE(std::filesystem::exists(p.drive.Host(u"D:\\BX41\\WEBinfo\\webindex.txt")));
  p.view->QueueFileName(u"D:\\up\\webindex.txt");
  ASSERT_TRUE(w.Bindex.UserClick());
  const std::string expected = testkit::Cp932Lines(
      {u"", u"登録番号,タイトル,ヨミ,シリーズ,ヨミ,著者,ヨミ,出版者,出版年,分類,内容",
       u"001001,潮騒,シオサイ,,,海野_太郎,ウミノタロウ,みなと社,2021.5,2021/05/20,913.6,,210p,19cm,978-4-1",
       u"000001,古い本,,,,,,,2018,,70.1,,,,"});
  EXPECT_TRUE(testkit::BytesEqual(expected, Bytes(u"D:\\up\\webindex.txt")));
  EXPECT_TRUE(testkit::BytesEqual(expected, Bytes(u"D:\\BX41\\WEBinfo\\webindex.txt")));
  EXPECT_TRUE(p.Shown(u"ファイル名は webindex.txt で固定です。\n変更してはいけません！"));
  EXPECT_FALSE(w.Pindex.Visible());
  EXPECT_EQ(w.Ldtcount.Caption(), u"3") << "the next line's number";

  // index.txt from the main form's panel.
  ASSERT_TRUE(Item(f, u"N50001").UserClick());
  EXPECT_TRUE(f.Pindex.Visible());
  EXPECT_EQ(f.Lmaxindexnum.Caption(), u"最大5000冊まで");
  EXPECT_EQ(f.EindexPub.Text(), u"2001");
  f.EindexPub.SetText(u"2000");
  p.view->QueueFileName(u"D:\\up\\index.txt");
  ASSERT_TRUE(f.UserKey(&f.EindexPub, 13, u'\r'));
  EXPECT_TRUE(testkit::BytesEqual(
      Utf16Bom({u"1,001001,潮騒,海野_太郎,みなと社,2021.5,913.6", u"2,000001,古い本,,,2018,070.1"}),
      Bytes(u"D:\\up\\index.txt")));
  EXPECT_TRUE(p.Shown(u"ファイル名は index.txt で固定です。\n変更してはいけません！"));
  EXPECT_FALSE(f.Pindex.Visible());
  EXPECT_EQ(f.Ldtcount.Caption(), u"3");

  p.view->QueueFileName(u"D:\\up\\none.txt");
  ASSERT_TRUE(Item(f, u"N200001").UserClick());
  f.EindexPub.SetText(u"2030");
  ASSERT_TRUE(f.UserKey(&f.EindexPub, 13, u'\r'));
  EXPECT_TRUE(p.Shown(u"資料データが見つかりません！"));
  EXPECT_FALSE(std::filesystem::exists(p.drive.Host(u"D:\\up\\none.txt"))) << "no save dialog";
}

// While the search data walk runs, the window takes no input: another web
// command, a second Enter in the year edit and the buttons do nothing, the
// hourglass shows, and index.txt holds only the walk's own lines. A close
// asks: No goes on, Yes stops the walk and closes without a save.
TEST_F(WebForms, NoInputWhileAWalkRuns) {
  std::filesystem::create_directories(p.drive.Host(u"D:\\up"));
  data.States({{2001}});
  data.Holding(2001, testing::kHolding2001);
  data.Bib(2001, testing::kBib2001);
  runtime::NewArrivalEntry e;
  e.registrationNumber = 2001;
  p.drive.WriteBytes(runtime::kNewArrivalFile, runtime::EncodeNewArrivals({e}));
  p.app.reset();
  auto backend = std::make_unique<YieldingBackend>();
  YieldingBackend& loop = *backend;
  p.view = backend.get();
  p.app = std::make_unique<ui::Application>(std::move(backend));
  TMainForm& f = Start();
  ASSERT_TRUE(Item(f, u"N50001").UserClick());
  f.EindexPub.SetText(u"2021");
  bool ran = false;
  loop.meanwhile = [&] {
    ran = true;
    EXPECT_TRUE(f.Walking());
    EXPECT_EQ(p.app->ScreenCursor(), ui::Cursor::kHourGlass);
    p.view->QueueFileName(u"D:\\up\\tosyo.txt");
    EXPECT_FALSE(Item(f, u"N31").UserClick());
    EXPECT_FALSE(Item(f, u"N50001").UserClick());
    EXPECT_FALSE(f.UserKey(&f.EindexPub, 13, u'\r'));
    EXPECT_FALSE(f.Bselect.UserClick());
    EXPECT_FALSE(f.BBclose.UserClick());
    // A close answered No: the walk goes on.
    p.view->QueueAnswer(ui::Answer::kNo);
    f.UserClose();
    EXPECT_TRUE(f.Visible());
    EXPECT_EQ(p.view->PendingAnswers(), 0u);
  };
  p.view->QueueFileName(u"D:\\up\\index.txt");
  ASSERT_TRUE(f.UserKey(&f.EindexPub, 13, u'\r'));
  EXPECT_TRUE(ran);
  EXPECT_TRUE(p.Shown(kStopWalkQuestion));
  EXPECT_FALSE(std::filesystem::exists(p.drive.Host(u"D:\\up\\tosyo.txt")));
  EXPECT_TRUE(testkit::BytesEqual(Utf16Bom({u"1,001001,潮騒,海野_太郎,みなと社,2021.5,913.6"}),
                                  Bytes(u"D:\\up\\index.txt")));
  // Everything is back once the walk is over.
  EXPECT_FALSE(f.Walking());
  EXPECT_NE(p.app->ScreenCursor(), ui::Cursor::kHourGlass);
  EXPECT_TRUE(Item(f, u"N30").Enabled());
  EXPECT_TRUE(f.Bselect.Enabled());
  EXPECT_TRUE(f.EindexPub.Enabled());

  // A close answered Yes stops the walk: no save dialog, no file.
  ASSERT_TRUE(Item(f, u"N50001").UserClick());
  f.EindexPub.SetText(u"2021");
  loop.meanwhile = [&] {
    p.view->QueueAnswer(ui::Answer::kYes);
    f.UserClose();
    EXPECT_TRUE(f.Visible()) << "not closed while the walk runs";
  };
  p.view->QueueFileName(u"D:\\up\\stopped.txt");
  ASSERT_TRUE(f.UserKey(&f.EindexPub, 13, u'\r'));
  EXPECT_FALSE(std::filesystem::exists(p.drive.Host(u"D:\\up\\stopped.txt")));
  EXPECT_FALSE(f.Visible()) << "closed after it";
}

TEST_F(WebForms, NewArrivalsFileOfThePublicPages) {
  std::filesystem::create_directories(p.drive.Host(u"D:\\up"));
  data.States({{2001}});
  data.Holding(2001, testing::kHolding2001);
  data.Bib(2001, testing::kBib2001);
  std::vector<runtime::NewArrivalEntry> entries;
  for (int i = 0; i < 60; ++i) {
    runtime::NewArrivalEntry e;
    e.registrationNumber = 2001;
    e.publicationYear = 2020;
    e.acceptanceYear = 2020;
    e.classGroup = 4;
    e.materialTypeCode = 1;
    entries.push_back(e);
  }
  p.drive.WriteBytes(runtime::kNewArrivalFile, runtime::EncodeNewArrivals(entries));
  TMainForm& f = Start();
  p.view->QueueFileName(u"D:\\up\\tosyo.txt");
  ASSERT_TRUE(Item(f, u"N31").UserClick());
  EXPECT_TRUE(p.Shown(u"ファイル名は tosyo.txt で固定です。\n変更してはいけません！"));
  EXPECT_TRUE(p.Shown(u"D:\\up\\tosyo.txt に保存しました。"));
  text::StringList back;
  back.LoadFromBytes(Bytes(u"D:\\up\\tosyo.txt"));
  ASSERT_EQ(back.Count(), 51);
  EXPECT_EQ(back[0], u"番号,登録番号,タイトル,著者,出版者,出版年,分類番号,受入年月日");
  EXPECT_EQ(back[1], u"1,002001,星の地図／上,北村みどり,みなと社,2020.6,489.5,2020/07/04");
  EXPECT_EQ(Bytes(u"D:\\up\\tosyo.txt").substr(0, 2), "\xFF\xFE");
  // The first web save opens where the program runs, the next ones where
  // the last went; the program's other saves keep their own start.
  ASSERT_EQ(p.view->FileDialogs().size(), 1u);
  EXPECT_EQ(p.view->FileDialogs()[0].folder, u"");
  EXPECT_EQ(p.view->FileDialogs()[0].title, kWebSaveTitle);
  f.BfileClick();
  ASSERT_EQ(p.view->FileDialogs().size(), 2u);
  EXPECT_EQ(p.view->FileDialogs()[1].folder, u"");
  EXPECT_EQ(p.view->FileDialogs()[1].title, u"");

  // The list the new-arrivals dialog loaded is the one published, not the
  // file as it is now.
  auto& arrivals = static_cast<TNbookDialog&>(*p.app->FindForm(u"TNbookDialog"));
  arrivals.LoadAndShow(3);
  p.drive.WriteBytes(runtime::kNewArrivalFile, runtime::EncodeNewArrivals({entries.begin(), entries.begin() + 2}));
  p.view->QueueFileName(u"D:\\up\\tosyo.txt");
  ASSERT_TRUE(Item(f, u"N33").UserClick());
  back.LoadFromBytes(Bytes(u"D:\\up\\tosyo.txt"));
  EXPECT_EQ(back.Count(), 61);
  EXPECT_EQ(p.view->FileDialogs().back().folder, u"D:\\up\\");
  arrivals.LoadAndShow(3);
  p.view->QueueFileName(u"D:\\up\\tosyo.txt");
  ASSERT_TRUE(Item(f, u"N33").UserClick());
  back.LoadFromBytes(Bytes(u"D:\\up\\tosyo.txt"));
  EXPECT_EQ(back.Count(), 3);

  // Without a list file: the not-found message and no save dialog.
  std::filesystem::remove(p.drive.Host(runtime::kNewArrivalFile));
  arrivals.LoadAndShow(3);
  p.view->QueueFileName(u"D:\\up\\none.txt");
  ASSERT_TRUE(Item(f, u"N34").UserClick());
  EXPECT_TRUE(p.Shown(u"新着データが見つかりません！"));
  EXPECT_FALSE(std::filesystem::exists(p.drive.Host(u"D:\\up\\none.txt")));
}

}  // namespace
}  // namespace catalogue::siryou

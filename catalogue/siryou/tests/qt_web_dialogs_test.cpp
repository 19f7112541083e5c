// The two web publication dialogs under the Qt view, offscreen and in this
// process: a person edits the search page from its template and previews
// it, picks a colour sample, and in the viewer publication types an address
// that cannot be stored, reads the hints under the mouse and opens and
// closes the explanation; each key and click sent where the focus is.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFrame>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "catalogue/siryou/main_form.h"
#include "catalogue/siryou/tests/catalogue_fixture.h"
#include "catalogue/siryou/tests/web_fixture.h"
#include "platform/text/unicode.h"
#include "testkit/form_program.h"
#include "testkit/qt_view.h"

namespace catalogue::siryou {
namespace {

class QtWebDialogsTest : public ::testing::Test {
 protected:
  QtWebDialogsTest() {
    testing::WriteWebCatalogue(data);
    text::StringList page;
    page.AddLines({u"<html><head><title>", u"<!-- pagetitle -->", u"検索", u"</title></head><body>",
                   u"<!-- schlname -->", u"図書館", u"<p>", u"<!-- keyword -->", u"本", u"</p></body></html>"});
    p.drive.WriteBytes(u"D:\\BX41\\WEBinfo\\kensaku_.html", page.SaveToBytes(text::Encoding::kUtf16Le));
    // The program's forms on the Qt view instead of the headless one.
    p.app = testkit::MakeQtApplication();
    CreateForms(*p.app);
    form = static_cast<TMainForm*>(p.app->MainForm());
    form->Show();
    player.setInterval(10);
    QObject::connect(&player, &QTimer::timeout, [this] { Play(); });
    player.start();
  }
  ~QtWebDialogsTest() override {
    player.stop();
    p.app.reset();
  }
  using Step = std::function<bool()>;
  void Play() {
    // A step that never comes true closes the dialog, so the wait ends and
    // says where it stopped instead of hanging in the dialog's loop.
    if (!started.isValid()) started.start();
    if (started.elapsed() > 8000 && at < steps.size()) {
      if (ui::Form* modal = p.app->ModalForm()) modal->SetModalResult(ui::kMrClose);
      return;
    }
    if (qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) return;
    if (at < steps.size() && steps[at]()) ++at;
  }
  static std::string FocusName() {
    QWidget* w = QApplication::focusWidget();
    return w ? w->objectName().toStdString() : "none";
  }
  static QWidget* Shown(const char* dialog) {
    QWidget* w = testkit::QtWindow(dialog);
    return w && w->isVisible() ? w : nullptr;
  }
  template <typename W>
  static W* In(const char* dialog, const char* name) {
    QWidget* w = Shown(dialog);
    return w ? w->findChild<W*>(name) : nullptr;
  }
  static void PostClick(QWidget* w) {
    if (w) QTimer::singleShot(0, w, [w] { QTest::mouseClick(w, Qt::LeftButton); });
  }
  // The mouse onto a point of a widget (its middle unless given), moved
  // through its window as the platform moves it, so entries and exits come.
  static void MoveTo(QWidget* w, std::optional<QPoint> at = std::nullopt) {
    if (!w) return;
    QWidget* window = w->window();
    const QPoint pt = w->mapTo(window, at.value_or(w->rect().center()));
    QTest::mouseMove(window->windowHandle(), pt);
  }
  TMKwebDialog& Editor() { return static_cast<TMKwebDialog&>(*p.app->FindForm(u"TMKwebDialog")); }
  TWeb4Dialog& Web4() { return static_cast<TWeb4Dialog&>(*p.app->FindForm(u"TWeb4Dialog")); }

  testkit::FormProgram p{"bx41siryou", "24", text::DateTime{2026, 12, 6, 10, 0, 0, 0, 0}};
  testing::CatalogueFixture data{p.drive.Host(u"D:\\")};
  TMainForm* form = nullptr;
  QTimer player;
  QElapsedTimer started;
  std::vector<Step> steps;
  size_t at = 0;
};

TEST_F(QtWebDialogsTest, TheSearchPageEditedTypedAndPreviewed) {
  steps = {
      [&] { return Shown("TMKwebDialog") != nullptr; },
      [&] { return PostClick(In<QCheckBox>("TMKwebDialog", "CBschname")), true; },
      // Checking an item takes the keyboard to its edit.
      [&] { return FocusName() == "Elibname"; },
      [&] {
        QTest::keyClicks(QApplication::focusWidget(), "Kita&Minami <Lib>");
        return true;
      },
      [&] { return Editor().items[0].edit->Text() == u"Kita&Minami <Lib>"; },
      [&] { return PostClick(In<QPushButton>("TMKwebDialog", "Bhanei")), true; },
      [&] { return Editor().Bsavetext.Enabled(); },
      [&] { return PostClick(In<QPushButton>("TMKwebDialog", "Bsavetext")), true; },
      [&] { return !Editor().Bsavetext.Enabled() && !p.opened.empty(); },
      [&] { return PostClick(In<QPushButton>("TMKwebDialog", "Bbkcolor")), true; },
      [&] { return Editor().Pwebcolor.Visible(); },
      [&] { return PostClick(In<QFrame>("TMKwebDialog", "Pc5")), true; },
      [&] { return Editor().items[2].edit->Text() == u"#E7DEFE" && !Editor().Pwebcolor.Visible(); },
      [&] { return PostClick(In<QPushButton>("TMKwebDialog", "BBclose")), true; },
      [&] { return !Editor().Visible(); },
  };
  QTimer::singleShot(0, [this] { form->FindMenuItem(u"WEB8")->UserClick(); });
  ASSERT_TRUE(testkit::WaitForQt([&] { return at == steps.size(); })) << "stopped at step " << at;
  EXPECT_EQ(Editor().LBpage.Item(5), u"Kita&amp;Minami &lt;Lib&gt;");
  EXPECT_EQ(Editor().LBpage.Item(8), u"本") << "the keyword was not checked";
  EXPECT_EQ(p.opened.back(), u"\\BX41\\WEBinfo\\kensaku.html");
  text::StringList saved;
  saved.LoadFromBytes(p.drive.ReadBytes(u"D:\\BX41\\WEBinfo\\kensaku.html"));
  EXPECT_EQ(saved.Lines(), Editor().LBpage.Items().Lines());
}

TEST_F(QtWebDialogsTest, TheViewerPublicationRefusesAnAddressAndShowsItsHints) {
  std::vector<std::string> boxes;
  testkit::QtBoxAnswerer answerer(boxes);
  const std::string before = p.drive.ReadBytes(u"D:\\BX41\\WEBinfo\\koukaiinfo.txt");
  const std::u16string saveHint = u"表示されている全ての設定情報を一括して保存します。（サーバ0への送信は行われません。）";
  steps = {
      [&] { return Shown("TWeb4Dialog") != nullptr; },
      [&] { return PostClick(In<QLineEdit>("TWeb4Dialog", "Ekoukaiurl")), true; },
      [&] { return FocusName() == "Ekoukaiurl"; },
      [&] {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(QApplication::focusWidget(), "http://a b/");
        return true;
      },
      [&] { return Web4().Ekoukaiurl.Text() == u"http://a b/"; },
      [&] { return PostClick(In<QPushButton>("TWeb4Dialog", "Bsave")), true; },
      [&] { return !boxes.empty(); },
      // The hint follows the mouse: a button's text, then none on the panel
      // and on the form. (The mouse first leaves the spot of the click.)
      [&] { return MoveTo(Shown("TWeb4Dialog"), QPoint(600, 600)), true; },
      [&] { return MoveTo(In<QPushButton>("TWeb4Dialog", "Bsave"), QPoint(12, 12)), true; },
      [&] { return Web4().Lhint.Caption() == saveHint; },
      [&] { return MoveTo(In<QWidget>("TWeb4Dialog", "Panel3"), QPoint(420, 290)), true; },
      [&] { return Web4().Lhint.Caption().empty(); },
      [&] { return MoveTo(In<QLineEdit>("TWeb4Dialog", "Eschlname")), true; },
      [&] { return !Web4().Lhint.Caption().empty(); },
      [&] { return MoveTo(Shown("TWeb4Dialog"), QPoint(600, 600)), true; },
      [&] { return Web4().Lhint.Caption().empty(); },
      [&] { return PostClick(In<QWidget>("TWeb4Dialog", "Lv4link")), true; },
      [&] { return Web4().Pweb4.Visible() && !Web4().Pweb3.Visible(); },
      [&] { return PostClick(In<QWidget>("TWeb4Dialog", "Lweb4close")), true; },
      [&] { return !Web4().Pweb4.Visible(); },
      [&] { return PostClick(In<QPushButton>("TWeb4Dialog", "BBclose")), true; },
      [&] { return !Web4().Visible(); },
  };
  QTimer::singleShot(0, [this] { form->N35Click(); });
  ASSERT_TRUE(testkit::WaitForQt([&] { return at == steps.size(); })) << "stopped at step " << at;
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.front(), "公開するWEBサーバーのアドレスを確認して下さい！");
  EXPECT_EQ(p.drive.ReadBytes(u"D:\\BX41\\WEBinfo\\koukaiinfo.txt"), before) << "nothing written";
}

// While the search data walk runs, what a person does at the window does
// nothing: the year edit and the buttons are off, so Enter where the focus
// is and a click on 抽出開始 start nothing; afterwards all is back.
TEST_F(QtWebDialogsTest, TheWindowTakesNoInputWhileTheSearchDataWalkRuns) {
  std::vector<std::string> boxes;
  testkit::QtBoxAnswerer answerer(boxes);
  QWidget* window = testkit::QtWindow("TMainForm");
  ASSERT_NE(window, nullptr);
  auto* edit = window->findChild<QLineEdit*>("EindexPub");
  auto* select = window->findChild<QPushButton*>("Bselect");
  ASSERT_NE(edit, nullptr);
  ASSERT_NE(select, nullptr);
  ASSERT_TRUE(form->FindMenuItem(u"N50001")->UserClick());
  form->EindexPub.SetText(u"2030");
  const std::u16string hits = form->Lhitnum.Caption();
  bool during = false, editOff = false, selectOff = false;
  QTimer::singleShot(0, [&] {
    during = form->Walking();
    editOff = !edit->isEnabled();
    selectOff = !select->isEnabled();
    if (QWidget* w = QApplication::focusWidget()) QTest::keyClick(w, Qt::Key_Return);
    QTest::mouseClick(select, Qt::LeftButton);
    if (const char* g = std::getenv("BX41_GALLERY"); g && *g) {
      std::filesystem::create_directories(g);
      const std::string file = (std::filesystem::path(g) / "bx41siryou-TMainForm-walk.png").string();
      EXPECT_EQ(p.app->View().Screenshot(*form, text::FromUtf8(file)), 0);
    }
  });
  edit->setFocus();
  QTest::keyClick(edit, Qt::Key_Return);
  ASSERT_TRUE(testkit::WaitForQt([&] { return !boxes.empty() && !form->Walking(); }));
  EXPECT_TRUE(during);
  EXPECT_TRUE(editOff);
  EXPECT_TRUE(selectOff);
  EXPECT_EQ(boxes, std::vector<std::string>{"資料データが見つかりません！"}) << "one walk, one message";
  EXPECT_EQ(form->Lhitnum.Caption(), hits) << "no extraction ran";
  EXPECT_TRUE(select->isEnabled());
  EXPECT_TRUE(form->FindMenuItem(u"N30")->Enabled());
}

}  // namespace
}  // namespace catalogue::siryou

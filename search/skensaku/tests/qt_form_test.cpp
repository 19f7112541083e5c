// The search window under the Qt view, offscreen and in this process: a
// person's clicks on the panel link, the option boxes and a preset, and the
// keys that choose a match rate.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QTest>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "platform/proc/command_line.h"
#include "platform/ui_qt/run_program.h"
#include "search/skensaku/main_form.h"
#include "testkit/temp_drive.h"
#include "testkit/qt_view.h"

namespace search::skensaku {
namespace {

// Clicks and types on the widgets of the search window alone and compares what they show with the
// form's own state. The fixture prepares the drive and the menu number, creates and shows the form
// and then looks up its Qt window. No step here opens a modal dialog, so input is sent directly;
// after it, Settle handles events until the awaited change shows. The tests depend on the order of
// their steps, since each builds on the options left by the one before.
class QtSearchForm : public ::testing::Test {
 protected:
  QtSearchForm() {
    for (std::u16string_view folder : {u"D:\\BXGYO\\BXI", u"D:\\BXGYO\\HAITA41", u"D:\\BXGYO\\BXLGS41", u"C:\\BX41LENV",
                                       u"D:\\BXRUIGO"})  // a synonym tree: no build offered
      std::filesystem::create_directories(drive.Host(folder));
    drive.WriteBytes(u"D:\\BXGYO\\BXI\\bxsysenv41.txt", "3,0,1\r\n7,1\r\n9,1\r\n");
    const char* args[] = {"bx41skensaku", "23"};
    proc::SetArguments(2, args);
    app = testkit::MakeQtApplication();
    form = &app->CreateForm<TMainForm>();
    form->Show();
    top = testkit::QtWindow("TMainForm");
  }
  // Reports nothing itself when the change does not come; the expectation after each call has to
  // catch that.
  void Settle(const std::function<bool()>& done) {
    testkit::PumpQtEvents(done);
  }
  template <typename W>
  W* Widget(const char* name) {
    // Gives null for a missing window or child, so the tests assert the pointers before using
    // them.
    return top ? top->findChild<W*>(name) : nullptr;
  }

  testkit::TempDrive drive;
  std::unique_ptr<ui::Application> app;
  TMainForm* form = nullptr;
  QWidget* top = nullptr;
};

TEST_F(QtSearchForm, ClicksOnThePanelsBoxesAndPresetsChangeTheModeCaption) {
  auto* link = Widget<QLabel>("Label17");
  auto* panel = Widget<QWidget>("Pkensakumode");
  ASSERT_TRUE(link && panel);
  EXPECT_FALSE(panel->isVisible());
  QTest::mouseClick(link, Qt::LeftButton);
  Settle([&] { return panel->isVisible(); });
  ASSERT_TRUE(panel->isVisible());

  auto* oneChar = Widget<QCheckBox>("CBmono");
  auto* singleKanji = Widget<QCheckBox>("CBtankanji_zisyo");
  auto* caption = Widget<QLabel>("Lkenmode");
  ASSERT_TRUE(oneChar && singleKanji && caption);
  QTest::mouseClick(oneChar, Qt::LeftButton);
  Settle([&] { return singleKanji->isChecked(); });
  EXPECT_TRUE(oneChar->isChecked());
  EXPECT_TRUE(singleKanji->isChecked()) << "the coupling sets the single-kanji dictionary";
  EXPECT_EQ(caption->text(),
            QString::fromUtf8("ｲﾝﾃﾞｯｸｽ検索/自動区切り/１語の検索/かな単語辞書/複合語辞書/単漢字辞書/異字体辞書/"));
  // Checks the form's own record of the option in index mode, besides the widget that shows it.
  EXPECT_TRUE(form->Mirror(kKeySingleKanji, kIndexMode)->Checked());

  // The preset clears the automatic division and all the dictionaries but leaves the one-character
  // option, so the caption shrinks to two entries.
  auto* preset = Widget<QLabel>("LsetInKugiri");
  ASSERT_NE(preset, nullptr);
  QTest::mouseClick(preset, Qt::LeftButton);
  Settle([&] { return !singleKanji->isChecked(); });
  EXPECT_FALSE(singleKanji->isChecked());
  EXPECT_TRUE(oneChar->isChecked());
  EXPECT_EQ(caption->text(), QString::fromUtf8("ｲﾝﾃﾞｯｸｽ検索/１語の検索/"));

  // The full-text panel is disabled until its mode is chosen.
  auto* fullTextMode = Widget<QWidget>("RBzenbun2");
  auto* holdings = Widget<QCheckBox>("CBzenKobetu");
  ASSERT_TRUE(fullTextMode && holdings);
  EXPECT_FALSE(holdings->isEnabled());
  QTest::mouseClick(fullTextMode, Qt::LeftButton);
  Settle([&] { return holdings->isEnabled(); });
  QTest::mouseClick(holdings, Qt::LeftButton);
  Settle([&] { return holdings->isChecked(); });
  // The division and the dictionaries that the preset removed are back, because each mode has
  // options of its own and the preset changed those of the index mode only.
  EXPECT_EQ(caption->text(), QString::fromUtf8("全文検索/自動区切り/個別館/かな単語辞書/複合語辞書/"));
}

TEST_F(QtSearchForm, ArrowKeysOnTheMatchRateComboChooseTheLimit) {
  // The combo lies on the panel that this link opens, and it has to be visible before it can take
  // the focus and the keys.
  QTest::mouseClick(Widget<QLabel>("Label17"), Qt::LeftButton);
  auto* rates = Widget<QComboBox>("CBittido");
  auto* shown = Widget<QLabel>("Littido");
  ASSERT_TRUE(rates && shown);
  Settle([&] { return rates->isVisible(); });
  rates->setFocus();
  // The entries run from high rates to low ones, so going up raises the limit.
  QTest::keyClick(rates, Qt::Key_Up);  // from "30％以上" to "50％以上"
  Settle([&] { return form->State().MatchRateLimit == 50; });
  EXPECT_EQ(form->State().MatchRateLimit, 50);
  EXPECT_EQ(shown->text(), QString("50"));
  // The last entry means no limit: the state holds 0 and the label shows dashes for it.
  QTest::keyClick(rates, Qt::Key_End);  // "すべて"
  Settle([&] { return form->State().MatchRateLimit == 0; });
  EXPECT_EQ(shown->text(), QString("--"));
  // The items outside the combo must follow it: the one at index 6 goes with the last entry.
  EXPECT_TRUE(form->matchRateItems[6]->Checked());
}

}  // namespace
}  // namespace search::skensaku

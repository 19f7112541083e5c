// The index builder's main form on the headless view: started with its menu
// number and a caller, driven by a person's keys and clicks, with the files
// on a temporary drive.
#include "maintenance/index/main_form.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "platform/proc/clock.h"
#include "platform/proc/command_line.h"
#include "platform/text/codec.h"
#include "platform/text/compare.h"
#include "platform/text/string_list.h"
#include "platform/ui/headless.h"
#include "testkit/temp_drive.h"

namespace maintenance::index {
namespace {

constexpr char16_t kReturn = 13;

std::string Lines(const std::vector<std::u16string>& lines) {
  std::string bytes;
  for (const std::u16string& line : lines) bytes += text::ToCp932(line) + "\r\n";
  return bytes;
}

class IndexForm : public ::testing::Test {
 protected:
  IndexForm() : clock(std::make_shared<proc::FakeClock>(text::DateTime{2020, 2, 29, 9, 0, 0, 0})) {
    proc::SetClock(clock);
    for (std::u16string_view folder :
         {u"D:\\BXGYO\\BXI", u"D:\\BXGYO\\BXLGS41", u"D:\\BXDAT\\ZBDATA41", u"D:\\BXDAT\\ZLDATA41", u"C:\\BX41LENV"})
      std::filesystem::create_directories(drive.Host(folder));
    drive.WriteBytes(u"D:\\BXGYO\\BXI\\bxsysenv41.txt", Lines({u"3,0,1", u"7,1"}));
    drive.WriteBytes(u"C:\\BX41LENV\\bxtanmatu.txt", "1,3\r\n");
    drive.WriteBytes(u"D:\\BXGYO\\BXI\\tankanji_zisyo.txt", Lines({u"森", u"木"}));
    // Every severity, with the event, code, message and detail.
    drive.WriteBytes(u"D:\\BXGYO\\BXI\\logenv41.txt", "28,-,0011100,3\r\n");
  }
  ~IndexForm() override { proc::SetClock(nullptr); }

  TMainForm& Start(std::vector<const char*> args = {"bx41mkindex", "28"}) {
    proc::SetArguments(static_cast<int>(args.size()), args.data());
    auto backend = std::make_unique<ui::HeadlessBackend>();
    app = std::make_unique<ui::Application>(std::move(backend));
    form = &app->CreateForm<TMainForm>();
    form->Show();
    return *form;
  }
  std::vector<std::u16string> Shown() const {
    std::vector<std::u16string> texts;
    for (const ui::MessageRecord& m : app->Messages()) texts.push_back(m.text);
    return texts;
  }
  static void Enter(ui::Edit& edit, std::u16string_view text) {
    ASSERT_TRUE(edit.UserSetText(text));
    ASSERT_TRUE(edit.UserKey(ui::kKeyEnter, kReturn));
  }
  std::vector<std::u16string> LogEvents() const {
    text::StringList lines;
    lines.LoadFromBytes(drive.ReadBytes(u"D:\\BXGYO\\BXLGS41\\20200229.log"));
    std::vector<std::u16string> out;
    for (const std::u16string& line : lines.Lines()) out.push_back(line);
    return out;
  }
  bool Logged(std::u16string_view piece) const {
    for (const std::u16string& line : LogEvents())
      if (line.find(piece) != std::u16string::npos) return true;
    return false;
  }

  testkit::TempDrive drive;
  std::shared_ptr<proc::FakeClock> clock;
  std::unique_ptr<ui::Application> app;
  TMainForm* form = nullptr;
};

TEST(IndexFormRules, CallerNumbersAndSixDigitEntries) {
  struct Case {
    std::vector<std::u16string> args;
    int caller;
  };
  const Case kCases[] = {
      {{u"28"}, -1}, {{u"28", u"cvt"}, 999}, {{u"28", u"15"}, 15}, {{u"28", u"sk"}, 0}, {{u"28", u"41x"}, 41},
  };
  for (const Case& c : kCases) EXPECT_EQ(CallerNumber(c.args), c.caller);
  EXPECT_EQ(SixDigits(7), u"000007");
  EXPECT_EQ(SixDigits(1040000), u"040000");
}

TEST_F(IndexForm, StartStateWithoutTheControlRecord) {
  TMainForm& f = Start();
  EXPECT_EQ(f.Caption(), u"BibriumV4.1  インデックス");
  EXPECT_EQ(f.Eednum.Text(), u"999999");
  EXPECT_EQ(f.Estnum.Text(), u"1");
  EXPECT_TRUE(f.Lhaitaexp.Visible());
  EXPECT_FALSE(f.Bstart.Enabled());
  EXPECT_TRUE(f.Bkobetu.Visible());
  EXPECT_TRUE(f.CBinitial.Checked());
  EXPECT_TRUE(Logged(u"103,634,蔵書基礎データ不在エラー,-1"));
  for (ui::Panel* p : {&f.Pselect, &f.Ptankanji, &f.Pkobetu, &f.Prun}) EXPECT_FALSE(p->Visible());
  std::vector<std::u16string> kanji{u"木", u"森"};
  text::SortTexts(kanji);
  EXPECT_EQ(f.LBchtankanzi.Items().Lines(), kanji);
}

TEST_F(IndexForm, ActivationAppliesTheBuildFlagsThroughTheBoxes) {
  struct Case {
    const char* flags;
    bool tankanzi, izitai, minimum;
  };
  const Case kCases[] = {{"0,1,0", false, true, false}, {"0,1,1", false, false, true}, {"1,0,0", true, false, false}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.flags);
    drive.WriteBytes(u"D:\\BXGYO\\BXI\\index_zisyo.txt", std::string(c.flags) + "\r\n");
    TMainForm& f = Start();
    EXPECT_EQ(f.CBtankanzi.Checked(), c.tankanzi);
    EXPECT_EQ(f.CBizitai.Checked(), c.izitai);
    EXPECT_EQ(f.CBminimum.Checked(), c.minimum);
    if (c.minimum) {
      ASSERT_TRUE(f.CBtankanzi.UserClick());
      EXPECT_FALSE(f.CBminimum.Checked());
    }
  }
}

TEST_F(IndexForm, ItemSettingsDefaultsAndSave) {
  drive.WriteBytes(u"D:\\BXGYO\\BXI\\indexset.txt", "3,1\r\n12,1\r\n");
  TMainForm& f = Start();
  std::vector<std::u16string> checked;
  for (const auto& box : f.items)
    if (box->Checked()) checked.push_back(box->Name());
  EXPECT_EQ(checked, (std::vector<std::u16string>{u"CB04", u"CB21"}));
  ASSERT_TRUE(f.CBselect.UserClick());
  EXPECT_TRUE(f.Pselect.Visible());
  ASSERT_TRUE(f.CBselect.UserClick());
  EXPECT_FALSE(f.Pselect.Visible());
  for (int i = 0; i < kIndexItemCount; ++i) EXPECT_EQ(f.items[size_t(i)]->Checked(), i < 12);
  ASSERT_TRUE(f.CBselect.UserClick());
  ASSERT_TRUE(f.Bsaveindexset.UserClick());
  EXPECT_EQ(Shown(), std::vector<std::u16string>{std::u16string(kItemsSavedMessage)});
  text::StringList saved;
  saved.LoadFromBytes(drive.ReadBytes(u"D:\\BXGYO\\BXI\\indexset.txt"));
  EXPECT_EQ(saved.Count(), 20);
  EXPECT_FALSE(f.Pselect.Visible());
}

TEST_F(IndexForm, EnterInTheNumberEdits) {
  TMainForm& f = Start();
  Enter(f.Estnum, u"5");
  EXPECT_FALSE(f.Bstart.Enabled());
  Enter(f.Eednum, u"0");
  EXPECT_FALSE(f.Bstart.Enabled());
  Enter(f.Eednum, u"8");
  EXPECT_TRUE(f.Bstart.Enabled());
  EXPECT_TRUE(f.Bkobetu.Enabled());
  EXPECT_EQ(f.ActiveControl(), &f.Estnum);
}

TEST_F(IndexForm, OptionBoxesUncheckEachOtherAndTheModeMarkToggles) {
  TMainForm& f = Start();
  ASSERT_TRUE(f.CBtankanzi.UserClick());
  ASSERT_TRUE(f.CBizitai.UserClick());
  ASSERT_TRUE(f.CBminimum.UserClick());
  EXPECT_FALSE(f.CBtankanzi.Checked());
  EXPECT_FALSE(f.CBizitai.Checked());
  ASSERT_TRUE(f.CBizitai.UserClick());
  EXPECT_FALSE(f.CBminimum.Checked());
  ASSERT_TRUE(f.LindexHmode.UserDblClick());
  EXPECT_EQ(f.LindexHmode.Caption(), u"＊");
  ASSERT_TRUE(f.LindexHmode.UserDblClick());
  EXPECT_EQ(f.LindexHmode.Caption(), u"　");
  ASSERT_TRUE(f.CBshutdown.UserClick());
  EXPECT_TRUE(f.Bstart.Enabled());
}

TEST_F(IndexForm, CallerFortyTwoIsQuietAndHidesTheDeletion) {
  TMainForm& f = Start({"bx41mkindex", "28", "42"});
  EXPECT_TRUE(f.CBnoMSG.Checked());
  EXPECT_FALSE(f.CBshutdown.Checked());
  EXPECT_FALSE(f.Bstart.Enabled());
  EXPECT_FALSE(f.Bkobetu.Visible());
  TMainForm& g = Start({"bx41mkindex", "28", "41"});
  EXPECT_TRUE(g.CBshutdown.Checked());
  EXPECT_TRUE(g.Bstart.Enabled());
}

TEST_F(IndexForm, DeletionPanelListsRangesAndDeletes) {
  drive.WriteBytes(u"D:\\BXIDX\\97\\0\\98", "7,ab,1\r\n3,ab,1\r\n8,ab,1\r\n9,ab,1\r\n");
  TMainForm& f = Start();
  ASSERT_TRUE(f.Bkobetu.UserClick());
  ASSERT_EQ(Shown().size(), 1u);
  EXPECT_EQ(Shown()[0], kDeletionWarning);
  EXPECT_TRUE(f.Pkobetu.Visible());
  EXPECT_FALSE(f.Bstart.Enabled());
  Enter(f.EstDnum, u"7");
  EXPECT_EQ(f.LBdelznumlist.Items().Lines(), std::vector<std::u16string>{u"000007"});
  ASSERT_TRUE(f.EedDnum.UserSetText(u"9"));
  ASSERT_TRUE(f.Lhani.UserClick());
  EXPECT_EQ(f.LBdelznumlist.Items().Lines(),
            (std::vector<std::u16string>{u"000007", u"000007", u"000008", u"000009"}));
  ASSERT_TRUE(f.Bkobetuok.UserClick());
  EXPECT_EQ(drive.ReadBytes(u"D:\\BXIDX\\97\\0\\98"), "3,ab,1\r\n");
  EXPECT_EQ(f.Lkobetumsg.Caption(), kDeletionDone);
  EXPECT_EQ(f.LBdelznumlist.Count(), 4);
  int deletions = 0;
  for (const std::u16string& line : LogEvents()) deletions += line.find(u",301,008,") != std::u16string::npos;
  EXPECT_EQ(deletions, 4);
}

TEST_F(IndexForm, SingleKanjiPanelTakesOneUnitAndSavesItsOwnFile) {
  TMainForm& f = Start();
  ASSERT_TRUE(f.Ledittankanji.UserClick());
  EXPECT_TRUE(f.Ptankanji.Visible());
  Enter(f.Etankanji, u"𠮷");
  EXPECT_EQ(Shown(), std::vector<std::u16string>{std::u16string(kOneKanjiMessage)});
  Enter(f.Etankanji, u"川");
  Enter(f.Etankanji, u"山");
  Enter(f.Etankanji, u"山");
  ASSERT_TRUE(f.BsaveTankanji.UserClick());
  EXPECT_EQ(Shown().back(), kKanjiSavedMessage);
  text::StringList saved;
  saved.LoadFromBytes(drive.ReadBytes(kEditedKanjiFile));
  std::vector<std::u16string> expected{u"山", u"川", u"木", u"森"};
  text::SortTexts(expected);
  EXPECT_EQ(saved.Lines(), expected);
  EXPECT_EQ(drive.ReadBytes(u"D:\\BXGYO\\BXI\\tankanji_zisyo.txt"), Lines({u"森", u"木"}));
}

TEST_F(IndexForm, AWholeRunOverThreeRecords) {
  TMainForm& f = Start();
  Enter(f.Eednum, u"3");
  ASSERT_TRUE(f.Bstart.UserClick());
  EXPECT_TRUE(f.Prun.Visible());
  EXPECT_TRUE(drive.Exists(u"D:\\BXGYO\\BXLGS41\\make_indexs.txt"));
  EXPECT_TRUE(drive.Exists(u"D:\\BXIDX\\mkindexlog_2020229.txt"));
  EXPECT_FALSE(f.Busy());
  EXPECT_TRUE(f.BBclose.Enabled());
}

TEST_F(IndexForm, CloseByCaller) {
  TMainForm& f = Start({"bx41mkindex", "28", "42"});
  f.Close();
  EXPECT_TRUE(Logged(u"104,002"));
  EXPECT_FALSE(Logged(u",003,"));
  TMainForm& g = Start({"bx41mkindex", "28"});
  g.Close();
  EXPECT_TRUE(Logged(u"109,003,スタートメニュー,コール"));
}

}  // namespace
}  // namespace maintenance::index

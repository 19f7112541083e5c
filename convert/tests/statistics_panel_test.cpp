// The V4 converter's window with its real steps on a temporary drive: the
// statistics step's range and result, and the check panel's recounts and
// resets with their messages, files and log lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "convert/main_form.h"
#include "convert/tests/record_bytes.h"
#include "convert/v4/steps.h"
#include "platform/proc/clock.h"
#include "platform/ui/headless.h"
#include "testkit/bytes.h"
#include "testkit/temp_drive.h"

namespace convert {
namespace {

namespace sfs = std::filesystem;

using convert::testing::Le16;

// Overwrites v.size() bytes at offset at in a copy of b. The length stays the same as long as the
// value fits before the end; an offset beyond the end throws std::out_of_range.
std::string With(std::string b, size_t at, const std::string& v) { return b.replace(at, v.size(), v); }

// Bytes of one day in a Ktoukei file: 22 for the staff, 22 for the general users and 11 blocks of
// 1188 for the classes, 44 + 13068 = 13112.
constexpr size_t kDayRecord = 13112;
constexpr size_t kUserRecord = 512;

// Reports success for each start without running anything, so the conversion goes on as if the
// programs had run.
class NoStarts : public ProgramStarts {
 public:
  int Launch(const runtime::CommandLineRow&, const runtime::LaunchRequest&) override { return 0; }
  int Open(std::u16string_view, std::u16string_view) override { return 0; }
};

class StatisticsForm : public ::testing::Test {
 protected:
  // The date and the years kept decide which school years a run covers. The date goes into the
  // fake clock and the years into key 2 of school.txt, both before a form exists.
  explicit StatisticsForm(text::DateTime today = {2019, 10, 1, 9, 0, 0, 0}, int yearsKept = 3)
      : clock(std::make_shared<proc::FakeClock>(today)) {
    proc::SetClock(clock);
    for (const char16_t* f : {u"D:\\BXDAT", u"D:\\BXGYO\\BXI", u"D:\\BXIDX"}) sfs::create_directories(drive.Host(f));
    drive.WriteBytes(u"D:\\BXGYO\\kasi_dir_idou.txt", "2020/1/1\r\n");
    drive.WriteBytes(u"D:\\BXGYO\\BXI\\school.txt", "0,41\r\n2," + std::to_string(yearsKept) + "\r\n");
  }
  // The form goes first, while the fake clock is still installed; then the process-wide clock is
  // released so that later tests do not run on the fixed date.
  ~StatisticsForm() override {
    app.reset();
    proc::SetClock(nullptr);
  }
  // Kept out of the constructor so that a test can lay out its source files before the form is
  // created and shown.
  TMainForm& Start() {
    ConverterParts parts;
    parts.source = Source::kV4;
    parts.v4 = std::make_unique<v4::Steps>();
    parts.starts = std::make_unique<NoStarts>();
    app = std::make_unique<ui::Application>(std::make_unique<ui::HeadlessBackend>());
    form = &app->CreateForm<TMainForm>(std::move(parts));
    form->Show();
    return *form;
  }
  // A failed ASSERT here returns from this helper alone and marks the test as failed; the test
  // body itself goes on.
  void Prepare() {
    ASSERT_TRUE(form->LbkupNO.UserClick());
    ASSERT_TRUE(form->Bstartkensa.UserClick());
  }
  // The conversion has two halves: Bconvert runs up to the pause, and BkeizokuOK goes on from
  // there. On the headless backend nothing has to be waited for between the clicks.
  void Convert() {
    ASSERT_TRUE(form->Bconvert.UserClick());
    ASSERT_TRUE(form->BkeizokuOK.UserClick());
  }
  std::vector<std::u16string> LogLines() const { return form->CBlogs.Items().Lines(); }
  bool Logged(std::u16string_view line) const {
    const auto l = LogLines();
    return std::find(l.begin(), l.end(), line) != l.end();
  }
  // Gives an empty text when no message has been shown yet, so a comparison fails cleanly instead
  // of reading from an empty list.
  std::u16string LastShown() const { return app->Messages().empty() ? u"" : app->Messages().back().text; }
  void Put(std::u16string_view path, const std::string& bytes) { drive.WriteBytes(path, bytes); }
  std::string Read(std::u16string_view path) const { return drive.ReadBytes(path); }
  v4::StatisticsPanel& Panel() { return form->kasikekka; }

  testkit::TempDrive drive;
  std::shared_ptr<proc::FakeClock> clock;
  std::unique_ptr<ui::Application> app;
  TMainForm* form = nullptr;
};

TEST_F(StatisticsForm, ThePanelOpensFromItsLinkWithItsLimitBoxes) {
  TMainForm& f = Start();
  Prepare();
  EXPECT_FALSE(Panel().Pkasikekka.Visible());
  ASSERT_TRUE(f.Lkasikekka.UserClick());
  EXPECT_TRUE(Panel().Pkasikekka.Visible());
  EXPECT_EQ(Panel().CBoverktkS.Items().Lines(),
            (std::vector<std::u16string>{u"設定なし", u"200", u"100", u"50", u"30", u"20", u"10", u"5"}));
  EXPECT_EQ(Panel().CBoverktkS.Text(), u"設定なし");
  EXPECT_EQ(Panel().CBkozinZS.Items().Lines(), (std::vector<std::u16string>{u"設定なし", u"50", u"30", u"20", u"10"}));
  // Before any conversion the value label of each statistics kind shows 0.
  for (int k = 0; k < v4::kStatisticsKinds; ++k) EXPECT_EQ(Panel().Value(static_cast<v4::StatisticsKind>(k)).Caption(), u"0");
  ASSERT_TRUE(Panel().LclosePktoukei.UserClick());
  EXPECT_FALSE(Panel().Pkasikekka.Visible());
}

TEST_F(StatisticsForm, ARecountTakesTheBoxesLimitsAndRefillsOnlyItsGroup) {
  std::string k(kDayRecord * 135, '\0');
  // Record 134 is 4 x 31 + 10, which is 11 May when every month from January takes 31 records. It
  // is the last of the 135 records in the file.
  const size_t may11 = kDayRecord * 134;
  // The general users' counts start at byte 22, two bytes each: 3 in slot 0, 12 in slot 1 and, 18
  // bytes on, 1 in slot 9.
  k = With(k, may11 + 22, Le16(3) + Le16(12));
  k = With(k, may11 + 22 + 18, Le16(1));
  k = With(k, may11, Le16(40) + Le16(60));  // staff
  k[may11 + 44 + 1188 * 9 + 99 + 20] = 7;   // grade 2 (entered 2018), room 20
  Put(u"D:\\BXGYO\\KASITOUKEI\\2019\\Ktoukei", k);
  // Puts 29 into record 7 of the user file, the same number that ends the name of the user's own
  // file below.
  Put(u"D:\\BXGYO\\KASIDASI\\E00\\userkasi.bxi",
      With(std::string(kUserRecord * 8, '\0'), kUserRecord * 7 + 26, Le16(29)));
  Put(u"D:\\BXGYO\\KASIDASI\\E00\\3041000007", "0,1\r\n");
  TMainForm& f = Start();
  Prepare();
  Convert();
  ASSERT_EQ(f.LktoukeiOK.Caption(), u"完了");
  // The 12 is over the general users' starting limit and is not counted, so 3 is the highest value
  // until the recount raises the limit.
  EXPECT_EQ(Panel().Lktk_max.Caption(), u"3");
  EXPECT_EQ(Panel().Lktk_max2.Caption(), u"0");  // 40 and 60 over the staff's 20
  EXPECT_EQ(Panel().Lktk_max3.Caption(), u"7");
  EXPECT_EQ(Panel().LkozinNE_max.Caption(), u"29");
  // The day lists went to the start folder.
  EXPECT_TRUE(drive.Exists(u"D:\\BX41\\Bin\\2019_E.txt"));

  ASSERT_TRUE(f.Lkasikekka.UserClick());
  ASSERT_TRUE(Panel().CBoverktkE.UserSetText(u"25"));
  // A limit of -1 lies below any count, so the class value 7 is dropped in the recount and the S18
  // file becomes all zeros.
  ASSERT_TRUE(Panel().CBoverktkS.UserSetText(u"-1"));
  ASSERT_TRUE(Panel().Lkasidaynum.UserClick());
  // The log line gives the limits in the order general, staff, classes. The staff box was not
  // touched and supplies 50.
  EXPECT_TRUE(Logged(u"◆閾値を設定して再集計/kasidaynum/25/50/-1"));
  // Group c's count at 2 + 42 x c.
  std::string general(464, '\0');
  // The day's total of 16 is 3 + 12 + 1. Slots 0, 1 and 9 land at bytes 2, 44 and 2 + 42 x 9 =
  // 380.
  general = With(With(With(With(general, 0, Le16(16)), 2, Le16(3)), 44, Le16(12)), 380, Le16(1));
  EXPECT_TRUE(testkit::BytesEqual(general, Read(u"D:\\BXGYO\\KASITOUKEI41\\2019\\E\\KASI_toukei.41")));
  // Under the limit of 50 the staff's 40 now counts and 60 is still dropped, so the total and the
  // first group are both 40.
  std::string staff = With(With(std::string(464, '\0'), 0, Le16(40)), 2, Le16(40));
  EXPECT_TRUE(testkit::BytesEqual(staff, Read(u"D:\\BXGYO\\KASITOUKEI41\\2019\\T\\KASI_toukei.41")));
  EXPECT_EQ(Read(u"D:\\BXGYO\\KASITOUKEI41\\2019\\S18\\KASI_toukei.41"), std::string(464, '\0'));
  EXPECT_EQ(LastShown(), u"再集計しました。");
  EXPECT_EQ(Panel().Lktk_max.Caption(), u"12");
  EXPECT_EQ(Panel().Lktk_max2.Caption(), u"40");
  EXPECT_EQ(Panel().Lktk_max3.Caption(), u"0");
  // The personal figures are not part of the daily group and keep the 29 from the conversion.
  EXPECT_EQ(Panel().LkozinNE_max.Caption(), u"29");
  EXPECT_EQ(f.State().StatisticsCount, 135 * 5 + 2);

  // A folder in a day file's place: the recount says so and the folder stays.
  sfs::remove(drive.Host(u"D:\\BXGYO\\KASITOUKEI41\\2019\\E\\KASI_toukei.41"));
  // The inner folder x keeps the outer one from being empty, so a plain remove cannot clear the
  // way for the file.
  sfs::create_directories(drive.Host(u"D:\\BXGYO\\KASITOUKEI41\\2019\\E\\KASI_toukei.41\\x"));
  ASSERT_TRUE(Panel().Lkasidaynum.UserClick());
  EXPECT_EQ(LastShown(), u"再集計できませんでした！");
  // Checks four full-width spaces and the five characters of the failure text; the code that
  // follows is left open.
  EXPECT_EQ(LogLines()[LogLines().size() - 1].substr(0, 9), u"　　　　変換失敗：");
  EXPECT_TRUE(sfs::is_directory(drive.Host(u"D:\\BXGYO\\KASITOUKEI41\\2019\\E\\KASI_toukei.41")));
  EXPECT_TRUE(drive.Exists(u"D:\\BXGYO\\KASITOUKEI41\\2019\\T\\KASI_toukei.41"));
}

TEST_F(StatisticsForm, ABookFileThatCannotBeMadeLeavesTheStepToBeRunAgain) {
  Put(u"D:\\BXGYO\\KASITOUKEI\\2019\\ttk0", std::string(12, '\1'));
  // The entry number 2001 leads to Tbook_2, and the folder made below takes that file's place.
  Put(u"D:\\BXDAT\\SENTORY\\Sentory0", With(std::string(4000, '\0'), 0, Le16(2001)));
  sfs::create_directories(drive.Host(u"D:\\BXGYO\\KASITOUKEI41\\2019\\Tbook_2"));
  TMainForm& f = Start();
  Prepare();
  Convert();
  EXPECT_EQ(f.LktoukeiOK.Caption(), u"未完了（再実行必要）");
  // The marker of a finished step must be missing after a failure; the label above asks for the
  // step to be run again.
  EXPECT_FALSE(drive.Exists(u"D:\\BXGYO\\ktoukei_cvt_ok.txt"));
  const auto lines = LogLines();
  const auto end = std::find(lines.begin(), lines.end(), u"◆貸出統計データコンバート終了");
  ASSERT_NE(end, lines.end());
  // This step logs its failure after its closing line, unlike the basic-data step, where the
  // failure stands before it.
  EXPECT_EQ(std::next(end)->substr(0, 9), u"　　　　変換失敗：");
  // The highest value is still shown, although one of the book files could not be made.
  EXPECT_EQ(Panel().Lttk_max.Caption(), u"1");
}

class StatisticsWorkForm : public StatisticsForm {
 protected:
  // gtest builds a fixture without arguments, so another date or number of years needs a class of
  // its own. Here two years are kept.
  StatisticsWorkForm() : StatisticsForm({2019, 10, 1, 9, 0, 0, 0}, 2) {}
};

TEST_F(StatisticsWorkForm, TheBarStandsAtTheEndOfTheCountAfterTheStep) {
  Put(u"D:\\BXGYO\\KASITOUKEI\\2015\\ttk0", std::string(36, '\0'));
  Put(u"D:\\BXGYO\\KASITOUKEI\\2019\\ttk1", std::string(25, '\0'));
  Put(u"D:\\BXGYO\\KASITOUKEI\\2019\\Ktoukei", std::string(kDayRecord * 10, '\0'));
  Put(u"D:\\BXGYO\\KASIDASI\\E00\\userkasi.bxi", std::string(kUserRecord * 5, '\0'));
  for (const char16_t* id : {u"3041000000", u"3041000002", u"3041000004"})
    Put(u"D:\\BXGYO\\KASIDASI\\E00\\" + std::u16string(id), "0,1\r\n");
  Put(u"D:\\BXGYO\\KASIDASI\\S19\\userkasi.bxi", std::string(kUserRecord * 3, '\0'));
  for (const char16_t* id : {u"1041190001", u"1041190002"}) Put(u"D:\\BXGYO\\KASIDASI\\S19\\" + std::u16string(id), "0");
  Put(u"D:\\BXGYO\\KASIDASI\\S18\\userkasi.bxi", std::string(kUserRecord * 3, '\0'));
  Put(u"D:\\BXGYO\\KASIDASI\\S18\\1041180000", "0");
  TMainForm& f = Start();
  Prepare();
  // The amount of work is already counted by the preparation, before the first conversion step
  // runs.
  EXPECT_EQ(f.State().StatisticsCount, 59);
  Convert();
  EXPECT_EQ(f.LktoukeiOK.Caption(), u"完了");
  EXPECT_EQ(f.PBconvert.Max(), 59);
  // The position must meet the maximum exactly; a part of the work counted but not reported, or
  // reported twice, would show here.
  EXPECT_EQ(f.PBconvert.Position(), 59);
}

class StatisticsResetForm : public StatisticsForm {
 protected:
  StatisticsResetForm() : StatisticsForm({2021, 5, 1, 9, 0, 0, 0}, 3) {}
};

TEST_F(StatisticsResetForm, EachResetRemovesItsPartOfTheConvertedYears) {
  struct Case {
    // For the first two buttons the file itself must be gone; for the last two it is the whole
    // folder above the file.
    const char* button;
    std::u16string_view file, gone;
  } cases[] = {{"BresetKT1", u"D:\\BXGYO\\KASITOUKEI41\\2021\\Tbook_0", u"D:\\BXGYO\\KASITOUKEI41\\2021\\Tbook_0"},
               {"BresetKT2", u"D:\\BXGYO\\KASITOUKEI41\\2020\\S20\\KASI_toukei.3",
                u"D:\\BXGYO\\KASITOUKEI41\\2020\\S20\\KASI_toukei.3"},
               {"BresetKT3", u"D:\\BXGYO\\KASIKOZIN41\\2021\\E\\000001_nendo", u"D:\\BXGYO\\KASIKOZIN41\\2021"},
               {"BresetKT4", u"D:\\BXGYO\\KASIKOZIN41\\S21\\210001_zan", u"D:\\BXGYO\\KASIKOZIN41\\S21"}};
  for (const Case& c : cases) Put(c.file, "x");
  TMainForm& f = Start();
  Prepare();
  ASSERT_TRUE(f.Lkasikekka.UserClick());
  // The order must match the cases, since both are read with the same index. The button names in
  // the cases serve just the trace output.
  ui::Button* buttons[] = {&Panel().BresetKT1, &Panel().BresetKT2, &Panel().BresetKT3, &Panel().BresetKT4};
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].button);
    // The resets run one after another on the same drive, and each is checked for its own part
    // right after its click.
    ASSERT_TRUE(buttons[i]->UserClick());
    EXPECT_FALSE(drive.Exists(cases[i].gone));
    EXPECT_EQ(LastShown(), u"削除しました。");
  }
  // The two personal resets remove folders below this one, but the folder itself stays.
  EXPECT_TRUE(drive.Exists(u"D:\\BXGYO\\KASIKOZIN41"));
  // The labels keep their numbers; only a recount changes them.
  EXPECT_EQ(Panel().Lttk_max.Caption(), u"0");
}

}  // namespace
}  // namespace convert

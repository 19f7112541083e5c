// The holdings list's mode file, its output items and file, and the
// output list with its file output and print data.
#include <gtest/gtest.h>

#include <filesystem>

#include "catalogue/siryou/holdings_filter.h"
#include "catalogue/siryou/holdings_modes.h"
#include "catalogue/siryou/holdings_output.h"
#include "catalogue/siryou/tests/catalogue_fixture.h"
#include "platform/fs/files.h"
#include "platform/text/search.h"
#include "testkit/bytes.h"
#include "testkit/temp_drive.h"

namespace catalogue::siryou {
namespace {

class HoldingFiles : public ::testing::Test {
 protected:
  HoldingFiles() {
    // The log writes into this folder, so it has to exist before the first operation is logged.
    EXPECT_EQ(fs::CreateDirectories(runtime::kLogFolder), 0);
    runtime::LogEnvironment env;
    env.logDate = u"20210415";
    env.LogLevel = 3;
    env.LogFieldMask = u"111111111";
    log.SetEnvironment(env);
  }
  // Reads the whole log file back, so a test can count entries by their text.
  std::vector<std::u16string> LogLines() const {
    text::StringList lines;
    fs::LoadStringList(log.LogFilePath(), lines);
    return lines.Lines();
  }
  // The drive is declared first, so it exists before the log and outlives it.
  testkit::TempDrive drive;
  runtime::OperationLog log;
};

TEST_F(HoldingFiles, ExtractionModeSavedAndReadBack) {
  // Creates the folder alone; the mode file itself must come from the save.
  std::filesystem::create_directories(drive.Host(kExtractionModeFile).parent_path());
  HoldingMode m;
  SetHoldingMaterial(m, 1, true);
  SetHoldingMaterial(m, 3, true);
  m.price = 1;
  m.extractWithdrawn = false;
  m.reextract = false;
  m.includeUnknown = true;
  ASSERT_EQ(SaveExtractionMode(m), 0);
  EXPECT_TRUE(testkit::BytesEqual(testkit::Cp932Lines({u"0,0,", u"1,101", u"3,1", u"4,0", u"8,0", u"9,1"}),
                                  drive.ReadBytes(kExtractionModeFile)));
  // Starts from the defaults, so each field that differs from them must come from the file for the
  // two modes to be equal.
  HoldingMode back;
  ASSERT_EQ(ApplyExtractionMode(back), 0);
  EXPECT_EQ(back, m);

  // "4,1" selects 抽出する; without a "1," line the boxes stay.
  drive.WriteCp932(kExtractionModeFile, u"0,0,\r\n4,1\r\n");
  HoldingMode kept;
  // Setting a kind clears 全資料, as the check of all below shows.
  SetHoldingMaterial(kept, 2, true);
  kept.extractWithdrawn = false;
  ASSERT_EQ(ApplyExtractionMode(kept), 0);
  EXPECT_TRUE(kept.extractWithdrawn);
  EXPECT_TRUE(kept.av);
  EXPECT_FALSE(kept.all);
  // AV is kind 2, the tens digit, and it is the one kind set, hence 10.
  EXPECT_EQ(MaterialSelectionOf(kept), 10);
}

TEST_F(HoldingFiles, ModeFilesWithAFolderInTheirPlaceAreNotWritten) {
  const std::filesystem::path mode = drive.Host(kExtractionModeFile), items = drive.Host(kOutputItemsFile);
  std::filesystem::create_directories(mode);
  std::filesystem::create_directories(items);
  // A folder cannot be replaced by a file, so both saves report -2 and leave it in place.
  EXPECT_EQ(SaveExtractionMode(HoldingMode{}), -2);
  EXPECT_EQ(SaveOutputItems(DefaultOutputItems()), -2);
  EXPECT_TRUE(std::filesystem::is_directory(mode));
  EXPECT_TRUE(std::filesystem::is_directory(items));
  // A failed load must keep the caller's list, so it is filled beforehand and compared afterwards.
  std::vector<std::u16string> chosen = DefaultOutputItems();
  EXPECT_EQ(LoadOutputItems(chosen), -1);
  EXPECT_EQ(chosen, DefaultOutputItems());
}

TEST_F(HoldingFiles, OutputItemsLoadTheirFirstFiftyItemLines) {
  std::u16string file = u"見出し\r\n";
  // Item codes run from 01 to 50 and then start again: i = 50 gives 50 and i = 51 gives 01. With
  // 55 lines, five lie beyond the limit of fifty.
  for (int i = 1; i <= 55; ++i) file += text::IntToText(100 + (i - 1) % 50 + 1).substr(1) + u",項目\r\n";
  drive.WriteCp932(kOutputItemsFile, file);
  std::vector<std::u16string> chosen;
  ASSERT_EQ(LoadOutputItems(chosen), 0);
  EXPECT_EQ(chosen.size(), 50u);
  // The heading line has been passed over, so the first entry is the first item.
  EXPECT_EQ(chosen.front(), u"01,項目");

  ASSERT_EQ(SaveOutputItems({u"01,登録番号", u"D07,分類番号"}), 0);
  ASSERT_EQ(LoadOutputItems(chosen), 0);
  OutputColumns columns;
  ASSERT_EQ(SetupOutputColumns(chosen, columns), 0);
  // The D in front of 07 asks for a descending sort on that item. It is the second one chosen, so
  // the column counted from 0 is 1, and the D appears neither in the sort text nor in the heading.
  EXPECT_TRUE(columns.descending);
  EXPECT_EQ(columns.sortColumn, 1);
  EXPECT_EQ(columns.sortText, u"07,分類番号/降順");
  EXPECT_EQ(columns.heading, u"登録番号,分類番号,");
}

TEST_F(HoldingFiles, ConditionItemsFromTheCodeTables) {
  drive.WriteCp932(u"\\BXGYO\\BXI\\MISE.csv", u"4,本町書店,1,0\r\n5,駅前書店\r\n");
  drive.WriteCp932(u"\\BXGYO\\BXI\\KYOUKA.csv", u"1,国語\r\n");
  std::vector<std::u16string> items;
  ASSERT_EQ(ConditionItemsOf(4, items), 0);
  // A table row contributes its code and name; the further values of the first row are dropped.
  EXPECT_EQ(items, (std::vector<std::u16string>{u"4,本町書店", u"5,駅前書店"}));
  ASSERT_EQ(ConditionItemsOf(5, items), 0);
  // Category 5 puts two fixed entries in front of those from the table.
  EXPECT_EQ(items, (std::vector<std::u16string>{u"0a,開架", u"0b,閉架", u"1,国語"}));
  // Category 8 has its entries built in and needs no table file here.
  ASSERT_EQ(ConditionItemsOf(8, items), 0);
  EXPECT_EQ(items, (std::vector<std::u16string>{u"0,可貸", u"1,禁帯"}));
  EXPECT_EQ(ConditionItemsOf(6, items), -1);  // TANA.csv missing
  // The failed call empties the list, so the entries of category 8 do not remain as if they
  // belonged to category 6.
  EXPECT_TRUE(items.empty());
  EXPECT_TRUE(IsRangeCategory(9));
  // The category goes in front of the chosen item, which gives the line form that
  // HoldingConditionsOf reads.
  EXPECT_EQ(ConditionLineOf(4, u"5,駅前書店"), u"4,5,駅前書店");
  EXPECT_EQ(RangeLineOf(0, u"400", u"499"), u"0,400,499");
  EXPECT_EQ(ConditionCategories().size(), 11u);
}

// A list line: slot 1 the number, 4 the author, 5 the publisher, 7 the class.
std::u16string ListLine(std::u16string_view n, std::u16string_view author, std::u16string_view publisher,
                        std::u16string_view cls) {
  std::u16string line;
  for (int s = 1; s <= 50; ++s) {
    if (s == 1) line += n;
    if (s == 4) line += author;
    if (s == 5) line += publisher;
    if (s == 7) line += cls;
    line += u',';
  }
  return line;
}

TEST(HoldingOutputList, EmptyValuesStayAndTheRightLineIsDeleted) {
  OutputColumns columns;
  // Without any chosen item there is nothing to set up, and the build below refuses the same
  // columns with -1.
  EXPECT_EQ(SetupOutputColumns({}, columns), -1);
  std::vector<std::u16string> output;
  EXPECT_EQ(BuildOutputList({u"a,"}, columns, output), -1);

  ASSERT_EQ(SetupOutputColumns({u"01,登録番号", u"05,出版者", u"18,件名", u"23,注記"}, columns), 0);
  const std::u16string row2002 = ListLine(u"002002", u"大森", u"北書房", u"913");
  // Items 18 and 23 are empty in this row. Their commas stay, so columns keep their place; with
  // the last argument true an ideographic space fills each empty value.
  EXPECT_EQ(OutputLineOf(row2002, columns, false), u"002002,北書房,,,");
  EXPECT_EQ(OutputLineOf(row2002, columns, true), u"002002,北書房,　,　,");
  ASSERT_EQ(BuildOutputList({OutputLineOf(row2002, columns, false)}, columns, output), 0);
  EXPECT_EQ(output, (std::vector<std::u16string>{u"002002,北書房,,,"}));

  ASSERT_EQ(SetupOutputColumns({u"04,著者"}, columns), 0);
  std::vector<std::u16string> taken;
  for (std::u16string_view a : {u"大森", u"川口", u"森"}) taken.push_back(OutputLineOf(ListLine(u"1", a, u"", u""), columns, false));
  // "森," is also the end of "大森,", so the match has to be on the whole line. A search within the
  // text would delete the first author instead of the third.
  EXPECT_TRUE(DeleteOutputLine(taken, u"森,"));
  EXPECT_EQ(taken, (std::vector<std::u16string>{u"大森,", u"川口,"}));
  ASSERT_EQ(BuildOutputList(taken, columns, output), 0);
  EXPECT_EQ(output.size(), 2u);
  // The line is gone after the first deletion, so a second attempt reports false.
  EXPECT_FALSE(DeleteOutputLine(taken, u"森,"));
}

TEST_F(HoldingFiles, PrintDataAndFileOutput) {
  OutputColumns columns;
  ASSERT_EQ(SetupOutputColumns({u"01,登録番号", u"D07,分類番号"}, columns), 0);
  std::vector<std::u16string> taken = {OutputLineOf(ListLine(u"002001", u"", u"", u"489.5"), columns, true),
                                       OutputLineOf(ListLine(u"002002", u"", u"", u"913"), columns, true)};
  std::vector<std::u16string> output;
  // The D on item 07 sorts by class downward: 913 comes before 489.5, so 002002 becomes row 1
  // although it was taken second.
  ASSERT_EQ(BuildOutputList(taken, columns, output), 0);
  const HoldingsListHead head{false, u"2021/4/15", u"北町小学校"};
  const std::u16string printData = u"C:\\BX4FPTMP\\bx4fpmokudata.$$$";
  ASSERT_EQ(WriteHoldingsList(kHoldingsPrintData, printData, columns, output, head, log), 0);
  // Print data carries two lines ahead of the headings, one with the date and one with the school
  // name. The file output further down starts with the headings.
  EXPECT_TRUE(testkit::BytesEqual(
      testkit::Cp932Lines({u"0,0,2021/4/15", u"北町小学校", u"番号,登録番号,分類番号,", u"1,002002,913,",
                           u"2,002001,489.5,"}),
      drive.ReadBytes(printData)));

  // An empty list is refused before writing and leaves no log entry.
  EXPECT_EQ(WriteHoldingsList(kHoldingsFile, u"D:\\out.csv", columns, {}, head, log), -1);
  std::filesystem::create_directories(drive.Host(u"D:\\folder.csv"));
  // A folder under the chosen name makes the write fail with -2. The attempt is logged all the
  // same, which is why three entries are counted at the end.
  EXPECT_EQ(WriteHoldingsList(kHoldingsFile, u"D:\\folder.csv", columns, output, head, log), -2);
  ASSERT_EQ(WriteHoldingsList(kHoldingsFile, u"D:\\out.csv", columns, output, head, log), 0);
  EXPECT_TRUE(testkit::BytesEqual(
      testkit::Cp932Lines({u"番号,登録番号,分類番号,", u"1,002002,913,", u"2,002001,489.5,"}),
      drive.ReadBytes(u"D:\\out.csv")));
  // Three writes logged; nothing to write logs nothing.
  int logged = 0;
  // The comparison adds 1 for a line that contains the text and 0 otherwise.
  for (const std::u16string& line : LogLines()) logged += line.find(u"資料出力") != std::u16string::npos;
  EXPECT_EQ(logged, 3);
}

}  // namespace
}  // namespace catalogue::siryou

/*
 * Checks that loan history lines are appended correctly in two forms: comma-separated UTF-16LE
 * text and fixed 32-byte binary records. The lines go in either as a whole list in one call or one
 * by one through a LoanHistoryMonth, and both ways must give the same bytes. An append returns 0
 * on success and -1 when the file cannot be opened for it, and it does not make the folder, so the
 * tests create that first.
 */
#include "convert/core/loan_history.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "platform/text/unicode.h"
#include "testkit/bytes.h"
#include "testkit/temp_drive.h"

namespace convert {
namespace {

// The values are set by position, so the parameters must keep the order of the struct's fields,
// which is also their order in a text row.
loans::LoanHistoryLine Line(std::u16string kind, std::u16string item, std::u16string date, std::u16string day,
                            std::u16string user, std::u16string grade, std::u16string cls, std::u16string group) {
  return {std::move(kind), std::move(item), std::move(date), std::move(day),
          std::move(user), std::move(grade), std::move(cls), std::move(group)};
}

TEST(LoanHistoryAppend, TextAndRecordsOfAMonthInOneGo) {
  testkit::TempDrive drive;
  std::filesystem::create_directories(drive.Host(u"D:\\BXGYO\\KASIKIROKU_A\\2019"));
  const std::vector<loans::LoanHistoryLine> lines = {
      Line(u"4", u"2001", u"20200203", u"312", u"1041190003", u"1", u"2", u"6"),
      // A bad date has an empty day; a field that is no number gives 0.
      Line(u"3", u"20x1", u"20191315", u"", u"1041190003", u"0", u"0", u"10")};
  const std::u16string_view text = u"D:\\BXGYO\\KASIKIROKU_A\\2019\\kasikirokuA.2";
  const std::u16string_view binary = u"D:\\BXGYO\\KASIKIROKU_A\\2019\\kasikirokuB.2";
  ASSERT_EQ(AppendLoanHistoryLines(text, lines), 0);
  ASSERT_EQ(AppendLoanHistoryRecords(binary, lines), 0);
  // The text form keeps fields as they are, so "20x1" and the empty day survive here though the
  // binary form stores 0 for them.
  const std::u16string expected = u"4,2001,20200203,312,1041190003,1,2,6\r\n3,20x1,20191315,,1041190003,0,0,10\r\n";
  // No byte-order mark.
  EXPECT_TRUE(testkit::BytesEqual(text::ToUtf16Le(expected), drive.ReadBytes(text)));
  const std::string records = drive.ReadBytes(binary);
  ASSERT_EQ(records.size(), 64u);
  // Numbers are stored low byte first: item 2001 is d1 07 00 00, then come the date and, from byte
  // 8, the user. Kind starts at byte 16, followed by day (312 is 38 01), grade, class and group in
  // two bytes each.
  EXPECT_EQ(testkit::Hex(records.substr(0, 32)),
            "d1 07 00 00 0b 3b 34 01 73 4c 0f 3e 00 00 00 00 04 00 38 01 01 00 02 00 06 00 00 00 00 00 00 00");
  EXPECT_EQ(testkit::Hex(records.substr(32)),
            "00 00 00 00 53 18 34 01 73 4c 0f 3e 00 00 00 00 03 00 00 00 00 00 00 00 0a 00 00 00 00 00 00 00");

  // Appended after what is there; nothing at all for no lines.
  ASSERT_EQ(AppendLoanHistoryLines(text, std::span(lines).first(1)), 0);
  // The first row has 36 characters plus CR and LF, so 38 units of two bytes each.
  EXPECT_EQ(drive.ReadBytes(text).size(), (expected.size() + 38) * 2);
  ASSERT_EQ(AppendLoanHistoryRecords(binary, {}), 0);
  EXPECT_EQ(drive.ReadBytes(binary).size(), 64u);
}

TEST(LoanHistoryAppend, AMonthBuiltLineByLineWritesTheSameBytes) {
  testkit::TempDrive drive;
  std::filesystem::create_directories(drive.Host(u"D:\\BXGYO\\KASIKIROKU_A\\2019"));
  const std::vector<loans::LoanHistoryLine> lines = {
      Line(u"4", u"2001", u"20200203", u"312", u"1041190003", u"1", u"2", u"6"),
      Line(u"3", u"20x1", u"20191315", u"", u"1041190003", u"0", u"0", u"10"),
      Line(u"0", u"002005", u"20200121", u"299", u"3012000001", u"0", u"0", u"0")};
  const std::u16string folder = u"D:\\BXGYO\\KASIKIROKU_A\\2019\\";
  LoanHistoryMonth month;
  month.Add(Line(u"9", u"9", u"9", u"9", u"9", u"9", u"9", u"9"));
  month.Clear();  // a month starts empty again
  // A month without lines succeeds without creating a file.
  EXPECT_EQ(month.AppendLines(folder + u"emptyA"), 0);
  EXPECT_FALSE(std::filesystem::exists(drive.Host(folder + u"emptyA")));
  for (const loans::LoanHistoryLine& line : lines) month.Add(line.Fields());
  EXPECT_EQ(month.Lines(), lines.size());
  ASSERT_EQ(month.AppendLines(folder + u"monthA"), 0);
  // Writing the text does not empty the month, so the same lines are still there for the records.
  ASSERT_EQ(month.AppendRecords(folder + u"monthB"), 0);
  ASSERT_EQ(AppendLoanHistoryLines(folder + u"linesA", lines), 0);
  ASSERT_EQ(AppendLoanHistoryRecords(folder + u"linesB", lines), 0);
  EXPECT_TRUE(testkit::BytesEqual(drive.ReadBytes(folder + u"linesA"), drive.ReadBytes(folder + u"monthA")));
  EXPECT_TRUE(testkit::BytesEqual(drive.ReadBytes(folder + u"linesB"), drive.ReadBytes(folder + u"monthB")));
  EXPECT_EQ(drive.ReadBytes(folder + u"monthB").size(), 96u);
  // A file that cannot be appended to.
  std::filesystem::create_directories(drive.Host(folder + u"folderB"));
  EXPECT_EQ(month.AppendRecords(folder + u"folderB"), -1);
}

TEST(LoanHistoryAppend, FileThatCannotBeAppendedTo) {
  testkit::TempDrive drive;
  // One line is needed, since an append with no lines returns 0.
  const std::vector<loans::LoanHistoryLine> lines = {Line(u"3", u"1", u"20200401", u"0", u"1", u"0", u"0", u"10")};
  // No folder; a folder in the file's place.
  EXPECT_EQ(AppendLoanHistoryLines(u"D:\\BXGYO\\KASIKIROKU_A\\2019\\kasikirokuA.4", lines), -1);
  std::filesystem::create_directories(drive.Host(u"D:\\BXGYO\\KASIKIROKU_B\\2019\\kasikirokuB.4"));
  EXPECT_EQ(AppendLoanHistoryRecords(u"D:\\BXGYO\\KASIKIROKU_B\\2019\\kasikirokuB.4", lines), -1);
}

}  // namespace
}  // namespace convert

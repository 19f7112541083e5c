#include "runtime/prints/print_output.h"
#include "runtime/prints/print_start.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/ui/application.h"
#include "testkit/bytes.h"
#include "testkit/office_stand_in.h"
#include "testkit/temp_drive.h"

namespace runtime {
namespace {

text::StringList Two() {
  text::StringList lines;
  lines.Add(u"番号,登録番号");
  lines.Add(u"1,000001");
  return lines;
}

TEST(PrintOutput, PrintDataFolderIsMadeWhenMissing) {
  testkit::TempDrive drive;
  ASSERT_FALSE(drive.Exists(u"C:\\BX4FPTMP"));
  EXPECT_EQ(WriteOutputFile(u"c:/bx4fptmp/bx4fpmokudata.$$$", Two()), 0);
  EXPECT_EQ(drive.ReadBytes(u"C:\\BX4FPTMP\\bx4fpmokudata.$$$"), testkit::Cp932Lines({u"番号,登録番号", u"1,000001"}));
}

TEST(PrintOutput, FailureIsTheWritesOwnResult) {
  testkit::TempDrive drive;
  // A file where the folder should be: no folder, no data, the file kept.
  drive.WriteBytes(u"C:\\BX4FPTMP", "keep");
  EXPECT_EQ(WriteOutputFile(u"C:\\BX4FPTMP\\bx4fpmokudata.$$$", Two()), -1);
  EXPECT_EQ(drive.ReadBytes(u"C:\\BX4FPTMP"), "keep");
  // A folder standing where the chosen file is: refused, the folder left.
  std::filesystem::create_directories(drive.Host(u"D:\\out\\list.csv\\inner"));
  EXPECT_EQ(WriteOutputFile(u"D:\\out\\list.csv", Two()), -1);
  EXPECT_TRUE(std::filesystem::is_directory(drive.Host(u"D:\\out\\list.csv\\inner")));
  // A file of another folder never makes the print data folder.
  EXPECT_EQ(WriteOutputFile(u"D:\\out\\other.csv", Two()), 0);
  EXPECT_FALSE(std::filesystem::is_directory(drive.Host(u"C:\\BX4FPTMPX")));
}

TEST(PrintOutput, TemplateNamesAndTodayText) {
  EXPECT_EQ(PrintTemplateName(u"BX4fpmoku", 1), u"BX4fpmoku.ods");
  EXPECT_EQ(PrintTemplateName(u"BX4fpmoku", 0), u"BX4fpmoku.xls");
  EXPECT_EQ(PrintTemplateName(u"BX4fpsyosiken", -1), u"BX4fpsyosiken.xls");
  EXPECT_EQ(TodayTextOf({2021, 4, 5, 0, 0, 0, 0, 0}), u"2021/4/5");
}

// An office whose macros are blocked never marks a print shown, and an
// office the print started runs on: the print's wait ends a while after the
// office has the print's document, not after the whole start limit.
TEST(PrintStart, TheWaitEndsOnceTheOfficeHasTheDocumentThoughItNeverMarks) {
  testkit::TempDrive drive;
  testkit::OfficeStandIn office(drive.Root() / "office");
  drive.WriteBytes(u"D:\\BX41\\Bin\\BX4fpsougo.ods", "PK");
  office.OpenTheDocument();
  ui::Application app;
  for (int print = 1; print <= 2; ++print) {
    EXPECT_EQ(OpenPrintTemplate(app, u"D:\\BX41\\Bin", u"BX4fpsougo", 1), 0);
    EXPECT_EQ(office.Starts(), print);
    EXPECT_EQ(office.Ended(), 0) << "the wait ended with the office's program, not with its document";
    EXPECT_EQ(app.ScreenCursor(), ui::Cursor::kDefault);
  }
  EXPECT_FALSE(drive.Exists(u"C:\\BX4FPTMP\\BX4fpsougo.opened"));
}

// An office that runs the macro marks the print shown a moment after it has
// opened the document: the wait holds until then, so a next print cannot
// write over the data the first sheet has still to read.
TEST(PrintStart, AfterTheOfficeHasTheDocumentTheWaitHoldsForItsMacrosMark) {
  testkit::TempDrive drive;
  testkit::OfficeStandIn office(drive.Root() / "office");
  drive.WriteBytes(u"D:\\BX41\\Bin\\BX4fpsougo.ods", "PK");
  office.OpenTheDocument();
  std::thread macro([&] {
    for (int i = 0; i < 3000 && office.Starts() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::seconds(1));
    drive.WriteBytes(u"C:\\BX4FPTMP\\BX4fpsougo.opened", "");
  });
  ui::Application app;
  EXPECT_EQ(OpenPrintTemplate(app, u"D:\\BX41\\Bin", u"BX4fpsougo", 1), 0);
  EXPECT_TRUE(drive.Exists(u"C:\\BX4FPTMP\\BX4fpsougo.opened")) << "the wait ended before the macro's mark";
  macro.join();
  office.LetGo();
}

}  // namespace
}  // namespace runtime

/*
 * Checks how a program's build number and date are found by searching its file for a stamp. Three
 * forms exist: "BBLD1" and "BBLD2" stamps, which end in "$", and the plain "Bld." version text.
 * The file is searched in blocks of 1024 bytes, so many cases place a stamp on or near a block
 * edge. The last test covers which file is opened and which names are refused.
 */
#include "runtime/web/build_stamp.h"

#include <gtest/gtest.h>

#include <string>

#include "testkit/temp_drive.h"

namespace runtime {
namespace {

// A program file of `size` filler bytes (zeros among them, as in a binary)
// with `stamp` written at `at`.
std::string ProgramBytes(size_t size, std::string_view stamp = {}, size_t at = 0) {
  std::string bytes(size, 'x');
  for (size_t i = 0; i < size; i += 7) bytes[i] = '\0';
  // Overwrites as many bytes as the stamp has, so the file keeps its size as long as the stamp
  // fits.
  bytes.replace(at, stamp.size(), stamp);
  return bytes;
}

struct StampCase {
  const char* name;
  std::string bytes;
  int32_t build;
  std::u16string_view buildText;
  std::u16string_view date;
};

TEST(ReadBuildStamp, FindsTheStampsInTheirOrder) {
  testkit::TempDrive drive;
  // Both stamps lie in the first block, the BBLD2 one earlier. The expected date 2019/08/07 shows
  // that BBLD1 wins by kind, not by position.
  std::string both = ProgramBytes(3000, "BBLD2018,2019/07/19$", 100);
  both.replace(900, 20, "BBLD1018,2019/08/07$");
  // The semicolon in place of the comma spoils the first stamp, and the valid one at 1500 is in
  // the second block, so the search must go on past a bad match.
  std::string malformedThenSecond = ProgramBytes(3000, "BBLD1018;2019/08/07$", 10);
  malformedThenSecond.replace(1500, 20, "BBLD2019,2019/09/01$");
  std::string versionAndStamp = ProgramBytes(2000, "Bld.044 2019/08/08", 20);
  versionAndStamp.replace(40, 20, "BBLD2045,2019/08/09$");
  // The build is the last three digits, 18 from BBLD1018. A file without a stamp gives 0 with
  // kNoStampText, which differs from the -1 of a missing file. In the version text dots become
  // slashes and a line feed ends the date, so "2019.06\n27" gives "2019/06".
  const StampCase cases[] = {
      {"first stamp before the second", both, 18, u"018", u"2019/08/07"},
      {"a stamp across the first block edge", ProgramBytes(3000, "BBLD1054,2019/08/11$", 1010), 54, u"054",
       u"2019/08/11"},
      {"a stamp across a later edge", ProgramBytes(5000, "BBLD2026,2019/07/18$", 3*1024 - 5), 26, u"026",
       u"2019/07/18"},
      {"malformed first stamp, valid second in the next block", malformedThenSecond, 19, u"019", u"2019/09/01"},
      {"the version text alone", ProgramBytes(2000, "Bld.044 2019/08/08", 1500), 44, u"044", u"2019/08/08"},
      {"the version text's dots and line feed", ProgramBytes(600, "Bld.016 2019.06\n27", 30), 16, u"016",
       u"2019/06"},
      {"a stamp beats the version text in its block", versionAndStamp, 45, u"045", u"2019/08/09"},
      {"a version text without its blank is passed over", ProgramBytes(600, "Bld.0442019/08/08 Bld.012 2019/01/02", 9),
       12, u"012", u"2019/01/02"},
      {"no stamp at all", ProgramBytes(2048), 0, kNoStampText, u""},
      {"an empty file", "", 0, kNoStampText, u""},
      {"a stamp of build 0 shows as none", ProgramBytes(800, "BBLD1000,2019/01/01$", 5), 0, kNoStampText, u""},
  };
  for (const StampCase& c : cases) {
    SCOPED_TRACE(c.name);
    drive.WriteBytes(u"D:\\BX41\\Bin\\bx41siryou", c.bytes);
    BuildStampTexts texts;
    EXPECT_EQ(ReadBuildStamp(0, u"bx41siryou.exe", texts), c.build);
    EXPECT_EQ(texts.build, c.buildText);
    EXPECT_EQ(texts.date, c.date);
  }
}

// A stamp is read whole wherever the block edge cuts it, the version text
// included (it was read as "2019/0" from byte 1010).
TEST(ReadBuildStamp, ReadsAStampWholeAtEveryOffsetAroundTheBlockEdge) {
  testkit::TempDrive drive;
  const struct {
    std::string_view stamp;
    int32_t build;
  } stamps[] = {{"Bld.054 2019/08/11", 54}, {"BBLD1054,2019/08/11$", 54}, {"BBLD2054,2019/08/11$", 54}};
  for (const auto& s : stamps) {
    // The 18-character text crosses byte 1024 from offsets 1007 to 1023 and the 20-character
    // stamps from 1005. The range therefore also has offsets where the stamp lies wholly before or
    // wholly after the edge.
    for (size_t at = 1000; at <= 1030; ++at) {
      SCOPED_TRACE(std::string(s.stamp) + " at " + std::to_string(at));
      drive.WriteBytes(u"D:\\BX41\\Bin\\bx41siryou", ProgramBytes(3000, s.stamp, at));
      BuildStampTexts texts;
      EXPECT_EQ(ReadBuildStamp(0, u"bx41siryou.exe", texts), s.build);
      EXPECT_EQ(texts.build, u"054");
      EXPECT_EQ(texts.date, u"2019/08/11");
    }
  }
  // A file that ends inside the version text keeps what there is of it.
  drive.WriteBytes(u"D:\\BX41\\Bin\\bx41siryou", ProgramBytes(1024 + 12, "Bld.054 2019", 1024));
  BuildStampTexts texts;
  // The 12 characters fill the second block exactly to the end of the file, so the date stops
  // after "2019".
  EXPECT_EQ(ReadBuildStamp(0, u"bx41siryou.exe", texts), 54);
  EXPECT_EQ(texts.date, u"2019");
}

TEST(ReadBuildStamp, FindsTheFileAsTheLauncherDoesAndClearsTheTexts) {
  testkit::TempDrive drive;
  drive.WriteBytes(u"D:\\BX41\\Bin\\bx41notice.exe", ProgramBytes(100, "Bld.004 2019/03/11", 3));
  drive.WriteBytes(u"D:\\BX41\\oldBin\\R4.1002\\bx41menu", ProgramBytes(100, "BBLD1028,2019/06/25$", 3));
  drive.WriteBytes(u"D:\\BX41\\Bin\\bx41menu", ProgramBytes(100, "BBLD1030,2019/09/25$", 3));
  BuildStampTexts texts;
  EXPECT_EQ(ReadBuildStamp(0, u"bx41notice.exe", texts), 4) << "the file named with its extension";
  // Place 0 looks in Bin and place 1 in the release's folder under oldBin. Both hold a bx41menu,
  // and the builds 28 and 30 tell which one was opened.
  EXPECT_EQ(ReadBuildStamp(1, u"bx41menu.exe", texts, u"R4.1002"), 28);
  EXPECT_EQ(texts.date, u"2019/06/25");
  EXPECT_EQ(ReadBuildStamp(0, u"bx41menu.exe", texts), 30);

  // A missing file never shows the build of the one before.
  EXPECT_EQ(ReadBuildStamp(0, u"bx41school.exe", texts), -1);
  EXPECT_EQ(texts.build, u"");
  EXPECT_EQ(texts.date, u"");
  // Filled by hand, because the call before has already emptied the texts; this checks the
  // clearing for place 1 as well.
  texts = {u"030", u"2019/09/25"};
  EXPECT_EQ(ReadBuildStamp(1, u"bx41menu.exe", texts, u"R4.1001"), -1);
  EXPECT_EQ(texts.build, u"");

  // Names from a downloaded list stay inside their folder.
  const struct {
    int32_t place;
    std::u16string_view file;
    std::u16string_view release;
  } outside[] = {{0, u"..\\oldBin\\R4.1002\\bx41menu.exe", u""}, {1, u"bx41menu.exe", u".."},
                 {1, u"bx41menu.exe", u"R4.1002\\..\\..\\Bin"}, {2, u"bx41menu.exe", u""}, {0, u"", u""}};
  // The first and third names would lead to files that exist here, with builds 28 and 30. Their -1
  // therefore means that the name was refused, not that nothing was found. The others are a bare
  // "..", an unknown place 2 and an empty file name.
  for (const auto& c : outside) {
    EXPECT_EQ(ReadBuildStamp(c.place, c.file, texts, c.release), -1) << std::string(c.file.begin(), c.file.end());
  }
}

}  // namespace
}  // namespace runtime

/*
 * Checks how saved window bounds are read, applied, written and deleted. The first tests hand
 * lines or values straight to the functions, with a 1920 by 1080 desktop and a design form at 30,
 * 40 of 800 by 600. The fixture tests run against real files on a temporary drive.
 * WindowStateValues carries the saved and the initial bounds from a read to an apply, so a test
 * that uses one object twice also checks what the first call left in it.
 */
#include "runtime/frame/window_state.h"

#include <gtest/gtest.h>

#include "testkit/temp_drive.h"

namespace runtime {
namespace {

const ScreenBounds kDesktop = ScreenBoundsOf(0, 0, 1920, 1080);
const FormBounds kDesign{30, 40, 800, 600};

struct ReadCase {
  const char* name;
  // Width, height, left, top: the order of the file. FormBounds below has left and top first, so
  // {1200, 800, 100, 50} is expected as {100, 50, 1200, 800}.
  std::vector<std::u16string> lines;
  WindowStateRead outcome;
  FormBounds applied;  // the form after ApplyWindowState
};

// A value out of range gives way to the design form's own value, and the others still count: width
// 499 becomes 800 while left 100 is kept. The rows pin the limits from both sides: left 1870,
// which is 1920 - 50, is taken and 1871 is not.
const ReadCase kReadCases[] = {
    {"in range", {u"1200", u"800", u"100", u"50"}, WindowStateRead::kRead, {100, 50, 1200, 800}},
    {"width too small", {u"499", u"800", u"100", u"50"}, WindowStateRead::kRead, {100, 50, 800, 800}},
    {"width above the desktop", {u"2000", u"800", u"100", u"50"}, WindowStateRead::kRead, {100, 50, 800, 800}},
    {"left above right - 50", {u"1200", u"800", u"1871", u"50"}, WindowStateRead::kRead, {30, 50, 1200, 800}},
    {"edges at their limits", {u"1920", u"1080", u"1870", u"1030"}, WindowStateRead::kRead,
     {1870, 1030, 1920, 1080}},
    {"height too small, top negative", {u"1200", u"99", u"100", u"-1"}, WindowStateRead::kRead,
     {100, 40, 1200, 600}},
    // Not a number reads 0: outside the size ranges, inside the edge ranges.
    {"words", {u"x", u"y", u"z", u"w"}, WindowStateRead::kRead, {0, 0, 800, 600}},
    {"three lines", {u"1200", u"800", u"100"}, WindowStateRead::kTooShort, kDesign},
};

TEST(WindowStateRead, LinesAreCheckedAgainstTheDesktopOneByOne) {
  for (const ReadCase& c : kReadCases) {
    SCOPED_TRACE(c.name);
    // New values for each row, since an apply keeps the first initial bounds it sees.
    WindowStateValues v;
    EXPECT_EQ(ReadWindowStateLines(&c.lines, kDesign, kDesktop, v), c.outcome);
    EXPECT_EQ(ApplyWindowState(kDesign, v), c.applied);
  }
}

TEST(WindowStateRead, NoFileKeepsTheFormWhereItIsAndTheResetDoesNotMoveIt) {
  WindowStateValues v;
  EXPECT_EQ(ReadWindowStateLines(nullptr, kDesign, kDesktop, v), WindowStateRead::kNoFile);
  // The reset copies the initial bounds, which are the form's starting ones.
  v.SavedWidth = v.InitialWidth, v.SavedHeight = v.InitialHeight;
  v.SavedLeft = v.InitialLeft, v.SavedTop = v.InitialTop;
  EXPECT_EQ(ApplyWindowState(kDesign, v), kDesign);
}

TEST(WindowStateApply, TheFirstApplyKeepsTheInitialBoundsAndNegativeEdgesDoNotMove) {
  WindowStateValues v;
  v.SavedWidth = 900, v.SavedHeight = 700;  // edges left at "do not move"
  FormBounds moved{300, 200, 800, 600};
  EXPECT_EQ(ApplyWindowState(moved, v), (FormBounds{300, 200, 900, 700}));
  EXPECT_TRUE(v.InitialKept);
  EXPECT_EQ(v.InitialLeft, 300);
  // The edge was never set, so the apply itself has written the form's left back into the saved
  // value.
  EXPECT_EQ(v.SavedLeft, 300);
  // A second apply with another form must not replace the initial width of 800 taken from the
  // first.
  ApplyWindowState({0, 0, 10, 10}, v);
  EXPECT_EQ(v.InitialWidth, 800) << "initial bounds are taken once";
}

TEST(WindowStateApply, TheTerminalProgramKeepsAnEdgeSavedAsZero) {
  WindowStateValues v;
  v.SavedWidth = 900, v.SavedHeight = 700, v.SavedLeft = 0, v.SavedTop = 120;
  // With true a saved 0 leaves the left edge at 30, while 120 still moves the top. The next call
  // takes the same 0 as a position, so this one must not have changed it.
  EXPECT_EQ(ApplyWindowState(kDesign, v, true), (FormBounds{30, 120, 900, 700}));
  EXPECT_EQ(ApplyWindowState(kDesign, v, false), (FormBounds{0, 120, 900, 700}));
}

class WindowStateFiles : public ::testing::Test {
 protected:
  testkit::TempDrive drive;
};

TEST_F(WindowStateFiles, ACloseClampsAndWritesFourLines) {
  // The file has to exist beforehand, because an unforced write does not create one.
  drive.WriteBytes(u"C:\\BX41LENV\\BXZ\\bxz_menu.txt", "1\r\n2\r\n3\r\n4\r\n");
  WindowStateValues v;
  // Left -20 and top -5 rise to 0, width 2500 is cut to 1920, and height 900 fits within 1080 and
  // stays.
  EXPECT_EQ(WriteWindowState(u"bxz_menu.txt", false, true, {-20, -5, 2500, 900}, kDesktop, v), 0);
  EXPECT_EQ(drive.ReadBytes(u"C:\\BX41LENV\\BXZ\\bxz_menu.txt"), "1920\r\n900\r\n0\r\n0\r\n");
  WindowStateValues back;
  EXPECT_EQ(ReadWindowState(u"bxz_menu.txt", kDesign, kDesktop, back), WindowStateRead::kRead);
  EXPECT_EQ(back.SavedWidth, 1920);
  EXPECT_EQ(back.SavedLeft, 0);
}

TEST_F(WindowStateFiles, ACloseWithoutAFileWritesNothing) {
  WindowStateValues v;
  EXPECT_EQ(WriteWindowState(u"bxz_menu.txt", false, true, kDesign, kDesktop, v), kWindowStateNotWritten);
  EXPECT_TRUE(drive.Exists(u"C:\\BX41LENV\\BXZ")) << "the folder is made";
  EXPECT_FALSE(drive.Exists(u"C:\\BX41LENV\\BXZ\\bxz_menu.txt"));
  EXPECT_EQ(ReadWindowState(u"bxz_menu.txt", kDesign, kDesktop, v), WindowStateRead::kNoFile);
}

TEST_F(WindowStateFiles, ForcedWriteCreatesTheFileAndTheResetDeletesOnlyExistingOnes) {
  WindowStateValues v;
  EXPECT_EQ(WriteWindowState(u"bxz_siryou_1.txt", true, true, kDesign, kDesktop, v), 0);
  drive.WriteBytes(u"C:\\BX41LENV\\BXZ\\bxz_siryou_3.txt", "1\r\n");
  const std::u16string_view files[] = {u"bxz_siryou_1.txt", u"bxz_siryou_2.txt", u"bxz_siryou_3.txt"};
  // Two, not three: bxz_siryou_2.txt was never made. The single line in bxz_siryou_3.txt does not
  // matter, since a delete does not depend on readable bounds.
  EXPECT_EQ(DeleteWindowStates(files), 2);
  EXPECT_FALSE(drive.Exists(u"C:\\BX41LENV\\BXZ\\bxz_siryou_1.txt"));
}

TEST_F(WindowStateFiles, WithoutTheFolderAndNoRightToMakeItTheWriteFails) {
  WindowStateValues v;
  EXPECT_LT(WriteWindowState(u"bxz_menu.txt", true, false, kDesign, kDesktop, v), 0);
}

}  // namespace
}  // namespace runtime

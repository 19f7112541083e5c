// The main form in process on a temporary drive: the drive list, the limits
// panel with its drag, and the weekday grid after a resize.
#include "settings/tanmatu/main_form.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/proc/command_line.h"
#include "platform/text/codec.h"
#include "platform/ui/headless.h"
#include "testkit/temp_drive.h"

namespace settings::tanmatu {
namespace {

// The drive is declared before the application, so the application is destroyed first and the form
// never outlives the files below it. The constructor body lays out the folders and settings before
// a test can create the form.
class TanmatuForm : public ::testing::Test {
 protected:
  TanmatuForm() {
    for (std::u16string_view folder : {u"D:\\BXGYO\\BXI", u"D:\\BXGYO\\HAITA41", u"D:\\BXGYO\\KIDOU41", u"C:\\BX41LENV"})
      std::filesystem::create_directories(drive.Host(folder));
    // Read as mode 0 with a 5 second wait, web communication disabled and automatic update off.
    drive.WriteBytes(u"D:\\BXGYO\\BXI\\bxsysenv41.txt", "3,0,5\r\n7,1\r\n9,1\r\n");
    drive.WriteBytes(kTerminalSettingsPath, "1,0\r\n");
    const char* argv[] = {"bx41tanmatu", "16"};
    proc::SetArguments(2, argv);
  }
  // Creating the form is left to each test, so that a test can first add drives or write files for
  // the form to find.
  TMainForm& Start() {
    TMainForm& form = app.CreateForm<TMainForm>();
    form.Show();
    return form;
  }

  testkit::TempDrive drive;
  ui::Application app{std::make_unique<ui::HeadlessBackend>()};
};

TEST_F(TanmatuForm, TheDriveListHoldsPresentDrivesAndIsCheckedAgain) {
  drive.AddDrive(u"E:");
  // F: is known but its folder does not exist yet, so the first list ends at E. Creating the
  // folder and clicking the button must bring it in.
  std::filesystem::path f = drive.AddDrive(u"F:", false);
  TMainForm& form = Start();
  EXPECT_EQ(form.CBbkdrive.Items().Lines(), (std::vector<std::u16string>{u"バックアップしない", u"C", u"D", u"E"}));
  std::filesystem::create_directories(f);  // the stick plugged in afterwards
  ASSERT_TRUE(form.Bchdrv.UserClick());
  EXPECT_EQ(form.CBbkdrive.Items().Lines(),
            (std::vector<std::u16string>{u"バックアップしない", u"C", u"D", u"E", u"F"}));
}

TEST_F(TanmatuForm, TheLimitsPanelTogglesHidesAtAPageChangeAndDragsWithTheLeftButton) {
  TMainForm& form = Start();
  ASSERT_TRUE(form.PCtanmatu.UserSelect(4));
  ASSERT_TRUE(form.Lcalcseigen.UserClick());
  EXPECT_TRUE(form.Pcalcseigen.Visible());
  ASSERT_TRUE(form.Lcalcseigen.UserClick());
  EXPECT_FALSE(form.Pcalcseigen.Visible());

  // Two clicks have opened and closed the panel; this third one opens it again for the drag.
  ASSERT_TRUE(form.Lcalcseigen.UserClick());
  const int left = form.Pcalcseigen.Left(), top = form.Pcalcseigen.Top();
  // Positions are the panel's own: each step moves the panel under the cursor.
  form.Pcalcseigen.UserMouseDown(ui::MouseButton::kRight, 10, 10);
  form.Pcalcseigen.UserMouseMove(30, 25);
  form.Pcalcseigen.UserMouseUp(ui::MouseButton::kRight, 30, 25);
  EXPECT_EQ(form.Pcalcseigen.Left(), left);
  EXPECT_EQ(form.Pcalcseigen.Top(), top);
  form.Pcalcseigen.UserMouseDown(ui::MouseButton::kLeft, 10, 10);
  form.Pcalcseigen.UserMouseMove(30, 25);   // +20, +15
  form.Pcalcseigen.UserMouseMove(25, 30);   // the panel moved: -5, +20 more from there
  form.Pcalcseigen.UserMouseUp(ui::MouseButton::kLeft, 25, 30);
  form.Pcalcseigen.UserMouseMove(60, 60);   // released: no move
  // Each move is measured from the press point 10,10 in the panel's own coordinates: across 30 -
  // 10 = 20, then 25 - 10 = 15, and down 15, then 20.
  EXPECT_EQ(form.Pcalcseigen.Left(), left + 20 + 15);
  EXPECT_EQ(form.Pcalcseigen.Top(), top + 15 + 20);

  // The panel is still open here, so the page change alone must hide it.
  ASSERT_TRUE(form.PCtanmatu.UserSelect(0));
  EXPECT_FALSE(form.Pcalcseigen.Visible());
}

TEST_F(TanmatuForm, TheWeekdayGridScalesFromItsDesignWidthsHalvesUp) {
  TMainForm& form = Start();
  const int width = form.Width(), height = form.Height();
  form.UserResize(width + form.ClientWidth() / 4, height);  // fx 1.25
  // 362.5 and 12.5 tell the rounding apart: halves to even would give 362 and 12, truncation would
  // also turn 47.5 into 47.
  EXPECT_EQ(form.SGbkSKJL.Width(), 363);                    // 362.5
  EXPECT_EQ(form.SGbkSKJL.ColWidth(0), 48);                 // 47.5
  EXPECT_EQ(form.SGbkSKJL.ColWidth(7), 13);                 // 12.5
}

TEST_F(TanmatuForm, TheSlotPreviewFollowsTheRowsAndColumns) {
  // The file must be there before Start. Its first line asks for 3 rows and 4 columns; its second
  // puts menu 16 on slot 1.
  drive.WriteBytes(kAssignmentPath, "0,3,4\r\n1,16,\x92\x5B\x96\x96\x90\xDD\x92\xE8\r\n");  // 端末設定
  TMainForm& form = Start();
  form.FormActivate();
  EXPECT_EQ(form.CBgyou.Text(), u"3行");
  EXPECT_EQ(form.CBretu.Text(), u"4列");
  // Three rows by four columns make 12 slots, so 12 is the last one shown.
  EXPECT_TRUE(form.Slot(12).Visible());
  EXPECT_FALSE(form.Slot(13).Visible());
  // Slots run down the columns: with 3 rows, slot 4 is the top of the second column and slot 12
  // the foot of the fourth.
  EXPECT_EQ(form.Slot(4).Left(), 192);
  EXPECT_EQ(form.Slot(1).Caption(), u"端末設定") << "grid row 1 is line 1";
  EXPECT_EQ(form.Slot(4).Top(), 133);
  EXPECT_EQ(form.Slot(12).Top(), 217);
  EXPECT_EQ(form.Slot(12).Left(), 550);
  ASSERT_TRUE(form.PCtanmatu.UserSelect(1));  // the menu page
  // The choices are list entries, not counts: row entry 2 means 2 rows and column entry 0 means 5
  // columns, which leaves 10 slots.
  ASSERT_TRUE(form.CBgyou.UserSelect(2));
  ASSERT_TRUE(form.CBretu.UserSelect(0));
  EXPECT_TRUE(form.Slot(10).Visible());
  EXPECT_FALSE(form.Slot(11).Visible());
  EXPECT_EQ(std::pair(form.Slot(7).Left(), form.Slot(7).Top()), std::pair(415, 133));
  EXPECT_EQ(std::pair(form.Slot(10).Left(), form.Slot(10).Top()), std::pair(549, 190));
  // Row 0 of the grid is the layout line, with rows in field 1 and columns in field 2. Choosing in
  // the lists must update it and raise the flag that makes it saved.
  EXPECT_EQ(form.Assignment().rows[0][1], u"2");
  EXPECT_EQ(form.Assignment().rows[0][2], u"5");
  EXPECT_TRUE(form.Flags().set[kMenuAssignmentKind]);
}

}  // namespace
}  // namespace settings::tanmatu

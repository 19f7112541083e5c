// The drive combo, folder list and file list on a temporary drive map,
// linked as a form designer links them, headless.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/fs/files.h"
#include "platform/text/unicode.h"
#include "platform/ui/application.h"
#include "platform/ui/file_controls.h"
#include "platform/ui/script.h"
#include "testkit/temp_drive.h"

namespace {

using Events = std::vector<std::u16string>;

// The three controls form a chain: the drive combo moves the folder list, and the folder list
// moves the file list. All handlers write to the one `events` list, so the tests see the order in
// which the links report as well as what they report.
class TRestoreForm : public ui::Form {
 public:
  explicit TRestoreForm(ui::Application& app) : ui::Form(app, u"TRestoreForm") {
    DCBfile1.SetFolderList(&DLBfile1);
    DLBfile1.SetFileList(&FLBfile1);
    DCBfile1.OnChange = [this] { events.push_back(u"drive " + std::u16string(1, DCBfile1.Drive())); };
    DLBfile1.OnChange = [this] { events.push_back(u"folder " + DLBfile1.Directory()); };
    // Records the item's text as shown, not its path: a subfolder gives "click Menu", while the
    // root item gives "click D:\".
    DLBfile1.OnClick = [this] { events.push_back(u"click " + DLBfile1.Item(DLBfile1.ItemIndex())); };
    FLBfile1.OnChange = [this] { events.push_back(u"file " + FLBfile1.FileName()); };
    FLBfile1.OnClick = [this] { events.push_back(u"clickfile"); };
  }
  ui::DriveCombo DCBfile1{this, u"DCBfile1"};
  ui::FolderList DLBfile1{this, u"DLBfile1"};
  ui::FileList FLBfile1{this, u"FLBfile1"};
  Events events;
};

class FileControlsTest : public ::testing::Test {
 protected:
  // The files come first because the lists read the drives as the form comes up; that is why the
  // form is created in the body and held by pointer. The names mix upper and lower case to show
  // that sorting ignores case, and the one file on C: gives the combo a second drive.
  FileControlsTest() {
    drive.WriteBytes(u"D:\\BX41\\Bin\\a.txt", "a");
    drive.WriteBytes(u"D:\\BX41\\Bin\\B.CSV", "b");
    drive.WriteBytes(u"D:\\BX41\\Bin\\c.dat", "c");
    drive.WriteBytes(u"D:\\BX41\\Bin\\Menu\\m.txt", "m");
    drive.WriteBytes(u"D:\\BX41\\Bin\\backup\\z.txt", "z");
    drive.WriteBytes(u"D:\\BXDAT\\BXMAIN.01", "1");
    drive.WriteBytes(u"C:\\BX41LENV\\bxtanmatu.txt", "t");
    form = &app.CreateForm<TRestoreForm>();
    form->Show();
    // Drops whatever creation and showing reported, so each test's expected list starts with its
    // own actions.
    form->events.clear();
  }

  // Declared before `app` so that the temporary drives exist before the application and are
  // removed after it.
  testkit::TempDrive drive;
  ui::Application app;
  TRestoreForm* form = nullptr;
};

TEST_F(FileControlsTest, TheyStartAtTheCurrentDirectoryWithTheWayUpFirst) {
  EXPECT_EQ(form->DCBfile1.Items(), (Events{u"c:", u"d:"}));
  EXPECT_EQ(form->DCBfile1.Drive(), u'd');
  EXPECT_EQ(form->DLBfile1.Directory(), u"D:\\BX41\\Bin");
  // The open path comes first, one item for each level, then its subfolders sorted without regard
  // to case: "backup" stands before "Menu", though a capital M has the lower character code.
  EXPECT_EQ(form->DLBfile1.Items().Lines(), (Events{u"D:\\", u"BX41", u"Bin", u"backup", u"Menu"}));
  EXPECT_EQ(form->DLBfile1.PathItems(), 3);
  EXPECT_EQ(form->DLBfile1.ItemIndex(), 2);  // the open folder is the chosen one
  const struct {
    int index;
    // Path items give the path up to their level, later ones a subfolder of the open folder: item
    // 4 is the second after the 3 path items, so Menu. Index 5 equals the count and, like -1,
    // gives an empty path.
    std::u16string path;
  } kPaths[] = {
      {0, u"D:\\"}, {1, u"D:\\BX41"}, {2, u"D:\\BX41\\Bin"}, {4, u"D:\\BX41\\Bin\\Menu"}, {5, u""}, {-1, u""},
  };
  for (const auto& p : kPaths) {
    SCOPED_TRACE(p.index);
    EXPECT_EQ(form->DLBfile1.ItemPath(p.index), p.path);
  }
  EXPECT_EQ(form->FLBfile1.Directory(), u"D:\\BX41\\Bin");
  EXPECT_EQ(form->FLBfile1.Items().Lines(), (Events{u"a.txt", u"B.CSV", u"c.dat"}));
  EXPECT_EQ(form->FLBfile1.FileName(), u"");
}

TEST_F(FileControlsTest, ACodeChoiceOfDriveMovesTheLinkedListsAndReportsTheChange) {
  EXPECT_TRUE(form->DCBfile1.SetDrive(u'C'));
  EXPECT_EQ(form->DCBfile1.Drive(), u'c');
  // The drive opens at its root, because the current directory lies on D: and C: has none to
  // return to.
  EXPECT_EQ(form->DLBfile1.Directory(), u"C:\\");
  EXPECT_EQ(form->DLBfile1.Items().Lines(), (Events{u"C:\\", u"BX41LENV"}));
  EXPECT_EQ(form->FLBfile1.Directory(), u"C:\\");
  // The linked folder list moves and reports before the combo reports its own change. No "file"
  // event comes, as no file was chosen before the move.
  EXPECT_EQ(form->events, (Events{u"folder C:\\", u"drive c"}));
  form->events.clear();
  // The result tells whether the drive is available, not whether anything moved: true here without
  // an event, false for the unmapped q.
  EXPECT_TRUE(form->DCBfile1.SetDrive(u'c'));  // no change, no event
  EXPECT_FALSE(form->DCBfile1.SetDrive(u'q'));  // not mapped: the list stays
  EXPECT_EQ(form->DCBfile1.Drive(), u'c');
  EXPECT_TRUE(form->events.empty());
  // Back to d: at the current directory, which lies there.
  EXPECT_TRUE(form->DCBfile1.UserSelect(1));
  EXPECT_EQ(form->DLBfile1.Directory(), u"D:\\BX41\\Bin");
  EXPECT_EQ(form->events, (Events{u"folder D:\\BX41\\Bin", u"drive d"}));
}

TEST_F(FileControlsTest, FoldersAreFoundWithoutRegardToCaseAndAMissingOneChangesNothing) {
  EXPECT_EQ(form->DLBfile1.SetDirectory(u"d:\\bxdat"), 0);
  // The path is kept in the spelling found on the drive, not in the one passed in.
  EXPECT_EQ(form->DLBfile1.Directory(), u"D:\\BXDAT");
  EXPECT_EQ(form->FLBfile1.Items().Lines(), Events{u"BXMAIN.01"});
  form->events.clear();
  // In turn: a missing folder, an unmapped drive, a network path, an empty path, and a path that
  // names a file where a folder is needed.
  const std::u16string kMissing[] = {u"D:\\nothere", u"Q:\\", u"\\\\server\\share", u"", u"D:\\BXDAT\\BXMAIN.01"};
  for (const auto& path : kMissing) {
    SCOPED_TRACE(text::ToUtf8(path));
    EXPECT_EQ(form->DLBfile1.SetDirectory(path), fs::kNotFound);
    EXPECT_EQ(form->FLBfile1.SetDirectory(path), fs::kNotFound);
  }
  EXPECT_EQ(form->DLBfile1.Directory(), u"D:\\BXDAT");
  EXPECT_EQ(form->FLBfile1.Directory(), u"D:\\BXDAT");
  EXPECT_TRUE(form->events.empty());
  // A root-relative path lies on the current drive.
  EXPECT_EQ(form->DLBfile1.SetDirectory(u"\\BX41"), 0);
  EXPECT_EQ(form->DLBfile1.Directory(), u"D:\\BX41");
}

TEST_F(FileControlsTest, AClickChoosesAFolderAndADoubleClickOpensIt) {
  // Item 4 is Menu: three path items, then backup at 3. Selecting only moves the choice, and the
  // double click opens whatever is chosen.
  EXPECT_TRUE(form->DLBfile1.UserSelect(4));
  EXPECT_EQ(form->DLBfile1.Directory(), u"D:\\BX41\\Bin");  // a click does not open
  EXPECT_TRUE(form->DLBfile1.UserDblClick());
  EXPECT_EQ(form->DLBfile1.Directory(), u"D:\\BX41\\Bin\\Menu");
  EXPECT_EQ(form->FLBfile1.Items().Lines(), Events{u"m.txt"});
  // The way up: the drive's root item.
  EXPECT_TRUE(form->DLBfile1.UserSelect(0));
  EXPECT_TRUE(form->DLBfile1.UserDblClick());
  EXPECT_EQ(form->DLBfile1.Directory(), u"D:\\");
  EXPECT_EQ(form->DLBfile1.Items().Lines(), (Events{u"D:\\", u"BX41", u"BXDAT"}));
  EXPECT_EQ(form->events, (Events{u"click Menu", u"folder D:\\BX41\\Bin\\Menu", u"click D:\\", u"folder D:\\"}));
}

TEST_F(FileControlsTest, TheFileListFollowsItsMaskAndReportsTheChosenFile) {
  // Patterns are parted by semicolons, a blank after one does no harm, and case is ignored, so
  // B.CSV matches "*.csv" and only c.dat drops out.
  form->FLBfile1.SetMask(u"*.TXT; *.csv");
  EXPECT_EQ(form->FLBfile1.Items().Lines(), (Events{u"a.txt", u"B.CSV"}));
  EXPECT_TRUE(form->FLBfile1.UserSelect(1));
  EXPECT_EQ(form->FLBfile1.FileName(), u"D:\\BX41\\Bin\\B.CSV");
  EXPECT_TRUE(form->FLBfile1.UserSelect(1));  // the same file again: a click, no change
  EXPECT_FALSE(form->FLBfile1.UserSelect(2));
  // A new choice reports the change before the click. Index 2 lies past the two files left by the
  // mask, so it is refused without an event.
  EXPECT_EQ(form->events, (Events{u"file D:\\BX41\\Bin\\B.CSV", u"clickfile", u"clickfile"}));
  form->events.clear();
  // By full path, in another folder and another case.
  EXPECT_TRUE(form->FLBfile1.SetFileName(u"d:\\bx41\\bin\\menu\\M.TXT"));
  EXPECT_EQ(form->FLBfile1.FileName(), u"D:\\BX41\\Bin\\Menu\\m.txt");
  EXPECT_FALSE(form->FLBfile1.SetFileName(u"none.txt"));
  // A file removed meanwhile drops out at the next reading.
  std::filesystem::remove(drive.Host(u"D:\\BX41\\Bin\\Menu\\m.txt"));
  form->FLBfile1.Refresh();
  EXPECT_EQ(form->FLBfile1.Count(), 0);
  // The first empty name comes from leaving Bin, where B.CSV was chosen, the second from the
  // refresh that finds m.txt gone. The failed search for none.txt reports nothing.
  EXPECT_EQ(form->events, (Events{u"file ", u"file D:\\BX41\\Bin\\Menu\\m.txt", u"file "}));
}

TEST_F(FileControlsTest, AFolderRemovedMeanwhileFallsBackToTheNearestOneAbove) {
  ASSERT_EQ(form->DLBfile1.SetDirectory(u"D:\\BX41\\Bin\\backup"), 0);
  std::error_code ec;
  // The error_code overload does not throw; if the removal failed, the expectations below would
  // show it.
  std::filesystem::remove_all(drive.Host(u"D:\\BX41\\Bin\\backup"), ec);
  form->events.clear();
  form->DLBfile1.Refresh();
  EXPECT_EQ(form->DLBfile1.Directory(), u"D:\\BX41\\Bin");
  EXPECT_EQ(form->DLBfile1.Items().Lines(), (Events{u"D:\\", u"BX41", u"Bin", u"Menu"}));
  EXPECT_EQ(form->FLBfile1.Directory(), u"D:\\BX41\\Bin");
  // One event for the whole fall back, even though the folder was lost by a refresh and not by a
  // choice.
  EXPECT_EQ(form->events, Events{u"folder D:\\BX41\\Bin"});
  EXPECT_EQ(form->DLBfile1.UserDblClick(), true);  // the open folder again: nothing moves
}

TEST_F(FileControlsTest, ScriptActionsChooseDrivesFoldersAndFiles) {
  ui::ScriptRunner script(app, {u"select TRestoreForm.DLBfile1 3", u"dblclick TRestoreForm.DLBfile1",
                                u"select TRestoreForm.FLBfile1 0", u"select TRestoreForm.DCBfile1 0",
                                u"select TRestoreForm.DCBfile1 5"});
  while (script.Step()) {
  }
  // Item 3 is backup, the first subfolder after the path. Choosing drive c: then empties the file
  // choice first, so "file " comes before the folder's and the drive's reports.
  EXPECT_EQ(form->events,
            (Events{u"click backup", u"folder D:\\BX41\\Bin\\backup", u"file D:\\BX41\\Bin\\backup\\z.txt",
                    u"clickfile", u"file ", u"folder C:\\", u"drive c"}));
  // The combo has two items, so choosing item 5 fails; the error quotes the line and no event
  // follows.
  ASSERT_EQ(script.Errors().size(), 1u);
  EXPECT_NE(script.Errors()[0].find(u"DCBfile1 5"), std::u16string::npos);
}

}  // namespace

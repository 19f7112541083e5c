// The drive combo, folder list and file list over the drive map of
// platform/fs. Linked (drive combo -> folder list -> file list) each follows
// the one before it. Paths are Windows paths ("D:\BX41\Bin", a root "D:\");
// a drive or folder that is not there changes nothing.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/controls.h"

namespace ui {

class FolderList;
class FileList;

// The mapped drive letters, read when the control is made (a drive mapped
// later appears after ReadDrives). Items read "c:", "d:".
class DriveCombo : public Control {
 public:
  DriveCombo(Container* parent, std::u16string name);
  ~DriveCombo() override;

  const std::vector<std::u16string>& Items() const { return items_; }
  int Count() const { return static_cast<int>(items_.size()); }
  int ItemIndex() const { return index_; }
  // The chosen drive's letter in lower case; 0 when the map has none.
  char16_t Drive() const;
  // Chooses the drive of that letter, in either case. A new drive moves the
  // linked folder list and runs OnChange, also when code chooses it; a
  // letter not in the list changes nothing and gives false.
  bool SetDrive(char16_t letter);
  // Reads the drive map's letters again; the drive stays when still there.
  void ReadDrives();
  void SetFolderList(FolderList* list);
  FolderList* GetFolderList() const { return folders_; }

  std::u16string Caption() const override;
  void SetCaption(std::u16string_view) override {}

  Handler OnChange;
  // A person's choice: the drive as SetDrive, then OnClick.
  bool UserSelect(int index) override;
  bool AcceptsFocus() const override { return true; }

 private:
  friend class FolderList;
  bool Choose(int index, bool moveFolders);
  std::vector<std::u16string> items_;
  int index_ = -1;
  FolderList* folders_ = nullptr;
};

// A folder and its way up: the items are the path's components from the
// root ("D:\", "BX41", "Bin"), the current one chosen, then its
// sub-folders. A person's double-click opens the chosen item's folder.
// Starts at the current directory.
class FolderList : public ListBox {
 public:
  FolderList(Container* parent, std::u16string name);
  ~FolderList() override;

  // Empty when no folder is open (the current directory lies on no drive).
  const std::u16string& Directory() const { return directory_; }
  // Opens the folder: 0, or fs::kNotFound when it is not there (nothing
  // changes). A new folder moves the linked drive combo and file list and
  // runs OnChange, also when code opens it.
  int SetDirectory(std::u16string_view path);
  // The open folder's drive letter in lower case, 0 when none.
  char16_t Drive() const;
  // Opens the drive's current folder: the current directory when it lies
  // on that drive, else its root. fs::kNotFound for an unmapped drive.
  int SetDrive(char16_t letter);
  // How many items are the path's components (the rest are sub-folders).
  int PathItems() const { return pathItems_; }
  // The folder an item stands for; empty out of range.
  std::u16string ItemPath(int index) const;
  // Opens the chosen item's folder, as a double-click does.
  int OpenCurrent();
  // Reads the sub-folders again (the folder list follows the disk).
  void Refresh();
  void SetFileList(FileList* list);
  FileList* GetFileList() const { return files_; }

  // A person's click (UserSelect) chooses an item and runs OnClick; it
  // does not open it.
  Handler OnChange;
  // Opens the chosen folder, then OnDblClick.
  bool UserDblClick() override;

 private:
  friend class DriveCombo;
  friend class FileList;
  int Open(std::u16string_view path, bool moveDrive);
  std::u16string directory_;
  std::vector<std::u16string> parts_;  // components below the root
  std::u16string root_;                // "D:"
  int pathItems_ = 0;
  DriveCombo* drives_ = nullptr;
  FileList* files_ = nullptr;
};

// The files of a folder matching a mask ("*.*", "*.txt;*.csv"), sorted as
// the platform sorts names.
class FileList : public ListBox {
 public:
  FileList(Container* parent, std::u16string name);
  ~FileList() override;

  const std::u16string& Directory() const { return directory_; }
  // 0, or fs::kNotFound when the folder is not there (nothing changes).
  int SetDirectory(std::u16string_view path);
  const std::u16string& Mask() const { return mask_; }
  void SetMask(std::u16string mask);
  // The chosen file's full path; empty when none is chosen.
  std::u16string FileName() const;
  // Chooses a listed file by name, or by full path (its folder is opened
  // first). False when it is not listed.
  bool SetFileName(std::u16string_view name);
  // Reads the folder again; the chosen file stays chosen when still there.
  void Refresh();

  // Runs when the chosen file changes: a person's choice, SetFileName, or a
  // new reading that drops it.
  Handler OnChange;
  // A person's click: chooses the file, OnChange when it is another, OnClick.
  bool UserSelect(int index) override;

 private:
  friend class FolderList;
  void Read(std::u16string keep);
  void ChosenChanged(const std::u16string& before);
  std::u16string directory_, mask_ = u"*.*";
  FolderList* folders_ = nullptr;
};

}  // namespace ui

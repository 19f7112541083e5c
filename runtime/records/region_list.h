// SelectRegion: loads a group list of the sharing server's shared folder
// into a choice control and selects the first line that begins with the
// wanted number and a comma. The control is behind ItemChoice, so no
// window code is needed here.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace runtime {

// What SelectRegion needs of a combo box or list box.
class ItemChoice {
 public:
  virtual ~ItemChoice() = default;
  // Replaces the items; the selection is then as the control leaves it.
  virtual void SetItems(const std::vector<std::u16string>& items) = 0;
  virtual void SetSelectedIndex(int index) = 0;
};

// A plain choice (hidden lists, tests): loading items clears the selection.
class PlainChoice : public ItemChoice {
 public:
  void SetItems(const std::vector<std::u16string>& items) override {
    items_ = items;
    selected_ = -1;
  }
  void SetSelectedIndex(int index) override { selected_ = index; }
  const std::vector<std::u16string>& Items() const { return items_; }
  int SelectedIndex() const { return selected_; }

 private:
  std::vector<std::u16string> items_;
  int selected_ = -1;
};

// The list files of the forms, below the drive letter of LdataDRV.
enum class GroupList {
  kRegions,              // ":\env\tiiki.txt" (search detail dialog, server admin)
  kMessageBoardRegions,  // ":\BX41ENV\tiiki.txt", else ":\env\tiiki.txt"
  kPartnerSchools,       // ":\env\user.txt" (server admin school list)
};

inline constexpr int kListFileMissing = -1;
inline constexpr int kListFileUnreadable = -2;

// 0 the file was loaded (matched or not); kListFileMissing when there is no
// such file or the drive letter is not one letter (the control keeps its
// items); kListFileUnreadable when it exists but cannot be read.
int SelectRegion(std::u16string_view driveLetter, GroupList list, int wantedNumber, ItemChoice& choice);

// The list path of one drive letter; empty when it is not a single letter.
std::vector<std::u16string> GroupListPaths(std::u16string_view driveLetter, GroupList list);

}  // namespace runtime

/*
 * Three linked list controls choose a drive, a folder on it and a file in that folder. A choice
 * flows downward: the drive combo moves the folder list, which hands its directory to the file
 * list, and each then fires its own OnChange. A folder opened by path also flows up to the combo,
 * with a flag that keeps it from coming back. The links are raw pointers held at both ends, so
 * linking and destruction must update both sides. Folder paths pass through Locate, which accepts
 * existing folders below a known drive root.
 */
#include "platform/ui/file_controls.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/fs/drive_map.h"
#include "platform/fs/files.h"
#include "platform/text/compare.h"
#include "platform/text/unicode.h"
#include "platform/ui/form.h"

namespace ui {
namespace {

namespace sfs = std::filesystem;

bool IsLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
char16_t Upper(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; }
char16_t AsciiLower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }
bool IsSep(char16_t c) { return c == u'\\' || c == u'/'; }

// "D:" of a drive-letter root name, empty for anything else (UNC roots).
std::u16string LetterRoot(std::u16string_view name) {
  // Roots are upper case ("D:") for drive lookup and paths, while the combo's items and both
  // Drive() methods use lower case. Compare the two through AsciiLower.
  if (name.size() != 2 || !IsLetter(name[0]) || name[1] != u':') return {};
  return {Upper(name[0]), u':'};
}

// An existing folder as its drive ("D:") and its components below the
// root, spelled as on the disk.
struct FolderPlace {
  std::u16string root;
  std::vector<std::u16string> parts;
};

// Read out after true alone: a false return can leave it partly filled. A path without a drive
// letter is taken on the current drive.
bool Locate(std::u16string_view path, FolderPlace& out) {
  if (path.empty()) return false;
  std::u16string root;
  if (path.size() >= 2 && path[1] == u':') root = LetterRoot(path.substr(0, 2));
  else if (path.size() >= 2 && IsSep(path[0]) && IsSep(path[1])) return false;  // no share roots here
  else root = LetterRoot(fs::CurrentDrive());
  if (root.empty()) return false;
  const fs::DriveRoot* drive = fs::Drives().Find(root);
  if (!drive) return false;
  const sfs::path rootFolder = drive->folder.lexically_normal();
  std::optional<sfs::path> host = fs::ToHost(path);
  std::error_code ec;
  if (!host || !sfs::is_directory(*host, ec)) return false;
  sfs::path rel = host->lexically_normal().lexically_relative(rootFolder);
  if (rel.empty()) return false;
  out.root = root;
  out.parts.clear();
  // For a drive mapped to /d, the host folder /d/docs/a gives the parts docs and a. The root
  // itself gives ".", which is skipped and leaves no parts; ".." means the folder lies outside the
  // drive's root.
  for (const sfs::path& p : rel) {
    std::string part = p.string();
    if (part.empty() || part == ".") continue;
    if (part == "..") return false;
    out.parts.push_back(text::FromUtf8(part));
  }
  return true;
}

// Joins the first count parts, so one list serves the folder and those above it: with parts a and
// b, 0 gives "D:\", 1 gives "D:\a" and 2 gives "D:\a\b".
std::u16string DirText(const std::u16string& root, const std::vector<std::u16string>& parts, size_t count) {
  std::u16string out = root;
  if (count == 0) return out + u'\\';
  for (size_t i = 0; i < count; ++i) out += u'\\' + parts[i];
  return out;
}

std::u16string JoinName(const std::u16string& dir, std::u16string_view name) {
  if (!dir.empty() && dir.back() == u'\\') return dir + std::u16string(name);
  return dir + u'\\' + std::u16string(name);
}

}  // namespace

// DriveCombo

DriveCombo::DriveCombo(Container* parent, std::u16string name) : Control(parent, std::move(name), Kind::kDriveCombo) {
  ReadDrives();
}

DriveCombo::~DriveCombo() {
  if (folders_) folders_->drives_ = nullptr;
}

char16_t DriveCombo::Drive() const { return index_ >= 0 ? items_[index_][0] : 0; }

std::u16string DriveCombo::Caption() const { return index_ >= 0 ? items_[index_] : std::u16string(); }

void DriveCombo::ReadDrives() {
  // Taken before items_ is replaced, because Drive() looks its letter up there.
  const char16_t before = Drive();
  std::vector<std::u16string> letters;
  for (const fs::DriveRoot& r : fs::Drives().Roots()) {
    std::u16string root = LetterRoot(r.name);
    if (!root.empty()) letters.push_back({AsciiLower(root[0]), u':'});
  }
  std::sort(letters.begin(), letters.end());
  letters.erase(std::unique(letters.begin(), letters.end()), letters.end());
  items_ = std::move(letters);
  // The old index may not fit the new items, so it is cleared before the view is told.
  index_ = -1;
  Notify(Aspect::kItems);
  // The drive before, else the current drive, else the first one.
  std::u16string current = LetterRoot(fs::CurrentDrive());
  int pick = -1;
  // The earlier drive wins wherever it stands. With c:, d:, e:, before e and current drive D, pick
  // becomes 1 at d: and then 2 at e:; had before been c, pick would be 0 already and d: could not
  // replace it.
  for (int i = 0; i < Count(); ++i) {
    if (before && items_[i][0] == before) pick = i;
    if (pick < 0 && !current.empty() && items_[i][0] == AsciiLower(current[0])) pick = i;
  }
  if (pick < 0 && Count() > 0) pick = 0;
  if (pick < 0) return;
  index_ = pick;
  Notify(Aspect::kSelection);
  if (Drive() != before) {
    if (folders_) folders_->SetDrive(Drive());
    Fire(OnChange);
  }
}

bool DriveCombo::SetDrive(char16_t letter) {
  for (int i = 0; i < Count(); ++i)
    if (items_[i][0] == AsciiLower(letter)) return Choose(i, true);
  return false;
}

// The folder list passes moveFolders false when it is the one that moved, or the choice would send
// it to another folder. Otherwise it moves before OnChange, so a handler finds the new folder
// open. Choosing the current item succeeds silently.
bool DriveCombo::Choose(int index, bool moveFolders) {
  if (index < 0 || index >= Count()) return false;
  if (index == index_) return true;
  index_ = index;
  Notify(Aspect::kSelection);
  if (moveFolders && folders_) folders_->SetDrive(Drive());
  Fire(OnChange);
  return true;
}

void DriveCombo::SetFolderList(FolderList* list) {
  // A combo and a folder list pair one to one. Former partners on both sides are released first,
  // or their destructors would later clear a link that is no longer theirs.
  if (folders_ && folders_ != list) folders_->drives_ = nullptr;
  folders_ = list;
  if (!list) return;
  if (list->drives_ && list->drives_ != this) list->drives_->folders_ = nullptr;
  list->drives_ = this;
  if (Drive() && list->Drive() != Drive()) list->SetDrive(Drive());
}

bool DriveCombo::UserSelect(int index) {
  if (!CanAct() || index < 0 || index >= Count()) return false;
  OwnerForm().SetActiveControl(this);
  if (!Choose(index, true)) return false;
  // OnClick runs even when the person picks the current drive again; OnChange does not.
  return Fire(OnClick);
}

// FolderList

FolderList::FolderList(Container* parent, std::u16string name) : ListBox(parent, std::move(name), Kind::kFolderList) {
  Open(fs::CurrentDirectory(), false);
}

FolderList::~FolderList() {
  if (drives_) drives_->folders_ = nullptr;
  if (files_) files_->folders_ = nullptr;
}

char16_t FolderList::Drive() const { return root_.empty() ? 0 : AsciiLower(root_[0]); }

int FolderList::SetDirectory(std::u16string_view path) { return Open(path, true); }

int FolderList::SetDrive(char16_t letter) {
  std::u16string root = LetterRoot(std::u16string{letter, u':'});
  if (root.empty() || !fs::Drives().Find(root)) return fs::kNotFound;
  std::u16string cwd = fs::CurrentDirectory();
  // With the current directory at D:\work, letter d opens D:\work and letter e opens E:\. The root
  // also serves when the current directory cannot be opened. Neither call moves the combo, which
  // has set its own index before calling here.
  if (LetterRoot(cwd.substr(0, 2)) == root && Open(cwd, false) == 0) return 0;
  return Open(root + u'\\', false);
}

int FolderList::Open(std::u16string_view path, bool moveDrive) {
  FolderPlace place;
  if (!Locate(path, place)) return fs::kNotFound;
  std::u16string dir = DirText(place.root, place.parts, place.parts.size());
  // Compared before directory_ is overwritten. Reopening the same folder still rereads its items,
  // but tells neither the linked controls nor OnChange.
  bool changed = dir != directory_;
  directory_ = dir;
  root_ = place.root;
  parts_ = place.parts;
  // Refresh builds the items from directory_, root_ and parts_, so all three must be set by now.
  Refresh();
  if (!changed) return 0;
  if (moveDrive && drives_) {
    for (int i = 0; i < drives_->Count(); ++i)
      if (drives_->Items()[i][0] == Drive()) drives_->Choose(i, false);
  }
  if (files_) files_->SetDirectory(directory_);
  Fire(OnChange);
  return 0;
}

void FolderList::Refresh() {
  if (directory_.empty()) return;
  // A folder removed meanwhile: the nearest one above it that is still there.
  FolderPlace place;
  if (!Locate(directory_, place)) {
    std::vector<std::u16string> parts = parts_;
    // If D:\a\b\c is open and b has gone, this tries D:\a\b and then stops at D:\a.
    while (!parts.empty()) {
      parts.pop_back();
      if (Locate(DirText(root_, parts, parts.size()), place)) break;
    }
    // Parts can be empty because the root was found, because nothing was, or because the loop
    // never ran. Locating the root once more tells these apart.
    if (parts.empty() && !Locate(root_ + u'\\', place)) {
      directory_.clear();
      parts_.clear();
      pathItems_ = 0;
      ClearItems();
      return;
    }
    // Open fills the items through a nested Refresh and announces the new folder, so nothing is
    // left to do here.
    Open(DirText(place.root, place.parts, place.parts.size()), true);
    return;
  }
  std::vector<std::u16string> items;
  items.push_back(root_ + u'\\');
  for (const auto& p : parts_) items.push_back(p);
  // The path comes first, then the subfolders. For D:\a\b holding c the items are D:\, a, b, c and
  // pathItems_ is 3, so index 2, the open folder, is chosen.
  pathItems_ = static_cast<int>(items.size());
  for (auto& sub : fs::List(directory_, u"*", fs::ListKind::kFolders)) items.push_back(std::move(sub));
  SetItems(std::move(items));
  SetItemIndex(pathItems_ - 1);
}

std::u16string FolderList::ItemPath(int index) const {
  if (index < 0 || index >= Count()) return {};
  // An index inside the path is also the number of parts to join. In that same list, index 1 gives
  // D:\a and index 3 gives D:\a\b\c.
  if (index < pathItems_) return DirText(root_, parts_, static_cast<size_t>(index));
  return JoinName(directory_, items_[index]);
}

int FolderList::OpenCurrent() {
  if (ItemIndex() < 0) return fs::kNotFound;
  // ItemPath returns a string of its own, which stays valid while Open rebuilds the items.
  return Open(ItemPath(ItemIndex()), true);
}

void FolderList::SetFileList(FileList* list) {
  if (files_ && files_ != list) files_->folders_ = nullptr;
  files_ = list;
  if (!list) return;
  if (list->folders_ && list->folders_ != this) list->folders_->files_ = nullptr;
  list->folders_ = this;
  if (!directory_.empty()) list->SetDirectory(directory_);
}

bool FolderList::UserDblClick() {
  if (!CanAct()) return false;
  // A failure can mean that the folder has vanished, so the list is reread and OnDblClick is not
  // fired.
  if (OpenCurrent() != 0) {
    Refresh();
    return false;
  }
  return Fire(OnDblClick);
}

// FileList

FileList::FileList(Container* parent, std::u16string name) : ListBox(parent, std::move(name), Kind::kFileList) {
  SetDirectory(fs::CurrentDirectory());
}

FileList::~FileList() {
  if (folders_) folders_->files_ = nullptr;
}

int FileList::SetDirectory(std::u16string_view path) {
  FolderPlace place;
  if (!Locate(path, place)) return fs::kNotFound;
  std::u16string dir = DirText(place.root, place.parts, place.parts.size());
  // The chosen name is kept for a reread of the same folder. A file of the same name in another
  // folder is not chosen in its place.
  std::u16string keep = dir == directory_ && ItemIndex() >= 0 ? items_[ItemIndex()] : std::u16string();
  // FileName() joins directory_ and the chosen item, so it must be read before either changes.
  std::u16string before = FileName();
  directory_ = std::move(dir);
  Read(keep);
  ChosenChanged(before);
  return 0;
}

void FileList::SetMask(std::u16string mask) {
  if (mask == mask_) return;
  mask_ = std::move(mask);
  Refresh();
}

std::u16string FileList::FileName() const {
  if (ItemIndex() < 0 || directory_.empty()) return {};
  return JoinName(directory_, items_[ItemIndex()]);
}

bool FileList::SetFileName(std::u16string_view name) {
  size_t sep = name.find_last_of(u"\\/");
  if (sep != std::u16string_view::npos) {
    std::u16string folder(name.substr(0, sep));
    // The cut removed the separator: without it the first example would leave an empty path, which
    // Locate refuses, and the second a bare "D:".
    if (folder.empty() || folder.back() == u':') folder += u'\\';  // "\x.txt", "D:\x.txt"
    if (SetDirectory(folder) != 0) return false;
    name = name.substr(sep + 1);
  }
  for (int i = 0; i < Count(); ++i) {
    if (!text::SameText(items_[i], name)) continue;
    std::u16string before = FileName();
    SetItemIndex(i);
    ChosenChanged(before);
    return true;
  }
  return false;
}

void FileList::Refresh() {
  if (directory_.empty()) return;
  std::u16string before = FileName();
  Read(ItemIndex() >= 0 ? items_[ItemIndex()] : std::u16string());
  ChosenChanged(before);
}

// Fires nothing itself: callers take FileName() before it and pass that to ChosenChanged
// afterwards.
void FileList::Read(std::u16string keep) {
  std::vector<std::u16string> names;
  std::u16string_view masks = mask_.empty() ? std::u16string_view(u"*.*") : std::u16string_view(mask_);
  while (!masks.empty()) {
    size_t semi = masks.find(u';');
    std::u16string_view one = masks.substr(0, semi);
    // At the last mask semi is npos, and npos + 1 wraps to 0: substr would return the same text
    // and the loop would not end.
    masks = semi == std::u16string_view::npos ? std::u16string_view() : masks.substr(semi + 1);
    while (!one.empty() && one.front() == u' ') one.remove_prefix(1);
    while (!one.empty() && one.back() == u' ') one.remove_suffix(1);
    if (one.empty()) continue;
    for (auto& n : fs::List(directory_, one, fs::ListKind::kFiles)) names.push_back(std::move(n));
  }
  std::sort(names.begin(), names.end(),
            [](const std::u16string& a, const std::u16string& b) { return text::CompareText(a, b) < 0; });
  // With "*.txt;a*" the file a.txt is listed twice; the sort puts the copies side by side and one
  // is dropped.
  names.erase(std::unique(names.begin(), names.end()), names.end());
  SetItems(std::move(names));
  if (keep.empty()) return;
  for (int i = 0; i < Count(); ++i)
    if (items_[i] == keep) SetItemIndex(i);
}

void FileList::ChosenChanged(const std::u16string& before) {
  // Full names are compared, not indexes: a chosen file pushed from index 1 to 2 by a new one is
  // no change.
  if (FileName() != before) Fire(OnChange);
}

bool FileList::UserSelect(int index) {
  if (!CanAct() || index < 0 || index >= Count()) return false;
  OwnerForm().SetActiveControl(this);
  std::u16string before = FileName();
  SetItemIndex(index);
  ChosenChanged(before);
  return Fire(OnClick);
}

}  // namespace ui

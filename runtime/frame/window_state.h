// Window-state files C:\BX41LENV\BXZ\<name>: four CR LF lines (width,
// height, left, top) of a form's outer frame, checked against the desktop
// when read and clamped when written. Pure rules plus their file I/O; the
// form is seen only through its bounds.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace runtime {

inline constexpr std::u16string_view kWindowStateFolder = u"C:\\BX41LENV\\BXZ";

// Taken once from the desktop rectangle at start.
struct ScreenBounds {
  int32_t DesktopRight = 0;
  int32_t DesktopBottom = 0;
  int32_t RightLimit() const { return DesktopRight - 50; }
  int32_t BottomLimit() const { return DesktopBottom - 50; }
};
ScreenBounds ScreenBoundsOf(int32_t left, int32_t top, int32_t width, int32_t height);

struct FormBounds {
  int32_t left = 0, top = 0, width = 0, height = 0;
  bool operator==(const FormBounds&) const = default;
};

// The eight values and the flag a remembered form keeps. Saved left and top
// start at -1, which ApplyWindowState reads as "do not move".
struct WindowStateValues {
  int32_t SavedWidth = 0, SavedHeight = 0, SavedLeft = -1, SavedTop = -1;
  int32_t InitialWidth = 0, InitialHeight = 0, InitialLeft = 0, InitialTop = 0;
  bool InitialKept = false;
};

enum class WindowStateRead { kNoFile, kTooShort, kRead };

// ReadWindowState's rules on the lines of the file (null: no file). The
// form's starting bounds become the initial values whatever the file holds.
WindowStateRead ReadWindowStateLines(const std::vector<std::u16string>* lines, FormBounds form,
                                     ScreenBounds screen, WindowStateValues& values);

// The saved values a close writes: width and height lowered to the desktop,
// negative edges raised to 0.
void TakeClosingBounds(FormBounds form, ScreenBounds screen, WindowStateValues& values);

// The bounds the form gets; the first call keeps the form's initial bounds.
// `edgesAboveZeroOnly`: a saved 0 keeps the current edge (terminal settings).
FormBounds ApplyWindowState(FormBounds form, WindowStateValues& values, bool edgesAboveZeroOnly = false);

// The four lines as written, CR LF after each.
std::u16string WindowStateText(const WindowStateValues& values);

// C:\BX41LENV\BXZ\<file>
std::u16string WindowStatePath(std::u16string_view file);

// The file read by ReadWindowStateLines; an unreadable file counts as none.
WindowStateRead ReadWindowState(std::u16string_view file, FormBounds form, ScreenBounds screen,
                                WindowStateValues& values);

// WriteWindowState: 0 written; kWindowStateNotWritten when force is false
// and there is no file (a close never creates one); a negative fs code when
// the file cannot be written. `makeFolder` creates the folder first.
inline constexpr int kWindowStateNotWritten = 1;
int WriteWindowState(std::u16string_view file, bool force, bool makeFolder, FormBounds form,
                     ScreenBounds screen, WindowStateValues& values);

// Deletes those of the files that exist; the number deleted.
int DeleteWindowStates(std::span<const std::u16string_view> files);

}  // namespace runtime

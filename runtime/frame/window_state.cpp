/*
 * Carries a form's outer frame from one run to the next through a four-line file. Reading checks
 * the lines into WindowStateValues, applying turns those values into bounds, and closing refills
 * the same values from the form before they are written. Read before applying: the default saved
 * width and height are 0, and applying copies them unchecked.
 */
#include "runtime/frame/window_state.h"

#include "platform/fs/files.h"
#include "platform/text/c_number.h"
#include "platform/text/codec.h"
#include "platform/text/string_list.h"
#include "platform/text/search.h"

namespace runtime {
namespace {

int32_t InRangeOr(int32_t value, int32_t low, int32_t high, int32_t otherwise) {
  // A value outside the range is replaced, not clamped: on a desktop 1920 wide a stored width of
  // 2000 gives the form's own width, while 1920 itself passes.
  return value < low || value > high ? otherwise : value;
}

}  // namespace

ScreenBounds ScreenBoundsOf(int32_t left, int32_t top, int32_t width, int32_t height) {
  return {left + width, top + height};
}

WindowStateRead ReadWindowStateLines(const std::vector<std::u16string>* lines, FormBounds form,
                                     ScreenBounds screen, WindowStateValues& values) {
  // Set before the early returns, so without a usable file the form keeps its size. The saved
  // edges are left as they were, -1 in fresh values.
  values.SavedWidth = values.InitialWidth = form.width;
  values.SavedHeight = values.InitialHeight = form.height;
  values.InitialLeft = form.left;
  values.InitialTop = form.top;
  if (!lines) return WindowStateRead::kNoFile;
  if (lines->size() < 4) return WindowStateRead::kTooShort;
  const auto& l = *lines;
  values.SavedWidth = InRangeOr(text::ToIntC(l[0]), 500, screen.DesktopRight, form.width);
  values.SavedHeight = InRangeOr(text::ToIntC(l[1]), 100, screen.DesktopBottom, form.height);
  // With the desktop's right edge at 1920, a left edge passes up to 1870.
  values.SavedLeft = InRangeOr(text::ToIntC(l[2]), 0, screen.RightLimit(), form.left);
  values.SavedTop = InRangeOr(text::ToIntC(l[3]), 0, screen.BottomLimit(), form.top);
  return WindowStateRead::kRead;
}

void TakeClosingBounds(FormBounds form, ScreenBounds screen, WindowStateValues& values) {
  values.SavedWidth = form.width > screen.DesktopRight ? screen.DesktopRight : form.width;
  values.SavedHeight = form.height > screen.DesktopBottom ? screen.DesktopBottom : form.height;
  values.SavedLeft = form.left < 0 ? 0 : form.left;
  values.SavedTop = form.top < 0 ? 0 : form.top;
}

FormBounds ApplyWindowState(FormBounds form, WindowStateValues& values, bool edgesAboveZeroOnly) {
  // Later calls may see a form already moved, so only the first may store the bounds to go back
  // to.
  if (!values.InitialKept) {
    values.InitialWidth = form.width;
    values.InitialHeight = form.height;
    values.InitialLeft = form.left;
    values.InitialTop = form.top;
    values.InitialKept = true;
  }
  FormBounds out = form;
  out.width = values.SavedWidth;
  out.height = values.SavedHeight;
  if (edgesAboveZeroOnly) {
    if (values.SavedLeft > 0) out.left = values.SavedLeft;
    if (values.SavedTop > 0) out.top = values.SavedTop;
    return out;
  }
  // The current edge also goes into the values, so a later call puts the form back at this same
  // place.
  if (values.SavedLeft < 0) values.SavedLeft = form.left;
  else out.left = values.SavedLeft;
  if (values.SavedTop < 0) values.SavedTop = form.top;
  else out.top = values.SavedTop;
  return out;
}

std::u16string WindowStateText(const WindowStateValues& v) {
  std::u16string t;
  // The order must match the line numbers ReadWindowStateLines uses.
  for (int32_t n : {v.SavedWidth, v.SavedHeight, v.SavedLeft, v.SavedTop}) t += text::IntToText(n) + u"\r\n";
  return t;
}

std::u16string WindowStatePath(std::u16string_view file) {
  std::u16string p(kWindowStateFolder);
  p += u"\\";
  p += file;
  return p;
}

WindowStateRead ReadWindowState(std::u16string_view file, FormBounds form, ScreenBounds screen,
                                WindowStateValues& values) {
  text::StringList list;
  bool present = fs::FileExists(WindowStatePath(file)) &&
                 fs::LoadStringList(WindowStatePath(file), list) >= 0;
  return ReadWindowStateLines(present ? &list.Lines() : nullptr, form, screen, values);
}

int WriteWindowState(std::u16string_view file, bool force, bool makeFolder, FormBounds form,
                     ScreenBounds screen, WindowStateValues& values) {
  if (makeFolder && !fs::DirectoryExists(kWindowStateFolder)) fs::CreateDirectories(kWindowStateFolder);
  std::u16string path = WindowStatePath(file);
  // Tested before the bounds are taken, so a skipped write leaves the values untouched.
  if (!force && !fs::FileExists(path)) return kWindowStateNotWritten;
  TakeClosingBounds(form, screen, values);
  int rc = fs::WriteFile(path, text::ToCp932(WindowStateText(values)));
  // Any result of 0 or more becomes 0, so none can be mistaken for kWindowStateNotWritten, which
  // is 1.
  return rc < 0 ? rc : 0;
}

int DeleteWindowStates(std::span<const std::u16string_view> files) {
  int n = 0;
  for (std::u16string_view f : files) {
    // An empty name would give the path of the folder itself.
    if (f.empty()) continue;
    std::u16string path = WindowStatePath(f);
    if (fs::FileExists(path) && fs::DeleteFile(path) == fs::kOk) ++n;
  }
  return n;
}

}  // namespace runtime

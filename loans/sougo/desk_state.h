// What the loan desk holds for the life of its window: the mode and the ids
// of its command line, the settings values it read at start, the own school,
// the window's geometry and the borrowed-items list as last loaded. Owned by
// TMainForm; the logic units take it (or plain values), never a form.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "loans/sougo/borrowed_list.h"

namespace loans::sougo {

inline constexpr int kGridColumns = 20;
// The design's widths, but a thirteen-digit JAN, the heading 分類番号 and
// the borrower's id and text whole: columns 0 to 9 still fit the grid's
// 840 pixels, the borrower's are reached by scrolling as before.
inline constexpr std::array<int, kGridColumns> kDesignColumnWidths = {
    64, 73, 76, 96, 135, 52, 98, 64, 64, 64, 76, 140, 64, 64, 64, 64, 64, 64, 64, 64};

struct DeskState {
  int32_t mode = 0;  // 0 receive, 1 lend, 2 return
  std::u16string userId;
  std::u16string barcode;

  // Settings read at start.
  int32_t terminalNumber = 0;
  int32_t touch = 0;
  int32_t spreadsheetKind = 0;
  int32_t exclusiveMode = 0;
  int32_t lockWaitSeconds = 5;
  bool webOff = false;
  bool autoUpdateOff = false;
  bool manualLocal = false;

  std::u16string ownSchool;  // "<number>:<name>" as Lschool shows it
  int32_t ownSchoolNumber = 0;

  // Geometry: the size at creation (the shrink gesture's floor) and the
  // grid's design column widths.
  int createdWidth = 0;
  int createdHeight = 0;
  std::array<int, kGridColumns> columnWidths = kDesignColumnWidths;

  BorrowedList list;
};

struct WindowBox {
  int left = 0, top = 0, width = 0, height = 0;
  bool operator==(const WindowBox&) const = default;
};

// The semicircle gestures in integers: right grows width and height by
// x 12 div 10, left shrinks them by x 8 div 10 but not below the creation
// size; left and top move by half the change (integer halving).
WindowBox GrowWindow(WindowBox box);
WindowBox ShrinkWindow(WindowBox box, int createdWidth, int createdHeight);

}  // namespace loans::sougo

// Small value types of the form model: bounds, fonts, colours, modal results,
// message-box buttons and icons, keys and gestures. No view knows more.
#pragma once
#include <cstdint>
#include <string>

namespace ui {

struct Rect {
  int left = 0, top = 0, width = 0, height = 0;
  bool operator==(const Rect&) const = default;
};

// 0xRRGGBB; kDefaultColor lets the view choose.
using Color = uint32_t;
inline constexpr Color kDefaultColor = 0xFF000000u;
inline constexpr Color kBlack = 0x000000, kWhite = 0xFFFFFF, kRed = 0xFF0000,
                       kGreen = 0x008000, kBlue = 0x0000FF, kNavy = 0x000080,
                       kYellow = 0xFFFF00, kGray = 0x808080, kSilver = 0xC0C0C0,
                       kOlive = 0x808000, kBtnFace = 0xF0F0F0;

struct Font {
  std::u16string name = u"Noto Sans CJK JP";
  int size = 9;  // points
  Color color = kBlack;
  bool bold = false;
  bool underline = false;
  bool operator==(const Font&) const = default;
};

// A form's modal result; any other positive number is the program's own.
enum ModalResult : int {
  kMrNone = 0, kMrOk = 1, kMrCancel = 2, kMrAbort = 3, kMrRetry = 4,
  kMrIgnore = 5, kMrYes = 6, kMrNo = 7, kMrClose = 8,
};
// "OK", "Cancel", ... or the decimal number for the program's own results.
std::u16string ModalResultName(int result);

enum class Buttons { kOk, kOkCancel, kYesNo, kYesNoCancel, kAbortRetryIgnore, kRetryCancel };
enum class Icon { kNone, kStop, kQuestion, kWarning, kInformation };
// A message box's answer; the values are the modal results of the same name.
enum class Answer { kOk = 1, kCancel = 2, kAbort = 3, kRetry = 4, kIgnore = 5, kYes = 6, kNo = 7 };

std::u16string ButtonsName(Buttons b);   // "OK", "OKCancel", "YesNo", ...
std::u16string IconName(Icon i);         // "none", "stop", "question", ...
std::u16string AnswerName(Answer a);     // "OK", "Cancel", "Yes", ...
// "OK" / "ok" ... to an answer; false for an unknown word.
bool ParseAnswer(std::u16string_view word, Answer& answer);
// Whether the box offers the answer at all.
bool Offers(Buttons b, Answer a);
// The answer of the box's button number `index` (0-based), clamped.
Answer NthButton(Buttons b, int index);
int ButtonCount(Buttons b);

enum class Cursor { kDefault, kHourGlass };

// Key codes of key-down events: the platform's virtual-key numbers.
inline constexpr int kKeyBack = 8, kKeyTab = 9, kKeyEnter = 13, kKeyShift = 16, kKeyControl = 17,
                     kKeyMenu = 18, kKeyEscape = 27, kKeySpace = 32, kKeyPageUp = 33, kKeyPageDown = 34,
                     kKeyEnd = 35, kKeyHome = 36, kKeyLeft = 37, kKeyUp = 38, kKeyRight = 39, kKeyDown = 40,
                     kKeyInsert = 45, kKeyDelete = 46, kKeyF1 = 0x70;
// The keys held with a key, as the platform adds them to a menu shortcut
// (shortcut = virtual key | shift state).
inline constexpr int kShiftKey = 0x2000, kCtrlKey = 0x4000, kAltKey = 0x8000;

// The platform's standard gesture identifiers.
enum GestureId : int {
  kGestureLeft = 1, kGestureRight = 2, kGestureUp = 3, kGestureDown = 4,
  kGestureCheck = 24, kGestureSemiCircleLeft = 29, kGestureSemiCircleRight = 30,
  kGestureChevronDown = 32,
};

enum class MouseButton { kLeft, kRight, kMiddle };

}  // namespace ui

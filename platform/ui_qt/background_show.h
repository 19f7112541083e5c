// A window the program brings back on its own (a timer, a waited child's
// end) while another program is in front leaves the keyboard where it is:
// the window comes back at its normal size below the windows in front and
// asks for attention (the window manager's demand-attention state), as a
// program in the background is treated on the system the suite comes
// from. A return the person asks for (the task bar, the program's own
// buttons) activates the window as before. Nothing here fails: a window
// system that ignores a hint leaves the window as Qt shows it.
#pragma once
#include <functional>

class QWidget;

namespace ui_qt {

// True when none of the program's windows has the keyboard: another
// program is in front.
bool AnotherProgramInFront();

// Restores the minimised top-level `window` to its normal size without
// taking the keyboard. Until the window system has shown it again the
// window refuses the focus (WM_HINTS input), then it takes the focus as any
// window does and is marked as wanting attention until it is activated;
// `shown` runs then: an activation from that moment is the person's.
void RestoreWithoutFocus(QWidget& window, std::function<void()> shown = {});

// Whether the window came back by RestoreWithoutFocus and has not been
// activated since: a control the program focuses meanwhile takes the
// keyboard only once the person comes to the window.
bool ShownWithoutFocus(const QWidget& window);

}  // namespace ui_qt

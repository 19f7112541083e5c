#include "platform/ui_qt/background_show.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <utility>

namespace ui_qt {

namespace {

// The name of the helper a window holds while it waits to be activated.
constexpr const char* kWaiting = "bx41-shown-without-focus";
// Bound of the wait for the window system to show the window again; past
// it the window takes the focus again even unshown.
constexpr int kMapWaitMs = 2000;

// Lives on the window from the restore until the window is activated.
class Waiting : public QObject {
 public:
  explicit Waiting(QWidget& window) : QObject(&window), window_(window) {
    setObjectName(QString::fromLatin1(kWaiting));
    window_.installEventFilter(this);
    if (QWindow* handle = window_.windowHandle()) handle->installEventFilter(this);
    mapWait_.setSingleShot(true);
    QObject::connect(&mapWait_, &QTimer::timeout, this, [this] { Shown(); });
  }
  // Before each restore (the window may go back to its icon and come back
  // again before the person comes to it).
  void Arm(std::function<void()> shown) {
    shown_ = false;
    onShown_ = std::move(shown);
    if (QWindow* handle = window_.windowHandle()) handle->setFlag(Qt::WindowDoesNotAcceptFocus, true);
    mapWait_.start(kMapWaitMs);
  }

  bool eventFilter(QObject* obj, QEvent* e) override {
    QWindow* handle = window_.windowHandle();
    // The window manager has handled the map by the time the window is
    // exposed: the hint can go, from the loop (not inside the event).
    if (e->type() == QEvent::Expose && obj == handle && handle->isExposed() && !shown_)
      QTimer::singleShot(0, this, [this] { Shown(); });
    if (e->type() == QEvent::WindowActivate && obj == &window_) QTimer::singleShot(0, this, [this] { Done(); });
    return false;
  }

 private:
  void Shown() {
    if (shown_) return;
    shown_ = true;
    mapWait_.stop();
    if (QWindow* handle = window_.windowHandle())
      handle->setFlag(Qt::WindowDoesNotAcceptFocus, window_.windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    // The task bar entry asks for the person; activation clears it.
    if (!window_.isActiveWindow()) QApplication::alert(&window_);
    if (auto shown = std::exchange(onShown_, nullptr)) shown();
  }
  void Done() {
    Shown();
    window_.removeEventFilter(this);
    if (QWindow* handle = window_.windowHandle()) handle->removeEventFilter(this);
    deleteLater();
    setObjectName(QString());
  }

  QWidget& window_;
  QTimer mapWait_;
  bool shown_ = false;
  std::function<void()> onShown_;
};

Waiting* WaitingOf(const QWidget& window) {
  return dynamic_cast<Waiting*>(window.findChild<QObject*>(QString::fromLatin1(kWaiting), Qt::FindDirectChildrenOnly));
}

}  // namespace

bool AnotherProgramInFront() { return QGuiApplication::applicationState() != Qt::ApplicationActive; }

void RestoreWithoutFocus(QWidget& window, std::function<void()> shown) {
  Waiting* waiting = WaitingOf(window);
  if (!waiting) waiting = new Waiting(window);
  waiting->Arm(std::move(shown));
  window.showNormal();
  // Below the windows the person is using, not over them.
  window.lower();
}

bool ShownWithoutFocus(const QWidget& window) { return WaitingOf(window) != nullptr; }

}  // namespace ui_qt

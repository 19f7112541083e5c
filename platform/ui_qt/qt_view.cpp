// The Qt view: one widget per control at its bounds, kept in step with the
// model through the observers, and a person's actions passed to the model's
// User... calls, so events follow the model's rules. Grids are a table
// model over the grid's cells. Window activation by Qt is filtered to the
// model's rule: only the return from another program counts.
#include "platform/ui_qt/run_program.h"

#include <QAbstractItemView>
#include <QAbstractTableModel>
#include <QApplication>
#include <QCalendarWidget>
#include <QDateTime>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QFileDialog>
#include <QFont>
#include <QFrame>
#include <QGestureEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QFontMetrics>
#include <QSpacerItem>
#include <QHeaderView>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPen>
#include <QPlainTextEdit>
#include <QPolygon>
#include <QProxyStyle>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSocketNotifier>
#include <QSwipeGesture>
#include <QTabBar>
#include <QTableView>
#include <QTextBrowser>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QWindow>

#include <deque>
#include <utility>
#include <functional>
#include <map>
#include <set>
#include <optional>
#include <memory>

#include "platform/proc/close_request.h"
#include "platform/proc/clock.h"
#include "platform/text/unicode.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/file_controls.h"
#include "platform/ui/gesture.h"
#include "platform/ui/grid.h"
#include "platform/ui/menu.h"
#include "platform/ui/resize_kit.h"
#include "platform/ui/script.h"
#include "platform/ui_qt/background_show.h"
#include "platform/ui_qt/system_dialogs.h"
#include "platform/ui_qt/views/control_view.h"

namespace ui_qt {
namespace {

class QtBackend;

// The platform's style, drawing a password edit's mask as the model's
// character and at once.
class SuiteStyle : public QProxyStyle {
 public:
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* ret) const override {
    if (hint == SH_LineEdit_PasswordCharacter && widget) {
      QVariant c = widget->property(kPasswordCharProperty);
      if (c.isValid()) return c.toChar().unicode();
    }
    if (hint == SH_LineEdit_PasswordMaskDelay) return 0;
    return QProxyStyle::styleHint(hint, option, widget, ret);
  }
  // Every menu bar makes its overflow button at once; a drawn chevron
  // spares each start the image plugins a picture file would load.
  QIcon standardIcon(StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const override {
    if (icon != SP_ToolBarHorizontalExtensionButton) return QProxyStyle::standardIcon(icon, option, widget);
    QPixmap chevron(16, 16);
    chevron.fill(Qt::transparent);
    QPainter painter(&chevron);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x40, 0x40, 0x40), 1.5));
    for (int x : {3, 8}) painter.drawPolyline(QPolygon({QPoint(x, 4), QPoint(x + 4, 8), QPoint(x, 12)}));
    painter.end();
    return QIcon(chevron);
  }
};

// An item view lays out what its model told it later, from the loop; a
// repaint inside a handler needs it at once.
struct DelayedLayout : QAbstractItemView {
  static void RunNow(QAbstractItemView* view) {
    void (QAbstractItemView::*run)() = &DelayedLayout::executeDelayedItemsLayout;
    (view->*run)();
  }
};

class FormView : public QWidget, public ui::FormObserver {
 public:
  FormView(QtBackend& backend, ui::Form& form);
  ~FormView() override { form.SetObserver(nullptr); }
  void FormChanged(ui::Form&, ui::Aspect aspect) override { Sync(aspect); }
  void MenuChanged(ui::Form&, ui::MenuItem&) override { BuildMenu(); }
  void Sync(ui::Aspect aspect);
  // A handler's repaint of the form: the whole window drawn and on the
  // screen before the handler goes on (a window just shown waits, bounded,
  // for the window system to map it; no input is taken meanwhile).
  void PaintNow();
  void BuildMenu();
  void AddMenuItems(QMenu* menu, ui::MenuItem& item);
  QWidget* Build(ui::Control& c, QWidget* parent);

  // Qt's bar may need more than the model's 20 pixels for the CJK font.
  int MenuHeight() const { return menuBar ? std::max(ui::kMenuBarHeight, menuBar->sizeHint().height()) : 0; }
  void closeEvent(QCloseEvent* e) override;
  // The window manager's close request, for the model once no handler sleeps.
  void RequestClose();
  bool event(QEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void changeEvent(QEvent* e) override;
  // The window's exposes, for PaintNow.
  bool eventFilter(QObject* obj, QEvent* e) override;
  // Keys while no control of the form has the focus go to the form.
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;
  ControlView* ViewOf(ui::Control* c) {
    auto it = views.find(c);
    return it == views.end() ? nullptr : it->second.get();
  }

  QtBackend& backend;
  ui::Form& form;
  QMenuBar* menuBar = nullptr;
  QWidget* content = nullptr;
  QTimer resizeEnd;
  std::map<ui::Control*, std::unique_ptr<ControlView>> views;
  bool syncing = false;
  bool minimisedNow = false;  // by the program, with no event handled since
  // The window states the program asked for that the window system has not
  // reported back yet: its report of one is no change of the person's (a
  // window minimised and restored around a waited child is reported as
  // minimised, then normal, after both). Forgotten after kEchoMs.
  void AskedFor(Qt::WindowStates s);
  bool Echo(Qt::WindowStates s);
  std::deque<std::pair<int, qint64>> asked;
  bool echoing = false;
  static constexpr qint64 kEchoMs = 5000;
  // Minimised since the window system last showed the window: what is
  // drawn reaches the screen only after its next expose.
  bool awaitingExpose = false;
  static constexpr int kMapWaitMs = 1500, kHeldCloseMs = 50;
};

// What a mouse or touch event on a widget of ours belongs to: a control
// (and its form), or the form itself; neither for other windows.
struct Target {
  ui::Control* control = nullptr;
  ui::Form* form = nullptr;
};

Target TargetOf(QObject* obj) {
  for (QWidget* w = qobject_cast<QWidget*>(obj); w; w = w->parentWidget()) {
    QVariant v = w->property(kControlProperty);
    if (v.isValid()) {
      auto* c = static_cast<ui::Control*>(v.value<void*>());
      return {c, &c->OwnerForm()};
    }
    if (auto* fv = dynamic_cast<FormView*>(w)) return {nullptr, &fv->form};
    if (w->isWindow()) break;
  }
  return {};
}

// Whether a right click there pops up one of the model's menus.
bool HasPopup(const Target& t) {
  for (ui::Control* c = t.control; c; c = c->Parent()->AsControl())
    if (c->GetPopupMenu() && c->GetPopupMenu()->AutoPopup()) return true;
  return t.form && t.form->GetPopupMenu() && t.form->GetPopupMenu()->AutoPopup();
}

// Later, from the loop: a handler may rebuild the very widgets of the event.
void DeliverGesture(Target t, int id) {
  QTimer::singleShot(0, [t, id] {
    if (t.control) t.control->UserGesture(id);
    else if (t.form) t.form->UserGesture(id);
  });
}

// Strokes with the right mouse button held: a stroke that draws a standard
// gesture goes to the control under its start (then the form, by the
// model's rule); a plain right click pops up the model's menu there.
class StrokeFilter : public QObject {
 public:
  bool eventFilter(QObject* obj, QEvent* e) override {
    switch (e->type()) {
      case QEvent::MouseButtonPress: {
        auto* m = static_cast<QMouseEvent*>(e);
        // A press travels up to the parents when a child ignores it.
        if (m->button() != Qt::RightButton || e == lastPress_) return false;
        Target t = TargetOf(obj);
        if (!t.form) return false;
        lastPress_ = e;
        target_ = t;
        stroke_.clear();
        Add(m);
        tracking_ = true;
        return false;
      }
      case QEvent::MouseMove: {
        auto* m = static_cast<QMouseEvent*>(e);
        if (tracking_ && (m->buttons() & Qt::RightButton)) Add(m);
        return false;
      }
      case QEvent::MouseButtonRelease: {
        auto* m = static_cast<QMouseEvent*>(e);
        if (!tracking_ || m->button() != Qt::RightButton) return false;
        tracking_ = false;
        lastPress_ = nullptr;
        Add(m);
        int id = ui::RecognizeGesture(stroke_);
        if (id) {
          DeliverGesture(target_, id);
          return true;
        }
        Target t = target_;
        QPoint at = m->globalPosition().toPoint();
        QTimer::singleShot(0, [t, at] {
          if (t.control) t.control->UserContextMenu(at.x(), at.y());
          else if (t.form) t.form->UserContextMenu(at.x(), at.y());
        });
        return HasPopup(t);
      }
      case QEvent::ContextMenu: {
        Target t = TargetOf(obj);
        if (!t.form) return false;
        if (HasPopup(t)) return true;  // ours pops up at the release
        // Text fields keep their own editing menu; nothing else has one.
        using K = ui::Control::Kind;
        auto kind = t.control ? t.control->GetKind() : K::kPanel;
        return kind != K::kEdit && kind != K::kMemo && kind != K::kComboBox;
      }
      default: return false;
    }
  }

 private:
  void Add(QMouseEvent* m) {
    QPoint p = m->globalPosition().toPoint();
    stroke_.push_back({p.x(), p.y()});
  }
  bool tracking_ = false;
  const QEvent* lastPress_ = nullptr;
  Target target_;
  std::vector<ui::StrokePoint> stroke_;
};

// The program's sleeps in the Qt view (a notice held for two seconds, a
// lock polled once a second): the window system's exposes are still drawn,
// so a window brought back from its icon meanwhile shows itself, not a
// black frame (Qt's own timers run: they draw); no input is taken, no
// timer of the program fires (the backend holds their ticks until the
// sleep is over) and no close request reaches the model.
class PaintingClock : public proc::Clock {
 public:
  PaintingClock(proc::Clock& inner, std::function<void(int)> holding) : inner_(inner), holding_(std::move(holding)) {}
  text::DateTime Now() override { return inner_.Now(); }
  int64_t MonotonicMs() override { return inner_.MonotonicMs(); }
  void SleepMs(int64_t ms) override {
    if (!qApp || QThread::currentThread() != qApp->thread()) return inner_.SleepMs(ms);
    holding_(1);
    const int64_t until = inner_.MonotonicMs() + ms;
    for (int64_t left = ms; left > 0; left = until - inner_.MonotonicMs()) {
      QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
      inner_.SleepMs(std::min<int64_t>(left, kStepMs));
    }
    holding_(-1);
  }

 private:
  static constexpr int64_t kStepMs = 20;
  proc::Clock& inner_;
  std::function<void(int)> holding_;
};

class QtBackend : public ui::Backend {
 public:
  QtBackend(int& argc, char** argv) {
    if (!QApplication::instance()) {
      owned_ = std::make_unique<QApplication>(argc, argv);
    }
    InstallJapanese();
    filter_ = std::make_unique<StrokeFilter>();
    qApp->installEventFilter(filter_.get());
    if (!dynamic_cast<SuiteStyle*>(QApplication::style())) QApplication::setStyle(new SuiteStyle);
    // The design font: 9 points at 96 dots per inch.
    QFont font(QStringLiteral("Noto Sans CJK JP"));
    font.setPixelSize(12);
    QApplication::setFont(font);
    // Focus a person moves (a click, Tab) is the model's focus too.
    QObject::connect(qApp, &QApplication::focusChanged, filter_.get(), [](QWidget*, QWidget* now) {
      ui::Control* c = now ? ControlOf(now) : nullptr;
      if (!c || !c->AcceptsFocus() || c->OwnerForm().ActiveControl() == c || !c->Showing()) return;
      c->OwnerForm().SetActiveControl(c);
    });
    QObject::connect(qApp, &QGuiApplication::applicationStateChanged, [this](Qt::ApplicationState s) {
      // Coming back from another program; our own message boxes never
      // leave the application, so they do not count, nor does the focus
      // the window manager gives a window the program itself brought back.
      if (s == Qt::ApplicationActive && wasInactive_ && app_) {
        if (ownRestore_->isActive()) ownRestore_->stop();
        else PersonReturns(*focusReturn_, *restoreReturn_);
      }
      wasInactive_ = s != Qt::ApplicationActive;
    });
    for (auto* t : {&ownRestore_, &focusReturn_, &restoreReturn_}) {
      *t = std::make_unique<QTimer>();
      (*t)->setSingleShot(true);
      (*t)->setInterval(kOwnRestoreMs);
    }
    WatchCloseRequest();
    // A test's clock stays as the test set it.
    if (!dynamic_cast<proc::FakeClock*>(&proc::TheClock())) {
      clock_ = std::make_shared<PaintingClock>(proc::TheClock(), [this](int d) { Hold(d); });
      proc::SetClock(clock_);
    }
  }
  // SIGTERM or SIGHUP wakes the loop (a pipe the signal handler writes): a
  // dialog up then is closed as cancelled, and the model runs the close.
  void WatchCloseRequest() {
    proc::WatchCloseRequests();
    if (proc::CloseRequestFd() < 0) return;
    closeRequest_ = std::make_unique<QSocketNotifier>(proc::CloseRequestFd(), QSocketNotifier::Read);
    QObject::connect(closeRequest_.get(), &QSocketNotifier::activated, [this] {
      proc::DrainCloseRequests();
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) d->reject();
      if (app_) app_->PollSystemClose();
    });
  }
  // True while the program sleeps inside a handler.
  bool Holding() const { return holding_ > 0; }
  // Timer ticks wait while the program sleeps; each held one comes once after.
  void Hold(int delta) {
    holding_ += delta;
    if (holding_ > 0) return;
    std::set<ui::Timer*> due;
    due.swap(heldTicks_);
    for (ui::Timer* t : due)
      QTimer::singleShot(0, filter_.get(), [this, t] {
        if (timers_.count(t)) t->Tick();
      });
  }
  // A handler restored a minimised window while the person works in
  // another program. On Windows a program in the background takes no
  // focus, so no activation follows; an X window manager focuses the
  // window it maps again, which is not the person returning. Kept a few
  // seconds only, so a later return of the person's counts.
  void OwnRestore() {
    if (QGuiApplication::applicationState() != Qt::ApplicationActive) ownRestore_->start(kOwnRestoreMs);
  }
  // Such a window came back without the focus: a focus from moments after
  // is the person's (one a window manager gives it anyway comes at once).
  void OwnRestoreShown() {
    if (ownRestore_->isActive()) ownRestore_->start(kShownRestoreMs);
  }
  // The person brought the minimised window back (its task-bar entry): on
  // Windows that activates it. The focus an X window manager gives the
  // window comes before or after the restore, or not at all when the icon
  // was left within moments (Qt never took the application as inactive):
  // a restore and the focus that comes with it are one return.
  void PersonRestored() {
    QTimer::singleShot(0, filter_.get(), [this] { PersonReturns(*restoreReturn_, *focusReturn_); });
  }
  // One return of the person's, unless it is the other half of the last one;
  // not while the program sleeps inside a handler (after it).
  void PersonReturns(QTimer& mine, QTimer& other) {
    if (other.isActive()) {
      other.stop();
      return;
    }
    mine.start();
    DeliverReturn();
  }
  void DeliverReturn() {
    if (Holding()) {
      QTimer::singleShot(kHeldReturnMs, filter_.get(), [this] { DeliverReturn(); });
      return;
    }
    if (app_ && !app_->Terminated()) app_->UserReturns();
  }
  ~QtBackend() override {
    if (clock_ && &proc::TheClock() == clock_.get()) proc::SetClock(nullptr);
    Detach();
  }
  void Detach() override {
    forms_.clear();
    timers_.clear();
  }

  FormView& ViewOf(ui::Form& form) {
    auto& v = forms_[&form];
    if (!v) v = std::make_unique<FormView>(*this, form);
    return *v;
  }

  void Run() override {
    ScheduleStep();
    if (!app_->Terminated()) QApplication::exec();
  }
  // exit(), not quit(): quit() first asks every window to close, and ours
  // leave that to the model, so the loop would go on without a window.
  void Quit() override {
    for (QEventLoop* l : loops_) l->quit();
    QCoreApplication::exit(0);
  }
  void ProcessMessages() override { QCoreApplication::processEvents(); }
  // Each round runs the loop until a marker queued behind everything so far
  // has run; what those events queue in turn runs in the next round. The
  // passes are bounded (none of them waits), so nothing can hang here.
  void RunPending() override {
    for (int round = 0; round < 4; ++round) {
      QObject marker;
      bool reached = false;
      QTimer::singleShot(0, &marker, [&reached] { reached = true; });
      for (int pass = 0; pass < 10000 && !reached && !app_->Terminated(); ++pass)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
  }

  // The shown window a new window of the program lies over, for the
  // window manager to keep it above (WM_TRANSIENT_FOR): the active form,
  // else the main form; none over a window that is not on the screen.
  FormView* OwnerOf(const ui::Form* form) {
    ui::Form* main = app_->MainForm();
    if (!main || form == main) return nullptr;
    for (ui::Form* owner : {app_->ModalForm(), app_->ActiveForm(), main}) {
      if (!owner || owner == form || !owner->Visible() || owner->State() == ui::WindowState::kMinimized) continue;
      auto it = forms_.find(owner);
      if (it == forms_.end() || !it->second->isVisible() || it->second->isMinimized()) continue;
      return it->second.get();
    }
    return nullptr;
  }
  // The window a message box or a system dialog lies over.
  QWidget* DialogOwner() { return OwnerOf(nullptr); }

  void FormShown(ui::Form& form) override {
    FormView& v = ViewOf(form);
    // A form over another is that window's dialog; changed only while the
    // window is hidden (a new type makes a new window).
    FormView* owner = OwnerOf(&form);
    const Qt::WindowFlags flags = owner ? Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                              Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint
                                        : Qt::WindowFlags(Qt::Window);
    if (v.windowFlags() != flags) v.setWindowFlags(flags);
    v.winId();
    if (QWindow* w = v.windowHandle()) {
      w->setTransientParent(owner ? owner->windowHandle() : nullptr);
      w->installEventFilter(&v);
    }
    v.Sync(ui::Aspect::kAll);
    // The modality takes effect only at a showing, so it is set before.
    v.setWindowModality(form.Modal() ? Qt::ApplicationModal : Qt::NonModal);
    if (form.State() == ui::WindowState::kMinimized) {
      v.AskedFor(Qt::WindowMinimized);
      v.showMinimized();
    } else {
      v.show();
    }
    // The control the program chose before the showing takes the keyboard.
    if (ui::Control* c = form.ActiveControl())
      if (ControlView* cv = v.ViewOf(c)) cv->Changed(*c, ui::Aspect::kFocus);
  }
  void FormHidden(ui::Form& form) override {
    auto it = forms_.find(&form);
    if (it != forms_.end()) it->second->hide();
  }

  void RunModal(ui::Form& form) override {
    ScheduleStep();
    QEventLoop loop;
    loops_.push_back(&loop);
    while (!form.CheckModalEnd() && !app_->Terminated()) loop.exec();
    loops_.pop_back();
  }
  void ModalResultSet(ui::Form&) override {
    if (!loops_.empty()) loops_.back()->quit();
  }

  ui::Answer AskMessage(const ui::MessageRecord& m) override {
    if (ui::ScriptRunner* script = app_->Script()) {
      ui::Answer a;
      if (script->TakeAnswer(a)) return a;
      return ui::NthButton(m.buttons, m.defaultButton);
    }
    QMessageBox box(DialogOwner());
    box.setWindowTitle(Q(m.caption));
    box.setText(Q(m.text));
    switch (m.icon) {
      case ui::Icon::kStop: box.setIcon(QMessageBox::Critical); break;
      case ui::Icon::kQuestion: box.setIcon(QMessageBox::Question); break;
      case ui::Icon::kWarning: box.setIcon(QMessageBox::Warning); break;
      case ui::Icon::kInformation: box.setIcon(QMessageBox::Information); break;
      case ui::Icon::kNone: break;
    }
    static const std::map<ui::Answer, const char16_t*> kTexts = {
        {ui::Answer::kOk, u"OK"},     {ui::Answer::kCancel, u"キャンセル"}, {ui::Answer::kYes, u"はい"},
        {ui::Answer::kNo, u"いいえ"}, {ui::Answer::kAbort, u"中止"},       {ui::Answer::kRetry, u"再試行"},
        {ui::Answer::kIgnore, u"無視"},
    };
    std::map<QAbstractButton*, ui::Answer> answers;
    for (int i = 0; i < ui::ButtonCount(m.buttons); ++i) {
      ui::Answer a = ui::NthButton(m.buttons, i);
      QPushButton* b = box.addButton(Q(kTexts.at(a)), QMessageBox::AcceptRole);
      answers[b] = a;
      if (i == m.defaultButton) box.setDefaultButton(b);
      if (a == ui::Answer::kCancel || (a == ui::Answer::kNo && m.buttons == ui::Buttons::kYesNo) ||
          (a == ui::Answer::kOk && m.buttons == ui::Buttons::kOk))
        box.setEscapeButton(b);
    }
    // The caption shown whole: the box as wide as its title needs, beside
    // the frame's buttons.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
      QFont title = QApplication::font();
      title.setPointSize(11);
      int need = QFontMetrics(title).horizontalAdvance(box.windowTitle()) + 140;
      grid->addItem(new QSpacerItem(need, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                    grid->columnCount());
    }
    box.exec();
    auto it = answers.find(box.clickedButton());
    return it != answers.end() ? it->second : ui::NthButton(m.buttons, m.defaultButton);
  }

  void CursorChanged(ui::Cursor c) override {
    if (c == ui::Cursor::kHourGlass) QApplication::setOverrideCursor(Qt::WaitCursor);
    else
      while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
  }

  ui::Rect WorkArea() const override {
    QScreen* s = QGuiApplication::primaryScreen();
    if (!s) return {0, 0, 1920, 1040};
    QRect r = s->availableGeometry();
    return {r.x(), r.y(), r.width(), r.height()};
  }
  ui::Rect DesktopRect() const override {
    QScreen* s = QGuiApplication::primaryScreen();
    if (!s) return Backend::DesktopRect();
    QRect r = s->geometry();
    return {r.x(), r.y(), r.width(), r.height()};
  }

  void TimerChanged(ui::Timer& t) override {
    auto& q = timers_[&t];
    if (!q) {
      q = std::make_unique<QTimer>();
      QObject::connect(q.get(), &QTimer::timeout, [this, &t] {
        if (holding_ > 0) heldTicks_.insert(&t);
        else t.Tick();
      });
    }
    if (t.Enabled() && t.Interval() > 0) q->start(t.Interval());
    else q->stop();
  }
  void TimerGone(ui::Timer& t) override {
    timers_.erase(&t);
    heldTicks_.erase(&t);
  }

  void ShowPopup(ui::PopupMenu& menu, int x, int y) override {
    ui::Form* form = menu.Root().OwnerForm();
    if (!form) return;
    FormView& v = ViewOf(*form);
    auto* m = new QMenu(&v);
    m->setObjectName(Q(menu.Name()));
    m->setAttribute(Qt::WA_DeleteOnClose);
    v.AddMenuItems(m, menu.Root());
    m->popup(QPoint(x, y));
  }

  bool RunFileDialog(ui::FileDialog& d) override {
    // A scripted run never waits for a person: the script answers.
    if (ui::ScriptRunner* script = app_->Script()) {
      std::u16string name;
      if (!script->TakeFileName(name) || name.empty()) return false;
      d.SetFileName(d.GetMode() == ui::FileDialog::Mode::kSave ? d.WithDefaultExt(name) : name);
      return true;
    }
    return RunDriveFileDialog(d, app_->Title(), DialogOwner());
  }
  bool RunColorDialog(ui::ColorDialog& d) override {
    if (ui::ScriptRunner* script = app_->Script()) {
      std::optional<ui::Color> chosen;
      if (!script->TakeColor(chosen) || !chosen) return false;
      d.SetColor(*chosen);
      return true;
    }
    QColor c = QColorDialog::getColor(ColorOf(d.GetColor()), DialogOwner());
    if (!c.isValid()) return false;
    d.SetColor((static_cast<ui::Color>(c.red()) << 16) | (c.green() << 8) | c.blue());
    return true;
  }

  // The picture of the window as a person sees it: a title bar with the
  // form's caption over the client area. Offscreen and under most window
  // managers a grab holds the client area alone.
  int Screenshot(ui::Form& form, std::u16string_view file) override {
    FormView& v = ViewOf(form);
    QCoreApplication::processEvents();
    QPixmap client = v.grab();
    constexpr int kTitleHeight = 30;
    QImage shot(client.width(), client.height() + kTitleHeight, QImage::Format_RGB32);
    shot.fill(QColor(0xF0, 0xF0, 0xF0));
    QPainter painter(&shot);
    painter.fillRect(0, 0, shot.width(), kTitleHeight, QColor(0x2B, 0x57, 0x9A));
    QFont font = QApplication::font();
    font.setPointSize(11);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(10, 0, shot.width() - 20, kTitleHeight),
                     Qt::AlignVCenter | Qt::AlignLeft, Q(form.Caption()));
    painter.drawPixmap(0, kTitleHeight, client);
    painter.end();
    return shot.save(Q(file), "PNG") ? 0 : -1;
  }

  // A script's action through the widgets; a control a person could not
  // reach is the model's refusal.
  std::optional<bool> Perform(const ui::ControlAction& a) override {
    ui::Control& c = *a.control;
    if (!c.Showing() || !c.EffectivelyEnabled()) return false;
    auto it = forms_.find(&c.OwnerForm());
    if (it == forms_.end() || !it->second->isVisible()) return std::nullopt;
    ControlView* v = it->second->ViewOf(&c);
    return v ? v->Perform(a) : std::nullopt;
  }

  // A handler's wait for its jobs: as the program's sleeps, the window
  // system's exposes are drawn, input, timer ticks and close requests wait.
  void ServiceUntil(const std::function<bool()>& done) override {
    Hold(1);
    while (!done()) {
      QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
      if (app_) app_->PollSystemClose();
      QThread::msleep(kServiceStepMs);
    }
    Hold(-1);
  }

  void Sleep(int ms) override {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
  }

  // The script runs whenever the program waits for the user.
  void ScheduleStep() {
    if (!app_->Script() || stepPending_) return;
    stepPending_ = true;
    QTimer::singleShot(0, [this] { StepScript(); });
  }
  void StepScript() {
    stepPending_ = false;
    if (app_->Terminated()) return;
    // A modal form whose result is set closes first (its loop ends after
    // this round); so does a click the widgets still deliver.
    ui::Form* closing = app_->ModalForm();
    if (!app_->Idle() || (closing && closing->GetModalResult() != ui::kMrNone)) {
      stepPending_ = true;
      QTimer::singleShot(10, [this] { StepScript(); });
      return;
    }
    app_->FireDueActivation();
    if (app_->Script()->Step()) {
      ScheduleStep();
      return;
    }
    // The script ran out: close as by the close box, and end regardless.
    if (ui::Form* modal = app_->ModalForm()) {
      modal->Close();
      if (!modal->CheckModalEnd()) modal->ForceModalEnd(ui::kMrCancel);
      ModalResultSet(*modal);
      ScheduleStep();
      return;
    }
    if (ui::Form* main = app_->MainForm()) main->UserClose();
    if (!app_->Terminated()) app_->Terminate(app_->ExitCode());
  }

 private:
  std::unique_ptr<QApplication> owned_;
  std::unique_ptr<StrokeFilter> filter_;  // goes before the application
  std::map<ui::Form*, std::unique_ptr<FormView>> forms_;
  std::map<ui::Timer*, std::unique_ptr<QTimer>> timers_;
  std::vector<QEventLoop*> loops_;
  bool stepPending_ = false, wasInactive_ = false;
  static constexpr int kOwnRestoreMs = 3000, kShownRestoreMs = 500, kHeldReturnMs = 50, kServiceStepMs = 10;
  std::unique_ptr<QTimer> ownRestore_;
  // A return of the person's by the focus, by a restore: its other half,
  // if it comes within moments, is no second return.
  std::unique_ptr<QTimer> focusReturn_, restoreReturn_;
  std::unique_ptr<QSocketNotifier> closeRequest_;
  std::shared_ptr<PaintingClock> clock_;
  int holding_ = 0;
  std::set<ui::Timer*> heldTicks_;
};

// FormView

FormView::FormView(QtBackend& b, ui::Form& f) : QWidget(nullptr, Qt::Window), backend(b), form(f) {
  form.SetObserver(this);
  setObjectName(Q(form.ClassName()));
  grabGesture(Qt::SwipeGesture);
  content = new QWidget(this);
  resizeEnd.setSingleShot(true);
  resizeEnd.setInterval(200);
  connect(&resizeEnd, &QTimer::timeout, this, [this] {
    if (form.Rescaler() && form.Rescaler()->Enabled()) form.Rescaler()->Rescale();
  });
  BuildMenu();
  for (ui::Control* c : form.Children()) Build(*c, content);
  Sync(ui::Aspect::kAll);
}

void FormView::BuildMenu() {
  ui::MainMenu* m = form.Menu();
  if (!m) return;
  if (!menuBar) menuBar = new QMenuBar(this);
  menuBar->clear();
  for (auto& item : m->Items()) {
    if (!item->Visible()) continue;
    if (item->Items().empty()) {
      QAction* a = menuBar->addAction(Q(item->Caption()));
      a->setEnabled(item->Enabled());
      ui::MenuItem* raw = item.get();
      connect(a, &QAction::triggered, this, [raw] { raw->UserClick(); });
    } else {
      QMenu* sub = menuBar->addMenu(Q(item->Caption()));
      sub->setEnabled(item->Enabled());
      AddMenuItems(sub, *item);
    }
  }
}

void FormView::AddMenuItems(QMenu* menu, ui::MenuItem& parent) {
  for (auto& item : parent.Items()) {
    if (!item->Visible()) continue;
    if (item->IsSeparator()) {
      menu->addSeparator();
      continue;
    }
    if (!item->Items().empty()) {
      QMenu* sub = menu->addMenu(Q(item->Caption()));
      sub->setEnabled(item->Enabled());
      AddMenuItems(sub, *item);
      continue;
    }
    QAction* a = menu->addAction(Q(item->Caption()));
    a->setEnabled(item->Enabled());
    a->setCheckable(item->Checked() || item->RadioItem());
    a->setChecked(item->Checked());
    ui::MenuItem* raw = item.get();
    // Deferred: the item's handler may rebuild this very menu.
    connect(a, &QAction::triggered, this, [raw] { QTimer::singleShot(0, [raw] { raw->UserClick(); }); });
  }
}

QWidget* FormView::Build(ui::Control& c, QWidget* parent) {
  std::unique_ptr<ControlView> view = MakerFor(c.GetKind())(c, parent);
  ControlView* raw = view.get();
  views[&c] = std::move(view);
  if (auto* container = dynamic_cast<ui::Container*>(&c))
    for (ui::Control* child : container->Children()) Build(*child, raw->ChildParent());
  raw->Changed(c, ui::Aspect::kAll);
  return raw->widget;
}

void FormView::Sync(ui::Aspect aspect) {
  if (aspect == ui::Aspect::kRepaint) return PaintNow();
  syncing = true;
  setWindowTitle(Q(form.Caption()));
  int menuH = MenuHeight();
  setGeometry(form.Left() + ui::kFrameWidth / 2, form.Top() + ui::kFrameHeight - ui::kFrameWidth / 2,
              form.ClientWidth(), form.ClientHeight() + menuH);
  if (menuBar) menuBar->setGeometry(0, 0, form.ClientWidth(), menuH);
  content->setGeometry(0, menuH, form.ClientWidth(), form.ClientHeight());
  // The window state as the model has it, once the window is shown.
  if (isVisible()) {
    bool minimized = windowState() & Qt::WindowMinimized;
    if (form.State() == ui::WindowState::kMinimized && !minimized) {
      // Minimised and restored in one handler (around a waited child) is
      // no restore from the icon: the activation after the child counts.
      minimisedNow = true;
      QTimer::singleShot(0, this, [this] { minimisedNow = false; });
      AskedFor(Qt::WindowMinimized);
      showMinimized();
    } else if (form.State() == ui::WindowState::kMaximized && !(windowState() & Qt::WindowMaximized)) {
      AskedFor(Qt::WindowMaximized);
      showMaximized();
    } else if (form.State() == ui::WindowState::kNormal && (minimized || (windowState() & Qt::WindowMaximized))) {
      const bool own = minimized && !minimisedNow;
      if (own) backend.OwnRestore();
      AskedFor(Qt::WindowNoState);
      if (own && AnotherProgramInFront()) RestoreWithoutFocus(*this, [this] { backend.OwnRestoreShown(); });
      else showNormal();
    }
  }
  syncing = false;
}

void FormView::PaintNow() {
  if (!isVisible()) return;
  // Minimised by the program: nothing to draw. A window the person brings
  // back from the task bar may still count as minimised when its return
  // runs the program's handlers: the application is active then.
  const bool back = QGuiApplication::applicationState() == Qt::ApplicationActive;
  if ((windowState() & Qt::WindowMinimized) && !back) return;
  const auto onScreen = [this] {
    return windowHandle() && windowHandle()->isExposed() && !(windowState() & Qt::WindowMinimized) &&
           !awaitingExpose;
  };
  QElapsedTimer waited;
  waited.start();
  while (!onScreen() && waited.elapsed() < kMapWaitMs)
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
  if (!onScreen()) return;
  // Lists lay out rows they were told of later, from the loop: now.
  for (QAbstractItemView* list : findChildren<QAbstractItemView*>()) DelayedLayout::RunNow(list);
  repaint();
  // On the screen before the handler goes on: the drawing leaves the
  // program's queue for the window system, which has taken it.
  QGuiApplication::sync();
}

namespace {
// Minimised, maximised or normal.
int StateKind(Qt::WindowStates s) { return (s & Qt::WindowMinimized) ? 1 : (s & Qt::WindowMaximized) ? 2 : 0; }
}  // namespace

void FormView::AskedFor(Qt::WindowStates s) {
  asked.emplace_back(StateKind(s), QDateTime::currentMSecsSinceEpoch());
}

bool FormView::Echo(Qt::WindowStates s) {
  const qint64 now = QDateTime::currentMSecsSinceEpoch();
  while (!asked.empty() && now - asked.front().second > kEchoMs) asked.pop_front();
  // The window system may leave out a state it passed through.
  for (auto it = asked.begin(); it != asked.end(); ++it)
    if (it->first == StateKind(s)) {
      asked.erase(asked.begin(), it + 1);
      return true;
    }
  return false;
}

bool FormView::eventFilter(QObject* obj, QEvent* e) {
  if (e->type() == QEvent::Expose && obj == windowHandle() && windowHandle()->isExposed()) awaitingExpose = false;
  // The window system's report of a state: one the program asked for
  // reaches the widget as it would, but is no person's doing.
  if (e->type() == QEvent::WindowStateChange && e->spontaneous() && obj == windowHandle() &&
      Echo(windowHandle()->windowStates())) {
    echoing = true;
    static_cast<QObject*>(windowHandle())->event(e);
    echoing = false;
    return true;
  }
  return QWidget::eventFilter(obj, e);
}

void FormView::changeEvent(QEvent* e) {
  QWidget::changeEvent(e);
  // Drawn while iconic, a window is not on the screen: it is drawn again
  // once the window system has shown it.
  if (e->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMinimized)) awaitingExpose = true;
  if (e->type() != QEvent::WindowStateChange || syncing || echoing) return;
  // A person minimised or restored the window (its frame, its task-bar entry).
  syncing = true;
  Qt::WindowStates s = windowState();
  if ((s & Qt::WindowMinimized) && form.State() != ui::WindowState::kMinimized) form.Minimize();
  else if (!(s & Qt::WindowMinimized) && form.State() == ui::WindowState::kMinimized) {
    form.Restore();
    backend.PersonRestored();
  }
  syncing = false;
}

void FormView::keyPressEvent(QKeyEvent* e) {
  QWidget* fw = QApplication::focusWidget();
  if (ControlView::Resending() || (fw && ControlOf(fw))) return QWidget::keyPressEvent(e);  // a control's
  int key = VirtualKeyOf(e->key()), shift = ShiftOf(e->modifiers());
  char16_t ch = e->text().size() == 1 ? e->text()[0].unicode() : 0;
  if (key == ui::kKeyEnter) ch = u'\r';
  if (key && (!form.UserKeyDown(nullptr, key, shift) || key == 0)) return;
  if (ch && form.UserKeyPress(nullptr, ch) && (ch == u'\r' || ch == 27)) form.PressDialogButton(nullptr, ch);
}

void FormView::keyReleaseEvent(QKeyEvent* e) {
  QWidget* fw = QApplication::focusWidget();
  if (e->isAutoRepeat() || ControlView::Resending() || (fw && ControlOf(fw))) return QWidget::keyReleaseEvent(e);
  int key = VirtualKeyOf(e->key());
  if (key) form.UserKeyUp(nullptr, key, ShiftOf(e->modifiers()));
}

bool FormView::event(QEvent* e) {
  if (e->type() != QEvent::Gesture) return QWidget::event(e);
  auto* g = static_cast<QGestureEvent*>(e);
  auto* swipe = static_cast<QSwipeGesture*>(g->gesture(Qt::SwipeGesture));
  if (!swipe || swipe->state() != Qt::GestureFinished) return QWidget::event(e);
  int id = swipe->horizontalDirection() == QSwipeGesture::Left    ? ui::kGestureLeft
           : swipe->horizontalDirection() == QSwipeGesture::Right ? ui::kGestureRight
           : swipe->verticalDirection() == QSwipeGesture::Up      ? ui::kGestureUp
           : swipe->verticalDirection() == QSwipeGesture::Down    ? ui::kGestureDown
                                                                  : 0;
  if (id) {
    QWidget* under = childAt(mapFromGlobal(swipe->hotSpot().toPoint()));
    Target t = under ? TargetOf(under) : Target{};
    if (!t.form) t.form = &form;
    DeliverGesture(t, id);
  }
  g->accept(swipe);
  return true;
}

void FormView::closeEvent(QCloseEvent* e) {
  e->ignore();  // the model decides; it hides the window when it closes
  RequestClose();
}

void FormView::RequestClose() {
  // Not while the program sleeps inside a handler: after it.
  QTimer::singleShot(backend.Holding() ? kHeldCloseMs : 0, this, [this] {
    if (backend.Holding()) RequestClose();
    else form.UserClose();
  });
}

void FormView::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  if (syncing) return;
  int menuH = MenuHeight();
  if (menuBar) menuBar->setGeometry(0, 0, width(), menuH);
  content->setGeometry(0, menuH, width(), height() - menuH);
  // The model's frame counts its own menu bar height, not Qt's taller one.
  int w = width() + ui::kFrameWidth,
      h = height() - menuH + ui::kFrameHeight + (form.Menu() ? ui::kMenuBarHeight : 0);
  if (w == form.Width() && h == form.Height()) return;
  // Sizes follow at once; the rescaling waits for the end of the drag.
  form.SetBounds(form.Left(), form.Top(), w, h);
  resizeEnd.start();
}

}  // namespace

std::unique_ptr<ui::Backend> MakeQtBackend(int& argc, char** argv) { return std::make_unique<QtBackend>(argc, argv); }

int RunProgram(int argc, char** argv, const ui::ProgramInfo& info, const ui::FormsFactory& factory) {
  ui::ViewChoice choice = ui::ViewFromEnvironment();
  if (choice.headless) return ui::RunProgram(argc, argv, info, factory);
  static int qtArgc = 0;  // QApplication keeps a reference for its life
  qtArgc = argc;
  return ui::RunProgram(argc, argv, info, factory, MakeQtBackend(qtArgc, argv));
}

}  // namespace ui_qt

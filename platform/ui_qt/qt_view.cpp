// The Qt view: one widget per control at its bounds, kept in step with the
// model through the observers, and a person's actions passed to the model's
// User... calls, so events follow the model's rules. Grids are a table
// model over the grid's cells. Window activation by Qt is filtered to the
// model's rule: only the return from another program counts.
#include "platform/ui_qt/run_program.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QEventLoop>
#include <QFileDialog>
#include <QFont>
#include <QFrame>
#include <QGestureEvent>
#include <QGroupBox>
#include <QHeaderView>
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
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSwipeGesture>
#include <QTabBar>
#include <QTableView>
#include <QTextBrowser>
#include <QTimer>
#include <QUrl>

#include <map>
#include <optional>
#include <memory>

#include "platform/text/unicode.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/file_controls.h"
#include "platform/ui/gesture.h"
#include "platform/ui/grid.h"
#include "platform/ui/menu.h"
#include "platform/ui/resize_kit.h"
#include "platform/ui/script.h"

namespace ui_qt {
namespace {

QString Q(std::u16string_view s) { return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size())); }
std::u16string U(const QString& s) { return std::u16string(reinterpret_cast<const char16_t*>(s.utf16()), s.size()); }
// Each control's widget carries its model control, so events on inner
// widgets (a list's viewport) find the control they belong to.
constexpr const char* kControlProperty = "bx41control";

QColor ColorOf(ui::Color c) { return QColor((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF); }

QFont FontOf(const ui::Font& f) {
  QFont font(Q(f.name));
  font.setFamilies({Q(f.name), QStringLiteral("Noto Sans CJK JP")});
  font.setPointSize(f.size > 0 ? f.size : 9);
  font.setBold(f.bold);
  font.setUnderline(f.underline);
  return font;
}

int VirtualKeyOf(int qtKey) {
  if (qtKey == Qt::Key_Return || qtKey == Qt::Key_Enter) return ui::kKeyEnter;
  if (qtKey == Qt::Key_Escape) return ui::kKeyEscape;
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12) return ui::kKeyF1 + (qtKey - Qt::Key_F1);
  if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)) return qtKey;
  return 0;
}

// The grid's cells as Qt sees them; nothing is copied.
class GridModel : public QAbstractTableModel {
 public:
  explicit GridModel(ui::StringGrid& grid) : grid_(grid) {}
  int rowCount(const QModelIndex&) const override { return grid_.RowCount(); }
  int columnCount(const QModelIndex&) const override { return grid_.ColCount(); }
  QVariant data(const QModelIndex& index, int role) const override {
    int c = index.column(), r = index.row();
    bool fixed = c < grid_.FixedCols() || r < grid_.FixedRows();
    switch (role) {
      case Qt::DisplayRole: return Q(grid_.Cell(c, r));
      case Qt::BackgroundRole: {
        ui::CellStyle s = grid_.StyleOf(c, r);
        if (s.fill != ui::kDefaultColor) return QBrush(ColorOf(s.fill));
        return fixed ? QVariant(QBrush(QColor(0xF0, 0xF0, 0xF0))) : QVariant();
      }
      case Qt::ForegroundRole: {
        ui::CellStyle s = grid_.StyleOf(c, r);
        return s.text != ui::kDefaultColor ? QVariant(QBrush(ColorOf(s.text))) : QVariant();
      }
      case Qt::FontRole: {
        ui::CellStyle s = grid_.StyleOf(c, r);
        if (!s.bold) return QVariant();
        QFont f = FontOf(grid_.GetFont());
        f.setBold(true);
        return f;
      }
      default: return QVariant();
    }
  }
  void Reset() {
    beginResetModel();
    endResetModel();
  }
  void Cell(int col, int row) {
    if (row < 0 || row >= grid_.RowCount()) return;
    int c0 = col < 0 ? 0 : col, c1 = col < 0 ? grid_.ColCount() - 1 : col;
    emit dataChanged(index(row, c0), index(row, c1));
  }

 private:
  ui::StringGrid& grid_;
};

class QtBackend;

// One control's widget.
class ControlView : public QObject, public ui::ControlObserver {
 public:
  ControlView(ui::Control& c, QWidget* widget) : control(c), widget(widget) {
    c.SetObserver(this);
    widget->installEventFilter(this);
    widget->setAttribute(Qt::WA_Hover);
  }
  ~ControlView() override { control.SetObserver(nullptr); }

  void Changed(ui::Control&, ui::Aspect aspect) override { Sync(aspect); }
  void CellChanged(ui::Control&, int col, int row) override {
    if (grid) grid->Cell(col, row);
  }

  void Sync(ui::Aspect aspect);
  bool eventFilter(QObject* obj, QEvent* e) override;

  ui::Control& control;
  QWidget* widget;
  QWidget* inner = nullptr;  // where children go (tab bar offset)
  std::unique_ptr<GridModel> grid;
  bool syncing = false;
};

class FormView : public QWidget, public ui::FormObserver {
 public:
  FormView(QtBackend& backend, ui::Form& form);
  ~FormView() override { form.SetObserver(nullptr); }
  void FormChanged(ui::Form&, ui::Aspect aspect) override { Sync(aspect); }
  void MenuChanged(ui::Form&, ui::MenuItem&) override { BuildMenu(); }
  void Sync(ui::Aspect aspect);
  void BuildMenu();
  void AddMenuItems(QMenu* menu, ui::MenuItem& item);
  QWidget* Build(ui::Control& c, QWidget* parent);

  // Qt's bar may need more than the model's 20 pixels for the CJK font.
  int MenuHeight() const { return menuBar ? std::max(ui::kMenuBarHeight, menuBar->sizeHint().height()) : 0; }
  void closeEvent(QCloseEvent* e) override;
  bool event(QEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

  QtBackend& backend;
  ui::Form& form;
  QMenuBar* menuBar = nullptr;
  QWidget* content = nullptr;
  QTimer resizeEnd;
  std::map<ui::Control*, std::unique_ptr<ControlView>> views;
  bool syncing = false;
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

class QtBackend : public ui::Backend {
 public:
  QtBackend(int& argc, char** argv) {
    if (!QApplication::instance()) {
      owned_ = std::make_unique<QApplication>(argc, argv);
    }
    filter_ = std::make_unique<StrokeFilter>();
    qApp->installEventFilter(filter_.get());
    QFont font(QStringLiteral("Noto Sans CJK JP"), 9);
    QApplication::setFont(font);
    QObject::connect(qApp, &QGuiApplication::applicationStateChanged, [this](Qt::ApplicationState s) {
      // Coming back from another program; our own message boxes never
      // leave the application, so they do not count.
      if (s == Qt::ApplicationActive && wasInactive_ && app_) app_->UserReturns();
      wasInactive_ = s != Qt::ApplicationActive;
    });
  }
  ~QtBackend() override { Detach(); }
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
  void Quit() override {
    for (QEventLoop* l : loops_) l->quit();
    QCoreApplication::quit();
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

  void FormShown(ui::Form& form) override {
    FormView& v = ViewOf(form);
    v.Sync(ui::Aspect::kAll);
    if (form.State() == ui::WindowState::kMinimized) v.showMinimized();
    else v.show();
  }
  void FormHidden(ui::Form& form) override {
    auto it = forms_.find(&form);
    if (it != forms_.end()) it->second->hide();
  }

  void RunModal(ui::Form& form) override {
    FormView& v = ViewOf(form);
    v.setWindowModality(Qt::ApplicationModal);
    ScheduleStep();
    QEventLoop loop;
    loops_.push_back(&loop);
    while (!form.CheckModalEnd()) loop.exec();
    loops_.pop_back();
    v.setWindowModality(Qt::NonModal);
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
    QMessageBox box;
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
      QObject::connect(q.get(), &QTimer::timeout, [&t] { t.Tick(); });
    }
    if (t.Enabled() && t.Interval() > 0) q->start(t.Interval());
    else q->stop();
  }
  void TimerGone(ui::Timer& t) override { timers_.erase(&t); }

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
    // "説明|*.txt|..." becomes Qt's "説明 (*.txt);;..."
    QStringList parts = Q(d.Filter()).split('|');
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2) filters << parts[i] + " (" + QString(parts[i + 1]).replace(';', ' ') + ")";
    QString selected = d.FilterIndex() >= 1 && d.FilterIndex() <= filters.size() ? filters[d.FilterIndex() - 1] : QString();
    QString name = d.GetMode() == ui::FileDialog::Mode::kOpen
                       ? QFileDialog::getOpenFileName(nullptr, Q(d.Title()), Q(d.InitialDir()), filters.join(";;"), &selected)
                       : QFileDialog::getSaveFileName(nullptr, Q(d.Title()), Q(d.InitialDir()), filters.join(";;"), &selected);
    if (name.isEmpty()) return false;
    d.SetFileName(d.GetMode() == ui::FileDialog::Mode::kSave ? d.WithDefaultExt(U(name)) : U(name));
    d.SetFilterIndex(static_cast<int>(filters.indexOf(selected)) + 1);
    return true;
  }
  bool RunColorDialog(ui::ColorDialog& d) override {
    if (ui::ScriptRunner* script = app_->Script()) {
      std::optional<ui::Color> chosen;
      if (!script->TakeColor(chosen) || !chosen) return false;
      d.SetColor(*chosen);
      return true;
    }
    QColor c = QColorDialog::getColor(ColorOf(d.GetColor()));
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
    if (!app_->Idle()) {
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
  using K = ui::Control::Kind;
  QWidget* w = nullptr;
  ui::Control* cp = &c;
  switch (c.GetKind()) {
    case K::kLabel: w = new QLabel(parent); break;
    case K::kEdit: {
      auto* e = new QLineEdit(parent);
      connect(e, &QLineEdit::textEdited, this, [cp](const QString& t) { cp->UserSetText(U(t)); });
      w = e;
      break;
    }
    case K::kMemo: {
      auto* e = new QPlainTextEdit(parent);
      w = e;
      break;
    }
    case K::kButton:
    case K::kBitButton: {
      auto* b = new QPushButton(parent);
      connect(b, &QPushButton::clicked, this, [cp] { QTimer::singleShot(0, [cp] { cp->UserClick(); }); });
      w = b;
      break;
    }
    case K::kCheckBox: {
      auto* b = new QCheckBox(parent);
      connect(b, &QCheckBox::clicked, this, [cp] { cp->UserClick(); });
      w = b;
      break;
    }
    case K::kRadioButton: {
      auto* b = new QRadioButton(parent);
      b->setAutoExclusive(false);  // the model groups them by parent
      connect(b, &QRadioButton::clicked, this, [cp] { cp->UserClick(); });
      w = b;
      break;
    }
    case K::kComboBox: {
      auto* b = new QComboBox(parent);
      connect(b, &QComboBox::activated, this, [cp](int i) { cp->UserSelect(i); });
      w = b;
      break;
    }
    case K::kDriveCombo: {
      auto* b = new QComboBox(parent);
      connect(b, &QComboBox::activated, this, [cp](int i) { cp->UserSelect(i); });
      w = b;
      break;
    }
    case K::kFolderList:
    case K::kFileList:
    case K::kListBox:
    case K::kCheckListBox: {
      auto* l = new QListWidget(parent);
      connect(l, &QListWidget::itemClicked, this, [cp, l](QListWidgetItem* it) { cp->UserSelect(l->row(it)); });
      connect(l, &QListWidget::itemDoubleClicked, this, [cp](QListWidgetItem*) { cp->UserDblClick(); });
      w = l;
      break;
    }
    case K::kStringGrid: {
      auto* t = new QTableView(parent);
      t->horizontalHeader()->hide();
      t->verticalHeader()->hide();
      t->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
      t->setEditTriggers(QAbstractItemView::NoEditTriggers);
      t->setSelectionMode(QAbstractItemView::SingleSelection);
      auto* g = static_cast<ui::StringGrid*>(cp);
      connect(t, &QTableView::clicked, this, [g](const QModelIndex& i) { g->UserSelectCell(i.column(), i.row()); });
      w = t;
      break;
    }
    case K::kPanel:
    case K::kTabSheet: {
      auto* f = new QFrame(parent);
      f->setAutoFillBackground(true);
      w = f;
      break;
    }
    case K::kGroupBox:
    case K::kRadioGroup: w = new QGroupBox(parent); break;
    case K::kPageControl: {
      auto* holder = new QWidget(parent);
      auto* bar = new QTabBar(holder);
      bar->setObjectName("tabs");
      auto* pc = static_cast<ui::PageControl*>(cp);
      connect(bar, &QTabBar::tabBarClicked, this, [pc, bar](int i) {
        pc->UserSelect(i);
        bar->setCurrentIndex(pc->ActivePageIndex());
      });
      w = holder;
      break;
    }
    case K::kProgressBar: w = new QProgressBar(parent); break;
    case K::kStatusBar: {
      auto* l = new QLabel(parent);
      l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
      w = l;
      break;
    }
    case K::kMonthCalendar: {
      auto* cal = new QCalendarWidget(parent);
      auto* mc = static_cast<ui::MonthCalendar*>(cp);
      connect(cal, &QCalendarWidget::clicked, this,
              [mc](QDate d) { mc->UserPickDate({d.year(), d.month(), d.day()}); });
      w = cal;
      break;
    }
    case K::kDatePicker: {
      auto* de = new QDateEdit(parent);
      de->setCalendarPopup(true);
      de->setDisplayFormat("yyyy/MM/dd");
      auto* dp = static_cast<ui::DatePicker*>(cp);
      connect(de, &QDateEdit::userDateChanged, this,
              [dp](QDate d) { dp->UserPickDateChange({d.year(), d.month(), d.day()}); });
      w = de;
      break;
    }
    case K::kImage: w = new QLabel(parent); break;
    case K::kWebView: w = new QTextBrowser(parent); break;
    default: w = new QLabel(parent); break;
  }
  w->setObjectName(Q(c.Name()));
  w->setProperty(kControlProperty, QVariant::fromValue(static_cast<void*>(&c)));
  auto view = std::make_unique<ControlView>(c, w);
  view->inner = w;
  if (c.GetKind() == K::kStringGrid) {
    view->grid = std::make_unique<GridModel>(static_cast<ui::StringGrid&>(c));
    static_cast<QTableView*>(w)->setModel(view->grid.get());
  }
  ControlView* raw = view.get();
  views[&c] = std::move(view);
  if (auto* container = dynamic_cast<ui::Container*>(&c)) {
    QWidget* childParent = w;
    if (c.GetKind() == K::kPageControl) {
      childParent = new QWidget(w);
      childParent->setObjectName("pages");
      raw->inner = childParent;
    }
    for (ui::Control* child : container->Children()) Build(*child, childParent);
  }
  raw->Sync(ui::Aspect::kAll);
  return w;
}

void FormView::Sync(ui::Aspect aspect) {
  (void)aspect;
  syncing = true;
  setWindowTitle(Q(form.Caption()));
  int menuH = MenuHeight();
  setGeometry(form.Left() + ui::kFrameWidth / 2, form.Top() + ui::kFrameHeight - ui::kFrameWidth / 2,
              form.ClientWidth(), form.ClientHeight() + menuH);
  if (menuBar) menuBar->setGeometry(0, 0, form.ClientWidth(), menuH);
  content->setGeometry(0, menuH, form.ClientWidth(), form.ClientHeight());
  syncing = false;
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
  QTimer::singleShot(0, this, [this] { form.UserClose(); });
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

// ControlView

void ControlView::Sync(ui::Aspect aspect) {
  using K = ui::Control::Kind;
  syncing = true;
  ui::Control& c = control;
  widget->setGeometry(c.Left(), c.Top(), c.Width(), c.Height());
  widget->setVisible(c.Visible());
  widget->setEnabled(c.Enabled());
  widget->setFont(FontOf(c.GetFont()));
  widget->setToolTip(c.ShowHint() ? Q(ui::ShortHint(c.Hint())) : QString());
  QPalette pal = widget->palette();
  pal.setColor(QPalette::WindowText, ColorOf(c.GetFont().color));
  pal.setColor(QPalette::Text, ColorOf(c.GetFont().color));
  if (c.GetColor() != ui::kDefaultColor) {
    pal.setColor(QPalette::Window, ColorOf(c.GetColor()));
    pal.setColor(QPalette::Base, ColorOf(c.GetColor()));
  }
  widget->setPalette(pal);
  QString caption = Q(c.Caption());
  switch (c.GetKind()) {
    case K::kLabel: {
      auto* l = static_cast<QLabel*>(widget);
      auto& m = static_cast<ui::Label&>(c);
      l->setText(caption);
      l->setWordWrap(m.WordWrap());
      if (m.LinkLook()) {
        QFont f = l->font();
        f.setUnderline(true);
        l->setFont(f);
        l->setCursor(Qt::PointingHandCursor);
      }
      if (m.AutoSize()) l->adjustSize();
      break;
    }
    case K::kEdit: {
      auto* e = static_cast<QLineEdit*>(widget);
      auto& m = static_cast<ui::Edit&>(c);
      if (e->text() != caption) e->setText(caption);
      e->setReadOnly(m.ReadOnly());
      e->setEchoMode(m.PasswordChar() ? QLineEdit::Password : QLineEdit::Normal);
      e->setMaxLength(m.MaxLength() > 0 ? m.MaxLength() : 32767);
      break;
    }
    case K::kMemo: {
      auto* e = static_cast<QPlainTextEdit*>(widget);
      auto& m = static_cast<ui::Memo&>(c);
      QStringList lines;
      for (const auto& l : m.Lines().Lines()) lines << Q(l);
      QString text = lines.join('\n');
      if (e->toPlainText() != text) e->setPlainText(text);
      e->setReadOnly(m.ReadOnly());
      e->setLineWrapMode(m.WordWrap() ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
      break;
    }
    case K::kButton:
    case K::kBitButton: static_cast<QPushButton*>(widget)->setText(caption); break;
    case K::kCheckBox: {
      auto* b = static_cast<QCheckBox*>(widget);
      b->setText(caption);
      b->setChecked(static_cast<ui::CheckBox&>(c).Checked());
      break;
    }
    case K::kRadioButton: {
      auto* b = static_cast<QRadioButton*>(widget);
      b->setText(caption);
      b->setChecked(static_cast<ui::RadioButton&>(c).Checked());
      break;
    }
    case K::kRadioGroup: {
      auto* g = static_cast<QGroupBox*>(widget);
      auto& m = static_cast<ui::RadioGroup&>(c);
      g->setTitle(caption);
      for (QRadioButton* old : g->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly)) delete old;
      for (int i = 0; i < m.Items().Count(); ++i) {
        auto* b = new QRadioButton(Q(m.Items()[i]), g);
        b->setAutoExclusive(false);
        b->setGeometry(8, 20 + i * 22, std::max(0, c.Width() - 16), 20);
        b->setChecked(i == m.ItemIndex());
        ui::RadioGroup* rg = &m;
        QObject::connect(b, &QRadioButton::clicked, b, [rg, i] { rg->UserSelect(i); });
        b->show();
      }
      break;
    }
    case K::kComboBox: {
      auto* b = static_cast<QComboBox*>(widget);
      auto& m = static_cast<ui::ComboBox&>(c);
      b->setEditable(m.Style() == ui::ComboStyle::kDropDown);
      if (aspect == ui::Aspect::kAll || aspect == ui::Aspect::kItems || b->count() != m.Count()) {
        b->clear();
        for (const auto& i : m.Items().Lines()) b->addItem(Q(i));
        if (b->lineEdit()) {
          ui::Control* cp = &c;
          QObject::connect(b->lineEdit(), &QLineEdit::textEdited, b, [cp](const QString& t) { cp->UserSetText(U(t)); });
        }
      }
      b->setCurrentIndex(m.ItemIndex());
      if (b->isEditable() && b->currentText() != caption) b->setEditText(caption);
      break;
    }
    case K::kDriveCombo: {
      auto* b = static_cast<QComboBox*>(widget);
      auto& m = static_cast<ui::DriveCombo&>(c);
      if (aspect == ui::Aspect::kAll || aspect == ui::Aspect::kItems || b->count() != m.Count()) {
        b->clear();
        for (const auto& i : m.Items()) b->addItem(Q(i));
      }
      b->setCurrentIndex(m.ItemIndex());
      break;
    }
    case K::kFolderList:
    case K::kFileList:
    case K::kListBox:
    case K::kCheckListBox: {
      auto* l = static_cast<QListWidget*>(widget);
      auto& m = static_cast<ui::ListBox&>(c);
      if (l->count() != m.Count() || aspect == ui::Aspect::kItems || aspect == ui::Aspect::kAll) {
        l->clear();
        // A folder list indents its way down, then the sub-folders below it.
        int path = c.GetKind() == K::kFolderList ? static_cast<ui::FolderList&>(c).PathItems() : 0;
        for (int i = 0; i < m.Count(); ++i)
          l->addItem(QString(2 * std::min(i, path), ' ') + Q(m.Item(i)));
      }
      l->setSelectionMode(m.MultiSelect() ? QAbstractItemView::MultiSelection : QAbstractItemView::SingleSelection);
      for (int i = 0; i < l->count(); ++i) {
        l->item(i)->setSelected(m.Selected(i));
        if (c.GetKind() == K::kCheckListBox)
          l->item(i)->setCheckState(static_cast<ui::CheckListBox&>(c).Checked(i) ? Qt::Checked : Qt::Unchecked);
      }
      break;
    }
    case K::kStringGrid: {
      auto* t = static_cast<QTableView*>(widget);
      auto& g = static_cast<ui::StringGrid&>(c);
      if (aspect == ui::Aspect::kAll || aspect == ui::Aspect::kCells) {
        grid->Reset();
        for (int i = 0; i < g.ColCount(); ++i) t->setColumnWidth(i, g.ColWidth(i));
        t->verticalHeader()->setDefaultSectionSize(g.DefaultRowHeight());
      }
      t->setSelectionBehavior(g.RowSelect() ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
      if (g.Row() < g.RowCount() && g.Col() < g.ColCount()) {
        QModelIndex i = grid->index(g.Row(), g.Col());
        t->selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect |
                                                    (g.RowSelect() ? QItemSelectionModel::Rows : QItemSelectionModel::NoUpdate));
      }
      break;
    }
    case K::kPanel:
    case K::kTabSheet: {
      auto* f = static_cast<QFrame*>(widget);
      auto& m = static_cast<ui::Panel&>(c);
      f->setFrameStyle(m.BevelOuter() == ui::Bevel::kNone ? QFrame::NoFrame
                                                           : (QFrame::Panel | (m.BevelOuter() == ui::Bevel::kRaised
                                                                                   ? QFrame::Raised
                                                                                   : QFrame::Sunken)));
      break;
    }
    case K::kGroupBox: static_cast<QGroupBox*>(widget)->setTitle(caption); break;
    case K::kPageControl: {
      auto& pc = static_cast<ui::PageControl&>(c);
      auto* bar = widget->findChild<QTabBar*>("tabs");
      while (bar->count() > 0) bar->removeTab(0);
      for (int i = 0; i < pc.PageCount(); ++i) {
        bar->addTab(Q(pc.Page(i)->Caption()));
        bar->setTabVisible(i, pc.Page(i)->TabVisible());
      }
      bar->setCurrentIndex(pc.ActivePageIndex());
      bar->setGeometry(0, 0, c.Width(), 24);
      if (inner != widget) inner->setGeometry(0, 24, c.Width(), std::max(0, c.Height() - 24));
      break;
    }
    case K::kProgressBar: {
      auto* p = static_cast<QProgressBar*>(widget);
      auto& m = static_cast<ui::ProgressBar&>(c);
      p->setRange(m.Min(), m.Max());
      p->setValue(m.Position());
      break;
    }
    case K::kStatusBar: {
      auto& m = static_cast<ui::StatusBar&>(c);
      QString t = Q(m.SimpleText());
      if (!m.SimplePanel() && !m.Panels().empty()) {
        QStringList parts;
        for (const auto& p : m.Panels()) parts << Q(p.text);
        t = parts.join("  |  ");
      }
      static_cast<QLabel*>(widget)->setText(t);
      break;
    }
    case K::kMonthCalendar: {
      const ui::Date& d = static_cast<ui::MonthCalendar&>(c).GetDate();
      static_cast<QCalendarWidget*>(widget)->setSelectedDate(QDate(d.year, d.month, d.day));
      break;
    }
    case K::kDatePicker: {
      const ui::Date& d = static_cast<ui::DatePicker&>(c).GetDate();
      static_cast<QDateEdit*>(widget)->setDate(QDate(d.year, d.month, d.day));
      break;
    }
    case K::kImage: {
      auto& m = static_cast<ui::Image&>(c);
      auto* l = static_cast<QLabel*>(widget);
      l->setScaledContents(m.Stretch());
      l->setPixmap(m.Picture().empty() ? QPixmap() : QPixmap(Q(m.Picture())));
      break;
    }
    case K::kWebView: {
      auto& m = static_cast<ui::WebView&>(c);
      auto* b = static_cast<QTextBrowser*>(widget);
      QUrl url = QUrl::fromUserInput(Q(m.Address()));
      if (url.isLocalFile()) b->setSource(url);
      else if (!m.Address().empty()) b->setPlainText(Q(m.Address()));
      break;
    }
    default: static_cast<QLabel*>(widget)->setText(caption); break;
  }
  syncing = false;
  // A handler that blocks still shows its change (a lock wait's mark).
  if (aspect == ui::Aspect::kRepaint && widget->isVisible()) widget->repaint();
}

bool ControlView::eventFilter(QObject* obj, QEvent* e) {
  if (obj != widget) return false;
  using K = ui::Control::Kind;
  auto kind = control.GetKind();
  bool clickable = kind == K::kLabel || kind == K::kPanel || kind == K::kImage || kind == K::kGroupBox ||
                   kind == K::kStatusBar;
  switch (e->type()) {
    case QEvent::Enter: control.UserMouseEnter(); break;
    case QEvent::Leave: control.UserMouseLeave(); break;
    case QEvent::MouseButtonPress: {
      auto* m = static_cast<QMouseEvent*>(e);
      auto b = m->button() == Qt::RightButton ? ui::MouseButton::kRight
               : m->button() == Qt::MiddleButton ? ui::MouseButton::kMiddle : ui::MouseButton::kLeft;
      control.UserMouseDown(b, static_cast<int>(m->position().x()), static_cast<int>(m->position().y()));
      break;
    }
    case QEvent::MouseMove: {
      auto* m = static_cast<QMouseEvent*>(e);
      control.UserMouseMove(static_cast<int>(m->position().x()), static_cast<int>(m->position().y()));
      break;
    }
    case QEvent::MouseButtonRelease: {
      auto* m = static_cast<QMouseEvent*>(e);
      auto b = m->button() == Qt::RightButton ? ui::MouseButton::kRight : ui::MouseButton::kLeft;
      control.UserMouseUp(b, static_cast<int>(m->position().x()), static_cast<int>(m->position().y()));
      if (clickable && m->button() == Qt::LeftButton) control.UserClick();
      break;
    }
    case QEvent::MouseButtonDblClick:
      if (clickable || kind == K::kStringGrid || kind == K::kEdit) control.UserDblClick();
      break;
    case QEvent::KeyPress: {
      auto* k = static_cast<QKeyEvent*>(e);
      int vk = VirtualKeyOf(k->key());
      if (vk == ui::kKeyEnter || vk == ui::kKeyEscape || (vk >= ui::kKeyF1 && vk <= ui::kKeyF1 + 11)) {
        char16_t ch = vk == ui::kKeyEnter ? u'\r' : vk == ui::kKeyEscape ? char16_t(27) : char16_t(0);
        control.OwnerForm().UserKey(&control, vk, ch);
        return true;
      }
      break;
    }
    default: break;
  }
  return false;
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

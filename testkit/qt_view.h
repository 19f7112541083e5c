// The Qt view in the test process, offscreen, for tests of what a person
// does with a form's widgets. Header only: the test binaries that include it
// link the Qt view, the testkit library does not. Test support only.
#pragma once
#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include "platform/ui_qt/run_program.h"

namespace testkit {

// The Qt view, offscreen; QApplication keeps the arguments, so they live as
// long as the test binary.
inline std::unique_ptr<ui::Backend> MakeQtBackend() {
  static int argc = 1;
  static char name[] = "bx41_qt_test";
  static char* argv[] = {name, nullptr};
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  return ui_qt::MakeQtBackend(argc, argv);
}

// An application on the Qt view.
inline std::unique_ptr<ui::Application> MakeQtApplication() {
  return std::make_unique<ui::Application>(MakeQtBackend());
}

// The shown window of a form; its object name is the form's class name.
inline QWidget* QtWindow(const char* objectName) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == objectName) return w;
  return nullptr;
}

// Lets the view handle its events until `done` holds, at most `rounds` passes.
inline void PumpQtEvents(const std::function<bool()>& done, int rounds = 50) {
  for (int i = 0; i < rounds && !done(); ++i) QCoreApplication::processEvents();
}

// Waits, bounded (thirty seconds: a loaded 2-core machine under the
// sanitizers is slow), until `done` holds; whether it did.
inline bool WaitForQt(const std::function<bool()>& done) {
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < 30000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  return done();
}

// Answers the message boxes the view shows as a person would, each box once,
// by clicking the button `button()` names, else its "OK"; what each said is
// added to `shown`. `once`: only the next box.
class QtBoxAnswerer {
 public:
  QtBoxAnswerer(std::vector<std::string>& shown, std::function<QString()> button, bool once = false) {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this, &shown, button = std::move(button), once] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box || box->property("answered").toBool()) return;
      box->setProperty("answered", true);
      if (once) timer_.stop();
      shown.push_back(box->text().toStdString());
      const QString wanted = button();
      QAbstractButton* chosen = nullptr;
      for (QAbstractButton* b : box->buttons())
        if (b->text() == wanted || (!chosen && b->text() == "OK")) chosen = b;
      if (chosen) QTest::mouseClick(chosen, Qt::LeftButton);
    });
    timer_.start();
  }
  explicit QtBoxAnswerer(std::vector<std::string>& shown, QString button = "OK", bool once = false)
      : QtBoxAnswerer(shown, [button] { return button; }, once) {}

 private:
  QTimer timer_;
};

// What of a message box's text a person would not see: "" when its text
// label lies inside the box and is as large as its text needs, else what
// is cut.
inline std::string QtBoxTextCut(const QMessageBox& box) {
  auto* label = box.findChild<QLabel*>("qt_msgbox_label");
  if (!label) return "no text label";
  const QRect at = label->geometry();
  const QSize need = label->sizeHint();
  std::string cut;
  if (!box.rect().contains(at)) cut += "the text label reaches outside the box; ";
  if (need.width() > at.width() || need.height() > at.height())
    cut += "the text needs " + std::to_string(need.width()) + "x" + std::to_string(need.height()) + " in " +
           std::to_string(at.width()) + "x" + std::to_string(at.height());
  return cut;
}

// A picture of a widget as it is drawn now, as DIR/`name`.png when
// BX41_GALLERY=DIR asks for pictures.
inline void QtPicture(QWidget& w, const std::string& name) {
  const char* gallery = std::getenv("BX41_GALLERY");
  if (!gallery || !*gallery) return;
  std::filesystem::create_directories(gallery);
  w.grab().save(QString::fromStdString((std::filesystem::path(gallery) / (name + ".png")).string()));
}

// Reads each message box the view shows as a person does and closes it by
// the key `key` (Return: its default button; Escape: its cancel) sent where
// the keyboard focus is, once the box is shown and has the focus: what it
// said is added to `shown`, and `look` (if given) sees the box first, for a
// picture of it.
class QtBoxKeyCloser {
 public:
  QtBoxKeyCloser(std::vector<std::string>& shown, Qt::Key key, std::function<void(QMessageBox&)> look = {}) {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [&shown, key, look = std::move(look)] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box || !box->isVisible() || box->property("closedByKey").toBool()) return;
      QWidget* focus = QApplication::focusWidget();
      if (!focus || focus->window() != box) return;
      box->setProperty("closedByKey", true);
      shown.push_back(box->text().toStdString());
      if (look) look(*box);
      QTest::keyClick(focus, key);
    });
    timer_.start();
  }

 private:
  QTimer timer_;
};

// Ends what holds a run of a program's forms without a person: a modal form
// of the model (cancelled), a message box (its default button) and, unless
// `holdDialogs`, a system dialog (rejected). Called from a timer.
inline void EndModals(ui::Application& app, bool holdDialogs) {
  if (ui::Form* m = app.ModalForm(); m && m->GetModalResult() == ui::kMrNone && !holdDialogs) {
    m->ForceModalEnd(ui::kMrCancel);
    app.View().ModalResultSet(*m);
  }
  QWidget* modal = QApplication::activeModalWidget();
  if (auto* box = qobject_cast<QMessageBox*>(modal)) {
    QAbstractButton* b = box->defaultButton();
    if (!b) b = box->buttons().value(0);
    if (b) b->click();
    else box->reject();
  } else if (auto* d = qobject_cast<QDialog*>(modal); d && !holdDialogs) {
    d->reject();
  }
}

}  // namespace testkit

// Containers (panels, group boxes, page controls), progress bars,
// calendars, date pickers, images and the web view.
#include <QCalendarWidget>
#include <QDateEdit>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPixmap>
#include <QProgressBar>
#include <QTabBar>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "platform/ui/controls.h"
#include "platform/ui_qt/views/control_view.h"

namespace ui_qt {
namespace {

// A panel's caption shows in its middle, as the platform draws it, when the
// panel holds no controls (a sheet that covers a window while it waits);
// a panel that holds controls leaves the caption to them, unless the
// caption is the panel's title at its top left, above its controls.
class PanelView : public ControlView {
 public:
  PanelView(ui::Control& c, QWidget* parent) : ControlView(c, new QFrame(parent)) {
    widget->setAutoFillBackground(true);
    caption_ = new QLabel(widget);
    caption_->setObjectName("bx41caption");
    caption_->setAlignment(Qt::AlignCenter);
    caption_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The layout keeps it over the whole panel at every size; the panel's
    // controls lie at their own bounds.
    auto* fill = new QVBoxLayout(widget);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->setSizeConstraint(QLayout::SetNoConstraint);
    fill->addWidget(caption_);
    caption_->hide();
  }

 protected:
  bool ClicksOnRelease() const override { return true; }
  void Sync(ui::Aspect) override {
    auto& m = static_cast<ui::Panel&>(control);
    static_cast<QFrame*>(widget)->setFrameStyle(
        m.BevelOuter() == ui::Bevel::kNone
            ? QFrame::NoFrame
            : (QFrame::Panel | (m.BevelOuter() == ui::Bevel::kRaised ? QFrame::Raised : QFrame::Sunken)));
    const bool title = m.CaptionPlacement() == ui::Panel::CaptionPlace::kTopLeft;
    const bool shown = !m.Caption().empty() && (title || m.Children().empty());
    if (shown) {
      caption_->setText(Q(m.Caption()));
      caption_->setAlignment(title ? Qt::AlignLeft | Qt::AlignTop : Qt::AlignCenter);
      // The title starts where the panel's controls do.
      caption_->setContentsMargins(title ? QMargins(8, 4, 8, 0) : QMargins());
      // Under the panel's controls: they are what a person works with.
      caption_->lower();
    }
    caption_->setVisible(shown);
  }

 private:
  QLabel* caption_;
};

class GroupBoxView : public ControlView {
 public:
  GroupBoxView(ui::Control& c, QWidget* parent) : ControlView(c, new QGroupBox(parent)) {}

 protected:
  bool ClicksOnRelease() const override { return true; }
  void Sync(ui::Aspect) override { static_cast<QGroupBox*>(widget)->setTitle(Q(control.Caption())); }
};

// A tab bar over a framed pane; the pages lie on the pane at the bounds
// the model gives them (its client area), the active one shown. A tab
// chosen by mouse or keys asks the model, which may refuse.
class PageControlView : public ControlView {
 public:
  PageControlView(ui::Control& c, QWidget* parent)
      : ControlView(c, new QWidget(parent)), model_(static_cast<ui::PageControl&>(c)) {
    pane_ = new QFrame(widget);
    pane_->setObjectName("pane");
    pane_->setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
    pane_->setAutoFillBackground(true);
    bar_ = new QTabBar(widget);
    bar_->setObjectName("tabs");
    bar_->setDrawBase(false);
    bar_->setExpanding(false);
    WatchKeys(bar_);
    connect(bar_, &QTabBar::currentChanged, this, [this](int i) {
      if (syncing || i < 0 || i == model_.ActivePageIndex()) return;
      model_.UserSelect(i);
      syncing = true;
      bar_->setCurrentIndex(model_.ActivePageIndex());
      syncing = false;
    });
  }

  std::optional<bool> Perform(const ui::ControlAction& a) override {
    if (a.verb != ui::ControlAction::Verb::kSelect) return ControlView::Perform(a);
    if (a.index < 0 || a.index >= bar_->count() || !bar_->isTabVisible(a.index)) return false;
    SendClick(bar_, bar_->tabRect(a.index).center());
    return true;
  }

 protected:
  void Sync(ui::Aspect aspect) override {
    if (aspect == ui::Aspect::kAll || bar_->count() != model_.PageCount()) {
      while (bar_->count() > 0) bar_->removeTab(0);
      for (int i = 0; i < model_.PageCount(); ++i) bar_->addTab(Q(model_.Page(i)->Caption()));
    }
    for (int i = 0; i < model_.PageCount(); ++i) {
      bar_->setTabText(i, Q(model_.Page(i)->Caption()));
      bar_->setTabVisible(i, model_.Page(i)->TabVisible());
    }
    bar_->setCurrentIndex(model_.ActivePageIndex());
    Place();
  }
  bool eventFilter(QObject* obj, QEvent* e) override {
    if (obj == widget && e->type() == QEvent::Resize) Place();
    return ControlView::eventFilter(obj, e);
  }
  void Place() {
    constexpr int kTabs = ui::PageControl::kTabHeight;
    bar_->setGeometry(0, 0, widget->width(), kTabs);
    pane_->setGeometry(0, kTabs - 2, widget->width(), std::max(0, widget->height() - kTabs + 2));
    pane_->lower();
  }

 private:
  ui::PageControl& model_;
  QTabBar* bar_;
  QFrame* pane_;
};

class ProgressView : public ControlView {
 public:
  ProgressView(ui::Control& c, QWidget* parent) : ControlView(c, new QProgressBar(parent)) {}

 protected:
  void Sync(ui::Aspect) override {
    auto& m = static_cast<ui::ProgressBar&>(control);
    auto* p = static_cast<QProgressBar*>(widget);
    p->setRange(m.Min(), m.Max());
    p->setValue(m.Position());
  }
};

// A day picked by mouse or keys is the model's pick.
class CalendarView : public ControlView {
 public:
  CalendarView(ui::Control& c, QWidget* parent) : ControlView(c, new QCalendarWidget(parent)) {
    auto* cal = static_cast<QCalendarWidget*>(widget);
    auto& m = static_cast<ui::MonthCalendar&>(c);
    connect(cal, &QCalendarWidget::selectionChanged, this, [this, cal, &m] {
      if (syncing) return;
      QDate d = cal->selectedDate();
      m.UserPickDate({d.year(), d.month(), d.day()});
    });
  }

 protected:
  void Sync(ui::Aspect) override {
    const ui::Date& d = static_cast<ui::MonthCalendar&>(control).GetDate();
    static_cast<QCalendarWidget*>(widget)->setSelectedDate(QDate(d.year, d.month, d.day));
  }
};

class DatePickerView : public ControlView {
 public:
  DatePickerView(ui::Control& c, QWidget* parent) : ControlView(c, new QDateEdit(parent)) {
    auto* de = static_cast<QDateEdit*>(widget);
    de->setCalendarPopup(true);
    de->setDisplayFormat("yyyy/MM/dd");
    auto* dp = static_cast<ui::DatePicker*>(&c);
    connect(de, &QDateEdit::userDateChanged, this, [this, dp](QDate d) {
      if (!syncing) dp->UserPickDateChange({d.year(), d.month(), d.day()});
    });
  }

 protected:
  void Sync(ui::Aspect) override {
    const ui::Date& d = static_cast<ui::DatePicker&>(control).GetDate();
    static_cast<QDateEdit*>(widget)->setDate(QDate(d.year, d.month, d.day));
  }
};

class ImageView : public ControlView {
 public:
  ImageView(ui::Control& c, QWidget* parent) : ControlView(c, new QLabel(parent)) {}

 protected:
  bool ClicksOnRelease() const override { return true; }
  void Sync(ui::Aspect) override {
    auto& m = static_cast<ui::Image&>(control);
    auto* l = static_cast<QLabel*>(widget);
    l->setScaledContents(m.Stretch());
    l->setPixmap(m.Picture().empty() ? QPixmap() : QPixmap(Q(m.Picture())));
  }
};

class WebView : public ControlView {
 public:
  WebView(ui::Control& c, QWidget* parent) : ControlView(c, new QTextBrowser(parent)) {}

 protected:
  void Sync(ui::Aspect) override {
    auto& m = static_cast<ui::WebView&>(control);
    auto* b = static_cast<QTextBrowser*>(widget);
    QUrl url = QUrl::fromUserInput(Q(m.Address()));
    if (url.isLocalFile()) b->setSource(url);
    else if (!m.Address().empty()) b->setPlainText(Q(m.Address()));
  }
};

}  // namespace

std::unique_ptr<ControlView> MakePanelView(ui::Control& c, QWidget* p) { return std::make_unique<PanelView>(c, p); }
std::unique_ptr<ControlView> MakeGroupBoxView(ui::Control& c, QWidget* p) { return std::make_unique<GroupBoxView>(c, p); }
std::unique_ptr<ControlView> MakePageControlView(ui::Control& c, QWidget* p) {
  return std::make_unique<PageControlView>(c, p);
}
std::unique_ptr<ControlView> MakeProgressView(ui::Control& c, QWidget* p) { return std::make_unique<ProgressView>(c, p); }
std::unique_ptr<ControlView> MakeCalendarView(ui::Control& c, QWidget* p) { return std::make_unique<CalendarView>(c, p); }
std::unique_ptr<ControlView> MakeDatePickerView(ui::Control& c, QWidget* p) {
  return std::make_unique<DatePickerView>(c, p);
}
std::unique_ptr<ControlView> MakeImageView(ui::Control& c, QWidget* p) { return std::make_unique<ImageView>(c, p); }
std::unique_ptr<ControlView> MakeWebView(ui::Control& c, QWidget* p) { return std::make_unique<WebView>(c, p); }

}  // namespace ui_qt

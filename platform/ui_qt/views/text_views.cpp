// Labels, edits, memos and the status bar.
#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBlock>

#include "platform/ui/controls.h"
#include "platform/ui_qt/views/control_view.h"

namespace ui_qt {
namespace {

// Shows label, edit, memo and status bar models in Qt widgets. Each view hands a new widget to
// ControlView, and its Sync copies the model's state into that widget. The edit and the memo also
// work the other way: their signal handlers pass a person's text to the model, but not while
// syncing is set, so an update from the model is not taken for typing. Their Perform plays a kSet
// action as input to the widget, so the text reaches the model through those same handlers.
class LabelView : public ControlView {
 public:
  LabelView(ui::Control& c, QWidget* parent) : ControlView(c, new QLabel(parent)), label_(static_cast<QLabel*>(widget)) {
    // The window library draws a label's text from its top left corner.
    label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  }

 protected:
  bool ClicksOnRelease() const override { return true; }
  void Sync(ui::Aspect) override {
    label_->setText(Q(control.Caption()));
    // A control of another kind can be shown here too; it gets its caption only, as the cast below
    // holds for a ui::Label alone.
    if (control.GetKind() != ui::Control::Kind::kLabel) return;
    auto& m = static_cast<ui::Label&>(control);
    label_->setWordWrap(m.WordWrap());
    if (m.LinkLook()) {
      QFont f = label_->font();
      f.setUnderline(true);
      label_->setFont(f);
      label_->setCursor(Qt::PointingHandCursor);
    }
    // Comes last, since FitText measures with the text and font set above.
    if (m.AutoSize()) FitText(m);
  }
  // The label takes its text's size in its font, as the window library
  // sizes it; a wrapping label keeps its width and takes the height.
  void FitText(ui::Label& m) {
    QFontMetrics fm(label_->font());
    QString text = label_->text();
    int w = m.Width(), h = m.Height();
    if (m.WordWrap()) {
      h = fm.boundingRect(QRect(0, 0, std::max(1, w), 100000), Qt::TextWordWrap, text).height();
    } else {
      QRect r = fm.boundingRect(QRect(0, 0, 100000, 100000), Qt::AlignLeft | Qt::AlignTop, text);
      // A text measured 40 by 12 in a font 15 high gives 41 by 15; an empty one gives width 0 and
      // keeps one line's height.
      w = text.isEmpty() ? 0 : r.width() + 1;
      h = std::max(fm.height(), r.height());
    }
    // Bounds that already fit are left alone, so a Sync caused by SetBounds would end here.
    if (w != m.Width() || h != m.Height()) m.SetBounds(m.Left(), m.Top(), w, h);
  }

 private:
  QLabel* label_;
};

// Each change a person makes reaches the model as the whole text, the
// caret as the model's caret.
class EditView : public ControlView {
 public:
  EditView(ui::Control& c, QWidget* parent)
      : ControlView(c, new QLineEdit(parent)), edit_(static_cast<QLineEdit*>(widget)), model_(static_cast<ui::Edit&>(c)) {
    connect(edit_, &QLineEdit::textEdited, this, [this](const QString& t) {
      if (!syncing) model_.UserSetText(U(t));
      model_.SetSelStart(edit_->cursorPosition());
    });
    connect(edit_, &QLineEdit::cursorPositionChanged, this, [this](int, int now) {
      if (!syncing) model_.SetSelStart(now);
    });
  }

  std::optional<bool> Perform(const ui::ControlAction& a) override {
    if (a.verb != ui::ControlAction::Verb::kSet) return ControlView::Perform(a);
    if (model_.ReadOnly()) return false;
    Focus(edit_);
    edit_->selectAll();
    // With everything selected, the input replaces the whole text; an empty text has nothing to
    // commit, so Backspace deletes the selection.
    if (a.text.empty()) SendKey(edit_, Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"));
    else SendCommit(edit_, Q(a.text));
    return true;
  }

 protected:
  void Sync(ui::Aspect) override {
    QString text = Q(model_.Text());
    // Setting equal text again would throw the caret to the end while a person types in the
    // middle.
    if (edit_->text() != text) edit_->setText(text);
    edit_->setReadOnly(model_.ReadOnly());
    // The style draws the model's mask character, one per character.
    QVariant mask = model_.PasswordChar() ? QVariant(QChar(model_.PasswordChar())) : QVariant();
    if (edit_->property(kPasswordCharProperty) != mask) {
      edit_->setProperty(kPasswordCharProperty, mask);
      // The edit reads its mask from the style at a style change.
      QEvent changed(QEvent::StyleChange);
      // sendEvent delivers before it returns, so the event may live on the stack; the property
      // must be set by then.
      QApplication::sendEvent(edit_, &changed);
    }
    edit_->setEchoMode(model_.PasswordChar() ? QLineEdit::Password : QLineEdit::Normal);
    edit_->setMaxLength(model_.MaxLength() > 0 ? model_.MaxLength() : 32767);
  }

 private:
  QLineEdit* edit_;
  // The constructor's cast is unchecked: the control must be a ui::Edit and outlive this view.
  ui::Edit& model_;
};

// The widget's lines are the model's lines: a line break typed at the end
// is an empty last line.
class MemoView : public ControlView {
 public:
  MemoView(ui::Control& c, QWidget* parent)
      : ControlView(c, new QPlainTextEdit(parent)), edit_(static_cast<QPlainTextEdit*>(widget)),
        model_(static_cast<ui::Memo&>(c)) {
    edit_->setTabChangesFocus(true);
    // Unlike the edit's textEdited, textChanged also fires for setPlainText, so the syncing check
    // is essential.
    connect(edit_, &QPlainTextEdit::textChanged, this, [this] {
      if (syncing) return;
      QString t = edit_->toPlainText();
      // "a" goes out as "a\n", and "a" with Enter after it as "a\n\n", the lines "a" and "". An
      // empty box sends no line at all.
      model_.UserSetText(t.isEmpty() ? std::u16string() : U(t + '\n'));
    });
  }

  std::optional<bool> Perform(const ui::ControlAction& a) override {
    if (a.verb != ui::ControlAction::Verb::kSet) return ControlView::Perform(a);
    if (model_.ReadOnly()) return false;
    Focus(edit_);
    edit_->selectAll();
    if (a.text.empty()) SendKey(edit_, Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"));
    else SendCommit(edit_, Q(a.text));
    return true;
  }

 protected:
  void Sync(ui::Aspect) override {
    QStringList lines;
    for (const auto& l : model_.Lines().Lines()) lines << Q(l);
    // Breaks go only between lines, so "a" and "" give "a\n", which equals the widget's text and
    // leaves the caret alone.
    QString text = lines.join('\n');
    if (edit_->toPlainText() != text) edit_->setPlainText(text);
    edit_->setReadOnly(model_.ReadOnly());
    edit_->setLineWrapMode(model_.WordWrap() ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
  }

 private:
  QPlainTextEdit* edit_;
  ui::Memo& model_;
};

class StatusBarView : public ControlView {
 public:
  StatusBarView(ui::Control& c, QWidget* parent) : ControlView(c, new QLabel(parent)) {
    static_cast<QLabel*>(widget)->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  }

 protected:
  bool ClicksOnRelease() const override { return true; }
  void Sync(ui::Aspect) override {
    auto& m = static_cast<ui::StatusBar&>(control);
    QString t = Q(m.SimpleText());
    // Panels "A" and "B" show as "A  |  B"; with SimplePanel set, or no panels, the simple text
    // stays.
    if (!m.SimplePanel() && !m.Panels().empty()) {
      QStringList parts;
      for (const auto& p : m.Panels()) parts << Q(p.text);
      t = parts.join("  |  ");
    }
    static_cast<QLabel*>(widget)->setText(t);
  }
};

}  // namespace

std::unique_ptr<ControlView> MakeLabelView(ui::Control& c, QWidget* p) { return std::make_unique<LabelView>(c, p); }
std::unique_ptr<ControlView> MakeEditView(ui::Control& c, QWidget* p) { return std::make_unique<EditView>(c, p); }
std::unique_ptr<ControlView> MakeMemoView(ui::Control& c, QWidget* p) { return std::make_unique<MemoView>(c, p); }
std::unique_ptr<ControlView> MakeStatusBarView(ui::Control& c, QWidget* p) { return std::make_unique<StatusBarView>(c, p); }

}  // namespace ui_qt

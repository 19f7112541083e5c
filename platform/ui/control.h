// The base of every control and container of the form model: name, bounds,
// visibility, font, hint and the mouse, key and gesture events. A view
// attaches an observer to show changes; the model works without one.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/types.h"

namespace ui {

class Application;
class Container;
class Control;
class Form;
class PopupMenu;

// What changed, so a view can refresh only that part.
// kFocus: the program moved the focus to the control (a view gives it the
// keyboard when it is shown).
enum class Aspect { kAll, kBounds, kText, kItems, kCells, kSelection, kRepaint, kFocus };

// One item of a list changed: inserted at `index`, deleted from it, its
// text replaced, or moved from `index` to `other`.
enum class ItemChange { kInserted, kDeleted, kText, kMoved };

class ControlObserver {
 public:
  virtual ~ControlObserver() = default;
  virtual void Changed(Control& control, Aspect aspect) = 0;
  // Cell (col, row) of a grid changed; col -1 means the whole row.
  virtual void CellChanged(Control& control, int col, int row) { (void)col, (void)row; Changed(control, Aspect::kCells); }
  // One item of a list box or combo changed; a bulk change comes as kItems.
  virtual void ItemChanged(Control& control, ItemChange change, int index, int other) {
    (void)change, (void)index, (void)other;
    Changed(control, Aspect::kItems);
  }
  // A grid's column count or row count changed (cells kept).
  virtual void GridResized(Control& control, int oldCols, int oldRows) {
    (void)oldCols, (void)oldRows;
    Changed(control, Aspect::kAll);
  }
  // One column's width (isColumn) or one row's height changed; -1: all.
  virtual void SizeChanged(Control& control, bool isColumn, int index) {
    (void)isColumn, (void)index;
    Changed(control, Aspect::kAll);
  }
};

using Handler = std::function<void()>;
using KeyPressHandler = std::function<void(char16_t& key)>;      // set key to 0 to swallow
using KeyDownHandler = std::function<void(int& key)>;            // virtual-key code
using MouseHandler = std::function<void(MouseButton button, int x, int y)>;
using MouseMoveHandler = std::function<void(int x, int y)>;
using GestureHandler = std::function<void(int id, bool& handled)>;

class Control {
 public:
  enum class Kind {
    kLabel, kEdit, kMemo, kButton, kBitButton, kCheckBox, kRadioButton, kRadioGroup,
    kComboBox, kListBox, kCheckListBox, kStringGrid, kPanel, kGroupBox, kPageControl,
    kTabSheet, kProgressBar, kStatusBar, kMonthCalendar, kDatePicker, kImage,
    kDriveCombo, kFolderList, kFileList, kWebView,
  };

  Control(Container* parent, std::u16string name, Kind kind);
  virtual ~Control();
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  const std::u16string& Name() const { return name_; }
  Kind GetKind() const { return kind_; }
  Container* Parent() const { return parent_; }
  // Moves the control into another container of its form, above the
  // controls already there, before the form has a view (a form's shared
  // controls placed into the panels of the program's own design). A view
  // already made, or another form's container, leaves it where it is:
  // false.
  bool SetParent(Container* parent);
  Form& OwnerForm() const { return *form_; }

  int Left() const { return bounds_.left; }
  int Top() const { return bounds_.top; }
  int Width() const { return bounds_.width; }
  int Height() const { return bounds_.height; }
  const Rect& Bounds() const { return bounds_; }
  // A page control lays its tab sheets out in its client area.
  void SetBounds(int left, int top, int width, int height);
  void SetLeft(int v) { SetBounds(v, bounds_.top, bounds_.width, bounds_.height); }
  void SetTop(int v) { SetBounds(bounds_.left, v, bounds_.width, bounds_.height); }
  void SetWidth(int v) { SetBounds(bounds_.left, bounds_.top, v, bounds_.height); }
  void SetHeight(int v) { SetBounds(bounds_.left, bounds_.top, bounds_.width, v); }

  bool Visible() const { return visible_; }
  // Hidden or turned off while it (or a control in it) has the focus, the
  // control leaves the keyboard with its form (Form::Defocus).
  void SetVisible(bool v);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  // Visible here and in every parent up to the form.
  bool Showing() const;
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool v);
  // Enabled here and in every parent: a disabled panel disables its children.
  bool EffectivelyEnabled() const;

  int Tag() const { return tag_; }
  void SetTag(int v) { tag_ = v; }
  const std::u16string& Hint() const { return hint_; }
  void SetHint(std::u16string v) { hint_ = std::move(v); Notify(Aspect::kAll); }
  bool ShowHint() const { return showHint_; }
  void SetShowHint(bool v) { showHint_ = v; }
  const Font& GetFont() const { return font_; }
  void SetFont(const Font& f);
  void SetFontName(std::u16string n) { Font f = font_; f.name = std::move(n); SetFont(f); }
  void SetFontSize(int s) { Font f = font_; f.size = s; SetFont(f); }
  void SetFontColor(Color c) { Font f = font_; f.color = c; SetFont(f); }
  void SetFontBold(bool b) { Font f = font_; f.bold = b; SetFont(f); }
  // The menu a right click pops up; null for none (the parent's then).
  ui::PopupMenu* GetPopupMenu() const { return popup_; }
  void SetPopupMenu(ui::PopupMenu* menu) { popup_ = menu; }
  Color GetColor() const { return color_; }
  void SetColor(Color c) { color_ = c; Notify(Aspect::kAll); }

  // The caption of a label, button, box, panel or tab, or the text of an edit.
  // Controls without one ignore it.
  virtual std::u16string Caption() const { return caption_; }
  virtual void SetCaption(std::u16string_view caption);

  // Shows the current state at once, also while a handler blocks the loop.
  void Repaint();

  // Events.
  Handler OnClick, OnDblClick, OnMouseEnter, OnMouseLeave, OnEnter, OnExit;
  MouseHandler OnMouseDown, OnMouseUp;
  MouseMoveHandler OnMouseMove;
  KeyPressHandler OnKeyPress;
  KeyDownHandler OnKeyDown, OnKeyUp;
  GestureHandler OnGesture;

  // A person's actions, as a view or a script delivers them. Each fires the
  // control's events by the model's rules and returns false when a person
  // could not act (hidden or disabled) or the handler refused to re-enter.
  virtual bool UserClick();
  virtual bool UserDblClick();
  bool UserMouseEnter();
  bool UserMouseLeave();
  bool UserMouseMove(int x, int y);
  bool UserMouseDown(MouseButton b, int x, int y);
  bool UserMouseUp(MouseButton b, int x, int y);
  // A whole key stroke (down, the typed character, up); see Form::UserKey.
  bool UserKey(int virtualKey, char16_t ch, int shift = 0);
  // A typed character reaching the control after the key events (an edit
  // inserts it at the caret).
  virtual void TypeChar(char16_t ch) { (void)ch; }
  // What the control itself does with a key nobody swallowed (a list moves
  // its choice, an edit its caret). A window view leaves this to its widget.
  virtual void KeyDefault(int virtualKey, int shift) { (void)virtualKey, (void)shift; }
  // True when Enter goes to the control (a memo that wants returns), not to
  // the form's default button.
  virtual bool WantsReturn() const { return false; }
  bool UserGesture(int id);
  // A person's right click at the screen point (x, y): the pop-up menu of
  // the control, else of the nearest parent or the form that has one, pops
  // up. False when there is none.
  bool UserContextMenu(int x, int y);
  // The text typed as a person types it; false for controls without text.
  virtual bool UserSetText(std::u16string_view text) { (void)text; return false; }
  // A person's choice of an item (combo, list, radio group, page control).
  virtual bool UserSelect(int index) { (void)index; return false; }
  virtual bool UserSetChecked(bool checked) { (void)checked; return false; }
  virtual bool AcceptsFocus() const { return false; }

  // Tells the view the program moved the focus here (Aspect::kFocus).
  void NotifyFocus() { Notify(Aspect::kFocus); }

  void SetObserver(ControlObserver* o) { observer_ = o; }
  ControlObserver* Observer() const { return observer_; }
  Application& App() const;

 protected:
  void Notify(Aspect aspect);
  void NotifyCell(int col, int row);
  void NotifyItem(ItemChange change, int index, int other = -1);
  // Runs a handler through the application: exceptions become its display,
  // and a handler still running is not entered again. False when refused.
  bool Fire(const Handler& h);
  bool CanAct() const { return Showing() && EffectivelyEnabled(); }

  std::u16string caption_;

 private:
  friend class Container;
  std::u16string name_;
  Kind kind_;
  Container* parent_;
  Form* form_;
  Rect bounds_;
  bool visible_ = true, enabled_ = true, showHint_ = false;
  int tag_ = 0;
  std::u16string hint_;
  Font font_;
  Color color_ = kDefaultColor;
  ControlObserver* observer_ = nullptr;
  ui::PopupMenu* popup_ = nullptr;
};

// A control that holds others: the form, panels, group boxes, tab sheets.
class Container {
 public:
  // A control moved in from elsewhere (SetParent) may outlive the
  // container: it is let go of here.
  virtual ~Container();
  const std::vector<Control*>& Children() const { return children_; }
  virtual Form& ContainerForm() = 0;
  // The control this container is, or null for the form.
  virtual Control* AsControl() { return nullptr; }

 private:
  friend class Control;
  std::vector<Control*> children_;
};

// The part of the hint a status bar shows: after "|" when there is one.
std::u16string LongHint(std::u16string_view hint);
std::u16string ShortHint(std::u16string_view hint);

}  // namespace ui

// The common controls of the form model. Setters change the model and show
// at once; only the setters the platform ties to an event fire it: a check
// box's Click on every change of its state, a radio button's Click when it
// becomes checked. Every other change by code fires nothing; a person's
// action (the User... calls) fires the events a person causes.
#pragma once
#include <string>
#include <vector>

#include "platform/text/string_list.h"
#include "platform/ui/control.h"

namespace ui {

class Label : public Control {
 public:
  Label(Container* parent, std::u16string name) : Control(parent, std::move(name), Kind::kLabel) {}
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool v) { autoSize_ = v; Notify(Aspect::kAll); }
  // A link look: underlined, a hand cursor.
  bool LinkLook() const { return link_; }
  void SetLinkLook(bool v) { link_ = v; Notify(Aspect::kAll); }
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool v) { transparent_ = v; }
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool v) { wordWrap_ = v; Notify(Aspect::kAll); }

 private:
  bool autoSize_ = true, link_ = false, transparent_ = true, wordWrap_ = false;
};

enum class ImeMode { kDontCare, kOn, kOff, kHiragana, kAlpha };

// Edit fields. OnChange runs when a person changes the text.
class Edit : public Control {
 public:
  Edit(Container* parent, std::u16string name) : Control(parent, std::move(name), Kind::kEdit) {}
  std::u16string Text() const { return caption_; }
  void SetText(std::u16string_view t) { SetCaption(t); }
  int MaxLength() const { return maxLength_; }   // 0: no limit
  void SetMaxLength(int n) { maxLength_ = n; }
  char16_t PasswordChar() const { return passwordChar_; }
  void SetPasswordChar(char16_t c) { passwordChar_ = c; Notify(Aspect::kAll); }
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool v) { readOnly_ = v; Notify(Aspect::kAll); }
  ImeMode GetImeMode() const { return ime_; }
  void SetImeMode(ImeMode m) { ime_ = m; }
  // Gives the field the focus (OnEnter of it, OnExit of the one before).
  void SetFocus();
  // The caret, in UTF-16 units from the start; typing inserts there.
  int SelStart() const { return selStart_ < 0 ? static_cast<int>(caption_.size()) : selStart_; }
  void SetSelStart(int at);

  Handler OnChange;

  bool UserSetText(std::u16string_view text) override;
  void TypeChar(char16_t ch) override;
  void KeyDefault(int virtualKey, int shift) override;
  bool AcceptsFocus() const override { return true; }

 private:
  void Changed();
  int maxLength_ = 0, selStart_ = -1;  // -1: at the end
  char16_t passwordChar_ = 0;
  bool readOnly_ = false;
  ImeMode ime_ = ImeMode::kDontCare;
};

enum class ScrollBars { kNone, kHorizontal, kVertical, kBoth };

class Memo : public Control {
 public:
  Memo(Container* parent, std::u16string name) : Control(parent, std::move(name), Kind::kMemo) {}
  const text::StringList& Lines() const { return lines_; }
  // Replaces the lines (a list loaded elsewhere).
  void SetLines(const text::StringList& lines) { lines_ = lines; Notify(Aspect::kText); }
  void Add(std::u16string line) { lines_.Add(std::move(line)); Notify(Aspect::kText); }
  void Clear() { lines_.Clear(); Notify(Aspect::kText); }
  int Count() const { return lines_.Count(); }
  std::u16string Text() const { return lines_.Text(); }
  void SetText(std::u16string_view t) { lines_.SetText(t); Notify(Aspect::kText); }
  std::u16string Caption() const override { return Text(); }
  void SetCaption(std::u16string_view t) override { SetText(t); }
  ScrollBars GetScrollBars() const { return scroll_; }
  void SetScrollBars(ScrollBars s) { scroll_ = s; Notify(Aspect::kAll); }
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool v) { readOnly_ = v; Notify(Aspect::kAll); }
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool v) { wordWrap_ = v; Notify(Aspect::kAll); }
  // Enter starts a new line (true, the platform's default) or goes to the
  // form's default button.
  bool WantReturns() const { return wantReturns_; }
  void SetWantReturns(bool v) { wantReturns_ = v; }

  Handler OnChange;
  bool UserSetText(std::u16string_view text) override;
  // Typing goes to the end of the last line; Enter starts a new one.
  void TypeChar(char16_t ch) override;
  bool WantsReturn() const override { return wantReturns_ && !readOnly_; }
  bool AcceptsFocus() const override { return true; }

 private:
  text::StringList lines_;
  ScrollBars scroll_ = ScrollBars::kNone;
  bool readOnly_ = false, wordWrap_ = true, wantReturns_ = true;
};

// Push buttons. A click with a modal result sets it on the form (which ends
// a modal showing); Default answers Enter, Cancel answers Escape.
class Button : public Control {
 public:
  Button(Container* parent, std::u16string name) : Control(parent, std::move(name), Kind::kButton) {}
  bool Default() const { return default_; }
  void SetDefault(bool v) { default_ = v; }
  bool Cancel() const { return cancel_; }
  void SetCancel(bool v) { cancel_ = v; }
  int GetModalResult() const { return modalResult_; }
  void SetModalResult(int r) { modalResult_ = r; }
  bool UserClick() override;
  // Pressed by a key (Enter, Escape, Space): clicked where the keyboard
  // is, which stays there.
  bool UserPress();
  // Space clicks it (Enter too: Form::PressDialogButton).
  void TypeChar(char16_t ch) override {
    if (ch == u' ') UserPress();
  }
  bool AcceptsFocus() const override { return true; }

 protected:
  Button(Container* parent, std::u16string name, Kind kind) : Control(parent, std::move(name), kind) {}

 private:
  bool default_ = false, cancel_ = false;
  int modalResult_ = kMrNone;
};

class BitButton : public Button {
 public:
  BitButton(Container* parent, std::u16string name) : Button(parent, std::move(name), Kind::kBitButton) {}
  // The host or Windows path of the glyph picture; empty for none.
  const std::u16string& Glyph() const { return glyph_; }
  void SetGlyph(std::u16string path) { glyph_ = std::move(path); Notify(Aspect::kAll); }

 private:
  std::u16string glyph_;
};

// OnClick is the change handler: it runs on every change of the state,
// whether a person clicks or code sets it.
class CheckBox : public Control {
 public:
  CheckBox(Container* parent, std::u16string name) : Control(parent, std::move(name), Kind::kCheckBox) {}
  bool Checked() const { return checked_; }
  void SetChecked(bool v);
  bool UserClick() override;
  bool UserSetChecked(bool v) override;
  // Space clicks it.
  void TypeChar(char16_t ch) override {
    if (ch == u' ') UserClick();
  }
  bool AcceptsFocus() const override { return true; }

 private:
  bool checked_ = false;
};

// Grouped by its parent: checking one unchecks its siblings. OnClick runs
// when it becomes checked, by a person or by code.
class RadioButton : public Control {
 public:
  RadioButton(Container* parent, std::u16string name) : Control(parent, std::move(name), Kind::kRadioButton) {}
  bool Checked() const { return checked_; }
  void SetChecked(bool v);
  bool UserClick() override;
  bool UserSetChecked(bool v) override;
  // Space clicks it.
  void TypeChar(char16_t ch) override {
    if (ch == u' ') UserClick();
  }
  bool AcceptsFocus() const override { return true; }

 private:
  bool checked_ = false;
};

// A boxed set of radio items; OnClick runs when the chosen item changes
// (the item's radio button becomes checked), by a person or by code.
class RadioGroup : public Control {
 public:
  RadioGroup(Container* parent, std::u16string name) : Control(parent, std::move(name), Kind::kRadioGroup) {}
  const text::StringList& Items() const { return items_; }
  void SetItems(std::vector<std::u16string> items);
  int ItemIndex() const { return index_; }
  void SetItemIndex(int i);
  int Columns() const { return columns_; }
  void SetColumns(int c) { columns_ = c; Notify(Aspect::kItems); }
  bool UserSelect(int index) override;

 private:
  text::StringList items_;
  int index_ = -1, columns_ = 1;
};

// Items and an optional multi-selection shared by list boxes and combos.
// Per-item state (selection, checks) moves with its item.
class ItemsControl : public Control {
 public:
  const text::StringList& Items() const { return items_; }
  void SetItems(const text::StringList& items);
  void SetItems(std::vector<std::u16string> items);
  int AddItem(std::u16string item);
  void InsertItem(int index, std::u16string item);
  // Replaces an item's text; its state (selection, check) stays with it.
  // A sorted list moves it to where the new text sorts. Returns its index
  // now, -1 (nothing changed) out of range. The view is told once.
  int SetItem(int index, std::u16string text);
  void DeleteItem(int index);
  void ClearItems();
  // Swaps two items, or moves one to another place, with their state.
  // Sorted lists refuse both, as the platform does.
  void Exchange(int a, int b);
  void Move(int from, int to);
  // Bulk changes: between the calls the view is not told of each item;
  // the last EndUpdate shows the whole list once.
  void BeginUpdate() { ++updating_; }
  void EndUpdate();
  bool Updating() const { return updating_ > 0; }
  int Count() const { return items_.Count(); }
  std::u16string Item(int i) const { return i >= 0 && i < items_.Count() ? items_[i] : std::u16string(); }
  // Sorted lists keep the platform's ascending, case-insensitive order.
  bool Sorted() const { return items_.Sorted(); }
  void SetSorted(bool v) { items_.SetSorted(v); Notify(Aspect::kItems); }
  int ItemIndex() const { return index_; }
  // Code's choice: fires nothing. -1 for none; out of range gives -1.
  virtual void SetItemIndex(int i);

 protected:
  using Control::Control;
  // The derived lists' per-item state follows: a new item at `at`, the
  // item at `at` gone, the item at `from` now at `to`, the text of the
  // item at `at` replaced, or a new list.
  virtual void ItemInserted(int at) { (void)at; }
  virtual void ItemRenamed(int at) { (void)at; }
  virtual void ItemDeleted(int at) { (void)at; }
  virtual void ItemMoved(int from, int to) { (void)from, (void)to; }
  virtual void ItemsReset() {}
  void ItemsNotify(ItemChange change, int index, int other = -1);
  // The items become `fresh` (in this list's sorted mode), state cleared.
  void ReplaceItems(text::StringList fresh);
  text::StringList items_;
  int index_ = -1;

 private:
  int updating_ = 0;
  bool changedWhileUpdating_ = false;
};

enum class ComboStyle { kDropDown, kDropDownList };

// Combo boxes: setting the choice from code runs no handler; a person's
// choice runs OnChange and then OnClick; a person's typing runs OnChange.
class ComboBox : public ItemsControl {
 public:
  ComboBox(Container* parent, std::u16string name) : ItemsControl(parent, std::move(name), Kind::kComboBox) {}
  ComboStyle Style() const { return style_; }
  void SetStyle(ComboStyle s) { style_ = s; Notify(Aspect::kAll); }
  // The edit text (the chosen item's text in a drop-down list).
  std::u16string Text() const { return caption_; }
  void SetText(std::u16string_view t);
  std::u16string Caption() const override { return caption_; }
  void SetCaption(std::u16string_view t) override { SetText(t); }
  void SetItemIndex(int i) override;
  int DropDownCount() const { return dropDownCount_; }
  void SetDropDownCount(int n) { dropDownCount_ = n; }

  Handler OnChange, OnSelect;
  bool UserSelect(int index) override;
  bool UserSetText(std::u16string_view text) override;
  // Up and Down choose the item before or after, as a person's choice.
  void KeyDefault(int virtualKey, int shift) override;
  bool AcceptsFocus() const override { return true; }

 protected:
  void ItemRenamed(int at) override;

 private:
  ComboStyle style_ = ComboStyle::kDropDown;
  int dropDownCount_ = 8;
};

class ListBox : public ItemsControl {
 public:
  ListBox(Container* parent, std::u16string name) : ListBox(parent, std::move(name), Kind::kListBox) {}
  bool MultiSelect() const { return multi_; }
  void SetMultiSelect(bool v) { multi_ = v; selected_.assign(items_.Count(), false); Notify(Aspect::kSelection); }
  bool Selected(int i) const;
  void SetSelected(int i, bool v);
  int SelCount() const;
  // The selected items' indexes in order.
  std::vector<int> SelectedIndexes() const;
  int TopIndex() const { return topIndex_; }
  void SetTopIndex(int i);
  void SetItemIndex(int i) override;

  // A person's choice of one item: OnClick.
  bool UserSelect(int index) override;
  // A person's multi-selection (a click with Ctrl or Shift, a keyboard
  // move): the selected items and the current one, then OnClick.
  bool UserSetSelection(const std::vector<int>& selected, int current);
  // Arrow keys, Home, End and the page keys move the choice: OnClick.
  void KeyDefault(int virtualKey, int shift) override;
  bool AcceptsFocus() const override { return true; }

 protected:
  ListBox(Container* parent, std::u16string name, Kind kind) : ItemsControl(parent, std::move(name), kind) {}
  void ItemInserted(int at) override;
  void ItemDeleted(int at) override;
  void ItemMoved(int from, int to) override;
  void ItemsReset() override;

 private:
  bool multi_ = false;
  std::vector<bool> selected_;
  int topIndex_ = 0;
};

class CheckListBox : public ListBox {
 public:
  CheckListBox(Container* parent, std::u16string name) : ListBox(parent, std::move(name), Kind::kCheckListBox) {}
  bool Checked(int i) const { return i >= 0 && i < static_cast<int>(checked_.size()) && checked_[i]; }
  void SetChecked(int i, bool v);
  // A person toggles the item's box: a click there first chooses an item
  // that is not the current one (OnClick), then OnClickCheck. The box ends
  // the opposite of what it showed, on that item wherever OnClick moved it.
  bool UserToggleCheck(int index);
  // Space toggles the current item's box.
  void TypeChar(char16_t ch) override;
  // A person sets the item's box to `checked`: a toggle when it differs
  // (OnClickCheck), nothing when it is so already. False out of range.
  bool UserSetItemChecked(int index, bool checked);
  Handler OnClickCheck;

 protected:
  void ItemInserted(int at) override;
  void ItemDeleted(int at) override;
  void ItemMoved(int from, int to) override;
  void ItemsReset() override;

 private:
  std::vector<bool> checked_;
  int reshapes_ = 0;  // items inserted, deleted, moved or replaced so far
};

enum class Bevel { kNone, kLowered, kRaised };

class Panel : public Control, public Container {
 public:
  Panel(Container* parent, std::u16string name) : Panel(parent, std::move(name), Kind::kPanel) {}
  Form& ContainerForm() override { return OwnerForm(); }
  Control* AsControl() override { return this; }
  Bevel BevelOuter() const { return bevel_; }
  void SetBevelOuter(Bevel b) { bevel_ = b; Notify(Aspect::kAll); }
  // Where the caption is written: in the middle, where the panel's own
  // controls cover it, or as a title at the top left, in the room the
  // panel's controls leave above them.
  enum class CaptionPlace { kMiddle, kTopLeft };
  CaptionPlace CaptionPlacement() const { return captionPlace_; }
  void SetCaptionPlacement(CaptionPlace p) { captionPlace_ = p; Notify(Aspect::kAll); }

 protected:
  Panel(Container* parent, std::u16string name, Kind kind) : Control(parent, std::move(name), kind) {}

 private:
  Bevel bevel_ = Bevel::kRaised;
  CaptionPlace captionPlace_ = CaptionPlace::kMiddle;
};

class GroupBox : public Panel {
 public:
  GroupBox(Container* parent, std::u16string name) : Panel(parent, std::move(name), Kind::kGroupBox) {}
};

class TabSheet : public Panel {
 public:
  TabSheet(Container* parent, std::u16string name);
  bool TabVisible() const { return tabVisible_; }
  void SetTabVisible(bool v) { tabVisible_ = v; Notify(Aspect::kAll); }

 private:
  bool tabVisible_ = true;
};

// Its children are the tab sheets. A person's choice of a page runs
// OnChanging (which may refuse) and then OnChange; code's choice fires nothing.
class PageControl : public Control, public Container {
 public:
  PageControl(Container* parent, std::u16string name) : Control(parent, std::move(name), Kind::kPageControl) {}
  Form& ContainerForm() override { return OwnerForm(); }
  Control* AsControl() override { return this; }
  int PageCount() const { return static_cast<int>(Children().size()); }
  TabSheet* Page(int i) const;
  int ActivePageIndex() const { return active_; }
  void SetActivePageIndex(int i);
  TabSheet* ActivePage() const { return Page(active_); }
  void SetActivePage(TabSheet* page);

  std::function<void(bool& allowChange)> OnChanging;
  Handler OnChange;
  bool UserSelect(int index) override;

  // The tabs' row above the pages and the border around them.
  static constexpr int kTabHeight = 24, kPageBorder = 4;
  // Where the pages lie, in the page control's own coordinates.
  Rect ClientArea() const;
  // Gives every page the client area (at a new size, a new page).
  void LayOutPages();

 private:
  int active_ = 0;
};

class ProgressBar : public Control {
 public:
  ProgressBar(Container* parent, std::u16string name) : Control(parent, std::move(name), Kind::kProgressBar) {}
  int Min() const { return min_; }
  int Max() const { return max_; }
  int Position() const { return position_; }
  void SetMin(int v) { min_ = v; Notify(Aspect::kAll); }
  void SetMax(int v) { max_ = v; Notify(Aspect::kAll); }
  void SetPosition(int v);

 private:
  int min_ = 0, max_ = 100, position_ = 0;
};

// Simple text or panels; with automatic hints it shows the long hint of the
// control under the mouse.
class StatusBar : public Control {
 public:
  struct PanelItem {
    std::u16string text;
    int width = 50;
  };
  StatusBar(Container* parent, std::u16string name) : Control(parent, std::move(name), Kind::kStatusBar) {}
  bool SimplePanel() const { return simple_; }
  void SetSimplePanel(bool v) { simple_ = v; Notify(Aspect::kText); }
  const std::u16string& SimpleText() const { return simpleText_; }
  void SetSimpleText(std::u16string t) { simpleText_ = std::move(t); Notify(Aspect::kText); }
  const std::vector<PanelItem>& Panels() const { return panels_; }
  void AddPanel(std::u16string text, int width) { panels_.push_back({std::move(text), width}); Notify(Aspect::kText); }
  void SetPanelText(int i, std::u16string t);
  std::u16string PanelText(int i) const;
  bool AutoHint() const { return autoHint_; }
  void SetAutoHint(bool v) { autoHint_ = v; }
  // Shows a hint: the simple text, or the first panel.
  void ShowHintText(std::u16string_view hint);

 private:
  bool simple_ = true, autoHint_ = false;
  std::u16string simpleText_;
  std::vector<PanelItem> panels_;
};

struct Date {
  int year = 2000, month = 1, day = 1;
  bool operator==(const Date&) const = default;
};

class MonthCalendar : public Control {
 public:
  MonthCalendar(Container* parent, std::u16string name) : Control(parent, std::move(name), Kind::kMonthCalendar) {}
  const Date& GetDate() const { return date_; }
  // Code's choice fires nothing; an impossible date is refused (false).
  bool SetDate(Date d);
  // A person picks a day: OnClick.
  bool UserPickDate(Date d);
  bool UserSetText(std::u16string_view text) override;

 protected:
  MonthCalendar(Container* parent, std::u16string name, Kind kind) : Control(parent, std::move(name), kind) {}
  Date date_;
};

// A date picker; a person's choice runs OnChange.
class DatePicker : public MonthCalendar {
 public:
  DatePicker(Container* parent, std::u16string name) : MonthCalendar(parent, std::move(name), Kind::kDatePicker) {}
  Handler OnChange;
  bool UserPickDateChange(Date d);
  bool UserSetText(std::u16string_view text) override;
};

class Image : public Control {
 public:
  Image(Container* parent, std::u16string name) : Control(parent, std::move(name), Kind::kImage) {}
  // Host path of the picture file; empty for none.
  const std::u16string& Picture() const { return picture_; }
  void SetPicture(std::u16string path) { picture_ = std::move(path); Notify(Aspect::kAll); }
  bool Stretch() const { return stretch_; }
  void SetStretch(bool v) { stretch_ = v; Notify(Aspect::kAll); }

 private:
  std::u16string picture_;
  bool stretch_ = false;
};

// A simple HTML view of local pages or addresses.
class WebView : public Control {
 public:
  WebView(Container* parent, std::u16string name) : Control(parent, std::move(name), Kind::kWebView) {}
  void Navigate(std::u16string address) { address_ = std::move(address); Notify(Aspect::kText); }
  const std::u16string& Address() const { return address_; }

 private:
  std::u16string address_;
};

// A control's caption and bounds in one call, as the forms lay them out.
inline void Place(Control& c, std::u16string_view caption, int left, int top, int width, int height) {
  c.SetCaption(caption);
  c.SetBounds(left, top, width, height);
}

// The same for an underlined link label.
inline void PlaceLink(Label& l, std::u16string_view caption, int left, int top, int width, int height) {
  Place(l, caption, left, top, width, height);
  l.SetLinkLook(true);
}

}  // namespace ui

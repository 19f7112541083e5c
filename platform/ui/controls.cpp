/*
 * Gives the concrete controls their behaviour: text entry, buttons, item lists, tab pages, status
 * display and dates. A User call checks that a person could act, changes the state, notifies the
 * view and then fires the events, so a handler finds the new state in place. Item lists share one
 * base that edits the strings, corrects the current index and calls a hook for each change; list
 * boxes use the hooks to keep their selection and tick flags parallel to the items. Those hooks
 * run after the strings have changed and before the view is told.
 */
#include "platform/ui/controls.h"

#include <algorithm>

#include "platform/text/compare.h"
#include "platform/ui/application.h"
#include "platform/ui/form.h"

namespace ui {

// Edit

void Edit::SetFocus() {
  // With the focus already here, only the view is told, so that it can give the control the
  // keyboard again.
  if (OwnerForm().ActiveControl() == this) return Notify(Aspect::kFocus);
  OwnerForm().SetActiveControl(this);
}

// A caret at the end is stored as -1 rather than as a number, so it stays at the end when the
// caption later grows. In "abc", 3 or 10 is stored as -1 and -5 becomes 0.
void Edit::SetSelStart(int at) {
  selStart_ = std::clamp(at, 0, static_cast<int>(caption_.size()));
  if (selStart_ == static_cast<int>(caption_.size())) selStart_ = -1;
}

void Edit::Changed() {
  Notify(Aspect::kText);
  Fire(OnChange);
}

bool Edit::UserSetText(std::u16string_view text) {
  if (!CanAct() || readOnly_) return false;
  OwnerForm().SetActiveControl(this);
  std::u16string typed(text);
  // Text that is too long is cut, not refused, and a maxLength_ of 0 or less sets no limit. With a
  // limit of 3, "abcd" becomes "abc"; if that is already the caption, no OnChange follows.
  if (maxLength_ > 0 && static_cast<int>(typed.size()) > maxLength_) typed.resize(maxLength_);
  selStart_ = -1;
  if (typed == caption_) return true;
  caption_ = std::move(typed);
  Notify(Aspect::kText);
  return Fire(OnChange);
}

// Edits at the caret. Backspace with the caret at 2 in "abc" removes the "b" and leaves the caret
// at 1. Other control characters are ignored, and a full edit drops the character.
void Edit::TypeChar(char16_t ch) {
  if (readOnly_) return;
  int at = SelStart();
  if (ch == kKeyBack) {
    if (at == 0) return;
    caption_.erase(at - 1, 1);
    SetSelStart(at - 1);
    return Changed();
  }
  if (ch < 0x20) return;
  if (maxLength_ > 0 && static_cast<int>(caption_.size()) >= maxLength_) return;
  caption_.insert(caption_.begin() + at, ch);
  SetSelStart(at + 1);
  Changed();
}

void Edit::KeyDefault(int virtualKey, int shift) {
  (void)shift;
  int at = SelStart(), end = static_cast<int>(caption_.size());
  switch (virtualKey) {
    case kKeyLeft: SetSelStart(at - 1); break;
    case kKeyRight: SetSelStart(at + 1); break;
    case kKeyHome: SetSelStart(0); break;
    case kKeyEnd: SetSelStart(end); break;
    case kKeyDelete:
      if (readOnly_ || at >= end) return;
      caption_.erase(at, 1);
      // The position is set again although the number is the same: deleting the "b" of "ab" at 1
      // leaves the caret at the end, which has to be stored as -1.
      SetSelStart(at);
      Changed();
      break;
    default: break;
  }
}

// Memo

bool Memo::UserSetText(std::u16string_view text) {
  if (!CanAct() || readOnly_) return false;
  OwnerForm().SetActiveControl(this);
  lines_.SetText(text);
  Notify(Aspect::kText);
  return Fire(OnChange);
}

// Typing works on the end of the whole text, which is taken out of the line list, changed and put
// back.
void Memo::TypeChar(char16_t ch) {
  if (readOnly_) return;
  std::u16string all = lines_.Text();
  // The list's text ends with a line break after its last line.
  if (all.size() >= 2 && all.compare(all.size() - 2, 2, u"\r\n") == 0) all.resize(all.size() - 2);
  if (ch == u'\r') {
    all += u"\r\n";
  } else if (ch == kKeyBack) {
    if (all.empty()) return;
    // A line break is two characters and goes as one, so Backspace on an empty last line joins it
    // to the line before.
    size_t cut = all.size() >= 2 && all.compare(all.size() - 2, 2, u"\r\n") == 0 ? 2 : 1;
    all.resize(all.size() - cut);
  } else if (ch >= 0x20) {
    all.push_back(ch);
  } else {
    return;
  }
  bool emptyLast = all.size() >= 2 && all.compare(all.size() - 2, 2, u"\r\n") == 0;
  lines_.SetText(all);
  // A trailing break only ends a line for the list, so the empty line after it is added by hand.
  // Enter after "a" gives the lines "a" and ""; the next "b" then lands on the second line.
  if (emptyLast) lines_.Add(u"");
  Notify(Aspect::kText);
  Fire(OnChange);
}

// Button

bool Button::UserClick() {
  if (!CanAct()) return false;
  OwnerForm().SetActiveControl(this);
  return UserPress();
}

// Presses the button without moving the focus to it; UserClick adds that step. The check is made
// here too because this can be called on its own.
bool Button::UserPress() {
  if (!CanAct()) return false;
  if (!Fire(OnClick)) return false;
  // Read after OnClick has run, so a modal result the handler gives the button is the one that
  // counts. A refused handler leaves the form's result alone.
  if (modalResult_ != kMrNone) OwnerForm().SetModalResult(modalResult_);
  return true;
}

// CheckBox

void CheckBox::SetChecked(bool v) {
  if (v == checked_) return;
  checked_ = v;
  Notify(Aspect::kSelection);
  Fire(OnClick);
}

bool CheckBox::UserClick() {
  if (!CanAct()) return false;
  OwnerForm().SetActiveControl(this);
  checked_ = !checked_;
  Notify(Aspect::kSelection);
  return Fire(OnClick);
}

// Goes through a click only when the state differs, so asking for the present state fires nothing
// and leaves the focus where it was.
bool CheckBox::UserSetChecked(bool v) {
  if (!CanAct()) return false;
  if (v == checked_) return true;
  return UserClick();
}

// RadioButton

void RadioButton::SetChecked(bool v) {
  if (v == checked_) return;
  checked_ = v;
  Notify(Aspect::kSelection);
  // Unchecking ends here: no other button is checked in its place and OnClick is not fired.
  if (!v) return;
  // The group is the set of radio buttons directly in the same parent. The others are cleared
  // through the field, not through SetChecked, and the view is told of each; only the newly
  // checked button fires OnClick.
  for (Control* c : Parent()->Children()) {
    if (c == this || c->GetKind() != Kind::kRadioButton) continue;
    auto* other = static_cast<RadioButton*>(c);
    if (other->checked_) {
      other->checked_ = false;
      other->Notify(Aspect::kSelection);
    }
  }
  Fire(OnClick);
}

bool RadioButton::UserClick() {
  if (!CanAct()) return false;
  OwnerForm().SetActiveControl(this);
  if (checked_) return Fire(OnClick);  // a click on the checked one still clicks
  SetChecked(true);
  return true;
}

bool RadioButton::UserSetChecked(bool v) {
  if (!CanAct()) return false;
  if (!v) return checked_ ? false : true;  // a person cannot uncheck a radio button
  return UserClick();
}

// RadioGroup

void RadioGroup::SetItems(std::vector<std::u16string> items) {
  items_.Clear();
  for (auto& i : items) items_.Add(std::move(i));
  // The index is kept when it still fits, whatever the item there now says: index 2 survives a new
  // list of three items but becomes -1 with two.
  if (index_ >= items_.Count()) index_ = -1;
  Notify(Aspect::kItems);
}

void RadioGroup::SetItemIndex(int i) {
  // An index out of range means no choice. Clearing the choice tells the view but does not fire
  // OnClick.
  if (i < -1 || i >= items_.Count()) i = -1;
  if (i == index_) return;
  index_ = i;
  Notify(Aspect::kSelection);
  if (i >= 0) Fire(OnClick);
}

bool RadioGroup::UserSelect(int index) {
  if (!CanAct() || index < 0 || index >= items_.Count()) return false;
  // Choosing the current item again still clicks, which SetItemIndex would not do as it returns
  // early on an unchanged index.
  if (index == index_) return Fire(OnClick);
  SetItemIndex(index);
  return true;
}

// ItemsControl

void ItemsControl::ItemsNotify(ItemChange change, int index, int other) {
  // During an update single changes are only remembered as a flag; EndUpdate then reports them
  // together as one kItems.
  if (updating_ > 0) {
    changedWhileUpdating_ = true;
    return;
  }
  NotifyItem(change, index, other);
}

void ItemsControl::EndUpdate() {
  // Updates nest, so only the outermost end reports, and an extra end without a begin is ignored.
  if (updating_ == 0 || --updating_ > 0) return;
  if (changedWhileUpdating_) {
    changedWhileUpdating_ = false;
    Notify(Aspect::kItems);
  }
}

// A new list is built whole and put in place at once: a sorted list sorts
// it in one pass, and the view hears of it once.
void ItemsControl::SetItems(const text::StringList& items) {
  text::StringList fresh = items;
  fresh.SetSorted(false);  // the list's own mode, not the source's
  ReplaceItems(std::move(fresh));
}

void ItemsControl::SetItems(std::vector<std::u16string> items) {
  text::StringList fresh;
  for (auto& i : items) fresh.Add(std::move(i));
  ReplaceItems(std::move(fresh));
}

void ItemsControl::ReplaceItems(text::StringList fresh) {
  // Sorting and tag belong to this control's list and are carried over before the old list is
  // replaced. The current item is dropped, since an old index would name some other item.
  fresh.SetSorted(items_.Sorted());
  fresh.SetTag(items_.Tag());
  items_ = std::move(fresh);
  index_ = -1;
  ItemsReset();
  if (updating_ > 0) changedWhileUpdating_ = true;
  else Notify(Aspect::kItems);
}

int ItemsControl::AddItem(std::u16string item) {
  int at = items_.Add(std::move(item));
  // A sorted list may put the item before the current one: with index 2 and an insertion at 1, the
  // same item is now at 3. An unsorted list appends, so nothing shifts.
  if (index_ >= at && items_.Sorted()) ++index_;
  ItemInserted(at);
  ItemsNotify(ItemChange::kInserted, at);
  return at;
}

void ItemsControl::InsertItem(int index, std::u16string item) {
  // An index equal to the count is allowed and appends.
  if (index < 0 || index > items_.Count()) return;
  items_.Insert(index, std::move(item));
  if (index_ >= index) ++index_;
  ItemInserted(index);
  ItemsNotify(ItemChange::kInserted, index);
}

int ItemsControl::SetItem(int index, std::u16string text) {
  int n = items_.Count();
  if (index < 0 || index >= n) return -1;
  // A sorted list keeps the item in place while the new text still sorts
  // between its neighbours, so an equal text does not jump its equals.
  bool inPlace = !items_.Sorted() ||
                 ((index == 0 || text::CompareText(items_[index - 1], text) <= 0) &&
                  (index == n - 1 || text::CompareText(text, items_[index + 1]) <= 0));
  if (inPlace) {
    items_[index] = std::move(text);
    ItemRenamed(index);
    ItemsNotify(ItemChange::kText, index);
    return index;
  }
  items_.Delete(index);
  // The target is counted after the deletion, as in Move, so "to" is the item's final place.
  int to = items_.Add(std::move(text));
  // Keeps the index on the same item. Moving 1 to 3 shifts a current 2 down to 1; moving 3 to 1
  // shifts a current 1 up to 2.
  if (index_ == index) index_ = to;
  else if (index < to && index_ > index && index_ <= to) --index_;
  else if (index > to && index_ >= to && index_ < index) ++index_;
  ItemMoved(index, to);
  // Called after index_ is corrected, because a fixed combo compares this place with index_ to
  // decide whether its shown text changes.
  ItemRenamed(to);
  ItemsNotify(ItemChange::kMoved, index, to);
  return to;
}

void ItemsControl::DeleteItem(int index) {
  if (index < 0 || index >= items_.Count()) return;
  items_.Delete(index);
  if (index_ == index) index_ = -1;
  else if (index_ > index) --index_;
  ItemDeleted(index);
  ItemsNotify(ItemChange::kDeleted, index);
}

void ItemsControl::ClearItems() {
  items_.Clear();
  index_ = -1;
  ItemsReset();
  if (updating_ > 0) changedWhileUpdating_ = true;
  else Notify(Aspect::kItems);
}

void ItemsControl::Move(int from, int to) {
  int n = items_.Count();
  // A sorted list decides its own order, so it is not rearranged by hand.
  if (items_.Sorted() || from < 0 || to < 0 || from >= n || to >= n || from == to) return;
  std::u16string item = items_[from];
  items_.Delete(from);
  items_.Insert(to, std::move(item));
  if (index_ == from) index_ = to;
  else if (from < to && index_ > from && index_ <= to) --index_;
  else if (from > to && index_ >= to && index_ < from) ++index_;
  ItemMoved(from, to);
  ItemsNotify(ItemChange::kMoved, from, to);
}

void ItemsControl::Exchange(int a, int b) {
  int n = items_.Count();
  if (items_.Sorted() || a < 0 || b < 0 || a >= n || b >= n || a == b) return;
  // With a below b, the first move pushes a's item to a + 1, where the second picks it up. For A B
  // C D, exchanging 0 and 2 gives C A B D and then C B A D. For neighbours the second move has
  // nothing to do.
  if (a > b) std::swap(a, b);
  int index = index_;
  Move(b, a);      // b's item now at a, a's at a + 1
  Move(a + 1, b);  // a's item now at b
  index_ = index == a ? b : index == b ? a : index;
}

void ItemsControl::SetItemIndex(int i) {
  if (i < -1 || i >= items_.Count()) i = -1;
  if (i == index_) return;
  index_ = i;
  Notify(Aspect::kSelection);
}

// ComboBox

void ComboBox::SetText(std::u16string_view t) {
  // A fixed list can show only one of its items, so an unknown text clears both choice and
  // caption. The other styles keep the text and have index -1 when no item matches.
  if (style_ == ComboStyle::kDropDownList) {
    int at = items_.IndexOf(t);
    index_ = at;
    caption_ = at >= 0 ? items_[at] : std::u16string();
  } else {
    caption_ = std::u16string(t);
    int at = items_.IndexOf(t);
    index_ = at;
  }
  Notify(Aspect::kText);
}

void ComboBox::SetItemIndex(int i) {
  ItemsControl::SetItemIndex(i);
  // The caption is refreshed even when the index did not change. With no choice, an editable combo
  // keeps its typed text while a fixed list goes blank.
  if (index_ >= 0) caption_ = items_[index_];
  else if (style_ == ComboStyle::kDropDownList) caption_.clear();
  Notify(Aspect::kText);
}

// The shown text of a fixed list is its chosen item's.
void ComboBox::ItemRenamed(int at) {
  if (style_ == ComboStyle::kDropDownList && at == index_) caption_ = items_[at];
}

bool ComboBox::UserSelect(int index) {
  if (!CanAct() || index < 0 || index >= items_.Count()) return false;
  OwnerForm().SetActiveControl(this);
  SetItemIndex(index);
  // The order is OnChange, OnSelect, OnClick. A refused OnChange stops the other two, although the
  // choice has already been made.
  if (!Fire(OnChange)) return false;
  Fire(OnSelect);
  return Fire(OnClick);
}

void ComboBox::KeyDefault(int virtualKey, int shift) {
  (void)shift;
  // With nothing chosen the index is -1, so Down picks item 0. At either end the key does nothing
  // and fires nothing.
  if (virtualKey == kKeyDown && index_ + 1 < Count()) UserSelect(index_ + 1);
  else if (virtualKey == kKeyUp && index_ > 0) UserSelect(index_ - 1);
}

bool ComboBox::UserSetText(std::u16string_view text) {
  if (!CanAct()) return false;
  if (style_ == ComboStyle::kDropDownList) {
    int at = items_.IndexOf(text);
    return at >= 0 && UserSelect(at);
  }
  OwnerForm().SetActiveControl(this);
  if (text == caption_) return true;
  caption_ = std::u16string(text);
  index_ = items_.IndexOf(text);
  Notify(Aspect::kText);
  return Fire(OnChange);
}

// ListBox

void ListBox::ItemsReset() { selected_.assign(items_.Count(), false); }

void ListBox::ItemInserted(int at) {
  // The items already include the new one, so the flags are first brought to the old length,
  // Count() - 1. Only then does "at" mean the same place in both.
  selected_.resize(items_.Count() - 1, false);
  selected_.insert(selected_.begin() + at, false);
}

void ListBox::ItemDeleted(int at) {
  // The item is already gone from the list, so the old length is Count() + 1.
  selected_.resize(items_.Count() + 1, false);
  selected_.erase(selected_.begin() + at);
}

void ListBox::ItemMoved(int from, int to) {
  selected_.resize(items_.Count(), false);
  // The flag is carried along, so a selected item stays selected after it moves.
  bool v = selected_[from];
  selected_.erase(selected_.begin() + from);
  selected_.insert(selected_.begin() + to, v);
}

bool ListBox::Selected(int i) const {
  if (i < 0 || i >= items_.Count()) return false;
  // A single-choice list goes by the current index alone; the flags count only with multiple
  // selection.
  if (!multi_) return i == index_;
  return i < static_cast<int>(selected_.size()) && selected_[i];
}

void ListBox::SetSelected(int i, bool v) {
  if (i < 0 || i >= items_.Count()) return;
  if (!multi_) {
    if (v) index_ = i;
    else if (index_ == i) index_ = -1;
  } else {
    selected_.resize(items_.Count(), false);
    selected_[i] = v;
    // Selecting an item also makes it current, while deselecting one leaves the current index as
    // it is.
    if (v) index_ = i;
  }
  Notify(Aspect::kSelection);
}

int ListBox::SelCount() const {
  if (!multi_) return index_ >= 0 ? 1 : 0;
  return static_cast<int>(std::count(selected_.begin(), selected_.end(), true));
}

std::vector<int> ListBox::SelectedIndexes() const {
  std::vector<int> out;
  for (int i = 0; i < items_.Count(); ++i)
    if (Selected(i)) out.push_back(i);
  return out;
}

void ListBox::SetTopIndex(int i) {
  // The inner max keeps the upper bound at 0 for an empty list, where Count() - 1 would fall below
  // the lower bound.
  topIndex_ = std::clamp(i, 0, std::max(0, items_.Count() - 1));
  Notify(Aspect::kSelection);
}

void ListBox::SetItemIndex(int i) {
  ItemsControl::SetItemIndex(i);
  if (multi_) {
    selected_.assign(items_.Count(), false);
    if (index_ >= 0) selected_[index_] = true;
  }
}

bool ListBox::UserSelect(int index) {
  if (!CanAct() || index < 0 || index >= items_.Count()) return false;
  OwnerForm().SetActiveControl(this);
  SetItemIndex(index);
  return Fire(OnClick);
}

bool ListBox::UserSetSelection(const std::vector<int>& selected, int current) {
  // A single-choice list ignores the set and takes only the current item.
  if (!multi_) return UserSelect(current);
  if (!CanAct() || current < -1 || current >= items_.Count()) return false;
  OwnerForm().SetActiveControl(this);
  selected_.assign(items_.Count(), false);
  // Indexes outside the list are skipped rather than failing the call. The current item may be -1
  // and need not be among the selected ones.
  for (int i : selected)
    if (i >= 0 && i < items_.Count()) selected_[i] = true;
  index_ = current;
  Notify(Aspect::kSelection);
  return Fire(OnClick);
}

void ListBox::KeyDefault(int virtualKey, int shift) {
  (void)shift;
  int n = items_.Count();
  if (n == 0) return;
  // A page is what the box shows; rows of about 16 pixels.
  int page = std::max(1, Height() / 16 - 1);
  int at = index_;
  switch (virtualKey) {
    case kKeyUp: at = std::max(0, index_ - 1); break;
    case kKeyDown: at = std::min(n - 1, index_ + 1); break;
    case kKeyHome: at = 0; break;
    case kKeyEnd: at = n - 1; break;
    case kKeyPageUp: at = std::max(0, index_ - page); break;
    // With no current item, paging counts from 0 instead of -1. All moves stop at the ends of the
    // list, and an unchanged index fires no click.
    case kKeyPageDown: at = std::min(n - 1, std::max(0, index_) + page); break;
    default: return;
  }
  if (at != index_) UserSelect(at);
}

// CheckListBox

void CheckListBox::ItemsReset() {
  // Counts the changes that can move items to other places. UserToggleCheck compares it across a
  // handler to learn whether its index still holds; a rename in place does not count.
  ++reshapes_;
  ListBox::ItemsReset();
  checked_.assign(items_.Count(), false);
}

void CheckListBox::ItemInserted(int at) {
  ++reshapes_;
  ListBox::ItemInserted(at);
  checked_.resize(items_.Count() - 1, false);
  checked_.insert(checked_.begin() + at, false);
}

void CheckListBox::ItemDeleted(int at) {
  ++reshapes_;
  ListBox::ItemDeleted(at);
  checked_.resize(items_.Count() + 1, false);
  checked_.erase(checked_.begin() + at);
}

void CheckListBox::ItemMoved(int from, int to) {
  ++reshapes_;
  ListBox::ItemMoved(from, to);
  checked_.resize(items_.Count(), false);
  bool v = checked_[from];
  checked_.erase(checked_.begin() + from);
  checked_.insert(checked_.begin() + to, v);
}

void CheckListBox::TypeChar(char16_t ch) {
  if (ch == u' ' && ItemIndex() >= 0) UserToggleCheck(ItemIndex());
}

// Ticks by program do not fire OnClickCheck; only UserToggleCheck does.
void CheckListBox::SetChecked(int i, bool v) {
  if (i < 0 || i >= items_.Count()) return;
  checked_.resize(items_.Count(), false);
  checked_[i] = v;
  Notify(Aspect::kSelection);
}

bool CheckListBox::UserToggleCheck(int index) {
  if (!CanAct() || index < 0 || index >= items_.Count()) return false;
  // The box belongs to the item clicked and becomes the opposite of what it
  // showed. The click on an item that was not current runs OnClick first,
  // which may re-sort or rebuild the list: the tick then follows the item,
  // the current one after the click, never the item that took its place.
  const bool was = Checked(index);
  if (index != ItemIndex()) {
    const int shape = reshapes_;
    if (!UserSelect(index)) return false;
    // If item 2 is clicked and OnClick sorts it to 0, the count differs and the tick goes to 0. If
    // the handler rebuilt the list and left nothing current, the index is -1 and the call ends
    // without a tick or OnClickCheck.
    if (reshapes_ != shape) index = ItemIndex();
    if (index < 0 || index >= items_.Count()) return true;  // the item went
  }
  SetChecked(index, !was);
  return Fire(OnClickCheck);
}

bool CheckListBox::UserSetItemChecked(int index, bool checked) {
  if (!CanAct() || index < 0 || index >= items_.Count()) return false;
  if (Checked(index) == checked) return true;
  return UserToggleCheck(index);
}

// TabSheet, PageControl

TabSheet::TabSheet(Container* parent, std::u16string name) : Panel(parent, std::move(name), Kind::kTabSheet) {
  SetBevelOuter(Bevel::kNone);
  // Only the first page shows until another is chosen; each takes the
  // client area of its page control.
  if (auto* pages = dynamic_cast<PageControl*>(parent)) {
    // The base constructor has already added this sheet to the parent's children, so the first
    // page counts 1 and stays visible.
    if (pages->PageCount() > 1) SetVisible(false);
    pages->LayOutPages();
  }
}

Rect PageControl::ClientArea() const {
  // Tabs take the top and the border the other three sides; a control too small for them gets an
  // area of size 0, not a negative one.
  return {kPageBorder, kTabHeight, std::max(0, Width() - 2 * kPageBorder), std::max(0, Height() - kTabHeight - kPageBorder)};
}

void PageControl::LayOutPages() {
  Rect r = ClientArea();
  for (int p = 0; p < PageCount(); ++p) Page(p)->SetBounds(r.left, r.top, r.width, r.height);
}

TabSheet* PageControl::Page(int i) const {
  if (i < 0 || i >= PageCount()) return nullptr;
  // The cast relies on every child of a page control being a TabSheet.
  return static_cast<TabSheet*>(Children()[i]);
}

// Switches pages without asking OnChanging or firing OnChange; those belong to a person's choice
// in UserSelect.
void PageControl::SetActivePageIndex(int i) {
  if (i < 0 || i >= PageCount() || i == active_) return;
  active_ = i;
  for (int p = 0; p < PageCount(); ++p) Page(p)->SetVisible(p == active_);
  Notify(Aspect::kSelection);
}

void PageControl::SetActivePage(TabSheet* page) {
  for (int p = 0; p < PageCount(); ++p)
    if (Page(p) == page) SetActivePageIndex(p);
}

bool PageControl::UserSelect(int index) {
  if (!CanAct() || index < 0 || index >= PageCount() || !Page(index)->TabVisible()) return false;
  if (index == active_) return true;
  bool allow = true;
  if (OnChanging && !App().Invoke(&OnChanging, [&] { OnChanging(allow); })) return false;
  // A veto by the handler returns true because the action was delivered; false is kept for a
  // person who could not act or a refused handler.
  if (!allow) return true;
  SetActivePageIndex(index);
  return Fire(OnChange);
}

// ProgressBar, StatusBar

void ProgressBar::SetPosition(int v) {
  // The upper bound is raised to min_ when max_ lies below it, since std::clamp requires ordered
  // bounds: min 10 and max 5 give position 10.
  v = std::clamp(v, min_, std::max(min_, max_));
  if (v == position_) return;
  position_ = v;
  Notify(Aspect::kAll);
}

void StatusBar::SetPanelText(int i, std::u16string t) {
  if (i < 0 || i >= static_cast<int>(panels_.size())) return;
  panels_[i].text = std::move(t);
  Notify(Aspect::kText);
}

std::u16string StatusBar::PanelText(int i) const {
  if (i < 0 || i >= static_cast<int>(panels_.size())) return {};
  return panels_[i].text;
}

void StatusBar::ShowHintText(std::u16string_view hint) {
  // The hint goes to the first panel, replacing its text, unless the bar is in simple mode or has
  // no panels.
  if (simple_ || panels_.empty()) SetSimpleText(std::u16string(hint));
  else SetPanelText(0, std::u16string(hint));
}

// Calendars

namespace {

bool ValidDate(const Date& d) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (d.year < 1 || d.month < 1 || d.month > 12 || d.day < 1) return false;
  // 2000 and 2024 are leap years and 1900 is not, so 29 February passes only in the first two.
  bool leap = (d.year % 4 == 0 && d.year % 100 != 0) || d.year % 400 == 0;
  int days = kDays[d.month - 1] + (d.month == 2 && leap ? 1 : 0);
  return d.day <= days;
}

// "2019/08/26" or "2019-08-26".
bool ParseDate(std::u16string_view t, Date& d) {
  int parts[3] = {0, 0, 0};
  int n = 0;
  bool digit = false;
  for (char16_t c : t) {
    if (c >= u'0' && c <= u'9') {
      parts[n] = parts[n] * 10 + (c - u'0');
      digit = true;
      // Checked after each digit, so a long run of digits is refused before the int can overflow;
      // the largest value reached is 999999.
      if (parts[n] > 99999) return false;
    } else if ((c == u'/' || c == u'-') && digit && n < 2) {
      ++n;
      digit = false;
    } else {
      return false;
    }
  }
  if (n != 2 || !digit) return false;
  d = {parts[0], parts[1], parts[2]};
  // The date is written before it is validated, so callers may use it only when this returns true.
  return ValidDate(d);
}

}  // namespace

bool MonthCalendar::SetDate(Date d) {
  if (!ValidDate(d)) return false;
  if (d == date_) return true;
  date_ = d;
  Notify(Aspect::kSelection);
  return true;
}

bool MonthCalendar::UserPickDate(Date d) {
  // CanAct comes first, so a hidden or disabled calendar keeps its date. Picking the date already
  // shown still fires OnClick.
  if (!CanAct() || !SetDate(d)) return false;
  return Fire(OnClick);
}

bool MonthCalendar::UserSetText(std::u16string_view text) {
  Date d;
  return ParseDate(text, d) && UserPickDate(d);
}

bool DatePicker::UserPickDateChange(Date d) {
  if (!CanAct() || !ValidDate(d)) return false;
  // Unlike a calendar click, picking the same date again fires nothing.
  if (d == date_) return true;
  SetDate(d);
  return Fire(OnChange);
}

bool DatePicker::UserSetText(std::u16string_view text) {
  Date d;
  return ParseDate(text, d) && UserPickDateChange(d);
}

}  // namespace ui

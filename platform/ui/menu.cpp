/*
 * Keeps menus as trees of items under a root that bears the menu's name, and passes changes and
 * clicks to the owning form. An item added to the tree takes its parent's form, through which
 * Changed reports and UserClick runs the handler.
 */
#include "platform/ui/menu.h"

#include "platform/ui/application.h"
#include "platform/ui/form.h"

namespace ui {

void MenuItem::SetChecked(bool v) {
  if (v == checked_) return;
  checked_ = v;
  if (v && radio_ && parent_) {
    for (auto& sib : parent_->items_) {
      if (sib.get() != this && sib->radio_ && sib->group_ == group_ && sib->checked_) {
        // The flag is cleared directly, so each sibling that loses its mark reports once.
        sib->checked_ = false;
        sib->Changed();
      }
    }
  }
  Changed();
}

MenuItem& MenuItem::Add(std::u16string name, std::u16string caption) {
  items_.push_back(std::make_unique<MenuItem>(std::move(name), std::move(caption)));
  MenuItem& item = *items_.back();
  item.parent_ = this;
  item.AttachTo(form_);
  Changed();
  return item;
}

MenuItem* MenuItem::Find(std::u16string_view name) {
  for (auto& i : items_) {
    if (i->name_ == name) return i.get();
    if (MenuItem* deeper = i->Find(name)) return deeper;
  }
  return nullptr;
}

MenuItem* MenuItem::FindShortCut(int shortCut) {
  for (auto& i : items_) {
    if (!i->visible_) continue;
    // An item with sub-items does not match itself, but a disabled one does, and UserClick then
    // refuses it.
    if (i->shortCut_ == shortCut && i->items_.empty()) return i.get();
    if (MenuItem* deeper = i->FindShortCut(shortCut)) return deeper;
  }
  return nullptr;
}

bool MenuItem::UserClick() {
  // The loop ends before the root, whose own flags are not consulted.
  for (MenuItem* up = this; up && up->parent_; up = up->parent_)
    if (!up->enabled_ || !up->visible_) return false;
  if (IsSeparator()) return false;
  // The mark changes before OnClick, so the handler sees the new state; a checked radio item stays
  // checked.
  if (autoCheck_) SetChecked(radio_ ? true : !checked_);
  if (!OnClick) return true;
  if (!form_) {
    OnClick();
    return true;
  }
  return form_->App().Invoke(&OnClick, OnClick);
}

void MenuItem::Changed() {
  if (form_) form_->NotifyMenu(*this);
}

Menu::Menu(Form* form, std::u16string name, bool popup) : root_(std::move(name), u""), popup_(popup) {
  root_.AttachTo(form);
}

Menu::~Menu() {
  if (Form* f = root_.OwnerForm()) f->UnregisterMenu(this);
}

MainMenu::MainMenu(Form* form, std::u16string name) : Menu(form, std::move(name), false) {
  form->RegisterMenu(this, true);
}

PopupMenu::PopupMenu(Form* form, std::u16string name) : Menu(form, std::move(name), true) {
  form->RegisterMenu(this, false);
}

void PopupMenu::Popup(int x, int y) {
  Form* form = Root().OwnerForm();
  if (!form) return;
  // OnPopup runs first and can still change the items; if Invoke returns false, nothing is shown.
  if (OnPopup && !form->App().Invoke(&OnPopup, OnPopup)) return;
  form->App().View().ShowPopup(*this, x, y);
}

}  // namespace ui

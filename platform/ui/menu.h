// Main and pop-up menu items: caption, check mark, radio groups, enabled,
// visible, click and sub-menus. Items are found by name for scripts.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/control.h"

namespace ui {

class Form;

class MenuItem {
 public:
  MenuItem(std::u16string name, std::u16string caption) : name_(std::move(name)), caption_(std::move(caption)) {}
  MenuItem(const MenuItem&) = delete;
  MenuItem& operator=(const MenuItem&) = delete;

  const std::u16string& Name() const { return name_; }
  const std::u16string& Caption() const { return caption_; }
  void SetCaption(std::u16string c) { caption_ = std::move(c); Changed(); }
  bool IsSeparator() const { return caption_ == u"-"; }
  bool Checked() const { return checked_; }
  // Checking a radio item unchecks the other radio items of its group index
  // among its siblings. Fires nothing.
  void SetChecked(bool v);
  bool RadioItem() const { return radio_; }
  void SetRadioItem(bool v) { radio_ = v; }
  int GroupIndex() const { return group_; }
  void SetGroupIndex(int g) { group_ = g; }
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool v) { enabled_ = v; Changed(); }
  bool Visible() const { return visible_; }
  void SetVisible(bool v) { visible_ = v; Changed(); }
  bool AutoCheck() const { return autoCheck_; }
  void SetAutoCheck(bool v) { autoCheck_ = v; }
  // The key that chooses the item from anywhere in the form: a virtual key
  // with kCtrlKey / kShiftKey / kAltKey added; 0 for none.
  int ShortCut() const { return shortCut_; }
  void SetShortCut(int s) { shortCut_ = s; Changed(); }
  // The visible item below this one with that shortcut, or null.
  MenuItem* FindShortCut(int shortCut);

  // Adds a sub-item, owned by this item; returns it.
  MenuItem& Add(std::u16string name, std::u16string caption);
  const std::vector<std::unique_ptr<MenuItem>>& Items() const { return items_; }
  MenuItem* ParentItem() const { return parent_; }
  MenuItem* Find(std::u16string_view name);

  Handler OnClick;
  // A person chooses the item: false when it, or an item above it, is
  // disabled or hidden, or its handler is still running.
  bool UserClick();

  // Set by the menu that owns the item tree.
  void AttachTo(Form* form) { form_ = form; for (auto& i : items_) i->AttachTo(form); }
  Form* OwnerForm() const { return form_; }
  void SetObserver(std::function<void(MenuItem&)> o) { observer_ = std::move(o); }

 private:
  void Changed();
  std::u16string name_, caption_;
  bool checked_ = false, radio_ = false, enabled_ = true, visible_ = true, autoCheck_ = false;
  int group_ = 0, shortCut_ = 0;
  std::vector<std::unique_ptr<MenuItem>> items_;
  MenuItem* parent_ = nullptr;
  Form* form_ = nullptr;
  std::function<void(MenuItem&)> observer_;
};

// The menu bar of a form, or a pop-up menu: a root item whose sub-items are
// the menu's items.
class Menu {
 public:
  Menu(Form* form, std::u16string name, bool popup);
  virtual ~Menu();
  Menu(const Menu&) = delete;
  Menu& operator=(const Menu&) = delete;
  const std::u16string& Name() const { return root_.Name(); }
  bool Popup() const { return popup_; }
  MenuItem& Add(std::u16string name, std::u16string caption) { return root_.Add(std::move(name), std::move(caption)); }
  const std::vector<std::unique_ptr<MenuItem>>& Items() const { return root_.Items(); }
  MenuItem* Find(std::u16string_view name) { return root_.Find(name); }
  MenuItem& Root() { return root_; }

 private:
  MenuItem root_;
  bool popup_;
};

class MainMenu : public Menu {
 public:
  MainMenu(Form* form, std::u16string name);
};

// Shown by a right click on a control or form that names it
// (SetPopupMenu), or from code with Popup.
class PopupMenu : public Menu {
 public:
  PopupMenu(Form* form, std::u16string name);
  // Runs OnPopup, then the view shows the items at the screen point.
  void Popup(int x, int y);
  // Whether a right click pops it up (code's Popup always does).
  bool AutoPopup() const { return autoPopup_; }
  void SetAutoPopup(bool v) { autoPopup_ = v; }
  // The control that was right-clicked; null for the form or code.
  Control* PopupComponent() const { return component_; }
  void SetPopupComponent(Control* c) { component_ = c; }
  Handler OnPopup;

 private:
  bool autoPopup_ = true;
  Control* component_ = nullptr;
};

}  // namespace ui

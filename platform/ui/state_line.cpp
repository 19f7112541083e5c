/*
 * Describes a form, a control or a menu item as one JSON object, for the script's `state` action.
 * Each of the three state functions starts a Line, chains keys onto it and closes it with Done;
 * ControlStateLine writes a common part first and then keys that depend on the control's kind.
 * Strings that need escaping go through JsonString, whereas Raw inserts its value unchanged, so
 * what it is given must already be JSON. Keys that do not apply are left out, so a reader must
 * allow for their absence.
 */
#include "platform/ui/state_line.h"

#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/file_controls.h"
#include "platform/ui/form.h"
#include "platform/ui/grid.h"
#include "platform/ui/menu.h"
#include "platform/ui/transcript.h"

namespace ui {
namespace {

// One JSON object, keys in the order they are added.
class Line {
 public:
  // The first pair is written here, which lets Raw put a comma before every key without asking
  // whether it is the first.
  Line() : out_("{\"event\":\"state\"") {}
  Line& Text(const char* key, std::u16string_view v) { return Raw(key, JsonString(v)); }
  Line& Bool(const char* key, bool v) { return Raw(key, v ? "true" : "false"); }
  Line& Int(const char* key, int v) { return Raw(key, std::to_string(v)); }
  // The key is not escaped, so it has to be a plain literal. Returning the line itself is what
  // allows the calls to be chained.
  Line& Raw(const char* key, const std::string& json) {
    out_ += ",\"";
    out_ += key;
    out_ += "\":";
    out_ += json;
    return *this;
  }
  std::string Done() { return out_ + "}"; }

 private:
  std::string out_;
};

std::string TextArray(const std::vector<std::u16string>& texts) {
  std::string s = "[";
  for (size_t i = 0; i < texts.size(); ++i) {
    // A comma goes before each element but the first, so an empty list gives "[]".
    if (i) s += ',';
    s += JsonString(texts[i]);
  }
  return s + "]";
}

std::string IntArray(const std::vector<int>& values) {
  std::string s = "[";
  for (size_t i = 0; i < values.size(); ++i) {
    if (i) s += ',';
    s += std::to_string(values[i]);
  }
  return s + "]";
}

// A password field shows one mask character per character typed.
std::u16string Masked(std::u16string_view text, char16_t mask) {
  std::u16string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // The second half of a surrogate pair adds no mask, so a character stored as two UTF-16 units
    // shows as one. A half without its partner still gets its own.
    bool trailing = text[i] >= 0xDC00 && text[i] <= 0xDFFF && i > 0 && text[i - 1] >= 0xD800 && text[i - 1] <= 0xDBFF;
    if (!trailing) out += mask;
  }
  return out;
}

// Pads with zeros so that the width stays fixed: month 3 becomes "03". Longer numbers are not cut.
std::u16string DateText(const Date& d) {
  auto pad = [](int v, size_t width) {
    std::u16string s;
    for (char c : std::to_string(v)) s += static_cast<char16_t>(c);
    while (s.size() < width) s.insert(s.begin(), u'0');
    return s;
  };
  return pad(d.year, 4) + u"/" + pad(d.month, 2) + u"/" + pad(d.day, 2);
}

void AddItems(Line& line, const ItemsControl& c) {
  line.Raw("items", TextArray(c.Items().Lines())).Int("index", c.ItemIndex());
}

void AddListBox(Line& line, const ListBox& l) {
  AddItems(line, l);
  // Without multiple selection the "index" key from AddItems says it all, and "selected" is left
  // out.
  if (l.MultiSelect()) line.Raw("selected", IntArray(l.SelectedIndexes()));
  if (l.GetKind() == Control::Kind::kCheckListBox) {
    auto& list = static_cast<const CheckListBox&>(l);
    std::string checks = "[";
    for (int i = 0; i < list.Count(); ++i) checks += std::string(i ? "," : "") + (list.Checked(i) ? "true" : "false");
    line.Raw("checks", checks + "]");
  }
}

// Rows of cells, or of the cells' own colours (null where a cell has none);
// the colours only when some cell has one.
void AddGrid(Line& line, const StringGrid& g) {
  // All three arrays are built in one pass, since only after the last cell is it known whether the
  // colour arrays are wanted.
  std::string cells = "[", fills = "[", inks = "[";
  bool anyFill = false, anyInk = false;
  for (int r = 0; r < g.RowCount(); ++r) {
    std::string sep = r ? "," : "";
    cells += sep + "[";
    fills += sep + "[";
    inks += sep + "[";
    for (int c = 0; c < g.ColCount(); ++c) {
      std::string csep = c ? "," : "";
      CellStyle s = g.StyleOf(c, r);
      cells += csep + JsonString(g.ShownText(c, r));
      // The nulls keep the colour arrays in the same shape as "cells", so one row and column
      // address both. A row whose second cell alone is filled gives [null,"FF0000"].
      fills += csep + (s.fill == kDefaultColor ? "null" : "\"" + ColorText(s.fill) + "\"");
      inks += csep + (s.text == kDefaultColor ? "null" : "\"" + ColorText(s.text) + "\"");
      anyFill |= s.fill != kDefaultColor;
      anyInk |= s.text != kDefaultColor;
    }
    cells += "]";
    fills += "]";
    inks += "]";
  }
  line.Raw("cells", cells + "]").Int("row", g.Row()).Int("col", g.Col()).Int("top", g.TopRow());
  if (anyFill) line.Raw("cell_colors", fills + "]");
  if (anyInk) line.Raw("cell_font_colors", inks + "]");
}

}  // namespace

std::string ColorText(Color color) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string s(6, '0');
  // Fills from the right, taking the lowest four bits each time: 0x00FF80 gives "00FF80" with its
  // leading zeros. Bits above the lowest 24 are dropped.
  for (int i = 5; i >= 0; --i, color >>= 4) s[static_cast<size_t>(i)] = kHex[color & 15];
  return s;
}

// The names are string literals, so the returned view stays valid. They hold no character that
// needs escaping, and ControlStateLine relies on this when it puts the quotes round them itself.
std::string_view KindName(Control::Kind kind) {
  using K = Control::Kind;
  switch (kind) {
    case K::kLabel: return "label";
    case K::kEdit: return "edit";
    case K::kMemo: return "memo";
    case K::kButton: return "button";
    case K::kBitButton: return "bitbutton";
    case K::kCheckBox: return "checkbox";
    case K::kRadioButton: return "radiobutton";
    case K::kRadioGroup: return "radiogroup";
    case K::kComboBox: return "combobox";
    case K::kListBox: return "listbox";
    case K::kCheckListBox: return "checklistbox";
    case K::kStringGrid: return "grid";
    case K::kPanel: return "panel";
    case K::kGroupBox: return "groupbox";
    case K::kPageControl: return "pagecontrol";
    case K::kTabSheet: return "page";
    case K::kProgressBar: return "progressbar";
    case K::kStatusBar: return "statusbar";
    case K::kMonthCalendar: return "monthcalendar";
    case K::kDatePicker: return "datepicker";
    case K::kImage: return "image";
    case K::kDriveCombo: return "drivecombo";
    case K::kFolderList: return "folderlist";
    case K::kFileList: return "filelist";
    case K::kWebView: return "webview";
    default: break;  // a kind still unnamed here
  }
  return "control";
}

// "bounds" holds left, top, width and height in that order, not the right and bottom edges.
// "focused" is missing when the form has no active control.
std::string FormStateLine(const Form& form) {
  const Rect& b = form.Bounds();
  const char* window = form.State() == WindowState::kMinimized   ? "minimized"
                       : form.State() == WindowState::kMaximized ? "maximized"
                                                                 : "normal";
  Line line;
  line.Text("form", form.ClassName())
      .Text("caption", form.Caption())
      .Bool("visible", form.Visible())
      .Bool("modal", form.Modal())
      .Raw("bounds", IntArray({b.left, b.top, b.width, b.height}))
      .Raw("window", std::string("\"") + window + "\"");
  // Where the keyboard is: the control the form gives the focus to.
  if (const Control* c = form.ActiveControl()) line.Text("focused", c->Name());
  return line.Done();
}

std::string ControlStateLine(const Control& c) {
  using K = Control::Kind;
  Line line;
  line.Text("form", c.OwnerForm().ClassName())
      .Text("control", c.Name())
      .Raw("kind", "\"" + std::string(KindName(c.GetKind())) + "\"")
      .Bool("visible", c.Showing())
      .Bool("enabled", c.EffectivelyEnabled());
  // The kind alone decides the unchecked casts below, so a kind may stand only under a class its
  // controls really have. A new kind with content of its own needs a case here and a name in
  // KindName.
  switch (c.GetKind()) {
    case K::kEdit: {
      auto& e = static_cast<const Edit&>(c);
      // With a password character set, the line gives away the length of the text but not the
      // text.
      line.Text("text", e.PasswordChar() ? Masked(e.Text(), e.PasswordChar()) : e.Text());
      break;
    }
    case K::kMemo: line.Raw("lines", TextArray(static_cast<const Memo&>(c).Lines().Lines())); break;
    case K::kCheckBox: line.Text("text", c.Caption()).Bool("checked", static_cast<const CheckBox&>(c).Checked()); break;
    case K::kRadioButton:
      line.Text("text", c.Caption()).Bool("checked", static_cast<const RadioButton&>(c).Checked());
      break;
    case K::kRadioGroup: {
      auto& g = static_cast<const RadioGroup&>(c);
      line.Text("text", c.Caption()).Raw("items", TextArray(g.Items().Lines())).Int("index", g.ItemIndex());
      break;
    }
    case K::kComboBox:
      line.Text("text", c.Caption());
      AddItems(line, static_cast<const ComboBox&>(c));
      break;
    case K::kDriveCombo: {
      // The list goes to TextArray directly, without the Lines() step that AddItems takes, so this
      // kind writes its keys itself.
      auto& d = static_cast<const DriveCombo&>(c);
      line.Text("text", d.Caption()).Raw("items", TextArray(d.Items())).Int("index", d.ItemIndex());
      break;
    }
    case K::kListBox:
    case K::kCheckListBox:
    case K::kFolderList:
    // Folder and file lists are written as plain list boxes; AddListBox adds "checks" for the
    // check list alone.
    case K::kFileList: AddListBox(line, static_cast<const ListBox&>(c)); break;
    case K::kStringGrid: AddGrid(line, static_cast<const StringGrid&>(c)); break;
    case K::kPageControl:
      if (const TabSheet* page = static_cast<const PageControl&>(c).ActivePage()) line.Text("page", page->Name());
      break;
    case K::kProgressBar: {
      auto& p = static_cast<const ProgressBar&>(c);
      line.Int("position", p.Position()).Int("min", p.Min()).Int("max", p.Max());
      break;
    }
    case K::kStatusBar: {
      auto& s = static_cast<const StatusBar&>(c);
      // A status bar writes either "text" or "panels", depending on its mode, so a reader has to
      // look for both keys.
      if (s.SimplePanel()) {
        line.Text("text", s.SimpleText());
      } else {
        std::vector<std::u16string> panels;
        for (const auto& p : s.Panels()) panels.push_back(p.text);
        line.Raw("panels", TextArray(panels));
      }
      break;
    }
    case K::kMonthCalendar:
    case K::kDatePicker: line.Text("text", DateText(static_cast<const MonthCalendar&>(c).GetDate())); break;
    case K::kImage:
    case K::kWebView: break;
    case K::kLabel:
    case K::kButton:
    case K::kBitButton:
    case K::kPanel:
    case K::kGroupBox:
    case K::kTabSheet: line.Text("text", c.Caption()); break;
    // A kind without a case still gets the common keys above and the colours below.
    default: break;
  }
  // Colours carry meaning in the suite's forms: shown when not the defaults.
  if (c.GetColor() != kDefaultColor) line.Raw("color", "\"" + ColorText(c.GetColor()) + "\"");
  // Compared with a newly made Font, so the test follows the default colour should that change.
  if (c.GetFont().color != Font().color) line.Raw("font_color", "\"" + ColorText(c.GetFont().color) + "\"");
  return line.Done();
}

std::string MenuItemStateLine(const Form& form, const MenuItem& item) {
  // A person sees the item only when every item above it is shown and
  // enabled too (the menu's root item is no item of its own).
  bool visible = true, enabled = true;
  // One hidden or disabled ancestor is enough: an enabled item under a shown but disabled menu
  // comes out visible and not enabled. "checked" is the item's own and takes nothing from above.
  for (const MenuItem* up = &item; up && up->ParentItem(); up = up->ParentItem()) {
    visible = visible && up->Visible();
    enabled = enabled && up->Enabled();
  }
  return Line()
      .Text("form", form.ClassName())
      .Text("control", item.Name())
      .Raw("kind", "\"menuitem\"")
      .Bool("visible", visible)
      .Bool("enabled", enabled)
      .Text("text", item.Caption())
      .Bool("checked", item.Checked())
      .Done();
}

}  // namespace ui

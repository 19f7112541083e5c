// What a form, a control or a menu item shows, as one JSON line of the
// transcript (the script's `state` action). The line is read from the
// model, which every view mirrors, so the headless and the Qt view give the
// same line for the same state. Keys and kinds: platform/ui/README.md.
#pragma once
#include <string>
#include <string_view>

#include "platform/ui/control.h"

namespace ui {

class Form;
class MenuItem;

// The kind's name in the line: "label", "edit", "grid", "page", ...
std::string_view KindName(Control::Kind kind);

// {"event":"state","form":...,"caption":...,"visible":...,"modal":...,
//  "bounds":[l,t,w,h],"window":"normal|minimized|maximized"}
std::string FormStateLine(const Form& form);
// {"event":"state","form":...,"control":...,"kind":...,"visible":...,
//  "enabled":..., and the keys of its kind}
std::string ControlStateLine(const Control& control);
// A menu item of `form`, addressed like a control.
std::string MenuItemStateLine(const Form& form, const MenuItem& item);

// "RRGGBB" in upper case.
std::string ColorText(Color color);

}  // namespace ui

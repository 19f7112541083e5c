// The main form of both converters, one code base with two program rows.
#pragma once
#include <string_view>

#include "platform/ui/application.h"
#include "runtime/menu_form.h"

namespace convert {

class TMainForm : public runtime::MenuMainForm {
 public:
  TMainForm(ui::Application& app, std::u16string_view program) : runtime::MenuMainForm(app, program) {}
};

// The forms of bx41syosiconvert and of bx41syosiconvert32.
void CreateForms(ui::Application& app);
void CreateForms32(ui::Application& app);

}  // namespace convert

#include "convert/main_form.h"

namespace convert {

void CreateForms(ui::Application& app) { app.CreateForm<TMainForm>(u"bx41syosiconvert"); }
void CreateForms32(ui::Application& app) { app.CreateForm<TMainForm>(u"bx41syosiconvert32"); }

}  // namespace convert

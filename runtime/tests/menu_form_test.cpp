// The main form base every program derives from, on the headless view.
#include "runtime/menu_form.h"

#include <gtest/gtest.h>

#include "platform/ui/headless.h"

namespace {

// Saved window bounds are checked against the desktop window's rectangle,
// task bar included, not against the work area beside the task bar.
TEST(MenuFormTest, TheDesktopIsTheWholeScreen) {
  auto backend = std::make_unique<ui::HeadlessBackend>();
  backend->SetWorkArea({0, 0, 1920, 1040});
  backend->SetDesktopRect({0, 0, 1920, 1080});
  ui::Application app(std::move(backend));
  runtime::MenuMainForm form(app, u"bx41siryou");
  EXPECT_EQ(form.Desktop(), (runtime::FormBounds{0, 0, 1920, 1080}));
}

}  // namespace

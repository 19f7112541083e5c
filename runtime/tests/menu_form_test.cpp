// The main form base every program derives from, on the headless view.
#include "runtime/frame/menu_form.h"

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

namespace {

// The status bar lies at the bottom of the client area across its width,
// at the designed size and at a restored window size, and the web-status
// mark lies whole inside the client area above it.
TEST(MenuFormTest, TheStatusBarIsAtTheBottomAndTheWebMarkWhole) {
  ui::Application app;
  runtime::MenuMainForm form(app, u"bx41siryou");
  form.Show();
  for (ui::Rect bounds : {ui::Rect{200, 120, 800, 560}, ui::Rect{0, 0, 1024, 700}, ui::Rect{10, 10, 640, 480}}) {
    SCOPED_TRACE(bounds.width);
    form.SetBounds(bounds.left, bounds.top, bounds.width, bounds.height);
    const ui::Rect& bar = form.SBhelp.Bounds();
    EXPECT_EQ(bar.left, 0);
    EXPECT_EQ(bar.width, form.ClientWidth());
    EXPECT_EQ(bar.top + bar.height, form.ClientHeight());
    if (bounds.width == 800) {
      const ui::Rect& mark = form.Lidhttp.Bounds();
      EXPECT_GE(mark.top, 0);
      EXPECT_LE(mark.top + mark.height, bar.top);
    }
  }
}

}  // namespace

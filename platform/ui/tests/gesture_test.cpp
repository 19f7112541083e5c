// Strokes drawn in code against the standard gestures they make, and the
// delivery of a gesture and a right click to controls and forms.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/ui/application.h"
#include "platform/ui/controls.h"
#include "platform/ui/gesture.h"
#include "platform/ui/headless.h"
#include "platform/ui/menu.h"

namespace {

using Stroke = std::vector<ui::StrokePoint>;

// Corner to corner in mouse steps of about 5 pixels, with a hand's jitter.
Stroke Poly(std::vector<ui::StrokePoint> corners, int jitter = 0) {
  // Needs at least one corner, since `front` of an empty vector is undefined. The empty stroke in
  // the cases below is therefore built directly.
  Stroke s{corners.front()};
  for (size_t i = 1; i < corners.size(); ++i) {
    auto a = corners[i - 1], b = corners[i];
    // At least one step, so that corners less than 5 pixels apart still add their end point. From
    // (0, 0) to (120, 8) is about 120 pixels, hence 24 steps.
    int steps = std::max(1, static_cast<int>(std::hypot(b.x - a.x, b.y - a.y) / 5));
    for (int k = 1; k <= steps; ++k) {
      // Runs through 0, +jitter, -jitter as k grows, and is added to x but taken from y. The end
      // point shakes too: 150 pixels make 30 steps, and with a jitter of 2 the stroke ends at
      // (148, 2).
      int wobble = jitter ? ((k % 3) - 1) * jitter : 0;
      // Multiplying before dividing keeps the integer steps even and, without jitter, lands the
      // last one exactly on the corner.
      s.push_back({a.x + (b.x - a.x) * k / steps + wobble, a.y + (b.y - a.y) * k / steps - wobble});
    }
  }
  return s;
}

// An arc about (100, 100) of radius 60, from one angle to another in degrees
// (screen angles: 0 is right, 90 is down).
Stroke Arc(double from, double to) {
  Stroke s;
  // One point every 5 degrees: a half circle has 36 steps and 37 points. The sign of `to - from`
  // is kept for the angle below, where it sets the direction.
  int steps = static_cast<int>(std::abs(to - from) / 5);
  for (int k = 0; k <= steps; ++k) {
    // Since y grows downwards, rising angles run clockwise: -90 is the top at (100, 40), and going
    // on to 90 passes the right side, while going to -270 passes the left.
    double a = (from + (to - from) * k / steps) * 3.14159265358979 / 180;
    s.push_back({static_cast<int>(std::lround(100 + 60 * std::cos(a))), static_cast<int>(std::lround(100 + 60 * std::sin(a)))});
  }
  return s;
}

TEST(GestureTest, StrokesMakeTheStandardGestures) {
  const struct {
    const char* name;
    Stroke stroke;
    // 0 means that the stroke makes no gesture.
    int id;
  } kCases[] = {
      {"swipe right", Poly({{0, 0}, {120, 8}}), ui::kGestureRight},
      {"swipe left", Poly({{200, 50}, {60, 40}}), ui::kGestureLeft},
      {"swipe up", Poly({{50, 200}, {55, 60}}), ui::kGestureUp},
      {"swipe down", Poly({{50, 20}, {40, 160}}), ui::kGestureDown},
      {"a shaky swipe right", Poly({{0, 0}, {150, 0}}, 2), ui::kGestureRight},
      {"too short to count", Poly({{0, 0}, {30, 0}}), 0},
      {"diagonal", Poly({{0, 0}, {100, 100}}), 0},
      {"check mark", Poly({{0, 40}, {20, 60}, {80, 0}}), ui::kGestureCheck},
      {"chevron down", Poly({{0, 0}, {50, 60}, {100, 0}}), ui::kGestureChevronDown},
      {"chevron up is not one of them", Poly({{0, 60}, {50, 0}, {100, 60}}), 0},
      {"semicircle right (clockwise)", Arc(-90, 90), ui::kGestureSemiCircleRight},
      {"semicircle left (anticlockwise)", Arc(-90, -270), ui::kGestureSemiCircleLeft},
      {"a whole circle", Arc(-90, 270), 0},
      {"one point", Stroke{{5, 5}}, 0},
      {"nothing", Stroke{}, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ui::RecognizeGesture(c.stroke), c.id);
  }
}

// Set up so that each route can be told apart: SGlist handles some gestures itself and LBitems
// none, while LBitems has a menu of its own and Binner, inside Pbox, has to fall back on the
// form's.
class TGestureForm : public ui::Form {
 public:
  explicit TGestureForm(ui::Application& app) : ui::Form(app, u"TGestureForm") {
    SGlist.OnGesture = [this](int id, bool& handled) {
      seen.push_back("grid " + std::to_string(id));
      handled = id == ui::kGestureUp || id == ui::kGestureDown;  // the grid scrolls, the form does the rest
    };
    N1.OnClick = [this] { seen.push_back("N1"); };
    PopupMenu1.OnPopup = [this] { seen.push_back("popup"); };
    LBitems.SetPopupMenu(&PopupMenu1);
    SetPopupMenu(&PopupMenu2);
  }
  void FormGesture(int id, bool& handled) override {
    seen.push_back("form " + std::to_string(id));
    handled = true;
  }
  ui::PopupMenu PopupMenu1{this, u"PopupMenu1"};
  ui::PopupMenu PopupMenu2{this, u"PopupMenu2"};
  // Binds to an item that PopupMenu1 creates, so it must be declared after that menu.
  ui::MenuItem& N1{PopupMenu1.Add(u"N1", u"*BX4アップデートを実行")};
  ui::ListBox LBitems{this, u"LBitems"};
  ui::Panel Pbox{this, u"Pbox"};
  ui::Button Binner{&Pbox, u"Binner"};
  ui::ListBox SGlist{this, u"SGlist"};
  std::vector<std::string> seen;
};

TEST(GestureDeliveryTest, AControlsGestureReachesTheFormUnlessTheControlHandlesIt) {
  ui::Application app;
  auto& form = app.CreateForm<TGestureForm>();
  form.Show();
  EXPECT_TRUE(form.SGlist.UserGesture(ui::kGestureDown));
  EXPECT_TRUE(form.SGlist.UserGesture(ui::kGestureRight));
  EXPECT_TRUE(form.LBitems.UserGesture(ui::kGestureCheck));  // no handler of its own
  // Down (4) stops at the grid. Right (2) is seen there, left unhandled and passed on to the form;
  // the check mark (24) goes straight to the form.
  EXPECT_EQ(form.seen, (std::vector<std::string>{"grid 4", "grid 2", "form 2", "form 24"}));
}

TEST(GestureDeliveryTest, ARightClickPopsUpTheNearestMenuAndCodeCanPopItUpToo) {
  ui::Application app;
  auto& form = app.CreateForm<TGestureForm>();
  form.Show();
  ui::HeadlessBackend* headless = ui::Headless(app);
  EXPECT_TRUE(form.LBitems.UserContextMenu(10, 20));
  EXPECT_EQ(form.PopupMenu1.PopupComponent(), &form.LBitems);
  EXPECT_TRUE(form.Binner.UserContextMenu(30, 40));  // none on it or its panel: the form's
  // The form's own menu reports no component, even though the click fell on Binner.
  EXPECT_EQ(form.PopupMenu2.PopupComponent(), nullptr);
  form.PopupMenu1.SetAutoPopup(false);
  EXPECT_TRUE(form.LBitems.UserContextMenu(1, 2));  // its menu does not pop up: the form's does
  form.PopupMenu1.Popup(50, 60);                   // code always can
  form.SetPopupMenu(nullptr);
  // With the form's menu gone no menu is left on the way up, so the click is not taken and adds no
  // popup to the count below.
  EXPECT_FALSE(form.Binner.UserContextMenu(0, 0));
  ASSERT_EQ(headless->Popups().size(), 4u);
  // In order: the click on LBitems, the click on Binner, the click on LBitems with its menu's
  // automatic popup off, and the call from code.
  const std::u16string want[] = {u"PopupMenu1", u"PopupMenu2", u"PopupMenu2", u"PopupMenu1"};
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(headless->Popups()[i].menu, want[i]);
  EXPECT_EQ(headless->Popups()[3].x, 50);
  EXPECT_TRUE(form.N1.UserClick());
  // Four popups but two "popup" entries, because only PopupMenu1 has an OnPopup handler; it runs
  // for the call from code as well.
  EXPECT_EQ(form.seen, (std::vector<std::string>{"popup", "popup", "N1"}));
}

}  // namespace

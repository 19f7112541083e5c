#include "platform/ui/gesture.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/types.h"

namespace ui {
namespace {

struct V {
  double x, y;
};
double Len(V a) { return std::hypot(a.x, a.y); }
V Sub(V a, V b) { return {a.x - b.x, a.y - b.y}; }

double PathLength(const std::vector<V>& p, size_t from, size_t to) {
  double sum = 0;
  for (size_t i = from + 1; i <= to; ++i) sum += Len(Sub(p[i], p[i - 1]));
  return sum;
}

// Two nearly straight legs about the lowest point, both going right: the
// check mark (the second leg clearly longer) or chevron down (alike).
int TwoLegs(const std::vector<V>& p) {
  size_t low = 0;
  for (size_t i = 1; i < p.size(); ++i)
    if (p[i].y > p[low].y) low = i;
  if (low == 0 || low + 1 >= p.size()) return 0;
  V leg1 = Sub(p[low], p.front()), leg2 = Sub(p.back(), p[low]);
  double c1 = Len(leg1), c2 = Len(leg2);
  if (c1 < 0.85 * PathLength(p, 0, low) || c2 < 0.85 * PathLength(p, low, p.size() - 1)) return 0;
  bool shape = leg1.x > 0 && leg1.y > 0.3 * leg1.x && leg2.x > 0 && -leg2.y > 0.3 * leg2.x;
  if (!shape) return 0;
  double ratio = c2 / c1;
  if (ratio >= 1.6) return kGestureCheck;
  if (ratio >= 0.6) return kGestureChevronDown;
  return 0;
}

}  // namespace

int RecognizeGesture(const std::vector<StrokePoint>& stroke) {
  if (stroke.size() < 2) return 0;
  auto [minX, maxX] = std::minmax_element(stroke.begin(), stroke.end(),
                                          [](const StrokePoint& a, const StrokePoint& b) { return a.x < b.x; });
  auto [minY, maxY] = std::minmax_element(stroke.begin(), stroke.end(),
                                          [](const StrokePoint& a, const StrokePoint& b) { return a.y < b.y; });
  if (std::max(maxX->x - minX->x, maxY->y - minY->y) < kGestureMinSize) return 0;

  // Points a few pixels apart, so the jitter of a hand does not count as turns.
  std::vector<V> p{{double(stroke.front().x), double(stroke.front().y)}};
  for (const StrokePoint& s : stroke) {
    V v{double(s.x), double(s.y)};
    if (Len(Sub(v, p.back())) >= 6) p.push_back(v);
  }
  V last{double(stroke.back().x), double(stroke.back().y)};
  if (Len(Sub(last, p.back())) > 0) p.push_back(last);
  if (p.size() < 2) return 0;

  const double length = PathLength(p, 0, p.size() - 1);
  const V chord = Sub(p.back(), p.front());
  if (Len(chord) >= 0.9 * length) {
    double ax = std::abs(chord.x), ay = std::abs(chord.y);
    if (ax >= 2 * ay) return chord.x > 0 ? kGestureRight : kGestureLeft;
    if (ay >= 2 * ax) return chord.y > 0 ? kGestureDown : kGestureUp;
    return 0;
  }
  if (int legs = TwoLegs(p)) return legs;

  // A half turn: positive angles turn clockwise on the screen.
  double turn = 0;
  for (size_t i = 2; i < p.size(); ++i) {
    V a = Sub(p[i - 1], p[i - 2]), b = Sub(p[i], p[i - 1]);
    turn += std::atan2(a.x * b.y - a.y * b.x, a.x * b.x + a.y * b.y);
  }
  const double degrees = turn * 180 / 3.14159265358979;
  const double openness = Len(chord) / length;  // 2/pi for a half circle
  if (std::abs(degrees) >= 135 && std::abs(degrees) <= 240 && openness >= 0.4)
    return degrees > 0 ? kGestureSemiCircleRight : kGestureSemiCircleLeft;
  return 0;
}

}  // namespace ui

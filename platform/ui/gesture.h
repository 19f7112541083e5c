// Recognises the platform's standard gestures in a stroke of the mouse or a
// finger, so every view delivers the same identifiers. Pure geometry.
#pragma once
#include <vector>

namespace ui {

struct StrokePoint {
  int x = 0, y = 0;  // pixels, y grows downwards
};

// The smallest stroke (its longer side, in pixels) that is a gesture.
inline constexpr int kGestureMinSize = 40;

// The gesture the stroke draws: left, right, up and down swipes, the check
// mark (a short stroke down-right, a longer one up-right), chevron down
// (two like arms, down-right then up-right), and the semicircles (a half
// turn clockwise is semicircle right, anticlockwise semicircle left). 0 for
// none or a stroke too small.
int RecognizeGesture(const std::vector<StrokePoint>& stroke);

}  // namespace ui

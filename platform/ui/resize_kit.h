// The rescaling component of a form: at the end of a resize it scales every
// control's bounds and font from the form's design size by fx and fy, then
// raises OnExitResize(fx, fy) for the form's own grid handling.
#pragma once
#include <functional>
#include <map>
#include <string>

#include "platform/ui/form.h"

namespace ui {

class ResizeKit {
 public:
  ResizeKit(Form* form, std::u16string name);
  ~ResizeKit();
  ResizeKit(const ResizeKit&) = delete;
  ResizeKit& operator=(const ResizeKit&) = delete;
  const std::u16string& Name() const { return name_; }
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool v) { enabled_ = v; }

  // Takes the design bounds and fonts of the controls (done at the first
  // rescale when not called before).
  void TakeDesign();
  // Scales from the design client size to the form's client size and raises
  // the event. Halves round up (floor of the value plus 0.5).
  void Rescale();

  std::function<void(double fx, double fy)> OnExitResize;

 private:
  struct Design {
    Rect bounds;
    int fontSize;
  };
  Form* form_;
  std::u16string name_;
  bool enabled_ = true, taken_ = false;
  std::map<Control*, Design> design_;
};

// Rounds a scaled size as the component does: floor(value + 0.5).
int ScaleRound(int base, double factor);

}  // namespace ui

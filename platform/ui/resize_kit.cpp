/*
 * Remembers the controls' design bounds and font sizes once and works out later layouts from those
 * figures, so rounding errors do not build up over repeated resizes. The form is used in both
 * constructor and destructor, so it must outlive the kit.
 */
#include "platform/ui/resize_kit.h"

#include <cmath>

#include "platform/ui/application.h"

namespace ui {

// Halves go up for negatives too: 5 * 0.5 gives 3, -5 * 0.5 gives -2.
int ScaleRound(int base, double factor) { return static_cast<int>(std::floor(base * factor + 0.5)); }

ResizeKit::ResizeKit(Form* form, std::u16string name) : form_(form), name_(std::move(name)) {
  form_->RegisterResizeKit(this);
}

ResizeKit::~ResizeKit() { form_->UnregisterResizeKit(this); }

void ResizeKit::TakeDesign() {
  if (taken_) return;
  taken_ = true;
  for (Control* c : form_->AllControls()) design_[c] = {c->Bounds(), c->GetFont().size};
}

void ResizeKit::Rescale() {
  TakeDesign();
  int dw = form_->DesignClientWidth(), dh = form_->DesignClientHeight();
  if (dw <= 0 || dh <= 0) return;
  double fx = static_cast<double>(form_->ClientWidth()) / dw;
  double fy = static_cast<double>(form_->ClientHeight()) / dh;
  for (Control* c : form_->AllControls()) {
    auto it = design_.find(c);
    if (it == design_.end()) continue;  // made after the design was taken
    const Rect& b = it->second.bounds;
    c->SetBounds(ScaleRound(b.left, fx), ScaleRound(b.top, fy), ScaleRound(b.width, fx), ScaleRound(b.height, fy));
    // Text follows the smaller factor, so it does not outgrow the tighter direction.
    c->SetFontSize(std::max(1, ScaleRound(it->second.fontSize, std::min(fx, fy))));
  }
  if (OnExitResize) form_->App().Invoke(&OnExitResize, [&] { OnExitResize(fx, fy); });
}

}  // namespace ui

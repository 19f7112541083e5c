// What the start-up services show on a program's main form: label captions,
// tags and visibility, the local-manual mark and plain messages. The form
// implements it; the services never see a window.
#pragma once
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace runtime {

// Controls are named as on the form ("Lschool", "Lhaitawait", "Image1").
// The base class shows nothing, for programs and tests that need no form.
class StartUpView {
 public:
  virtual ~StartUpView() = default;
  virtual void SetCaption(std::u16string_view control, std::u16string_view caption) {
    (void)control, (void)caption;
  }
  // The control's current caption (a reader keeps a design text it finds).
  virtual std::u16string Caption(std::u16string_view control) const {
    (void)control;
    return {};
  }
  virtual void SetTag(std::u16string_view control, int tag) { (void)control, (void)tag; }
  // Shows or hides the control and repaints it at once: a lock wait blocks
  // the program's thread, and its mark must still appear.
  virtual void SetVisible(std::u16string_view control, bool visible) {
    (void)control, (void)visible;
  }
  // Puts "*" in front of the form's command "このメニューのマニュアルを参照"
  // (a menu command, or the button Bwebman where the program has one).
  virtual void MarkManualLocal() {}
  // A plain message box with an OK button.
  virtual void ShowMessage(std::u16string_view text) { (void)text; }
};

// A view that only remembers: captions, tags, visibility with every change in
// order, the manual mark and the messages. For headless use and tests.
class LabelBoard : public StartUpView {
 public:
  struct VisibilityChange {
    std::u16string control;
    bool visible;
  };

  void SetCaption(std::u16string_view control, std::u16string_view caption) override {
    captions[std::u16string(control)] = std::u16string(caption);
  }
  std::u16string Caption(std::u16string_view control) const override {
    auto it = captions.find(std::u16string(control));
    return it == captions.end() ? std::u16string() : it->second;
  }
  void SetTag(std::u16string_view control, int tag) override {
    tags[std::u16string(control)] = tag;
  }
  void SetVisible(std::u16string_view control, bool visible) override {
    visibility[std::u16string(control)] = visible;
    changes.push_back({std::u16string(control), visible});
  }
  void MarkManualLocal() override { ++manualMarks; }
  void ShowMessage(std::u16string_view text) override { messages.emplace_back(text); }

  bool Visible(std::u16string_view control) const {
    auto it = visibility.find(std::u16string(control));
    return it != visibility.end() && it->second;
  }

  std::map<std::u16string, std::u16string> captions;
  std::map<std::u16string, int> tags;
  std::map<std::u16string, bool> visibility;
  std::vector<VisibilityChange> changes;
  int manualMarks = 0;
  std::vector<std::u16string> messages;
};

}  // namespace runtime

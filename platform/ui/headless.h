// The headless view: no window. Message boxes are answered from a queue the
// test fills (or from the script), an unanswered one takes its default
// button; a modal form runs the callback the test gives; timers fire only
// when the test advances time.
#pragma once
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/application.h"

namespace ui {

class HeadlessBackend : public Backend {
 public:
  void Run() override;
  void RunModal(Form& form) override;
  Answer AskMessage(const MessageRecord& message) override;
  Rect WorkArea() const override { return workArea_; }
  Rect DesktopRect() const override { return desktop_; }
  void TimerChanged(Timer& timer) override;
  void TimerGone(Timer& timer) override;
  bool RunFileDialog(FileDialog& dialog) override;
  bool RunColorDialog(ColorDialog& dialog) override;
  void Sleep(int ms) override;
  void ShowPopup(PopupMenu& menu, int x, int y) override;

  // The next message box is answered so; answers are used in order.
  void QueueAnswer(Answer a) { answers_.push_back(a); }
  size_t PendingAnswers() const { return answers_.size(); }
  // A modal showing of a form of that class runs `fn` (empty class: any
  // form); the modal result set there is returned (cancel when none).
  void OnModal(std::u16string className, std::function<void(Form&)> fn);
  // The next file dialog returns this name; an empty name cancels it.
  void QueueFileName(std::u16string name) { fileNames_.push_back(std::move(name)); }
  // The folder (InitialDir) and caption of each file dialog run so far.
  struct FileDialogShown {
    std::u16string folder, title;
  };
  const std::vector<FileDialogShown>& FileDialogs() const { return fileDialogs_; }
  // The next colour dialog chooses this colour, or is cancelled. Without
  // an answer queued here or in the script it is cancelled.
  void QueueColor(Color c) { colors_.push_back(c); }
  void QueueColorCancel() { colors_.push_back(std::nullopt); }
  void SetWorkArea(Rect r) { workArea_ = r; }
  void SetDesktopRect(Rect r) { desktop_ = r; }
  // Moves time on: every enabled timer fires once per interval passed, in
  // order of time.
  void AdvanceMs(int ms);
  int64_t NowMs() const { return now_; }
  // The pop-up menus shown so far, by name and point, in order.
  struct PopupShown {
    std::u16string menu;
    int x = 0, y = 0;
  };
  const std::vector<PopupShown>& Popups() const { return popups_; }

 private:
  std::deque<Answer> answers_;
  std::map<std::u16string, std::function<void(Form&)>> modal_;
  std::deque<std::u16string> fileNames_;
  std::vector<FileDialogShown> fileDialogs_;
  std::deque<std::optional<Color>> colors_;
  std::vector<PopupShown> popups_;
  Rect workArea_{0, 0, 1920, 1040};
  Rect desktop_{0, 0, 1920, 1080};
  std::map<Timer*, int64_t> due_;
  int64_t now_ = 0;
};

// The headless view of an application made with the default view, or null.
HeadlessBackend* Headless(Application& app);

}  // namespace ui

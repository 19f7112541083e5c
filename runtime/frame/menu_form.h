// The main form's share of the common skeleton: TMainForm of every program
// derives from MenuMainForm, which carries Lsyspath, the web-status mark,
// the window-state and version commands and the hidden work lists, and runs
// the profile's prefix in FormCreate and its close in FormCloseQuery.
// Inline, so that the runtime library itself keeps no window dependency;
// only program libraries (which link platform_ui and platform_shell)
// include it.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/proc/command_line.h"
#include "platform/shell/open.h"
#include "platform/text/string_list.h"
#include "platform/ui/application.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/menu.h"
#include "runtime/frame/program_skeleton.h"

namespace runtime {

inline constexpr std::u16string_view kManualCommand = u"このメニューのマニュアルを参照";

class MenuMainForm : public ui::Form, public SkeletonHost, public StartUpView {
 public:
  // kProgram: the program lays out its own menu bar and points Nmanual,
  // Ndownload, Nversion, Nwindow, Nremember and Nreset at its items.
  enum class Menus { kCommon, kProgram };

  MenuMainForm(ui::Application& app, std::u16string_view program, Menus menus = Menus::kCommon)
      : ui::Form(app, u"TMainForm"), skeleton_(ProfileOf(program)) {
    const ProgramProfile& p = skeleton_.Profile();
    SetCaption(std::u16string(p.caption));
    SetBounds(200, 120, 800, 560);
    Lsyspath.SetVisible(false);
    Lidhttp.SetCaption(u"◇");
    // Above the status bar, whole inside the client area.
    Lidhttp.SetBounds(8, 462, 16, 16);
    Lidhttp.OnMouseMove = [this](int, int) {
      SBhelp.SetSimpleText(std::u16string(skeleton_.WebStatusText()));
    };
    Lidhttp.OnMouseLeave = [this] { SBhelp.SetSimpleText(u""); };
    SBhelp.SetBounds(0, 481, 784, 20);  // the bottom of the client area
    if (menus == Menus::kCommon) {
      BuildCommands();
    } else {
      Bremember.SetVisible(false);
      Breset.SetVisible(false);
    }
  }

  ProgramSkeleton& Skeleton() { return skeleton_; }

  // Where a program with buttons for the commands (RememberShown::kButtonStar)
  // shows them: the three help commands one under another in `help` from
  // (left, top), the two window-state commands in `window` from
  // (windowLeft, windowTop), each shown and hidden with its panel. Called
  // from the program's constructor, before the form is shown.
  void PlaceCommandButtons(ui::Container& help, int left, int top, ui::Container& window, int windowLeft,
                           int windowTop) {
    for (size_t i = 0; i < helpButtons_.size(); ++i) {
      ui::Button& b = *helpButtons_[i];
      b.SetParent(&help);
      b.SetBounds(left, top + 28 * int(i), b.Width(), b.Height());
    }
    int y = windowTop;
    for (ui::Button* b : {&Bremember, &Breset}) {
      b->SetParent(&window);
      b->SetBounds(windowLeft, y, b->Width(), b->Height());
      y += 30;
    }
  }

  // The program's own start-up steps, between the prefix and the window
  // state; EndProgram() there ends the program with no close step.
  virtual void OwnStartUp() {}
  // The program's own close steps (save questions); may refuse the close.
  virtual void OwnCloseQuery(bool& canClose) { (void)canClose; }

  void FormCreate() override {
    if (!skeleton_.BeginStartUp(*this, proc::Arguments())) return;
    OwnStartUp();
    if (App().Terminated()) return;
    skeleton_.FinishStartUp(*this);
  }
  void FormActivate() override { skeleton_.Activate(*this); }
  void FormCloseQuery(bool& canClose) override {
    OwnCloseQuery(canClose);
    if (canClose) skeleton_.Close(*this);
  }
  // The close the system asks for (log-out, shutdown): the common close
  // steps run also when the program's own refused the close.
  void FormEndSession() override { skeleton_.Close(*this); }

  // Commands every program carries.
  void DownloadLatestVersion() { skeleton_.DownloadLatestVersion(*this); }
  void ShowBuildVersion() { skeleton_.ShowBuildVersion(*this); }
  void RememberWindowState() { skeleton_.RememberWindowState(*this); }
  void RestoreOriginalWindow() { skeleton_.RestoreOriginalWindow(*this); }

  // SkeletonHost
  FormBounds Desktop() override {
    ui::Rect r = App().DesktopRect();
    return {r.left, r.top, r.width, r.height};
  }
  FormBounds MainBounds() override { return {Left(), Top(), Width(), Height()}; }
  void SetMainBounds(FormBounds b) override { SetBounds(b.left, b.top, b.width, b.height); }
  void ShowMessage(std::u16string_view text) override { App().ShowMessage(text); }
  bool AskYesNo(std::u16string_view text, std::u16string_view caption) override {
    return App().MessageBox(text, caption, ui::Buttons::kYesNo, ui::Icon::kQuestion) == ui::Answer::kYes;
  }
  int OpenAddress(std::u16string_view url) override { return shell::Open(url, u"Open"); }
  void EndProgram() override { App().Terminate(0); }
  void CloseMainForm() override { Close(); }
  void ShowRemembered(bool remembered) override {
    switch (skeleton_.Profile().remember) {
      case RememberShown::kNone: break;
      case RememberShown::kCheckItem: Nremember->SetChecked(remembered); break;
      case RememberShown::kRadioPair: (remembered ? Nremember : Nreset)->SetChecked(true); break;
      case RememberShown::kButtonStar:
        Bremember.SetCaption(remembered ? u"＊終了時の状態を保存" : u"終了時の状態を保存");
        break;
    }
  }
  void SetStartDirectoryLabel(std::u16string_view directory) override { Lsyspath.SetCaption(directory); }
  StartUpView* View() override { return this; }
  void MinimizeForWait() override { Minimize(); }
  void RestoreAfterWait() override { Restore(); }

  // StartUpView, by control name; a control the form lacks is passed over.
  void SetCaption(std::u16string_view control, std::u16string_view caption) override {
    if (ui::Control* c = FindControl(control)) c->SetCaption(caption);
  }
  std::u16string Caption(std::u16string_view control) const override {
    ui::Control* c = FindControl(control);
    return c ? c->Caption() : std::u16string();
  }
  void SetTag(std::u16string_view control, int tag) override {
    if (ui::Control* c = FindControl(control)) c->SetTag(tag);
  }
  void SetVisible(std::u16string_view control, bool visible) override {
    if (ui::Control* c = FindControl(control)) {
      c->SetVisible(visible);
      c->Repaint();
    }
  }
  void MarkManualLocal() override {
    if (ui::Control* c = FindControl(u"Bwebman")) c->SetCaption(u"*" + c->Caption());
    else if (Nmanual) Nmanual->SetCaption(u"*" + std::u16string(kManualCommand));
  }
  using ui::Form::Caption;
  using ui::Form::SetCaption;

  ui::MainMenu MainMenu1{this, u"MainMenu1"};
  ui::Label Lsyspath{this, u"Lsyspath"};
  ui::Label Lidhttp{this, u"Lidhttp"};
  ui::StatusBar SBhelp{this, u"SBhelp"};
  ui::Button Bremember{this, u"Bremember"};
  ui::Button Breset{this, u"Breset"};
  ui::MenuItem* Nwindow = nullptr;
  ui::MenuItem* Nremember = nullptr;
  ui::MenuItem* Nreset = nullptr;
  ui::MenuItem* Nmanual = nullptr;
  ui::MenuItem* Ndownload = nullptr;
  ui::MenuItem* Nversion = nullptr;
  text::StringList LBkari, LBsplter, LBhaita;

 private:
  void BuildCommands() {
    const ProgramProfile& p = skeleton_.Profile();
    Bremember.SetVisible(false);
    Breset.SetVisible(false);
    if (p.remember == RememberShown::kButtonStar) {
      // The access settings program has buttons where the others have menus.
      helpButtons_.push_back(std::make_unique<ui::Button>(this, u"Bwebman"));
      helpButtons_.back()->SetCaption(std::u16string(kManualCommand));
      helpButtons_.push_back(std::make_unique<ui::Button>(this, u"Bdownload"));
      helpButtons_.back()->SetCaption(u"このメニューの最新版をダウンロードする");
      helpButtons_.back()->OnClick = [this] { DownloadLatestVersion(); };
      helpButtons_.push_back(std::make_unique<ui::Button>(this, u"Bversion"));
      helpButtons_.back()->SetCaption(u"バージョン情報");
      helpButtons_.back()->OnClick = [this] { ShowBuildVersion(); };
      // Placed into the program's own panels by PlaceCommandButtons.
      for (size_t i = 0; i < helpButtons_.size(); ++i) helpButtons_[i]->SetBounds(8, 8 + 28 * int(i), 250, 25);

      Bremember.SetCaption(u"終了時の状態を保存");
      Bremember.SetBounds(5, 8, 220, 25);
      Bremember.SetVisible(true);
      Bremember.OnClick = [this] { RememberWindowState(); };
      Breset.SetCaption(u"オリジナルに戻す");
      Breset.SetBounds(5, 38, 220, 25);
      Breset.SetVisible(true);
      Breset.OnClick = [this] { RestoreOriginalWindow(); };
      return;
    }
    ui::MenuItem& help = MainMenu1.Add(u"Nhelp", u"ヘルプ");
    if (p.skeleton) Nmanual = &help.Add(u"Nmanual", std::u16string(kManualCommand));
    if (!p.downloadEvent.empty()) {
      Ndownload = &help.Add(u"Ndownload", u"このメニューの最新版をダウンロード");
      Ndownload->OnClick = [this] { DownloadLatestVersion(); };
    }
    Nversion = &help.Add(u"Nversion", u"バージョン情報");
    Nversion->OnClick = [this] { ShowBuildVersion(); };
    if (p.remember == RememberShown::kNone) return;
    Nwindow = &MainMenu1.Add(u"Nwindow", u"起動時のウィンドウ表示");
    Nreset = &Nwindow->Add(u"Nreset", u"オリジナルに戻す");
    Nremember = &Nwindow->Add(u"Nremember", std::u16string(p.rememberCaption));
    if (p.remember == RememberShown::kRadioPair) {
      Nreset->SetRadioItem(true);
      Nremember->SetRadioItem(true);
      Nreset->SetChecked(true);
    }
    Nreset->OnClick = [this] { RestoreOriginalWindow(); };
    Nremember->OnClick = [this] { RememberWindowState(); };
  }

  std::vector<std::unique_ptr<ui::Button>> helpButtons_;
  ProgramSkeleton skeleton_;
};

// Creates the forms in order and stops when a start-up ended the program.
template <typename Main, typename... Dialogs>
void CreateForms(ui::Application& app) {
  app.CreateForm<Main>();
  ((app.Terminated() ? void() : void(app.CreateForm<Dialogs>())), ...);
}

}  // namespace runtime

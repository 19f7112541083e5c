#include "launcher/start/main_form.h"

#include "runtime/settings_readers.h"
#include "runtime/launch.h"

namespace launcher::start {

TMainForm::TMainForm(ui::Application& app) : runtime::MenuMainForm(app, u"bx41start") {
  Bstart.SetCaption(u"メニューへ");
  Bstart.SetBounds(300, 220, 200, 40);
  Bstart.OnClick = [this] { BstartClick(); };
}

void TMainForm::OwnStartUp() {
  runtime::ReadTerminalSettings(Skeleton().Services());
}

void TMainForm::BstartClick() {
  int32_t kind = Skeleton().Values().StartMenuKind;
  std::u16string_view when = kind == 1 ? u"launcher-1" : kind == 2 ? u"launcher-2" : u"launcher-other";
  if (const runtime::CommandLineRow* row = runtime::FindCommandLine(u"bx41start", when))
    Skeleton().Launch(*this, *row);
}

void CreateForms(ui::Application& app) { runtime::CreateForms<TMainForm>(app); }

}  // namespace launcher::start

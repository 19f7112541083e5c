// The entry of every program with the Qt view: BX41_UI=headless runs the
// headless view, "qt" or unset shows real windows (Qt 6 Widgets). Only
// program mains and this folder's tests include it; it exposes no Qt type.
#pragma once
#include <memory>

#include "platform/ui/run_program.h"

namespace ui_qt {

// The view of real windows; it makes the process's QApplication.
std::unique_ptr<ui::Backend> MakeQtBackend(int& argc, char** argv);

int RunProgram(int argc, char** argv, const ui::ProgramInfo& info, const ui::FormsFactory& factory);

}  // namespace ui_qt

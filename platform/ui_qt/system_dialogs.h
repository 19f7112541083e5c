// Qt's own dialogs as the suite's programs need them: in Japanese whatever
// the machine's locale, and the file dialogs on the suite's drives, where a
// program names and gets Windows paths ("D:\BX41\x.csv").
#pragma once
#include <QString>

#include <string>

#include "platform/ui/dialogs.h"

class QWidget;

namespace ui_qt {

// Qt's own translations into Japanese and the Japanese locale for dates,
// calendars and Qt's dialogs. Once per process; a missing catalogue leaves
// Qt's English texts.
void InstallJapanese();

// The open or save dialog over `owner` (null: none): it starts in the
// dialog's InitialDir (through the drive map; the current directory when
// that names no folder), its side bar lists the mapped drives by name
// ("C:", "D:", "\\server\share"), its list gives sizes and dates as a
// Japanese Windows does, its name field holds FileName's name, and the
// chosen file becomes the dialog's FileName as a path on a mapped drive.
// A name with "*" or "?" filters the list; a name no Windows drive can hold
// is refused with `InvalidNameMessage`, a file below no mapped drive's
// folder with `DrivesMessage`, which names the drives; the dialog stays up.
// `caption` titles those messages.
bool RunDriveFileDialog(ui::FileDialog& d, const std::u16string& caption, QWidget* owner = nullptr);

// The refusal of a name with a character no Windows drive holds.
QString InvalidNameMessage();

// "D: (/srv/library), C: (...)": the mapped drives, for the refusal.
QString DrivesMessage();

}  // namespace ui_qt

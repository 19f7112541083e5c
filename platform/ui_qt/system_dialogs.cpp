#include "platform/ui_qt/system_dialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QTranslator>

#include <filesystem>
#include <optional>

#include "platform/fs/drive_map.h"
#include "platform/text/unicode.h"
#include "platform/ui_qt/views/control_view.h"

namespace ui_qt {
namespace {

QString HostText(const std::filesystem::path& p) { return QString::fromStdString(p.string()); }

// "D:\..." or "\\server\share\...": a path a person typed the Windows way.
bool IsWindowsPath(std::u16string_view s) {
  if (s.size() >= 3 && s[1] == u':' && (s[2] == u'\\' || s[2] == u'/')) {
    char16_t c = s[0];
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
  }
  return s.size() > 2 && s[0] == u'\\' && s[1] == u'\\';
}

std::u16string FolderOf(std::u16string_view name) {
  size_t sep = name.find_last_of(u"\\/");
  if (sep == std::u16string_view::npos) return {};
  std::u16string folder(name.substr(0, sep));
  if (!folder.empty() && folder.back() == u':') folder += u'\\';
  return folder;
}

std::u16string NameOf(std::u16string_view name) {
  size_t sep = name.find_last_of(u"\\/");
  return std::u16string(sep == std::u16string_view::npos ? name : name.substr(sep + 1));
}

// The host folder the dialog opens in.
QString StartFolder(const ui::FileDialog& d) {
  for (const std::u16string& win : {d.InitialDir(), FolderOf(d.FileName()), fs::CurrentDirectory()}) {
    if (win.empty()) continue;
    std::optional<std::filesystem::path> host = fs::ToHost(win);
    std::error_code ec;
    if (host && std::filesystem::is_directory(*host, ec)) return HostText(*host);
  }
  return QDir::currentPath();
}

// Qt's dialog that lets only files on the mapped drives through.
class DriveFileDialog : public QFileDialog {
 public:
  DriveFileDialog(const QString& caption) : caption_(caption) {}

  void accept() override {
    auto* edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    const QString typed = edit ? edit->text().trimmed() : QString();
    if (edit && IsWindowsPath(U(typed))) {
      std::optional<std::filesystem::path> host = fs::ToHost(U(typed));
      if (!host) return Refuse();
      // From here on as if the host path had been typed (a folder opens).
      edit->setText(HostText(*host));
    }
    const QStringList files = selectedFiles();
    if (!files.isEmpty() && !QFileInfo(files.first()).isDir() &&
        fs::FromHost(files.first().toStdString()).empty())
      return Refuse();
    QFileDialog::accept();
  }

 private:
  void Refuse() { QMessageBox::warning(this, caption_, DrivesMessage()); }
  QString caption_;
};

}  // namespace

void InstallJapanese() {
  if (!qApp || qApp->property("bx41japanese").toBool()) return;
  qApp->setProperty("bx41japanese", true);
  QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
  auto* qt = new QTranslator(qApp);
  if (qt->load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"), QStringLiteral("_"),
               QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QCoreApplication::installTranslator(qt);
  else
    delete qt;
}

QString DrivesMessage() {
  QString text = QString::fromUtf8("ドライブの外のファイルは使えません。\n次のドライブの中から選んで下さい：");
  for (const fs::DriveRoot& r : fs::Drives().Roots())
    text += "\n" + Q(r.name) + QString::fromUtf8("　") + HostText(r.folder);
  if (fs::Drives().Roots().empty()) text += QString::fromUtf8("\n（ドライブがありません）");
  return text;
}

bool RunDriveFileDialog(ui::FileDialog& d, const std::u16string& caption) {
  const bool save = d.GetMode() == ui::FileDialog::Mode::kSave;
  DriveFileDialog dialog(Q(caption));
  dialog.setObjectName(Q(d.Name()));
  // Qt's own widgets, so the texts are Qt's translated ones everywhere.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  // As the programs' dialogs: an existing file is written over unasked.
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  if (!d.Title().empty()) dialog.setWindowTitle(Q(d.Title()));
  // "説明|*.txt|..." becomes Qt's "説明 (*.txt)", ...
  QStringList parts = Q(d.Filter()).split('|');
  QStringList filters;
  for (int i = 0; i + 1 < parts.size(); i += 2)
    filters << parts[i] + " (" + QString(parts[i + 1]).replace(';', ' ') + ")";
  if (!filters.isEmpty()) dialog.setNameFilters(filters);
  if (d.FilterIndex() >= 1 && d.FilterIndex() <= filters.size()) dialog.selectNameFilter(filters[d.FilterIndex() - 1]);
  std::u16string ext = d.DefaultExt();
  if (!ext.empty() && ext[0] == u'.') ext.erase(0, 1);
  if (save && !ext.empty()) dialog.setDefaultSuffix(Q(ext));
  dialog.setDirectory(StartFolder(d));
  if (std::u16string name = NameOf(d.FileName()); !name.empty()) dialog.selectFile(Q(name));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  std::u16string chosen = fs::FromHost(dialog.selectedFiles().first().toStdString());
  if (chosen.empty()) return false;
  d.SetFileName(save ? d.WithDefaultExt(chosen) : chosen);
  if (!filters.isEmpty()) d.SetFilterIndex(static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1);
  return true;
}

}  // namespace ui_qt

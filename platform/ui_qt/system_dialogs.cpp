#include "platform/ui_qt/system_dialogs.h"

#include <QAbstractFileIconProvider>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QKeyEvent>
#include <QLayout>
#include <QListWidget>
#include <QSplitter>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <QTranslator>
#include <QTreeView>

#include <algorithm>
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

// A file name a Windows drive can hold: none of * ? " < > | : and no
// control character.
bool ValidName(std::u16string_view name) {
  for (char16_t c : name)
    if (c < 0x20 || std::u16string_view(u"*?\"<>|:").find(c) != std::u16string_view::npos) return false;
  return true;
}

// A typed path whose names could lie on a Windows drive; wildcards are
// left to the caller, the drive's own colon and the separators pass.
bool ValidPath(std::u16string_view path) {
  size_t from = IsWindowsPath(path) && path[1] == u':' ? 2 : 0;
  for (size_t i = from; i < path.size(); ++i) {
    const char16_t c = path[i];
    if (c < 0x20 || std::u16string_view(u"\"<>|:").find(c) != std::u16string_view::npos) return false;
  }
  return true;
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

// Sizes and dates of the list as a Japanese Windows shows them
// ("12 KB", "2026/12/17 9:05"), whatever the machine's locale.
class JapaneseListModel : public QIdentityProxyModel {
 public:
  using QIdentityProxyModel::QIdentityProxyModel;
  QVariant data(const QModelIndex& index, int role) const override {
    auto* files = qobject_cast<QFileSystemModel*>(sourceModel());
    if (role != Qt::DisplayRole || !files || (index.column() != kSize && index.column() != kType && index.column() != kDate))
      return QIdentityProxyModel::data(index, role);
    const QFileInfo info = files->fileInfo(mapToSource(index));
    // Qt's Japanese texts leave a folder's type in English ("Folder").
    if (index.column() == kType)
      return info.isDir() ? QString::fromUtf8("ファイル フォルダー") : QIdentityProxyModel::data(index, role);
    if (index.column() == kDate) return info.lastModified().toString(QStringLiteral("yyyy/MM/dd H:mm"));
    if (info.isDir()) return QString();
    return SizeText(info.size());
  }
  static QString SizeText(qint64 bytes) {
    return QLocale(QLocale::Japanese, QLocale::Japan).toString((bytes + 1023) / 1024) + QStringLiteral(" KB");
  }

 private:
  static constexpr int kSize = 1, kType = 2, kDate = 3;  // the file system model's columns
};

// Qt's dialog on the mapped drives: its side bar lists the drives by name,
// a name with wildcards filters the list, and only names a Windows drive
// can hold, of files on the mapped drives, get through.
class DriveFileDialog : public QFileDialog {
 public:
  DriveFileDialog(const QString& caption, QWidget* parent) : QFileDialog(parent), caption_(caption) {}

  // After the options: the widgets are Qt's own then.
  void Prepare() {
    setProxyModel(new JapaneseListModel(this));
    if (auto* edit = NameEdit()) edit->installEventFilter(this);
    AddDriveBar();
    AddLookIn();
    FitListColumns();
  }

  void accept() override {
    auto* edit = NameEdit();
    if (edit && TakeTyped(edit)) return;
    const QString typed = edit ? edit->text().trimmed() : QString();
    if (edit && IsWindowsPath(U(typed))) {
      std::optional<std::filesystem::path> host = fs::ToHost(U(typed));
      if (!host) return Refuse();
      // A folder opens, and its host path is never shown.
      std::error_code ec;
      if (std::filesystem::is_directory(*host, ec)) {
        setDirectory(HostText(*host));
        edit->clear();
        return;
      }
      // From here on as if the host path had been typed.
      edit->setText(HostText(*host));
    }
    const QStringList files = selectedFiles();
    if (!files.isEmpty() && !QFileInfo(files.first()).isDir()) {
      if (fs::FromHost(files.first().toStdString()).empty()) return Refuse();
      if (!ValidName(U(QFileInfo(files.first()).fileName()))) return RefuseName();
    }
    QFileDialog::accept();
  }

 protected:
  // Enter in the name field: a wildcard or a name no drive can hold is the
  // dialog's own, also where Qt would leave the button disabled.
  bool eventFilter(QObject* obj, QEvent* e) override {
    if (e->type() == QEvent::KeyPress && obj == NameEdit()) {
      const int key = static_cast<QKeyEvent*>(e)->key();
      if ((key == Qt::Key_Return || key == Qt::Key_Enter) && TakeTyped(NameEdit())) return true;
    }
    if (e->type() == QEvent::Resize && list_ && obj == list_->viewport()) fit_.start();
    return QFileDialog::eventFilter(obj, e);
  }
  void showEvent(QShowEvent* e) override {
    QFileDialog::showEvent(e);
    MarkDrive(directory().absolutePath());
    ShowFolder(directory().absolutePath());
    fit_.start();
  }

 private:
  QLineEdit* NameEdit() const { return findChild<QLineEdit*>(QStringLiteral("fileNameEdit")); }

  // The typed name filters the list (its folder part opened first) or is
  // refused; false when it is a name to go on with.
  bool TakeTyped(QLineEdit* edit) {
    const std::u16string typed = U(edit->text().trimmed());
    if (typed.empty()) return false;
    const std::u16string folder = FolderOf(typed), name = NameOf(typed);
    if (!ValidPath(typed) || folder.find_first_of(u"*?") != std::u16string::npos) {
      RefuseName();
      return true;
    }
    if (name.find_first_of(u"*?") == std::u16string::npos) return false;
    if (!folder.empty()) {
      std::optional<std::filesystem::path> host =
          IsWindowsPath(typed) ? fs::ToHost(folder) : std::optional<std::filesystem::path>(std::u16string(folder));
      std::error_code ec;
      if (!host || !std::filesystem::is_directory(*host, ec)) {
        Refuse();
        return true;
      }
      setDirectory(HostText(*host));
    }
    QStringList patterns;
    for (const QString& p : Q(name).split(u';', Qt::SkipEmptyParts)) patterns << p.trimmed();
    // The list's own filters, so the chosen file type stays in its box and
    // takes over again when the person picks one.
    if (auto* model = findChild<QFileSystemModel*>(QStringLiteral("qt_filesystem_model")))
      model->setNameFilters(patterns);
    edit->setText(Q(name));
    return true;
  }

  // Qt's detail list gives its size, type and date columns one narrow
  // width that cuts "タイプ" and the type texts: each is as wide as its
  // heading and its texts in the folder shown, and the name takes the rest.
  // Where the list is too narrow for them the side bar gives up its spare
  // width, then the dialog grows (within the screen).
  void FitListColumns() {
    list_ = findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!list_ || !list_->model()) return;
    list_->header()->setStretchLastSection(false);
    list_->viewport()->installEventFilter(this);
    fit_.setSingleShot(true);
    fit_.setInterval(0);
    connect(&fit_, &QTimer::timeout, this, [this] { FitColumns(); });
    // The rows and their types come to the list from the loop, in batches.
    QAbstractItemModel* m = list_->model();
    const auto again = [this] { fit_.start(); };
    connect(m, &QAbstractItemModel::rowsInserted, this, again);
    connect(m, &QAbstractItemModel::dataChanged, this, again);
    connect(m, &QAbstractItemModel::layoutChanged, this, again);
    connect(m, &QAbstractItemModel::modelReset, this, again);
    if (auto* files = findChild<QFileSystemModel*>(QStringLiteral("qt_filesystem_model")))
      connect(files, &QFileSystemModel::directoryLoaded, this, again);
  }
  void FitColumns() {
    if (!list_ || !list_->model() || fitting_) return;
    fitting_ = true;
    QHeaderView* header = list_->header();
    const QAbstractItemModel* m = list_->model();
    const QModelIndex root = list_->rootIndex();
    const QFontMetrics metrics(list_->font());
    // The item's text margins, as the style draws a cell.
    const int margin = 2 * (list_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list_) + 1) + 4;
    int others = 0;
    for (int c = 1; c < header->count(); ++c) {
      if (header->isSectionHidden(c)) continue;
      int wide = header->sectionSizeHint(c);
      for (int r = 0; r < m->rowCount(root); ++r)
        wide = std::max(wide, metrics.horizontalAdvance(m->index(r, c, root).data().toString()) + margin);
      if (header->sectionSize(c) != wide) header->resizeSection(c, wide);
      others += wide;
    }
    // The name column: its heading at least, and room for a short name.
    const int icon = list_->iconSize().width() + margin;
    const int nameLeast = std::max(header->sectionSizeHint(0), metrics.horizontalAdvance(QStringLiteral("M")) * 16 + icon);
    if (const int lacking = others + nameLeast - list_->viewport()->width(); lacking > 0 && isVisible()) Widen(lacking);
    const int name = std::max(nameLeast, list_->viewport()->width() - others);
    if (header->sectionSize(0) != name) header->resizeSection(0, name);
    fitting_ = false;
  }
  // Only until the person sizes the dialog or its side bar: then theirs.
  void Widen(int lacking) {
    auto* splitter = findChild<QSplitter*>(QStringLiteral("splitter"));
    const int bar = splitter && drives_ ? splitter->indexOf(drives_) : -1;
    QList<int> sizes = bar >= 0 ? splitter->sizes() : QList<int>();
    if (personSized_ || (ownWidth_ >= 0 && width() != ownWidth_) || (bar >= 0 && ownBar_ >= 0 && sizes[bar] != ownBar_)) {
      personSized_ = true;
      return;
    }
    if (bar >= 0 && splitter->count() >= 2) {
      const int list = bar == splitter->count() - 1 ? 0 : splitter->count() - 1;
      int need = 0;
      for (int i = 0; i < drives_->count(); ++i)
        need = std::max(need, drives_->fontMetrics().horizontalAdvance(drives_->item(i)->text()));
      need += drives_->iconSize().width() + 40;
      const int spare = std::min(lacking, sizes[bar] - need);
      if (spare > 0) {
        sizes[bar] -= spare;
        sizes[list] += spare;
        splitter->setSizes(sizes);
        lacking -= spare;
      }
      ownBar_ = splitter->sizes()[bar];
    }
    ownWidth_ = width();
    if (lacking <= 0) return;
    int wide = width() + lacking;
    if (QScreen* screen = this->screen()) wide = std::min(wide, screen->availableGeometry().width());
    if (wide > width()) resize(wide, height());
    ownWidth_ = width();
  }

  // The drives of the map, by name, in place of Qt's places.
  void AddDriveBar() {
    auto* splitter = findChild<QSplitter*>(QStringLiteral("splitter"));
    QWidget* places = findChild<QWidget*>(QStringLiteral("sidebar"));
    if (!splitter || !places) return;
    drives_ = new QListWidget;
    drives_->setObjectName(QStringLiteral("bx41drives"));
    const QIcon icon = iconProvider() ? iconProvider()->icon(QAbstractFileIconProvider::Drive) : QIcon();
    for (const fs::DriveRoot& r : fs::Drives().Roots()) {
      auto* item = new QListWidgetItem(icon, Q(r.name), drives_);
      item->setData(Qt::UserRole, HostText(r.folder));
      std::error_code ec;
      // A drive that is not there is listed, as Windows lists it, but cannot be opened.
      if (!std::filesystem::is_directory(r.folder, ec)) item->setFlags(item->flags() & ~Qt::ItemIsEnabled);
    }
    connect(drives_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
      if (item->flags() & Qt::ItemIsEnabled) setDirectory(item->data(Qt::UserRole).toString());
    });
    connect(this, &QFileDialog::directoryEntered, this, [this](const QString& dir) { MarkDrive(dir); });
    splitter->insertWidget(splitter->indexOf(places), drives_);
    places->hide();
  }
  // The drive that holds the folder shown is the chosen one.
  void MarkDrive(const QString& dir) {
    const fs::DriveRoot* root = fs::Drives().Holding(dir.toStdString());
    for (int i = 0; drives_ && i < drives_->count(); ++i) {
      const bool here = root && drives_->item(i)->text() == Q(root->name);
      drives_->item(i)->setSelected(here);
      if (here) drives_->setCurrentRow(i, QItemSelectionModel::NoUpdate);
    }
  }

  // The "look in" box names folders as the drives do ("D:\BX41\Bin",
  // "\\server\share\x"), never by their host paths: Qt's own box is
  // replaced by one of ours in its place.
  void AddLookIn() {
    auto* qtBox = findChild<QComboBox*>(QStringLiteral("lookInCombo"));
    if (!qtBox || !layout()) return;
    lookIn_ = new QComboBox;
    lookIn_->setObjectName(QStringLiteral("bx41lookin"));
    lookIn_->setSizePolicy(qtBox->sizePolicy());
    lookIn_->setMinimumWidth(qtBox->minimumWidth());
    lookIn_->setMinimumContentsLength(24);
    lookIn_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    if (QLayoutItem* was = layout()->replaceWidget(qtBox, lookIn_)) delete was;
    qtBox->hide();
    connect(lookIn_, &QComboBox::activated, this, [this](int i) {
      const QString host = lookIn_->itemData(i).toString();
      std::error_code ec;
      if (!host.isEmpty() && std::filesystem::is_directory(host.toStdString(), ec)) setDirectory(host);
      else ShowFolder(directory().absolutePath());
    });
    // Every way into a folder (the list, the side bar, back, up, a typed
    // folder) changes the model's root.
    if (auto* model = findChild<QFileSystemModel*>(QStringLiteral("qt_filesystem_model")))
      connect(model, &QFileSystemModel::rootPathChanged, this, [this](const QString& dir) {
        ShowFolder(dir);
        MarkDrive(dir);
      });
  }
  // The folder shown, the folders above it up to its drive, then the other
  // drives; a drive's root has no folder above it.
  void ShowFolder(const QString& dir) {
    if (!lookIn_) return;
    QSignalBlocker quiet(lookIn_);
    lookIn_->clear();
    const QIcon folderIcon = iconProvider() ? iconProvider()->icon(QAbstractFileIconProvider::Folder) : QIcon();
    const QIcon driveIcon = iconProvider() ? iconProvider()->icon(QAbstractFileIconProvider::Drive) : QIcon();
    const std::filesystem::path host = dir.toStdString();
    const fs::DriveRoot* root = fs::Drives().Holding(host);
    const std::u16string here = fs::FromHost(host);
    std::error_code ec;
    bool atRoot = false;
    if (root && !here.empty()) {
      int depth = 0;
      for (std::filesystem::path p = host;; p = p.parent_path(), ++depth) {
        const bool top = std::filesystem::equivalent(p, root->folder, ec);
        lookIn_->addItem(top ? driveIcon : folderIcon, RootText(fs::FromHost(p)), HostText(p));
        if (top || !p.has_relative_path()) {
          atRoot = depth == 0 && top;
          break;
        }
      }
    } else {
      // Below no drive (only a typed host path leads there): named as it is.
      lookIn_->addItem(folderIcon, dir, dir);
    }
    for (const fs::DriveRoot& r : fs::Drives().Roots())
      if (&r != root && std::filesystem::is_directory(r.folder, ec))
        lookIn_->addItem(driveIcon, RootText(r.name + (r.name.size() == 2 ? u"\\" : u"")), HostText(r.folder));
    lookIn_->setCurrentIndex(0);
    lookIn_->setToolTip(lookIn_->itemText(0));
    // Up from a drive's root would leave the drives.
    if (auto* up = findChild<QWidget*>(QStringLiteral("toParentButton")); up && root) up->setEnabled(!atRoot);
  }
  // "\\srv\share\" is shown as Windows shows a share, without the last "\".
  static QString RootText(std::u16string win) {
    if (win.size() > 3 && win.back() == u'\\') win.pop_back();
    return Q(win);
  }

  void Refuse() { QMessageBox::warning(this, caption_, DrivesMessage()); }
  void RefuseName() { QMessageBox::warning(this, caption_, InvalidNameMessage()); }
  QString caption_;
  QListWidget* drives_ = nullptr;
  QComboBox* lookIn_ = nullptr;
  QTreeView* list_ = nullptr;
  QTimer fit_;
  bool fitting_ = false, personSized_ = false;
  int ownWidth_ = -1, ownBar_ = -1;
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

QString InvalidNameMessage() {
  return QString::fromUtf8("ファイル名には次の文字は使えません：\n\\ / : * ? \" < > |");
}

bool RunDriveFileDialog(ui::FileDialog& d, const std::u16string& caption, QWidget* owner) {
  const bool save = d.GetMode() == ui::FileDialog::Mode::kSave;
  DriveFileDialog dialog(Q(caption), owner);
  dialog.setObjectName(Q(d.Name()));
  // Qt's own widgets, so the texts are Qt's translated ones everywhere.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  // As the programs' dialogs: an existing file is written over unasked.
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  dialog.Prepare();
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

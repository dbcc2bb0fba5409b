#include "ui/FileDialogs.h"

#include "ui/ModalFocus.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QPointer>
#include <QSettings>
#include <QStandardPaths>
#include <QTreeView>
#include <QUrl>

#include <algorithm>
#include <memory>

namespace {

const QString lastFolderKey = QStringLiteral("fileDialogs/lastFolder");

void remember(const QStringList &paths)
{
    if (paths.isEmpty())
        return;
    QSettings().setValue(lastFolderKey, QFileInfo(paths.first()).absolutePath());
}

QStringList localPaths(const QList<QUrl> &urls)
{
    QStringList paths;
    for (const QUrl &url : urls) {
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    }
    return paths;
}

QFileDialog *makeDialog(QWidget *parent, const FileDialogOptions &options)
{
    ModalFocus::watch();
    auto *dialog = new QFileDialog(parent, options.title);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setAccessibleName(options.title);
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        dialog->setOption(QFileDialog::DontUseNativeDialog);
    if (!options.nameFilter.isEmpty())
        dialog->setNameFilter(options.nameFilter);
    dialog->setDirectory(FileDialogs::startFolder());

    // Readable at once where the widget dialog stands in for the desktop's.
    const FileDialogMetrics &m = FileDialogs::metrics();
    QSize size(m.width, m.height);
    // Bounded by the main window, not by a sheet that asks for a file: the
    // dialog may be larger than the sheet it opens over.
    QWidget *window = parent ? parent->window() : nullptr;
    while (window && window->parentWidget())
        window = window->parentWidget()->window();
    if (window)
        size = size.boundedTo(window->size() - QSize(m.windowMargin, m.windowMargin));
    dialog->resize(size.expandedTo(dialog->minimumSizeHint()));
    // Once the dialog is gone, the window that asked takes the keyboard
    // back (a window manager may leave no window active), unless another
    // modal window came up over it meanwhile.
    QPointer<QWidget> owner(parent);
    QObject::connect(dialog, &QDialog::finished, dialog, [owner] {
        QWidget *asking = owner ? owner->window() : nullptr;
        QWidget *modal = QApplication::activeModalWidget();
        if (asking && asking->isVisible() && (!modal || modal == asking))
            asking->activateWindow();
    });
    if (auto *list = dialog->findChild<QTreeView *>(QStringLiteral("treeView"))) {
        // Size, type and date take what their texts need, as the folder's
        // files come in; the name takes the rest, so nothing is cut while
        // room is left over.
        QHeaderView *header = list->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(QHeaderView::ResizeToContents);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
    }
    return dialog;
}

// Delivers the first report of an accepted dialog, whichever signal brings
// it: the widget dialog and the desktop's do not all send the same ones.
void report(QFileDialog *dialog, std::function<void(const QStringList &)> deliver)
{
    auto delivered = std::make_shared<bool>(false);
    auto once = [delivered, deliver = std::move(deliver)](const QStringList &paths) {
        if (*delivered || paths.isEmpty())
            return;
        *delivered = true;
        remember(paths);
        deliver(paths);
    };
    QObject::connect(dialog, &QFileDialog::filesSelected, dialog, once);
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog,
                     [once](const QString &path) { once({path}); });
    QObject::connect(dialog, &QFileDialog::urlsSelected, dialog,
                     [once](const QList<QUrl> &urls) { once(localPaths(urls)); });
}

} // namespace

namespace FileDialogs {

const FileDialogMetrics &metrics()
{
    static const FileDialogMetrics m;
    return m;
}

QList<QUrl> localUrls(const QStringList &paths)
{
    QList<QUrl> urls;
    for (const QString &path : paths)
        urls.append(QUrl::fromLocalFile(path));
    return urls;
}

QString startFolder()
{
    const QString last = QSettings().value(lastFolderKey).toString();
    if (!last.isEmpty() && QFileInfo(last).isDir())
        return last;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return documents;
    return QDir::homePath();
}

QFileDialog *openFiles(QWidget *parent, const FileDialogOptions &options, bool multiple,
                       std::function<void(const QStringList &paths)> chosen)
{
    QFileDialog *dialog = makeDialog(parent, options);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    QPointer<QWidget> owner(parent);
    report(dialog, [owner, chosen = std::move(chosen)](const QStringList &paths) {
        if (owner && chosen)
            chosen(paths);
    });
    dialog->open();
    return dialog;
}

QFileDialog *saveFile(QWidget *parent, const FileDialogOptions &options,
                      std::function<void(const QString &path)> chosen)
{
    QFileDialog *dialog = makeDialog(parent, options);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    if (!options.defaultSuffix.isEmpty())
        dialog->setDefaultSuffix(options.defaultSuffix);
    if (!options.proposedName.isEmpty())
        dialog->selectFile(options.proposedName);
    QPointer<QWidget> owner(parent);
    report(dialog, [owner, chosen = std::move(chosen)](const QStringList &paths) {
        if (owner && chosen)
            chosen(paths.first());
    });
    dialog->open();
    return dialog;
}

} // namespace FileDialogs

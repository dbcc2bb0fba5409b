#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>

class QFileDialog;
class QUrl;
class QWidget;

struct FileDialogOptions {
    FileDialogOptions(QString title, QString nameFilter = {}, QString defaultSuffix = {},
                      QString proposedName = {})
        : title(std::move(title))
        , nameFilter(std::move(nameFilter))
        , defaultSuffix(std::move(defaultSuffix))
        , proposedName(std::move(proposedName))
    {
    }

    // The dialog's title, which names what is chosen ("选择附件").
    QString title;
    // One filter line, such as "附件 (*.pdf *.png)"; empty shows every file.
    QString nameFilter;
    // Save dialogs: the suffix added to a typed name without one, and the
    // name proposed at first.
    QString defaultSuffix;
    QString proposedName;
};

struct FileDialogMetrics {
    // The widget dialog (used where the desktop offers none) opens this
    // large, bounded by its window, so that its columns read in full.
    int width = 900;
    int height = 560;
    int windowMargin = 40;
};

// The one way the app asks for files: a window-modal dialog over `parent`'s
// window in the app's language and palette, starting in the folder last
// used or else the user's documents. Each reports the local paths chosen,
// however the dialog reports them (list of files, one file or URLs), once;
// a cancelled dialog reports nothing. The dialog deletes itself once closed;
// it is returned for tests to drive.
namespace FileDialogs {
[[nodiscard]] const FileDialogMetrics &metrics();

QFileDialog *openFiles(QWidget *parent, const FileDialogOptions &options, bool multiple,
                       std::function<void(const QStringList &paths)> chosen);
QFileDialog *saveFile(QWidget *parent, const FileDialogOptions &options,
                      std::function<void(const QString &path)> chosen);

// The paths as file URLs.
[[nodiscard]] QList<QUrl> localUrls(const QStringList &paths);

// The folder a dialog starts in: the last one a file was chosen in, else
// the user's documents, else the home folder.
[[nodiscard]] QString startFolder();
} // namespace FileDialogs

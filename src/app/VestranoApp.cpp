/*
 * Installs the application icon after launch and provides the one top-level window, which hosts a
 * single content widget at a time. The icon goes on only after it passes three checks. The window
 * swaps its content in and out of its zero-margin vertical layout.
 */
#include "app/VestranoApp.h"
#include "ui/DisabledFocus.h"

#include "ui/BrandResources.h"

#include <QApplication>
#include <QFile>
#include <QImageReader>
#include <QVBoxLayout>

void ensureAppResources()
{
    BrandResources::ensureLoaded();
}

QString VestranoAppDelegate::appIconPath()
{
    return BrandResources::appIconPath();
}

QString VestranoAppDelegate::brandMarkPath()
{
    return BrandResources::brandMarkPath();
}

bool VestranoAppDelegate::applicationDidFinishLaunching(const QString &path)
{
    ensureAppResources();
    // Each check returns false and leaves the current icon in place: a missing file, then a format
    // the image reader cannot read, then an icon that gives no pixmap at 64 pixels.
    if (!QFile::exists(path))
        return false;
    QImageReader reader(path);
    if (!reader.canRead())
        return false;
    const QIcon icon(path);
    if (icon.pixmap(AppWindowMetrics().iconProbeSize).isNull())
        return false;
    QApplication::setWindowIcon(icon);
    return true;
}

AppWindow::AppWindow(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("main"));
    setWindowTitle(QStringLiteral("Vestrano"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    resize(metrics().defaultWidth, metrics().defaultHeight);
    DisabledFocus::watch();
}

bool AppWindow::focusNextPrevChild(bool next)
{
    // A control disabled under the keyboard keeps it, wherever in the
    // window it stands.
    if (DisabledFocus::keeps(this))
        return true;
    return QWidget::focusNextPrevChild(next);
}

const AppWindowMetrics &AppWindow::metrics()
{
    static const AppWindowMetrics m;
    return m;
}

void AppWindow::setContent(QWidget *content)
{
    // Passing the current content again does nothing, so it is neither removed nor deleted.
    if (m_content == content)
        return;
    if (m_content) {
        layout()->removeWidget(m_content);
        // The deletion waits for a later turn of the event loop, so code still running inside the
        // old content, such as the handler that replaced it, returns first.
        m_content->deleteLater();
    }
    m_content = content;
    // A null content leaves the window empty.
    if (content) {
        layout()->addWidget(content);
        content->show();
    }
}

#pragma once

#include <QIcon>
#include <QString>
#include <QWidget>

// Makes the app's own pictures (the icon and the brand mark) reachable as
// ":/app/…"; harmless to call again.
void ensureAppResources();

// What happens once the application is up: the icon goes on.
class VestranoAppDelegate {
public:
    // Where the app icon lives among the resources.
    [[nodiscard]] static QString appIconPath();
    [[nodiscard]] static QString brandMarkPath();

    // Installs the icon at `path` as the application's icon. A missing or
    // unreadable picture leaves the desktop's default icon, silently; the
    // result says whether one was installed.
    static bool applicationDidFinishLaunching(const QString &path = appIconPath());
};

struct AppWindowMetrics {
    int defaultWidth = 1180;
    int defaultHeight = 820;
    // The size at which the icon is tried before it is installed.
    int iconProbeSize = 64;
};

// The application's one window, "Vestrano": no menus, no commands of its
// own; it shows whatever content it is given.
class AppWindow : public QWidget {
    Q_OBJECT

public:
    explicit AppWindow(QWidget *parent = nullptr);

    [[nodiscard]] static const AppWindowMetrics &metrics();

    // Replaces the content (the old one is deleted).
    void setContent(QWidget *content);
    [[nodiscard]] QWidget *content() const { return m_content; }

protected:
    bool focusNextPrevChild(bool next) override;

private:
    QWidget *m_content = nullptr;
};

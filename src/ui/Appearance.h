#pragma once

#include <QDBusVariant>
#include <QObject>

#include <functional>
#include <optional>

class QPalette;

// Light or dark: the one answer every painted control asks before it picks a
// shade. The desktop's colour-scheme preference (read from the desktop portal)
// wins; without one, a window colour darker than the middle grey means dark.
// Tests pin the answer with setOverride.
class Appearance : public QObject {
    Q_OBJECT

public:
    enum class Scheme { light, dark };
    Q_ENUM(Scheme)

    [[nodiscard]] static Appearance *instance();

    // The scheme in effect right now; cheap, meant to be called while painting.
    [[nodiscard]] static Scheme current();
    [[nodiscard]] static bool isDark() { return current() == Scheme::dark; }

    // Pins the scheme (tests, screenshots); nullopt returns to the desktop's.
    static void setOverride(std::optional<Scheme> scheme);

    // The scheme a window colour implies: dark below lightness 128.
    [[nodiscard]] static Scheme schemeForWindowColor(const QColor &window);

    // Makes the application palette follow the scheme: `make` builds it for
    // the scheme in effect, now and after every change, so that whatever
    // paints the stock palette (a scroll area's page, a stock dialog) shows
    // the appearance's colours. Without a desktop preference the scheme is
    // still the one the desktop's own palette implied.
    static void setApplicationPalette(std::function<QPalette()> make);

signals:
    // The scheme may have changed; every widget has already been asked to repaint.
    void changed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void portalSettingChanged(const QString &ns, const QString &key, const QDBusVariant &value);

private:
    Appearance();
    void watchDesktop();
    void setDesktopScheme(std::optional<Scheme> scheme);
    void applyPortalValue(const QVariant &value);
    void notify();
    void applyPalette();

    std::optional<Scheme> m_override;
    std::optional<Scheme> m_desktop;
    // What the palette of the desktop (not ours) implies.
    Scheme m_windowScheme = Scheme::light;
    std::function<QPalette()> m_makePalette;
    bool m_applyingPalette = false;
    Scheme m_lastReported = Scheme::light;
};

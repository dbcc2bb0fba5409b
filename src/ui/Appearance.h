#pragma once

#include <QDBusVariant>
#include <QObject>

#include <optional>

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

    std::optional<Scheme> m_override;
    std::optional<Scheme> m_desktop;
    Scheme m_lastReported = Scheme::light;
};

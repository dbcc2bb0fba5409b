#pragma once

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

// Where the keyboard goes when a budget screen changes under it. An action
// that hides or rebuilds the control holding the focus hands the focus on
// to the natural next control of the same screen: the opened page's first
// control, the control the page was opened from, or the same control built
// anew. It never goes to the sidebar, nor to nothing.

// Whether `widget` draws its keyboard ring now (focus that came by keyboard).
[[nodiscard]] bool showsKeyboardFocus(const QWidget *widget);

// Gives the focus to the first control under `root` that Tab reaches, its
// ring showing when `shows`. False when there is none.
bool focusFirstControl(QWidget *root, bool shows);

class KeptFocus;

// After `opener` (a list of budgets inside a page with a detail page over
// it) opened a page: when the keyboard was on the list and the list is no
// longer reachable, the focus goes to the opened page's first control.
void focusOpenedPage(QWidget *opener, const KeptFocus &kept);

// The focus as it stood under a root before the screen changed.
class KeptFocus {
public:
    // Remembers the focus widget when it lies under `root`. `within`, when
    // given, is a part of the screen that outlives the change (a section
    // moved into the new build): a control of it that is gone gives way to
    // the part's first control.
    explicit KeptFocus(QWidget *root, QWidget *within = nullptr);

    // The focus lay under the root.
    [[nodiscard]] bool isHeld() const { return m_held; }
    [[nodiscard]] QWidget *widget() const { return m_widget; }
    [[nodiscard]] bool shows() const { return m_shows; }

    // Moves the focus off the controls about to be hidden or rebuilt, onto
    // `host` (a widget that stays), so that it does not wander meanwhile.
    void park(QWidget *host) const;
    // Puts the focus back under `root`: on the same control while it still
    // shows there, else on the control of the same kind and name, else on
    // the first control of the surviving part, else on the root's first.
    // Its ring shows as it did, or as `shows` says when given.
    void restore(QWidget *root, std::optional<bool> shows = std::nullopt) const;

private:
    QPointer<QWidget> m_widget;
    QPointer<QWidget> m_within;
    QString m_name;
    QByteArray m_kind;
    bool m_held = false;
    bool m_shows = false;
};

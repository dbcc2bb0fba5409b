#pragma once

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

// Keeping the keyboard on the same control while a screen is built anew
// under it (a store change, a busy spell, a sheet that changed what the
// screen shows).
//
// A control is found again by what it is, never by the text it shows: the
// screen gives the controls it builds a focus key (setFocusKey), the same
// one on every build, and a part of the screen may carry a key for all that
// lies inside it. A control without a key of its own is the control of its
// kind in the same place among the controls of the nearest keyed part.

// Names `widget` (a control, or a part of a screen holding controls) for the
// focus to find it on the next build. Keys need to be unique only among the
// widgets of one keyed part.
void setFocusKey(QWidget *widget, const QString &key);
[[nodiscard]] QString focusKey(const QWidget *widget);
// The keys of `widget` and of its keyed parents below `root`, outermost
// first, joined by "/".
[[nodiscard]] QString focusKeyPath(const QWidget *widget, const QWidget *root);
// The control under `root` that the Tab key reaches and whose key path is
// `path` (the control itself, or the first control inside the keyed part);
// null when there is none.
[[nodiscard]] QWidget *findFocusKey(QWidget *root, const QString &path);

// Whether the focus on `widget` shows its keyboard ring, as far as the
// shared controls tell (a painted button or a painted list after Tab).
[[nodiscard]] bool showsFocusRing(const QWidget *widget);

// Gives `control` the keyboard focus as focus handed back or kept (a closing
// dialog's, a rebuilt screen's), with its ring shown or not. A field takes it
// as it was left: nothing it holds gets selected and its cursor stays where
// it stood, where focus given by Tab would select all it holds and the next
// key would type over it. A control that holds the focus already only
// changes how it shows. Returns the widget that took it (`control`, or the
// field it hands its focus to).
QWidget *giveFocus(QWidget *control, bool ringShows);

// What one restore may fall back to, and how the focus is given.
struct FocusRestoreOptions {
    // The ring shows as given; else as it did.
    std::optional<bool> shows;
    // Where the focus goes when its control is gone, tried in order: the
    // first that shows and is enabled takes it. A screen names places where
    // Space and Return do nothing that cannot be taken back.
    QList<QPointer<QWidget>> fallbacks;
    // With nothing else found, the first control of the root.
    bool firstControlLast = true;
};

// The focus as it stood under a root before the screen changed.
class KeptFocus {
public:
    KeptFocus() = default;
    // Remembers the focus of `root`'s window (also while a sheet opened from
    // it is active) when it lies under `root`. `within`, when given, is a
    // part of the screen that outlives the change (a section moved into the
    // new build): a control of it that is gone gives way to the part's first
    // control.
    explicit KeptFocus(QWidget *root, QWidget *within = nullptr);
    // Remembers `control` under `root` as if it held the focus (a control
    // that was clicked, which buttons do not take the focus for).
    [[nodiscard]] static KeptFocus control(QWidget *control, QWidget *root);

    // The focus lay under the root.
    [[nodiscard]] bool isHeld() const { return m_held; }
    [[nodiscard]] QWidget *widget() const { return m_widget; }
    [[nodiscard]] bool shows() const { return m_shows; }
    // For controls whose ring the shared controls cannot tell.
    void setShows(bool shows) { m_shows = shows; }
    // It was on a field that takes typed text.
    [[nodiscard]] bool wasTextEntry() const { return m_textEntry; }

    // Moves the focus off the controls about to be hidden or rebuilt, onto
    // `host` (a widget that stays and acts on no key), so that it does not
    // wander to a neighbour meanwhile.
    void park(QWidget *host) const;

    // The control under `root` that stands for the one kept: the same
    // control while it still shows there, else the one with the same key
    // and place. Null when it is gone.
    [[nodiscard]] QWidget *find(QWidget *root) const;
    // Puts the focus back under `root` on find()'s control, a field with its
    // cursor and selection as they were; when the control is gone, on the
    // first control of the surviving part, then on the fallbacks, then on
    // the root's first control. Returns the control that took it.
    QWidget *restore(QWidget *root, const FocusRestoreOptions &options = {}) const;
    QWidget *restore(QWidget *root, std::optional<bool> shows) const;

    // The key path of the control's keyed part under the root; empty when
    // no part above it is keyed.
    [[nodiscard]] QString keyPath() const { return m_path; }
    // The control carried a focus key of its own: find() finds it again by
    // what it is, not only by its place among its part's controls.
    [[nodiscard]] bool hasOwnKey() const { return m_ownKey; }

private:
    void hold(QWidget *focused, QWidget *root, QWidget *within);

    QPointer<QWidget> m_widget;
    QPointer<QWidget> m_within;
    // Where the control stood: the key path of its nearest keyed part (or
    // of itself), its kind, and its place among the controls of that kind
    // in that part.
    QString m_path;
    QByteArray m_kind;
    int m_place = 0;
    bool m_held = false;
    bool m_shows = false;
    bool m_textEntry = false;
    bool m_ownKey = false;
    // A field's cursor: where it stands and where the selection starts.
    int m_cursor = -1;
    int m_anchor = -1;
};

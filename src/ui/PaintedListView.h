#pragma once

#include "ui/PaintedListAccessibility.h"
#include "ui/PaintedSurfaces.h"

#include <QListView>
#include <QPointer>

class MotionEffect;

// A list whose rows are painted, each row (or each of the few buttons a row
// holds) a clickable surface: what every painted list of the app shares.
// A list says what its rows hold (surfaceAt, keyboardParts) and what a
// press of one does (activate); this keeps the pointer, the keyboard and
// assistive technology in step for all of them alike:
//
// - The keyboard is on one surface of the current row. Focus that arrives
//   by Tab, Backtab or a shortcut lands on it, else on the first surface
//   (Backtab: the last), scrolls it into view in the list and in the pages
//   around it, shows the ring and is told to assistive technology. Focus
//   that a click brings lands on the surface clicked once the click counts,
//   on none until then; it never scrolls and shows no ring.
// - The keyboard's place moves only with keys (Up, Down, Page Up, Page
//   Down, Home and End through the rows, Left and Right between the
//   surfaces of a row) and with a click that counts: a press counts only
//   when it is let go over the surface it went down on. Keys show the
//   ring; any mouse press in the application while the list holds its
//   window's keyboard hides it.
// - Return presses the surface the keyboard is on; Space holds it down and
//   presses it as it comes up, as on a button.
// - The hover follows the pointer, also as the rows scroll, are replaced or
//   move under a pointer at rest (PaintedSurfaces).
// - Disabled, the rows fade as a disabled control does, and assistive
//   technology hears them, and what they hold, as unavailable; on a page
//   that is only inert while it moves away they keep their look.
class PaintedListView : public QListView, public PaintedRowParts {
    Q_OBJECT

public:
    using Key = PaintedSurfaces::Key;

    explicit PaintedListView(QWidget *parent = nullptr);
    ~PaintedListView() override;

    // The surfaces' hover and press, for the delegate's tints.
    [[nodiscard]] const PaintedSurfaces *surfaces() const { return m_surfaces; }
    // The surface under a point of the viewport that a press there would
    // press; invalid for none.
    [[nodiscard]] Key surfaceAt(const QPoint &point) const;

    // The surface of the current row that the keyboard is on, whether or
    // not the list has the focus; invalid for no current row.
    [[nodiscard]] Key keyboardSurface() const;
    // The list has the keyboard, on `key`.
    [[nodiscard]] bool isKeyboardOn(Key key) const;
    // The ring shows: the list has the keyboard, and it came or acted by
    // keys since the last mouse action.
    [[nodiscard]] bool showsFocusRing() const { return hasFocus() && m_ring; }
    // The ring shows on `key`, or on row `row` (whichever of its surfaces).
    [[nodiscard]] bool showsFocus(Key key) const { return m_ring && isKeyboardOn(key); }
    [[nodiscard]] bool showsFocus(int row) const;
    // Shows or hides the ring where the keyboard is (a list opened from the
    // keyboard shows it at once).
    void setFocusRingShown(bool shown);
    // Puts the keyboard on `key`, in view, and gives the list the focus for
    // `reason`, whose ring it shows or hides as focus for that reason does
    // (focus the list had keeps its ring for a reason that tells nothing).
    void focusSurface(Key key, Qt::FocusReason reason);
    // The surfaces the keyboard stops on in row `row`, in order (their
    // parts); none for a row that only shows things.
    [[nodiscard]] QList<int> keyboardParts(int row) const;

    void setModel(QAbstractItemModel *model) override;
    void keyboardSearch(const QString &search) override;

protected:
    // What the rows hold: the surface under a point (by default the row,
    // part 0, where the row takes the keyboard) and the parts of a row the
    // keyboard stops on (by default part 0 of every row).
    [[nodiscard]] virtual Key pressableAt(const QPoint &point) const;
    [[nodiscard]] virtual QList<int> rowParts(int row) const;
    // What pressing `key` does: a click that counts on it, Return or Space
    // on it. The list may be gone when it returns.
    virtual void activate(Key key) = 0;
    // The pointer is at `point` of the viewport (QPoint(-1, -1): off it),
    // `moved` there, or come to it as the rows moved under it at rest.
    virtual void pointerAt(const QPoint &point, bool moved);
    // Which accessible part of its row a surface is told as (-1: the row).
    [[nodiscard]] virtual int accessiblePart(Key key) const;
    // The pointer's shape over a surface (none: `key` invalid).
    [[nodiscard]] virtual Qt::CursorShape cursorOver(Key key) const;
    // Repaints a row, whose surfaces changed their look.
    virtual void repaintRow(int row);

    // Whether Tab walks from surface to surface before it leaves the list
    // (rows that are buttons one by one), or leaves at once.
    enum class TabWalk { leavesList, eachSurface };
    void setTabWalk(TabWalk walk) { m_tabWalk = walk; }
    // Return leaves its window's default alone when off; Space is not taken
    // when off.
    void setReturnPresses(bool presses) { m_returnPresses = presses; }
    void setSpacePresses(bool presses) { m_spacePresses = presses; }

    // Moves the keyboard's place to `key` (the list's current row) without
    // giving it the focus; scrolled into view when `reveal`.
    void placeKeyboard(Key key, bool reveal);
    [[nodiscard]] bool isStop(Key key) const;
    // The first (or last) surface the keyboard stops on; invalid for none.
    [[nodiscard]] Key firstStop(bool last = false) const;

    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    bool focusNextPrevChild(bool next) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    class MouseWatch;

    void hoverAt(const QPoint &point, bool moved);
    // Moves the keyboard through the rows as `action` says.
    void moveThroughRows(CursorAction action, Qt::KeyboardModifiers modifiers);
    // Moves the keyboard between the surfaces of its row.
    void moveWithinRow(bool forward);
    [[nodiscard]] QList<Key> stops() const;
    // Scrolls the row into view, in the list and in the pages it stands in.
    void reveal(int row);
    [[nodiscard]] QModelIndex rowIndex(int row) const;
    // Fades the rows while the list is disabled (not while only its page is
    // inert).
    void showEnabledLook();

    PaintedSurfaces *m_surfaces;
    // The part of the current row the keyboard is on.
    int m_part = 0;
    bool m_ring = false;
    // The press was made by the space key, not the pointer.
    bool m_keyHeld = false;
    TabWalk m_tabWalk = TabWalk::leavesList;
    bool m_returnPresses = true;
    bool m_spacePresses = true;
    Qt::CursorShape m_cursor = Qt::ArrowCursor;
    // Hears mouse presses anywhere while the ring shows.
    MouseWatch *m_mouseWatch = nullptr;
    QPointer<MotionEffect> m_disabledFade;
};

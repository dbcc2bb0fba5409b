#pragma once

#include <QColor>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>

#include <functional>

class Animation;
class QAbstractItemModel;
class QPainter;
class QWindow;
class QPainterPath;
class QRectF;
class QWidget;

// The look of a clickable surface that paints itself rather than being an
// InteractiveSurface: a row of a painted list, a button inside such a row,
// a control that draws its own face. The numbers are InteractiveSurface's
// metrics, so painted surfaces and widget ones always look alike.
namespace SurfaceTint {
// The accent tint's opacity over a surface: the pressed tint while pressed
// (whether or not the pointer is still over it), the hover tint times the
// eased hover (0 to 1) otherwise, nothing when disabled.
[[nodiscard]] qreal opacity(bool enabled, bool pressed, qreal hoverLevel);
// Fills `shape` with the accent at `opacity`; nothing for none.
void paint(QPainter &painter, const QPainterPath &shape, qreal opacity);
// The same over a continuous rounded rectangle.
void paint(QPainter &painter, const QRectF &rect, qreal cornerRadius, qreal opacity);
// How strongly content shows that its surface is active (0 to 1): 1 while
// pressed, the eased hover otherwise, 0 when disabled.
[[nodiscard]] qreal activeLevel(bool enabled, bool pressed, qreal hoverLevel);
// The colour of a surface's arrow at that level, as SurfaceArrow draws it.
[[nodiscard]] QColor arrowColor(qreal activeLevel);
} // namespace SurfaceTint

// The widgets under a pointer at rest. Qt tells a widget the pointer entered
// or left it only as the pointer moves; a widget that moves under a pointer
// at rest (its page scrolled, laid out anew, or shown in place of another)
// would keep the hover of the place it left, and the one now under the
// pointer would not show it. So each window, whenever it repaints, looks
// again at which widget lies under the pointer and, when that is another
// than the one the pointer was last delivered to, lets the window deliver
// the pointer where it rests, as a move of no distance: every widget that
// follows the pointer by entering and leaving (surfaces, buttons, links,
// the views of painted lists) then follows it as after a move. Where the
// surfaces are painted on one widget, PaintedSurfaces below follows them
// within it.
//
// Nothing is delivered while the window system has not put the pointer in
// the window (a window that never heard it enter would not hear it leave),
// while a mouse button is held, or while a popup takes the pointer.
class RestingPointer : public QObject {
    Q_OBJECT

public:
    // Follows the pointer at rest in the window of `widget` from now on;
    // what shows a hover calls it as it shows.
    static void watch(QWidget *widget);

    ~RestingPointer() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit RestingPointer(QWidget *window);
    void watchHandle();
    // The pointer as the window system last put it in the window.
    void pointerAt(QPointF position, QPointF global);
    // What lies under a point of the window: a child, else the window.
    [[nodiscard]] QWidget *widgetAt(QPointF position) const;
    void follow();

    QWidget *m_window;
    QPointer<QWindow> m_handle;
    bool m_placed = false;
    QPointF m_position;
    QPointF m_global;
    // The widget the pointer was last delivered to.
    QPointer<QWidget> m_under;
};

// Hover and press of the clickable surfaces painted on one widget (the rows
// of a list and the buttons inside them), with each surface's hover eased as
// an InteractiveSurface eases its own: ease-out over 0.12 s, at once under
// reduced motion, a surface the pointer just left fading while the next one
// comes in.
//
// The view tells it where the pointer is and what went down; a press lasts
// until it is let go, wherever the pointer goes meanwhile, and it is a click
// only when let go over the surface it began on. Painting asks it for each
// surface's tint.
//
// The surfaces also move under a pointer at rest: the view or the page it
// stands in scrolls, its rows are replaced, or it is laid out anew. A view
// that gives the tracker its hover (setHoverAt()) leaves those to it: the
// tracker then asks the view again what lies under the pointer, once for
// each such change, and calls off a press when other rows stand where it
// began.
class PaintedSurfaces : public QObject {
    Q_OBJECT

public:
    // A surface: its row and, for a row holding more than one, which of
    // them (0, the row's main surface, by default).
    struct Key {
        int row = -1;
        int part = 0;

        [[nodiscard]] bool isValid() const { return row >= 0; }
        friend bool operator==(const Key &, const Key &) = default;
    };

    // `painted` is the widget the surfaces are painted on (a view's
    // viewport); it is repainted as their looks change.
    explicit PaintedSurfaces(QWidget *painted);
    ~PaintedSurfaces() override;

    // Repaints a row's surfaces only, in place of the whole widget.
    void setRepaint(std::function<void(int row)> repaint) { m_repaint = std::move(repaint); }
    // What the view's mouse moves do: hover what lies under a point of the
    // painted widget (QPoint(-1, -1) for a pointer not over it). From then
    // on the tracker calls it whenever the surfaces move under a pointer
    // that is in the widget: a scroll of any scroll area the widget stands
    // in, a change of the rows of the model of the view it is the viewport
    // of (rows replaced, inserted, removed, moved or changed: any press is
    // called off when other rows stand where it began) and the widget
    // resized or moved. Rows that come under a pointer that never entered
    // the widget wait for it to move, as widgets do: the widget would not
    // hear it leave.
    void setHoverAt(std::function<void(const QPoint &point)> hoverAt);
    // Hovers what lies under the pointer now, through the view's hoverAt.
    void followPointer();

    // The surface hovered now: the one under the pointer, but while a press
    // lasts only the pressed one, as a widget that holds the mouse keeps
    // the others from hearing it.
    [[nodiscard]] Key hovered() const { return m_hovered; }
    [[nodiscard]] Key pressed() const { return m_pressed; }
    [[nodiscard]] bool isPressed(Key key) const { return key.isValid() && key == m_pressed; }

    // The surface under the pointer now; an invalid key for none.
    void setHovered(Key key);
    // A press begins on `key` (by the pointer or a held key); an invalid key
    // ends any press without a click.
    void press(Key key);
    // The press ends over `at`: true when that is the surface it began on.
    // The surface there is hovered from then on.
    bool release(Key at);
    // Other surfaces stand where these were (the rows were replaced): any
    // press is called off and no hover eases out, but the surface in the
    // hovered place keeps its look until setHovered() says where the
    // pointer is now.
    void reset();

    // The eased hover of a surface (0 to 1).
    [[nodiscard]] qreal hoverLevel(Key key) const;
    // What SurfaceTint gives for the surface now; `enabled` false for a
    // surface that cannot be pressed. A disabled widget disables them all.
    [[nodiscard]] qreal tintOpacity(Key key, bool enabled = true) const;
    [[nodiscard]] qreal activeLevel(Key key, bool enabled = true) const;
    void paintTint(QPainter &painter, Key key, const QPainterPath &shape,
                   bool enabled = true) const;
    void paintTint(QPainter &painter, Key key, const QRectF &rect, qreal cornerRadius,
                   bool enabled = true) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void repaint(Key key);
    // Where the pointer is followed from: the scroll bars of the scroll
    // areas the widget stands in, and the rows of its view's model.
    void watchScrolling();
    void watchRows();
    // Other rows stand where these were.
    void rowsReplaced();
    // Follows the pointer once the change under way is laid out.
    void followPointerSoon();
    [[nodiscard]] Animation *hoverOf(Key key);
    // Moves the hover to what the pointer and the press leave hovered.
    void follow();

    QPointer<QWidget> m_painted;
    std::function<void(int row)> m_repaint;
    std::function<void(const QPoint &)> m_hoverAt;
    QList<QMetaObject::Connection> m_scrolling;
    QList<QMetaObject::Connection> m_rows;
    QPointer<QAbstractItemModel> m_model;
    bool m_followPending = false;
    // The surface under the pointer, and the one hovered for it.
    Key m_pointer;
    Key m_hovered;
    Key m_pressed;
    // The eased hover of the hovered surface and of those still fading out.
    QHash<std::pair<int, int>, Animation *> m_hover;
};

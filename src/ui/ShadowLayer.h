#pragma once

#include <QFocusFrame>
#include <QMargins>
#include <QPointer>

#include <functional>

class QPainter;

// The widget on which to draw what reaches `reach` beyond `widget`'s edges
// (a shadow, a focus ring) without it being cut: the nearest ancestor with
// room for it, but never past the window, a widget drawn through an effect
// (a fade, which what is drawn must follow), or a scroll area's viewport or
// what it scrolls (the viewport clips there anyway).
[[nodiscard]] QWidget *ancestorWithRoom(const QWidget *widget, QMargins reach);

// What a widget casts beyond its own edges (a raised card's hover shadow),
// painted by a widget of its own under it. A card is often held by a widget
// of its own size (a cell of a column, a tile's frame), which would clip
// anything it paints past its edges; the layer lies instead in the nearest
// ancestor with room for `reach` around the widget, stacked just under that
// ancestor's child that holds the widget, so that the widget and whatever
// lies between them paint over it. It never goes beyond what a scroll area
// scrolls (the viewport clips the layer as it clips the widget) nor beyond
// the window, and it follows the widget as it and the widgets between them
// move. A hover repaints the widget and the layer's area, nothing more.
//
// It takes no clicks or focus, and is built on a focus frame, which
// assistive technology is not told of: it is the widget's look, no element
// beside it. It paints nothing while the widget is hidden, and goes once
// the widget goes or moves elsewhere in the widget tree.
class ShadowLayer : public QFocusFrame {
    Q_OBJECT

public:
    // Paints what `source` casts; `origin` is where the source's top left
    // corner lies on the layer.
    using Paint = std::function<void(QPainter &painter, QPoint origin)>;

    ShadowLayer(QWidget *source, QMargins reach, Paint paint);

    [[nodiscard]] QWidget *source() const { return m_source; }
    // Paints again what falls around `rect` of the source (in its own
    // coordinates), as far as the reach.
    void updateAround(const QRect &rect);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // Takes the place around the source.
    void follow();
    // Just under the host's child that holds the source.
    void restack();
    // The source is gone or moved elsewhere: nothing more is drawn, what
    // was drawn is painted over, and the layer goes.
    void detach();

    QPointer<QWidget> m_source;
    QMargins m_reach;
    Paint m_paint;
    // The source and the widgets between it and the host, nearest first.
    QList<QPointer<QWidget>> m_chain;
};

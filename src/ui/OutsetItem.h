#pragma once

#include <QMargins>
#include <QWidgetItem>

class QBoxLayout;

// A widget laid out in a place smaller than itself: it takes no room in its
// layout for `outset` and is drawn that far beyond its place on each side,
// over whatever lies there, without pushing anything away (a link whose
// tint and hit area reach past the row it labels).
//
// The widget's parent must hold the grown rectangle: a child is cut off at
// its parent's edges.
class OutsetItem : public QWidgetItem {
public:
    OutsetItem(QWidget *widget, const QMargins &outset);

    // Adds `widget` to `layout` that way, as a child of the layout's widget.
    static OutsetItem *add(QBoxLayout *layout, QWidget *widget, const QMargins &outset);

    [[nodiscard]] QMargins outset() const { return m_outset; }

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSize() const override;
    [[nodiscard]] QSize maximumSize() const override;
    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] int minimumHeightForWidth(int width) const override;
    void setGeometry(const QRect &rect) override;
    [[nodiscard]] QRect geometry() const override;

private:
    [[nodiscard]] QSize shrunk(QSize size) const;

    QMargins m_outset;
};

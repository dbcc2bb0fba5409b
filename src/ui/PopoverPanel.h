#pragma once

#include <QFrame>
#include <QPointer>

struct PopoverPanelMetrics {
    qreal cornerRadius = 10;
    // Room around the panel for its shadow; the content sits inside it.
    int shadowExtent = 14;
    int shadowOffsetY = 4;
    qreal shadowOpacity = 0.22;
    qreal darkShadowOpacity = 0.5;
    // Between the anchor and the panel's edge.
    int gap = 6;
};

// A popover: a panel with rounded edges and a soft shadow, laid over its
// window's content next to the control that opened it. It is drawn inside
// the window, so its edges and shadow need no window compositing. A click
// outside it, Escape, or its window losing the focus closes it (it hides).
class PopoverPanel : public QFrame {
    Q_OBJECT

public:
    explicit PopoverPanel(QWidget *anchor);

    [[nodiscard]] static const PopoverPanelMetrics &metrics();

    // Shows the panel under `anchor`, its trailing edge at the anchor's,
    // inside the window.
    void popUnder(QWidget *anchor);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QPointer<QWidget> m_anchor;
};

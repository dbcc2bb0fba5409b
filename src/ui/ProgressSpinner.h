#pragma once

#include <QColor>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>

struct ProgressSpinnerMetrics {
    int miniSize = 12;
    int smallSize = 16;
    int regularSize = 28;
    // Stroke width as a share of the side.
    qreal strokeShare = 0.12;
    // The lit part of the ring, in degrees.
    int arcSpan = 270;
    int turnMs = 900;
    qreal trackOpacity = 0.18;
};

// An activity indicator: a ring whose lit part turns while the work runs.
// With reduced motion it stands still. It reports itself as a busy progress
// bar under its accessible name.
class ProgressSpinner : public QWidget {
    Q_OBJECT

public:
    enum class Size { mini, small, regular };

    explicit ProgressSpinner(Size size = Size::regular, QWidget *parent = nullptr);

    [[nodiscard]] static const ProgressSpinnerMetrics &metrics();

    // The ring's colour, asked at every paint; secondary text unless set.
    void setColorSource(std::function<QColor()> color);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    int m_side;
    std::function<QColor()> m_color;
    QVariantAnimation m_turn;
};

#pragma once

#include "model/Date.h"
#include "model/Payout.h"

#include <QList>
#include <QPainterPath>
#include <QRectF>
#include <QWidget>

#include <optional>

struct CumulativePayoutChartMetrics {
    int height = 220;
    int xMargin = 16;
    int axisPixelSize = 11;
    int yTickCount = 4;
    int xTickCount = 5;
    qreal lineWidth = 2;
    qreal areaOpacity = 0.10;
    qreal pointRadius = 4; // a symbol size of 64 square points
    qreal gridOpacity = 0.6;
    qreal ruleOpacity = 0.4;
    int annotationPadding = 8;
    qreal annotationRadius = 8;
    int annotationSpacing = 2;
    int annotationGap = 4;
    int captionPixelSize = 11;
    int valuePixelSize = 12;
};

// The running total of a person's payouts by Hong Kong day, drawn as an area
// under a line with a point per payout day, carried flat to today. Hovering
// marks the latest payout day at or before the pointer and shows its total.
class CumulativePayoutChart : public QWidget {
    Q_OBJECT

public:
    struct Point {
        // The start of a Hong Kong day.
        Date date;
        double total = 0;
        // The extra point that carries the total forward to today.
        bool isToday = false;
        friend bool operator==(const Point &, const Point &) = default;
    };

    explicit CumulativePayoutChart(QList<Payout> payouts, QWidget *parent = nullptr);

    [[nodiscard]] static const CumulativePayoutChartMetrics &metrics();

    void setPayouts(QList<Payout> payouts);

    // One point per payout day with the running total, plus today's when the
    // last payout day lies before `today` (the start of today in Hong Kong).
    [[nodiscard]] static QList<Point> points(const QList<Payout> &payouts, const Date &today);
    // The latest real point at or before `hovered`; the first point when the
    // pointer is before it; none without a hover or points.
    [[nodiscard]] static std::optional<Point> selectedPoint(const QList<Point> &points,
                                                            const std::optional<Date> &hovered);
    // "3月2日" in Hong Kong.
    [[nodiscard]] static QString monthDayText(const Date &date);

    [[nodiscard]] QList<Point> points() const;
    [[nodiscard]] std::optional<Date> hovered() const { return m_hovered; }
    // Points the chart at the date under `x` (widget coordinates), as a move
    // of the pointer does.
    void hoverAt(int x);
    void clearHover();
    // "目前累计 …" or "暂无到账".
    [[nodiscard]] QString accessibleValue() const;
    // The annotation's second line for the selected point; empty without one.
    [[nodiscard]] QString annotationText() const;
    // Where the hover card sits now; none without a selected point. It
    // never covers the line, its point marks or the axis labels: above the
    // point when there is room, else beside or below it.
    [[nodiscard]] std::optional<QRectF> annotationRect() const;
    // The line with its point marks as drawn, and the axis labels' boxes.
    [[nodiscard]] QPainterPath lineShape() const;
    [[nodiscard]] QList<QRectF> axisLabelRects() const;
    // The first place for a card of `size` at `point` inside `bounds` that
    // clears `line` and `labels`.
    [[nodiscard]] static QRectF placeAnnotation(const QSizeF &size, const QPointF &point,
                                                const QRectF &bounds, const QPainterPath &line,
                                                const QList<QRectF> &labels);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    struct Plot {
        QRectF area;
        double minX = 0;
        double maxX = 1;
        double maxY = 1;
        QList<double> yTicks;
        [[nodiscard]] double xOf(const Date &date) const;
        [[nodiscard]] double yOf(double value) const;
    };
    [[nodiscard]] Plot plot(const QList<Point> &points) const;
    struct AxisLabel {
        QRectF rect;
        QString text;
    };
    [[nodiscard]] QList<AxisLabel> axisLabels(const Plot &p) const;
    [[nodiscard]] static QPainterPath linePath(const QList<Point> &points, const Plot &p);

    QList<Payout> m_payouts;
    std::optional<Date> m_hovered;
};

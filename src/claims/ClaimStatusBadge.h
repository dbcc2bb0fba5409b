#pragma once

#include "model/ClaimStatus.h"
#include "ui/Palette.h"
#include "ui/PaletteLabel.h"

class QPainter;

// The Chinese title and the colour role of one claim status.
struct ClaimStatusLook {
    QString title;
    PaletteRole role;

    friend bool operator==(const ClaimStatusLook &, const ClaimStatusLook &) = default;
};

// The one table of status titles and colours every claim list uses.
[[nodiscard]] ClaimStatusLook claimStatusLook(ClaimStatus status);

struct ClaimStatusBadgeMetrics {
    int fontPixelSize = 12;
    int paddingX = 10;
    int paddingY = 4;
    qreal fillOpacity = 0.12;
};

// The small capsule naming a claim's status: the title in the status colour
// on the same colour at 12 % opacity. It keeps its natural size; the rest of
// a row gives way. Painted by the widget and, through paint(), by the claim
// row delegate, so both look the same. The widget's title is a label of its
// own, so that it can be selected where the texts around it can.
class ClaimStatusBadge : public PaletteLabel {
    Q_OBJECT

public:
    explicit ClaimStatusBadge(ClaimStatus status, QWidget *parent = nullptr);

    [[nodiscard]] static const ClaimStatusBadgeMetrics &metrics();

    [[nodiscard]] ClaimStatus status() const { return m_status; }
    void setStatus(ClaimStatus status);

    // The capsule's natural size.
    [[nodiscard]] static QSize badgeSize(ClaimStatus status);
    // Paints the capsule with its top-left corner at `topLeft`.
    static void paint(QPainter &painter, QPointF topLeft, ClaimStatus status);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ClaimStatus m_status;
};

#pragma once

#include "model/ClaimStatus.h"
#include "model/PayeeProfile.h"

#include <QHash>
#include <QPixmap>
#include <QString>

class QPainter;
class QRectF;
class QWidget;

// Pictures painted list rows share with the widget controls: a
// member's avatar and a claim's status tile, drawn by those very widgets
// into pixmaps kept per person (or status), size, appearance and pixel
// ratio, so that a row repaint costs one blit.
class RowPictures {
public:
    [[nodiscard]] static RowPictures &shared();

    [[nodiscard]] QPixmap avatar(const PayeeProfile &profile, int size, qreal devicePixelRatio);
    [[nodiscard]] QPixmap claimTile(ClaimStatus status, bool capped, int size,
                                    qreal devicePixelRatio);

private:
    QHash<QString, QPixmap> m_cache;
};

// Rounded card the list rows sit on: surface fill, 1-point border.
void paintRowCard(QPainter &painter, const QRectF &rect, qreal radius);

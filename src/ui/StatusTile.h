#pragma once

#include "model/ClaimStatus.h"

#include <QString>
#include <QWidget>

class QPainter;

// A composite symbol name split into the symbol drawn large and the badge
// drawn small at its lower right ("doc.clock" is "doc" with "clock").
struct StatusSymbolParts {
    QString base;
    // Empty when the name has no badge.
    QString badge;

    friend bool operator==(const StatusSymbolParts &, const StatusSymbolParts &) = default;
};

// Exact, case-sensitive lookup; any other name is drawn alone, unbadged.
[[nodiscard]] StatusSymbolParts statusSymbolParts(const QString &symbol);

// The symbol and words a claim's tile shows.
struct ClaimTileContent {
    QString symbol;
    QString label;

    friend bool operator==(const ClaimTileContent &, const ClaimTileContent &) = default;
};

// Drafts and submitted claims that were over their allowance get the warning
// tile; the other states show their own tile whatever the flag says.
[[nodiscard]] ClaimTileContent claimTileContent(ClaimStatus status, bool overLimit);

// Proportions of a tile of side s, as fractions of s.
struct StatusTileMetrics {
    qreal baseSymbol = 0.45;
    qreal badgeSymbol = 0.24;
    qreal badgePadding = 0.035;
    QPointF badgeOffset{0.07, 0.05};
    qreal cornerRadius = 0.25;
    qreal fillOpacity = 0.08;
    qreal badgeTintOpacity = 0.08;
};

// The small square picture at the head of a claim row or a budget line: a
// symbol with a small badge at its lower right, in the accent colour on a
// pale accent square. The label is its tooltip and accessible name.
class StatusTile : public QWidget {
    Q_OBJECT

public:
    StatusTile(const QString &symbol, qreal size, const QString &label = QString(),
               QWidget *parent = nullptr);

    [[nodiscard]] static const StatusTileMetrics &metrics();

    [[nodiscard]] QString symbol() const { return m_symbol; }
    [[nodiscard]] QString label() const { return m_label; }
    [[nodiscard]] qreal tileSize() const { return m_size; }
    void setSymbol(const QString &symbol, const QString &label);
    void setTileSize(qreal size);

    // Where the parts lie in a tile of this size.
    [[nodiscard]] QRectF baseRect() const;
    // The badge's circle; empty when the symbol has no badge.
    [[nodiscard]] QRectF badgeRect() const;

    QSize sizeHint() const override;

    // Draws the tile, its top left corner at `origin`, on a painter of
    // another device: how list delegates draw it without rendering the
    // widget.
    void paintTile(QPainter &painter, const QPointF &origin) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_symbol;
    QString m_label;
    qreal m_size;
};

// The tile of a claim's status.
class ClaimTile : public StatusTile {
    Q_OBJECT

public:
    ClaimTile(ClaimStatus status, bool overLimit, qreal size, QWidget *parent = nullptr);

    void setStatus(ClaimStatus status, bool overLimit);
};

#pragma once

#include "model/ClaimStatus.h"
#include "model/PayeeProfile.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QSet>
#include <QString>

#include <optional>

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

    // `view` is the widget the rows are painted on (a delegate's
    // option.widget). A picture kept on the backend is fetched through the
    // avatar source found from it, as the avatar widgets do, and the view
    // repaints when it arrives; until then, and without a view, the
    // placeholder shows.
    [[nodiscard]] QPixmap avatar(const PayeeProfile &profile, int size, qreal devicePixelRatio,
                                 const QWidget *view = nullptr);
    [[nodiscard]] QPixmap claimTile(ClaimStatus status, bool capped, int size,
                                    qreal devicePixelRatio);
    // Forgets the pictures a source did not give and repaints the views that
    // asked for them, which ask again as they paint.
    void askAgainForRefused();

private:
    // The picture fetched for a storage key, or nothing when none has
    // arrived yet; starts the fetch for `view` when none runs.
    [[nodiscard]] std::optional<QByteArray> fetched(const QString &storageKey, const QWidget *view);
    void arrived(const QString &storageKey, const void *source,
                 const std::optional<QByteArray> &bytes);

    QHash<QString, QPixmap> m_cache;
    QHash<QString, QByteArray> m_fetched;
    // The views waiting for a storage key's picture.
    QHash<QString, QList<QPointer<QWidget>>> m_waiting;
    // Keys a source could not give, by source: not asked of it again until
    // askAgainForRefused().
    QSet<QString> m_failed;
    // The views that asked for a picture that was refused.
    QList<QPointer<QWidget>> m_refusedViews;
};

// Rounded card the list rows sit on: surface fill, 1-point border.
void paintRowCard(QPainter &painter, const QRectF &rect, qreal radius);

#pragma once

// Helpers of the tests that drive a whole window from a receipt to a payout.

#include "budgets/BatchBrowserTiles.h"
#include "model/Budget.h"
#include "model/Claim.h"
#include "store/WorkspaceStore.h"

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QString>
#include <QTest>
#include <QUuid>
#include <QWidget>

#include <optional>

namespace RoadTest {

// The first widget of type T that shows inside `root`.
template <typename T> T *shown(QWidget *root)
{
    for (T *widget : root->findChildren<T *>())
        if (widget->isVisibleTo(root))
            return widget;
    return nullptr;
}

// Clicks the shown tile of `budgetID` on a page that browses batches;
// false when no such tile shows.
inline bool clickBatchTile(QWidget *root, const QUuid &budgetID)
{
    for (BatchTileView *view : root->findChildren<BatchTileView *>()) {
        if (!view->isVisibleTo(root))
            continue;
        for (int row = 0; row < view->tiles().size(); ++row)
            if (view->tiles().at(row).budget.id == budgetID) {
                QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                                  view->tileRect(row).center());
                return true;
            }
    }
    return false;
}

// A one-page PDF receipt, written by Qt's PDF writer into `device`.
inline void writeReceipt(QIODevice *device)
{
    QPdfWriter writer(device);
    writer.setPageSize(QPageSize(QPageSize::A5));
    writer.setTitle(QStringLiteral("Receipt"));
    QPainter painter(&writer);
    painter.drawText(QPointF(200, 400), QStringLiteral("Taxi to the airport  HK$ 186.40"));
    painter.end();
}

// The receipt as a file at `path`.
inline QString writeReceipt(const QString &path)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        writeReceipt(&file);
    return path;
}

// The receipt's bytes.
inline QByteArray receiptBytes()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    writeReceipt(&buffer);
    return bytes;
}

// A photo of the card statement.
inline QImage statementPhoto()
{
    QImage image(320, 240, QImage::Format_RGB32);
    image.fill(QColor(236, 232, 220));
    QPainter painter(&image);
    painter.fillRect(QRect(20, 20, 280, 30), QColor(40, 60, 120));
    painter.drawText(QPointF(24, 120), QStringLiteral("Statement 186.40"));
    painter.end();
    return image;
}

// The photo as a PNG file at `path`.
inline QString writePhoto(const QString &path)
{
    statementPhoto().save(path, "PNG");
    return path;
}

// The photo's PNG bytes.
inline QByteArray photoBytes()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    statementPhoto().save(&buffer, "PNG");
    return bytes;
}

inline std::optional<Claim> claimIn(const WorkspaceStore &store, const QUuid &id)
{
    for (const Claim &claim : store.claims())
        if (claim.id == id)
            return claim;
    return std::nullopt;
}

inline std::optional<Budget> budgetIn(const QList<Budget> &budgets, const QUuid &id)
{
    for (const Budget &budget : budgets)
        if (budget.id == id)
            return budget;
    return std::nullopt;
}

} // namespace RoadTest

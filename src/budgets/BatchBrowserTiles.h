#pragma once

#include "model/Budget.h"
#include "ui/PaintedListView.h"

#include <QAbstractItemDelegate>
#include <QAbstractListModel>
#include <QList>
#include <QPointer>
#include <QStaticText>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Animation;
class ShadowLayer;

// One batch of a group as the browser shows it: the name on its tile, the
// budget and the corner tag.
struct BatchTile {
    QString name;
    Budget budget;
    std::optional<QString> tag;

    friend bool operator==(const BatchTile &, const BatchTile &) = default;
};

// The batches of one group panel, in the order shown. Items are named by
// their tile's name.
class BatchTileModel : public QAbstractListModel {
    Q_OBJECT

public:
    explicit BatchTileModel(QList<BatchTile> tiles, QObject *parent = nullptr);

    [[nodiscard]] const QList<BatchTile> &tiles() const { return m_tiles; }
    // New tiles: the same batches in the same order change in place (the
    // current tile stays), any other list resets the model.
    void setTiles(QList<BatchTile> tiles);

    // The texts of a tile, laid out for a tile `width` wide: worked out when
    // first drawn at that width and kept until another width is asked for.
    struct Texts {
        QString deadline;
        int width = -1;
        int deadlineHeight = 0;
        QStaticText name;
        QStaticText status;
        QStaticText deadlineLines;
    };
    [[nodiscard]] const Texts &textsAt(int row, int width) const;

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<BatchTile> m_tiles;
    mutable std::vector<Texts> m_texts;
};

class BatchTileView;

// Paints a batch's tile as the budget tiles of the budget pages look: the
// name with the wallet symbol and the corner (arrow, or the tag), the status,
// and the deadline at the bottom, on a bordered translucent face that tints
// while hovered or pressed.
class BatchTileDelegate : public QAbstractItemDelegate {
    Q_OBJECT

public:
    explicit BatchTileDelegate(BatchTileView *view);

    // How tall the tile of `tile` is at `width`.
    [[nodiscard]] static int tileHeight(const BatchTile &tile, int width);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem &option,
                                 const QModelIndex &index) const override;

private:
    BatchTileView *m_view;
};

// A group's batches as tiles two by two, in order; both tiles of a row are
// as tall as the taller and a last tile on its own takes half the row. The
// view is as tall as its rows and never scrolls. A click on a tile, or
// Return, Enter or Space on the focused one, opens its batch; Tab moves from
// tile to tile before leaving the view, the arrow keys move through the
// grid.
class BatchTileView : public PaintedListView {
    Q_OBJECT

public:
    BatchTileView(QList<BatchTile> tiles, std::function<void(const Budget &)> open,
                  QWidget *parent = nullptr);
    ~BatchTileView() override;

    [[nodiscard]] const QList<BatchTile> &tiles() const { return m_model->tiles(); }
    // Shows other tiles in place: the focus, the current tile (by its
    // batch) and the tags already shown stay as they are.
    void setTiles(QList<BatchTile> tiles);
    // Where the tile at `row` is drawn, in the viewport.
    [[nodiscard]] QRect tileRect(int row) const;
    // Opens the tile's batch, as a click on it would.
    void activateTile(int row);

    // Paint state of the tile at `row`.
    [[nodiscard]] qreal hoverLevel(int row) const;
    [[nodiscard]] bool isPressed(int row) const;
    // How far the corner tags have grown in (0 to 1).
    [[nodiscard]] qreal tagPresence() const;

    [[nodiscard]] QList<PaintedRowPart> accessibleParts(const QModelIndex &index) const override;
    void activateAccessibleRow(const QModelIndex &index) override;

    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

    // The tiles lie where tileRect() puts them, not in a list's column.
    [[nodiscard]] QRect visualRect(const QModelIndex &index) const override;
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;
    [[nodiscard]] QModelIndex indexAt(const QPoint &point) const override;
    void doItemsLayout() override;

protected:
    void activate(Key key) override;
    void repaintRow(int row) override;
    [[nodiscard]] QModelIndex moveCursor(CursorAction action,
                                         Qt::KeyboardModifiers modifiers) override;
    [[nodiscard]] int horizontalOffset() const override { return 0; }
    [[nodiscard]] int verticalOffset() const override { return 0; }
    [[nodiscard]] bool isIndexHidden(const QModelIndex &) const override { return false; }
    void setSelection(const QRect &, QItemSelectionModel::SelectionFlags) override {}
    [[nodiscard]] QRegion visualRegionForSelection(const QItemSelection &) const override
    {
        return {};
    }
    void updateGeometries() override;

    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The rows' tops and heights at `width`, kept for the last width asked.
    struct Rows {
        int width = -1;
        QList<int> tops;
        QList<int> heights;
        int height = 0;
    };
    const Rows &rowsAt(int width) const;

    BatchTileModel *m_model;
    std::function<void(const Budget &)> m_open;
    mutable Rows m_rows;
    // The hovered tiles' shadows, under the view: past the view's edges
    // too. Made on the first hover.
    QPointer<ShadowLayer> m_shadows;
    std::unique_ptr<Animation> m_tagPresence;
};

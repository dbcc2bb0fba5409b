#pragma once

#include "claims/ClaimListModel.h"
#include "ui/MemberAvatar.h"
#include "ui/PaintedListView.h"

#include <QHash>
#include <QPointer>
#include <QStyledItemDelegate>

#include <utility>

class ClaimTile;
class MemberAvatar;

struct ClaimRowMetrics {
    // The row inside its clickable surface.
    int paddingX = 12;
    int paddingY = 8;
    int spacing = 14;
    int leadingSize = 40;
    int detailSpacing = 5;
    int metaSpacing = 8;
    int amountWidth = 120;
    int arrowSize = 11;
    int titlePixelSize = 13;
    int calloutPixelSize = 12;
    int captionPixelSize = 11;
    int budgetLabelPixelSize = 11;
    int noteLines = 2;
    int capMarkPixelSize = 13;
    qreal cornerRadius = 10;
    // Gap between two rows.
    int rowGap = 4;
    // The columns before the row.
    int columnSpacing = 4;
    int codeWidth = 52;
    int codePixelSize = 13;
    int codeWarningPixelSize = 10;
    int codeLineSpacing = 2;
    qreal mutedOpacity = 0.55;
    QSize toggleSize{32, 40};
    int toggleSymbolSize = 20;
    qreal toggleCornerRadius = 8;
    qreal disabledToggleOpacity = 0.35;
};

// What decides a row's height, short of its texts: the parts that take
// room beside the details, which lines the details have, and the note.
struct ClaimRowShape {
    ClaimStatus status = ClaimStatus::draft;
    bool compact = false;
    bool capMark = false;
    bool toggle = false;
    bool codeColumn = false;
    bool subtitle = false;
    bool metaLine = false;
    QString note;

    [[nodiscard]] static ClaimRowShape of(const ClaimRowContent &content);
};

// Paints one claim row from the model's ClaimRowContent: the report-code
// column and the selection toggle when the list has them, then the row on a
// rounded surface that lights up under the pointer: status tile or avatar,
// title, category, budget labels and date, note, cap mark, status badge,
// amount and the arrow. No widget per row; the tile and the avatars are drawn
// by a few prototype widgets kept off screen.
class ClaimRowDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    explicit ClaimRowDelegate(QAbstractItemView *view);

    [[nodiscard]] static const ClaimRowMetrics &metrics();

    // Lines under the rows, in the gap below each one.
    enum class Dividers {
        none,
        // Under every row but the last.
        betweenRows,
        // Under every row, the last one included.
        afterEveryRow
    };
    void setDividers(Dividers dividers);
    [[nodiscard]] Dividers dividers() const { return m_dividers; }

    // Where the parts of a row lie within the row's rectangle.
    struct Layout {
        QRectF code;
        QRectF toggle;
        QRectF surface;
        QRectF leading;
        QRectF details;
        QRectF capMark;
        QRectF badge;
        QRectF amount;
        QRectF arrow;
    };
    [[nodiscard]] static Layout layout(const ClaimRowContent &content, const QRect &rect,
                                       bool codeColumn);
    [[nodiscard]] static Layout layoutOf(const ClaimRowShape &shape, const QRect &rect);
    [[nodiscard]] static int rowHeight(const ClaimRowContent &content, int width);
    // The same from the shape alone: no row texts need to be worked out.
    [[nodiscard]] static int rowHeight(const ClaimRowShape &shape, int width);
    // No row is lower: its leading tile and the padding around it.
    [[nodiscard]] static int minimumRowHeight();

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

protected:
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

private:
    void paintLeading(QPainter &painter, const ClaimRowContent &content, const QRectF &rect) const;
    void paintDetails(QPainter &painter, const ClaimRowContent &content, const QRectF &rect) const;
    [[nodiscard]] MemberAvatar *avatarFor(const PayeeProfile &profile) const;

    QPointer<QAbstractItemView> m_view;
    ClaimTile *m_tile;
    mutable PaintedAvatars m_avatars;
    Dividers m_dividers = Dividers::none;
};

// A list of claims painted by ClaimRowDelegate; clicking a row asks for the
// claim to be opened, clicking its selection toggle for the claim to be
// ticked or unticked. Accessible by its name; rows by their texts, with the
// selection toggle and the cap mark as their parts.
class ClaimListView : public PaintedListView {
    Q_OBJECT

public:
    explicit ClaimListView(QWidget *parent = nullptr);

    [[nodiscard]] QList<PaintedRowPart> accessibleParts(const QModelIndex &index) const override;
    void activateAccessibleRow(const QModelIndex &index) override;

    // The two buttons of a row: its surface, which opens the claim, and
    // the selection toggle; each lights up on its own and acts only on a
    // click that goes down and comes up on it.
    enum RowPart { surfacePart = 0, togglePart = 1 };

    void setClaimModel(ClaimListModel *model);
    [[nodiscard]] ClaimListModel *claimModel() const { return m_model; }
    [[nodiscard]] ClaimRowDelegate *rowDelegate() const { return m_delegate; }

    // Opens the row's claim, as a click on it would.
    void activateRow(int row);

signals:
    void openClaimRequested(const QUuid &claimID);
    void toggleRequested(const QUuid &claimID);

protected:
    // The toggle of a row in selection mode (while it can be pressed), else
    // the row's surface.
    [[nodiscard]] Key pressableAt(const QPoint &point) const override;
    void activate(Key key) override;

private:
    ClaimListModel *m_model = nullptr;
    ClaimRowDelegate *m_delegate;
};

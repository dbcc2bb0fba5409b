#pragma once

#include "ledger/SpendingSummary.h"
#include "ui/Animation.h"
#include "ui/PaintedListView.h"

#include <QAbstractListModel>
#include <QHash>
#include <QStyledItemDelegate>
#include <QWidget>

#include <optional>

class MemberSpendingChart;
class PaletteLabel;
class QStackedLayout;
class TextLink;

struct MemberSpendingChartMetrics {
    int spacing = 16;
    int donutSide = 250;
    int contentSpacing = 36;
    qreal innerRatio = 0.7;
    qreal focusedOuterRatio = 1.0;
    qreal outerRatio = 0.94;
    qreal angularInset = 2;
    qreal sectorCornerRadius = 5;
    // The donut and its centre move to a new focus over this long (ease out).
    int focusMotionMs = 150;
    qreal waitingOpacity = 0.4;
    qreal fadedOpacity = 0.35;
    int centerWidth = 150;
    int centerSpacing = 7;
    int centerNamePixelSize = 12;
    int centerAmountPixelSize = 21;
    qreal centerMinimumScale = 0.65;
    int emptySide = 195;
    int emptyMargin = 20;
    qreal emptyRingWidth = 32;
    qreal emptyRingOpacity = 0.55;
    int emptySpacing = 30;
    int listMaximumHeight = 280;
    int rowSpacing = 2;
    int rowHeight = 34;
    int rowPadding = 10;
    int rowGap = 12;
    int nameWidth = 120;
    int amountWidth = 104;
    int rowPixelSize = 13;
    int barHeight = 10;
    qreal rowRadius = 8;
    qreal selectedTint = 0.09;
    qreal fadedRowOpacity = 0.4;
    int openWidth = 26;
    int openHeight = 28;
    int openGap = 4;
    qreal openRadius = 7;
    int alwaysShowScrollBarFrom = 8;
};

// The ring: one sector per slice from twelve o'clock clockwise, the
// focused member's sectors popped out, the centre text in the hole.
class SpendingDonut : public QWidget, public PaintedWidgetParts {
    Q_OBJECT

public:
    explicit SpendingDonut(MemberSpendingChart *chart);

    // Told to assistive technology as a chart of one element per sector:
    // the member (or "其他成员") and its part with the amount.
    [[nodiscard]] QList<PaintedRowPart> accessibleParts() const override;
    [[nodiscard]] QAccessible::Role paintedWidgetRole() const override
    {
        return QAccessible::Chart;
    }
    [[nodiscard]] int accessiblePartAt(const QPoint &point) const override;

    // The amount-scale value at an angle (radians, 0 at twelve o'clock,
    // clockwise).
    [[nodiscard]] double valueAtAngle(double radians) const;
    // The value under a point of the widget when it lies on the ring.
    [[nodiscard]] std::optional<double> valueAt(const QPointF &point) const;
    [[nodiscard]] MemberSpendingChart *chart() const { return m_chart; }
    // Where the sector of the slice at `index` is drawn.
    [[nodiscard]] QRect sliceRect(int index) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    friend class MemberSpendingChart;
    struct SectorLook {
        qreal outerRatio = 0;
        qreal opacity = 1;
    };
    // Starts moving the sectors and the centre to the chart's focus.
    void followFocus();
    [[nodiscard]] SectorLook lookFor(const QString &memberID,
                                     const std::optional<QString> &focus) const;
    [[nodiscard]] SectorLook lookNow(const QString &memberID) const;
    void paintCentre(QPainter &painter, const QPointF &centre, const QString &name,
                     const Decimal &amount, qreal opacity) const;

    MemberSpendingChart *m_chart;
    Animation *m_focusMotion;
    std::optional<QString> m_shownFocus;
    QHash<QString, SectorLook> m_from;
    QString m_fromName;
    Decimal m_fromAmount;
};

// The ranked member list beside the ring.
class MemberSpendingModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role { MemberIDRole = Qt::UserRole + 1, FocusedRole, SelectedRole };

    explicit MemberSpendingModel(MemberSpendingChart *chart);
    // Takes the chart's members again: the same number of rows is only
    // repainted, so the keyboard keeps its row.
    void reload();
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    MemberSpendingChart *m_chart;
    int m_rows = 0;
};

class MemberSpendingRowDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    MemberSpendingRowDelegate(MemberSpendingChart *chart, QObject *parent);
    // The open button of a row, when the chart opens members.
    [[nodiscard]] QRect openRect(const QRect &row) const;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

private:
    MemberSpendingChart *m_chart;
};

// The members beside the ring. Each row holds two buttons: the member
// (choosing selects it, choosing again clears the selection) and, when the
// chart opens members, the arrow that opens the member's ledger. By
// keyboard: Tab reaches the list, Up and Down move between rows, Left and
// Right between a row's two buttons, Return or Space presses the one that
// has focus.
class MemberSpendingList : public PaintedListView {
    Q_OBJECT

public:
    explicit MemberSpendingList(MemberSpendingChart *chart);

    [[nodiscard]] QList<PaintedRowPart> accessibleParts(const QModelIndex &index) const override;
    void activateAccessibleRow(const QModelIndex &index) override;

    // Whether the keyboard is on the current row's open button rather than
    // on the member.
    [[nodiscard]] bool isOpenFocused() const { return keyboardSurface().part == openPart; }
    // Where the two buttons of a row lie.
    [[nodiscard]] QRect memberRect(const QModelIndex &index) const;
    [[nodiscard]] QRect openRect(const QModelIndex &index) const;
    // Gives the keyboard to the open button of a row, ringed when `shown`.
    void focusOpenButton(int row, bool shown);

    // The two buttons of a row as clickable surfaces.
    enum RowPart { memberPart = 0, openPart = 1 };

protected:
    [[nodiscard]] Key pressableAt(const QPoint &point) const override;
    [[nodiscard]] QList<int> rowParts(int row) const override;
    void activate(Key key) override;
    // The member under the pointer is the chart's hovered one.
    void pointerAt(const QPoint &point, bool moved) override;
    [[nodiscard]] int accessiblePart(Key key) const override;

private:
    [[nodiscard]] QString memberIDAt(const QModelIndex &index) const;
    [[nodiscard]] std::optional<QString> memberIDAt(const QPoint &point) const;

    MemberSpendingChart *m_chart;
    // The member under the pointer, as the list last told the chart.
    std::optional<QString> m_pointerMember;
};

// The "成员报销占比" section: the spending donut and the ranked members.
// Pointing at a sector or a row highlights that member; clicking selects it.
class MemberSpendingChart : public QWidget {
    Q_OBJECT

public:
    // `opensMembers`: rows get an open button that reports openMember.
    MemberSpendingChart(SpendingSummary summary, bool opensMembers, QWidget *parent = nullptr);

    [[nodiscard]] static const MemberSpendingChartMetrics &metrics();

    [[nodiscard]] const SpendingSummary &summary() const { return m_summary; }
    // A new summary; state survives, but a change of the total clears the
    // hover and a selection that no longer names a member.
    void setSummary(SpendingSummary summary);
    [[nodiscard]] bool opensMembers() const { return m_opensMembers; }

    [[nodiscard]] std::optional<QString> focus() const;
    [[nodiscard]] const std::optional<QString> &selectedID() const { return m_selectedID; }
    [[nodiscard]] const std::optional<QString> &hoveredID() const { return m_hoveredID; }
    [[nodiscard]] const std::optional<double> &selectedAngle() const { return m_selectedAngle; }
    [[nodiscard]] bool isHighlighted(const QString &memberID) const;
    // The name and amount in the hole of the ring.
    [[nodiscard]] std::pair<QString, Decimal> centerContent() const;
    // What the centre shows for a given focus.
    [[nodiscard]] std::pair<QString, Decimal>
    centerContentFor(const std::optional<QString> &focus) const;
    // The largest used amount of the list (1 without members).
    [[nodiscard]] Decimal largest() const;

    void setHoveredID(std::optional<QString> id);
    // What a click on the ring writes.
    void setSelectedAngle(std::optional<double> value);
    // A row's toggle.
    void toggleSelection(const QString &memberID);
    // "显示全部".
    void showAll();
    [[nodiscard]] QString rowTooltip(const MemberSpending &member) const;
    // What assistive technology is told of a sector: "其他成员" or the
    // member's name, and its part with the amount.
    [[nodiscard]] QString sliceName(const SpendingSlice &slice) const;
    [[nodiscard]] static QString sliceValue(const SpendingSlice &slice);

    [[nodiscard]] SpendingDonut *donut() const { return m_donut; }
    [[nodiscard]] MemberSpendingList *list() const { return m_list; }
    [[nodiscard]] TextLink *showAllLink() const { return m_showAll; }

signals:
    void openMember(const QString &memberID);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void focusChanged();
    // Coming back from a member's ledger that this chart's kind opened: the
    // member's open button takes the keyboard again.
    void takeReturnFocus();

    SpendingSummary m_summary;
    bool m_opensMembers;
    std::optional<double> m_selectedAngle;
    std::optional<QString> m_selectedID;
    std::optional<QString> m_hoveredID;
    TextLink *m_showAll;
    QStackedLayout *m_stack;
    QWidget *m_empty;
    QWidget *m_content;
    SpendingDonut *m_donut;
    MemberSpendingModel *m_model;
    MemberSpendingList *m_list;
};

/*
 * Draws a member spending section: a donut of spending slices, a list of members with amount bars,
 * and the section widget that holds the state both share. The section keeps the summary, the
 * hovered member and the selected member; the donut and the list read it on every paint or query
 * and report pointer and keyboard input back through setHoveredID, setSelectedAngle and
 * toggleSelection. Each of these ends in focusChanged, which restarts the donut's focus motion,
 * repaints both views and updates the accessible texts. setSummary replaces the data, reloads the
 * list model, switches between the empty ring and the content, and sizes the list. Pressing a
 * row's open button emits openMember after noting the focus in LedgerFocus; takeReturnFocus puts
 * the keyboard back on that button when the section is shown again.
 */
#include "ledger/MemberSpendingChart.h"

#include "ledger/ClaimLedgerScreen.h"
#include "model/Formatters.h"
#include "ui/AllowanceProgress.h"
#include "ui/Headings.h"
#include "ui/PaintedButton.h"
#include "ui/Palette.h"
#include "ui/PaletteLabel.h"
#include "ui/ScrollablePage.h"
#include "ui/Shapes.h"
#include "ui/Symbol.h"
#include "ui/TextLink.h"

#include <QHBoxLayout>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollBar>
#include <QStackedLayout>
#include <QToolTip>
#include <QVBoxLayout>

#include <QtMath>

#include <algorithm>
#include <cmath>
#include <numbers>

using namespace Qt::StringLiterals;

namespace {

// A full turn in radians, used to turn a pointer angle into a share of the total.
constexpr double twoPi = 2 * std::numbers::pi;

// The ring with nothing on it yet.
class EmptyRing : public QWidget {
public:
    explicit EmptyRing(QWidget *parent)
        : QWidget(parent)
    {
        const MemberSpendingChartMetrics &m = MemberSpendingChart::metrics();
        // Room for the ring plus the margin on both sides, so the stroke is never clipped by the
        // widget's edge.
        setFixedSize(m.emptySide + 2 * m.emptyMargin, m.emptySide + 2 * m.emptyMargin);
        setAccessibleName(u"暂无报销"_s);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const MemberSpendingChartMetrics &m = MemberSpendingChart::metrics();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The pen is centred on the outline, so moving in by the margin plus half the pen width
        // keeps the whole stroke inside; for example a margin of 4 and a width of 6 give an inset
        // of 7.
        const qreal inset = m.emptyMargin + m.emptyRingWidth / 2;
        painter.setPen(
            QPen(Palette::tint(PaletteRole::border, m.emptyRingOpacity), m.emptyRingWidth));
        painter.drawEllipse(QRectF(rect()).adjusted(inset, inset, -inset, -inset));
        painter.setPen(Palette::primaryText());
        painter.setFont(uiFont(textStyles().headline, QFont::DemiBold));
        painter.drawText(rect(), Qt::AlignCenter, u"暂无报销"_s);
    }
};

} // namespace

// --- Donut ---

SpendingDonut::SpendingDonut(MemberSpendingChart *chart)
    : QWidget(chart)
    , m_chart(chart)
    , m_focusMotion(new Animation(
          this, MotionCurve::easeOut(MemberSpendingChart::metrics().focusMotionMs), 1))
{
    // The motion starts settled at 1, so the first paint shows the plain look with no fade; mouse
    // tracking lets hover follow the pointer without a button held.
    const MemberSpendingChartMetrics &m = MemberSpendingChart::metrics();
    setFixedSize(m.donutSide, m.donutSide);
    setMouseTracking(true);
    setAccessibleName(u"成员报销占比"_s);
}

QList<PaintedRowPart> SpendingDonut::accessibleParts() const
{
    // One element per sector, in drawing order; asked afresh each time, so
    // it follows a new summary.
    QList<PaintedRowPart> parts;
    const QList<SpendingSlice> slices = spendingSlices(m_chart->summary().members);
    for (int i = 0; i < slices.size(); ++i) {
        PaintedRowPart sector;
        sector.role = QAccessible::Graphic;
        sector.name = m_chart->sliceName(slices.at(i));
        sector.value = MemberSpendingChart::sliceValue(slices.at(i));
        // The rect comes from sliceRect, so it matches the sector's current, possibly enlarged,
        // size.
        sector.rect = sliceRect(i);
        parts.append(std::move(sector));
    }
    return parts;
}

// Turns the point into a position along the total, then walks the running sums and returns the
// first slice whose end lies past it; for slices of 30, 50 and 20, a value of 60 passes the end 30
// and stops at the end 80, giving index 1. Points in the hole or outside the ring give -1.
int SpendingDonut::accessiblePartAt(const QPoint &point) const
{
    const std::optional<double> value = valueAt(point);
    if (!value)
        return -1;
    const QList<SpendingSlice> slices = spendingSlices(m_chart->summary().members);
    double end = 0;
    for (int i = 0; i < slices.size(); ++i) {
        end += slices.at(i).amount.toDouble();
        if (*value < end)
            return i;
    }
    return -1;
}

// Scales the angle's fraction of a full turn by the sum of all slices; with a sum of 200, a
// quarter turn gives 50.
double SpendingDonut::valueAtAngle(double radians) const
{
    double sum = 0;
    for (const SpendingSlice &slice : spendingSlices(m_chart->summary().members))
        sum += slice.amount.toDouble();
    return radians / twoPi * sum;
}

// Hit-tests the ring: points in the inner hole or beyond half the widget's shorter side give
// nothing. The outer limit is the full half side, not the painted outer ratio.
std::optional<double> SpendingDonut::valueAt(const QPointF &point) const
{
    const double dx = point.x() - width() / 2.0;
    const double dy = point.y() - height() / 2.0;
    const double r = std::min(width(), height()) / 2.0;
    const double d = std::sqrt(dx * dx + dy * dy);
    if (d < MemberSpendingChart::metrics().innerRatio * r || d > r)
        return std::nullopt;
    // With x and y swapped and y negated, atan2 measures clockwise from twelve o'clock: straight
    // above gives 0, straight right gives a quarter turn; results on the left half come out
    // negative and are wrapped into one full turn.
    double angle = std::atan2(dx, -dy);
    if (angle < 0)
        angle += twoPi;
    return valueAtAngle(angle);
}

namespace {
// An annular sector (degrees clockwise from twelve o'clock) with its corners
// rounded: the sector shrunk by the radius, then grown back by a disc of it.
QPainterPath roundedSector(QPointF centre, qreal inner, qreal outer, double from, double extent,
                           qreal radius)
{
    // Builds a sharp sector: starts on the outer arc, sweeps clockwise (a negative span in Qt's
    // terms), comes back counter-clockwise along the inner arc and closes.
    const auto sector = [centre](qreal in, qreal out, double start, double span) {
        // Qt counts degrees counter-clockwise from three o'clock.
        const double qtStart = 90 - start;
        const QRectF outerRect(centre.x() - out, centre.y() - out, 2 * out, 2 * out);
        const QRectF innerRect(centre.x() - in, centre.y() - in, 2 * in, 2 * in);
        QPainterPath path;
        path.arcMoveTo(outerRect, qtStart);
        path.arcTo(outerRect, qtStart, -span);
        path.arcTo(innerRect, qtStart - span, span);
        path.closeSubpath();
        return path;
    };
    // The rounding can be at most half the ring's thickness, so the shrunk core never has a
    // negative thickness.
    const qreal r = std::min(radius, (outer - inner) / 2);
    // The angle that an arc of length r spans at the middle radius; with radii 60 and 100 and r of
    // 8 this is 8/80 radians, about 5.7 degrees, trimmed from each end.
    const double trim = r > 0 ? qRadiansToDegrees(r / ((inner + outer) / 2)) : 0;
    // Without a radius, or when trimming both ends would leave no sector, a sharp sector is drawn
    // instead.
    if (r <= 0 || extent <= 2 * trim)
        return sector(inner, outer, from, extent);
    const QPainterPath core = sector(inner + r, outer - r, from + trim, extent - 2 * trim);
    // Stroking the core with a round-joined pen of width 2r grows it by r on every side; united
    // with the core, it gives back the full sector with corners rounded to r.
    QPainterPathStroker stroker;
    stroker.setWidth(2 * r);
    stroker.setJoinStyle(Qt::RoundJoin);
    stroker.setCapStyle(Qt::RoundCap);
    return stroker.createStroke(core).united(core);
}
} // namespace

// Lays the slices clockwise from twelve o'clock in list order, each spanning its share of 360
// degrees; amounts of 30, 50 and 20 give 108, 180 and 72 degrees.
void SpendingDonut::paintEvent(QPaintEvent *)
{
    const MemberSpendingChartMetrics &m = MemberSpendingChart::metrics();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QList<SpendingSlice> slices = spendingSlices(m_chart->summary().members);
    double sum = 0;
    for (const SpendingSlice &slice : slices)
        sum += slice.amount.toDouble();
    const QPointF centre(width() / 2.0, height() / 2.0);
    const qreal available = std::min(width(), height()) / 2.0;
    double start = 0;
    for (const SpendingSlice &slice : slices) {
        // With a zero sum every span is 0, so nothing is drawn and only the centre text shows.
        const double span = sum > 0 ? slice.amount.toDouble() / sum * 360.0 : 0;
        const SectorLook look = lookNow(slice.memberID);
        const qreal outer = available * look.outerRatio;
        const qreal inner = available * m.innerRatio;
        // Half the inset on each side, as an angle at the outer edge.
        const double inset = slices.size() > 1 ? qRadiansToDegrees(m.angularInset / 2 / outer) : 0;
        const double from = start + inset;
        const double extent = std::max(0.0, span - 2 * inset);
        // The start moves on by the full span before any skip, so a slice too thin to draw still
        // keeps the later slices at their places.
        start += span;
        if (extent <= 0)
            continue;
        QColor fill = spendingColor(slice.colorIndex);
        // Amounts still waiting are drawn in the member's colour at a lower opacity.
        if (slice.isWaiting)
            fill = Palette::withOpacity(fill, m.waitingOpacity);
        painter.setOpacity(look.opacity);
        painter.fillPath(roundedSector(centre, inner, outer, from, extent, m.sectorCornerRadius),
                         fill);
    }
    // Reset so the centre text is not drawn at a faded sector's opacity.
    painter.setOpacity(1);

    // The centre text: the old one fades out as the new one fades in.
    const auto [name, amount] = m_chart->centerContent();
    const qreal t = m_focusMotion->value();
    // The old text is painted only while the motion runs and only if it differs; when the text is
    // the same, the new one is drawn at full opacity so it does not flicker.
    if (t < 1 && (m_fromName != name || m_fromAmount != amount))
        paintCentre(painter, centre, m_fromName, m_fromAmount, 1 - t);
    paintCentre(painter, centre, name, amount,
                m_fromName != name || m_fromAmount != amount ? t : 1);
}

// Recomputes the same start angles as paintEvent, but without the gaps and with sharp corners, to
// give the bounding rect used for accessibility; an index out of range gives an empty rect.
QRect SpendingDonut::sliceRect(int index) const
{
    const MemberSpendingChartMetrics &m = MemberSpendingChart::metrics();
    const QList<SpendingSlice> slices = spendingSlices(m_chart->summary().members);
    if (index < 0 || index >= slices.size())
        return {};
    double sum = 0;
    for (const SpendingSlice &slice : slices)
        sum += slice.amount.toDouble();
    double start = 0;
    for (int i = 0; i < index; ++i)
        start += sum > 0 ? slices.at(i).amount.toDouble() / sum * 360.0 : 0;
    const double span = sum > 0 ? slices.at(index).amount.toDouble() / sum * 360.0 : 0;
    const QPointF centre(width() / 2.0, height() / 2.0);
    const qreal available = std::min(width(), height()) / 2.0;
    const SectorLook look = lookNow(slices.at(index).memberID);
    return roundedSector(centre, available * m.innerRatio, available * look.outerRatio, start, span,
                         0)
        .boundingRect()
        .toAlignedRect();
}

// The target look: with no focus every sector is at the normal ratio and full opacity; with a
// focus, only the sector whose ID matches is enlarged, and all others are faded.
SpendingDonut::SectorLook SpendingDonut::lookFor(const QString &memberID,
                                                 const std::optional<QString> &focus) const
{
    const MemberSpendingChartMetrics &m = MemberSpendingChart::metrics();
    const bool focused = focus && *focus == memberID;
    return {focused ? m.focusedOuterRatio : m.outerRatio, !focus || focused ? 1.0 : m.fadedOpacity};
}

// Interpolates linearly from the look recorded when the focus changed to the target; an outer
// ratio going from 0.9 to 1.0 is 0.95 halfway through. Members not recorded then, or a finished
// motion, take the target at once.
SpendingDonut::SectorLook SpendingDonut::lookNow(const QString &memberID) const
{
    const SectorLook to = lookFor(memberID, m_shownFocus);
    const qreal t = m_focusMotion->value();
    if (t >= 1 || !m_from.contains(memberID))
        return to;
    const SectorLook from = m_from.value(memberID);
    return {from.outerRatio + (to.outerRatio - from.outerRatio) * t,
            from.opacity + (to.opacity - from.opacity) * t};
}

// Returns early when the focus is unchanged, so the many calls through focusChanged do not restart
// the motion.
void SpendingDonut::followFocus()
{
    const std::optional<QString> focus = m_chart->focus();
    if (focus == m_shownFocus)
        return;
    // From whatever is painted now, also halfway through an earlier change.
    QHash<QString, SectorLook> from;
    // The looks and the centre text are taken before m_shownFocus changes, since lookNow and
    // centerContentFor read the old focus; taking them afterwards would start the motion from the
    // new look.
    for (const SpendingSlice &slice : spendingSlices(m_chart->summary().members))
        from.insert(slice.memberID, lookNow(slice.memberID));
    m_from = std::move(from);
    std::tie(m_fromName, m_fromAmount) = m_chart->centerContentFor(m_shownFocus);
    m_shownFocus = focus;
    m_focusMotion->jumpTo(0);
    m_focusMotion->setTarget(1);
}

// Stacks the name above the amount, centred as one block on the donut's centre, each elided to
// centerWidth.
void SpendingDonut::paintCentre(QPainter &painter, const QPointF &centre, const QString &name,
                                const Decimal &amount, qreal opacity) const
{
    const MemberSpendingChartMetrics &m = MemberSpendingChart::metrics();
    painter.setOpacity(opacity);
    const QRectF centreBox(centre.x() - m.centerWidth / 2.0, 0, m.centerWidth, height());
    const QFont nameFont = uiFont(m.centerNamePixelSize);
    QFont amountFont = uiFont(m.centerAmountPixelSize, QFont::DemiBold);
    const QString amountText = formatHKD(amount);
    const int natural = QFontMetrics(amountFont).horizontalAdvance(amountText);
    // A too-wide amount shrinks by the width ratio, but not below the minimum scale; with a width
    // of 120 and a natural width of 160 the scale is 0.75, and if the minimum is higher the text
    // is elided instead.
    if (natural > m.centerWidth) {
        const qreal scale = std::max(m.centerMinimumScale, qreal(m.centerWidth) / natural);
        // The pixel size stays at least 1.
        amountFont.setPixelSize(std::max(1, int(m.centerAmountPixelSize * scale)));
    }
    const QFontMetrics nameMetrics(nameFont);
    const QFontMetrics amountMetrics(amountFont);
    const qreal blockHeight = nameMetrics.height() + m.centerSpacing + amountMetrics.height();
    const qreal top = centre.y() - blockHeight / 2;
    painter.setFont(nameFont);
    painter.setPen(Palette::secondaryText());
    painter.drawText(QRectF(centreBox.left(), top, centreBox.width(), nameMetrics.height()),
                     Qt::AlignCenter, nameMetrics.elidedText(name, Qt::ElideRight, m.centerWidth));
    painter.setFont(amountFont);
    painter.setPen(Palette::primaryText());
    painter.drawText(QRectF(centreBox.left(), top + nameMetrics.height() + m.centerSpacing,
                            centreBox.width(), amountMetrics.height()),
                     Qt::AlignCenter,
                     amountMetrics.elidedText(amountText, Qt::ElideRight, m.centerWidth));
}

void SpendingDonut::mouseMoveEvent(QMouseEvent *event)
{
    const auto value = valueAt(event->position());
    // Moving off the ring, or into its hole, clears the hover.
    m_chart->setHoveredID(value ? sliceMemberID(value, m_chart->summary().members) : std::nullopt);
}

void SpendingDonut::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // A press in the hole or outside the ring leaves the selection as it is.
    if (const auto value = valueAt(event->position()))
        m_chart->setSelectedAngle(value);
}

void SpendingDonut::leaveEvent(QEvent *)
{
    // Leaving the donut always clears the hover, even when it was set by the list.
    m_chart->setHoveredID(std::nullopt);
}

// --- Member list ---

MemberSpendingModel::MemberSpendingModel(MemberSpendingChart *chart)
    : QAbstractListModel(chart)
    , m_chart(chart)
{
}

// With the same row count, every row is marked changed, so the view repaints the new values and
// keeps its scroll position and current index; only a different count resets the model. m_rows is
// the count the view was last told, since rowCount reads it and not the summary.
void MemberSpendingModel::reload()
{
    const int rows = int(m_chart->summary().members.size());
    if (rows == m_rows) {
        if (rows > 0)
            emit dataChanged(index(0), index(rows - 1));
        return;
    }
    beginResetModel();
    m_rows = rows;
    endResetModel();
}

int MemberSpendingModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: no index has children.
    return parent.isValid() ? 0 : m_rows;
}

QVariant MemberSpendingModel::data(const QModelIndex &index, int role) const
{
    const auto &members = m_chart->summary().members;
    // Data is read live from the summary, so a row past its end, possible before reload runs,
    // gives an empty value.
    if (!index.isValid() || index.row() >= members.size())
        return {};
    const MemberSpending &member = members.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return member.name;
    case Qt::ToolTipRole:
        return m_chart->rowTooltip(member);
    case MemberIDRole:
        return member.id;
    case FocusedRole:
        // With no focus, isHighlighted is true for every row, so no row is faded.
        return m_chart->isHighlighted(member.id);
    case SelectedRole:
        return m_chart->selectedID() == member.id;
    default:
        return {};
    }
}

MemberSpendingRowDelegate::MemberSpendingRowDelegate(MemberSpendingChart *chart, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_chart(chart)
{
}

// Empty when the section does not open members; otherwise a fixed box at the row's right edge,
// centred vertically. The + 1 is needed because QRect's right() is inclusive.
QRect MemberSpendingRowDelegate::openRect(const QRect &row) const
{
    const MemberSpendingChartMetrics &m = MemberSpendingChart::metrics();
    if (!m_chart->opensMembers())
        return {};
    return QRect(row.right() - m.openWidth + 1, row.center().y() - m.openHeight / 2, m.openWidth,
                 m.openHeight);
}

void MemberSpendingRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                      const QModelIndex &index) const
{
    const MemberSpendingChartMetrics &m = MemberSpendingChart::metrics();
    const auto &members = m_chart->summary().members;
    if (index.row() >= members.size())
        return;
    const MemberSpending &member = members.at(index.row());
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setOpacity(index.data(MemberSpendingModel::FocusedRole).toBool() ? 1.0
                                                                              : m.fadedRowOpacity);
    // The bottom rowSpacing pixels stay empty as the gap between rows.
    QRect row = option.rect.adjusted(0, 0, 0, -m.rowSpacing);
    const QRect open = openRect(row);
    QRect main = row;
    // The member's area stops openGap short of the arrow button.
    if (!open.isNull())
        main.setRight(open.left() - m.openGap);
    const bool selected = index.data(MemberSpendingModel::SelectedRole).toBool();
    const QPainterPath shape = Shapes::continuousRoundedRect(QRectF(main), m.rowRadius);
    if (selected)
        painter->fillPath(shape, Palette::tint(PaletteRole::accent, m.selectedTint));
    // Each of the row's two buttons is a clickable surface of its own.
    const MemberSpendingList *list = m_chart->list();
    if (list)
        list->surfaces()->paintTint(*painter, {index.row(), MemberSpendingList::memberPart}, shape);

    const QRect content = main.adjusted(m.rowPadding, 0, -m.rowPadding, 0);
    const QFont nameFont = uiFont(m.rowPixelSize, QFont::Medium);
    QFont amountFont = uiFont(m.rowPixelSize, QFont::DemiBold);
    const QRect nameRect(content.left(), content.top(), m.nameWidth, content.height());
    painter->setFont(nameFont);
    painter->setPen(Palette::primaryText());
    painter->drawText(nameRect, Qt::AlignVCenter | Qt::AlignLeft,
                      QFontMetrics(nameFont).elidedText(member.name, Qt::ElideRight, m.nameWidth));
    const QRect amountRect(content.right() - m.amountWidth + 1, content.top(), m.amountWidth,
                           content.height());
    painter->setFont(amountFont);
    painter->drawText(amountRect, Qt::AlignVCenter | Qt::AlignRight, formatHKD(member.used()));

    // The bar, scaled against the largest member.
    const int barLeft = nameRect.right() + 1 + m.rowGap;
    const int barRight = amountRect.left() - m.rowGap;
    if (barRight > barLeft) {
        const QRectF bar(barLeft, content.center().y() - m.barHeight / 2.0, barRight - barLeft,
                         m.barHeight);
        const QPainterPath track = Shapes::continuousRoundedRect(bar, m.barHeight / 2.0);
        painter->fillPath(track, Palette::tint(PaletteRole::border, 1.0));
        AllowanceAmounts amounts;
        amounts.used = member.approved;
        amounts.waiting = member.waiting;
        // The limit is the largest used amount, so that member's bar is full and the others are
        // scaled to it.
        amounts.limit = m_chart->largest();
        const AllowanceShares shares = AllowanceShares::of(amounts, false);
        painter->save();
        // Clipping to the rounded track gives the plain fills its rounded ends.
        painter->setClipPath(track);
        const QColor color = spendingColor(member.colorIndex);
        // The first share is drawn in full colour and the second, for the waiting amount, right
        // after it at the waiting opacity.
        const qreal approvedWidth = shares.shares[0] * bar.width();
        painter->fillRect(QRectF(bar.left(), bar.top(), approvedWidth, bar.height()), color);
        painter->fillRect(QRectF(bar.left() + approvedWidth, bar.top(),
                                 shares.shares[1] * bar.width(), bar.height()),
                          Palette::withOpacity(color, m.waitingOpacity));
        painter->restore();
    }
    if (!open.isNull()) {
        const PaintedSurfaces::Key openKey{index.row(), MemberSpendingList::openPart};
        if (list)
            list->surfaces()->paintTint(*painter, openKey, QRectF(open), m.openRadius);
        // The arrow takes its colour from how pressed or hovered the open button is now.
        Symbol::paint(painter, QRectF(open).adjusted(8, 9, -8, -9), u"chevron.right"_s,
                      SurfaceTint::arrowColor(list ? list->surfaces()->activeLevel(openKey) : 0.0));
    }
    // The keyboard's place: a ring round the member or round its arrow.
    if (list && list->showsFocus(index.row())) {
        // The ring goes round the arrow only when the keyboard is on the open part of this row.
        const bool onOpen = !open.isNull() && list->isOpenFocused();
        painter->setOpacity(1);
        painter->setPen(QPen(Palette::accent(), 1));
        painter->setBrush(Qt::NoBrush);
        painter->drawPath(onOpen ? Shapes::innerStroke(QRectF(open), m.openRadius, 1)
                                 : Shapes::innerStroke(QRectF(main), m.rowRadius, 1));
    }
    painter->restore();
}

QSize MemberSpendingRowDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    const MemberSpendingChartMetrics &m = MemberSpendingChart::metrics();
    // Every row has the same height, which setSummary also uses to size the list.
    return {300, m.rowHeight + m.rowSpacing};
}

bool MemberSpendingRowDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view,
                                          const QStyleOptionViewItem &option,
                                          const QModelIndex &index)
{
    // Help events other than tooltips are left to the base delegate.
    if (event->type() != QEvent::ToolTip)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const QRect open =
        openRect(option.rect.adjusted(0, 0, 0, -MemberSpendingChart::metrics().rowSpacing));
    const QString name = index.data(Qt::DisplayRole).toString();
    // Over the arrow the tooltip names the member to open; elsewhere it is the row's approved and
    // waiting text. Returning true keeps the base from showing another.
    if (!open.isNull() && open.contains(event->pos()))
        QToolTip::showText(event->globalPos(), u"在报销明细中查看 "_s + name, view);
    else
        QToolTip::showText(event->globalPos(), index.data(Qt::ToolTipRole).toString(), view);
    return true;
}

MemberSpendingList::MemberSpendingList(MemberSpendingChart *chart)
    : PaintedListView(chart)
    , m_chart(chart)
{
    setFrameShape(QFrame::NoFrame);
    // Uniform sizes match the delegate's fixed row height.
    setUniformItemSizes(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAutoFillBackground(false);
    // Both the view and its viewport stay transparent so the section's background shows through.
    viewport()->setAutoFillBackground(false);
    setAccessibleName(u"成员"_s);
}

PaintedListView::Key MemberSpendingList::pressableAt(const QPoint &point) const
{
    const QModelIndex index = indexAt(point);
    if (!index.isValid())
        return {};
    // The open box is tested before the member box; points in the gap between them or in the row
    // spacing give an empty key.
    if (openRect(index).contains(point))
        return {index.row(), openPart};
    if (memberRect(index).contains(point))
        return {index.row(), memberPart};
    return {};
}

QList<int> MemberSpendingList::rowParts(int) const
{
    // The open part comes after the member part, and only when the section opens members.
    if (m_chart->opensMembers())
        return {memberPart, openPart};
    return {memberPart};
}

int MemberSpendingList::accessiblePart(Key key) const
{
    // The open part maps to the second element accessibleParts builds; other parts give -1.
    return key.part == openPart ? 1 : -1;
}

void MemberSpendingList::activate(Key key)
{
    // Keys that are not stops do nothing.
    if (!isStop(key))
        return;
    const QString id = memberIDAt(model()->index(key.row, 0));
    if (key.part == openPart) {
        // Coming back, the keyboard finds the button again, ringed as it
        // was left.
        LedgerFocus::noteOpening(showsFocusRing());
        emit m_chart->openMember(id);
        return;
    }
    // A press on the member area selects it, or clears the selection if it was already selected.
    m_chart->toggleSelection(id);
}

QString MemberSpendingList::memberIDAt(const QModelIndex &index) const
{
    return index.data(MemberSpendingModel::MemberIDRole).toString();
}

// Matches the member area the delegate paints, without the spacing or the open button.
QRect MemberSpendingList::memberRect(const QModelIndex &index) const
{
    const MemberSpendingChartMetrics &m = MemberSpendingChart::metrics();
    QRect row = visualRect(index).adjusted(0, 0, 0, -m.rowSpacing);
    const QRect open = openRect(index);
    if (!open.isNull())
        row.setRight(open.left() - m.openGap);
    return row;
}

QRect MemberSpendingList::openRect(const QModelIndex &index) const
{
    // With any other delegate there is no open box.
    auto *delegate = qobject_cast<MemberSpendingRowDelegate *>(itemDelegate());
    if (!delegate)
        return {};
    return delegate->openRect(
        visualRect(index).adjusted(0, 0, 0, -MemberSpendingChart::metrics().rowSpacing));
}

QList<PaintedRowPart> MemberSpendingList::accessibleParts(const QModelIndex &index) const
{
    QList<PaintedRowPart> parts;
    const auto &members = m_chart->summary().members;
    if (!index.isValid() || index.row() >= members.size())
        return parts;
    const MemberSpending &member = members.at(index.row());
    // The presses keep a guarded pointer and a copy of the ID, so a press after the section is
    // gone does nothing and a later summary cannot change which member is pressed.
    QPointer<MemberSpendingChart> chart(m_chart);
    const QString id = member.id;
    PaintedRowPart select;
    select.role = QAccessible::Button;
    select.name = member.name + u"，"_s + formatHKD(member.used());
    select.description = m_chart->rowTooltip(member);
    select.rect = memberRect(index);
    select.selected = m_chart->selectedID() == id;
    select.press = [chart, id] {
        if (chart)
            chart->toggleSelection(id);
    };
    parts.append(std::move(select));
    if (m_chart->opensMembers()) {
        PaintedRowPart open;
        open.role = QAccessible::Button;
        open.name = u"查看 "_s + member.name + u" 的报销明细"_s;
        open.description = u"在报销明细中查看 "_s + member.name;
        open.rect = openRect(index);
        // The row is the keyboard's stop on the member; Right moves on to
        // this button.
        open.focusable = true;
        open.focused = isKeyboardOn({index.row(), openPart});
        open.press = [chart, id] {
            if (chart)
                emit chart->openMember(id);
        };
        parts.append(std::move(open));
    }
    return parts;
}

void MemberSpendingList::activateAccessibleRow(const QModelIndex &index)
{
    // As a click on the row's member does.
    if (index.isValid())
        activate({index.row(), memberPart});
}

std::optional<QString> MemberSpendingList::memberIDAt(const QPoint &point) const
{
    const QModelIndex index = indexAt(point);
    // Empty space below the last row gives no member.
    return index.isValid() ? std::optional<QString>(memberIDAt(index)) : std::nullopt;
}

void MemberSpendingList::pointerAt(const QPoint &point, bool moved)
{
    // A move hovers the member under the pointer. Rows moved under a
    // pointer at rest hover another member there as if the pointer had come
    // to it; the same one is left as it is, so the hover a new total
    // cleared stays cleared until the pointer moves.
    std::optional<QString> member = memberIDAt(point);
    // An unmoved pointer over the same member returns here, keeping a hover that setSummary
    // cleared.
    if (!moved && member == m_pointerMember)
        return;
    m_pointerMember = std::move(member);
    m_chart->setHoveredID(m_pointerMember);
}

void MemberSpendingList::focusOpenButton(int row, bool shown)
{
    // A tab reason asks for the ring, as it was shown when the button was left; another reason
    // places the focus without it.
    focusSurface({row, openPart}, shown ? Qt::TabFocusReason : Qt::OtherFocusReason);
}

// --- Section ---

const MemberSpendingChartMetrics &MemberSpendingChart::metrics()
{
    // Built once on the first call and shared by every chart and its parts.
    static const MemberSpendingChartMetrics m;
    return m;
}

// setSummary at the end needs the link, stack, donut, model and list built first; the summary
// already held gives the same total, so it does not clear the hover or selection.
MemberSpendingChart::MemberSpendingChart(SpendingSummary summary, bool opensMembers,
                                         QWidget *parent)
    : QWidget(parent)
    , m_summary(std::move(summary))
    , m_opensMembers(opensMembers)
{
    const MemberSpendingChartMetrics &m = metrics();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(m.spacing);
    auto *header = new QHBoxLayout;
    header->addWidget(new SectionHeading(u"成员报销占比"_s, this));
    header->addStretch();
    m_showAll = new TextLink(u"显示全部"_s, this);
    m_showAll->setAccessibleName(u"显示全部"_s);
    connect(m_showAll, &QAbstractButton::clicked, this, &MemberSpendingChart::showAll);
    header->addWidget(m_showAll);
    layout->addLayout(header);

    auto *stackHost = new QWidget(this);
    m_stack = new QStackedLayout(stackHost);
    m_empty = new QWidget(stackHost);
    auto *emptyRow = new QHBoxLayout(m_empty);
    emptyRow->setContentsMargins(0, 0, 0, 0);
    emptyRow->setSpacing(m.emptySpacing);
    emptyRow->addStretch();
    emptyRow->addWidget(new EmptyRing(m_empty));
    auto *explanation = new PaletteLabel(u"成员提交报销后，这里会显示每个人已使用的金额。"_s,
                                         roleColor(PaletteRole::secondaryText),
                                         uiFont(textStyles().body), TextWrap::wrap, m_empty);
    emptyRow->addWidget(explanation, 0, Qt::AlignVCenter);
    emptyRow->addStretch();
    m_stack->addWidget(m_empty);

    m_content = new QWidget(stackHost);
    auto *contentRow = new QHBoxLayout(m_content);
    contentRow->setContentsMargins(0, 0, 0, 0);
    contentRow->setSpacing(m.contentSpacing);
    // The donut and the list are made with the section as parent, as their constructors take it,
    // then moved into the content container the stack shows.
    m_donut = new SpendingDonut(this);
    m_donut->setParent(m_content);
    contentRow->addWidget(m_donut, 0, Qt::AlignTop);
    m_model = new MemberSpendingModel(this);
    m_list = new MemberSpendingList(this);
    m_list->setParent(m_content);
    m_list->setModel(m_model);
    m_list->setItemDelegate(new MemberSpendingRowDelegate(this, m_list));
    contentRow->addWidget(m_list, 1, Qt::AlignTop);
    m_stack->addWidget(m_content);
    layout->addWidget(stackHost);
    setSummary(m_summary);
}

void MemberSpendingChart::showEvent(QShowEvent *event)
{
    // Called after the base, so isVisible is already true when takeReturnFocus checks it.
    QWidget::showEvent(event);
    takeReturnFocus();
}

// Moves the keyboard to the open button of the first member with a pending return, with the ring
// if it showed when the button was left. It runs on show and on each new summary, as either can be
// the first moment the row exists.
void MemberSpendingChart::takeReturnFocus()
{
    if (!m_opensMembers || !isVisible())
        return;
    for (qsizetype row = 0; row < m_summary.members.size(); ++row) {
        if (const auto back = LedgerFocus::pendingReturn(m_summary.members.at(row).id)) {
            m_list->focusOpenButton(int(row), back->focusShown);
            return;
        }
    }
}

void MemberSpendingChart::setSummary(SpendingSummary summary)
{
    // Only a new total clears state: the hover always, and the selection only if its member has
    // gone and it is not the others bucket.
    const bool totalChanged = summary.total != m_summary.total;
    m_summary = std::move(summary);
    if (totalChanged) {
        m_hoveredID.reset();
        if (m_selectedID && *m_selectedID != othersMemberID &&
            std::none_of(m_summary.members.cbegin(), m_summary.members.cend(),
                         [this](const MemberSpending &s) { return s.id == *m_selectedID; }))
            m_selectedID.reset();
    }
    const MemberSpendingChartMetrics &m = metrics();
    m_model->reload();
    const bool any = !m_summary.members.isEmpty();
    m_stack->setCurrentWidget(any ? m_content : m_empty);
    ScrollablePage::styleScrollBar(m_list->verticalScrollBar());
    // From alwaysShowScrollBarFrom members on, the scroll bar always shows, so the rows do not
    // move sideways when it appears.
    m_list->setVerticalScrollBarPolicy(m_summary.members.size() >= m.alwaysShowScrollBarFrom
                                           ? Qt::ScrollBarAlwaysOn
                                           : Qt::ScrollBarAsNeeded);
    const int rows = int(m_summary.members.size());
    // The list is sized to its rows, up to a maximum; for example 3 rows of 40 plus 8 spacing give
    // 144. No members give 0, while the empty ring is shown.
    m_list->setFixedHeight(std::min(m.listMaximumHeight, rows * (m.rowHeight + m.rowSpacing)));
    focusChanged();
    takeReturnFocus();
}

std::optional<QString> MemberSpendingChart::focus() const
{
    // A hover wins over the selection; when the hover ends, the selection shows again.
    return m_hoveredID ? m_hoveredID : m_selectedID;
}

bool MemberSpendingChart::isHighlighted(const QString &memberID) const
{
    const auto current = focus();
    if (!current)
        return true;
    // Focusing the others bucket highlights the members whose colorIndex tests false; an ID not in
    // the summary stays highlighted.
    if (*current == othersMemberID) {
        for (const MemberSpending &member : m_summary.members) {
            if (member.id == memberID)
                return !member.colorIndex;
        }
        return true;
    }
    return *current == memberID;
}

std::pair<QString, Decimal> MemberSpendingChart::centerContent() const
{
    return centerContentFor(focus());
}

std::pair<QString, Decimal>
MemberSpendingChart::centerContentFor(const std::optional<QString> &current) const
{
    // For the others bucket, counts and sums the members whose colorIndex tests false; two of them
    // with 100 and 50 used give a count of 2 and 150.
    if (current && *current == othersMemberID) {
        int count = 0;
        Decimal sum;
        for (const MemberSpending &member : m_summary.members) {
            if (!member.colorIndex) {
                ++count;
                sum += member.used();
            }
        }
        return {u"其他 "_s + QString::number(count) + u" 人"_s, sum};
    }
    if (current) {
        for (const MemberSpending &member : m_summary.members) {
            if (member.id == *current)
                return {member.name, member.used()};
        }
    }
    // With no focus, or an ID no longer in the summary, the centre shows the total.
    return {u"已使用"_s, m_summary.total};
}

Decimal MemberSpendingChart::largest() const
{
    // With no members the bar limit is 1, not zero.
    if (m_summary.members.isEmpty())
        return Decimal(1);
    Decimal most = m_summary.members.first().used();
    for (const MemberSpending &member : m_summary.members)
        most = std::max(most, member.used());
    return most;
}

void MemberSpendingChart::setHoveredID(std::optional<QString> id)
{
    // The same ID again is ignored, so moves over the same sector do not repaint.
    if (id == m_hoveredID)
        return;
    m_hoveredID = std::move(id);
    focusChanged();
}

void MemberSpendingChart::setSelectedAngle(std::optional<double> value)
{
    // The angle is recorded first; without a value the selection and the views stay as they are.
    m_selectedAngle = value;
    if (!value)
        return;
    // A negative value clears the selection; any other value selects the member whose slice holds
    // it.
    if (*value < 0)
        m_selectedID.reset();
    else
        m_selectedID = sliceMemberID(value, m_summary.members);
    focusChanged();
}

void MemberSpendingChart::toggleSelection(const QString &memberID)
{
    // Choosing the selected member again clears it; the angle is dropped either way, since the
    // choice did not come from the donut.
    if (m_selectedID == memberID)
        m_selectedID.reset();
    else
        m_selectedID = memberID;
    m_selectedAngle.reset();
    focusChanged();
}

void MemberSpendingChart::showAll()
{
    // Only the selection is cleared; a hover, if any, still shows.
    m_selectedID.reset();
    m_selectedAngle.reset();
    focusChanged();
}

QString MemberSpendingChart::rowTooltip(const MemberSpending &member) const
{
    QString text = member.name + u"：已通过 "_s + formatHKD(member.approved);
    // The waiting part is added only when it is above zero.
    if (member.waiting > Decimal(0))
        text += u"，审核中/待补件 "_s + formatHKD(member.waiting);
    return text;
}

QString MemberSpendingChart::sliceName(const SpendingSlice &slice) const
{
    // The others bucket gets a fixed label; an ID not in the summary gives an empty name.
    if (slice.memberID == othersMemberID)
        return u"其他成员"_s;
    for (const MemberSpending &member : m_summary.members)
        if (member.id == slice.memberID)
            return member.name;
    return {};
}

QString MemberSpendingChart::sliceValue(const SpendingSlice &slice)
{
    // The label depends on whether the slice is the waiting or the approved part.
    return (slice.isWaiting ? u"审核中/待补件 "_s : u"已通过 "_s) + formatHKD(slice.amount);
}

void MemberSpendingChart::focusChanged()
{
    // The link shows only while a member is selected, as it only clears the selection.
    m_showAll->setVisible(m_selectedID.has_value());
    // Starts the donut's motion, or does nothing if the focus shown is unchanged; both views are
    // repainted either way, since row fading and selection follow the focus.
    m_donut->followFocus();
    m_donut->update();
    m_list->viewport()->update();
    // Accessible texts of the sectors follow the focus through the donut's
    // description.
    const auto [name, amount] = centerContent();
    m_donut->setAccessibleDescription(name + u' ' + formatHKD(amount));
}

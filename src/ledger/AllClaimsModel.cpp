/*
 * Turns a ledger index and a list of shown positions into list rows, and paints each row. setRows
 * resets the model and keeps a pointer to the index. It also precomputes each budget's group name
 * and a budget name with the group prefix stripped, plus the store's profiles by account. data
 * then answers every role from those caches and the index entry. The delegate reads only roles and
 * lays out a row through RowGeometry, which also tells helpEvent where the warning triangle sits,
 * so the tooltip area matches the painted spot.
 */
#include "ledger/AllClaimsModel.h"

#include "ledger/LedgerWidgets.h"
#include "model/ClaimRules.h"
#include "model/Formatters.h"
#include "model/PeopleRules.h"
#include "store/WorkspaceStore.h"
#include "ui/Palette.h"
#include "ui/PaletteLabel.h"
#include "ui/RowPainting.h"
#include "ui/Shapes.h"
#include "ui/StatusTile.h"
#include "ui/Symbol.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

using namespace Qt::StringLiterals;

AllClaimsModel::AllClaimsModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void AllClaimsModel::setRows(const WorkspaceStore &store, const LedgerClaimIndex &index,
                             QList<int> shown)
{
    // The model is reset before m_index and m_shown change, so views drop every cached index. Rows
    // are swapped wholesale, never inserted or removed one by one.
    beginResetModel();
    // Only the address is kept: the caller's index must stay alive and unchanged while these rows
    // are shown, because data() reads entries through it.
    m_index = &index;
    m_shown = std::move(shown);
    m_budgetNames.clear();
    // Maps each budget to the first group that lists it; the contains check makes later groups
    // listing the same budget lose.
    QHash<QUuid, QString> groupOf;
    for (const BudgetGroup &group : store.groups()) {
        for (const QUuid &id : group.budgetIDs) {
            if (!groupOf.contains(id))
                groupOf.insert(id, group.name);
        }
    }
    for (const Budget &budget : store.budgets()) {
        // If a budget id appears twice in the store, its first name wins.
        if (m_budgetNames.contains(budget.id))
            continue;
        BudgetNames names;
        names.budget = budget.name;
        const auto group = groupOf.constFind(budget.id);
        if (group != groupOf.cend()) {
            names.group = *group;
            // Example: group "Travel" with budget "Travel · Flights" gives group "Travel" and
            // budget "Flights". A budget name without that exact prefix stays whole.
            const QString prefix = *group + u" · "_s;
            if (names.budget.startsWith(prefix))
                names.budget = names.budget.mid(prefix.size());
        }
        m_budgetNames.insert(budget.id, names);
    }
    m_profiles = store.profilesByAccount();
    endResetModel();
}

int AllClaimsModel::rowCount(const QModelIndex &parent) const
{
    // As in any flat list, a valid parent has no children. Before the first setRows there is no
    // index, so there are zero rows.
    return parent.isValid() || !m_index ? 0 : int(m_shown.size());
}

QVariant AllClaimsModel::data(const QModelIndex &index, int role) const
{
    // Before any setRows, or for a row past the shown positions, an empty QVariant is returned.
    if (!m_index || !index.isValid() || index.row() >= m_shown.size())
        return {};
    // The row number picks a position from m_shown, and that position picks the entry in the
    // index.
    const LedgerClaimEntry &entry = m_index->entries().at(m_shown.at(index.row()));
    const Claim &claim = *entry.claim;
    switch (role) {
    case ClaimIDRole:
        return claim.id;
    case Qt::AccessibleTextRole:
    case Qt::DisplayRole:
        // With the payee shown the text reads "name category amount". Without the payee it starts
        // at the category.
        return (m_showsPayee ? fullName(claim.payee) + u' ' : QString()) + resolvedCategory(claim) +
               u' ' + formatHKD(entry.effective);
    case Qt::AccessibleDescriptionRole: {
        // What the row shows beside its name: the status its tile stands
        // for, the group and the budget, and why it is marked capped.
        QStringList parts;
        // The status label is added only when the tile, not the avatar, is painted, so it
        // describes what is actually drawn.
        if (!m_showsPayee)
            parts << claimTileContent(claim.status, isCapped(claim)).label;
        const BudgetNames names = m_budgetNames.value(claim.budgetID);
        if (!names.group.isEmpty())
            parts << names.group;
        parts << names.budget;
        // When the payee is shown, the triangle is painted, so its reason is added through
        // WarningRole.
        if (m_showsPayee)
            parts << data(index, WarningRole).toString();
        // Drops empty parts, such as a missing group or an empty warning, so the join has no
        // doubled separators.
        parts.removeAll(QString());
        return parts.join(u"，"_s);
    }
    case PayeeNameRole:
        return fullName(claim.payee);
    case CategoryRole:
        return resolvedCategory(claim);
    case GroupNameRole:
        return m_budgetNames.value(claim.budgetID).group;
    case BudgetNameRole:
        return m_budgetNames.value(claim.budgetID).budget;
    case AmountTextRole:
        return formatHKD(entry.effective);
    case StatusRole:
        return int(claim.status);
    case CappedRole:
        return isCapped(claim);
    case WarningRole:
        if (!isCapped(claim))
            return QString();
        // An effective amount below the claim's HKD amount means the claim was cut to the personal
        // allowance. An effective amount that is not lower means it was capped for exceeding the
        // budget total when submitted.
        return entry.effective < claim.hkdAmount() ? u"超出个人额度，按额度核定"_s
                                                   : u"提交时超出预算总额"_s;
    case ProfileRole:
        // Falls back to the claim's own payee record when the store has no profile for that
        // account.
        return QVariant::fromValue(m_profiles.value(claim.payee.accountID, claim.payee));
    case IsLastRole:
        // Lets the delegate skip the divider under the final row.
        return index.row() == m_shown.size() - 1;
    default:
        return {};
    }
}

// --- Delegate ---

const AllClaimsRowMetrics &AllClaimsRowDelegate::metrics()
{
    // A function-local static is built once, on first call; every row and RowGeometry share it.
    static const AllClaimsRowMetrics m;
    return m;
}

namespace {

// Where the parts of a row lie, leading to trailing.
struct RowGeometry {
    QRect picture;
    QRect text;
    QRect warning;
    QRect amount;
    QRect chevron;

    explicit RowGeometry(const QRect &row)
    {
        const AllClaimsRowMetrics &m = AllClaimsRowDelegate::metrics();
        const int midY = row.center().y();
        int x = row.left() + m.horizontalPadding;
        picture = QRect(x, midY - m.pictureSize / 2, m.pictureSize, m.pictureSize);
        x += m.pictureSize + m.spacing;
        int right = row.right() - m.horizontalPadding;
        chevron =
            QRect(right - m.chevronSize, midY - m.chevronSize / 2, m.chevronSize, m.chevronSize);
        right = chevron.left() - m.spacing;
        amount = QRect(right - m.amountWidth, row.top(), m.amountWidth, row.height());
        right = amount.left() - m.spacing;
        warning =
            QRect(right - m.warningSize, midY - m.warningSize / 2, m.warningSize, m.warningSize);
        // The width is clamped at zero so a narrow row never gives a negative width. The warning
        // slot is reserved even when no triangle is painted.
        text = QRect(x, row.top(), std::max(0, warning.left() - m.spacing - x), row.height());
    }
};

// A budget or group name after its symbol; returns the x after it.
int paintNameLabel(QPainter &painter, int x, int baselineY, int maxRight, const QString &symbol,
                   const QString &name, const QColor &color, const QFont &font)
{
    const AllClaimsRowMetrics &m = AllClaimsRowDelegate::metrics();
    const QFontMetrics metrics(font);
    // The symbol is a square as tall as the font ascent, sitting on the baseline.
    const int side = metrics.ascent();
    Symbol::paint(&painter, QRectF(x, baselineY - side, side, side), symbol, color);
    x += side + m.labelSymbolSpacing;
    painter.setFont(font);
    painter.setPen(color);
    // The name is elided to the space left before maxRight. That space is zero if x has already
    // passed it.
    const QString shown = metrics.elidedText(name, Qt::ElideRight, std::max(0, maxRight - x));
    painter.drawText(QPoint(x, baselineY), shown);
    // Returns the advance of the elided text, so the next label can start right after it.
    return x + metrics.horizontalAdvance(shown);
}

} // namespace

QRect AllClaimsRowDelegate::warningRect(const QRect &row)
{
    // Uses the same geometry as paint, so the tooltip hit area is exactly the painted triangle.
    return RowGeometry(row).warning;
}

void AllClaimsRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                 const QModelIndex &index) const
{
    const AllClaimsRowMetrics &m = metrics();
    const auto *model = qobject_cast<const AllClaimsModel *>(index.model());
    // If the index's model is not an AllClaimsModel, the cast gives null and the payee layout is
    // used.
    const bool showsPayee = model ? model->showsPayee() : true;
    // save and restore bracket every font, pen and hint change, so the view's painter is unchanged
    // for the next item.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect row = option.rect;
    paintLedgerRowTint(*painter, option, index, m.cornerRadius);
    paintLedgerRowFocus(*painter, option, index, m.cornerRadius);
    const RowGeometry g(row);
    // The device pixel ratio is passed so cached pictures match the screen density. It is 1 when
    // the painter has no device.
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    if (showsPayee) {
        painter->drawPixmap(g.picture.topLeft(),
                            RowPictures::shared().avatar(
                                index.data(AllClaimsModel::ProfileRole).value<PayeeProfile>(),
                                m.pictureSize, ratio, option.widget));
    } else {
        painter->drawPixmap(g.picture.topLeft(),
                            RowPictures::shared().claimTile(
                                ClaimStatus(index.data(AllClaimsModel::StatusRole).toInt()),
                                index.data(AllClaimsModel::CappedRole).toBool(), m.pictureSize,
                                ratio));
    }

    // First line: name and category; second: group and budget.
    const QFont nameFont = uiFont(m.namePixelSize, QFont::DemiBold);
    const QFont categoryFont =
        uiFont(m.namePixelSize, showsPayee ? QFont::Normal : QFont::DemiBold);
    const QFont smallFont = uiFont(m.smallPixelSize);
    const QFontMetrics nameMetrics(nameFont);
    const QFontMetrics smallMetrics(smallFont);
    // Both lines are centred as one block: the top is the text rect's centre minus half the block
    // height.
    const int blockHeight = nameMetrics.height() + m.lineSpacing + smallMetrics.height();
    const int top = g.text.center().y() - blockHeight / 2;
    const int firstBaseline = top + nameMetrics.ascent();
    int x = g.text.left();
    const int right = g.text.right();
    if (showsPayee) {
        const QString name = nameMetrics.elidedText(
            index.data(AllClaimsModel::PayeeNameRole).toString(), Qt::ElideRight, g.text.width());
        painter->setFont(nameFont);
        painter->setPen(Palette::primaryText());
        painter->drawText(QPoint(x, firstBaseline), name);
        // A 6 px gap follows a non-empty name; an empty name adds no gap.
        x += nameMetrics.horizontalAdvance(name) + (name.isEmpty() ? 0 : 6);
    }
    const QFontMetrics categoryMetrics(categoryFont);
    painter->setFont(categoryFont);
    painter->setPen(Palette::accent());
    painter->drawText(
        QPoint(x, firstBaseline),
        categoryMetrics.elidedText(index.data(AllClaimsModel::CategoryRole).toString(),
                                   Qt::ElideRight, std::max(0, right - x)));
    const int secondBaseline = top + nameMetrics.height() + m.lineSpacing + smallMetrics.ascent();
    x = g.text.left();
    const QString group = index.data(AllClaimsModel::GroupNameRole).toString();
    if (!group.isEmpty()) {
        x = paintNameLabel(*painter, x, secondBaseline, right, u"link"_s, group,
                           Palette::groupTint(), smallFont) +
            8;
    }
    paintNameLabel(*painter, x, secondBaseline, right, u"wallet.bifold"_s,
                   index.data(AllClaimsModel::BudgetNameRole).toString(), Palette::accent(),
                   smallFont);

    // The triangle is painted under the same payee-and-capped condition that helpEvent uses for
    // the tooltip.
    if (showsPayee && index.data(AllClaimsModel::CappedRole).toBool())
        Symbol::paint(painter, g.warning, u"exclamationmark.triangle"_s, Palette::systemOrange());

    painter->setFont(uiFont(m.amountPixelSize, QFont::Bold));
    painter->setPen(Palette::primaryText());
    painter->drawText(g.amount, Qt::AlignVCenter | Qt::AlignRight,
                      index.data(AllClaimsModel::AmountTextRole).toString());
    Symbol::paint(painter, g.chevron, u"chevron.right"_s, Palette::secondaryText());

    if (!index.data(AllClaimsModel::IsLastRole).toBool()) {
        const int inset = showsPayee ? m.dividerInsetWithPayee : m.dividerInset;
        painter->setPen(QPen(Palette::border(), 1));
        // The 0.5 offset centres the 1 px line on a single pixel row under antialiasing.
        painter->drawLine(QPointF(row.left() + inset, row.bottom() + 0.5),
                          QPointF(row.right(), row.bottom() + 0.5));
    }
    painter->restore();
}

QSize AllClaimsRowDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    // The width is only a nominal hint; the height is fixed by the metrics for every row.
    return {400, metrics().rowHeight};
}

bool AllClaimsRowDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view,
                                     const QStyleOptionViewItem &option, const QModelIndex &index)
{
    const auto *model = qobject_cast<const AllClaimsModel *>(index.model());
    const QString warning = index.data(AllClaimsModel::WarningRole).toString();
    // A tooltip is shown only for tooltip events in payee mode, with a non-empty warning, and with
    // the pointer inside the triangle.
    if (event->type() == QEvent::ToolTip && model && model->showsPayee() && !warning.isEmpty() &&
        warningRect(option.rect).contains(event->pos())) {
        QToolTip::showText(event->globalPos(), warning, view);
        return true;
    }
    // Every other help event hides any tooltip and still reports it handled, so the base delegate
    // never shows its own tooltip for these rows.
    QToolTip::hideText();
    return true;
}

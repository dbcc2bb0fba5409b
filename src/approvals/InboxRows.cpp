/*
 * Builds, models and paints the rows of the inbox lists. InboxRowBuilder turns a claim into an
 * InboxRow, caching budget and group texts per budget. InboxRowModel holds either ready rows, or
 * ClaimPicks with a maker that builds each row on first read, and overlays the per-row selecting,
 * checked and selected state on every read. InboxRowDelegate reads RowRole, lays out three text
 * lines beside an avatar, and caches fitted texts and whole-row pictures in storage kept for the
 * application. InboxRowView animates the check boxes in and out, turns activations into
 * rowActivated, and describes rows and their parts to accessibility.
 */
#include "approvals/InboxRows.h"

#include "approvals/InboxWidgets.h"
#include "claims/ClaimAmount.h"
#include "claims/ClaimStatusBadge.h"
#include "model/ClaimRules.h"
#include "model/Formatters.h"
#include "model/PeopleRules.h"
#include "store/WorkspaceStore.h"
#include "ui/EditorHeader.h"
#include "ui/Headings.h"
#include "ui/KeptForApplication.h"
#include "ui/MemberAvatar.h"
#include "ui/PaintedButton.h"
#include "ui/PaintedSurfaces.h"
#include "ui/Palette.h"
#include "ui/PaletteLabel.h"
#include "ui/Shapes.h"
#include "ui/Symbol.h"

#include <QAccessible>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

#include <cmath>
#include <utility>

namespace {
QFont nameFont()
{
    // The three fonts' heights together set rowHeight and the text block in layout, so changing a
    // pixel size changes the row height too.
    return uiFont(InboxRowDelegate::metrics().namePixelSize, QFont::DemiBold);
}
QFont calloutFont()
{
    return uiFont(InboxRowDelegate::metrics().calloutPixelSize);
}
QFont captionFont()
{
    return uiFont(InboxRowDelegate::metrics().captionPixelSize);
}

// A pixel more than a text's advance, which elision would otherwise round away.
qreal roomFor(const QFontMetricsF &metrics, const QString &text)
{
    // Empty text takes no room at all. Example: an advance of 37.2 gives 39.
    return text.isEmpty() ? 0 : std::ceil(metrics.horizontalAdvance(text)) + 1;
}

// A budget or group name, already fitted, after its symbol.
void paintBudgetName(QPainter &painter, QPointF origin, qreal width, qreal lineHeight,
                     const QString &shown, HeadingTitleStyle style)
{
    const InboxRowMetrics &m = InboxRowDelegate::metrics();
    const BudgetLabelMetrics &label = BudgetNameLabel::metrics();
    // headingTitleColor returns a callable, which is invoked here for the current colour.
    const QColor color = headingTitleColor(style)();
    // The symbol is a square of this extent, centred vertically in the line.
    const int extent = symbolExtent(m.budgetLabelPixelSize * label.symbolScale);
    Symbol::paint(&painter,
                  QRectF(origin.x(), origin.y() + (lineHeight - extent) / 2, extent, extent),
                  headingTitleSymbol(style), color);
    painter.setFont(uiFont(m.budgetLabelPixelSize, QFont::Medium));
    painter.setPen(color);
    // The text starts after the symbol and the label spacing. Its width is clamped to zero when
    // the room is narrower than the symbol.
    painter.drawText(QRectF(origin.x() + extent + label.spacing, origin.y(),
                            std::max<qreal>(0, width - extent - label.spacing), lineHeight),
                     Qt::AlignLeft | Qt::AlignVCenter, shown);
}
} // namespace

QString InboxRow::toggleName() const
{
    return (checked ? QStringLiteral("取消选择 ") : QStringLiteral("选择 ")) + category;
}

QString InboxRow::toggleValue() const
{
    return checked ? QStringLiteral("已勾选") : QStringLiteral("未勾选");
}

QString InboxRow::accessibleName() const
{
    // What the row shows, line by line: the name with the hint, the badge
    // and the amount; the category; the group and budget labels and the date.
    QStringList parts{name};
    // The parts follow the row's visual order, so a screen reader reads them as they appear.
    if (flagged)
        parts.append(QStringLiteral("有提示"));
    if (badge)
        parts.append(claimStatusLook(*badge).title);
    parts.append(amountText);
    parts.append(category);
    if (groupName)
        parts.append(*groupName);
    parts.append(budgetName);
    if (!dateText.isEmpty())
        parts.append(dateText);
    return parts.join(QStringLiteral("，"));
}

InboxRow InboxRow::withTexts() const
{
    InboxRow row = *this;
    // The amount text is formatted only when empty, so a text supplied by the builder's caller
    // wins.
    if (row.amountText.isEmpty())
        row.amountText = formatHKD(amount);
    // Any date text or help already set is kept as given. Otherwise the review time is preferred
    // over the submission time. Example: a claim with both times shows its review date.
    if (!dateText.isEmpty() || !dateHelp.isEmpty())
        return row;
    if (reviewed) {
        row.dateText = QStringLiteral("审核于 ") + formatDate(*reviewed);
        row.dateHelp = QStringLiteral("审核时间：") + formatDateTime(*reviewed);
    } else if (submitted) {
        row.dateText = QStringLiteral("提交于 ") + formatDate(*submitted);
        row.dateHelp = QStringLiteral("最近一次提交：") + formatDateTime(*submitted);
    }
    return row;
}

namespace {
// The store's people by account, kept while its members and the user's own
// profile stay the same: every list built anew (a page switch) makes a row
// builder, which needs them for the few rows it is asked for.
const QHash<QUuid, PayeeProfile> &keptProfilesByAccount(const WorkspaceStore &store)
{
    struct KeptInboxProfiles {
        QList<PayeeProfile> members;
        PayeeProfile profile;
        QHash<QUuid, PayeeProfile> byAccount;
        bool made = false;
    };
    // keptForApplication returns the kept struct used across builders, so a new builder reuses the
    // hash instead of building it again.
    KeptInboxProfiles &kept = keptForApplication<KeptInboxProfiles, KeptInboxProfiles>();
    // The hash is rebuilt when the members list is no longer shared with the store's (the store
    // replaced it) or the user's profile differs.
    if (!kept.made || !kept.members.isSharedWith(store.members()) ||
        !(kept.profile == store.profile()))
        kept = {store.members(), store.profile(), store.profilesByAccount(), true};
    return kept.byAccount;
}
} // namespace

InboxRowBuilder::InboxRowBuilder(const WorkspaceStore &store)
    : m_store(store)
    , m_profiles(keptProfilesByAccount(store))
{
}

InboxRow InboxRowBuilder::row(const QUuid &id, const Claim &claim, bool flagged,
                              const InboxRowTexts &texts)
{
    InboxRow row;
    row.id = id;
    row.claimID = claim.id;
    // When no profile is known for the payee's account, the claim's own payee is used for the
    // avatar.
    row.avatarProfile = m_profiles.value(claim.payee.accountID, claim.payee);
    row.name = fullName(claim.payee);
    row.category = resolvedCategory(claim);
    row.flagged = flagged;
    row.badge = texts.badge;
    // Texts given by the caller win. groupName is taken as given, possibly nullopt, even if the
    // budget belongs to a group.
    if (texts.budgetName) {
        row.budgetName = *texts.budgetName;
        row.groupName = texts.groupName;
    } else {
        // m_budgets lives as long as the builder, so many rows of one budget look the budget up
        // only once.
        auto found = m_budgets.constFind(claim.budgetID);
        if (found == m_budgets.cend()) {
            BudgetTexts t;
            const std::optional<BudgetGroup> group = m_store.groupContainingBudget(claim.budgetID);
            if (group)
                t.groupName = group->name;
            const Budget *budget = nullptr;
            // Live budgets are searched before deleted ones, and the first match wins, so a claim
            // of a deleted budget still gets its short name.
            for (const QList<Budget> *list : {&m_store.budgets(), &m_store.deletedBudgets()}) {
                for (const Budget &b : *list) {
                    if (b.id == claim.budgetID) {
                        budget = &b;
                        break;
                    }
                }
                if (budget)
                    break;
            }
            // When neither list holds the budget, the store's budgetName supplies the text.
            if (!budget)
                t.budgetName = m_store.budgetName(claim.budgetID);
            else
                t.budgetName = EditorHeader::budgetShortName(*budget, group);
            found = m_budgets.insert(claim.budgetID, t);
        }
        row.budgetName = found->budgetName;
        row.groupName = found->groupName;
    }
    // If either date override is present, both are used and a missing one becomes an empty string.
    // Otherwise only the submission time is set, and withTexts derives the texts later.
    if (texts.dateText || texts.dateHelp) {
        row.dateText = texts.dateText.value_or(QString());
        row.dateHelp = texts.dateHelp.value_or(QString());
    } else {
        row.submitted = lastSubmittedAt(claim);
    }
    // The amount is stored as a number; its text is formatted in withTexts when the row is read.
    row.amount = effectiveHKDAmount(claim);
    return row;
}

InboxRowModel::InboxRowModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void InboxRowModel::setRows(QList<InboxRow> rows)
{
    beginResetModel();
    m_made = std::move(rows);
    // Ready rows replace any picks and maker, so rowAt reads m_made from now on.
    m_claims = {};
    m_make = {};
    reset();
    // m_ids and m_claimIDs run parallel to the rows. rowOf and rowCount read m_ids.
    m_ids.reserve(m_made.size());
    m_claimIDs.reserve(m_made.size());
    for (const InboxRow &row : std::as_const(m_made)) {
        m_ids.append(row.id);
        m_claimIDs.append(row.claimID);
    }
    endResetModel();
}

void InboxRowModel::setClaims(ClaimPicks claims, InboxRowMaker make)
{
    beginResetModel();
    m_made.clear();
    // Lazy mode: the picks are kept and rows are made only when first read through rowAt.
    m_claims = std::move(claims);
    m_make = std::move(make);
    reset();
    m_ids.reserve(m_claims.size());
    for (const Claim &claim : std::as_const(m_claims))
        m_ids.append(claim.id);
    // In lazy mode each row's id is its claim's id, so both lists are equal.
    m_claimIDs = m_ids;
    endResetModel();
}

void InboxRowModel::reset()
{
    // reset keeps m_selecting, m_checked and m_selected, so selection survives a new list and
    // applies to the rows carrying those ids.
    m_lazy.clear();
    m_all.clear();
    m_allValid = false;
    m_ids.clear();
    m_claimIDs.clear();
    m_rowOf.clear();
    // The lookup counter restarts, so a new list again begins with linear scans in rowOf.
    m_lookups = 0;
}

InboxRow InboxRowModel::rowAt(int index) const
{
    InboxRow row;
    // A non-empty maker means lazy mode.
    if (m_make) {
        auto found = m_lazy.constFind(index);
        if (found == m_lazy.cend()) {
            // Each index is made once and kept in m_lazy until the next reset. The id is
            // overwritten with the claim id whatever the maker set.
            InboxRow made = m_make(m_claims.at(index));
            made.id = m_claims.at(index).id;
            found = m_lazy.insert(index, std::move(made));
        }
        row = *found;
    } else {
        row = m_made.at(index);
    }
    // The view state is applied on every read rather than stored in the rows, so setState never
    // rebuilds a row. last lets the delegate skip the final divider.
    row.last = index == m_ids.size() - 1;
    row.selecting = m_selecting;
    row.checked = m_checked.contains(row.id);
    row.selected = m_selected && *m_selected == row.id;
    return row;
}

const QList<InboxRow> &InboxRowModel::rows() const
{
    // m_all is rebuilt only when invalid. setState invalidates it because the copies carry view
    // state, and building it makes every lazy row.
    if (!m_allValid) {
        m_all.clear();
        m_all.reserve(m_ids.size());
        for (int i = 0; i < int(m_ids.size()); ++i)
            m_all.append(rowAt(i));
        m_allValid = true;
    }
    return m_all;
}

int InboxRowModel::rowOf(const QUuid &id) const
{
    // A new list is looked up in a few times (the shown claim, the
    // keyboard's row), mostly near its top: reading the ids is quicker than
    // indexing every row of a long queue. Many lookups index them.
    if (m_rowOf.isEmpty() && ++m_lookups <= rowLookupsBeforeIndex) {
        const qsizetype at = m_ids.indexOf(id);
        // An unknown id gives -1.
        return at < 0 ? -1 : int(at);
    }
    if (m_rowOf.isEmpty()) {
        m_rowOf.reserve(m_ids.size());
        for (qsizetype i = 0; i < m_ids.size(); ++i)
            m_rowOf.insert(m_ids.at(i), int(i));
    }
    return m_rowOf.value(id, -1);
}

void InboxRowModel::setState(bool selecting, const QSet<QUuid> &checked,
                             const std::optional<QUuid> &selected)
{
    int first = -1;
    int last = -1;
    const auto touch = [&](int row) {
        if (row < 0)
            return;
        first = first < 0 ? row : std::min(first, row);
        last = std::max(last, row);
    };
    // Switching selection mode changes every row, so the whole range is touched. Otherwise only
    // rows whose check or selection changed are touched.
    if (selecting != m_selecting && !m_ids.isEmpty()) {
        touch(0);
        touch(int(m_ids.size()) - 1);
    } else {
        // Ids checked now and ids unchecked now are both touched. An id not in the list gives -1,
        // which touch ignores.
        for (const QUuid &id : checked) {
            if (!m_checked.contains(id))
                touch(rowOf(id));
        }
        for (const QUuid &id : std::as_const(m_checked)) {
            if (!checked.contains(id))
                touch(rowOf(id));
        }
        if (selected != m_selected) {
            if (m_selected)
                touch(rowOf(*m_selected));
            if (selected)
                touch(rowOf(*selected));
        }
    }
    // The new state is stored before the signal is emitted, so handlers read the new mode.
    const bool switched = selecting != m_selecting;
    m_selecting = selecting;
    m_checked = checked;
    m_selected = selected;
    if (switched)
        emit selectingChanged(selecting);
    // A single dataChanged spans first to last and may include unchanged rows between them.
    // Example: changes at rows 2 and 7 give the range 2 to 7.
    if (first >= 0) {
        m_allValid = false;
        emit dataChanged(index(first), index(last));
    }
}

int InboxRowModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_ids.size());
}

QVariant InboxRowModel::data(const QModelIndex &index, int role) const
{
    // An invalid index, or one with a parent, returns an empty variant.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    // IDRole is answered from m_ids without building a row. Unlisted roles return before rowAt, so
    // lazy rows are made only for roles that show them.
    switch (role) {
    case IDRole:
        return m_ids.at(index.row());
    case Qt::ToolTipRole:
    case RowRole:
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        break;
    default:
        return {};
    }
    const InboxRow row = rowAt(index.row());
    switch (role) {
    case Qt::ToolTipRole:
        return row.withTexts().dateHelp;
    case RowRole:
        // RowRole carries the row with its texts filled, so the delegate always has amount and
        // date texts.
        return QVariant::fromValue(row.withTexts());
    case Qt::DisplayRole:
        return row.name;
    case Qt::AccessibleTextRole:
        return row.withTexts().accessibleName();
    default:
        return {};
    }
}

const InboxRowMetrics &InboxRowDelegate::metrics()
{
    static const InboxRowMetrics m;
    return m;
}

InboxRowDelegate::InboxRowDelegate(QAbstractItemView *view)
    : QStyledItemDelegate(view)
    , m_view(view)
    , m_avatars(view, metrics().avatarSize)
{
}

InboxRowDelegate::KeptRows &InboxRowDelegate::kept()
{
    return keptForApplication<KeptRows, KeptRows>();
}

void InboxRowDelegate::forgetPaintedRows()
{
    // Assigning a fresh KeptRows drops both the row pictures and the fitted texts at once.
    kept() = KeptRows();
}

int InboxRowDelegate::rowHeight()
{
    const InboxRowMetrics &m = metrics();
    // The height is three line heights plus two line gaps, or the avatar if taller, plus padding
    // on both sides and one pixel for the divider. Example: lines of 20, 18 and 15 with a gap of 2
    // give 57.
    const qreal text = QFontMetrics(nameFont()).height() + QFontMetrics(calloutFont()).height() +
                       QFontMetrics(captionFont()).height() + 2 * m.lineSpacing;
    return int(std::ceil(std::max<qreal>(text, m.avatarSize) + 2 * m.padding + 1));
}

InboxRowDelegate::Layout InboxRowDelegate::layout(const InboxRow &row, const QRect &rect)
{
    // This overload measures the amount's natural width each time. paint passes the width cached
    // in Fitted instead.
    return layout(row, rect, ClaimAmount::naturalWidth(row.amountText, false, true));
}

InboxRowDelegate::Layout InboxRowDelegate::layout(const InboxRow &row, const QRect &rect,
                                                  qreal amountWidth)
{
    const InboxRowMetrics &m = metrics();
    Layout l;
    // The bottom pixel row is left out, because the divider lies there.
    const QRectF area = QRectF(rect).adjusted(0, 0, 0, -1);
    qreal x = area.left();
    // The toggle column exists only in selection mode, and it pushes the surface right by its
    // width plus the column spacing.
    if (row.selecting) {
        l.toggle = QRectF(x, area.center().y() - m.toggleSize.height() / 2.0, m.toggleSize.width(),
                          m.toggleSize.height());
        x += m.toggleSize.width() + m.columnSpacing;
    }
    // The surface width is clamped at zero for rects narrower than the toggle column.
    l.surface = QRectF(x, area.top(), std::max<qreal>(0, area.right() - x), area.height());
    const QRectF inner = l.surface.adjusted(m.padding, m.padding, -m.padding, -m.padding);
    l.avatar =
        QRectF(inner.left(), inner.center().y() - m.avatarSize / 2.0, m.avatarSize, m.avatarSize);
    const qreal left = l.avatar.right() + m.spacing;
    const qreal textHeight = QFontMetrics(nameFont()).height() +
                             QFontMetrics(calloutFont()).height() +
                             QFontMetrics(captionFont()).height() + 2 * m.lineSpacing;
    // The three-line text block is centred vertically in the padded surface, beside the avatar.
    l.details = QRectF(left, inner.center().y() - textHeight / 2,
                       std::max<qreal>(0, inner.right() - left), textHeight);

    const qreal lineHeight = QFontMetrics(nameFont()).height();
    const qreal lineCenter = l.details.top() + lineHeight / 2;
    qreal right = l.details.right();
    // The first line is laid out right to left: the amount, then the badge, then the flag, each
    // followed by the column spacing.
    l.amount = QRectF(right - amountWidth, l.details.top(), amountWidth, lineHeight);
    right -= amountWidth + m.columnSpacing;
    if (row.badge) {
        const QSizeF badge = ClaimStatusBadge::badgeSize(*row.badge);
        l.badge = QRectF(QPointF(right - badge.width(), lineCenter - badge.height() / 2), badge);
        right -= badge.width() + m.columnSpacing;
    }
    if (row.flagged) {
        const int extent = symbolExtent(m.flagPixelSize);
        l.flag = QRectF(right - extent, lineCenter - extent / 2.0, extent, extent);
    }
    const qreal captionHeight = QFontMetrics(captionFont()).height();
    // The date rect spans the whole bottom line. metaLine divides that width among the group, the
    // budget and the date.
    l.date = QRectF(l.details.left(), l.details.bottom() - captionHeight, l.details.width(),
                    captionHeight);
    return l;
}

QSize InboxRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // The width is at least 200. The height is the same for every row, which the view's uniform
    // item sizes rely on.
    return {std::max(option.rect.width(), 200), rowHeight()};
}

qreal InboxRowDelegate::dateGap()
{
    const InboxRowMetrics &m = metrics();
    // The room kept before the date is a spacing, the minimum spacer and another spacing.
    return m.metaSpacing + m.metaSpacerMinimum + m.metaSpacing;
}

InboxRowDelegate::MetaLine InboxRowDelegate::metaLine(const InboxRow &row, qreal width)
{
    const InboxRowMetrics &m = metrics();
    const BudgetLabelMetrics &label = BudgetNameLabel::metrics();
    const QFontMetricsF labelMetrics(uiFont(m.budgetLabelPixelSize, QFont::Medium));
    const QFontMetricsF caption(captionFont());
    const qreal symbol = symbolExtent(m.budgetLabelPixelSize * label.symbolScale) + label.spacing;
    // The text gets the room left after the symbol: the whole name when it fits, otherwise an
    // elided one. The width used is the symbol plus the text, capped at the text room, or the
    // symbol alone when the elided text is empty.
    const auto fitted = [&](const QString &name, qreal room, QString &shown, qreal &used) {
        const qreal textRoom = std::max<qreal>(0, room - symbol);
        shown = textRoom >= roomFor(labelMetrics, name)
                    ? name
                    : labelMetrics.elidedText(name, Qt::ElideRight, textRoom);
        used = symbol + (shown.isEmpty() ? 0 : std::min(textRoom, roomFor(labelMetrics, shown)));
    };

    // The budget label comes first and keeps its whole name while it fits
    // beside the group's symbol and the date cut to its first character;
    // the group label and the date share what it leaves, the shorter one
    // whole when it fits in half of that, each elided where it must be.
    MetaLine line;
    // With no date text the need is zero, and no date gap is counted below.
    const qreal dateNeeds = roomFor(caption, row.dateText);
    // The date cut as short as it goes: its first character and the ellipsis.
    const qreal dateLeast =
        std::min(dateNeeds, roomFor(caption, row.dateText.left(1) + QChar(0x2026)));
    const qreal gaps = (row.groupName ? m.metaSpacing : 0) + (dateNeeds > 0 ? dateGap() : 0);
    const qreal budgetNeeds = symbol + roomFor(labelMetrics, row.budgetName);
    // The budget gets its full need, capped by the width left after the gaps, the group's symbol
    // and the least date. Example: width 300, gaps 30, symbol 16 and least date 20 leave the
    // budget at most 234.
    const qreal budgetRoom = std::min(
        budgetNeeds, std::max<qreal>(0, width - gaps - (row.groupName ? symbol : 0) - dateLeast));
    // What the budget leaves is shared by the group and the date.
    const qreal rest = std::max<qreal>(0, width - gaps - budgetRoom);
    qreal dateRoom = std::min(dateNeeds, rest);
    qreal groupRoom = 0;
    if (row.groupName) {
        const qreal groupNeeds = symbol + roomFor(labelMetrics, *row.groupName);
        // The shorter of the two gets at most half of rest and the other gets what remains.
        // Example: rest 100, date needing 60 and group needing 30 gives group 30 and date 60; the
        // group is then given the remaining 40.
        if (dateNeeds <= groupNeeds) {
            dateRoom = std::min(dateNeeds, rest / 2);
        } else {
            groupRoom = std::min(groupNeeds, rest / 2);
            dateRoom = std::min(dateNeeds, rest - groupRoom);
        }
        // The date never gets less than its shortest form while rest allows it, and the group
        // takes every pixel the date does not.
        dateRoom = std::max(dateRoom, std::min(dateLeast, rest));
        groupRoom = rest - dateRoom;
        fitted(*row.groupName, groupRoom, line.group, line.groupWidth);
    }
    // The date is elided when its room is short. dateWidth is set only when something is shown,
    // which paintContent tests.
    if (dateRoom > 0) {
        line.date = dateRoom >= dateNeeds
                        ? row.dateText
                        : caption.elidedText(row.dateText, Qt::ElideRight, dateRoom);
        if (!line.date.isEmpty())
            line.dateWidth = dateRoom;
    }
    // The budget is fitted last, in the room reserved for it above.
    fitted(row.budgetName, budgetRoom, line.budget, line.budgetWidth);
    return line;
}

void InboxRowDelegate::paintContent(QPainter *painter, const QRect &rect, const InboxRow &row,
                                    Fitted &fitted, qreal presence, Touch touch) const
{
    const InboxRowMetrics &m = metrics();
    // The layout uses the amount width cached in Fitted, so painting does not measure the amount
    // again.
    const Layout l = layout(row, rect, fitted.amountWidth);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);

    // The check box slides in from the leading edge as it fades in, and
    // back out the same way.
    if (presence > 0) {
        const QString symbol =
            row.checked ? QStringLiteral("checkmark.square.fill") : QStringLiteral("square");
        // The box travels its column's width times one minus presence. Example: presence 0.5 with
        // a toggle 20 wide and spacing 8 draws it 14 pixels left of rest.
        const qreal travel = (1 - presence) * (m.toggleSize.width() + m.columnSpacing);
        const qreal centerX = rect.left() + m.toggleSize.width() / 2.0 - travel;
        const QRectF symbolRect(centerX - m.toggleSymbolSize / 2.0,
                                rect.center().y() - m.toggleSymbolSize / 2.0, m.toggleSymbolSize,
                                m.toggleSymbolSize);
        painter->save();
        // The clip keeps the sliding box inside the row while it is partly off its leading edge.
        painter->setClipRect(rect);
        painter->setOpacity(presence);
        Symbol::paint(painter, symbolRect, symbol, Palette::accent());
        painter->restore();
    }

    // The shown row's own tint; the surface's tint of the pointer or a press
    // goes over the whole row afterwards.
    if (row.selected)
        painter->fillPath(Shapes::continuousRoundedRect(l.surface, m.cornerRadius),
                          Palette::tint(PaletteRole::accent, m.selectedTint));
    if (touch.focused) {
        painter->setPen(QPen(Palette::accent(), m.focusRingWidth));
        painter->setBrush(Qt::NoBrush);
        painter->drawPath(Shapes::innerStroke(l.surface, m.cornerRadius, m.focusRingWidth));
    }

    avatarFor(row.avatarProfile)->paintAvatar(*painter, l.avatar.topLeft());

    // Line 1: name, hint, badge, amount.
    const QFontMetrics nameMetrics(nameFont());
    const qreal lineHeight = nameMetrics.height();
    // The name stops a minimum gap before the leftmost of the amount, badge and flag. The flag
    // lies furthest left, so it is checked last.
    qreal nameRight = l.amount.left() - m.minimumNameGap;
    if (row.badge)
        nameRight = l.badge.left() - m.minimumNameGap;
    if (row.flagged)
        nameRight = l.flag.left() - m.minimumNameGap;
    const qreal nameWidth = std::max<qreal>(0, nameRight - l.details.left());
    // The elided name is recomputed only when the whole-pixel width changes, because Fitted is
    // kept per row id.
    if (fitted.nameWidth != int(nameWidth)) {
        fitted.nameWidth = int(nameWidth);
        fitted.shownName = nameMetrics.elidedText(row.name, Qt::ElideRight, int(nameWidth));
    }
    painter->setFont(nameFont());
    painter->setPen(Palette::primaryText());
    painter->drawText(QRectF(l.details.left(), l.details.top(), nameWidth, lineHeight),
                      Qt::AlignLeft | Qt::AlignVCenter, fitted.shownName);
    if (row.flagged)
        Symbol::paint(painter, l.flag, QStringLiteral("exclamationmark.triangle"),
                      Palette::systemOrange());
    if (row.badge)
        ClaimStatusBadge::paint(*painter, l.badge.topLeft(), *row.badge);
    ClaimAmount::paint(*painter, l.amount, row.amountText, false, true);

    // Line 2: category.
    const QFontMetrics callout(calloutFont());
    const qreal categoryTop = l.details.top() + lineHeight + m.lineSpacing;
    // The category is elided again only when the details width changes.
    if (fitted.categoryWidth != int(l.details.width())) {
        fitted.categoryWidth = int(l.details.width());
        fitted.shownCategory =
            callout.elidedText(row.category, Qt::ElideRight, int(l.details.width()));
    }
    painter->setFont(calloutFont());
    painter->setPen(Palette::accent());
    painter->drawText(QRectF(l.details.left(), categoryTop, l.details.width(), callout.height()),
                      Qt::AlignLeft | Qt::AlignVCenter, fitted.shownCategory);

    // Line 3: group, budget, date at the right.
    if (fitted.metaWidth != l.date.width()) {
        fitted.metaWidth = l.date.width();
        fitted.meta = metaLine(row, l.date.width());
    }
    const MetaLine &meta = fitted.meta;
    qreal x = l.date.left();
    if (row.groupName) {
        paintBudgetName(*painter, QPointF(x, l.date.top()), meta.groupWidth, l.date.height(),
                        meta.group, HeadingTitleStyle::group);
        // The budget label starts after the group's used width and the meta spacing.
        x += meta.groupWidth + m.metaSpacing;
    }
    paintBudgetName(*painter, QPointF(x, l.date.top()), meta.budgetWidth, l.date.height(),
                    meta.budget, HeadingTitleStyle::budget);
    if (meta.dateWidth > 0) {
        painter->setFont(captionFont());
        painter->setPen(Palette::secondaryText());
        // The date is right-aligned in its own room at the line's right end.
        painter->drawText(
            QRectF(l.date.right() - meta.dateWidth, l.date.top(), meta.dateWidth, l.date.height()),
            Qt::AlignRight | Qt::AlignVCenter, meta.date);
    }
    painter->restore();
}

namespace {
// The line under a row in `rect` (it lies just below the rect, over the next
// row's first line).
void paintDivider(QPainter &painter, const QRect &rect, bool selecting)
{
    const InboxRowMetrics &m = InboxRowDelegate::metrics();
    const QRectF area(rect);
    // In selection mode the divider uses its own inset.
    const qreal inset = selecting ? m.selectingDividerInset : m.dividerInset;
    painter.save();
    // Antialiasing is switched off so the one-pixel divider stays crisp.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(Palette::border(), 1));
    painter.drawLine(QPointF(area.left() + inset, area.bottom()),
                     QPointF(area.right(), area.bottom()));
    painter.restore();
}

// The rows lie on a card's surface, which nothing between paints over.
bool liesOnCard(const QWidget *view)
{
    // The walk goes up the parents: a card reached first means true, while a widget that fills its
    // own background, or a window, reached first means false.
    for (const QWidget *widget = view ? view->parentWidget() : nullptr; widget;
         widget = widget->parentWidget()) {
        if (qobject_cast<const InboxCard *>(widget))
            return true;
        if (widget->autoFillBackground() || widget->isWindow())
            return false;
    }
    return false;
}
} // namespace

void InboxRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                             const QModelIndex &index) const
{
    const auto row = index.data(InboxRowModel::RowRole).value<InboxRow>();
    Fitted &fitted = fittedFor(row);
    const auto *rows = qobject_cast<const InboxRowView *>(m_view.data());
    // Without an InboxRowView there is no animation, so presence is 0 or 1 from the row's own
    // mode.
    const qreal presence = rows ? rows->checkBoxPresence() : (row.selecting ? 1.0 : 0.0);
    Touch touch;
    touch.focused = rows && rows->showsFocus(index.row());

    // A row at rest on its card is painted once into a picture, on the
    // card's own colour, which later frames of the same row (the page's
    // second frame, hover elsewhere, a repaint under a sheet) only copy.
    // While its check box slides it is painted directly.
    if ((presence == 0 || presence == 1) && liesOnCard(m_view)) {
        const MemberAvatar *avatar = avatarFor(row.avatarProfile);
        // The key holds everything besides the texts that changes the picture, and any difference
        // repaints it. Text changes drop the picture in fittedFor.
        PictureKey key;
        key.size = option.rect.size();
        // The device pixel ratio is part of the key, so a move to a differently scaled screen
        // paints the row again.
        key.ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        key.selected = row.selected;
        key.focused = touch.focused;
        key.checked = row.checked;
        key.selecting = row.selecting;
        key.boxesIn = presence == 1;
        // Only rows below the first carry the divider of the row above.
        key.dividerAbove = index.row() > 0;
        key.avatarFace = avatar->faceKey();
        key.colors = {Palette::surface().rgba(), Palette::primaryText().rgba(),
                      Palette::secondaryText().rgba(), Palette::accent().rgba(),
                      Palette::border().rgba()};
        QHash<QUuid, Picture> &pictures = kept().pictures;
        auto found = pictures.find(row.id);
        // The picture is repainted when it is missing or its key differs from the current one.
        if (found == pictures.end() || !(found->key == key)) {
            // The rows on screen need theirs; a long scroll leaves many
            // behind.
            if (found == pictures.end() && pictures.size() >= 48)
                pictures.clear();
            // The pixmap is sized in device pixels and then tagged with the ratio, so it draws at
            // the row's logical size.
            QPixmap picture(option.rect.size() * key.ratio);
            picture.setDevicePixelRatio(key.ratio);
            // The picture is filled with the surface colour, which is correct only on a card;
            // hence the liesOnCard test above.
            picture.fill(Palette::surface());
            QPainter onPicture(&picture);
            const QRect local(QPoint(), option.rect.size());
            // The divider of the row above lies on this row's first line,
            // under what this row paints.
            if (key.dividerAbove)
                paintDivider(onPicture, local.translated(0, -local.height()), row.selecting);
            paintContent(&onPicture, local, row, fitted, presence, touch);
            onPicture.end();
            // Inserting replaces any stale picture under the same row id.
            found = pictures.insert(row.id, {key, picture});
        }
        painter->drawPixmap(option.rect.topLeft(), found->picture);
    } else {
        // While the box slides, or off a card, the row is painted directly on every frame.
        paintContent(painter, option.rect, row, fitted, presence, touch);
    }
    // The row is a surface: tinted while hovered, the hover eased, and while
    // pressed, over what it shows.
    if (rows) {
        const PaintedSurfaces::Key surface{index.row()};
        // The tint is painted only while its opacity is positive, over the picture or the directly
        // painted content.
        if (rows->surfaces()->tintOpacity(surface) > 0) {
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing);
            rows->surfaces()->paintTint(*painter, surface, layout(row, option.rect).surface,
                                        metrics().cornerRadius);
            painter->restore();
        }
    }
    // The last row has no divider below. Other rows draw theirs over the next row's first line,
    // which that row's picture also carries.
    if (!row.last)
        paintDivider(*painter, option.rect, row.selecting);
}

bool InboxRowDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view,
                                 const QStyleOptionViewItem &option, const QModelIndex &index)
{
    // Only tooltip events are handled here; other help events go to the base class.
    if (event->type() != QEvent::ToolTip)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const auto row = index.data(InboxRowModel::RowRole).value<InboxRow>();
    const Layout l = layout(row, option.rect);
    QString tip;
    // The flag's tip wins over the date's. Anywhere else the tip is empty.
    if (row.flagged && l.flag.contains(event->pos()))
        tip = QStringLiteral("有额度或重复提示");
    else if (l.date.contains(event->pos()))
        tip = row.dateHelp;
    if (tip.isEmpty()) {
        QToolTip::hideText();
        // An empty tip hides any tooltip shown, and the event still counts as handled, so no
        // default tip appears.
        return true;
    }
    // The tip is escaped so its text shows literally rather than as rich text.
    QToolTip::showText(event->globalPos(), tip.toHtmlEscaped(), view);
    return true;
}

InboxRowDelegate::Fitted &InboxRowDelegate::fittedFor(const InboxRow &row) const
{
    QHash<QUuid, Fitted> &fittedRows = kept().fitted;
    auto found = fittedRows.find(row.id);
    // A cached entry is reused only when every shown text, the flag, the badge and the avatar's
    // first name all match.
    if (found != fittedRows.end() && found->name == row.name && found->category == row.category &&
        found->budgetName == row.budgetName && found->groupName == row.groupName &&
        found->dateText == row.dateText && found->amountText == row.amountText &&
        found->flagged == row.flagged && found->badge == row.badge &&
        found->firstName == row.avatarProfile.firstName)
        return *found;
    // The row's picture shows the old texts.
    kept().pictures.remove(row.id);
    // Only rows on screen are painted; a long scroll leaves many behind.
    if (found == fittedRows.end() && fittedRows.size() >= 512)
        fittedRows.clear();
    // A fresh entry records the texts it was fitted for. Its widths start unset, so paintContent
    // elides on first use.
    Fitted fitted;
    fitted.flagged = row.flagged;
    fitted.badge = row.badge;
    fitted.firstName = row.avatarProfile.firstName;
    fitted.name = row.name;
    fitted.category = row.category;
    fitted.budgetName = row.budgetName;
    fitted.groupName = row.groupName;
    fitted.dateText = row.dateText;
    fitted.amountText = row.amountText;
    // The natural amount width is measured once per set of texts.
    fitted.amountWidth = ClaimAmount::naturalWidth(row.amountText, false, true);
    // Inserting replaces the stale entry under the same id.
    return *fittedRows.insert(row.id, std::move(fitted));
}

MemberAvatar *InboxRowDelegate::avatarFor(const PayeeProfile &profile) const
{
    return m_avatars.avatarFor(profile);
}

InboxRowView::InboxRowView(QWidget *parent)
    : PaintedListView(parent)
    , m_checkBoxes(new Animation(this, MotionCurve::easeInOut(selectionSwitchMs)))
{
    // Each animation step repaints the viewport, so every row reads the new presence.
    m_checkBoxes->setOnStep([this] { viewport()->update(); });
    const int inset = InboxRowDelegate::metrics().listInset;
    setItemDelegate(new InboxRowDelegate(this));
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Uniform sizes hold because sizeHint gives every row the same height.
    setUniformItemSizes(true);
    setViewportMargins(inset, inset, inset, inset);
    // Hover events on the viewport drive the surfaces' hover tint.
    viewport()->setAttribute(Qt::WA_Hover);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    styleInboxScrollBar(this);
    setResizeMode(QListView::Adjust);
}

void InboxRowView::setRowModel(InboxRowModel *model)
{
    m_model = model;
    setModel(model);
    // A new model jumps straight to its mode without animating.
    m_checkBoxes->jumpTo(model && model->isSelecting() ? 1 : 0);
    if (model) {
        // Later mode switches animate the check boxes toward 1 or 0.
        connect(model, &InboxRowModel::selectingChanged, this,
                [this](bool selecting) { m_checkBoxes->setTarget(selecting ? 1 : 0); });
    }
}

qreal InboxRowView::checkBoxPresence() const
{
    return m_checkBoxes->value();
}

void InboxRowView::activateRow(int row)
{
    // Rows out of range, or a view without a model, are ignored.
    if (!m_model || row < 0 || row >= m_model->rowCount())
        return;
    // The mode is read before emitting, because handlers may switch it or destroy the view; the
    // QPointer is checked after.
    const bool ticking = m_model->isSelecting();
    QPointer<InboxRowView> self(this);
    emit rowActivated(m_model->idAt(row));
    // The new check state is announced only when the row was activated in selection mode.
    if (self && ticking)
        tellChecked(row);
}

void InboxRowView::activate(Key key)
{
    activateRow(key.row);
}

QList<PaintedRowPart> InboxRowView::accessibleParts(const QModelIndex &index) const
{
    QList<PaintedRowPart> parts;
    if (!m_model || !index.isValid() || index.row() >= m_model->rowCount())
        return parts;
    const auto row = index.data(InboxRowModel::RowRole).value<InboxRow>();
    // The parts' rects come from the row's layout in its current visual rect.
    const InboxRowDelegate::Layout layout = InboxRowDelegate::layout(row, visualRect(index));
    if (row.selecting) {
        PaintedRowPart toggle;
        toggle.role = QAccessible::CheckBox;
        toggle.name = row.toggleName();
        toggle.rect = layout.toggle.toAlignedRect();
        toggle.checkable = true;
        toggle.checked = row.checked;
        toggle.value = row.toggleValue();
        // In selection mode pressing the row flips its check.
        QPointer<InboxRowView> self(const_cast<InboxRowView *>(this));
        const int at = index.row();
        toggle.press = [self, at] {
            if (self && self->m_model && self->m_model->isSelecting())
                self->activateRow(at);
        };
        parts.append(std::move(toggle));
    }
    if (row.flagged) {
        PaintedRowPart mark;
        mark.role = QAccessible::Graphic;
        mark.name = QStringLiteral("有提示");
        mark.description = QStringLiteral("有额度或重复提示");
        mark.rect = layout.flag.toAlignedRect();
        parts.append(std::move(mark));
    }
    return parts;
}

PaintedRowState InboxRowView::accessibleRowState(const QModelIndex &index) const
{
    PaintedRowState state;
    if (!m_model || !index.isValid() || index.row() >= m_model->rowCount())
        return state;
    const auto row = index.data(InboxRowModel::RowRole).value<InboxRow>();
    // Outside selection mode the row reports no checkable state.
    if (!row.selecting)
        return state;
    state.checkable = true;
    state.checked = row.checked;
    state.value = row.toggleValue();
    return state;
}

void InboxRowView::tellChecked(int row)
{
    // Nothing is sent while accessibility is inactive, or for a row out of range.
    if (!QAccessible::isActive() || !m_model || row < 0 || row >= m_model->rowCount())
        return;
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(this);
    QAccessibleInterface *item = list ? list->child(row) : nullptr;
    if (!item)
        return;
    // The row, and its check box, read anew: the tick as a state, the
    // words as the description.
    QAccessible::State changed;
    changed.checked = true;
    QList<QAccessibleInterface *> told{item};
    // The first child is told as well, but only when its role is CheckBox.
    if (QAccessibleInterface *box = item->childCount() > 0 ? item->child(0) : nullptr;
        box && box->role() == QAccessible::CheckBox)
        told.append(box);
    // The row and its box each get a state change and a description change event, so both the tick
    // and the words are read anew.
    for (QAccessibleInterface *target : told) {
        QAccessibleStateChangeEvent state(target, changed);
        QAccessible::updateAccessibility(&state);
        QAccessibleEvent description(target, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&description);
    }
}

void InboxRowView::activateAccessibleRow(const QModelIndex &index)
{
    // An invalid index is ignored.
    if (index.isValid())
        activateRow(index.row());
}

bool InboxRowView::isAccessibleRowSelected(const QModelIndex &index) const
{
    return index.isValid() && index.data(InboxRowModel::RowRole).value<InboxRow>().selected;
}

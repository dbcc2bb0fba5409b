/*
 * Shows the ledger's member rows. A model holds MemberLedgerEntry values and exposes the texts the
 * row delegate paints as roles. The delegate draws the avatar, name, username, amount, claim count
 * and arrow of one row. MemberLedgerList wires a search field and a sort dropdown to these. Each
 * change of search, sort, budget scope or relevant store data runs refresh, which recomputes the
 * entries with memberLedgerEntries, resets the model, refits the card list's height and switches
 * between the card and the empty state. Store notifications are filtered by comparing
 * LedgerInputs, so store changes that leave those inputs equal do not rebuild the list.
 */
#include "ledger/MemberLedgerList.h"

#include "ledger/LedgerFilterControls.h"
#include "ledger/LedgerWidgets.h"
#include "model/Formatters.h"
#include "model/PeopleRules.h"
#include "store/WorkspaceStore.h"
#include "ui/FilterDropdown.h"
#include "ui/Palette.h"
#include "ui/PaletteLabel.h"
#include "ui/RowPainting.h"
#include "ui/Shapes.h"
#include "ui/Symbol.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

void MemberLedgerModel::setEntries(QList<MemberLedgerEntry> entries)
{
    // A full reset: every view index is dropped and all rows are read again from the new list.
    beginResetModel();
    m_entries = std::move(entries);
    endResetModel();
}

int MemberLedgerModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: only the invisible root has children.
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant MemberLedgerModel::data(const QModelIndex &index, int role) const
{
    // Guards against an index that points past the current list.
    if (!index.isValid() || index.row() >= m_entries.size())
        return {};
    const MemberLedgerEntry &entry = m_entries.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        // The full name serves as both the shown text and the accessible name.
        return fullName(entry.member);
    case Qt::AccessibleDescriptionRole:
        // What the row shows beside the name.
        return QStringList{u"@"_s + entry.member.username, formatHKD(entry.used),
                           data(index, CountTextRole).toString()}
            .join(u"，"_s);
    case Qt::ToolTipRole:
        // Every row carries the same tooltip text, whatever its figures.
        return u"已使用 = 已通过 + 审核中/待补件"_s;
    case UsernameRole:
        return entry.member.username;
    case NameRole:
        return fullName(entry.member);
    case UsedTextRole:
        return formatHKD(entry.used);
    case CountTextRole:
        // A count of 1 or more shows the number, so 3 becomes "3 张报销单"; 0 or less shows the
        // no-claims text instead.
        return entry.count >= 1 ? QString::number(entry.count) + u" 张报销单"_s : u"暂无报销单"_s;
    case ProfileRole:
        return QVariant::fromValue(entry.member);
    case IsLastRole:
        // Lets the delegate skip the divider under the final row; with 4 entries, only row 3 is
        // last.
        return index.row() == m_entries.size() - 1;
    default:
        return {};
    }
}

const MemberLedgerRowMetrics &MemberLedgerRowDelegate::metrics()
{
    // One shared instance, built on the first call.
    static const MemberLedgerRowMetrics m;
    return m;
}

void MemberLedgerRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                    const QModelIndex &index) const
{
    const MemberLedgerRowMetrics &m = metrics();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect row = option.rect;
    // The tint and the focus ring are painted first, so the avatar, text and arrow paint over
    // them.
    paintLedgerRowTint(*painter, option, index, m.cornerRadius);
    paintLedgerRowFocus(*painter, option, index, m.cornerRadius);
    const int midY = row.center().y();
    int x = row.left() + m.horizontalPadding;
    // The device pixel ratio lets the avatar be rendered at the screen's density; 1.0 is used when
    // the painter has no device.
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    // The avatar is centred vertically on the row's midline.
    painter->drawPixmap(QPoint(x, midY - m.avatarSize / 2),
                        RowPictures::shared().avatar(
                            index.data(MemberLedgerModel::ProfileRole).value<PayeeProfile>(),
                            m.avatarSize, ratio, option.widget));
    x += m.avatarSize + m.spacing;

    // The arrow lights up with its row's surface.
    const auto *list = qobject_cast<const LedgerCardList *>(option.widget);
    // The level is 0 when the row is not in a LedgerCardList, which gives the arrow its resting
    // colour.
    const qreal active = list ? list->surfaces()->activeLevel({index.row()}) : 0.0;
    // The chevron sits flush right inside the padding; the amount and count line up to its left,
    // one spacing away.
    const int chevronX = row.right() - m.horizontalPadding - m.chevronSize;
    Symbol::paint(painter,
                  QRectF(chevronX, midY - m.chevronSize / 2.0, m.chevronSize, m.chevronSize),
                  u"chevron.right"_s, SurfaceTint::arrowColor(active));

    QFont amountFont = uiFont(m.amountPixelSize, QFont::DemiBold);
    const QFont smallFont = uiFont(m.smallPixelSize);
    const QFont nameFont = uiFont(m.namePixelSize, QFont::DemiBold);
    const QFontMetrics amountMetrics(amountFont);
    const QFontMetrics smallMetrics(smallFont);
    const QFontMetrics nameMetrics(nameFont);
    const QString used = index.data(MemberLedgerModel::UsedTextRole).toString();
    const QString count = index.data(MemberLedgerModel::CountTextRole).toString();
    // Both trailing lines are right-aligned, so the wider of the two decides how much room the
    // name column loses.
    const int trailingWidth =
        std::max(amountMetrics.horizontalAdvance(used), smallMetrics.horizontalAdvance(count));
    const int trailingRight = chevronX - m.spacing;
    // The two-line block is centred on the row. Its first line is as tall as the taller of the
    // name and amount fonts. For example, heights of 17 and 19, lineSpacing 3 and a small height
    // of 16 give 38, so top is midY − 19.
    const int blockHeight = std::max(nameMetrics.height(), amountMetrics.height()) + m.lineSpacing +
                            smallMetrics.height();
    const int top = midY - blockHeight / 2;
    // The name and amount share one baseline, set by the larger ascent so neither font rises above
    // the block.
    const int firstBaseline = top + std::max(nameMetrics.ascent(), amountMetrics.ascent());
    const int secondBaseline = top + std::max(nameMetrics.height(), amountMetrics.height()) +
                               m.lineSpacing + smallMetrics.ascent();

    painter->setFont(amountFont);
    painter->setPen(Palette::primaryText());
    painter->drawText(QPoint(trailingRight - amountMetrics.horizontalAdvance(used), firstBaseline),
                      used);
    painter->setFont(smallFont);
    painter->setPen(Palette::secondaryText());
    painter->drawText(QPoint(trailingRight - smallMetrics.horizontalAdvance(count), secondBaseline),
                      count);

    // The name and username end 12 px before the wider trailing text: trailingRight 300,
    // trailingWidth 80 and x 70 leave 138 px. On narrow rows the width stops at 0.
    const int textWidth = std::max(0, trailingRight - trailingWidth - 12 - x);
    painter->setFont(nameFont);
    painter->setPen(Palette::primaryText());
    painter->drawText(QPoint(x, firstBaseline),
                      nameMetrics.elidedText(index.data(MemberLedgerModel::NameRole).toString(),
                                             Qt::ElideRight, textWidth));
    painter->setFont(smallFont);
    painter->setPen(Palette::secondaryText());
    painter->drawText(
        QPoint(x, secondBaseline),
        smallMetrics.elidedText(u"@"_s + index.data(MemberLedgerModel::UsernameRole).toString(),
                                Qt::ElideRight, textWidth));

    // The divider starts at dividerInset, past the avatar, and runs on the half pixel so that a 1
    // px line stays on the row's bottom edge.
    if (!index.data(MemberLedgerModel::IsLastRole).toBool()) {
        painter->setPen(QPen(Palette::border(), 1));
        painter->drawLine(QPointF(row.left() + m.dividerInset, row.bottom() + 0.5),
                          QPointF(row.right(), row.bottom() + 0.5));
    }
    painter->restore();
}

QSize MemberLedgerRowDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    // The width is only a hint; the height is the same for every row, as the list's uniform sizes
    // and fitToRows assume.
    return {400, metrics().rowHeight};
}

MemberLedgerList::MemberLedgerList(WorkspaceStore *store, std::optional<QSet<QUuid>> budgetIDs,
                                   QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_budgetIDs(std::move(budgetIDs))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(24);
    auto *toolbar = new QHBoxLayout;
    toolbar->setSpacing(10);
    m_search = new ClaimSearchField(this);
    m_search->setPlaceholder(u"搜索姓名或用户名"_s);
    m_search->setClearable(false);
    toolbar->addWidget(m_search, 1);
    m_sortMenu = new FilterDropdown(u"排序"_s, this);
    m_sortMenu->setAccessibleName(u"排序"_s);
    // The option values are the enum's ints; the valueChosen handler casts them back for setSort.
    m_sortMenu->setOptions({
        FilterOption{int(MemberLedgerSort::amount),
                     memberLedgerSortTitle(MemberLedgerSort::amount),
                     {},
                     {},
                     {}},
        FilterOption{
            int(MemberLedgerSort::name), memberLedgerSortTitle(MemberLedgerSort::name), {}, {}, {}},
    });
    // The dropdown starts on m_sort's default, amount.
    m_sortMenu->setCurrentValue(int(m_sort));
    m_sortMenu->setButtonWidths(200, std::nullopt);
    toolbar->addWidget(m_sortMenu);
    layout->addLayout(toolbar);

    m_model = new MemberLedgerModel(this);
    m_list = new LedgerCardList(this);
    m_list->setAccessibleName(u"成员"_s);
    // The model belongs to this widget and the delegate to the list.
    m_list->setModel(m_model);
    m_list->setItemDelegate(new MemberLedgerRowDelegate(m_list));
    m_card = new LedgerCard(m_list, this);
    layout->addWidget(m_card);
    m_empty = new LedgerEmptyState(QString(), QString(), this);
    layout->addWidget(m_empty);

    // The field's setText emits nothing, so when setSearch writes back into the field it does not
    // run again.
    connect(m_search, &ClaimSearchField::textEdited, this, &MemberLedgerList::setSearch);
    connect(m_sortMenu, &FilterDropdown::valueChosen, this,
            [this](const QVariant &value) { setSort(MemberLedgerSort(value.toInt())); });
    // Rows open by username, read from the model's UsernameRole.
    connect(m_list, &LedgerCardList::rowOpened, this, [this](const QModelIndex &index) {
        emit openMember(index.data(MemberLedgerModel::UsernameRole).toString());
    });
    // Without a store, nothing follows changes and refresh does nothing.
    if (m_store)
        connect(m_store, &WorkspaceStore::changed, this, &MemberLedgerList::storeChanged);
    refresh();
}

void MemberLedgerList::setBudgetIDs(std::optional<QSet<QUuid>> budgetIDs)
{
    m_budgetIDs = std::move(budgetIDs);
    refresh();
}

void MemberLedgerList::setSearch(const QString &search)
{
    m_searchText = search;
    // Writes back only when the text differs, so text that came from the field itself is not set
    // again.
    if (m_search->text() != search)
        m_search->setText(search);
    refresh();
}

void MemberLedgerList::setSort(MemberLedgerSort sort)
{
    m_sort = sort;
    // Keeps the dropdown in step when the sort is set from code.
    m_sortMenu->setCurrentValue(int(sort));
    refresh();
}

void MemberLedgerList::storeChanged()
{
    // Skips the rebuild when the inputs the list is built from are unchanged.
    if (!m_store || LedgerInputs::of(*m_store) == m_inputs)
        return;
    refresh();
}

void MemberLedgerList::refresh()
{
    if (!m_store)
        return;
    // Recorded before the entries are computed, so storeChanged compares against what this list
    // was built from.
    m_inputs = LedgerInputs::of(*m_store);
    m_model->setEntries(memberLedgerEntries(*m_store, m_budgetIDs, m_searchText, m_sort));
    // Refitted after the reset, because the height follows the new row count.
    m_list->fitToRows();
    const bool any = m_model->rowCount() > 0;
    m_card->setVisible(any);
    m_empty->setVisible(!any);
    // The empty texts differ by whether a search is active: no members at all, or no match for the
    // search.
    if (m_searchText.isEmpty())
        m_empty->setTexts(u"暂无成员"_s, u"把成员加入预算后，会显示在这里。"_s);
    else
        m_empty->setTexts(u"没有匹配的成员"_s, u"请换个姓名或用户名搜索。"_s);
}

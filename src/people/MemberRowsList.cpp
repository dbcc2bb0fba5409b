#include "people/MemberRowsList.h"

#include "model/PeopleRules.h"
#include "ui/Palette.h"
#include "ui/PaletteLabel.h"
#include "ui/RowPainting.h"
#include "ui/Symbol.h"

#include <QPainter>

using namespace Qt::StringLiterals;

// --- MemberRowsModel ---

void MemberRowsModel::setRows(const QList<MemberRow> &rows)
{
    bool samePeople = rows.size() == m_rows.size();
    for (qsizetype i = 0; samePeople && i < rows.size(); ++i)
        samePeople = rows.at(i).member.accountID == m_rows.at(i).member.accountID;
    if (!samePeople) {
        beginResetModel();
        m_rows = rows;
        endResetModel();
        return;
    }
    const QList<MemberRow> before = m_rows;
    m_rows = rows;
    for (qsizetype i = 0; i < rows.size(); ++i)
        if (!(rows.at(i) == before.at(i)))
            emit dataChanged(index(int(i)), index(int(i)));
}

int MemberRowsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant MemberRowsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const MemberRow &row = m_rows.at(index.row());
    const bool box = row.accessory == MemberRow::Accessory::checkBox;
    switch (role) {
    case Qt::DisplayRole:
        return fullName(row.member);
    case Qt::AccessibleTextRole:
        return box ? row.label : fullName(row.member);
    case Qt::AccessibleDescriptionRole:
        if (box)
            return row.checked ? u"已勾选"_s : u"未勾选"_s;
        return row.administrator ? u"管理员"_s : u"成员"_s;
    case ProfileRole:
        return QVariant::fromValue(row.member);
    case AccountRole:
        return QVariant::fromValue(row.member.accountID);
    case CheckBoxRole:
        return box;
    case CheckedRole:
        return row.checked;
    case AdministratorRole:
        return row.administrator;
    case DangerRole:
        return row.danger;
    case LabelRole:
        return row.label;
    default:
        return {};
    }
}

Qt::ItemFlags MemberRowsModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    const MemberRow &row = m_rows.at(index.row());
    return row.enabled ? Qt::ItemIsEnabled | Qt::ItemNeverHasChildren : Qt::ItemNeverHasChildren;
}

// --- MemberRowsDelegate ---

const MemberRowsMetrics &MemberRowsDelegate::metrics()
{
    static const MemberRowsMetrics m;
    return m;
}

QSize MemberRowsDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return {option.rect.width(), metrics().height};
}

void MemberRowsDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                               const QModelIndex &index) const
{
    const MemberRowsMetrics &m = metrics();
    const auto member = index.data(MemberRowsModel::ProfileRole).value<PayeeProfile>();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect rect = option.rect;
    const int midY = rect.center().y();
    int x = rect.left();
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    painter->drawPixmap(QPoint(x, midY - m.avatar / 2),
                        RowPictures::shared().avatar(member, m.avatar, ratio, option.widget));
    x += m.avatar + m.spacing;

    const int slotLeft = rect.right() - m.accessoryWidth;
    if (index.data(MemberRowsModel::CheckBoxRole).toBool()) {
        const bool enabled = index.flags() & Qt::ItemIsEnabled;
        painter->setOpacity(enabled ? 1.0 : m.disabledOpacity);
        const QColor color = index.data(MemberRowsModel::DangerRole).toBool() ? Palette::systemRed()
                                                                              : Palette::accent();
        const qreal inset = (m.box - m.boxSymbol) / 2.0;
        Symbol::paint(painter,
                      QRectF(rect.right() - m.box + inset, midY - m.boxSymbol / 2.0, m.boxSymbol,
                             m.boxSymbol),
                      index.data(MemberRowsModel::CheckedRole).toBool() ? u"checkmark.square.fill"_s
                                                                        : u"square"_s,
                      color);
        painter->setOpacity(1.0);
    } else {
        const QFont roleFont = uiFont(m.rolePixelSize);
        const QFontMetrics roleMetrics(roleFont);
        const QString role =
            index.data(MemberRowsModel::AdministratorRole).toBool() ? u"管理员"_s : u"成员"_s;
        painter->setFont(roleFont);
        painter->setPen(Palette::secondaryText());
        painter->drawText(QPoint(rect.right() - roleMetrics.horizontalAdvance(role),
                                 midY + roleMetrics.ascent() / 2 - 1),
                          role);
    }

    const QFont nameFont = uiFont(m.namePixelSize, QFont::Medium);
    const QFont smallFont = uiFont(m.smallPixelSize);
    const QFontMetrics nameMetrics(nameFont);
    const QFontMetrics smallMetrics(smallFont);
    const int block = nameMetrics.height() + m.lineSpacing + smallMetrics.height();
    const int top = midY - block / 2;
    const int width = std::max(0, slotLeft - 16 - x);
    painter->setFont(nameFont);
    painter->setPen(Palette::primaryText());
    painter->drawText(QPoint(x, top + nameMetrics.ascent()),
                      nameMetrics.elidedText(fullName(member), Qt::ElideRight, width));
    painter->setFont(smallFont);
    painter->setPen(Palette::secondaryText());
    painter->drawText(QPoint(x, top + nameMetrics.height() + m.lineSpacing + smallMetrics.ascent()),
                      smallMetrics.elidedText(u"@"_s + member.username, Qt::ElideRight, width));

    if (index.row() + 1 < index.model()->rowCount()) {
        painter->setPen(QPen(Palette::color(PaletteRole::border), 1));
        painter->drawLine(QPointF(rect.left(), rect.bottom() + 0.5),
                          QPointF(rect.right(), rect.bottom() + 0.5));
    }
    painter->restore();
}

// --- MemberRowsView ---

MemberRowsView::MemberRowsView(QWidget *parent)
    : QListView(parent)
    , m_model(new MemberRowsModel(this))
{
    setModel(m_model);
    setItemDelegate(new MemberRowsDelegate(this));
    setUniformItemSizes(true);
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::NoSelection);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::NoFocus);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setAccessibleName(u"成员列表"_s);
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) {
        if (!index.data(MemberRowsModel::CheckBoxRole).toBool())
            return;
        emit toggled(index.data(MemberRowsModel::AccountRole).value<QUuid>(),
                     !index.data(MemberRowsModel::CheckedRole).toBool());
    });
}

void MemberRowsView::setRows(const QList<MemberRow> &rows)
{
    m_model->setRows(rows);
    setFixedHeight(int(rows.size()) * MemberRowsDelegate::metrics().height);
}

QModelIndex MemberRowsView::indexOfLabel(const QString &label) const
{
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const QModelIndex at = m_model->index(row);
        if (at.data(MemberRowsModel::LabelRole).toString() == label)
            return at;
    }
    return {};
}

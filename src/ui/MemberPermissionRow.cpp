#include "ui/MemberPermissionRow.h"

#include "ui/MemberIdentity.h"

#include <QHBoxLayout>

MemberPermissionRow::MemberPermissionRow(const PayeeProfile &member, QWidget *accessory,
                                         QWidget *parent)
    : QWidget(parent)
{
    const MemberPermissionRowMetrics &m = metrics();
    m_identity = new MemberIdentity(member, this);
    m_slot = new QWidget(this);
    m_slot->setFixedWidth(m.accessoryWidth);
    auto *slotLayout = new QHBoxLayout(m_slot);
    slotLayout->setContentsMargins(0, 0, 0, 0);
    if (accessory) {
        accessory->setParent(m_slot);
        // The slot's width holds whatever the accessory would like.
        accessory->setMaximumWidth(m.accessoryWidth);
        slotLayout->addWidget(accessory, 0, Qt::AlignRight | Qt::AlignVCenter);
    }

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, m.paddingY, 0, m.paddingY);
    row->setSpacing(m.spacing);
    row->addWidget(m_identity, 0, Qt::AlignVCenter);
    row->addSpacerItem(
        new QSpacerItem(m.minimumGap, 0, QSizePolicy::MinimumExpanding, QSizePolicy::Minimum));
    row->addWidget(m_slot, 0, Qt::AlignVCenter);
    setMinimumHeight(m.minimumHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

const MemberPermissionRowMetrics &MemberPermissionRow::metrics()
{
    static const MemberPermissionRowMetrics m;
    return m;
}

#pragma once

#include "model/PayeeProfile.h"

#include <QWidget>

class MemberIdentity;

struct MemberPermissionRowMetrics {
    int spacing = 12;
    int minimumGap = 16;
    int accessoryWidth = 100;
    int minimumHeight = 48;
    int paddingY = 12;
};

// One member's row in permission lists: the member at the left, the
// caller's control at the right in a slot exactly 100 points wide.
class MemberPermissionRow : public QWidget {
    Q_OBJECT

public:
    MemberPermissionRow(const PayeeProfile &member, QWidget *accessory, QWidget *parent = nullptr);

    [[nodiscard]] static const MemberPermissionRowMetrics &metrics();

    [[nodiscard]] MemberIdentity *identity() const { return m_identity; }
    [[nodiscard]] QWidget *accessorySlot() const { return m_slot; }

private:
    MemberIdentity *m_identity;
    QWidget *m_slot;
};

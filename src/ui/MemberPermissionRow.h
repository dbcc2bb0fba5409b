#pragma once

#include "model/PayeeProfile.h"
#include "ui/PaintedListAccessibility.h"

#include <QPainterPath>
#include <QWidget>

#include <functional>

class MemberIdentity;
class QPainter;

struct MemberPermissionRowMetrics {
    int spacing = 12;
    int minimumGap = 16;
    int accessoryWidth = 100;
    int minimumHeight = 48;
    int paddingY = 12;
    int rolePixelSize = 12;
    // The check box of the accessory: a square hit area around the symbol.
    int box = 24;
    int boxSymbol = 18;
    qreal boxRadius = 4;
    qreal focusBorder = 2;
};

// What a member permission row shows when a list paints it rather than
// building widgets: the member and, in the accessory slot, the role text or
// a check box (the administrator or removal tick).
struct MemberPermissionRowFace {
    enum class Accessory { roleText, checkBox };

    PayeeProfile member;
    Accessory accessory = Accessory::roleText;
    // The role the text tells, "管理员" or "成员".
    bool administrator = false;
    bool checked = false;
    bool enabled = true;
    // The red tick of removal rather than the accent one.
    bool danger = false;
    // The check box's spoken label ("设置 … 为管理员", "选择移除 …").
    QString label;

    [[nodiscard]] bool hasCheckBox() const { return accessory == Accessory::checkBox; }
    [[nodiscard]] QString roleText() const;
    // "已勾选" or "未勾选".
    [[nodiscard]] QString checkBoxValue() const;

    friend bool operator==(const MemberPermissionRowFace &,
                           const MemberPermissionRowFace &) = default;
};

// One member's row in permission lists: the member at the left, the
// caller's control at the right in a slot exactly 100 points wide.
//
// Long lists paint the same row through the static functions below (one
// geometry, one look, one accessible check box) instead of making a widget
// per member.
class MemberPermissionRow : public QWidget {
    Q_OBJECT

public:
    MemberPermissionRow(const PayeeProfile &member, QWidget *accessory, QWidget *parent = nullptr);

    [[nodiscard]] static const MemberPermissionRowMetrics &metrics();

    [[nodiscard]] MemberIdentity *identity() const { return m_identity; }
    [[nodiscard]] QWidget *accessorySlot() const { return m_slot; }

    // --- The painted row ---

    // The height of a painted row: the identity and the padding above and
    // below, at least the minimum height.
    [[nodiscard]] static int paintedHeight();
    // The accessory slot and the check box in it, within a row's rectangle.
    [[nodiscard]] static QRect accessoryRect(const QRect &row);
    [[nodiscard]] static QRect checkBoxRect(const QRect &row);
    // The check box's hit area: its rounded square. Only a press there
    // toggles it; the rest of the row is no button.
    [[nodiscard]] static QPainterPath checkBoxShape(const QRect &row);
    // Paints the row into `row`; `focused` rings the check box as keyboard
    // focus, `divider` draws the line under the row, `boxTint` is the
    // clickable surface's tint over the check box now (its hover or press,
    // see PaintedSurfaces).
    static void paint(QPainter *painter, const QRect &row, const MemberPermissionRowFace &face,
                      bool focused, bool divider, const QWidget *view = nullptr, qreal boxTint = 0);
    // Paints a member's avatar, name and "@" username from the left of
    // `area`, the lines cut off at its right. `view` is the widget painted
    // on, through which a picture kept on the backend is fetched.
    static void paintIdentity(QPainter *painter, const QRect &area, const PayeeProfile &member,
                              const QWidget *view = nullptr);
    // The check box as assistive technology knows it; `toggle` flips it.
    [[nodiscard]] static PaintedRowPart checkBoxPart(const QRect &row,
                                                     const MemberPermissionRowFace &face,
                                                     std::function<void()> toggle);
    // The state of a row whose check box is its control.
    [[nodiscard]] static PaintedRowState rowState(const MemberPermissionRowFace &face);

private:
    MemberIdentity *m_identity;
    QWidget *m_slot;
};

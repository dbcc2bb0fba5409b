/*
 * Shows one member row in two forms. As a widget, it places the member's identity at the left, a
 * stretching gap, and a fixed-width slot at the right holding the caller's accessory. As painting,
 * static functions compute the same geometry from a row rectangle: accessoryRect is the base for
 * checkBoxRect, checkBoxShape and the identity's area in paint. paint draws the identity, then
 * either a check box symbol or the role text in the slot, and an optional divider. checkBoxPart
 * and rowState describe that check box to assistive technology with the same rectangle and checked
 * value.
 */
#include "ui/MemberPermissionRow.h"

#include "model/PeopleRules.h"
#include "ui/InteractiveSurface.h"
#include "ui/MemberIdentity.h"
#include "ui/PaintedSurfaces.h"
#include "ui/Palette.h"
#include "ui/PaletteLabel.h"
#include "ui/RowPainting.h"
#include "ui/Shapes.h"
#include "ui/Symbol.h"

#include <QHBoxLayout>
#include <QPainter>

using namespace Qt::StringLiterals;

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
    // A null accessory leaves the slot empty but still 100 wide, so rows with and without one line
    // up.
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
    // The spacer keeps at least minimumGap between identity and slot and takes the spare width,
    // pushing the slot to the right edge.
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

QString MemberPermissionRowFace::roleText() const
{
    return administrator ? u"管理员"_s : u"成员"_s;
}

QString MemberPermissionRowFace::checkBoxValue() const
{
    return checked ? u"已勾选"_s : u"未勾选"_s;
}

int MemberPermissionRow::paintedHeight()
{
    const MemberPermissionRowMetrics &m = metrics();
    // With the default metrics this is max(48, 36 + 2 × 12) = 60.
    return std::max(m.minimumHeight, MemberIdentity::metrics().avatarSize + 2 * m.paddingY);
}

QRect MemberPermissionRow::accessoryRect(const QRect &row)
{
    const MemberPermissionRowMetrics &m = metrics();
    // QRect's right() is one short of the edge, hence the +1: a row at x 0 and 400 wide has
    // right() 399, giving a slot from x 300, 100 wide.
    return QRect(row.right() + 1 - m.accessoryWidth, row.top(), m.accessoryWidth, row.height());
}

QRect MemberPermissionRow::checkBoxRect(const QRect &row)
{
    const MemberPermissionRowMetrics &m = metrics();
    const QRect slot = accessoryRect(row);
    // The box sits at the slot's right and is centred vertically: for the slot (300, 0, 100, 60),
    // x is 400 − 24 = 376, and y is 29 + 1 − 12 = 18, leaving 18 pixels above and below.
    return QRect(slot.right() + 1 - m.box, slot.center().y() + 1 - m.box / 2, m.box, m.box);
}

QPainterPath MemberPermissionRow::checkBoxShape(const QRect &row)
{
    return Shapes::continuousRoundedRect(QRectF(checkBoxRect(row)), metrics().boxRadius);
}

void MemberPermissionRow::paintIdentity(QPainter *painter, const QRect &area,
                                        const PayeeProfile &member, const QWidget *view)
{
    const MemberIdentityMetrics &m = MemberIdentity::metrics();
    painter->save();
    const int midY = area.center().y();
    int x = area.left();
    // The avatar is fetched at the device's pixel ratio so it stays sharp on high-density screens;
    // without a device 1.0 is used.
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    painter->drawPixmap(QPoint(x, midY - m.avatarSize / 2),
                        RowPictures::shared().avatar(member, m.avatarSize, ratio, view));
    x += m.avatarSize + m.spacing;

    const QFont nameFont = uiFont(m.namePixelSize, QFont::Medium);
    const QFont smallFont = uiFont(textStyles().caption);
    const QFontMetrics nameMetrics(nameFont);
    const QFontMetrics smallMetrics(smallFont);
    const int block = nameMetrics.height() + m.lineSpacing + smallMetrics.height();
    // Name and username form one block centred on the avatar's middle; each baseline is its line's
    // top plus its ascent.
    const int top = midY - block / 2;
    // The width is clamped at zero for an area narrower than the avatar and spacing, so elision
    // gets no negative width.
    const int width = std::max(0, area.right() + 1 - x);
    painter->setFont(nameFont);
    painter->setPen(Palette::primaryText());
    painter->drawText(QPoint(x, top + nameMetrics.ascent()),
                      nameMetrics.elidedText(fullName(member), Qt::ElideRight, width));
    painter->setFont(smallFont);
    painter->setPen(Palette::secondaryText());
    painter->drawText(QPoint(x, top + nameMetrics.height() + m.lineSpacing + smallMetrics.ascent()),
                      smallMetrics.elidedText(u"@"_s + member.username, Qt::ElideRight, width));
    painter->restore();
}

void MemberPermissionRow::paint(QPainter *painter, const QRect &row,
                                const MemberPermissionRowFace &face, bool focused, bool divider,
                                const QWidget *view, qreal boxTint)
{
    const MemberPermissionRowMetrics &m = metrics();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect slot = accessoryRect(row);
    // The identity ends minimumGap before the slot, as in the widget: for a slot at 300 in a row
    // from 0, it is 284 wide.
    paintIdentity(painter,
                  QRect(row.left(), row.top(), std::max(0, slot.left() - m.minimumGap - row.left()),
                        row.height()),
                  face.member, view);

    if (face.hasCheckBox()) {
        const QRectF box(checkBoxRect(row));
        // A clickable surface: tinted while enabled, faded while disabled.
        if (face.enabled)
            SurfaceTint::paint(*painter, checkBoxShape(row), boxTint);
        // The reduced opacity is reset below so the focus ring and the rest of the row paint fully
        // opaque.
        painter->setOpacity(face.enabled ? 1.0 : InteractiveSurface::metrics().disabledOpacity);
        const QColor color = face.danger ? Palette::systemRed() : Palette::accent();
        // With a 24-pixel box and an 18-pixel symbol, the symbol is inset 3 on each side.
        const qreal inset = (m.box - m.boxSymbol) / 2.0;
        Symbol::paint(painter, box.adjusted(inset, inset, -inset, -inset),
                      face.checked ? u"checkmark.square.fill"_s : u"square"_s, color);
        painter->setOpacity(1.0);
        if (focused) {
            // A stroke straddles its path, so the path is inset by half the pen width to keep the
            // 2-pixel ring inside the box.
            const qreal half = m.focusBorder / 2;
            painter->setPen(QPen(Palette::accent(), m.focusBorder));
            painter->setBrush(Qt::NoBrush);
            painter->drawPath(
                Shapes::continuousRoundedRect(box.adjusted(half, half, -half, -half), m.boxRadius));
        }
    } else {
        const QFont roleFont = uiFont(m.rolePixelSize);
        const QFontMetrics roleMetrics(roleFont);
        painter->setFont(roleFont);
        painter->setPen(Palette::secondaryText());
        painter->drawText(QRectF(slot), Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
                          roleMetrics.elidedText(face.roleText(), Qt::ElideRight, slot.width()));
    }

    if (divider) {
        painter->setPen(QPen(Palette::color(PaletteRole::border), 1));
        // The half-pixel offset puts the one-pixel line on the centre of the row's bottom pixel
        // row, keeping it crisp under antialiasing.
        painter->drawLine(QPointF(row.left(), row.bottom() + 0.5),
                          QPointF(row.right(), row.bottom() + 0.5));
    }
    painter->restore();
}

PaintedRowPart MemberPermissionRow::checkBoxPart(const QRect &row,
                                                 const MemberPermissionRowFace &face,
                                                 std::function<void()> toggle)
{
    PaintedRowPart part;
    part.role = QAccessible::CheckBox;
    part.name = face.label;
    part.rect = checkBoxRect(row);
    part.checkable = true;
    part.checked = face.checked;
    // selected mirrors checked, here and in rowState.
    part.selected = face.checked;
    part.enabled = face.enabled;
    part.value = face.checkBoxValue();
    part.press = std::move(toggle);
    return part;
}

PaintedRowState MemberPermissionRow::rowState(const MemberPermissionRowFace &face)
{
    PaintedRowState state;
    // A row showing role text gets the default state, with nothing checkable.
    if (!face.hasCheckBox())
        return state;
    state.checkable = true;
    state.checked = face.checked;
    state.selected = face.checked;
    state.enabled = face.enabled;
    state.value = face.checkBoxValue();
    return state;
}

/*
 * Builds a member's row, with the avatar beside a column of full name over "@username". Also
 * provides a selection box whose symbol follows the selected and mixed states.
 */
#include "ui/MemberIdentity.h"

#include "model/PeopleRules.h"
#include "ui/MemberAvatar.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

MemberIdentity::MemberIdentity(const PayeeProfile &member, QWidget *parent)
    : QWidget(parent)
    , m_member(member)
{
    const MemberIdentityMetrics &m = metrics();
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(m.spacing);
    // The avatar takes no stretch and is centred vertically against the two text lines.
    row->addWidget(new MemberAvatar(member, m.avatarSize, this), 0, Qt::AlignVCenter);

    auto *column = new QVBoxLayout;
    column->setSpacing(m.lineSpacing);
    m_name = new PaletteLabel(fullName(member), roleColor(PaletteRole::primaryText),
                              uiFont(m.namePixelSize, QFont::Medium), TextWrap::singleLine, this);
    m_username = new PaletteLabel(QStringLiteral("@") + member.username,
                                  roleColor(PaletteRole::secondaryText),
                                  uiFont(textStyles().caption), TextWrap::singleLine, this);
    column->addWidget(m_name);
    column->addWidget(m_username);
    // The text column takes stretch 1, so it gets all the width left beside the avatar.
    row->addLayout(column, 1);
    // Fixed vertically, so the row keeps its layout height in any list.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

const MemberIdentityMetrics &MemberIdentity::metrics()
{
    static const MemberIdentityMetrics m;
    return m;
}

MemberSelectionIndicator::MemberSelectionIndicator(bool selected, bool mixed, ColorSource color,
                                                   QWidget *parent)
    : SymbolView(symbolFor(selected, mixed), std::move(color), metrics().symbolExtent, parent)
    , m_selected(selected)
    , m_mixed(mixed)
{
    // The box can be larger than the drawn symbol, which sits inside it.
    setBoxSize(QSize(metrics().box, metrics().box));
}

const MemberSelectionIndicatorMetrics &MemberSelectionIndicator::metrics()
{
    static const MemberSelectionIndicatorMetrics m;
    return m;
}

QString MemberSelectionIndicator::symbolFor(bool selected, bool mixed)
{
    // Mixed wins over selected, so a part-selected group shows the minus whatever `selected` says.
    if (mixed)
        return QStringLiteral("minus.square.fill");
    if (selected)
        return QStringLiteral("checkmark.square.fill");
    return QStringLiteral("square");
}

void MemberSelectionIndicator::setState(bool selected, bool mixed)
{
    m_selected = selected;
    m_mixed = mixed;
    // Both flags are stored before the symbol changes, so the kept state always matches what is
    // drawn.
    setSymbol(symbolFor(selected, mixed));
}

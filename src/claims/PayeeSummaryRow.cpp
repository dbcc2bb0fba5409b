/*
 * Shows a payee as an avatar, a name line and an FPS line, with an edit button on the right when
 * the row is editable. Both lines come from the static nameLine and fpsLine. setProfile reuses
 * them to update the same labels in place.
 */
#include "claims/PayeeSummaryRow.h"

#include "model/PeopleRules.h"
#include "ui/AppButton.h"
#include "ui/MemberAvatar.h"
#include "ui/PaletteLabel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

PayeeSummaryRow::PayeeSummaryRow(const PayeeProfile &profile, bool editable,
                                 std::function<void()> edit, QWidget *parent)
    : Panel(QString(), parent)
{
    const PayeeSummaryRowMetrics &m = metrics();
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(m.spacing);
    m_avatar = new MemberAvatar(profile, m.avatarSize);
    row->addWidget(m_avatar, 0, Qt::AlignVCenter);

    auto *lines = new QVBoxLayout;
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(m.lineSpacing);
    m_name = new PaletteLabel(nameLine(profile), roleColor(PaletteRole::primaryText),
                              uiFont(m.namePixelSize, QFont::Medium), TextWrap::singleLine);
    m_fps = new PaletteLabel(fpsLine(profile), roleColor(PaletteRole::secondaryText),
                             uiFont(textStyles().caption), TextWrap::singleLine);
    lines->addWidget(m_name);
    lines->addWidget(m_fps);
    row->addLayout(lines, 1);

    if (editable) {
        m_edit = new AppButton(u"修改资料"_s);
        // The callback is moved into the lambda; if it is empty, a click does nothing.
        connect(m_edit, &AppButton::clicked, this, [edit = std::move(edit)] {
            if (edit)
                edit();
        });
        row->addWidget(m_edit, 0, Qt::AlignVCenter);
    }
    // The Panel was built with an empty title, and this row becomes its content.
    addLayout(row);
}

const PayeeSummaryRowMetrics &PayeeSummaryRow::metrics()
{
    // Built once, on the first call, and shared by every row.
    static const PayeeSummaryRowMetrics m;
    return m;
}

QString PayeeSummaryRow::nameLine(const PayeeProfile &profile)
{
    return u"收款人："_s + fullName(profile);
}

QString PayeeSummaryRow::fpsLine(const PayeeProfile &profile)
{
    // Emptiness is judged on the stored text: a phone of spaces counts.
    const QString phone = profile.phone.isEmpty() ? u"未填写"_s : u"+852 "_s + profile.phone;
    const QString name = profile.fpsName.isEmpty() ? u"未填写 FPS 收款姓名"_s : profile.fpsName;
    // A phone of 91234567 with no FPS name gives "FPS +852 91234567，未填写 FPS 收款姓名".
    return u"FPS "_s + phone + u"，"_s + name;
}

void PayeeSummaryRow::setProfile(const PayeeProfile &profile)
{
    m_avatar->setProfile(profile);
    m_name->setText(nameLine(profile));
    m_fps->setText(fpsLine(profile));
}

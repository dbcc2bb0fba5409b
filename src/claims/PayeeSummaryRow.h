#pragma once

#include "model/PayeeProfile.h"
#include "ui/Panel.h"

#include <functional>

class AppButton;
class MemberAvatar;
class PaletteLabel;

struct PayeeSummaryRowMetrics {
    int spacing = 12;
    int lineSpacing = 4;
    int avatarSize = 36;
    int namePixelSize = 14;
};

// Who a claim pays and to which FPS identity: avatar, "收款人：" with the
// display name, and the FPS phone and payee name, each standing as "未填写"
// when missing. With `editable` it offers "修改资料", which runs `edit`.
class PayeeSummaryRow : public Panel {
    Q_OBJECT

public:
    PayeeSummaryRow(const PayeeProfile &profile, bool editable, std::function<void()> edit,
                    QWidget *parent = nullptr);

    [[nodiscard]] static const PayeeSummaryRowMetrics &metrics();
    // "FPS " + phone part + "，" + name part.
    [[nodiscard]] static QString fpsLine(const PayeeProfile &profile);
    [[nodiscard]] static QString nameLine(const PayeeProfile &profile);

    void setProfile(const PayeeProfile &profile);
    [[nodiscard]] PaletteLabel *nameLabel() const { return m_name; }
    [[nodiscard]] PaletteLabel *fpsLabel() const { return m_fps; }
    // Null when not editable.
    [[nodiscard]] AppButton *editButton() const { return m_edit; }

private:
    MemberAvatar *m_avatar;
    PaletteLabel *m_name;
    PaletteLabel *m_fps;
    AppButton *m_edit = nullptr;
};

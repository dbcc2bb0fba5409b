#pragma once

// The sheet that issues an invitation code for the team or one member group,
// and the texts made from an issued code.

#include "cloud/CloudInvitation.h"
#include "model/Date.h"
#include "ui/PaintedButton.h"
#include "ui/SheetDialog.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QUuid>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class AppButton;
class AppDatePicker;
class CloudAPI;
class QClipboard;
class QStackedWidget;
class SheetActionBar;
class UniformTextField;
class QWidget;

// Validity choices in days, in display order; 0 is a custom deadline.
inline const QList<int> invitationValidityPresets{1, 3, 7, 30, 0};

namespace InvitationText {
inline const QString maximumMessage = QStringLiteral("最多申请人数需为1至1000人。");
inline const QString deadlineMessage = QStringLiteral("截止时间需在1分钟之后、365天以内。");
inline const QString signInMessage = QStringLiteral("请先登录云端账号。");
inline const QString copyFailedMessage = QStringLiteral("无法复制邀请信息，请重试。");
} // namespace InvitationText

// "1 天" ... "30 天", "自定义" for 0.
[[nodiscard]] QString invitationPresetTitle(int days);
// A whole number in base 10 with an optional sign and nothing else, within
// 64 bits; nothing otherwise.
[[nodiscard]] std::optional<qint64> parseInvitationMaximum(const QString &text);
// The first reason the inputs cannot be sent, or nothing: the maximum (1 to
// 1000), the deadline (60 s to 365 days after `now`, both ends included),
// then the backend client.
[[nodiscard]] std::optional<QString>
invitationInputError(const QString &maximum, const Date &deadline, const Date &now, bool hasClient);
// `expiresAt` (seconds since 1970) as "yyyy-MM-dd HH:mm" in Hong Kong time.
[[nodiscard]] QString invitationExpiryText(double expiresAt);
// The text copied for an issued code; a group invitation names the group.
[[nodiscard]] QString invitationShareText(const QString &teamName,
                                          const std::optional<QString> &groupName,
                                          const CloudInvitation &invitation);

struct ValidityPresetMetrics {
    int height = 36;
    qreal cornerRadius = 8;
    qreal borderWidth = 1;
    int fontPixelSize = 13;
    int horizontalPadding = 12;
    qreal selectedBorder = 0.6;
    qreal hoverFill = 0.04;
};

// One validity choice of the form: the chosen one has semibold accent text
// on the selected surface inside an accent border, the others regular text
// on the page background inside the ordinary border. It tells assistive
// technology when it is selected.
class ValidityPresetButton : public PaintedButton {
    Q_OBJECT

public:
    explicit ValidityPresetButton(const QString &title, QWidget *parent = nullptr);

    [[nodiscard]] static const ValidityPresetMetrics &metrics();
    // The look it paints now.
    [[nodiscard]] QColor fillColor() const;
    [[nodiscard]] QColor borderColor() const;
    [[nodiscard]] QColor textColor() const;
    [[nodiscard]] QFont labelFont() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    [[nodiscard]] bool showsFocusItself() const override { return true; }
    void paintEvent(QPaintEvent *event) override;
};

struct TeamInvitationArguments {
    // None in a guest workspace.
    std::shared_ptr<CloudAPI> api;
    // None: an invitation to the team.
    std::optional<QUuid> groupID;
    // The team's or the group's name.
    QString targetName;
    // The team's name for a group invitation.
    std::optional<QString> teamName;
};

// Asks for a validity and a maximum number of applicants, requests a code
// from the backend and shows it with a button that copies the invitation
// text. Nothing of it is stored.
class TeamInvitationSheet : public SheetDialog {
    Q_OBJECT

public:
    static constexpr int sheetWidth = 600;
    static constexpr int sheetHeight = 660;

    explicit TeamInvitationSheet(TeamInvitationArguments arguments, QWidget *parent = nullptr);
    static TeamInvitationSheet *present(TeamInvitationArguments arguments, QWidget *parent);

    [[nodiscard]] int selectedDays() const { return m_selectedDays; }
    [[nodiscard]] Date deadline() const { return m_deadline; }
    [[nodiscard]] QString maximum() const;
    [[nodiscard]] const std::optional<CloudInvitation> &invitation() const { return m_invitation; }
    [[nodiscard]] bool isBusy() const { return m_busy; }
    [[nodiscard]] QString error() const { return m_error; }
    [[nodiscard]] bool isCopied() const { return m_copied; }
    [[nodiscard]] AppButton *primaryButton() const { return m_primary; }
    [[nodiscard]] AppButton *cancelButton() const { return m_cancel; }
    [[nodiscard]] AppDatePicker *deadlinePicker() const { return m_picker; }
    [[nodiscard]] UniformTextField *maximumField() const { return m_maximum; }

    void choosePreset(int days);
    void pickDeadline(const Date &deadline);
    // "生成邀请码" before a code exists, "复制邀请信息" after.
    void generateAction();

private:
    QCoro::Task<> generate(Date deadline, qint64 maximum);
    void copy();
    void refresh();
    void setError(const QString &error);
    QWidget *makeForm();
    QWidget *makeCard();

    TeamInvitationArguments m_arguments;
    int m_selectedDays = 7;
    Date m_deadline;
    std::optional<CloudInvitation> m_invitation;
    bool m_busy = false;
    QString m_error;
    bool m_copied = false;

    QList<QPair<int, ValidityPresetButton *>> m_presets;
    QWidget *m_deadlineRow = nullptr;
    AppDatePicker *m_picker = nullptr;
    UniformTextField *m_maximum = nullptr;
    QStackedWidget *m_body = nullptr;
    SheetActionBar *m_bar = nullptr;
    AppButton *m_cancel = nullptr;
    AppButton *m_primary = nullptr;
};

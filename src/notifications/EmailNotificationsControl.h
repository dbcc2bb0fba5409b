#pragma once

#include "cloud/EmailSettings.h"
#include "ui/AnimationEffects.h"
#include "ui/PaintedButton.h"

#include <QPointer>
#include <QStringList>
#include <QUuid>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class AppButton;
class CloudAPI;
class QFrame;
class QLabel;
class QVBoxLayout;

// The last settings the backend sent for each account, kept in the user
// settings under "emailSettings.<ACCOUNT-UUID>" as JSON.
namespace EmailSettingsCache {
[[nodiscard]] QString key(const QUuid &accountID);
// None when there is no entry or it does not decode.
[[nodiscard]] std::optional<EmailSettings> cachedEmailSettings(const QUuid &accountID);
void cacheEmailSettings(const EmailSettings &settings, const QUuid &accountID);
} // namespace EmailSettingsCache

// What the control shows for a state of the settings.
namespace EmailNotificationTexts {
// The topics the backend mails about, in order.
[[nodiscard]] const QStringList &emailNotificationTopics();
// Mails go out: enabled and the address verified.
[[nodiscard]] bool switchedOn(const EmailSettings &settings);
// Enabled but the address not verified yet.
[[nodiscard]] bool awaitingVerification(const EmailSettings &settings);
// "邮件通知，已开启", "邮件通知，邮箱待验证" or "邮件通知，未开启".
[[nodiscard]] QString accessibleLabel(const EmailSettings &settings);
// The hint under the topics: the text before the address, the address (set
// in semibold; empty when none is shown) and the text after it.
struct Hint {
    QString before;
    QString address;
    QString after;
    [[nodiscard]] QString plainText() const { return before + address + after; }
};
[[nodiscard]] Hint hint(const EmailSettings &settings);
// The verify button's title.
[[nodiscard]] QString verifyTitle(const EmailSettings &settings);
} // namespace EmailNotificationTexts

// An on/off switch: a rounded track with a sliding knob.
class ToggleSwitch : public PaintedButton {
    Q_OBJECT

public:
    explicit ToggleSwitch(QWidget *parent = nullptr);
    QSize sizeHint() const override { return {38, 22}; }
    // Where the knob is drawn now: 0 at off, 1 at on.
    [[nodiscard]] qreal knobPosition() const { return m_knob->value(); }
    // Slides the knob from `position` to where the switch stands, as when a
    // switch made anew takes over from the one it replaces.
    void slideFrom(qreal position, MotionCurve curve);
    [[nodiscard]] QAccessible::Role accessibleRole() const override
    {
        return QAccessible::CheckBox;
    }

protected:
    [[nodiscard]] bool showsFocusItself() const override { return true; }
    void paintEvent(QPaintEvent *event) override;

private:
    // The knob's motion with the given timing.
    Animation *knob(MotionCurve curve);

    Animation *m_knob;
    int m_knobTiming;
};

// The envelope button of the notifications page: shows whether e-mail
// notices are on and opens a popover with the switch, the topics, a hint
// and the verification request. It calls the backend itself through the
// client it is given, and loads the settings each time it is shown and
// each time the application becomes active again.
class EmailNotificationsControl : public QWidget {
    Q_OBJECT

public:
    EmailNotificationsControl(std::shared_ptr<CloudAPI> api, const QUuid &accountID,
                              QWidget *parent = nullptr);
    ~EmailNotificationsControl() override;

    [[nodiscard]] const std::optional<EmailSettings> &settings() const { return m_settings; }
    [[nodiscard]] bool isBusy() const { return m_busy; }
    [[nodiscard]] const std::optional<QString> &error() const { return m_error; }
    [[nodiscard]] bool isOpen() const { return m_open; }
    void setOpen(bool open);

    // The envelope button.
    [[nodiscard]] PaintedButton *button() const;
    // The popover's controls; null while it is closed (the verify button
    // also while it is not offered).
    [[nodiscard]] QFrame *popover() const { return m_popover; }
    [[nodiscard]] ToggleSwitch *toggle() const { return m_toggle; }
    [[nodiscard]] AppButton *verifyButton() const { return m_verify; }
    [[nodiscard]] QLabel *hintLabel() const { return m_hint; }
    [[nodiscard]] QLabel *errorLabel() const { return m_errorLabel; }

    // Loads the settings from the backend.
    QCoro::Task<> load();
    // The user flipped the switch to `enabled`: shown at once, sent, and
    // put back when the backend refuses.
    void toggleAction(bool enabled);
    // Asks the backend to send the verification mail.
    void requestVerification();

signals:
    // Settings, busy flag, error or openness changed.
    void stateChanged();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class EnvelopeButton;

    void sync();
    void buildPopover();
    // Hides and drops the popover; `returnFocus` hands the keyboard back to
    // the button when it was in the popover.
    void closePopover(bool returnFocus = true);
    QCoro::Task<> sendToggle(bool enabled, std::optional<EmailSettings> kept);
    QCoro::Task<> sendVerification();

    std::shared_ptr<CloudAPI> m_api;
    QUuid m_accountID;
    bool m_open = false;
    std::optional<EmailSettings> m_settings;
    // A change or verification runs; cleared when any of them ends.
    bool m_busy = false;
    std::optional<QString> m_error;
    bool m_loadedOnce = false;
    // How the next rebuilt switch's knob moves from the old one's place,
    // and the hint, the verify button and the error with it.
    MotionCurve m_knobMotion;
    MotionKey<QString> m_hintLook;
    MotionKey<QString> m_verifyLook;
    MotionKey<QString> m_errorLook;

    EnvelopeButton *m_button = nullptr;
    QPointer<QFrame> m_popover;
    ToggleSwitch *m_toggle = nullptr;
    AppButton *m_verify = nullptr;
    QLabel *m_hint = nullptr;
    QLabel *m_errorLabel = nullptr;
};

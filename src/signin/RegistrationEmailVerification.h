#pragma once

#include "signin/AuthenticationForm.h"
#include "ui/KeyedTask.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class AccountSession;
class FormField;
class LabelledButton;
class PaletteLabel;
class SymbolLabel;
class SymbolView;
class UniformTextField;

struct RegistrationEmailFieldMetrics {
    int rowSpacing = 8;
    int itemSpacing = 10;
    int buttonWidth = 118;
    int bannerPixelSize = 13;
    int bannerPaddingX = 12;
    int bannerPaddingY = 9;
    int bannerSpacing = 8;
    qreal bannerCornerRadius = 8;
    qreal bannerFillOpacity = 0.09;
    int errorPixelSize = 12;
    std::chrono::milliseconds countdownStep{1000};
    std::chrono::milliseconds pollInterval{3000};
};

// The e-mail address of a registration and its proof: the address field, the
// button that mails a link (then counts down to the next one), a banner
// saying where the link went or that it was opened, and a check in the
// background that notices the opened link: every 3 seconds while a link is
// out, and at once whenever the application becomes active.
//
// The host owns the address and the proof (`value`) and hears of every
// change; the mailing state (busy, error, countdown, address mailed to)
// belongs to the field and starts afresh with each field. Every request goes
// through the session, over a new client without a token.
class RegistrationEmailField : public QWidget {
    Q_OBJECT

public:
    // Requests go through `session`, which must outlive the field's requests
    // or be gone (a request then fails quietly).
    explicit RegistrationEmailField(AccountSession *session, QWidget *parent = nullptr);

    [[nodiscard]] static const RegistrationEmailFieldMetrics &metrics();
    static inline const QString exampleAddress = QStringLiteral("name@example.com");

    // The button's title: "已验证", "正在发送…", "发送验证邮件", "重新发送" or
    // "<n> 秒后重发", the first that applies.
    [[nodiscard]] static QString buttonTitle(const EmailVerification &value, bool busy,
                                             qint64 resendIn);
    [[nodiscard]] static bool isButtonEnabled(const EmailVerification &value, bool busy,
                                              const QString &email, qint64 resendIn);
    // Every white-space character removed, wherever it stands.
    [[nodiscard]] static QString stripWhitespace(const QString &text);
    // Trimmed of white space and line breaks, lower-cased.
    [[nodiscard]] static QString normalisedEmail(const QString &text);

    [[nodiscard]] QString email() const;
    // Sets the address as the host holds it; runs the typing rules.
    void setEmail(const QString &email);
    void setFieldError(const std::optional<QString> &error);
    [[nodiscard]] const EmailVerification &value() const { return m_value; }
    void setValue(const EmailVerification &value);

    [[nodiscard]] bool isBusy() const { return m_busy; }
    [[nodiscard]] QString errorText() const { return m_error; }
    [[nodiscard]] qint64 resendIn() const { return m_resendIn; }
    [[nodiscard]] QString sentTo() const { return m_sentTo; }

    [[nodiscard]] UniformTextField *addressField() const { return m_address; }
    [[nodiscard]] LabelledButton *sendButton() const { return m_button; }
    [[nodiscard]] QWidget *banner() const { return m_banner; }
    [[nodiscard]] QString bannerText() const;

    // Told of a mailing answered after this field was gone, with the
    // address it went to, the proof the mailing started from and the new
    // one: the proof is the host's and outlives the field.
    using KeepProof = std::function<void(const QString &address, const EmailVerification &before,
                                         const EmailVerification &after)>;
    void setKeepProof(KeepProof keep) { m_keepProof = std::move(keep); }

    // The button's action.
    void sendLink();
    // One status check, as when the application becomes active.
    void checkStatus();

signals:
    void emailChanged(const QString &email);
    void valueChanged(const EmailVerification &value);

private:
    QCoro::Task<> runSendLink();
    QCoro::Task<> runCheckStatus();
    QCoro::Task<> countDown(TaskToken token);
    QCoro::Task<> pollStatus(TaskToken token);
    void addressEdited(const QString &text);
    void assignValue(const EmailVerification &value);
    void setResendIn(qint64 seconds);
    void setError(const QString &error);
    void refresh();

    QPointer<AccountSession> m_session;
    KeepProof m_keepProof;
    EmailVerification m_value;
    bool m_busy = false;
    QString m_error;
    qint64 m_resendIn = 0;
    QString m_sentTo;

    KeyedTask<qint64> m_countdown;
    KeyedTask<EmailVerification> m_polling;

    FormField *m_field;
    UniformTextField *m_address;
    LabelledButton *m_button;
    QWidget *m_banner;
    SymbolView *m_bannerSymbol;
    PaletteLabel *m_bannerLead;
    PaletteLabel *m_bannerAddress;
    SymbolLabel *m_errorLine;
};

#pragma once

#include "cloud/CaptchaChallenge.h"
#include "model/PayeeProfile.h"
#include "signin/AuthenticationForm.h"
#include "ui/KeyedTask.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class AccountSession;
class AppCheckbox;
class AuthenticationHeader;
class AuthenticationOptions;
class CaptchaField;
class FormField;
class LabelledButton;
class PaletteLabel;
class PrefixedTextField;
class QVBoxLayout;
class ProfileField;
class ProgressSpinner;
class RegistrationEmailField;
class RegistrationPayeeFields;
class RestoreAccountSheet;
class ScrollReveal;
class ScrollablePage;
class SymbolLabel;
class UniformTextField;

struct AuthenticationScreenMetrics {
    int minimumWidth = 980;
    int minimumHeight = 700;
    int columnSpacing = 24;
    int columnMarginX = 32;
    int columnMarginY = 40;
    int cardSpacing = 20;
    int cardPadding = 30;
    qreal cardCornerRadius = 20;
    qreal cardBorderWidth = 1;
    int cardLoginWidth = 440;
    int cardRegistrationWidth = 480;
    int emailSpacing = 10;
    int footnotePixelSize = 12;
    int noticePixelSize = 12;
    int errorPixelSize = 12;
    int submitMinimumHeight = 40;
    std::chrono::milliseconds usernameCheckDelay{450};
    int scrollMs = 250;
    // Field messages appearing or going grow or shrink the card over this.
    int cardResizeMs = 200;
};

// What a signed-out user sees: one screen for signing in and for registering,
// switched in place. Login asks for the username, the password, the picture
// captcha and whether to remember the password; registration adds the
// verified e-mail, the payee details, and a new team or an invitation code.
// It also offers the guest entry.
//
// Everything typed is view state and is cleaned as it is typed. Field
// messages show only after the first submission and follow the fields from
// then on. Every request runs as a task on the main thread; while the session
// is busy the whole column is disabled. The one error label shows the
// session's error text, whoever set it.
class AuthenticationScreen : public QWidget {
    Q_OBJECT

public:
    AuthenticationScreen(AccountSession *session, bool registering = false,
                         QWidget *parent = nullptr);
    ~AuthenticationScreen() override;

    [[nodiscard]] static const AuthenticationScreenMetrics &metrics();

    // The state the form's rules read.
    [[nodiscard]] AuthenticationForm form() const;
    [[nodiscard]] QMap<AuthField, QString> authenticationFieldErrors() const;
    [[nodiscard]] QMap<PayeeProfileField, QString> payeeFieldErrors() const;
    // A field's message as shown: none until the first submission.
    [[nodiscard]] std::optional<QString> visibleFieldError(AuthField field) const;

    [[nodiscard]] bool isRegistering() const { return m_registering; }
    // Switches the mode and resets the form for it.
    void setRegistering(bool registering);
    [[nodiscard]] bool showsErrors() const { return m_showsErrors; }
    [[nodiscard]] const QString &username() const { return m_username; }
    [[nodiscard]] const QString &password() const { return m_password; }
    [[nodiscard]] bool rememberPassword() const { return m_rememberPassword; }
    [[nodiscard]] const PayeeProfile &profile() const { return m_profile; }
    [[nodiscard]] const EmailVerification &emailVerification() const { return m_emailVerification; }
    [[nodiscard]] const std::optional<CaptchaChallenge> &captcha() const { return m_captcha; }
    [[nodiscard]] const QString &captchaAnswer() const { return m_captchaAnswer; }
    [[nodiscard]] bool isLoadingCaptcha() const { return m_loadingCaptcha; }
    [[nodiscard]] bool isCaptchaExpired() const { return m_captchaExpired; }
    [[nodiscard]] std::optional<bool> usernameAvailable() const { return m_usernameAvailable; }
    [[nodiscard]] bool isCheckingUsername() const { return m_checkingUsername; }
    [[nodiscard]] const QString &usernameNotice() const { return m_usernameNotice; }

    // The submit button's action (also the Return key).
    void submitAuthentication();
    // Fetches a new captcha unless one is on its way.
    QCoro::Task<> loadCaptcha();

    [[nodiscard]] AccountSession *session() const;
    [[nodiscard]] RestoreAccountSheet *restoreSheet() const;
    [[nodiscard]] ScrollablePage *page() const { return m_scroll; }
    [[nodiscard]] QWidget *card() const { return m_card; }
    [[nodiscard]] LabelledButton *submitButton() const { return m_submit; }
    [[nodiscard]] CaptchaField *captchaField() const { return m_captchaField; }
    // The e-mail field of this visit to the registration; null in login.
    [[nodiscard]] RegistrationEmailField *emailField() const { return m_emailField; }
    [[nodiscard]] RegistrationPayeeFields *payeeFields() const { return m_payee; }
    [[nodiscard]] AuthenticationOptions *options() const { return m_options; }
    [[nodiscard]] SymbolLabel *errorLabel() const { return m_errorLabel; }
    [[nodiscard]] FormField *usernameField() const { return m_usernameField; }

signals:
    // The view state changed (typing, a request, a task); tests wait on it.
    void stateChanged();

protected:
    void showEvent(QShowEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void build();
    void refresh();
    void updateTaskKeys();
    void sessionChanged();
    void resetForMode();
    void usernameEdited(const QString &text);
    void rememberToggledByUser(bool on);
    void syncRestoreSheet();
    void presentRestoreSheet();
    void clearFocus();
    void makeEmailField();
    // The field blocks whose rule fails now (any order).
    [[nodiscard]] QList<QWidget *> fieldsInError() const;
    // Scrolls to the first field in error and puts the keyboard there.
    void revealFirstFieldInError();
    void dropEmailField();

    QCoro::Task<> start();
    QCoro::Task<> afterModeSwitch(bool registering);
    QCoro::Task<> fillRememberedPassword();
    QCoro::Task<> forgetRememberedPassword();
    QCoro::Task<> startLogin(QString username, QString password, bool remember, QString captchaID,
                             QString captchaAnswer);
    QCoro::Task<> startRegistration(PayeeProfile profile, QString captchaID, QString captchaAnswer,
                                    QString emailTicket);
    QCoro::Task<> restoreAccount();
    QCoro::Task<> checkUsernameAvailability(TaskToken token);
    QCoro::Task<> watchCaptchaExpiry(TaskToken token);
    // After a request that did not open a workspace.
    QCoro::Task<> recoverAfterFailedRequest();

    QPointer<AccountSession> m_session;

    // View state.
    bool m_registering;
    QString m_username;
    bool m_rememberPassword;
    QString m_password;
    QString m_confirmation;
    QString m_inviteCode;
    bool m_isTeamLeader = false;
    bool m_emailNotifications = true;
    EmailVerification m_emailVerification;
    QString m_teamName;
    std::optional<CaptchaChallenge> m_captcha;
    QString m_captchaAnswer;
    bool m_loadingCaptcha = false;
    bool m_captchaExpired = false;
    std::optional<bool> m_usernameAvailable;
    bool m_checkingUsername = false;
    QString m_usernameNotice;
    bool m_showsErrors = false;
    PayeeProfile m_profile;

    bool m_appeared = false;
    bool m_refreshing = false;
    KeyedTask<QString> m_usernameCheck;
    KeyedTask<std::optional<QString>> m_captchaExpiry;

    ScrollablePage *m_scroll = nullptr;
    // Keeps the first field in error in sight of a refused submission.
    ScrollReveal *m_reveal = nullptr;
    QWidget *m_column = nullptr;
    AuthenticationHeader *m_header = nullptr;
    QWidget *m_card = nullptr;
    FormField *m_usernameField = nullptr;
    PrefixedTextField *m_usernameInput = nullptr;
    QWidget *m_availability = nullptr;
    ProgressSpinner *m_availabilitySpinner = nullptr;
    PaletteLabel *m_availabilityNotice = nullptr;
    QWidget *m_emailBlock = nullptr;
    QVBoxLayout *m_emailLayout = nullptr;
    // Only while registering.
    RegistrationEmailField *m_emailField = nullptr;
    AppCheckbox *m_emailNotificationsBox = nullptr;
    FormField *m_passwordField = nullptr;
    UniformTextField *m_passwordInput = nullptr;
    FormField *m_confirmationField = nullptr;
    UniformTextField *m_confirmationInput = nullptr;
    RegistrationPayeeFields *m_payee = nullptr;
    AppCheckbox *m_leaderBox = nullptr;
    ProfileField *m_teamNameField = nullptr;
    ProfileField *m_inviteField = nullptr;
    CaptchaField *m_captchaField = nullptr;
    AppCheckbox *m_rememberBox = nullptr;
    SymbolLabel *m_errorLabel = nullptr;
    LabelledButton *m_submit = nullptr;
    AuthenticationOptions *m_options = nullptr;
    QPointer<RestoreAccountSheet> m_restoreSheet;
};

#pragma once

#include "model/Date.h"
#include "ui/AppAlert.h"
#include "ui/SheetDialog.h"

#include <QPointer>
#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class ConfirmationTextField;
class EditorFooter;
class FormField;
class LoginMemory;
class UniformTextField;
class WorkspaceStore;

struct AccountSecuritySheetMetrics {
    int sheetWidth = 600;
    int spacing = 18;
    int padding = 24;
    int notePixelSize = 12;
};

// Changes the signed-in user's password, or requests the deletion of the
// account, against the store's backend client. Either form asks for the
// current password; the deletion also asks for a typed phrase. After a
// success the password remembered on this computer is forgotten and an alert
// says what happened; acknowledging a deletion closes the sheet and runs
// `signedOut`, and the workspace is then closed in any case.
class AccountSecuritySheet : public SheetDialog {
    Q_OBJECT

public:
    // The messages under the three password fields, in form order.
    struct FieldErrors {
        std::optional<QString> currentPassword;
        std::optional<QString> newPassword;
        std::optional<QString> repeatedPassword;
    };

    static inline const QString credentialWarningText =
        QStringLiteral("本机记住的密码未能清除，下次登录时请更新保存的密码。");

    // `memory` is the remembered login to forget; the app's shared one unless
    // a test passes its own. It must outlive the sheet's request.
    AccountSecuritySheet(WorkspaceStore *store, bool deleting, std::function<void()> signedOut,
                         QWidget *parent = nullptr);
    AccountSecuritySheet(WorkspaceStore *store, bool deleting, std::function<void()> signedOut,
                         LoginMemory &memory, QWidget *parent = nullptr);

    [[nodiscard]] static const AccountSecuritySheetMetrics &metrics();

    // "I CONFIRM DELETE ACCOUNT @" and the username, nothing between.
    [[nodiscard]] static QString deletionPhrase(const QString &username);
    // The result alert's message: the password change's, followed by the
    // warning, without a date; the deletion's with one.
    [[nodiscard]] static QString alertMessage(const std::optional<Date> &deletionDue,
                                              const QString &credentialWarning);
    // The field checks of the given texts; all absent for a deletion's new
    // and repeated password.
    [[nodiscard]] static FieldErrors checkFields(bool deleting, const QString &currentPassword,
                                                 const QString &newPassword,
                                                 const QString &repeatedPassword);

    [[nodiscard]] bool isDeleting() const { return m_deleting; }
    [[nodiscard]] bool isBusy() const { return m_busy; }
    [[nodiscard]] QString error() const { return m_error; }
    [[nodiscard]] bool showsErrors() const { return m_showsErrors; }
    [[nodiscard]] bool succeeded() const { return m_success; }
    [[nodiscard]] const std::optional<Date> &deletionDue() const { return m_deletionDue; }
    [[nodiscard]] QString credentialWarning() const { return m_credentialWarning; }
    // Absent while no message is shown yet.
    [[nodiscard]] FieldErrors fieldErrors() const;

    [[nodiscard]] UniformTextField *currentPasswordField() const { return m_current; }
    [[nodiscard]] UniformTextField *newPasswordField() const { return m_new; }
    [[nodiscard]] UniformTextField *repeatedPasswordField() const { return m_repeated; }
    [[nodiscard]] ConfirmationTextField *confirmationField() const { return m_confirmation; }
    [[nodiscard]] EditorFooter *footer() const { return m_footer; }
    [[nodiscard]] AppAlert *resultAlert() const { return m_alert; }

    // The primary button's step.
    void submit();

private:
    QCoro::Task<> runRequest();
    void showResult();
    void acknowledge();
    void setBusy(bool busy);
    void setError(const QString &error);
    void refreshFieldErrors();

    QPointer<WorkspaceStore> m_store;
    bool m_deleting;
    std::function<void()> m_signedOut;
    LoginMemory &m_memory;

    bool m_busy = false;
    QString m_error;
    bool m_success = false;
    std::optional<Date> m_deletionDue;
    QString m_credentialWarning;
    bool m_showsErrors = false;

    ConfirmationTextField *m_confirmation = nullptr;
    UniformTextField *m_current = nullptr;
    UniformTextField *m_new = nullptr;
    UniformTextField *m_repeated = nullptr;
    FormField *m_currentField = nullptr;
    FormField *m_newField = nullptr;
    FormField *m_repeatedField = nullptr;
    QWidget *m_body = nullptr;
    EditorFooter *m_footer = nullptr;
    QPointer<AppAlert> m_alert;
};

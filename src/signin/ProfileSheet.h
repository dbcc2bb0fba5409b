#pragma once

#include "model/ClaimValidation.h"
#include "model/PayeeProfile.h"
#include "signin/AccountSecuritySheet.h"
#include "ui/SheetDialog.h"

#include <QPointer>
#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class AppButton;
class AvatarEditor;
class EditorFooter;
class EmailField;
class FPSNameField;
class FormField;
class LoginMemory;
class MemberNumberField;
class Panel;
class PrefixedTextField;
class ProfileField;
class QScrollArea;
class WorkspaceStore;

struct ProfileSheetMetrics {
    int width = 600;
    int height = 680;
    int spacing = 24;
    int padding = 24;
    int notePixelSize = 12;
};

// The user's own profile: account, payee details and, in a signed-in
// workspace, the password change and the account deletion. It edits a copy
// of the store's profile, cleans what is typed, shows the field messages
// after the first "保存", and saves through the store. Opened from the
// workspace window it also signs out; opened from the claim composer it
// never does.
class ProfileSheet : public SheetDialog {
    Q_OBJECT

public:
    enum class SecurityAction { password, deletion };

    static inline const QString saveFailedMessage =
        QStringLiteral("此用户名不可用，或资料保存失败。");

    // `signOut` empty: no "退出登录". `memory` is the remembered login the
    // security sheet forgets; the app's shared one unless a test passes its own.
    ProfileSheet(WorkspaceStore *store, std::function<void()> signOut, QWidget *parent = nullptr);
    ProfileSheet(WorkspaceStore *store, std::function<void()> signOut, LoginMemory &memory,
                 QWidget *parent = nullptr);

    [[nodiscard]] static const ProfileSheetMetrics &metrics();

    [[nodiscard]] const PayeeProfile &profile() const { return m_profile; }
    [[nodiscard]] bool isBusy() const { return m_busy; }
    [[nodiscard]] QString error() const { return m_error; }
    [[nodiscard]] bool showsErrors() const { return m_showsErrors; }
    // Absent while no messages are shown and for a field without one.
    [[nodiscard]] std::optional<QString> fieldError(PayeeProfileField field) const;

    [[nodiscard]] std::optional<SecurityAction> securityAction() const { return m_securityAction; }
    // Presents the security sheet for the action; none closes it.
    void setSecurityAction(std::optional<SecurityAction> action);
    [[nodiscard]] AccountSecuritySheet *securitySheet() const { return m_securitySheet; }

    [[nodiscard]] QScrollArea *scrollArea() const { return m_scroll; }
    [[nodiscard]] PrefixedTextField *usernameInput() const { return m_username; }
    [[nodiscard]] FormField *usernameField() const { return m_usernameField; }
    [[nodiscard]] EmailField *emailField() const { return m_email; }
    [[nodiscard]] AvatarEditor *avatarEditor() const { return m_avatar; }
    [[nodiscard]] ProfileField *firstNameField() const { return m_firstName; }
    [[nodiscard]] ProfileField *lastNameField() const { return m_lastName; }
    [[nodiscard]] MemberNumberField *numberField() const { return m_number; }
    [[nodiscard]] PrefixedTextField *phoneInput() const { return m_phone; }
    [[nodiscard]] FormField *phoneField() const { return m_phoneField; }
    [[nodiscard]] FPSNameField *fpsNameField() const { return m_fpsName; }
    // Null in a guest workspace.
    [[nodiscard]] Panel *securityPanel() const { return m_securityPanel; }
    [[nodiscard]] EditorFooter *footer() const { return m_footer; }

    // The primary button's step.
    void save();
    // "退出登录": closes the sheet, then signs out.
    void signOutNow();

private:
    QCoro::Task<> runSave(PayeeProfile profile);
    void edited();
    void refreshFieldErrors();
    void setBusy(bool busy);
    void setError(const QString &error);
    void securityFinished();

    QPointer<WorkspaceStore> m_store;
    std::function<void()> m_signOut;
    LoginMemory &m_memory;
    bool m_isGuest = false;

    PayeeProfile m_profile;
    QString m_error;
    bool m_busy = false;
    bool m_showsErrors = false;
    bool m_syncing = false;
    std::optional<SecurityAction> m_securityAction;
    QPointer<AccountSecuritySheet> m_securitySheet;

    QScrollArea *m_scroll = nullptr;
    PrefixedTextField *m_username = nullptr;
    FormField *m_usernameField = nullptr;
    EmailField *m_email = nullptr;
    AvatarEditor *m_avatar = nullptr;
    ProfileField *m_firstName = nullptr;
    ProfileField *m_lastName = nullptr;
    MemberNumberField *m_number = nullptr;
    PrefixedTextField *m_phone = nullptr;
    FormField *m_phoneField = nullptr;
    FPSNameField *m_fpsName = nullptr;
    Panel *m_securityPanel = nullptr;
    EditorFooter *m_footer = nullptr;
};

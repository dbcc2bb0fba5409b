/*
 * Declares the sheet that hands the developer role to a chosen candidate: widgets to pick the
 * account, type its confirmation phrase and enter the password, a shared API handle, and a
 * coroutine callback for work after a transfer. The public accessors expose the child widgets
 * directly, and selectTarget and submitAction drive the same steps a user would, so both can be
 * called from outside the dialog.
 */
#pragma once

#include "cloud/DeveloperStatus.h"
#include "ui/SheetDialog.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class ChoiceMenu;
class CloudAPI;
class ConfirmationTextField;
class EditorFooter;
class FormField;
class QVBoxLayout;
class UniformTextField;

// Hands the developer role to another account: pick the account, type the
// phrase naming it, give the current password. The password is checked for
// presence first, then the account and the phrase; the backend checks both
// again.
class DeveloperTransferSheet : public SheetDialog {
    Q_OBJECT

public:
    // Inline static members give one shared definition in every translation unit that includes
    // this header, with no separate source-file definition needed.
    static inline const QString passwordMissing = QStringLiteral("请输入当前密码。");
    static inline const QString confirmationMissing =
        QStringLiteral("请选择成员并完整输入确认文字。");

    DeveloperTransferSheet(QList<DeveloperCandidate> candidates, std::shared_ptr<CloudAPI> api,
                           std::function<QCoro::Task<>()> completed, QWidget *parent = nullptr);

    [[nodiscard]] static QString confirmationPhrase(const QString &username);
    [[nodiscard]] std::optional<DeveloperCandidate> selectedCandidate() const;
    [[nodiscard]] QString error() const { return m_error; }
    [[nodiscard]] bool isBusy() const { return m_busy; }

    [[nodiscard]] ChoiceMenu *targetPicker() const { return m_picker; }
    [[nodiscard]] ConfirmationTextField *confirmationField() const { return m_confirmation; }
    [[nodiscard]] UniformTextField *passwordField() const { return m_password; }
    [[nodiscard]] FormField *passwordBlock() const { return m_passwordField; }
    [[nodiscard]] EditorFooter *footer() const { return m_footer; }

    void selectTarget(const QString &id);
    void submitAction();

private:
    // The arguments are taken by value, so the coroutine frame holds its own copies, and these
    // stay valid across suspensions even after the caller's strings are gone.
    QCoro::Task<> transferTask(QString targetID, QString confirmation, QString password);
    void rebuildConfirmation();
    void refreshPasswordError();
    void setBusy(bool busy);
    void setError(const QString &error);

    QList<DeveloperCandidate> m_candidates;
    std::shared_ptr<CloudAPI> m_api;
    std::function<QCoro::Task<>()> m_completed;
    QString m_target;
    QString m_confirmationText;
    bool m_busy = false;
    bool m_showsErrors = false;
    QString m_error;

    QWidget *m_body;
    QVBoxLayout *m_bodyLayout;
    ChoiceMenu *m_picker;
    // This pointer starts null, unlike the other widget pointers, so confirmationField() returns
    // null until a confirmation field is assigned.
    ConfirmationTextField *m_confirmation = nullptr;
    FormField *m_passwordField;
    UniformTextField *m_password;
    EditorFooter *m_footer;
};

#pragma once

#include "model/ClaimValidation.h"
#include "model/PayeeProfile.h"

#include <QMap>
#include <QWidget>

class AvatarEditor;
class FormField;
class FPSNameField;
class MemberNumberField;
class PrefixedTextField;
class ProfileField;
class QLineEdit;

// Sets the text only when it differs, so that a field showing it already
// keeps its cursor and undo history.
void setIfDifferent(QLineEdit *edit, const QString &text);

struct RegistrationPayeeFieldsMetrics {
    int rowSpacing = 20;
    int nameSpacing = 14;
};

// The payee half of the registration form: the avatar, the English names,
// the student or staff number, the FPS phone number and the FPS payee name.
// It edits a copy of the host's profile, cleans what is typed, reports every
// edit, and shows the messages the host passes (none until the first
// submission). The username and the e-mail are edited elsewhere.
class RegistrationPayeeFields : public QWidget {
    Q_OBJECT

public:
    explicit RegistrationPayeeFields(const PayeeProfile &profile, QWidget *parent = nullptr);

    [[nodiscard]] static const RegistrationPayeeFieldsMetrics &metrics();

    // CJK characters dropped, then every word capitalised.
    [[nodiscard]] static QString normalizeEnglishName(const QString &text);
    // At most 8 ASCII digits. A number pasted with Hong Kong's country code
    // ("+852 9123 4567") loses the code rather than its own last digits.
    [[nodiscard]] static QString filterPhone(const QString &text);

    [[nodiscard]] const PayeeProfile &profile() const { return m_profile; }
    // Takes the host's profile; the username and e-mail ride along untouched.
    void setProfile(const PayeeProfile &profile);
    // Messages under firstName, lastName, studentNumber, phone and fpsName;
    // any other key is ignored.
    void setErrors(const QMap<PayeeProfileField, QString> &errors);

    [[nodiscard]] ProfileField *firstNameField() const { return m_firstName; }
    [[nodiscard]] ProfileField *lastNameField() const { return m_lastName; }
    [[nodiscard]] MemberNumberField *numberField() const { return m_number; }
    [[nodiscard]] FormField *phoneField() const { return m_phoneField; }
    [[nodiscard]] PrefixedTextField *phoneInput() const { return m_phone; }
    [[nodiscard]] FPSNameField *fpsNameField() const { return m_fpsName; }
    [[nodiscard]] AvatarEditor *avatarEditor() const { return m_avatar; }

signals:
    void profileEdited(const PayeeProfile &profile);

private:
    void edited();

    PayeeProfile m_profile;
    bool m_syncing = false;
    AvatarEditor *m_avatar;
    ProfileField *m_firstName;
    ProfileField *m_lastName;
    MemberNumberField *m_number;
    FormField *m_phoneField;
    PrefixedTextField *m_phone;
    FPSNameField *m_fpsName;
};

/*
 * Builds the payee half of the registration form and keeps m_profile in step with it. Each text
 * field's validator cleans what is typed, and any edit makes edited read every text field back
 * into m_profile and emit profileEdited. While setProfile writes the host's profile into the
 * fields, m_syncing holds that signal back. Avatar edits copy only the avatar data and storage key
 * into m_profile before emitting. setErrors maps the host's messages onto the five text fields.
 */
#include "signin/RegistrationPayeeFields.h"

#include "model/Formatters.h"
#include "ui/AvatarEditor.h"
#include "ui/PrefixedTextField.h"
#include "ui/ProfileFields.h"

#include <QHBoxLayout>
#include <QLocale>
#include <QVBoxLayout>

void setIfDifferent(QLineEdit *edit, const QString &text)
{
    if (edit->text() != text)
        edit->setText(text);
}

namespace {
// No entry gives nullopt, which setErrors passes on to clear that field's message.
std::optional<QString> messageFor(const QMap<PayeeProfileField, QString> &errors,
                                  PayeeProfileField field)
{
    const auto it = errors.constFind(field);
    if (it == errors.constEnd())
        return std::nullopt;
    return *it;
}
} // namespace

RegistrationPayeeFields::RegistrationPayeeFields(const PayeeProfile &profile, QWidget *parent)
    : QWidget(parent)
    , m_profile(profile)
{
    const RegistrationPayeeFieldsMetrics &m = metrics();

    m_avatar = new AvatarEditor(profile);
    auto *avatarField = new FormField(QStringLiteral("头像（选填）"), m_avatar, this);

    m_firstName = new ProfileField(QStringLiteral("名（英文）"), profile.firstName, true);
    m_lastName = new ProfileField(QStringLiteral("姓（英文）"), profile.lastName, true);
    // Both name fields clean their input through normalizeEnglishName.
    for (ProfileField *name : {m_firstName, m_lastName})
        name->textField()->setValidator(
            new InputFilter(&RegistrationPayeeFields::normalizeEnglishName, name->textField()));
    auto *names = new QHBoxLayout;
    names->setContentsMargins(0, 0, 0, 0);
    names->setSpacing(m.nameSpacing);
    names->addWidget(m_firstName, 1, Qt::AlignTop);
    names->addWidget(m_lastName, 1, Qt::AlignTop);

    // The kind is chosen once, from the number the field starts with.
    m_number = new MemberNumberField(profile.studentNumber, true);

    m_phone = new PrefixedTextField(QStringLiteral("+852"));
    m_phone->lineEdit()->setPlaceholderText(QStringLiteral("8 位手机号码"));
    m_phone->lineEdit()->setAccessibleName(QStringLiteral("FPS 手机号码"));
    m_phone->lineEdit()->setValidator(
        new InputFilter(&RegistrationPayeeFields::filterPhone, m_phone->lineEdit()));
    // The starting number is run through filterPhone too, so the field opens with at most 8
    // digits.
    m_phone->setText(filterPhone(profile.phone));
    m_phoneField = new FormField(QStringLiteral("FPS 手机号码"), m_phone, this);
    m_phoneField->setRequired(true);

    m_fpsName = new FPSNameField(profile.fpsName, true);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(m.rowSpacing);
    layout->addWidget(avatarField);
    layout->addLayout(names);
    layout->addWidget(m_number);
    layout->addWidget(m_phoneField);
    layout->addWidget(m_fpsName);

    // The casts give the initializer list one element type, ProfileField.
    for (ProfileField *field : {m_firstName, m_lastName, static_cast<ProfileField *>(m_number),
                                static_cast<ProfileField *>(m_fpsName)})
        connect(field, &ProfileField::textChanged, this, &RegistrationPayeeFields::edited);
    connect(m_phone->lineEdit(), &QLineEdit::textChanged, this, &RegistrationPayeeFields::edited);
    // Only the avatar parts are taken from the editor's profile, so the text fields' values in
    // m_profile are not overwritten by the editor's own copy.
    connect(m_avatar, &AvatarEditor::profileEdited, this, [this](const PayeeProfile &withAvatar) {
        m_profile.avatarData = withAvatar.avatarData;
        m_profile.avatarStorageKey = withAvatar.avatarStorageKey;
        emit profileEdited(m_profile);
    });
}

const RegistrationPayeeFieldsMetrics &RegistrationPayeeFields::metrics()
{
    static const RegistrationPayeeFieldsMetrics m;
    return m;
}

QString RegistrationPayeeFields::normalizeEnglishName(const QString &text)
{
    return PayeeProfile::capitalizedName(removingCJKCharacters(text));
}

QString RegistrationPayeeFields::filterPhone(const QString &text)
{
    // "+852 9123 4567" yields digits "85291234567" (11 digits), which start with 852, so the code
    // is removed and "91234567" stays. "123456789" does not start with 852 and is cut to
    // "12345678". "852123" has only 6 digits, so it is kept whole.
    QString digits = digitsOnly(text, int(text.size()));
    if (digits.size() > 8 && digits.startsWith(QLatin1String("852")))
        digits.remove(0, 3);
    return digits.left(8);
}

void RegistrationPayeeFields::setProfile(const PayeeProfile &profile)
{
    m_profile = profile;
    // Each setIfDifferent that changes text fires textChanged and reaches edited; the flag keeps
    // those calls from emitting profileEdited.
    m_syncing = true;
    setIfDifferent(m_firstName->textField(), profile.firstName);
    setIfDifferent(m_lastName->textField(), profile.lastName);
    setIfDifferent(m_number->textField(), profile.studentNumber);
    // The phone is written as the host holds it, without filterPhone.
    setIfDifferent(m_phone->lineEdit(), profile.phone);
    setIfDifferent(m_fpsName->textField(), profile.fpsName);
    m_avatar->setProfile(profile);
    m_syncing = false;
}

void RegistrationPayeeFields::setErrors(const QMap<PayeeProfileField, QString> &errors)
{
    const auto apply = [&](FormField *field, PayeeProfileField key) {
        const std::optional<QString> message = messageFor(errors, key);
        // Only a changed message is written.
        if (message != field->error())
            field->setError(message);
    };
    apply(m_firstName, PayeeProfileField::firstName);
    apply(m_lastName, PayeeProfileField::lastName);
    apply(m_number, PayeeProfileField::studentNumber);
    apply(m_phoneField, PayeeProfileField::phone);
    apply(m_fpsName, PayeeProfileField::fpsName);
}

void RegistrationPayeeFields::edited()
{
    // Every field is read back, not only the one that changed, so m_profile always matches all
    // fields at once.
    m_profile.firstName = m_firstName->text();
    m_profile.lastName = m_lastName->text();
    m_profile.studentNumber = m_number->text();
    m_profile.phone = m_phone->text();
    // The FPS name is stored upper-cased, whoever writes it.
    m_profile.fpsName = QLocale::c().toUpper(m_fpsName->text());
    // While syncing, m_profile is still updated, but the host is not told.
    if (!m_syncing)
        emit profileEdited(m_profile);
}

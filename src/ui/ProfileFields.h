#pragma once

#include "ui/FormField.h"

#include <QHash>
#include <QValidator>

#include <functional>
#include <optional>

class ChoiceMenu;

// `text` without any character of the CJK, kana, Hangul, compatibility and
// full-width blocks (and the whole of plane 2); everything else stays in
// its order.
[[nodiscard]] QString removingCJKCharacters(const QString &text);

// Cleans a line edit's text on every change, typed, pasted or set by the
// program: the filter's result replaces the text in the same step, so the
// raw text is never reported, nothing loops, and the cursor stays after the
// characters it followed.
class InputFilter : public QValidator {
    Q_OBJECT

public:
    using Filter = std::function<QString(const QString &)>;

    explicit InputFilter(Filter filter, QObject *parent = nullptr);

    State validate(QString &input, int &pos) const override;

private:
    Filter m_filter;
};

// A labelled text field: a FormField around one UniformTextField whose
// accessible name is the title. Also the general text field of forms.
class ProfileField : public FormField {
    Q_OBJECT

public:
    ProfileField(const QString &title, const QString &text, bool required = false,
                 std::optional<QString> error = std::nullopt, QWidget *parent = nullptr);

    [[nodiscard]] UniformTextField *textField() const { return m_field; }
    [[nodiscard]] QString text() const { return m_field->text(); }
    void setText(const QString &text) { m_field->setText(text); }

signals:
    // Every change of the (already cleaned) text.
    void textChanged(const QString &text);

protected:
    ProfileField(const QString &title, QWidget *content, UniformTextField *field,
                 const QString &text, bool required, std::optional<QString> error, QWidget *parent);
    // Installs a filter that runs on every later change (not on the text the
    // field was made with).
    void setInputFilter(InputFilter::Filter filter);

private:
    UniformTextField *m_field;
};

struct MemberNumberFieldMetrics {
    int spacing = 10;
    int kindMenuWidth = 130;
};

// The staff or student number with its kind. Only ASCII digits stay, at
// most 6 for staff and 10 for students; each kind remembers the number last
// typed under it while the field lives.
class MemberNumberField : public ProfileField {
    Q_OBJECT

public:
    MemberNumberField(const QString &text, bool required = false,
                      std::optional<QString> error = std::nullopt, QWidget *parent = nullptr);

    [[nodiscard]] static const MemberNumberFieldMetrics &metrics();

    static inline const QString staffKind = QStringLiteral("staff");
    static inline const QString studentKind = QStringLiteral("student");
    // 6 for staff, 10 for any other kind.
    [[nodiscard]] static int digitCount(const QString &kind);
    [[nodiscard]] static QString kindTitle(const QString &kind);
    // The kind a field starts on for `text`: staff for exactly six bytes.
    [[nodiscard]] static QString initialKind(const QString &text);

    [[nodiscard]] QString kind() const { return m_kind; }
    // As choosing it from the menu does.
    void setKind(const QString &kind);
    [[nodiscard]] ChoiceMenu *kindMenu() const { return m_kindMenu; }

private:
    MemberNumberField(const QString &text, bool required, std::optional<QString> error,
                      QWidget *parent, QWidget *row, UniformTextField *field);
    void applyKind();

    QString m_kind;
    QHash<QString, QString> m_typed;
    ChoiceMenu *m_kindMenu = nullptr;
};

// The e-mail address; white space disappears as it is typed or pasted.
class EmailField : public ProfileField {
    Q_OBJECT

public:
    EmailField(const QString &text, bool required = false,
               std::optional<QString> error = std::nullopt, QWidget *parent = nullptr);

    [[nodiscard]] static QString cleaned(const QString &text);
};

// The FPS payee name: CJK characters are dropped and the rest upper-cased.
class FPSNameField : public ProfileField {
    Q_OBJECT

public:
    FPSNameField(const QString &text, bool required = false,
                 std::optional<QString> error = std::nullopt, QWidget *parent = nullptr);

    [[nodiscard]] static QString cleaned(const QString &text);
};

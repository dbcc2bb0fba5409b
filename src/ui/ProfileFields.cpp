/*
 * Builds profile form fields on FormField, each holding a UniformTextField. A field can attach a
 * filter function through InputFilter, a validator that rewrites whatever is typed or pasted into
 * its filtered form. MemberNumberField puts a kind menu before its edit, limits digits by kind and
 * remembers the text per kind. EmailField and FPSNameField filter with their own cleaned
 * functions.
 */
#include "ui/ProfileFields.h"

#include "model/Formatters.h"
#include "ui/ChoiceMenu.h"

#include <QHBoxLayout>

#include <algorithm>

namespace {
bool isCJKScalar(char32_t c)
{
    return (c >= 0x2E80 && c <= 0x2FDF) || (c >= 0x3000 && c <= 0x312F) ||
           (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) ||
           (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFFEF) ||
           (c >= 0x20000 && c <= 0x2FFFF);
}
} // namespace

QString removingCJKCharacters(const QString &text)
{
    QString kept;
    kept.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A surrogate pair is joined into one scalar and kept or dropped as a whole, so characters
        // above U+FFFF are tested and never split.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            const char32_t scalar = QChar::surrogateToUcs4(c, text.at(i + 1));
            if (!isCJKScalar(scalar)) {
                kept.append(c);
                kept.append(text.at(i + 1));
            }
            ++i;
            continue;
        }
        if (!isCJKScalar(c.unicode()))
            kept.append(c);
    }
    return kept;
}

InputFilter::InputFilter(Filter filter, QObject *parent)
    : QValidator(parent)
    , m_filter(std::move(filter))
{
}

QValidator::State InputFilter::validate(QString &input, int &pos) const
{
    // Every input ends Acceptable, because it is rewritten into its filtered form instead of being
    // rejected.
    const QString clean = m_filter(input);
    if (clean != input) {
        // The cursor keeps its place after the characters it followed.
        const qsizetype before = m_filter(input.left(pos)).size();
        // The cursor moves to the filtered length of the text before it. For example, when spaces
        // are removed and the text before the cursor is "a b" (pos 3), the new pos is 2, clamped
        // to the new length.
        pos = int(std::min(before, clean.size()));
        input = clean;
    }
    return Acceptable;
}

ProfileField::ProfileField(const QString &title, const QString &text, bool required,
                           std::optional<QString> error, QWidget *parent)
    : ProfileField(title, nullptr, nullptr, text, required, std::move(error), parent)
{
    m_field->setAccessibleName(title);
}

// The content is `content` if given, else `field`, else a new UniformTextField. m_field is
// `field`, or else that new edit read back from content(), so with no field given the content must
// be the edit.
ProfileField::ProfileField(const QString &title, QWidget *content, UniformTextField *field,
                           const QString &text, bool required, std::optional<QString> error,
                           QWidget *parent)
    : FormField(title, content ? content : (field ? field : new UniformTextField), parent)
    , m_field(field ? field : static_cast<UniformTextField *>(this->content()))
{
    m_field->setText(text);
    setRequired(required);
    setError(std::move(error));
    connect(m_field, &QLineEdit::textChanged, this, &ProfileField::textChanged);
}

void ProfileField::setInputFilter(InputFilter::Filter filter)
{
    m_field->setValidator(new InputFilter(std::move(filter), m_field));
}

// Creates the row and the edit before delegating, so ProfileField gets the row as its content and
// the edit as its field.
MemberNumberField::MemberNumberField(const QString &text, bool required,
                                     std::optional<QString> error, QWidget *parent)
    : MemberNumberField(text, required, std::move(error), parent, new QWidget, new UniformTextField)
{
}

MemberNumberField::MemberNumberField(const QString &text, bool required,
                                     std::optional<QString> error, QWidget *parent, QWidget *row,
                                     UniformTextField *field)
    : ProfileField(QStringLiteral("编号"), row, field, text, required, std::move(error), parent)
    , m_kind(initialKind(text))
{
    const MemberNumberFieldMetrics &m = metrics();
    m_kindMenu = new ChoiceMenu(
        QStringLiteral("编号类型"),
        {{studentKind, kindTitle(studentKind)}, {staffKind, kindTitle(staffKind)}}, m_kind, row);
    m_kindMenu->setFixedWidth(m.kindMenuWidth);
    field->setParent(row);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(m.spacing);
    layout->addWidget(m_kindMenu, 0, Qt::AlignVCenter);
    layout->addWidget(field, 1, Qt::AlignVCenter);
    // The app font draws every digit at the same width, so numbers line up.

    applyKind();
    // The lambda reads m_kind on each call, so the digit limit follows setKind without a new
    // filter.
    setInputFilter([this](const QString &t) { return digitsOnly(t, digitCount(m_kind)); });
    connect(m_kindMenu, &ChoiceMenu::selectionChanged, this, &MemberNumberField::setKind);
}

const MemberNumberFieldMetrics &MemberNumberField::metrics()
{
    static const MemberNumberFieldMetrics m;
    return m;
}

int MemberNumberField::digitCount(const QString &kind)
{
    // Staff numbers have 6 digits; any other kind has 10.
    return kind == staffKind ? 6 : 10;
}

QString MemberNumberField::kindTitle(const QString &kind)
{
    return kind == staffKind ? QStringLiteral("教职工编号") : QStringLiteral("学生编号");
}

QString MemberNumberField::initialKind(const QString &text)
{
    // For example, "123456" (6 UTF-8 bytes) starts as staffKind, and anything else, empty
    // included, starts as studentKind.
    return text.toUtf8().size() == 6 ? staffKind : studentKind;
}

void MemberNumberField::applyKind()
{
    m_kindMenu->setSelection(m_kind);
    textField()->setAccessibleName(kindTitle(m_kind));
    textField()->setPlaceholderText(
        QString::asprintf("%lld", static_cast<long long>(digitCount(m_kind))) +
        QStringLiteral(" 位数字"));
}

void MemberNumberField::setKind(const QString &kind)
{
    if (kind == m_kind)
        return;
    const QString old = m_kind;
    // The text is saved under the old kind so that switching back restores it. m_kind changes
    // before applyKind, so the menu, accessible name and placeholder show the new kind.
    m_typed.insert(old, text());
    m_kind = kind;
    applyKind();
    const QString remembered = m_typed.value(kind);
    // A kind with no saved text instead gets the current text passed through digitsOnly with that
    // kind's count.
    if (!remembered.isEmpty())
        setText(remembered);
    else
        setText(digitsOnly(text(), digitCount(kind)));
}

EmailField::EmailField(const QString &text, bool required, std::optional<QString> error,
                       QWidget *parent)
    : ProfileField(QStringLiteral("邮箱"), text, required, std::move(error), parent)
{
    textField()->setPlaceholderText(QStringLiteral("name@example.com"));
    setInputFilter(&EmailField::cleaned);
}

QString EmailField::cleaned(const QString &text)
{
    QString kept;
    kept.reserve(text.size());
    for (const QChar c : text) {
        if (!c.isSpace())
            kept.append(c);
    }
    return kept;
}

FPSNameField::FPSNameField(const QString &text, bool required, std::optional<QString> error,
                           QWidget *parent)
    : ProfileField(QStringLiteral("FPS 收款姓名"), text, required, std::move(error), parent)
{
    setInputFilter(&FPSNameField::cleaned);
}

QString FPSNameField::cleaned(const QString &text)
{
    // Removes CJK characters, then uppercases: "chan 大文" becomes "CHAN ".
    return removingCJKCharacters(text).toUpper();
}

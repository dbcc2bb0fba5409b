/*
 * Checks a claim before it is submitted and a payee profile before it is saved, and returns
 * messages in Chinese. validationFailure runs its checks in a fixed order, stops at the first
 * failure and tags the part of the claim at fault; validationError keeps only the message.
 * validationErrors instead collects one message per profile field. Both paths share the small text
 * checks, and most of these count UTF-8 bytes, so any non-ASCII character fails the username,
 * number and phone forms.
 */
#include "model/ClaimValidation.h"

#include "model/Formatters.h"

#include <QRegularExpression>

namespace {

// The limits here are repeated in the text of attachmentsMessage; changing one without the other
// leaves the message wrong.
constexpr qint64 maxAttachmentBytes = 1'000'000;
constexpr qsizetype maxAttachmentCount = 5;
constexpr qsizetype maxEmailBytes = 254;
// The last second of a day, counted from its start.
constexpr double lastSecondOfDay = 86'399;

// Built once on first use; the count check and the per-file check both return this same text.
const QString &attachmentsMessage()
{
    static const QString message =
        QStringLiteral("附件最多 5 个，每个文件不能为空且不得超过 1 MB。");
    return message;
}

const QString &receiptMessage()
{
    static const QString message = QStringLiteral("请上传收据。");
    return message;
}

bool hasAttachmentOfCategory(const Claim &claim, QStringView category)
{
    for (const ClaimAttachment &attachment : claim.attachments) {
        if (attachment.category == category)
            return true;
    }
    return false;
}

bool attachmentIsAcceptable(const ClaimAttachment &attachment)
{
    // A recorded byteCount wins over the size of the loaded data, so a file whose contents are not
    // loaded is still judged by its size; a byteCount of 0 fails even when data is present.
    const qint64 size = attachment.byteCount.value_or(attachment.data.size());
    if (size < 1 || size > maxAttachmentBytes)
        return false;
    // When data is loaded, its real size must fit as well, so a byteCount that understates it
    // cannot let a large file through.
    if (!attachment.data.isEmpty())
        return attachment.data.size() <= maxAttachmentBytes;
    // With no loaded data, the file counts only if it has a storage key.
    return attachment.storageKey.has_value();
}

bool isValidPhone(const QString &phone)
{
    // Counts bytes, not characters: eight ASCII digits give 8 bytes, while any non-ASCII character
    // adds bytes and also fails the digit check.
    return phone.toUtf8().size() == 8 && !hasNonDigitCharacter(phone);
}

bool isBlank(const QString &text)
{
    return text.trimmed().isEmpty();
}

bool hasNonUsernameByte(const QByteArray &bytes)
{
    for (const char byte : bytes) {
        // Only lower-case letters pass, so isValidUsername lower-cases first;
        // hasNonUsernameCharacter does not, and flags any upper-case letter.
        const bool allowed = (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
                             byte == '.' || byte == '_';
        if (!allowed)
            return true;
    }
    return false;
}

} // namespace

std::optional<ClaimCheckFailure> validationFailure(const Claim &claim, const Budget &budget,
                                                   bool isGuest)
{
    using Place = ClaimCheckPlace;
    // Wraps the three parts in an optional, so each check below can return the result directly.
    const auto fail = [](QString message, Place place,
                         std::optional<QString> category = std::nullopt) {
        return std::optional(ClaimCheckFailure{std::move(message), place, std::move(category)});
    };
    if (!isComplete(claim.payee, isGuest))
        return fail(QStringLiteral("请先完善收款人资料。"), Place::payee);
    // When both values are non-positive the amount is blamed; the rate is blamed only when the
    // amount is positive. For example, amount 0 with rate 0 gives Place::amount.
    if (!(claim.amount > Decimal(0)) || !(claim.rate > Decimal(0)))
        return fail(QStringLiteral("金额和汇率必须大于零。"),
                    claim.amount > Decimal(0) ? Place::rate : Place::amount);
    if (isBlank(claim.title))
        return fail(QStringLiteral("请填写描述。"), Place::title);
    // An absent category passes, since resolvedCategory supplies the default, but one that is
    // present must be non-blank and free of CJK characters.
    if (claim.category) {
        if (isBlank(*claim.category))
            return fail(QStringLiteral("请填写类别。"), Place::category);
        if (containsCJKCharacters(*claim.category))
            return fail(QStringLiteral("类别只能使用英文，不能包含中文字符或全角标点。"),
                        Place::category);
    }
    if (containsCJKCharacters(claim.title))
        return fail(QStringLiteral("描述只能使用英文，不能包含中文字符或全角标点。"), Place::title);
    if (containsCJKCharacters(claim.remarks))
        return fail(QStringLiteral("备注只能使用英文，不能包含中文字符或全角标点。"),
                    Place::remarks);
    if (claim.documentDate < budget.earliestDocumentDate) {
        return fail(QStringLiteral("此预算仅接受 ") + formatDate(budget.earliestDocumentDate) +
                        QStringLiteral(" 及之后的单据。"),
                    Place::documentDate);
    }
    // The bound is the last second of the day that startOfDay(0) begins, so any moment in that day
    // passes and the next midnight fails.
    if (claim.documentDate > startOfDay(0).addingSeconds(lastSecondOfDay))
        return fail(QStringLiteral("单据日期不能晚于今天。"), Place::documentDate);
    // An empty list is reported as a missing receipt rather than as an attachment problem, which
    // points the user to the receipt upload.
    if (claim.attachments.isEmpty())
        return fail(receiptMessage(), Place::receipt);
    if (claim.attachments.size() > maxAttachmentCount)
        return fail(attachmentsMessage(), Place::attachments);
    // Every file is checked before any category rule, and the category of the first bad file is
    // passed back so the form can point at it.
    for (const ClaimAttachment &attachment : claim.attachments) {
        if (!attachmentIsAcceptable(attachment))
            return fail(attachmentsMessage(), Place::attachments, attachment.category);
    }
    if (!hasAttachmentOfCategory(claim, u"Receipt"))
        return fail(receiptMessage(), Place::receipt);
    if (!claim.paidWithAppleGiftCard && !hasAttachmentOfCategory(claim, u"Credit Card Statement"))
        return fail(QStringLiteral("请上传信用卡账单；使用 Apple Gift Card 付款时无需上传。"),
                    Place::statement);
    // The currency comparison is exact, so "hkd" in lower case still requires exchange rate
    // evidence.
    if (claim.currency != u"HKD" && !hasAttachmentOfCategory(claim, u"Exchange Rate Evidence"))
        return fail(QStringLiteral("非港币报销必须上传汇率证明，缺少证明无法提交。"),
                    Place::exchangeEvidence);
    return std::nullopt;
}

std::optional<QString> validationError(const Claim &claim, const Budget &budget, bool isGuest)
{
    if (std::optional<ClaimCheckFailure> failure = validationFailure(claim, budget, isGuest))
        return std::move(failure->message);
    return std::nullopt;
}

QMap<PayeeProfileField, QString> validationErrors(const PayeeProfile &profile, bool isGuest,
                                                  bool requireEmail)
{
    QMap<PayeeProfileField, QString> errors;
    // Each field is checked on its own, so several messages can come back at once. An empty
    // username gets the "please fill" text, but one made only of spaces gets the format text,
    // because isEmpty is tested on the untrimmed value.
    if (!isValidUsername(profile.username)) {
        errors.insert(
            PayeeProfileField::username,
            profile.username.isEmpty()
                ? QStringLiteral("请填写用户名。")
                : QStringLiteral("用户名须为 3–30 个字符，只用英文字母、数字、句点和下划线。"));
    }
    if (isBlank(profile.firstName))
        errors.insert(PayeeProfileField::firstName, QStringLiteral("请填写英文名。"));
    // Guests skip the last-name check entirely here, whereas isComplete substitutes "Guest" for an
    // empty last name.
    if (!isGuest && isBlank(profile.lastName))
        errors.insert(PayeeProfileField::lastName, QStringLiteral("请填写英文姓。"));
    if (!isValidStudentOrStaffNumber(profile.studentNumber)) {
        errors.insert(PayeeProfileField::studentNumber,
                      profile.studentNumber.isEmpty()
                          ? QStringLiteral("请填写学生编号或教职工编号。")
                          : QStringLiteral("学生编号须为 10 位数字，教职工编号须为 6 位数字。"));
    }
    if (!isValidPhone(profile.phone)) {
        errors.insert(PayeeProfileField::phone, profile.phone.isEmpty()
                                                    ? QStringLiteral("请填写 FPS 手机号码。")
                                                    : QStringLiteral("手机号码须为 8 位数字。"));
    }
    if (isBlank(profile.fpsName))
        errors.insert(PayeeProfileField::fpsName, QStringLiteral("请填写 FPS 收款姓名。"));
    // A missing e-mail and a blank one are treated alike: neither is checked for form, and both
    // fail only when requireEmail is set.
    const QString email = profile.email.value_or(QString());
    if (!isBlank(email)) {
        if (!isValidEmail(email)) {
            errors.insert(PayeeProfileField::email,
                          QStringLiteral("邮箱格式不正确，例如 name@example.com。"));
        }
    } else if (requireEmail) {
        errors.insert(PayeeProfileField::email, QStringLiteral("请填写邮箱。"));
    }
    return errors;
}

bool isComplete(const PayeeProfile &profile)
{
    return !isBlank(profile.firstName) && !isBlank(profile.lastName) && !isBlank(profile.fpsName) &&
           isValidStudentOrStaffNumber(profile.studentNumber) && isValidPhone(profile.phone) &&
           isValidUsername(profile.username);
}

bool isComplete(const PayeeProfile &profile, bool isGuest)
{
    // Only an empty last name is replaced; one made only of spaces stays and fails isBlank. The
    // copy leaves the caller's profile untouched.
    if (isGuest && profile.lastName.isEmpty()) {
        PayeeProfile copy = profile;
        copy.lastName = QStringLiteral("Guest");
        return isComplete(copy);
    }
    return isComplete(profile);
}

bool containsCJKCharacters(const QString &text)
{
    // Code points, not UTF-16 units: the supplementary ideographs are pairs.
    const qsizetype length = text.size();
    for (qsizetype i = 0; i < length; ++i) {
        char32_t c = text.at(i).unicode();
        // A lone high surrogate, or one at the end of the text, is tested as its own code unit,
        // which lies outside every range below.
        if (QChar::isHighSurrogate(c) && i + 1 < length && text.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            ++i;
        }
        // The full-width block counts as well, so a full-width Latin letter such as U+FF21 fails
        // just as a Chinese character would.
        if ((c >= 0x2E80 && c <= 0x2FDF) || (c >= 0x3000 && c <= 0x312F) ||
            (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) ||
            (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
            (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFFEF) ||
            (c >= 0x20000 && c <= 0x2FFFF))
            return true;
    }
    return false;
}

bool isValidUsername(const QString &text)
{
    // Trims and lower-cases before counting, so " Alice " is accepted as the 5 bytes "alice"; an
    // accented letter becomes several bytes outside the allowed set.
    const QByteArray bytes = text.trimmed().toLower().toUtf8();
    return bytes.size() >= 3 && bytes.size() <= 30 && !hasNonUsernameByte(bytes);
}

bool hasNonUsernameCharacter(const QString &text)
{
    return hasNonUsernameByte(text.toUtf8());
}

bool isValidStudentOrStaffNumber(const QString &text)
{
    // The length is counted in UTF-8 bytes without trimming: "1234567890" passes, while a leading
    // space makes 11 bytes and also fails the digit check.
    const qsizetype length = text.toUtf8().size();
    return (length == 10 || length == 6) && !hasNonDigitCharacter(text);
}

bool hasNonDigitCharacter(const QString &text)
{
    // Bytes of multi-byte UTF-8 characters are either negative (where char is signed) or above
    // '9', so they count as non-digits in both cases.
    for (const char byte : text.toUtf8()) {
        if (byte < '0' || byte > '9')
            return true;
    }
    return false;
}

bool isValidEmail(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral(
        "^[A-Za-z0-9.!#$%&'*+/=?^_`{|}~-]+@[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?"
        "(?:\\.[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?)*\\.[A-Za-z]{2,}$"));
    const QString normalized = text.trimmed().toLower();
    // The 254-byte limit is checked on the trimmed, lower-cased text before the pattern runs.
    if (normalized.toUtf8().size() > maxEmailBytes)
        return false;
    return pattern.match(normalized).hasMatch();
}

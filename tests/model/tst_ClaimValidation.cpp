/*
 * Checks claim and payee-profile validation against fixed valid fixtures. Each claimCheck row
 * holds a function pointer that edits a fresh valid claim, budget and guest flag. The slot then
 * compares the single message validationError returns, empty when the claim may be submitted, so
 * the rows show which failure is reported first. profileCheck rows edit a valid profile and
 * compare every per-field message, flattened to field=message text in field order. init pins Clock
 * to one Hong Kong instant before every row and cleanup restores real time, and predicates drives
 * each character and format check from one table keyed by predicate name.
 */
#include "model/ClaimValidation.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Changes a valid claim, its budget or the guest flag for one row.
using ClaimChange = void (*)(Claim &, Budget &, bool &isGuest);
// Changes a valid profile for one row.
using ProfileChange = void (*)(PayeeProfile &);

// An instant given as Hong Kong wall-clock time.
Date hongKong(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return Date::fromDateTime(QDateTime(QDate(y, mo, d), QTime(h, mi, s), hongKongTimeZone()));
}

// "Now" in the tests: 00:30 on 11 March 2026 in Hong Kong, which is still
// 10 March in UTC and in the suite's own zone.
Date pinnedNow()
{
    // init pins this instant, so 11 March in Hong Kong is today for every row.
    return hongKong(2026, 3, 11, 0, 30);
}

// Passes every profile check when e-mail is not required: a ten-digit student number, an
// eight-digit phone and a username of letters and a dot. email stays unset.
PayeeProfile validProfile()
{
    PayeeProfile profile;
    profile.firstName = u"Tai Man"_s;
    profile.lastName = u"Chan"_s;
    profile.studentNumber = u"3035123456"_s;
    profile.phone = u"91234567"_s;
    profile.username = u"taiman.chan"_s;
    profile.fpsName = u"CHAN TAI MAN"_s;
    return profile;
}

// Name and category follow the category string, and the data is that many copies of 'x'. The
// default of 10 gives a small non-empty file, and byteCount and storageKey stay unset.
ClaimAttachment file(const QString &category, qsizetype bytes = 10)
{
    ClaimAttachment attachment;
    attachment.name = category + u".pdf"_s;
    attachment.category = category;
    attachment.data = QByteArray(bytes, 'x');
    return attachment;
}

// The earliest document date of 1 January and the deadline of 31 March 23:59, both in Hong Kong
// time, surround the pinned now and the claim's 5 March document date.
Budget validBudget()
{
    Budget budget;
    budget.earliestDocumentDate = hongKong(2026, 1, 1);
    budget.deadline = hongKong(2026, 3, 31, 23, 59);
    return budget;
}

// Submittable as it stands: an HKD claim at rate 1 with a receipt and a credit card statement,
// dated before the pinned now. category is left unset, which the valid row accepts, while a blank
// category string is refused.
Claim validClaim()
{
    Claim claim;
    claim.title = u"Flight to Tokyo"_s;
    claim.payee = validProfile();
    claim.documentDate = hongKong(2026, 3, 5, 12);
    claim.currency = u"HKD"_s;
    claim.amount = Decimal(100);
    claim.rate = Decimal(1);
    claim.attachments = {file(u"Receipt"_s), file(u"Credit Card Statement"_s)};
    claim.status = ClaimStatus::submitted;
    return claim;
}

// Gives each field the name used in the expected lists; the final return covers only values
// outside the enumeration.
QString fieldName(PayeeProfileField field)
{
    switch (field) {
    case PayeeProfileField::username:
        return u"username"_s;
    case PayeeProfileField::firstName:
        return u"firstName"_s;
    case PayeeProfileField::lastName:
        return u"lastName"_s;
    case PayeeProfileField::studentNumber:
        return u"studentNumber"_s;
    case PayeeProfileField::phone:
        return u"phone"_s;
    case PayeeProfileField::fpsName:
        return u"fpsName"_s;
    case PayeeProfileField::email:
        return u"email"_s;
    }
    return {};
}

// "field=message" per entry, in field order.
QStringList entries(const QMap<PayeeProfileField, QString> &errors)
{
    QStringList list;
    for (auto it = errors.cbegin(); it != errors.cend(); ++it)
        list << fieldName(it.key()) + u'=' + it.value();
    return list;
}

// Messages shared by several rows. Rows expect the exact text, so any change to a validator's
// wording must be made here too.
const QString payeeMessage = u"请先完善收款人资料。"_s;
const QString amountMessage = u"金额和汇率必须大于零。"_s;
const QString attachmentsMessage = u"附件最多 5 个，每个文件不能为空且不得超过 1 MB。"_s;
const QString receiptMessage = u"请上传收据。"_s;
const QString emailFormatMessage = u"邮箱格式不正确，例如 name@example.com。"_s;
const QString usernameFormatMessage =
    u"用户名须为 3–30 个字符，只用英文字母、数字、句点和下划线。"_s;
const QString numberFormatMessage = u"学生编号须为 10 位数字，教职工编号须为 6 位数字。"_s;
const QString phoneFormatMessage = u"手机号码须为 8 位数字。"_s;

} // namespace

// Registers the function-pointer types so data columns can store them.
Q_DECLARE_METATYPE(ClaimChange)
Q_DECLARE_METATYPE(ProfileChange)

class TestClaimValidation : public QObject {
    Q_OBJECT

private slots:
    // QTest runs init before every test function and data row, so each check sees the same now.
    void init() { Clock::setNow(pinnedNow()); }
    void cleanup() { Clock::setNow(std::nullopt); }

    // Only the first problem is returned, so rows that break several things at once pin the order
    // of the checks.
    void claimCheck_data()
    {
        QTest::addColumn<ClaimChange>("change");
        QTest::addColumn<QString>("message"); // empty: the claim may be submitted

        QTest::newRow("valid") << ClaimChange([](Claim &, Budget &, bool &) {}) << QString();

        // Payee.
        QTest::newRow("guest with empty last name")
            << ClaimChange([](Claim &c, Budget &, bool &guest) {
                   // A guest may leave the last name empty, but the next row shows that a
                   // whitespace-only last name is still refused.
                   guest = true;
                   c.payee.lastName.clear();
               })
            << QString();
        QTest::newRow("guest with a blank last name")
            << ClaimChange([](Claim &c, Budget &, bool &guest) {
                   guest = true;
                   c.payee.lastName = u" "_s;
               })
            << payeeMessage;
        QTest::newRow("member with empty last name")
            << ClaimChange([](Claim &c, Budget &, bool &) { c.payee.lastName.clear(); })
            << payeeMessage;
        QTest::newRow("payee without FPS name")
            << ClaimChange([](Claim &c, Budget &, bool &) { c.payee.fpsName = u"  "_s; })
            << payeeMessage;
        // Four faults at once return only the payee message, so the payee is checked before amount
        // and attachments.
        QTest::newRow("payee with a bad phone, everything else wrong too")
            << ClaimChange([](Claim &c, Budget &, bool &) {
                   c.payee.phone = u"1234567"_s;
                   c.amount = Decimal(0);
                   c.attachments.clear();
               })
            << payeeMessage;

        // Amount, title and category, in that order.
        QTest::newRow("zero amount before the empty title")
            << ClaimChange([](Claim &c, Budget &, bool &) {
                   // A zero with decimal places is still zero, and the amount message comes before
                   // the one for the empty title.
                   c.amount = Decimal(0, 2);
                   c.title.clear();
               })
            << amountMessage;
        QTest::newRow("negative rate")
            << ClaimChange([](Claim &c, Budget &, bool &) { c.rate = Decimal(-1); })
            << amountMessage;
        QTest::newRow("blank title")
            << ClaimChange([](Claim &c, Budget &, bool &) { c.title = u" \n\t"_s; })
            << u"请填写描述。"_s;
        QTest::newRow("blank category")
            << ClaimChange([](Claim &c, Budget &, bool &) { c.category = u"  "_s; })
            << u"请填写类别。"_s;
        // An English category is accepted; only a blank one is an error.
        QTest::newRow("English category")
            << ClaimChange([](Claim &c, Budget &, bool &) { c.category = u"Travel"_s; })
            << QString();
        // Both fields are in Chinese, and the category's message is the one returned.
        QTest::newRow("Chinese category before a Chinese title")
            << ClaimChange([](Claim &c, Budget &, bool &) {
                   c.category = u"交通"_s;
                   c.title = u"机票"_s;
               })
            << u"类别只能使用英文，不能包含中文字符或全角标点。"_s;
        QTest::newRow("title with a full-width comma")
            << ClaimChange([](Claim &c, Budget &, bool &) { c.title = u"Flight，Tokyo"_s; })
            << u"描述只能使用英文，不能包含中文字符或全角标点。"_s;
        // U+20000 lies outside the Basic Multilingual Plane, so detection must handle a surrogate
        // pair, not single UTF-16 units.
        QTest::newRow("title with a supplementary ideograph")
            << ClaimChange([](Claim &c, Budget &, bool &) { c.title = u"Book \U00020000"_s; })
            << u"描述只能使用英文，不能包含中文字符或全角标点。"_s;
        // Non-ASCII characters outside the CJK ranges, such as é and an emoji, do not trigger the
        // English-only rule.
        QTest::newRow("title with an accented letter and an emoji")
            << ClaimChange([](Claim &c, Budget &, bool &) { c.title = u"Caf\u00e9 \U0001F600"_s; })
            << QString();
        QTest::newRow("remarks in Korean")
            << ClaimChange([](Claim &c, Budget &, bool &) { c.remarks = u"안녕"_s; })
            << u"备注只能使用英文，不能包含中文字符或全角标点。"_s;

        // Document dates.
        QTest::newRow("dated at the earliest document date")
            << ClaimChange(
                   [](Claim &c, Budget &b, bool &) { c.documentDate = b.earliestDocumentDate; })
            << QString();
        // The earliest document date is inclusive: an equal date passes, and one second earlier
        // fails with the date printed in Hong Kong time.
        QTest::newRow("dated a second before the earliest document date")
            << ClaimChange([](Claim &c, Budget &b, bool &) {
                   c.documentDate = b.earliestDocumentDate.addingSeconds(-1);
               })
            << u"此预算仅接受 2026年1月1日 及之后的单据。"_s;
        // The future-date check compares Hong Kong calendar days, not instants. 23:59:59 on 11
        // March passes though it is later than the pinned now, and midnight on 12 March fails.
        QTest::newRow("dated 23:59:59 today in Hong Kong")
            << ClaimChange([](Claim &c, Budget &, bool &) {
                   c.documentDate = hongKong(2026, 3, 11, 23, 59, 59);
               })
            << QString();
        QTest::newRow("dated at midnight after today in Hong Kong")
            << ClaimChange(
                   [](Claim &c, Budget &, bool &) { c.documentDate = hongKong(2026, 3, 12); })
            << u"单据日期不能晚于今天。"_s;

        // Attachments.
        QTest::newRow("no attachments")
            << ClaimChange([](Claim &c, Budget &, bool &) { c.attachments.clear(); })
            << receiptMessage;
        // The gift card flag removes the need for a statement, so only the count limit applies:
        // six attachments exceed the maximum of five.
        QTest::newRow("six receipts") << ClaimChange([](Claim &c, Budget &, bool &) {
            c.paidWithAppleGiftCard = true;
            c.attachments = QList<ClaimAttachment>(6, file(u"Receipt"_s));
        }) << attachmentsMessage;
        // The two fixture attachments plus three others make exactly five, which is allowed.
        QTest::newRow("five attachments") << ClaimChange([](Claim &c, Budget &, bool &) {
            c.attachments += {file(u"Other"_s), file(u"Other"_s), file(u"Other"_s)};
        }) << QString();
        // 1,000,000 bytes is the largest accepted size; the next row adds one byte and fails.
        QTest::newRow("exactly 1,000,000 bytes") << ClaimChange([](Claim &c, Budget &, bool &) {
            c.attachments[0] = file(u"Receipt"_s, 1'000'000);
        }) << QString();
        QTest::newRow("1,000,001 bytes") << ClaimChange([](Claim &c, Budget &, bool &) {
            c.attachments[1] = file(u"Credit Card Statement"_s, 1'000'001);
        }) << attachmentsMessage;
        // With no inline data, a byteCount together with a storage key passes the size check.
        QTest::newRow("uploaded file with a storage key")
            << ClaimChange([](Claim &c, Budget &, bool &) {
                   c.attachments[0].data.clear();
                   c.attachments[0].byteCount = 500'000;
                   c.attachments[0].storageKey = u"files/abc"_s;
               })
            << QString();
        QTest::newRow("uploaded file with an empty storage key")
            << ClaimChange([](Claim &c, Budget &, bool &) {
                   c.attachments[0].data.clear();
                   c.attachments[0].byteCount = 500'000;
                   c.attachments[0].storageKey = QString();
               })
            << QString();
        // Without data or a storage key the attachment is refused, even though byteCount is within
        // the limit.
        QTest::newRow("no bytes and no storage key") << ClaimChange([](Claim &c, Budget &, bool &) {
            c.attachments[0].data.clear();
            c.attachments[0].byteCount = 500'000;
        }) << attachmentsMessage;
        // A set byteCount governs the size check rather than the data: 0 is refused though the
        // data holds 10 bytes, and the next row refuses 1,000,001 though the data is small.
        QTest::newRow("byte count 0 with data")
            << ClaimChange([](Claim &c, Budget &, bool &) { c.attachments[0].byteCount = 0; })
            << attachmentsMessage;
        QTest::newRow("byte count above the limit with small data")
            << ClaimChange(
                   [](Claim &c, Budget &, bool &) { c.attachments[0].byteCount = 1'000'001; })
            << attachmentsMessage;
        // A storage key without byteCount fails, so a stored file must state its size.
        QTest::newRow("stored file without a size") << ClaimChange([](Claim &c, Budget &, bool &) {
            c.attachments[0].data.clear();
            c.attachments[0].storageKey = u"files/abc"_s;
        }) << attachmentsMessage;

        // Required documents.
        QTest::newRow("receipt category in lower case")
            << ClaimChange(
                   [](Claim &c, Budget &, bool &) { c.attachments[0].category = u"receipt"_s; })
            << receiptMessage;
        // Document categories match exactly, so the previous row's lower-case receipt is not a
        // receipt. A missing credit card statement is an error unless the claim was paid with an
        // Apple Gift Card, as the next row shows.
        QTest::newRow("no credit card statement")
            << ClaimChange([](Claim &c, Budget &, bool &) { c.attachments.removeLast(); })
            << u"请上传信用卡账单；使用 Apple Gift Card 付款时无需上传。"_s;
        QTest::newRow("Apple Gift Card in HKD needs only a receipt")
            << ClaimChange([](Claim &c, Budget &, bool &) {
                   c.paidWithAppleGiftCard = true;
                   c.attachments.removeLast();
               })
            << QString();
        // Any currency other than HKD needs an Exchange Rate Evidence attachment. The comparison
        // is case-sensitive, so lower-case hkd needs it too.
        QTest::newRow("USD by card without rate evidence")
            << ClaimChange([](Claim &c, Budget &, bool &) {
                   c.currency = u"USD"_s;
                   c.rate = Decimal(7825, 3);
               })
            << u"非港币报销必须上传汇率证明，缺少证明无法提交。"_s;
        // With the evidence added, a USD claim is valid even with rate still 1.
        QTest::newRow("USD by card with rate evidence")
            << ClaimChange([](Claim &c, Budget &, bool &) {
                   c.currency = u"USD"_s;
                   c.attachments.append(file(u"Exchange Rate Evidence"_s));
               })
            << QString();
        QTest::newRow("currency in lower case")
            << ClaimChange([](Claim &c, Budget &, bool &) { c.currency = u"hkd"_s; })
            << u"非港币报销必须上传汇率证明，缺少证明无法提交。"_s;
    }
    // Starts from fresh fixtures for each row, applies the row's edit, and maps a nullopt result
    // to an empty string to match the valid rows.
    void claimCheck()
    {
        QFETCH(ClaimChange, change);
        QFETCH(QString, message);
        Claim claim = validClaim();
        Budget budget = validBudget();
        bool isGuest = false;
        change(claim, budget, isGuest);
        QCOMPARE(validationError(claim, budget, isGuest).value_or(QString()), message);
    }

    // validationError looks only at the claim's content: a rejected status, a deadline already
    // past and an archived budget still give no error.
    void claimCheckIgnoresStatusAndDeadline()
    {
        Claim claim = validClaim();
        claim.status = ClaimStatus::rejected;
        Budget budget = validBudget();
        budget.deadline = hongKong(2026, 2, 1);
        budget.archived = true;
        QCOMPARE(validationError(claim, budget, false), std::nullopt);
    }

    // validationErrors returns one message per failing field. requireEmail decides only whether a
    // missing or blank e-mail is an error; a malformed one is reported either way, and surrounding
    // spaces and capitals are accepted. For username and phone, an empty value gets the fill-in
    // message, but a single space or eight spaces gets the format message, because the emptiness
    // test uses the raw text. Names and FPS name treat whitespace-only values as missing.
    void profileCheck_data()
    {
        QTest::addColumn<ProfileChange>("change");
        QTest::addColumn<bool>("isGuest");
        QTest::addColumn<bool>("requireEmail");
        QTest::addColumn<QStringList>("errors");

        const ProfileChange none = [](PayeeProfile &) {
        };
        QTest::newRow("valid without e-mail") << none << false << false << QStringList();
        QTest::newRow("e-mail required")
            << none << false << true << QStringList{u"email=请填写邮箱。"_s};
        QTest::newRow("blank e-mail required")
            << ProfileChange([](PayeeProfile &p) { p.email = u"  "_s; }) << false << true
            << QStringList{u"email=请填写邮箱。"_s};
        QTest::newRow("blank e-mail not required")
            << ProfileChange([](PayeeProfile &p) { p.email = u"  "_s; }) << false << false
            << QStringList();
        QTest::newRow("malformed e-mail, not required")
            << ProfileChange([](PayeeProfile &p) { p.email = u"tai@man"_s; }) << false << false
            << QStringList{u"email="_s + emailFormatMessage};
        QTest::newRow("e-mail with spaces and capitals")
            << ProfileChange([](PayeeProfile &p) { p.email = u" Tai.Man@Example.COM "_s; }) << false
            << true << QStringList();
        QTest::newRow("empty username")
            << ProfileChange([](PayeeProfile &p) { p.username.clear(); }) << false << false
            << QStringList{u"username=请填写用户名。"_s};
        QTest::newRow("username of one space")
            << ProfileChange([](PayeeProfile &p) { p.username = u" "_s; }) << false << false
            << QStringList{u"username="_s + usernameFormatMessage};
        QTest::newRow("username with a hyphen")
            << ProfileChange([](PayeeProfile &p) { p.username = u"tai-man"_s; }) << false << false
            << QStringList{u"username="_s + usernameFormatMessage};
        QTest::newRow("guest with empty last name")
            << ProfileChange([](PayeeProfile &p) { p.lastName.clear(); }) << true << false
            << QStringList();
        QTest::newRow("member with blank names") << ProfileChange([](PayeeProfile &p) {
            p.firstName = u" "_s;
            p.lastName = u"\n"_s;
            p.fpsName = u" "_s;
        }) << false << false
                                                 << QStringList{u"firstName=请填写英文名。"_s,
                                                                u"lastName=请填写英文姓。"_s,
                                                                u"fpsName=请填写 FPS 收款姓名。"_s};
        QTest::newRow("empty numbers")
            << ProfileChange([](PayeeProfile &p) {
                   p.studentNumber.clear();
                   p.phone.clear();
               })
            << false << false
            << QStringList{u"studentNumber=请填写学生编号或教职工编号。"_s,
                           u"phone=请填写 FPS 手机号码。"_s};
        QTest::newRow("student number with a trailing space, phone with a space")
            << ProfileChange([](PayeeProfile &p) {
                   p.studentNumber = u"3035123456 "_s;
                   p.phone = u"9123 456"_s;
               })
            << false << false
            << QStringList{u"studentNumber="_s + numberFormatMessage,
                           u"phone="_s + phoneFormatMessage};
        // A six-digit staff number is accepted, so only the seven-digit phone is reported.
        QTest::newRow("staff number, seven-digit phone") << ProfileChange([](PayeeProfile &p) {
            p.studentNumber = u"123456"_s;
            p.phone = u"9123456"_s;
        }) << false << false << QStringList{u"phone="_s + phoneFormatMessage};
        QTest::newRow("phone of eight spaces")
            << ProfileChange([](PayeeProfile &p) { p.phone = u"        "_s; }) << false << false
            << QStringList{u"phone="_s + phoneFormatMessage};
        // Resets the profile, clears the required strings and requires e-mail, so every field
        // reports its fill-in message in field order.
        QTest::newRow("everything empty") << ProfileChange([](PayeeProfile &p) {
            p = PayeeProfile{};
            p.firstName.clear();
            p.lastName.clear();
            p.studentNumber.clear();
            p.phone.clear();
            p.username.clear();
        }) << false << true << QStringList{u"username=请填写用户名。"_s,
                                           u"firstName=请填写英文名。"_s,
                                           u"lastName=请填写英文姓。"_s,
                                           u"studentNumber=请填写学生编号或教职工编号。"_s,
                                           u"phone=请填写 FPS 手机号码。"_s,
                                           u"fpsName=请填写 FPS 收款姓名。"_s,
                                           u"email=请填写邮箱。"_s};
    }
    // Checks the full error map, then checks isComplete against the same rows under the same guest
    // flag.
    void profileCheck()
    {
        QFETCH(ProfileChange, change);
        QFETCH(bool, isGuest);
        QFETCH(bool, requireEmail);
        QFETCH(QStringList, errors);
        PayeeProfile profile = validProfile();
        change(profile);
        QCOMPARE(entries(validationErrors(profile, isGuest, requireEmail)), errors);
        // Without messages other than the e-mail's, the profile is complete.
        QStringList withoutEmail = errors.filter(QRegularExpression(u"^(?!email=)"_s));
        // The negative lookahead keeps entries not starting with email=, so isComplete must be
        // true exactly when no other field failed.
        QCOMPARE(isComplete(profile, isGuest), withoutEmail.isEmpty());
    }

    // isComplete ignores the e-mail entirely. The one-argument call behaves like a member here and
    // refuses an empty last name; a guest may have an empty last name but not a whitespace-only
    // one.
    void completeness()
    {
        PayeeProfile profile = validProfile();
        profile.email = u"not an address"_s;
        QVERIFY(isComplete(profile)); // the e-mail plays no part
        profile.lastName.clear();
        QVERIFY(!isComplete(profile));
        QVERIFY(!isComplete(profile, false));
        QVERIFY(isComplete(profile, true));
        profile.lastName = u" "_s;
        QVERIFY(!isComplete(profile, true));
    }

    // Each row names a predicate, a label, an input and the expected result, and the row helper
    // labels it "predicate: name". The CJK rows pin range edges: U+2E80 and U+2FDF are in and
    // U+2FE0 is out, bopomofo ends at U+312F, U+FFF0 is past the full-width forms, and
    // supplementary ideographs run from U+20000 to U+2FFFF. Private use, emoji and accented Latin
    // are not CJK.
    void predicates_data()
    {
        QTest::addColumn<QString>("predicate");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("result");

        const auto row = [](const char *predicate, const char *name, const QString &text,
                            bool result) {
            QTest::addRow("%s: %s", predicate, name)
                << QString::fromLatin1(predicate) << text << result;
        };

        row("cjk", "empty", QString(), false);
        row("cjk", "accented Latin", u"Caf\u00e9 \u00df"_s, false);
        row("cjk", "ideograph", u"Taxi 中"_s, true);
        row("cjk", "full-width comma", u"\uFF0C"_s, true);
        row("cjk", "half-width katakana", u"\uFF76"_s, true);
        row("cjk", "ideographic space", u"\u3000"_s, true);
        row("cjk", "hangul", u"\uD55C"_s, true);
        row("cjk", "first radical", u"\u2E80"_s, true);
        row("cjk", "last radical", u"\u2FDF"_s, true);
        row("cjk", "after the radicals", u"\u2FE0"_s, false);
        row("cjk", "last bopomofo", u"\u312F"_s, true);
        row("cjk", "after bopomofo", u"\u3130"_s, false);
        row("cjk", "compatibility form", u"\uFE30"_s, true);
        row("cjk", "private use", u"\uF8FF"_s, false);
        row("cjk", "after the full-width forms", u"\uFFF0"_s, false);
        row("cjk", "first supplementary ideograph", u"\U00020000"_s, true);
        row("cjk", "last supplementary ideograph", u"\U0002FFFF"_s, true);
        row("cjk", "after the supplementary ideographs", u"\U00030000"_s, false);
        row("cjk", "emoji", u"\U0001F600"_s, false);

        // isValidUsername trims and lower-cases first, then requires 3 to 30 letters, digits, dots
        // or underscores. The nonUsername rows show that hasNonUsernameCharacter does not
        // lower-case, so a capital is flagged.
        row("username", "trimmed and lower-cased", u" Ab.c_1 "_s, true);
        row("username", "two letters", u"ab"_s, false);
        row("username", "three letters", u"abc"_s, true);
        row("username", "thirty bytes", QString(30, u'a'), true);
        row("username", "thirty-one bytes", QString(31, u'a'), false);
        row("username", "hyphen", u"ab-c"_s, false);
        row("username", "inner space", u"ab c"_s, false);
        row("username", "empty", QString(), false);
        row("username", "Chinese", u"用户名"_s, false);

        row("nonUsername", "empty", QString(), false);
        row("nonUsername", "allowed", u"a.b_c9"_s, false);
        row("nonUsername", "capital", u"Abc"_s, true);
        row("nonUsername", "accented", u"\u00e9"_s, true);

        // Only exactly ten or six ASCII digits pass; a trailing space or full-width digits fail.
        row("number", "student", u"3035123456"_s, true);
        row("number", "staff", u"123456"_s, true);
        row("number", "eight digits", u"12345678"_s, false);
        row("number", "trailing space", u"3035123456 "_s, false);
        row("number", "full-width digits", u"\uFF11\uFF12\uFF13\uFF14\uFF15\uFF16"_s, false);
        row("number", "empty", QString(), false);

        // hasNonDigitCharacter counts only ASCII digits as digits, so Arabic-Indic digits are
        // flagged and empty text is not.
        row("nonDigit", "empty", QString(), false);
        row("nonDigit", "digits", u"0123456789"_s, false);
        row("nonDigit", "letter", u"12a"_s, true);
        row("nonDigit", "Arabic-Indic digits", u"\u0661\u0662"_s, true);

        // isValidEmail trims its input and requires one @ with a non-empty ASCII local part. The
        // domain must be dot-separated labels of 1 to 63 characters that neither start nor end
        // with a hyphen, ending in a label of at least two characters. 242 a's plus the
        // 12-character @example.com make 254 characters, the longest accepted.
        row("email", "plain", u"a@b.co"_s, true);
        row("email", "capitals and plus", u"A.B+tag@Example.COM"_s, true);
        row("email", "spaces around", u" a@example.com\n"_s, true);
        row("email", "subdomains", u"x@mail.cs.example.hk"_s, true);
        row("email", "one-letter top-level label", u"a@b.c"_s, false);
        row("email", "no top-level label", u"a@example"_s, false);
        row("email", "label starting with a hyphen", u"a@-b.com"_s, false);
        row("email", "label ending with a hyphen", u"a@b-.com"_s, false);
        row("email", "empty label", u"a@b..com"_s, false);
        row("email", "no local part", u"@b.com"_s, false);
        row("email", "two at signs", u"a@b@c.com"_s, false);
        row("email", "inner space", u"a b@c.com"_s, false);
        row("email", "non-ASCII local part", u"\u00e4@b.com"_s, false);
        row("email", "63-character label", u"a@"_s + QString(63, u'b') + u".com"_s, true);
        row("email", "64-character label", u"a@"_s + QString(64, u'b') + u".com"_s, false);
        row("email", "254 bytes", QString(242, u'a') + u"@example.com"_s, true);
        row("email", "255 bytes", QString(243, u'a') + u"@example.com"_s, false);
    }
    // Dispatches on the predicate name; an unknown name fails the row, so a mistyped table entry
    // cannot pass silently.
    void predicates()
    {
        QFETCH(QString, predicate);
        QFETCH(QString, text);
        QFETCH(bool, result);
        if (predicate == u"cjk")
            QCOMPARE(containsCJKCharacters(text), result);
        else if (predicate == u"username")
            QCOMPARE(isValidUsername(text), result);
        else if (predicate == u"nonUsername")
            QCOMPARE(hasNonUsernameCharacter(text), result);
        else if (predicate == u"number")
            QCOMPARE(isValidStudentOrStaffNumber(text), result);
        else if (predicate == u"nonDigit")
            QCOMPARE(hasNonDigitCharacter(text), result);
        else if (predicate == u"email")
            QCOMPARE(isValidEmail(text), result);
        else
            QFAIL("unknown predicate");
    }
};

// Generates a main that runs the tests with no GUI. The moc include is needed because the Q_OBJECT
// class is declared in this source file.
QTEST_GUILESS_MAIN(TestClaimValidation)
#include "tst_ClaimValidation.moc"

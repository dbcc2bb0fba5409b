// Times only the backend sets (seconds since 1970) are refused where they are
// decoded when they are not finite or lie beyond every date the app shows,
// and no date conversion takes such a value.

#include "cloud/CaptchaChallenge.h"
#include "cloud/CloudEnvelope.h"
#include "cloud/CloudFailure.h"
#include "cloud/CloudInvitation.h"
#include "cloud/DeveloperStatus.h"
#include "model/CloudTeam.h"
#include "model/Formatters.h"
#include "model/ServerTime.h"
#include "support/FakeBackend.h"

#include <QJsonObject>
#include <QTest>

#include <limits>

using namespace Qt::StringLiterals;

namespace {
// Decodes `object` with one of the decoders that read a backend time; the
// error's key path, or empty on success.
using Decoder = std::function<std::optional<QString>(const QJsonObject &)>;

// Wraps a typed fromJson function in a Decoder that hides the decoded type, so one list can hold
// decoders for unrelated records. Success collapses to nullopt and a failure to its key path
// alone.
template <typename T, typename Decode> Decoder decoder(Decode decode)
{
    // decode is captured by value, so the returned lambda still holds the function after decoder()
    // has returned.
    return [decode](const QJsonObject &object) -> std::optional<QString> {
        const auto decoded = decodeJsonObject<T>(object, decode);
        if (decoded)
            return std::nullopt;
        return decoded.error().path;
    };
}

// One backend time under test: key names the field to overwrite in object, and decode must read
// object and refuse a bad value there.
struct Case {
    QString key;
    QJsonObject object;
    Decoder decode;
};

// Each object is built valid, with a finite time in the field named by key. pending appears twice
// so that each of its two time fields is overwritten alone while the other keeps its valid value.
QList<Case> cases(const FakeBackend &backend)
{
    const QJsonObject application{{u"userID"_s, QUuid::createUuid().toString(QUuid::WithoutBraces)},
                                  {u"status"_s, u"pending"_s},
                                  {u"createdAt"_s, 1740825000.0}};
    const QJsonObject invitation{
        {u"code"_s, u"ABCD-1234"_s}, {u"expiresAt"_s, 1740825000.0}, {u"maxUses"_s, 20}};
    // status and envelope start from the fake backend's own sample replies, so only the time field
    // has to be added to them.
    QJsonObject status = backend.developerStatus();
    status.insert(u"lastCleanup"_s, 1740825000.0);
    const QJsonObject captcha{
        {u"id"_s, u"c1"_s}, {u"imageBase64"_s, u""_s}, {u"expiresAt"_s, 1740825000.0}};
    const QJsonObject pending{
        {u"deletionDue"_s, 1740825000.0}, {u"requestedAt"_s, 1740825000.0}, {u"ticket"_s, u"t"_s}};
    QJsonObject envelope = backend.envelope(u"alice"_s);
    envelope.insert(u"activitySeenAt"_s, 1740825000.0);
    return {
        {u"createdAt"_s, application, decoder<JoinApplication>(JoinApplication::fromJson)},
        {u"expiresAt"_s, invitation, decoder<CloudInvitation>(CloudInvitation::fromJson)},
        {u"lastCleanup"_s, status, decoder<DeveloperStatus>(DeveloperStatus::fromJson)},
        {u"expiresAt"_s, captcha, decoder<CaptchaChallenge>(CaptchaChallenge::fromJson)},
        {u"deletionDue"_s, pending, decoder<DeletionPending>(DeletionPending::fromJson)},
        {u"requestedAt"_s, pending, decoder<DeletionPending>(DeletionPending::fromJson)},
        {u"activitySeenAt"_s, envelope, decoder<CloudEnvelope>(CloudEnvelope::fromJson)},
    };
}
} // namespace

class TestServerTimes : public QObject {
    Q_OBJECT

private slots:
    void outOfRangeTimesAreRefused_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<bool>("accepted");
        constexpr double inf = std::numeric_limits<double>::infinity();
        // Rows that are not finite or lie far outside any shown date must be refused by every
        // decoder and by serverTimeDate alike.
        QTest::newRow("infinity") << inf << false;
        QTest::newRow("minus infinity") << -inf << false;
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << false;
        QTest::newRow("1e300") << 1e300 << false;
        QTest::newRow("-1e300") << -1e300 << false;
        // 1e19 seconds is 1e22 milliseconds, far beyond the roughly 9.22e18 a signed 64-bit count
        // can hold.
        QTest::newRow("1e19, past a 64-bit count of milliseconds") << 1e19 << false;
        QTest::newRow("1 March 2025") << 1740825000.0 << true;
        // Zero and a fractional second must still pass, so the range check refuses neither the
        // start of the count nor sub-second values.
        QTest::newRow("zero") << 0.0 << true;
        QTest::newRow("a fraction") << 1740825000.25 << true;
    }
    void outOfRangeTimesAreRefused()
    {
        QFETCH(double, seconds);
        QFETCH(bool, accepted);
        FakeBackend backend;
        backend.addUser(u"alice"_s, u"pw-alice-1"_s);
        // The case is taken by copy, so the insert below changes only this pass's object.
        for (Case c : cases(backend)) {
            // Each object must decode before the change, so a refusal after it can only come from
            // the replaced time.
            QVERIFY2(!c.decode(c.object), qPrintable(c.key));
            // QJsonValue holds any double, as a reply read by another reader may.
            c.object.insert(c.key, seconds);
            const std::optional<QString> error = c.decode(c.object);
            // An error must be present exactly when the row is not accepted: a refused good time
            // and an accepted bad one both fail.
            QVERIFY2(error.has_value() != accepted, qPrintable(c.key));
            // The path must end with the key, which pins the refusal to the overwritten field even
            // when it is nested inside a larger reply.
            if (error)
                QVERIFY2(error->endsWith(c.key), qPrintable(*error));
        }
        // serverTimeDate must draw the same line as the decoders, giving a date just for the
        // accepted rows.
        QCOMPARE(serverTimeDate(seconds).has_value(), accepted);
    }

    // Date's own conversion gives an invalid QDateTime in place of an
    // undefined conversion, and the formatters show no made-up year.
    void conversionIsSafe_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity();
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("1e300") << 1e300;
        QTest::newRow("-1e300") << -1e300;
    }
    void conversionIsSafe()
    {
        QFETCH(double, seconds);
        // These values go straight to the conversion, bypassing the decoders that would have
        // refused them.
        const Date date = Date::fromSecondsSince1970(seconds);
        QVERIFY(!date.toDateTime().isValid());
        QVERIFY(!formatDateTime(date).contains(u"292275056"_s));
    }
};

// No widget is drawn here, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestServerTimes)
#include "tst_ServerTimes.moc"

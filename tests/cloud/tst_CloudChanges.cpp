/*
 * Tests the pure change-tracking helpers behind cloud sync, with no network involved.
 * canonicalJSON writes records compactly with sorted keys and drops the binary keys data and
 * avatarData. The per-collection delta functions match a baseline list against a current list by
 * id and yield records to upsert and ids to delete. The same exclusion decides both what is
 * written and what counts as a change, so file and avatar bytes neither reach the text nor cause
 * an upsert. Fixtures supply the payee, budget id and claims with one attachment.
 */
#include "cloud/CloudChanges.h"
#include "support/WorkspaceFixtures.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <QTest>

#include <limits>

using namespace Qt::StringLiterals;

namespace {

// Keeps list order, so comparing two results with QCOMPARE also checks order.
QStringList ids(const QList<Claim> &claims)
{
    QStringList result;
    for (const Claim &claim : claims)
        result.append(Json::uuidText(claim.id));
    return result;
}

} // namespace

class TestCloudChanges : public QObject {
    Q_OBJECT

private:
    PayeeProfile m_alice = Fixtures::person(u"alice"_s);
    QUuid m_budget = QUuid::createUuid();

    // A submitted claim with one attachment holding the given bytes in its data field and storage
    // key files/1.
    Claim claimWithFile(const QByteArray &data) const
    {
        return Fixtures::claim(m_alice, m_budget, ClaimStatus::submitted,
                               {Fixtures::attachment(u"r.pdf"_s, data, u"files/1"_s)});
    }

private slots:
    void keepsEveryKeyButTheTwoBinaryOnes_data()
    {
        // Only the exact keys data and avatarData are dropped. Matching is case-sensitive and
        // whole-key, so Data, metadata, avatardata and dataSize are kept.
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("kept");
        QTest::newRow("data") << u"data"_s << false;
        QTest::newRow("avatarData") << u"avatarData"_s << false;
        QTest::newRow("Data") << u"Data"_s << true;
        QTest::newRow("metadata") << u"metadata"_s << true;
        QTest::newRow("avatardata") << u"avatardata"_s << true;
        QTest::newRow("dataSize") << u"dataSize"_s << true;
    }
    void keepsEveryKeyButTheTwoBinaryOnes()
    {
        QFETCH(QString, key);
        QFETCH(bool, kept);
        QCOMPARE(keepsJSONKey(key), kept);
        // The key sits in an object inside an array, so the rule must hold below the top level
        // too.
        const QJsonObject object{{u"outer"_s, QJsonArray{QJsonObject{{key, 1}}}}};
        const auto text = canonicalJSON(object);
        QVERIFY(text);
        // Searching for the quoted key stops "data" from matching inside "metadata".
        QCOMPARE(text->contains(("\"" + key + "\"").toUtf8()), kept);
    }

    void writesRecordsWithoutFileBytesAndWithSortedKeys()
    {
        PayeeProfile payee = m_alice;
        // Both binary fields are set so the test can show that neither key nor the base64 of the
        // bytes appears. byteCount 8, the length of PNGBYTES, still does.
        payee.avatarData = QByteArray("JPEGBYTES");
        const Claim claim = Fixtures::claim(payee, m_budget, ClaimStatus::draft,
                                            {Fixtures::attachment(u"a.png"_s, "PNGBYTES")});
        const auto text = canonicalJSON(claim);
        QVERIFY(text);
        QVERIFY(!text->contains("\"data\""));
        QVERIFY(!text->contains("\"avatarData\""));
        QVERIFY(!text->contains(QByteArray("PNGBYTES").toBase64()));
        // No newlines and no space after colons: compact output.
        QVERIFY(!text->contains('\n') && !text->contains("\": "));
        QVERIFY(text->contains("\"byteCount\":8"));
        // Keys in sorted order at the top level.
        const QJsonObject parsed = QJsonDocument::fromJson(*text).object();
        QVERIFY(parsed.contains(u"title"_s));
        // amount and attachments come first, and byteCount leads inside the attachment, which
        // shows sorting at both levels.
        QVERIFY(text->startsWith("{\"amount\":123.4,\"attachments\":[{\"byteCount\":8,"));
    }

    void aChangeSetCarriesDecimalsWithAllTheirDigits()
    {
        Claim claim = claimWithFile("bytes");
        // Decimals are written as bare JSON numbers with every digit, including the 19 significant
        // digits here that a double could not hold exactly.
        claim.amount = *Decimal::fromString(u"1234567890.123456789"_s);
        claim.rate = *Decimal::fromString(u"0.0000001"_s);
        CloudChanges changes;
        changes.claims.upsert = {claim};
        const auto text = canonicalJSON(changes);
        QVERIFY(text);
        QVERIFY(text->contains("\"amount\":1234567890.123456789,"));
        QVERIFY(text->contains("\"rate\":0.0000001,"));
        QVERIFY(!text->contains("\"data\""));
        // A NaN amount makes the whole change set unwritable.
        claim.amount = Decimal::nan();
        changes.claims.upsert = {claim};
        QVERIFY(!canonicalJSON(changes));
    }

    void aNumberThatIsNotFiniteCannotBeWritten()
    {
        // An infinity nested inside an array fails the whole write, and the error text says not
        // finite.
        const QJsonObject object{
            {u"a"_s, QJsonArray{QJsonObject{{u"x"_s, std::numeric_limits<double>::infinity()}}}}};
        const auto text = canonicalJSON(object);
        QVERIFY(!text);
        QVERIFY(text.error().text().contains(u"not finite"_s));
    }

    void everyCurrentRecordIsNewAgainstAnEmptyBaseline()
    {
        const QList<Claim> current{claimWithFile("a"), claimWithFile("b")};
        // An empty baseline makes every current record an upsert, in current order.
        const auto delta = claimDelta({}, current);
        QVERIFY(delta);
        QCOMPARE(ids(delta->upsert), ids(current));
        QVERIFY(delta->deleteIDs.isEmpty());
    }

    void everyBaselineRecordIsDeletedAgainstAnEmptyList()
    {
        const QList<Claim> baseline{claimWithFile("a"), claimWithFile("b")};
        const auto delta = claimDelta(baseline, {});
        QVERIFY(delta);
        QVERIFY(delta->upsert.isEmpty());
        QCOMPARE(delta->deleteIDs, ids(baseline));
        // Deleted ids are uppercase hyphenated UUID text without braces.
        const QRegularExpression form(
            u"^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"_s);
        for (const QString &id : delta->deleteIDs)
            QVERIFY(form.match(id).hasMatch());
    }

    void orderAloneIsNoChange()
    {
        const QList<Claim> baseline{claimWithFile("a"), claimWithFile("b"), claimWithFile("c")};
        // The same records in a new order: matching is by id, not position.
        const QList<Claim> current{baseline.at(2), baseline.at(0), baseline.at(1)};
        const auto delta = claimDelta(baseline, current);
        QVERIFY(delta && delta->isEmpty());
    }

    void fileBytesAloneAreNoChange_data()
    {
        // Bytes-only changes and an amount equal in value (123.40 against 123.4) are no change.
        // Storage key, byte count, title or a different amount each upsert the claim.
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("upserted");
        QTest::newRow("only the bytes") << u"data"_s << false;
        QTest::newRow("only the payee's avatar bytes") << u"avatar"_s << false;
        QTest::newRow("storage key") << u"key"_s << true;
        QTest::newRow("byte count") << u"count"_s << true;
        QTest::newRow("title") << u"title"_s << true;
        QTest::newRow("amount 123.40 is 123.4") << u"sameAmount"_s << false;
        QTest::newRow("amount") << u"amount"_s << true;
    }
    void fileBytesAloneAreNoChange()
    {
        QFETCH(QString, change);
        QFETCH(bool, upserted);
        const Claim before = claimWithFile("first");
        // A copy, so it keeps before's id and is matched against it.
        Claim after = before;
        ClaimAttachment &file = after.attachments[0];
        if (change == u"data"_s)
            file.data = "other";
        else if (change == u"avatar"_s)
            after.payee.avatarData = QByteArray("jpeg");
        else if (change == u"key"_s)
            file.storageKey = u"files/2"_s;
        else if (change == u"count"_s)
            file.byteCount = 99;
        else if (change == u"title"_s)
            after.title = u"Lunch"_s;
        else if (change == u"sameAmount"_s)
            after.amount = Decimal::fromString(QByteArray("123.40")).value();
        else if (change == u"amount"_s)
            after.amount = Decimal::fromString(QByteArray("123.41")).value();
        const auto delta = claimDelta({before}, {after});
        QVERIFY(delta);
        QCOMPARE(delta->upsert.size(), upserted ? 1 : 0);
        QVERIFY(delta->deleteIDs.isEmpty());
    }

    void duplicateIDsAreJudgedOneByOne()
    {
        const Claim base = claimWithFile("a");
        Claim changed = base;
        changed.title = u"Changed"_s;
        // Two current records with one id: each against the first baseline record.
        const auto delta = claimDelta({base}, {base, changed});
        QVERIFY(delta);
        // The unchanged duplicate is dropped and only the changed one is upserted.
        QCOMPARE(delta->upsert.size(), 1);
        QCOMPARE(delta->upsert.first().title, u"Changed"_s);

        // A baseline id present twice and gone now is deleted twice.
        const auto gone = claimDelta({base, changed}, {});
        QVERIFY(gone);
        QCOMPARE(gone->deleteIDs, QStringList({Json::uuidText(base.id), Json::uuidText(base.id)}));
    }

    void theOtherCollectionsFollowTheSameRule()
    {
        Budget budget = Fixtures::budget(u"Travel"_s);
        Budget renamed = budget;
        renamed.name = u"Travel 2026"_s;
        const Budget added = Fixtures::budget(u"Food"_s);
        // renamed matches budget by id and differs, and added is new, so both are upserted. Empty
        // lists give empty deltas for the other collections.
        const auto delta = budgetDelta({budget}, {renamed, added});
        QVERIFY(delta);
        QCOMPARE(delta->upsert.size(), 2);
        QVERIFY(memberGroupDelta({}, {}).value().isEmpty());
        QVERIFY(groupDelta({}, {}).value().isEmpty());
    }

    void encodesAChangeSetInItsFixedForm()
    {
        CloudChanges changes;
        changes.revision = 7;
        // An empty change set still writes all four collections with empty delete and upsert
        // arrays, keys sorted and revision last.
        const auto text = canonicalJSON(changes.toJson());
        QVERIFY(text);
        QCOMPARE(*text, QByteArray(R"({"budgets":{"delete":[],"upsert":[]},)"
                                   R"("claims":{"delete":[],"upsert":[]},)"
                                   R"("groups":{"delete":[],"upsert":[]},)"
                                   R"("memberGroups":{"delete":[],"upsert":[]},"revision":7})"));

        PayeeProfile profile = m_alice;
        profile.avatarData = QByteArray("jpeg");
        changes.profile = profile;
        changes.claims.upsert = {claimWithFile("bytes")};
        changes.claims.deleteIDs = {Json::uuidText(QUuid::createUuid())};
        const auto withProfile = canonicalJSON(changes.toJson());
        QVERIFY(withProfile);
        // profile is written only when set, and sorts between memberGroups and revision. Its
        // avatarData is dropped just like claim file bytes.
        QVERIFY(withProfile->contains(R"("memberGroups":{"delete":[],"upsert":[]},"profile":{)"));
        QVERIFY(withProfile->endsWith(R"(,"revision":7})"));
        QVERIFY(!withProfile->contains("\"data\""));
        QVERIFY(!withProfile->contains("\"avatarData\""));
    }
};

QTEST_GUILESS_MAIN(TestCloudChanges)
#include "tst_CloudChanges.moc"

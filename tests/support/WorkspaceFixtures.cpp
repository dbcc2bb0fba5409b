/*
 * Builds model records filled with fixed sample values, so that a test passes only the fields it
 * compares on. The records are a payee, a budget, an attachment, a claim, a member limit and the
 * ids of a list of claims.
 */
#include "support/WorkspaceFixtures.h"

using namespace Qt::StringLiterals;

namespace Fixtures {

PayeeProfile person(const QString &username, const QUuid &accountID)
{
    PayeeProfile profile;
    profile.firstName = u"Test"_s;
    profile.lastName = u"User"_s;
    profile.studentNumber = u"1234567890"_s;
    profile.phone = u"91234567"_s;
    profile.username = username;
    profile.accountID = accountID;
    profile.fpsName = u"TEST USER"_s;
    return profile;
}

Budget budget(const QString &name)
{
    Budget budget;
    budget.name = name;
    // The fixture claim's document date, Date(800000000), lies between these two bounds.
    budget.earliestDocumentDate = Date(700000000);
    budget.deadline = Date(900000000);
    return budget;
}

ClaimAttachment attachment(const QString &name, const QByteArray &data,
                           std::optional<QString> storageKey)
{
    ClaimAttachment attachment;
    attachment.name = name;
    attachment.category = u"Receipt"_s;
    attachment.data = data;
    // byteCount is set only when data is given; an empty array leaves the attachment's default
    // byte count untouched.
    if (!data.isEmpty())
        attachment.byteCount = data.size();
    attachment.storageKey = std::move(storageKey);
    return attachment;
}

Claim claim(const PayeeProfile &payee, const QUuid &budgetID, ClaimStatus status,
            QList<ClaimAttachment> attachments)
{
    Claim claim;
    claim.budgetID = budgetID;
    claim.title = u"Taxi to the airport"_s;
    claim.payee = payee;
    claim.documentDate = Date(800000000);
    // The literal is fixed, so every fixture claim carries the same amount, 123.4.
    claim.amount = Decimal::fromString(QByteArray("123.4")).value();
    claim.remarks = u"none"_s;
    claim.attachments = std::move(attachments);
    claim.status = status;
    return claim;
}

MemberLimit memberLimit(const QString &username, int amount)
{
    MemberLimit limit;
    limit.username = username;
    limit.amount = Decimal(amount);
    return limit;
}

QList<QUuid> claimIDs(const QList<Claim> &claims)
{
    QList<QUuid> ids;
    // The ids keep the claims' order, so a test can compare them directly with an expected ordered
    // list.
    for (const Claim &claim : claims)
        ids.append(claim.id);
    return ids;
}

} // namespace Fixtures

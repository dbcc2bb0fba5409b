#include "cloud/CloudChanges.h"
#include "cloud/CloudEnvelope.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <benchmark/benchmark.h>

namespace {

using namespace Qt::StringLiterals;

// A workspace of `count` claims from 200 members over 40 budgets, each claim
// with a history and two keyed attachments whose bytes were filled in.
QByteArray workspaceJSON(int count)
{
    QList<PayeeProfile> members;
    for (int i = 0; i < 200; ++i) {
        PayeeProfile person;
        person.firstName = u"Member"_s;
        person.lastName = QString::number(i);
        person.username = u"member%1"_s.arg(i);
        person.fpsName = u"MEMBER %1"_s.arg(i);
        members.append(person);
    }
    QList<Budget> budgets;
    for (int i = 0; i < 40; ++i) {
        Budget budget;
        budget.name = u"Budget %1"_s.arg(i);
        budget.deadline = Date(900000000);
        budgets.append(budget);
    }
    QJsonArray claims;
    for (int i = 0; i < count; ++i) {
        Claim claim;
        claim.budgetID = budgets.at(i % budgets.size()).id;
        claim.title = u"Conference travel %1"_s.arg(i);
        claim.refNo = u"VR-%1"_s.arg(i, 6, 10, QLatin1Char('0'));
        claim.payee = members.at(i % members.size());
        claim.documentDate = Date(780000000.0 + i * 613.25);
        claim.amount = Decimal::fromString(QByteArray::number(100 + i % 900) + ".5").value();
        claim.remarks = u"Taxi and meals"_s;
        claim.status = ClaimStatus::approved;
        claim.submittedAt = Date(780100000.0 + i);
        claim.allowedAmount = claim.amount;
        claim.category = u"Travel"_s;
        claim.history = QList<ClaimEvent>{};
        for (const QString &action : {u"提交报销单"_s, u"审核通过"_s}) {
            ClaimEvent event;
            event.date = Date(780100000.0 + i);
            event.action = action;
            event.actorName = u"Member"_s;
            claim.history->append(event);
        }
        for (const QString &name : {u"receipt.pdf"_s, u"statement.png"_s}) {
            ClaimAttachment attachment;
            attachment.name = name;
            attachment.category = u"Receipt"_s;
            attachment.data = QByteArray(64, 'x');
            attachment.byteCount = 64;
            attachment.storageKey = u"files/%1/%2"_s.arg(i).arg(name);
            claim.attachments.append(attachment);
        }
        claims.append(claim.toJson());
    }
    QJsonArray memberArray;
    for (const PayeeProfile &member : members)
        memberArray.append(member.toJson());
    QJsonArray budgetArray;
    for (const Budget &budget : budgets)
        budgetArray.append(budget.toJson());
    const QJsonObject snapshot{{u"profile"_s, members.first().toJson()},
                               {u"budgets"_s, budgetArray},
                               {u"claims"_s, claims}};
    const QJsonObject envelope{{u"revision"_s, 42},
                               {u"teamID"_s, u"team-1"_s},
                               {u"attachmentsEnabled"_s, true},
                               {u"snapshot"_s, snapshot},
                               {u"members"_s, memberArray},
                               {u"committedTotals"_s, QJsonObject()}};
    return QJsonDocument(envelope).toJson(QJsonDocument::Compact);
}

// Everything a save does on the way to the change-set request when one claim
// changed and has no new file: the copies, the profile comparison, the search
// for claims with files to store, the four deltas and the body. The store's
// snapshot is decoded separately from the baseline, so no record shares
// memory with its baseline twin (the costliest case for the comparisons).
void changeSetForOneChangedClaim(benchmark::State &state)
{
    const QByteArray json = workspaceJSON(int(state.range(0)));
    const CloudEnvelope baseline = CloudEnvelope::decode(json).value();
    WorkspaceSnapshot current = CloudEnvelope::decode(json).value().snapshot;
    current.claims[current.claims.size() / 2].title = u"Changed title"_s;

    for (auto _ : state) {
        const CloudEnvelope base = baseline;
        const WorkspaceSnapshot snapshot = current;
        const bool profileUnchanged =
            canonicallyEqual(base.snapshot.profile, snapshot.profile).value();
        const auto changed = changedPositions(base.snapshot.claims, snapshot.claims).value();
        const auto withFiles = claimsWithFilesToStore(base.snapshot, snapshot, changed);
        const CloudChanges changes =
            collectionChanges(base.snapshot, snapshot, base.revision, changed).value();
        const QByteArray body = canonicalJSON(changes.toJson()).value();
        if (!profileUnchanged || changes.claims.upsert.size() != 1 || !withFiles.isEmpty())
            state.SkipWithError("unexpected change set");
        benchmark::DoNotOptimize(body.size());
    }
}

// For scale: decoding the reply of such a workspace (off the main thread).
void decodeEnvelope(benchmark::State &state)
{
    const QByteArray json = workspaceJSON(int(state.range(0)));
    for (auto _ : state) {
        const auto envelope = CloudEnvelope::decode(json);
        benchmark::DoNotOptimize(envelope.hasValue());
    }
    state.SetBytesProcessed(state.iterations() * json.size());
}

} // namespace

BENCHMARK(changeSetForOneChangedClaim)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(decodeEnvelope)->Arg(20000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

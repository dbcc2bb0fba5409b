#include "cloud/CloudEnvelope.h"
#include "model/AllowanceEngine.h"
#include "store/WorkspaceStore.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

// The reply to a full fetch of a large team: 300 people, 200 budgets of
// which 120 form 40 groups of three, and `claimCount` claims in every
// status with two attachments each (bytes live in the file cache, not here).
QByteArray largeEnvelope(int claimCount)
{
    constexpr int people = 300;
    constexpr int budgetCount = 200;
    constexpr int groupCount = 40;
    constexpr int membersPerBudget = 40;
    constexpr double day = 86400;
    QRandomGenerator random(20260311);

    QList<PayeeProfile> members;
    for (int i = 0; i < people; ++i) {
        PayeeProfile member;
        member.firstName = u"Member"_s;
        member.lastName = QString::number(i);
        member.username = u"member%1"_s.arg(i);
        member.fpsName = u"MEMBER %1"_s.arg(i);
        member.email = u"member%1@example.test"_s.arg(i);
        members.append(member);
    }

    WorkspaceSnapshot snapshot;
    snapshot.profile = members.first();
    for (int b = 0; b < budgetCount; ++b) {
        Budget budget;
        budget.name = u"Budget %1"_s.arg(b);
        budget.total = Decimal(500000);
        budget.deadline = Date(800000000 + b * day);
        if (b % 10 == 0)
            budget.transferredToPayoutAt = Date(800000000 + b * day);
        budget.administratorIDs = {members[b % people].accountID};
        for (int m = 0; m < membersPerBudget; ++m) {
            const PayeeProfile &member = members[(b * 7 + m) % people];
            MemberLimit limit;
            limit.username = member.username;
            limit.amount = Decimal(500 + 100 * (m % 20));
            budget.memberLimits.append(limit);
            budget.memberIDs.append(member.accountID);
        }
        snapshot.budgets.append(budget);
    }
    QList<BudgetGroup> groups;
    for (int g = 0; g < groupCount; ++g) {
        BudgetGroup group;
        group.name = u"Group %1"_s.arg(g);
        for (int k = 0; k < 3; ++k)
            group.budgetIDs.append(snapshot.budgets[g * 3 + k].id);
        group.memberLimits = snapshot.budgets[g * 3].memberLimits;
        group.total = Decimal(1000000);
        groups.append(group);
    }
    snapshot.groups = groups;
    snapshot.memberGroups = QList<MemberGroup>();
    snapshot.usernameOwners = QMap<QString, QUuid>();
    for (const PayeeProfile &member : members)
        snapshot.usernameOwners->insert(member.username, member.accountID);

    const ClaimStatus statuses[] = {
        ClaimStatus::draft,     ClaimStatus::submitted,        ClaimStatus::submitted,
        ClaimStatus::submitted, ClaimStatus::changesRequested, ClaimStatus::approved,
        ClaimStatus::approved,  ClaimStatus::approved,         ClaimStatus::approved,
        ClaimStatus::rejected};
    for (int i = 0; i < claimCount; ++i) {
        const int b = int(random.bounded(budgetCount));
        Claim claim;
        claim.budgetID = snapshot.budgets[b].id;
        claim.payee = members[(b * 7 + int(random.bounded(membersPerBudget))) % people];
        claim.title = u"Claim %1"_s.arg(i);
        claim.refNo = u"R-%1"_s.arg(i);
        claim.documentDate = Date(790000000 + i * 60.0);
        claim.amount =
            Decimal(int(random.bounded(10, 3000)), 0) + Decimal(int(random.bounded(100)), 2);
        claim.status = statuses[i % 10];
        if (claim.status != ClaimStatus::draft) {
            claim.submittedAt = Date(790000000 + double(random.bounded(90)) * day);
            claim.allowedAmount = claim.hkdAmount();
        }
        for (int a = 0; a < 2; ++a) {
            ClaimAttachment attachment;
            attachment.name = u"receipt-%1-%2.pdf"_s.arg(i).arg(a);
            attachment.category = u"Receipt"_s;
            attachment.byteCount = 100000 + a;
            attachment.storageKey = u"files/%1/%2"_s.arg(i).arg(a);
            claim.attachments.append(attachment);
        }
        snapshot.claims.append(claim);
    }

    QJsonObject totals;
    for (const Budget &budget : std::as_const(snapshot.budgets))
        totals.insert(Json::uuidText(budget.id), Json::decimalValue(Decimal(1234)));
    QJsonArray memberArray;
    for (const PayeeProfile &member : std::as_const(members))
        memberArray.append(member.toJson());
    const QJsonObject envelope{
        {u"revision"_s, 42},
        {u"teamID"_s, u"team-1"_s},
        {u"attachmentsEnabled"_s, true},
        {u"snapshot"_s, snapshot.toJson()},
        {u"members"_s, memberArray},
        {u"committedTotals"_s, totals},
        {u"reviews"_s, QJsonArray()},
        {u"activities"_s, QJsonArray()},
    };
    return Json::write(envelope);
}

const QByteArray &envelopeBytes(int claimCount)
{
    static QMap<int, QByteArray> cache;
    if (!cache.contains(claimCount))
        cache.insert(claimCount, largeEnvelope(claimCount));
    return cache[claimCount];
}

// The reference: parsing the same bytes into a JSON tree and nothing more.
void parseOnly(benchmark::State &state)
{
    const QByteArray &bytes = envelopeBytes(int(state.range(0)));
    for (auto _ : state) {
        const QJsonDocument document = QJsonDocument::fromJson(bytes);
        benchmark::DoNotOptimize(document.isObject());
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

// Decoding into records alone, to tell the store's share from the decoder's.
void decodeOnly(benchmark::State &state)
{
    const QByteArray &bytes = envelopeBytes(int(state.range(0)));
    for (auto _ : state) {
        auto envelope = CloudEnvelope::decode(bytes);
        benchmark::DoNotOptimize(envelope.hasValue());
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

// A fetched reply taken over by the store: decoding into records, then
// apply. Each round is a newer revision, so every round applies in full.
void decodeAndApply(benchmark::State &state)
{
    const QByteArray &bytes = envelopeBytes(int(state.range(0)));
    WorkspaceStore store(std::nullopt, true);
    qint64 revision = 0;
    for (auto _ : state) {
        auto envelope = CloudEnvelope::decode(bytes);
        if (!envelope) {
            state.SkipWithError("the envelope does not decode");
            break;
        }
        envelope->revision = ++revision;
        store.apply(std::move(*envelope));
        benchmark::DoNotOptimize(store.claims().constData());
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

// The same, with the allowance engine run over the applied claims, as a
// local save would run it.
void decodeApplyAndAllowances(benchmark::State &state)
{
    const QByteArray &bytes = envelopeBytes(int(state.range(0)));
    WorkspaceStore store(std::nullopt, true);
    qint64 revision = 0;
    for (auto _ : state) {
        auto envelope = CloudEnvelope::decode(bytes);
        if (!envelope) {
            state.SkipWithError("the envelope does not decode");
            break;
        }
        envelope->revision = ++revision;
        store.apply(std::move(*envelope));
        store.setClaims(applyAllowances(store.claims(), store.budgets(), store.groups()));
        benchmark::DoNotOptimize(store.claims().constData());
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

} // namespace

BENCHMARK(parseOnly)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(decodeOnly)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(decodeAndApply)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(decodeApplyAndAllowances)->Arg(20000)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

/*
 * Times ReportPackage::plans, which splits claims into packages, and the summary CSV written for
 * each package. batch makes claims with two attachments each, cycling five categories and raising
 * the amounts and document times. planBatch runs at claim counts from 250 to 2,000 so the library
 * can fit a complexity curve. splitWithSummaries enlarges the attachments so that the claims fill
 * several packages.
 */
#include "model/Formatters.h"
#include "reporting/ReportPackage.h"

#include <benchmark/benchmark.h>

namespace {

// A batch of small claims, all of which fit one package: the case where
// testing each claim against the size limit would grow with the package.
QList<Claim> batch(int count)
{
    QList<Claim> claims;
    // Claim i takes categories[i % 5].
    const QStringList categories{"AI tools", "Travel", "Meals", "Item 9", "Item 10"};
    for (int i = 0; i < count; ++i) {
        Claim claim;
        // The IDs are random, so they differ on every run, but they are fixed before any timing
        // starts.
        claim.id = QUuid::createUuid();
        claim.budgetID = QUuid::createUuid();
        claim.title = QStringLiteral("Claim %1").arg(i);
        claim.payee.firstName = QStringLiteral("Mary");
        claim.payee.lastName = QStringLiteral("Chan");
        claim.payee.studentNumber = QStringLiteral("1234567890");
        claim.documentDate = Date(760000000.0 + i * 3600.0);
        claim.currency = QStringLiteral("HKD");
        claim.amount = Decimal(100 + i);
        claim.rate = Decimal(1);
        claim.category = categories[i % categories.size()];
        claim.refNo = QStringLiteral("VR-%1").arg(i);
        for (const char *kind : {"Receipt", "Credit Card Statement"}) {
            ClaimAttachment attachment;
            attachment.id = QUuid::createUuid();
            attachment.name = QStringLiteral("scan.pdf");
            attachment.category = QString::fromLatin1(kind);
            // Two 1,000-byte attachments per claim: 2,000 claims carry 4,000,000 bytes in all.
            attachment.byteCount = 1000;
            claim.attachments.append(attachment);
        }
        claims.append(claim);
    }
    return claims;
}

void planBatch(benchmark::State &state)
{
    const QList<Claim> claims = batch(int(state.range(0)));
    // Every budget ID maps to the same name.
    const ReportPackage::BudgetNameLookup budgetName = [](const QUuid &) {
        return QStringLiteral("Budget");
    };
    for (auto _ : state) {
        const QList<ReportPackage::Plan> plans = ReportPackage::plans(claims, budgetName);
        benchmark::DoNotOptimize(plans.size());
    }
    // The claim count is the N used in the complexity fit requested at registration.
    state.SetComplexityN(state.range(0));
}

// 2,000 claims with attachments of about 100 KB each, split into packages
// of at most 5 MB, and every package's summary written as the archive
// assembly writes it.
void splitWithSummaries(benchmark::State &state)
{
    QList<Claim> claims = batch(int(state.range(0)));
    for (qsizetype i = 0; i < claims.size(); ++i) {
        for (ClaimAttachment &attachment : claims[i].attachments)
            attachment.byteCount = 50000 + (i * 7919) % 100000;
    }
    const ReportPackage::BudgetNameLookup budgetName = [](const QUuid &) {
        return QStringLiteral("Budget");
    };
    qsizetype packages = 0;
    for (auto _ : state) {
        const QList<ReportPackage::Plan> plans = ReportPackage::plans(claims, budgetName);
        qsizetype bytes = 0;
        for (const ReportPackage::Plan &plan : plans)
            bytes += ReportPackage::summaryCSV(plan.items, budgetName).size();
        benchmark::DoNotOptimize(bytes);
        // The package count from the last round is reported; the claims are the same every round.
        packages = plans.size();
    }
    state.counters["packages"] = double(packages);
}

} // namespace

// Registered at file scope; the functions stay reachable from here although they sit in the
// unnamed namespace.
BENCHMARK(splitWithSummaries)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(planBatch)->RangeMultiplier(2)->Range(250, 2000)->Complexity()->Unit(
    benchmark::kMillisecond);

// The library's own main runs these benchmarks, and no Qt application object is created.
BENCHMARK_MAIN();

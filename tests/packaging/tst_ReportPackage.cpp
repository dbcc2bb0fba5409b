/*
 * Tests the package planner, which sorts claims, groups them into numbered category sections,
 * assigns codes and file names, splits them into archives no larger than maxPackageBytes, and
 * writes a CSV summary. Helpers at the top build claims dated in Hong Kong time, attachments with
 * a recorded size or inline bytes, and a reference splitter that rebuilds every candidate package
 * from scratch so the fast planner can be checked against it. Several tests pass entries() of one
 * plan list back into plansKeepingCodes. One test lists a written archive with Python's zipfile
 * and is skipped when python3 is absent. Another changes TZ and then restores it.
 */
#include "model/Formatters.h"
#include "packaging/ReportPackage.h"
#include "packaging/ZipArchive.h"

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <ctime>

namespace {

using namespace ReportPackage;

// Attachment sizes are given in bytes; the split tests build them from this as 1, 2, 3 or 7 MB.
constexpr qint64 MB = 1024 * 1024;

// The result of fromString is dereferenced without a check, so only well-formed literals such as
// "12.5" or "-3.455" may be passed.
Decimal dec(const char *text)
{
    return *Decimal::fromString(QByteArray(text));
}

// Builds the Date from a wall-clock time in hongKongTimeZone(), so the calendar day is Hong Kong's
// whatever the machine's zone; the time defaults to 12:00.
Date hongKong(int y, int mo, int d, int h = 12, int mi = 0)
{
    return Date::fromDateTime(QDateTime(QDate(y, mo, d), QTime(h, mi), hongKongTimeZone()));
}

// A fixed id whose text sorts by `n`.
QUuid idNumber(int n)
{
    // The number fills the last group, zero-padded to 12 digits: 1 gives ...-000000000001 and 2
    // gives ...-000000000002, so text order equals numeric order.
    return QUuid(QStringLiteral("00000000-0000-0000-0000-%1").arg(n, 12, 10, QLatin1Char('0')));
}

// Only byteCount is set and data stays empty, so multi-megabyte sizes in the split tests cost no
// memory.
ClaimAttachment attachment(const QString &category, const QString &name, qint64 size)
{
    ClaimAttachment a;
    a.id = QUuid::createUuid();
    a.name = name;
    a.category = category;
    a.byteCount = size;
    return a;
}

// An attachment whose bytes are inline, as the archive assembly reads them.
ClaimAttachment inlineAttachment(const QString &category, const QString &name, qsizetype size,
                                 bool recordSize = true)
{
    ClaimAttachment a;
    a.id = QUuid::createUuid();
    a.name = name;
    a.category = category;
    // Fills the bytes with a pattern that depends on position and size so they are not all zero;
    // for size 10, byte 0 is 10 and byte 1 is 23.
    a.data = QByteArray(size, '\0');
    for (qsizetype i = 0; i < size; ++i)
        a.data[i] = char((i * 13 + size) & 0xFF);
    // With recordSize false, byteCount stays unset, which checks that the package size is still
    // counted from the inline data.
    if (recordSize)
        a.byteCount = size;
    return a;
}

// Defaults are a 100 HKD claim at rate 1, dated 5 March 2024 at noon in Hong Kong, paid to Mary
// Chan. A nullopt category is the default one, which the tests expect to sort first under the
// label "AI tools".
Claim claim(std::optional<QString> category, const Date &date = hongKong(2024, 3, 5),
            const char *amount = "100", QList<ClaimAttachment> attachments = {})
{
    Claim c;
    c.id = QUuid::createUuid();
    c.budgetID = idNumber(900);
    c.title = QStringLiteral("Claim");
    c.payee.firstName = QStringLiteral("Mary");
    c.payee.lastName = QStringLiteral("Chan");
    c.payee.studentNumber = QStringLiteral("1234567890");
    c.documentDate = date;
    c.currency = QStringLiteral("HKD");
    c.amount = dec(amount);
    c.rate = Decimal(1);
    c.attachments = std::move(attachments);
    c.category = std::move(category);
    return c;
}

// Returns the same label for every budget id, so summary rows show it whatever budgetID a claim
// holds.
const BudgetNameLookup budgetName = [](const QUuid &) {
    return QStringLiteral("预算 A");
};

// Flattens all plans through entries() and keeps their codes in order, e.g. {"1.1", "1.2", "2.1"}.
QStringList codes(const QList<Plan> &plans)
{
    QStringList result;
    for (const ReportEntry &entry : entries(plans))
        result.append(entry.code);
    return result;
}

QStringList codes(const QList<ReportEntry> &entries)
{
    QStringList result;
    for (const ReportEntry &entry : entries)
        result.append(entry.code);
    return result;
}

// File names without their folder path, in the order itemFiles gives them.
QStringList fileNames(const QList<File> &files)
{
    QStringList result;
    for (const File &file : files)
        result.append(file.name);
    return result;
}

// The package's archive as the download writes it: the summary first, then
// every file under its planned path.
QByteArray packageArchive(const Plan &plan)
{
    // summary.csv is built from the same items and budget lookup as the planner's size estimate,
    // so its length counts toward byteCount.
    QList<ZipArchive::Entry> entries{
        {QStringLiteral("summary.csv"), summaryCSV(plan.items, budgetName)}};
    for (const Item &item : plan.items) {
        for (const File &file : item.files)
            entries.append({file.path, file.attachment.data});
    }
    // A fixed timestamp makes the archive bytes identical on every run.
    const auto bytes = ZipArchive::archive(entries, hongKong(2024, 3, 5));
    // A failed archive yields an empty array, which then fails the length comparison instead of
    // crashing the test.
    return bytes.hasValue() ? *bytes : QByteArray();
}

// The splitting rule written the slow, obvious way: rebuild the whole
// candidate for every claim. The planner must decide exactly as this does.
QList<Plan> referenceSplit(const QList<Claim> &claims)
{
    QList<Plan> result;
    QList<Claim> current;
    // start is the number that the next package's first section receives. Each closed package
    // advances it by its section count, so a category that carries on in a new package gets the
    // next number.
    qint64 start = 1;
    auto close = [&] {
        Plan plan = makeSections(current, start, budgetName);
        // Packages are named by their position in the result, starting at Attachment-1.zip.
        plan.name = QStringLiteral("Attachment-%1.zip").arg(result.size() + 1);
        start += plan.sections.size();
        result.append(plan);
        current.clear();
    };
    // A claim joins the open package unless that package already holds something and the rebuilt
    // candidate would exceed the limit. An oversized first claim therefore still gets a package of
    // its own, and a total exactly at the limit stays together.
    for (const Claim &claim : sortedClaims(claims)) {
        if (!current.isEmpty() &&
            makeSections(current + QList<Claim>{claim}, start, budgetName).byteCount >
                maxPackageBytes)
            close();
        current.append(claim);
    }
    // Closes the last open package; with no claims nothing is closed and the result is empty.
    if (!current.isEmpty())
        close();
    return result;
}

// One line per package with its name, byte count and codes, so a failed comparison shows which
// package differs.
QString describe(const QList<Plan> &plans)
{
    QStringList lines;
    for (const Plan &plan : plans)
        lines.append(plan.name + QLatin1Char(' ') + QString::number(plan.byteCount) +
                     QLatin1Char(' ') + codes(QList<Plan>{plan}).join(QLatin1Char(',')));
    return lines.join(QLatin1Char('\n'));
}

} // namespace

// QTest runs each private slot as a test; a slot ending in _data supplies the rows that the slot
// of the same name fetches.
class TestReportPackage : public QObject {
    Q_OBJECT

private slots:
    void noClaimsNoPlans()
    {
        // No claims give no plans at all, not one empty package.
        QVERIFY(plans({}, budgetName).isEmpty());
        QVERIFY(entries(plans({}, budgetName)).isEmpty());
    }

    void defaultCategoryComesFirstAndNamesSections()
    {
        // The whitespace-only label "  " is treated as the default category. It sorts first and
        // shares the "AI tools" section with the explicit "AI tools" claim, so that section's
        // folder total is 20.5 + 30 = 50.50 and Travel's is 10.00.
        const QList<Claim> claims{claim(QStringLiteral("Travel"), hongKong(2024, 3, 1), "10"),
                                  claim(QStringLiteral("  "), hongKong(2024, 3, 2), "20.5"),
                                  claim(QStringLiteral("AI tools"), hongKong(2024, 3, 3), "30")};
        const QList<Plan> result = plans(claims, budgetName);
        QCOMPARE(result.size(), 1);
        QCOMPARE(result[0].name, QStringLiteral("Attachment-1.zip"));
        QCOMPARE(codes(result), QStringList({"1.1", "1.2", "2.1"}));
        // Within the shared section, date decides: the blank-labelled claim of 2 March comes
        // before the one of 3 March.
        QCOMPARE(result[0].items[0].claim.id, claims[1].id);
        QCOMPARE(result[0].items[1].claim.id, claims[2].id);
        QCOMPARE(result[0].sections[0].category, QStringLiteral("AI tools"));
        QCOMPARE(result[0].sections[0].folder, QStringLiteral("1_AI-tools_HKD50.50"));
        QCOMPARE(result[0].sections[1].folder, QStringLiteral("2_Travel_HKD10.00"));
        QCOMPARE(entries(result)[0].category, QStringLiteral("AI tools"));
    }

    // Each row is a pair in which first must sort strictly before second. The rows cover a natural
    // number order (Item 9 before Item 10), case-blind labels, the default before any label, the
    // earlier date, and finally the id text.
    void claimOrder_data()
    {
        QTest::addColumn<Claim>("first");
        QTest::addColumn<Claim>("second");
        QTest::newRow("numbers compare as numbers")
            << claim(QStringLiteral("Item 9")) << claim(QStringLiteral("Item 10"));
        QTest::newRow("case does not decide")
            << claim(QStringLiteral("apple")) << claim(QStringLiteral("Banana"));
        QTest::newRow("default category before everything")
            << claim(std::nullopt) << claim(QStringLiteral("AAA"));
        QTest::newRow("earlier document date")
            << claim(QStringLiteral("Travel"), hongKong(2024, 3, 1))
            << claim(QStringLiteral("Travel"), hongKong(2024, 3, 2));
        // Same label and the same default date, so only the ids can decide.
        Claim low = claim(QStringLiteral("Travel"));
        Claim high = claim(QStringLiteral("Travel"));
        low.id = idNumber(1);
        high.id = idNumber(2);
        QTest::newRow("same date by id text") << low << high;
    }
    void claimOrder()
    {
        QFETCH(Claim, first);
        QFETCH(Claim, second);
        // Both directions are checked so the order is strict, and sortedClaims must bring first to
        // the front of the reversed pair.
        QVERIFY(ReportPackage::claimOrder(first, second));
        QVERIFY(!ReportPackage::claimOrder(second, first));
        QCOMPARE(sortedClaims({second, first}).first().id, first.id);
    }

    void labelsEqualButForCaseKeepOrderInSeparateSections()
    {
        // Later dates first: only the input order keeps them as they are.
        const QList<Claim> claims{claim(QStringLiteral("travel"), hongKong(2024, 3, 9)),
                                  claim(QStringLiteral("Travel"), hongKong(2024, 3, 5)),
                                  claim(QStringLiteral("TRAVEL"), hongKong(2024, 3, 1))};
        // Neither claim orders before the other, although their dates differ.
        QVERIFY(!ReportPackage::claimOrder(claims[0], claims[1]));
        QVERIFY(!ReportPackage::claimOrder(claims[1], claims[0]));
        const QList<Plan> result = plans(claims, budgetName);
        // Sections still split on the exact label, so the three spellings become sections 1, 2 and
        // 3, each with one claim.
        QCOMPARE(codes(result), QStringList({"1.1", "2.1", "3.1"}));
        QStringList categories;
        for (const Section &section : result[0].sections)
            categories.append(section.category);
        QCOMPARE(categories, QStringList({"travel", "Travel", "TRAVEL"}));
    }

    // A file is named after the code and the attachment kind, with spaces turned into hyphens. A
    // kind that appears more than once gets _1, _2 in input order. In the first row the receipt is
    // listed before the rate proofs although it came second.
    void itemFiles_data()
    {
        QTest::addColumn<QList<ClaimAttachment>>("attachments");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("receipt and two rate proofs")
            << QList<ClaimAttachment>{attachment("Exchange Rate Evidence", "a.png", 1),
                                      attachment("Receipt", "r.pdf", 1),
                                      attachment("Exchange Rate Evidence", "b.PNG", 1)}
            << QStringList{"1.2_Receipt.pdf", "1.2_Exchange-Rate-Evidence_1.png",
                           "1.2_Exchange-Rate-Evidence_2.png"};
        // The extension is lower-cased, and a name without a dot gets no extension at all.
        QTest::newRow("extension lower-cased, none without a dot")
            << QList<ClaimAttachment>{attachment("Receipt", "SCAN.JPG", 1),
                                      attachment("Credit Card Statement", "statement", 1)}
            << QStringList{"1.2_Receipt.jpg", "1.2_Credit-Card-Statement"};
        // Invoice and Other both map to the Supporting-Document label and are numbered together.
        QTest::newRow("other and unknown share a label, not a name")
            << QList<ClaimAttachment>{attachment("Invoice", "x.pdf", 1),
                                      attachment("Other", "y.pdf", 1)}
            << QStringList{"1.2_Supporting-Document_1.pdf", "1.2_Supporting-Document_2.pdf"};
        // Only ASCII letters and digits after the last dot survive, cut to ten characters:
        // "a.p/d\\f" gives pdf, the text after the last dot in the second name gives evil, and the
        // Chinese extension leaves nothing, so that file has none.
        QTest::newRow("extensions keep plain letters and digits only")
            << QList<ClaimAttachment>{attachment("Receipt", "a.p/d\\f", 1),
                                      attachment("Other", "b.tar/../../evil", 1),
                                      attachment("Other", "c.abcdefghijklmnop", 1),
                                      attachment("Other", "d.收据", 1)}
            << QStringList{"1.2_Receipt.pdf", "1.2_Supporting-Document_1.evil",
                           "1.2_Supporting-Document_2.abcdefghij", "1.2_Supporting-Document_3"};
    }
    void itemFiles()
    {
        QFETCH(QList<ClaimAttachment>, attachments);
        QFETCH(QStringList, names);
        // 200 at rate 7.8 is 1560.00 HKD, which appears in the item folder name.
        Claim c = claim(std::nullopt, hongKong(2024, 3, 5), "200", attachments);
        c.rate = dec("7.8");
        const QList<File> files = ReportPackage::itemFiles(c, QStringLiteral("1.2"));
        QCOMPARE(fileNames(files), names);
        // Every file of an item carries the same path, which itemFiles sets to the item folder
        // alone, code then total.
        for (const File &file : files)
            QCOMPARE(file.path, QStringLiteral("1.2_HKD1560.00"));
    }

    void claimWithoutAttachmentsStillGetsACode()
    {
        // A claim without attachments still gets a code and an item; only its file list is empty.
        const QList<Plan> result = plans({claim(std::nullopt)}, budgetName);
        QCOMPARE(codes(result), QStringList{"1.1"});
        QVERIFY(result[0].items[0].files.isEmpty());
    }

    // Ends are trimmed, and each run of spaces or forbidden characters becomes one hyphen, so "
    // Travel / Meals " gives Travel-Meals. A label with nothing left becomes Untitled.
    void folderAndAmountTexts_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("folder");
        QTest::newRow("spaces") << QStringLiteral("AI tools") << QStringLiteral("AI-tools");
        QTest::newRow("slash between words")
            << QStringLiteral(" Travel / Meals ") << QStringLiteral("Travel-Meals");
        QTest::newRow("every forbidden character") << QStringLiteral("a\\b:c*d?e\"f<g>h|i\nj\tk")
                                                   << QStringLiteral("a-b-c-d-e-f-g-h-i-j-k");
        QTest::newRow("nothing left") << QStringLiteral("/ / \\") << QStringLiteral("Untitled");
    }
    void folderAndAmountTexts()
    {
        QFETCH(QString, label);
        QFETCH(QString, folder);
        QCOMPARE(sanitizedFolderName(label), folder);
    }

    void sectionFolderCarriesNumberAndTotal()
    {
        // makeSections numbers sections from the given start, so this single section is 4; "/ /"
        // sanitizes to Untitled and 12 prints as 12.00.
        const Plan plan =
            makeSections({claim(QStringLiteral("/ /"), hongKong(2024, 3, 5), "12")}, 4, budgetName);
        QCOMPARE(plan.sections[0].folder, QStringLiteral("4_Untitled_HKD12.00"));
        // amountText always prints two decimals, rounding -3.455 to -3.46.
        QCOMPARE(amountText(dec("0.5")), QStringLiteral("0.50"));
        QCOMPARE(amountText(dec("1234")), QStringLiteral("1234.00"));
        QCOMPARE(amountText(dec("-3.455")), QStringLiteral("-3.46"));
    }

    void packagesSplitAtTheSizeLimit()
    {
        // 3 MB, 3 MB and 1 MB: the second does not fit beside the first.
        const QList<Claim> claims{claim(std::nullopt, hongKong(2024, 3, 1), "1",
                                        {attachment("Receipt", "a.pdf", 3 * MB)}),
                                  claim(std::nullopt, hongKong(2024, 3, 2), "2",
                                        {attachment("Receipt", "b.pdf", 3 * MB)}),
                                  claim(std::nullopt, hongKong(2024, 3, 3), "3",
                                        {attachment("Receipt", "c.pdf", 1 * MB)})};
        const QList<Plan> result = plans(claims, budgetName);
        // Only the first claim fits in package 1; the other two, 3 MB and 1 MB, fit together in
        // package 2.
        QCOMPARE(result.size(), 2);
        QCOMPARE(result[0].name, QStringLiteral("Attachment-1.zip"));
        QCOMPARE(result[1].name, QStringLiteral("Attachment-2.zip"));
        QCOMPARE(result[0].items.size(), 1);
        QCOMPARE(result[1].items.size(), 2);
        // The category runs on in a new section with the next number.
        QCOMPARE(codes(result), QStringList({"1.1", "2.1", "2.2"}));
        // The default category's continuation keeps its label in the new package.
        QCOMPARE(result[1].sections[0].category, QStringLiteral("AI tools"));

        // A claim larger than the limit makes a package of its own.
        const QList<Plan> big = plans({claim(std::nullopt, hongKong(2024, 3, 1), "1",
                                             {attachment("Receipt", "a.pdf", 7 * MB)}),
                                       claim(QStringLiteral("Travel"), hongKong(2024, 3, 1), "1",
                                             {attachment("Receipt", "b.pdf", 1000)})},
                                      budgetName);
        // The 7 MB claim fills package 1 alone and over the limit; the small Travel claim starts
        // package 2 as section 2.
        QCOMPARE(big.size(), 2);
        QVERIFY(big[0].byteCount > maxPackageBytes);
        QCOMPARE(codes(big), QStringList({"1.1", "2.1"}));
    }

    void packageMayBeExactlyAtTheLimit()
    {
        QList<Claim> claims{claim(std::nullopt, hongKong(2024, 3, 1), "1",
                                  {attachment("Receipt", "a.pdf", 2 * MB)}),
                            claim(std::nullopt, hongKong(2024, 3, 2), "2",
                                  {attachment("Receipt", "b.pdf", 2 * MB)})};
        // room is the gap between the two claims' combined size and the limit. Growing one
        // recorded size by room assumes the package grows by exactly that many bytes.
        const qint64 room = maxPackageBytes - makeSections(claims, 1, budgetName).byteCount;
        *claims[1].attachments[0].byteCount += room;
        QList<Plan> result = plans(claims, budgetName);
        QCOMPARE(result.size(), 1);
        // Exactly at the limit is allowed: one package whose byteCount equals maxPackageBytes.
        QCOMPARE(result[0].byteCount, maxPackageBytes);

        *claims[1].attachments[0].byteCount += 1;
        result = plans(claims, budgetName);
        QCOMPARE(result.size(), 2);
    }

    void splitDecidesAsRebuildingEveryCandidateWould()
    {
        // Many claims, mixed categories (one that changes only in case),
        // sizes, negative and foreign amounts, Chinese names: the running
        // size must match a full rebuild at every step.
        QRandomGenerator random(12);
        const QStringList categories{"AI tools", "Travel",  "travel", "餐饮 / 交通",
                                     "Item 9",   "Item 10", "   "};
        const QStringList kinds{"Receipt", "Credit Card Statement", "Exchange Rate Evidence",
                                "Other", "Invoice"};
        QList<Claim> claims;
        // Each claim has up to three attachments of at most 160000 bytes and a one-in-ten chance
        // of a negative amount.
        for (int i = 0; i < 260; ++i) {
            QList<ClaimAttachment> files;
            const int count = random.bounded(4);
            for (int f = 0; f < count; ++f)
                files.append(attachment(kinds[random.bounded(kinds.size())],
                                        QStringLiteral("文件%1.PDF").arg(f),
                                        random.bounded(1, 160000)));
            Claim c = claim(categories[random.bounded(categories.size())],
                            hongKong(2024, 1 + random.bounded(12), 1 + random.bounded(28)),
                            random.bounded(10) == 0 ? "-12.345" : "999.99", files);
            c.title = QStringLiteral("标题 %1 \"quoted\"").arg(i);
            c.rate = random.bounded(2) ? Decimal(1) : dec("7.825");
            c.refNo = QStringLiteral("VR-%1").arg(i);
            claims.append(c);
        }
        const QList<Plan> fast = plans(claims, budgetName);
        const QList<Plan> reference = referenceSplit(claims);
        // More than three packages, so the test reaches several split decisions.
        QVERIFY(fast.size() > 3);
        // Names, byte counts and codes of every package must match the slow rebuild.
        QCOMPARE(describe(fast), describe(reference));
        // With these small attachments no claim exceeds the limit alone, so every package must
        // fit.
        for (const Plan &plan : fast)
            QVERIFY(plan.byteCount <= maxPackageBytes);
    }

    void runningSizeIsExactAtTheLimit()
    {
        // Random packages topped up by one last claim to exactly the limit,
        // then one byte past it. The last claim either opens a section or
        // joins one, and its amount changes the widths of the totals.
        QRandomGenerator random(7);
        const QStringList categories{"AI tools", "Travel", "travel", "Item 9", "Item 10", "Zz"};
        for (int round = 0; round < 40; ++round) {
            QList<Claim> claims;
            const int count = 1 + random.bounded(25);
            for (int i = 0; i < count; ++i) {
                QList<ClaimAttachment> files;
                for (int f = random.bounded(4); f > 0; --f)
                    files.append(attachment(random.bounded(2) ? "Other" : "Receipt",
                                            QStringLiteral("文件.jpg"), random.bounded(1, 5000)));
                Claim c = claim(categories[random.bounded(categories.size())],
                                hongKong(2024, 1 + random.bounded(12), 1 + random.bounded(28)),
                                random.bounded(3) == 0 ? "-9.99" : "999.5", files);
                c.title = QStringLiteral("第 %1 项").arg(i);
                claims.append(c);
            }
            // Dated 2099 and labelled Zz, the last claim sorts after all others. Its amount
            // alternates between 99999.99 and 0.01, changing the width of the section and item
            // totals.
            Claim last =
                claim(QStringLiteral("Zz"), hongKong(2099, 1, 1), round % 2 ? "99999.99" : "0.01",
                      {attachment("Receipt", "last.pdf", 0)});
            claims.append(last);
            // Measured on the sorted claims with the last attachment at size 0; setting that size
            // to room then brings the one package exactly to the limit.
            const qint64 room =
                maxPackageBytes - makeSections(sortedClaims(claims), 1, budgetName).byteCount;
            *claims.last().attachments[0].byteCount = room;
            const QList<Plan> exact = plans(claims, budgetName);
            QCOMPARE(exact.size(), 1);
            QCOMPARE(exact[0].byteCount, maxPackageBytes);
            // Keeping the codes of that exact plan must rebuild the same single package.
            const auto keptExact = plansKeepingCodes(claims, entries(exact), budgetName);
            QCOMPARE(keptExact->size(), 1);

            *claims.last().attachments[0].byteCount = room + 1;
            const QList<Plan> over = plans(claims, budgetName);
            QCOMPARE(over.size(), 2);
            QCOMPARE(over[1].items.size(), 1);
            // The kept-code planner splits at the same point.
            QCOMPARE(plansKeepingCodes(claims, entries(exact), budgetName)->size(), 2);
        }
    }

    void byteCountIsTheArchiveLength()
    {
        // Inline data, with and without a recorded size, multi-byte names.
        const QList<Claim> claims{
            claim(std::nullopt, hongKong(2024, 3, 1), "12.5",
                  {inlineAttachment("Receipt", "收据.PDF", 3000),
                   inlineAttachment("Other", "x", 10, false),
                   inlineAttachment("Invoice", "y.png", 0, false)}),
            claim(QStringLiteral("餐饮 Meals"), hongKong(2024, 3, 2), "-7",
                  {inlineAttachment("Exchange Rate Evidence", "r.jpeg", 700000)}),
            claim(QStringLiteral("餐饮 Meals"), hongKong(2024, 3, 3), "1"),
        };
        // All three claims fit in one package.
        const QList<Plan> result = plans(claims, budgetName);
        QCOMPARE(result.size(), 1);
        const QByteArray archive = packageArchive(result[0]);
        // The planner's byteCount must equal the exact length of the zip, summary.csv included.
        QCOMPARE(qint64(archive.size()), result[0].byteCount);

        QTemporaryDir dir;
        const QString path = dir.filePath(result[0].name);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(archive);
        file.close();
        // The archive is checked by an independent zip reader; without python3 the test is skipped
        // after the size check has passed.
        const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
        if (python.isEmpty())
            QSKIP("python3 is not installed");
        QProcess check;
        // testzip reads every member and returns None when all checksums match; namelist prints
        // the member names in archive order.
        check.start(python, {"-c",
                             "import sys, zipfile; z = zipfile.ZipFile(sys.argv[1]); "
                             "assert z.testzip() is None; "
                             "print('\\n'.join(z.namelist()))",
                             path});
        // Waits at most 30 seconds for the script.
        QVERIFY(check.waitForFinished(30000));
        QVERIFY2(check.exitCode() == 0, check.readAllStandardError().constData());
        const QStringList names =
            QString::fromUtf8(check.readAllStandardOutput()).trimmed().split(QLatin1Char('\n'));
        // Section Meals totals -7 + 1 = -6.00 while its first item folder shows -7.00. The
        // untitled "x" has no extension, and the third claim has no files, so it adds no entry.
        QCOMPARE(
            names,
            QStringList({"summary.csv", "1_AI-tools_HKD12.50/1.1_HKD12.50/1.1_Receipt.pdf",
                         "1_AI-tools_HKD12.50/1.1_HKD12.50/1.1_Supporting-Document_1",
                         "1_AI-tools_HKD12.50/1.1_HKD12.50/1.1_Supporting-Document_2.png",
                         "2_餐饮-Meals_HKD-6.00/2.1_HKD-7.00/2.1_Exchange-Rate-Evidence.jpeg"}));
    }

    void entriesKeepingCodesNeverReuseACode()
    {
        Claim kept1 = claim(std::nullopt);
        Claim dropped = claim(std::nullopt);
        Claim kept2 = claim(QStringLiteral("Travel"));
        Claim newAI = claim(QStringLiteral("AI tools"));
        Claim newHotel = claim(QStringLiteral("Hotel"));
        // Stored entries hold claim id, code and category; the dropped claim still owns code 1.2.
        const QList<ReportEntry> previous{{kept1.id, "1.1", "AI tools"},
                                          {dropped.id, "1.2", "AI tools"},
                                          {kept2.id, "2.1", "Travel"}};
        const QList<ReportEntry> result =
            entriesKeepingCodes({newHotel, kept2, newAI, kept1}, previous);
        // Kept claims keep 1.1 and 2.1, and the dropped claim's 1.2 is not reused, so the new AI
        // tools claim gets 1.3. Hotel is a new category and gets the next free section, 3. The new
        // claims follow in claim order though Hotel was passed first.
        QCOMPARE(codes(result), QStringList({"1.1", "2.1", "1.3", "3.1"}));
        QCOMPARE(result[2].claimID, newAI.id);
        QCOMPARE(result[3].claimID, newHotel.id);
        QCOMPARE(result[3].category, QStringLiteral("Hotel"));

        // Plans keep them and order the sections by code.
        const auto kept = plansKeepingCodes({kept1, kept2, newAI, newHotel}, result, budgetName);
        QVERIFY(kept.hasValue());
        QCOMPARE(codes(*kept), QStringList({"1.1", "1.3", "2.1", "3.1"}));
        QCOMPARE(kept->at(0).sections.size(), 3);
        QCOMPARE(kept->at(0).sections[2].folder, QStringLiteral("3_Hotel_HKD100.00"));
    }

    void codeNumbers_data()
    {
        // Codes split on dots, with empty pieces dropped, into major and minor. A piece that is
        // not a number, starts with a space or overflows qint64 counts as 0, a missing minor is 0,
        // and signs are read.
        QTest::addColumn<QString>("code");
        QTest::addColumn<qint64>("major");
        QTest::addColumn<qint64>("minor");
        QTest::newRow("plain") << "3.12" << qint64(3) << qint64(12);
        QTest::newRow("no minor") << "2" << qint64(2) << qint64(0);
        QTest::newRow("not a number") << "x.5" << qint64(0) << qint64(5);
        QTest::newRow("empty piece dropped") << "1..4" << qint64(1) << qint64(4);
        QTest::newRow("signs") << "+3.-2" << qint64(3) << qint64(-2);
        QTest::newRow("overflow") << "99999999999999999999.1" << qint64(0) << qint64(1);
        QTest::newRow("space is not a digit") << " 5.1" << qint64(0) << qint64(1);
    }
    void codeNumbers()
    {
        QFETCH(QString, code);
        QFETCH(qint64, major);
        QFETCH(qint64, minor);
        QCOMPARE(ReportPackage::codeNumbers(code), std::make_pair(major, minor));
    }

    void plansKeepingCodesFollowTheCodes()
    {
        Claim a = claim(std::nullopt, hongKong(2024, 3, 1), "1",
                        {attachment("Receipt", "a.pdf", 3 * MB)});
        Claim b = claim(std::nullopt, hongKong(2024, 3, 2), "2",
                        {attachment("Receipt", "b.pdf", 3 * MB)});
        Claim c = claim(QStringLiteral("Travel"));
        Claim gone = claim(QStringLiteral("Travel"));
        // Stored order is scrambled and one entry names a claim that is no longer passed in.
        const QList<ReportEntry> stored{{c.id, "2.1", "Travel"},
                                        {b.id, "1.10", "AI tools"},
                                        {gone.id, "2.2", "Travel"},
                                        {a.id, "1.9", "AI tools"}};
        const auto result = plansKeepingCodes({a, b, c}, stored, budgetName);
        QVERIFY(result.hasValue());
        // 1.9 before 1.10; the vanished claim is left out; the split leaves
        // section 1 in both packages.
        QCOMPARE(result->size(), 2);
        QCOMPARE(codes(result->mid(0, 1)), QStringList{"1.9"});
        QCOMPARE(codes(result->mid(1, 1)), QStringList({"1.10", "2.1"}));
        // The section number comes from the code, so package 2 continues section 1 instead of
        // renumbering.
        QCOMPARE(result->at(1).sections[0].number, qint64(1));
        QCOMPARE(result->at(1).name, QStringLiteral("Attachment-2.zip"));
    }

    void storedCodesThatAreNotNumbersRefuseTheExport_data()
    {
        // A stored code must be exactly two runs of ASCII digits joined by one dot; anything else,
        // including signs and full-width digits, refuses the whole export.
        QTest::addColumn<QString>("code");
        QTest::newRow("climbs out") << "../../x";
        QTest::newRow("folder inside") << "1.1/../..";
        QTest::newRow("no minor") << "1";
        QTest::newRow("letters") << "a.1";
        QTest::newRow("three numbers") << "1.1.1";
        QTest::newRow("sign") << "-1.1";
        QTest::newRow("wide digits") << "１.1";
    }
    void storedCodesThatAreNotNumbersRefuseTheExport()
    {
        QFETCH(QString, code);
        const Claim c =
            claim(std::nullopt, hongKong(2024, 3, 1), "1", {attachment("Receipt", "a.pdf", 10)});
        const auto result = plansKeepingCodes({c}, {{c.id, code, "AI tools"}}, budgetName);
        QVERIFY(!result.hasValue());
        // The error message quotes the refused code.
        QVERIFY(result.error().message.contains(code));
    }

    void storedCodesUsedTwiceRefuseTheExport()
    {
        const Claim a =
            claim(std::nullopt, hongKong(2024, 3, 1), "1", {attachment("Receipt", "a.pdf", 10)});
        const Claim b =
            claim(std::nullopt, hongKong(2024, 3, 2), "2", {attachment("Receipt", "b.pdf", 10)});
        // Two claims storing the same code refuse the export; the message quotes the repeated
        // code.
        const auto result = plansKeepingCodes(
            {a, b}, {{a.id, "1.1", "AI tools"}, {b.id, "1.1", "AI tools"}}, budgetName);
        QVERIFY(!result.hasValue());
        QCOMPARE(result.error().message,
                 QStringLiteral("上报记录中的编号“1.1”重复，无法导出报销包。"));
    }

    void summaryIsByteExact()
    {
        // 20:00 UTC on 4 March is 04:00 on 5 March in Hong Kong, so the row must show 2024-03-05.
        Claim c =
            claim(std::nullopt,
                  Date::fromDateTime(QDateTime(QDate(2024, 3, 4), QTime(20, 0), QTimeZone::utc())),
                  "12.5", {attachment("Other", "scan.PNG", 5), attachment("Receipt", "r.pdf", 5)});
        c.title = QStringLiteral("=SUM(A1) \"x\"");
        c.payee.firstName = QStringLiteral("Mary Ann");
        c.currency = QStringLiteral("USD");
        c.rate = dec("7.8");
        const QList<Plan> result = plans({c}, budgetName);
        // The bytes start with the UTF-8 byte order mark, every cell is quoted, rows end in CRLF
        // and the total row has no line end. The title gets an apostrophe and doubled quotes, 12.5
        // USD at 7.8 is 97.50 HKD, files are joined by "; ", and the single supporting document
        // has no number suffix.
        const QByteArray expected =
            "\xEF\xBB\xBF"
            "\"No.\",\"Category\",\"Budget\",\"Description\",\"Claimant\",\"Student/Staff No.\","
            "\"Document Date\",\"Payment Method\",\"Currency\",\"Amount\",\"Exchange Rate\","
            "\"Amount (HKD)\",\"Files\",\"Ref No.\"\r\n"
            "\"1.1\",\"AI tools\",\"\xE9\xA2\x84\xE7\xAE\x97 A\",\"'=SUM(A1) \"\"x\"\"\","
            "\"Mary Ann Chan\",\"1234567890\",\"2024-03-05\",\"Credit Card\",\"USD\",\"12.5\","
            "\"7.8\",\"97.50\",\"1.1_Receipt.pdf; 1.1_Supporting-Document.png\",\"\"\r\n"
            "\"Total\",\"\",\"\",\"1 "
            "claim\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"97.50\",\"\",\"\"";
        // The date is Hong Kong's whatever the machine's zone.
        const QByteArray savedZone = qgetenv("TZ");
        // Zones behind, at and ahead of UTC; tzset makes the C library reread TZ before each
        // check.
        for (const char *zone : {"America/Los_Angeles", "UTC", "Asia/Hong_Kong"}) {
            qputenv("TZ", zone);
            tzset();
            QCOMPARE(summaryCSV(result[0].items, budgetName), expected);
        }
        // Puts back the zone read before the loop so later tests see the same environment.
        qputenv("TZ", savedZone);
        tzset();
    }

    void summaryOfNoItems()
    {
        // Even with no items the total row shows 0 claims and 0.00.
        const QByteArray csv = summaryCSV({}, budgetName);
        QVERIFY(csv.endsWith("\r\n\"Total\",\"\",\"\",\"0 claims\",\"\",\"\",\"\",\"\",\"\",\"\","
                             "\"\",\"0.00\",\"\",\"\""));
        // A single CRLF means the output holds just the header and the total row.
        QCOMPARE(csv.count("\r\n"), 1);
    }

    void summaryCellsAreGuardedAndQuoted_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<bool>("giftCard");
        QTest::addColumn<QByteArray>("cells");
        // A cell starting with +, -, @ or = gets a leading apostrophe, even after leading spaces,
        // and so do negative amounts and their HKD total. A line break stays inside the quotes
        // without one.
        QTest::newRow("spaces before a plus")
            << QStringLiteral("  +1") << QStringLiteral("5") << false
            << QByteArray("\"'  +1\",\"Mary Chan\",\"1234567890\",\"2024-03-05\",\"Credit Card\","
                          "\"HKD\",\"5\",\"1\",\"5.00\"");
        // With paidWithAppleGiftCard set, the payment method reads Apple Gift Card instead of
        // Credit Card.
        QTest::newRow("negative amount and at sign")
            << QStringLiteral("@home") << QStringLiteral("-3") << true
            << QByteArray("\"'@home\",\"Mary Chan\",\"1234567890\",\"2024-03-05\","
                          "\"Apple Gift Card\",\"HKD\",\"'-3\",\"1\",\"'-3.00\"");
        QTest::newRow("line break stays inside the quotes")
            << QStringLiteral("a\r\nb") << QStringLiteral("1500") << false
            << QByteArray("\"a\r\nb\",\"Mary Chan\",\"1234567890\",\"2024-03-05\","
                          "\"Credit Card\",\"HKD\",\"1500\",\"1\",\"1500.00\"");
    }
    void summaryCellsAreGuardedAndQuoted()
    {
        QFETCH(QString, title);
        QFETCH(QString, amount);
        QFETCH(bool, giftCard);
        QFETCH(QByteArray, cells);
        Claim c =
            claim(QStringLiteral("Travel"), hongKong(2024, 3, 5), amount.toLatin1().constData());
        c.title = title;
        c.paidWithAppleGiftCard = giftCard;
        c.refNo = QStringLiteral("=1");
        // The item is built directly with code 1.1 and no files, so the Files cell is empty. The
        // refNo "=1" must come out as '=1 in the last cell.
        const Item item{c, QStringLiteral("1.1"), {}};
        const QByteArray line = SummaryLines::item(item, budgetName);
        QCOMPARE(line,
                 "\"1.1\",\"Travel\",\"\xE9\xA2\x84\xE7\xAE\x97 A\"," + cells + ",\"\",\"'=1\"");
    }
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestReportPackage)
#include "tst_ReportPackage.moc"

/*
 * Writes the summary.csv of a package. Every cell is quoted and guarded against formula
 * evaluation, and each line is encoded on its own so the planner can size lines one at a time.
 * summaryCSV joins the header, one line per item and a total line. Dates are written as Hong Kong
 * calendar days.
 */
#include "model/PeopleRules.h"
#include "packaging/ReportPackage.h"
#include "store/WorkspaceStore.h"

#include "model/Formatters.h"

namespace ReportPackage {

namespace {

// Spreadsheets run a cell that begins with one of these as a formula.
bool looksLikeFormula(const QString &cell)
{
    // Leading spaces are ignored, so " =1" is still treated as a formula; the apostrophe is then
    // put before the untrimmed cell.
    const QString trimmed = cell.trimmed();
    if (trimmed.isEmpty())
        return false;
    const QChar first = trimmed.front();
    return first == QLatin1Char('=') || first == QLatin1Char('+') || first == QLatin1Char('-') ||
           first == QLatin1Char('@');
}

QString encodedCell(const QString &cell)
{
    QString text = looksLikeFormula(cell) ? QLatin1Char('\'') + cell : cell;
    // Quotes are doubled after the prefix is added, so =A1 "x" is written as "'=A1 ""x""".
    text.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

QByteArray encodedLine(const QStringList &cells)
{
    QStringList encoded;
    encoded.reserve(cells.size());
    for (const QString &cell : cells)
        encoded.append(encodedCell(cell));
    return encoded.join(QLatin1Char(',')).toUtf8();
}

QString dayKey(const Date &date)
{
    const QDate day = hongKongDay(date);
    // Zero-padded so every date has the same width, e.g. 2024-03-05.
    return QString::asprintf("%04d-%02d-%02d", day.year(), day.month(), day.day());
}

} // namespace

namespace SummaryLines {

QByteArray header()
{
    return encodedLine({QStringLiteral("No."), QStringLiteral("Category"), QStringLiteral("Budget"),
                        QStringLiteral("Description"), QStringLiteral("Claimant"),
                        QStringLiteral("Student/Staff No."), QStringLiteral("Document Date"),
                        QStringLiteral("Payment Method"), QStringLiteral("Currency"),
                        QStringLiteral("Amount"), QStringLiteral("Exchange Rate"),
                        QStringLiteral("Amount (HKD)"), QStringLiteral("Files"),
                        QStringLiteral("Ref No.")});
}

QByteArray item(const Item &item, const BudgetNameLookup &budgetName)
{
    const Claim &claim = item.claim;
    QStringList fileNames;
    fileNames.reserve(item.files.size());
    for (const File &file : item.files)
        fileNames.append(file.name);
    // The cells follow the header's 14 columns in order. Amount and Exchange Rate are written as
    // stored; only Amount (HKD) goes through amountText. A missing Ref No. leaves an empty quoted
    // cell.
    return encodedLine({
        item.code,
        resolvedCategory(claim),
        budgetName(claim.budgetID),
        claim.title,
        fullName(claim.payee),
        claim.payee.studentNumber,
        dayKey(claim.documentDate),
        claim.paidWithAppleGiftCard ? QStringLiteral("Apple Gift Card")
                                    : QStringLiteral("Credit Card"),
        claim.currency,
        claim.amount.toString(),
        claim.rate.toString(),
        amountText(hkdAmount(claim.amount, claim.rate)),
        fileNames.join(QStringLiteral("; ")),
        claim.refNo.value_or(QString()),
    });
}

QByteArray total(qsizetype itemCount, const Decimal &hkdTotal)
{
    // Fourteen empty cells keep the total line as wide as the header. Only No., Description and
    // Amount (HKD) are filled (indexes 0, 3 and 11), giving e.g. "1 claim" or "2 claims".
    QStringList cells(14);
    cells[0] = QStringLiteral("Total");
    cells[3] = QString::number(itemCount) +
               (itemCount == 1 ? QStringLiteral(" claim") : QStringLiteral(" claims"));
    cells[11] = amountText(hkdTotal);
    return encodedLine(cells);
}

} // namespace SummaryLines

QByteArray summaryCSV(const QList<Item> &items, const BudgetNameLookup &budgetName)
{
    const QByteArray lineBreak = QByteArrayLiteral("\r\n");
    // The UTF-8 byte-order mark: the three bytes counted by byteOrderMarkBytes.
    QByteArray csv = QByteArrayLiteral("\xEF\xBB\xBF");
    csv += SummaryLines::header();
    Decimal hkdTotal;
    for (const Item &item : items) {
        // A break goes before each line rather than after it, so none follows the total line. With
        // no items the file is the header and a "0 claims" total.
        csv += lineBreak;
        csv += SummaryLines::item(item, budgetName);
        hkdTotal += hkdAmount(item.claim.amount, item.claim.rate);
    }
    csv += lineBreak;
    csv += SummaryLines::total(items.size(), hkdTotal);
    return csv;
}

} // namespace ReportPackage

namespace ReportPackage {

BudgetNameLookup reportBudgetNames(const WorkspaceStore &store)
{
    // The lambda holds a reference to the store, so the lookup may only be called while the store
    // is alive.
    return [&store](const QUuid &budgetID) {
        return store.reportBudgetName(budgetID);
    };
}

QByteArray archiveSummaryCSV(const QList<Item> &items, const WorkspaceStore &store)
{
    return summaryCSV(items, reportBudgetNames(store));
}

} // namespace ReportPackage

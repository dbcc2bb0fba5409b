#pragma once

#include "model/ClaimRules.h"

#include "model/BatchReport.h"
#include "model/Claim.h"
#include "model/Decimal.h"
#include "model/Expected.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUuid>

#include <functional>
#include <utility>

// Plans the report packages of a batch: orders the claims, groups them into
// numbered category sections, gives each claim its report code ("3.1"),
// names every folder and file, and splits the claims into stored ZIP
// archives of at most maxPackageBytes each. Sizes come from the attachments'
// recorded byte counts, so nothing is downloaded to plan; a plan's byteCount
// is the exact length of the archive that ReportPackage's assembly writes.
//
// Pure functions over values, callable from any thread.
class WorkspaceStore;

namespace ReportPackage {

inline constexpr qint64 maxPackageBytes = 5 * 1024 * 1024;

struct File {
    ClaimAttachment attachment;
    // The item folder while an item is built; the full entry path inside the
    // archive once the plan is assembled.
    QString path;
    QString name;
};

struct Item {
    Claim claim;
    QString code;
    QList<File> files;
};

struct Section {
    qint64 number = 0;
    QString category;
    QString folder;
    QList<Item> items;
};

struct Plan {
    QString name; // "Attachment-<n>.zip"
    QList<Section> sections;
    QList<Item> items; // every section's items, section by section
    qint64 byteCount = 0;
};

// The text of the summary's "Budget" column for a budget id.
using BudgetNameLookup = std::function<QString(const QUuid &)>;

// Why stored report codes cannot be used for an export.
struct PlanError {
    QString message;
};

// A first export: sections numbered from 1.
[[nodiscard]] QList<Plan> plans(const QList<Claim> &claims, const BudgetNameLookup &budgetName);
// The entries of a new export after a return: codes of claims still chosen
// are kept, new claims get codes that were never used before.
[[nodiscard]] QList<ReportEntry> entriesKeepingCodes(const QList<Claim> &chosen,
                                                     const QList<ReportEntry> &previous);
// Plans with the entries' codes unchanged. Entries whose claim is gone are
// left out. Codes come from stored records and become folder and file
// names, so anything but "<digits>.<digits>" refuses the export.
[[nodiscard]] Expected<QList<Plan>, PlanError>
plansKeepingCodes(const QList<Claim> &claims, const QList<ReportEntry> &entries,
                  const BudgetNameLookup &budgetName);
// Every item of every plan as the record the batch keeps of the export.
[[nodiscard]] QList<ReportEntry> entries(const QList<Plan> &plans);

// "AI tools" first, then categories in natural, case-insensitive order, then
// document date, then id text.
[[nodiscard]] bool claimOrder(const Claim &a, const Claim &b);
// Stable sort by claimOrder.
[[nodiscard]] QList<Claim> sortedClaims(QList<Claim> claims);
// 0 Receipt, 1 Credit Card Statement, 2 Exchange Rate Evidence, 3 Other,
// 4 anything else.
[[nodiscard]] int attachmentCategoryRank(const QString &category);
// Two fraction digits, no grouping: "0.50", "1234.00".
[[nodiscard]] QString amountText(const Decimal &value);
// The label's words joined by "-", without characters that folder names
// cannot hold; "Untitled" when nothing is left.
[[nodiscard]] QString sanitizedFolderName(const QString &label);
// The lower-cased extension of a file name, [a-z0-9] only, at most 10
// characters; empty when there is none.
[[nodiscard]] QString fileExtension(const QString &name);
// The item's files, their paths set to the item folder.
[[nodiscard]] QList<File> itemFiles(const Claim &claim, const QString &code);
// Sections of claims already in claim order, numbered from startNumber.
[[nodiscard]] Plan makeSections(const QList<Claim> &orderedClaims, qint64 startNumber,
                                const BudgetNameLookup &budgetName);
// Sections of (claim, entry) pairs sorted by code, numbered by the codes.
[[nodiscard]] Plan makeSectionsKeepingCodes(const QList<std::pair<Claim, ReportEntry>> &pairs,
                                            const BudgetNameLookup &budgetName);
// Folder names, full paths, items and byteCount of a plan's sections.
[[nodiscard]] Plan makePlan(QList<Section> sections, const BudgetNameLookup &budgetName);
[[nodiscard]] QList<Plan> splitIntoPlans(const QList<Claim> &claims,
                                         const BudgetNameLookup &budgetName);
// The two numbers of a code ("3.2" -> 3, 2); a missing or unreadable number
// counts as 0.
[[nodiscard]] std::pair<qint64, qint64> codeNumbers(const QString &code);
// True for "<digits>.<digits>" in ASCII.
[[nodiscard]] bool isWellFormedCode(const QString &code);

// The "summary.csv" of a package's items: UTF-8 with a byte-order mark,
// every cell quoted, lines joined by CR LF with none after the last.
[[nodiscard]] QByteArray summaryCSV(const QList<Item> &items, const BudgetNameLookup &budgetName);
// summaryCSV with budgets named as the store reports them.
[[nodiscard]] QByteArray archiveSummaryCSV(const QList<Item> &items, const WorkspaceStore &store);
// The store's report-name lookup, for the planner.
[[nodiscard]] BudgetNameLookup reportBudgetNames(const WorkspaceStore &store);

// The summary's lines, each encoded without its line break. The size
// estimate adds them up one claim at a time; summaryCSV joins them.
namespace SummaryLines {
inline constexpr qsizetype byteOrderMarkBytes = 3;
inline constexpr qsizetype lineBreakBytes = 2;
[[nodiscard]] QByteArray header();
[[nodiscard]] QByteArray item(const Item &item, const BudgetNameLookup &budgetName);
[[nodiscard]] QByteArray total(qsizetype itemCount, const Decimal &hkdTotal);
} // namespace SummaryLines

} // namespace ReportPackage

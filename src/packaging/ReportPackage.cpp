/*
 * Turns claims into export plans: each plan is one zip archive of numbered sections, each section
 * a run of claims with one category, and each claim an item with a "major.minor" code and
 * attachment files named from that code. Fresh plans sort the claims first: the default category
 * leads, then collated category, document date and id text. Fresh plans then place each claim
 * after the one before it. Plans that keep codes reuse stored report entries ordered by code. In
 * both cases `split` uses `PackageSizer`'s running size estimate to close a package before a claim
 * would pass `maxPackageBytes`. `makePlan` then turns each item-folder path into a full path and
 * computes the exact byte count. `entriesKeepingCodes` adds codes for newly chosen claims after
 * the largest numbers already given out, and `entries` reads codes back out of finished plans.
 */
#include "packaging/ReportPackage.h"

#include "model/Formatters.h"
#include "model/Json.h"

#include <QCollator>
#include <QHash>
#include <QLocale>
#include <QSet>

#include <limits>
#include <numeric>

namespace ReportPackage {

namespace {

// Bytes of one stored entry beyond its name and data: the local header (30)
// and the central directory header (46).
constexpr qint64 entryOverhead = 76;
// "summary.csv" (76 + 2 × 11) and the 22-byte end record.
constexpr qint64 fixedArchiveBytes = 120;

const QCollator &categoryCollator()
{
    // Natural and case-insensitive, as a file browser sorts. One per thread:
    // a collator is not safe to share between threads.
    thread_local const QCollator collator = [] {
        // The collator is built on a thread's first call and reused for every later comparison on
        // that thread.
        QCollator c(QLocale(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China));
        c.setNumericMode(true);
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return collator;
}

// Sorting builds one key per claim up front, so that the category, the collator input and the id
// text are not recomputed on every comparison.
struct OrderKey {
    QString category;
    Date documentDate;
    QString idText;
};

OrderKey orderKey(const Claim &claim)
{
    return {resolvedCategory(claim), claim.documentDate, Json::uuidText(claim.id)};
}

// The default category always sorts first. When the collator returns 0 for two labels that differ
// only in case, the inequality check still holds, so both directions return false and the claims
// tie without reaching the date. For example, "Taxi" and "taxi" tie, while two "Taxi" claims fall
// through to the date and then the id text.
bool keyOrder(const OrderKey &a, const OrderKey &b)
{
    const QString ai = defaultClaimCategory();
    const bool aIsDefault = a.category == ai;
    const bool bIsDefault = b.category == ai;
    if (aIsDefault != bIsDefault)
        return aIsDefault;
    if (a.category != b.category)
        return categoryCollator().compare(a.category, b.category) < 0;
    if (a.documentDate != b.documentDate)
        return a.documentDate < b.documentDate;
    return a.idText < b.idText;
}

// A bottom-up merge sort of positions. The claim order treats labels that
// differ only in case as tied while ordering equal labels by date, so it is
// not a strict weak ordering; a merge sort stays well-defined and stable
// with any comparison.
template <typename Less> QList<qsizetype> stableOrder(qsizetype count, Less less)
{
    // This begins from the identity order. Each pass merges neighbouring runs of `width` into runs
    // of twice that width. For example, a count of 5 takes passes of widths 1, 2 and 4. A count of
    // 0 or 1 returns the identity unchanged.
    QList<qsizetype> order(count);
    std::iota(order.begin(), order.end(), qsizetype(0));
    QList<qsizetype> merged(count);
    for (qsizetype width = 1; width < count; width *= 2) {
        for (qsizetype low = 0; low < count; low += 2 * width) {
            const qsizetype middle = std::min(low + width, count);
            const qsizetype high = std::min(low + 2 * width, count);
            qsizetype left = low;
            qsizetype right = middle;
            qsizetype out = low;
            while (left < middle && right < high)
                merged[out++] = less(order[right], order[left]) ? order[right++] : order[left++];
            while (left < middle)
                merged[out++] = order[left++];
            while (right < high)
                merged[out++] = order[right++];
        }
        // After the swap, the next pass reads the merged runs. Every slot of `merged` is rewritten
        // in each pass, so whatever it held before does not matter.
        std::swap(order, merged);
    }
    return order;
}

// The three known categories get hyphenated labels. "Other" and every unknown category share
// "Supporting-Document".
QString attachmentLabel(const QString &category)
{
    if (category == QLatin1String("Receipt"))
        return QStringLiteral("Receipt");
    if (category == QLatin1String("Credit Card Statement"))
        return QStringLiteral("Credit-Card-Statement");
    if (category == QLatin1String("Exchange Rate Evidence"))
        return QStringLiteral("Exchange-Rate-Evidence");
    return QStringLiteral("Supporting-Document");
}

// Uses the stored `byteCount` when it is set, and otherwise the length of the attachment's data.
qint64 recordedSize(const ClaimAttachment &attachment)
{
    return attachment.byteCount ? qint64(*attachment.byteCount) : qint64(attachment.data.size());
}

// Archive sizes count encoded bytes, so each CJK character in a category label counts as three
// bytes in UTF-8.
qint64 utf8Length(const QString &text)
{
    return text.toUtf8().size();
}

// For example, section 2, category "Meals & Taxi" and a total of 123.4 give
// "2_Meals-&-Taxi_HKD123.40". The "&" is kept because it is not a separator.
QString sectionFolder(const Section &section, const Decimal &total)
{
    return QString::number(section.number) + QLatin1Char('_') +
           sanitizedFolderName(section.category) + QStringLiteral("_HKD") + amountText(total);
}

// Stays at the qint64 maximum instead of wrapping to a negative code number.
qint64 saturatingNext(qint64 value)
{
    return value == std::numeric_limits<qint64>::max() ? value : value + 1;
}

// Where the next item of a package goes.
struct Placement {
    // `newSection` says that this item opens a section. `number` is that section's major number,
    // and `code` is the item's full "major.minor" code.
    bool newSection = false;
    qint64 number = 0;
    QString category;
    QString code;
};

// The size of a package's archive, kept up to date one item at a time so
// that testing each claim against the limit costs the same however many
// claims the package already holds. Only the last section can still grow,
// and only its folder name (which carries its total) changes when it does.
class PackageSizer {
public:
    // Worked out once per claim and then shared by `sizeWith` and `add`. The section folder is
    // left out of `fileBytes` because its name carries the section total, which changes as items
    // join.
    struct Measure {
        qint64 summaryLineBytes = 0;
        qint64 fileBytes = 0; // everything but the section folder in each path
        qint64 fileCount = 0;
        Decimal hkd;
    };

    // Only a reference to the lookup is kept, so the lookup must outlive the sizer.
    explicit PackageSizer(const BudgetNameLookup &budgetName)
        : m_budgetName(budgetName)
    {
        reset();
    }

    void reset()
    {
        // A new package starts with the byte order mark and the header. The total line is not part
        // of this figure because it changes with every item.
        m_summaryBytes = SummaryLines::byteOrderMarkBytes + SummaryLines::header().size();
        m_itemCount = 0;
        m_hkdTotal = Decimal();
        m_fileBytes = 0;
        m_earlierFolderBytes = 0;
        m_last = {};
    }

    // Each path is stored twice, once in the local header and once in the central directory, hence
    // the factor of 2. The two 1s are the slashes. For example, item folder "1.1_HKD10.00" (12
    // bytes) and name "1.1_Receipt.pdf" (15 bytes) give 76 + 2 × 29 = 134 bytes plus the data.
    [[nodiscard]] Measure measure(const Item &item) const
    {
        Measure m;
        m.summaryLineBytes = SummaryLines::item(item, m_budgetName).size();
        for (const File &file : item.files) {
            // section folder + "/" + item folder + "/" + name
            m.fileBytes += entryOverhead +
                           2 * (1 + utf8Length(file.path) + 1 + utf8Length(file.name)) +
                           recordedSize(file.attachment);
        }
        m.fileCount = item.files.size();
        m.hkd = hkdAmount(item.claim.amount, item.claim.rate);
        return m;
    }

    // Works on copies so that testing a claim leaves the sizer unchanged. The arithmetic must stay
    // step for step the same as `add`, or an accepted claim would be recorded at a different size
    // from the one that was tested.
    [[nodiscard]] qint64 sizeWith(const Measure &m, const Placement &place) const
    {
        qint64 earlier = m_earlierFolderBytes;
        LastSection last = m_last;
        // A new section means the current last section can no longer grow, so its folder cost
        // becomes fixed among the earlier folders.
        if (place.newSection) {
            earlier += folderBytes(last);
            last = {folderBaseBytes(place), Decimal(), 0};
        }
        last.total += m.hkd;
        last.fileCount += m.fileCount;
        // The summary is the item lines so far, a break and the new line, then a break and a total
        // line rebuilt with the new item count and HKD total.
        return m_summaryBytes + SummaryLines::lineBreakBytes + m.summaryLineBytes +
               SummaryLines::lineBreakBytes +
               SummaryLines::total(m_itemCount + 1, m_hkdTotal + m.hkd).size() + m_fileBytes +
               m.fileBytes + earlier + folderBytes(last) + fixedArchiveBytes;
    }

    // Callers pass the same Measure and Placement they just tested with `sizeWith`.
    void add(const Measure &m, const Placement &place)
    {
        if (place.newSection) {
            m_earlierFolderBytes += folderBytes(m_last);
            m_last = {folderBaseBytes(place), Decimal(), 0};
        }
        m_last.total += m.hkd;
        m_last.fileCount += m.fileCount;
        m_summaryBytes += SummaryLines::lineBreakBytes + m.summaryLineBytes;
        ++m_itemCount;
        m_hkdTotal += m.hkd;
        m_fileBytes += m.fileBytes;
    }

private:
    struct LastSection {
        qint64 baseBytes = 0; // the folder name without its amount
        Decimal total;
        qint64 fileCount = 0;
    };

    // For example, number 3 and category "Travel" give "3_Travel_HKD", which is 12 bytes. The
    // amount is added later, once the total is known.
    static qint64 folderBaseBytes(const Placement &place)
    {
        return utf8Length(QString::number(place.number) + QLatin1Char('_') +
                          sanitizedFolderName(place.category) + QStringLiteral("_HKD"));
    }

    // A section with no files costs nothing. This covers the empty `m_last` after `reset`.
    // Otherwise every file carries the full folder name twice. For example, 3 files with a 12-byte
    // base and "1234.50" give 2 × 3 × 19 = 114 bytes.
    static qint64 folderBytes(const LastSection &section)
    {
        if (section.fileCount == 0)
            return 0;
        return 2 * section.fileCount * (section.baseBytes + utf8Length(amountText(section.total)));
    }

    const BudgetNameLookup &m_budgetName;
    // This holds the byte order mark, the header, and every item line with its line break, but not
    // the total line.
    qint64 m_summaryBytes = 0;
    qsizetype m_itemCount = 0;
    Decimal m_hkdTotal;
    qint64 m_fileBytes = 0;
    // Folder bytes of sections that are already closed, whose totals can no longer change.
    qint64 m_earlierFolderBytes = 0;
    LastSection m_last;
};

// These overloads let `split` read a claim from either a plain claim or a claim-entry pair.
const Claim &claimOf(const Claim &claim)
{
    return claim;
}

const Claim &claimOf(const std::pair<Claim, ReportEntry> &pair)
{
    return pair.first;
}

// Fills packages in order, closing one whenever the next claim would take
// it past the size limit. `place` says where a claim goes given the
// sections the open package already has.
template <typename Source, typename Place>
QList<Plan> split(const QList<Source> &sources, const BudgetNameLookup &budgetName, Place place)
{
    // `startNumber` carries section numbering across packages. If package 1 used sections 1 to 3,
    // package 2 opens at 4. `keptPlacement` ignores it.
    QList<Plan> result;
    QList<Section> sections;
    PackageSizer sizer(budgetName);
    qint64 startNumber = 1;

    // Packages are named by position, as Attachment-1.zip, Attachment-2.zip and so on. The sizer
    // and the section list start empty for the next package.
    auto close = [&] {
        Plan plan = makePlan(sections, budgetName);
        plan.name = QStringLiteral("Attachment-") + QString::number(result.size() + 1) +
                    QStringLiteral(".zip");
        startNumber += sections.size();
        result.append(std::move(plan));
        sections.clear();
        sizer.reset();
    };

    for (const Source &source : sources) {
        Placement where = place(source, sections, startNumber);
        Item item = {claimOf(source), where.code, itemFiles(claimOf(source), where.code)};
        PackageSizer::Measure measure = sizer.measure(item);
        // The first claim of a package is always accepted, so a claim larger than the limit still
        // goes out alone in its own package rather than being dropped.
        if (!sections.isEmpty() && sizer.sizeWith(measure, where) > maxPackageBytes) {
            close();
            where = place(source, sections, startNumber);
            item = {claimOf(source), where.code, itemFiles(claimOf(source), where.code)};
            measure = sizer.measure(item);
        }
        sizer.add(measure, where);
        // Both placement functions report a new section whenever `sections` is empty, so
        // `sections.last()` below always exists.
        if (where.newSection)
            sections.append({where.number, where.category, QString(), {}});
        sections.last().items.append(std::move(item));
    }
    if (!sections.isEmpty())
        close();
    return result;
}

// Consecutive claims of one category share a section. For example, with `startNumber` 4 and
// sections 4 and 5 open, a new category becomes "6.1". Another claim for section 5, which already
// has 3 items, becomes "5.4".
Placement freshPlacement(const Claim &claim, const QList<Section> &sections, qint64 startNumber)
{
    Placement where;
    where.category = resolvedCategory(claim);
    where.newSection = sections.isEmpty() || sections.last().category != where.category;
    where.number = where.newSection ? startNumber + sections.size() : sections.last().number;
    const qsizetype position = where.newSection ? 1 : sections.last().items.size() + 1;
    where.code = QString::number(where.number) + QLatin1Char('.') + QString::number(position);
    return where;
}

// The section comes from the major of the stored code. The category is taken from the entry that
// opens the section, so later entries with that major keep the first entry's category.
Placement keptPlacement(const std::pair<Claim, ReportEntry> &pair, const QList<Section> &sections,
                        qint64)
{
    Placement where;
    where.number = codeNumbers(pair.second.code).first;
    where.newSection = sections.isEmpty() || sections.last().number != where.number;
    where.category = where.newSection ? pair.second.category : sections.last().category;
    where.code = pair.second.code;
    return where;
}

QList<std::pair<Claim, ReportEntry>> sortedByCode(const QList<Claim> &claims,
                                                  const QList<ReportEntry> &entries)
{
    // Inserting from the back overwrites each id with its earlier index, so only the first claim
    // with a given id is paired.
    QHash<QUuid, qsizetype> firstClaim;
    for (qsizetype i = claims.size() - 1; i >= 0; --i)
        firstClaim.insert(claims.at(i).id, i);
    QList<std::pair<Claim, ReportEntry>> pairs;
    QList<std::pair<qint64, qint64>> numbers;
    for (const ReportEntry &entry : entries) {
        const auto found = firstClaim.constFind(entry.claimID);
        if (found == firstClaim.constEnd())
            continue;
        // Entries whose claim id is not among the claims are skipped.
        pairs.append({claims.at(*found), entry});
        numbers.append(codeNumbers(entry.code));
    }
    // Codes compare as numbers, so "10.1" sorts after "9.2". Entries with equal numbers keep their
    // entry order.
    const QList<qsizetype> order = stableOrder(
        pairs.size(), [&](qsizetype a, qsizetype b) { return numbers.at(a) < numbers.at(b); });
    QList<std::pair<Claim, ReportEntry>> sorted;
    sorted.reserve(pairs.size());
    for (const qsizetype index : order)
        sorted.append(pairs.at(index));
    return sorted;
}

} // namespace

// Gives the same order as `sortedClaims`, but rebuilds both keys on every call.
bool claimOrder(const Claim &a, const Claim &b)
{
    return keyOrder(orderKey(a), orderKey(b));
}

// The claims are taken by value so that they can be moved into the result instead of copied.
QList<Claim> sortedClaims(QList<Claim> claims)
{
    QList<OrderKey> keys;
    keys.reserve(claims.size());
    for (const Claim &claim : claims)
        keys.append(orderKey(claim));
    const QList<qsizetype> order = stableOrder(
        claims.size(), [&](qsizetype a, qsizetype b) { return keyOrder(keys[a], keys[b]); });
    QList<Claim> sorted;
    sorted.reserve(claims.size());
    for (const qsizetype index : order)
        sorted.append(std::move(claims[index]));
    return sorted;
}

// Sets the file order inside an item. "Other" comes after the three evidence kinds, and unknown
// categories come last.
int attachmentCategoryRank(const QString &category)
{
    if (category == QLatin1String("Receipt"))
        return 0;
    if (category == QLatin1String("Credit Card Statement"))
        return 1;
    if (category == QLatin1String("Exchange Rate Evidence"))
        return 2;
    if (category == QLatin1String("Other"))
        return 3;
    return 4;
}

QString amountText(const Decimal &value)
{
    if (value.isNaN())
        return value.toString();
    // A NaN amount is written in Decimal's own text form. Any other amount always has two decimal
    // places.
    return value.toFixedString(2, Decimal::RoundingMode::Plain);
}

// Each run of whitespace or path-separator characters becomes one hyphen, and runs at either end
// are dropped. For example, " a / b " gives "a-b". A label with nothing left gives "Untitled".
QString sanitizedFolderName(const QString &label)
{
    static const QString separators = QStringLiteral("/\\:*?\"<>|");
    QStringList pieces;
    QString piece;
    for (const QChar c : label) {
        if (c.isSpace() || separators.contains(c)) {
            if (!piece.isEmpty())
                pieces.append(std::exchange(piece, QString()));
        } else {
            piece.append(c);
        }
    }
    if (!piece.isEmpty())
        pieces.append(piece);
    return pieces.isEmpty() ? QStringLiteral("Untitled") : pieces.join(QLatin1Char('-'));
}

// Only the text after the last dot counts. It is lower-cased, stripped to ASCII letters and
// digits, and cut at 10 characters. For example, "scan.P D F" gives "pdf", "x.tar.gz" gives "gz",
// and "report." gives an empty extension, so no dot is added.
QString fileExtension(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return {};
    // Names come from other people's clients: keep only what a plain
    // extension holds, so the name can never reach another folder.
    QString extension;
    for (const QChar c : name.mid(dot + 1).toLower()) {
        if ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
            (c >= QLatin1Char('0') && c <= QLatin1Char('9')))
            extension.append(c);
        if (extension.size() == 10)
            break;
    }
    return extension;
}

QList<File> itemFiles(const Claim &claim, const QString &code)
{
    // `path` holds only the item folder here. `makePlan` later puts the section folder in front
    // and the file name after it.
    const QString folder =
        code + QStringLiteral("_HKD") + amountText(hkdAmount(claim.amount, claim.rate));

    QList<ClaimAttachment> ordered = claim.attachments;
    // The sort is stable, so attachments of one category keep their claim order.
    std::stable_sort(
        ordered.begin(), ordered.end(), [](const ClaimAttachment &a, const ClaimAttachment &b) {
            return attachmentCategoryRank(a.category) < attachmentCategoryRank(b.category);
        });

    // Numbered by the label written into the name, so that "Other" and an
    // unknown category, which share a label, never share a name.
    QHash<QString, int> labelCount;
    for (const ClaimAttachment &attachment : ordered)
        ++labelCount[attachmentLabel(attachment.category)];

    QList<File> files;
    files.reserve(ordered.size());
    QHash<QString, int> labelSeen;
    for (const ClaimAttachment &attachment : ordered) {
        const QString label = attachmentLabel(attachment.category);
        // A number is added only when a label repeats. Two receipts give "1.2_Receipt_1.jpg" and
        // "1.2_Receipt_2.png", while a single receipt gives "1.2_Receipt.jpg".
        QString name = code + QLatin1Char('_') + label;
        if (labelCount.value(label) > 1)
            name += QLatin1Char('_') + QString::number(++labelSeen[label]);
        const QString extension = fileExtension(attachment.name);
        if (!extension.isEmpty())
            name += QLatin1Char('.') + extension;
        files.append({attachment, folder, name});
    }
    return files;
}

// Builds one plan with no size limit, numbering sections from `startNumber`. The claims should
// already be ordered, since only adjacent claims of one category share a section.
Plan makeSections(const QList<Claim> &orderedClaims, qint64 startNumber,
                  const BudgetNameLookup &budgetName)
{
    QList<Section> sections;
    for (const Claim &claim : orderedClaims) {
        const Placement where = freshPlacement(claim, sections, startNumber);
        if (where.newSection)
            sections.append({where.number, where.category, QString(), {}});
        sections.last().items.append({claim, where.code, itemFiles(claim, where.code)});
    }
    return makePlan(std::move(sections), budgetName);
}

// Unlike `split`, this finds the section by major anywhere in the list, so entries with the same
// major that are not next to each other still join one section. Sections appear in the order their
// majors are first seen.
Plan makeSectionsKeepingCodes(const QList<std::pair<Claim, ReportEntry>> &pairs,
                              const BudgetNameLookup &budgetName)
{
    QList<Section> sections;
    for (const auto &pair : pairs) {
        const qint64 major = codeNumbers(pair.second.code).first;
        auto section = std::find_if(sections.begin(), sections.end(),
                                    [&](const Section &s) { return s.number == major; });
        if (section == sections.end()) {
            sections.append({major, pair.second.category, QString(), {}});
            section = sections.end() - 1;
        }
        section->items.append(
            {pair.first, pair.second.code, itemFiles(pair.first, pair.second.code)});
    }
    return makePlan(std::move(sections), budgetName);
}

// Must receive items whose paths still hold only the item folder, since each path gets the section
// folder in front and the name after it. This exact count is what `PackageSizer` tracks one item
// at a time.
Plan makePlan(QList<Section> sections, const BudgetNameLookup &budgetName)
{
    Plan plan;
    qint64 fileBytes = 0;
    for (Section &section : sections) {
        Decimal total;
        for (const Item &item : section.items)
            total += hkdAmount(item.claim.amount, item.claim.rate);
        section.folder = sectionFolder(section, total);
        for (Item &item : section.items) {
            for (File &file : item.files) {
                file.path =
                    section.folder + QLatin1Char('/') + file.path + QLatin1Char('/') + file.name;
                fileBytes +=
                    entryOverhead + 2 * utf8Length(file.path) + recordedSize(file.attachment);
            }
            plan.items.append(item);
        }
    }
    plan.sections = std::move(sections);
    plan.byteCount = fileBytes + summaryCSV(plan.items, budgetName).size() + fixedArchiveBytes;
    return plan;
}

QList<Plan> splitIntoPlans(const QList<Claim> &claims, const BudgetNameLookup &budgetName)
{
    // Sorting must come first, because `freshPlacement` groups only adjacent claims.
    return split(sortedClaims(claims), budgetName, freshPlacement);
}

QList<Plan> plans(const QList<Claim> &claims, const BudgetNameLookup &budgetName)
{
    return splitIntoPlans(claims, budgetName);
}

// Previous entries of claims that are still chosen keep their codes and their order. Chosen claims
// with no previous entry get new codes in `sortedClaims` order.
QList<ReportEntry> entriesKeepingCodes(const QList<Claim> &chosen,
                                       const QList<ReportEntry> &previous)
{
    QSet<QUuid> chosenIDs;
    for (const Claim &claim : chosen)
        chosenIDs.insert(claim.id);
    QSet<QUuid> previousIDs;
    for (const ReportEntry &entry : previous)
        previousIDs.insert(entry.claimID);

    QList<ReportEntry> kept;
    for (const ReportEntry &entry : previous) {
        if (chosenIDs.contains(entry.claimID))
            kept.append(entry);
    }

    QList<Claim> fresh;
    for (const Claim &claim : chosen) {
        if (!previousIDs.contains(claim.id))
            fresh.append(claim);
    }
    fresh = sortedClaims(std::move(fresh));

    // Largest numbers so far, over every previous entry (also of claims no
    // longer chosen, so their codes are never handed out again) and the new
    // entries made so far.
    QHash<QString, qint64> largestMajorOfCategory;
    QHash<qint64, qint64> largestMinorOfMajor;
    std::optional<qint64> largestMajor;
    // Updates the largest major of the category, the largest minor under that major, and the
    // largest major overall. Categories match only as exact strings.
    auto record = [&](const QString &category, const QString &code) {
        const auto [major, minor] = codeNumbers(code);
        const auto category_ = largestMajorOfCategory.find(category);
        if (category_ == largestMajorOfCategory.end())
            largestMajorOfCategory.insert(category, major);
        else
            *category_ = std::max(*category_, major);
        const auto minor_ = largestMinorOfMajor.find(major);
        if (minor_ == largestMinorOfMajor.end())
            largestMinorOfMajor.insert(major, minor);
        else
            *minor_ = std::max(*minor_, minor);
        largestMajor = largestMajor ? std::max(*largestMajor, major) : major;
    };
    for (const ReportEntry &entry : previous)
        record(entry.category, entry.code);

    QList<ReportEntry> result = kept;
    for (const Claim &claim : fresh) {
        const QString category = resolvedCategory(claim);
        const auto sameCategory = largestMajorOfCategory.constFind(category);
        // For example, with previous entries 1.1 and 1.2 Meals and 2.1 Taxi, a new Meals claim
        // gets 1.3, a new Hotel claim gets 3.1, and the next Hotel claim gets 3.2.
        const qint64 major = sameCategory != largestMajorOfCategory.constEnd()
                                 ? *sameCategory
                                 : (largestMajor ? saturatingNext(*largestMajor) : 1);
        const auto sameMajor = largestMinorOfMajor.constFind(major);
        const qint64 minor =
            sameMajor != largestMinorOfMajor.constEnd() ? saturatingNext(*sameMajor) : 1;
        ReportEntry entry;
        entry.claimID = claim.id;
        entry.code = QString::number(major) + QLatin1Char('.') + QString::number(minor);
        entry.category = category;
        record(entry.category, entry.code);
        result.append(std::move(entry));
    }
    return result;
}

// Only claim-entry pairs that were matched are checked. Entries without a claim were already
// dropped by `sortedByCode`.
Expected<QList<Plan>, PlanError> plansKeepingCodes(const QList<Claim> &claims,
                                                   const QList<ReportEntry> &entries,
                                                   const BudgetNameLookup &budgetName)
{
    const QList<std::pair<Claim, ReportEntry>> pairs = sortedByCode(claims, entries);
    QSet<QString> seen;
    for (const auto &pair : pairs) {
        if (!isWellFormedCode(pair.second.code))
            return PlanError{QStringLiteral("上报记录中的编号“") + pair.second.code +
                             QStringLiteral("”格式不正确，无法导出报销包。")};
        // Two items of one code would need the same entry names.
        if (seen.contains(pair.second.code))
            return PlanError{QStringLiteral("上报记录中的编号“") + pair.second.code +
                             QStringLiteral("”重复，无法导出报销包。")};
        seen.insert(pair.second.code);
    }
    // Packages split in code order, and a split can fall in the middle of a section, so one major
    // can appear in two packages.
    return split(pairs, budgetName, keptPlacement);
}

// The category comes from the section, so every item in a section reports that section's label.
QList<ReportEntry> entries(const QList<Plan> &plans)
{
    QList<ReportEntry> result;
    for (const Plan &plan : plans) {
        for (const Section &section : plan.sections) {
            for (const Item &item : section.items) {
                ReportEntry entry;
                entry.claimID = item.claim.id;
                entry.code = item.code;
                entry.category = section.category;
                result.append(std::move(entry));
            }
        }
    }
    return result;
}

std::pair<qint64, qint64> codeNumbers(const QString &code)
{
    // An optional sign and ASCII digits; anything else, or a value beyond
    // 64 bits, reads as 0.
    auto number = [](QStringView piece) -> qint64 {
        bool negative = false;
        if (piece.startsWith(QLatin1Char('+')) || piece.startsWith(QLatin1Char('-'))) {
            negative = piece.front() == QLatin1Char('-');
            piece = piece.mid(1);
        }
        if (piece.isEmpty())
            return 0;
        qint64 value = 0;
        for (const QChar c : piece) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return 0;
            const int digit = c.unicode() - '0';
            // The guard makes sure that value × 10 + digit stays at or below the maximum before it
            // is computed.
            if (value > (std::numeric_limits<qint64>::max() - digit) / 10)
                return 0;
            value = value * 10 + digit;
        }
        return negative ? -value : value;
    };
    // Empty pieces are skipped and only the first two pieces are read. For example, "..3.4" gives
    // (3, 4), "5" gives (5, 0), "abc.2" gives (0, 2), and "1.2.3" gives (1, 2).
    const QList<QStringView> pieces = QStringView(code).split(QLatin1Char('.'), Qt::SkipEmptyParts);
    return {pieces.size() > 0 ? number(pieces.at(0)) : 0,
            pieces.size() > 1 ? number(pieces.at(1)) : 0};
}

// Needs digits on both sides of the first dot and no other characters, so a second dot or a sign
// fails. For example, "1.2" and "01.2" pass, while ".2", "1." and "1.2.3" fail.
bool isWellFormedCode(const QString &code)
{
    const qsizetype dot = code.indexOf(QLatin1Char('.'));
    if (dot <= 0 || dot == code.size() - 1)
        return false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i);
        if (i != dot && !(c >= QLatin1Char('0') && c <= QLatin1Char('9')))
            return false;
    }
    return true;
}

} // namespace ReportPackage

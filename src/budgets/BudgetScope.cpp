/*
 * Turns budget scopes to and from their stored text, checks them against what the signed-in
 * profile administers, and builds the options of the scope dropdown. storageKey writes text that
 * fromStorageKey reads back as the same group or budget scope. validated and budgetIDs both go
 * through administeredBudgets and managedBudgetGroups, so a scope the profile can no longer use
 * falls back to all. budgetScopeOptions keeps its last result in one application-wide slot and
 * reuses it while the store's budget and group lists and the account stay the same.
 * StoredBudgetScope holds only a key and a default, and reads or writes QSettings on every call.
 */
#include "budgets/BudgetScope.h"

#include "model/Formatters.h"
#include "store/WorkspaceStore.h"
#include "ui/EditorHeader.h"
#include "ui/KeptForApplication.h"

#include <QHash>
#include <QRegularExpression>
#include <QSettings>

namespace {
// fromStorageKey matches these prefixes case-sensitively with startsWith, and storageKey prepends
// them, so both sides agree on the exact text.
const QString groupPrefix = QStringLiteral("group:");
const QString budgetPrefix = QStringLiteral("budget:");

// Exactly the 36-character hyphenated form, hex digits in either case.
std::optional<QUuid> parseUuid(QStringView text)
{
    // The pattern accepts only the bare hyphenated form, so braced or other forms are rejected
    // before fromString sees them. Being static, it is compiled once.
    static const QRegularExpression form(QStringLiteral(
        "^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$"));
    if (!form.match(text).hasMatch())
        return std::nullopt;
    const QUuid id = QUuid::fromString(text);
    // fromString also gives a null id when it fails, so a null result is accepted only when the
    // text itself spelled the null UUID.
    if (id.isNull() && text != QLatin1String("00000000-0000-0000-0000-000000000000"))
        return std::nullopt;
    return id;
}

bool administers(const Budget &budget, const QUuid &accountID)
{
    return budget.administratorIDs.contains(accountID);
}
} // namespace

BudgetScope BudgetScope::group(const QUuid &groupID)
{
    return BudgetScope(Kind::group, groupID);
}

BudgetScope BudgetScope::budget(const QUuid &budgetID)
{
    return BudgetScope(Kind::budget, budgetID);
}

// Each prefix is tried in turn. A prefix followed by a bad id, such as "group:xyz", falls through
// to all instead of failing. "budget:" followed by a well-formed UUID gives that budget's scope.
BudgetScope BudgetScope::fromStorageKey(const QString &text)
{
    if (text.startsWith(groupPrefix)) {
        if (std::optional<QUuid> id = parseUuid(QStringView(text).mid(groupPrefix.size())))
            return group(*id);
    }
    if (text.startsWith(budgetPrefix)) {
        if (std::optional<QUuid> id = parseUuid(QStringView(text).mid(budgetPrefix.size())))
            return budget(*id);
    }
    return all();
}

QString BudgetScope::storageKey() const
{
    switch (m_kind) {
    case Kind::group:
        // parseUuid accepts either case, so the text written here reads back through
        // fromStorageKey as the same scope.
        return groupPrefix + Json::uuidText(m_id);
    case Kind::budget:
        return budgetPrefix + Json::uuidText(m_id);
    case Kind::all:
        break;
    }
    // Reached for all, and for any Kind value outside the enum; fromStorageKey reads "all" back as
    // all.
    return QStringLiteral("all");
}

// Only checks whether the id is still among what the profile administers now. A deleted or
// no-longer-administered budget, or a group with none of the profile's budgets, collapses to all.
BudgetScope BudgetScope::validated(const WorkspaceStore &store) const
{
    switch (m_kind) {
    case Kind::all:
        return *this;
    case Kind::budget:
        // administeredBudgets builds a new list on each call, so this is a linear scan.
        for (const Budget &budget : administeredBudgets(store)) {
            if (budget.id == m_id)
                return *this;
        }
        return all();
    case Kind::group:
        for (const BudgetGroup &group : managedBudgetGroups(store)) {
            if (group.id == m_id)
                return *this;
        }
        return all();
    }
    return all();
}

std::optional<QSet<QUuid>> BudgetScope::budgetIDs(const WorkspaceStore &store) const
{
    // Validating first means a stale scope gives no filter, not a set of budgets the user can't
    // use.
    const BudgetScope scope = validated(store);
    switch (scope.m_kind) {
    case Kind::all:
        return std::nullopt;
    case Kind::budget:
        return QSet<QUuid>{scope.m_id};
    case Kind::group:
        // Looks through every group in the store, not only the managed ones, so the set includes
        // the group's budgets that this profile does not administer.
        for (const BudgetGroup &group : store.groups()) {
            if (group.id == scope.m_id)
                return QSet<QUuid>(group.budgetIDs.begin(), group.budgetIDs.end());
        }
        // An empty set filters out every budget, which is not the same as nullopt (no filter at
        // all).
        return QSet<QUuid>();
    }
    return std::nullopt;
}

size_t qHash(const BudgetScope &scope, size_t seed)
{
    // Hashes the same two members that the defaulted operator== compares, so equal scopes hash
    // equally.
    return qHashMulti(seed, int(scope.kind()), scope.id());
}

StoredBudgetScope::StoredBudgetScope(QString key, QString defaultText)
    : m_key(std::move(key))
    , m_defaultText(std::move(defaultText))
{
}

BudgetScope StoredBudgetScope::value() const
{
    // QSettings is read on every call, so a write made elsewhere shows at the next read. A missing
    // key falls back to the default text, which is parsed like stored text.
    return BudgetScope::fromStorageKey(QSettings().value(m_key, m_defaultText).toString());
}

void StoredBudgetScope::setValue(const BudgetScope &scope)
{
    // The scope is stored as given, without validation.
    QSettings().setValue(m_key, scope.storageKey());
}

QList<Budget> administeredBudgets(const WorkspaceStore &store)
{
    const QUuid me = store.profile().accountID;
    QList<Budget> result;
    for (const Budget &budget : store.budgets()) {
        if (administers(budget, me))
            result.append(budget);
    }
    return result;
}

QList<BudgetGroup> managedBudgetGroups(const WorkspaceStore &store)
{
    // The administered ids go into a set first, so testing each group member is a hash lookup. A
    // group counts as soon as one of its budgets matches, and the break keeps it from being added
    // twice.
    QSet<QUuid> mine;
    for (const Budget &budget : administeredBudgets(store))
        mine.insert(budget.id);
    QList<BudgetGroup> result;
    for (const BudgetGroup &group : store.groups()) {
        for (const QUuid &id : group.budgetIDs) {
            if (mine.contains(id)) {
                result.append(group);
                break;
            }
        }
    }
    return result;
}

namespace {
// The options last worked out, with the lists they came from: every page
// with a scope picker asks again when it is built, mostly over the same
// budgets and groups. A list still shared with the store's is unchanged.
struct KeptScopeOptions {
    QList<Budget> budgets;
    QList<BudgetGroup> groups;
    QUuid accountID;
    QList<FilterOption> options;
};
} // namespace

QList<FilterOption> budgetScopeOptions(const WorkspaceStore &store)
{
    // The same instance is shared by every caller in the application.
    KeptScopeOptions &kept = keptForApplication<KeptScopeOptions, KeptScopeOptions>();
    // isSharedWith holds only while the store still hands out the same list data that was kept
    // here; any change to the store's list gives it new data, so the check misses. The empty check
    // stops an empty, never-filled slot from counting as a hit.
    if (kept.budgets.isSharedWith(store.budgets()) && kept.groups.isSharedWith(store.groups()) &&
        kept.accountID == store.profile().accountID && !kept.options.isEmpty())
        return kept.options;
    QList<FilterOption> flat;
    // All has an empty section, so it forms a section of its own at the top.
    flat.append({QVariant::fromValue(BudgetScope::all()), QStringLiteral("全部预算"),
                 QStringLiteral("wallet.bifold"), std::nullopt, QString()});
    for (const BudgetGroup &group : managedBudgetGroups(store)) {
        flat.append({QVariant::fromValue(BudgetScope::group(group.id)), group.name,
                     QStringLiteral("link"), PaletteRole::groupTint, QStringLiteral("预算组")});
    }
    for (const Budget &budget : administeredBudgets(store)) {
        const std::optional<BudgetGroup> group = store.groupContainingBudget(budget.id);
        QString title = EditorHeader::budgetShortName(budget, group);
        if (budget.archived.value_or(false))
            title += QStringLiteral("（已归档）");
        // If a budget is in "差旅", it is listed under "预算（差旅）"; a budget with no group goes under
        // "独立预算".
        const QString section = group
                                    ? QStringLiteral("预算（") + group->name + QStringLiteral("）")
                                    : QStringLiteral("独立预算");
        flat.append({QVariant::fromValue(BudgetScope::budget(budget.id)), title,
                     QStringLiteral("wallet.bifold"), std::nullopt, section});
    }

    // Sections in order of first appearance; the option without a section
    // counts as a section of its own.
    QStringList order;
    // Each option moves up to the first appearance of its section, while options inside a section
    // keep their order. Budgets of the same group therefore end up together even when
    // administeredBudgets interleaves them.
    QHash<QString, QList<FilterOption>> bySection;
    for (const FilterOption &option : flat) {
        if (!bySection.contains(option.section))
            order.append(option.section);
        bySection[option.section].append(option);
    }
    QList<FilterOption> grouped;
    for (const QString &section : order)
        grouped.append(bySection.value(section));
    // The kept lists are copies of the store's and share its data, so the next call hits until the
    // store replaces or changes its lists.
    kept = {store.budgets(), store.groups(), store.profile().accountID, grouped};
    return grouped;
}

QString dayKey(const Date &date)
{
    // If the day is invalid, each part prints as zero, giving "0000-00-00".
    const QDate day = hongKongDay(date);
    return QString::asprintf("%04d-%02d-%02d", day.isValid() ? day.year() : 0,
                             day.isValid() ? day.month() : 0, day.isValid() ? day.day() : 0);
}

QSet<ClaimStatus> claimStatusSetFromArray(const QList<ClaimStatus> &statuses)
{
    // Duplicate statuses collapse into one, and the list's order is lost.
    return QSet<ClaimStatus>(statuses.begin(), statuses.end());
}

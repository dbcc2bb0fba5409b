/*
 * Works out the ledger's claim list and member list from the workspace store.
 * LedgerClaimIndex::rebuild selects the non-draft claims of administered budgets, optionally
 * narrowed to some budgets and to one member. It keeps a copy of the store's claim list that its
 * entries point into, and reuses the previous build's work for claims that did not change.
 * filterClaims matches a prepared query against the index, counts matches per status filter, sums
 * the shown claims and sorts them through sortKeysAreInIncreasingOrder. memberLedgerEntries sums
 * the qualifying claims per payee account and lists the members of the scoped budgets, by name or
 * by amount.
 */
#include "ledger/LedgerData.h"

#include "model/ClaimRules.h"
#include "model/PeopleRules.h"
#include "model/TextSearch.h"
#include "store/WorkspaceStore.h"

#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// Whether two versions of a claim give the same search texts.
bool sameSearchFields(const Claim &a, const Claim &b)
{
    // rebuild also uses this check, together with status, allowed amount and both dates, before it
    // reuses a sort key and an effective amount.
    return a.title == b.title && a.category == b.category && a.remarks == b.remarks &&
           a.payee.firstName == b.payee.firstName && a.payee.lastName == b.payee.lastName &&
           a.payee.username == b.payee.username && a.refNo == b.refNo && a.amount == b.amount &&
           a.rate == b.rate;
}

QString normalisedUsername(const QString &username)
{
    // Usernames are compared after trimming and lowercasing, so " Ann " and "ann" select the same
    // member.
    return username.trimmed().toLower();
}

QString trimmedExceptNewlines(const QString &text)
{
    // Trims spaces and tabs at both ends but keeps line breaks: "  a\n " becomes "a\n", and an
    // all-blank text ends with start equal to end and gives an empty string.
    const auto blank = [](QChar c) {
        return c.isSpace() && c != u'\n' && c != u'\r';
    };
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && blank(text.at(start)))
        ++start;
    while (end > start && blank(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

} // namespace

LedgerInputs LedgerInputs::of(const WorkspaceStore &store)
{
    // Records the addresses of the store lists' data rather than copying them, so two snapshots
    // compare equal only while the store holds the same lists and profile. valid tells a snapshot
    // taken from a store apart from a default one.
    return LedgerInputs{store.claims().constData(),
                        store.budgets().constData(),
                        store.groups().constData(),
                        store.members().constData(),
                        store.profile(),
                        true};
}

ClaimSortKey ClaimSortKey::of(const Claim &claim)
{
    // A claim that was never submitted gets the lowest double, so it comes last in newest-first
    // order and first in oldest-first order.
    return ClaimSortKey{claim.submittedAt ? claim.submittedAt->secondsSinceReferenceDate()
                                          : std::numeric_limits<double>::lowest(),
                        claim.documentDate.secondsSinceReferenceDate(), claim.hkdAmount(),
                        claim.id};
}

bool sortKeysAreInIncreasingOrder(ClaimLedgerSort sort, const ClaimSortKey &left,
                                  const ClaimSortKey &right)
{
    // Each case compares only its own key. When the keys are equal the case breaks out, and
    // compareIDText on the ids decides, so claims with equal amounts or dates still get a fixed
    // order. For example, under amountHighest a claim of 500 comes before one of 200.
    switch (sort) {
    case ClaimLedgerSort::submittedNewest:
        if (left.submitted != right.submitted)
            return left.submitted > right.submitted;
        break;
    case ClaimLedgerSort::submittedOldest:
        if (left.submitted != right.submitted)
            return left.submitted < right.submitted;
        break;
    case ClaimLedgerSort::documentNewest:
        if (left.document != right.document)
            return left.document > right.document;
        break;
    case ClaimLedgerSort::documentOldest:
        if (left.document != right.document)
            return left.document < right.document;
        break;
    case ClaimLedgerSort::amountHighest:
        if (left.hkd != right.hkd)
            return left.hkd > right.hkd;
        break;
    case ClaimLedgerSort::amountLowest:
        if (left.hkd != right.hkd)
            return left.hkd < right.hkd;
        break;
    }
    return compareIDText(left.id, right.id) < 0;
}

void LedgerClaimIndex::rebuild(const WorkspaceStore &store,
                               const std::optional<QSet<QUuid>> &budgetIDs,
                               const std::optional<QString> &member)
{
    // What the last build worked out, by claim id, reused for claims whose
    // searched and sorted fields did not change.
    QHash<QUuid, qsizetype> previous;
    // The old entries still point into the old m_claims, which stays alive until it is reassigned
    // at the end, so `before` can be read safely throughout the loop.
    previous.reserve(m_entries.size());
    for (qsizetype i = 0; i < m_entries.size(); ++i)
        previous.insert(m_entries.at(i).claim->id, i);

    // The first budget with an id decides whether the user administers it.
    QHash<QUuid, bool> administered;
    for (const Budget &budget : store.budgets()) {
        if (!administered.contains(budget.id))
            administered.insert(budget.id, store.administers(budget));
    }
    // Normalised once here and compared against each claim's normalised username.
    const QString memberKey = member ? normalisedUsername(*member) : QString();
    // The entries point into this local list; assigning it to m_claims afterwards shares the same
    // data (QList is implicitly shared and the list is never modified), so the pointers stay
    // valid.
    const QList<Claim> claims = store.claims();
    QList<LedgerClaimEntry> entries;
    entries.reserve(claims.size());
    QList<PayeeProfile> people;
    QSet<QString> seen;
    for (const Claim &claim : claims) {
        // Drafts are skipped, and so are claims whose budget is missing from the store or not
        // administered: value() defaults to false.
        if (claim.status == ClaimStatus::draft || !administered.value(claim.budgetID, false))
            continue;
        if (budgetIDs && !budgetIDs->contains(claim.budgetID))
            continue;
        if (member && normalisedUsername(claim.payee.username) != memberKey)
            continue;
        LedgerClaimEntry entry;
        entry.claim = &claim;
        const auto found = previous.constFind(claim.id);
        const LedgerClaimEntry *before = found != previous.cend() ? &m_entries.at(*found) : nullptr;
        // The search texts are reused when only fields outside the search, such as status,
        // changed.
        if (before && sameSearchFields(*before->claim, claim))
            entry.texts = before->texts;
        else
            entry.texts = ClaimSearchTexts::of(claim);
        // The sort key and the effective amount need more to match than the texts do; if any of
        // these fields changed, both are recomputed.
        if (before && sameSearchFields(*before->claim, claim) &&
            before->claim->status == claim.status &&
            before->claim->allowedAmount == claim.allowedAmount &&
            before->claim->submittedAt == claim.submittedAt &&
            before->claim->documentDate == claim.documentDate) {
            entry.key = before->key;
            entry.effective = before->effective;
        } else {
            entry.key = ClaimSortKey::of(claim);
            entry.effective = effectiveHKDAmount(claim);
        }
        // People are deduplicated by the exact username, unlike the trimmed, lowercased member
        // match, so the first claim's payee copy stands for each username.
        if (!seen.contains(claim.payee.username)) {
            seen.insert(claim.payee.username);
            people.append(claim.payee);
        }
        entries.append(std::move(entry));
    }
    WorkspaceStore::sortProfilesByName(people);
    // Claims, entries and people are replaced together at the end, so the index never pairs new
    // entries with the old claim list.
    m_claims = claims;
    m_entries = std::move(entries);
    m_people = std::move(people);
}

AllClaimsResult filterClaims(const LedgerClaimIndex &index, const ClaimQuery &query,
                             LedgerStatusFilter status, ClaimLedgerSort sort)
{
    AllClaimsResult result;
    const ClaimQuery::Prepared prepared(query);
    const auto &entries = index.entries();
    const auto &filters = allLedgerStatusFilters();
    // The counts are taken before the status filter, so each filter's count tells how many query
    // matches it would show; total sums only the shown claims' effective amounts.
    for (int i = 0; i < entries.size(); ++i) {
        const LedgerClaimEntry &entry = entries.at(i);
        if (!prepared.matches(*entry.claim, entry.texts))
            continue;
        for (int f = 0; f < int(filters.size()); ++f) {
            if (ledgerStatusFilterIncludes(filters.at(f), entry.claim->status))
                ++result.counts[size_t(f)];
        }
        if (!ledgerStatusFilterIncludes(status, entry.claim->status))
            continue;
        result.shown.append(i);
        result.total += entry.effective;
    }
    // std::sort is not stable, but the comparator breaks ties by id, so the order of the shown
    // positions is fixed.
    std::sort(result.shown.begin(), result.shown.end(), [&](int a, int b) {
        return sortKeysAreInIncreasingOrder(sort, entries.at(a).key, entries.at(b).key);
    });
    return result;
}

QString memberLedgerSortTitle(MemberLedgerSort sort)
{
    return sort == MemberLedgerSort::amount ? u"使用金额从高到低"_s : u"姓名"_s;
}

// This reverses memberLedgerSortTitle, so the two must use the same strings; any other title gives
// nullopt.
std::optional<MemberLedgerSort> memberLedgerSortFromTitle(const QString &title)
{
    if (title == u"使用金额从高到低"_s)
        return MemberLedgerSort::amount;
    if (title == u"姓名"_s)
        return MemberLedgerSort::name;
    return std::nullopt;
}

QList<Budget> ledgerAdministeredBudgets(const WorkspaceStore &store)
{
    QList<Budget> result;
    for (const Budget &budget : store.budgets()) {
        if (store.administers(budget))
            result.append(budget);
    }
    return result;
}

QList<MemberLedgerEntry> memberLedgerEntries(const WorkspaceStore &store,
                                             const std::optional<QSet<QUuid>> &budgetIDs,
                                             const QString &search, MemberLedgerSort sort)
{
    QSet<QUuid> scoped;
    QSet<QUuid> memberIDs;
    for (const Budget &budget : store.budgets()) {
        // A budget is in scope when the user administers it and, if budgetIDs is given, when it is
        // in that set; its members become the candidates for the list.
        if (!store.administers(budget) || (budgetIDs && !budgetIDs->contains(budget.id)))
            continue;
        scoped.insert(budget.id);
        for (const QUuid &id : budget.memberIDs)
            memberIDs.insert(id);
    }
    // The claims once, summed per payee account.
    struct Sum {
        Decimal used;
        int count = 0;
    };
    QHash<QUuid, Sum> sums;
    // The store's claims read in place: the managed-claims query would copy
    // every one of them first.
    for (const Claim &claim : store.claims()) {
        // Only submitted, changes-requested and approved claims count toward used and count.
        if ((claim.status != ClaimStatus::submitted &&
             claim.status != ClaimStatus::changesRequested &&
             claim.status != ClaimStatus::approved) ||
            !scoped.contains(claim.budgetID))
            continue;
        // operator[] creates an empty Sum for an account's first counted claim.
        Sum &sum = sums[claim.payee.accountID];
        sum.used += effectiveHKDAmount(claim);
        ++sum.count;
    }

    const QString query = foldedForSearch(trimmedExceptNewlines(search));
    QList<MemberLedgerEntry> entries;
    for (const PayeeProfile &person : store.allProfiles()) {
        if (!memberIDs.contains(person.accountID))
            continue;
        // An empty query keeps every member; otherwise the folded query must appear in the full
        // name or in the username.
        if (!query.isEmpty() && !foldedForSearch(fullName(person)).contains(query) &&
            !foldedForSearch(person.username).contains(query))
            continue;
        // A member with no counted claims gets a default Sum, so they are still listed, with a
        // count of 0.
        const Sum sum = sums.value(person.accountID);
        entries.append({person, sum.used, sum.count});
    }
    // The people come sorted by name with the store's own comparison, which
    // is already the order of the name sort.
    if (sort == MemberLedgerSort::amount) {
        struct Keyed {
            MemberLedgerEntry entry;
            QList<uint> name;
        };
        QList<Keyed> keyed;
        keyed.reserve(entries.size());
        for (MemberLedgerEntry &entry : entries) {
            // The names are normalised to NFC and converted to code points once per entry, not on
            // every comparison. Amounts sort from high to low, and equal amounts compare their
            // names code point by code point. stable_sort keeps the store's order for identical
            // names.
            QList<uint> name =
                fullName(entry.member).normalized(QString::NormalizationForm_C).toUcs4();
            keyed.append({std::move(entry), std::move(name)});
        }
        std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed &a, const Keyed &b) {
            if (a.entry.used != b.entry.used)
                return a.entry.used > b.entry.used;
            return a.name < b.name;
        });
        entries.clear();
        for (Keyed &k : keyed)
            entries.append(std::move(k.entry));
    }
    return entries;
}

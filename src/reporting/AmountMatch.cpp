#include "reporting/AmountMatch.h"

#include "model/Json.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <bit>
#include <cstring>
#include <numeric>
#include <vector>

namespace AmountMatch {

QString ruleText(AmountMatchRule rule)
{
    switch (rule) {
    case AmountMatchRule::atMost:
        return QStringLiteral("合计不超过目标金额，并尽量接近");
    case AmountMatchRule::atLeast:
        return QStringLiteral("合计不低于目标金额，并尽量接近");
    case AmountMatchRule::nearest:
        return QStringLiteral("合计最接近目标金额，允许高于或低于");
    case AmountMatchRule::exact:
        return QStringLiteral("合计必须等于目标金额");
    case AmountMatchRule::below:
        return QStringLiteral("合计必须小于目标金额，并尽量接近");
    case AmountMatchRule::above:
        return QStringLiteral("合计必须大于目标金额，并尽量接近");
    case AmountMatchRule::range:
        return QStringLiteral("合计在指定区间内，并尽量接近下限");
    }
    return {};
}

std::optional<AmountMatchRule> ruleFromText(const QString &text)
{
    for (AmountMatchRule rule : allRules) {
        if (ruleText(rule) == text)
            return rule;
    }
    return std::nullopt;
}

bool isSatisfied(AmountMatchRule rule, std::int64_t sum, std::int64_t target, std::int64_t upper)
{
    switch (rule) {
    case AmountMatchRule::atMost:
        return sum <= target;
    case AmountMatchRule::atLeast:
        return sum >= target;
    case AmountMatchRule::nearest:
        return true;
    case AmountMatchRule::exact:
        return sum == target;
    case AmountMatchRule::below:
        return sum < target;
    case AmountMatchRule::above:
        return sum > target;
    case AmountMatchRule::range:
        return target <= sum && sum <= upper;
    }
    return false;
}

std::optional<std::int64_t> hkdCents(const Decimal &value)
{
    const Decimal rounded = value.rounded(2);
    if (rounded.isNaN() || rounded.isNegative())
        return std::nullopt;
    // At most 2 places after rounding, so scaling the coefficient up to
    // exactly 2 places gives the cents.
    __int128 cents = rounded.coefficient();
    for (int scale = rounded.scale(); scale < 2; ++scale) {
        if (cents > maxCents)
            return std::nullopt;
        cents *= 10;
    }
    if (cents > maxCents)
        return std::nullopt;
    return std::int64_t(cents);
}

} // namespace AmountMatch

bool isEarlierCombination(const QList<qsizetype> &a, const QList<qsizetype> &b)
{
    const qsizetype common = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < common; ++i) {
        if (a[i] != b[i])
            return a[i] < b[i];
    }
    return a.size() < b.size();
}

namespace {

// |sum − target| without overflow: the true difference of two 64-bit
// integers always fits an unsigned 64-bit integer.
std::uint64_t distance(std::int64_t sum, std::int64_t target)
{
    return sum >= target ? std::uint64_t(sum) - std::uint64_t(target)
                         : std::uint64_t(target) - std::uint64_t(sum);
}

} // namespace

bool amountMatchResultOrder(std::int64_t sumA, qsizetype countA, std::int64_t sumB,
                            qsizetype countB, std::int64_t target)
{
    const std::uint64_t da = distance(sumA, target);
    const std::uint64_t db = distance(sumB, target);
    if (da != db)
        return da < db;
    if (countA != countB)
        return countA < countB;
    return sumA < sumB;
}

namespace {

struct SortedClaim {
    Date documentDate;
    QString idText;
    QUuid id;
    std::optional<std::int64_t> cents;
};

// The reachable sums, ascending, each with the set of claim positions that
// reaches it as a bit set of `words` 64-bit words (bit p: the claim at sorted
// position p). Bit sets live side by side in one buffer, so extending a
// combination by a claim is one small copy and no list is ever grown.
class StateTable {
public:
    explicit StateTable(qsizetype words)
        : m_words(words)
    {
    }

    [[nodiscard]] qsizetype size() const { return qsizetype(m_sums.size()); }
    [[nodiscard]] std::int64_t sum(qsizetype i) const { return m_sums[size_t(i)]; }
    [[nodiscard]] const std::uint64_t *members(qsizetype i) const
    {
        return m_bits.data() + size_t(i * m_words);
    }

    void clear()
    {
        m_sums.clear();
        m_bits.clear();
    }
    void reserve(qsizetype states)
    {
        m_sums.reserve(size_t(states));
        m_bits.reserve(size_t(states * m_words));
    }
    // Appends a state whose members are `source` (and `extra` when not
    // negative).
    void append(std::int64_t sum, const std::uint64_t *source, qsizetype extra = -1)
    {
        m_sums.push_back(sum);
        const size_t at = m_bits.size();
        m_bits.insert(m_bits.end(), source, source + m_words);
        if (extra >= 0)
            m_bits[at + size_t(extra / 64)] |= std::uint64_t(1) << (extra % 64);
    }
    void appendEmpty(std::int64_t sum)
    {
        m_sums.push_back(sum);
        m_bits.resize(m_bits.size() + size_t(m_words), 0);
    }
    // Keeps the states [0, prefix) and [from, to), in order.
    void keepRanges(qsizetype prefix, qsizetype from, qsizetype to)
    {
        if (from <= prefix) {
            const qsizetype end = std::max(prefix, to);
            m_sums.resize(size_t(end));
            m_bits.resize(size_t(end * m_words));
            return;
        }
        std::move(m_sums.begin() + from, m_sums.begin() + to, m_sums.begin() + prefix);
        std::move(m_bits.begin() + from * m_words, m_bits.begin() + to * m_words,
                  m_bits.begin() + prefix * m_words);
        const qsizetype end = prefix + (to - from);
        m_sums.resize(size_t(end));
        m_bits.resize(size_t(end * m_words));
    }
    void swap(StateTable &other)
    {
        m_sums.swap(other.m_sums);
        m_bits.swap(other.m_bits);
    }

    [[nodiscard]] qsizetype words() const { return m_words; }

private:
    qsizetype m_words;
    std::vector<std::int64_t> m_sums;
    std::vector<std::uint64_t> m_bits;
};

// Whether any bit above (word, bit) is set.
bool hasMemberAbove(const std::uint64_t *set, qsizetype words, qsizetype word, int bit)
{
    if (bit < 63 && (set[word] >> (bit + 1)) != 0)
        return true;
    for (qsizetype w = word + 1; w < words; ++w) {
        if (set[w] != 0)
            return true;
    }
    return false;
}

// isEarlierCombination on bit sets: the lowest position in exactly one set
// decides. When it is in `a`, a is earlier unless b ends before it (b is a
// proper prefix of a); when it is in `b`, a is earlier only by ending there.
bool isEarlierSet(const std::uint64_t *a, const std::uint64_t *b, qsizetype words)
{
    for (qsizetype w = 0; w < words; ++w) {
        const std::uint64_t difference = a[w] ^ b[w];
        if (difference == 0)
            continue;
        const int bit = std::countr_zero(difference);
        if ((a[w] >> bit) & 1)
            return hasMemberAbove(b, words, w, bit);
        return !hasMemberAbove(a, words, w, bit);
    }
    return false;
}

// isEarlierSet for the set `a` plus the position `extra` (above every member of
// a), without building it.
bool isEarlierWith(const std::uint64_t *a, qsizetype extra, const std::uint64_t *b, qsizetype words,
                   std::uint64_t *scratch)
{
    std::memcpy(scratch, a, size_t(words) * sizeof(std::uint64_t));
    scratch[extra / 64] |= std::uint64_t(1) << (extra % 64);
    return isEarlierSet(scratch, b, words);
}

qsizetype memberCount(const std::uint64_t *set, qsizetype words)
{
    qsizetype count = 0;
    for (qsizetype w = 0; w < words; ++w)
        count += std::popcount(set[w]);
    return count;
}

// The largest sum a rule lets grow further while building; none: no limit.
std::optional<std::int64_t> buildLimit(AmountMatchRule rule, std::int64_t target,
                                       std::int64_t upper)
{
    switch (rule) {
    case AmountMatchRule::atMost:
    case AmountMatchRule::exact:
    case AmountMatchRule::below:
        return target;
    case AmountMatchRule::range:
        return upper;
    case AmountMatchRule::atLeast:
    case AmountMatchRule::nearest:
    case AmountMatchRule::above:
        return std::nullopt;
    }
    return std::nullopt;
}

// Adds the claim at `position` worth `cents` to every state of `from`, merging
// the old and the extended sums into `into` in ascending order. Where both
// reach one sum, the earlier combination keeps it.
void extend(const StateTable &from, StateTable &into, std::int64_t cents, qsizetype position,
            std::optional<std::int64_t> limit, std::uint64_t *scratch)
{
    into.clear();
    const qsizetype words = from.words();
    const qsizetype count = from.size();
    // The extended sums ascend with the old ones, so the first that overflows
    // or passes the limit ends them.
    qsizetype extended = 0;
    while (extended < count) {
        std::int64_t next = 0;
        if (__builtin_add_overflow(from.sum(extended), cents, &next))
            break;
        if (limit && next > *limit)
            break;
        ++extended;
    }
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < count || j < extended) {
        const bool oldLeft = i < count;
        const bool newLeft = j < extended;
        const std::int64_t newSum = newLeft ? from.sum(j) + cents : 0;
        if (oldLeft && (!newLeft || from.sum(i) < newSum)) {
            into.append(from.sum(i), from.members(i));
            ++i;
        } else if (!oldLeft || newSum < from.sum(i)) {
            into.append(newSum, from.members(j), position);
            ++j;
        } else {
            if (isEarlierWith(from.members(j), position, from.members(i), words, scratch))
                into.append(newSum, from.members(j), position);
            else
                into.append(newSum, from.members(i));
            ++i;
            ++j;
        }
    }
}

// Cuts the table down to the keptNearest sums nearest the target (equal
// distances: the smaller sum first) and the keptSmallest smallest sums.
void applyCap(StateTable &table, std::int64_t target)
{
    const qsizetype count = table.size();
    // Sums ascend, so the nearest ones form one run around the target.
    qsizetype low = 0;
    qsizetype high = count;
    while (low < high) {
        const qsizetype middle = low + (high - low) / 2;
        if (table.sum(middle) < target)
            low = middle + 1;
        else
            high = middle;
    }
    qsizetype from = low;
    qsizetype to = low;
    for (qsizetype taken = 0; taken < AmountMatch::keptNearest && (from > 0 || to < count);
         ++taken) {
        if (from > 0 && (to >= count ||
                         distance(table.sum(from - 1), target) <= distance(table.sum(to), target)))
            --from;
        else
            ++to;
    }
    table.keepRanges(std::min(AmountMatch::keptSmallest, count), from, to);
}

} // namespace

Expected<ExportMatchResult, AmountMatchCancelled>
findAmountCombinations(const QList<Claim> &claims, std::int64_t target, std::int64_t upper,
                       AmountMatchRule rule, std::stop_token stop)
{
    std::vector<SortedClaim> sorted;
    sorted.reserve(size_t(claims.size()));
    QSet<QUuid> seen;
    for (const Claim &claim : claims) {
        if (seen.contains(claim.id))
            continue;
        seen.insert(claim.id);
        sorted.push_back({claim.documentDate, Json::uuidText(claim.id), claim.id,
                          AmountMatch::hkdCents(claim.hkdAmount())});
    }
    std::stable_sort(sorted.begin(), sorted.end(), [](const SortedClaim &a, const SortedClaim &b) {
        if (a.documentDate != b.documentDate)
            return a.documentDate < b.documentDate;
        return a.idText < b.idText;
    });

    const qsizetype words = std::max<qsizetype>(1, (qsizetype(sorted.size()) + 63) / 64);
    StateTable states(words);
    StateTable next(words);
    states.reserve(2 * AmountMatch::stateCap + 2);
    next.reserve(2 * AmountMatch::stateCap + 2);
    states.appendEmpty(0);
    std::vector<std::uint64_t> scratch(size_t(words), 0);
    const std::optional<std::int64_t> limit = buildLimit(rule, target, upper);

    ExportMatchResult result;
    for (qsizetype position = 0; position < qsizetype(sorted.size()); ++position) {
        if (stop.stop_requested())
            return AmountMatchCancelled{};
        const std::optional<std::int64_t> cents = sorted[size_t(position)].cents;
        if (!cents || *cents < 1)
            continue;
        extend(states, next, *cents, position, limit, scratch.data());
        states.swap(next);
        if (states.size() > AmountMatch::stateCap) {
            applyCap(states, target);
            result.exhaustive = false;
        }
    }

    // The best few, by a bounded insertion rather than a sort of every state.
    struct Candidate {
        std::int64_t sum;
        qsizetype count;
        qsizetype index;
    };
    std::vector<Candidate> best;
    for (qsizetype i = 0; i < states.size(); ++i) {
        const std::int64_t sum = states.sum(i);
        if (!AmountMatch::isSatisfied(rule, sum, target, upper))
            continue;
        const qsizetype count = memberCount(states.members(i), words);
        if (count == 0)
            continue;
        const Candidate candidate{sum, count, i};
        const auto before = [target](const Candidate &a, const Candidate &b) {
            return amountMatchResultOrder(a.sum, a.count, b.sum, b.count, target);
        };
        if (qsizetype(best.size()) == AmountMatch::maxCombinations &&
            !before(candidate, best.back()))
            continue;
        best.insert(std::upper_bound(best.begin(), best.end(), candidate, before), candidate);
        if (qsizetype(best.size()) > AmountMatch::maxCombinations)
            best.pop_back();
    }
    for (const Candidate &candidate : best) {
        QList<QUuid> ids;
        ids.reserve(candidate.count);
        const std::uint64_t *members = states.members(candidate.index);
        for (qsizetype w = 0; w < words; ++w) {
            std::uint64_t bits = members[w];
            while (bits != 0) {
                const int bit = std::countr_zero(bits);
                ids.append(sorted[size_t(w * 64 + bit)].id);
                bits &= bits - 1;
            }
        }
        result.combinations.append(ids);
    }
    return result;
}

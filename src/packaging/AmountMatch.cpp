#include "packaging/AmountMatch.h"

#include "model/Json.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <numeric>
#include <vector>

namespace AmountMatch {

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
    StateTable(qsizetype words, qsizetype capacity)
        : m_words(words)
        , m_capacity(capacity)
        , m_sums(new std::int64_t[size_t(capacity)])
        , m_bits(new std::uint64_t[size_t(capacity * words)])
    {
    }

    [[nodiscard]] qsizetype size() const { return m_size; }
    [[nodiscard]] std::int64_t sum(qsizetype i) const { return m_sums[size_t(i)]; }
    [[nodiscard]] const std::uint64_t *members(qsizetype i) const
    {
        return m_bits.get() + size_t(i * m_words);
    }

    void clear() { m_size = 0; }
    // Appends a state whose members are `source` (and `extra` when not
    // negative).
    void append(std::int64_t sum, const std::uint64_t *source, qsizetype extra = -1)
    {
        Q_ASSERT(m_size < m_capacity);
        m_sums[size_t(m_size)] = sum;
        std::uint64_t *target = m_bits.get() + size_t(m_size * m_words);
        std::memcpy(target, source, size_t(m_words) * sizeof(std::uint64_t));
        if (extra >= 0)
            target[extra / 64] |= std::uint64_t(1) << (extra % 64);
        ++m_size;
    }
    void appendEmpty(std::int64_t sum)
    {
        m_sums[size_t(m_size)] = sum;
        std::memset(m_bits.get() + size_t(m_size * m_words), 0,
                    size_t(m_words) * sizeof(std::uint64_t));
        ++m_size;
    }
    // Keeps the states [0, prefix) and [from, to), in order.
    void keepRanges(qsizetype prefix, qsizetype from, qsizetype to)
    {
        if (from <= prefix) {
            m_size = std::max(prefix, to);
            return;
        }
        std::memmove(m_sums.get() + prefix, m_sums.get() + from,
                     size_t(to - from) * sizeof(std::int64_t));
        std::memmove(m_bits.get() + size_t(prefix * m_words), m_bits.get() + size_t(from * m_words),
                     size_t((to - from) * m_words) * sizeof(std::uint64_t));
        m_size = prefix + (to - from);
    }
    void swap(StateTable &other)
    {
        std::swap(m_size, other.m_size);
        std::swap(m_capacity, other.m_capacity);
        m_sums.swap(other.m_sums);
        m_bits.swap(other.m_bits);
    }

    [[nodiscard]] qsizetype words() const { return m_words; }

private:
    qsizetype m_words;
    qsizetype m_capacity;
    qsizetype m_size = 0;
    std::unique_ptr<std::int64_t[]> m_sums;
    std::unique_ptr<std::uint64_t[]> m_bits;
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

// isEarlierCombination on bit sets, for the set `a` plus the position `extra`
// (without building it) against `b`: the lowest position in exactly one set
// decides. When it is in a, a is earlier unless b ends before it (b is a
// proper prefix of a); when it is in b, a is earlier only by ending there.
bool isEarlierWith(const std::uint64_t *a, qsizetype extra, const std::uint64_t *b, qsizetype words)
{
    const qsizetype extraWord = extra / 64;
    const std::uint64_t extraBit = std::uint64_t(1) << (extra % 64);
    const auto wordOfA = [&](qsizetype w) {
        return w == extraWord ? a[w] | extraBit : a[w];
    };
    for (qsizetype w = 0; w < words; ++w) {
        const std::uint64_t aw = wordOfA(w);
        const std::uint64_t difference = aw ^ b[w];
        if (difference == 0)
            continue;
        const int bit = std::countr_zero(difference);
        if ((aw >> bit) & 1)
            return hasMemberAbove(b, words, w, bit);
        // a ends at the lowest difference only when it has nothing above it.
        if (bit < 63 && (aw >> (bit + 1)) != 0)
            return false;
        for (qsizetype later = w + 1; later < words; ++later) {
            if (wordOfA(later) != 0)
                return false;
        }
        return true;
    }
    return false;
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
            std::optional<std::int64_t> limit)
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
            if (isEarlierWith(from.members(j), position, from.members(i), words))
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
    // After a cut at most stateCap states remain, and a claim at most
    // doubles them.
    const qsizetype capacity = 2 * AmountMatch::stateCap + 2;
    StateTable states(words, capacity);
    StateTable next(words, capacity);
    states.appendEmpty(0);
    const std::optional<std::int64_t> limit = buildLimit(rule, target, upper);

    ExportMatchResult result;
    for (qsizetype position = 0; position < qsizetype(sorted.size()); ++position) {
        if (stop.stop_requested())
            return AmountMatchCancelled{};
        const std::optional<std::int64_t> cents = sorted[size_t(position)].cents;
        if (!cents || *cents < 1)
            continue;
        extend(states, next, *cents, position, limit);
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

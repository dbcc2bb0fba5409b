/*
 * Maps each choice enum to its Chinese title, builds the fixed list of all cases, and turns a
 * title back into a case. The reverse lookup scans the all-cases list and compares titles, so a
 * new case must be added both to its rawValue switch and to its list. Otherwise it can never be
 * parsed back. Hashing goes through the title string.
 */
#include "model/ChoiceLists.h"

#include <QHash>

QString rawValue(DateRangePreset preset)
{
    // There is no default branch, so an out-of-range value returns the empty string.
    switch (preset) {
    case DateRangePreset::all:
        return QStringLiteral("全部时间");
    case DateRangePreset::last7:
        return QStringLiteral("最近 7 天");
    case DateRangePreset::last30:
        return QStringLiteral("最近 30 天");
    case DateRangePreset::last90:
        return QStringLiteral("最近 90 天");
    case DateRangePreset::thisMonth:
        return QStringLiteral("本月");
    case DateRangePreset::custom:
        return QStringLiteral("自定义");
    }
    return {};
}

QString rawValue(ClaimLedgerSort sort)
{
    switch (sort) {
    case ClaimLedgerSort::submittedNewest:
        return QStringLiteral("提交日期（新→旧）");
    case ClaimLedgerSort::submittedOldest:
        return QStringLiteral("提交日期（旧→新）");
    case ClaimLedgerSort::documentNewest:
        return QStringLiteral("单据日期（新→旧）");
    case ClaimLedgerSort::documentOldest:
        return QStringLiteral("单据日期（旧→新）");
    case ClaimLedgerSort::amountHighest:
        return QStringLiteral("金额（高→低）");
    case ClaimLedgerSort::amountLowest:
        return QStringLiteral("金额（低→高）");
    }
    return {};
}

// These titles are matched exactly on parsing, so editing the wording changes which stored texts
// still parse.
QString rawValue(AmountMatchRule rule)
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

const QList<DateRangePreset> &allDateRangePresets()
{
    // A function-local static: built once on first call, and every call returns a reference to the
    // same list.
    static const QList<DateRangePreset> cases{
        DateRangePreset::all,    DateRangePreset::last7,     DateRangePreset::last30,
        DateRangePreset::last90, DateRangePreset::thisMonth, DateRangePreset::custom,
    };
    return cases;
}

const QList<ClaimLedgerSort> &allClaimLedgerSorts()
{
    static const QList<ClaimLedgerSort> cases{
        ClaimLedgerSort::submittedNewest, ClaimLedgerSort::submittedOldest,
        ClaimLedgerSort::documentNewest,  ClaimLedgerSort::documentOldest,
        ClaimLedgerSort::amountHighest,   ClaimLedgerSort::amountLowest,
    };
    return cases;
}

const QList<AmountMatchRule> &allAmountMatchRules()
{
    static const QList<AmountMatchRule> cases{
        AmountMatchRule::atMost, AmountMatchRule::atLeast, AmountMatchRule::nearest,
        AmountMatchRule::exact,  AmountMatchRule::below,   AmountMatchRule::above,
        AmountMatchRule::range,
    };
    return cases;
}

namespace {
// A linear scan that returns the first case whose title equals the text exactly. The match is
// case- and space-sensitive, and a text matching no title gives nothing.
template <typename T> std::optional<T> fromRawValue(const QList<T> &cases, const QString &text)
{
    for (T value : cases) {
        if (rawValue(value) == text)
            return value;
    }
    return std::nullopt;
}
} // namespace

std::optional<DateRangePreset> dateRangePresetFromRawValue(const QString &text)
{
    return fromRawValue(allDateRangePresets(), text);
}

std::optional<ClaimLedgerSort> claimLedgerSortFromRawValue(const QString &text)
{
    return fromRawValue(allClaimLedgerSorts(), text);
}

std::optional<AmountMatchRule> amountMatchRuleFromRawValue(const QString &text)
{
    return fromRawValue(allAmountMatchRules(), text);
}

size_t qHash(DateRangePreset preset, size_t seed)
{
    // Hashes the title string. The titles are distinct, so equal cases hash equal.
    return qHash(rawValue(preset), seed);
}
size_t qHash(ClaimLedgerSort sort, size_t seed)
{
    return qHash(rawValue(sort), seed);
}
size_t qHash(AmountMatchRule rule, size_t seed)
{
    return qHash(rawValue(rule), seed);
}

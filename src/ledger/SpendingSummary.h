#pragma once

#include "model/Claim.h"
#include "model/Decimal.h"

#include <QColor>
#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

#include <array>
#include <optional>

// One member's spending in a budget scope, HKD.
struct MemberSpending {
    // Trimmed, lower-cased username of the payee.
    QString id;
    // Full name of the payee of the member's first claim.
    QString name;
    Decimal approved;
    // Submitted and sent back.
    Decimal waiting;
    // Place in the ranking for the first seven members.
    std::optional<int> colorIndex;

    [[nodiscard]] Decimal used() const { return approved + waiting; }

    // The entry of one member's counted claims; nothing when they add up to
    // zero or less.
    [[nodiscard]] static std::optional<MemberSpending> build(const QString &key,
                                                             const QList<const Claim *> &claims);
    friend bool operator==(const MemberSpending &, const MemberSpending &) = default;
};

// The counted claims of a budget scope, per member, ranked.
struct SpendingSummary {
    Decimal total;
    QList<MemberSpending> members;

    [[nodiscard]] static SpendingSummary build(const QList<Claim> &claims,
                                               const QSet<QUuid> &budgetIDs);
    // The same from the claims of the scope alone, in the store's order.
    [[nodiscard]] static SpendingSummary build(const QList<const Claim *> &scopeClaims);
    friend bool operator==(const SpendingSummary &, const SpendingSummary &) = default;
};

// One sector of the spending donut.
struct SpendingSlice {
    QString memberID;
    bool isWaiting = false;
    Decimal amount;
    std::optional<int> colorIndex;

    [[nodiscard]] QString identity() const
    {
        return memberID + (isWaiting ? QStringLiteral("-waiting") : QStringLiteral("-approved"));
    }
    friend bool operator==(const SpendingSlice &, const SpendingSlice &) = default;
};

// The id of the members ranked after the seventh, shown together.
inline const QString othersMemberID = QStringLiteral("__others");

// Greater used amount first; equal amounts by the smaller id.
[[nodiscard]] bool memberSpendingOrder(const MemberSpending &a, const MemberSpending &b);
[[nodiscard]] QList<SpendingSlice> spendingSlices(const QList<MemberSpending> &members);

// The member colours: the same in both appearances.
inline constexpr int memberColorCount = 7;
[[nodiscard]] const std::array<QColor, memberColorCount> &memberColorPalette();
[[nodiscard]] const QColor &othersMemberColor();
[[nodiscard]] QColor spendingColor(std::optional<int> colorIndex);
// The colour `username` has in the chart; grey when it has none.
[[nodiscard]] QColor memberColor(const QString &username, const QList<MemberSpending> &members);
// The member whose slice holds `value` on the donut's amount scale; a value
// on a boundary belongs to the next slice.
[[nodiscard]] std::optional<QString> sliceMemberID(std::optional<double> value,
                                                   const QList<MemberSpending> &members);
// The member key of a username as typed anywhere.
[[nodiscard]] QString spendingMemberKey(const QString &username);

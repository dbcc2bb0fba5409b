#pragma once

#include "model/Budget.h"
#include "model/BudgetGroup.h"
#include "model/Claim.h"
#include "model/Json.h"
#include "model/MemberGroup.h"
#include "model/PayeeProfile.h"

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QUuid>

#include <optional>

// The whole workspace of one user as one value: what the workspace file
// holds, what the backend's reply carries and what a push is computed from.
// Reviews, activities and team data travel beside it, never inside.
struct WorkspaceSnapshot {
    PayeeProfile profile;
    // In the store's order.
    QList<Budget> budgets;
    QList<Claim> claims;
    // The optional collections stay absent when absent; the store turns them
    // into empty ones when it takes a snapshot over.
    std::optional<QList<BudgetGroup>> groups;
    std::optional<QList<MemberGroup>> memberGroups;
    // Username to the account that owns it.
    std::optional<QMap<QString, QUuid>> usernameOwners;
    std::optional<QList<Budget>> deletedBudgets;

    [[nodiscard]] static WorkspaceSnapshot fromJson(const JsonReader &reader);
    template <typename Sink> void writeFields(Sink &sink) const;
    [[nodiscard]] QJsonObject toJson() const;

    friend bool operator==(const WorkspaceSnapshot &, const WorkspaceSnapshot &) = default;
};

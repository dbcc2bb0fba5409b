#pragma once

#include "model/Budget.h"
#include "model/BudgetGroup.h"
#include "model/ClaimStatus.h"
#include "model/Date.h"
#include "ui/FilterOption.h"

#include <QList>
#include <QMetaType>
#include <QSet>
#include <QString>
#include <QUuid>

#include <optional>

class WorkspaceStore;

// What part of the budgets a filtered screen (the approval inbox, the claim
// ledger) shows: everything, one budget group, or one budget. Remembered as
// a short text: "all", "group:<UUID>" or "budget:<UUID>".
class BudgetScope {
public:
    enum class Kind { all, group, budget };

    BudgetScope() = default;
    [[nodiscard]] static BudgetScope all() { return {}; }
    [[nodiscard]] static BudgetScope group(const QUuid &groupID);
    [[nodiscard]] static BudgetScope budget(const QUuid &budgetID);

    // Never fails: anything but "group:" or "budget:" followed by a valid
    // UUID (the prefixes in exactly this case) reads as all.
    [[nodiscard]] static BudgetScope fromStorageKey(const QString &text);
    // The id in upper-case UUID text.
    [[nodiscard]] QString storageKey() const;

    [[nodiscard]] Kind kind() const { return m_kind; }
    // Null for all.
    [[nodiscard]] QUuid id() const { return m_id; }

    // The scope if the user may still use it: a budget they administer, a
    // group holding at least one of those; all otherwise.
    [[nodiscard]] BudgetScope validated(const WorkspaceStore &store) const;
    // The budgets a screen filters by, for the validated scope; nothing means
    // no filter. A group gives all of its budgets, administered or not.
    [[nodiscard]] std::optional<QSet<QUuid>> budgetIDs(const WorkspaceStore &store) const;

    friend bool operator==(const BudgetScope &, const BudgetScope &) = default;

private:
    BudgetScope(Kind kind, const QUuid &id)
        : m_kind(kind)
        , m_id(id)
    {
    }

    Kind m_kind = Kind::all;
    QUuid m_id;
};

size_t qHash(const BudgetScope &scope, size_t seed = 0);

Q_DECLARE_METATYPE(BudgetScope)

// A scope kept in the user's settings under `key` as its stored text.
// Reading parses (anything unreadable is all); writing stores the text. The
// stored text stays as it is until something is written, even when the scope
// no longer validates.
class StoredBudgetScope {
public:
    explicit StoredBudgetScope(QString key, QString defaultText = QStringLiteral("all"));

    [[nodiscard]] QString key() const { return m_key; }
    [[nodiscard]] BudgetScope value() const;
    void setValue(const BudgetScope &scope);

private:
    QString m_key;
    QString m_defaultText;
};

// Who may narrow to what: the store's budgets the signed-in profile
// administers, in store order, and the groups holding at least one of them,
// in group order.
[[nodiscard]] QList<Budget> administeredBudgets(const WorkspaceStore &store);
[[nodiscard]] QList<BudgetGroup> managedBudgetGroups(const WorkspaceStore &store);

// What the scope dropdown offers: all, then the managed groups, then the
// administered budgets, each section kept together in order of first
// appearance.
[[nodiscard]] QList<FilterOption> budgetScopeOptions(const WorkspaceStore &store);

// The Hong Kong calendar day of an instant as "YYYY-MM-DD".
[[nodiscard]] QString dayKey(const Date &date);

[[nodiscard]] QSet<ClaimStatus> claimStatusSetFromArray(const QList<ClaimStatus> &statuses);

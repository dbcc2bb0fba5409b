#pragma once

#include "model/Claim.h"
#include "model/PayeeProfile.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QMetaType>
#include <QPointer>
#include <QSet>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class WorkspaceStore;

// What every row of one claim list shows; one set per list.
struct ClaimRowOptions {
    // An administrator's list: the payee's avatar and name lead the row.
    bool showsPayee = false;
    // The submission date joins the date line.
    bool showsSubmission = false;
    // The budget and budget-group labels join the meta line.
    bool showsBudget = false;
    // No meta line and no status badge.
    bool compact = false;
    bool showsDocumentDate = true;
    // Amounts as on the receipt instead of the effective amount.
    bool receipt = false;
};

// A claim's report code in a report's numbering, shown in its own column.
struct ClaimReportCode {
    QString code;
    std::optional<QString> warning;
    // Left out of this report: struck through and faded.
    bool muted = false;
};

// Everything one painted row shows, worked out when the row is first asked
// for after a change of the workspace (not per paint, and not for rows never
// shown).
struct ClaimRowContent {
    QUuid claimID;
    ClaimStatus status = ClaimStatus::draft;
    // Effective amount below the HKD value or a total exceeded.
    bool capped = false;
    // The payee's full name (payee rows) or the claim's category.
    QString title;
    // The category under the name in payee rows; empty otherwise.
    QString subtitle;
    std::optional<QString> budgetName;
    std::optional<QString> groupName;
    // Empty when the row shows no date line.
    QString dateLine;
    QString note;
    // The cap mark before the badge, payee rows only.
    bool capMark = false;
    QString capTooltip;
    QString amountText;
    bool amountMarked = false;
    // Whose avatar leads a payee row.
    std::optional<PayeeProfile> avatarProfile;
    std::optional<ClaimReportCode> code;
    // None: the row has no selection toggle.
    std::optional<bool> selected;
    bool selectionDisabled = false;
    bool compact = false;

    // The code column's tooltip.
    [[nodiscard]] QString codeTooltip() const;
    // The selection toggle's accessible name.
    [[nodiscard]] QString toggleName() const;
};
Q_DECLARE_METATYPE(ClaimRowContent)

// The text of a row's date line: "单据日期 …", and "，提交于 …" when asked
// for and the claim was submitted.
[[nodiscard]] QString claimDateLine(const Claim &claim, bool showsSubmission);
// The tooltip of a payee row's cap mark.
[[nodiscard]] QString claimCapTooltip(const Claim &claim);
// A budget's name as a claim row shows it: without its group's name and
// " · " in front when it lies in a group, "已删除预算" when it is gone. The
// group name is set only for a budget in a group.
struct ClaimBudgetLabels {
    QString budgetName;
    std::optional<QString> groupName;
};
[[nodiscard]] ClaimBudgetLabels claimBudgetLabels(const WorkspaceStore &store,
                                                  const QUuid &budgetID);

// One list of claims for the painting delegate. Screens give it the claims
// (or a query that picks them from the store); the model works out a row's
// texts the first time the row is asked for after the store changes, and the
// delegate only reads them, so a list of tens of thousands of claims neither
// formats every row on a change nor does work per paint.
class ClaimListModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role {
        ContentRole = Qt::UserRole + 1, // ClaimRowContent
        ClaimIDRole,                    // QUuid
        StatusRole,                     // int (ClaimStatus)
        AmountTextRole,                 // QString
    };

    using Query = std::function<QList<Claim>(const WorkspaceStore &store)>;

    ClaimListModel(WorkspaceStore *store, ClaimRowOptions options, QObject *parent = nullptr);

    [[nodiscard]] const ClaimRowOptions &options() const { return m_options; }
    void setOptions(const ClaimRowOptions &options);

    // A fixed list of claims; the rows' texts still follow the store.
    void setClaims(QList<Claim> claims);
    // Both at once, so the rows are made once.
    void setClaims(QList<Claim> claims, QHash<QUuid, QString> notes);
    // Claims picked from the store, picked again at every store change.
    void setQuery(Query query);
    // Off: the rows are made again only when given claims again, for an
    // owner that gives them at every store change anyway.
    void setFollowsStore(bool follows) { m_followsStore = follows; }

    // Notes under rows (warnings), by claim id; an empty text shows nothing.
    void setNotes(QHash<QUuid, QString> notes);
    // Report codes by claim id; claims without one show an empty column
    // while any row has a code.
    void setReportCodes(QHash<QUuid, ClaimReportCode> codes);
    // None: rows have no selection toggles.
    void setSelection(std::optional<QSet<QUuid>> selected);
    void setSelectionDisabled(QSet<QUuid> ids);
    // Claims whose rows have no toggle even while the list has a selection.
    void setUnselectable(QSet<QUuid> ids);
    [[nodiscard]] const std::optional<QSet<QUuid>> &selection() const { return m_selection; }

    [[nodiscard]] const QList<Claim> &claims() const { return m_claims; }
    [[nodiscard]] std::optional<Claim> claimAt(int row) const;
    [[nodiscard]] int rowOf(const QUuid &claimID) const;
    [[nodiscard]] const ClaimRowContent &contentAt(int row) const;
    // The row's height in a list `width` wide, as the delegate lays it out;
    // worked out from the claim and its note without the row's texts, and
    // kept until the rows or the width change.
    [[nodiscard]] int rowHeight(int row, int width) const;
    [[nodiscard]] bool hasCodeColumn() const { return !m_codes.isEmpty(); }
    // Some row may carry a note (rows then differ in height).
    [[nodiscard]] bool hasNotes() const { return !m_notes.isEmpty(); }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    void storeChanged();
    void rebuild();
    [[nodiscard]] ClaimRowContent contentFor(const Claim &claim) const;

    QPointer<WorkspaceStore> m_store;
    ClaimRowOptions m_options;
    Query m_query;
    bool m_followsStore = true;
    QList<Claim> m_claims;
    // Worked out on demand since the last rebuild.
    mutable std::vector<std::unique_ptr<ClaimRowContent>> m_rows;
    // Heights at m_heightsWidth; 0 where not yet asked for.
    mutable std::vector<int> m_heights;
    mutable int m_heightsWidth = -1;
    mutable std::optional<QHash<QUuid, int>> m_rowOfClaim;
    mutable std::optional<QHash<QUuid, PayeeProfile>> m_profiles;
    mutable QHash<QUuid, ClaimBudgetLabels> m_budgetLabels;
    QHash<QUuid, QString> m_notes;
    QHash<QUuid, ClaimReportCode> m_codes;
    std::optional<QSet<QUuid>> m_selection;
    QSet<QUuid> m_selectionDisabled;
    QSet<QUuid> m_unselectable;
};

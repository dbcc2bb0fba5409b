/*
 * Turns a list of claims into rows for a painting delegate, working out each row's texts only when
 * the row is first asked for. Claims come either as a fixed list or from a query that is run again
 * at every store change. Each setter and each followed store change ends in rebuild(), which
 * resets the model and empties every cache. contentAt() and rowHeight() then refill their caches
 * one row at a time. rowHeight() must therefore derive the same row shape that contentFor() would
 * build, without building the row.
 */
#include "claims/ClaimListModel.h"

#include "claims/ClaimAmount.h"
#include "claims/ClaimRowDelegate.h"
#include "claims/ClaimStatusBadge.h"
#include "model/ClaimRules.h"
#include "model/Formatters.h"
#include "model/PeopleRules.h"
#include "store/WorkspaceStore.h"
#include "ui/EditorHeader.h"

QString ClaimRowContent::codeTooltip() const
{
    if (!code)
        return {};
    // Muted is checked before warning, so a claim left out of the report shows only the
    // not-reported text, even if it also carries a warning.
    if (code->muted)
        return QStringLiteral("本次不上报，上报编号空着不用");
    if (code->warning)
        return QStringLiteral("尚未重新通过：") + *code->warning;
    return QStringLiteral("上报编号");
}

QString ClaimRowContent::toggleName() const
{
    // A row with no toggle (selected is none) reads as unselected. Payee rows, whose title is the
    // payee's name, name the toggle by their subtitle, the category.
    return (selected.value_or(false) ? QStringLiteral("取消选择 ") : QStringLiteral("选择 ")) +
           (subtitle.isEmpty() ? title : subtitle);
}

QString claimDateLine(const Claim &claim, bool showsSubmission)
{
    QString line = QStringLiteral("单据日期 ") + formatDate(claim.documentDate);
    // The submission part needs both the flag and a submission date, so an unsubmitted claim shows
    // only its document date.
    if (showsSubmission && claim.submittedAt)
        line += QStringLiteral("，提交于 ") + formatDate(*claim.submittedAt);
    return line;
}

QString claimCapTooltip(const Claim &claim)
{
    // A personal cap shows as an effective HKD amount below the claim's HKD value; any other
    // capped claim gets the over-total wording.
    return effectiveHKDAmount(claim) < claim.hkdAmount()
               ? QStringLiteral("超出个人额度，按额度核定")
               : QStringLiteral("提交时超出预算总额，详情见报销单");
}

ClaimBudgetLabels claimBudgetLabels(const WorkspaceStore &store, const QUuid &budgetID)
{
    // Live budgets are searched first, then deleted ones, so a claim still gets labels for a
    // budget that has since been deleted.
    const Budget *found = nullptr;
    for (const Budget &budget : store.budgets()) {
        if (budget.id == budgetID) {
            found = &budget;
            break;
        }
    }
    if (!found) {
        for (const Budget &budget : store.deletedBudgets()) {
            if (budget.id == budgetID) {
                found = &budget;
                break;
            }
        }
    }
    // Found in neither list: the store's own name for the id is used, with no group.
    if (!found)
        return {store.budgetName(budgetID), std::nullopt};
    const std::optional<BudgetGroup> group = store.groupContainingBudget(budgetID);
    if (!group)
        return {found->name, std::nullopt};
    return {EditorHeader::budgetShortName(*found, group), group->name};
}

ClaimListModel::ClaimListModel(WorkspaceStore *store, ClaimRowOptions options, QObject *parent)
    : QAbstractListModel(parent)
    , m_store(store)
    , m_options(options)
{
    if (store)
        connect(store, &WorkspaceStore::changed, this, &ClaimListModel::storeChanged);
}

void ClaimListModel::setOptions(const ClaimRowOptions &options)
{
    m_options = options;
    rebuild();
}

void ClaimListModel::setClaims(QList<Claim> claims)
{
    // Clearing the query stops storeChanged() from replacing this list, yet store changes still
    // rebuild the rows, so their texts follow the store.
    m_query = nullptr;
    m_claims = std::move(claims);
    rebuild();
}

void ClaimListModel::setClaims(QList<Claim> claims, QHash<QUuid, QString> notes)
{
    m_query = nullptr;
    m_claims = std::move(claims);
    m_notes = std::move(notes);
    rebuild();
}

void ClaimListModel::setQuery(Query query)
{
    m_query = std::move(query);
    m_claims = m_query && m_store ? m_query(*m_store) : QList<Claim>();
    rebuild();
}

void ClaimListModel::setNotes(QHash<QUuid, QString> notes)
{
    m_notes = std::move(notes);
    rebuild();
}

void ClaimListModel::setReportCodes(QHash<QUuid, ClaimReportCode> codes)
{
    m_codes = std::move(codes);
    rebuild();
}

void ClaimListModel::setSelection(std::optional<QSet<QUuid>> selected)
{
    m_selection = std::move(selected);
    rebuild();
}

void ClaimListModel::setSelectionDisabled(QSet<QUuid> ids)
{
    m_selectionDisabled = std::move(ids);
    rebuild();
}

void ClaimListModel::setUnselectable(QSet<QUuid> ids)
{
    m_unselectable = std::move(ids);
    rebuild();
}

std::optional<Claim> ClaimListModel::claimAt(int row) const
{
    if (row < 0 || row >= m_claims.size())
        return std::nullopt;
    return m_claims.at(row);
}

int ClaimListModel::rowOf(const QUuid &claimID) const
{
    // The id-to-row map is built on the first lookup after a rebuild and reused until the next
    // one. With duplicate ids the later insert overwrites, so the last row wins; unknown ids give
    // -1.
    if (!m_rowOfClaim) {
        QHash<QUuid, int> rows;
        rows.reserve(m_claims.size());
        for (qsizetype i = 0; i < m_claims.size(); ++i)
            rows.insert(m_claims.at(i).id, int(i));
        m_rowOfClaim = std::move(rows);
    }
    return m_rowOfClaim->value(claimID, -1);
}

int ClaimListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_claims.size());
}

const ClaimRowContent &ClaimListModel::contentAt(int row) const
{
    // Row must lie in 0..rowCount()-1, because m_rows is sized to m_claims at every rebuild and
    // at() throws outside it. The returned reference stays valid until the next rebuild.
    std::unique_ptr<ClaimRowContent> &content = m_rows.at(size_t(row));
    if (!content)
        content = std::make_unique<ClaimRowContent>(contentFor(m_claims.at(row)));
    return *content;
}

int ClaimListModel::rowHeight(int row, int width) const
{
    if (row < 0 || row >= m_claims.size())
        return 0;
    // A new width discards every height at once. rebuild() sets the width to -1, so the first call
    // after it always resizes the vector to the current claim count. For example, heights asked at
    // 400 and then at 380 are all worked out again at 380.
    if (width != m_heightsWidth) {
        m_heights.assign(size_t(m_claims.size()), 0);
        m_heightsWidth = width;
    }
    int &height = m_heights.at(size_t(row));
    // Zero marks a height not yet worked out.
    if (height == 0) {
        // What contentFor() would give the row, as far as its height goes.
        const Claim &claim = m_claims.at(row);
        // Each field uses the same condition as contentFor(): toggle as for row.selected, capMark
        // as for payee rows, metaLine when a date line or budget labels would be set. If they
        // disagree, the laid-out height no longer fits the painted row.
        const ClaimRowShape shape{
            .status = claim.status,
            .compact = m_options.compact,
            .capMark = m_options.showsPayee && isCapped(claim),
            .toggle = m_selection && !m_unselectable.contains(claim.id),
            .codeColumn = !m_codes.isEmpty(),
            .subtitle = m_options.showsPayee,
            .metaLine = !m_options.compact &&
                        (m_options.showsDocumentDate || (m_options.showsBudget && m_store)),
            .note = m_notes.value(claim.id)};
        height = ClaimRowDelegate::rowHeight(shape, width);
    }
    return height;
}

QVariant ClaimListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const ClaimRowContent &row = contentAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return row.title;
    case Qt::AccessibleTextRole: {
        QString text = row.title;
        // Title, then subtitle if any, then status title unless compact, then the amount text, all
        // joined by full-width commas.
        if (!row.subtitle.isEmpty())
            text += QStringLiteral("，") + row.subtitle;
        if (!row.compact)
            text += QStringLiteral("，") + claimStatusLook(row.status).title;
        return text + QStringLiteral("，") + row.amountText;
    }
    case ContentRole:
        return QVariant::fromValue(row);
    case ClaimIDRole:
        return row.claimID;
    case StatusRole:
        return int(row.status);
    case AmountTextRole:
        return row.amountText;
    default:
        return {};
    }
}

void ClaimListModel::storeChanged()
{
    if (!m_followsStore)
        return;
    // Query lists are picked again; fixed lists keep their claims, but the rebuild still re-reads
    // names, budgets and profiles.
    if (m_query && m_store)
        m_claims = m_query(*m_store);
    rebuild();
}

void ClaimListModel::rebuild()
{
    beginResetModel();
    m_rows.clear();
    m_rows.resize(size_t(m_claims.size()));
    m_heights.clear();
    m_heightsWidth = -1;
    m_rowOfClaim.reset();
    m_profiles.reset();
    m_budgetLabels.clear();
    endResetModel();
}

ClaimRowContent ClaimListModel::contentFor(const Claim &claim) const
{
    ClaimRowContent row;
    row.claimID = claim.id;
    row.status = claim.status;
    row.capped = isCapped(claim);
    row.compact = m_options.compact;
    if (m_options.showsPayee) {
        row.title = fullName(claim.payee);
        row.subtitle = resolvedCategory(claim);
        if (!m_profiles) {
            // The first profile per account id, as the list of people orders them.
            m_profiles = m_store ? m_store->profilesByAccount() : QHash<QUuid, PayeeProfile>();
        }
        // A payee with no stored profile falls back to the claim's own payee data for the avatar.
        row.avatarProfile = m_profiles->value(claim.payee.accountID, claim.payee);
        row.capMark = row.capped;
        if (row.capMark)
            row.capTooltip = claimCapTooltip(claim);
    } else {
        row.title = resolvedCategory(claim);
    }
    if (m_options.showsBudget && m_store) {
        // Labels are kept per budget id until the next rebuild, so rows that share a budget search
        // the store's budget lists only once.
        auto found = m_budgetLabels.constFind(claim.budgetID);
        if (found == m_budgetLabels.cend())
            found =
                m_budgetLabels.insert(claim.budgetID, claimBudgetLabels(*m_store, claim.budgetID));
        row.budgetName = found->budgetName;
        row.groupName = found->groupName;
    }
    if (m_options.showsDocumentDate)
        row.dateLine = claimDateLine(claim, m_options.showsSubmission);
    row.note = m_notes.value(claim.id);
    const ClaimAmountOptions amount{
        .width = 120, .bold = true, .marks = !m_options.showsPayee, .receipt = m_options.receipt};
    row.amountText = claimAmountText(claim, m_options.receipt);
    row.amountMarked = claimAmountMarked(claim, amount);
    // While any code exists, every row gets one: a default empty code where the claim has none, so
    // the column stays present. With no codes at all, row.code stays none and no column shows.
    if (!m_codes.isEmpty()) {
        const auto code = m_codes.constFind(claim.id);
        row.code = code != m_codes.cend() ? *code : ClaimReportCode{};
    }
    // Left none when the list has no selection or the claim is unselectable, which hides the
    // toggle. selectionDisabled is set on its own and applies either way.
    if (m_selection && !m_unselectable.contains(claim.id))
        row.selected = m_selection->contains(claim.id);
    row.selectionDisabled = m_selectionDisabled.contains(claim.id);
    return row;
}

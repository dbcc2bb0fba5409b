/*
 * Edits a budget's members, administrators and per-member limits through references to a Budget
 * and a limit list held by the caller. BudgetMembersSettings wraps a MemberPermissionsPanel and
 * routes its add, remove and administrator callbacks into BudgetDrafts. After each change it emits
 * edited and refreshes the panel and a block of hints below it. BudgetAllowancesSettings shows the
 * total, assigned and unassigned amounts above one row per limit, with check boxes that collect a
 * selection. AllowanceBatchSheet reads one amount and hands it back, and applyBatchAmount writes
 * it into each selected limit.
 */
#include "budgets/BudgetMembersSettings.h"

#include "budgets/BudgetDrafts.h"
#include "budgets/BudgetFormControls.h"
#include "model/Formatters.h"
#include "people/MemberPermissionsPanel.h"
#include "people/PeoplePicker.h"
#include "store/WorkspaceStore.h"
#include "ui/AppButton.h"
#include "ui/AppCheckbox.h"
#include "ui/DestructiveConfirmationSheet.h"
#include "ui/EditorHeader.h"
#include "ui/Panel.h"
#include "ui/ProfileFields.h"
#include "ui/SheetActionBar.h"
#include "ui/TextLink.h"

#include <QHBoxLayout>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Pixel sizes shared by the settings widgets and the batch sheet.
struct MembersMetrics {
    int spacing = 16;
    int toolSpacing = 10;
    int toolHeight = 36;
    int sheetWidth = 480;
    int sheetPadding = 24;
    int smallPixelSize = 12;
    int amountsSpacing = 24;
};

const MembersMetrics &membersMetrics()
{
    // Built once on the first call.
    static const MembersMetrics m;
    return m;
}

PaletteLabel *secondaryText(const QString &text, int size, QWidget *parent)
{
    return new PaletteLabel(text, roleColor(PaletteRole::secondaryText), uiFont(size),
                            TextWrap::wrap, parent);
}

// Runs `change` after the signal that asked for it has returned, so that a
// rebuild never deletes the widget still emitting.
void later(QObject *context, std::function<void()> change)
{
    // Because the call is tied to context, it is dropped if context is deleted first.
    QTimer::singleShot(0, context, std::move(change));
}

} // namespace

// --- BudgetMembersSettings ---

BudgetMembersSettings::BudgetMembersSettings(WorkspaceStore &store, Budget &budget,
                                             QList<MemberLimit> &limits, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_budget(budget)
    , m_limits(limits)
    , m_layout(new QVBoxLayout(this))
{
    const MembersMetrics &m = membersMetrics();
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(m.spacing);
    MemberPermissionsArguments panel;
    panel.title = u"预算成员与管理员"_s;
    // The panel is built once here. Later changes reach it through setState in refresh.
    panel.members = BudgetDrafts::members(m_budget, m_store);
    panel.administrators =
        QSet<QUuid>(m_budget.administratorIDs.cbegin(), m_budget.administratorIDs.cend());
    panel.editingAdministrators = m_editingAdministrators;
    // The flag is stored so that refresh can pass it back, keeping the panel's mode across
    // setState calls.
    panel.setEditingAdministrators = [this](bool on) {
        m_editingAdministrators = on;
    };
    panel.canEdit = true;
    panel.description =
        u"通过“添加成员”补充名单，或直接移除成员；至少保留一位管理员。新增成员的额度在“报销额度”页设置。"_s;
    panel.selectMembersTitle = u"添加成员"_s;
    panel.selectMembers = [this] {
        openPicker();
    };
    panel.setAdministrator = [this](QUuid id, bool on) {
        setAdministrator(id, on);
    };
    panel.removeMembers = [this](QSet<QUuid> ids) {
        removeMembers(ids);
    };
    m_panel = new MemberPermissionsPanel(std::move(panel), this);
    m_layout->addWidget(m_panel);
    // A separate layout under the panel holds the hint block that refresh replaces.
    m_hints = new QVBoxLayout;
    m_hints->setSpacing(m.spacing);
    m_layout->addLayout(m_hints);
    refresh();
}

void BudgetMembersSettings::openPicker()
{
    PickerSetup setup;
    // Current members are passed as existing, so the picker can tell them apart.
    setup.existing = QSet<QUuid>(m_budget.memberIDs.cbegin(), m_budget.memberIDs.cend());
    setup.allowsGroups = true;
    PeoplePicker::present(
        &m_store, std::move(setup),
        [self = QPointer<BudgetMembersSettings>(this)](const QList<PayeeProfile> &people) {
            // The callback may run after this widget is gone, so the QPointer is checked.
            if (self)
                self->addMembers(people);
        },
        window());
}

void BudgetMembersSettings::addMembers(const QList<PayeeProfile> &people)
{
    BudgetDrafts::addMembers(m_budget, m_limits, people);
    emit edited();
    // Refreshes at once because this call comes from the picker, not from inside the panel.
    refresh();
}

void BudgetMembersSettings::removeMembers(const QSet<QUuid> &ids)
{
    BudgetDrafts::removeMembers(m_budget, m_limits, ids, m_store);
    emit edited();
    // The panel is still in the call that asked for this.
    later(this, [this] { refresh(); });
}

void BudgetMembersSettings::setAdministrator(const QUuid &id, bool administrator)
{
    BudgetDrafts::setAdministrator(m_budget, id, administrator);
    emit edited();
    // Deferred for the same reason as removal: the panel's callback is still running.
    later(this, [this] { refresh(); });
}

void BudgetMembersSettings::refresh()
{
    m_panel->setState(
        BudgetDrafts::members(m_budget, m_store),
        QSet<QUuid>(m_budget.administratorIDs.cbegin(), m_budget.administratorIDs.cend()),
        m_editingAdministrators);
    // Deletes the previous hint block and builds a new one. On the first call there is none.
    delete m_content;
    auto *content = new QWidget(this);
    m_content = content;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(membersMetrics().spacing);

    // Ids the workspace no longer knows block every save of the budget, so
    // they are listed for removal instead of being hidden.
    const QList<QUuid> unknown = BudgetDrafts::unknownMembers(m_budget, m_store);
    if (!unknown.isEmpty()) {
        auto *panel = new Panel(u"未知成员"_s, content);
        for (const QUuid &id : unknown) {
            auto *row = new QWidget(panel);
            auto *rowLayout = new QHBoxLayout(row);
            rowLayout->setContentsMargins(0, 6, 0, 6);
            // The id is shown uppercase and without braces, both in the label and in the link's
            // accessible name.
            const QString idText = id.toString(QUuid::WithoutBraces).toUpper();
            rowLayout->addWidget(secondaryText(u"未知成员 "_s + idText, 13, row), 1);
            auto *remove = new TextLink(u"移除"_s, row);
            remove->setAccessibleName(u"移除未知成员 "_s + idText);
            // Deferred so the link's click returns before refresh deletes its row. removeMembers
            // then defers its own refresh once more.
            connect(remove, &QAbstractButton::clicked, this,
                    [this, id] { later(this, [this, id] { removeMembers({id}); }); });
            rowLayout->addWidget(remove);
            panel->addWidget(row);
        }
        layout->addWidget(panel);
    }
    layout->addWidget(new FormHint(
        u"管理员可以修改预算、分配额度和审核报销。移除成员仅撤销此预算的权限和额度，账号与已有报销记录保留，保存后生效。"_s,
        false, content));
    // A second, warning-style hint repeats that unknown ids must go before saving.
    if (!unknown.isEmpty())
        layout->addWidget(
            new FormHint(u"有成员已不在团队中，移除后才能保存此预算。"_s, true, content));
    // Warns when the current user's account is not among the draft's administrators.
    if (!m_budget.administratorIDs.contains(m_store.profile().accountID))
        layout->addWidget(new FormHint(u"保存后，你将不再拥有此预算的管理权限。"_s, true, content));
    m_hints->addWidget(content);
}

// --- BudgetAllowancesSettings ---

BudgetAllowancesSettings::BudgetAllowancesSettings(const WorkspaceStore &store,
                                                   const Budget &budget, QList<MemberLimit> &limits,
                                                   bool sharedAcrossBatches, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_budget(budget)
    , m_limits(limits)
    , m_shared(sharedAcrossBatches)
{
    // Built once. When m_shared is set, the unassigned figure and the over-total warning stay
    // hidden.
    build();
}

void BudgetAllowancesSettings::setSelected(const QUuid &id, bool on)
{
    if (on)
        m_selected.insert(id);
    else
        m_selected.remove(id);
}

void BudgetAllowancesSettings::toggleAll()
{
    // All selected means clear; anything less means select every limit. Two of three selected
    // gives all three, and three of three gives none.
    const bool all = m_selected.size() == m_limits.size();
    m_selected.clear();
    if (!all)
        for (const MemberLimit &limit : m_limits)
            m_selected.insert(limit.id);
    refreshSelection();
}

void BudgetAllowancesSettings::applyBatchAmount(const Decimal &amount)
{
    // Rows and limits were appended in the same order during build, so row i is updated from limit
    // i.
    BudgetDrafts::applyBatchAmount(m_limits, m_selected, amount);
    for (qsizetype i = 0; i < m_rows.size() && i < m_limits.size(); ++i)
        m_rows[i]->setLimit(m_limits[i]);
    refreshFigures();
    refreshSelection();
    emit edited();
}

void BudgetAllowancesSettings::openBatchSheet()
{
    // The sheet is told how many are selected now. Its amount comes back through a callback
    // guarded against this widget's deletion.
    auto *sheet = new AllowanceBatchSheet(
        int(m_selected.size()),
        [self = QPointer<BudgetAllowancesSettings>(this)](Decimal amount) {
            if (self)
                self->applyBatchAmount(amount);
        },
        window());
    sheet->open();
}

QStringList BudgetAllowancesSettings::figureTexts() const
{
    // Two texts, or three when the unassigned figure is shown.
    QStringList texts{m_totalAmount->valueText(), m_assignedAmount->valueText()};
    if (!m_unassignedAmount->isHidden())
        texts.append(m_unassignedAmount->valueText());
    return texts;
}

bool BudgetAllowancesSettings::showsOverTotalWarning() const
{
    return !m_overTotal->isHidden();
}

void BudgetAllowancesSettings::refreshFigures()
{
    // Example: total 1000 and assigned 1200, not shared, give an unassigned figure of -200 and
    // show the warning. When shared, both are hidden. A missing or NaN total hides both too.
    const Decimal assigned = BudgetDrafts::assignedTotal(m_limits);
    // A total that does not read as an amount has no figures to give.
    const std::optional<Decimal> &total = m_budget.total;
    const bool readable = total && !total->isNaN();
    m_totalAmount->setAmount(total);
    m_assignedAmount->setAmount(assigned);
    m_unassignedAmount->setVisible(!m_shared && readable);
    if (readable)
        m_unassignedAmount->setAmount(*total - assigned);
    m_overTotal->setVisible(!m_shared && readable && *total < assigned);
}

void BudgetAllowancesSettings::refreshSelection()
{
    // An empty list never counts as all selected, so the link keeps its select-all text and is
    // disabled.
    const bool allSelected = !m_limits.isEmpty() && m_selected.size() == m_limits.size();
    m_all->setText(allSelected ? u"取消全选"_s : u"全选"_s);
    m_all->setAccessibleName(m_all->text());
    m_all->setEnabled(!m_limits.isEmpty());
    m_count->setText(u"已选择 "_s + QString::number(m_selected.size()) + u" 人"_s);
    m_batch->setEnabled(!m_selected.isEmpty());
    for (qsizetype i = 0; i < m_boxes.size() && i < m_limits.size(); ++i) {
        // Blocking signals stops setChecked from firing toggled, which would call setSelected and
        // this method again.
        const QSignalBlocker quiet(m_boxes[i]);
        m_boxes[i]->setChecked(m_selected.contains(m_limits[i].id));
    }
}

void BudgetAllowancesSettings::build()
{
    const MembersMetrics &m = membersMetrics();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *panel = new Panel(u"额度分配"_s, this);

    auto *amounts = new QHBoxLayout;
    amounts->setSpacing(m.amountsSpacing);
    // A shared budget labels its figure as a total, not as the budget's own total.
    m_totalAmount = new BudgetAmount(m_shared ? u"总额"_s : u"预算总额"_s, m_budget.total,
                                     u"未设总额"_s, panel);
    amounts->addWidget(m_totalAmount);
    m_assignedAmount = new BudgetAmount(u"已分配额度"_s, Decimal(0), u"未设总额"_s, panel);
    amounts->addWidget(m_assignedAmount);
    m_unassignedAmount = new BudgetAmount(u"未分配金额"_s, Decimal(0), u"未设总额"_s, panel);
    amounts->addWidget(m_unassignedAmount);
    amounts->addStretch(1);
    panel->addLayout(amounts);
    if (m_shared)
        panel->addWidget(new FormHint(
            u"每人额度是所有批次合计的上限，成员报销不能超过；各人额度加起来可以超过总额。"_s,
            false, panel));
    m_overTotal = new FormHint(u"成员上限合计超过预算总额，请调整后再保存。"_s, true, panel);
    panel->addWidget(m_overTotal);
    panel->addWidget(new FormHint(
        u"勾选成员可批量设置额度。成员报销不能超过个人上限；“待分配额度”的成员暂时不能提交。"_s,
        false, panel));
    panel->addWidget(new Divider(panel));

    auto *bar = new QHBoxLayout;
    m_all = new TextLink(u"全选"_s, panel);
    connect(m_all, &QAbstractButton::clicked, this, [this] { toggleAll(); });
    bar->addWidget(m_all);
    m_count = secondaryText(QString(), m.smallPixelSize, panel);
    bar->addWidget(m_count);
    bar->addStretch(1);
    m_batch = new AppButton(u"批量设置上限"_s, panel);
    m_batch->setAccessibleName(u"批量设置上限"_s);
    connect(m_batch, &QAbstractButton::clicked, this, [this] { openBatchSheet(); });
    bar->addWidget(m_batch);
    panel->addLayout(bar);

    // Usage figures cover this budget alone.
    const QSet<QUuid> ids{m_budget.id};
    for (qsizetype i = 0; i < m_limits.size(); ++i) {
        const MemberLimit limit = m_limits[i];
        // The box goes to the row, which places it.
        auto *box = new AppCheckbox(QString(), false);
        box->setAccessibleName(u"选择 "_s + limit.username);
        box->setFixedSize(24, 24);
        connect(box, &QAbstractButton::toggled, this, [this, id = limit.id](bool on) {
            setSelected(id, on);
            refreshSelection();
        });
        const Decimal approved = m_store.approvedTotal(ids, limit.username);
        const Decimal waiting = m_store.pendingSummary(ids, limit.username).total;
        auto *row = new MemberLimitRow(m_store, limit, approved, waiting, box, nullptr, panel);
        // Matched by id. A change updates the figures and emits edited without rebuilding the
        // rows.
        connect(row, &MemberLimitRow::limitChanged, this,
                [this, id = limit.id](const MemberLimit &changed) {
                    for (MemberLimit &entry : m_limits) {
                        if (entry.id != id)
                            continue;
                        entry = changed;
                        refreshFigures();
                        emit edited();
                        return;
                    }
                });
        panel->addWidget(row);
        m_rows.append(row);
        m_boxes.append(box);
        if (i + 1 < m_limits.size())
            panel->addWidget(new Divider(panel));
    }
    layout->addWidget(panel);
    // Sets the initial figures, count, link text and box states once every row exists.
    refreshFigures();
    refreshSelection();
}

// --- AllowanceBatchSheet ---

AllowanceBatchSheet::AllowanceBatchSheet(int count, std::function<void(Decimal)> applyAmount,
                                         QWidget *parent)
    : SheetDialog(parent)
    , m_apply(std::move(applyAmount))
{
    const MembersMetrics &m = membersMetrics();
    setAccessibleName(u"批量设置上限"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    EditorHeaderArguments header;
    header.title = u"批量设置上限"_s;
    layout->addWidget(new EditorHeader(header, this));
    auto *body = new QVBoxLayout;
    body->setContentsMargins(m.sheetPadding, m.sheetPadding, m.sheetPadding, m.sheetPadding);
    body->setSpacing(18);
    // The count is fixed when the sheet opens.
    body->addWidget(secondaryText(
        u"为所选 "_s + QString::number(count) + u" 位成员设置相同的报销上限。"_s, 13, this));
    m_amount = new ProfileField(u"每人上限（港币）"_s, QString(), false, std::nullopt, this);
    m_amount->textField()->setAccessibleName(u"每人上限（港币）"_s);
    body->addWidget(m_amount);
    body->addWidget(secondaryText(u"此操作会替换所选成员的原有上限，保存预算设置后生效。"_s,
                                  m.smallPixelSize - 1, this));
    layout->addLayout(body);
    EditorFooterArguments footer;
    footer.buttonTitle = u"应用"_s;
    footer.cancel = [this] {
        reject();
    };
    footer.save = [this] {
        this->apply();
    };
    m_footer = new EditorFooter(footer, this);
    layout->addWidget(m_footer);
    fitHeightToContent(m.sheetWidth);
}

void AllowanceBatchSheet::apply()
{
    const std::optional<Decimal> amount = parseAmount(m_amount->text(), 2);
    // Text that doesn't parse and negative amounts are rejected with the footer error, and the
    // sheet stays open. Zero is accepted.
    if (!amount || amount->isNegative()) {
        m_footer->setError(invalidAmount);
        return;
    }
    // Copied to a local so the callback is called from it after accept() has closed the sheet, not
    // through a member.
    const auto applyAmount = m_apply;
    accept();
    if (applyAmount)
        applyAmount(*amount);
}

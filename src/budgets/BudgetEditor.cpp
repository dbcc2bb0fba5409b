/*
 * Runs the sheet that creates a single or batched budget or edits an existing one, built from a
 * header, a tab strip, a scrolling page and a footer. The draft, its member caps, the batch plans
 * and the typed total live on the editor, and the page for the current tab is built again from
 * them on every tab change. Pressing the primary button keeps the caps to current members, turns
 * on field errors and runs BudgetDrafts::checkBudgetDraft. The first problem found sets the footer
 * text and can switch tabs; otherwise the sheet goes busy and runSave hands the draft to the
 * store, accepting on success and re-enabling the controls on failure.
 */
#include "budgets/BudgetEditor.h"

#include "budgets/BatchPlansEditor.h"
#include "budgets/BudgetFormControls.h"
#include "budgets/BudgetMembersSettings.h"
#include "claims/ClaimAllowance.h"
#include "model/Formatters.h"
#include "store/WorkspaceStore.h"
#include "ui/AppCalendarPanel.h"
#include "ui/AppDatePicker.h"
#include "ui/DisabledFocus.h"
#include "ui/EditorHeader.h"
#include "ui/FormField.h"
#include "ui/Headings.h"
#include "ui/Panel.h"
#include "ui/ProfileFields.h"
#include "ui/ScrollablePage.h"
#include "ui/SectionTabs.h"
#include "ui/SheetActionBar.h"

#include <QApplication>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// Sizes shared by the sheet, both form grids and the group panel; the sheet's size is fixed to
// `size` in the constructor.
struct BudgetEditorMetrics {
    QSize size{780, 760};
    int padding = 24;
    int spacing = 24;
    int columnSpacing = 20;
    int rowSpacing = 16;
    int groupSpacing = 12;
    int groupLinePixelSize = 13;
    int groupLabelSize = 15;
};

// A single static instance, built on the first call and shared by every editor.
const BudgetEditorMetrics &budgetEditorMetrics()
{
    static const BudgetEditorMetrics m;
    return m;
}

// Two equally stretched columns, so paired fields such as name and total, or earliest date and
// deadline, get equal widths; the caller owns the grid once it adds it to a panel.
QGridLayout *formGrid()
{
    const BudgetEditorMetrics &m = budgetEditorMetrics();
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(m.columnSpacing);
    grid->setVerticalSpacing(m.rowSpacing);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    return grid;
}
} // namespace

// m_batches always starts from the default plans, but only the batched tab list contains the
// batches tab that shows them.
BudgetEditor::BudgetEditor(WorkspaceStore *store, Budget draft, bool batched, QWidget *parent)
    : SheetDialog(parent)
    , m_store(store)
    , m_batched(batched)
    , m_draft(std::move(draft))
    , m_batches(BudgetDrafts::defaultBatches())
{
    const BudgetEditorMetrics &m = budgetEditorMetrics();
    setFixedSize(m.size);
    setAccessibleName(batched ? u"新建预算组"_s : u"预算设置"_s);
    // Without a store the draft is kept as passed in and m_limits stays empty; buildTab and save
    // then return at once.
    if (m_store) {
        BudgetDrafts::completeNewDraft(m_draft, *m_store);
        m_limits = BudgetDrafts::initialLimits(m_draft, *m_store);
    }
    // The amount the total fields fall back on when the draft has no total; for example, a draft
    // without a total makes the batched field show 10000.
    m_savedTotal = m_draft.total ? *m_draft.total : Decimal(10000);

    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    // m_header is still null here, so the header is inserted at index 0, above the tabs added
    // next.
    refreshHeader();

    QStringList titles;
    for (BudgetSettingsTab tab : tabs())
        titles.append(budgetSettingsTabTitle(tab));
    m_tabs = new EditorTabs(titles, 0, u"预算设置"_s, this);
    // An index outside the tab list falls back to the basic tab.
    connect(m_tabs, &EditorTabs::currentIndexChanged, this,
            [this](int index) { setTab(tabs().value(index, BudgetSettingsTab::basic)); });
    m_layout->addWidget(m_tabs);

    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ScrollablePage::styleScrollBar(m_scroll->verticalScrollBar());
    m_scroll->viewport()->setAutoFillBackground(false);
    m_layout->addWidget(m_scroll, 1);

    EditorFooterArguments footer;
    footer.buttonTitle = batched ? u"创建"_s : u"保存"_s;
    footer.cancel = [this] {
        reject();
    };
    footer.save = [this] {
        save();
    };
    m_footer = new EditorFooter(footer, this);
    m_layout->addWidget(m_footer);
    // m_tab defaults to basic, so the first page built is the basic settings.
    buildTab();
}

// A batched sheet always creates new budgets. Otherwise the editor counts as editing only when the
// draft's id is already among the store's budgets, found by a linear scan on each call, including
// on every name edit.
bool BudgetEditor::isEditing() const
{
    if (m_batched || !m_store)
        return false;
    for (const Budget &budget : m_store->budgets())
        if (budget.id == m_draft.id)
            return true;
    return false;
}

QList<BudgetSettingsTab> BudgetEditor::tabs() const
{
    if (m_batched)
        return {BudgetSettingsTab::basic, BudgetSettingsTab::batches, BudgetSettingsTab::members,
                BudgetSettingsTab::allowances};
    return {BudgetSettingsTab::basic, BudgetSettingsTab::members, BudgetSettingsTab::allowances};
}

// A tab missing from this mode's list, such as batches in a single-budget editor, is ignored
// without changing anything.
void BudgetEditor::setTab(BudgetSettingsTab tab)
{
    const int index = int(tabs().indexOf(tab));
    if (index < 0)
        return;
    m_tab = tab;
    m_tabs->setCurrentIndex(index);
    // A rebuild from inside a control's own signal would delete the sender.
    QTimer::singleShot(0, this, [this] { buildTab(); });
}

// Builds a new header each time and swaps it into the old one's place at the top. When editing,
// the title is the draft's current name, so name edits call this again.
void BudgetEditor::refreshHeader()
{
    EditorHeaderArguments a;
    if (m_batched) {
        a.title = u"新建预算组"_s;
        a.titleStyle = HeadingTitleStyle::group;
    } else if (isEditing()) {
        a.title = m_draft.name;
        a.titleStyle = HeadingTitleStyle::budget;
        if (m_store)
            if (const auto group = m_store->groupContainingBudget(m_draft.id))
                a.groupName = group->name;
    } else {
        a.title = u"新建预算"_s;
        a.titleStyle = HeadingTitleStyle::budget;
    }
    auto *header = new EditorHeader(a, this);
    if (m_header) {
        m_layout->replaceWidget(m_header, header);
        delete m_header;
    } else {
        m_layout->insertWidget(0, header);
    }
    m_header = header;
}

// Builds the page for m_tab, replaces the scroll area's page with it, and, if the old page held
// the focus, moves the focus to the current tab's button.
void BudgetEditor::buildTab()
{
    if (!m_store)
        return;
    const BudgetEditorMetrics &m = budgetEditorMetrics();
    // A tab chosen by a click leaves the focus in the page it replaces; it
    // goes to the tab bar then, not on to the footer.
    QWidget *focused = QApplication::focusWidget();
    // With no focused widget this counts as in the page only when a page already exists, so the
    // first build never moves the focus.
    const bool focusInPage =
        m_scroll->widget() && (!focused || m_scroll->widget()->isAncestorOf(focused));
    auto *content = new EditorPageContent;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(m.padding, m.padding, m.padding, m.padding);
    layout->setSpacing(m.spacing);
    switch (m_tab) {
    case BudgetSettingsTab::basic:
        layout->addWidget(buildBasic());
        break;
    case BudgetSettingsTab::batches: {
        auto *batches = new BatchPlansEditor(m_batches, m_showsErrors, content);
        layout->addWidget(batches);
        break;
    }
    case BudgetSettingsTab::members: {
        auto *members = new BudgetMembersSettings(*m_store, m_draft, m_limits, content);
        layout->addWidget(members);
        break;
    }
    case BudgetSettingsTab::allowances: {
        auto *allowances =
            new BudgetAllowancesSettings(*m_store, m_draft, m_limits, m_batched, content);
        layout->addWidget(allowances);
        break;
    }
    }
    layout->addStretch(1);
    // The old page and its fields are deleted here. m_nameField and the other field pointers are
    // QPointers, so they read as null while another tab is shown, and refreshFieldErrors relies on
    // that.
    delete m_scroll->takeWidget();
    m_scroll->setWidget(content);
    m_tabs->placePageAfter(content);
    // The focus is not moved while busy, since the tabs are disabled then.
    if (focusInPage && !m_busy) {
        const int index = int(tabs().indexOf(m_tab));
        const QList<SectionTab *> shown = m_tabs->tabs()->tabs();
        if (index >= 0 && index < shown.size())
            shown[index]->setFocus(Qt::OtherFocusReason);
    }
}

// The batched branch returns early with the name and a required total only. The single branch adds
// an optional total, the date panel and the group panel.
QWidget *BudgetEditor::buildBasic()
{
    const BudgetEditorMetrics &m = budgetEditorMetrics();
    auto *holder = new QWidget;
    auto *column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(m.spacing);

    auto *basics = new Panel(u"基本信息"_s, holder);
    auto *grid = formGrid();
    m_nameField = new ProfileField(u"预算名称"_s, m_draft.name, true, std::nullopt, basics);
    m_nameField->textField()->setAccessibleName(u"预算名称"_s);
    connect(m_nameField, &ProfileField::textChanged, this, [this](const QString &text) {
        m_draft.name = text;
        refreshFieldErrors();
        if (isEditing())
            refreshHeader();
    });
    grid->addWidget(m_nameField, 0, 0, Qt::AlignTop);
    if (m_batched) {
        auto *total = new AmountField(
            u"总额"_s, true,
            m_totalText ? *m_totalText
                        : typedAmountText(m_draft.total ? *m_draft.total : m_savedTotal),
            basics);
        connect(total, &AmountField::valueEdited, this, [this, total](const Decimal &value) {
            m_totalText = total->input()->text();
            m_draft.total = value;
            m_savedTotal = value;
            refreshFieldErrors();
        });
        m_totalField = total;
        grid->addWidget(total, 0, 1, Qt::AlignTop);
        basics->addLayout(grid);
        basics->addWidget(new FormHint(
            u"所有批次共享这一总额，作为上报的参考上限，可以超出。各批的单据日期和提交截止在“分批”中设置。"_s,
            false, basics));
        column->addWidget(basics);
        refreshFieldErrors();
        return holder;
    }
    // A batched sheet makes new budgets, which have nothing approved yet.
    auto *belowApproved = new FormHint(
        u"新总额低于已通过的金额，保存后将显示超额，历史报销记录会保留。"_s, true, basics);
    // The approved amount is read once, when the page is built. For example, with 5,000 approved
    // and the total edited to 4,000, the warning shows; with no total or a NaN total it stays
    // hidden.
    const Decimal approved = m_store->approvedTotal({m_draft.id});
    auto refreshBelowApproved = [this, belowApproved, approved] {
        belowApproved->setVisible(m_draft.total && !m_draft.total->isNaN() &&
                                  *m_draft.total < approved);
    };
    auto *total = new OptionalAmountField(u"预算总额"_s, m_draft.total, m_savedTotal, u"不设总额"_s,
                                          u"只统计报销金额，不设上限"_s, m_totalText, basics);
    connect(total, &OptionalAmountField::changed, this,
            [this, total, refreshBelowApproved](const std::optional<Decimal> &value,
                                                const Decimal &saved) {
                m_totalText = total->input()->text();
                m_draft.total = value;
                m_savedTotal = saved;
                refreshFieldErrors();
                refreshBelowApproved();
            });
    m_totalField = total;
    // The total's title shares its row with the switch-off box; the name's
    // title row is made as tall, so that both inputs start on one line.
    m_nameField->label()->setMinimumHeight(total->labelRow()->sizeHint().height());
    grid->addWidget(total, 0, 1, Qt::AlignTop);
    basics->addLayout(grid);
    basics->addWidget(belowApproved);
    refreshBelowApproved();
    column->addWidget(basics);

    auto *dates = new Panel(u"报销时间"_s, holder);
    auto *dateGrid = formGrid();
    auto *earliest = new AppDatePicker(u"最早单据日期"_s, m_draft.earliestDocumentDate);
    earliest->setAccessibleName(u"最早单据日期"_s);
    m_earliestField = new FormField(u"最早单据日期"_s, earliest, dates);
    auto *deadline = new AppDatePicker(u"提交截止时间"_s, m_draft.deadline, std::nullopt, true);
    deadline->setAccessibleName(u"提交截止时间"_s);
    auto *deadlineField = new FormField(u"提交截止时间"_s, deadline, dates);
    dateGrid->addWidget(m_earliestField, 0, 0, Qt::AlignTop);
    dateGrid->addWidget(deadlineField, 0, 1, Qt::AlignTop);
    dates->addLayout(dateGrid);
    dates->addWidget(new FormHint(
        u"单据日期在最早单据日期当天及以后的费用才能报销；截止后不能再新建报销单，待补件的仍可重新提交。"_s,
        false, dates));
    auto *older = new FormHint(QString(), true, dates);
    m_olderHint = older;
    dates->addWidget(older);
    // The inverted-dates error is set whether or not m_showsErrors is on, so it appears as soon as
    // the dates cross. The older-claims hint stays hidden while the dates are inverted or no older
    // claim exists.
    auto refreshDates = [this, older] {
        if (m_earliestField)
            m_earliestField->setError(BudgetDrafts::datesInvertedIn(m_draft)
                                          ? std::optional(BudgetDrafts::datesInverted)
                                          : std::nullopt);
        const int count = BudgetDrafts::olderClaimsCount(m_draft, *m_store);
        older->setText(u"有 "_s + QString::number(count) +
                       u" 笔已提交的报销单早于此日期。已有记录保留，重新提交时需符合新日期。"_s);
        older->setVisible(!BudgetDrafts::datesInvertedIn(m_draft) && count >= 1);
    };
    connect(earliest, &AppDatePicker::selectionChanged, this,
            [this, refreshDates](const Date &date) {
                // The earliest date is snapped to the start of its Hong Kong day; the deadline is
                // stored exactly as picked.
                m_draft.earliestDocumentDate = startOfHongKongDay(hongKongDay(date));
                refreshDates();
            });
    connect(deadline, &AppDatePicker::selectionChanged, this,
            [this, refreshDates](const Date &date) {
                m_draft.deadline = date;
                refreshDates();
            });
    refreshDates();
    column->addWidget(dates);

    auto *grouping = new Panel(u"预算组"_s, holder);
    if (const auto group = m_store->groupContainingBudget(m_draft.id)) {
        // The totals below cover every budget of the group, not only this one.
        const QSet<QUuid> ids(group->budgetIDs.cbegin(), group->budgetIDs.cend());
        auto *row = new QHBoxLayout;
        row->setSpacing(m.groupSpacing);
        auto *label = new QVBoxLayout;
        label->addWidget(new BudgetGroupLabel(group->name, m.groupLabelSize, grouping));
        label->addWidget(new PaletteLabel(u"总额 "_s + formatHKD(group->total) + u"，组内 "_s +
                                              QString::number(group->budgetIDs.size()) +
                                              u" 笔预算"_s,
                                          roleColor(PaletteRole::secondaryText),
                                          uiFont(m.groupLinePixelSize), TextWrap::wrap, grouping));
        row->addLayout(label);
        ClaimAllowanceSummaryArguments a;
        a.used = m_store->approvedTotal(ids);
        a.limit = group->total;
        a.waiting = m_store->pendingSummary(ids).total;
        a.isGroup = true;
        a.usedLabel = u"已用"_s;
        a.showsFigures = false;
        row->addWidget(new ClaimAllowanceSummary(a, grouping), 1);
        grouping->addLayout(row);
        grouping->addWidget(new FormHint(
            u"与组内其他预算共享总额和成员的预算组额度；日期各自设置。预算组的设置在预算组页面的“编辑设置”中修改。"_s,
            false, grouping));
    } else {
        grouping->addWidget(new FormHint(
            u"尚未加入预算组。需要和其他预算共享总额时，可在“预算管理”页把多笔预算关联为预算组。"_s,
            false, grouping));
    }
    column->addWidget(grouping);
    refreshFieldErrors();
    return holder;
}

// Before the first press of the primary button, both errors are cleared. The field pointers are
// null while the basic tab is not shown. m_totalField holds an AmountField in batched mode and an
// OptionalAmountField otherwise, so exactly one cast succeeds.
void BudgetEditor::refreshFieldErrors()
{
    const std::optional<QString> name =
        m_showsErrors ? BudgetDrafts::nameError(m_draft) : std::nullopt;
    const std::optional<QString> total =
        m_showsErrors ? BudgetDrafts::totalError(m_draft, m_batched) : std::nullopt;
    if (m_nameField)
        m_nameField->setError(name);
    if (auto *field = qobject_cast<AmountField *>(m_totalField.data()))
        field->setError(total);
    if (auto *field = qobject_cast<OptionalAmountField *>(m_totalField.data()))
        field->setError(total);
}

// Blocks dismissal and disables every direct child except the footer (header, tabs and scroll
// area), so no edit can land while the store works; the footer shows its own busy state.
void BudgetEditor::setBusy(bool busy)
{
    m_busy = busy;
    setDismissible(!busy);
    m_footer->setBusy(busy);
    for (QWidget *child : findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (child != m_footer)
            DisabledFocus::setPartEnabled(child, !busy);
}

void BudgetEditor::setError(const QString &error)
{
    m_error = error;
    m_footer->setError(error);
}

void BudgetEditor::save()
{
    if (m_busy || !m_store)
        return;
    // Caps of members removed since the sheet opened are dropped from the draft here, so the
    // checks and the store see only current members' caps; m_limits itself still keeps them.
    m_draft.memberLimits = BudgetDrafts::limitsOfMembers(m_limits, m_draft, *m_store);
    m_showsErrors = true;
    refreshFieldErrors();
    // Each press names the first problem, or leaves the last text in place
    // while the store works; edits between presses change only the fields'
    // own errors.
    if (const auto problem = BudgetDrafts::checkBudgetDraft(m_draft, m_batched, m_batches)) {
        setError(problem->message);
        // A problem on another tab switches to it. The batches tab is rebuilt even when it is
        // already shown, so the rebuilt plans editor gets the m_showsErrors that is now on.
        if (problem->tab != m_tab || problem->tab == BudgetSettingsTab::batches)
            setTab(problem->tab);
        return;
    }
    setBusy(true);
    runSave();
}

// Both pointers are guarded because the sheet or the store can be destroyed while the save is
// awaited. If the sheet is gone, nothing more is touched. If the store is gone, saved stays false
// and the generic failure text is shown.
QCoro::Task<> BudgetEditor::runSave()
{
    const QPointer<BudgetEditor> self(this);
    const QPointer<WorkspaceStore> store = m_store;
    bool saved = false;
    if (store) {
        if (m_batched)
            saved = co_await BudgetDrafts::createBatchedBudget(*store, m_draft,
                                                               m_draft.memberLimits, m_batches);
        else
            saved = co_await store->saveBudget(m_draft);
    }
    if (!self)
        co_return;
    if (saved) {
        accept();
        co_return;
    }
    // The store's own persistence error, when it reports one, is preferred over the generic create
    // or save text.
    const std::optional<QString> reason = store ? store->persistenceError() : std::nullopt;
    setError(reason ? *reason
                    : (m_batched ? BudgetDrafts::createFailed : BudgetDrafts::saveFailed));
    // The controls are re-enabled only after a failure; on success the sheet is accepted while
    // still busy.
    setBusy(false);
}

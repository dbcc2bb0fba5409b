/*
 * A widget showing the review history: filter controls on top, then either an empty-history card
 * or a list card with a summary bar and rows, with a detail pane beside the list when wide. Its
 * state is m_query, m_decision, m_sort and m_budgetIDs. Each control change goes through a setter
 * that calls refresh, which recomputes the scoped, filtered and sorted lists, writes the state
 * back into the controls, and rebuilds the rows and the detail. Resize events of the content area
 * choose between two columns and a single column that opens records in a sheet. Selection is kept
 * by record id and falls back to the first listed record.
 */
#include "approvals/ReviewHistoryView.h"

#include "approvals/InboxRows.h"
#include "approvals/InboxWidgets.h"
#include "approvals/ReviewRecordSheet.h"
#include "claims/AttachmentPreview.h"
#include "ledger/LedgerFilterControls.h"
#include "model/PeopleRules.h"
#include "store/WorkspaceStore.h"
#include "ui/ContentUnavailableView.h"
#include "ui/FilterDropdown.h"
#include "ui/PaletteLabel.h"
#include "ui/Panel.h"
#include "ui/SectionTabs.h"
#include "ui/TextLink.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

const ReviewHistoryMetrics &ReviewHistoryView::metrics()
{
    // A static shared by every view, built on first use.
    static const ReviewHistoryMetrics m;
    return m;
}

ReviewHistoryView::ReviewHistoryView(WorkspaceStore *store, std::optional<QSet<QUuid>> budgetIDs,
                                     QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_budgetIDs(std::move(budgetIDs))
    , m_query(startingReviewQuery())
{
    const ReviewHistoryMetrics &m = metrics();
    setObjectName(QStringLiteral("reviewHistory"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(m.spacing);

    auto *filters = new Panel(QString(), this);
    auto *row1 = new QHBoxLayout;
    row1->setSpacing(m.filterSpacing);
    m_search = new ClaimSearchField(filters);
    row1->addWidget(m_search, 1);
    m_member = new FilterDropdown(QStringLiteral("成员"), filters);
    m_member->setButtonWidths(m.memberMinimumWidth, std::nullopt);
    m_member->setMarksActive(true);
    row1->addWidget(m_member);
    // The date filter gets the initial query and offers only the review-date basis.
    m_date = new DateRangeFilter(m_query, {ClaimDateBasis::review}, filters);
    row1->addWidget(m_date);
    filters->addLayout(row1);
    auto *row2 = new QHBoxLayout;
    row2->setSpacing(m.filterSpacing);
    m_decisions = new SectionTabs(filters);
    m_decisions->setAccessibleName(QStringLiteral("审核决定"));
    row2->addWidget(m_decisions, 1);
    m_sortDropdown = new FilterDropdown(QStringLiteral("排序"), filters);
    m_sortDropdown->setButtonWidths(m.sortMinimumWidth, std::nullopt);
    m_sortDropdown->setMarksActive(true);
    QList<FilterOption> sorts;
    for (ReviewHistorySort sort : allReviewHistorySorts())
        sorts.append({int(sort), reviewHistorySortTitle(sort), {}, std::nullopt, {}});
    m_sortDropdown->setOptions(sorts);
    m_sortDropdown->setCurrentValue(int(m_sort));
    row2->addWidget(m_sortDropdown);
    filters->addLayout(row2);
    layout->addWidget(filters);

    connect(m_search, &ClaimSearchField::textEdited, this, [this](const QString &text) {
        // Each handler copies the whole query and changes only its own fields, so the other
        // filters survive the edit.
        ClaimQuery query = m_query;
        query.search = text;
        setQuery(query);
    });
    connect(m_member, &FilterDropdown::valueChosen, this, [this](const QVariant &value) {
        ClaimQuery query = m_query;
        query.person = value.toString();
        setQuery(query);
    });
    connect(m_date, &DateRangeFilter::queryChanged, this, [this](const ClaimQuery &dates) {
        ClaimQuery query = m_query;
        query.datePreset = dates.datePreset;
        query.startDate = dates.startDate;
        query.endDate = dates.endDate;
        setQuery(query);
    });
    connect(m_decisions, &SectionTabs::currentIndexChanged, this, [this](int index) {
        // The index is checked against the filter list because a tab row can report an index
        // outside it; a valid index maps through the same list refresh builds the chips from.
        if (index >= 0 && index < allReviewDecisionFilters().size())
            setDecision(allReviewDecisionFilters().at(index));
    });
    connect(m_sortDropdown, &FilterDropdown::valueChosen, this,
            [this](const QVariant &value) { setSort(ReviewHistorySort(value.toInt())); });

    m_contentArea = new QWidget(this);
    // Resize events of the content area, not of the whole view, drive the switch between wide and
    // narrow in eventFilter.
    m_contentArea->installEventFilter(this);
    auto *contentLayout = new QVBoxLayout(m_contentArea);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(m_contentArea);
    contentLayout->addWidget(m_stack);
    layout->addWidget(m_contentArea, 1);

    m_emptyHistory = new InboxEmptyState(
        QStringLiteral("还没有审核记录"),
        QStringLiteral("你审核过的报销单会出现在这里，并保留审核当时的内容和额度。"));
    m_stack->addWidget(m_emptyHistory);

    // Created without a parent; adding it to m_stack gives it one, as with the no-matches view and
    // the row view added to m_listStack.
    m_listArea = new QWidget;
    auto *areaLayout = new QHBoxLayout(m_listArea);
    areaLayout->setContentsMargins(0, 0, 0, 0);
    areaLayout->setSpacing(m.spacing);
    auto *card = new InboxCard(m_listArea);
    card->setObjectName(QStringLiteral("historyCard"));
    m_listCard = card;
    auto *cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(0, 0, 0, 0);
    cardLayout->setSpacing(0);
    auto *summaryBar = new QWidget(card);
    // The bar's fixed height is the summary text height plus top and bottom padding.
    summaryBar->setFixedHeight(m.summaryHeight + 2 * m.summaryPaddingY);
    auto *summaryLayout = new QHBoxLayout(summaryBar);
    summaryLayout->setContentsMargins(m.summaryPaddingX, m.summaryPaddingY, m.summaryPaddingX,
                                      m.summaryPaddingY);
    QFont summaryFont = uiFont(m.summaryPixelSize, QFont::Medium);
    m_summary = new PaletteLabel(QString(), roleColor(PaletteRole::secondaryText), summaryFont,
                                 TextWrap::singleLine, summaryBar);
    m_summary->setObjectName(QStringLiteral("historySummary"));
    summaryLayout->addWidget(m_summary, 1);
    m_clear = new TextLink(QStringLiteral("清除筛选"), summaryBar);
    connect(m_clear, &QAbstractButton::clicked, this, &ReviewHistoryView::clearFilters);
    summaryLayout->addWidget(m_clear);
    cardLayout->addWidget(summaryBar);
    cardLayout->addWidget(new Divider(card));
    m_listStack = new QStackedWidget(card);
    m_noMatches = new ContentUnavailableView(QStringLiteral("没有符合条件的审核记录"),
                                             QStringLiteral("line.3.horizontal.decrease.circle"),
                                             QStringLiteral("请调整筛选条件，或点“清除筛选”。"));
    m_listStack->addWidget(m_noMatches);
    m_rowModel = new InboxRowModel(card);
    m_rowView = new InboxRowView;
    m_rowView->setAccessibleName(QStringLiteral("审核记录"));
    m_rowView->setRowModel(m_rowModel);
    connect(m_rowView, &InboxRowView::rowActivated, this, &ReviewHistoryView::openRecord);
    m_listStack->addWidget(m_rowView);
    cardLayout->addWidget(m_listStack, 1);
    areaLayout->addWidget(card);
    m_detail = new QWidget(m_listArea);
    m_detail->setObjectName(QStringLiteral("historyDetail"));
    m_detailLayout = new QVBoxLayout(m_detail);
    m_detailLayout->setContentsMargins(0, 0, 0, 0);
    areaLayout->addWidget(m_detail, 1);
    m_stack->addWidget(m_listArea);

    // With a null store there is no connection, and refresh and refreshRows return at once,
    // leaving the lists empty.
    if (store)
        connect(store, &WorkspaceStore::changed, this, &ReviewHistoryView::refresh);
    refresh();
    // With a null store refresh has done nothing, so these calls still set the selection and build
    // the empty detail pane; with a store they repeat what refresh has just done.
    syncSelection();
    refreshRows();
    refreshDetail();
}

void ReviewHistoryView::setBudgetIDs(std::optional<QSet<QUuid>> budgetIDs)
{
    // An equal scope changes nothing; nullopt and an empty set count as different scopes.
    if (budgetIDs == m_budgetIDs)
        return;
    m_budgetIDs = std::move(budgetIDs);
    refresh();
    // After rescoping, the chosen member may no longer be among m_members; dropStalePerson then
    // clears the choice and refreshes a second time.
    dropStalePerson();
}

void ReviewHistoryView::setQuery(const ClaimQuery &query)
{
    m_query = query;
    refresh();
}

void ReviewHistoryView::setDecision(ReviewDecisionFilter decision)
{
    m_decision = decision;
    refresh();
}

void ReviewHistoryView::setSort(ReviewHistorySort sort)
{
    m_sort = sort;
    refresh();
}

bool ReviewHistoryView::isFiltering() const
{
    // The sort order alone does not count as filtering, and clearFilters leaves it unchanged.
    return m_query.isActive() || m_decision != ReviewDecisionFilter::all;
}

void ReviewHistoryView::clearFilters()
{
    m_query = startingReviewQuery();
    m_decision = ReviewDecisionFilter::all;
    refresh();
}

void ReviewHistoryView::openRecord(const QUuid &recordID)
{
    // In two columns, activating a row only selects it and refreshes the marks and the detail
    // pane.
    if (m_wide) {
        m_selectedID = recordID;
        refreshRows();
        refreshDetail();
        return;
    }
    // In one column the record is looked up by id in the current listing and opened in a sheet; an
    // id not listed does nothing.
    for (const ReviewRecord &record : std::as_const(m_sorted)) {
        if (record.id == recordID) {
            m_sheet = ReviewRecordSheet::present(m_store, record, this);
            return;
        }
    }
}

bool ReviewHistoryView::showsEmptyHistory() const
{
    return m_stack->currentWidget() == m_emptyHistory;
}

bool ReviewHistoryView::showsNoMatches() const
{
    // False while the empty-history card is shown, even if the list stack is on its no-matches
    // page.
    return !showsEmptyHistory() && m_listStack->currentWidget() == m_noMatches;
}

bool ReviewHistoryView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_contentArea && event->type() == QEvent::Resize) {
        // The width class before the re-layout is kept so that rows are rebuilt only when the
        // content crosses the wide threshold, since only two columns mark a selected row.
        const bool wide = m_wide;
        refreshLayout();
        // Only the two-column layout marks the row shown beside the list.
        if (wide != m_wide)
            refreshRows();
    }
    return QWidget::eventFilter(watched, event);
}

void ReviewHistoryView::refresh()
{
    if (!m_store)
        return;
    // The ids of the previous listing are recorded so the selection is re-checked only when the
    // listed records or their order change.
    QList<QUuid> before;
    for (const ReviewRecord &record : std::as_const(m_sorted))
        before.append(record.id);
    m_scoped = scopedReviewRecords(*m_store, m_budgetIDs);
    m_members = reviewMemberOptions(m_scoped);
    m_filtered = filteredReviewRecords(m_scoped, m_query);
    m_sorted = sortedReviewRecords(m_filtered, m_decision, m_sort);

    // Controls show the state; none of these setters reports back.
    if (m_search->text() != m_query.search)
        m_search->setText(m_query.search);
    // An empty value comes first and stands for no member filter.
    QList<FilterOption> members{{QString(), QStringLiteral("全部"), {}, std::nullopt, {}}};
    for (const PayeeProfile &person : std::as_const(m_members))
        members.append({person.username, fullName(person), {}, std::nullopt, {}});
    m_member->setOptions(members);
    // The dropdown gets a search box only when there are more members than the metrics threshold.
    m_member->setSearchable(m_members.size() > metrics().searchableAbove);
    m_member->setCurrentValue(m_query.person);
    m_date->setQuery(m_query);
    QStringList chips;
    for (ReviewDecisionFilter filter : allReviewDecisionFilters())
        chips.append(reviewDecisionTitle(filter, m_filtered));
    // Chips are replaced only when a title or count changed; the current index is set again either
    // way.
    if (m_decisions->options() != chips)
        m_decisions->setOptions(chips);
    // The index comes from the same list the chip handler maps indexes through, so the two stay in
    // step.
    m_decisions->setCurrentIndex(int(allReviewDecisionFilters().indexOf(m_decision)));
    m_sortDropdown->setCurrentValue(int(m_sort));

    m_summary->setText(reviewSummaryText(m_sorted));
    m_clear->setVisible(isFiltering());
    // The empty-history card shows only when the scope itself has no records; a scope whose
    // records are all filtered out shows the no-matches view inside the list card instead.
    m_stack->setCurrentWidget(m_scoped.isEmpty() ? m_emptyHistory : m_listArea);
    m_listStack->setCurrentWidget(m_sorted.isEmpty() ? m_noMatches
                                                     : static_cast<QWidget *>(m_rowView));

    QList<QUuid> after;
    for (const ReviewRecord &record : std::as_const(m_sorted))
        after.append(record.id);
    // syncSelection keeps the selected id if it is still listed and otherwise moves to the first
    // record, so changing the sort keeps the selection while filtering it out moves it.
    if (before != after)
        syncSelection();
    refreshLayout();
    refreshRows();
    refreshDetail();
}

void ReviewHistoryView::syncSelection()
{
    for (const ReviewRecord &record : std::as_const(m_sorted)) {
        if (m_selectedID == record.id)
            return;
    }
    m_selectedID = m_sorted.isEmpty() ? std::nullopt : std::optional<QUuid>(m_sorted.first().id);
}

void ReviewHistoryView::dropStalePerson()
{
    if (m_query.person.isEmpty())
        return;
    for (const PayeeProfile &person : std::as_const(m_members)) {
        if (person.username == m_query.person)
            return;
    }
    m_query.person.clear();
    refresh();
}

void ReviewHistoryView::refreshLayout()
{
    // Two columns need both a wide content area and a non-empty listing; otherwise the card may
    // take any width and the detail pane hides.
    m_wide = m_contentArea->width() >= metrics().wideWidth;
    const bool twoColumns = m_wide && !m_sorted.isEmpty();
    if (twoColumns) {
        m_listCard->setFixedWidth(metrics().listWidth);
    } else {
        // These calls undo an earlier setFixedWidth so the card can stretch again in one column.
        m_listCard->setMinimumWidth(0);
        m_listCard->setMaximumWidth(QWIDGETSIZE_MAX);
    }
    m_detail->setVisible(twoColumns);
}

void ReviewHistoryView::refreshRows()
{
    if (!m_store)
        return;
    InboxRowBuilder builder(*m_store);
    QList<InboxRow> rows;
    rows.reserve(m_sorted.size());
    for (const ReviewRecord &record : std::as_const(m_sorted)) {
        InboxRowTexts texts;
        texts.budgetName = record.budgetName;
        texts.groupName = record.groupName;
        texts.badge = record.decision;
        InboxRow row = builder.row(record.id, record.claim, false, texts);
        // The row is set to carry the review time and no submission time.
        row.submitted.reset();
        row.reviewed = record.reviewedAt;
        rows.append(std::move(row));
    }
    // Rows are replaced only when the count or any row's id, amount, name or avatar profile
    // differs; otherwise the current rows are kept.
    const bool same = [&] {
        const QList<InboxRow> &shown = m_rowModel->rows();
        if (shown.size() != rows.size())
            return false;
        for (qsizetype i = 0; i < rows.size(); ++i) {
            InboxRow a = shown.at(i);
            a.selected = false;
            a.last = rows.at(i).last;
            if (a.id != rows.at(i).id || a.amount != rows.at(i).amount ||
                a.name != rows.at(i).name || a.avatarProfile != rows.at(i).avatarProfile)
                return false;
        }
        return true;
    }();
    if (!same)
        m_rowModel->setRows(std::move(rows));
    const bool twoColumns = m_wide && !m_sorted.isEmpty();
    // The selected row is marked only in two columns; in one column no row shows as selected.
    m_rowModel->setState(false, {}, twoColumns ? m_selectedID : std::nullopt);
}

void ReviewHistoryView::refreshDetail()
{
    const ReviewRecord *shown = nullptr;
    for (const ReviewRecord &record : std::as_const(m_sorted)) {
        if (m_selectedID == record.id) {
            shown = &record;
            break;
        }
    }
    // If the panels already show an equal record, the existing widgets and their scroll position
    // are kept.
    if (shown && m_detailPanels && m_detailPanels->record() == *shown)
        return;
    // If there is no selection and the empty card already exists, nothing is rebuilt.
    if (!shown && m_detailEmpty)
        return;
    if (m_detailScroll) {
        // Hiding first removes the old pane from view at once, while deleteLater defers deletion
        // to the event loop, after any code still running on it has returned.
        m_detailScroll->hide();
        m_detailScroll->deleteLater();
    }
    m_detailPanels = nullptr;
    if (m_detailEmpty) {
        m_detailEmpty->hide();
        m_detailEmpty->deleteLater();
    }
    if (!shown) {
        m_detailEmpty = new InboxEmptyState(
            QStringLiteral("选择一条审核记录"),
            QStringLiteral("在左侧选择记录，查看审核当时的内容和额度。"), m_detail);
        m_detailLayout->addWidget(m_detailEmpty);
        m_detailEmpty->show();
        return;
    }
    auto *scroll = new QScrollArea(m_detail);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->viewport()->setAutoFillBackground(false);
    styleInboxScrollBar(scroll);
    auto *column = new QWidget;
    auto *columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(metrics().spacing);
    // The guard lets the preview callback do nothing if the view has been destroyed by the time a
    // preview is asked for.
    QPointer<ReviewHistoryView> self(this);
    ReviewRecordPanelsArguments arguments;
    arguments.store = m_store;
    arguments.record = *shown;
    arguments.showsReceiptInline = true;
    // The inline pane has nothing to do when its record is left, so this callback is empty.
    arguments.leaving = [] {
    };
    arguments.preview = [self](const ClaimAttachment &attachment) {
        if (self)
            AttachmentPreview::present(attachment, self,
                                       self->m_store ? self->m_store->cloudAPI()
                                                     : std::shared_ptr<CloudAPI>());
    };
    m_detailPanels = new ReviewRecordPanels(std::move(arguments), column);
    columnLayout->addWidget(m_detailPanels);
    columnLayout->addStretch();
    scroll->setWidget(column);
    // The column is left unfilled so the view's own background shows through behind the panels.
    column->setAutoFillBackground(false);
    m_detailScroll = scroll;
    m_detailLayout->addWidget(scroll);
    scroll->show();
}

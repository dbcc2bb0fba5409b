/*
 * Builds the filter bar, summary line, claim list and empty state for the claims of the chosen
 * budgets, optionally limited to one member, and keeps them in step. Every change funnels through
 * refilter. It runs filterClaims over the current LedgerClaimIndex with the query, status and
 * sort, and hands the shown positions to the model. updateControls then pushes that state back
 * into every control. rebuild recomputes the index only when the store's ledger inputs differ from
 * the last ones seen; setBudgetIDs recomputes it for a new scope.
 */
#include "ledger/AllClaimsView.h"

#include "ledger/AllClaimsModel.h"
#include "ledger/LedgerFilterControls.h"
#include "ledger/LedgerWidgets.h"
#include "model/Formatters.h"
#include "model/PeopleRules.h"
#include "store/WorkspaceStore.h"
#include "ui/FilterDropdown.h"
#include "ui/PaletteLabel.h"
#include "ui/Panel.h"
#include "ui/SectionTabs.h"
#include "ui/TextLink.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

struct AllClaimsViewMetrics {
    int spacing = 16;
    int rowSpacing = 10;
    int personMinimumWidth = 130;
    int sortMinimumWidth = 190;
    int personSearchAbove = 8;
    int summaryPixelSize = 13;
};

const AllClaimsViewMetrics &viewMetrics()
{
    // Built once and shared by every view.
    static const AllClaimsViewMetrics m;
    return m;
}

} // namespace

AllClaimsView::AllClaimsView(WorkspaceStore *store, std::optional<QSet<QUuid>> budgetIDs,
                             std::optional<QString> member, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_budgetIDs(std::move(budgetIDs))
    , m_member(std::move(member))
    , m_query(ClaimQuery::starting(ClaimDateBasis::submission))
{
    const AllClaimsViewMetrics &m = viewMetrics();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(m.spacing);

    auto *bar = new Panel(QString(), this);
    auto *first = new QHBoxLayout;
    first->setSpacing(m.rowSpacing);
    m_search = new ClaimSearchField(bar);
    first->addWidget(m_search, 1);
    // The person filter exists only when no member is fixed. Otherwise m_person stays null, which
    // updateControls checks.
    if (!m_member) {
        m_person = new FilterDropdown(u"成员"_s, bar);
        m_person->setAccessibleName(u"成员"_s);
        m_person->setMarksActive(true);
        m_person->setButtonWidths(m.personMinimumWidth, std::nullopt);
        first->addWidget(m_person);
        connect(m_person, &FilterDropdown::valueChosen, this, [this](const QVariant &value) {
            // The empty value is the "all" option that updateControls puts first, so choosing it
            // clears the person filter.
            m_query.person = value.toString();
            refilter();
        });
    }
    m_date =
        new DateRangeFilter(m_query, {ClaimDateBasis::submission, ClaimDateBasis::document}, bar);
    first->addWidget(m_date);
    bar->addLayout(first);

    auto *second = new QHBoxLayout;
    second->setSpacing(m.rowSpacing);
    m_statusTabs = new SectionTabs(bar);
    m_statusTabs->setAccessibleName(u"报销单状态"_s);
    second->addWidget(m_statusTabs);
    second->addStretch();
    m_sortMenu = new FilterDropdown(u"排序"_s, bar);
    m_sortMenu->setAccessibleName(u"排序"_s);
    QList<FilterOption> sorts;
    for (ClaimLedgerSort sort : allClaimLedgerSorts())
        sorts.append(FilterOption{int(sort), claimLedgerSortTitle(sort), {}, {}, {}});
    m_sortMenu->setOptions(sorts);
    m_sortMenu->setMarksActive(true);
    m_sortMenu->setButtonWidths(m.sortMinimumWidth, std::nullopt);
    second->addWidget(m_sortMenu);
    bar->addLayout(second);
    layout->addWidget(bar);

    auto *summaryRow = new QHBoxLayout;
    summaryRow->setSpacing(m.rowSpacing);
    QFont summaryFont = uiFont(m.summaryPixelSize);
    m_summary = new PaletteLabel(QString(), roleColor(PaletteRole::secondaryText), summaryFont,
                                 TextWrap::singleLine, this);
    summaryRow->addWidget(m_summary);
    m_clear = new TextLink(u"清除筛选"_s, this);
    m_clear->setAccessibleName(u"清除筛选"_s);
    m_clear->setFont(uiFont(m.summaryPixelSize));
    summaryRow->addWidget(m_clear);
    summaryRow->addStretch();
    layout->addLayout(summaryRow);

    m_model = new AllClaimsModel(this);
    // The payee is shown only when the list spans all members.
    m_model->setShowsPayee(!m_member);
    m_list = new LedgerCardList(this);
    m_list->setAccessibleName(u"报销单"_s);
    m_list->setModel(m_model);
    m_list->setItemDelegate(new AllClaimsRowDelegate(m_list));
    m_card = new LedgerCard(m_list, this);
    layout->addWidget(m_card);
    m_empty = new LedgerEmptyState(QString(), QString(), this);
    layout->addWidget(m_empty);

    connect(m_search, &ClaimSearchField::textEdited, this, [this](const QString &text) {
        m_query.search = text;
        refilter();
    });
    connect(m_date, &DateRangeFilter::queryChanged, this, [this](const ClaimQuery &dates) {
        // Only the date fields are copied, so the search text and chosen person survive a date
        // change.
        m_query.datePreset = dates.datePreset;
        m_query.dateBasis = dates.dateBasis;
        m_query.startDate = dates.startDate;
        m_query.endDate = dates.endDate;
        refilter();
    });
    connect(m_statusTabs, &SectionTabs::currentIndexChanged, this, [this](int index) {
        // The tab index maps into allLedgerStatusFilters, the same order in which statusTabTitles
        // builds the tabs.
        m_status = allLedgerStatusFilters().at(index);
        refilter();
    });
    connect(m_sortMenu, &FilterDropdown::valueChosen, this, [this](const QVariant &value) {
        m_sort = ClaimLedgerSort(value.toInt());
        refilter();
    });
    connect(m_clear, &QAbstractButton::clicked, this, &AllClaimsView::clearFilters);
    connect(m_list, &LedgerCardList::rowOpened, this, [this](const QModelIndex &index) {
        emit openClaimRequested(index.data(AllClaimsModel::ClaimIDRole).toUuid());
    });
    if (m_store)
        connect(m_store, &WorkspaceStore::changed, this, &AllClaimsView::rebuild);
    // Fills the list once before first show; with no store, rebuild returns and the index stays
    // empty.
    rebuild();
}

void AllClaimsView::setBudgetIDs(std::optional<QSet<QUuid>> budgetIDs)
{
    // An unchanged scope does nothing, so the index is not rebuilt and the person choice is kept.
    if (budgetIDs == m_budgetIDs)
        return;
    m_budgetIDs = std::move(budgetIDs);
    // The index is rebuilt directly, because rebuild() would return early when the store's inputs
    // have not changed.
    if (m_store)
        m_index.rebuild(*m_store, m_budgetIDs, m_member);
    if (!m_query.person.isEmpty()) {
        // A chosen person who no longer appears among the index's people is cleared, for example
        // one whose claims were all in a dropped budget.
        const bool stillThere = std::any_of(
            m_index.people().cbegin(), m_index.people().cend(),
            [this](const PayeeProfile &person) { return person.username == m_query.person; });
        if (!stillThere)
            m_query.person.clear();
    }
    refilter();
}

void AllClaimsView::setQuery(const ClaimQuery &query)
{
    m_query = query;
    refilter();
}

void AllClaimsView::setStatus(LedgerStatusFilter status)
{
    m_status = status;
    refilter();
}

void AllClaimsView::setSort(ClaimLedgerSort sort)
{
    m_sort = sort;
    refilter();
}

void AllClaimsView::clearFilters()
{
    m_query = ClaimQuery::starting(ClaimDateBasis::submission);
    m_status = LedgerStatusFilter::all;
    refilter();
}

void AllClaimsView::rebuild()
{
    if (!m_store)
        return;
    const LedgerInputs inputs = LedgerInputs::of(*m_store);
    // Store changes that leave the ledger inputs equal to the last ones seen skip reindexing and
    // refiltering.
    if (inputs == m_inputs)
        return;
    m_inputs = inputs;
    m_index.rebuild(*m_store, m_budgetIDs, m_member);
    refilter();
}

void AllClaimsView::refilter()
{
    m_result = filterClaims(m_index, m_query, m_status, m_sort);
    // Budget names and avatars come from the store; without one, the model keeps whatever rows it
    // had.
    if (m_store)
        m_model->setRows(*m_store, m_index, m_result.shown);
    // The list is resized to its new row count.
    m_list->fitToRows();
    updateControls();
}

QList<Claim> AllClaimsView::shownClaims() const
{
    QList<Claim> claims;
    // Each shown value is a position in the index's entries, in display order.
    for (int i : m_result.shown)
        claims.append(*m_index.entries().at(i).claim);
    return claims;
}

QString AllClaimsView::summaryText() const
{
    // Gives the count of shown claims, then their total formatted in HKD.
    return QString::number(m_result.shown.size()) + u" 张，合计 "_s + formatHKD(m_result.total);
}

QStringList AllClaimsView::statusTabTitles() const
{
    QStringList titles;
    const auto &filters = allLedgerStatusFilters();
    for (qsizetype f = 0; f < filters.size(); ++f) {
        // counts follows the order of allLedgerStatusFilters. A count of zero shows the title
        // alone.
        const int count = m_result.counts[size_t(f)];
        titles.append(ledgerStatusFilterTitle(filters.at(f)) +
                      (count > 0 ? u' ' + QString::number(count) : QString()));
    }
    return titles;
}

void AllClaimsView::updateControls()
{
    // The text is set only when it differs, so the text being typed, which already equals the
    // query, is not reset.
    if (m_search->text() != m_query.search)
        m_search->setText(m_query.search);
    if (m_person) {
        QList<FilterOption> options{FilterOption{QString(), u"全部"_s, {}, {}, {}}};
        for (const PayeeProfile &person : m_index.people())
            options.append(FilterOption{person.username, fullName(person), {}, {}, {}});
        m_person->setOptions(options);
        // The menu offers search only when there are more than 8 people.
        m_person->setSearchable(m_index.people().size() > viewMetrics().personSearchAbove);
        m_person->setCurrentValue(m_query.person);
    }
    m_date->setQuery(m_query);
    const QStringList titles = statusTabTitles();
    // Retitled in place: rebuilding the tabs would delete the one being clicked.
    if (m_statusTabs->tabs().size() != titles.size()) {
        m_statusTabs->setOptions(titles);
    } else {
        for (qsizetype i = 0; i < titles.size(); ++i) {
            SectionTab *tab = m_statusTabs->tabs().at(i);
            if (tab->text() != titles.at(i)) {
                tab->setText(titles.at(i));
                tab->updateGeometry();
            }
        }
    }
    // indexOf on the filter list picks the tab for the current status.
    m_statusTabs->setCurrentIndex(int(allLedgerStatusFilters().indexOf(m_status)));
    m_sortMenu->setCurrentValue(int(m_sort));
    m_summary->setText(summaryText());
    // The link shows only when there is something to clear. The sort does not count, since
    // clearFilters keeps it.
    m_clear->setVisible(m_query.isActive() || m_status != LedgerStatusFilter::all);

    const bool any = !m_result.shown.isEmpty();
    m_card->setVisible(any);
    m_empty->setVisible(!any);
    // An empty index means there are no claims at all. Otherwise every claim was filtered out, and
    // the user is pointed at the filters.
    if (m_index.entries().isEmpty())
        m_empty->setTexts(u"还没有报销单"_s, u"成员提交的报销单会出现在这里。"_s);
    else
        m_empty->setTexts(u"没有符合条件的报销单"_s, u"请调整筛选条件，或点“清除筛选”。"_s);
}

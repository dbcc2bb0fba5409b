#include "budgets/BatchBrowser.h"

#include "budgets/BudgetCards.h"
#include "budgets/BudgetDrafts.h"
#include "model/BudgetRules.h"
#include "store/WorkspaceStore.h"
#include "ui/CollapsibleSection.h"
#include "ui/InteractiveSurface.h"
#include "ui/Panel.h"

#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
struct BatchBrowserMetrics {
    int spacing = 16;
    qreal cardRadius = 16;
    int detailPixelSize = 13;
    int deadlinePixelSize = 12;
};

const BatchBrowserMetrics &metrics()
{
    static const BatchBrowserMetrics m;
    return m;
}
} // namespace

BatchBrowser::BatchBrowser(WorkspaceStore *store, BatchBrowserArguments arguments, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_arguments(std::move(arguments))
    , m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    if (m_store)
        connect(m_store, &WorkspaceStore::changed, this, &BatchBrowser::scheduleRebuild);
    rebuild();
}

QList<Budget> BatchBrowser::shownBudgets() const
{
    QList<Budget> shown;
    if (!m_store)
        return shown;
    for (const Budget &budget : BudgetDrafts::managedBudgets(*m_store))
        if (!m_arguments.includes || m_arguments.includes(budget))
            shown.append(budget);
    return shown;
}

void BatchBrowser::scheduleRebuild()
{
    if (m_rebuildPending)
        return;
    m_rebuildPending = true;
    QTimer::singleShot(0, this, [this] {
        m_rebuildPending = false;
        rebuild();
    });
}

void BatchBrowser::addSection(QVBoxLayout *layout, QWidget *parent, const QList<Budget> &budgets)
{
    const BatchBrowserMetrics &m = metrics();
    const QList<BudgetGroup> groups = m_store->managedBudgetGroups();
    QSet<QUuid> grouped;
    for (const BudgetGroup &group : groups)
        for (const QUuid &id : group.budgetIDs)
            grouped.insert(id);
    const BatchBrowserArguments &a = m_arguments;
    for (const BudgetGroup &group : groups) {
        const QList<Budget> shown = BudgetDrafts::budgetsOfGroup(group, budgets);
        if (shown.isEmpty())
            continue;
        auto *panel = new Panel(QString(), parent);
        panel->addWidget(new BudgetGroupHeader(
            group.name, a.groupTag ? a.groupTag(group, shown) : std::nullopt, false, panel));
        if (a.summary)
            if (QWidget *summary = a.summary(group, shown, panel))
                panel->addWidget(summary);
        panel->addWidget(new BudgetTileGrid(
            shown,
            [a, group](const Budget &budget, QWidget *tileParent) -> QWidget * {
                BudgetTileArguments tile;
                tile.name = BudgetDrafts::shortBudgetName(budget.name, group.name);
                tile.budget = budget;
                tile.showsSchedule = true;
                tile.tag = a.tag ? a.tag(budget) : std::nullopt;
                if (a.detail)
                    tile.detail = [a, budget](QWidget *detailParent) {
                        return a.detail(budget, detailParent);
                    };
                tile.open = [a, budget] {
                    if (a.open)
                        a.open(budget);
                };
                return new BudgetTile(tile, tileParent);
            },
            panel));
        layout->addWidget(panel);
    }
    for (const Budget &budget : budgets) {
        if (grouped.contains(budget.id))
            continue;
        auto *surface = new InteractiveSurface(m.cardRadius, true, parent);
        surface->setAccessibleName(budget.name);
        connect(surface, &QAbstractButton::clicked, this, [a, budget] {
            if (a.open)
                a.open(budget);
        });
        auto *card = new Panel(QString());
        card->setAttribute(Qt::WA_TransparentForMouseEvents);
        card->addWidget(
            new BudgetCardHeader(budget, a.tag ? a.tag(budget) : std::nullopt, false, card));
        if (a.detail)
            if (QWidget *detail = a.detail(budget, card)) {
                detail->setFont(uiFont(m.detailPixelSize, QFont::Medium));
                card->addWidget(detail);
            }
        card->addWidget(new PaletteLabel(deadlineText(budget),
                                         roleColor(PaletteRole::secondaryText),
                                         uiFont(m.deadlinePixelSize), TextWrap::wrap, card));
        auto *surfaceLayout = new QVBoxLayout(surface);
        surfaceLayout->setContentsMargins(0, 0, 0, 0);
        surfaceLayout->addWidget(card);
        layout->addWidget(surface);
    }
}

void BatchBrowser::rebuild()
{
    const BatchBrowserMetrics &m = metrics();
    if (m_content)
        if (auto *section = m_content->findChild<CollapsibleSection *>())
            m_archivedExpanded = section->isExpanded();
    delete m_content;
    auto *content = new QWidget(this);
    m_content = content;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(m.spacing);
    m_layout->addWidget(content);
    if (!m_store)
        return;
    QList<Budget> open;
    QList<Budget> archived;
    for (const Budget &budget : shownBudgets())
        (budget.archived.value_or(false) ? archived : open).append(budget);
    addSection(layout, content, open);
    if (!archived.isEmpty()) {
        auto *archivedContent = new QWidget;
        auto *archivedLayout = new QVBoxLayout(archivedContent);
        archivedLayout->setContentsMargins(0, 0, 0, 0);
        archivedLayout->setSpacing(m.spacing);
        addSection(archivedLayout, archivedContent, archived);
        layout->addWidget(
            new CollapsibleSection(u"已归档的预算（"_s + QString::number(archived.size()) + u"）"_s,
                                   m_archivedExpanded, archivedContent, content));
    }
}

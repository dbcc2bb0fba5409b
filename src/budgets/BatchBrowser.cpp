#include "budgets/BatchBrowser.h"

#include "budgets/BatchBrowserTiles.h"
#include "budgets/BudgetCards.h"
#include "budgets/BudgetDrafts.h"
#include "model/BudgetRules.h"
#include "store/WorkspaceStore.h"
#include "ui/AllowanceProgress.h"
#include "ui/CollapsibleSection.h"
#include "ui/InteractiveSurface.h"
#include "ui/Panel.h"

#include <QAbstractScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <utility>

using namespace Qt::StringLiterals;

namespace {
struct BatchBrowserMetrics {
    int spacing = 16;
    qreal cardRadius = 16;
    int detailPixelSize = 13;
    int deadlinePixelSize = 12;
    // Budgets built with the first showing (a screenful and more), then
    // per turn of the event loop.
    int firstBudgets = 6;
    int budgetsPerTurn = 8;
};

const BatchBrowserMetrics &batchBrowserMetrics()
{
    static const BatchBrowserMetrics m;
    return m;
}

// The browser's panels one under another, full width, each as tall as it
// asks for at that width. Placed by hand: a panel added later is put in its
// place as it shows and the column grows at the next turn, instead of every
// layout up to the window being redone as each panel shows.
class PanelColumn : public QWidget {
public:
    PanelColumn(int spacing, QWidget *parent)
        : QWidget(parent)
        , m_spacing(spacing)
    {
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    void append(QWidget *panel)
    {
        panel->setParent(this);
        // Put in its place before it shows, under the last shown panel.
        const int y = m_panels.isEmpty() ? 0 : builtBottom() + 1 + m_spacing;
        m_panels.append(panel);
        panel->setGeometry(0, y, width(), heightOf(panel, width()));
        panel->show();
        forgetHeight();
    }

    // Puts these panels in this order; panels not among them leave the
    // column (the caller deletes them), new ones are added.
    void setPanels(const QList<QWidget *> &panels)
    {
        for (QWidget *panel : panels) {
            if (panel->parentWidget() != this)
                panel->setParent(this);
            // New panels show; none of the column's panels is hidden on purpose.
            if (panel->isHidden())
                panel->show();
        }
        m_panels = panels;
        place(width(), true);
        forgetHeight();
    }

    [[nodiscard]] const QList<QWidget *> &panels() const { return m_panels; }

    // Hands over the rest of the panels: `more` adds the next few and says
    // whether any are left; `estimate` gives the height of those left from
    // the height of those built, so that the page can be scrolled to its end
    // at once. Once the column is first painted they are added a few per
    // turn of the event loop, and at once as far as the user scrolls.
    void setSupply(std::function<bool()> more, std::function<int(int)> estimate)
    {
        m_more = std::move(more);
        m_estimate = std::move(estimate);
        forgetHeight();
    }

    bool hasHeightForWidth() const override { return true; }

    int heightForWidth(int width) const override
    {
        if (m_cachedWidth != width) {
            m_cachedWidth = width;
            m_cachedHeight = place(width, false);
            if (m_more && m_estimate)
                m_cachedHeight += m_spacing + m_estimate(m_cachedHeight);
        }
        return m_cachedHeight;
    }

    QSize sizeHint() const override { return {width(), heightForWidth(width())}; }

    QSize minimumSizeHint() const override
    {
        int widest = 0;
        for (QWidget *panel : m_panels)
            if (!panel->isHidden())
                widest = std::max(widest, panel->minimumSizeHint().width());
        return {widest, 0};
    }

protected:
    bool event(QEvent *event) override
    {
        // A panel changed what it asks for (a section folded or opened).
        if (event->type() == QEvent::LayoutRequest) {
            place(width(), true);
            forgetHeight();
        }
        return QWidget::event(event);
    }

    void resizeEvent(QResizeEvent *event) override
    {
        place(width(), true);
        QWidget::resizeEvent(event);
    }

    void showEvent(QShowEvent *event) override
    {
        QWidget::showEvent(event);
        if (!m_more || m_watching)
            return;
        for (QWidget *ancestor = parentWidget(); ancestor; ancestor = ancestor->parentWidget())
            if (auto *area = qobject_cast<QAbstractScrollArea *>(ancestor)) {
                m_watching = true;
                connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this,
                        [this, area] { fillView(area); });
                break;
            }
    }

    void paintEvent(QPaintEvent *) override
    {
        if (m_more && !m_painted) {
            m_painted = true;
            QTimer::singleShot(0, this, [this] { supplyStep(); });
        }
    }

private:
    bool addMore()
    {
        if (m_more && !m_more()) {
            m_more = {};
            forgetHeight();
        }
        return bool(m_more);
    }

    // One step of the background supply; a turn in which scrolling already
    // added panels adds none more.
    void supplyStep()
    {
        // A column out of sight (its page left or covered by another) waits
        // until it is painted again.
        if (!isVisible()) {
            m_painted = false;
            return;
        }
        if (std::exchange(m_filledByScrolling, false) ? bool(m_more) : addMore())
            QTimer::singleShot(0, this, [this] { supplyStep(); });
    }

    // Adds panels until they reach the bottom of what `area` shows.
    void fillView(QAbstractScrollArea *area)
    {
        const QWidget *viewport = area->viewport();
        const int wanted = mapFrom(viewport, QPoint(0, viewport->height())).y();
        while (m_more && builtBottom() < wanted) {
            addMore();
            m_filledByScrolling = true;
        }
    }

    [[nodiscard]] int builtBottom() const
    {
        for (qsizetype i = m_panels.size() - 1; i >= 0; --i)
            if (!m_panels.at(i)->isHidden())
                return m_panels.at(i)->geometry().bottom();
        return 0;
    }

    // What it asks of its parent's layout changed.
    void forgetHeight()
    {
        m_cachedWidth = -1;
        updateGeometry();
    }

    static int heightOf(QWidget *panel, int width)
    {
        const int asked = panel->hasHeightForWidth() ? panel->heightForWidth(width)
                                                     : std::max(panel->sizeHint().height(),
                                                                panel->minimumSizeHint().height());
        return std::clamp(asked, panel->minimumHeight(), panel->maximumHeight());
    }

    // Lays the panels out at `width` (moving them when `apply`); returns
    // the height they take.
    int place(int width, bool apply) const
    {
        int y = 0;
        bool first = true;
        for (QWidget *panel : m_panels) {
            if (panel->isHidden())
                continue;
            if (!first)
                y += m_spacing;
            first = false;
            const int height = heightOf(panel, width);
            if (apply)
                panel->setGeometry(0, y, width, height);
            y += height;
        }
        return y;
    }

    int m_spacing;
    QList<QWidget *> m_panels;
    mutable int m_cachedWidth = -1;
    mutable int m_cachedHeight = 0;
    std::function<bool()> m_more;
    std::function<int(int)> m_estimate;
    bool m_watching = false;
    bool m_painted = false;
    bool m_filledByScrolling = false;
};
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

QList<BatchBrowser::Wanted> BatchBrowser::wanted(const QList<Budget> &budgets,
                                                 const QString &section) const
{
    QList<Wanted> result;
    const QList<BudgetGroup> groups = m_store->managedBudgetGroups();
    QSet<QUuid> grouped;
    for (const BudgetGroup &group : groups)
        for (const QUuid &id : group.budgetIDs)
            grouped.insert(id);
    for (const BudgetGroup &group : groups) {
        const QList<Budget> shown = BudgetDrafts::budgetsOfGroup(group, budgets);
        if (!shown.isEmpty())
            result.append(Wanted{section + u":g:"_s + group.id.toString(), group, shown});
    }
    for (const Budget &budget : budgets)
        if (!grouped.contains(budget.id))
            result.append(
                Wanted{section + u":b:"_s + budget.id.toString(), std::nullopt, {budget}});
    return result;
}

QWidget *BatchBrowser::make(const Wanted &wanted, QWidget *parent)
{
    Entry entry;
    if (wanted.group) {
        auto *panel = new Panel(QString(), parent);
        entry.widget = panel;
        makeGroupParts(entry, *wanted.group, wanted.budgets);
        panel->addWidget(entry.header);
        if (entry.summary)
            panel->addWidget(entry.summary);
        panel->addWidget(entry.tiles);
    } else {
        const BatchBrowserMetrics &m = batchBrowserMetrics();
        const Budget &budget = wanted.budgets.first();
        auto *surface = new InteractiveSurface(m.cardRadius, true, parent);
        entry.widget = surface;
        const QUuid id = budget.id;
        connect(surface, &QAbstractButton::clicked, this, [this, id] {
            // The card opens its budget as the store has it now.
            if (!m_arguments.open || !m_store)
                return;
            for (const Budget &current : m_store->budgets())
                if (current.id == id) {
                    m_arguments.open(current);
                    return;
                }
        });
        auto *surfaceLayout = new QVBoxLayout(surface);
        surfaceLayout->setContentsMargins(0, 0, 0, 0);
        makeCardParts(entry, budget);
        surfaceLayout->addWidget(entry.header);
    }
    entry.name = wanted.group ? wanted.group->name : QString();
    entry.budgets = wanted.budgets;
    QWidget *widget = entry.widget;
    m_entries.insert(wanted.key, std::move(entry));
    return widget;
}

void BatchBrowser::makeGroupParts(Entry &entry, const BudgetGroup &group,
                                  const QList<Budget> &shown)
{
    const BatchBrowserArguments &a = m_arguments;
    QWidget *panel = entry.widget;
    entry.tag = a.groupTag ? a.groupTag(group, shown) : std::nullopt;
    entry.header = new BudgetGroupHeader(group.name, entry.tag, false, panel);
    entry.summary = a.summary ? a.summary(group, shown, panel) : nullptr;
    if (a.detail) {
        // The embedder draws widgets inside the tiles: tiles of widgets.
        entry.tiles = new BudgetTileGrid(
            shown,
            [a, group](const Budget &budget, QWidget *tileParent) -> QWidget * {
                BudgetTileArguments tile;
                tile.name = BudgetDrafts::shortBudgetName(budget.name, group.name);
                tile.budget = budget;
                tile.showsSchedule = true;
                tile.tag = a.tag ? a.tag(budget) : std::nullopt;
                tile.detail = [a, budget](QWidget *detailParent) {
                    return a.detail(budget, detailParent);
                };
                tile.open = [a, budget] {
                    if (a.open)
                        a.open(budget);
                };
                return new BudgetTile(tile, tileParent);
            },
            panel);
    } else {
        // Otherwise painted tiles, one view for the group.
        entry.tiles = new BatchTileView(
            batchTiles(group, shown),
            [a](const Budget &budget) {
                if (a.open)
                    a.open(budget);
            },
            panel);
    }
    entry.tiles->setAccessibleName(tilesName(group));
}

QString BatchBrowser::tilesName(const BudgetGroup &group)
{
    return group.name + u" 的批次"_s;
}

QList<BatchTile> BatchBrowser::batchTiles(const BudgetGroup &group,
                                          const QList<Budget> &shown) const
{
    QList<BatchTile> tiles;
    tiles.reserve(shown.size());
    for (const Budget &budget : shown)
        tiles.append(BatchTile{BudgetDrafts::shortBudgetName(budget.name, group.name), budget,
                               m_arguments.tag ? m_arguments.tag(budget) : std::nullopt});
    return tiles;
}

void BatchBrowser::makeCardParts(Entry &entry, const Budget &budget)
{
    const BatchBrowserMetrics &m = batchBrowserMetrics();
    const BatchBrowserArguments &a = m_arguments;
    entry.widget->setAccessibleName(budget.name);
    entry.tag = a.tag ? a.tag(budget) : std::nullopt;
    // The card is one button: its corner tag, status and deadline are heard
    // with it.
    entry.widget->setAccessibleDescription(budgetCardDescription(budget, entry.tag));
    auto *card = new Panel(QString(), entry.widget);
    card->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *header = new BudgetCardHeader(budget, entry.tag, false, card);
    entry.cardHeader = header;
    card->addWidget(header);
    if (a.detail)
        if (QWidget *detail = a.detail(budget, card)) {
            detail->setFont(uiFont(m.detailPixelSize, QFont::Medium));
            card->addWidget(detail);
        }
    auto *deadline = new PaletteLabel(deadlineText(budget), roleColor(PaletteRole::secondaryText),
                                      uiFont(m.deadlinePixelSize), TextWrap::wrap, card);
    entry.deadline = deadline;
    card->addWidget(deadline);
    entry.header = card;
}

void BatchBrowser::update(Entry &entry, const Wanted &wanted)
{
    const BatchBrowserArguments &a = m_arguments;
    QLayout *layout = entry.widget ? entry.widget->layout() : nullptr;
    if (!layout)
        return;
    if (!wanted.group) {
        // The card's face is drawn anew only when what it shows changed; the
        // card itself, which may hold the focus, stays.
        const Budget &budget = wanted.budgets.first();
        const std::optional<QString> tag = a.tag ? a.tag(budget) : std::nullopt;
        if (!a.detail && entry.budgets == wanted.budgets && entry.tag == tag)
            return;
        // A card whose name and status read the same keeps its header: its
        // tag changes in place (a tag already shown stays as it is).
        const Budget &shown = entry.budgets.first();
        if (!a.detail && entry.cardHeader && entry.deadline && shown.name == budget.name &&
            budgetStatus(shown) == budgetStatus(budget)) {
            entry.cardHeader->corner()->setTag(tag);
            entry.widget->setAccessibleDescription(budgetCardDescription(budget, tag));
            entry.deadline->setText(deadlineText(budget));
            entry.tag = tag;
            entry.budgets = wanted.budgets;
            return;
        }
        QPointer<QWidget> old = entry.header;
        makeCardParts(entry, budget);
        layout->replaceWidget(old, entry.header);
        delete old;
        entry.budgets = wanted.budgets;
        return;
    }
    const BudgetGroup &group = *wanted.group;
    const QList<Budget> &shown = wanted.budgets;
    // The header (and its tag) is made again only when it reads otherwise,
    // so a tag already shown does not grow in again.
    const std::optional<QString> tag = a.groupTag ? a.groupTag(group, shown) : std::nullopt;
    auto *groupHeader = qobject_cast<BudgetGroupHeader *>(entry.header.data());
    if (entry.name == group.name && entry.tag != tag && groupHeader) {
        groupHeader->corner()->setTag(tag);
        entry.tag = tag;
    } else if (entry.name != group.name || entry.tag != tag || !entry.header) {
        auto *header = new BudgetGroupHeader(group.name, tag, false, entry.widget);
        layout->replaceWidget(entry.header, header);
        delete entry.header;
        entry.header = header;
        entry.name = group.name;
        entry.tag = tag;
    }
    // The summary reads more of the store than the budgets shown; it is
    // asked for again each time, and a bar takes the new figures in place.
    if (a.summary) {
        QWidget *summary = a.summary(group, shown, entry.widget);
        auto *oldBar = qobject_cast<AllowanceProgress *>(entry.summary.data());
        auto *newBar = qobject_cast<AllowanceProgress *>(summary);
        if (oldBar && newBar) {
            oldBar->setAmounts(newBar->amounts());
            delete newBar;
        } else if (entry.summary && summary) {
            layout->replaceWidget(entry.summary, summary);
            delete entry.summary;
            entry.summary = summary;
        } else if (summary) {
            delete summary;
        }
    }
    if (auto *view = qobject_cast<BatchTileView *>(entry.tiles.data())) {
        view->setTiles(batchTiles(group, shown));
        view->setAccessibleName(tilesName(group));
    } else if (entry.budgets != shown || a.detail) {
        QWidget *old = entry.tiles;
        Entry fresh;
        fresh.widget = entry.widget;
        makeGroupParts(fresh, group, shown);
        delete fresh.header;
        delete fresh.summary;
        layout->replaceWidget(old, fresh.tiles);
        delete old;
        entry.tiles = fresh.tiles;
    }
    entry.budgets = shown;
}

QWidget *BatchBrowser::place(const Wanted &wanted, QWidget *parent)
{
    const auto found = m_entries.find(wanted.key);
    if (found == m_entries.end() || !found->widget)
        return make(wanted, parent);
    update(*found, wanted);
    return found->widget;
}

void BatchBrowser::queue(const std::function<void(QWidget *)> &add, QWidget *parent,
                         const QList<Wanted> &pieces)
{
    for (const Wanted &wanted : pieces) {
        m_unbuiltBudgets += int(wanted.budgets.size());
        m_pieces.push_back([this, add, parent, wanted] {
            add(make(wanted, parent));
            return int(wanted.budgets.size());
        });
    }
}

void BatchBrowser::buildPieces(int budgets)
{
    int built = 0;
    while (m_nextPiece < m_pieces.size() && (budgets < 0 || built < budgets))
        built += m_pieces[m_nextPiece++]();
    m_builtBudgets += built;
    m_unbuiltBudgets -= built;
    if (m_nextPiece < m_pieces.size())
        return;
    m_pieces.clear();
    m_nextPiece = 0;
}

void BatchBrowser::rebuild()
{
    if (m_content) {
        refresh();
        return;
    }
    // A first build fills the screen now and the rest in the next turns.
    const BatchBrowserMetrics &m = batchBrowserMetrics();
    m_pieces.clear();
    m_nextPiece = 0;
    m_builtBudgets = 0;
    m_unbuiltBudgets = 0;
    auto *content = new PanelColumn(m.spacing, this);
    m_content = content;
    m_layout->addWidget(content);
    if (!m_store)
        return;
    QList<Budget> open;
    QList<Budget> archived;
    for (const Budget &budget : shownBudgets())
        (budget.archived.value_or(false) ? archived : open).append(budget);
    queue([content](QWidget *panel) { content->append(panel); }, content, wanted(open, u"open"_s));
    if (!archived.isEmpty()) {
        // Made now so that it is owned from the start; placed after the
        // open budgets once they are built.
        CollapsibleSection *section = makeArchivedSection(int(archived.size()), content);
        section->hide();
        m_pieces.push_back([content, section] {
            content->append(section);
            return 0;
        });
        auto *archivedLayout = static_cast<QVBoxLayout *>(m_archivedContent->layout());
        queue([archivedLayout](QWidget *panel) { archivedLayout->addWidget(panel); },
              m_archivedContent, wanted(archived, u"archived"_s));
    }
    buildPieces(m.firstBudgets);
    if (!m_pieces.empty())
        content->setSupply(
            [this] {
                buildPieces(batchBrowserMetrics().budgetsPerTurn);
                return !m_pieces.empty();
            },
            // The rest taken to be as tall per budget as what is built.
            [this](int builtHeight) {
                return m_builtBudgets > 0 ? builtHeight * m_unbuiltBudgets / m_builtBudgets : 0;
            });
}

CollapsibleSection *BatchBrowser::makeArchivedSection(int count, QWidget *parent)
{
    auto *archivedContent = new QWidget;
    auto *archivedLayout = new QVBoxLayout(archivedContent);
    archivedLayout->setContentsMargins(0, 0, 0, 0);
    archivedLayout->setSpacing(batchBrowserMetrics().spacing);
    m_archivedContent = archivedContent;
    m_archivedSection =
        new CollapsibleSection(archivedTitle(count), m_archivedExpanded, archivedContent, parent);
    return m_archivedSection;
}

QString BatchBrowser::archivedTitle(int count)
{
    return u"已归档的预算（"_s + QString::number(count) + u"）"_s;
}

void BatchBrowser::refresh()
{
    auto *content = static_cast<PanelColumn *>(m_content.data());
    // What the first showing had still to build is built now, so that every
    // panel is in its place before the list is brought up to date.
    buildPieces(-1);
    content->setSupply({}, {});
    if (!m_store)
        return;
    QList<Budget> open;
    QList<Budget> archived;
    for (const Budget &budget : shownBudgets())
        (budget.archived.value_or(false) ? archived : open).append(budget);

    // Panels and cards that still show are brought up to date where they
    // stand, so that the focus, the folded state and the tags already shown
    // stay; only what appeared is made and only what went is removed.
    QSet<QString> kept;
    QList<QWidget *> column;
    for (const Wanted &w : wanted(open, u"open"_s)) {
        column.append(place(w, content));
        kept.insert(w.key);
    }
    QPointer<CollapsibleSection> goneSection;
    if (!archived.isEmpty()) {
        if (!m_archivedSection) {
            makeArchivedSection(int(archived.size()), content);
        } else {
            const QString title = archivedTitle(int(archived.size()));
            CollapsibleHeader *header = m_archivedSection->header();
            if (header->text() != title) {
                header->setText(title);
                if (auto *label = header->findChild<PaletteLabel *>())
                    label->setText(title);
            }
        }
        auto *archivedLayout = static_cast<QVBoxLayout *>(m_archivedContent->layout());
        QList<QWidget *> panels;
        for (const Wanted &w : wanted(archived, u"archived"_s)) {
            panels.append(place(w, m_archivedContent));
            kept.insert(w.key);
        }
        while (QLayoutItem *item = archivedLayout->takeAt(0))
            delete item;
        for (QWidget *panel : panels)
            archivedLayout->addWidget(panel);
        column.append(m_archivedSection);
        m_archivedSection->show();
    } else {
        goneSection = m_archivedSection;
    }
    content->setPanels(column);
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (kept.contains(it.key())) {
            ++it;
            continue;
        }
        delete it->widget;
        it = m_entries.erase(it);
    }
    if (goneSection) {
        m_archivedExpanded = goneSection->isExpanded();
        delete goneSection;
    }
}

#include "budgets/BatchBrowser.h"

#include "budgets/BatchBrowserTiles.h"
#include "budgets/BudgetCards.h"
#include "budgets/BudgetDrafts.h"
#include "model/BudgetRules.h"
#include "store/WorkspaceStore.h"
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

void BatchBrowser::addSection(const std::function<void(QWidget *)> &add, QWidget *parent,
                              const QList<Budget> &budgets)
{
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
        m_unbuiltBudgets += int(shown.size());
        m_pieces.push_back([add, parent, a, group, shown] {
            auto *panel = new Panel(QString(), parent);
            panel->addWidget(new BudgetGroupHeader(
                group.name, a.groupTag ? a.groupTag(group, shown) : std::nullopt, false, panel));
            if (a.summary)
                if (QWidget *summary = a.summary(group, shown, panel))
                    panel->addWidget(summary);
            if (a.detail) {
                // The embedder draws widgets inside the tiles: tiles of widgets.
                panel->addWidget(new BudgetTileGrid(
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
                    panel));
            } else {
                // Otherwise painted tiles, one view for the group.
                QList<BatchTile> tiles;
                tiles.reserve(shown.size());
                for (const Budget &budget : shown)
                    tiles.append(BatchTile{BudgetDrafts::shortBudgetName(budget.name, group.name),
                                           budget, a.tag ? a.tag(budget) : std::nullopt});
                panel->addWidget(new BatchTileView(
                    std::move(tiles),
                    [a](const Budget &budget) {
                        if (a.open)
                            a.open(budget);
                    },
                    panel));
            }
            add(panel);
            return int(shown.size());
        });
    }
    for (const Budget &budget : budgets) {
        if (grouped.contains(budget.id))
            continue;
        ++m_unbuiltBudgets;
        m_pieces.push_back([this, add, parent, a, budget] {
            const BatchBrowserMetrics &m = batchBrowserMetrics();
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
            add(surface);
            return 1;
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
    const BatchBrowserMetrics &m = batchBrowserMetrics();
    // A first build fills the screen now and the rest in the next turns; a
    // later one replaces the shown budgets whole, keeping where the user is.
    const bool first = !m_content;
    m_pieces.clear();
    m_nextPiece = 0;
    m_builtBudgets = 0;
    m_unbuiltBudgets = 0;
    if (m_content)
        if (auto *section = m_content->findChild<CollapsibleSection *>())
            m_archivedExpanded = section->isExpanded();
    delete m_content;
    auto *content = new PanelColumn(m.spacing, this);
    m_content = content;
    m_layout->addWidget(content);
    if (!m_store)
        return;
    QList<Budget> open;
    QList<Budget> archived;
    for (const Budget &budget : shownBudgets())
        (budget.archived.value_or(false) ? archived : open).append(budget);
    const auto addToColumn = [content](QWidget *panel) {
        content->append(panel);
    };
    addSection(addToColumn, content, open);
    if (!archived.isEmpty()) {
        auto *archivedContent = new QWidget;
        auto *archivedLayout = new QVBoxLayout(archivedContent);
        archivedLayout->setContentsMargins(0, 0, 0, 0);
        archivedLayout->setSpacing(m.spacing);
        // Made now so that it is owned from the start; placed after the
        // open budgets once they are built.
        auto *section =
            new CollapsibleSection(u"已归档的预算（"_s + QString::number(archived.size()) + u"）"_s,
                                   m_archivedExpanded, archivedContent, content);
        section->hide();
        m_pieces.push_back([content, section] {
            content->append(section);
            return 0;
        });
        addSection([archivedLayout](QWidget *panel) { archivedLayout->addWidget(panel); },
                   archivedContent, archived);
    }
    buildPieces(first ? m.firstBudgets : -1);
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

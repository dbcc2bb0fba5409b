/*
 * Shows the member's waiting claims in two panels that are built lazily under one vertical layout:
 * sent-back claims with their notes, then drafts. setLists turns each list into a title with its
 * count and hands the rows to its Part. On first use the Part creates the panel, model and fitted
 * list; after that it only retitles and refills them. Each list sizes itself to its rows, so the
 * panels scroll with the page instead of inside themselves. The whole widget stays hidden while
 * both lists are empty.
 */
#include "claims/NeedsActionPanel.h"

#include "store/WorkspaceStore.h"
#include "ui/Headings.h"
#include "ui/Panel.h"

#include <QResizeEvent>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// --- FittedClaimList ---

FittedClaimList::FittedClaimList(QWidget *parent)
    : ClaimListView(parent)
{
    // Scrolling is left to the page, because the view is always made as tall as its rows.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void FittedClaimList::fitToRows()
{
    ClaimListModel *model = claimModel();
    const int rows = model ? model->rowCount() : 0;
    int height = 0;
    if (rows > 0) {
        // What the delegate answers for each row; rows without notes are
        // all as tall as the first.
        const int width = std::max(viewport()->width(), 400);
        if (!model->hasNotes()) {
            // For example, 5 rows whose first row is 48 pixels tall give 240, plus twice the frame
            // width.
            height = rows * model->rowHeight(0, width);
        } else {
            for (int row = 0; row < rows; ++row)
                height += model->rowHeight(row, width);
        }
    }
    // The width used is remembered so that resizeEvent refits only when a different width could
    // rewrap the notes.
    m_fittedWidth = viewport()->width();
    setFixedHeight(height + 2 * frameWidth());
}

void FittedClaimList::resizeEvent(QResizeEvent *event)
{
    ClaimListView::resizeEvent(event);
    // Rows without notes don't depend on the width, so those lists never refit on resize.
    if (claimModel() && claimModel()->hasNotes() && viewport()->width() != m_fittedWidth)
        fitToRows();
}

// --- NeedsActionPanel ---

NeedsActionPanel::NeedsActionPanel(WorkspaceStore *store, bool showsBudget,
                                   std::function<void(const Claim &)> edit, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_showsBudget(showsBudget)
    , m_edit(std::move(edit))
    , m_layout(new QVBoxLayout(this))
{
    m_sentBackPart.owner = this;
    m_draftPart.owner = this;
    m_draftPart.order = 1;
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(PanelMetrics().spacing);
    setVisible(false);
}

void NeedsActionPanel::setClaims(const QList<Claim> &claims)
{
    setLists(needsActionLists(claims));
}

void NeedsActionPanel::setLists(NeedsActionLists lists)
{
    m_lists = std::move(lists);
    // The panels are made once and kept: a change only gives their lists
    // new rows and their titles new counts. Their rows are made again here
    // only, as the lists come at every store change.
    QHash<QUuid, QString> notes;
    notes.reserve(m_lists.sentBack.size());
    for (const Claim &claim : std::as_const(m_lists.sentBack))
        notes.insert(claim.id, sentBackNote(claim));
    m_sentBackPart.show(u"需要你处理（"_s + QString::number(m_lists.sentBack.size()) + u"）"_s,
                        m_lists.sentBack, std::move(notes));
    m_draftPart.show(u"草稿箱（"_s + QString::number(m_lists.drafts.size()) + u"）"_s,
                     m_lists.drafts, {});
    setVisible(!m_lists.isEmpty());
}

void NeedsActionPanel::Part::show(const QString &title, const QList<Claim> &claims,
                                  QHash<QUuid, QString> notes)
{
    if (claims.isEmpty()) {
        if (panel) {
            panel->hide();
            // Emptying the model makes shownPanel and shownList return null for a hidden part.
            model->setClaims({}, {});
        }
        return;
    }
    if (!panel) {
        panel = new Panel(title, owner);
        ClaimRowOptions options;
        options.showsBudget = owner->m_showsBudget;
        options.showsDocumentDate = false;
        model = new ClaimListModel(owner->m_store, options, panel);
        // The owner hands the model its rows at each store change, so the model must not refill
        // itself from the store.
        model->setFollowsStore(false);
        list = new FittedClaimList(panel);
        list->rowDelegate()->setDividers(ClaimRowDelegate::Dividers::betweenRows);
        list->setClaimModel(model);
        connect(model, &QAbstractItemModel::modelReset, list, &FittedClaimList::fitToRows);
        connect(list, &ClaimListView::openClaimRequested, owner,
                [owner = owner, model = model](const QUuid &id) {
                    if (const std::optional<Claim> claim = model->claimAt(model->rowOf(id));
                        claim && owner->m_edit)
                        owner->m_edit(*claim);
                });
        panel->addWidget(list);
        // The sent-back panel comes first whichever was made first.
        int index = 0;
        // The draft part (order 1) goes right after the sent-back panel when that panel exists,
        // and at the top otherwise. If the sent-back panel sits at index 0, the drafts go in at
        // index 1.
        if (order > 0 && owner->m_sentBackPart.panel)
            index = owner->m_layout->indexOf(owner->m_sentBackPart.panel) + 1;
        owner->m_layout->insertWidget(index, panel);
    } else {
        panel->heading()->setText(title);
    }
    list->setAccessibleName(title);
    model->setClaims(claims, std::move(notes));
    panel->setVisible(true);
}

Panel *NeedsActionPanel::Part::shownPanel() const
{
    return panel && model->rowCount() > 0 ? panel : nullptr;
}

FittedClaimList *NeedsActionPanel::Part::shownList() const
{
    return shownPanel() ? list : nullptr;
}

#include "claims/NeedsActionPanel.h"

#include "store/WorkspaceStore.h"
#include "ui/Panel.h"

#include <QResizeEvent>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// --- FittedClaimList ---

FittedClaimList::FittedClaimList(QWidget *parent)
    : ClaimListView(parent)
{
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void FittedClaimList::fitToRows()
{
    ClaimListModel *model = claimModel();
    const int rows = model ? model->rowCount() : 0;
    int height = 0;
    if (rows > 0) {
        // Rows without notes are all as tall as the first.
        if (!model->hasNotes()) {
            height = rows * sizeHintForRow(0);
        } else {
            // What the delegate answers for each row, without wrapping each
            // row's texts in a variant to ask it.
            const int width = std::max(viewport()->width(), 400);
            for (int row = 0; row < rows; ++row)
                height += ClaimRowDelegate::rowHeight(model->contentAt(row), width);
        }
    }
    m_fittedWidth = viewport()->width();
    setFixedHeight(height + 2 * frameWidth());
}

void FittedClaimList::resizeEvent(QResizeEvent *event)
{
    ClaimListView::resizeEvent(event);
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
    if (lists == m_lists && (m_sentBack || m_drafts || lists.isEmpty()))
        return;
    m_lists = std::move(lists);
    rebuild();
}

void NeedsActionPanel::rebuild()
{
    // The old lists go at the next turn of the event loop; until then they
    // must not work out their rows again for the store change that replaces
    // them.
    for (ClaimListView *list : {static_cast<ClaimListView *>(m_sentBackList),
                                static_cast<ClaimListView *>(m_draftList)}) {
        if (list && list->claimModel() && m_store)
            QObject::disconnect(m_store, nullptr, list->claimModel(), nullptr);
    }
    while (QLayoutItem *item = m_layout->takeAt(0)) {
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    m_sentBack = m_drafts = nullptr;
    m_sentBackList = m_draftList = nullptr;
    if (!m_lists.sentBack.isEmpty())
        m_sentBackList =
            addPanel(u"需要你处理（"_s + QString::number(m_lists.sentBack.size()) + u"）"_s,
                     m_lists.sentBack, true, m_sentBack);
    if (!m_lists.drafts.isEmpty())
        m_draftList = addPanel(u"草稿箱（"_s + QString::number(m_lists.drafts.size()) + u"）"_s,
                               m_lists.drafts, false, m_drafts);
    setVisible(!m_lists.isEmpty());
}

FittedClaimList *NeedsActionPanel::addPanel(const QString &title, const QList<Claim> &claims,
                                            bool notes, Panel *&panel)
{
    panel = new Panel(title, this);
    ClaimRowOptions options;
    options.showsBudget = m_showsBudget;
    options.showsDocumentDate = false;
    auto *model = new ClaimListModel(m_store, options, panel);
    // Notes first, while the model is empty: the rows are made once.
    if (notes) {
        QHash<QUuid, QString> texts;
        for (const Claim &claim : claims)
            texts.insert(claim.id, sentBackNote(claim));
        model->setNotes(std::move(texts));
    }
    model->setClaims(claims);
    auto *list = new FittedClaimList(panel);
    list->setAccessibleName(title);
    list->rowDelegate()->setDividers(ClaimRowDelegate::Dividers::betweenRows);
    list->setClaimModel(model);
    connect(model, &QAbstractItemModel::modelReset, list, &FittedClaimList::fitToRows);
    list->fitToRows();
    connect(list, &ClaimListView::openClaimRequested, this, [this, model](const QUuid &id) {
        const int row = model->rowOf(id);
        if (const std::optional<Claim> claim = model->claimAt(row); claim && m_edit)
            m_edit(*claim);
    });
    panel->addWidget(list);
    m_layout->addWidget(panel);
    return list;
}

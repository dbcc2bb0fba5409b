/*
 * Shows one member's allowance for one budget as progress bars that are rebuilt from scratch. The
 * constructor connects the store's changed signal to rebuild(), and setPending() also calls
 * rebuild() when the amount of the claim in hand changes. rebuild() clears the layout, works out
 * approved and in-review totals for the personal cap and for the budget group's cap, and passes
 * each resulting Bar to makeBar(). makeBar() builds the widgets for one bar and adds its status
 * line to m_statusTexts, so that list always matches the bars on screen, top to bottom.
 */
#include "claims/ComposerAllowanceBars.h"

#include "model/BudgetRules.h"
#include "model/Formatters.h"
#include "store/WorkspaceStore.h"
#include "ui/AllowanceProgress.h"
#include "ui/Headings.h"
#include "ui/PaletteLabel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

ComposerAllowanceBars::ComposerAllowanceBars(WorkspaceStore *store, Arguments arguments,
                                             QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_arguments(std::move(arguments))
{
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(metrics().spacing);
    // With no store nothing is connected, and rebuild() leaves the widget empty.
    if (store)
        connect(store, &WorkspaceStore::changed, this, &ComposerAllowanceBars::rebuild);
    rebuild();
}

const ComposerAllowanceBarsMetrics &ComposerAllowanceBars::metrics()
{
    static const ComposerAllowanceBarsMetrics m;
    return m;
}

void ComposerAllowanceBars::setPending(const Decimal &pending)
{
    if (m_arguments.pending == pending)
        return;
    m_arguments.pending = pending;
    rebuild();
}

void ComposerAllowanceBars::rebuild()
{
    // takeAt(0) empties the layout one item at a time. Widgets, dividers included, go through
    // deleteLater() so none is destroyed while a signal that reached rebuild() may still be using
    // it, and each layout item is freed at once.
    while (QLayoutItem *item = m_layout->takeAt(0)) {
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    m_statusTexts.clear();
    if (!m_store)
        return;
    const WorkspaceStore &store = *m_store;
    const Budget &budget = m_arguments.budget;
    const QString name = m_arguments.username.value_or(store.profile().username);

    // The approved total is limited to this one budget.
    const Decimal ownApproved = store.approvedTotal({budget.id}, name);
    const bool ownLimited = !isUnlimited(budget, name);
    // Waiting is the committed total, which leaves out the claim being edited, minus what is
    // already approved, floored at zero. Committed 800 and approved 500 give 300, while committed
    // 400 and approved 500 give 0.
    const Decimal ownWaiting = std::max(
        Decimal(), store.committedTotal(budget.id, m_arguments.excluding, name) - ownApproved);
    std::optional<Bar> group;
    if (const std::optional<BudgetGroup> found = store.groupContainingBudget(budget.id)) {
        // A group bar exists only when the budget belongs to a group and that group sets a limit
        // for this member.
        if (const std::optional<Decimal> limit = memberLimit(*found, name)) {
            // The group bar sums approvals across every budget in the group, not just this one.
            const QSet<QUuid> ids(found->budgetIDs.cbegin(), found->budgetIDs.cend());
            Bar bar;
            bar.title = found->name;
            bar.isGroup = true;
            bar.used = store.approvedTotal(ids, name);
            bar.limit = limit;
            bar.waiting =
                std::max(Decimal(),
                         store.groupCommittedTotal(*found, name, m_arguments.excluding) - bar.used);
            group = bar;
        }
    }
    if (ownLimited) {
        Bar own;
        // The personal bar gets a title only when a group bar sits below it to tell the two apart.
        own.title = group ? u"本批个人额度"_s : QString();
        own.used = ownApproved;
        // This can still be empty for a capped member, and makeBar() then shows the text for a cap
        // not yet assigned.
        own.limit = memberLimit(budget, name);
        own.waiting = ownWaiting;
        m_layout->addWidget(makeBar(own));
    }
    if (group) {
        // The divider appears only when both bars are shown.
        if (ownLimited)
            m_layout->addWidget(new Divider(this));
        m_layout->addWidget(makeBar(*group));
    }
    // When neither cap applies, one unlimited bar still shows the approved and waiting figures.
    if (!ownLimited && !group) {
        Bar unlimited;
        unlimited.used = ownApproved;
        unlimited.unlimited = true;
        unlimited.waiting = ownWaiting;
        m_layout->addWidget(makeBar(unlimited));
    }
}

QWidget *ComposerAllowanceBars::makeBar(const Bar &bar)
{
    const ComposerAllowanceBarsMetrics &m = metrics();
    const Decimal &pending = m_arguments.pending;
    auto *widget = new QWidget(this);
    auto *column = new QVBoxLayout(widget);
    column->setContentsMargins(0, 2, 0, 2);
    column->setSpacing(m.barSpacing);
    // A group title uses the group label, and a personal title uses a plain primary-text label.
    if (!bar.title.isEmpty()) {
        if (bar.isGroup)
            column->addWidget(new BudgetGroupLabel(bar.title, m.titlePixelSize, widget));
        else
            column->addWidget(new PaletteLabel(bar.title, roleColor(PaletteRole::primaryText),
                                               uiFont(m.titlePixelSize, QFont::Medium),
                                               TextWrap::singleLine, widget));
    }
    if (bar.limit) {
        auto *progress = new AllowanceProgress(widget);
        progress->setBarHeight(m.barHeight);
        progress->setGroup(bar.isGroup);
        // Overflow past the cap is drawn only when going over does not block submission.
        progress->setShowsOverflow(!m_arguments.blocksSubmission);
        progress->setAmounts({bar.used, *bar.limit, pending, bar.waiting});
        column->addWidget(progress);
    }

    // Status text: no cap, over the cap, or what remains.
    QString status;
    ColorSource color = roleColor(bar.isGroup ? PaletteRole::groupTint : PaletteRole::accent);
    // Example: approved 500, waiting 300 and pending 400 against a limit of 1000 give a total of
    // 1200, which is 200 over.
    const Decimal total = bar.used + bar.waiting + pending;
    if (!bar.limit) {
        status = bar.unlimited ? u"不限额"_s : u"管理员尚未分配额度"_s;
        color = roleColor(PaletteRole::secondaryText);
    } else if (total > *bar.limit) {
        status = u"超出 "_s + formatHKD(total - *bar.limit);
        // When the excess blocks submission, the refusal is appended to the text and the colour
        // becomes red. Otherwise the colour is orange, fetched each time the source is asked.
        if (m_arguments.blocksSubmission) {
            status += u"，无法提交"_s;
            color = systemRedColor();
        } else {
            color = [] {
                return Palette::systemOrange();
            };
        }
    } else {
        // The prefix names the pending claim only when its amount is positive. A limit of 1000
        // with a total of 700 shows 300 remaining.
        status = (pending > Decimal() ? m_arguments.pendingLabel + u"后剩余"_s : u"剩余"_s) +
                 u" "_s + formatHKD(*bar.limit - total);
    }
    m_statusTexts.append(status);

    QString used = u"已通过 "_s + formatHKD(bar.used);
    if (bar.limit)
        used += u" / 上限 "_s + formatHKD(*bar.limit);
    auto *line = new QHBoxLayout;
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(m.legendSpacing);
    const QFont font = uiFont(m.figurePixelSize);
    line->addWidget(new PaletteLabel(used, roleColor(PaletteRole::secondaryText), font,
                                     TextWrap::singleLine, widget));
    // The lambda captures the line and the widget by reference. Layer 1 is the in-review amount
    // and layer 2 is the claim in hand, matching the bar's layers.
    const auto legend = [&](int layer, const QString &text) {
        auto *item = new QHBoxLayout;
        item->setSpacing(m.swatchSpacing);
        item->addWidget(new AllowanceSwatch(layer, bar.isGroup, std::nullopt, widget), 0,
                        Qt::AlignVCenter);
        item->addWidget(new PaletteLabel(text, roleColor(PaletteRole::secondaryText), font,
                                         TextWrap::singleLine, widget));
        line->addLayout(item);
    };
    if (bar.waiting > Decimal())
        legend(1, u"审核中/待补件 "_s + formatHKD(bar.waiting));
    if (pending > Decimal())
        legend(2, m_arguments.pendingLabel + u" "_s + formatHKD(pending));
    // The stretch pushes the status text to the right end of the line.
    line->addStretch(1);
    line->addWidget(new PaletteLabel(status, color, uiFont(m.figurePixelSize, QFont::DemiBold),
                                     TextWrap::singleLine, widget));
    column->addLayout(line);
    return widget;
}

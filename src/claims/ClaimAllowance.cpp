/*
 * Turns one member's budget figures from the workspace store into allowance bars.
 * AllowanceFigures::of reads approved and committed totals for the budget, and for its group when
 * the group gives the member a limit. AllowanceBars::barArguments turns those figures into a
 * personal bar, a group bar, or a single unlimited bar. Each ClaimAllowanceSummary shows a title,
 * an AllowanceProgress bar and a line of figures built by the free text functions.
 * MemberAllowances recomputes on every store change, and rebuilds reuse the progress bar, and bars
 * of the same kinds, so that changes in amounts animate.
 */
#include "claims/ClaimAllowance.h"

#include "ui/MonospacedDigits.h"

#include "model/BudgetRules.h"
#include "model/Formatters.h"
#include "store/WorkspaceStore.h"
#include "ui/AllowanceProgress.h"
#include "ui/Headings.h"
#include "ui/PaletteLabel.h"
#include "ui/TextSelection.h"

#include <QFontMetrics>
#include <QVBoxLayout>

// The member defaults to the profile's username. Waiting is committed minus approved, never below
// zero, and is zero when approvedOnly is set. Example: committed 800 and approved 500 give waiting
// 300; committed 400 and approved 500 give 0. excluding is passed through to the committed totals.
AllowanceFigures AllowanceFigures::of(const WorkspaceStore &store, const Budget &budget,
                                      const std::optional<QString> &username,
                                      const std::optional<QUuid> &excluding, bool approvedOnly)
{
    const QString member = username.value_or(store.profile().username);
    const Decimal zero;
    AllowanceFigures figures;
    figures.ownApproved = store.approvedTotal({budget.id}, member);
    // A group part exists only when the budget is in a group and memberLimit gives the member a
    // cap there; otherwise figures.group stays empty and no group bar is made.
    if (const std::optional<BudgetGroup> group = store.groupContainingBudget(budget.id)) {
        if (const std::optional<Decimal> cap = memberLimit(*group, member)) {
            Group part;
            part.name = group->name;
            // Group approved is summed over every budget in the group, not only this one.
            part.approved = store.approvedTotal(
                QSet<QUuid>(group->budgetIDs.cbegin(), group->budgetIDs.cend()), member);
            part.waiting =
                approvedOnly ? zero
                             : std::max(zero, store.groupCommittedTotal(*group, member, excluding) -
                                                  part.approved);
            part.limit = *cap;
            figures.group = part;
        }
    }
    // Whether the budget limits the member and what the limit is come from two separate calls,
    // isUnlimited and memberLimit.
    figures.ownLimited = !isUnlimited(budget, member);
    figures.ownLimit = memberLimit(budget, member);
    figures.ownWaiting = approvedOnly
                             ? zero
                             : std::max(zero, store.committedTotal(budget.id, excluding, member) -
                                                  figures.ownApproved);
    return figures;
}

// Checked in this order. With no limit: noLimitText if given, else "不限额" when unlimited, else
// "管理员尚未分配额度". With a limit, the total is used + waiting + pending. completeText applies only when
// the total equals a positive limit exactly. Example: limit 1000, used 600, waiting 100, pending
// 200 gives total 900, so the text is pendingLabel + "后" + remainingLabel followed by 100. With
// pending 500 the total is 1200, giving "超出 " and 200.
AllowanceStatusText allowanceStatusText(const ClaimAllowanceSummaryArguments &a)
{
    if (!a.limit) {
        if (a.noLimitText)
            return {*a.noLimitText, AllowanceTone::secondary};
        return {a.unlimited ? QStringLiteral("不限额") : QStringLiteral("管理员尚未分配额度"),
                AllowanceTone::secondary};
    }
    const Decimal total = a.used + a.waiting + a.pending;
    const Decimal &limit = *a.limit;
    if (a.completeText && total == limit && limit > Decimal())
        return {*a.completeText, AllowanceTone::emphasis};
    if (total > limit) {
        QString text = QStringLiteral("超出 ") + formatHKD(total - limit);
        if (a.hardLimit)
            text += QStringLiteral("，无法提交");
        return {text, a.hardLimit ? AllowanceTone::blocked : AllowanceTone::over};
    }
    const QString lead = a.pending > Decimal()
                             ? a.pendingLabel + QStringLiteral("后") + a.remainingLabel
                             : a.remainingLabel;
    return {lead + QStringLiteral(" ") + formatHKD(limit - total), AllowanceTone::emphasis};
}

// The limit part is added only when a limit exists, e.g. usedLabel 600 / limitLabel 1000.
QString allowanceUsedText(const ClaimAllowanceSummaryArguments &a)
{
    QString text = a.usedLabel + QStringLiteral(" ") + formatHKD(a.used);
    if (a.limit)
        text += QStringLiteral(" / ") + a.limitLabel + QStringLiteral(" ") + formatHKD(*a.limit);
    return text;
}

// Layer 1 is waiting and layer 2 is pending; a zero amount gets no entry, so the legend can be
// empty.
QList<AllowanceLegendEntry> allowanceLegend(const ClaimAllowanceSummaryArguments &a)
{
    QList<AllowanceLegendEntry> entries;
    if (a.waiting > Decimal())
        entries.append({1, a.waitingLabel + QStringLiteral(" ") + formatHKD(a.waiting)});
    if (a.pending > Decimal())
        entries.append({2, a.pendingLabel + QStringLiteral(" ") + formatHKD(a.pending)});
    return entries;
}

// Every tone but emphasis has a fixed colour; emphasis uses the tint if one is given, else the
// group tint for a group bar or the accent colour.
QColor allowanceToneColor(AllowanceTone tone, const ClaimAllowanceSummaryArguments &a)
{
    switch (tone) {
    case AllowanceTone::secondary:
        return Palette::secondaryText();
    case AllowanceTone::blocked:
        return Palette::systemRed();
    case AllowanceTone::over:
        return Palette::systemOrange();
    case AllowanceTone::emphasis:
        break;
    }
    if (a.tint)
        return allowanceTintColor(*a.tint);
    return a.isGroup ? Palette::groupTint() : Palette::accent();
}

// The line of figures under a bar: the used text, the legend and the
// status text on one row when they fit, else on two.
class AllowanceFiguresLine : public QWidget {
public:
    // The status colour is a function over a copy of the arguments, so it is worked out when it is
    // read rather than fixed here. m_lineHeight comes from the bold font and is used for every
    // row.
    AllowanceFiguresLine(const ClaimAllowanceSummaryArguments &a, QWidget *parent)
        : QWidget(parent)
    {
        const ClaimAllowanceSummaryMetrics &m = ClaimAllowanceSummary::metrics();
        const QFont font = withMonospacedDigits(uiFont(m.figuresPixelSize));
        QFont bold = font;
        bold.setWeight(QFont::DemiBold);
        m_used = new PaletteLabel(allowanceUsedText(a), roleColor(PaletteRole::secondaryText), font,
                                  TextWrap::singleLine, this);
        for (const AllowanceLegendEntry &entry : allowanceLegend(a)) {
            auto *swatch = new AllowanceSwatch(entry.layer, a.isGroup, a.tint, this);
            auto *label = new PaletteLabel(entry.text, roleColor(PaletteRole::secondaryText), font,
                                           TextWrap::singleLine, this);
            m_legend.append({swatch, label});
        }
        const AllowanceStatusText status = allowanceStatusText(a);
        m_status = new PaletteLabel(
            status.text, [a, tone = status.tone] { return allowanceToneColor(tone, a); }, bold,
            TextWrap::singleLine, this);
        m_status->setAccessibleName(status.text);
        m_lineHeight = QFontMetrics(bold).height();
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        QSizePolicy policy = sizePolicy();
        // Height for width lets the layout give two lines when the width is too small for one.
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    [[nodiscard]] PaletteLabel *status() const { return m_status; }

    // itemSpacing goes between entries, not before the first. Example: two swatches 10 wide,
    // swatchSpacing 4, labels 60 and 70, itemSpacing 8: 10+4+60 + 8 + 10+4+70 = 166.
    [[nodiscard]] int legendWidth() const
    {
        const ClaimAllowanceSummaryMetrics &m = ClaimAllowanceSummary::metrics();
        int width = 0;
        for (const auto &[swatch, label] : m_legend) {
            if (width > 0)
                width += m.itemSpacing;
            width += swatch->sizeHint().width() + m.swatchSpacing + label->sizeHint().width();
        }
        return width;
    }

    // One-row width: used text, then spacing and legend if any, then at least minimumGap, then the
    // status.
    [[nodiscard]] int wideWidth() const
    {
        const ClaimAllowanceSummaryMetrics &m = ClaimAllowanceSummary::metrics();
        const int legend = legendWidth();
        return m_used->sizeHint().width() + (legend > 0 ? m.itemSpacing + legend : 0) +
               m.minimumGap + m_status->sizeHint().width();
    }

    [[nodiscard]] bool narrowAt(int width) const { return width < wideWidth(); }

    QSize sizeHint() const override { return {wideWidth(), heightForWidth(wideWidth())}; }
    QSize minimumSizeHint() const override { return {0, heightForWidth(0)}; }
    bool hasHeightForWidth() const override { return true; }
    // Two lines only when the width is below the one-row width and there is a legend to move down;
    // with no legend a narrow line stays single and its labels are clipped.
    int heightForWidth(int width) const override
    {
        if (!narrowAt(width) || m_legend.isEmpty())
            return m_lineHeight;
        return 2 * m_lineHeight + ClaimAllowanceSummary::metrics().narrowLineSpacing;
    }

protected:
    // The status is right-aligned and no wider than the widget; the used text gets what is left
    // minus minimumGap, never below zero. When narrow, the legend starts at x 0 on a second row;
    // otherwise it follows the used text. Each swatch is centred vertically in its row.
    void resizeEvent(QResizeEvent *) override
    {
        const ClaimAllowanceSummaryMetrics &m = ClaimAllowanceSummary::metrics();
        const int w = width();
        const int statusWidth = std::min(m_status->sizeHint().width(), w);
        m_status->setGeometry(w - statusWidth, 0, statusWidth, m_lineHeight);
        const int usedWidth =
            std::max(0, std::min(m_used->sizeHint().width(), w - statusWidth - m.minimumGap));
        m_used->setGeometry(0, 0, usedWidth, m_lineHeight);
        const bool narrow = narrowAt(w);
        int x = narrow ? 0 : usedWidth + m.itemSpacing;
        const int y = narrow ? m_lineHeight + m.narrowLineSpacing : 0;
        for (const auto &[swatch, label] : m_legend) {
            const QSize s = swatch->sizeHint();
            swatch->setGeometry(x, y + (m_lineHeight - s.height()) / 2, s.width(), s.height());
            x += s.width() + m.swatchSpacing;
            const int labelWidth = label->sizeHint().width();
            label->setGeometry(x, y, labelWidth, m_lineHeight);
            x += labelWidth + m.itemSpacing;
        }
    }

private:
    PaletteLabel *m_used;
    QList<std::pair<AllowanceSwatch *, PaletteLabel *>> m_legend;
    PaletteLabel *m_status;
    int m_lineHeight;
};

const ClaimAllowanceSummaryMetrics &ClaimAllowanceSummary::metrics()
{
    static const ClaimAllowanceSummaryMetrics m;
    return m;
}

ClaimAllowanceSummary::ClaimAllowanceSummary(ClaimAllowanceSummaryArguments arguments,
                                             QWidget *parent)
    : QWidget(parent)
    , m_arguments(std::move(arguments))
    , m_layout(new QVBoxLayout(this))
{
    const ClaimAllowanceSummaryMetrics &m = metrics();
    // Margins are vertical only.
    m_layout->setContentsMargins(0, m.marginY, 0, m.marginY);
    m_layout->setSpacing(m.spacing);
    rebuild();
}

void ClaimAllowanceSummary::setArguments(ClaimAllowanceSummaryArguments arguments)
{
    // Equal arguments skip the rebuild, so repeated identical updates do not recreate the labels.
    if (arguments == m_arguments)
        return;
    m_arguments = std::move(arguments);
    rebuild();
}

// The flag is kept so that rebuild makes the new labels selectable as well.
void ClaimAllowanceSummary::setTextsSelectable(bool selectable)
{
    m_textsSelectable = selectable;
    if (selectable)
        makeTextsSelectable(this);
}

// False when no figures line is shown.
bool ClaimAllowanceSummary::isNarrow() const
{
    return m_figures && m_figures->narrowAt(m_figures->width());
}

// The title, figures line and status label are deleted later; the layout items are emptied but
// m_progress is kept out of that deletion and added back below.
void ClaimAllowanceSummary::rebuild()
{
    const ClaimAllowanceSummaryMetrics &m = metrics();
    const ClaimAllowanceSummaryArguments &a = m_arguments;
    // The bar is kept so that a change of amounts animates.
    for (QWidget *old :
         {m_title, static_cast<QWidget *>(m_figures), static_cast<QWidget *>(m_statusOnly)}) {
        if (old)
            old->deleteLater();
    }
    m_title = nullptr;
    m_figures = nullptr;
    m_statusOnly = nullptr;
    while (m_layout->count() > 0)
        delete m_layout->takeAt(0);

    if (!a.title.isEmpty()) {
        if (a.isGroup)
            m_title = new BudgetGroupLabel(a.title, a.titleSize, this);
        else
            m_title = new PaletteLabel(a.title, roleColor(PaletteRole::primaryText),
                                       uiFont(a.titleSize, QFont::Medium), TextWrap::wrap, this);
        m_layout->addWidget(m_title);
    }
    // A progress bar appears only with a limit, and it shows overflow unless the limit is hard.
    if (a.limit) {
        if (!m_progress)
            m_progress = new AllowanceProgress(this);
        m_progress->setGroup(a.isGroup);
        m_progress->setTint(a.tint);
        m_progress->setBarHeight(a.barHeight);
        m_progress->setShowsOverflow(!a.hardLimit);
        m_progress->setAmounts({a.used, *a.limit, a.pending, a.waiting});
        m_progress->show();
        m_layout->addWidget(m_progress);
    } else if (m_progress) {
        m_progress->deleteLater();
        m_progress = nullptr;
    }
    // With showsFigures the figures line carries the status. Otherwise a separate status label
    // appears only without a limit; with a limit and no figures, only the bar shows.
    if (a.showsFigures) {
        m_figures = new AllowanceFiguresLine(a, this);
        m_layout->addWidget(m_figures);
    } else if (!a.limit) {
        const AllowanceStatusText status = allowanceStatusText(a);
        m_statusOnly = new PaletteLabel(
            status.text, [a, tone = status.tone] { return allowanceToneColor(tone, a); },
            uiFont(m.figuresPixelSize), TextWrap::wrap, this);
        m_layout->addWidget(m_statusOnly);
    }
    if (m_textsSelectable)
        makeTextsSelectable(this);
}

AllowanceBars::AllowanceBars(Inputs inputs, QWidget *parent)
    : QWidget(parent)
    , m_inputs(std::move(inputs))
    , m_layout(new QVBoxLayout(this))
{
    // The spacing of 14 separates the bars and any divider.
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(14);
    rebuild();
}

// The common fields are copied into each bar. The personal bar appears when ownLimited and is
// titled "本批个人额度" only if a group bar follows it; the group bar appears when the figures have a
// group; a single unlimited bar with no limit appears only when neither does.
QList<ClaimAllowanceSummaryArguments> AllowanceBars::barArguments(const Inputs &inputs)
{
    const AllowanceFigures &f = inputs.figures;
    ClaimAllowanceSummaryArguments common;
    common.pending = inputs.pending;
    common.pendingLabel = inputs.pendingLabel;
    common.showsFigures = inputs.showsFigures;
    common.hardLimit = inputs.blocksSubmission;

    QList<ClaimAllowanceSummaryArguments> bars;
    if (f.ownLimited) {
        ClaimAllowanceSummaryArguments own = common;
        own.title = f.group ? QStringLiteral("本批个人额度") : QString();
        own.used = f.ownApproved;
        own.limit = f.ownLimit;
        own.waiting = f.ownWaiting;
        bars.append(own);
    }
    if (f.group) {
        ClaimAllowanceSummaryArguments group = common;
        group.title = f.group->name;
        group.used = f.group->approved;
        group.limit = f.group->limit;
        group.waiting = f.group->waiting;
        group.isGroup = true;
        bars.append(group);
    }
    if (!f.ownLimited && !f.group) {
        ClaimAllowanceSummaryArguments unlimited = common;
        unlimited.used = f.ownApproved;
        unlimited.unlimited = true;
        unlimited.waiting = f.ownWaiting;
        unlimited.hardLimit = true;
        bars.append(unlimited);
    }
    return bars;
}

void AllowanceBars::setTextsSelectable(bool selectable)
{
    m_textsSelectable = selectable;
    // Also applied to bars built later, through m_textsSelectable in rebuild.
    for (ClaimAllowanceSummary *bar : std::as_const(m_bars))
        bar->setTextsSelectable(selectable);
}

void AllowanceBars::setInputs(Inputs inputs)
{
    // Unchanged inputs skip the rebuild entirely.
    if (inputs == m_inputs)
        return;
    m_inputs = std::move(inputs);
    rebuild();
}

void AllowanceBars::rebuild()
{
    const QList<ClaimAllowanceSummaryArguments> arguments = barArguments(m_inputs);
    // Bars of the same kinds are updated in place so that their amounts animate.
    const bool sameShape = [&] {
        if (arguments.size() != m_bars.size())
            return false;
        for (qsizetype i = 0; i < arguments.size(); ++i) {
            if (arguments[i].isGroup != m_bars[i]->arguments().isGroup)
                return false;
        }
        return true;
    }();
    if (sameShape) {
        for (qsizetype i = 0; i < arguments.size(); ++i)
            m_bars[i]->setArguments(arguments[i]);
        return;
    }
    // Every widget leaves, dividers included, through deleteLater.
    while (QLayoutItem *item = m_layout->takeAt(0)) {
        if (item->widget())
            item->widget()->deleteLater();
        delete item;
    }
    m_bars.clear();
    for (const ClaimAllowanceSummaryArguments &a : arguments) {
        // The divider stands between a personal bar and the group bar.
        if (a.isGroup && !m_bars.isEmpty())
            m_layout->addWidget(new Divider(this));
        auto *bar = new ClaimAllowanceSummary(a, this);
        bar->setTextsSelectable(m_textsSelectable);
        m_layout->addWidget(bar);
        m_bars.append(bar);
    }
}

// m_bars starts with default inputs and is filled by refresh; without a store refresh returns
// early, so the bars keep those defaults.
MemberAllowances::MemberAllowances(WorkspaceStore *store, Inputs inputs, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_inputs(std::move(inputs))
    , m_bars(new AllowanceBars({}, this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_bars);
    if (store)
        connect(store, &WorkspaceStore::changed, this, &MemberAllowances::refresh);
    refresh();
}

void MemberAllowances::setInputs(Inputs inputs)
{
    // Recomputes every time with no equality check; AllowanceBars::setInputs still skips a rebuild
    // when nothing changed.
    m_inputs = std::move(inputs);
    refresh();
}

// Patches pending into the bars' current inputs without asking the store again; m_inputs keeps it
// too, so the next refresh carries it.
void MemberAllowances::setPending(const Decimal &pending)
{
    if (pending == m_inputs.pending)
        return;
    m_inputs.pending = pending;
    AllowanceBars::Inputs bars = m_bars->inputs();
    bars.pending = pending;
    m_bars->setInputs(bars);
}

void MemberAllowances::refresh()
{
    if (!m_store)
        return;
    // The figures are read again from the store on each call, which is what lets a store change
    // reach the bars.
    m_bars->setInputs({AllowanceFigures::of(*m_store, m_inputs.budget, m_inputs.username,
                                            m_inputs.excluding, m_inputs.approvedOnly),
                       m_inputs.pending, m_inputs.pendingLabel, m_inputs.blocksSubmission,
                       m_inputs.showsFigures});
}

#include "ledger/SpendingPanels.h"

#include "budgets/BudgetUsage.h"
#include "budgets/StagedColumn.h"
#include "claims/ClaimAllowance.h"
#include "ledger/ClaimLedgerScreen.h"
#include "model/Formatters.h"
#include "model/PeopleRules.h"
#include "store/MemberTotals.h"
#include "store/WorkspaceNavigation.h"
#include "store/WorkspaceStore.h"
#include "ui/InteractiveSurface.h"
#include "ui/MemberIdentity.h"
#include "ui/OutsetItem.h"
#include "ui/PaletteLabel.h"
#include "ui/Panel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

struct SpendingPanelMetrics {
    int usageSpacing = 14;
    int usageMargin = 4;
    int figureSpacing = 6;
    int usedPixelSize = 32;
    int entrySpacing = 8;
    int identityPadding = 6;
    // The least height an entry takes (identity row and bar), and how many
    // are built before the panel is first shown.
    int entryEstimate = 70;
    int entriesBuiltAtOnce = 4;
};

const SpendingPanelMetrics &panelMetrics()
{
    static const SpendingPanelMetrics m;
    return m;
}

// The profile the store's list of every person holds for each of these
// usernames (a later entry replacing an earlier one, the user's own last),
// found without making and sorting that list.
QHash<QString, PayeeProfile> profilesNamed(const WorkspaceStore &store,
                                           const QList<MemberLimitLine> &limits)
{
    QSet<QString> usernames;
    for (const MemberLimitLine &limit : limits)
        usernames.insert(limit.username);
    QHash<QString, PayeeProfile> found;
    for (const PayeeProfile &member : store.members())
        if (usernames.contains(member.username))
            found.insert(member.username, member);
    if (usernames.contains(store.profile().username))
        found.insert(store.profile().username, store.profile());
    return found;
}

} // namespace

BudgetUsageBar::BudgetUsageBar(const Decimal &approved, const Decimal &waiting,
                               const std::optional<Decimal> &budget, bool isGroup, QWidget *parent)
    : QWidget(parent)
    , m_usedText(formatHKD(approved + waiting))
{
    const SpendingPanelMetrics &m = panelMetrics();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, m.usageMargin, 0, m.usageMargin);
    layout->setSpacing(m.usageSpacing);
    auto *figure = new QVBoxLayout;
    figure->setSpacing(m.figureSpacing);
    figure->addWidget(new PaletteLabel(u"已使用"_s, roleColor(PaletteRole::secondaryText),
                                       uiFont(textStyles().callout), TextWrap::singleLine, this));
    QFont usedFont = uiFont(m.usedPixelSize, QFont::DemiBold);
    figure->addWidget(new PaletteLabel(m_usedText, roleColor(PaletteRole::primaryText), usedFont,
                                       TextWrap::singleLine, this));
    layout->addLayout(figure);
    ClaimAllowanceSummaryArguments a;
    a.used = approved;
    a.limit = budget;
    a.waiting = waiting;
    a.isGroup = isGroup;
    a.limitLabel = u"总额"_s;
    a.noLimitText = u"未设总额"_s;
    m_summary = new ClaimAllowanceSummary(a, this);
    layout->addWidget(m_summary);
}

QString BudgetUsageBar::statusText() const
{
    return m_summary->statusText().text;
}

MemberLimitsPanel::MemberLimitsPanel(WorkspaceStore *store, const SpendingSummary &summary,
                                     const QSet<QUuid> &budgetIDs,
                                     const QList<MemberLimitLine> &limits, QWidget *parent)
    : QWidget(parent)
{
    const SpendingPanelMetrics &m = panelMetrics();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (limits.isEmpty() || !store) {
        hide();
        return;
    }
    auto *panel = new Panel(u"成员额度"_s, this);
    layout->addWidget(panel);
    // A member's link reaches its padding beyond its place on every side,
    // into the panel's padding beside it and into the spacing above and
    // below, without taking room of its own. The link is cut off at its
    // entry's edges, so each entry holds that much room around its content:
    // the column is that much wider than the panel's content on both sides
    // and spaced that much less, and each entry gives it back as margins.
    const int reach = m.identityPadding;
    const QMargins wider(reach, 0, reach, 0);
    QVBoxLayout *column = panel->contentLayout();
    column->setContentsMargins(column->contentsMargins() - wider);
    column->setSpacing(Panel::metrics().spacing - reach);
    panel->heading()->setContentsMargins(panel->heading()->contentsMargins() + wider);
    const QHash<QString, PayeeProfile> people = profilesNamed(*store, limits);
    // Every member's figures from one pass, not two passes over all claims
    // for each capped member.
    const QHash<QString, MemberTotals> figures =
        memberTotals(BudgetUsage::current(*store)->claimsIn(*store, budgetIDs));
    const QPointer<WorkspaceStore> guarded(store);
    const QPointer<MemberLimitsPanel> self(this);
    // The entries are built as they come into sight: the panel stands below
    // the chart, mostly out of sight when its page opens.
    auto *entries = new StagedColumn(column, this);
    for (qsizetype i = 0; i < limits.size(); ++i) {
        const MemberLimitLine &limit = limits.at(i);
        std::optional<PayeeProfile> profile;
        if (const auto person = people.constFind(limit.username); person != people.cend())
            profile = *person;
        // The store reads a username as typed: trimmed and lower-cased.
        const MemberTotals own = figures.value(limit.username.trimmed().toLower());
        ClaimAllowanceSummaryArguments a;
        a.used = own.approved;
        a.limit = limit.cap;
        a.waiting = own.pending;
        a.limitLabel = u"上限"_s;
        a.tint = memberColor(limit.username, summary.members);
        entries->append(
            [self, guarded, profile, a, username = limit.username, divided = i > 0]() -> QWidget * {
                if (!self)
                    return nullptr;
                const SpendingPanelMetrics &m = panelMetrics();
                const int reach = m.identityPadding;
                // The divider above an entry comes with it, spaced as the
                // panel spaces its rows.
                auto *holder = new QWidget;
                auto *holderLayout = new QVBoxLayout(holder);
                holderLayout->setContentsMargins(reach, reach, reach, 0);
                holderLayout->setSpacing(Panel::metrics().spacing);
                if (divided)
                    holderLayout->addWidget(new Divider(holder));
                auto *entry = new QVBoxLayout;
                entry->setSpacing(m.entrySpacing);
                holderLayout->addLayout(entry);
                if (profile) {
                    auto *surface = new InteractiveSurface(10, false, holder);
                    surface->setToolTip(u"在报销明细中查看 "_s + fullName(*profile));
                    surface->setAccessibleName(u"在报销明细中查看 "_s + fullName(*profile));
                    surface->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
                    auto *row = new QHBoxLayout(surface);
                    row->setContentsMargins(m.identityPadding, m.identityPadding, m.identityPadding,
                                            m.identityPadding);
                    row->addWidget(new MemberIdentity(*profile, surface));
                    row->addStretch();
                    row->addWidget(new SurfaceArrow(u"chevron.right"_s, surface));
                    connect(surface, &QAbstractButton::clicked, self, [guarded, username, surface] {
                        LedgerFocus::noteOpening(surface->hasVisibleFocus());
                        if (guarded)
                            guarded->navigation().openMemberLedger(username, std::nullopt, false);
                    });
                    // Its place is its label's row; the padding around the
                    // label reaches beyond it, which brings the avatar back
                    // to where the bar starts.
                    OutsetItem::add(entry, surface, QMargins(reach, reach, reach, reach));
                } else {
                    entry->addWidget(
                        new PaletteLabel(u"@"_s + username, roleColor(PaletteRole::secondaryText),
                                         uiFont(textStyles().body), TextWrap::singleLine, holder));
                }
                auto *bar = new ClaimAllowanceSummary(a, holder);
                self->m_summaries.append(bar);
                entry->addWidget(bar);
                return holder;
            },
            m.entryEstimate);
        ++m_entries;
    }
    entries->start(m.entriesBuiltAtOnce * m.entryEstimate);
}

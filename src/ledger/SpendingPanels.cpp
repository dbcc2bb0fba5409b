#include "ledger/SpendingPanels.h"

#include "claims/ClaimAllowance.h"
#include "model/Formatters.h"
#include "model/PeopleRules.h"
#include "store/WorkspaceNavigation.h"
#include "store/WorkspaceStore.h"
#include "ui/InteractiveSurface.h"
#include "ui/MemberIdentity.h"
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
};

const SpendingPanelMetrics &panelMetrics()
{
    static const SpendingPanelMetrics m;
    return m;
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
    const QList<PayeeProfile> people = store->allProfiles();
    QPointer<WorkspaceStore> guarded(store);
    for (qsizetype i = 0; i < limits.size(); ++i) {
        const MemberLimitLine &limit = limits.at(i);
        auto *entry = new QWidget(panel);
        auto *entryLayout = new QVBoxLayout(entry);
        entryLayout->setContentsMargins(0, 0, 0, 0);
        entryLayout->setSpacing(m.entrySpacing);
        const auto person =
            std::find_if(people.cbegin(), people.cend(),
                         [&](const PayeeProfile &p) { return p.username == limit.username; });
        if (person != people.cend()) {
            auto *surface = new InteractiveSurface(10, false, entry);
            surface->setToolTip(u"在报销明细中查看 "_s + fullName(*person));
            surface->setAccessibleName(u"在报销明细中查看 "_s + fullName(*person));
            surface->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
            surface->setMinimumHeight(MemberIdentity::metrics().avatarSize + 2 * m.identityPadding +
                                      2);
            auto *row = new QHBoxLayout(surface);
            row->setContentsMargins(m.identityPadding, m.identityPadding, m.identityPadding,
                                    m.identityPadding);
            row->addWidget(new MemberIdentity(*person, surface));
            row->addStretch();
            row->addWidget(new SurfaceArrow(u"chevron.right"_s, surface));
            const QString username = limit.username;
            connect(surface, &QAbstractButton::clicked, this, [guarded, username] {
                if (guarded)
                    guarded->navigation().openMemberLedger(username, std::nullopt, false);
            });
            entryLayout->addWidget(surface);
        } else {
            entryLayout->addWidget(
                new PaletteLabel(u"@"_s + limit.username, roleColor(PaletteRole::secondaryText),
                                 uiFont(textStyles().body), TextWrap::singleLine, entry));
        }
        ClaimAllowanceSummaryArguments a;
        a.used = store->approvedTotal(budgetIDs, limit.username);
        a.limit = limit.cap;
        a.waiting = store->pendingSummary(budgetIDs, limit.username).total;
        a.limitLabel = u"上限"_s;
        a.tint = memberColor(limit.username, summary.members);
        auto *bar = new ClaimAllowanceSummary(a, entry);
        m_summaries.append(bar);
        entryLayout->addWidget(bar);
        panel->addWidget(entry);
        if (i + 1 < limits.size())
            panel->addWidget(new Divider(panel));
        ++m_entries;
    }
}

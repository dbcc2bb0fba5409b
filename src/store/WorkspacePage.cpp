/*
 * Maps each workspace page to its display title and symbol name, and maps a title back to its
 * page. The fixed page list serves as the single iteration order. A qHash overload lets the enum
 * key Qt hash containers.
 */
#include "store/WorkspacePage.h"

#include <QHashFunctions>

// The switch lists every enumerator without a default, so the compiler can warn when a page is
// added without a title.
QString workspacePageTitle(WorkspacePage page)
{
    switch (page) {
    case WorkspacePage::notifications:
        return QStringLiteral("动态");
    case WorkspacePage::overview:
        return QStringLiteral("我的报销");
    case WorkspacePage::payouts:
        return QStringLiteral("我的到账");
    case WorkspacePage::budgets:
        return QStringLiteral("预算管理");
    case WorkspacePage::approvals:
        return QStringLiteral("审批管理");
    case WorkspacePage::reports:
        return QStringLiteral("上报管理");
    case WorkspacePage::disbursements:
        return QStringLiteral("发放管理");
    case WorkspacePage::claimLedger:
        return QStringLiteral("报销明细");
    case WorkspacePage::people:
        return QStringLiteral("人员");
    case WorkspacePage::developer:
        return QStringLiteral("开发者");
    }
    // Reached only for a value outside the enum; the empty title it gives matches no page in
    // workspacePageFromTitle().
    return {};
}

QString workspacePageSymbol(WorkspacePage page)
{
    // Same shape as the title switch: an added page needs a case here too, or it falls through to
    // the empty name.
    switch (page) {
    case WorkspacePage::notifications:
        return QStringLiteral("waveform.path.ecg");
    case WorkspacePage::overview:
        return QStringLiteral("tray.full");
    case WorkspacePage::payouts:
        return QStringLiteral("chart.pie");
    case WorkspacePage::budgets:
        return QStringLiteral("wallet.bifold");
    case WorkspacePage::approvals:
        return QStringLiteral("checklist");
    case WorkspacePage::reports:
        return QStringLiteral("tray.and.arrow.up");
    case WorkspacePage::disbursements:
        return QStringLiteral("banknote");
    case WorkspacePage::claimLedger:
        return QStringLiteral("doc.text.magnifyingglass");
    case WorkspacePage::people:
        return QStringLiteral("person.2");
    case WorkspacePage::developer:
        return QStringLiteral("shield.lefthalf.filled");
    }
    return {};
}

std::optional<WorkspacePage> workspacePageFromTitle(const QString &title)
{
    // A linear scan over the ten pages; titles must stay distinct, or the first page in list order
    // wins.
    for (WorkspacePage page : allWorkspacePages()) {
        if (workspacePageTitle(page) == title)
            return page;
    }
    return std::nullopt;
}

const QList<WorkspacePage> &allWorkspacePages()
{
    // A function-local static built once on first call and shared by reference; its order is the
    // enum's declaration order.
    static const QList<WorkspacePage> all{
        WorkspacePage::notifications, WorkspacePage::overview,    WorkspacePage::payouts,
        WorkspacePage::budgets,       WorkspacePage::approvals,   WorkspacePage::reports,
        WorkspacePage::disbursements, WorkspacePage::claimLedger, WorkspacePage::people,
        WorkspacePage::developer,
    };
    return all;
}

size_t qHash(WorkspacePage page, size_t seed)
{
    // Hashes the underlying int, so equal pages give equal hashes for a given seed.
    return ::qHash(static_cast<int>(page), seed);
}

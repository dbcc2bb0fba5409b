#pragma once

#include <QList>
#include <QString>

#include <optional>

// The ten pages of the workspace window's sidebar, in sidebar order.
enum class WorkspacePage {
    notifications,
    overview,
    payouts,
    budgets,
    approvals,
    reports,
    disbursements,
    claimLedger,
    people,
    developer,
};

// The page's title, which is also its stored text ("动态", "我的报销" ...).
[[nodiscard]] QString workspacePageTitle(WorkspacePage page);
// The name of the page's symbol ("waveform.path.ecg", "tray.full" ...).
[[nodiscard]] QString workspacePageSymbol(WorkspacePage page);
// Exact match of a title only.
[[nodiscard]] std::optional<WorkspacePage> workspacePageFromTitle(const QString &title);
// Every page in declared order.
[[nodiscard]] const QList<WorkspacePage> &allWorkspacePages();

size_t qHash(WorkspacePage page, size_t seed = 0);

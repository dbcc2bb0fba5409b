/*
 * Builds the type-to-confirm sheet's configuration for dissolving the team and runs its confirm
 * step as a coroutine. `arguments` fills in the fixed texts, takes the text to type from the
 * store's team display name and wraps `dissolve` as the confirm callback. `present` hands that
 * configuration to the shared sheet. `dissolve` awaits the store's team action and turns the
 * outcome into nothing or a message.
 */
#include "signin/DissolveTeamSheet.h"

#include "store/TeamMutation.h"
#include "store/WorkspaceStore.h"

DestructiveConfirmationArguments DissolveTeamSheet::arguments(WorkspaceStore *store,
                                                              std::function<void()> completed)
{
    DestructiveConfirmationArguments a;
    a.title = title;
    a.warning = warning;
    a.message = message;
    // With no store the text to type is empty.
    a.confirmationText = store ? store->teamDisplayName() : QString();
    a.confirmationPrompt = prompt;
    a.confirmationPlaceholder = placeholder;
    a.buttonTitle = buttonTitle;
    a.completed = std::move(completed);
    // The store is captured through a QPointer, so a store destroyed before the user confirms
    // reaches `dissolve` as null instead of dangling.
    a.confirm = [store = QPointer<WorkspaceStore>(store)](QString confirmation) {
        return dissolve(store, std::move(confirmation));
    };
    return a;
}

DestructiveConfirmationSheet *
DissolveTeamSheet::present(WorkspaceStore *store, std::function<void()> completed, QWidget *parent)
{
    return DestructiveConfirmationSheet::present(arguments(store, std::move(completed)), parent);
}

QCoro::Task<std::optional<QString>> DissolveTeamSheet::dissolve(QPointer<WorkspaceStore> store,
                                                                QString confirmation)
{
    if (!store)
        co_return failureMessage;
    TeamMutation mutation;
    mutation.confirmation = std::move(confirmation);
    const QString action = QStringLiteral("dissolve");
    QCoro::Task<bool> request = store->performTeamAction(action, std::move(mutation));
    const bool dissolved = co_await std::move(request);
    if (dissolved)
        co_return std::nullopt;
    // Checked again after the await, because the store may have been destroyed while the request
    // ran.
    if (store && store->persistenceError()) {
        // The sheet shows the reason; the window's alert would only repeat it.
        const QString reason = *store->persistenceError();
        store->setPersistenceError(std::nullopt);
        co_return reason;
    }
    co_return failureMessage;
}

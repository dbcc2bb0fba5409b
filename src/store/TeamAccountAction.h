#pragma once

#include <QString>

// The two team sheets the sidebar's switcher opens: create a team, or apply
// to one with an invitation code.
enum class TeamAccountAction { create, apply };

// The action's name as the store sends it to the backend: "create", "apply".
[[nodiscard]] inline QString teamAccountActionName(TeamAccountAction action)
{
    return action == TeamAccountAction::create ? QStringLiteral("create") : QStringLiteral("apply");
}

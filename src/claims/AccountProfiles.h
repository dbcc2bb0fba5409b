#pragma once

#include "model/PayeeProfile.h"

#include <QHash>
#include <QUuid>

class WorkspaceStore;

// The profile the store's list of people (allProfiles()) gives first for
// each account id, found without making and sorting that list: rows that
// show a payee look their avatar up here.
[[nodiscard]] QHash<QUuid, PayeeProfile> profilesByAccount(const WorkspaceStore &store);

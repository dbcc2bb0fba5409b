#pragma once

#include "model/WorkspaceSnapshot.h"

// Builds a large, deterministic workspace for measuring the JSON coding.
struct WorkspaceShape {
    int people = 300;
    int budgets = 200;
    int groups = 40;
    int claims = 20000;
    int attachmentsPerClaim = 2;
};

[[nodiscard]] WorkspaceSnapshot generateWorkspace(const WorkspaceShape &shape = {});

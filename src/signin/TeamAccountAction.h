#pragma once

// The team action type lives with the store's navigation state.
#include "store/TeamAccountAction.h"

#pragma once

// Teaches accessibility clients what the painted shared widgets are: the
// allowance bar reports its amounts as its value, pictures (avatars, status
// tiles) are images named by their label. Safe to call more than once.
void installWidgetAccessibility();

#pragma once

// Teaches accessibility clients what the date field is: it reports its
// display text as its value. (The panel's buttons are the shared painted
// buttons, which report themselves.) Safe to call more than once.
void installDatePickerAccessibility();

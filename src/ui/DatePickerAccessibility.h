#pragma once

// Teaches accessibility clients what the date field is: it reports its
// display text as its value; and what the hour and minute fields of the time
// row hold: their number as their value. (The panel's buttons are the shared
// painted buttons, which report themselves.) Safe to call more than once.
void installDatePickerAccessibility();

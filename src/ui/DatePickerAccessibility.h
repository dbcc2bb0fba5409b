#pragma once

// Teaches accessibility clients what the painted parts of the date picker
// are: the field reports its display text as its value, and a calendar cell
// reports whether it is the selected one. Safe to call more than once.
void installDatePickerAccessibility();

#pragma once

#include <QAccessible>

class QWidget;

// Teaches accessibility clients what the painted shared widgets are: the
// allowance bar reports its amounts as its value, pictures (avatars, status
// tiles) are images named by their label. Safe to call more than once.
void installWidgetAccessibility();

// Makes a plain painted widget report `role` (a tag reads as static text, a
// picture as a graphic). Call first in the widget's constructor: naming the
// widget before leaves the plain role told for good.
void setAccessibleRole(QWidget *widget, QAccessible::Role role);

// Takes a control out of use while it keeps its place in its layout: it is
// not drawn, takes no input or focus, and assistive technology is told it is
// not there (its state reads invisible, like any hidden widget).
void setConcealed(QWidget *widget, bool concealed);

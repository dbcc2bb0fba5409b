#pragma once

// Small pieces the people screens share.

#include "model/PayeeProfile.h"
#include "ui/KeptFocus.h"
#include "ui/PaletteLabel.h"

#include <QString>

#include <QWidget>
#include <functional>

class QLayout;

// Text in the secondary colour at `pixelSize`, wrapping.
[[nodiscard]] PaletteLabel *peopleSecondaryText(const QString &text, int pixelSize,
                                                QWidget *parent = nullptr);
// Takes every item out of `layout` and deletes its widgets once control has
// returned to the event loop, so a widget whose signal asked for the rebuild
// is never deleted under its own feet.
void clearLayoutLater(QLayout *layout);

// Whether keyboard focus is on one of `layout`'s widgets (as its window
// holds it: also while a sheet opened from that button shows), which one,
// and how it came there, taken before the layout's buttons are rebuilt.
[[nodiscard]] KeptFocus focusWithin(QLayout *layout);
// After `layout`'s buttons were rebuilt: once the new ones show, the sheet
// around `context` chains its Tab order in reading order again (new widgets
// would otherwise come last), and when the focus was kept, the new button
// in the same place takes it (the first one that can, when that one is
// gone or disabled), so the keyboard stays where the user works.
void keepFocusAfterRebuild(QWidget *context, QLayout *layout, const KeptFocus &focus);

// Scrolls every scroll area around `widget` so that it shows whole.
void revealInScrollAreas(QWidget *widget);

// After `sheet` closes and its page has rebuilt what it shows, the control
// that `find` names then (what stands for the sheet's opener now, or the
// natural next one) takes the focus, with the ring when the opener showed
// it: the opener itself may be gone with the rebuild. It is scrolled into
// view.
void refocusAfterSheet(QWidget *sheet, QWidget *page, std::function<QWidget *()> find);

// Marks `control` as the one that opens member group `id` on its screen.
void markGroupControl(QWidget *control, const QUuid &id);
// The shown controls under `root` that open member groups, in the order
// they were made (the order of the list or the tree).
[[nodiscard]] QList<QWidget *> groupControls(QWidget *root);
// The one of `controls` that opens group `id`; its place among them; -1
// for none.
[[nodiscard]] qsizetype groupControlIndex(const QList<QWidget *> &controls, const QUuid &id);
// After a group's sheet: the control of group `id` under `root`, else the
// one now in its former place `index` (the next row, for a deleted group),
// else the last, else `fallback`.
[[nodiscard]] QWidget *groupControlAfterSheet(QWidget *root, const QUuid &id, qsizetype index,
                                              QWidget *fallback);

#pragma once

#include <functional>

class QWidget;

// A control disabled while it holds the keyboard keeps it, in every window.
//
// Qt hands the focus of a control being disabled on to the next one, where
// the user's next Space or Return acts on something they never chose (a
// check box that forgets the remembered password, a decision on the next
// claim). Here the keyboard stays with the control while its action runs:
//
// - A control disabled itself keeps the focus, shown disabled; Tab and
//   Backtab go on from its place in the window's reading order.
// - A control that loses the focus because what holds it was disabled (a
//   sheet's whole body while it saves, a page disabled while an alert over
//   it had the keys), or one built anew in its place while its screen is
//   busy, is waited for: meanwhile the focus rests on a stand-in over the
//   control, which shows its ring and is heard as the control, unavailable,
//   and acts on nothing; the control takes the focus back, shown as it was,
//   once it is enabled again, unless the user moved the keyboard elsewhere
//   first. Tab and Backtab while it waits go on from its place too.
namespace DisabledFocus {

// Starts the application-wide rule; safe to call more than once. The shared
// windows, sheets and alerts call it as they are made.
void watch();

// For focusNextPrevChild(): true when Qt asks `asked` to pass on the focus
// of a control under it that is being disabled, which keeps it instead.
// Every override of focusNextPrevChild asks this first.
[[nodiscard]] bool keeps(const QWidget *asked);

// Makes `control` (disabled now, shown) the one the keyboard waits for in
// its window, its ring showing as `ringShows` once it takes the focus back.
// The focus should rest meanwhile on a widget that acts on no key (the
// screen itself, parked) or on nothing; it moves to the control itself, or
// to a stand-in over it where the control's part is disabled. A control
// enabled already takes the focus at once.
void waitFor(QWidget *control, bool ringShows);

// Enables or disables `part` of a window as a busy screen does. The
// control that holds the window's keyboard inside it keeps it, shown
// disabled, and comes back enabled with its part; one that cannot keep it
// is waited for, as above, also when the window is not yet the one the keys
// go to (a sheet still being activated), which Qt tells nobody of.
void setPartEnabled(QWidget *part, bool enabled);

// For a control that its screen also disables for reasons of its own (no
// text typed yet, nothing chosen): disabled as a busy part while `busy`,
// else enabled as `enabledOtherwise` says.
void setBusyEnabled(QWidget *control, bool busy, bool enabledOtherwise);

// The control that held the keyboard in `part`, busy, is gone or hidden (a
// change it saves took it away): the keyboard rests inside `host` on a
// stand-in that acts on no key, stands where that control stood as the part
// was disabled (showing its ring as it showed), and that assistive
// technology tells as the busy part, busy, never on a neighbour that acts. `resumed` runs once the
// part is enabled again while the keyboard still rests there; the stand-in
// goes as the keyboard leaves it.
void restOnBusyPart(QWidget *host, QWidget *part, std::function<void()> resumed);

// A part under `root` (or `root` itself) disabled by setPartEnabled while
// its action runs, or null: a screen puts the keyboard on no other control
// of its own meanwhile.
[[nodiscard]] QWidget *busyPart(const QWidget *root);

// Whether `widget` is the stand-in the keyboard rests on while its control
// waits, showing the keyboard's ring.
[[nodiscard]] bool showsStandInRing(const QWidget *widget);

// The control the keyboard waits for in `window` while the focus rests
// there on nothing that acts, or null; and whether its ring will show.
[[nodiscard]] QWidget *awaited(const QWidget *window);
[[nodiscard]] bool awaitedShows();

} // namespace DisabledFocus

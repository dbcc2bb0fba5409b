#pragma once

class QWidget;

// Keeps the keyboard with the dialog a window waits on, and shows the focus
// a closing dialog hands back as the user closed it.
//
// A window blocked by a sheet, an alert or a file dialog that is activated
// anyway (a click on its shaded part) gives the activation straight back to
// the dialog, so that its keys keep working. When such a dialog closes, the
// control that takes the focus back in its window shows its focus ring if
// the dialog was closed from the keyboard (Escape, Return, a key on one of
// its buttons) and none if it was closed with the pointer.
namespace ModalFocus {
// Starts watching; safe to call more than once.
void watch();
// Whether the last key or button press came from the keyboard.
[[nodiscard]] bool lastActionByKeyboard();
// Whether the focus the application gave last was moved there by a key
// (Tab, Shift+Tab, an arrow between buttons, a shortcut), not by a click, a
// window's activation, a closing popup or the program's own choice.
[[nodiscard]] bool focusCameByKey();
// Whether the focus on `focused` shows its ring: as a painted button tells,
// else as the last action came from the keyboard.
[[nodiscard]] bool focusShows(const QWidget *focused);
} // namespace ModalFocus

#pragma once

class QWidget;

// Deletes `retired`, already hidden, once `window` has painted its next
// frame: what replaced it shows first, and its teardown takes the event
// loop's next turn instead of delaying that frame. A window that paints no
// frame (hidden, minimised) lets it go shortly all the same. Deleted as
// deleteLater() deletes, never inside the caller's own stack nor under a
// nested event loop.
void deleteAfterNextFrame(QWidget *retired, QWidget *window);

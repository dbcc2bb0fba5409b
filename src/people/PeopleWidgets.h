#pragma once

// Small pieces the people screens share.

#include "model/PayeeProfile.h"
#include "ui/PaletteLabel.h"

#include <QString>
#include <QWidget>

class QLayout;

// Text in the secondary colour at `pixelSize`, wrapping.
[[nodiscard]] PaletteLabel *peopleSecondaryText(const QString &text, int pixelSize,
                                                QWidget *parent = nullptr);
// Takes every item out of `layout` and deletes its widgets once control has
// returned to the event loop, so a widget whose signal asked for the rebuild
// is never deleted under its own feet.
void clearLayoutLater(QLayout *layout);

// Whether keyboard focus is on one of `layout`'s widgets, and how it came
// there, taken before the layout's buttons are rebuilt.
struct KeptFocus {
    bool kept = false;
    Qt::FocusReason reason = Qt::OtherFocusReason;
};
[[nodiscard]] KeptFocus focusWithin(QLayout *layout);
// After `layout`'s buttons were rebuilt: once the new ones show, the sheet
// around `context` chains its Tab order in reading order again (new widgets
// would otherwise come last), and when the focus was kept, the first new
// button takes it, so the keyboard stays where the user works.
void keepFocusAfterRebuild(QWidget *context, QLayout *layout, KeptFocus focus);

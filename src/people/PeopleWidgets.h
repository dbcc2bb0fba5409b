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

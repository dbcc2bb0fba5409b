#include "people/PeopleWidgets.h"

#include "ui/PaintedButton.h"
#include "ui/ReadingOrder.h"
#include "ui/SheetDialog.h"

#include <QApplication>
#include <QLayout>
#include <QLayoutItem>
#include <QPointer>

PaletteLabel *peopleSecondaryText(const QString &text, int pixelSize, QWidget *parent)
{
    return new PaletteLabel(text, roleColor(PaletteRole::secondaryText), uiFont(pixelSize),
                            TextWrap::wrap, parent);
}

void clearLayoutLater(QLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        } else if (QLayout *inner = item->layout()) {
            clearLayoutLater(inner);
            inner->deleteLater();
        }
        delete item;
    }
}

KeptFocus focusWithin(QLayout *layout)
{
    QWidget *focus = QApplication::focusWidget();
    if (!focus || !layout)
        return {};
    for (int i = 0; i < layout->count(); ++i) {
        QWidget *widget = layout->itemAt(i)->widget();
        if (widget && (widget == focus || widget->isAncestorOf(focus))) {
            const auto *painted = qobject_cast<const PaintedButton *>(focus);
            return {true, painted && painted->hasVisibleFocus() ? Qt::TabFocusReason
                                                                : Qt::OtherFocusReason};
        }
    }
    return {};
}

void keepFocusAfterRebuild(QWidget *context, QLayout *layout, KeptFocus focus)
{
    QPointer<QWidget> target;
    if (layout && layout->count() > 0)
        target = layout->itemAt(0)->widget();
    QPointer<QWidget> guard(context);
    // Queued after the layout shows the new widgets.
    QMetaObject::invokeMethod(
        context,
        [guard, target, focus] {
            if (!guard)
                return;
            if (auto *sheet = qobject_cast<SheetDialog *>(guard->window()))
                applyReadingTabOrder(sheet);
            if (focus.kept && target && target->isVisible())
                target->setFocus(focus.reason);
        },
        Qt::QueuedConnection);
}

#include "people/PeopleWidgets.h"

#include <QLayout>
#include <QLayoutItem>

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

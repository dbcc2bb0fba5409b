/*
 * Builds tooltips that show text exactly as typed, clears the tooltip for empty text, and gives
 * the raw text as the accessible description.
 */
#include "ui/PlainToolTip.h"

#include <QTextDocument>
#include <QWidget>

QString plainToolTip(const QString &text)
{
    if (text.isEmpty())
        return {};
    return Qt::convertFromPlainText(text, Qt::WhiteSpacePre);
}

void setPlainToolTip(QWidget *widget, const QString &text)
{
    widget->setToolTip(plainToolTip(text));
    widget->setAccessibleDescription(text);
}

/*
 * Escapes plain text for tooltips; empty text yields an empty string.
 */
#include "claims/PlainToolTip.h"

#include <QTextDocument>

QString plainToolTip(const QString &text)
{
    if (text.isEmpty())
        return {};
    return Qt::convertFromPlainText(text, Qt::WhiteSpacePre);
}

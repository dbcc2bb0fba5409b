/*
 * Folds text for case- and diacritic-insensitive search and tests containment on the folded forms.
 */
#include "model/TextSearch.h"

QString foldedForSearch(const QString &text)
{
    // KD splits "É" into "E" plus a combining accent, which the loop drops; spacing marks stay.
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString out;
    out.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        const auto category = c.category();
        if (category == QChar::Mark_NonSpacing || category == QChar::Mark_Enclosing)
            continue;
        out.append(c);
    }
    return out.toCaseFolded();
}

bool foldedContains(const QString &text, const QString &search)
{
    // An empty search skips folding.
    if (search.isEmpty())
        return true;
    return foldedForSearch(text).contains(foldedForSearch(search));
}

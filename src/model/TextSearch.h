#pragma once

#include <QString>

// Case- and diacritic-insensitive form of a text for containment tests:
// compatibility-decomposed, combining marks dropped, case-folded. Every
// search of the app ("emile" finds "Émile") compares texts in this form.
[[nodiscard]] QString foldedForSearch(const QString &text);

// Whether `text` contains `search` once both are folded; an empty search
// matches everything.
[[nodiscard]] bool foldedContains(const QString &text, const QString &search);

#pragma once

#include <QFont>

// Figures of one width: amounts and numbers line up in columns and keep
// their width while they change. The application font draws its figures at
// one width already; a font that does not is given the monospaced family of
// the application font instead, or, where the font engine can, its tabular
// figures.
[[nodiscard]] QFont withMonospacedDigits(QFont font);

// Whether the ten digits of `font` all advance by the same width.
[[nodiscard]] bool hasMonospacedDigits(const QFont &font);

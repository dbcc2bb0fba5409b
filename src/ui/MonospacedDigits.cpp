#include "ui/MonospacedDigits.h"

#include <QFontMetricsF>
#include <QHash>
#include <QtGlobal>

namespace {

// The monospaced companion of the application font: same design, every
// glyph of one width.
const QString monospacedDigitsFallback = QStringLiteral("Noto Sans Mono CJK SC");

} // namespace

bool hasMonospacedDigits(const QFont &font)
{
    const QFontMetricsF metrics(font);
    const qreal zero = metrics.horizontalAdvance(QLatin1Char('0'));
    for (char digit = '1'; digit <= '9'; ++digit) {
        if (!qFuzzyCompare(metrics.horizontalAdvance(QLatin1Char(digit)), zero))
            return false;
    }
    return true;
}

QFont withMonospacedDigits(QFont font)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 7, 0)
    font.setFeature(QFont::Tag("tnum"), 1);
#endif
    // Measured once per family and weight: a row painter asks at every row.
    static QHash<QString, bool> measured;
    const QString key = font.family() + QLatin1Char('|') + QString::number(font.weight());
    auto found = measured.constFind(key);
    if (found == measured.cend())
        found = measured.insert(key, hasMonospacedDigits(font));
    if (!*found)
        font.setFamilies({monospacedDigitsFallback});
    return font;
}

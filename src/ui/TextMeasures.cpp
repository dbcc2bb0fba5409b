#include "ui/TextMeasures.h"

#include "ui/KeptForApplication.h"

#include <QFontMetrics>
#include <QHash>

namespace {
// A text measured in one font with the same room and flags.
struct TextMeasureKey {
    // Fonts are equal when every attribute is.
    QFont font;
    QString text;
    QRect room;
    int flags = 0;
    // A width alone, not a rectangle.
    bool advance = false;

    bool operator==(const TextMeasureKey &) const = default;
};

size_t qHash(const TextMeasureKey &key, size_t seed = 0)
{
    return qHashMulti(seed, key.font, key.text, key.room.x(), key.room.y(), key.room.width(),
                      key.room.height(), key.flags, key.advance);
}

// The measures of the texts shown lately. A few thousand cover every page;
// past that the oldest are dropped all at once, rather than kept in order.
struct KeptTextMeasures {
    QHash<TextMeasureKey, QRect> measures;
};
constexpr qsizetype keptTextMeasureLimit = 8192;

QRect measuredText(TextMeasureKey key, const QFont &font, const auto &measure)
{
    QHash<TextMeasureKey, QRect> &kept =
        keptForApplication<KeptTextMeasures, KeptTextMeasures>().measures;
    if (const auto found = kept.constFind(key); found != kept.cend())
        return *found;
    const QRect result = measure(QFontMetrics(font));
    if (kept.size() >= keptTextMeasureLimit)
        kept.clear();
    kept.insert(std::move(key), result);
    return result;
}
} // namespace

namespace TextMeasures {
int horizontalAdvance(const QFont &font, const QString &text)
{
    if (text.isEmpty())
        return 0;
    return measuredText({font, text, QRect(), 0, true}, font,
                        [&](const QFontMetrics &metrics) {
                            return QRect(0, 0, metrics.horizontalAdvance(text), 0);
                        })
        .width();
}

QRect boundingRect(const QFont &font, const QRect &rect, int flags, const QString &text)
{
    return measuredText({font, text, rect, flags, false}, font, [&](const QFontMetrics &metrics) {
        return metrics.boundingRect(rect, flags, text);
    });
}
} // namespace TextMeasures

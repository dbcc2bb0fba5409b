/*
 * Turns each colour role into a QColor by indexing a fixed table of dark and light shades with the
 * role's enum value, then picking the shade for the scheme. Fixed control colours and helpers that
 * scale opacity, shift brightness or blend two colours sit beside it; none of them keeps state.
 */
#include "ui/Palette.h"

#include <algorithm>
#include <array>

namespace {
struct Shade {
    float r, g, b;
};

struct RoleShades {
    Shade dark;
    Shade light;
};

// Indexed by PaletteRole.
constexpr std::array<RoleShades, 12> roleShades = {{
    {{0.55f, 0.69f, 0.87f}, {0.24f, 0.34f, 0.48f}}, // accent
    {{0.10f, 0.11f, 0.13f}, {0.97f, 0.98f, 0.99f}}, // background
    {{0.08f, 0.09f, 0.11f}, {0.94f, 0.95f, 0.97f}}, // sidebarBackground
    {{0.14f, 0.16f, 0.19f}, {1.00f, 1.00f, 1.00f}}, // surface
    {{0.20f, 0.23f, 0.28f}, {1.00f, 1.00f, 1.00f}}, // selectedSurface
    {{0.91f, 0.93f, 0.96f}, {0.15f, 0.18f, 0.23f}}, // primaryText
    {{0.65f, 0.70f, 0.77f}, {0.40f, 0.44f, 0.50f}}, // secondaryText
    {{0.56f, 0.76f, 0.66f}, {0.33f, 0.50f, 0.42f}}, // groupTint
    {{0.24f, 0.27f, 0.31f}, {0.87f, 0.89f, 0.92f}}, // border
    {{0.85f, 0.71f, 0.47f}, {0.66f, 0.50f, 0.25f}}, // warning
    {{0.55f, 0.75f, 0.71f}, {0.31f, 0.50f, 0.46f}}, // success
    {{0.86f, 0.56f, 0.52f}, {0.66f, 0.35f, 0.32f}}, // danger
}};
// Only the counts are checked; rows must also follow PaletteRole's declaration order, since
// color() indexes by the enum's integer value.
static_assert(std::size(Palette::allRoles) == roleShades.size());

QColor fromShade(const Shade &shade)
{
    return QColor::fromRgbF(shade.r, shade.g, shade.b, 1.0f);
}
} // namespace

namespace Palette {
QColor color(PaletteRole role, Scheme scheme)
{
    const RoleShades &shades = roleShades[static_cast<size_t>(role)];
    return fromShade(scheme == Scheme::dark ? shades.dark : shades.light);
}

QColor tint(PaletteRole role, qreal opacity)
{
    return withOpacity(color(role), opacity);
}

QColor withOpacity(QColor color, qreal opacity)
{
    // The opacity is clamped and multiplied into the existing alpha: alpha 0.8 with opacity 0.5
    // becomes 0.4, and with opacity 1.5 it stays 0.8.
    color.setAlphaF(float(color.alphaF() * std::clamp(opacity, 0.0, 1.0)));
    return color;
}

QColor primaryButtonFill(Scheme scheme)
{
    return scheme == Scheme::dark ? fromShade({0.29f, 0.44f, 0.63f})
                                  : fromShade({0.24f, 0.34f, 0.48f});
}

QColor systemWhite()
{
    return QColor(255, 255, 255);
}

QColor systemBlack()
{
    return QColor(0, 0, 0);
}

QColor systemRed(Scheme scheme)
{
    return scheme == Scheme::dark ? QColor(255, 69, 58) : QColor(255, 59, 48);
}

QColor systemOrange(Scheme scheme)
{
    return scheme == Scheme::dark ? QColor(255, 159, 10) : QColor(255, 149, 0);
}

QColor adjustedBrightness(const QColor &color, qreal amount)
{
    auto move = [amount](float c) {
        // Each channel clamps on its own: with amount 0.2, 0.9 becomes 1.0 while 0.5 becomes 0.7.
        return float(std::clamp(qreal(c) + amount, 0.0, 1.0));
    };
    return QColor::fromRgbF(move(color.redF()), move(color.greenF()), move(color.blueF()),
                            color.alphaF());
}

QColor mix(const QColor &from, const QColor &to, qreal progress)
{
    const qreal t = std::clamp(progress, 0.0, 1.0);
    if (t == 0)
        return from;
    if (t == 1)
        return to;
    const qreal a = from.alphaF() * (1 - t) + to.alphaF() * t;
    // Two fully transparent ends leave no colour to weight, so transparent black is returned
    // rather than dividing by zero.
    if (a <= 0)
        return clear();
    auto channel = [&](qreal f, qreal g) {
        // Each channel is weighted by its colour's alpha and divided by the blended alpha: opaque
        // red to transparent black at 0.5 gives alpha 0.5 and red (1·1·0.5)/0.5 = 1, so there is
        // no darkening.
        return (f * from.alphaF() * (1 - t) + g * to.alphaF() * t) / a;
    };
    return QColor::fromRgbF(float(channel(from.redF(), to.redF())),
                            float(channel(from.greenF(), to.greenF())),
                            float(channel(from.blueF(), to.blueF())), float(a));
}
} // namespace Palette

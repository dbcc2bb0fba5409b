#pragma once

#include "ui/Appearance.h"

#include <QColor>

// The colour roles of the whole interface. Each role has a shade for the light
// and one for the dark appearance; asking for a role resolves it against the
// appearance in effect at that moment, so call these while painting and keep
// no copies.
enum class PaletteRole {
    accent,
    background,
    sidebarBackground,
    surface,
    selectedSurface,
    primaryText,
    secondaryText,
    groupTint,
    border,
    warning,
    success,
    danger,
};

namespace Palette {
using Scheme = Appearance::Scheme;

// Every role, in declaration order.
inline constexpr PaletteRole allRoles[] = {
    PaletteRole::accent,        PaletteRole::background,      PaletteRole::sidebarBackground,
    PaletteRole::surface,       PaletteRole::selectedSurface, PaletteRole::primaryText,
    PaletteRole::secondaryText, PaletteRole::groupTint,       PaletteRole::border,
    PaletteRole::warning,       PaletteRole::success,         PaletteRole::danger,
};

[[nodiscard]] QColor color(PaletteRole role, Scheme scheme);
[[nodiscard]] inline QColor color(PaletteRole role)
{
    return color(role, Appearance::current());
}
// The role at the given opacity (0 to 1), resolved now.
[[nodiscard]] QColor tint(PaletteRole role, qreal opacity);
// Any colour at the given opacity (0 to 1), multiplied into its own alpha.
[[nodiscard]] QColor withOpacity(QColor color, qreal opacity);

[[nodiscard]] inline QColor accent()
{
    return color(PaletteRole::accent);
}
[[nodiscard]] inline QColor background()
{
    return color(PaletteRole::background);
}
[[nodiscard]] inline QColor sidebarBackground()
{
    return color(PaletteRole::sidebarBackground);
}
[[nodiscard]] inline QColor surface()
{
    return color(PaletteRole::surface);
}
[[nodiscard]] inline QColor selectedSurface()
{
    return color(PaletteRole::selectedSurface);
}
[[nodiscard]] inline QColor primaryText()
{
    return color(PaletteRole::primaryText);
}
[[nodiscard]] inline QColor secondaryText()
{
    return color(PaletteRole::secondaryText);
}
[[nodiscard]] inline QColor groupTint()
{
    return color(PaletteRole::groupTint);
}
[[nodiscard]] inline QColor border()
{
    return color(PaletteRole::border);
}
[[nodiscard]] inline QColor warning()
{
    return color(PaletteRole::warning);
}
[[nodiscard]] inline QColor success()
{
    return color(PaletteRole::success);
}
[[nodiscard]] inline QColor danger()
{
    return color(PaletteRole::danger);
}

// Fixed colours of the shared controls, outside the roles.
// The fill of primary buttons; its light shade equals the light accent.
[[nodiscard]] QColor primaryButtonFill(Scheme scheme);
[[nodiscard]] inline QColor primaryButtonFill()
{
    return primaryButtonFill(Appearance::current());
}
// The platform's white, red and orange as a desktop user knows them; red and
// orange are a little lighter in the dark appearance.
[[nodiscard]] QColor systemWhite();
// Black, for ink on a fixed white ground (a captcha picture).
[[nodiscard]] QColor systemBlack();
[[nodiscard]] QColor systemRed(Scheme scheme);
[[nodiscard]] inline QColor systemRed()
{
    return systemRed(Appearance::current());
}
[[nodiscard]] QColor systemOrange(Scheme scheme);
[[nodiscard]] inline QColor systemOrange()
{
    return systemOrange(Appearance::current());
}
[[nodiscard]] inline QColor clear()
{
    return QColor(0, 0, 0, 0);
}

// Each component moved by `amount` (-1 to 1) and clamped; alpha is kept.
[[nodiscard]] QColor adjustedBrightness(const QColor &color, qreal amount);
// Straight interpolation between two colours in premultiplied form, so that a
// fade towards a transparent colour does not darken on the way.
[[nodiscard]] QColor mix(const QColor &from, const QColor &to, qreal progress);
} // namespace Palette

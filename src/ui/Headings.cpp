/*
 * Maps each heading title style to a palette colour and a symbol name, and builds the section
 * heading and the budget name labels from those two maps. BudgetNameLabel gathers its SymbolLabel
 * parts in a helper that runs inside the initialiser list, so the style and the requested size
 * decide the symbol, colour, font and symbol extent before the base is built. BudgetLabel and
 * BudgetGroupLabel only fix the style. Each metrics struct is a function-local static, built once
 * on first use.
 */
#include "ui/Headings.h"

#include <cmath>

ColorSource headingTitleColor(HeadingTitleStyle style)
{
    switch (style) {
    case HeadingTitleStyle::plain:
        return roleColor(PaletteRole::primaryText);
    case HeadingTitleStyle::budget:
        return roleColor(PaletteRole::accent);
    case HeadingTitleStyle::group:
        return roleColor(PaletteRole::groupTint);
    }
    // Reached only for a value outside the three enumerators, such as one cast from an integer; it
    // falls back to the plain colour.
    return roleColor(PaletteRole::primaryText);
}

QString headingTitleSymbol(HeadingTitleStyle style)
{
    switch (style) {
    case HeadingTitleStyle::plain:
        return {};
    case HeadingTitleStyle::budget:
        return QStringLiteral("wallet.bifold");
    case HeadingTitleStyle::group:
        return QStringLiteral("link");
    }
    return {};
}

SectionHeading::SectionHeading(const QString &title, QWidget *parent)
    : PaletteLabel(title, roleColor(PaletteRole::primaryText),
                   uiFont(metrics().fontPixelSize, QFont::DemiBold), TextWrap::wrap, parent)
{
}

const SectionHeadingMetrics &SectionHeading::metrics()
{
    static const SectionHeadingMetrics m;
    return m;
}

const BudgetLabelMetrics &BudgetNameLabel::metrics()
{
    static const BudgetLabelMetrics m;
    return m;
}

namespace {
// A free function because SymbolLabel takes its parts in its constructor, so they must be complete
// before any BudgetNameLabel member exists.
SymbolLabelParts budgetNameParts(const QString &name, int size, HeadingTitleStyle style)
{
    const BudgetLabelMetrics &m = BudgetNameLabel::metrics();
    SymbolLabelParts parts;
    parts.symbol = headingTitleSymbol(style);
    parts.text = name;
    parts.color = headingTitleColor(style);
    parts.font = uiFont(size, QFont::DemiBold);
    // The symbol scales with the text, so size 16 gives an extent computed from 16 × 0.85 = 13.6.
    parts.symbolExtent = symbolExtent(size * m.symbolScale);
    parts.spacing = m.spacing;
    parts.wrap = TextWrap::singleLine;
    return parts;
}
} // namespace

BudgetNameLabel::BudgetNameLabel(const QString &name, int size, HeadingTitleStyle style,
                                 QWidget *parent)
    : SymbolLabel(budgetNameParts(name, size, style), parent)
{
}

BudgetLabel::BudgetLabel(const QString &name, int size, QWidget *parent)
    : BudgetNameLabel(name, size, HeadingTitleStyle::budget, parent)
{
}

BudgetGroupLabel::BudgetGroupLabel(const QString &name, int size, QWidget *parent)
    : BudgetNameLabel(name, size, HeadingTitleStyle::group, parent)
{
}

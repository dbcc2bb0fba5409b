#pragma once

#include "ui/Palette.h"

#include <QString>
#include <QVariant>

#include <optional>

// One entry of a filter dropdown.
struct FilterOption {
    QVariant value;
    QString title;
    // Empty for none.
    QString symbol;
    std::optional<PaletteRole> tint;
    // Options are listed under their section's heading; empty for none.
    QString section;
};

#pragma once

#include <QString>

// The app's own pictures, the icon and the brand mark, kept among the
// resources as ":/app/…".
namespace BrandResources {

// Makes the pictures reachable; harmless to call again.
void ensureLoaded();

[[nodiscard]] QString appIconPath();
[[nodiscard]] QString brandMarkPath();

} // namespace BrandResources

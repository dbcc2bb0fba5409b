#include "ui/BrandResources.h"

// The resource initialiser is generated outside any namespace, so it is
// called from one.
static void initBrandResources()
{
    Q_INIT_RESOURCE(brand);
}

namespace BrandResources {

void ensureLoaded()
{
    static const bool done = [] {
        initBrandResources();
        return true;
    }();
    Q_UNUSED(done);
}

QString appIconPath()
{
    return QStringLiteral(":/app/AppIcon.svg");
}

QString brandMarkPath()
{
    return QStringLiteral(":/app/BrandMark.svg");
}

} // namespace BrandResources

#include "ui/WidgetAccessibility.h"

#include "ui/AllowanceProgress.h"
#include "ui/MemberAvatar.h"
#include "ui/StatusTile.h"

#include <QAccessibleWidget>

namespace {
class AllowanceProgressAccessible : public QAccessibleWidget {
public:
    explicit AllowanceProgressAccessible(AllowanceProgress *bar)
        : QAccessibleWidget(bar, QAccessible::ProgressBar)
    {
    }

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Value)
            return static_cast<const AllowanceProgress *>(widget())->accessibleValue();
        return QAccessibleWidget::text(kind);
    }
};

QAccessibleInterface *widgetFactory(const QString &, QObject *object)
{
    if (auto *bar = qobject_cast<AllowanceProgress *>(object))
        return new AllowanceProgressAccessible(bar);
    if (auto *tile = qobject_cast<StatusTile *>(object))
        return new QAccessibleWidget(tile, QAccessible::Graphic);
    if (auto *avatar = qobject_cast<MemberAvatar *>(object))
        return new QAccessibleWidget(avatar, QAccessible::Graphic);
    return nullptr;
}
} // namespace

void installWidgetAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(widgetFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

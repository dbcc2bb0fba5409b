/*
 * Gives custom-painted widgets meaningful accessible interfaces through a single factory
 * registered with Qt's accessibility framework. The dropdown reports as a combo box with a press
 * action, the allowance bar as a progress bar, and status tiles and avatars as graphics. Any other
 * widget tagged through setAccessibleRole reports the tagged role. setAccessibleRole installs the
 * factory before tagging, so the tag is always read. setConcealed hides a widget while keeping its
 * layout space.
 */
#include "ui/WidgetAccessibility.h"

#include "ui/AllowanceProgress.h"
#include "ui/FilterDropdown.h"
#include "ui/MemberAvatar.h"
#include "ui/StatusTile.h"

#include <QAccessibleWidget>
#include <QWidget>

namespace {

// The dynamic property written by setAccessibleRole and read by widgetFactory; the role is stored
// as an int.
const char *const roleProperty = "vestranoAccessibleRole";

class AllowanceProgressAccessible : public QAccessibleWidget {
public:
    explicit AllowanceProgressAccessible(AllowanceProgress *bar)
        : QAccessibleWidget(bar, QAccessible::ProgressBar)
    {
    }

    QString text(QAccessible::Text kind) const override
    {
        // The cast relies on widgetFactory creating this interface only for AllowanceProgress
        // widgets.
        const auto *bar = static_cast<const AllowanceProgress *>(widget());
        if (kind == QAccessible::Value)
            return bar->accessibleValue();
        // Not every bridge passes a text value on (the Linux one passes only
        // numbers), and the bar is often the only place its figures are:
        // they are told as its description too.
        if (kind == QAccessible::Description && bar->accessibleDescription().isEmpty())
            return bar->accessibleValue();
        return QAccessibleWidget::text(kind);
    }
};

// A dropdown: pressing it opens the list; its value is the chosen title.
class FilterDropdownAccessible : public QAccessibleWidget {
public:
    explicit FilterDropdownAccessible(FilterDropdown *dropdown)
        : QAccessibleWidget(dropdown, QAccessible::ComboBox)
    {
    }

    [[nodiscard]] FilterDropdown *dropdown() const
    {
        return static_cast<FilterDropdown *>(widget());
    }

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Value) {
            const int index = dropdown()->currentIndex();
            // An index of -1 means no option is chosen, which gives an empty value.
            return index >= 0 ? dropdown()->options().at(index).title : QString();
        }
        // The tooltip repeats the value as rich text; it is no description.
        if (kind == QAccessible::Description)
            return dropdown()->accessibleDescription();
        return QAccessibleWidget::text(kind);
    }

    QStringList actionNames() const override
    {
        // A disabled dropdown lists no action, and doAction checks again, since a client may act
        // on a list it fetched earlier.
        return dropdown()->isEnabled() ? QStringList{pressAction()} : QStringList();
    }

    void doAction(const QString &name) override
    {
        if (name == pressAction() && dropdown()->isEnabled())
            dropdown()->click();
    }
};

// Qt asks each installed factory for every object that needs an interface. Returning nullptr
// leaves the choice to Qt's own interfaces. The specific types are tested before the role
// property, so a tagged dropdown still reports as a combo box.
QAccessibleInterface *widgetFactory(const QString &, QObject *object)
{
    if (auto *dropdown = qobject_cast<FilterDropdown *>(object))
        return new FilterDropdownAccessible(dropdown);
    if (auto *bar = qobject_cast<AllowanceProgress *>(object))
        return new AllowanceProgressAccessible(bar);
    if (auto *tile = qobject_cast<StatusTile *>(object))
        return new QAccessibleWidget(tile, QAccessible::Graphic);
    if (auto *avatar = qobject_cast<MemberAvatar *>(object))
        return new QAccessibleWidget(avatar, QAccessible::Graphic);
    if (auto *widget = qobject_cast<QWidget *>(object)) {
        const QVariant role = widget->property(roleProperty);
        // A widget that was never tagged has no such property, so the QVariant is invalid and the
        // widget falls through.
        if (role.isValid())
            return new QAccessibleWidget(widget, QAccessible::Role(role.toInt()));
    }
    return nullptr;
}
} // namespace

void installWidgetAccessibility()
{
    // A function-local static runs its initializer once, so repeated calls never install the
    // factory twice.
    static const bool installed = [] {
        QAccessible::installFactory(widgetFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

void setAccessibleRole(QWidget *widget, QAccessible::Role role)
{
    installWidgetAccessibility();
    widget->setProperty(roleProperty, int(role));
}

void setConcealed(QWidget *widget, bool concealed)
{
    QSizePolicy policy = widget->sizePolicy();
    // Retaining size when hidden keeps the layout from reclaiming the space; the policy is only
    // rewritten when that flag is not already set.
    if (!policy.retainSizeWhenHidden()) {
        policy.setRetainSizeWhenHidden(true);
        widget->setSizePolicy(policy);
    }
    widget->setVisible(!concealed);
}

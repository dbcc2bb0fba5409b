#include "ui/DatePickerAccessibility.h"

#include "ui/AppCalendarPanel.h"
#include "ui/AppDatePicker.h"

#include <QAccessibleWidget>

namespace {
// A painted push button: pressing it through accessibility clicks it.
class PressableAccessible : public QAccessibleWidget {
public:
    explicit PressableAccessible(QAbstractButton *button)
        : QAccessibleWidget(button, QAccessible::Button)
    {
    }

    [[nodiscard]] QAbstractButton *button() const
    {
        return static_cast<QAbstractButton *>(widget());
    }

    QStringList actionNames() const override
    {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString &actionName) override
    {
        if (actionName == pressAction() && button()->isEnabled()) {
            button()->click();
            return;
        }
        QAccessibleWidget::doAction(actionName);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.pressed = button()->isDown();
        return state;
    }
};

class DateFieldAccessible : public PressableAccessible {
public:
    explicit DateFieldAccessible(AppDatePicker *picker)
        : PressableAccessible(picker)
    {
    }

    QString text(QAccessible::Text kind) const override
    {
        const auto *picker = static_cast<const AppDatePicker *>(widget());
        if (kind == QAccessible::Value)
            return picker->displayText();
        if (kind == QAccessible::Name)
            return picker->title();
        return PressableAccessible::text(kind);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = PressableAccessible::state();
        state.expandable = true;
        state.expanded = static_cast<const AppDatePicker *>(widget())->isOpen();
        return state;
    }
};

QAccessibleInterface *datePickerFactory(const QString &, QObject *object)
{
    if (auto *picker = qobject_cast<AppDatePicker *>(object))
        return new DateFieldAccessible(picker);
    return nullptr;
}
} // namespace

void installDatePickerAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(datePickerFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

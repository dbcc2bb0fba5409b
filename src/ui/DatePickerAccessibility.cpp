/*
 * Gives accessibility clients interfaces for the date field and for the hour and minute fields,
 * through a factory that Qt consults for each object it exposes. The date field is a pressable,
 * expandable button that reports its display text. Each time field is editable text whose reads
 * and edits go to the line edit and whose value goes to its component. The factory is installed
 * once, however often installDatePickerAccessibility runs; for any other object it returns null so
 * Qt's own interfaces apply.
 */
#include "ui/DatePickerAccessibility.h"

#include "ui/AppCalendarPanel.h"
#include "ui/AppDatePicker.h"
#include "ui/TimeRow.h"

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
        // The widget is always the button given to the constructor, so the static cast holds.
        return static_cast<QAbstractButton *>(widget());
    }

    QStringList actionNames() const override
    {
        // Press is listed first, ahead of the base class's actions.
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString &actionName) override
    {
        // Press clicks only an enabled button; any other action, or press on a disabled button,
        // goes to the base class.
        if (actionName == pressAction() && button()->isEnabled()) {
            button()->click();
            return;
        }
        QAccessibleWidget::doAction(actionName);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        // Pressed follows the button being held down.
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
        // The value is the text the field shows and the name is its title; other kinds come from
        // the button.
        if (kind == QAccessible::Value)
            return picker->displayText();
        if (kind == QAccessible::Name)
            return picker->title();
        return PressableAccessible::text(kind);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = PressableAccessible::state();
        // Always expandable; expanded while isOpen reports true.
        state.expandable = true;
        state.expanded = static_cast<const AppDatePicker *>(widget())->isOpen();
        return state;
    }
};

// The hour or minute field: an editable text whose value is the number it
// holds ("9"), not the two digits it shows ("09"). Its text and editing
// reach the field itself.
class TimeFieldAccessible : public QAccessibleWidget,
                            public QAccessibleTextInterface,
                            public QAccessibleEditableTextInterface,
                            public QAccessibleValueInterface {
public:
    explicit TimeFieldAccessible(TimeFieldEdit *field)
        : QAccessibleWidget(field, QAccessible::EditableText)
    {
    }

    [[nodiscard]] TimeFieldEdit *field() const { return static_cast<TimeFieldEdit *>(widget()); }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // Hands out the three interfaces this class implements; any other type goes to the base
        // class.
        switch (type) {
        case QAccessible::TextInterface:
            return static_cast<QAccessibleTextInterface *>(this);
        case QAccessible::EditableTextInterface:
            return static_cast<QAccessibleEditableTextInterface *>(this);
        case QAccessible::ValueInterface:
            return static_cast<QAccessibleValueInterface *>(this);
        default:
            return QAccessibleWidget::interface_cast(type);
        }
    }

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Value)
            return QString::number(field()->component()->value());
        return QAccessibleWidget::text(kind);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        // Marked editable with selectable text, matching the EditableText role.
        state.editable = true;
        state.selectableText = true;
        return state;
    }

    // Text.
    void selection(int selectionIndex, int *startOffset, int *endOffset) const override
    {
        *startOffset = *endOffset = 0;
        // Offsets are zeroed first, so a missing selection or any index other than 0 reports an
        // empty range; a line edit holds at most one selection.
        if (selectionIndex != 0 || !field()->hasSelectedText())
            return;
        *startOffset = field()->selectionStart();
        *endOffset = field()->selectionEnd();
    }
    int selectionCount() const override { return field()->hasSelectedText() ? 1 : 0; }
    void addSelection(int startOffset, int endOffset) override
    {
        // Adding a selection replaces the one there is.
        setSelection(0, startOffset, endOffset);
    }
    void removeSelection(int) override { field()->deselect(); }
    void setSelection(int, int startOffset, int endOffset) override
    {
        // QLineEdit takes a start and a length, so end 2 from start 0 selects two characters.
        field()->setSelection(startOffset, endOffset - startOffset);
    }
    int cursorPosition() const override { return field()->cursorPosition(); }
    void setCursorPosition(int position) override { field()->setCursorPosition(position); }
    QString text(int startOffset, int endOffset) const override
    {
        // Offsets become a start and a length for mid: offsets 1 to 2 of "09" give "9".
        return field()->text().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(field()->text().size()); }
    QRect characterRect(int) const override { return rect(); }
    int offsetAtPoint(const QPoint &point) const override
    {
        // The point arrives in screen coordinates and is mapped into the field first.
        return field()->cursorPositionAt(field()->mapFromGlobal(point));
    }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int *startOffset, int *endOffset) const override
    {
        *startOffset = 0;
        *endOffset = characterCount();
        // No attributes, reported as one run over the whole text.
        return {};
    }

    // Editing.
    void deleteText(int startOffset, int endOffset) override
    {
        // Deleting and inserting both go through replaceText.
        replaceText(startOffset, endOffset, QString());
    }
    void insertText(int offset, const QString &text) override { replaceText(offset, offset, text); }
    void replaceText(int startOffset, int endOffset, const QString &text) override
    {
        // Edits a copy of the whole text and sets it back: replacing offsets 0 to 1 of "09" with
        // "1" sets "19".
        QString changed = field()->text();
        changed.replace(startOffset, endOffset - startOffset, text);
        field()->setText(changed);
    }

    // Value.
    QVariant currentValue() const override { return field()->component()->value(); }
    void setCurrentValue(const QVariant &value) override
    {
        // Goes through the component, not the text; a variant that does not convert to an int
        // becomes 0.
        field()->component()->requestValue(value.toInt());
    }
    // The limit is exclusive, so a limit of 60 reports a maximum of 59.
    QVariant maximumValue() const override { return field()->component()->limit() - 1; }
    QVariant minimumValue() const override { return 0; }
    QVariant minimumStepSize() const override { return 1; }
};

QAccessibleInterface *datePickerFactory(const QString &, QObject *object)
{
    // Matched by qobject_cast, not by the class name argument; the picker is tried first.
    if (auto *picker = qobject_cast<AppDatePicker *>(object))
        return new DateFieldAccessible(picker);
    if (auto *field = qobject_cast<TimeFieldEdit *>(object))
        return new TimeFieldAccessible(field);
    return nullptr;
}
} // namespace

void installDatePickerAccessibility()
{
    // A function-local static runs the installer once, so repeated calls do not add the factory
    // again.
    static const bool installed = [] {
        QAccessible::installFactory(datePickerFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

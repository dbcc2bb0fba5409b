#pragma once

#include "model/Date.h"

#include <QWidget>

#include <functional>
#include <optional>

#include <QLineEdit>

class PickerGlyphButton;
class AppButton;
class TimeComponent;

enum class TimeField { Hour, Minute };

// The text field of a time component. It shows the value as two digits
// while assistive technology hears it as the number it is.
class TimeFieldEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit TimeFieldEdit(TimeComponent *component);

    [[nodiscard]] TimeComponent *component() const { return m_component; }

private:
    TimeComponent *m_component;
};

// One two-digit field of the time row with its up and down steppers. It
// never changes the value itself: it asks for a new one through
// valueRequested, and shows whatever value it is given back.
class TimeComponent : public QWidget {
    Q_OBJECT

public:
    TimeComponent(const QString &label, int limit, QWidget *parent = nullptr);

    [[nodiscard]] int value() const { return m_value; }
    // Shows `value` as two digits, replacing any text being typed.
    void setValue(int value);
    // Asks for `value` as typing or a stepper would: ignored unless it lies
    // in 0..limit-1.
    void requestValue(int value);
    [[nodiscard]] QString label() const { return m_label; }
    [[nodiscard]] int limit() const { return m_limit; }
    [[nodiscard]] QLineEdit *field() const { return m_field; }

    // The value a typed text commits, if it is a whole number in 0..limit-1;
    // spaces and tabs around it are ignored.
    [[nodiscard]] static std::optional<int> typedValue(const QString &text, int limit);
    // The steppers wrap within the component and never carry into another.
    [[nodiscard]] static int steppedUp(int value, int limit);
    [[nodiscard]] static int steppedDown(int value, int limit);

signals:
    void valueRequested(int value);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void commit();
    void showValue();

    QString m_label;
    int m_limit;
    int m_value = 0;
    TimeFieldEdit *m_field = nullptr;
    PickerGlyphButton *m_up = nullptr;
    PickerGlyphButton *m_down = nullptr;
};

// Edits the hour and minute of a selected instant in Hong Kong time, keeping
// its day, dropping its seconds, and passing every new value through `clamp`.
class TimeRow : public QWidget {
    Q_OBJECT

public:
    using Clamp = std::function<Date(const Date &)>;

    TimeRow(const Date &selection, Clamp clamp, QWidget *parent = nullptr);

    [[nodiscard]] Date selection() const { return m_selection; }
    void setSelection(const Date &selection);
    [[nodiscard]] TimeComponent *hours() const { return m_hours; }
    [[nodiscard]] TimeComponent *minutes() const { return m_minutes; }

    // `selection` with one component replaced and the seconds zeroed, or
    // nothing when Hong Kong's calendar cannot form that time.
    [[nodiscard]] static std::optional<Date> settingComponent(const Date &selection,
                                                              TimeField field, int value);

signals:
    void selectionEdited(const Date &selection);

private:
    void set(TimeField field, int value);
    void showSelection();

    Date m_selection;
    Clamp m_clamp;
    TimeComponent *m_hours = nullptr;
    TimeComponent *m_minutes = nullptr;
    AppButton *m_lastMinute = nullptr;
};

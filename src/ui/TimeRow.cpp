/*
 * Builds the time row of a date picker: two TimeComponent boxes, hours 0 to 23 and minutes 0 to
 * 59, each a centred two-digit line edit beside up and down steppers, plus a 23:59 shortcut
 * button. A component never sets its own value: typing and stepping only emit valueRequested,
 * TimeRow folds the request into its Date through settingComponent and the optional clamp, then
 * pushes the hour and minute back through setValue. Wall time is read and written in the zone
 * hongKongTimeZone() returns, whatever the local zone.
 */
#include "ui/TimeRow.h"

#include "model/Formatters.h"
#include "ui/AppButton.h"
#include "ui/DatePickerAccessibility.h"
#include "ui/DatePickerControls.h"
#include "ui/Shapes.h"
#include "ui/TypedDate.h"

#include <QAccessible>
#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace M = DatePickerMetrics;

namespace {
// Zero-padded to two digits: 7 gives "07"; values of 100 or more keep all their digits.
QString twoDigits(int value)
{
    return QString::asprintf("%02d", value);
}

// Only spaces and tabs are stripped from both ends; any other whitespace is left for the parser.
QString trimmedSpacesAndTabs(const QString &text)
{
    const auto blank = [](QChar c) {
        return c == u' ' || c == u'\t';
    };
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && blank(text[start]))
        ++start;
    while (end > start && blank(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}
} // namespace

TimeFieldEdit::TimeFieldEdit(TimeComponent *component)
    : QLineEdit(component)
    , m_component(component)
{
}

TimeComponent::TimeComponent(const QString &label, int limit, QWidget *parent)
    : QWidget(parent)
    , m_label(label)
    , m_limit(limit)
{
    installDatePickerAccessibility();
    setFixedHeight(M::timeComponentHeight);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    m_field = new TimeFieldEdit(this);
    m_field->setFrame(false);
    m_field->setAlignment(Qt::AlignCenter);
    m_field->setFont(pickerFont(M::timeFieldFontSize, QFont::Medium));
    m_field->setFixedWidth(M::timeFieldWidth);
    m_field->setPlaceholderText(label);
    m_field->setAccessibleName(label);
    m_field->setAutoFillBackground(false);
    // A transparent background lets the rounded surface the component paints show through the
    // field.
    m_field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
    // The filter repaints the component so its border follows the field's focus.
    m_field->installEventFilter(this);

    using DatePickerGlyphs::Chevron;
    const QSize stepperSize(M::stepperWidth, M::stepperHeight);
    m_up = new PickerGlyphButton(Chevron::Up, M::stepperSymbolSize, 1.6,
                                 &DatePickerColors::secondaryText, M::stepperRadius, stepperSize,
                                 this);
    m_down = new PickerGlyphButton(Chevron::Down, M::stepperSymbolSize, 1.6,
                                   &DatePickerColors::secondaryText, M::stepperRadius, stepperSize,
                                   this);
    m_up->setAccessibleName(label + QStringLiteral("加一"));
    m_down->setAccessibleName(label + QStringLiteral("减一"));
    // Clicking a stepper leaves the keyboard focus where it was.
    m_up->setFocusPolicy(Qt::NoFocus);
    m_down->setFocusPolicy(Qt::NoFocus);

    auto *steppers = new QVBoxLayout;
    steppers->setContentsMargins(0, 0, 0, 0);
    steppers->setSpacing(0);
    steppers->addWidget(m_up);
    steppers->addWidget(m_down);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(M::timeComponentPaddingLeading, 0, M::timeComponentPaddingTrailing, 0);
    row->setSpacing(0);
    row->addWidget(m_field, 0, Qt::AlignVCenter);
    row->addLayout(steppers);
    row->setAlignment(steppers, Qt::AlignVCenter);

    connect(m_field, &QLineEdit::editingFinished, this, &TimeComponent::commit);
    // Steppers wrap around: up from 23 hours requests 0, down from 0 minutes requests 59.
    connect(m_up, &QAbstractButton::clicked, this,
            [this] { emit valueRequested(steppedUp(m_value, m_limit)); });
    connect(m_down, &QAbstractButton::clicked, this,
            [this] { emit valueRequested(steppedDown(m_value, m_limit)); });
    showValue();
}

void TimeComponent::setValue(int value)
{
    // An unchanged value returns early, so no accessibility value event is sent for it.
    if (value == m_value)
        return;
    m_value = value;
    showValue();
    QAccessibleValueChangeEvent changed(m_field, m_value);
    QAccessible::updateAccessibility(&changed);
}

void TimeComponent::requestValue(int value)
{
    // Out-of-range values are dropped, not wrapped.
    if (value >= 0 && value < m_limit)
        emit valueRequested(value);
}

std::optional<int> TimeComponent::typedValue(const QString &text, int limit)
{
    const QString trimmed = trimmedSpacesAndTabs(text);
    if (trimmed.isEmpty())
        return std::nullopt;
    const std::optional<qint64> number = parseDecimalInt(trimmed);
    // Empty, unparsable and out-of-range text gives nothing: " 7 " with limit 24 gives 7, "24"
    // gives nothing.
    if (!number || *number < 0 || *number >= limit)
        return std::nullopt;
    return int(*number);
}

int TimeComponent::steppedUp(int value, int limit)
{
    return (value + 1) % limit;
}

int TimeComponent::steppedDown(int value, int limit)
{
    // Adding limit first keeps the left operand non-negative: (0 + 60 - 1) % 60 = 59.
    return (value + limit - 1) % limit;
}

void TimeComponent::commit()
{
    if (const std::optional<int> typed = typedValue(m_field->text(), m_limit))
        emit valueRequested(*typed);
    // A refused or clamped value shows what the selection really holds.
    showValue();
}

void TimeComponent::showValue()
{
    m_field->setText(twoDigits(m_value));
}

bool TimeComponent::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_field &&
        (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        update();
    return QWidget::eventFilter(watched, event);
}

void TimeComponent::paintEvent(QPaintEvent *)
{
    // Colours are taken from the widget at each paint and applied to the field before drawing.
    const DatePickerColors colors = DatePickerColors::forWidget(this);
    syncFieldColors(m_field, colors);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect());
    painter.fillPath(Shapes::continuousRoundedRect(box, M::timeComponentRadius), colors.surface);
    // The border uses the accent at focus opacity while the field has focus, otherwise the plain
    // border colour.
    painter.setPen(QPen(
        m_field->hasFocus() ? withOpacity(colors.accent, M::focusOpacity) : colors.border, 1.0));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(Shapes::innerStroke(box, M::timeComponentRadius, 1.0));
}

TimeRow::TimeRow(const Date &selection, Clamp clamp, QWidget *parent)
    : QWidget(parent)
    , m_selection(selection)
    , m_clamp(std::move(clamp))
{
    auto *title = new PickerLabel(QStringLiteral("时间"), pickerFont(M::timeLabelFontSize),
                                  &DatePickerColors::secondaryText, this);
    auto *colon =
        new PickerLabel(QStringLiteral(":"), pickerFont(M::timeColonFontSize, QFont::DemiBold),
                        &DatePickerColors::secondaryText, this);
    m_hours = new TimeComponent(QStringLiteral("时"), 24, this);
    m_minutes = new TimeComponent(QStringLiteral("分"), 60, this);
    m_lastMinute = new AppButton(QStringLiteral("23:59"), {AppButtonKind::secondary, false}, this);
    m_lastMinute->setLabelPixelSize(M::lastMinuteFontSize);
    m_lastMinute->setToolTip(QStringLiteral("设为当天最后一分钟"));
    m_lastMinute->setAccessibleName(QStringLiteral("23:59"));

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(M::timeRowSpacing);
    row->addWidget(title, 0, Qt::AlignVCenter);
    row->addStretch(1);
    row->addWidget(m_hours, 0, Qt::AlignVCenter);
    row->addWidget(colon, 0, Qt::AlignVCenter);
    row->addWidget(m_minutes, 0, Qt::AlignVCenter);
    row->addWidget(m_lastMinute, 0, Qt::AlignVCenter);

    connect(m_hours, &TimeComponent::valueRequested, this,
            [this](int value) { set(TimeField::Hour, value); });
    connect(m_minutes, &TimeComponent::valueRequested, this,
            [this](int value) { set(TimeField::Minute, value); });
    // Hour is set before minute, each through the clamp, so one click can emit selectionEdited up
    // to twice, first for 23 with the old minute.
    connect(m_lastMinute, &QAbstractButton::clicked, this, [this] {
        set(TimeField::Hour, 23);
        set(TimeField::Minute, 59);
    });
    showSelection();
}

void TimeRow::setSelection(const Date &selection)
{
    // Taken as given: neither clamped nor reported through selectionEdited.
    m_selection = selection;
    showSelection();
}

std::optional<Date> TimeRow::settingComponent(const Date &selection, TimeField field, int value)
{
    // The selection's instant becomes wall time in the zone, one field is replaced and the seconds
    // go to 0.
    const QDateTime wall = selection.toDateTime().toTimeZone(hongKongTimeZone());
    int hour = wall.time().hour();
    int minute = wall.time().minute();
    (field == TimeField::Hour ? hour : minute) = value;
    const QTime time(hour, minute, 0);
    // QTime refuses hours outside 0 to 23 and minutes outside 0 to 59.
    if (!time.isValid())
        return std::nullopt;
    const QDateTime result(wall.date(), time, hongKongTimeZone());
    // A QDateTime that is not valid for that date, time and zone is refused as well.
    if (!result.isValid())
        return std::nullopt;
    return Date::fromDateTime(result);
}

void TimeRow::set(TimeField field, int value)
{
    const std::optional<Date> changed = settingComponent(m_selection, field, value);
    if (!changed)
        return;
    // The clamp may pull the change back: with a clamp capping at 18:00, a requested 20:30 becomes
    // 18:00.
    const Date clamped = m_clamp ? m_clamp(*changed) : *changed;
    // A result equal to the current selection emits nothing, so a step the clamp cancels is
    // silent.
    if (clamped == m_selection)
        return;
    m_selection = clamped;
    showSelection();
    emit selectionEdited(m_selection);
}

void TimeRow::showSelection()
{
    // Both components are set from the selection's wall time in the zone; setValue ignores values
    // that did not change.
    const QTime time = m_selection.toDateTime().toTimeZone(hongKongTimeZone()).time();
    m_hours->setValue(time.hour());
    m_minutes->setValue(time.minute());
}

#include "ui/AppDatePicker.h"

#include "model/Formatters.h"
#include "ui/Animation.h"
#include "ui/AppCalendarPanel.h"
#include "ui/DatePickerAccessibility.h"
#include "ui/DatePickerStyle.h"
#include "ui/FormField.h"
#include "ui/PaintedButton.h"
#include "ui/Palette.h"
#include "ui/PopoverPanel.h"
#include "ui/PopupPlacement.h"
#include "ui/Shapes.h"

#include <QEvent>
#include <QFocusEvent>
#include <QFrame>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace M = DatePickerMetrics;

// The popover of the field: a window of its own (it may reach past a small
// sheet), shaped as the app's popovers are, its arrow on the edge that
// faces the field. Without a compositor a window cannot cast a soft shadow,
// so this one has none; its shape is cut out of the screen.
class DatePickerPopup : public QFrame {
public:
    explicit DatePickerPopup(QWidget *field)
        : QFrame(field, Qt::Popup)
    {
        setFrameShape(QFrame::NoFrame);
        setAttribute(Qt::WA_NoMouseReplay);
        applyMargins();
    }

    // Opens beside `field`: under it, or over it where there is no room.
    void placeBeside(QWidget *field)
    {
        const PopoverPanelMetrics &m = PopoverPanel::metrics();
        adjustSize();
        // The arrow's room is as tall on either side, so the size holds.
        const PopupPlacement placement =
            PopupPlacement::beside(field, size(), PopupPlacement::Alignment::centred, M::popupGap);
        m_above = placement.above;
        applyMargins();
        // The window's own rectangle, not its frame's: a popup has none.
        setGeometry(placement.geometry);
        m_arrowX =
            field->mapToGlobal(QPoint(field->width() / 2, 0)).x() - placement.geometry.left();
        m_arrowHeight = m.arrowHeight;
        updateMask();
    }

    [[nodiscard]] bool opensAbove() const { return m_above; }
    [[nodiscard]] QRectF body() const
    {
        return QRectF(rect()).marginsRemoved(QMarginsF(contentsMargins()));
    }
    [[nodiscard]] QPointF arrowTip() const
    {
        const QRectF panel = body();
        const qreal x = popoverArrowX(panel, m_arrowX);
        return {x, m_above ? panel.bottom() + m_arrowHeight : panel.top() - m_arrowHeight};
    }

protected:
    bool event(QEvent *event) override
    {
        const bool handled = QFrame::event(event);
        // A frame resets its margins when polished or restyled.
        if (event->type() == QEvent::Polish || event->type() == QEvent::StyleChange)
            applyMargins();
        return handled;
    }

    void resizeEvent(QResizeEvent *event) override
    {
        QFrame::resizeEvent(event);
        updateMask();
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Outside the shape lies what the mask cuts away.
        painter.fillRect(rect(), Palette::surface());
        const QPainterPath shape = popoverOutline(body(), arrowTip(), m_above);
        painter.setClipPath(shape);
        painter.strokePath(shape, QPen(Palette::border(), 2));
    }

private:
    void applyMargins()
    {
        const int arrow = PopoverPanel::metrics().arrowHeight;
        setContentsMargins(0, m_above ? 0 : arrow, 0, m_above ? arrow : 0);
    }

    void updateMask()
    {
        const QPainterPath shape = popoverOutline(body(), arrowTip(), m_above);
        setMask(QRegion(shape.toFillPolygon().toPolygon()));
    }

    bool m_above = false;
    qreal m_arrowX = 0;
    int m_arrowHeight = PopoverPanel::metrics().arrowHeight;
};

AppDatePicker::AppDatePicker(const QString &title, const Date &selection,
                             std::optional<CalendarRange> range, bool includesTime, QWidget *parent)
    : QAbstractButton(parent)
    , m_title(title)
    , m_selection(selection)
    , m_range(range)
    , m_includesTime(includesTime)
{
    installDatePickerAccessibility();
    setAccessibleName(title);
    setText(displayText());
    setFont(pickerFont(M::fieldFontSize));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    m_openMotion = new Animation(this, MotionCurve::easeOut(M::openAnimationMs));

    connect(this, &QAbstractButton::clicked, this, [this] { setOpen(!m_open); });
}

void AppDatePicker::setSelection(const Date &selection)
{
    if (selection == m_selection)
        return;
    m_selection = selection;
    setText(displayText());
    updateGeometry();
    update();
    emit selectionChanged(m_selection);
}

void AppDatePicker::setRange(std::optional<CalendarRange> range)
{
    m_range = range;
}

QString AppDatePicker::displayText() const
{
    return displayText(m_selection, m_includesTime);
}

QString AppDatePicker::displayText(const Date &selection, bool includesTime)
{
    QString text = formatDate(selection);
    if (includesTime) {
        const QTime time = selection.toDateTime().toTimeZone(hongKongTimeZone()).time();
        text += QStringLiteral("  ") + QString::asprintf("%02d:%02d", time.hour(), time.minute());
    }
    return text;
}

void AppDatePicker::setOpen(bool open)
{
    if (open == m_open)
        return;
    m_open = open;
    if (open)
        showPopup();
    else
        closePopup();
    m_openMotion->setTarget(m_open ? 1.0 : 0.0);
    emit openChanged(m_open);
}

void AppDatePicker::setFieldHasError(bool hasError)
{
    m_fieldHasError = hasError;
    update();
}

QSize AppDatePicker::sizeHint() const
{
    const QFontMetrics metrics(font());
    const int width = 2 * M::fieldPaddingX + M::fieldSymbolSize + M::fieldSpacing +
                      metrics.horizontalAdvance(text()) + M::fieldMinGap + M::fieldChevronSize;
    return QSize(width, qMax(M::fieldMinHeight, metrics.height() + 20));
}

QSize AppDatePicker::minimumSizeHint() const
{
    const QFontMetrics metrics(font());
    const int width = 2 * M::fieldPaddingX + M::fieldSymbolSize + M::fieldSpacing +
                      metrics.horizontalAdvance(QStringLiteral("…")) + M::fieldMinGap +
                      M::fieldChevronSize;
    return QSize(width, qMax(M::fieldMinHeight, metrics.height() + 20));
}

void AppDatePicker::showPopup()
{
    // The panel's month, grid, typed text and error mark live only as long
    // as one opening, so every opening starts from the current value.
    auto *popup = new DatePickerPopup(this);
    auto *panel = new AppCalendarPanel(m_selection, m_range, m_includesTime, popup);
    auto *layout = new QVBoxLayout(popup);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(panel);
    connect(panel, &AppCalendarPanel::selectionChanged, this, &AppDatePicker::setSelection);
    connect(panel, &AppCalendarPanel::closeRequested, this, [this] { setOpen(false); });
    popup->installEventFilter(this);
    popup->placeBeside(this);
    m_popup = popup;
    m_panel = panel;
    panel->setFocus(Qt::PopupFocusReason);
    popup->show();
}

void AppDatePicker::closePopup()
{
    DatePickerPopup *popup = m_popup;
    m_popup = nullptr;
    m_panel = nullptr;
    if (!popup)
        return;
    popup->removeEventFilter(this);
    popup->hide();
    popup->deleteLater();
}

bool AppDatePicker::hitButton(const QPoint &pos) const
{
    // The rounded field, including the space between text and chevron.
    return Shapes::continuousRoundedRect(QRectF(rect()), M::fieldRadius)
        .contains(QPointF(pos) + QPointF(0.5, 0.5));
}

bool AppDatePicker::eventFilter(QObject *watched, QEvent *event)
{
    // A click outside the popup or Escape hides it without asking us.
    if (watched == m_popup && event->type() == QEvent::Hide)
        setOpen(false);
    return QAbstractButton::eventFilter(watched, event);
}

qreal AppDatePicker::openLevel() const
{
    return m_openMotion->value();
}

QWidget *AppDatePicker::popup() const
{
    return m_popup;
}

QPointF AppDatePicker::popupArrowTip() const
{
    if (!m_popup)
        return {};
    return m_popup->arrowTip() + QPointF(m_popup->mapToGlobal(QPoint(0, 0)));
}

bool AppDatePicker::popupOpensAbove() const
{
    return m_popup && m_popup->opensAbove();
}

void AppDatePicker::focusInEvent(QFocusEvent *event)
{
    m_focusShown = focusShowsFor(event->reason()).value_or(m_focusShown);
    QAbstractButton::focusInEvent(event);
    update();
}

void AppDatePicker::focusOutEvent(QFocusEvent *event)
{
    if (focusShowsFor(event->reason()))
        m_focusShown = false;
    QAbstractButton::focusOutEvent(event);
    update();
}

void AppDatePicker::paintEvent(QPaintEvent *)
{
    const DatePickerColors colors = DatePickerColors::forWidget(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    // Red when told so directly or when the form field around it is in error.
    const bool hasError = m_fieldHasError || InputFieldSurface::fieldHasError(this);
    const qreal borderWidth = hasError ? 1.5 : 1.0;
    const QRectF bounds(rect());
    painter.fillPath(Shapes::continuousRoundedRect(bounds, M::fieldRadius), colors.surface);
    painter.setPen(QPen(hasError ? colors.errorRed : colors.border, borderWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(Shapes::innerStroke(bounds, M::fieldRadius, borderWidth));
    // The ring shows while the calendar is open and while the field has
    // keyboard focus; it rests once the calendar closes after a click.
    const qreal ring = (hasFocus() && m_focusShown) ? 1.0 : openLevel();
    if (ring > 0) {
        painter.setPen(QPen(withOpacity(colors.accent, M::focusOpacity * ring), 1.0));
        painter.drawPath(Shapes::innerStroke(bounds, M::fieldRadius, 1.0));
    }

    qreal x = M::fieldPaddingX;
    const QRectF symbolBox(x, 0, M::fieldSymbolSize, height());
    DatePickerGlyphs::drawCalendar(painter, symbolBox, M::fieldSymbolSize,
                                   blended(colors.secondaryText, colors.accent, openLevel()));
    x += M::fieldSymbolSize + M::fieldSpacing;

    const qreal chevronLeft = width() - M::fieldPaddingX - M::fieldChevronSize;
    const QRectF textBox(x, 0, qMax<qreal>(0, chevronLeft - M::fieldMinGap - x), height());
    painter.setFont(font());
    painter.setPen(colors.primaryText);
    const QString shown =
        QFontMetrics(font()).elidedText(text(), Qt::ElideRight, int(textBox.width()));
    painter.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter, shown);

    const QRectF chevronBox(chevronLeft, 0, M::fieldChevronSize, height());
    DatePickerGlyphs::drawChevron(painter, chevronBox, M::fieldChevronSize,
                                  DatePickerGlyphs::Chevron::Down, colors.secondaryText, 1.6,
                                  180.0 * openLevel());
}

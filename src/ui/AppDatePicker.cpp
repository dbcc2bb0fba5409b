#include "ui/AppDatePicker.h"

#include "model/Formatters.h"
#include "ui/AppCalendarPanel.h"
#include "ui/DatePickerAccessibility.h"
#include "ui/DatePickerStyle.h"
#include "ui/FormField.h"

#include <QEvent>
#include <QFrame>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace M = DatePickerMetrics;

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

    m_openAnimation = new QVariantAnimation(this);
    m_openAnimation->setDuration(M::openAnimationMs);
    m_openAnimation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_openAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_openProgress = value.toReal();
        update();
    });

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
    animateOpenState();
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
    auto *popup = new QFrame(this, Qt::Popup);
    popup->setAttribute(Qt::WA_NoMouseReplay);
    auto *panel = new AppCalendarPanel(m_selection, m_range, m_includesTime, popup);
    auto *layout = new QVBoxLayout(popup);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(panel);
    connect(panel, &AppCalendarPanel::selectionChanged, this, &AppDatePicker::setSelection);
    connect(panel, &AppCalendarPanel::closeRequested, this, [this] { setOpen(false); });
    popup->installEventFilter(this);
    popup->adjustSize();

    const QSize size = popup->sizeHint();
    QPoint topLeft = mapToGlobal(QPoint((width() - size.width()) / 2, height() + M::popupGap));
    if (const QScreen *screen = this->screen()) {
        const QRect available = screen->availableGeometry();
        if (topLeft.y() + size.height() > available.bottom()) {
            const int above = mapToGlobal(QPoint(0, 0)).y() - M::popupGap - size.height();
            if (above >= available.top())
                topLeft.setY(above);
        }
        topLeft.setX(qBound(available.left(), topLeft.x(),
                            qMax(available.left(), available.right() - size.width())));
    }
    popup->move(topLeft);
    m_popup = popup;
    m_panel = panel;
    panel->setFocus(Qt::PopupFocusReason);
    popup->show();
}

void AppDatePicker::closePopup()
{
    QFrame *popup = m_popup;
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
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), M::fieldRadius, M::fieldRadius);
    return shape.contains(QPointF(pos) + QPointF(0.5, 0.5));
}

bool AppDatePicker::eventFilter(QObject *watched, QEvent *event)
{
    // A click outside the popup or Escape hides it without asking us.
    if (watched == m_popup && event->type() == QEvent::Hide)
        setOpen(false);
    return QAbstractButton::eventFilter(watched, event);
}

void AppDatePicker::animateOpenState()
{
    m_openAnimation->stop();
    m_openAnimation->setStartValue(m_openProgress);
    m_openAnimation->setEndValue(m_open ? 1.0 : 0.0);
    m_openAnimation->start();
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
    QPainterPath surface;
    surface.addRoundedRect(bounds, M::fieldRadius, M::fieldRadius);
    painter.fillPath(surface, colors.surface);
    QPainterPath border;
    const qreal inset = borderWidth / 2;
    border.addRoundedRect(bounds.adjusted(inset, inset, -inset, -inset), M::fieldRadius - inset,
                          M::fieldRadius - inset);
    painter.setPen(QPen(hasError ? colors.errorRed : colors.border, borderWidth));
    painter.drawPath(border);
    // The ring shows while the calendar is open and while the field has the
    // keyboard focus, as on the text fields.
    const qreal ringLevel = hasFocus() ? 1.0 : m_openProgress;
    if (ringLevel > 0) {
        QPainterPath ring;
        ring.addRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), M::fieldRadius - 0.5,
                            M::fieldRadius - 0.5);
        painter.setPen(QPen(withOpacity(colors.accent, M::focusOpacity * ringLevel), 1.0));
        painter.drawPath(ring);
    }

    qreal x = M::fieldPaddingX;
    const QRectF symbolBox(x, 0, M::fieldSymbolSize, height());
    DatePickerGlyphs::drawCalendar(painter, symbolBox, M::fieldSymbolSize,
                                   blended(colors.secondaryText, colors.accent, m_openProgress));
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
                                  180.0 * m_openProgress);
}

#include "ui/AppButton.h"

#include "ui/Palette.h"
#include "ui/ShadowLayer.h"
#include "ui/Shapes.h"
#include "ui/Symbol.h"
#include "ui/TextMeasures.h"

#include <QEvent>
#include <QFocusFrame>
#include <QList>
#include <QPainter>
#include <QPointer>
#include <QScopedValueRollback>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// The ring drawn around a button, outside its edge, while it holds keyboard
// focus: a gap, then a band in the accent colour. It shows whatever the
// button's fill (a light primary button's focus border has the fill's own
// colour).
constexpr qreal appButtonRingGap = 1;
constexpr qreal appButtonRingWidth = 2.5;
constexpr qreal appButtonRingOpacity = 0.5;

int appButtonRingOutset()
{
    return int(std::ceil(appButtonRingGap + appButtonRingWidth));
}

// The widget a button's ring is drawn on: its parent, or, where the parent
// is too tight to hold the whole ring (buttons laid flush with the edges of
// their row), the nearest ancestor that holds it.
QWidget *appButtonRingHost(const AppButton *button)
{
    const int out = appButtonRingOutset();
    return ancestorWithRoom(button, QMargins(out, out, out, out));
}

// Drawn by an ancestor of the button (see appButtonRingHost), just outside
// the button and over its neighbours: a child of that ancestor that follows
// the button's place, takes no input and no focus, and shows only while the
// button shows keyboard focus. It lives as long as the button. A focus
// frame, which assistive technology is not told of: it is only the button's
// look, and the button already reports its focus.
class AppButtonFocusRing : public QFocusFrame {
public:
    AppButtonFocusRing(AppButton *button, QWidget *host)
        : QFocusFrame(host)
        , m_button(button)
    {
        setObjectName(QStringLiteral("appButtonFocusRing"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        hide();
    }

    void follow()
    {
        const int out = appButtonRingOutset();
        setGeometry(buttonRect().adjusted(-out, -out, out, out));
        raise();
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal middle = appButtonRingGap + appButtonRingWidth / 2;
        const QRectF band = QRectF(buttonRect())
                                .translated(-QPointF(pos()))
                                .adjusted(-middle, -middle, middle, middle);
        painter.setPen(
            QPen(Palette::tint(PaletteRole::accent, appButtonRingOpacity), appButtonRingWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(
            Shapes::continuousRoundedRect(band, AppButton::metrics().cornerRadius + middle));
    }

private:
    // The button's place on the widget the ring is drawn on.
    [[nodiscard]] QRect buttonRect() const
    {
        return {m_button->mapTo(parentWidget(), QPoint()), m_button->size()};
    }

    AppButton *m_button;
};

// Keeps a button's ring in step with its focus, place and visibility, also
// where it is drawn by an ancestor further up: the widgets between them
// moving or changing size move the button on it.
class AppButtonRingKeeper : public QObject {
public:
    explicit AppButtonRingKeeper(AppButton *button)
        : QObject(button)
        , m_button(button)
    {
        button->installEventFilter(this);
        connect(button, &PaintedButton::interactionChanged, this, &AppButtonRingKeeper::sync);
    }

    ~AppButtonRingKeeper() override { delete m_ring; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_button) {
            // One of the widgets between the button and its ring's host.
            switch (event->type()) {
            case QEvent::Move:
            case QEvent::Resize:
            case QEvent::ParentChange:
                sync();
                break;
            default:
                break;
            }
            return QObject::eventFilter(watched, event);
        }
        // A button being destroyed is a plain widget by the time it hides
        // (the cast reads the class its destructor has reached): no ring.
        if (!qobject_cast<AppButton *>(watched))
            return QObject::eventFilter(watched, event);
        switch (event->type()) {
        case QEvent::ParentAboutToChange:
            // The ring belongs to the old parent or one of its ancestors.
            dropRing();
            break;
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::ParentChange:
            // Delivered once the button has its new place.
            sync();
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void sync()
    {
        // Showing or moving the ring lays out the widgets it passes, which
        // tell of their moves here again: the ring may not be replaced
        // while it is being shown. Such a call is taken up once this one
        // is done.
        if (m_syncing) {
            m_syncAgain = true;
            return;
        }
        const QScopedValueRollback syncing(m_syncing, true);
        // A few rounds settle any layout; none goes on for ever.
        for (int round = 0; round < 4; ++round) {
            m_syncAgain = false;
            syncOnce();
            if (!m_syncAgain)
                break;
        }
    }

    void syncOnce()
    {
        const bool shows =
            m_button->hasVisibleFocus() && m_button->isVisible() && m_button->parentWidget();
        if (!shows) {
            if (m_ring)
                m_ring->hide();
            return;
        }
        QWidget *host = appButtonRingHost(m_button);
        if (m_ring && m_ring->parentWidget() != host)
            dropRing();
        if (!m_ring) {
            m_ring = new AppButtonFocusRing(m_button, host);
            // Told of the widgets between the button and the host moving.
            for (QWidget *w = m_button->parentWidget(); w && w != host; w = w->parentWidget()) {
                w->installEventFilter(this);
                m_between.append(w);
            }
        }
        m_ring->follow();
        m_ring->show();
    }

    void dropRing()
    {
        delete m_ring;
        for (const QPointer<QWidget> &w : std::as_const(m_between)) {
            if (w)
                w->removeEventFilter(this);
        }
        m_between.clear();
    }

    AppButton *m_button;
    QPointer<AppButtonFocusRing> m_ring;
    bool m_syncing = false;
    bool m_syncAgain = false;
    QList<QPointer<QWidget>> m_between;
};

} // namespace

AppButton::AppButton(QWidget *parent)
    : AppButton(QString(), AppButtonStyle{}, parent)
{
}

AppButton::AppButton(const QString &text, QWidget *parent)
    : AppButton(text, AppButtonStyle{}, parent)
{
}

AppButton::AppButton(const QString &text, AppButtonStyle style, QWidget *parent)
    : PaintedButton(parent)
    , m_style(style)
{
    setText(text);
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    new AppButtonRingKeeper(this);
}

const AppButtonMetrics &AppButton::metrics()
{
    static const AppButtonMetrics m;
    return m;
}

void AppButton::setButtonStyle(AppButtonStyle style)
{
    m_style = style;
    updateGeometry();
    update();
}

void AppButton::setKind(AppButtonKind kind)
{
    setButtonStyle({kind, m_style.large});
}

void AppButton::setLarge(bool large)
{
    setButtonStyle({m_style.kind, large});
}

void AppButton::setRole(ButtonRole role)
{
    m_role = role;
    update();
}

AppButtonKind AppButton::effectiveKind() const
{
    return m_role == ButtonRole::destructive ? AppButtonKind::danger : m_style.kind;
}

void AppButton::setSymbol(const QString &symbol)
{
    m_symbol = symbol;
    updateGeometry();
    update();
}

void AppButton::setLabelPixelSize(int pixelSize)
{
    m_labelPixelSize = pixelSize;
    updateGeometry();
    update();
}

QColor AppButton::textColor() const
{
    switch (effectiveKind()) {
    case AppButtonKind::primary:
        return Palette::systemWhite();
    case AppButtonKind::secondary:
        return Palette::primaryText();
    case AppButtonKind::danger:
        return Palette::systemRed();
    }
    return Palette::primaryText();
}

QColor AppButton::fillColor() const
{
    const AppButtonMetrics &m = metrics();
    const bool pressed = looksEnabled() && isPressed();
    const qreal hover = pressed ? 0.0 : hoverLevel();
    QColor rest, hovered, down;
    switch (effectiveKind()) {
    case AppButtonKind::primary: {
        const QColor fill = Palette::primaryButtonFill();
        rest = fill;
        hovered = Palette::adjustedBrightness(fill, m.hoverBrightness);
        down = Palette::adjustedBrightness(fill, m.pressBrightness);
        break;
    }
    case AppButtonKind::secondary:
        rest = Palette::surface();
        hovered = Palette::tint(PaletteRole::accent, m.secondaryHoverFill);
        down = Palette::tint(PaletteRole::accent, m.secondaryPressFill);
        break;
    case AppButtonKind::danger:
        rest = Palette::surface();
        hovered = Palette::withOpacity(Palette::systemRed(), m.dangerHoverFill);
        down = Palette::withOpacity(Palette::systemRed(), m.dangerPressFill);
        break;
    }
    if (pressed)
        return down;
    return Palette::mix(rest, hovered, hover);
}

QColor AppButton::borderColor() const
{
    const AppButtonMetrics &m = metrics();
    if (hasVisibleFocus())
        return Palette::accent();
    const bool pressed = looksEnabled() && isPressed();
    const qreal level = pressed ? 1.0 : hoverLevel();
    QColor rest, active;
    switch (effectiveKind()) {
    case AppButtonKind::primary:
        return Palette::clear();
    case AppButtonKind::secondary:
        rest = Palette::border();
        active = Palette::tint(PaletteRole::accent, m.activeBorder);
        break;
    case AppButtonKind::danger:
        rest = Palette::withOpacity(Palette::systemRed(), m.dangerRestBorder);
        active = Palette::withOpacity(Palette::systemRed(), m.activeBorder);
        break;
    }
    return Palette::mix(rest, active, level);
}

QFont AppButton::labelFont() const
{
    QFont f = font();
    f.setPixelSize(m_labelPixelSize > 0 ? m_labelPixelSize : metrics().fontPixelSize);
    f.setWeight(effectiveKind() == AppButtonKind::primary ? QFont::DemiBold : QFont::Medium);
    return f;
}

int AppButton::contentWidth() const
{
    const AppButtonMetrics &m = metrics();
    int width = 0;
    if (!text().isEmpty())
        width += TextMeasures::horizontalAdvance(labelFont(), text());
    if (!m_symbol.isEmpty())
        width += m.symbolSize + (text().isEmpty() ? 0 : m.symbolSpacing);
    return width;
}

QSize AppButton::sizeHint() const
{
    const AppButtonMetrics &m = metrics();
    const int width = std::max(m.minimumWidth, contentWidth() + 2 * m.horizontalPadding);
    return {width, m_style.large ? m.largeHeight : m.height};
}

QSize AppButton::minimumSizeHint() const
{
    return sizeHint();
}

QPainterPath AppButton::hitShape() const
{
    return Shapes::continuousRoundedRect(QRectF(rect()), metrics().cornerRadius);
}

void AppButton::paintEvent(QPaintEvent *)
{
    const AppButtonMetrics &m = metrics();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!looksEnabled())
        painter.setOpacity(m.disabledOpacity);

    const QRectF box(rect());
    Shapes::paintFace(painter, box, m.cornerRadius, fillColor(), borderColor(), m.borderWidth);

    const QColor ink = textColor();
    const QFont f = labelFont();
    const QFontMetrics fm(f);
    const int available = width() - 2 * m.horizontalPadding;
    const int wanted = contentWidth();
    qreal x = box.left() + std::max(0, (width() - std::min(wanted, available)) / 2);
    if (wanted > available)
        x = m.horizontalPadding;
    const qreal midY = box.center().y();

    if (!m_symbol.isEmpty()) {
        const QRectF symbolBox(x, midY - m.symbolSize / 2.0, m.symbolSize, m.symbolSize);
        Symbol::paint(&painter, symbolBox, m_symbol, ink);
        x += m.symbolSize + (text().isEmpty() ? 0 : m.symbolSpacing);
    }
    if (!text().isEmpty()) {
        const int room = std::max(0, int(box.right() + 1 - m.horizontalPadding - x));
        const QString shown = fm.elidedText(text(), Qt::ElideRight, room);
        painter.setFont(f);
        painter.setPen(ink);
        painter.drawText(QRectF(x, box.top(), room, box.height()),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    }
}

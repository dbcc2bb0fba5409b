/*
 * A button that shows the selected choice's title on the input field surface and opens a QMenu of
 * checkable actions when clicked. Picking an action goes through choose, which ignores the current
 * value, then updates the title and accessibility through setSelection and emits selectionChanged;
 * setSelection alone does the same without emitting. The size hints measure the widest title plus
 * padding and the chevron, and painting elides the title into the space left of the chevron.
 */
#include "ui/ChoiceMenu.h"

#include "ui/FormField.h"
#include "ui/PaletteLabel.h"
#include "ui/PopupPlacement.h"
#include "ui/Shapes.h"
#include "ui/Symbol.h"

#include <QActionGroup>
#include <QMenu>
#include <QPainter>

#include <algorithm>

ChoiceMenu::ChoiceMenu(const QString &label, QList<Choice> choices, const QString &selection,
                       QWidget *parent)
    : PaintedButton(parent)
    , m_choices(std::move(choices))
    , m_selection(selection)
{
    setAccessibleName(label);
    setText(shownTitle());
    setFont(uiFont(InputFieldSurface::metrics().fontPixelSize));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, &ChoiceMenu::openMenu);
}

// One shared instance, built on the first call.
const ChoiceMenuMetrics &ChoiceMenu::metrics()
{
    static const ChoiceMenuMetrics m;
    return m;
}

// The first choice with a matching value wins when values repeat; with no match the raw selection
// is shown.
QString ChoiceMenu::shownTitle() const
{
    const auto it = std::find_if(m_choices.cbegin(), m_choices.cend(),
                                 [this](const Choice &c) { return c.value == m_selection; });
    return it == m_choices.cend() ? m_selection : it->title;
}

// An unchanged value returns early, so no accessibility event is sent for it.
void ChoiceMenu::setSelection(const QString &value)
{
    if (m_selection == value)
        return;
    m_selection = value;
    setText(shownTitle());
    update();
    QAccessibleValueChangeEvent event(this, shownTitle());
    QAccessible::updateAccessibility(&event);
}

// A menu that is still open is closed first. WA_DeleteOnClose makes each menu delete itself when
// closed, and the QPointer then reads null. The action group keeps a single tick.
void ChoiceMenu::openMenu()
{
    if (m_menu)
        m_menu->close();
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    auto *group = new QActionGroup(menu);
    for (const Choice &choice : m_choices) {
        QString title = choice.title;
        // Doubling '&' keeps an ampersand in a title literal instead of turning it into a mnemonic
        // marker, so "A & B" shows as written.
        QAction *action = menu->addAction(title.replace(QLatin1Char('&'), QStringLiteral("&&")));
        action->setCheckable(true);
        action->setChecked(choice.value == m_selection);
        group->addAction(action);
        const QString value = choice.value;
        // The value is captured by copy, so each action reports its own choice.
        connect(action, &QAction::triggered, this, [this, value] { choose(value); });
    }
    m_menu = menu;
    // The list is at least as wide as the field it drops from.
    menu->setMinimumWidth(width());
    // popup returns at once, unlike exec. The position comes from PopupPlacement, using a size at
    // least as wide as the button.
    menu->popup(PopupPlacement::beside(this, menu->sizeHint().expandedTo(QSize(width(), 0)),
                                       PopupPlacement::Alignment::leading, 0)
                    .geometry.topLeft());
}

// Choosing the selected value again emits nothing.
void ChoiceMenu::choose(const QString &value)
{
    if (value == m_selection)
        return;
    setSelection(value);
    emit selectionChanged(value);
}

// The widest title sets the width, so the button keeps its size when the selection changes. The
// height is at least the field's minimum.
QSize ChoiceMenu::sizeHint() const
{
    const InputFieldMetrics &field = InputFieldSurface::metrics();
    const ChoiceMenuMetrics &m = metrics();
    int widest = 0;
    for (const Choice &choice : m_choices)
        widest = std::max(widest, fontMetrics().horizontalAdvance(choice.title));
    return {2 * field.paddingX + widest + m.spacing + m.chevronSize,
            std::max(field.minimumHeight, fontMetrics().height() + 2 * field.paddingY)};
}

// Only padding and the chevron are required, because the title can be elided down to nothing.
QSize ChoiceMenu::minimumSizeHint() const
{
    const InputFieldMetrics &field = InputFieldSurface::metrics();
    return {2 * field.paddingX + metrics().chevronSize, sizeHint().height()};
}

void ChoiceMenu::paintEvent(QPaintEvent *)
{
    const InputFieldMetrics &field = InputFieldSurface::metrics();
    const ChoiceMenuMetrics &m = metrics();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect());
    InputFieldSurface::paint(painter, box, false, InputFieldSurface::fieldHasError(this));
    if (hasVisibleFocus()) {
        painter.setPen(QPen(Palette::accent(), field.borderWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(Shapes::innerStroke(box, field.cornerRadius, field.borderWidth));
    }

    // The chevron sits inside the right padding and is centred vertically.
    const qreal chevronLeft = box.right() + 1 - field.paddingX - m.chevronSize;
    Symbol::paint(
        &painter,
        QRectF(chevronLeft, box.center().y() - m.chevronSize / 2.0, m.chevronSize, m.chevronSize),
        QStringLiteral("chevron.down"), Palette::secondaryText());
    // The title runs from the left padding to the spacing before the chevron and is cut with an
    // ellipsis on the right.
    const QRectF textBox(field.paddingX, 0, chevronLeft - m.spacing - field.paddingX, box.height());
    painter.setFont(font());
    painter.setPen(looksEnabled() ? Palette::primaryText() : Palette::secondaryText());
    painter.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     fontMetrics().elidedText(shownTitle(), Qt::ElideRight, int(textBox.width())));
}

/*
 * Draws the rounded input surface shared by text fields and read-only values, and builds a form
 * field as a column of label, content, error line and note. Error state lives as a dynamic
 * property on the content widget. FormField::setError sets that property and repaints everything
 * inside the content. Widgets inside then find the flag with fieldHasError, which walks up their
 * parents. The error line fades in when a message first appears and vanishes at once when it is
 * cleared.
 */
#include "ui/FormField.h"

#include "ui/Animation.h"
#include "ui/AnimationEffects.h"
#include "ui/Shapes.h"

#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// The dynamic property FormField sets on its content.
constexpr char fieldHasErrorProperty[] = "vestranoFieldHasError";
} // namespace

namespace InputFieldSurface {
const InputFieldMetrics &metrics()
{
    static const InputFieldMetrics m;
    return m;
}

// Climbs from the widget through its parents, and the nearest one that carries the property
// decides the answer. For example, a line edit inside a FormField's content has no property itself
// but inherits the content's true. The walk stops at the window, and a null widget or a chain with
// no property gives false.
bool fieldHasError(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        const QVariant value = w->property(fieldHasErrorProperty);
        if (value.isValid())
            return value.toBool();
        if (w->isWindow())
            break;
    }
    return false;
}

void paint(QPainter &painter, const QRectF &rect, bool inactive, bool hasError)
{
    const InputFieldMetrics &m = metrics();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // An inactive field fills with the background colour rather than the surface colour. An error
    // swaps both the border colour (red) and the border width.
    Shapes::paintFace(painter, rect, m.cornerRadius,
                      inactive ? Palette::background() : Palette::surface(),
                      hasError ? Palette::systemRed() : Palette::border(),
                      hasError ? m.errorBorderWidth : m.borderWidth);
    painter.restore();
}
} // namespace InputFieldSurface

UniformTextField::UniformTextField(QWidget *parent)
    : QLineEdit(parent)
{
    const InputFieldMetrics &m = InputFieldSurface::metrics();
    setFrame(false);
    setFont(uiFont(m.fontPixelSize));
    // QLineEdit adds its own inner margin around the text, so it is subtracted here. The text then
    // sits at paddingX/paddingY from the edge, like the content of other field surfaces.
    setTextMargins(m.paddingX - m.lineEditInnerMarginX, m.paddingY - m.lineEditInnerMarginY,
                   m.paddingX - m.lineEditInnerMarginX, m.paddingY - m.lineEditInnerMarginY);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Suppresses the macOS focus ring, since the field paints its own frame.
    setAttribute(Qt::WA_MacShowFocusRect, false);
    refreshColors();
}

void UniformTextField::setInactive(bool inactive)
{
    if (m_inactive == inactive)
        return;
    m_inactive = inactive;
    update();
}

QSize UniformTextField::sizeHint() const
{
    QSize size = QLineEdit::sizeHint();
    // The height is raised to the shared minimum, so text fields line up with other field
    // surfaces; the width stays QLineEdit's.
    size.setHeight(std::max(size.height(), InputFieldSurface::metrics().minimumHeight));
    return size;
}

QSize UniformTextField::minimumSizeHint() const
{
    QSize size = QLineEdit::minimumSizeHint();
    size.setHeight(std::max(size.height(), InputFieldSurface::metrics().minimumHeight));
    return size;
}

void UniformTextField::refreshColors()
{
    const QColor text = m_inactive ? Palette::secondaryText() : Palette::primaryText();
    QPalette colors = palette();
    const QColor highlight =
        Palette::tint(PaletteRole::accent, InputFieldSurface::metrics().selectionOpacity);
    // A field on an inert page keeps its look.
    const QColor disabledText =
        Motion::looksEnabled(this)
            ? text
            : Palette::withOpacity(text, InputFieldSurface::metrics().disabledOpacity);
    // refreshColors runs on every paint, and setPalette sends a palette change and schedules a
    // repaint. So when every colour already matches, it returns here to avoid restarting that
    // cycle.
    if (colors.color(QPalette::Active, QPalette::Text) == text &&
        colors.color(QPalette::Disabled, QPalette::Text) == disabledText &&
        colors.color(QPalette::PlaceholderText) == Palette::secondaryText() &&
        colors.color(QPalette::Highlight) == highlight)
        return;
    colors.setColor(QPalette::Text, text);
    colors.setColor(QPalette::Disabled, QPalette::Text, disabledText);
    colors.setColor(QPalette::PlaceholderText, Palette::secondaryText());
    // A clear base lets the surface painted in paintEvent show through behind the text.
    colors.setColor(QPalette::Base, Palette::clear());
    colors.setColor(QPalette::Highlight, highlight);
    colors.setColor(QPalette::HighlightedText, Palette::primaryText());
    setPalette(colors);
}

void UniformTextField::paintEvent(QPaintEvent *event)
{
    // The line edit paints its text from the widget palette; bring it in line
    // with the appearance in effect before it does.
    refreshColors();
    {
        // This painter lives in its own block so it is gone before QLineEdit::paintEvent opens a
        // painter on the same widget. The disabled opacity therefore applies only to the surface,
        // while the text dims through the Disabled palette colour.
        QPainter painter(this);
        if (!Motion::looksEnabled(this))
            painter.setOpacity(InputFieldSurface::metrics().disabledOpacity);
        InputFieldSurface::paint(painter, QRectF(rect()), m_inactive, showsError());
    }
    QLineEdit::paintEvent(event);
}

FieldLabel::FieldLabel(const QString &title, bool required, QWidget *parent)
    : QWidget(parent)
{
    const FieldLabelMetrics &m = metrics();
    const QFont font = uiFont(m.fontPixelSize, QFont::Medium);
    m_title =
        new PaletteLabel(title, roleColor(PaletteRole::primaryText), font, TextWrap::wrap, this);
    m_mark =
        new PaletteLabel(QStringLiteral("*"), systemRedColor(), font, TextWrap::singleLine, this);
    // Screen readers announce the asterisk by this name rather than as a symbol.
    m_mark->setAccessibleName(QStringLiteral("必填"));
    m_mark->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_mark->setVisible(required);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(m.spacing);
    row->addWidget(m_title, 0, Qt::AlignTop);
    row->addWidget(m_mark, 0, Qt::AlignTop);
    row->addStretch(1);
}

const FieldLabelMetrics &FieldLabel::metrics()
{
    static const FieldLabelMetrics m;
    return m;
}

bool FieldLabel::isRequired() const
{
    // Uses isHidden rather than isVisible, so the answer reflects setRequired even before the
    // label is on screen.
    return !m_mark->isHidden();
}

void FieldLabel::setRequired(bool required)
{
    m_mark->setVisible(required);
}

FieldErrorText::FieldErrorText(std::optional<QString> message, QWidget *parent)
    : QWidget(parent)
    , m_fade(new Animation(this, MotionCurve::easeInOut(200), 1.0))
{
    const FieldErrorTextMetrics &m = metrics();
    SymbolLabelParts parts;
    parts.symbol = QStringLiteral("exclamationmark.circle.fill");
    parts.color = systemRedColor();
    parts.font = uiFont(m.fontPixelSize);
    parts.spacing = m.spacing;
    m_line = new SymbolLabel(parts, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_line);
    setSizePolicy(m_line->sizePolicy());

    // Below full opacity an opacity effect is installed or updated. At 1.0 the effect is removed
    // entirely, so settled text paints directly.
    m_fade->setOnStep([this] {
        auto *effect = qobject_cast<QGraphicsOpacityEffect *>(graphicsEffect());
        if (m_fade->value() < 1.0) {
            if (!effect) {
                effect = new QGraphicsOpacityEffect(this);
                setGraphicsEffect(effect);
            }
            effect->setOpacity(m_fade->value());
        } else if (effect) {
            setGraphicsEffect(nullptr);
        }
    });

    // Starting with no message and hidden makes a message passed to the constructor count as newly
    // shown, so it fades in like a later one.
    m_message = std::nullopt;
    setVisible(false);
    setMessage(std::move(message));
}

const FieldErrorTextMetrics &FieldErrorText::metrics()
{
    static const FieldErrorTextMetrics m;
    return m;
}

void FieldErrorText::setMessage(std::optional<QString> message)
{
    // Only a change from no message to some message restarts the fade. Replacing one message with
    // another just swaps the text while the line stays shown.
    const bool wasShown = m_message.has_value();
    m_message = std::move(message);
    m_line->setText(m_message.value_or(QString()));
    if (m_message && !wasShown) {
        // Appears by fading in; disappearing is immediate so that the field
        // below moves up at once.
        m_fade->jumpTo(0.0);
        setVisible(true);
        m_fade->setTarget(1.0);
    } else if (!m_message) {
        m_fade->jumpTo(1.0);
        setVisible(false);
    }
}

FormField::FormField(const QString &title, QWidget *content, QWidget *parent)
    : QWidget(parent)
    , m_content(content)
{
    const FormFieldMetrics &m = metrics();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(m.spacing);

    m_labelRow = new QGridLayout;
    m_labelRow->setContentsMargins(0, 0, 0, 0);
    m_label = new FieldLabel(title, false, this);
    m_labelRow->addWidget(m_label, 0, 0);
    layout->addLayout(m_labelRow);

    content->setParent(this);
    // Giving the content an explicit false ends fieldHasError's climb here. An error flag on an
    // outer widget therefore never turns this field red.
    content->setProperty(fieldHasErrorProperty, false);
    layout->addWidget(content);

    m_error = new FieldErrorText(std::nullopt, this);
    layout->addWidget(m_error);

    m_note = new PaletteLabel(QString(), roleColor(PaletteRole::secondaryText),
                              uiFont(m.notePixelSize), TextWrap::wrap, this);
    m_note->setVisible(false);
    layout->addWidget(m_note);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

const FormFieldMetrics &FormField::metrics()
{
    static const FormFieldMetrics m;
    return m;
}

void InputFieldSurface::setFieldHasError(QWidget *block, bool hasError)
{
    // findChildren searches all descendants, so every widget inside the block repaints with the
    // new border, not only direct children.
    block->setProperty(fieldHasErrorProperty, hasError);
    // Everything inside that wears the field surface redraws its frame.
    block->update();
    const auto inside = block->findChildren<QWidget *>();
    for (QWidget *widget : inside)
        widget->update();
}

void FormField::setError(std::optional<QString> error)
{
    InputFieldSurface::setFieldHasError(m_content, error.has_value());
    m_error->setMessage(std::move(error));
}

void FormField::setNote(std::optional<QString> note)
{
    m_note->setText(note.value_or(QString()));
    m_note->setVisible(note.has_value());
}

void FormField::setAccessory(QWidget *accessory)
{
    // A different accessory replaces the old one, which is deleted later; passing null just
    // removes it. Passing the same widget again keeps it alive. The accessory shares grid cell
    // (0,0) with the label, aligned right over the label row.
    if (m_accessory && m_accessory != accessory)
        m_accessory->deleteLater();
    m_accessory = accessory;
    if (accessory) {
        accessory->setParent(this);
        m_labelRow->addWidget(accessory, 0, 0, Qt::AlignRight | Qt::AlignVCenter);
        accessory->show();
    }
}

InactiveField::InactiveField(const QString &text, QWidget *parent)
    : QWidget(parent)
{
    const InputFieldMetrics &field = InputFieldSurface::metrics();
    m_label = new PaletteLabel(text, roleColor(PaletteRole::secondaryText),
                               uiFont(metrics().fontPixelSize), TextWrap::singleLine, this);
    auto *layout = new QHBoxLayout(this);
    // The side padding and minimum height match the text field's, so a read-only value lines up
    // with editable fields in the same form.
    layout->setContentsMargins(field.paddingX, 0, field.paddingX, 0);
    layout->addWidget(m_label, 1, Qt::AlignVCenter);
    setMinimumHeight(field.minimumHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

const InactiveFieldMetrics &InactiveField::metrics()
{
    static const InactiveFieldMetrics m;
    return m;
}

void InactiveField::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Never red: an inactive value is not a field in error.
    InputFieldSurface::paint(painter, QRectF(rect()), true, false);
}

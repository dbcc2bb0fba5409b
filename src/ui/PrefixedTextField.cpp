/*
 * Puts a secondary-coloured prefix label and a frameless line edit in one row over a painted input
 * surface. The outer widget paints that surface, dimmed when it does not look enabled and marked
 * while fieldHasError reports an error. The inner edit only draws its text, and it sets its
 * palette colours again while painting. The focus proxy passes focus given to the composite on to
 * the edit.
 */
#include "ui/PrefixedTextField.h"

#include "ui/AnimationEffects.h"
#include "ui/FormField.h"

#include <QHBoxLayout>
#include <QPainter>

namespace {
// The bare line edit inside the surface: no frame, no fill, text colours from
// the palette in effect when it paints.
class BareLineEdit : public QLineEdit {
public:
    explicit BareLineEdit(QWidget *parent)
        : QLineEdit(parent)
    {
        // No frame and zero text margins, so the surface painted behind the edit is the only box
        // drawn and the text starts right after the prefix spacing.
        setFrame(false);
        setFont(uiFont(InputFieldSurface::metrics().fontPixelSize));
        setTextMargins(0, 0, 0, 0);
        setAttribute(Qt::WA_MacShowFocusRect, false);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPalette colors = palette();
        const QColor highlight =
            Palette::tint(PaletteRole::accent, InputFieldSurface::metrics().selectionOpacity);
        // A field on an inert page keeps its look.
        const QColor disabledText =
            Motion::looksEnabled(this)
                ? Palette::primaryText()
                : Palette::withOpacity(Palette::primaryText(),
                                       InputFieldSurface::metrics().disabledOpacity);
        // The palette is written only when one of these four colours differs from the current
        // appearance's. Base and HighlightedText are reset along with them.
        if (colors.color(QPalette::Active, QPalette::Text) != Palette::primaryText() ||
            colors.color(QPalette::Disabled, QPalette::Text) != disabledText ||
            colors.color(QPalette::PlaceholderText) != Palette::secondaryText() ||
            colors.color(QPalette::Highlight) != highlight) {
            colors.setColor(QPalette::Text, Palette::primaryText());
            colors.setColor(QPalette::Disabled, QPalette::Text, disabledText);
            colors.setColor(QPalette::PlaceholderText, Palette::secondaryText());
            // A clear base lets the surface painted by PrefixedTextField show through the edit.
            colors.setColor(QPalette::Base, Palette::clear());
            colors.setColor(QPalette::Highlight, highlight);
            colors.setColor(QPalette::HighlightedText, Palette::primaryText());
            setPalette(colors);
        }
        QLineEdit::paintEvent(event);
    }
};
} // namespace

PrefixedTextField::PrefixedTextField(const QString &prefix, QWidget *parent)
    : QWidget(parent)
{
    const InputFieldMetrics &field = InputFieldSurface::metrics();
    m_prefix = new PaletteLabel(prefix, roleColor(PaletteRole::secondaryText),
                                uiFont(field.fontPixelSize), TextWrap::singleLine, this);
    m_prefix->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    m_edit = new BareLineEdit(this);
    setFocusProxy(m_edit);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(field.paddingX, 0, field.paddingX, 0);
    row->setSpacing(metrics().spacing);
    // The prefix keeps its own width (fixed policy, stretch 0), and the edit, with stretch 1,
    // takes the width left inside the horizontal padding.
    row->addWidget(m_prefix, 0, Qt::AlignVCenter);
    row->addWidget(m_edit, 1, Qt::AlignVCenter);
    setMinimumHeight(field.minimumHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

const PrefixedTextFieldMetrics &PrefixedTextField::metrics()
{
    static const PrefixedTextFieldMetrics m;
    return m;
}

bool PrefixedTextField::showsError() const
{
    return InputFieldSurface::fieldHasError(this);
}

void PrefixedTextField::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (!Motion::looksEnabled(this))
        painter.setOpacity(InputFieldSurface::metrics().disabledOpacity);
    InputFieldSurface::paint(painter, QRectF(rect()), false, showsError());
}

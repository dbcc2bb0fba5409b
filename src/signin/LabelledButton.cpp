/*
 * Composes an AppButton's label from a spinner, a symbol and a text inside one mouse-transparent
 * child, which is kept centred over the button. Each setter changes one piece and calls `arrange`,
 * which settles the symbol's visibility, refreshes the size hint and recentres. `resizeEvent`
 * recentres as well. All pieces take their colour from one shared source that follows `ink` and
 * the enabled state.
 */
#include "signin/LabelledButton.h"

#include "ui/ProgressSpinner.h"

#include <QHBoxLayout>

LabelledButton::LabelledButton(const QString &text, AppButtonStyle style, QWidget *parent)
    : AppButton(QString(), style, parent)
{
    const LabelledButtonMetrics &m = metrics();
    // The pieces are drawn at the button's disabled opacity too.
    const ColorSource ink = [this] {
        // The pieces call this function for their colour, so it reflects the current ink role and
        // enabled state rather than a colour fixed at construction.
        const QColor color = this->ink();
        return isEnabled() ? color
                           : Palette::withOpacity(color, AppButton::metrics().disabledOpacity);
    };
    m_content = new QWidget(this);
    // Presses on the label pass through to the button itself.
    m_content->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_progress = new ProgressSpinner(ProgressSpinner::Size::mini, m_content);
    m_progress->setColorSource(ink);
    m_progress->setVisible(false);
    m_symbol = new SymbolView(QString(), ink, m.symbolExtent, m_content);
    m_symbol->setVisible(false);
    QFont font = this->font();
    font.setPixelSize(AppButton::metrics().fontPixelSize);
    font.setWeight(style.kind == AppButtonKind::primary ? QFont::DemiBold : QFont::Medium);
    m_text = new PaletteLabel(text, ink, font, TextWrap::singleLine, m_content);

    auto *row = new QHBoxLayout(m_content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(m.spacing);
    row->addWidget(m_progress, 0, Qt::AlignVCenter);
    row->addWidget(m_symbol, 0, Qt::AlignVCenter);
    row->addWidget(m_text, 0, Qt::AlignVCenter);
    setAccessibleName(text);
    arrange();
}

const LabelledButtonMetrics &LabelledButton::metrics()
{
    static const LabelledButtonMetrics m;
    return m;
}

void LabelledButton::setTitle(const QString &title)
{
    if (title == m_text->text())
        return;
    m_text->setText(title);
    setAccessibleName(title);
    arrange();
}

void LabelledButton::setLeadingSymbol(const QString &symbol)
{
    m_symbol->setSymbol(symbol);
    arrange();
}

void LabelledButton::setShowsProgress(bool shows)
{
    if (shows == showsProgress())
        return;
    m_progress->setVisible(shows);
    arrange();
}

bool LabelledButton::showsProgress() const
{
    // Uses isHidden rather than isVisible, so the flag reports the button's own choice even while
    // the button is not on screen.
    return !m_progress->isHidden();
}

void LabelledButton::setInkRole(std::optional<PaletteRole> role)
{
    m_inkRole = role;
    update();
    m_content->update();
    // Every piece paints with the shared source, so every piece is asked to repaint to pick up the
    // new ink.
    const auto pieces = m_content->findChildren<QWidget *>();
    for (QWidget *piece : pieces)
        piece->update();
}

QColor LabelledButton::ink() const
{
    return m_inkRole ? Palette::color(*m_inkRole) : textColor();
}

QSize LabelledButton::sizeHint() const
{
    const QSize content = m_content->sizeHint();
    const QSize base = AppButton::sizeHint();
    // Takes the wider of the base button and the content plus padding on both sides. For example,
    // content 80 wide with padding 12 gives 104 when the base is narrower. The height stays the
    // base's.
    return {std::max(base.width(), content.width() + 2 * AppButton::metrics().horizontalPadding),
            base.height()};
}

void LabelledButton::arrange()
{
    // Settled before sizing, because the symbol's visibility changes the content's size hint that
    // `sizeHint` and `centre` read.
    m_symbol->setVisible(!m_symbol->symbol().isEmpty() && !showsProgress());
    updateGeometry();
    centre();
}

void LabelledButton::resizeEvent(QResizeEvent *event)
{
    AppButton::resizeEvent(event);
    centre();
}

void LabelledButton::centre()
{
    const QSize size = m_content->sizeHint();
    // Integer halving: content 81 wide in a 100-wide button starts at x 9, leaving the extra pixel
    // on the right.
    m_content->setGeometry((width() - size.width()) / 2, (height() - size.height()) / 2,
                           size.width(), size.height());
}

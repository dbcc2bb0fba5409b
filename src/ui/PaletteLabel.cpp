/*
 * Shared text, symbol and divider widgets whose colours come from a ColorSource called at each
 * paint. PaletteLabel's measuring is costly, so it caches natural width, line height, heights for
 * recent widths and the text cut for the last painted width. forgetMeasures() clears these
 * whenever text, alignment, line limit or any widget change could alter them. SymbolLabel sets a
 * SymbolView and a PaletteLabel in a row with the symbol centred on the first line. An
 * accessibility factory, installed once by the first label or symbol built, names labels from
 * their text and hides symbols.
 */
#include "ui/PaletteLabel.h"

#include "ui/Symbol.h"
#include "ui/TextMeasures.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {
// Without an explicit accessible name it reads the label's full text, not the cut text that is
// shown.
class PaletteLabelAccessible : public QAccessibleWidget {
public:
    explicit PaletteLabelAccessible(PaletteLabel *label)
        : QAccessibleWidget(label, QAccessible::StaticText)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name) {
            const QString name = widget()->accessibleName();
            return name.isEmpty() ? static_cast<PaletteLabel *>(widget())->text() : name;
        }
        return QAccessibleWidget::text(t);
    }
};

// A symbol is decoration: the text or control beside it speaks.
class SymbolViewAccessible : public QAccessibleWidget {
public:
    explicit SymbolViewAccessible(QWidget *widget)
        : QAccessibleWidget(widget, QAccessible::Graphic)
    {
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        // Flagged invisible so screen readers skip the decoration.
        s.invisible = true;
        return s;
    }
};

QAccessibleInterface *labelFactory(const QString &className, QObject *object)
{
    // Matching is by class name; returning null for any other class leaves it to Qt's other
    // factories.
    if (!object || !object->isWidgetType())
        return nullptr;
    if (className == QLatin1String("PaletteLabel"))
        return new PaletteLabelAccessible(static_cast<PaletteLabel *>(object));
    if (className == QLatin1String("SymbolView"))
        return new SymbolViewAccessible(static_cast<QWidget *>(object));
    return nullptr;
}

// The line length, in average characters, a wrapping label asks for.
constexpr int wrapHintColumns = 80;

void installLabelFactory()
{
    // A function-local static runs its initialiser once, so the factory is installed a single time
    // however many labels and symbols are built.
    static const bool installed = [] {
        QAccessible::installFactory(labelFactory);
        return true;
    }();
    Q_UNUSED(installed);
}
} // namespace

ColorSource roleColor(PaletteRole role)
{
    // The role is captured rather than its colour, so each call resolves against the appearance in
    // effect at that moment.
    return [role] {
        return Palette::color(role);
    };
}

ColorSource systemRedColor()
{
    return [] {
        return Palette::systemRed();
    };
}

const TextStyleMetrics &textStyles()
{
    static const TextStyleMetrics m;
    return m;
}

QFont uiFont(int pixelSize, QFont::Weight weight)
{
    QFont font = QApplication::font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

int symbolExtent(qreal pixelSize)
{
    // For example, a 13-pixel font gives 13 × 1.15 = 14.95, which rounds to 15.
    return int(std::lround(pixelSize * textStyles().symbolScale));
}

PaletteLabel::PaletteLabel(const QString &text, ColorSource color, const QFont &font, TextWrap wrap,
                           QWidget *parent)
    : QWidget(parent)
    , m_text(text)
    , m_color(std::move(color))
    , m_wrap(wrap)
{
    installLabelFactory();
    setFont(font);
    // Wrapping labels report height-for-width so that layouts call heightForWidth(); single-line
    // labels keep a fixed height.
    QSizePolicy policy(QSizePolicy::Preferred,
                       wrap == TextWrap::wrap ? QSizePolicy::Preferred : QSizePolicy::Fixed);
    policy.setHeightForWidth(wrap == TextWrap::wrap);
    setSizePolicy(policy);
}

void PaletteLabel::setText(const QString &text)
{
    // Skipping unchanged text keeps the caches and avoids a relayout and an accessibility event.
    if (m_text == text)
        return;
    m_text = text;
    forgetMeasures();
    updateGeometry();
    update();
    // The accessible name falls back to the text, so assistive technology is told that it changed.
    QAccessibleEvent event(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}

void PaletteLabel::setColorSource(ColorSource color)
{
    m_color = std::move(color);
    update();
}

QColor PaletteLabel::color() const
{
    return m_color ? m_color() : Palette::primaryText();
}

void PaletteLabel::setTextAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment & Qt::AlignHorizontal_Mask;
    forgetMeasures();
    update();
}

int PaletteLabel::lineHeight() const
{
    if (m_lineHeight < 0)
        m_lineHeight = fontMetrics().height();
    return m_lineHeight;
}

int PaletteLabel::flags() const
{
    return int(m_alignment) | Qt::AlignTop |
           (m_wrap == TextWrap::wrap ? Qt::TextWordWrap : Qt::TextSingleLine);
}

// Empty text measures 0 without any layout; otherwise the text is measured with no practical width
// limit and no word-wrap flag, then one pixel is added.
int PaletteLabel::naturalWidth() const
{
    if (m_text.isEmpty())
        return 0;
    // Line breaks in the text count even for a single line.
    if (m_naturalWidth < 0)
        m_naturalWidth = TextMeasures::boundingRect(font(), QRect(0, 0, INT_MAX / 2, INT_MAX / 2),
                                                    Qt::AlignLeft, m_text)
                             .width() +
                         1;
    return m_naturalWidth;
}

void PaletteLabel::forgetMeasures()
{
    m_naturalWidth = -1;
    m_lineHeight = -1;
    // The height slots are emptied, but the write position carries on from where it was.
    m_measured.fill({-1, 0});
    m_shownWidth = -1;
    m_shown.clear();
}

void PaletteLabel::setMaximumLines(int lines)
{
    lines = std::max(0, lines);
    if (lines == m_maximumLines)
        return;
    m_maximumLines = lines;
    forgetMeasures();
    updateGeometry();
    update();
}

QString PaletteLabel::clampedText(int width) const
{
    if (m_wrap != TextWrap::wrap || m_maximumLines <= 0 || m_text.isEmpty())
        return m_text;
    QString text = m_text;
    // QTextLayout breaks lines at QChar::LineSeparator, not at '\n'; the swap is one character for
    // one, so offsets found here also index m_text.
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(text, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QList<int> starts;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // A zero or negative width is raised to 1, so each line gets a positive width.
        line.setLineWidth(std::max(1, width));
        starts.append(line.textStart());
        // Layout stops one line past the limit, because that extra line is enough to show that the
        // text is cut.
        if (starts.size() > m_maximumLines)
            break;
    }
    layout.endLayout();
    if (starts.size() <= m_maximumLines)
        return m_text;
    // Every allowed line but the last as laid out, then the rest of the text
    // on the last line, cut at its end.
    const int lastStart = starts.at(m_maximumLines - 1);
    QString rest = text.mid(lastStart);
    rest.replace(QChar::LineSeparator, QLatin1Char(' '));
    QString head = m_text.left(lastStart);
    while (head.endsWith(QLatin1Char(' ')) || head.endsWith(QLatin1Char('\n')))
        head.chop(1);
    const QString last = fontMetrics().elidedText(rest.simplified(), Qt::ElideRight, width);
    // With a limit of 1 the head is empty, so only the elided line is returned.
    return head.isEmpty() ? last : head + QLatin1Char('\n') + last;
}

bool PaletteLabel::isTextCut() const
{
    // The result depends on the current contents width, since shownText() cuts the text for it.
    return shownText() != m_text;
}

QString PaletteLabel::shownText() const
{
    if (m_wrap == TextWrap::wrap && m_maximumLines <= 0)
        return m_text;
    // Painted again and again at the same width: cut once per width.
    const int width = contentsRect().width();
    if (width != m_shownWidth) {
        m_shownWidth = width;
        m_shown = m_wrap == TextWrap::wrap
                      ? clampedText(width)
                      : fontMetrics().elidedText(m_text, Qt::ElideRight, width);
    }
    return m_shown;
}

QSize PaletteLabel::sizeHint() const
{
    const QMargins m = contentsMargins();
    if (m_wrap != TextWrap::wrap || m_text.isEmpty())
        return {naturalWidth() + m.left() + m.right(), lineHeight() + m.top() + m.bottom()};
    // A long paragraph asks for a readable line length, not for its whole
    // length on one line; layouts give it more when they have it.
    const int width = std::min(naturalWidth(), fontMetrics().averageCharWidth() * wrapHintColumns);
    // With an average character of 7 pixels the cap is 560, so a 900-pixel text asks for 560 and
    // the height it needs there; heightForWidth() takes an outer width, so the margins are added
    // back.
    return {width + m.left() + m.right(), heightForWidth(width + m.left() + m.right())};
}

QSize PaletteLabel::minimumSizeHint() const
{
    const QMargins m = contentsMargins();
    if (m_wrap == TextWrap::singleLine) {
        // A single line may shrink to an ellipsis, or to its natural width if that is narrower;
        // empty text gives 0.
        const int ellipsis = fontMetrics().horizontalAdvance(QStringLiteral("…"));
        return {std::min(naturalWidth(), ellipsis) + m.left() + m.right(),
                lineHeight() + m.top() + m.bottom()};
    }
    // The widest piece that cannot be broken: laying the text out one
    // break opportunity per line shows it.
    const int narrowest = m_text.isEmpty()
                              ? 0
                              : TextMeasures::boundingRect(font(), QRect(0, 0, 1, INT_MAX / 2),
                                                           Qt::TextWordWrap, m_text)
                                    .width();
    return {std::min(narrowest, naturalWidth()) + m.left() + m.right(),
            lineHeight() + m.top() + m.bottom()};
}

bool PaletteLabel::hasHeightForWidth() const
{
    return m_wrap == TextWrap::wrap;
}

int PaletteLabel::heightForWidth(int width) const
{
    const QMargins m = contentsMargins();
    if (m_wrap != TextWrap::wrap || m_text.isEmpty())
        return lineHeight() + m.top() + m.bottom();
    // The cache is keyed on the inner width, which is at least 1, so the margins come off before
    // the lookup and are added back to every result.
    const int inner = std::max(1, width - m.left() - m.right());
    for (const auto &[measuredWidth, height] : m_measured)
        if (measuredWidth == inner)
            return height + m.top() + m.bottom();
    // With a line limit the clamped text is measured, so the height covers only the allowed lines.
    const int height = TextMeasures::boundingRect(font(), QRect(0, 0, inner, INT_MAX / 2), flags(),
                                                  m_maximumLines > 0 ? clampedText(inner) : m_text)
                           .height();
    // Slots are overwritten round robin: after eight widths the ninth replaces the first, however
    // often that one was asked for.
    m_measured[m_nextMeasure] = {inner, height};
    m_nextMeasure = (m_nextMeasure + 1) % m_measured.size();
    return height + m.top() + m.bottom();
}

void PaletteLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setFont(font());
    // The colour source is called here, so a change of appearance shows on the next repaint.
    painter.setPen(color());
    painter.drawText(contentsRect(), flags(), shownText());
}

void PaletteLabel::changeEvent(QEvent *event)
{
    // Font, style, margins or screen may have changed what the text measures.
    forgetMeasures();
    // Every change event drops the caches, but only a font change asks layouts for new size hints.
    if (event->type() == QEvent::FontChange)
        updateGeometry();
    QWidget::changeEvent(event);
}

SymbolView::SymbolView(const QString &symbol, ColorSource color, int extent, QWidget *parent)
    : QWidget(parent)
    , m_symbol(symbol)
    , m_color(std::move(color))
    , m_extent(extent)
    , m_box(extent, extent)
{
    installLabelFactory();
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    // A fixed size keeps layouts from stretching the box; setBoxSize() replaces it.
    setFixedSize(m_box);
}

void SymbolView::setSymbol(const QString &symbol)
{
    if (m_symbol == symbol)
        return;
    m_symbol = symbol;
    update();
}

void SymbolView::setColorSource(ColorSource color)
{
    m_color = std::move(color);
    update();
}

QColor SymbolView::color() const
{
    return m_color ? m_color() : Palette::primaryText();
}

void SymbolView::setBoxSize(QSize size)
{
    m_box = size;
    setFixedSize(size);
}

void SymbolView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect());
    // In a 20×16 box with extent 15, the centre (10, 8) puts the drawing at (2.5, 0.5).
    const QRectF drawing(box.center().x() - m_extent / 2.0, box.center().y() - m_extent / 2.0,
                         m_extent, m_extent);
    Symbol::paint(&painter, drawing, m_symbol, color());
}

SymbolLabel::SymbolLabel(const SymbolLabelParts &parts, QWidget *parent)
    : QWidget(parent)
{
    // Both children get a copy of the same colour source, so the text and the symbol match.
    m_label = new PaletteLabel(parts.text, parts.color, parts.font, parts.wrap, this);
    const int extent =
        parts.symbolExtent > 0 ? parts.symbolExtent : symbolExtent(parts.font.pixelSize());
    m_symbol = new SymbolView(parts.symbol, parts.color, extent, this);

    // The symbol sits on the middle of the first line; whichever of the two
    // is shorter is moved down to meet the other.
    const int line = m_label->lineHeight();
    const int boxWidth = std::max(extent, parts.symbolBoxWidth);
    // With a 16-pixel line and a 20-pixel symbol, the box is 20 high and the label gets a 2-pixel
    // top margin, putting the first line's middle at 10, the symbol's centre; a 15-pixel symbol
    // gets a 16-high box and centres at 8.
    m_symbol->setBoxSize(QSize(boxWidth, std::max(extent, line)));
    if (extent > line)
        m_label->setContentsMargins(0, (extent - line) / 2, 0, 0);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(parts.spacing);
    // Both are top-aligned, so the label's top margin and the symbol's box height line them up;
    // the label takes the stretch.
    layout->addWidget(m_symbol, 0, Qt::AlignTop);
    layout->addWidget(m_label, 1, Qt::AlignTop);

    // The composite takes the label's size policy, height-for-width included, so it wraps or stays
    // on one line like its text.
    QSizePolicy policy = m_label->sizePolicy();
    setSizePolicy(policy);
}

void SymbolLabel::setColorSource(const ColorSource &color)
{
    m_label->setColorSource(color);
    m_symbol->setColorSource(color);
}

Divider::Divider(QWidget *parent)
    : QWidget(parent)
{
    // One pixel high, stretching across whatever width the layout gives it.
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Divider::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Palette::border());
}

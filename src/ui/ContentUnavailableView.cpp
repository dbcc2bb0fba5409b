#include "ui/ContentUnavailableView.h"

#include "ui/AppButton.h"
#include "ui/PaletteLabel.h"
#include "ui/TextMeasures.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// A centred paragraph of the view, at most the text column wide. A layout
// asks a centred item's height for the whole width it has, then sets it no
// wider than its size hint: the paragraph answers for the width it will get,
// so that no line of a long text is cut off.
class UnavailableText : public PaletteLabel {
public:
    UnavailableText(const QString &text, ColorSource color, const QFont &font, int maximumWidth,
                    QWidget *parent)
        : PaletteLabel(text, std::move(color), font, TextWrap::wrap, parent)
    {
        setTextAlignment(Qt::AlignHCenter);
        setMaximumWidth(maximumWidth);
    }

    QSize sizeHint() const override
    {
        const int width = balancedWidth();
        return {width, PaletteLabel::heightForWidth(width)};
    }

    int heightForWidth(int width) const override
    {
        return PaletteLabel::heightForWidth(std::min(width, sizeHint().width()));
    }

private:
    // The text's natural width, at most the column's; a text that wraps
    // takes the narrowest width that needs no more lines, so that its lines
    // come out even instead of a full line over a word or two.
    int balancedWidth() const
    {
        const QMargins m = contentsMargins();
        const int natural =
            TextMeasures::horizontalAdvance(font(), text()) + m.left() + m.right() + 1;
        const int widest = std::min(natural, maximumWidth());
        if (widest == natural)
            return widest;
        const QString key = text() + QChar(0) + font().key() + QChar(0) + QString::number(widest);
        if (key == m_balancedFor)
            return m_balanced;
        const int height = PaletteLabel::heightForWidth(widest);
        int low = std::max(1, std::min(widest, minimumSizeHint().width()));
        int high = widest;
        while (low < high) {
            const int middle = low + (high - low) / 2;
            if (PaletteLabel::heightForWidth(middle) <= height)
                high = middle;
            else
                low = middle + 1;
        }
        m_balancedFor = key;
        m_balanced = high;
        return high;
    }

    mutable QString m_balancedFor;
    mutable int m_balanced = 0;
};

} // namespace

ContentUnavailableView::ContentUnavailableView(const QString &title, const QString &symbol,
                                               const QString &description, QWidget *parent)
    : QWidget(parent)
    , m_title(title)
    , m_description(description)
{
    const ContentUnavailableMetrics &m = metrics();
    setAccessibleName(title);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(m.padding, m.padding, m.padding, m.padding);
    layout->setSpacing(m.spacing);
    layout->addStretch();

    auto *icon = new SymbolView(symbol, roleColor(PaletteRole::secondaryText), m.symbolSize, this);
    layout->addWidget(icon, 0, Qt::AlignHCenter);

    auto *heading =
        new UnavailableText(title, roleColor(PaletteRole::primaryText),
                            uiFont(m.titlePixelSize, QFont::DemiBold), m.maximumTextWidth, this);
    layout->addWidget(heading, 0, Qt::AlignHCenter);

    if (!description.isEmpty()) {
        auto *text = new UnavailableText(description, roleColor(PaletteRole::secondaryText),
                                         uiFont(m.descriptionPixelSize), m.maximumTextWidth, this);
        layout->addWidget(text, 0, Qt::AlignHCenter);
    }

    m_actions = new QWidget(this);
    auto *actions = new QHBoxLayout(m_actions);
    actions->setContentsMargins(0, m.actionSpacing - m.spacing, 0, 0);
    actions->setSpacing(m.spacing);
    m_actions->hide();
    layout->addWidget(m_actions, 0, Qt::AlignHCenter);
    layout->addStretch();
}

const ContentUnavailableMetrics &ContentUnavailableView::metrics()
{
    static const ContentUnavailableMetrics m;
    return m;
}

AppButton *ContentUnavailableView::addAction(const QString &title)
{
    auto *button = new AppButton(title, m_actions);
    m_actions->layout()->addWidget(button);
    m_actions->show();
    return button;
}

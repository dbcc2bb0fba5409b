#include "ui/Panel.h"

#include "ui/Headings.h"
#include "ui/Shapes.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

Panel::Panel(const QString &title, QWidget *parent)
    : QWidget(parent)
{
    const PanelMetrics &m = metrics();
    setFont(uiFont(m.fontPixelSize));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(m.padding, m.padding, m.padding, m.padding);
    m_layout->setSpacing(m.spacing);
    if (!title.isEmpty()) {
        m_heading = new SectionHeading(title, this);
        m_layout->addWidget(m_heading);
    }
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

const PanelMetrics &Panel::metrics()
{
    static const PanelMetrics m;
    return m;
}

void Panel::addWidget(QWidget *widget, int stretch)
{
    m_layout->addWidget(widget, stretch);
}

void Panel::addLayout(QLayout *layout, int stretch)
{
    m_layout->addLayout(layout, stretch);
}

void Panel::paintEvent(QPaintEvent *)
{
    const PanelMetrics &m = metrics();
    // Plain widgets inside (a QLabel a screen adds) draw their text from the
    // inherited palette: primary text, in the appearance in effect. The panel
    // is painted before its children, so they pick it up in the same pass.
    const QColor text = Palette::primaryText();
    if (palette().color(QPalette::WindowText) != text) {
        QPalette colors = palette();
        colors.setColor(QPalette::WindowText, text);
        colors.setColor(QPalette::Text, text);
        setPalette(colors);
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    Shapes::paintFace(painter, QRectF(rect()), m.cornerRadius, Palette::surface(),
                      Palette::border(), m.borderWidth);
}

LabeledRow::LabeledRow(const QString &label, const QString &value, QWidget *parent)
    : LabeledRow(label,
                 new PaletteLabel(value, roleColor(PaletteRole::primaryText),
                                  uiFont(style().valuePixelSize), TextWrap::wrap),
                 parent)
{
}

LabeledRow::LabeledRow(const QString &label, QWidget *value, QWidget *parent)
    : QWidget(parent)
    , m_value(value)
{
    const AlignedDetailStyle &s = style();
    m_label = new PaletteLabel(label, roleColor(PaletteRole::secondaryText),
                               uiFont(s.labelPixelSize), TextWrap::wrap, this);
    m_label->setFixedWidth(s.labelWidth);
    value->setParent(this);

    // A text value is lined up with the label on their first baselines: the
    // smaller label text moves down by the difference of the ascents.
    if (auto *text = qobject_cast<PaletteLabel *>(value)) {
        const int shift = text->fontMetrics().ascent() - m_label->fontMetrics().ascent();
        m_label->setContentsMargins(0, std::max(0, shift), 0, 0);
    }

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(s.spacing);
    row->addWidget(m_label, 0, Qt::AlignTop);
    row->addWidget(value, 1, Qt::AlignTop);
    setMinimumHeight(s.minimumHeight);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

const AlignedDetailStyle &LabeledRow::style()
{
    static const AlignedDetailStyle s;
    return s;
}

int LabeledRow::valueX() const
{
    return m_value->x();
}

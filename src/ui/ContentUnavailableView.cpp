#include "ui/ContentUnavailableView.h"

#include "ui/AppButton.h"
#include "ui/PaletteLabel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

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
        new PaletteLabel(title, roleColor(PaletteRole::primaryText),
                         uiFont(m.titlePixelSize, QFont::DemiBold), TextWrap::wrap, this);
    heading->setTextAlignment(Qt::AlignHCenter);
    heading->setMaximumWidth(m.maximumTextWidth);
    layout->addWidget(heading, 0, Qt::AlignHCenter);

    if (!description.isEmpty()) {
        auto *text = new PaletteLabel(description, roleColor(PaletteRole::secondaryText),
                                      uiFont(m.descriptionPixelSize), TextWrap::wrap, this);
        text->setTextAlignment(Qt::AlignHCenter);
        text->setMaximumWidth(m.maximumTextWidth);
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

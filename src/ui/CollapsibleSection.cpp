/*
 * Builds a header button over a content widget and folds the content with a fade. A click on the
 * header toggles the section, which updates the header's chevron and accessible value and
 * retargets an animation. Each animation step sets the content's opacity, and at either end sets
 * its visibility.
 */
#include "ui/CollapsibleSection.h"

#include "ui/Animation.h"
#include "ui/PaletteLabel.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QVBoxLayout>

CollapsibleHeader::CollapsibleHeader(const QString &title, bool expanded, QWidget *parent)
    : InteractiveSurface(CollapsibleSection::metrics().headerCornerRadius, false, parent)
    , m_expanded(expanded)
{
    const CollapsibleSectionMetrics &m = CollapsibleSection::metrics();
    setText(title);
    // The title is both the button's text and a painted label; the label ignores the mouse, so a
    // click anywhere on the header reaches the button.
    auto *titleLabel =
        new PaletteLabel(title, roleColor(PaletteRole::accent),
                         uiFont(m.titlePixelSize, QFont::Medium), TextWrap::singleLine, this);
    titleLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Starts with no symbol; setExpanded at the end of the constructor picks the chevron.
    m_chevron = new SymbolView(QString(), roleColor(PaletteRole::accent),
                               symbolExtent(m.chevronPixelSize), this);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(m.headerSpacing);
    row->addWidget(titleLabel, 0, Qt::AlignVCenter);
    // The expanding spacer pushes the chevron to the right edge while keeping at least minimumGap
    // from the title.
    row->addSpacerItem(
        new QSpacerItem(m.minimumGap, 0, QSizePolicy::MinimumExpanding, QSizePolicy::Minimum));
    row->addWidget(m_chevron, 0, Qt::AlignVCenter);
    setMinimumHeight(m.headerMinimumHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setExpanded(expanded);
}

void CollapsibleHeader::setExpanded(bool expanded)
{
    m_expanded = expanded;
    m_chevron->setSymbol(expanded ? QStringLiteral("chevron.up") : QStringLiteral("chevron.down"));
    // Announces the new state, so screen readers pick up the change between 已展开 and 已收起.
    QAccessibleValueChangeEvent event(this, accessibleValue());
    QAccessible::updateAccessibility(&event);
}

QString CollapsibleHeader::accessibleValue() const
{
    return m_expanded ? QStringLiteral("已展开") : QStringLiteral("已收起");
}

// The animation starts at the value for the initial state, 1 when open and 0 when shut, so nothing
// fades at construction; the content's visibility is set directly.
CollapsibleSection::CollapsibleSection(const QString &title, bool expanded, QWidget *content,
                                       QWidget *parent)
    : QWidget(parent)
    , m_content(content)
    , m_fade(new Animation(this, MotionCurve::selection(), expanded ? 1.0 : 0.0))
{
    const CollapsibleSectionMetrics &m = metrics();
    m_header = new CollapsibleHeader(title, expanded, this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(m.spacing);
    column->addWidget(m_header);
    content->setParent(this);
    column->addWidget(content);
    content->setVisible(expanded);

    m_fade->setOnStep([this] { stepFade(); });
    connect(m_header, &QAbstractButton::clicked, this, &CollapsibleSection::toggle);
}

const CollapsibleSectionMetrics &CollapsibleSection::metrics()
{
    // Built once on first use and shared by every section and header.
    static const CollapsibleSectionMetrics m;
    return m;
}

void CollapsibleSection::setExpanded(bool expanded)
{
    // Setting the current state again neither restarts the fade nor emits expandedChanged.
    if (expanded == isExpanded())
        return;
    m_header->setExpanded(expanded);
    // Opening shows the content before the fade so the fade-in is visible; closing leaves it shown
    // until stepFade reaches 0.
    if (expanded)
        m_content->setVisible(true);
    m_fade->setTarget(expanded ? 1.0 : 0.0);
    // Emitted when the fade starts, not when it ends.
    emit expandedChanged(expanded);
}

void CollapsibleSection::stepFade()
{
    const qreal opacity = m_fade->value();
    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(m_content->graphicsEffect());
    // Between the ends the content draws through an opacity effect, made on the first partial step
    // and reused afterwards.
    if (opacity > 0.0 && opacity < 1.0) {
        if (!effect) {
            effect = new QGraphicsOpacityEffect(m_content);
            m_content->setGraphicsEffect(effect);
        }
        effect->setOpacity(opacity);
        return;
    }
    // At rest the effect is removed so the content paints without it; Qt deletes the effect it
    // replaces.
    if (effect)
        m_content->setGraphicsEffect(nullptr);
    // Folded away once fully faded out.
    m_content->setVisible(opacity >= 1.0);
}

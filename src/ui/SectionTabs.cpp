#include "ui/SectionTabs.h"

#include "ui/TextMeasures.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>

namespace {
// The row is one element (a tab list) that contains the tabs.
QAccessibleInterface *sectionTabsFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String("SectionTabs") && object && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::PageTabList);
    return nullptr;
}
} // namespace

SectionTab::SectionTab(const QString &title, QWidget *parent)
    : SelectableRow(parent)
{
    setText(title);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QFont SectionTab::titleFont(bool selected) const
{
    QFont f = font();
    f.setPixelSize(SectionTabs::metrics().titlePixelSize);
    f.setWeight(selected ? QFont::DemiBold : QFont::Medium);
    return f;
}

QSize SectionTab::sizeHint() const
{
    const SectionTabsMetrics &m = SectionTabs::metrics();
    const QFont font = titleFont(true);
    return {TextMeasures::horizontalAdvance(font, text()) + 2 * m.minimumHorizontalPadding,
            QFontMetrics(font).height() + 2 * m.verticalPadding};
}

void SectionTab::paintLabel(QPainter &painter)
{
    painter.setPen(foregroundColor());
    painter.setFont(titleFont(isSelected()));
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
}

SectionTabs::SectionTabs(QWidget *parent)
    : QWidget(parent)
    , m_layout(new QHBoxLayout(this))
{
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(sectionTabsFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);

    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(metrics().spacing);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

SectionTabs::SectionTabs(const QStringList &titles, int selected, QWidget *parent)
    : SectionTabs(parent)
{
    setOptions(titles);
    setCurrentIndex(selected);
}

const SectionTabsMetrics &SectionTabs::metrics()
{
    static const SectionTabsMetrics m;
    return m;
}

void SectionTabs::setOptions(const QStringList &titles)
{
    qDeleteAll(m_tabs);
    m_tabs.clear();
    for (int i = 0; i < titles.size(); ++i) {
        auto *tab = new SectionTab(titles.at(i), this);
        m_layout->addWidget(tab, 1);
        connect(tab, &QAbstractButton::clicked, this, [this, i] { tabClicked(i); });
        m_tabs.append(tab);
    }
    if (m_current >= m_tabs.size())
        m_current = -1;
    setCurrentIndex(m_current);
}

QStringList SectionTabs::options() const
{
    QStringList titles;
    for (const SectionTab *tab : m_tabs)
        titles.append(tab->text());
    return titles;
}

void SectionTabs::setCurrentIndex(int index)
{
    m_current = (index >= 0 && index < m_tabs.size()) ? index : -1;
    for (int i = 0; i < m_tabs.size(); ++i)
        m_tabs.at(i)->setSelected(i == m_current);
}

void SectionTabs::tabClicked(int index)
{
    if (index == m_current)
        return;
    // The keyboard on another tab of the row follows a click to the tab
    // chosen, without a ring: the tab left keeps none.
    auto *focused = qobject_cast<SectionTab *>(focusWidget());
    if (focused && focused->hasFocus() && m_tabs.contains(focused) && focused != m_tabs.at(index))
        m_tabs.at(index)->setFocus(Qt::MouseFocusReason);
    QWidget *focusedBefore = QApplication::focusWidget();
    const QPointer<QWidget> before = focusedBefore;
    const QPointer<SectionTabs> self(this);
    setCurrentIndex(index);
    emit currentIndexChanged(index);
    if (!self)
        return;
    // The content the choice replaced took the keyboard's control with it:
    // the keyboard goes to the tab clicked, without a ring, rather than to
    // wherever Qt or the page would hand it on (a button of the new content
    // that a Return would press).
    if (!focusedBefore || index >= m_tabs.size() || !isVisible())
        return;
    const bool lost = !before || !before->isVisible() || !before->isEnabled();
    if (lost && QApplication::focusWidget() != m_tabs.at(index))
        m_tabs.at(index)->setFocus(Qt::MouseFocusReason);
}

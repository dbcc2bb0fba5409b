#include "ui/ReadingOrder.h"

#include "ui/FormField.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QSet>
#include <QStackedWidget>
#include <QTextEdit>
#include <QWidget>

#include <algorithm>

namespace {

bool takesTab(const QWidget *widget)
{
    return (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !widget->focusProxy() &&
           widget->isEnabled();
}

class Walk {
public:
    explicit Walk(QWidget *root)
        : m_root(root)
    {
    }

    QList<QWidget *> run()
    {
        children(m_root);
        return m_stops;
    }

private:
    bool shown(const QWidget *widget) const
    {
        return widget->isVisibleTo(m_root) || widget == m_root;
    }

    void widget(QWidget *widget)
    {
        if (!widget || m_seen.contains(widget) || !shown(widget) || widget->isWindow())
            return;
        m_seen.insert(widget);
        if (takesTab(widget))
            m_stops.append(widget);
        children(widget);
    }

    void children(QWidget *parent)
    {
        if (auto *scroll = qobject_cast<QScrollArea *>(parent)) {
            widget(scroll->widget());
            return;
        }
        if (auto *stack = qobject_cast<QStackedWidget *>(parent)) {
            widget(stack->currentWidget());
            return;
        }
        if (QLayout *layout = parent->layout())
            items(layout);
        // Children placed by hand, outside every layout: top to bottom, then
        // left to right.
        QList<QWidget *> loose;
        for (QObject *object : parent->children()) {
            auto *child = qobject_cast<QWidget *>(object);
            if (child && !m_seen.contains(child) && !child->isWindow())
                loose.append(child);
        }
        std::stable_sort(loose.begin(), loose.end(), [](QWidget *a, QWidget *b) {
            if (a->y() != b->y())
                return a->y() < b->y();
            return a->x() < b->x();
        });
        for (QWidget *child : loose)
            widget(child);
    }

    void items(QLayout *layout)
    {
        QList<QLayoutItem *> ordered;
        for (int i = 0; i < layout->count(); ++i)
            ordered.append(layout->itemAt(i));
        if (auto *grid = qobject_cast<QGridLayout *>(layout)) {
            auto cell = [grid](QLayoutItem *item) {
                int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
                grid->getItemPosition(grid->indexOf(item), &row, &column, &rowSpan, &columnSpan);
                return std::pair(row, column);
            };
            std::stable_sort(ordered.begin(), ordered.end(),
                             [&](QLayoutItem *a, QLayoutItem *b) { return cell(a) < cell(b); });
        } else if (auto *box = qobject_cast<QBoxLayout *>(layout)) {
            if (box->direction() == QBoxLayout::RightToLeft ||
                box->direction() == QBoxLayout::BottomToTop)
                std::reverse(ordered.begin(), ordered.end());
        }
        for (QLayoutItem *item : ordered) {
            if (QWidget *child = item->widget())
                widget(child);
            else if (QLayout *inner = item->layout())
                items(inner);
        }
    }

    QWidget *m_root;
    QList<QWidget *> m_stops;
    QSet<QWidget *> m_seen;
};

bool isInput(const QWidget *widget)
{
    if (auto *line = qobject_cast<const QLineEdit *>(widget))
        return !line->isReadOnly();
    if (auto *text = qobject_cast<const QTextEdit *>(widget))
        return !text->isReadOnly();
    if (auto *plain = qobject_cast<const QPlainTextEdit *>(widget))
        return !plain->isReadOnly();
    if (auto *combo = qobject_cast<const QComboBox *>(widget))
        return combo->isEditable();
    return qobject_cast<const QAbstractSpinBox *>(widget) != nullptr;
}

} // namespace

QList<QWidget *> tabStopsInReadingOrder(QWidget *root)
{
    if (!root)
        return {};
    return Walk(root).run();
}

void applyReadingTabOrder(QWidget *root)
{
    const QList<QWidget *> stops = tabStopsInReadingOrder(root);
    for (qsizetype i = 1; i < stops.size(); ++i)
        QWidget::setTabOrder(stops[i - 1], stops[i]);
}

QWidget *firstField(QWidget *root)
{
    const auto inFieldBlock = [root](const QWidget *widget) {
        for (const QWidget *w = widget->parentWidget(); w && w != root; w = w->parentWidget()) {
            if (qobject_cast<const FormField *>(w))
                return true;
        }
        return false;
    };
    const QList<QWidget *> stops = tabStopsInReadingOrder(root);
    const auto found = std::find_if(stops.begin(), stops.end(), [&](QWidget *widget) {
        return isInput(widget) || inFieldBlock(widget);
    });
    return found == stops.end() ? nullptr : *found;
}

QWidget *firstInputField(QWidget *root)
{
    const QList<QWidget *> stops = tabStopsInReadingOrder(root);
    const auto found = std::find_if(stops.begin(), stops.end(), isInput);
    return found == stops.end() ? nullptr : *found;
}

namespace {
constexpr char focusRegionProperty[] = "vestranoFocusRegion";
} // namespace

void markFocusRegion(QWidget *area)
{
    area->setProperty(focusRegionProperty, true);
}

QWidget *focusRegionOf(QWidget *widget)
{
    for (QWidget *w = widget; w; w = w->parentWidget()) {
        if (w->isWindow() || w->property(focusRegionProperty).toBool())
            return w;
    }
    return nullptr;
}

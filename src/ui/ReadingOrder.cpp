#include "ui/ReadingOrder.h"

#include "ui/FormField.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QKeyEvent>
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
    // A scroll area around content is no stop: it shows no ring and has no
    // name; the controls inside it are the stops, and it scrolls to them.
    return (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !widget->focusProxy() &&
           !qobject_cast<const QScrollArea *>(widget);
}

// The one control that `wrapper` hands its focus to and holds (a text
// field in its frame), when nothing else inside it takes Tab; else null.
QWidget *wrappedControl(const QWidget *wrapper)
{
    QWidget *inner = wrapper->focusProxy();
    while (inner && inner->focusProxy())
        inner = inner->focusProxy();
    if (!inner || !wrapper->isAncestorOf(inner) || !takesTab(inner))
        return nullptr;
    const QList<QWidget *> descendants = wrapper->findChildren<QWidget *>();
    const bool alone = std::none_of(descendants.cbegin(), descendants.cend(), [&](QWidget *w) {
        return w != inner && !inner->isAncestorOf(w) && takesTab(w);
    });
    return alone ? inner : nullptr;
}

class Walk {
public:
    // For chaining: disabled and hidden controls count as stops as well,
    // and a wrapper stands for the control it holds (see
    // applyReadingTabOrder).
    Walk(QWidget *root, bool chaining)
        : m_root(root)
        , m_disabledToo(chaining)
        , m_hiddenToo(chaining)
        , m_wrappers(chaining)
    {
    }
    // The controls that show, disabled ones too, each as Tab reaches it.
    [[nodiscard]] static Walk shownControls(QWidget *root)
    {
        Walk walk(root, false);
        walk.m_disabledToo = true;
        return walk;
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
        if (!widget || m_seen.contains(widget) || (!m_hiddenToo && !shown(widget)) ||
            widget->isWindow())
            return;
        m_seen.insert(widget);
        if (m_wrappers) {
            if (QWidget *inner = wrappedControl(widget)) {
                if (m_disabledToo || inner->isEnabled())
                    m_stops.append(widget);
                return;
            }
        }
        if (takesTab(widget) && (m_disabledToo || widget->isEnabled()))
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
    bool m_disabledToo;
    bool m_hiddenToo;
    bool m_wrappers;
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
    return Walk(root, false).run();
}

QList<QWidget *> shownControlsInReadingOrder(QWidget *root)
{
    if (!root)
        return {};
    return Walk::shownControls(root).run();
}

QWidget *adjacentTabStop(QWidget *root, QWidget *from, bool next)
{
    if (!root || !from || !root->isAncestorOf(from))
        return nullptr;
    const QList<QWidget *> stops = tabStopsInReadingOrder(root);
    if (stops.isEmpty())
        return nullptr;
    if (const qsizetype at = stops.indexOf(from); at >= 0)
        return stops.at((at + (next ? 1 : stops.size() - 1)) % stops.size());
    // Passed over by Tab itself, it still has its place among every control
    // (disabled and hidden ones too, a wrapper standing for its field).
    const QList<QWidget *> all = Walk(root, true).run();
    const auto place = [&all](const QWidget *widget) -> qsizetype {
        for (qsizetype i = 0; i < all.size(); ++i) {
            if (all.at(i) == widget || all.at(i)->isAncestorOf(widget))
                return i;
        }
        return -1;
    };
    const qsizetype here = place(from);
    if (here < 0)
        return nullptr;
    QWidget *found = nullptr;
    qsizetype foundPlace = -1;
    for (QWidget *stop : stops) {
        const qsizetype at = place(stop);
        if (next && at > here && (!found || at < foundPlace)) {
            found = stop;
            foundPlace = at;
        } else if (!next && at >= 0 && at < here && (!found || at > foundPlace)) {
            found = stop;
            foundPlace = at;
        }
    }
    if (found)
        return found;
    return next ? stops.first() : stops.last();
}

void scrollIntoView(QWidget *target, const QWidget *root)
{
    if (!target)
        return;
    for (QWidget *w = target->parentWidget(); w && w != root; w = w->parentWidget()) {
        if (auto *area = qobject_cast<QScrollArea *>(w);
            area && area->widget() && area->widget()->isAncestorOf(target))
            area->ensureWidgetVisible(target);
    }
}

bool isTabKeyPress(const QEvent *event, bool *next)
{
    if (!event || event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<const QKeyEvent *>(event);
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    const bool back = key->key() == Qt::Key_Backtab ||
                      (key->key() == Qt::Key_Tab && (key->modifiers() & Qt::ShiftModifier));
    if (!back && key->key() != Qt::Key_Tab)
        return false;
    if (next)
        *next = !back;
    return true;
}

void applyReadingTabOrder(QWidget *root)
{
    // Disabled and hidden controls take their places in the chain too, which
    // Tab passes over meanwhile: one enabled or shown later (a button that
    // waits for a note, a preview that shows once its file is read) is then
    // reached where it stands, not where it was made.
    // A wrapper that hands its focus to the field inside it moves with its
    // field: left behind, it would still hand Tab on to that field from
    // wherever it was made (after the page's last control, say). It takes
    // its field's focus policy for that, as the chain moves only controls
    // that take the focus.
    if (!root)
        return;
    const QList<QWidget *> stops = Walk(root, true).run();
    for (QWidget *stop : stops) {
        if (stop->focusPolicy() == Qt::NoFocus)
            if (QWidget *inner = wrappedControl(stop))
                stop->setFocusPolicy(inner->focusPolicy());
    }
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

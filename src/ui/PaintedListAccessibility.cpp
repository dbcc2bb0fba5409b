/*
 * Gives assistive technology a view of lists and widgets that paint their rows and parts instead
 * of using child widgets. A factory, installed once by the first PaintedRowParts or
 * PaintedWidgetParts built, makes a list interface for item views that provide row parts and a
 * widget interface for widgets that provide their own parts. Row and part interfaces hold only an
 * owner, a row and a part number and ask the owner for current data on each call; they are
 * registered with the accessibility cache and kept per key in RegisteredChildren. The list forgets
 * its rows whenever the model's rows change, and tellPaintedFocus reports keyboard moves among
 * rows and parts.
 */
#include "ui/PaintedListAccessibility.h"

#include "ui/PaintedButton.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <memory>
#include <optional>
#include <utility>

namespace {

PaintedRowParts *partsOf(QAbstractItemView *view)
{
    // Null for a null view and for a view that does not also derive from PaintedRowParts.
    return dynamic_cast<PaintedRowParts *>(view);
}

QModelIndex rowIndex(QAbstractItemView *view, int row)
{
    // Column 0 under the view's root; invalid for a missing view or model, a negative row or a row
    // past the model's end.
    if (!view || !view->model() || row < 0)
        return {};
    const QModelIndex index = view->model()->index(row, 0, view->rootIndex());
    return index.isValid() ? index : QModelIndex();
}

QWindow *windowOf(const QAbstractItemView *view)
{
    return view && view->window() ? view->window()->windowHandle() : nullptr;
}

// Part and row rects are in viewport coordinates; accessibility wants screen ones. An empty rect
// gives a null one.
QRect globalRect(const QAbstractItemView *view, const QRect &inViewport)
{
    if (!view || inViewport.isEmpty())
        return {};
    return QRect(view->viewport()->mapToGlobal(inViewport.topLeft()), inViewport.size());
}

// Interfaces the list made and registered; deleting one through the
// accessibility cache ends it.
class RegisteredChildren {
public:
    ~RegisteredChildren() { clear(); }

    // Returns the interface registered for key while the cache still has it; when there is none,
    // or it was deleted through the cache, a new one is made, registered, and its id replaces the
    // old one under key. Row 3 asked for twice gives the same interface; after clear it gets a new
    // one.
    template <typename Make> QAccessibleInterface *get(int key, Make make)
    {
        if (const auto found = m_ids.constFind(key); found != m_ids.cend()) {
            if (QAccessibleInterface *iface = QAccessible::accessibleInterface(*found))
                return iface;
        }
        QAccessibleInterface *made = make();
        m_ids.insert(key, QAccessible::registerAccessibleInterface(made));
        return made;
    }

    // Linear search through the ids; -1 for null and for an interface not made here.
    [[nodiscard]] int keyOf(const QAccessibleInterface *iface) const
    {
        for (auto it = m_ids.cbegin(); it != m_ids.cend(); ++it) {
            if (iface && QAccessible::accessibleInterface(*it) == iface)
                return it.key();
        }
        return -1;
    }

    void clear()
    {
        // Swapped out first, so the map is already empty while the cache deletes each interface.
        const QHash<int, QAccessible::Id> ids = std::exchange(m_ids, {});
        for (const QAccessible::Id id : ids)
            QAccessible::deleteAccessibleInterface(id);
    }

private:
    // Ids rather than pointers: once the cache deletes an interface, its id just finds nothing.
    QHash<int, QAccessible::Id> m_ids;
};

PaintedWidgetParts *widgetPartsOf(QObject *object)
{
    return dynamic_cast<PaintedWidgetParts *>(object);
}

// Rows and parts are out of use with the widget that paints them (a list in
// a busy part of its screen), whatever their own state says.
bool ownerEnabled(const QWidget *owner)
{
    // A null owner counts as disabled.
    return owner && owner->isEnabled();
}

// The part of a widget that answers first: its own description, else its
// value (values other than numbers do not reach screen readers).
QString partDescription(const PaintedRowPart &part)
{
    return part.description.isEmpty() ? part.value : part.description;
}

// One part of a row of an item view (row 0 and up) or of a widget that
// paints parts (row -1): asked for afresh from its owner each time, so that
// a toggled check box reports its new name and state at once.
class PaintedPartAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    PaintedPartAccessible(QWidget *owner, int row, int part)
        : m_owner(owner)
        , m_row(row)
        , m_part(part)
    {
    }

    [[nodiscard]] QAbstractItemView *view() const
    {
        // Null for a widget's parts (row -1) and once the owner is gone.
        return m_row >= 0 ? qobject_cast<QAbstractItemView *>(m_owner.data()) : nullptr;
    }

    [[nodiscard]] std::optional<PaintedRowPart> part() const
    {
        // Asked from the owner on every call; nullopt when the owner is gone or provides no parts,
        // when the row has left the model, or when the part number is past the list, as after a
        // row loses a part.
        QList<PaintedRowPart> all;
        if (m_row < 0) {
            PaintedWidgetParts *parts = widgetPartsOf(m_owner.data());
            if (!parts)
                return std::nullopt;
            all = parts->accessibleParts();
        } else {
            PaintedRowParts *parts = partsOf(view());
            const QModelIndex index = rowIndex(view(), m_row);
            if (!parts || !index.isValid())
                return std::nullopt;
            all = parts->accessibleParts(index);
        }
        if (m_part >= all.size())
            return std::nullopt;
        return all.at(m_part);
    }

    bool isValid() const override { return part().has_value(); }
    // No QObject of its own: the part exists only as painting.
    QObject *object() const override { return nullptr; }
    QWindow *window() const override
    {
        return m_owner && m_owner->window() ? m_owner->window()->windowHandle() : nullptr;
    }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override
    {
        // For a row part the parent is the row interface the list hands out for m_row; for a
        // widget part it is the widget's own interface.
        QAccessibleInterface *owner =
            m_owner ? QAccessible::queryAccessibleInterface(m_owner.data()) : nullptr;
        return owner && m_row >= 0 ? owner->child(m_row) : owner;
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }

    QString text(QAccessible::Text kind) const override
    {
        const std::optional<PaintedRowPart> p = part();
        if (!p)
            return {};
        if (kind == QAccessible::Name)
            return p->name;
        if (kind == QAccessible::Description)
            return partDescription(*p);
        if (kind == QAccessible::Value)
            return p->value;
        return {};
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override
    {
        const std::optional<PaintedRowPart> p = part();
        if (!p || !m_owner || p->rect.isEmpty())
            return {};
        if (m_row >= 0)
            return globalRect(view(), p->rect);
        return QRect(m_owner->mapToGlobal(p->rect.topLeft()), p->rect.size());
    }
    QAccessible::Role role() const override
    {
        const std::optional<PaintedRowPart> p = part();
        return p ? p->role : QAccessible::NoRole;
    }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        const std::optional<PaintedRowPart> p = part();
        if (!p) {
            state.invalid = true;
            return state;
        }
        state.checkable = p->checkable;
        // Checked only when checkable, so a checked flag on a plain part is not told.
        state.checked = p->checkable && p->checked;
        state.selected = p->selected;
        state.disabled = !isEnabled(*p);
        // A disabled part is never focusable, and so never focused.
        state.focusable = p->focusable && p->enabled;
        state.focused = state.focusable && p->focused;
        // Static text is told as read-only.
        state.readOnly = p->role == QAccessible::StaticText;
        return state;
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface *>(this);
        return nullptr;
    }

    QStringList actionNames() const override
    {
        const std::optional<PaintedRowPart> p = part();
        if (!p || !p->press || !isEnabled(*p))
            return {};
        // A checkable part offers toggle and press; doAction treats both the same.
        return p->checkable ? QStringList{toggleAction(), pressAction()}
                            : QStringList{pressAction()};
    }
    void doAction(const QString &name) override
    {
        const std::optional<PaintedRowPart> p = part();
        // Enablement is checked again when the action runs, since the parts may have changed after
        // actionNames.
        if (p && p->press && isEnabled(*p) && (name == pressAction() || name == toggleAction()))
            p->press();
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    [[nodiscard]] bool isEnabled(const PaintedRowPart &p) const
    {
        return p.enabled && ownerEnabled(m_owner);
    }

    QPointer<QWidget> m_owner;
    int m_row;
    int m_part;
};

// One painted row: a list item named by the model, holding its parts.
class PaintedRowAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    PaintedRowAccessible(QAbstractItemView *view, int row)
        : m_view(view)
        , m_row(row)
    {
    }

    [[nodiscard]] QModelIndex index() const { return rowIndex(m_view, m_row); }
    [[nodiscard]] PaintedRowState rowState() const
    {
        PaintedRowParts *provider = partsOf(m_view);
        const QModelIndex at = index();
        // A default PaintedRowState when the view is gone, provides no parts, or the row has left
        // the model.
        return provider && at.isValid() ? provider->accessibleRowState(at) : PaintedRowState();
    }
    [[nodiscard]] QList<PaintedRowPart> parts() const
    {
        PaintedRowParts *provider = partsOf(m_view);
        const QModelIndex at = index();
        return provider && at.isValid() ? provider->accessibleParts(at) : QList<PaintedRowPart>();
    }

    bool isValid() const override { return index().isValid(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return windowOf(m_view); }
    QAccessibleInterface *parent() const override
    {
        return m_view ? QAccessible::queryAccessibleInterface(m_view) : nullptr;
    }
    int childCount() const override { return int(parts().size()); }
    QAccessibleInterface *child(int i) const override
    {
        if (i < 0 || i >= childCount())
            return nullptr;
        QPointer<QAbstractItemView> view = m_view;
        const int row = m_row;
        // The maker captures a guarded view and the row, so the part needs nothing from this row
        // interface once made.
        return m_children.get(
            i, [view, row, i] { return new PaintedPartAccessible(view.data(), row, i); });
    }
    // The part the keyboard is on, -1 for none.
    [[nodiscard]] int focusedPart() const
    {
        // Only the current row of a focused view can have a focused part; that part is the first
        // one that is focusable and reports focus.
        if (!m_view || !m_view->hasFocus() || m_view->currentIndex() != index())
            return -1;
        const QList<PaintedRowPart> all = parts();
        for (int i = 0; i < all.size(); ++i)
            if (all.at(i).focusable && all.at(i).focused)
                return i;
        return -1;
    }
    QAccessibleInterface *focusChild() const override
    {
        const int part = focusedPart();
        return part >= 0 ? child(part) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *iface) const override
    {
        return m_children.keyOf(iface);
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        const QList<PaintedRowPart> all = parts();
        for (int i = 0; i < all.size(); ++i) {
            // x and y are global, so each part rect is mapped from the viewport before the test.
            if (globalRect(m_view, all.at(i).rect).contains(x, y))
                return child(i);
        }
        return nullptr;
    }

    QString text(QAccessible::Text kind) const override
    {
        const QModelIndex at = index();
        if (!at.isValid())
            return {};
        if (kind == QAccessible::Name) {
            const QString name = at.data(Qt::AccessibleTextRole).toString();
            // Falls back to the display text when no accessible text is set.
            return name.isEmpty() ? at.data(Qt::DisplayRole).toString() : name;
        }
        if (kind == QAccessible::Description) {
            const QString description = at.data(Qt::AccessibleDescriptionRole).toString();
            // Falls back to the row's value when no accessible description is set.
            return description.isEmpty() ? rowState().value : description;
        }
        if (kind == QAccessible::Value)
            return rowState().value;
        return {};
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override
    {
        const QModelIndex at = index();
        return at.isValid() ? globalRect(m_view, m_view->visualRect(at)) : QRect();
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        const QModelIndex at = index();
        if (!at.isValid()) {
            state.invalid = true;
            return state;
        }
        const PaintedRowState row = rowState();
        state.checkable = row.checkable;
        state.checked = row.checkable && row.checked;
        state.selected = row.selected;
        state.disabled = !row.enabled || !ownerEnabled(m_view);
        state.focusable = row.focusable && m_view->focusPolicy() != Qt::NoFocus;
        // The row is told focused only while none of its parts holds the keyboard, so one element
        // is focused at a time.
        state.focused = state.focusable && m_view->hasFocus() && m_view->currentIndex() == at &&
                        focusedPart() < 0;
        // The provider's row selection overrides row.selected and also marks the row selectable.
        if (PaintedRowParts *provider = partsOf(m_view);
            provider && provider->isAccessibleRowSelected(at)) {
            state.selectable = true;
            state.selected = true;
        }
        const QRect shown = m_view->visualRect(at);
        // Offscreen when the row's rect lies wholly outside the visible viewport, as for a row
        // scrolled away.
        state.offscreen = !m_view->viewport()->rect().intersects(shown);
        return state;
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface *>(this);
        return nullptr;
    }
    QStringList actionNames() const override
    {
        const PaintedRowState row = rowState();
        if (!row.enabled || !row.pressable || !ownerEnabled(m_view))
            return {};
        return row.checkable ? QStringList{toggleAction(), pressAction()}
                             : QStringList{pressAction()};
    }
    void doAction(const QString &name) override
    {
        PaintedRowParts *provider = partsOf(m_view);
        const QModelIndex at = index();
        const PaintedRowState row = rowState();
        // Both names activate the row, and only while the row is enabled and pressable and the
        // view is enabled.
        if ((name == pressAction() || name == toggleAction()) && provider && at.isValid() &&
            row.enabled && row.pressable && ownerEnabled(m_view))
            provider->activateAccessibleRow(at);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    QPointer<QAbstractItemView> m_view;
    int m_row;
    // Mutable because child is const yet makes and registers interfaces on demand.
    mutable RegisteredChildren m_children;
};

// Forgets the rows' interfaces whenever the rows change, so that none
// speaks of a row that now holds another item.
class RowsWatcher : public QObject {
public:
    RowsWatcher(QAbstractItemView *view, RegisteredChildren *rows)
        : m_view(view)
        , m_rows(rows)
    {
    }

    // Follows the view's model, which the view may replace.
    void follow()
    {
        QAbstractItemModel *model = m_view ? m_view->model() : nullptr;
        // With the model unchanged nothing happens, so calling this on every query costs one
        // comparison.
        if (model == m_model)
            return;
        if (m_model)
            disconnect(m_model, nullptr, this, nullptr);
        // The old model's rows are forgotten also when there is no new model.
        m_rows->clear();
        m_model = model;
        if (!model)
            return;
        const auto forget = [this] {
            m_rows->clear();
        };
        // Only changes of which item sits at a row clear the cache; data changes keep the
        // interfaces, which read the model afresh.
        connect(model, &QAbstractItemModel::modelReset, this, forget);
        connect(model, &QAbstractItemModel::rowsInserted, this, forget);
        connect(model, &QAbstractItemModel::rowsRemoved, this, forget);
        connect(model, &QAbstractItemModel::rowsMoved, this, forget);
        connect(model, &QAbstractItemModel::layoutChanged, this, forget);
    }

private:
    QPointer<QAbstractItemView> m_view;
    QPointer<QAbstractItemModel> m_model;
    // Points into the list interface's own map; that interface owns this watcher.
    RegisteredChildren *m_rows;
};

// The painted list: its children are its rows, in model order.
class PaintedListAccessible : public QAccessibleWidget {
public:
    explicit PaintedListAccessible(QAbstractItemView *view)
        : QAccessibleWidget(view, QAccessible::List)
        , m_watcher(std::make_unique<RowsWatcher>(view, &m_rows))
    {
    }

    [[nodiscard]] QAbstractItemView *view() const
    {
        return static_cast<QAbstractItemView *>(widget());
    }

    int childCount() const override
    {
        // Following on each count means a replaced model clears the old rows before any row is
        // handed out.
        m_watcher->follow();
        QAbstractItemModel *model = view()->model();
        return model ? model->rowCount(view()->rootIndex()) : 0;
    }
    QAccessibleInterface *child(int i) const override
    {
        // childCount also follows the model, so stale rows are cleared before the lookup.
        if (i < 0 || i >= childCount())
            return nullptr;
        QPointer<QAbstractItemView> list = view();
        return m_rows.get(i, [list, i] { return new PaintedRowAccessible(list.data(), i); });
    }
    int indexOfChild(const QAccessibleInterface *iface) const override
    {
        m_watcher->follow();
        return m_rows.keyOf(iface);
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        // x and y are global; indexAt wants viewport coordinates.
        const QPoint local = view()->viewport()->mapFromGlobal(QPoint(x, y));
        const QModelIndex at = view()->indexAt(local);
        return at.isValid() ? child(at.row()) : nullptr;
    }
    // Focus is told on the row or part the keyboard is on, not on the list
    // as well: a screen reader reads the first focused element it meets.
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        // Cleared only when a row or part is the focus child, which then carries the focus alone.
        if (state.focused && focusChild())
            state.focused = false;
        return state;
    }
    QAccessibleInterface *focusChild() const override
    {
        const QModelIndex current = view()->currentIndex();
        if (!view()->hasFocus() || !current.isValid())
            return nullptr;
        QAccessibleInterface *row = child(current.row());
        QAccessibleInterface *part = row ? row->focusChild() : nullptr;
        // The row's focused part if it has one, else the row itself.
        return part ? part : row;
    }

private:
    mutable RegisteredChildren m_rows;
    // Declared after m_rows, so it is built after the map it points into and destroyed before it.
    std::unique_ptr<RowsWatcher> m_watcher;
};

// A widget that paints parts of itself: its child widgets that mean
// something (not a surface's own overlay), then its parts. A PaintedButton
// keeps what it tells as a button.
class PaintedWidgetAccessible : public QAccessibleWidget {
public:
    explicit PaintedWidgetAccessible(QWidget *widget)
        : QAccessibleWidget(widget, QAccessible::Client)
    {
    }

    [[nodiscard]] PaintedButton *button() const { return qobject_cast<PaintedButton *>(widget()); }
    [[nodiscard]] QList<PaintedRowPart> parts() const
    {
        PaintedWidgetParts *provider = widgetPartsOf(widget());
        return provider ? provider->accessibleParts() : QList<PaintedRowPart>();
    }
    [[nodiscard]] QList<QAccessibleInterface *> widgetChildren() const
    {
        QList<QAccessibleInterface *> shown;
        // Children whose role is Client, such as a surface's overlay, are skipped and take no
        // index.
        for (int i = 0; i < QAccessibleWidget::childCount(); ++i)
            if (QAccessibleInterface *child = QAccessibleWidget::child(i))
                if (child->role() != QAccessible::Client)
                    shown.append(child);
        return shown;
    }

    QAccessible::Role role() const override
    {
        if (PaintedButton *b = button())
            return b->accessibleRole();
        PaintedWidgetParts *provider = widgetPartsOf(widget());
        return provider ? provider->paintedWidgetRole() : QAccessible::Client;
    }
    QString text(QAccessible::Text kind) const override
    {
        PaintedButton *b = button();
        if (kind == QAccessible::Name && b && b->accessibleName().isEmpty())
            return b->text();
        if (kind == QAccessible::Value)
            return b ? b->accessibleValue() : QString();
        return QAccessibleWidget::text(kind);
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.focusable = widget()->focusPolicy() != Qt::NoFocus;
        if (PaintedButton *b = button()) {
            state.pressed = b->isPressed();
            if (b->isSelected()) {
                state.selectable = true;
                state.selected = true;
            }
            if (b->isCheckable()) {
                state.checkable = true;
                state.checked = b->isChecked();
            }
        }
        return state;
    }

    // Indices run through the widget children first and the parts after them: with 2 widget
    // children and 3 parts, index 3 is part 1 and index 5 is null.
    int childCount() const override { return int(widgetChildren().size() + parts().size()); }
    QAccessibleInterface *child(int index) const override
    {
        const QList<QAccessibleInterface *> widgets = widgetChildren();
        if (index < 0)
            return nullptr;
        if (index < widgets.size())
            return widgets.at(index);
        const int part = index - int(widgets.size());
        if (part >= int(parts().size()))
            return nullptr;
        QPointer<QWidget> owner = widget();
        return m_parts.get(part,
                           [owner, part] { return new PaintedPartAccessible(owner, -1, part); });
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        const QList<QAccessibleInterface *> widgets = widgetChildren();
        const int part = m_parts.keyOf(child);
        if (part >= 0)
            return int(widgets.size()) + part;
        // -1 when child is neither a part made here nor one of the listed widget children.
        return int(widgets.indexOf(const_cast<QAccessibleInterface *>(child)));
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        const QPoint global(x, y);
        // Widget children are tried before parts, so a child widget over a painted part wins.
        for (QAccessibleInterface *child : widgetChildren())
            if (child->rect().contains(global))
                return child;
        PaintedWidgetParts *provider = widgetPartsOf(widget());
        // Parts are looked up in the widget's own coordinates.
        const int part =
            provider ? provider->accessiblePartAt(widget()->mapFromGlobal(global)) : -1;
        return part >= 0 ? child(int(widgetChildren().size()) + part) : nullptr;
    }

    QStringList actionNames() const override
    {
        PaintedButton *b = button();
        return b && b->isEnabled() ? QStringList{pressAction()} : QStringList();
    }
    void doAction(const QString &name) override
    {
        PaintedButton *b = button();
        if (b && name == pressAction() && b->isEnabled())
            b->click();
    }

private:
    mutable RegisteredChildren m_parts;
};

QAccessibleInterface *paintedListFactory(const QString &, QObject *object)
{
    auto *view = qobject_cast<QAbstractItemView *>(object);
    // Tried first, so a view that provides both kinds of parts gets the list interface.
    if (view && partsOf(view))
        return new PaintedListAccessible(view);
    auto *widget = qobject_cast<QWidget *>(object);
    if (widget && widgetPartsOf(widget))
        return new PaintedWidgetAccessible(widget);
    // Null leaves the object to other factories or Qt's own interfaces.
    return nullptr;
}

} // namespace

PaintedRowParts::PaintedRowParts()
{
    // Every provider installs the factory; only the first call has any effect.
    installPaintedListAccessibility();
}

PaintedWidgetParts::PaintedWidgetParts()
{
    installPaintedListAccessibility();
}

int PaintedWidgetParts::accessiblePartAt(const QPoint &point) const
{
    // The first part whose rect, in the widget's coordinates, holds point wins where parts
    // overlap; -1 for none.
    const QList<PaintedRowPart> all = accessibleParts();
    for (int i = 0; i < all.size(); ++i)
        if (all.at(i).rect.contains(point))
            return i;
    return -1;
}

void installPaintedListAccessibility()
{
    // A function-local static, so the factory is installed once however many providers are built.
    static const bool installed = [] {
        QAccessible::installFactory(paintedListFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

void tellPaintedFocus(QAbstractItemView *view, const QModelIndex &index, int part)
{
    // Nothing is sent while no assistive technology listens, while the view lacks focus, or for an
    // invalid index.
    if (!QAccessible::isActive() || !view || !view->hasFocus() || !index.isValid())
        return;
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(view);
    QAccessibleInterface *row = list ? list->child(index.row()) : nullptr;
    // A negative part sends the event to the row; a part past the row's end gives null and no
    // event.
    QAccessibleInterface *target = row && part >= 0 ? row->child(part) : row;
    if (!target)
        return;
    QAccessibleEvent event(target, QAccessible::Focus);
    QAccessible::updateAccessibility(&event);
}

void tellPaintedFocusOnArrival(QAbstractItemView *view, std::function<int()> part)
{
    if (!QAccessible::isActive() || !view)
        return;
    // Deferred to the event loop with the view as context, so it is dropped if the view goes
    // first, and the current index and part are read when it runs rather than now.
    QTimer::singleShot(0, view, [view, part = std::move(part)] {
        // An empty part function sends the focus to the row.
        tellPaintedFocus(view, view->currentIndex(), part ? part() : -1);
    });
}

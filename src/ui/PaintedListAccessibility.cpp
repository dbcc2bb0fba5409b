#include "ui/PaintedListAccessibility.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <memory>
#include <optional>
#include <utility>

namespace {

PaintedRowParts *partsOf(QAbstractItemView *view)
{
    return dynamic_cast<PaintedRowParts *>(view);
}

QModelIndex rowIndex(QAbstractItemView *view, int row)
{
    if (!view || !view->model() || row < 0)
        return {};
    const QModelIndex index = view->model()->index(row, 0, view->rootIndex());
    return index.isValid() ? index : QModelIndex();
}

QWindow *windowOf(const QAbstractItemView *view)
{
    return view && view->window() ? view->window()->windowHandle() : nullptr;
}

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
        const QHash<int, QAccessible::Id> ids = std::exchange(m_ids, {});
        for (const QAccessible::Id id : ids)
            QAccessible::deleteAccessibleInterface(id);
    }

private:
    QHash<int, QAccessible::Id> m_ids;
};

// One part of a row: asked for afresh from the view each time, so that a
// toggled check box reports its new name and state at once.
class PaintedPartAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    PaintedPartAccessible(QAbstractItemView *view, int row, int part)
        : m_view(view)
        , m_row(row)
        , m_part(part)
    {
    }

    [[nodiscard]] std::optional<PaintedRowPart> part() const
    {
        PaintedRowParts *parts = partsOf(m_view);
        const QModelIndex index = rowIndex(m_view, m_row);
        if (!parts || !index.isValid())
            return std::nullopt;
        const QList<PaintedRowPart> all = parts->accessibleParts(index);
        if (m_part >= all.size())
            return std::nullopt;
        return all.at(m_part);
    }

    bool isValid() const override { return part().has_value(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return windowOf(m_view); }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override;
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
            return p->description;
        if (kind == QAccessible::Value)
            return p->value;
        return {};
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override
    {
        const std::optional<PaintedRowPart> p = part();
        return p ? globalRect(m_view, p->rect) : QRect();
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
        state.checked = p->checkable && p->checked;
        state.selected = p->selected;
        state.disabled = !p->enabled;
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
        if (!p || !p->press || !p->enabled)
            return {};
        return p->checkable ? QStringList{toggleAction(), pressAction()}
                            : QStringList{pressAction()};
    }
    void doAction(const QString &name) override
    {
        const std::optional<PaintedRowPart> p = part();
        if (p && p->press && p->enabled && (name == pressAction() || name == toggleAction()))
            p->press();
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    QPointer<QAbstractItemView> m_view;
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
        return m_children.get(
            i, [view, row, i] { return new PaintedPartAccessible(view.data(), row, i); });
    }
    int indexOfChild(const QAccessibleInterface *iface) const override
    {
        return m_children.keyOf(iface);
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        const QList<PaintedRowPart> all = parts();
        for (int i = 0; i < all.size(); ++i) {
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
            return name.isEmpty() ? at.data(Qt::DisplayRole).toString() : name;
        }
        if (kind == QAccessible::Description)
            return at.data(Qt::AccessibleDescriptionRole).toString();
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
        state.disabled = !row.enabled;
        state.focusable = true;
        state.focused = m_view->hasFocus() && m_view->currentIndex() == at;
        if (PaintedRowParts *provider = partsOf(m_view);
            provider && provider->isAccessibleRowSelected(at)) {
            state.selectable = true;
            state.selected = true;
        }
        const QRect shown = m_view->visualRect(at);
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
        if (!row.enabled)
            return {};
        return row.checkable ? QStringList{toggleAction(), pressAction()}
                             : QStringList{pressAction()};
    }
    void doAction(const QString &name) override
    {
        PaintedRowParts *provider = partsOf(m_view);
        const QModelIndex at = index();
        if ((name == pressAction() || name == toggleAction()) && provider && at.isValid() &&
            rowState().enabled)
            provider->activateAccessibleRow(at);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    QPointer<QAbstractItemView> m_view;
    int m_row;
    mutable RegisteredChildren m_children;
};

QAccessibleInterface *PaintedPartAccessible::parent() const
{
    QAccessibleInterface *list = m_view ? QAccessible::queryAccessibleInterface(m_view) : nullptr;
    return list ? list->child(m_row) : nullptr;
}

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
        if (model == m_model)
            return;
        if (m_model)
            disconnect(m_model, nullptr, this, nullptr);
        m_rows->clear();
        m_model = model;
        if (!model)
            return;
        const auto forget = [this] {
            m_rows->clear();
        };
        connect(model, &QAbstractItemModel::modelReset, this, forget);
        connect(model, &QAbstractItemModel::rowsInserted, this, forget);
        connect(model, &QAbstractItemModel::rowsRemoved, this, forget);
        connect(model, &QAbstractItemModel::rowsMoved, this, forget);
        connect(model, &QAbstractItemModel::layoutChanged, this, forget);
    }

private:
    QPointer<QAbstractItemView> m_view;
    QPointer<QAbstractItemModel> m_model;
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
        m_watcher->follow();
        QAbstractItemModel *model = view()->model();
        return model ? model->rowCount(view()->rootIndex()) : 0;
    }
    QAccessibleInterface *child(int i) const override
    {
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
        const QPoint local = view()->viewport()->mapFromGlobal(QPoint(x, y));
        const QModelIndex at = view()->indexAt(local);
        return at.isValid() ? child(at.row()) : nullptr;
    }
    QAccessibleInterface *focusChild() const override
    {
        const QModelIndex current = view()->currentIndex();
        return view()->hasFocus() && current.isValid() ? child(current.row()) : nullptr;
    }

private:
    mutable RegisteredChildren m_rows;
    std::unique_ptr<RowsWatcher> m_watcher;
};

QAccessibleInterface *paintedListFactory(const QString &, QObject *object)
{
    auto *view = qobject_cast<QAbstractItemView *>(object);
    if (view && partsOf(view))
        return new PaintedListAccessible(view);
    return nullptr;
}

} // namespace

void installPaintedListAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(paintedListFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

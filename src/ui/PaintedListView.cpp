#include "ui/PaintedListView.h"
#include "ui/DisabledFocus.h"

#include "ui/AnimationEffects.h"
#include "ui/InteractiveSurface.h"
#include "ui/PaintedButton.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHash>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>

#include <utility>

// Hears every mouse press of the application for the list, which then
// stops showing its ring: a click beside the list, on a control that
// takes no focus or in a popup the list waits behind is a mouse action
// all the same.
class PaintedListView::MouseWatch : public QObject {
public:
    explicit MouseWatch(PaintedListView *list)
        : QObject(list)
        , m_list(list)
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if ((event->type() == QEvent::MouseButtonPress ||
             event->type() == QEvent::MouseButtonDblClick) &&
            watched->isWidgetType() && m_list->window()->focusWidget() == m_list)
            m_list->setFocusRingShown(false);
        return false;
    }

private:
    PaintedListView *m_list;
};

PaintedListView::PaintedListView(QWidget *parent)
    : QListView(parent)
    , m_surfaces(new PaintedSurfaces(viewport()))
{
    m_surfaces->setRepaint([this](int row) { repaintRow(row); });
    // Also as the list or its page scrolls, or other rows come under a
    // resting pointer.
    m_surfaces->setHoverAt([this](const QPoint &point) { hoverAt(point, false); });
    setMouseTracking(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The keyboard's row is scrolled to where the keys move it, not where
    // a click or the program puts it.
    setAutoScroll(false);
    // Made inside a part that is busy already.
    showEnabledLook();
}

PaintedListView::~PaintedListView() = default;

QModelIndex PaintedListView::rowIndex(int row) const
{
    if (!model() || row < 0 || row >= model()->rowCount(rootIndex()))
        return {};
    return model()->index(row, modelColumn(), rootIndex());
}

PaintedListView::Key PaintedListView::pressableAt(const QPoint &point) const
{
    const QModelIndex index = indexAt(point);
    return index.isValid() && !keyboardParts(index.row()).isEmpty() ? Key{index.row()} : Key();
}

QList<int> PaintedListView::rowParts(int row) const
{
    Q_UNUSED(row);
    return {0};
}

void PaintedListView::pointerAt(const QPoint &point, bool moved)
{
    Q_UNUSED(point);
    Q_UNUSED(moved);
}

int PaintedListView::accessiblePart(Key key) const
{
    Q_UNUSED(key);
    return -1;
}

Qt::CursorShape PaintedListView::cursorOver(Key key) const
{
    return key.isValid() ? Qt::PointingHandCursor : Qt::ArrowCursor;
}

void PaintedListView::repaintRow(int row)
{
    if (const QModelIndex index = rowIndex(row); index.isValid())
        viewport()->update(visualRect(index));
}

PaintedListView::Key PaintedListView::surfaceAt(const QPoint &point) const
{
    if (!isEnabled() || !rowIndex(0).isValid())
        return {};
    return pressableAt(point);
}

QList<int> PaintedListView::keyboardParts(int row) const
{
    return rowIndex(row).isValid() ? rowParts(row) : QList<int>();
}

bool PaintedListView::isStop(Key key) const
{
    return key.isValid() && keyboardParts(key.row).contains(key.part);
}

PaintedListView::Key PaintedListView::keyboardSurface() const
{
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return {};
    const QList<int> parts = keyboardParts(current.row());
    return {current.row(), parts.contains(m_part) ? m_part : parts.value(0, 0)};
}

bool PaintedListView::isKeyboardOn(Key key) const
{
    return key.isValid() && hasFocus() && keyboardSurface() == key;
}

bool PaintedListView::showsFocus(int row) const
{
    return showsFocusRing() && row >= 0 && currentIndex().row() == row;
}

QList<PaintedListView::Key> PaintedListView::stops() const
{
    QList<Key> all;
    const int count = model() ? model()->rowCount(rootIndex()) : 0;
    for (int row = 0; row < count; ++row)
        for (int part : keyboardParts(row))
            all.append({row, part});
    return all;
}

PaintedListView::Key PaintedListView::firstStop(bool last) const
{
    const int count = model() ? model()->rowCount(rootIndex()) : 0;
    for (int i = 0; i < count; ++i) {
        const int row = last ? count - 1 - i : i;
        const QList<int> parts = keyboardParts(row);
        if (!parts.isEmpty())
            return {row, last ? parts.constLast() : parts.constFirst()};
    }
    return {};
}

void PaintedListView::setFocusRingShown(bool shown)
{
    if (shown == m_ring)
        return;
    m_ring = shown;
    if (shown && !m_mouseWatch)
        m_mouseWatch = new MouseWatch(this);
    else if (!shown && m_mouseWatch)
        // Possibly from inside its own filter.
        std::exchange(m_mouseWatch, nullptr)->deleteLater();
    repaintRow(currentIndex().row());
}

void PaintedListView::placeKeyboard(Key key, bool reveal)
{
    const QModelIndex index = rowIndex(key.row);
    if (!index.isValid())
        return;
    const Key before = keyboardSurface();
    m_part = key.part;
    if (currentIndex() != index)
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    if (before != key)
        tellPaintedFocus(this, index, accessiblePart(key));
    repaintRow(before.row);
    repaintRow(key.row);
    if (reveal)
        this->reveal(key.row);
}

void PaintedListView::reveal(int row)
{
    const QModelIndex index = rowIndex(row);
    if (!index.isValid())
        return;
    scrollTo(index);
    // A list as tall as its rows scrolls with its page instead.
    const QRect shown = visualRect(index);
    for (QWidget *w = isWindow() ? nullptr : parentWidget(); w;
         w = w->isWindow() ? nullptr : w->parentWidget()) {
        auto *area = qobject_cast<QScrollArea *>(w);
        if (area && area->widget() && area->widget()->isAncestorOf(this)) {
            const QPoint top = viewport()->mapTo(area->widget(), shown.topLeft());
            area->ensureVisible(top.x(), top.y() + shown.height() / 2, 0, shown.height() / 2);
        }
    }
}

void PaintedListView::focusSurface(Key key, Qt::FocusReason reason)
{
    if (!isStop(key))
        return;
    placeKeyboard(key, true);
    if (!hasFocus())
        setFocus(reason);
    else if (const std::optional<bool> shows = focusShowsFor(reason))
        setFocusRingShown(*shows);
}

void PaintedListView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    // Not the list's own word to assistive technology on the row: the
    // keyboard's moves tell the row or the part of it they land on
    // (placeKeyboard), and a row the program makes current is no move.
    QAbstractItemView::currentChanged(current, previous);
}

bool PaintedListView::focusNextPrevChild(bool next)
{
    // Disabled under the keyboard (its page busy), the list keeps it where
    // it was, row and all.
    if (DisabledFocus::keeps(this))
        return true;
    // Tab goes from surface to surface, as it would between the buttons
    // they stand for, then on to what follows the list.
    if (m_tabWalk == TabWalk::eachSurface && hasFocus()) {
        const QList<Key> all = stops();
        const Key at = keyboardSurface();
        const qsizetype from = at.isValid() ? all.indexOf(at) : -1;
        const qsizetype to = from < 0 ? (next ? 0 : all.size() - 1) : from + (next ? 1 : -1);
        if (to >= 0 && to < all.size()) {
            setFocusRingShown(true);
            placeKeyboard(all.at(to), true);
            return true;
        }
    }
    return QListView::focusNextPrevChild(next);
}

void PaintedListView::focusInEvent(QFocusEvent *event)
{
    switch (event->reason()) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason: {
        Key at = keyboardSurface();
        if (!isStop(at))
            at = firstStop(event->reason() == Qt::BacktabFocusReason);
        if (at.isValid())
            placeKeyboard(at, true);
        setFocusRingShown(true);
        break;
    }
    case Qt::MouseFocusReason:
        // On the surface clicked once the click counts; on none until then
        // (nor on the first row Qt would pick when the focus comes back).
        setCurrentIndex(QModelIndex());
        setFocusRingShown(false);
        break;
    default: {
        // Given by the program: where it was, else on the first surface.
        // Handed back with its window or a popup: as it was left.
        const std::optional<bool> shows = focusShowsFor(event->reason());
        if (shows && !currentIndex().isValid())
            if (const Key first = firstStop(); first.isValid())
                placeKeyboard(first, false);
        setFocusRingShown(shows.value_or(m_ring));
        break;
    }
    }
    QListView::focusInEvent(event);
    viewport()->update();
    // The surface the keyboard lands on, not only the list, is told.
    QPointer<PaintedListView> self(this);
    tellPaintedFocusOnArrival(
        this, [self] { return self ? self->accessiblePart(self->keyboardSurface()) : -1; });
}

void PaintedListView::focusOutEvent(QFocusEvent *event)
{
    // A key held while the focus leaves is never let go here.
    if (std::exchange(m_keyHeld, false))
        m_surfaces->press({});
    if (focusShowsFor(event->reason()))
        setFocusRingShown(false);
    QListView::focusOutEvent(event);
    viewport()->update();
}

void PaintedListView::setModel(QAbstractItemModel *model)
{
    QListView::setModel(model);
    // Other rows, under a pointer that may rest on them.
    m_surfaces->reset();
    m_surfaces->followPointer();
}

void PaintedListView::keyboardSearch(const QString &)
{
    // Typing does not move the keyboard's row: it would land on rows the
    // keyboard does not stop on.
}

void PaintedListView::keyPressEvent(QKeyEvent *event)
{
    const Key at = keyboardSurface();
    switch (event->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        event->ignore();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!m_returnPresses)
            break;
        setFocusRingShown(true);
        if (!event->isAutoRepeat() && isStop(at))
            activate(at);
        event->accept();
        return;
    case Qt::Key_Space:
        if (!m_spacePresses)
            break;
        setFocusRingShown(true);
        // Held down while the key is, pressed as it comes up.
        if (!event->isAutoRepeat() && isStop(at)) {
            m_keyHeld = true;
            m_surfaces->press(at);
        }
        event->accept();
        return;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End: {
        setFocusRingShown(true);
        static const QHash<int, CursorAction> actions{
            {Qt::Key_Up, MoveUp},         {Qt::Key_Down, MoveDown},
            {Qt::Key_PageUp, MovePageUp}, {Qt::Key_PageDown, MovePageDown},
            {Qt::Key_Home, MoveHome},     {Qt::Key_End, MoveEnd}};
        moveThroughRows(actions.value(event->key()), event->modifiers());
        event->accept();
        return;
    }
    case Qt::Key_Left:
    case Qt::Key_Right: {
        setFocusRingShown(true);
        const bool right = event->key() == Qt::Key_Right;
        if (at.isValid() && keyboardParts(at.row).size() > 1)
            moveWithinRow(right != isRightToLeft());
        else
            moveThroughRows(right ? MoveRight : MoveLeft, event->modifiers());
        event->accept();
        return;
    }
    default:
        break;
    }
    QListView::keyPressEvent(event);
}

void PaintedListView::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat() && m_keyHeld) {
        m_keyHeld = false;
        const Key pressed = m_surfaces->pressed();
        m_surfaces->press({});
        event->accept();
        if (pressed.isValid() && keyboardSurface() == pressed && isStop(pressed))
            activate(pressed);
        return;
    }
    QListView::keyReleaseEvent(event);
}

void PaintedListView::moveThroughRows(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    const Key from = keyboardSurface();
    const bool back =
        action == MoveUp || action == MovePageUp || action == MoveEnd || action == MoveLeft;
    if (!from.isValid()) {
        // From no row: in at the near end.
        if (const Key first = firstStop(action == MoveUp || action == MoveEnd); first.isValid())
            placeKeyboard(first, true);
        return;
    }
    const QModelIndex target = moveCursor(action, modifiers);
    int row = target.isValid() ? target.row() : from.row;
    if (row == from.row)
        return;
    // On past rows that only show things, in the way the keys went (to
    // the near end for Home and End).
    const int count = model()->rowCount(rootIndex());
    const int step = back ? -1 : 1;
    const int towards = action == MoveHome ? 1 : action == MoveEnd ? -1 : step;
    while (row >= 0 && row < count && keyboardParts(row).isEmpty())
        row += towards;
    if (row < 0 || row >= count || row == from.row)
        return;
    const QList<int> parts = keyboardParts(row);
    placeKeyboard({row, parts.contains(from.part) ? from.part : parts.constFirst()}, true);
}

void PaintedListView::moveWithinRow(bool forward)
{
    const Key from = keyboardSurface();
    const QList<int> parts = keyboardParts(from.row);
    const qsizetype to = parts.indexOf(from.part) + (forward ? 1 : -1);
    if (to >= 0 && to < parts.size())
        placeKeyboard({from.row, parts.at(to)}, false);
}

void PaintedListView::hoverAt(const QPoint &point, bool moved)
{
    const Key at = surfaceAt(point);
    m_surfaces->setHovered(at);
    const Qt::CursorShape shape = cursorOver(at);
    if (shape != m_cursor) {
        m_cursor = shape;
        viewport()->setCursor(shape);
    }
    pointerAt(point, moved);
}

void PaintedListView::mousePressEvent(QMouseEvent *event)
{
    setFocusRingShown(false);
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const QPoint point = event->position().toPoint();
    hoverAt(point, true);
    m_keyHeld = false;
    m_surfaces->press(surfaceAt(point));
    event->accept();
}

void PaintedListView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The second click of a double click is one more press, as on a button.
    mousePressEvent(event);
}

void PaintedListView::mouseMoveEvent(QMouseEvent *event)
{
    hoverAt(event->position().toPoint(), true);
    event->accept();
}

void PaintedListView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || m_keyHeld) {
        event->ignore();
        return;
    }
    event->accept();
    const Key at = surfaceAt(event->position().toPoint());
    // A press let go anywhere but where it went down presses nothing and
    // leaves the keyboard where it was; a click that counts takes it along.
    if (!m_surfaces->release(at))
        return;
    placeKeyboard(at, false);
    activate(at);
}

bool PaintedListView::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::Leave)
        hoverAt(QPoint(-1, -1), true);
    return QListView::viewportEvent(event);
}

void PaintedListView::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::EnabledChange) {
        // A disabled list forgets any press, and the pointer until it moves.
        m_keyHeld = false;
        m_surfaces->press({});
        if (!isEnabled())
            hoverAt(QPoint(-1, -1), false);
        showEnabledLook();
        viewport()->update();
    }
    QListView::changeEvent(event);
}

void PaintedListView::showEnabledLook()
{
    // The rows are painted as a picture at the opacity of a disabled
    // surface, whatever each delegate draws: every list looks out of use
    // alike, its check boxes and ring with it. The fade is made the first
    // time it is needed and then only switched on and off: the change comes
    // while Qt is still walking the widgets it disables.
    const bool fades = !Motion::looksEnabled(this);
    if (!m_disabledFade) {
        if (!fades || viewport()->graphicsEffect())
            return;
        m_disabledFade = new MotionEffect(viewport());
        m_disabledFade->setLook(InteractiveSurface::metrics().disabledOpacity, {});
        viewport()->setGraphicsEffect(m_disabledFade);
    }
    if (m_disabledFade->isEnabled() != fades)
        m_disabledFade->setEnabled(fades);
}

/*
 * Remembers which control holds the keyboard so that it can be given back after a screen is
 * rebuilt. A KeptFocus records the focused control, or the busy one DisabledFocus says is awaited,
 * as a path of focus keys stored on widgets in a dynamic property, its class name, and its place
 * among shown controls of that class and path. It also records whether its ring showed and, for a
 * text entry, its cursor and anchor. restore() tries the same widget, then the control in the same
 * place, then the first stop inside `within`, then the fallbacks, then optionally root's first
 * stop. giveFocus follows focus proxies, defers disabled controls to DisabledFocus and keeps a
 * field's cursor.
 */
#include "ui/KeptFocus.h"

#include "ui/DisabledFocus.h"
#include "ui/PaintedButton.h"
#include "ui/PaintedListView.h"
#include "ui/ReadingOrder.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStringList>
#include <QTextCursor>
#include <QTextEdit>
#include <QVariant>

#include <algorithm>

namespace {

// The dynamic property under which setFocusKey stores a widget's key.
constexpr char focusKeyProperty[] = "vestranoFocusKey";

bool takesFocusNow(const QWidget *widget, const QWidget *root)
{
    return widget && widget->isEnabled() && widget->isVisibleTo(root) &&
           (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
}

// A control that shows and takes the focus, now or once it is enabled: the
// keyboard waits for one disabled while its screen is busy.
bool standsFor(const QWidget *widget, const QWidget *root)
{
    // Unlike takesFocusNow, the enabled state is not checked, so find() still matches a control
    // disabled while its screen is busy.
    return widget && widget->isVisibleTo(root) &&
           (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
}

// The line a spin box or an editable combo box types into; the widget itself
// otherwise.
const QWidget *typedInto(const QWidget *widget)
{
    // Only a direct child line edit counts; a combo box that is not editable has none, and the
    // combo itself is returned.
    if (qobject_cast<const QAbstractSpinBox *>(widget) || qobject_cast<const QComboBox *>(widget)) {
        if (const auto *line =
                widget->findChild<QLineEdit *>(QString(), Qt::FindDirectChildrenOnly))
            return line;
    }
    return widget;
}

QWidget *typedInto(QWidget *widget)
{
    return const_cast<QWidget *>(typedInto(static_cast<const QWidget *>(widget)));
}

bool isTextEntry(const QWidget *widget)
{
    // A read-only field is no entry: its cursor is neither kept nor placed.
    widget = typedInto(widget);
    if (const auto *line = qobject_cast<const QLineEdit *>(widget))
        return !line->isReadOnly();
    if (const auto *plain = qobject_cast<const QPlainTextEdit *>(widget))
        return !plain->isReadOnly();
    if (const auto *text = qobject_cast<const QTextEdit *>(widget))
        return !text->isReadOnly();
    return false;
}

// The widget that takes the focus given to `widget`: the end of its chain of
// focus proxies.
QWidget *focusReceiver(QWidget *widget)
{
    while (widget && widget->focusProxy())
        widget = widget->focusProxy();
    return widget;
}

// The cursor of a field: where it stands and where its selection starts.
std::pair<int, int> cursorOf(const QWidget *widget)
{
    widget = typedInto(widget);
    if (const auto *line = qobject_cast<const QLineEdit *>(widget)) {
        const int cursor = line->cursorPosition();
        // Returned as {position, anchor}; without a selection both are the cursor.
        if (!line->hasSelectedText())
            return {cursor, cursor};
        const int start = line->selectionStart();
        // With "hello" and "ell" selected and the cursor at 4, start is 1 and the result is {4,
        // 1}; selected backwards, the cursor is at 1, equals start, and the result is {1, 4}.
        const int end = start + int(line->selectedText().size());
        return {cursor, cursor == start ? end : start};
    }
    QTextCursor cursor;
    if (const auto *plain = qobject_cast<const QPlainTextEdit *>(widget))
        cursor = plain->textCursor();
    else if (const auto *text = qobject_cast<const QTextEdit *>(widget))
        cursor = text->textCursor();
    else
        return {-1, -1};
    return {cursor.position(), cursor.anchor()};
}

void placeCursor(QWidget *widget, int position, int anchor)
{
    widget = typedInto(widget);
    if (position < 0)
        return;
    if (auto *line = qobject_cast<QLineEdit *>(widget)) {
        const int length = int(line->text().size());
        // The field may hold less text now: a kept {7, 7} in a field holding "abc" becomes {3, 3}.
        position = std::min(position, length);
        anchor = std::min(anchor, length);
        if (anchor == position)
            line->setCursorPosition(position);
        else
            line->setSelection(anchor, position - anchor);
        return;
    }
    auto place = [position, anchor](auto *editor) {
        QTextCursor cursor = editor->textCursor();
        // characterCount includes the final paragraph separator, so the last cursor position is
        // one less; max keeps it at 0 for an empty count.
        const int end = std::max(0, editor->document()->characterCount() - 1);
        // The anchor goes first and the position follows with KeepAnchor, rebuilding the selection
        // in its original direction.
        cursor.setPosition(std::min(anchor, end));
        cursor.setPosition(std::min(position, end), QTextCursor::KeepAnchor);
        editor->setTextCursor(cursor);
    };
    if (auto *plain = qobject_cast<QPlainTextEdit *>(widget))
        place(plain);
    else if (auto *text = qobject_cast<QTextEdit *>(widget))
        place(text);
}

QWidget *firstStop(QWidget *root)
{
    const QList<QWidget *> stops = tabStopsInReadingOrder(root);
    return stops.isEmpty() ? nullptr : stops.first();
}

} // namespace

void setFocusKey(QWidget *widget, const QString &key)
{
    if (widget)
        widget->setProperty(focusKeyProperty, key);
}

QString focusKey(const QWidget *widget)
{
    return widget ? widget->property(focusKeyProperty).toString() : QString();
}

// Keys run from the outermost to the widget, skipping widgets without one; root's own key and
// anything past a window are left out. A field keyed "amount" inside a page keyed "pay" under root
// gives "pay/amount".
QString focusKeyPath(const QWidget *widget, const QWidget *root)
{
    QStringList keys;
    for (const QWidget *w = widget; w && w != root; w = w->parentWidget()) {
        if (const QString key = focusKey(w); !key.isEmpty())
            keys.prepend(key);
        if (w->isWindow())
            break;
    }
    return keys.join(u'/');
}

QWidget *findFocusKey(QWidget *root, const QString &path)
{
    if (!root || path.isEmpty())
        return nullptr;
    // The slash keeps "pay" from matching "payee"; the first tab stop in reading order at or under
    // the path wins.
    const QString inside = path + u'/';
    for (QWidget *stop : tabStopsInReadingOrder(root)) {
        const QString at = focusKeyPath(stop, root);
        if (at == path || at.startsWith(inside))
            return stop;
    }
    return nullptr;
}

bool showsFocusRing(const QWidget *widget)
{
    if (DisabledFocus::showsStandInRing(widget))
        return true;
    if (const auto *button = qobject_cast<const PaintedButton *>(widget))
        return button->hasVisibleFocus();
    if (const auto *list = qobject_cast<const PaintedListView *>(widget))
        return list->showsFocusRing();
    return false;
}

QWidget *giveFocus(QWidget *control, bool ringShows)
{
    QWidget *receiver = focusReceiver(control);
    if (!receiver)
        return nullptr;
    if (!receiver->isEnabled()) {
        // Busy: it takes the keyboard once it is enabled again.
        DisabledFocus::waitFor(receiver, ringShows);
        return nullptr;
    }
    const bool entry = isTextEntry(receiver);
    // Read before setFocus, which can move the cursor or select a field's text.
    const auto [cursor, anchor] = entry ? cursorOf(receiver) : std::pair{-1, -1};
    // Not Tab's reason, even for a ring that shows: a list given the focus by
    // Tab starts at its first row, a field selects all it holds.
    const Qt::FocusReason reason =
        ringShows && !entry ? Qt::ShortcutFocusReason : Qt::OtherFocusReason;
    // setFocus runs only when the receiver does not already hold the focus; an already-focused
    // non-entry instead gets a FocusIn with the new reason.
    if (receiver->window()->focusWidget() != receiver || !receiver->hasFocus()) {
        receiver->setFocus(reason);
    } else if (!entry) {
        // Held already, for another reason: only how it shows changes.
        QFocusEvent focusIn(QEvent::FocusIn, reason);
        QCoreApplication::sendEvent(receiver, &focusIn);
    }
    // Puts the cursor back where it stood if taking the focus moved it.
    if (entry && cursorOf(receiver) != std::pair{cursor, anchor})
        placeCursor(receiver, cursor, anchor);
    return receiver;
}

KeptFocus::KeptFocus(QWidget *root, QWidget *within)
{
    if (!root)
        return;
    QWidget *window = root->window();
    // The focus rests while a busy control waits for it: that control is
    // the one kept.
    if (QWidget *waiting = DisabledFocus::awaited(window); waiting && root->isAncestorOf(waiting)) {
        hold(waiting, root, within);
        m_shows = DisabledFocus::awaitedShows();
        return;
    }
    // The window's focus widget; hold ignores it when it lies outside root.
    hold(window->focusWidget(), root, within);
}

KeptFocus KeptFocus::control(QWidget *control, QWidget *root)
{
    KeptFocus kept;
    // Keeps a chosen control whatever holds the focus now, with no `within` area.
    kept.hold(control, root, nullptr);
    return kept;
}

void KeptFocus::hold(QWidget *focused, QWidget *root, QWidget *within)
{
    if (!focused || !root || !root->isAncestorOf(focused))
        return;
    m_held = true;
    m_widget = focused;
    // The class name and key path let a rebuilt control of the same kind stand in for this one.
    m_kind = focused->metaObject()->className();
    m_path = focusKeyPath(focused, root);
    m_ownKey = !focusKey(focused).isEmpty();
    m_shows = showsFocusRing(focused);
    m_textEntry = isTextEntry(focused);
    if (m_textEntry)
        std::tie(m_cursor, m_anchor) = cursorOf(focused);
    // place counts the shown controls before the focused one that share its class and key path, so
    // the third of three unkeyed line edits on one path gets place 2.
    int place = 0;
    for (QWidget *stop : shownControlsInReadingOrder(root)) {
        if (stop == focused) {
            m_place = place;
            break;
        }
        if (stop->metaObject()->className() == m_kind && focusKeyPath(stop, root) == m_path)
            ++place;
    }
    // Kept only when it holds the focused control; restore falls back to its first stop.
    if (within && within->isAncestorOf(focused))
        m_within = within;
}

void KeptFocus::park(QWidget *host) const
{
    // Moves the focus to host only while the kept widget is still the window's focus widget;
    // otherwise the focus is left where it is.
    if (m_held && host && m_widget && host->window()->focusWidget() == m_widget)
        host->setFocus(Qt::OtherFocusReason);
}

QWidget *KeptFocus::find(QWidget *root) const
{
    if (!m_held || !root)
        return nullptr;
    // The kept widget itself is preferred while it is still under root and shown, even if
    // disabled.
    if (m_widget && root->isAncestorOf(m_widget) && standsFor(m_widget, root))
        return m_widget;
    int place = 0;
    for (QWidget *stop : shownControlsInReadingOrder(root)) {
        // The skip rules mirror those in hold(), so counting to m_place finds the control built in
        // the kept one's place.
        if (stop == m_widget || stop->metaObject()->className() != m_kind ||
            focusKeyPath(stop, root) != m_path)
            continue;
        if (place == m_place)
            return stop;
        ++place;
    }
    return nullptr;
}

QWidget *KeptFocus::restore(QWidget *root, const FocusRestoreOptions &options) const
{
    if (!m_held || !root)
        return nullptr;
    QWidget *target = find(root);
    // True only when the kept control or its counterpart was found; a cursor is never carried to a
    // fallback.
    const bool same = target != nullptr;
    if (!target && m_within && root->isAncestorOf(m_within))
        target = firstStop(m_within);
    // Fallbacks are tried in order, and the first one that can take the focus now is used; deleted
    // ones are null and skipped.
    for (const QPointer<QWidget> &fallback : options.fallbacks) {
        if (target)
            break;
        if (fallback && takesFocusNow(fallback, fallback->window()))
            target = fallback;
    }
    if (!target && options.firstControlLast)
        target = firstStop(root);
    if (!target)
        return nullptr;
    // A field takes it back as it was left; one built anew where the kept
    // one stood gets its cursor.
    target = giveFocus(target, options.shows.value_or(m_shows));
    // The kept widget keeps its own cursor; only a new widget in its place receives the recorded
    // one.
    if (target && same && m_textEntry && target != m_widget && isTextEntry(target))
        placeCursor(target, m_cursor, m_anchor);
    return target;
}

QWidget *KeptFocus::restore(QWidget *root, std::optional<bool> shows) const
{
    FocusRestoreOptions options;
    // Only the ring choice is set; every other option keeps its default.
    options.shows = shows;
    return restore(root, options);
}

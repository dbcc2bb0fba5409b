#include "ui/KeptFocus.h"

#include "ui/PaintedButton.h"
#include "ui/ReadingOrder.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStringList>
#include <QTextCursor>
#include <QTextEdit>
#include <QVariant>

#include <algorithm>

namespace {

constexpr char focusKeyProperty[] = "vestranoFocusKey";

bool takesFocusNow(const QWidget *widget, const QWidget *root)
{
    return widget && widget->isEnabled() && widget->isVisibleTo(root) &&
           (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
}

bool isTextEntry(const QWidget *widget)
{
    if (const auto *line = qobject_cast<const QLineEdit *>(widget))
        return !line->isReadOnly();
    if (const auto *plain = qobject_cast<const QPlainTextEdit *>(widget))
        return !plain->isReadOnly();
    if (const auto *text = qobject_cast<const QTextEdit *>(widget))
        return !text->isReadOnly();
    return false;
}

// The cursor of a field: where it stands and where its selection starts.
std::pair<int, int> cursorOf(const QWidget *widget)
{
    if (const auto *line = qobject_cast<const QLineEdit *>(widget)) {
        const int cursor = line->cursorPosition();
        if (!line->hasSelectedText())
            return {cursor, cursor};
        const int start = line->selectionStart();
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
    if (position < 0)
        return;
    if (auto *line = qobject_cast<QLineEdit *>(widget)) {
        const int length = int(line->text().size());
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
        const int end = std::max(0, editor->document()->characterCount() - 1);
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
    if (const auto *button = qobject_cast<const PaintedButton *>(widget))
        return button->hasVisibleFocus();
    return false;
}

KeptFocus::KeptFocus(QWidget *root, QWidget *within)
{
    if (!root)
        return;
    QWidget *focused = root->window()->focusWidget();
    if (!focused || !root->isAncestorOf(focused))
        return;
    m_held = true;
    m_widget = focused;
    m_kind = focused->metaObject()->className();
    m_path = focusKeyPath(focused, root);
    m_shows = showsFocusRing(focused);
    m_textEntry = isTextEntry(focused);
    if (m_textEntry)
        std::tie(m_cursor, m_anchor) = cursorOf(focused);
    int place = 0;
    for (QWidget *stop : tabStopsInReadingOrder(root)) {
        if (stop == focused) {
            m_place = place;
            break;
        }
        if (stop->metaObject()->className() == m_kind && focusKeyPath(stop, root) == m_path)
            ++place;
    }
    if (within && within->isAncestorOf(focused))
        m_within = within;
}

void KeptFocus::park(QWidget *host) const
{
    if (m_held && host && m_widget && host->window()->focusWidget() == m_widget)
        host->setFocus(Qt::OtherFocusReason);
}

QWidget *KeptFocus::find(QWidget *root) const
{
    if (!m_held || !root)
        return nullptr;
    if (m_widget && root->isAncestorOf(m_widget) && takesFocusNow(m_widget, root))
        return m_widget;
    int place = 0;
    for (QWidget *stop : tabStopsInReadingOrder(root)) {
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
    const bool same = target != nullptr;
    if (!target && m_within && root->isAncestorOf(m_within))
        target = firstStop(m_within);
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
    // A field given the focus by Tab selects all it holds, and the next key
    // would type over it: fields take it back as they were left.
    const bool entry = isTextEntry(target);
    const bool shows = options.shows.value_or(m_shows);
    const Qt::FocusReason reason = shows && !entry ? Qt::TabFocusReason : Qt::OtherFocusReason;
    if (target->window()->focusWidget() != target || !target->hasFocus())
        target->setFocus(reason);
    if (same && entry && m_textEntry && target != m_widget)
        placeCursor(target, m_cursor, m_anchor);
    return target;
}

QWidget *KeptFocus::restore(QWidget *root, std::optional<bool> shows) const
{
    FocusRestoreOptions options;
    options.shows = shows;
    return restore(root, options);
}

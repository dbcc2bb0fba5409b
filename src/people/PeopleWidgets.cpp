/*
 * Helpers for rebuilding widget lists on the people screens: a layout is emptied with deferred
 * deletion, keyboard focus is captured before a rebuild and restored after it, and a control is
 * scrolled into view or refocused when a sheet closes. Controls that open member groups carry a
 * dynamic property holding the group id. After a rebuild, the new control for the same group, or
 * the one now in its former place, can be found by that property. Focus work is queued on the
 * event loop so that it runs once the new widgets are laid out and shown, and each queued lambda
 * first checks a QPointer so that a widget destroyed in the meantime is skipped.
 */
#include "people/PeopleWidgets.h"

#include "ui/PaintedButton.h"
#include "ui/ReadingOrder.h"
#include "ui/SheetDialog.h"

#include <QApplication>
#include <QDialog>
#include <QLayout>
#include <QLayoutItem>
#include <QPointer>
#include <QScrollArea>
#include <QUuid>
#include <QVariant>

#include <algorithm>

PaletteLabel *peopleSecondaryText(const QString &text, int pixelSize, QWidget *parent)
{
    return new PaletteLabel(text, roleColor(PaletteRole::secondaryText), uiFont(pixelSize),
                            TextWrap::wrap, parent);
}

namespace {
// Room kept above and below a control scrolled into view.
constexpr int revealMargin = 16;
} // namespace

void clearLayoutLater(QLayout *layout)
{
    // takeAt(0) is repeated until it returns null, which empties the layout from the front.
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // Hiding at once makes the retired widget vanish, and groupControls skip it, before
            // deleteLater removes it.
            widget->hide();
            widget->deleteLater();
        } else if (QLayout *inner = item->layout()) {
            // Nested layouts are emptied the same way and deleted later too; a spacer item is only
            // freed with its item.
            clearLayoutLater(inner);
            inner->deleteLater();
        }
        // Deleting the layout item does not delete its widget; the widget is left to its
        // deleteLater.
        delete item;
    }
}

KeptFocus focusWithin(QLayout *layout)
{
    // A layout not set on a widget has no host, so nothing is kept.
    QWidget *host = layout ? layout->parentWidget() : nullptr;
    if (!host)
        return {};
    // The window's own focus widget: while a sheet opened from one of these
    // buttons shows, the button keeps its place there.
    QWidget *focus = host->window()->focusWidget();
    if (!focus)
        return {};
    // Only the layout's direct widget items, with their descendants, are checked; widgets held by
    // nested layouts are not.
    for (int i = 0; i < layout->count(); ++i) {
        QWidget *widget = layout->itemAt(i)->widget();
        if (widget && (widget == focus || widget->isAncestorOf(focus)))
            return KeptFocus(host);
    }
    return {};
}

void keepFocusAfterRebuild(QWidget *context, QLayout *layout, const KeptFocus &focus)
{
    // QPointer copies let the queued lambda notice a host or button deleted before it runs.
    QPointer<QWidget> host = layout ? layout->parentWidget() : nullptr;
    QList<QPointer<QWidget>> buttons;
    // The buttons are read at call time, after the rebuild, so they are the new ones; they are
    // read only when focus is held.
    if (layout && focus.isHeld()) {
        for (int i = 0; i < layout->count(); ++i)
            buttons.append(layout->itemAt(i)->widget());
    }
    QPointer<QWidget> guard(context);
    // Queued after the layout shows the new widgets.
    QMetaObject::invokeMethod(
        context,
        [guard, host, buttons, focus] {
            if (!guard)
                return;
            // The Tab order is rechained even when focus was not held.
            if (auto *sheet = qobject_cast<SheetDialog *>(guard->window()))
                applyReadingTabOrder(sheet);
            if (!host || !focus.isHeld())
                return;
            // The button in the same place, when it is still one of these;
            // else the first of them that can take it.
            FocusRestoreOptions options;
            options.fallbacks = buttons;
            options.firstControlLast = false;
            // The widget found in the old place is accepted only when it is one of the new buttons
            // or lies inside one.
            QWidget *same = focus.find(host);
            const bool ours = same && std::any_of(buttons.cbegin(), buttons.cend(),
                                                  [same](const QPointer<QWidget> &button) {
                                                      return button && (button == same ||
                                                                        button->isAncestorOf(same));
                                                  });
            if (ours) {
                focus.restore(host, options);
                return;
            }
            // Otherwise the first visible, enabled button takes focus, with TabFocusReason when
            // the kept focus showed its ring. When none qualifies, focus is left where it is.
            for (const QPointer<QWidget> &button : buttons)
                if (button && button->isVisible() && button->isEnabled()) {
                    button->setFocus(focus.shows() ? Qt::TabFocusReason : Qt::OtherFocusReason);
                    return;
                }
        },
        Qt::QueuedConnection);
}

void revealInScrollAreas(QWidget *widget)
{
    if (!widget)
        return;
    // Rows made with the page's last rebuild are laid out first, so that
    // the areas scroll to where they stand now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // Every enclosing scroll area is adjusted, innermost first, with no horizontal margin and
    // revealMargin vertically.
    for (QWidget *w = widget->parentWidget(); w; w = w->parentWidget())
        if (auto *area = qobject_cast<QScrollArea *>(w))
            area->ensureWidgetVisible(widget, 0, revealMargin);
}

void refocusAfterSheet(QWidget *sheet, QWidget *page, std::function<QWidget *()> find)
{
    // Anything but a QDialog, or no page, makes this a no-op.
    auto *dialog = qobject_cast<QDialog *>(sheet);
    if (!dialog || !page)
        return;
    QWidget *opener = page->window()->focusWidget();
    const auto *painted = qobject_cast<const PaintedButton *>(opener);
    // The reason is fixed now: Tab reason only when the current focus widget is a PaintedButton
    // showing its focus ring.
    const Qt::FocusReason reason =
        painted && painted->hasVisibleFocus() ? Qt::TabFocusReason : Qt::OtherFocusReason;
    QPointer<QWidget> guard(page);
    // With page as context, the connection goes away with the page; `find` is moved into the slot
    // and called only inside the queued call.
    QObject::connect(dialog, &QDialog::finished, page, [guard, find = std::move(find), reason] {
        // Queued after the sheet handed the focus back and the page's new
        // widgets show.
        QMetaObject::invokeMethod(
            guard.data(),
            [guard, find, reason] {
                if (!guard)
                    return;
                // `find` runs late, so it sees the rebuilt widgets. A null, hidden or disabled
                // target leaves focus unchanged and nothing scrolls.
                QWidget *target = find();
                if (target && target->isVisible() && target->isEnabled()) {
                    target->setFocus(reason);
                    revealInScrollAreas(target);
                }
            },
            Qt::QueuedConnection);
    });
}

namespace {
const char *const groupControlProperty = "memberGroupID";
} // namespace

void markGroupControl(QWidget *control, const QUuid &id)
{
    // Any valid value under this property marks the widget as a group control for groupControls.
    control->setProperty(groupControlProperty, QVariant::fromValue(id));
}

QList<QWidget *> groupControls(QWidget *root)
{
    QList<QWidget *> found;
    if (!root)
        return found;
    // isVisibleTo(root) drops widgets that clearLayoutLater hid but has not yet deleted.
    for (QWidget *widget : root->findChildren<QWidget *>()) {
        // Retired ones are hidden until they go.
        if (widget->property(groupControlProperty).isValid() && widget->isVisibleTo(root))
            found.append(widget);
    }
    return found;
}

qsizetype groupControlIndex(const QList<QWidget *> &controls, const QUuid &id)
{
    // A linear scan that returns the first control carrying `id`.
    for (qsizetype i = 0; i < controls.size(); ++i)
        if (controls.at(i)->property(groupControlProperty).value<QUuid>() == id)
            return i;
    return -1;
}

QWidget *groupControlAfterSheet(QWidget *root, const QUuid &id, qsizetype index, QWidget *fallback)
{
    const QList<QWidget *> controls = groupControls(root);
    if (const qsizetype at = groupControlIndex(controls, id); at >= 0)
        return controls.at(at);
    // Example: index 3 with three controls left gives controls.at(2), the last. A negative index,
    // or no controls, falls through to `fallback`.
    if (index >= 0 && !controls.isEmpty())
        return controls.at(std::min(index, controls.size() - 1));
    return fallback;
}

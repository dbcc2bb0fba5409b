#include "ui/SheetDialog.h"
#include "ui/DisabledFocus.h"

#include "ui/Appearance.h"
#include "ui/EditorHeader.h"
#include "ui/FormField.h"
#include "ui/ModalFocus.h"
#include "ui/PaintedButton.h"
#include "ui/Palette.h"
#include "ui/PaletteLabel.h"
#include "ui/ReadingOrder.h"
#include "ui/ScrollablePage.h"
#include "ui/SheetActionBar.h"
#include "ui/SheetPresentation.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBoxLayout>
#include <QEvent>
#include <QFocusEvent>
#include <QInputEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>
#include <optional>
#include <utility>

namespace {

// The scrolling body a sheet gets when it is built without one. It asks for
// the whole height of its content, so the sheet keeps its natural size while
// its window has room, and gives way down to a few lines when it has not.
class SheetBody : public QScrollArea {
public:
    explicit SheetBody(QWidget *parent)
        : QScrollArea(parent)
    {
        setObjectName(QStringLiteral("sheetBody"));
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setFocusPolicy(Qt::NoFocus);
        viewport()->setAutoFillBackground(false);
        ScrollablePage::styleScrollBar(verticalScrollBar());
        connect(Appearance::instance(), &Appearance::changed, this,
                [this] { ScrollablePage::styleScrollBar(verticalScrollBar()); });
    }

    QSize sizeHint() const override
    {
        const QWidget *content = widget();
        return content ? content->sizeHint() : QSize();
    }

    QSize minimumSizeHint() const override
    {
        const QWidget *content = widget();
        if (!content)
            return {};
        const QSize least = content->minimumSizeHint();
        return {least.width(),
                std::min(least.height(), SheetDialog::sheetMetrics().minimumBodyHeight)};
    }

    bool hasHeightForWidth() const override { return widget() && widget()->hasHeightForWidth(); }

    int heightForWidth(int width) const override
    {
        return widget() ? widget()->heightForWidth(width) : -1;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The content grew or shrank: the sheet measures itself again.
        if (watched == widget() && event->type() == QEvent::LayoutRequest)
            updateGeometry();
        return QScrollArea::eventFilter(watched, event);
    }
};

bool isHeader(QLayoutItem *item)
{
    return qobject_cast<EditorHeader *>(item->widget()) != nullptr;
}

bool isFooter(QLayoutItem *item)
{
    return qobject_cast<SheetActionBar *>(item->widget()) != nullptr;
}

bool isTextEditor(const QWidget *widget)
{
    return qobject_cast<const QTextEdit *>(widget) || qobject_cast<const QPlainTextEdit *>(widget);
}

// A scroll area of the sheet itself (a text editor's or a popup's does not
// count).
bool scrollsItself(QWidget *sheet, QWidget *widget)
{
    QList<QAbstractScrollArea *> areas = widget->findChildren<QAbstractScrollArea *>();
    if (auto *self = qobject_cast<QAbstractScrollArea *>(widget))
        areas.append(self);
    return std::any_of(areas.begin(), areas.end(), [sheet](QAbstractScrollArea *area) {
        return area->window() == sheet && !isTextEditor(area);
    });
}

// The window whose size bounds a sheet: the first window up the parents that
// is not itself a sheet.
QWidget *boundingWindow(const QWidget *sheet)
{
    QWidget *parent = sheet->parentWidget();
    QWidget *window = parent ? parent->window() : nullptr;
    while (qobject_cast<SheetDialog *>(window) && window->parentWidget())
        window = window->parentWidget()->window();
    return window;
}

// The nearest control at or above `widget` that the Tab key reaches, inside
// its window; null when there is none (a click on a popup menu, say).
QWidget *tabStopAt(QWidget *widget)
{
    for (QWidget *w = widget; w; w = w->parentWidget()) {
        if ((w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus)
            return w;
        if (w->isWindow())
            return nullptr;
    }
    return nullptr;
}

// Which control the user last acted on: the one clicked (buttons here are
// not focused by a click, so the focus alone does not tell) or the one that
// had the focus for a key. A sheet opened by that action came from it.
class LastActedOn : public QObject {
public:
    static LastActedOn &instance()
    {
        // Made while the application object is still being constructed,
        // so it is reached as the core application it is at that moment.
        static LastActedOn *const tracker = [] {
            QCoreApplication *application = QCoreApplication::instance();
            auto *made = new LastActedOn(application);
            application->installEventFilter(made);
            return made;
        }();
        return *tracker;
    }

    [[nodiscard]] QWidget *control() const { return m_control; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            // Only the widget under the pointer counts, not the parents the
            // press goes on to when it is ignored.
            if (auto *widget = qobject_cast<QWidget *>(watched);
                widget && static_cast<QInputEvent *>(event)->timestamp() != m_lastPress) {
                m_lastPress = static_cast<QInputEvent *>(event)->timestamp();
                if (QWidget *stop = tabStopAt(widget))
                    m_control = stop;
            }
            break;
        case QEvent::KeyPress:
            if (QWidget *focused = QApplication::focusWidget())
                m_control = focused;
            break;
        default:
            break;
        }
        return false;
    }

private:
    explicit LastActedOn(QObject *parent)
        : QObject(parent)
    {
    }

    QPointer<QWidget> m_control;
    quint64 m_lastPress = 0;
};

bool takesFocusBack(const QWidget *widget, const QWidget *host)
{
    return widget && widget->window() == host && widget->isVisible() && widget->isEnabled() &&
           (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
}

// How many controls after the one that opened a sheet are remembered, in case
// that one is gone when the sheet closes.
constexpr int returnFocusFollowers = 24;

// From the start: the click that opens the first sheet comes before any sheet.
void watchWhatIsActedOn()
{
    LastActedOn::instance();
    ModalFocus::watch();
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(watchWhatIsActedOn)

SheetDialog::SheetDialog(QWidget *parent)
    : QDialog(parent)
    , m_presentation(new SheetPresentation(this))
{
    setWindowModality(Qt::WindowModal);
    setAttribute(Qt::WA_DeleteOnClose);
    ModalFocus::watch();
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget *, QWidget *now) { revealFocus(now); });
}

SheetDialog::~SheetDialog()
{
    // Its controls go after this part of the sheet: the focus changes their
    // going brings must not reach it.
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
}

void SheetDialog::revealFocus(QWidget *focused)
{
    // The keyboard's control shows wherever the keys took it: down the
    // body, or round from the action bar to the top of a body scrolled to
    // its end (the scroll areas bring a control into view only while Tab
    // moves inside them). A click leaves the body where the pointer found
    // it, and so does the window's activation, which gives the focus back
    // to a control the body may have been scrolled away from since.
    if (!focused || focused->window() != this || !isVisible() ||
        !ModalFocus::lastActionByKeyboard() || !ModalFocus::focusCameByKey())
        return;
    scrollIntoView(focused, this);
}

const SheetDialogMetrics &SheetDialog::sheetMetrics()
{
    static const SheetDialogMetrics m;
    return m;
}

void SheetDialog::reject()
{
    // The window's close button and Escape both come through here.
    if (!m_dismissible)
        return;
    QDialog::reject();
}

void SheetDialog::setVisible(bool visible)
{
    const bool opening = visible && !isVisible();
    // Where the sheet's own code put the focus before it shows.
    const QPointer<QWidget> placed = opening ? focusWidget() : nullptr;
    const bool closing = !visible && isVisible();
    if (opening)
        rememberOpener();
    if (visible && !m_prepared) {
        prepare();
        if (m_fitWidth > 0)
            fitHeightToContent(m_fitWidth);
    }
    // Sized for its window before it is mapped, so that it is placed once,
    // at its final size, before the window manager first sees it.
    if (opening && testAttribute(Qt::WA_Resized)) {
        if (!m_requested.isValid())
            m_requested = size();
        const QScopedValueRollback fittingAsItOpens(m_openingFit, true);
        fitIntoWindow();
    }
    QDialog::setVisible(visible);
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = nullptr;
    if (!visible) {
        if (closing)
            returnFocus();
        return;
    }
    // The sheet follows its window's size while it shows.
    m_window = boundingWindow(this);
    if (m_window)
        m_window->installEventFilter(this);
    fitIntoWindow();
    applyReadingTabOrder(this);
    if (m_opensOnFirstField)
        focusWhereItOpens(placed);
}

bool SheetDialog::focusNextPrevChild(bool next)
{
    if (DisabledFocus::keeps(this))
        return true;
    // Controls may have come and gone since the sheet opened (a file added
    // to a list, a field shown): the chain follows what shows now.
    applyReadingTabOrder(this);
    // From the sheet itself, as it opened without a field: Tab enters at its
    // first control, Backtab at its last.
    if (QApplication::focusWidget() == this) {
        const QList<QWidget *> stops = tabStopsInReadingOrder(this);
        if (!stops.isEmpty()) {
            QWidget *stop = next ? stops.first() : stops.last();
            stop->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    return QDialog::focusNextPrevChild(next);
}

void SheetDialog::focusWhereItOpens(QWidget *placed)
{
    QWidget *field = firstField(this);
    if (!field) {
        // Without a field, on the default button where the sheet names one,
        // its ring showing as on an alert's; else where the sheet put it
        // itself, or on the sheet, never on a button the user did not
        // choose: Return and Space do nothing until Tab moves to a control,
        // and Escape still closes it.
        QAbstractButton *button = defaultButton(this);
        if (button && button->window() == this && button->isEnabled() &&
            button->isVisibleTo(this)) {
            button->setFocus(Qt::OtherFocusReason);
            // Told as a dialog tells the control it opens on, before its
            // window is active: the ring shows from the start.
            QFocusEvent shows(QEvent::FocusIn, Qt::ShortcutFocusReason);
            QCoreApplication::sendEvent(button, &shows);
        } else if (placed && isAncestorOf(placed) && placed->isVisible() && placed->isEnabled())
            placed->setFocus(Qt::OtherFocusReason);
        else
            setFocus(Qt::OtherFocusReason);
        return;
    }
    field->setFocus(Qt::OtherFocusReason);
    // Whatever scrolls it, it shows with its label: the field's block is
    // brought into view, once the body is laid out at its final size.
    QPointer<QWidget> target(field);
    auto reveal = [target, sheet = QPointer<SheetDialog>(this)] {
        if (!target || !sheet || !sheet->isVisible())
            return;
        QWidget *block = target;
        for (QWidget *w = target->parentWidget(); w && w != sheet; w = w->parentWidget()) {
            if (qobject_cast<FormField *>(w)) {
                block = w;
                break;
            }
        }
        for (QWidget *w = target->parentWidget(); w && w != sheet; w = w->parentWidget()) {
            auto *area = qobject_cast<QScrollArea *>(w);
            if (!area || !area->widget() || !area->widget()->isAncestorOf(target))
                continue;
            if (QLayout *inner = area->widget()->layout())
                inner->activate();
            if (block != target && block->height() <= area->viewport()->height())
                area->ensureWidgetVisible(block);
            area->ensureWidgetVisible(target);
        }
    };
    if (layout())
        layout()->activate();
    reveal();
    QTimer::singleShot(0, this, reveal);
}

void SheetDialog::rememberOpener()
{
    m_returnFocus.clear();
    m_openerAncestors.clear();
    m_keptOpener = {};
    QWidget *host = parentWidget() ? parentWidget()->window() : nullptr;
    m_hostFocusAtOpen = host ? host->focusWidget() : nullptr;
    if (!host)
        return;
    QWidget *opener = LastActedOn::instance().control();
    if (!opener || opener->window() != host)
        opener = QApplication::focusWidget();
    if (!opener || opener->window() != host)
        return;
    m_returnFocus.append(opener);
    m_keptOpener = KeptFocus::control(opener, host);
    for (QWidget *w = opener->parentWidget(); w && w != host; w = w->parentWidget())
        m_openerAncestors.append(w);
    QWidget *next = opener->nextInFocusChain();
    for (int seen = 0; next && next != opener && m_returnFocus.size() <= returnFocusFollowers &&
                       seen < 4 * returnFocusFollowers;
         next = next->nextInFocusChain(), ++seen) {
        if (next->window() == host && (next->focusPolicy() & Qt::TabFocus) == Qt::TabFocus)
            m_returnFocus.append(next);
    }
}

void SheetDialog::returnFocus()
{
    QWidget *host = parentWidget() ? parentWidget()->window() : nullptr;
    const QList<QPointer<QWidget>> candidates = std::exchange(m_returnFocus, {});
    const QList<QPointer<QWidget>> ancestors = std::exchange(m_openerAncestors, {});
    const bool openerShows = !candidates.isEmpty() && takesFocusBack(candidates.first(), host);
    // The part of the window the opener stood in that still shows (its row's
    // list, its page's column).
    QWidget *area = host;
    for (const QPointer<QWidget> &ancestor : ancestors) {
        if (ancestor && ancestor->isVisible() && ancestor->window() == host) {
            area = ancestor;
            break;
        }
    }
    // What opened the sheet may have moved the focus on while it showed (to
    // the next step of what the sheet did); that choice stands. Where the
    // opener went, the focus it had may have been handed on down the Tab
    // chain, out of its region of the window (into the sidebar): that is no
    // choice.
    QWidget *region = focusRegionOf(area);
    if (QWidget *current = host ? host->focusWidget() : nullptr;
        current && current != m_hostFocusAtOpen && takesFocusBack(current, host) &&
        (openerShows || (region && region->isAncestorOf(current))))
        return;
    if (candidates.isEmpty())
        return;
    if (openerShows) {
        // Given now, or when its window is active again.
        candidates.first()->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The screen built the opener anew while the sheet showed: the control
    // in its place with its key takes it.
    const KeptFocus kept = std::exchange(m_keptOpener, {});
    if (!kept.keyPath().isEmpty()) {
        if (QWidget *twin = kept.find(host); takesFocusBack(twin, host)) {
            twin->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    // The opener is gone or hidden: the control that came after it in its
    // part of the window takes the focus, else that part's first control.
    // The Tab chain runs on past that part (into a pane beside it, the
    // sidebar), which is no place for the focus to land.
    for (qsizetype i = 1; i < candidates.size(); ++i) {
        QWidget *candidate = candidates.at(i);
        if (takesFocusBack(candidate, host) && area->isAncestorOf(candidate)) {
            candidate->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    for (QWidget *stop : tabStopsInReadingOrder(area)) {
        if (takesFocusBack(stop, host)) {
            stop->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

QSize SheetDialog::room() const
{
    const QWidget *window = boundingWindow(this);
    if (!window)
        return {};
    const int margin = sheetMetrics().windowMargin;
    return window->size() - QSize(2 * margin, 2 * margin);
}

void SheetDialog::prepare()
{
    m_prepared = true;
    scrollBody();
    // A scroll area is no stop of the Tab key: it shows no focus of its own.
    for (QScrollArea *area : findChildren<QScrollArea *>())
        area->setFocusPolicy(Qt::NoFocus);
    nameWindow();
}

void SheetDialog::scrollBody()
{
    auto *column = qobject_cast<QBoxLayout *>(layout());
    if (!column || column->direction() != QBoxLayout::TopToBottom)
        return;
    int first = 0;
    while (first < column->count() && isHeader(column->itemAt(first)))
        ++first;
    int end = column->count();
    while (end > first && isFooter(column->itemAt(end - 1)))
        --end;
    if (first >= end)
        return;
    for (int i = first; i < end; ++i) {
        QLayoutItem *item = column->itemAt(i);
        // Nested layouts stay where they are; a body that scrolls already
        // shrinks by itself.
        if (item->layout() || (item->widget() && scrollsItself(this, item->widget())))
            return;
    }

    auto *body = new SheetBody(this);
    auto *content = new QWidget(body);
    auto *inner = new QVBoxLayout(content);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(column->spacing());
    for (int i = first; i < end; ++i) {
        const int stretch = column->stretch(first);
        QLayoutItem *item = column->takeAt(first);
        if (QWidget *widget = item->widget()) {
            const Qt::Alignment alignment = item->alignment();
            delete item;
            widget->setParent(content);
            inner->addWidget(widget, stretch, alignment);
        } else {
            inner->addItem(item);
            inner->setStretch(inner->count() - 1, stretch);
        }
    }
    // Header and action bar keep their height; only the body gives way.
    for (int i = 0; i < column->count(); ++i) {
        if (QWidget *edge = column->itemAt(i)->widget()) {
            QSizePolicy policy = edge->sizePolicy();
            policy.setVerticalPolicy(QSizePolicy::Fixed);
            edge->setSizePolicy(policy);
        }
    }
    body->setWidget(content);
    // The scroll area fills its widget by default; the sheet's colour shows.
    content->setAutoFillBackground(false);
    column->insertWidget(first, body, 1);
}

void SheetDialog::nameWindow()
{
    if (!windowTitle().isEmpty())
        return;
    QString title;
    if (auto *header = findChild<EditorHeader *>()) {
        if (header->titleLine())
            title = header->titleLine()->text();
    }
    if (title.isEmpty())
        title = accessibleName();
    if (!title.isEmpty())
        setWindowTitle(title);
}

bool SheetDialog::event(QEvent *event)
{
    const bool handled = QDialog::event(event);
    // A sheet as tall as its content follows it: a field shown or hidden
    // after the sheet was measured must not squeeze the others.
    if (event->type() == QEvent::LayoutRequest && m_fitWidth > 0)
        fitHeightToContent(m_fitWidth);
    return handled;
}

void SheetDialog::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    if (m_fitting)
        return;
    // The size it was fitted to as it opened, announced only now.
    if (const std::optional<QSize> fitted = std::exchange(m_fittedWhileHidden, std::nullopt);
        fitted && size() == *fitted)
        return;
    m_requested = size();
    if (isVisible())
        fitIntoWindow();
}

bool SheetDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Resize)
        fitIntoWindow();
    return QDialog::eventFilter(watched, event);
}

void SheetDialog::fitIntoWindow()
{
    const QSize space = room();
    if (!space.isValid() || !m_requested.isValid() || (!isVisible() && !m_openingFit))
        return;
    const QSize target = m_requested.boundedTo(space);
    if (target == size())
        return;
    const QScopedValueRollback fitting(m_fitting, true);
    setFixedSize(target);
    // A hidden sheet hears of its new size only as it shows.
    if (!isVisible())
        m_fittedWhileHidden = target;
}

void SheetDialog::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Palette::background());
    painter.end();
    paintSheetBorder(this);
}

void SheetDialog::fitHeightToContent(int width)
{
    QLayout *column = layout();
    if (!column)
        return;
    m_fitWidth = width;
    column->activate();
    const int height = column->hasHeightForWidth() ? column->totalHeightForWidth(width)
                                                   : column->totalSizeHint().height();
    // Measured as before: the size it has is the one its window allows.
    if (QSize(width, height) == m_requested && isVisible()) {
        fitIntoWindow();
        return;
    }
    setFixedSize(width, height);
}

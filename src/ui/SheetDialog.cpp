#include "ui/SheetDialog.h"

#include "ui/Appearance.h"
#include "ui/EditorHeader.h"
#include "ui/Palette.h"
#include "ui/PaletteLabel.h"
#include "ui/ReadingOrder.h"
#include "ui/ScrollablePage.h"
#include "ui/SheetActionBar.h"
#include "ui/SheetPresentation.h"

#include <QBoxLayout>
#include <QEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextEdit>

#include <algorithm>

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

} // namespace

SheetDialog::SheetDialog(QWidget *parent)
    : QDialog(parent)
    , m_presentation(new SheetPresentation(this))
{
    setWindowModality(Qt::WindowModal);
    setAttribute(Qt::WA_DeleteOnClose);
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
    if (visible && !m_prepared) {
        prepare();
        if (m_fitWidth > 0)
            fitHeightToContent(m_fitWidth);
    }
    QDialog::setVisible(visible);
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = nullptr;
    if (!visible)
        return;
    // The sheet follows its window's size while it shows.
    m_window = boundingWindow(this);
    if (m_window)
        m_window->installEventFilter(this);
    fitIntoWindow();
    applyReadingTabOrder(this);
    if (QWidget *field = firstInputField(this))
        field->setFocus(Qt::OtherFocusReason);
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
    if (!space.isValid() || !m_requested.isValid() || !isVisible())
        return;
    const QSize target = m_requested.boundedTo(space);
    if (target == size())
        return;
    const QScopedValueRollback fitting(m_fitting, true);
    setFixedSize(target);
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

#include "budgets/StagedColumn.h"

#include <QAbstractScrollArea>
#include <QBoxLayout>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QWidget>

#include <array>
#include <utility>

namespace {

// Holds one widget of the column at its own size and remembers the heights
// it had for the last widths asked. A scroll area asks its content for two
// widths (with and without its scroll bar) on every pass, which otherwise
// lays out every card of a long column anew each time one is added.
class HeightCachingHolder : public QWidget {
public:
    HeightCachingHolder(QWidget *content, QWidget *parent)
        : QWidget(parent)
        , m_content(content)
    {
        content->setParent(this);
        setSizePolicy(content->sizePolicy());
    }

    [[nodiscard]] bool hasHeightForWidth() const override { return m_content->hasHeightForWidth(); }

    [[nodiscard]] int heightForWidth(int width) const override
    {
        for (const auto &[cachedWidth, height] : m_heights)
            if (cachedWidth == width)
                return height;
        const int height = m_content->heightForWidth(width);
        m_heights[m_nextSlot] = {width, height};
        m_nextSlot = (m_nextSlot + 1) % m_heights.size();
        return height;
    }

    [[nodiscard]] QSize sizeHint() const override { return m_content->sizeHint(); }
    [[nodiscard]] QSize minimumSizeHint() const override { return m_content->minimumSizeHint(); }

protected:
    bool event(QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::LayoutRequest:
            // The content's own size changed.
            forget();
            updateGeometry();
            m_content->setGeometry(rect());
            break;
        case QEvent::Show:
        case QEvent::FontChange:
        case QEvent::StyleChange:
            forget();
            break;
        case QEvent::Resize:
            m_content->setGeometry(rect());
            break;
        default:
            break;
        }
        return QWidget::event(event);
    }

private:
    void forget() { m_heights.fill({-1, 0}); }

    QWidget *m_content;
    mutable std::array<std::pair<int, int>, 2> m_heights{{{-1, 0}, {-1, 0}}};
    mutable std::size_t m_nextSlot = 0;
};

} // namespace

StagedColumn::StagedColumn(QBoxLayout *column, QObject *parent)
    : QObject(parent)
    , m_column(column)
{
}

void StagedColumn::append(Builder build, int estimatedHeight)
{
    m_pending.append({std::move(build), estimatedHeight, nullptr});
}

void StagedColumn::start(int cover)
{
    if (m_started)
        return;
    m_started = true;
    int covered = 0;
    while (!isComplete() && covered < cover) {
        covered += m_pending.at(m_next).estimatedHeight;
        buildNext();
    }
    // The rest hold their places with room to spare: the column is as tall
    // as it will be, or taller, so that what is added later never squeezes
    // what is already there (the spare room goes below).
    for (qsizetype i = m_next; i < m_pending.size(); ++i) {
        auto *placeholder = new QWidget;
        placeholder->setFixedHeight(placeholderScale * m_pending.at(i).estimatedHeight);
        m_pending[i].placeholder = placeholder;
        if (m_column)
            m_column->addWidget(placeholder);
    }
    followScrolling();
    // The rest waits for the column's first frame, which it would only delay.
    if (QWidget *host = m_column ? m_column->parentWidget() : nullptr; host && !isComplete())
        host->installEventFilter(this);
}

bool StagedColumn::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Paint && m_column && watched == m_column->parentWidget()) {
        watched->removeEventFilter(this);
        schedule();
    }
    return QObject::eventFilter(watched, event);
}

void StagedColumn::finish()
{
    while (!isComplete())
        buildNext();
}

void StagedColumn::buildNext()
{
    if (isComplete())
        return;
    Pending &pending = m_pending[m_next++];
    // Taken out first: the builder's closure is released once it has built.
    const Builder build = std::exchange(pending.build, {});
    const QPointer<QWidget> placeholder = std::exchange(pending.placeholder, nullptr);
    QWidget *widget = build ? build() : nullptr;
    if (!m_column || !widget) {
        delete widget;
        delete placeholder;
        return;
    }
    // The holder starts out in the column's window: moving a widget from one
    // window to another walks the whole focus chain of the window it leaves,
    // which in a full main window costs more than building the widget.
    QWidget *host = m_column->parentWidget();
    auto *holder = new HeightCachingHolder(widget, host);
    // A widget joining a column on screen is shown on the next turn; given
    // the column's width first, it lays itself out once instead of at its
    // default size and then again at the column's.
    const int width = m_column->contentsRect().width();
    if (host && host->isVisible() && width > 0)
        holder->resize(width, holder->hasHeightForWidth() ? holder->heightForWidth(width)
                                                          : holder->sizeHint().height());
    if (placeholder) {
        delete m_column->replaceWidget(placeholder, holder);
        delete placeholder;
    } else {
        m_column->addWidget(holder);
    }
    // Shown now rather than on the next turn, so that no frame shows the
    // place empty.
    if (host && host->isVisible())
        holder->show();
}

void StagedColumn::followScrolling()
{
    const QWidget *host = m_column ? m_column->parentWidget() : nullptr;
    for (QWidget *widget = host ? host->parentWidget() : nullptr; widget;
         widget = widget->parentWidget()) {
        if (auto *area = qobject_cast<QAbstractScrollArea *>(widget)) {
            m_area = area;
            connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this,
                    &StagedColumn::buildInSight);
            return;
        }
    }
}

void StagedColumn::buildInSight()
{
    if (!m_area || !m_column)
        return;
    const QWidget *viewport = m_area->viewport();
    // What scrolls into sight is built before the frame that shows it, as
    // much as fits in one frame: a jump of a whole page leaves the rest of
    // the page to the next turn rather than holding the frame up.
    QElapsedTimer timer;
    timer.start();
    while (!isComplete()) {
        const QWidget *placeholder = m_pending.at(m_next).placeholder;
        if (!placeholder || !placeholder->isVisible() ||
            placeholder->mapTo(m_area->window(), QPoint(0, 0)).y() >
                viewport->mapTo(m_area->window(), QPoint(0, viewport->height())).y())
            break;
        if (timer.elapsed() >= inSightBudgetMS) {
            schedule();
            break;
        }
        buildNext();
    }
}

void StagedColumn::schedule()
{
    if (m_scheduled || isComplete())
        return;
    m_scheduled = true;
    QTimer::singleShot(0, this, &StagedColumn::step);
}

void StagedColumn::step()
{
    m_scheduled = false;
    // A column out of sight (a page covered by another) waits until it is
    // painted again.
    if (QWidget *host = m_column ? m_column->parentWidget() : nullptr; host && !host->isVisible()) {
        host->installEventFilter(this);
        return;
    }
    // A page built before it joined its scroll area finds it now.
    if (!m_area)
        followScrolling();
    QElapsedTimer timer;
    timer.start();
    do
        buildNext();
    while (!isComplete() && timer.elapsed() < turnBudgetMS);
    schedule();
}

int visiblePageHeight(const QWidget *widget)
{
    int height = 0;
    if (const QScreen *screen = widget ? widget->screen() : QGuiApplication::primaryScreen())
        height = screen->availableGeometry().height();
    if (widget && widget->window()->isVisible())
        height = std::max(height, widget->window()->height());
    return height;
}

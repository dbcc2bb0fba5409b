#include "ledger/LedgerWidgets.h"

#include "ui/PaintedButton.h"
#include "ui/Palette.h"
#include "ui/PaletteLabel.h"
#include "ui/RowPainting.h"
#include "ui/Shapes.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

const LedgerWidgetMetrics &LedgerEmptyState::metrics()
{
    static const LedgerWidgetMetrics m;
    return m;
}

LedgerEmptyState::LedgerEmptyState(const QString &title, const QString &description,
                                   QWidget *parent)
    : QWidget(parent)
{
    const LedgerWidgetMetrics &m = metrics();
    setMinimumHeight(m.emptyMinimumHeight);
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(m.emptySpacing);
    layout->addStretch();
    auto *symbol = new SymbolView(u"checkmark.circle"_s, roleColor(PaletteRole::secondaryText),
                                  m.emptySymbolSize, this);
    layout->addWidget(symbol, 0, Qt::AlignHCenter);
    m_title =
        new PaletteLabel(title, roleColor(PaletteRole::primaryText),
                         uiFont(m.emptyTitlePixelSize, QFont::DemiBold), TextWrap::wrap, this);
    m_title->setTextAlignment(Qt::AlignHCenter);
    layout->addWidget(m_title);
    m_description = new PaletteLabel(description, roleColor(PaletteRole::secondaryText),
                                     uiFont(m.emptyDescriptionPixelSize), TextWrap::wrap, this);
    m_description->setTextAlignment(Qt::AlignHCenter);
    layout->addWidget(m_description);
    layout->addStretch();
    setAccessibleName(title);
}

QString LedgerEmptyState::title() const
{
    return m_title->text();
}

QString LedgerEmptyState::description() const
{
    return m_description->text();
}

void LedgerEmptyState::setTexts(const QString &title, const QString &description)
{
    m_title->setText(title);
    m_description->setText(description);
    setAccessibleName(title);
}

void LedgerEmptyState::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintRowCard(painter, QRectF(rect()), metrics().cardRadius);
}

LedgerCardList::LedgerCardList(QWidget *parent)
    : QListView(parent)
    , m_surfaces(new PaintedSurfaces(viewport()))
{
    m_surfaces->setRepaint([this](int row) {
        if (model() && row < model()->rowCount())
            viewport()->update(visualRect(model()->index(row, 0)));
    });
    // Also as the page scrolls or other rows come under a resting pointer.
    m_surfaces->setHoverAt([this](const QPoint &point) { hoverAt(point); });
    setFrameShape(QFrame::NoFrame);
    setUniformItemSizes(true);
    setMouseTracking(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::NoSelection);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    viewport()->setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

PaintedSurfaces::Key LedgerCardList::rowAt(const QPoint &point) const
{
    const QModelIndex index = indexAt(point);
    return {index.isValid() ? index.row() : -1};
}

void LedgerCardList::hoverAt(const QPoint &point)
{
    m_surfaces->setHovered(rowAt(point));
}

void LedgerCardList::keyPressEvent(QKeyEvent *event)
{
    if (!m_focusVisible && event->key() != Qt::Key_Tab && event->key() != Qt::Key_Backtab) {
        m_focusVisible = true;
        viewport()->update();
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
         event->key() == Qt::Key_Space) &&
        currentIndex().isValid()) {
        if (!event->isAutoRepeat())
            emit rowOpened(currentIndex());
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}

void LedgerCardList::focusInEvent(QFocusEvent *event)
{
    m_focusVisible = focusShowsFor(event->reason()).value_or(m_focusVisible);
    QListView::focusInEvent(event);
    viewport()->update();
    // The row the keyboard lands on, not only the list, is told.
    tellPaintedFocusOnArrival(this);
}

QList<PaintedRowPart> LedgerCardList::accessibleParts(const QModelIndex &) const
{
    // The row is the button; what it shows is its name and description.
    return {};
}

void LedgerCardList::activateAccessibleRow(const QModelIndex &index)
{
    if (index.isValid())
        emit rowOpened(index);
}

void LedgerCardList::focusOutEvent(QFocusEvent *event)
{
    if (focusShowsFor(event->reason()))
        m_focusVisible = false;
    QListView::focusOutEvent(event);
    viewport()->update();
}

void LedgerCardList::mousePressEvent(QMouseEvent *event)
{
    m_focusVisible = false;
    if (event->button() == Qt::LeftButton)
        m_surfaces->press(rowAt(event->position().toPoint()));
    keepingCurrentRow(this, [this, event] { QListView::mousePressEvent(event); });
    viewport()->update();
}

void LedgerCardList::mouseMoveEvent(QMouseEvent *event)
{
    hoverAt(event->position().toPoint());
    keepingCurrentRow(this, [this, event] { QListView::mouseMoveEvent(event); });
}

void LedgerCardList::mouseReleaseEvent(QMouseEvent *event)
{
    QListView::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    // Only a click that counts moves the keyboard's row, to the row opened.
    const PaintedSurfaces::Key at = rowAt(event->position().toPoint());
    if (!m_surfaces->release(at))
        return;
    const QModelIndex index = model()->index(at.row, 0);
    setCurrentIndex(index);
    emit rowOpened(index);
}

void LedgerCardList::leaveEvent(QEvent *event)
{
    hoverAt(QPoint(-1, -1));
    QListView::leaveEvent(event);
}

void paintLedgerRowTint(QPainter &painter, const QStyleOptionViewItem &option,
                        const QModelIndex &index, qreal radius)
{
    if (const auto *list = qobject_cast<const LedgerCardList *>(option.widget))
        list->surfaces()->paintTint(painter, {index.row()},
                                    QRectF(option.rect).adjusted(2, 2, -2, -2), radius);
}

void paintLedgerRowFocus(QPainter &painter, const QStyleOptionViewItem &option, qreal radius)
{
    const auto *list = qobject_cast<const LedgerCardList *>(option.widget);
    if (!(option.state & QStyle::State_HasFocus) || !list || !list->showsFocus())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Palette::accent(), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(Shapes::innerStroke(QRectF(option.rect).adjusted(2, 2, -2, -2), radius, 1));
    painter.restore();
}

void LedgerCardList::fitToRows()
{
    const int rows = model() ? model()->rowCount() : 0;
    const int rowHeight = rows > 0 ? sizeHintForRow(0) : 0;
    setFixedHeight(rows * rowHeight);
}

LedgerCard::LedgerCard(QWidget *content, QWidget *parent)
    : QWidget(parent)
{
    const int padding = LedgerEmptyState::metrics().cardPadding;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->setSpacing(0);
    layout->addWidget(content);
}

void LedgerCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintRowCard(painter, QRectF(rect()), LedgerEmptyState::metrics().cardRadius);
}

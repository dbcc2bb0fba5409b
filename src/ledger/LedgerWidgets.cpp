/*
 * Builds the ledger's shared pieces: an empty-state card, a list of painted rows sized to hold all
 * of its rows, free functions that paint a row's tint and focus ring, and a padded card around one
 * widget. The row painters find the LedgerCardList through option.widget and ask it for that row's
 * surface state, so a delegate painting for any other view gets no tint and no ring. LedgerCard
 * takes its padding and both cards take their radius from LedgerEmptyState::metrics(), so the two
 * cards share one look. fitToRows must be called after the model changes, because the list turns
 * off its scroll bars and fixes its own height.
 */
#include "ledger/LedgerWidgets.h"

#include "ui/PaintedButton.h"
#include "ui/Palette.h"
#include "ui/PaletteLabel.h"
#include "ui/RowPainting.h"
#include "ui/Shapes.h"

#include <QPainter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// One instance is built on the first call, and every caller reads the same defaults.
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
    // The stretches above and below centre the symbol, title and description vertically within at
    // least emptyMinimumHeight.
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
    // The title is also the accessible name; setTexts keeps the two in step.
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
    // The widget draws its own rounded card with the shared cardRadius, and the child labels paint
    // over it.
    paintRowCard(painter, QRectF(rect()), metrics().cardRadius);
}

LedgerCardList::LedgerCardList(QWidget *parent)
    : PaintedListView(parent)
{
    setFrameShape(QFrame::NoFrame);
    // Every row is taken as tall as row 0, which fitToRows relies on when it multiplies.
    setUniformItemSizes(true);
    // No scroll bars: the page around the list scrolls, and fitToRows makes the view tall enough
    // for every row.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    // A fixed vertical policy makes layouts keep the height that fitToRows sets.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void LedgerCardList::activate(Key key)
{
    // Only keys for which isStop holds open a row; the key's row becomes a column-0 index for
    // rowOpened.
    if (isStop(key))
        emit rowOpened(model()->index(key.row, 0));
}

QList<PaintedRowPart> LedgerCardList::accessibleParts(const QModelIndex &) const
{
    // The row is the button; what it shows is its name and description.
    return {};
}

void LedgerCardList::activateAccessibleRow(const QModelIndex &index)
{
    // An invalid index is ignored; a valid one goes through activate, the same path a key press
    // takes.
    if (index.isValid())
        activate({index.row()});
}

void paintLedgerRowTint(QPainter &painter, const QStyleOptionViewItem &option,
                        const QModelIndex &index, qreal radius)
{
    // The 2 px inset on every side matches paintLedgerRowFocus, so the tint and the ring share one
    // shape.
    if (const auto *list = qobject_cast<const LedgerCardList *>(option.widget))
        list->surfaces()->paintTint(painter, {index.row()},
                                    QRectF(option.rect).adjusted(2, 2, -2, -2), radius);
}

void paintLedgerRowFocus(QPainter &painter, const QStyleOptionViewItem &option,
                         const QModelIndex &index, qreal radius)
{
    const auto *list = qobject_cast<const LedgerCardList *>(option.widget);
    // Nothing is drawn outside a LedgerCardList, or when the list reports that the row shows no
    // focus.
    if (!list || !list->showsFocus(index.row()))
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Palette::accent(), 1));
    painter.setBrush(Qt::NoBrush);
    // A 1 px inner stroke keeps the accent line inside the inset rect, within the tint's area.
    painter.drawPath(Shapes::innerStroke(QRectF(option.rect).adjusted(2, 2, -2, -2), radius, 1));
    painter.restore();
}

void LedgerCardList::fitToRows()
{
    // For example, 5 rows whose first row hints 58 px give a fixed height of 290; an empty or
    // missing model gives 0.
    const int rows = model() ? model()->rowCount() : 0;
    const int rowHeight = rows > 0 ? sizeHintForRow(0) : 0;
    setFixedHeight(rows * rowHeight);
}

LedgerCard::LedgerCard(QWidget *content, QWidget *parent)
    : QWidget(parent)
{
    // The padding comes from the empty state's metrics, like the card radius used in paintEvent.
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

/*
 * Provides the ledger's search field and its date-range filter. ClaimSearchField wraps a frameless
 * QLineEdit in a painted box with a clear button and re-emits the user's edits. DateRangeFilter is
 * a painted button that holds a copy of a ClaimQuery and opens a DateRangePopover. The popover's
 * basis tabs, preset list and custom date pickers call back into the filter's chooseBasis,
 * choosePreset and setCustomDates, which update the query, refresh the open popover and emit
 * queryChanged. setQuery lets the owner push a query back in without any signal.
 */
#include "ledger/LedgerFilterControls.h"

#include "model/Formatters.h"
#include "ui/AppCalendarPanel.h"
#include "ui/AppDatePicker.h"
#include "ui/FilterDropdown.h"
#include "ui/FormField.h"
#include "ui/PaintedSurfaces.h"
#include "ui/PaletteLabel.h"
#include "ui/PopupPlacement.h"
#include "ui/SectionTabs.h"
#include "ui/Shapes.h"
#include "ui/Symbol.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// A bare symbol that acts as a button.
class SymbolButton : public PaintedButton {
public:
    SymbolButton(QString symbol, int size, QWidget *parent)
        : PaintedButton(parent)
        , m_symbol(std::move(symbol))
        , m_size(size)
    {
        setFixedSize(size, size);
        setCursor(Qt::PointingHandCursor);
        // Tab focus only, so a click on the button leaves keyboard focus where it was, for example
        // in the search text.
        setFocusPolicy(Qt::TabFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The symbol is inset by 15% on each side: a 20-pixel button gets a 3-pixel inset and a
        // 14-pixel symbol.
        const qreal inset = m_size * 0.15;
        const QColor color = isActive() ? Palette::primaryText() : Palette::secondaryText();
        Symbol::paint(&painter, QRectF(rect()).adjusted(inset, inset, -inset, -inset), m_symbol,
                      color);
    }

    QPainterPath focusShape() const override
    {
        // The focus ring follows a rounded rectangle whose radius is 20% of the size.
        return Shapes::continuousRoundedRect(QRectF(rect()), m_size * 0.2);
    }

private:
    QString m_symbol;
    int m_size;
};

// `tint`: the clickable surface's tint over a box that is a button.
void paintFieldBox(QPainter &painter, const QRectF &box, bool active, qreal tint)
{
    const LedgerFilterMetrics &m = ClaimSearchField::metrics();
    // The layers are painted in order: the surface, the accent fill when active, the hover or
    // press tint, and last the border, which is stroked inside the box so the edges do not cut it
    // off.
    const QPainterPath shape = Shapes::continuousRoundedRect(box, m.cornerRadius);
    painter.fillPath(shape, Palette::surface());
    if (active)
        painter.fillPath(shape, Palette::tint(PaletteRole::accent, m.activeFill));
    SurfaceTint::paint(painter, shape, tint);
    painter.setPen(
        QPen(active ? Palette::tint(PaletteRole::accent, m.activeBorder) : Palette::border(),
             m.borderWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(Shapes::innerStroke(box, m.cornerRadius, m.borderWidth));
}

} // namespace

// --- ClaimSearchField ---

const LedgerFilterMetrics &ClaimSearchField::metrics()
{
    // One static metrics object, which the popover, the filter and the box painter also read.
    static const LedgerFilterMetrics m;
    return m;
}

ClaimSearchField::ClaimSearchField(QWidget *parent)
    : QWidget(parent)
{
    const LedgerFilterMetrics &m = metrics();
    setFixedHeight(m.height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *layout = new QHBoxLayout(this);
    // The right padding is half the left, so the clear button sits closer to the edge.
    layout->setContentsMargins(m.horizontalPadding, 0, m.horizontalPadding / 2, 0);
    layout->setSpacing(m.spacing);
    auto *glass = new SymbolView(u"magnifyingglass"_s, roleColor(PaletteRole::secondaryText),
                                 m.symbolSize, this);
    layout->addWidget(glass);
    m_edit = new QLineEdit(this);
    // Frame off, the macOS focus rectangle off and a transparent style, so the box painted behind
    // the edit shows through.
    m_edit->setFrame(false);
    m_edit->setFont(uiFont(m.textPixelSize));
    m_edit->setPlaceholderText(u"搜索单据编号、描述、姓名或金额"_s);
    m_edit->setAccessibleName(u"搜索单据编号、描述、姓名或金额"_s);
    m_edit->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_edit->setStyleSheet(u"QLineEdit { background: transparent; border: none; }"_s);
    layout->addWidget(m_edit, 1);
    auto *clear = new SymbolButton(u"xmark.circle.fill"_s, m.clearButtonSize, this);
    clear->setAccessibleName(u"清除搜索"_s);
    clear->setToolTip(u"清除搜索"_s);
    m_clear = clear;
    layout->addWidget(clear);
    // textEdited fires only for the user's edits, so setText never emits this widget's textEdited.
    connect(m_edit, &QLineEdit::textEdited, this, [this](const QString &text) {
        updateClear();
        emit textEdited(text);
    });
    // clear() does not emit textEdited, so the clear button emits it itself with an empty string.
    connect(clear, &QAbstractButton::clicked, this, [this] {
        m_edit->clear();
        updateClear();
        emit textEdited(QString());
    });
    updateClear();
}

QString ClaimSearchField::text() const
{
    return m_edit->text();
}

void ClaimSearchField::setText(const QString &text)
{
    // QLineEdit::setText moves the cursor to the end and drops the undo history, so it is skipped
    // when the text is already the same.
    if (m_edit->text() != text)
        m_edit->setText(text);
    updateClear();
}

void ClaimSearchField::setPlaceholder(const QString &placeholder)
{
    m_edit->setPlaceholderText(placeholder);
    m_edit->setAccessibleName(placeholder);
}

void ClaimSearchField::setClearable(bool clearable)
{
    m_clearable = clearable;
    updateClear();
}

void ClaimSearchField::updateClear()
{
    // The clear button shows only when clearing is allowed and there is text.
    m_clear->setVisible(m_clearable && !m_edit->text().isEmpty());
}

QSize ClaimSearchField::sizeHint() const
{
    return {280, metrics().height};
}

void ClaimSearchField::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The search field's box is never highlighted or tinted.
    paintFieldBox(painter, QRectF(rect()), false, 0);
    // The text field takes its colours from the palette of the moment.
    QPalette palette = m_edit->palette();
    palette.setColor(QPalette::Text, Palette::primaryText());
    palette.setColor(QPalette::PlaceholderText, Palette::secondaryText());
    // The palette is set only when it differs, so painting the field does not change the edit's
    // palette each time.
    if (palette != m_edit->palette())
        m_edit->setPalette(palette);
}

// --- DateRangePopover ---

DateRangePopover::DateRangePopover(DateRangeFilter *filter)
    : QFrame(filter, Qt::Popup)
    , m_filter(filter)
{
    // A Qt::Popup window parented to the filter; WA_DeleteOnClose destroys it when it closes.
    const LedgerFilterMetrics &m = ClaimSearchField::metrics();
    setAttribute(Qt::WA_DeleteOnClose);
    setAccessibleName(u"日期"_s);
    setFixedWidth(m.datePopoverWidth);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(m.popoverPadding, m.popoverPadding, m.popoverPadding,
                               m.popoverPadding);
    layout->setSpacing(m.spacing);
    // Basis tabs appear only with at least two bases; otherwise m_tabs stays null and refresh
    // skips it.
    if (filter->bases().size() >= 2) {
        QStringList titles;
        for (ClaimDateBasis basis : filter->bases())
            titles.append(claimDateBasisTitle(basis));
        m_tabs =
            new SectionTabs(titles, int(filter->bases().indexOf(filter->query().dateBasis)), this);
        m_tabs->setAccessibleName(u"日期依据"_s);
        connect(m_tabs, &SectionTabs::currentIndexChanged, this,
                [this](int index) { m_filter->chooseBasis(m_filter->bases().at(index)); });
        layout->addWidget(m_tabs);
    }
    m_model = new QStandardItemModel(this);
    auto *list = new FilterOptionList(this);
    m_list = list;
    m_list->setModel(m_model);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setAccessibleName(u"日期范围"_s);
    // Opened from the keyboard, the keyboard's row shows at once.
    list->setFocusRingShown(filter->hasVisibleFocus());
    connect(m_list, &QListView::activated, this, [this](const QModelIndex &index) {
        // The activated row maps to allDateRangePresets by position, the same order refresh
        // appends them in.
        m_filter->choosePreset(allDateRangePresets().at(index.row()));
    });
    layout->addWidget(m_list);

    m_custom = new QWidget(this);
    auto *custom = new QVBoxLayout(m_custom);
    custom->setContentsMargins(0, 0, 0, 0);
    custom->setSpacing(4);
    auto *row = new QHBoxLayout;
    row->setSpacing(m.spacing);
    m_start =
        new AppDatePicker(u"开始"_s, filter->query().startDate, std::nullopt, false, m_custom);
    m_end = new AppDatePicker(u"结束"_s, filter->query().endDate, std::nullopt, false, m_custom);
    m_start->setAccessibleName(u"开始"_s);
    m_end->setAccessibleName(u"结束"_s);
    row->addWidget(m_start, 1);
    row->addWidget(new PaletteLabel(u"至"_s, roleColor(PaletteRole::secondaryText),
                                    uiFont(m.textPixelSize), TextWrap::singleLine, m_custom));
    row->addWidget(m_end, 1);
    custom->addLayout(row);
    m_error = new FieldErrorText(std::nullopt, m_custom);
    custom->addWidget(m_error);
    layout->addWidget(m_custom);
    connect(m_start, &AppDatePicker::selectionChanged, this, [this](const Date &date) {
        // A date equal to the query's causes no update, which also covers refresh setting the
        // pickers to the query's own dates.
        if (date != m_filter->query().startDate)
            m_filter->setCustomDates(date, m_filter->query().endDate);
    });
    connect(m_end, &AppDatePicker::selectionChanged, this, [this](const Date &date) {
        if (date != m_filter->query().endDate)
            m_filter->setCustomDates(m_filter->query().startDate, date);
    });
    // Fills the presets, the tabs, the pickers and the error from the current query before the
    // popover is first shown.
    refresh();
    // The keyboard starts on the presets, at the one in effect: Up, Down and
    // Return choose at once, as in a dropdown's list.
    m_list->setFocus(Qt::PopupFocusReason);
}

void DateRangePopover::refresh()
{
    const ClaimQuery &query = m_filter->query();
    // The list is rebuilt from scratch on every refresh, and the preset in effect is marked as
    // chosen and made current.
    m_model->clear();
    QModelIndex current;
    for (DateRangePreset preset : allDateRangePresets()) {
        auto *item = new QStandardItem(dateRangePresetTitle(preset));
        item->setEditable(false);
        item->setData(preset == query.datePreset, FilterOptionDelegate::ChosenRole);
        item->setData(false, FilterOptionDelegate::SectionRole);
        m_model->appendRow(item);
        if (preset == query.datePreset)
            current = item->index();
    }
    m_list->setCurrentIndex(current);
    // The list's height is the sum of its row hints plus 2, and the scroll bar is off, so every
    // preset shows without scrolling: eight rows of 28 pixels would give 226.
    int height = 0;
    for (int row = 0; row < m_model->rowCount(); ++row)
        height += m_list->sizeHintForRow(row);
    m_list->setFixedHeight(height + 2);
    if (m_tabs)
        m_tabs->setCurrentIndex(int(m_filter->bases().indexOf(query.dateBasis)));
    // The custom dates and their error show only for the custom preset.
    const bool custom = query.datePreset == DateRangePreset::custom;
    m_custom->setVisible(custom);
    m_start->setSelection(query.startDate);
    m_end->setSelection(query.endDate);
    // The error appears while the custom range is not valid and is cleared once it is.
    m_error->setMessage(query.isCustomRangeValid()
                            ? std::nullopt
                            : std::optional<QString>(u"开始日期不能晚于结束日期。"_s));
    // The size follows the content; a change of size reaches resizeEvent, which places the popover
    // again.
    adjustSize();
}

void DateRangePopover::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    // Grown or shrunk (the custom range or its error came or went): placed
    // anew, so that a popover over the button still ends at it.
    if (isVisible())
        m_filter->place();
}

void DateRangePopover::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Palette::surface());
    painter.setPen(Palette::border());
    // The border is inset by half a pixel so its 1-pixel line lands on whole pixels.
    painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

// --- DateRangeFilter ---

DateRangeFilter::DateRangeFilter(const ClaimQuery &query, QList<ClaimDateBasis> bases,
                                 QWidget *parent)
    : PaintedButton(parent)
    , m_query(query)
    , m_bases(std::move(bases))
{
    const LedgerFilterMetrics &m = ClaimSearchField::metrics();
    setAccessibleName(u"日期"_s);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setFixedHeight(m.height);
    setMinimumWidth(m.dateMinimumWidth);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // A second click while the popover is open closes it instead of opening another.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_popover)
            m_popover->close();
        else
            showPopover();
    });
}

void DateRangeFilter::setQuery(const ClaimQuery &query)
{
    // The query is always stored, but the popover and the button are refreshed only when one of
    // these four date fields changed; changes to other fields cause no refresh.
    const bool same = query.datePreset == m_query.datePreset &&
                      query.dateBasis == m_query.dateBasis &&
                      query.startDate == m_query.startDate && query.endDate == m_query.endDate;
    m_query = query;
    if (same)
        return;
    if (m_popover)
        m_popover->refresh();
    updateGeometry();
    update();
}

QString DateRangeFilter::summaryText() const
{
    // A custom range shows both dates; every other preset shows its title.
    if (m_query.datePreset == DateRangePreset::custom)
        return formatDate(m_query.startDate) + u" – "_s + formatDate(m_query.endDate);
    return dateRangePresetTitle(m_query.datePreset);
}

bool DateRangeFilter::isHighlighted() const
{
    // Any preset other than all highlights the button as active.
    return m_query.datePreset != DateRangePreset::all;
}

QString DateRangeFilter::accessibleValue() const
{
    return claimDateBasisTitle(m_query.dateBasis) + u' ' + summaryText();
}

void DateRangeFilter::showPopover()
{
    if (m_popover)
        return;
    auto *popover = new DateRangePopover(this);
    m_popover = popover;
    // The size is fixed before place(), so the placement works with the popover's real size.
    popover->adjustSize();
    place();
    popover->show();
}

void DateRangeFilter::place()
{
    if (!m_popover)
        return;
    const LedgerFilterMetrics &m = ClaimSearchField::metrics();
    // The window's own rectangle, not its frame's: a popup has none.
    m_popover->setGeometry(PopupPlacement::beside(this, m_popover->size(),
                                                  PopupPlacement::Alignment::leading, m.popoverGap)
                               .geometry);
}

void DateRangeFilter::chooseBasis(ClaimDateBasis basis)
{
    // An unchanged basis emits nothing; the tabs already show the new choice, so the popover is
    // not refreshed.
    if (m_query.dateBasis == basis)
        return;
    m_query.dateBasis = basis;
    update();
    emit queryChanged(m_query);
}

// choosePreset emits even when the preset is unchanged. A non-custom preset closes the popover;
// custom keeps it open and refreshes it, so the date pickers appear.
void DateRangeFilter::choosePreset(DateRangePreset preset)
{
    m_query.datePreset = preset;
    updateGeometry();
    update();
    if (preset != DateRangePreset::custom && m_popover)
        m_popover->close();
    else if (m_popover)
        m_popover->refresh();
    emit queryChanged(m_query);
}

void DateRangeFilter::setCustomDates(const Date &start, const Date &end)
{
    // The dates are stored and emitted even when start is after end; refresh shows the error
    // meanwhile.
    m_query.startDate = start;
    m_query.endDate = end;
    if (m_popover)
        m_popover->refresh();
    updateGeometry();
    update();
    emit queryChanged(m_query);
}

QSize DateRangeFilter::sizeHint() const
{
    const LedgerFilterMetrics &m = ClaimSearchField::metrics();
    const QFontMetrics basis(uiFont(m.textPixelSize));
    const QFontMetrics summary(uiFont(m.textPixelSize, QFont::Medium));
    // The width adds the padding on both sides, the calendar symbol, a gap, the basis text, a gap,
    // the summary text, a double gap and the chevron, and never drops below dateMinimumWidth.
    const int width = m.horizontalPadding * 2 + m.symbolSize + m.spacing +
                      basis.horizontalAdvance(claimDateBasisTitle(m_query.dateBasis)) + m.spacing +
                      summary.horizontalAdvance(summaryText()) + m.spacing * 2 + m.chevronSize;
    return {std::max(width, m.dateMinimumWidth), m.height};
}

void DateRangeFilter::paintEvent(QPaintEvent *)
{
    const LedgerFilterMetrics &m = ClaimSearchField::metrics();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect());
    const bool active = isHighlighted();
    // The box is highlighted by a non-all preset, and tinted by the button's enabled, pressed and
    // hover state.
    paintFieldBox(painter, box, active,
                  SurfaceTint::opacity(looksEnabled(), isPressed(), hoverLevel()));
    if (hasVisibleFocus()) {
        // The focus ring is drawn in the accent colour over the normal border.
        painter.setPen(QPen(Palette::accent(), m.borderWidth));
        painter.drawPath(Shapes::innerStroke(box, m.cornerRadius, m.borderWidth));
    }
    qreal x = m.horizontalPadding;
    const qreal midY = box.height() / 2;
    Symbol::paint(&painter, QRectF(x, midY - m.symbolSize / 2.0, m.symbolSize, m.symbolSize),
                  u"calendar"_s, active ? Palette::accent() : Palette::secondaryText());
    x += m.symbolSize + m.spacing;
    const QFont basisFont = uiFont(m.textPixelSize);
    const QString basis = claimDateBasisTitle(m_query.dateBasis);
    const int basisWidth = QFontMetrics(basisFont).horizontalAdvance(basis);
    painter.setFont(basisFont);
    painter.setPen(Palette::secondaryText());
    painter.drawText(QRectF(x, 0, basisWidth, box.height()), Qt::AlignVCenter | Qt::AlignLeft,
                     basis);
    x += basisWidth + m.spacing;
    // The chevron is pinned to the right. The summary gets the space between the basis text and
    // the chevron, clamped at zero, and is elided to fit.
    const qreal chevronX = box.width() - m.horizontalPadding - m.chevronSize;
    const QFont summaryFont = uiFont(m.textPixelSize, QFont::Medium);
    painter.setFont(summaryFont);
    painter.setPen(active ? Palette::accent() : Palette::primaryText());
    const QRectF summaryRect(x, 0, std::max(0.0, chevronX - m.spacing - x), box.height());
    painter.drawText(summaryRect, Qt::AlignVCenter | Qt::AlignLeft,
                     QFontMetrics(summaryFont)
                         .elidedText(summaryText(), Qt::ElideRight, int(summaryRect.width())));
    Symbol::paint(&painter,
                  QRectF(chevronX, midY - m.chevronSize / 2.0, m.chevronSize, m.chevronSize),
                  u"chevron.down"_s, Palette::secondaryText());
}

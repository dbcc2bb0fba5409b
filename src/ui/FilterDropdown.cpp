/*
 * A filter button that shows its label, the current option's symbol and title, and a chevron, and
 * opens a popup list of the options when clicked. The dropdown holds the options, the current
 * value and the search query; the popup reads them through options(), currentIndex() and
 * listedOptions() each time it rebuilds its model, writes typed text back with setQuery(), and
 * hands a pick to choose(), which sets the value, clears the query and emits valueChosen. Popup
 * rows carry their option index and kind in item roles, which FilterOptionDelegate paints from and
 * FilterOptionList uses to tell options from headings.
 */
#include "ui/FilterDropdown.h"

#include "model/TextSearch.h"
#include "ui/AppStyle.h"
#include "ui/InteractiveSurface.h"
#include "ui/PopupPlacement.h"
#include "ui/Shapes.h"
#include "ui/Symbol.h"
#include "ui/TextMeasures.h"
#include "ui/WidgetAccessibility.h"

#include <QApplication>
#include <QBoxLayout>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTextDocument>

namespace {
QColor tintOf(const std::optional<PaletteRole> &tint)
{
    // An option with no tint of its own draws its symbol in the accent colour.
    return tint ? Palette::color(*tint) : Palette::accent();
}
} // namespace

FilterDropdownPopup::FilterDropdownPopup(FilterDropdown *dropdown)
    : QFrame(dropdown, Qt::Popup)
    , m_dropdown(dropdown)
{
    const FilterDropdownMetrics &m = FilterDropdown::metrics();
    // The popup is a child of the dropdown and deletes itself once closed, so each click builds a
    // fresh one.
    setAttribute(Qt::WA_DeleteOnClose);
    setAccessibleName(dropdown->label());
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(m.popupPadding, m.popupPadding, m.popupPadding, m.popupPadding);
    layout->setSpacing(m.popupPadding);
    if (dropdown->isSearchable()) {
        m_search = new QLineEdit(this);
        m_search->setPlaceholderText(QStringLiteral("搜索"));
        m_search->setAccessibleName(QStringLiteral("搜索"));
        m_search->setClearButtonEnabled(true);
        // The query lives on the dropdown, so a search left without choosing is still there when
        // the popup opens again; choose() clears it.
        m_search->setText(dropdown->query());
        connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
            m_dropdown->setQuery(text);
            rebuild();
        });
        layout->addWidget(m_search);
    }
    m_model = new QStandardItemModel(this);
    m_list = new FilterOptionList(this);
    m_list->setModel(m_model);
    m_list->setUniformItemSizes(false);
    m_list->setAccessibleName(dropdown->label());
    // Opened from the keyboard, the keyboard's row shows at once.
    m_list->setFocusRingShown(dropdown->hasVisibleFocus());
    connect(m_list, &QListView::activated, this, &FilterDropdownPopup::choose);
    layout->addWidget(m_list);
    // The model is filled before focus is given, so the list already has its current row when it
    // takes the keyboard.
    rebuild();
    // With a search field the keyboard starts there, so typing filters at once; otherwise it
    // starts on the list.
    if (m_search)
        m_search->setFocus();
    else
        m_list->setFocus();
}

void FilterDropdownPopup::rebuild()
{
    // Refills the model from the listed options in their order. A heading row goes before the
    // first listed option with a section and wherever the section differs from the previous listed
    // option's: sections A, A, B give heading A, two options, heading B, one option. The previous
    // section is recorded even when empty, so A, (none), A gives heading A twice.
    m_model->clear();
    const QList<FilterOption> &options = m_dropdown->options();
    const int chosen = m_dropdown->currentIndex();
    QString lastSection;
    bool first = true;
    QModelIndex current;
    for (int i : m_dropdown->listedOptions()) {
        const FilterOption &option = options.at(i);
        if (!option.section.isEmpty() && (first || option.section != lastSection)) {
            auto *heading = new QStandardItem(option.section);
            // Headings are enabled but not selectable, so only options can become the selection.
            heading->setFlags(Qt::ItemIsEnabled);
            heading->setData(true, FilterOptionDelegate::SectionRole);
            heading->setAccessibleText(option.section);
            m_model->appendRow(heading);
        }
        lastSection = option.section;
        first = false;
        auto *item = new QStandardItem(option.title);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        item->setData(option.symbol, FilterOptionDelegate::SymbolRole);
        if (option.tint)
            item->setData(int(*option.tint), FilterOptionDelegate::TintRole);
        item->setData(i == chosen, FilterOptionDelegate::ChosenRole);
        // The index is into the dropdown's full option list, so a filtered list still reports the
        // right option when picked.
        item->setData(i, FilterOptionDelegate::OptionIndexRole);
        m_model->appendRow(item);
        if (i == chosen)
            current = item->index();
    }
    // No option was listed: a single enabled, unselectable no-match line takes the list's place.
    if (first) {
        auto *none = new QStandardItem(QStringLiteral("没有匹配的选项"));
        none->setFlags(Qt::ItemIsEnabled);
        none->setData(true, FilterOptionDelegate::NoMatchRole);
        m_model->appendRow(none);
    }
    // The current row is set only when the chosen option survived the filter.
    if (current.isValid())
        m_list->setCurrentIndex(current);
    const FilterDropdownMetrics &m = FilterDropdown::metrics();
    int contentHeight = 0;
    for (int row = 0; row < m_model->rowCount(); ++row)
        contentHeight += m_model->item(row)->data(FilterOptionDelegate::SectionRole).toBool()
                             ? m.sectionHeight
                             : m.rowHeight;
    // Heights are summed as the delegate sizes rows (headings at sectionHeight, options and the
    // no-match line at rowHeight); one heading and three options give sectionHeight + 3 ×
    // rowHeight + 2, kept between one row and popupMaximumHeight, beyond which the list scrolls.
    m_list->setFixedHeight(std::clamp(contentHeight + 2, m.rowHeight, m.popupMaximumHeight));
    // The popup follows the list's new height after each rebuild, while typing included.
    adjustSize();
}

bool FilterDropdownPopup::showsNoMatch() const
{
    // True only when the sole row is the no-match line.
    return m_model->rowCount() == 1 &&
           m_model->item(0)->data(FilterOptionDelegate::NoMatchRole).toBool();
}

QList<int> FilterDropdownPopup::visibleOptions() const
{
    QList<int> shown;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        // Headings and the no-match line have no option index, so only options are returned, as
        // indices into the full list.
        const QVariant index = m_model->item(row)->data(FilterOptionDelegate::OptionIndexRole);
        if (index.isValid())
            shown.append(index.toInt());
    }
    return shown;
}

void FilterDropdownPopup::choose(const QModelIndex &index)
{
    const QVariant option = index.data(FilterOptionDelegate::OptionIndexRole);
    // Clicks or keys on a heading or the no-match line choose nothing and leave the popup open.
    if (!option.isValid())
        return;
    // choose() emits valueChosen, and a receiver may delete the dropdown and with it this child
    // popup; close only if it still exists.
    QPointer<FilterDropdownPopup> self(this);
    m_dropdown->choose(option.toInt());
    if (self)
        close();
}

void FilterDropdownPopup::paintEvent(QPaintEvent *)
{
    const FilterDropdownMetrics &m = FilterDropdown::metrics();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), Palette::surface());
    painter.setPen(QPen(Palette::border(), m.borderWidth));
    // The half-pixel inset keeps the border's stroke inside the popup's rectangle.
    painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

FilterDropdown::FilterDropdown(const QString &label, QWidget *parent)
    : PaintedButton(parent)
    , m_label(label)
{
    installWidgetAccessibility();
    setAccessibleName(label);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Every click opens the popup; showPopup ignores clicks while one is open.
    connect(this, &QAbstractButton::clicked, this, &FilterDropdown::showPopup);
}

const FilterDropdownMetrics &FilterDropdown::metrics()
{
    static const FilterDropdownMetrics m;
    return m;
}

void FilterDropdown::setOptions(QList<FilterOption> options)
{
    // The current value is kept and matched again by value: if no new option carries it,
    // currentIndex() is -1 and the button shows no title.
    m_options = std::move(options);
    refreshToolTip();
    updateGeometry();
    update();
}

void FilterDropdown::setCurrentValue(const QVariant &value)
{
    m_current = value;
    refreshToolTip();
    update();
}

int FilterDropdown::currentIndex() const
{
    // The first option whose value equals the current one wins, so duplicate values always resolve
    // to the earlier option; -1 when none matches.
    for (int i = 0; i < m_options.size(); ++i) {
        if (m_options.at(i).value == m_current)
            return i;
    }
    return -1;
}

void FilterDropdown::setSearchable(bool searchable)
{
    // Read only as a popup is built, so a change shows in the next popup, not an open one.
    m_searchable = searchable;
}

QList<int> FilterDropdown::listedOptions() const
{
    // Spaces and tabs around the search do not count; other white space does.
    qsizetype start = 0;
    qsizetype end = m_query.size();
    auto blank = [](QChar c) {
        return c == u' ' || c == u'\t';
    };
    while (start < end && blank(m_query.at(start)))
        ++start;
    while (end > start && blank(m_query.at(end - 1)))
        --end;
    // A query of "  Tra\t" becomes "Tra" and, once folded, matches any title containing it. A
    // non-searchable dropdown or an all-blank query leaves the needle empty, which lists every
    // option.
    const QString needle =
        m_searchable ? foldedForSearch(m_query.mid(start, end - start)) : QString();
    QList<int> listed;
    for (int i = 0; i < m_options.size(); ++i) {
        if (needle.isEmpty() || foldedForSearch(m_options.at(i).title).contains(needle))
            listed.append(i);
    }
    return listed;
}

void FilterDropdown::setMarksActive(bool marksActive)
{
    m_marksActive = marksActive;
    update();
}

bool FilterDropdown::isMarkedActive() const
{
    // With no options there is no first one to match: a filter that offers
    // nothing reads as set.
    return m_marksActive && (m_options.isEmpty() || currentIndex() != 0);
}

void FilterDropdown::setButtonWidths(int minimumWidth, std::optional<int> width)
{
    m_minimumWidth = minimumWidth;
    m_width = width;
    // A fixed width never goes below the minimum: width 120 with minimum 160 gives 160.
    if (m_width)
        setFixedWidth(std::max(*m_width, m_minimumWidth));
    else
        setMinimumWidth(m_minimumWidth);
    refreshToolTip();
    updateGeometry();
}

void FilterDropdown::showPopup()
{
    // Only one popup at a time; further clicks while it is open do nothing.
    if (m_popup)
        return;
    auto *popup = new FilterDropdownPopup(this);
    m_popup = popup;
    const FilterDropdownMetrics &m = metrics();
    popup->setFixedWidth(m.popupWidth);
    popup->adjustSize();
    // The window's own rectangle, not its frame's: a popup has none.
    popup->setGeometry(
        PopupPlacement::beside(this, popup->size(), PopupPlacement::Alignment::leading, m.popupGap)
            .geometry);
    popup->show();
}

void FilterDropdown::choose(int optionIndex)
{
    // An index outside the options is ignored: no value changes and no signal is sent.
    if (optionIndex < 0 || optionIndex >= m_options.size())
        return;
    const QVariant value = m_options.at(optionIndex).value;
    // The value is stored before the signal, so receivers reading the dropdown see the new choice.
    m_current = value;
    m_query.clear();
    refreshToolTip();
    update();
    emit valueChosen(value);
}

void FilterDropdown::refreshToolTip()
{
    const int index = currentIndex();
    // Titles are names people typed; the tooltip shows them as plain text.
    setToolTip(m_width && index >= 0
                   ? Qt::convertFromPlainText(m_options.at(index).title, Qt::WhiteSpaceNormal)
                   : QString());
}

QFont FilterDropdown::labelFont() const
{
    QFont f = font();
    f.setPixelSize(metrics().labelPixelSize);
    return f;
}

QFont FilterDropdown::titleFont() const
{
    QFont f = font();
    f.setPixelSize(metrics().titlePixelSize);
    f.setWeight(QFont::Medium);
    return f;
}

QSize FilterDropdown::sizeHint() const
{
    const FilterDropdownMetrics &m = metrics();
    const int index = currentIndex();
    const QString title = index >= 0 ? m_options.at(index).title : QString();
    // Space for a symbol is always reserved, even when the current option has none. A fixed width
    // replaces this content width outright, still bounded below by the minimum.
    const int content = TextMeasures::horizontalAdvance(labelFont(), m_label) + m.spacing +
                        m.symbolSize + m.spacing +
                        TextMeasures::horizontalAdvance(titleFont(), title) + m.spacing +
                        m.chevronSize + 2 * m.horizontalPadding;
    int width = std::max(content, m_minimumWidth);
    if (m_width)
        width = std::max(*m_width, m_minimumWidth);
    return {width, m.height};
}

QSize FilterDropdown::minimumSizeHint() const
{
    // The narrowest the button may go is its fixed width if set, else its minimum.
    return {m_width ? std::max(*m_width, m_minimumWidth) : m_minimumWidth, metrics().height};
}

QPainterPath FilterDropdown::hitShape() const
{
    // Clicks and hover count only inside the rounded shape, not its corners.
    return Shapes::continuousRoundedRect(QRectF(rect()), metrics().cornerRadius);
}

void FilterDropdown::paintEvent(QPaintEvent *)
{
    const FilterDropdownMetrics &m = metrics();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A clickable surface: faded when disabled (not merely on a page in
    // motion), tinted under the pointer.
    if (!looksEnabled())
        painter.setOpacity(InteractiveSurface::metrics().disabledOpacity);
    const QRectF box(rect());
    const bool active = isMarkedActive();
    const QPainterPath shape = Shapes::continuousRoundedRect(box, m.cornerRadius);
    // Layers: the surface, then an accent tint when the filter is set, then the hover and press
    // tint over both.
    painter.fillPath(shape, Palette::surface());
    if (active)
        painter.fillPath(shape, Palette::tint(PaletteRole::accent, m.activeFillTint));
    SurfaceTint::paint(painter, shape,
                       SurfaceTint::opacity(looksEnabled(), isPressed(), hoverLevel()));
    // A visible keyboard focus outranks the active tint, which outranks the plain border.
    const QColor outline = hasVisibleFocus() ? Palette::accent()
                           : active ? Palette::tint(PaletteRole::accent, m.activeBorderTint)
                                    : Palette::border();
    painter.setPen(QPen(outline, m.borderWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(Shapes::innerStroke(box, m.cornerRadius, m.borderWidth));

    qreal x = m.horizontalPadding;
    const qreal midY = box.height() / 2;
    painter.setFont(labelFont());
    painter.setPen(Palette::secondaryText());
    const int labelWidth = QFontMetrics(labelFont()).horizontalAdvance(m_label);
    painter.drawText(QRectF(x, 0, labelWidth, box.height()), Qt::AlignVCenter | Qt::AlignLeft,
                     m_label);
    x += labelWidth + m.spacing;

    const int index = currentIndex();
    const QColor titleColor = active ? Palette::accent() : Palette::primaryText();
    // The chevron is pinned to the right; the title takes what lies between the symbol and the
    // chevron, elided to fit, and shrinks to nothing rather than going negative.
    const qreal chevronX = box.width() - m.horizontalPadding - m.chevronSize;
    if (index >= 0) {
        const FilterOption &option = m_options.at(index);
        // Unlike sizeHint, the symbol's space is taken here only when the option has a symbol.
        if (!option.symbol.isEmpty()) {
            Symbol::paint(&painter,
                          QRectF(x, midY - m.symbolSize / 2.0, m.symbolSize, m.symbolSize),
                          option.symbol, tintOf(option.tint));
            x += m.symbolSize + m.spacing;
        }
        painter.setFont(titleFont());
        painter.setPen(titleColor);
        const QRectF titleRect(x, 0, std::max(0.0, chevronX - m.spacing - x), box.height());
        painter.drawText(titleRect, Qt::AlignVCenter | Qt::AlignLeft,
                         QFontMetrics(titleFont())
                             .elidedText(option.title, Qt::ElideRight, int(titleRect.width())));
    }
    Symbol::paint(&painter,
                  QRectF(chevronX, midY - m.chevronSize / 2.0, m.chevronSize, m.chevronSize),
                  QStringLiteral("chevron.down"), Palette::secondaryText());
}

void FilterOptionDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                 const QModelIndex &index) const
{
    const FilterDropdownMetrics &m = FilterDropdown::metrics();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QRectF row(option.rect);
    // The scroll bar lies over the list: a long list's rows (their tint and
    // check mark) end before it.
    if (const auto *view = qobject_cast<const QAbstractScrollArea *>(option.widget);
        view && view->verticalScrollBar()->maximum() > 0)
        row.setRight(row.right() - AppStyle::scrollBarMetrics().extent);
    QFont f = option.font;
    // Section headings and the no-match line are texts, not options.
    const bool noMatch = index.data(NoMatchRole).toBool();
    if (noMatch || index.data(SectionRole).toBool()) {
        // The no-match line is centred at title size; section headings sit at the bottom of their
        // taller rows, in bold at section size.
        f.setPixelSize(noMatch ? m.titlePixelSize : m.sectionPixelSize);
        if (!noMatch)
            f.setWeight(QFont::DemiBold);
        painter->setFont(f);
        painter->setPen(Palette::secondaryText());
        painter->drawText(row.adjusted(m.horizontalPadding / 2.0, 0, 0, 0),
                          Qt::AlignLeft | (noMatch ? Qt::AlignVCenter : Qt::AlignBottom),
                          index.data().toString());
        painter->restore();
        return;
    }
    const bool chosen = index.data(ChosenRole).toBool();
    const QPainterPath shape = Shapes::continuousRoundedRect(row, m.rowCornerRadius);
    if (chosen)
        painter->fillPath(shape, Palette::tint(PaletteRole::accent, m.chosenTint));
    // Each option is a clickable surface; the keyboard's row is ringed.
    if (const auto *list = qobject_cast<const FilterOptionList *>(option.widget)) {
        // Hover and press tint come from the list's surfaces; the ring is drawn only on the row
        // the list says shows the keyboard's focus.
        list->surfaces()->paintTint(*painter, {index.row()}, shape);
        if (list->showsFocus(index.row())) {
            painter->setPen(QPen(Palette::accent(), m.focusBorderWidth));
            painter->setBrush(Qt::NoBrush);
            painter->drawPath(Shapes::innerStroke(row, m.rowCornerRadius, m.focusBorderWidth));
        }
    }
    qreal x = row.left() + m.horizontalPadding / 2.0;
    const qreal midY = row.center().y();
    const QVariant tint = index.data(TintRole);
    // An option's tint colours both its symbol and its title; without one the symbol is accent and
    // the title primary text.
    const QColor symbolColor =
        tint.isValid() ? Palette::color(PaletteRole(tint.toInt())) : Palette::accent();
    const QColor titleColor =
        tint.isValid() ? Palette::color(PaletteRole(tint.toInt())) : Palette::primaryText();
    const QString symbol = index.data(SymbolRole).toString();
    if (!symbol.isEmpty())
        Symbol::paint(painter, QRectF(x, midY - m.symbolSize / 2.0, m.symbolSize, m.symbolSize),
                      symbol, symbolColor);
    // The symbol's slot is skipped even when empty, so all titles start in one column.
    x += m.symbolSize + m.spacing;
    f.setPixelSize(m.titlePixelSize);
    f.setWeight(chosen ? QFont::DemiBold : QFont::Normal);
    painter->setFont(f);
    painter->setPen(titleColor);
    // The checkmark's slot is reserved on every row, so titles elide at the same edge whether
    // chosen or not.
    const qreal right = row.right() - m.horizontalPadding / 2.0 - m.checkmarkSize - m.spacing;
    const QRectF titleRect(x, row.top(), std::max(0.0, right - x), row.height());
    painter->drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(f).elidedText(index.data().toString(), Qt::ElideRight,
                                                 int(titleRect.width())));
    if (chosen)
        Symbol::paint(painter,
                      QRectF(row.right() - m.horizontalPadding / 2.0 - m.checkmarkSize,
                             midY - m.checkmarkSize / 2.0, m.checkmarkSize, m.checkmarkSize),
                      QStringLiteral("checkmark"), Palette::accent());
    painter->restore();
}

QSize FilterOptionDelegate::sizeHint(const QStyleOptionViewItem &option,
                                     const QModelIndex &index) const
{
    const FilterDropdownMetrics &m = FilterDropdown::metrics();
    // These heights are the ones rebuild() sums to size the list; the no-match line gets
    // rowHeight.
    return {option.rect.width(), index.data(SectionRole).toBool() ? m.sectionHeight : m.rowHeight};
}

// --- FilterOptionList ---

FilterOptionList::FilterOptionList(QWidget *parent)
    : PaintedListView(parent)
{
    // The list draws no frame or background of its own, so the popup's surface shows through.
    setItemDelegate(new FilterOptionDelegate(this));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
}

QList<int> FilterOptionList::rowParts(int row) const
{
    const QModelIndex index = model()->index(row, 0);
    // Headings and the no-match line have no parts; an option row has the single part 0.
    if (index.data(FilterOptionDelegate::SectionRole).toBool() ||
        index.data(FilterOptionDelegate::NoMatchRole).toBool())
        return {};
    return {0};
}

void FilterOptionList::activate(Key key)
{
    // Only stops emit activated, which the popup connects to its choose(); a heading's row index
    // is still checked there.
    if (isStop(key))
        emit activated(model()->index(key.row, 0));
}

QList<PaintedRowPart> FilterOptionList::accessibleParts(const QModelIndex &) const
{
    // The option is the row itself.
    return {};
}

PaintedRowState FilterOptionList::accessibleRowState(const QModelIndex &index) const
{
    PaintedRowState state;
    // Rows with keyboard parts (options) are focusable and pressable; the chosen option reports as
    // selected.
    const bool option = index.isValid() && !keyboardParts(index.row()).isEmpty();
    state.focusable = option;
    state.pressable = option;
    state.selected = index.data(FilterOptionDelegate::ChosenRole).toBool();
    return state;
}

void FilterOptionList::activateAccessibleRow(const QModelIndex &index)
{
    // Goes through activate(), the same path as a keyboard press, so headings are not activated.
    if (index.isValid())
        activate({index.row()});
}

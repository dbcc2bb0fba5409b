/*
 * Builds the date picker popup's content and keeps it in step with a CalendarPanelModel that the
 * panel owns as a child object. The widgets only pass user actions to the model: typed text, mode
 * toggles, paging, picked cells, today and time edits. The model's signals then drive the refresh
 * methods. Each refresh copies the model's cell lists into m_dayCellData, m_monthCellData and
 * m_yearCellData, so a button's click handler can find its cell by index. A page change
 * cross-fades: a picture of the old grid fades out over the new grid while an opacity effect fades
 * the new grid in.
 */
#include "ui/AppCalendarPanel.h"

#include "ui/Animation.h"
#include "ui/AppButton.h"
#include "ui/DatePickerAccessibility.h"
#include "ui/DatePickerControls.h"
#include "ui/Shapes.h"
#include "ui/TextLink.h"
#include "ui/TimeRow.h"

#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace M = DatePickerMetrics;

namespace {
// Tooltip used while the model marks the typed text invalid; typedDateTip replaces it otherwise.
const QString invalidTypedDateTip = QStringLiteral("无法识别或不在可选范围内");
const QString typedDateTip = QStringLiteral("回车跳转到该日期");
} // namespace

// The first row of the panel: a field for a typed date and the "跳转" link,
// bordered in red after a refused date.
class TypedDateRow : public QWidget {
public:
    // The field stretches across the row while the link keeps its own width. The link takes no
    // focus, so keyboard focus stays in the field. The closing setInvalid(false) installs the
    // normal tooltip.
    explicit TypedDateRow(QWidget *parent)
        : QWidget(parent)
    {
        setFixedHeight(M::typedRowHeight);
        setFont(pickerFont(M::typedRowFontSize));
        field = new QLineEdit(this);
        field->setFrame(false);
        field->setPlaceholderText(QStringLiteral("输入日期，如 2026-11-21"));
        field->setAccessibleName(QStringLiteral("输入日期"));
        field->setFont(pickerFont(M::typedRowFontSize));
        // A transparent field lets the rounded fill painted by paintEvent show through behind the
        // text.
        field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
        jump = new TextLink(QStringLiteral("跳转"), this);
        jump->setFont(pickerFont(M::typedLinkFontSize));
        jump->setAccessibleName(QStringLiteral("跳转"));
        jump->setFocusPolicy(Qt::NoFocus);

        auto *row = new QHBoxLayout(this);
        // The keyboard symbol is painted in the leading margin.
        row->setContentsMargins(M::typedRowPaddingX + M::typedRowSymbolSize + M::typedRowSpacing, 0,
                                M::typedRowPaddingX, 0);
        row->setSpacing(M::typedRowSpacing);
        row->addWidget(field, 1);
        row->addWidget(jump);
        setInvalid(false);
    }

    // paintEvent reads the flag only when it paints, so update() is needed for the border colour
    // and width to change.
    void setInvalid(bool invalid)
    {
        m_invalid = invalid;
        setToolTip(invalid ? invalidTypedDateTip : typedDateTip);
        update();
    }
    // Reports the flag last set by setInvalid.
    [[nodiscard]] bool isInvalid() const { return m_invalid; }

    QLineEdit *field = nullptr;
    TextLink *jump = nullptr;

protected:
    void paintEvent(QPaintEvent *) override
    {
        const DatePickerColors colors = DatePickerColors::forWidget(this);
        // Done on every paint, so the field's colours follow whatever DatePickerColors gives at
        // that moment.
        syncFieldColors(field, colors);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // An invalid row gets a 1.5 line instead of 1.0, and innerStroke is given the same width
        // as the pen.
        const qreal width = m_invalid ? 1.5 : 1.0;
        const QRectF box(rect());
        painter.fillPath(Shapes::continuousRoundedRect(box, M::typedRowRadius), colors.background);
        painter.setPen(QPen(m_invalid ? colors.errorRed : colors.border, width));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(Shapes::innerStroke(box, M::typedRowRadius, width));
        // The symbol sits in the leading margin the layout keeps free, starting typedRowPaddingX
        // from the left edge and spanning the full height.
        const QRectF symbolBox(M::typedRowPaddingX, 0, M::typedRowSymbolSize, height());
        DatePickerGlyphs::drawKeyboard(painter, symbolBox, M::typedRowSymbolSize,
                                       colors.secondaryText);
    }

private:
    bool m_invalid = false;
};

// A picture of the grid before a page change, fading out over the new one.
class CalendarGridSnapshot : public QWidget {
public:
    // Clicks pass through the picture to the new grid beneath it, even while it is shown. It stays
    // hidden until fadeToNewPage shows it.
    explicit CalendarGridSnapshot(QWidget *parent)
        : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }

    void setPicture(const QPixmap &picture)
    {
        m_picture = picture;
        update();
    }
    void setOpacity(qreal opacity)
    {
        m_opacity = opacity;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setOpacity(m_opacity);
        // The picture carries its device pixel ratio, so drawing it at the origin covers the grid
        // area at its logical size.
        painter.drawPixmap(0, 0, m_picture);
    }

private:
    QPixmap m_picture;
    qreal m_opacity = 1.0;
};

AppCalendarPanel::AppCalendarPanel(const Date &selection, std::optional<CalendarRange> range,
                                   bool includesTime, QWidget *parent)
    : QWidget(parent)
    , m_model(new CalendarPanelModel(selection, range, includesTime, this))
{
    installDatePickerAccessibility();
    setFixedWidth(M::panelWidth);

    m_typedRow = new TypedDateRow(this);
    m_typedField = m_typedRow->field;
    // The popup opens ready for a typed date.
    setFocusProxy(m_typedField);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(M::panelPadding, M::panelPadding, M::panelPadding, M::panelPadding);
    column->setSpacing(M::panelSpacing);
    column->setSizeConstraint(QLayout::SetFixedSize);
    column->addWidget(m_typedRow);
    column->addWidget(buildHeader());
    column->addWidget(buildGridArea());
    if (includesTime) {
        column->addWidget(new PickerDivider(this));
        m_timeRow = new TimeRow(
            selection, [model = m_model](const Date &date) { return model->clamp(date); }, this);
        column->addWidget(m_timeRow);
        connect(m_timeRow, &TimeRow::selectionEdited, m_model, &CalendarPanelModel::setSelection);
    }
    column->addWidget(new PickerDivider(this));
    column->addWidget(buildFooter());

    // textEdited fires only for user edits. The setText call in refreshTyped therefore does not
    // feed back into setTyped.
    connect(m_typedField, &QLineEdit::textEdited, m_model, &CalendarPanelModel::setTyped);
    connect(m_typedField, &QLineEdit::returnPressed, m_model, &CalendarPanelModel::submitTypedDate);
    // Clicking the link submits the same way as pressing Enter in the field.
    connect(m_typedRow->jump, &QAbstractButton::clicked, m_model,
            &CalendarPanelModel::submitTypedDate);

    // A new selection redraws the grid's selected marks, moves the time row if there is one, and
    // is passed on to the panel's owner.
    connect(m_model, &CalendarPanelModel::selectionChanged, this, [this](const Date &date) {
        refreshGrid();
        if (m_timeRow)
            m_timeRow->setSelection(date);
        emit selectionChanged(date);
    });
    // fadeToNewPage must run before the refreshes, because it takes its picture of m_gridArea
    // while the old page is still shown.
    connect(m_model, &CalendarPanelModel::pageChanged, this, [this] {
        fadeToNewPage();
        refreshHeader();
        refreshGrid();
    });
    connect(m_model, &CalendarPanelModel::typedChanged, this, &AppCalendarPanel::refreshTyped);
    connect(m_model, &CalendarPanelModel::closeRequested, this, &AppCalendarPanel::closeRequested);

    // The first fill, so the panel shows the model's state before any signal arrives. This is the
    // only call to refreshFooter.
    refreshHeader();
    refreshGrid();
    refreshTyped();
    refreshFooter();
}

QWidget *AppCalendarPanel::buildHeader()
{
    auto *header = new QWidget(this);
    m_yearButton = new PickerHeaderButton(header);
    m_yearButton->setToolTip(QStringLiteral("选择年份"));
    m_monthButton = new PickerHeaderButton(header);
    m_monthButton->setToolTip(QStringLiteral("选择月份"));

    using DatePickerGlyphs::Chevron;
    const QSize pageSize(M::pageButtonSize, M::pageButtonSize);
    m_previousPage =
        new PickerGlyphButton(Chevron::Left, M::pageSymbolSize, 1.8, &DatePickerColors::primaryText,
                              M::headerButtonRadius, pageSize, header);
    m_previousPage->setAccessibleName(QStringLiteral("上一页"));
    m_nextPage = new PickerGlyphButton(Chevron::Right, M::pageSymbolSize, 1.8,
                                       &DatePickerColors::primaryText, M::headerButtonRadius,
                                       pageSize, header);
    m_nextPage->setAccessibleName(QStringLiteral("下一页"));

    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(M::headerSpacing);
    row->addWidget(m_yearButton, 0, Qt::AlignVCenter);
    row->addWidget(m_monthButton, 0, Qt::AlignVCenter);
    row->addStretch(1);
    row->addWidget(m_previousPage, 0, Qt::AlignVCenter);
    row->addWidget(m_nextPage, 0, Qt::AlignVCenter);

    connect(m_yearButton, &QAbstractButton::clicked, m_model, &CalendarPanelModel::toggleYears);
    connect(m_monthButton, &QAbstractButton::clicked, m_model, &CalendarPanelModel::toggleMonths);
    // The arrows ask the model for the month one page back or forward and show it. Whether a step
    // is allowed is reflected in refreshHeader through isPageEnabled.
    connect(m_previousPage, &QAbstractButton::clicked, this,
            [this] { m_model->showMonth(m_model->pageTarget(-1)); });
    connect(m_nextPage, &QAbstractButton::clicked, this,
            [this] { m_model->showMonth(m_model->pageTarget(1)); });
    return header;
}

QWidget *AppCalendarPanel::buildGridArea()
{
    m_gridArea = new QWidget(this);
    // The area is fixed at the panel's inner width, so the three pages and the snapshot share one
    // size.
    m_gridArea->setFixedSize(M::panelWidth - 2 * M::panelPadding, M::gridAreaHeight);

    m_gridPages = new QWidget(m_gridArea);
    m_gridStack = new QStackedLayout(m_gridPages);
    m_gridStack->setContentsMargins(0, 0, 0, 0);
    m_dayPage = buildDayPage();
    m_monthPage = buildPageGrid(m_monthCells, false);
    m_yearPage = buildPageGrid(m_yearCells, true);
    m_gridStack->addWidget(m_dayPage);
    m_gridStack->addWidget(m_monthPage);
    m_gridStack->addWidget(m_yearPage);

    m_fadeIn = new QGraphicsOpacityEffect(m_gridPages);
    // The effect stays off at rest, so the pages paint without it; fadeToNewPage turns it on only
    // for the length of a fade.
    m_fadeIn->setEnabled(false);
    m_gridPages->setGraphicsEffect(m_fadeIn);
    m_fadeOverlay = new CalendarGridSnapshot(m_gridArea);

    // Both fill the area; the snapshot lies on top while it fades.
    auto *layers = new QGridLayout(m_gridArea);
    layers->setContentsMargins(0, 0, 0, 0);
    // The pages and the snapshot share cell (0, 0), so they overlap exactly. The raise that
    // follows puts the snapshot on top.
    layers->addWidget(m_gridPages, 0, 0);
    layers->addWidget(m_fadeOverlay, 0, 0);
    m_fadeOverlay->raise();

    m_fade = new Animation(this, MotionCurve::easeOut(M::modeFadeMs), 1.0);
    // Each step splits the opacity between the two layers. For example, at progress 0.25 the new
    // grid is at 0.25 and the old picture at 0.75.
    m_fade->setOnStep([this] {
        const qreal progress = m_fade->value();
        m_fadeIn->setOpacity(progress);
        m_fadeOverlay->setOpacity(1.0 - progress);
    });
    m_fade->setOnFinished([this] {
        // Only a fade that reached 1.0 hides the snapshot and turns the effect off. One that ends
        // short of 1.0 leaves both as they are.
        if (m_fade->value() < 1.0)
            return;
        m_fadeOverlay->hide();
        m_fadeIn->setEnabled(false);
    });
    return m_gridArea;
}

QWidget *AppCalendarPanel::buildDayPage()
{
    // The page is created without a parent; adding it to m_gridStack in buildGridArea gives it
    // one.
    auto *page = new QWidget;
    auto *grid = new QGridLayout(page);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(M::dayGridSpacing);
    grid->setVerticalSpacing(M::dayGridSpacing);
    const QStringList weekdays = CalendarPanelModel::weekdays();
    // Row 0 holds the seven weekday headings from CalendarPanelModel::weekdays, which must return
    // at least seven names.
    for (int column = 0; column < 7; ++column) {
        grid->setColumnMinimumWidth(column, M::dayColumnWidth);
        auto *heading =
            new PickerLabel(weekdays[column], pickerFont(M::weekdayFontSize, QFont::Medium),
                            &DatePickerColors::secondaryText, page);
        heading->setFixedSize(M::dayColumnWidth, M::weekdayHeight);
        grid->addWidget(heading, 0, column, Qt::AlignCenter);
    }
    // 42 cells fill six weeks in rows 1 to 6. Cell i goes to row 1 + i / 7 and column i % 7; for
    // example, i = 15 lands in row 3, column 1.
    for (int i = 0; i < 42; ++i) {
        auto *cell = new PickerCellButton(M::dayCellRadius, M::dayFontSize, page);
        cell->setFixedSize(M::dayCellWidth, M::dayCellHeight);
        grid->addWidget(cell, 1 + i / 7, i % 7, Qt::AlignCenter);
        connect(cell, &QAbstractButton::clicked, this, [this, i] {
            // The model may supply fewer than 42 cells, and refreshGrid hides the extra buttons;
            // the bound check covers those indices. The second argument is true only when the
            // panel has no time row.
            if (i < m_dayCellData.size())
                m_model->pickDay(m_dayCellData[i].day, !m_model->includesTime());
        });
        m_dayCells.append(cell);
    }
    // The empty row below the six weeks takes any spare height, so the cells stay packed at the
    // top.
    grid->setRowStretch(7, 1);
    return page;
}

QWidget *AppCalendarPanel::buildPageGrid(QList<PickerCellButton *> &cells, bool years)
{
    auto *page = new QWidget;
    auto *grid = new QGridLayout(page);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(M::bigGridSpacing);
    // Twelve cells in four rows of three: cell i sits in row i / 3 and column i % 3, so i = 7 is
    // in row 2, column 1. They widen with the page, down to a 10-pixel minimum.
    for (int i = 0; i < 12; ++i) {
        auto *cell = new PickerCellButton(M::bigCellRadius, M::bigCellFontSize, page);
        cell->setFixedHeight(M::bigCellHeight);
        cell->setMinimumWidth(10);
        cell->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        grid->addWidget(cell, i / 3, i % 3);
        // `years` decides which data list the click reads: a year cell passes its value, a month
        // cell passes its date.
        connect(cell, &QAbstractButton::clicked, this, [this, i, years] {
            if (years) {
                if (i < m_yearCellData.size())
                    m_model->pickYear(m_yearCellData[i].value);
            } else if (i < m_monthCellData.size()) {
                m_model->pickMonth(m_monthCellData[i].date);
            }
        });
        cells.append(cell);
    }
    for (int column = 0; column < 3; ++column)
        grid->setColumnStretch(column, 1);
    grid->setRowStretch(4, 1);
    return page;
}

QWidget *AppCalendarPanel::buildFooter()
{
    auto *footer = new QWidget(this);
    m_todayButton = new TextLink(QStringLiteral("今天"), footer);
    m_todayButton->setFont(pickerFont(M::footerFontSize));
    m_todayButton->setAccessibleName(QStringLiteral("今天"));
    auto *row = new QHBoxLayout(footer);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_todayButton, 0, Qt::AlignVCenter);
    row->addStretch(1);
    connect(m_todayButton, &QAbstractButton::clicked, m_model, &CalendarPanelModel::pickToday);
    // The "完成" button exists only with a time of day. It asks for the close directly, without
    // going through the model.
    if (m_model->includesTime()) {
        m_doneButton =
            new AppButton(QStringLiteral("完成"), {AppButtonKind::primary, false}, footer);
        m_doneButton->setAccessibleName(QStringLiteral("完成"));
        row->addWidget(m_doneButton, 0, Qt::AlignVCenter);
        connect(m_doneButton, &QAbstractButton::clicked, this, &AppCalendarPanel::closeRequested);
    }
    return footer;
}

void AppCalendarPanel::refreshHeader()
{
    const CalendarMode mode = m_model->mode();
    m_yearButton->setTitle(m_model->yearButtonTitle());
    m_yearButton->setAccessibleName(m_model->yearButtonTitle());
    // The year button looks active only in Years mode. The month button is hidden in that mode and
    // active in Months mode.
    m_yearButton->setActive(mode == CalendarMode::Years);
    m_monthButton->setVisible(mode != CalendarMode::Years);
    m_monthButton->setTitle(m_model->monthButtonTitle());
    m_monthButton->setAccessibleName(m_model->monthButtonTitle());
    m_monthButton->setActive(mode == CalendarMode::Months);
    m_previousPage->setEnabled(m_model->isPageEnabled(-1));
    m_nextPage->setEnabled(m_model->isPageEnabled(1));
}

void AppCalendarPanel::refreshGrid()
{
    // The stack shows the page for the model's current mode, found by widget rather than by index.
    switch (m_model->mode()) {
    case CalendarMode::Days:
        m_gridStack->setCurrentWidget(m_dayPage);
        break;
    case CalendarMode::Months:
        m_gridStack->setCurrentWidget(m_monthPage);
        break;
    case CalendarMode::Years:
        m_gridStack->setCurrentWidget(m_yearPage);
        break;
    }

    // The data is stored before the buttons are updated, so click handlers look up the same list
    // the buttons show. Buttons past its end are hidden and skipped.
    m_dayCellData = m_model->dayCells();
    for (int i = 0; i < m_dayCells.size(); ++i) {
        PickerCellButton *button = m_dayCells[i];
        button->setVisible(i < m_dayCellData.size());
        if (i >= m_dayCellData.size())
            continue;
        const CalendarDayCell &cell = m_dayCellData[i];
        button->setCell(QString::number(cell.dayOfMonth), cell.selected, cell.today,
                        cell.opacity());
        button->setEnabled(cell.selectable);
        button->setAccessibleName(cell.accessibleName);
    }

    // Reads cells[i] for every button without a bound check, so the model must return at least 12
    // month cells and 12 year cells. A cell that cannot be picked is disabled and drawn at
    // unselectableBigCellOpacity.
    const auto showPageCells = [](const QList<PickerCellButton *> &buttons,
                                  const QList<CalendarPageCell> &cells) {
        for (int i = 0; i < buttons.size(); ++i) {
            const CalendarPageCell &cell = cells[i];
            buttons[i]->setCell(cell.title, cell.selected, cell.current,
                                cell.selectable ? 1.0 : M::unselectableBigCellOpacity);
            buttons[i]->setEnabled(cell.selectable);
            buttons[i]->setAccessibleName(cell.title);
        }
    };
    // Month and year data refresh whatever the mode, so switching mode later shows current values.
    m_monthCellData = m_model->monthCells();
    showPageCells(m_monthCells, m_monthCellData);
    m_yearCellData = m_model->yearCells();
    showPageCells(m_yearCells, m_yearCellData);
}

void AppCalendarPanel::refreshTyped()
{
    // setText moves the cursor to the end, so it runs only when the model's text really differs
    // from what the user is typing.
    if (m_typedField->text() != m_model->typed())
        m_typedField->setText(m_model->typed());
    m_typedRow->setInvalid(m_model->typedInvalid());
}

void AppCalendarPanel::refreshFooter()
{
    m_todayButton->setEnabled(m_model->isTodaySelectable());
}

void AppCalendarPanel::fadeToNewPage()
{
    // With reduced motion the new page shows at once.
    if (!isVisible() || Animations::reducedMotion())
        return;
    // A fade under way ends before the next one takes its picture.
    m_fade->jumpTo(1.0);
    // Restarts the progress at 0 so the coming setTarget runs the whole fade.
    m_fade->jumpTo(0.0);
    // Only the cells: the panel's own fill stays visible beneath.
    const qreal ratio = devicePixelRatioF();
    // The pixmap is sized in device pixels and tagged with the ratio. For example, a 300×200 area
    // at ratio 2 gives a 600×400 pixmap that still paints at 300×200.
    QPixmap picture(m_gridArea->size() * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    m_gridArea->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    m_fadeOverlay->setPicture(picture);
    m_fadeOverlay->setOpacity(1.0);
    m_fadeOverlay->show();
    m_fadeOverlay->raise();
    // The new grid starts fully transparent under the opaque picture. setTarget(1.0) then moves
    // both opacities through the step callback.
    m_fadeIn->setOpacity(0.0);
    m_fadeIn->setEnabled(true);
    m_fade->setTarget(1.0);
}

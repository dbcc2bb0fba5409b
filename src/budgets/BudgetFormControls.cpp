/*
 * Builds the small widgets that the budget and budget-group editors are made of: amount inputs, an
 * amount field that can be switched off, a tab strip, painted check boxes and budget tiles, a
 * member cap row and a line of text that shrinks to fit. All sizes come from one shared
 * BudgetFormMetrics. Typed text goes from the text field through AmountInput::valueEdited, already
 * parsed by typedAmount (NaN when unreadable), to AmountField or OptionalAmountField, which pass
 * it on. OptionalAmountField keeps a live value and a remembered amount and swaps its input for a
 * placeholder with a cross-fade. MemberLimitRow keeps its limit in step with its input and
 * rebuilds its state widget only when the kind of state changes.
 */
#include "budgets/BudgetFormControls.h"

#include "claims/ClaimAllowance.h"

#include "model/Formatters.h"
#include "store/WorkspaceStore.h"
#include "ui/AllowanceProgress.h"
#include "ui/AnimationEffects.h"
#include "ui/AppCheckbox.h"
#include "ui/FormField.h"
#include "ui/Headings.h"
#include "ui/InteractiveSurface.h"
#include "ui/MemberIdentity.h"
#include "ui/MemberLimitInput.h"
#include "ui/PaintedSurfaces.h"
#include "ui/SectionTabs.h"
#include "ui/Symbol.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {
// Typed amounts may carry more places than allowed, so that the checks can
// name the fault instead of the field dropping what was typed.
constexpr int typedFractionDigits = 6;

// The line of a budget tile that another group holds.
QString takenByText(const QString &group)
{
    // The same phrase is painted on the tile and put in its accessible description, so what is
    // seen and what is heard match.
    return u"已在“"_s + group + u"”中"_s;
}
} // namespace

const BudgetFormMetrics &budgetFormMetrics()
{
    // A function-local static is built once, on the first call, and every caller shares it, so the
    // defaults in the struct are the only values in use.
    static const BudgetFormMetrics m;
    return m;
}

Decimal typedAmount(const QString &text)
{
    // More places are accepted here than the editors allow, so "1.23456" still reads as a number
    // and a later check can name the extra places.
    const std::optional<Decimal> value = parseAmount(text, typedFractionDigits);
    // A failed parse gives NaN rather than nothing, so callers always get a Decimal. For example,
    // "abc" gives NaN.
    return value ? *value : Decimal::nan();
}

QString typedAmountText(const Decimal &value)
{
    // This is the inverse of typedAmount for starting text: a NaN amount starts the field empty
    // instead of showing a NaN rendering.
    return value.isNaN() ? QString() : value.toString();
}

// --- FormHint ---

FormHint::FormHint(const QString &text, bool warning, QWidget *parent)
    : SymbolLabel(
          SymbolLabelParts{
              .symbol = warning ? u"exclamationmark.triangle"_s : u"info.circle"_s,
              .text = text,
              .color = roleColor(warning ? PaletteRole::warning : PaletteRole::secondaryText),
              .font = uiFont(budgetFormMetrics().hintPixelSize),
          },
          parent)
    , m_warning(warning)
{
    // The hint's whole text is its accessible name, so a screen reader reads the hint itself.
    setAccessibleName(text);
}

// --- Amount fields ---

AmountInput::AmountInput(const QString &title, const QString &text, QWidget *parent)
    : QWidget(parent)
{
    const BudgetFormMetrics &m = budgetFormMetrics();
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(m.amountSpacing);
    // The prefix uses the input field's own font size so that "HK$" lines up with the typed
    // digits.
    row->addWidget(new PaletteLabel(u"HK$"_s, roleColor(PaletteRole::secondaryText),
                                    uiFont(InputFieldSurface::metrics().fontPixelSize),
                                    TextWrap::singleLine),
                   0, Qt::AlignVCenter);
    m_field = new UniformTextField(this);
    m_field->setAccessibleName(title + u"（港币）"_s);
    row->addWidget(m_field, 1);
    m_field->setText(text);
    // textEdited fires only on user edits, not on the setText above, so building the field reports
    // nothing. Each keystroke reports the parsed value, NaN while the text is unreadable.
    connect(m_field, &QLineEdit::textEdited, this,
            [this](const QString &text) { emit valueEdited(typedAmount(text)); });
}

QString AmountInput::text() const
{
    return m_field->text();
}

AmountField::AmountField(const QString &title, bool required, const QString &text, QWidget *parent)
    : QWidget(parent)
{
    m_input = new AmountInput(title, text);
    m_form = new FormField(title, m_input, this);
    m_form->setRequired(required);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_form);
    // The inner input's readings are passed through as this field's own signal.
    connect(m_input, &AmountInput::valueEdited, this, &AmountField::valueEdited);
}

void AmountField::setError(std::optional<QString> error)
{
    m_form->setError(std::move(error));
}

// m_value is the live amount and is nullopt while switched off. m_saved is the amount restored
// when the field is switched back on.
OptionalAmountField::OptionalAmountField(const QString &title, std::optional<Decimal> value,
                                         Decimal saved, const QString &unsetTitle,
                                         const QString &unsetNote, std::optional<QString> text,
                                         QWidget *parent)
    : QWidget(parent)
    , m_value(std::move(value))
    , m_saved(std::move(saved))
{
    const BudgetFormMetrics &m = budgetFormMetrics();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(m.optionalSpacing);

    m_labelRow = new QWidget(this);
    auto *labelRow = new QHBoxLayout(m_labelRow);
    labelRow->setContentsMargins(0, 0, 0, 0);
    // The title is marked required only while an amount is set.
    m_label = new FieldLabel(title, m_value.has_value(), m_labelRow);
    labelRow->addWidget(m_label, 1);
    // A checked box means "off", so it starts checked when there is no value.
    m_toggle = new AppCheckbox(unsetTitle, !m_value.has_value(), m_labelRow);
    m_toggle->label()->setFont(uiFont(m.checkboxPixelSize));
    m_toggle->setAccessibleName(unsetTitle);
    labelRow->addWidget(m_toggle, 0, Qt::AlignRight);
    layout->addWidget(m_labelRow);

    auto *stackHolder = new QWidget(this);
    m_stack = new QStackedLayout(stackHolder);
    m_inactive = new InactiveField(unsetNote);
    // Explicit text wins. Otherwise the field shows the value, or the saved amount while off. For
    // example, with no value and saved 500 the hidden input holds "500", ready for switching on. A
    // NaN amount gives an empty field.
    m_input = new AmountInput(title, text ? *text : typedAmountText(m_value ? *m_value : m_saved));
    // The placeholder is added first, so it is the stack's current page until refresh picks a page
    // by widget.
    m_stack->addWidget(m_inactive);
    m_stack->addWidget(m_input);
    layout->addWidget(stackHolder);
    m_error = new FieldErrorText(std::nullopt, this);
    layout->addWidget(m_error);

    connect(m_toggle, &QAbstractButton::toggled, this, &OptionalAmountField::switchOff);
    // While on, an edit changes both the value and the remembered amount. While off, only the
    // remembered amount changes. Typing "12a" stores NaN in each one that changes.
    connect(m_input, &AmountInput::valueEdited, this, [this](const Decimal &amount) {
        if (m_value)
            m_value = amount;
        m_saved = amount;
        emit changed(m_value, m_saved);
    });
    // With a value set, this first refresh moves the stack from the placeholder (its first page)
    // to the input.
    refresh();
}

void OptionalAmountField::setError(std::optional<QString> error)
{
    // The input's frame is marked as erroneous as well as showing the message beneath it.
    InputFieldSurface::setFieldHasError(m_input, error.has_value());
    m_error->setMessage(std::move(error));
}

void OptionalAmountField::switchOff(bool off)
{
    // Focus is dropped from whichever child last held it before the pages swap.
    if (QWidget *focused = focusWidget())
        focused->clearFocus();
    if (off) {
        // Switching off keeps the current amount, and switching on restores it. For example, value
        // 800, then off gives saved 800 and no value, then on gives value 800 again.
        if (m_value)
            m_saved = *m_value;
        m_value.reset();
    } else {
        m_value = m_saved;
    }
    // The input shows the same amount either way, as it was typed.
    refresh();
    // This is emitted on every toggle, even when the amounts end up as they were.
    emit changed(m_value, m_saved);
}

void OptionalAmountField::refresh()
{
    m_label->setRequired(m_value.has_value());
    QWidget *shown = m_value ? static_cast<QWidget *>(m_input) : m_inactive;
    // If the right page already shows, there is no animation.
    if (m_stack->currentWidget() == shown)
        return;
    // One fades out as the other fades in.
    Motion::crossFade(m_stack->parentWidget(), MotionCurve::selection(),
                      [this, shown] { m_stack->setCurrentWidget(shown); });
}

// --- EditorTabs ---

EditorTabs::EditorTabs(const QStringList &titles, int selected, const QString &accessibleName,
                       QWidget *parent)
    : QWidget(parent)
{
    const BudgetFormMetrics &m = budgetFormMetrics();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The padding applies only around the tabs. The divider below spans the full width.
    auto *padded = new QVBoxLayout;
    padded->setContentsMargins(m.tabsPaddingX, m.tabsPaddingY, m.tabsPaddingX, m.tabsPaddingY);
    m_tabs = new SectionTabs(titles, selected, this);
    m_tabs->setAccessibleName(accessibleName);
    padded->addWidget(m_tabs);
    layout->addLayout(padded);
    layout->addWidget(new Divider(this));
    connect(m_tabs, &SectionTabs::currentIndexChanged, this, &EditorTabs::currentIndexChanged);
}

void EditorTabs::setCurrentIndex(int index)
{
    m_tabs->setCurrentIndex(index);
}

void EditorTabs::placePageAfter(QWidget *page)
{
    const QList<SectionTab *> shown = m_tabs->tabs();
    // Without tabs or a page there is nothing to chain after.
    if (shown.isEmpty() || !page)
        return;
    // The page's controls in the order Tab reaches them now, each then put
    // after the one before, starting from the last tab.
    QList<QWidget *> controls;
    QWidget *start = window();
    // This walks the window's whole focus chain once, from the window back round to itself, and
    // collects the page's Tab-reachable descendants in their present order.
    for (QWidget *widget = start->nextInFocusChain(); widget && widget != start;
         widget = widget->nextInFocusChain())
        if (page->isAncestorOf(widget) && (widget->focusPolicy() & Qt::TabFocus))
            controls.append(widget);
    // Each control is set after the one before it, starting from the last tab. With tabs A and B
    // and page controls x and y, Tab goes B, then x, then y.
    QWidget *previous = shown.constLast();
    for (QWidget *control : std::as_const(controls)) {
        QWidget::setTabOrder(previous, control);
        previous = control;
    }
}

void EditorTabs::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The surface colour fills the whole strip. The tabs and the divider paint over it.
    painter.fillRect(rect(), Palette::color(PaletteRole::surface));
}

// --- MemberSelectionControl ---

MemberSelectionControl::MemberSelectionControl(const QString &label, ColorSource color, bool on,
                                               QWidget *parent)
    : PaintedButton(parent)
    , m_color(std::move(color))
{
    setCheckable(true);
    setChecked(on);
    setAccessibleName(label);
    // An empty tooltip keeps the button from showing one.
    setToolTip(QString());
    // Fixed to its size hint: a 24 by 24 square with the default metrics.
    setFixedSize(sizeHint());
    // Each toggle keeps PaintedButton's selected state in step with the check and repaints the
    // box.
    connect(this, &QAbstractButton::toggled, this, [this](bool checked) {
        setSelected(checked);
        update();
    });
    // setChecked ran before the connection above, so the starting state must be applied here by
    // hand.
    setSelected(on);
}

QString MemberSelectionControl::accessibleValue() const
{
    return isChecked() ? u"已勾选"_s : u"未勾选"_s;
}

QSize MemberSelectionControl::sizeHint() const
{
    const int box = budgetFormMetrics().selectionBox;
    return {box, box};
}

QPainterPath MemberSelectionControl::focusShape() const
{
    QPainterPath shape;
    const qreal radius = budgetFormMetrics().selectionBoxRadius;
    // The focus ring follows the rounded box with the same 4 px radius.
    shape.addRoundedRect(QRectF(rect()), radius, radius);
    return shape;
}

void MemberSelectionControl::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A clickable surface of radius 4: faded when disabled, tinted under
    // the pointer.
    if (!isEnabled())
        painter.setOpacity(InteractiveSurface::metrics().disabledOpacity);
    // The symbol is inset by 2 px on each side, so a 24 px box holds a 20 px symbol. Its colour is
    // read from m_color at each paint.
    Symbol::paint(&painter, QRectF(rect()).adjusted(2, 2, -2, -2),
                  isChecked() ? u"checkmark.square.fill"_s : u"square"_s, m_color());
    // The tint covers the whole box. Its strength depends on whether the control is enabled,
    // pressed or hovered.
    SurfaceTint::paint(painter, QRectF(rect()), budgetFormMetrics().selectionBoxRadius,
                       SurfaceTint::opacity(isEnabled(), isPressed(), hoverLevel()));
}

// --- SelectableBudgetTile ---

SelectableBudgetTile::SelectableBudgetTile(const QString &name, const Budget &budget, bool selected,
                                           std::optional<QString> takenBy, QWidget *parent)
    : PaintedButton(parent)
    , m_selected(selected)
    , m_name(name)
    , m_total(budget.total ? u"总额 "_s + formatHKD(*budget.total) : u"未设总额"_s)
    , m_takenBy(std::move(takenBy))
{
    setAccessibleName(name);
    // Assistive technology hears the lines drawn under the name: the total,
    // and the group that holds the budget, the one reason a tile cannot be
    // picked.
    QString described = m_total;
    if (m_takenBy)
        described += u"，"_s + takenByText(*m_takenBy);
    setAccessibleDescription(described);
    // A tile that another group holds is disabled, so it cannot be clicked or picked.
    setEnabled(!m_takenBy);
    setSelected(selected);
    // The tile stretches across the width, but its height stays fixed at what sizeHint computes.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMinimumHeight(sizeHint().height());
}

QSize SelectableBudgetTile::sizeHint() const
{
    const BudgetFormMetrics &m = budgetFormMetrics();
    int height = 2 * m.tilePadding + QFontMetrics(uiFont(m.tileNamePixelSize)).height() +
                 m.tileSpacing + QFontMetrics(uiFont(m.tileTotalPixelSize)).height();
    // A held tile adds one more spacing and the line naming the group.
    if (m_takenBy)
        height += m.tileSpacing + QFontMetrics(uiFont(m.tileTakenPixelSize)).height();
    return {240, height};
}

QPainterPath SelectableBudgetTile::focusShape() const
{
    // Inside the tile's own border: on a picked tile that border is nearly
    // the accent already, and a ring on it would not tell.
    const BudgetFormMetrics &m = budgetFormMetrics();
    // With the default metrics the inset is 1 + 1.5 + 1 = 3.5 and the corner radius is 12 − 3.5 +
    // 1 = 9.5.
    const qreal inset = 1 + m.tileSelectedStrokeWidth + 1;
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset),
                         m.tileRadius - inset + 1, m.tileRadius - inset + 1);
    return shape;
}

void SelectableBudgetTile::paintEvent(QPaintEvent *)
{
    const BudgetFormMetrics &m = budgetFormMetrics();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A clickable surface: a disabled tile (one another group holds) is
    // faded as a whole.
    if (!isEnabled())
        painter.setOpacity(InteractiveSurface::metrics().disabledOpacity);
    // Inset by 1 px so the border stroke, up to 1.5 px wide, is drawn inside the widget.
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    QPainterPath shape;
    shape.addRoundedRect(box, m.tileRadius, m.tileRadius);
    painter.fillPath(shape, m_selected ? Palette::tint(PaletteRole::accent, m.tileSelectedFill)
                                       : Palette::tint(PaletteRole::background, m.tileFill));
    painter.setPen(m_selected ? QPen(Palette::tint(PaletteRole::accent, m.tileSelectedStroke),
                                     m.tileSelectedStrokeWidth)
                              : QPen(Palette::color(PaletteRole::border), 1));
    painter.drawPath(shape);

    // There is no bottom padding: the lines are placed downward from the top, and the height comes
    // from sizeHint.
    const QRectF content = box.adjusted(m.tilePadding, m.tilePadding, -m.tilePadding, 0);
    const QFont nameFont = uiFont(m.tileNamePixelSize, QFont::Medium);
    const int nameHeight = QFontMetrics(nameFont).height();
    const qreal symbol = symbolExtent(m.tileNamePixelSize);
    // The wallet symbol is centred vertically on the name line.
    Symbol::paint(&painter,
                  QRectF(content.left(), content.top() + (nameHeight - symbol) / 2, symbol, symbol),
                  u"wallet.bifold"_s, Palette::accent());
    const qreal check = symbolExtent(m.tileCheckPixelSize);
    Symbol::paint(
        &painter,
        QRectF(content.right() - check, content.top() + (nameHeight - check) / 2, check, check),
        m_selected ? u"checkmark.square.fill"_s : u"square"_s,
        m_selected ? Palette::accent() : Palette::color(PaletteRole::secondaryText));
    painter.setFont(nameFont);
    painter.setPen(Palette::accent());
    // The name fills the room between the wallet symbol (plus a 6 px gap) and the check (plus an 8
    // px gap), and is cut with an ellipsis past that.
    const QRectF nameRect(content.left() + symbol + 6, content.top(),
                          content.width() - symbol - 6 - check - 8, nameHeight);
    painter.drawText(
        nameRect, Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetrics(nameFont).elidedText(m_name, Qt::ElideRight, int(nameRect.width())));
    // y moves down one line at a time: the name, then the total, then the optional group line.
    qreal y = content.top() + nameHeight + m.tileSpacing;
    const QFont totalFont = uiFont(m.tileTotalPixelSize, QFont::Medium);
    painter.setFont(totalFont);
    painter.setPen(Palette::color(PaletteRole::primaryText));
    const int totalHeight = QFontMetrics(totalFont).height();
    painter.drawText(QRectF(content.left(), y, content.width(), totalHeight),
                     Qt::AlignLeft | Qt::AlignVCenter, m_total);
    y += totalHeight + m.tileSpacing;
    if (m_takenBy) {
        const QFont takenFont = uiFont(m.tileTakenPixelSize);
        const int takenHeight = QFontMetrics(takenFont).height();
        const qreal link = symbolExtent(m.tileTakenPixelSize);
        Symbol::paint(&painter, QRectF(content.left(), y + (takenHeight - link) / 2, link, link),
                      u"link"_s, Palette::color(PaletteRole::groupTint));
        painter.setFont(takenFont);
        painter.setPen(Palette::color(PaletteRole::groupTint));
        painter.drawText(
            QRectF(content.left() + link + 4, y, content.width() - link - 4, takenHeight),
            Qt::AlignLeft | Qt::AlignVCenter, takenByText(*m_takenBy));
    }
    // The surface's tint lies over the whole tile.
    SurfaceTint::paint(painter, shape,
                       SurfaceTint::opacity(isEnabled(), isPressed(), hoverLevel()));
}

// --- MemberLimitRow ---

MemberLimitRow::MemberLimitRow(const WorkspaceStore &store, const MemberLimit &limit,
                               const Decimal &approved, const Decimal &waiting, QWidget *leading,
                               QWidget *selection, QWidget *parent)
    : QWidget(parent)
    , m_limit(limit)
    , m_approved(approved)
    , m_waiting(waiting)
{
    const BudgetFormMetrics &m = budgetFormMetrics();
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, m.rowPaddingY, 0, m.rowPaddingY);
    m_layout->setSpacing(m.rowSpacing);

    auto *row = new QHBoxLayout;
    row->setSpacing(m.rowItemSpacing);
    if (leading)
        row->addWidget(leading, 0, Qt::AlignVCenter);
    std::optional<PayeeProfile> person;
    // The first profile with a matching username is used. With no match, the row shows "@username"
    // in plain text instead.
    for (const PayeeProfile &profile : store.allProfiles()) {
        if (profile.username == limit.username) {
            person = profile;
            break;
        }
    }
    if (person)
        row->addWidget(new MemberIdentity(*person, this), 0, Qt::AlignVCenter);
    else
        row->addWidget(new PaletteLabel(u"@"_s + limit.username,
                                        roleColor(PaletteRole::secondaryText), uiFont(14),
                                        TextWrap::singleLine, this),
                       0, Qt::AlignVCenter);
    row->addStretch(1);
    auto *inputHolder = new QWidget(this);
    // The input and the optional selection control share grid cell 0,0, so the control sits
    // exactly where the input would be.
    auto *stack = new QGridLayout(inputHolder);
    stack->setContentsMargins(0, 0, 0, 0);
    m_input = new MemberLimitInput(limit);
    stack->addWidget(m_input, 0, 0);
    if (selection) {
        // The control stands at the trailing edge where the input was; the
        // input keeps the row's size but is hidden and takes no clicks.
        QSizePolicy keep = m_input->sizePolicy();
        // The hidden input still holds its space, so rows with and without a selection control
        // line up.
        keep.setRetainSizeWhenHidden(true);
        m_input->setSizePolicy(keep);
        m_input->hide();
        stack->addWidget(selection, 0, 0, Qt::AlignRight | Qt::AlignVCenter);
    }
    row->addWidget(inputHolder, 0, Qt::AlignVCenter);
    m_layout->addLayout(row);
    // The state line is built once before any edit, so m_state is set from here on.
    refreshState();
    // A user edit updates the stored limit and the state line, then reports the new limit.
    connect(m_input, &MemberLimitInput::limitChanged, this, [this](const MemberLimit &changed) {
        m_limit = changed;
        refreshState();
        emit limitChanged(changed);
    });
}

void MemberLimitRow::setLimit(const MemberLimit &limit)
{
    m_limit = limit;
    m_input->setLimit(limit);
    refreshState();
}

void MemberLimitRow::refreshState()
{
    const BudgetFormMetrics &m = budgetFormMetrics();
    // A missing isAssigned counts as assigned, and a missing isUnlimited counts as capped.
    // Unlimited wins over unassigned: unset and true gives unlimited, while false and unset gives
    // unassigned.
    const bool assigned = m_limit.isAssigned.value_or(true);
    const bool unlimited = m_limit.isUnlimited.value_or(false);
    const StateKind kind = assigned && !unlimited ? StateKind::cap
                           : unlimited            ? StateKind::unlimited
                                                  : StateKind::unassigned;
    ClaimAllowanceSummaryArguments a;
    a.used = m_approved;
    a.limit = m_limit.amount;
    a.waiting = m_waiting;
    a.barHeight = 8;
    // The line is changed where it stands; only a change of kind swaps it.
    if (m_stateKind == kind && kind == StateKind::cap) {
        // The cast holds because a cap kind is only ever recorded for a ClaimAllowanceSummary.
        auto *summary = static_cast<ClaimAllowanceSummary *>(m_state);
        summary->setArguments(a);
        m_stateText = summary->statusText().text;
        return;
    }
    QWidget *state = nullptr;
    switch (kind) {
    case StateKind::cap: {
        auto *summary = new ClaimAllowanceSummary(a, this);
        m_stateText = summary->statusText().text;
        state = summary;
        break;
    }
    case StateKind::unlimited:
        m_stateText = u"不限额"_s + u"，已通过 "_s + formatHKD(m_approved);
        // These texts depend only on m_approved, which is fixed when the row is built, so a label
        // of the same kind already reads this.
        if (m_stateKind == kind)
            return;
        state = new PaletteLabel(m_stateText, roleColor(PaletteRole::secondaryText),
                                 uiFont(m.stateLinePixelSize), TextWrap::wrap, this);
        break;
    case StateKind::unassigned:
        m_stateText = u"待分配额度，暂时不能提交"_s + u"，已通过 "_s + formatHKD(m_approved);
        if (m_stateKind == kind)
            return;
        state = new PaletteLabel(m_stateText, roleColor(PaletteRole::warning),
                                 uiFont(m.stateLinePixelSize), TextWrap::wrap, this);
        break;
    }
    if (m_state) {
        // Replacing keeps the state line's place in the layout, below the row. The old widget is
        // deleted at once.
        m_layout->replaceWidget(m_state, state);
        delete m_state;
    } else {
        m_layout->addWidget(state);
    }
    m_state = state;
    m_stateKind = kind;
}

QString MemberLimitRow::stateText() const
{
    return m_stateText;
}

// --- EditorPageContent ---

void EditorPageContent::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Palette::background());
}

// --- BudgetAmount ---

// --- ShrinkingLine ---

ShrinkingLine::ShrinkingLine(const QString &text, ColorSource color, const QFont &font,
                             qreal minimumScale, QWidget *parent)
    : PaletteLabel(text, std::move(color), font, TextWrap::singleLine, parent)
    , m_minimumScale(minimumScale)
{
}

qreal ShrinkingLine::fittedScale() const
{
    // An empty text, or one that fits, keeps full size.
    const int natural = fontMetrics().horizontalAdvance(text());
    const int room = contentsRect().width();
    if (natural <= 0 || room >= natural)
        return 1.0;
    // The scale is the room over the natural width, floored at the minimum. For example, 160 of
    // 200 px gives 0.8, while 100 of 200 px would give 0.5, which is raised to 0.7.
    return std::max(m_minimumScale, qreal(room) / natural);
}

QFont ShrinkingLine::fittedFont() const
{
    QFont f = font();
    const qreal scale = fittedScale();
    if (scale < 1.0)
        f.setPixelSize(std::max(1, int(std::floor(font().pixelSize() * scale))));
    return f;
}

QString ShrinkingLine::fittedText() const
{
    // Text that still does not fit at the smallest size is cut with an ellipsis at that size.
    return QFontMetrics(fittedFont()).elidedText(text(), Qt::ElideRight, contentsRect().width());
}

QSize ShrinkingLine::minimumSizeHint() const
{
    QFont smallest = font();
    smallest.setPixelSize(std::max(1, int(std::floor(font().pixelSize() * m_minimumScale))));
    const QMargins margins = contentsMargins();
    const int ellipsis = QFontMetrics(smallest).horizontalAdvance(u"…"_s);
    // The narrowest width asked for is the smaller of the full text and one ellipsis at the
    // smallest size, plus margins, so a layout may squeeze the line down to "…".
    return {std::min(fontMetrics().horizontalAdvance(text()), ellipsis) + margins.left() +
                margins.right(),
            PaletteLabel::minimumSizeHint().height()};
}

void ShrinkingLine::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setFont(fittedFont());
    painter.setPen(color());
    painter.drawText(contentsRect(), Qt::AlignLeft | Qt::AlignVCenter, fittedText());
}

BudgetAmount::BudgetAmount(const QString &label, std::optional<Decimal> amount,
                           const QString &emptyText, QWidget *parent)
    : QWidget(parent)
    , m_emptyText(emptyText)
{
    const BudgetFormMetrics &m = budgetFormMetrics();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(new PaletteLabel(label, roleColor(PaletteRole::secondaryText),
                                       uiFont(m.amountLabelPixelSize), TextWrap::singleLine, this));
    // The line starts empty, and setAmount fills it below.
    m_value = new ShrinkingLine(QString(), roleColor(PaletteRole::primaryText),
                                uiFont(m.amountValuePixelSize, QFont::DemiBold),
                                m.amountMinimumScale, this);
    layout->addWidget(m_value);
    setAccessibleName(label);
    setAmount(amount);
}

void BudgetAmount::setAmount(const std::optional<Decimal> &amount)
{
    // No amount shows the empty text, and NaN shows a dash. For example, an unreadable typed total
    // shows "—" rather than a figure.
    m_value->setText(!amount ? m_emptyText : amount->isNaN() ? u"—"_s : formatHKD(*amount));
}
